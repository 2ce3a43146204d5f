#pragma once

namespace Orv {
class SBorder;
class SAbstractConstructArgs;
} // namespace Orv

namespace Qvk {

// The look of an editor panel whose content is not built yet: a dim frame with the panel's class name
// centred in it, so that the editor's arrangement can be seen and checked. GUI thread.
namespace PanelPlaceholder {

// Sets the frame's background and border on the panel's arguments (a border's arguments).
void SetupFrame(Orv::SAbstractConstructArgs& args);
// Adds the centred name label to the constructed panel.
void AddNameLabel(Orv::SBorder& panel, const char* className);

} // namespace PanelPlaceholder

} // namespace Qvk
