#include "app/dialogs/UIProjectsWindow.h"

#include "app/dialogs/DialogLook.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/SWindow_Style.h"

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIProjectsWindow, Orv::SWindow);
ORV_REFLECT_FIELDS(UIProjectsWindow) {}

void UIProjectsWindow::ConstructArgs::construct() {
    Orv::SWindow::ConstructArgs::construct();
    DialogLook::MakeFocusable(*this);
    if (auto* window = dynamic_cast<Orv::SWindow_Style*>(style.get())) {
        DialogLook::SetWindowIcon(*window);
        DialogLook::NoMaximizeOrMinimize(*window);
    }
}

UIProjectsWindow::UIProjectsWindow() = default;

UIProjectsWindow::~UIProjectsWindow() = default;

UIProjectsWindow::ConstructArgs UIProjectsWindow::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIProjectsWindow::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UIProjectsWindow::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SWindow::onConstruct(args);
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        m_mode = own->m_mode;
    }
    // FIXME: the project list.
}

void UIProjectsWindow::onCloseButtonClick() {
    DialogLook::CloseDialog(*this);
}

} // namespace Qvk
