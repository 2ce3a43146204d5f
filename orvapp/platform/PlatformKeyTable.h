#pragma once

#include "orvcore/input/SKey.h"

namespace Orv {

// The one table from SDL scancodes (physical key positions) to the Windows virtual-key numbers that
// the toolkit's keys, preference files and key-binding files use. Left and right modifiers stay apart.
class PlatformKeyTable {
public:
    PlatformKeyTable() = delete;

    // The key for an SDL_Scancode value; code 0 for a key without a virtual-key number.
    static SKey FromScancode(int scancode);
};

} // namespace Orv
