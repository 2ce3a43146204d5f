#pragma once

#include "orvcore/string/U8String.h"

#include <cstdint>

namespace Qvk {

// The display text of a Windows virtual-key code (the codes the key bindings store): "[-]" for 0, arrows
// for the four arrow keys, "[7]" style names for the numeric-pad keys, the key's name on a US keyboard
// otherwise, and "<code>" for a code without a name (mouse buttons, unassigned codes). Any thread.
Orv::U8String GetVirtualKeyName(uint8_t code);

} // namespace Qvk
