#pragma once

#include "orvcore/input/SKey.h"

#include <bitset>

namespace Orv {

// Which keys are held, fed by the key events as they are taken from the queue. Keeps left and right
// modifiers apart; the generic Shift (0x10), Control (0x11) and Alt (0x12) codes answer for either side.
class KeyStateTable {
public:
    // A key went down (also an auto-repeat of a held key) or up; codes are side-specific.
    void press(SKey key) { m_down.set(key.getCode()); }
    void release(SKey key) { m_down.reset(key.getCode()); }
    // Everything up (the window system's state is unknown, e.g. after losing the keyboard).
    void clear() { m_down.reset(); }

    bool isDown(SKey key) const;

private:
    std::bitset<256> m_down;
};

} // namespace Orv
