#pragma once

#include <cstdint>

namespace Orv {

// The system's warning and error sounds (a refused click, a message box). The desktop has no common
// beep that reaches a user without a sound theme, so this is a documented no-op.
class PlatformBeep {
public:
    PlatformBeep() = delete;

    // type: the kind of sound (0x30 warning, 0x10 error, as the Windows message-beep values); ignored.
    static void MessageBeep(uint32_t type);
};

} // namespace Orv
