/*
 * Gives UIWindow its look by running WindowLook's "UIWindow" row after the toolkit's argument
 * setup; its close button destroys the window.
 */
#include "app/ui/UIWindow.h"

#include "app/ui/WindowLook.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/SWindow_Style.h"

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIWindow, Orv::SWindow);
ORV_REFLECT_FIELDS(UIWindow) {}

void UIWindow::ConstructArgs::construct() {
    Orv::SWindow::ConstructArgs::construct();
    // Must run after the base construct, so that the row overrides the toolkit's defaults rather
    // than the other way round.
    WindowLook::Apply("UIWindow", *this);
}

UIWindow::UIWindow() = default;

UIWindow::~UIWindow() = default;

UIWindow::ConstructArgs UIWindow::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIWindow::newConstructArgs() {
    // Built by its constructors, so every default comes from the declarations.
    auto* args = new ConstructArgs();
    // Supplies a window style when none exists, because WindowLook's style pieces are all skipped
    // without one.
    if (args->style.get() == nullptr) {
        args->style = Orv::SStyleAdaper(new Orv::SWindow_Style());
    }
    args->construct();
    return args;
}

void UIWindow::onCloseButtonClick() {
    destroyAll(false);
}

} // namespace Qvk
