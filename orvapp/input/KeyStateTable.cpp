/*
 * Answers held-key queries with one bit per key code. The generic Shift, Control and Alt codes are
 * answered by OR-ing their left and right bits and never read a bit of their own.
 */
#include "orvapp/input/KeyStateTable.h"

namespace Orv {

bool KeyStateTable::isDown(SKey key) const {
    switch (key.getCode()) {
    case 0x10:
        return m_down.test(SKey::LeftShift.getCode()) || m_down.test(SKey::RightShift.getCode());
    case 0x11:
        return m_down.test(SKey::LeftControl.getCode()) || m_down.test(SKey::RightControl.getCode());
    case 0x12:
        return m_down.test(SKey::LeftAlt.getCode()) || m_down.test(SKey::RightAlt.getCode());
    default:
        return m_down.test(key.getCode());
    }
}

} // namespace Orv
