#pragma once

#include "orvcore/container/SArray.h"
#include "orvgui/controls/SWindow.h"
#include "orvgui/widget/SAbstractPopup.h"
#include "orvgui/widget/SDelegate.h"

namespace Orv {

class SPopupWindow_Style;

// The window of menus, drop-down lists and other transient panels: a frameless SWindow without title bar
// that sizes itself to its content, is never activated, stays on top, has no taskbar entry and is closed by
// the GUI application's pop-up handling when the user presses elsewhere. A pop-up may open a chain of
// sub-pop-ups, which close with it. A pop-up is not reused after close. GUI thread only.
class SPopupWindow : public SWindow, public SAbstractPopup {
    ORV_REFLECT_BODY(SPopupWindow);

public:
    class ConstructArgs;
    using CloseDelegate = SDelegate<void()>;

    SPopupWindow();
    ~SPopupWindow() override;
    // Default arguments: a default SPopupWindow_Style, not resizable, not focusable, auto-close on.
    static ConstructArgs MakeConstructArgs();

    SPopupWindow_Style* getStyle() const;
    SPopupWindow_Style* getState(const U8String& name);

    bool isAutoClose() const override { return m_auto_close; }
    // Controls outside the pop-up over which a press does not close it (typically its opener).
    const SArray<SControlWidget*>& getIgnoreOutOfFocusWidgets() const override { return m_ignore_out_of_focus; }
    SPopupWindow* getSubwindow() const override { return m_subwindow; }
    // Links the next pop-up of the chain (a submenu); it closes with this one.
    void setSubwindow(SPopupWindow* subwindow) { m_subwindow = subwindow; }
    // Destroys every pop-up of the chain below this one, the deepest first.
    void destroyAllSubwindow();

    SWindowStyle makeNativeWindowStyle() override;
    SAbstractConstructArgs* newConstructArgs() override;

    // How the GUI application opens and places it.
    SControlWidget* getPopupWidget() override { return this; }
    void showPopup() override;
    SVec2 getPopupNativeSize() override;
    void setPopupPosition(const SVec2& position) override { setPosition(position); }
    // Runs the close delegate, destroys the sub-pop-ups, then destroys this pop-up's native window and
    // hands its tree over for deletion.
    void close() override;

protected:
    friend class SGuiApplication;

    void onConstruct(SAbstractConstructArgs* args) override;
    // Gives the keyboard focus back to the control to refocus.
    void onDestruct() override;

private:
    SStyle* newStyle(SStyle* source) override;

    bool m_auto_close = false;
    SControlWidget* m_refocus = nullptr; // not owned
    SArray<SControlWidget*> m_ignore_out_of_focus;
    CloseDelegate m_close_delegate;
    SPopupWindow* m_subwindow = nullptr; // not owned
};

class SPopupWindow::ConstructArgs : public SWindow::ConstructArgs {
public:
    // The main style is a default SPopupWindow_Style.
    ConstructArgs();
    // Not resizable, not focusable.
    void construct() override;

    SArray<SControlWidget*> ignoreOutOfFocusWidgets;
    SControlWidget* refocusWidget = nullptr;
    CloseDelegate closeDelegate;
    bool autoClose = true;
};

} // namespace Orv
