#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/geometry/SRectF.h"
#include "orvcore/math/SVec2.h"

#include <cstdint>

namespace Orv {

class SAppWindow;
class SControlWidget;
class SGuiContext;
class SStyleSheet;
class U8String;
class SWidget;

// Where a pop-up goes beside its anchor box (anchor point = the box's top-left corner).
enum class EWindowPopupDirection : int32_t {
    BelowLeft = 0,
    BelowCenter = 1,
    BelowRight = 2,
    AboveLeft = 3,
    AboveCenter = 4,
    AboveRight = 5,
    LeftTop = 6,
    LeftCenter = 7,
    LeftBottom = 8,
    RightTop = 9,
    RightCenter = 10,
    RightBottom = 11,
};

// Which corner of a pop-up lands on the given point.
enum class EWindowPopupOrigin : int32_t { TopLeft = 0, TopRight = 1, BottomLeft = 2, BottomRight = 3 };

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
    // Whether SWidget::resetStyle does its work; on by default.
    bool isStyleDynamicRestoreEnable() const { return m_style_dynamic_restore_enabled; }
    void setStyleDynamicRestoreEnable(bool enabled) { m_style_dynamic_restore_enabled = enabled; }

    // The focused control, then every control among its ancestors, nearest first; empty without focus.
    SWidget* getFocusedWidget() const { return m_focused_widget; }
    const SArray<SWidget*>& getFocusedDescendantWidgets() const { return m_focus_chain; }
    bool hasFocused(const SWidget* control) const { return control != nullptr && control == m_focused_widget; }
    // The widget is in the focus chain (the focused control counts).
    bool hasFocusedDescendants(const SWidget* widget) const;
    // Moves the keyboard focus to `control` when it is focusable in a focusable window (or `force`), telling
    // the old and new controls and the controls that leave or join the chain; a refused request (null, or
    // not focusable) clears the focus.
    void setFocus(SControlWidget* control, bool force);

    // Where a pop-up of `size` goes beside the anchor box at `anchor` of `anchorSize`: the direction's place,
    // the opposite direction's when that one crosses the bounds, then clamped into the bounds (the monitor of
    // `anchor` when `bounds` is null). Screen units, or the units of the bounds.
    static SVec2 ComputePopupPosition(const SVec2& anchor, const SVec2& size, const SVec2& anchorSize,
                                      EWindowPopupDirection direction, const SRectF* bounds);
    // The top-left corner that puts the `origin` corner of a pop-up of `size` on `point`; not clamped.
    static SVec2 ComputePopupOrigin(const SVec2& point, const SVec2& size, EWindowPopupOrigin origin);

    // The GUI context of the window at the top of the widget's tree, and that window's native window; null
    // outside a shown window.
    static SGuiContext* ContextOf(SWidget* widget);
    static SAppWindow* NativeWindowOf(SWidget* widget);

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
    friend struct SGuiApplicationProbe; // tests set the focus chain directly, without notifications

    // Queues a destroyed widget; a widget already queued is ignored, so none is released twice.
    void pushDeprecatedWidget(SWidget* widget);

    SArray<SWidget*> m_deprecated_widgets;
    bool m_style_dynamic_restore_enabled = true;
    SWidget* m_focused_widget = nullptr;
    SArray<SWidget*> m_focus_chain;
    SWidget* m_monopoly_window = nullptr;
    bool m_sync_interval_enabled = false;
    SDebugConfig m_debug_config;
};

} // namespace Orv
