/*
 * Builds meta events that hold their own copy of their data, and two ready-made ones: Set Tempo
 * with a 3-byte big-endian tempo, and End of Track with no data.
 */
#include "qvkcore/midi/MetaMessage.h"

#include <cstring>

namespace Qvk::Midi {

// m_data is declared after m_owned, so it is initialised from the new copy. With length 0 both
// stay null and data is never read, so it may be null.
MetaMessage::MetaMessage(uint8_t type, const uint8_t* data, uint32_t length)
    : Message(0xFF), m_type(type), m_length(length),
      m_owned(length != 0 ? std::make_unique<uint8_t[]>(length) : nullptr), m_data(m_owned.get()) {
    if (length != 0) {
        std::memcpy(m_owned.get(), data, length);
    }
}

MetaMessage* MetaMessage::CreateSetTempo(int32_t tempo) {
    const auto value = static_cast<uint32_t>(tempo);
    // Example: tempo 500000 (0x07A120) gives the bytes 07 A1 20. Bits above the low 24 are
    // dropped.
    const uint8_t data[3] = {static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
                             static_cast<uint8_t>(value)};
    return new MetaMessage(static_cast<uint8_t>(Status::SetTempo), data, sizeof data);
}

MetaMessage* MetaMessage::CreateEndOfTrack() {
    return new MetaMessage(static_cast<uint8_t>(Status::EndOfTrack), nullptr, 0);
}

} // namespace Qvk::Midi
