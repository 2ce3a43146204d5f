/*
 * Sets up the track panel widget: construction copies the owning editor from its own construct
 * args after the base class's setup, then adds the placeholder name label. rebuildTracks only
 * bumps the counter that getRebuildCount reports.
 */
#include "app/editor/UITrackPanel.h"

#include "app/editor/PanelPlaceholder.h"
#include "orvcore/reflect/SReflect.h"

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UITrackPanel, Orv::SControlWidget);
ORV_REFLECT_FIELDS(UITrackPanel) {}

UITrackPanel::ConstructArgs::ConstructArgs() = default;

UITrackPanel::UITrackPanel() = default;

UITrackPanel::~UITrackPanel() = default;

UITrackPanel::ConstructArgs UITrackPanel::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UITrackPanel::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UITrackPanel::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SControlWidget::onConstruct(args);
    // Any other argument type leaves the editor null.
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        m_editor = own->editor;
    }
    PanelPlaceholder::AddNameLabel(*this, "UITrackPanel");
}

void UITrackPanel::rebuildTracks() {
    ++m_rebuild_count;
}

} // namespace Qvk
