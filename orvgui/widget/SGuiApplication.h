#pragma once

#include "orvapp/application/SApplication.h"
#include "orvapp/renderer/SRenderer.h"
#include "orvcore/container/SArray.h"
#include "orvcore/geometry/SRectF.h"
#include "orvcore/input/SKey.h"
#include "orvcore/math/SVec2.h"

#include <cstdint>

namespace Orv {

class SAbstractPopup;
class SAbstractWindow;
class SAppWindow;
class SColorChart;
class SControlWidget;
class SEmbeddedResources;
class SMenu;
class SStylePropertyManager;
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

// The application object of every program built on the widget library: the base application's message
// pump and frames, plus what widgets share across windows. init starts, in order, reflection, the renderer,
// the colour chart, the default font colour, the embedded resources, the style property handlers, the
// default value objects and the fonts. The application keeps the keyboard focus and its chain, the one open
// pop-up (closed by a later press outside it), the monopoly window, the application style sheet and a few
// switches, and deletes destroyed widgets at the end of each frame (cleanDeprecatedWidgets), so that a
// widget may destroy itself or its ancestors from inside its own handlers. A frame run from inside a handler
// (a file dialog waiting, a modal loop) deletes nothing: a widget, and the window with its GUI context, stay
// alive until the event that reached them has been handled (SApplication::DispatchScope).
// One instance; GUI thread only.
class SGuiApplication : public SApplication {
public:
    // Debug drawing switches, all off by default.
    struct SDebugConfig {
        bool disableClipping = false;    // widget painting ignores every clip
        bool showControlFrames = false;  // controls outline their focus, chain and hover state
        bool repaintWholeWindow = false; // every frame redraws and presents the whole window, damaged or not
    };

    SGuiApplication() : SGuiApplication(0, nullptr) {}
    SGuiApplication(int argc, char** argv);
    SGuiApplication(const SGuiApplication&) = delete;
    SGuiApplication& operator=(const SGuiApplication&) = delete;
    // Destroys what init made (a chart passed to init stays the caller's), deletes the widgets still waiting
    // and closes the renderer.
    ~SGuiApplication() override;

    // Starts what widgets need; call once after construction and before the first window. chart: the
    // palette to use (kept by the caller), or null for a default one owned by the application.
    void init(SRenderer::EGraphicalDevice device, SColorChart* chart);

    // The running GUI application, or null.
    static SGuiApplication* Get();
    // The colour chart in use, by reference; init must have run.
    static SColorChart& GetColorChart();
    static SStylePropertyManager* GetStylePropertyManager();

    SColorChart* getColorChart() const { return m_color_chart; }
    SStylePropertyManager* getStylePropertyManager() const { return m_style_property_manager; }
    SEmbeddedResources* getEmbeddedResuouces() const { return m_embedded_resources; }

    // Releases every waiting widget through its own class, in the order they were destroyed; nothing while
    // an event is being dispatched (the widgets wait for the first call after it).
    void cleanDeprecatedWidgets();
    int getDeprecatedWidgetCount() const { return m_deprecated_widgets.size(); }

    // The application-wide style sheet, applied to every widget before its ancestors' and its own; null
    // until a non-empty text parses.
    SStyleSheet* getStyleSheetObject() const { return m_style_sheet; }
    SStyleSheet* getStyleSheet() const { return m_style_sheet; }
    // A non-empty text is parsed into the sheet; an empty text, or one that does not parse (the parser logs
    // why), leaves none. True when a sheet is set.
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
    // Every window's next frame redraws it whole: for a change of data that several windows show.
    void repaintAllWindows();
    static SAppWindow* NativeWindowOf(SWidget* widget);

    // The open pop-up, or null.
    SAbstractPopup* getPopupedWindow() const { return m_popuped_window; }
    // A pop-up going away by any path stops being the open one, so nothing reaches it afterwards.
    void forgetPopup(const SAbstractPopup* popup) {
        if (m_popuped_window == popup) {
            m_popuped_window = nullptr;
        }
    }
    // Opens `popup` beside the anchor box at `position` of `anchorSize` (screen units), closing the open one
    // first; the press that opens it never closes it.
    void popupWindow(SAbstractPopup* popup, const SVec2& position, const SVec2& anchorSize,
                     EWindowPopupDirection direction);
    // Opens `popup` with its `origin` corner on `point` (screen units), not clamped to the monitor.
    void popupWindow(SAbstractPopup* popup, const SVec2& point, EWindowPopupOrigin origin);
    void closePopupWindow();
    // Opens `menu` as a menu window beside the anchor box at `position` of `anchorSize` (screen units),
    // closing the open pop-up first. The window is of the menu's window class (the class named by its
    // window class name when that is a menu window class; otherwise a warning is logged and the class set
    // before stays). It reads the menu's elements while it is open: the menu must stay where it is until
    // then (a menu that dies or moves leaves the window's rows inert). `parent`: the window that owns the
    // menu; `ignoredWidgets`: controls over which a press does not close it. Defined beside the menu
    // window it opens (controls/SMenuWindow.cpp).
    void popupMenu(const SVec2& position, SMenu* menu, SAbstractWindow* parent,
                   const SVec2& anchorSize = SVec2(0.0f, 0.0f),
                   EWindowPopupDirection direction = EWindowPopupDirection::BelowLeft,
                   const SArray<SControlWidget*>& ignoredWidgets = SArray<SControlWidget*>());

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

protected:
    // After every window's frame: the default font colour from the chart, the pop-up check, and the deletion
    // of the widgets destroyed during the frame.
    void onTick(float delta) override;
    // Before each native message is dispatched: the pop-up check.
    void onSysProcMessage() override;

private:
    friend class SWidget;
    friend struct SGuiApplicationProbe; // tests set the focus chain directly, without notifications

    // Queues a destroyed widget; a widget already queued is ignored, so none is released twice.
    void pushDeprecatedWidget(SWidget* widget);
    // cleanDeprecatedWidgets without the dispatch check, for the application's end.
    void releaseDeprecatedWidgets();
    // Closes an auto-closing pop-up on the first press outside it, its subwindows and its ignored controls
    // once the buttons held when it opened are released.
    void popupWndCloseTrace();
    // Steps 1 to 4 of opening: false when closing the previous pop-up opened another.
    bool beginPopup(SAbstractPopup* popup);
    void refreshDefaultFontColor();
    // The default font files: the first "def_font" file of the working directory, else the program's folder
    // and then the system's best match; logs when no font could be loaded.
    static void AddStartupFonts();

    SArray<SWidget*> m_deprecated_widgets;
    bool m_style_dynamic_restore_enabled = true;
    SStyleSheet* m_style_sheet = nullptr;                      // owned
    SColorChart* m_color_chart = nullptr;                      // the chart in use
    SColorChart* m_own_color_chart = nullptr;                  // owned: the chart init made
    SStylePropertyManager* m_style_property_manager = nullptr; // owned
    SEmbeddedResources* m_embedded_resources = nullptr;        // owned
    SAbstractPopup* m_popuped_window = nullptr;
    SWidget* m_focused_widget = nullptr;
    SArray<SWidget*> m_focus_chain;
    SWidget* m_monopoly_window = nullptr;
    bool m_sync_interval_enabled = false;
    SDebugConfig m_debug_config;
    SArray<SKey> m_hold_buttons;
    uint64_t m_popup_focus_losses = 0; // the focus losses counted when the open pop-up opened
    bool m_renderer_started = false;
};

} // namespace Orv
