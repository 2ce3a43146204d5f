#include "app/dialogs/UIAppSettingWindow.h"

#include "app/dialogs/DialogLook.h"
#include "app/ui/WindowLook.h"
#include "orvcore/reflect/SReflect.h"

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIAppSettingWindow, Orv::SWindow);
ORV_REFLECT_FIELDS(UIAppSettingWindow) {}

void UIAppSettingWindow::ConstructArgs::construct() {
    Orv::SWindow::ConstructArgs::construct();
    WindowLook::Apply("UIAppSettingWindow", *this);
}

UIAppSettingWindow::UIAppSettingWindow() = default;

UIAppSettingWindow::~UIAppSettingWindow() = default;

UIAppSettingWindow::ConstructArgs UIAppSettingWindow::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIAppSettingWindow::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UIAppSettingWindow::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SWindow::onConstruct(args);
    // FIXME: the preference pages (audio, personalisation, editing).
}

void UIAppSettingWindow::onCloseButtonClick() {
    DialogLook::CloseDialog(*this);
}

} // namespace Qvk
