#include "app/editor/UIVirtualKeyboardPanel.h"

#include "app/editor/PanelPlaceholder.h"
#include "orvcore/reflect/SReflect.h"

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIVirtualKeyboardPanel, Orv::SControlWidget);
ORV_REFLECT_FIELDS(UIVirtualKeyboardPanel) {}

UIVirtualKeyboardPanel::ConstructArgs::ConstructArgs() = default;

UIVirtualKeyboardPanel::UIVirtualKeyboardPanel() = default;

UIVirtualKeyboardPanel::~UIVirtualKeyboardPanel() = default;

UIVirtualKeyboardPanel::ConstructArgs UIVirtualKeyboardPanel::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIVirtualKeyboardPanel::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UIVirtualKeyboardPanel::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SControlWidget::onConstruct(args);
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        m_editor = own->editor;
    }
    PanelPlaceholder::AddNameLabel(*this, "UIVirtualKeyboardPanel");
}

} // namespace Qvk
