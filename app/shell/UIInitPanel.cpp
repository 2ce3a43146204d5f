#include "app/shell/UIInitPanel.h"

#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/style/SControlWidget_Style.h"

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIInitPanel, Orv::SControlWidget);
ORV_REFLECT_FIELDS(UIInitPanel) {}

UIInitPanel::ConstructArgs::ConstructArgs() {
    Orv::ControlParts::StyleOf<Orv::SControlWidget_Style>(*this).Fill(true, false);
}

UIInitPanel::UIInitPanel() = default;

UIInitPanel::~UIInitPanel() = default;

UIInitPanel::ConstructArgs UIInitPanel::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIInitPanel::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UIInitPanel::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SControlWidget::onConstruct(args);
    // FIXME: the recent projects, the new and open buttons and the examples.
}

} // namespace Qvk
