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
    const uint8_t* getData() const { return m_data; }
    uint32_t getDataSize() const { return m_size; }

private:
    friend class MessageReader;

    // An event a MessageReader shows: its data stays in the track's bytes (see show).
    SysExMessage() : Message(0xF0), m_size(0) {}
    // Points the object at data it does not own.
    void show(uint8_t status, const uint8_t* data, uint32_t size) {
        m_status = status;
        m_size = size;
        m_data = data;
    }

    uint32_t m_size;
    std::unique_ptr<uint8_t[]> m_owned; // the data, unless the object only shows bytes kept elsewhere
    const uint8_t* m_data = nullptr;
};

} // namespace Qvk::Midi
