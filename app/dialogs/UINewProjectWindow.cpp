#include "app/dialogs/UINewProjectWindow.h"

#include "app/dialogs/DialogLook.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/SWindow_Style.h"

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UINewProjectWindow, Orv::SWindow);
ORV_REFLECT_FIELDS(UINewProjectWindow) {}

void UINewProjectWindow::ConstructArgs::construct() {
    Orv::SWindow::ConstructArgs::construct();
    DialogLook::MakeFocusable(*this);
    title = Orv::U8String("新建工程");
    if (auto* window = dynamic_cast<Orv::SWindow_Style*>(style.get())) {
        DialogLook::SetWindowIcon(*window);
    }
}

UINewProjectWindow::UINewProjectWindow() = default;

UINewProjectWindow::~UINewProjectWindow() = default;

UINewProjectWindow::ConstructArgs UINewProjectWindow::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UINewProjectWindow::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UINewProjectWindow::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SWindow::onConstruct(args);
    // FIXME: the instrument list and its settings.
}

void UINewProjectWindow::onCloseButtonClick() {
    DialogLook::CloseDialog(*this);
}

} // namespace Qvk
