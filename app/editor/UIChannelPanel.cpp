/*
 * Builds the channel panel as a placeholder. It keeps the editor given in its arguments, shows its
 * class name in a frame, and its refresh only counts calls.
 */
#include "app/editor/UIChannelPanel.h"

#include "app/editor/PanelPlaceholder.h"
#include "orvcore/reflect/SReflect.h"

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIChannelPanel, Orv::SBox);
ORV_REFLECT_FIELDS(UIChannelPanel) {}

UIChannelPanel::ConstructArgs::ConstructArgs() = default;

UIChannelPanel::UIChannelPanel() = default;

UIChannelPanel::~UIChannelPanel() = default;

UIChannelPanel::ConstructArgs UIChannelPanel::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIChannelPanel::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UIChannelPanel::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SBox::onConstruct(args);
    // Arguments of any other type leave m_editor null.
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        m_editor = own->editor;
    }
    PanelPlaceholder::AddNameLabel(*this, "UIChannelPanel");
}

void UIChannelPanel::refresh() {
    // The call count is the only state refresh touches.
    ++m_refresh_count;
}

} // namespace Qvk
