#pragma once

#include "orvcore/container/SArray.h"

namespace Orv {

class SStyleSheet;
class U8String;
class SWidget;

// The toolkit's GUI application. This part holds the deferred deletion of destroyed widgets (a widget
// destroyed during a frame is deleted at the end of it, cleanDeprecatedWidgets, so that a widget may
// destroy itself or its ancestors from inside its own handlers) and what the GUI contexts read: the focus
// chain, the monopoly window, the vertical-sync switch, the debug switches and the hit filter.
// FIXME: the application base (SApplication), init, the frame hooks, the colour chart, the style sheet,
// the property handlers, setFocus and the pop-ups come with the GUI application's own work.
// GUI thread only.
class SGuiApplication {
public:
    // Debug drawing switches, both off by default.
    struct SDebugConfig {
        bool disableClipping = false;   // widget painting ignores every clip
        bool showControlFrames = false; // controls outline their focus, chain and hover state
    };

    SGuiApplication();
    SGuiApplication(const SGuiApplication&) = delete;
    SGuiApplication& operator=(const SGuiApplication&) = delete;
    // Deletes the widgets still waiting.
    virtual ~SGuiApplication();

    // The running GUI application, or null.
    static SGuiApplication* Get();

    // Releases every waiting widget through its own class, in the order they were destroyed.
    void cleanDeprecatedWidgets();
    int getDeprecatedWidgetCount() const { return m_deprecated_widgets.size(); }

    // The application-wide style sheet, or null (held by SApplicationStyleSheet until the application
    // owns it).
    SStyleSheet* getStyleSheet() const;
    bool setStyleSheet(const U8String& text);
    // Whether SWidget::resetStyle is enabled. FIXME: the setting comes with the application's own work.
    bool isStyleDynamicRestoreEnable() const { return false; }

    // The focused control, then every control among its ancestors, nearest first; empty without focus.
    SWidget* getFocusedWidget() const { return m_focused_widget; }
    const SArray<SWidget*>& getFocusedDescendantWidgets() const { return m_focus_chain; }

    // The application-modal window: while set, only it and the windows it owns take presses. Setting
    // does nothing else. (A window, as the root widget of its tree.)
    SWidget* getMonopolyWindow() const { return m_monopoly_window; }
    void setMonopolyWindow(SWidget* window) { m_monopoly_window = window; }

    // Whether presenting a frame waits for the vertical sync; copied into each window's graphics before
    // every paint pass.
    bool isSyncIntervalEnabled() const { return m_sync_interval_enabled; }
    void setSyncIntervalEnabled(bool enabled) { m_sync_interval_enabled = enabled; }

    SDebugConfig& getDebugConfig() { return m_debug_config; }
    const SDebugConfig& getDebugConfig() const { return m_debug_config; }

    // Asked for every control that the pointer hits; false makes the control count as not hit. Programs
    // override it to confine input to some controls.
    virtual bool onWidgetHitFilter(SWidget* control);

private:
    friend class SWidget;
    friend struct SGuiApplicationProbe; // tests set the focus chain until setFocus exists

    // Queues a destroyed widget; a widget already queued is ignored, so none is released twice.
    void pushDeprecatedWidget(SWidget* widget);

    SArray<SWidget*> m_deprecated_widgets;
    SWidget* m_focused_widget = nullptr;
    SArray<SWidget*> m_focus_chain;
    SWidget* m_monopoly_window = nullptr;
    bool m_sync_interval_enabled = false;
    SDebugConfig m_debug_config;
};

} // namespace Orv
