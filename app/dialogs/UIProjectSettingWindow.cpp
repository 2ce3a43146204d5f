#include "app/dialogs/UIProjectSettingWindow.h"

#include "app/dialogs/DialogLook.h"
#include "app/ui/WindowLook.h"
#include "orvcore/reflect/SReflect.h"

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIProjectSettingWindow, Orv::SWindow);
ORV_REFLECT_FIELDS(UIProjectSettingWindow) {}

void UIProjectSettingWindow::ConstructArgs::construct() {
    Orv::SWindow::ConstructArgs::construct();
    WindowLook::Apply("UIProjectSettingWindow", *this);
}

UIProjectSettingWindow::UIProjectSettingWindow() = default;

UIProjectSettingWindow::~UIProjectSettingWindow() = default;

UIProjectSettingWindow::ConstructArgs UIProjectSettingWindow::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIProjectSettingWindow::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UIProjectSettingWindow::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SWindow::onConstruct(args);
    // FIXME: the project's settings.
}

void UIProjectSettingWindow::onCloseButtonClick() {
    DialogLook::CloseDialog(*this);
}

} // namespace Qvk
