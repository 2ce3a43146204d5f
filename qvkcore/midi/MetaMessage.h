#pragma once

#include "qvkcore/midi/Message.h"

#include <memory>

namespace Qvk::Midi {

// A meta event (status byte 0xFF): its type, and its data as stored in the file. Owns its data; not copyable.
class MetaMessage : public Message {
public:
    // The meta types of SMF 1.0; any other type byte is kept as found.
    enum class Status : uint8_t {
        SequenceNumber = 0x00,
        Text = 0x01,
        Copyright = 0x02,
        TrackName = 0x03,
        InstrumentName = 0x04,
        Lyric = 0x05,
        Marker = 0x06,
        CuePoint = 0x07,
        ChannelPrefix = 0x20,
        EndOfTrack = 0x2F,
        SetTempo = 0x51,
        SmpteOffset = 0x54,
        TimeSignature = 0x58,
        KeySignature = 0x59,
        SequencerSpecific = 0x7F,
    };

    // A copy of length bytes of data.
    MetaMessage(uint8_t type, const uint8_t* data, uint32_t length);
    MetaMessage(const MetaMessage&) = delete;
    MetaMessage& operator=(const MetaMessage&) = delete;

    Type getType() const override { return Type::MetaMessage; }

    Status getStatus() const { return static_cast<Status>(m_type); }
    uint32_t getLength() const { return m_length; }
    const uint8_t* getData() const { return m_data; }

    // Set Tempo: the low 24 bits of tempo (microseconds per quarter note), big-endian. Owned by the caller.
    static MetaMessage* CreateSetTempo(int32_t tempo);
    // End of Track, without data. Owned by the caller.
    static MetaMessage* CreateEndOfTrack();

private:
    friend class MessageReader;

    // An event a MessageReader shows: its data stays in the track's bytes (see show).
    MetaMessage() : Message(0xFF), m_type(0), m_length(0) {}
    // Points the object at data it does not own.
    void show(uint8_t type, const uint8_t* data, uint32_t length) {
        m_type = type;
        m_length = length;
        m_data = data;
    }

    uint8_t m_type;
    uint32_t m_length;
    std::unique_ptr<uint8_t[]> m_owned; // the data, unless the object only shows bytes kept elsewhere
    const uint8_t* m_data = nullptr;
};

} // namespace Qvk::Midi
