/*
 * The start panel's box: its construct arguments are set to fill their area, both factory paths
 * run construct() on them before handing them out, and construction is passed on to SBox.
 */
#include "app/shell/UIInitPanel.h"

#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/style/SBox_Style.h"

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIInitPanel, Orv::SBox);
ORV_REFLECT_FIELDS(UIInitPanel) {}

UIInitPanel::ConstructArgs::ConstructArgs() {
    Orv::ControlParts::StyleOf<Orv::SBox_Style>(*this).Fill(true, false);
}

UIInitPanel::UIInitPanel() = default;

UIInitPanel::~UIInitPanel() = default;

UIInitPanel::ConstructArgs UIInitPanel::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

// The heap form of MakeConstructArgs, with the same construct() step.
Orv::SAbstractConstructArgs* UIInitPanel::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UIInitPanel::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SBox::onConstruct(args);
    // FIXME: the recent projects, the new and open buttons and the examples.
}

} // namespace Qvk
