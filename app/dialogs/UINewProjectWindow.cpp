#include "app/dialogs/UINewProjectWindow.h"

#include "app/dialogs/DialogLook.h"
#include "app/ui/WindowLook.h"
#include "orvcore/reflect/SReflect.h"

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UINewProjectWindow, Orv::SWindow);
ORV_REFLECT_FIELDS(UINewProjectWindow) {}

void UINewProjectWindow::ConstructArgs::construct() {
    Orv::SWindow::ConstructArgs::construct();
    WindowLook::Apply("UINewProjectWindow", *this);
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
