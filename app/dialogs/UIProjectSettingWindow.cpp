#include "app/dialogs/UIProjectSettingWindow.h"

#include "app/dialogs/DialogLook.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/SWindow_Style.h"

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIProjectSettingWindow, Orv::SWindow);
ORV_REFLECT_FIELDS(UIProjectSettingWindow) {}

void UIProjectSettingWindow::ConstructArgs::construct() {
    Orv::SWindow::ConstructArgs::construct();
    DialogLook::MakeFocusable(*this);
    title = Orv::U8String("工程设置");
    if (auto* window = dynamic_cast<Orv::SWindow_Style*>(style.get())) {
        DialogLook::SetWindowIcon(*window);
    }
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
