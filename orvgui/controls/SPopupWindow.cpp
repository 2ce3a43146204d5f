/*
 * Gives pop-ups their arguments, style and native window, and tears them down. Arguments filled in
 * by construct reach onConstruct, which copies the close delegate, ignore list, auto-close flag
 * and refocus target into the pop-up. close runs the delegate, then destroyAllSubwindow empties
 * the sub-pop-up chain from the deepest end, and then the pop-up itself is destroyed. onDestruct
 * tells the GUI application to forget the pop-up before the window part goes, and moves the focus
 * last.
 */
#include "orvgui/controls/SPopupWindow.h"

#include "orvapp/window/SAppWindow.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/SPopupWindow_Style.h"
#include "orvgui/widget/SConstructArgsDefaults.h"
#include "orvgui/widget/SGuiApplication.h"

#include <cassert>

namespace Orv {

ORV_REFLECT_CLASS(SPopupWindow, SWindow);
ORV_REFLECT_FIELDS(SPopupWindow) {}

SPopupWindow::ConstructArgs::ConstructArgs() {
    style = SStyleAdaper(new SPopupWindow_Style());
}

void SPopupWindow::ConstructArgs::construct() {
    SWindow::ConstructArgs::construct();
    SConstructArgsDefaults::SetupPopupWindow(*this);
    // This is set after the shared pop-up defaults, so a pop-up is unfocusable whatever those
    // defaults set.
    focusable = false;
}

SPopupWindow::SPopupWindow() = default;

SPopupWindow::~SPopupWindow() = default;

SPopupWindow::ConstructArgs SPopupWindow::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

SPopupWindow_Style* SPopupWindow::getStyle() const {
    return dynamic_cast<SPopupWindow_Style*>(getStyleRaw());
}

SPopupWindow_Style* SPopupWindow::getState(const U8String& name) {
    return dynamic_cast<SPopupWindow_Style*>(getStateRaw(name));
}

SStyle* SPopupWindow::newStyle(SStyle* source) {
    assert((source == nullptr || dynamic_cast<const SPopupWindow_Style*>(source) != nullptr) &&
           "the source style is of the widget's style class");
    return makeOwnStyle<SPopupWindow_Style>(source);
}

SAbstractConstructArgs* SPopupWindow::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void SPopupWindow::onConstruct(SAbstractConstructArgs* args) {
    SWindow::onConstruct(args);
    // Only the pop-up's own arguments, or a subclass's, carry these fields. Other arguments leave
    // the members at their defaults, where auto-close is off even though the arguments default it
    // to on.
    if (auto* own = dynamic_cast<ConstructArgs*>(args)) {
        m_close_delegate = own->closeDelegate;
        m_ignore_out_of_focus = own->ignoreOutOfFocusWidgets;
        m_auto_close = own->autoClose;
        m_refocus = own->refocusWidget;
    }
}

SWindowStyle SPopupWindow::makeNativeWindowStyle() {
    SWindowStyle native;
    native.frame = false;
    native.drop_shadow = false;
    native.taskbar = false;
    native.resizable = false;
    native.topmost = true;
    native.type = 1;
    native.activatable = false;
    return native;
}

void SPopupWindow::destroyAllSubwindow() {
    SArray<SPopupWindow*> chain;
    for (SPopupWindow* popup = this; popup != nullptr; popup = popup->m_subwindow) {
        chain.append(popup);
        if (chain.size() > 64) {
            break; // a chain that loops back on itself
        }
    }
    // This walks back from the deepest pop-up. For A→B→C, C has no link; B drops its link to C and
    // destroys C, then A drops B and destroys it. Each link is cleared before the destroy, so no
    // pop-up is left pointing at a destroyed one.
    for (int i = chain.size() - 1; i >= 0; --i) {
        SPopupWindow* popup = chain[static_cast<unsigned>(i)];
        if (popup->m_subwindow != nullptr) {
            SPopupWindow* sub = popup->m_subwindow;
            popup->m_subwindow = nullptr;
            if (!sub->isDestroyed()) {
                sub->destroyAll(false);
            }
        }
    }
}

void SPopupWindow::showPopup() {
    show(EWindowShowMode::NoActivate);
}

SVec2 SPopupWindow::getPopupNativeSize() {
    if (SAppWindow* native = getAppWindow()) {
        const SSizeF size = native->getSize(true);
        return SVec2(size.width, size.height);
    }
    return getGeometry().getSize();
}

void SPopupWindow::close() {
    FireDelegate(m_close_delegate);
    destroyAllSubwindow();
    destroyAll(false);
}

void SPopupWindow::onDestruct() {
    if (SGuiApplication* application = SGuiApplication::Get()) {
        application->forgetPopup(this);
    }
    SWindow::onDestruct();
    // This runs after the window's own teardown, so the focus moves to the control only once this
    // pop-up is gone.
    if (m_refocus != nullptr) {
        m_refocus->focus(false);
    }
}

} // namespace Orv
