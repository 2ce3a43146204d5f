#pragma once

#include "orvcore/container/SArray.h"
#include "qvkcore/midi/Message.h"
#include "qvkcore/midi/MessageBlocks.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace Qvk::Midi {

class ByteCursor;

// An "MTrk" chunk: its events in file order. Owns its messages; not copyable.
// A track read from a file keeps its events as the chunk's bytes (shared with the file's other tracks when
// the whole file was read into memory), checked on reading: about 3 bytes an event instead of an object each.
// A MessageReader walks them without making objects. getMessages() makes the objects on its first call (in
// the track's own blocks, about 40 bytes an event) and from then on the objects are the track's events: take
// them out of getMessages() only to look at them, never to free them.
// Not for use by two threads at once, const calls included.
class TrackChunk {
public:
    TrackChunk();
    ~TrackChunk();
    TrackChunk(const TrackChunk&) = delete;
    TrackChunk& operator=(const TrackChunk&) = delete;

    // Appends message and takes ownership. Neither links it to the previous message nor sets its tick.
    void addMessage(Message* message);
    Orv::SArray<Message*>& getMessages();
    const Orv::SArray<Message*>& getMessages() const;
    // The number of events, without making their objects.
    uint32_t getMessageCount() const;

    // Reads the next track chunk into a new track owned by the caller. Chunks of other types before it are
    // skipped by their size. The events are parsed within the chunk's declared length: each gets its
    // absolute tick and is linked to the one before. Throws a ReadError text:
    // NotTrackChunk when no complete chunk header follows, TrackSizeMismatch when the chunk runs past the
    // end of the input or an event crosses the chunk's end, QuantityTooLong, MissingStatus.
    static TrackChunk* Deserialization(FILE* stream);
    static TrackChunk* Deserialization(ByteCursor& cursor);
    // Writes "MTrk", the byte count of the events and the events (running status within the track).
    // No End of Track is added. False on a write or seek error.
    bool serialization(FILE* stream) const;

private:
    friend class MessageReader;

    // Turns the kept bytes into message objects, once.
    void makeMessages() const;

    uint32_t m_length = 0; // the length read from the file; the writer counts its own
    mutable Orv::SArray<Message*> m_messages;
    mutable MessageBlocks m_blocks; // the messages made from read bytes; those given to addMessage are on the heap
    // Read events not yet made into objects: the chunk's bytes, the block they lie in, and their count.
    mutable std::shared_ptr<const void> m_source;
    mutable const uint8_t* m_events = nullptr;
    mutable uint32_t m_eventCount = 0;
};

} // namespace Qvk::Midi
