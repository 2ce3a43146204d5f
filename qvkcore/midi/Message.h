#pragma once

#include <cstdint>
#include <cstdio>

namespace Qvk::Midi {

class ByteCursor;
class MessageBlocks;
struct EventBytes;

// One delta-timed event of a track: a channel message (MidiMessage), a system-exclusive event (SysExMessage)
// or a meta event (MetaMessage). Owned by its track once added.
class Message {
public:
    enum class Type : int32_t {
        MidiMessage = 0,
        SysExMessage = 1,
        MetaMessage = 2,
    };

    virtual ~Message() = default;
    virtual Type getType() const = 0;

    // Ticks since the previous event of the same track.
    uint32_t getDeltaTick() const { return m_deltaTime; }
    void setDeltaTick(uint32_t ticks) { m_deltaTime = ticks; }
    // Ticks since the start of the track (the sum of the delta times up to this event); set by the reader.
    uint32_t getTick() const { return m_tick; }
    void setTick(uint32_t tick) { m_tick = tick; }
    // The following event of the same track (not owned); linked by the reader, null for the last one.
    Message* getNextMessage() const { return m_nextMessage; }
    void setNextMessage(Message* next) { m_nextMessage = next; }

    // Reads one event (delta time and body) from the stream into a new object owned by the caller. Throws a
    // ReadError text on malformed or truncated data; uses and updates MidiMessage::lastStatus.
    static Message* Deserialization(FILE* stream);
    static Message* Deserialization(ByteCursor& cursor);
    // The same into blocks, which own the new object (free it with MessageBlocks::destroy).
    static Message* Deserialization(ByteCursor& cursor, MessageBlocks& blocks);
    // Writes the event with its delta time; a channel message whose status equals MidiMessage::lastStatus is
    // written without it. False when a write failed or the event cannot be encoded.
    // A delta time takes at most 4 bytes in a file (2^28 - 1 ticks). A longer gap is carried by empty Text
    // meta events (FF 01 00) of that delta before the event, so the event keeps its tick and the file stays
    // readable; they cancel the running status like any meta event.
    bool serialization(FILE* stream) const;

protected:
    friend class TrackChunk;
    friend class MessageReader;

    explicit Message(uint8_t status) : m_status(status) {}
    // A new object for event in blocks, which own it; its delta time set, its tick and link not.
    static Message* Make(const EventBytes& event, MessageBlocks& blocks);
    Message(const Message&) = default;
    Message& operator=(const Message&) = default;

    uint8_t m_status;         // 0x80-0xEF channel, 0xF0/0xF7 system exclusive, 0xFF meta
    uint32_t m_deltaTime = 0; // ticks
    Message* m_nextMessage = nullptr;
    uint32_t m_tick = 0; // absolute ticks
};

} // namespace Qvk::Midi
