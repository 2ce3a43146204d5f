/*
 * Formats the key number as its full note name through Util::MidiKeyNumberToFullNoteName, writing
 * into a zeroed 16-byte buffer that it returns as a string.
 */
#include "qvkcore/util/MidiKey.h"

namespace Qvk {

Orv::U8String MidiKey::name(bool flat, ENoteNameType type, Util::NoteNameGroupShowType showType,
                            int octaveOffset) const {
    char buffer[16] = {};
    Util::MidiKeyNumberToFullNoteName(m_number, buffer, sizeof buffer, flat, type, showType, octaveOffset);
    return Orv::U8String(buffer);
}

} // namespace Qvk
