/*
 * Builds an owned system-exclusive or escape event by copying size bytes. With size 0, nothing is
 * allocated or read.
 */
#include "qvkcore/midi/SysExMessage.h"

#include <cstring>

namespace Qvk::Midi {

SysExMessage::SysExMessage(uint8_t status, const uint8_t* data, uint32_t size)
    : Message(status), m_size(size), m_owned(size != 0 ? std::make_unique<uint8_t[]>(size) : nullptr),
      m_data(m_owned.get()) {
    if (size != 0) {
        std::memcpy(m_owned.get(), data, size);
    }
}

} // namespace Qvk::Midi
