#pragma once

namespace Orv {
class SWidget;
} // namespace Orv

namespace Qvk {

// The look of an editor panel whose content is not built yet: a dim frame with the panel's class name
// centred in it, so that the editor's arrangement can be seen and checked. GUI thread.
namespace PanelPlaceholder {

// Adds the frame with the centred name to the constructed panel.
void AddNameLabel(Orv::SWidget& panel, const char* className);

} // namespace PanelPlaceholder

} // namespace Qvk
