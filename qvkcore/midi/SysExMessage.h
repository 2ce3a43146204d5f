#pragma once

#include "qvkcore/midi/Message.h"

#include <memory>

namespace Qvk::Midi {

// A system-exclusive event (status 0xF0) or escape (0xF7) with the bytes that follow its length in the
// file, as stored there (an 0xF0 event's data ends with its closing 0xF7). Owns its data; not copyable.
class SysExMessage : public Message {
public:
    enum class Status : uint8_t {
        SysEx = 0xF0,
        Escape = 0xF7,
    };

    // A copy of size bytes of data.
    SysExMessage(uint8_t status, const uint8_t* data, uint32_t size);
    SysExMessage(const SysExMessage&) = delete;
    SysExMessage& operator=(const SysExMessage&) = delete;

    Type getType() const override { return Type::SysExMessage; }

    Status getStatus() const { return static_cast<Status>(m_status); }
    // The length as an 8-bit field (the low 8 bits of the data size). Longer events keep all their bytes,
    // so they are written back whole.
    uint8_t getLength() const { return static_cast<uint8_t>(m_size); }
    const uint8_t* getData() const { return m_data.get(); }
    uint32_t getDataSize() const { return m_size; }

private:
    uint32_t m_size;
    std::unique_ptr<uint8_t[]> m_data;
};

} // namespace Qvk::Midi
