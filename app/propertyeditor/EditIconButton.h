#pragma once

#include "orvgui/controls/SButtonBox.h"

namespace Qvk {

// The arguments of the property rows' edit button: 22 wide, the centred "resources/icon_edit.svg" as its
// child, an aqua overlay while hovered. The caller adds the click and makes the button. GUI thread only.
Orv::SButtonBox::ConstructArgs EditIconButtonArgs();

} // namespace Qvk
