#include "qvkcore/midi/SysExMessage.h"

#include <cstring>

namespace Qvk::Midi {

SysExMessage::SysExMessage(uint8_t status, const uint8_t* data, uint32_t size)
    : Message(status), m_size(size), m_data(size != 0 ? std::make_unique<uint8_t[]>(size) : nullptr) {
    if (size != 0) {
        std::memcpy(m_data.get(), data, size);
    }
}

} // namespace Qvk::Midi
