#pragma once

#include "orvcore/container/SArray.h"
#include "qvkcore/midi/Message.h"
#include "qvkcore/midi/MessageBlocks.h"

#include <cstdint>
#include <cstdio>

namespace Qvk::Midi {

class ByteCursor;

// An "MTrk" chunk: its events in file order. Owns its messages; not copyable. The messages a read makes
// live in the track's own blocks: take them out of getMessages() only to look at them, never to free them.
class TrackChunk {
public:
    TrackChunk();
    ~TrackChunk();
    TrackChunk(const TrackChunk&) = delete;
    TrackChunk& operator=(const TrackChunk&) = delete;

    // Appends message and takes ownership. Neither links it to the previous message nor sets its tick.
    void addMessage(Message* message);
    Orv::SArray<Message*>& getMessages() { return m_messages; }
    const Orv::SArray<Message*>& getMessages() const { return m_messages; }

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
    uint32_t m_length = 0; // the length read from the file; the writer counts its own
    Orv::SArray<Message*> m_messages;
    MessageBlocks m_blocks; // the messages read from a file; those given to addMessage are on the heap
};

} // namespace Qvk::Midi
