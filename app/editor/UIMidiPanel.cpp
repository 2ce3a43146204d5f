#include "app/editor/UIMidiPanel.h"

#include "app/editor/PanelPlaceholder.h"
#include "orvcore/reflect/SReflect.h"

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIMidiPanel, Orv::SControlWidget);
ORV_REFLECT_FIELDS(UIMidiPanel) {}

UIMidiPanel::ConstructArgs::ConstructArgs() = default;

UIMidiPanel::UIMidiPanel() = default;

UIMidiPanel::~UIMidiPanel() = default;

UIMidiPanel::ConstructArgs UIMidiPanel::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIMidiPanel::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UIMidiPanel::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SControlWidget::onConstruct(args);
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        m_editor = own->editor;
    }
    PanelPlaceholder::AddNameLabel(*this, "UIMidiPanel");
}

void UIMidiPanel::updateAutoFollowButton() {
    // FIXME: colours the auto-follow button once the panel has one.
}

} // namespace Qvk
