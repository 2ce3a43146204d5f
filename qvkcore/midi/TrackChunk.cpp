/*
 * Keeps a track either as its checked chunk bytes or as message objects, and reads and writes
 * "MTrk" chunks. Deserialization checks and counts every event with EventBytes::Parse, then keeps
 * the bytes by sharing the cursor's source or copying them. On the first getMessages or
 * addMessage, makeMessages turns those bytes into objects in m_blocks once and drops the bytes.
 * serialization writes m_length first, then the events, then seeks back to put in the real byte
 * count. Both reading and writing reset the running status to 0 at the start.
 */
#include "qvkcore/midi/TrackChunk.h"

#include "qvkcore/midi/ByteCursor.h"
#include "qvkcore/midi/EventBytes.h"
#include "qvkcore/midi/MidiMessage.h"
#include "qvkcore/midi/ReadError.h"
#include "qvkcore/midi/Util.h"

#include <cstring>
#include <memory>
#include <sys/types.h>

namespace Qvk::Midi {

TrackChunk::TrackChunk() = default;

// Every message in m_messages, however it got there, is released through m_blocks.
TrackChunk::~TrackChunk() {
    for (Message* message : m_messages) {
        m_blocks.destroy(message);
    }
}

void TrackChunk::addMessage(Message* message) {
    // The kept bytes become objects first, so an added message goes after the read events and not
    // before them.
    makeMessages();
    m_messages.append(message);
}

Orv::SArray<Message*>& TrackChunk::getMessages() {
    makeMessages();
    return m_messages;
}

const Orv::SArray<Message*>& TrackChunk::getMessages() const {
    makeMessages();
    return m_messages;
}

uint32_t TrackChunk::getMessageCount() const {
    // While bytes are kept, the count comes from the checking pass in Deserialization; afterwards
    // it is the array size.
    return m_events != nullptr ? m_eventCount : static_cast<uint32_t>(m_messages.size());
}

void TrackChunk::makeMessages() const {
    if (m_events == nullptr) {
        return;
    }
    // The bytes were checked when they were read, so this parse cannot fail.
    const uint8_t* const end = m_events + m_length;
    // A local running status that starts at 0, as the checking pass did, so the same bytes parse
    // the same way.
    uint8_t runningStatus = 0;
    Message* previous = nullptr;
    uint32_t tick = 0;
    for (const uint8_t* at = m_events; at != end;) {
        Message* const message =
            Message::Make(EventBytes::Parse(at, end, runningStatus, ReadError::TrackSizeMismatch), m_blocks);
        m_messages.append(message);
        // Ticks add up the delta times: deltas 0, 96 and 48 give ticks 0, 96 and 144.
        tick += message->getDeltaTick(); // wraps like any 32-bit tick count
        message->setTick(tick);
        if (previous != nullptr) {
            previous->setNextMessage(message);
        }
        previous = message;
    }
    // With m_events cleared, later calls return at once and the count comes from m_messages.
    // Resetting m_source drops this track's share of the bytes.
    m_events = nullptr;
    m_eventCount = 0;
    m_source.reset();
}

TrackChunk* TrackChunk::Deserialization(FILE* stream) {
    ByteCursor cursor = ByteCursor::RestOfStream(stream, ReadError::NotTrackChunk);
    const StreamAdvance advance(stream, cursor);
    return Deserialization(cursor);
}

TrackChunk* TrackChunk::Deserialization(ByteCursor& cursor) {
    // Without this reset, a track's first event could use the status left over from the previous
    // track.
    MidiMessage::lastStatus = 0;
    auto track = std::make_unique<TrackChunk>();

    uint32_t length = 0;
    for (;;) {
        uint8_t id[4];
        // A chunk header is 4 id bytes and a 32-bit length. Fewer than 8 bytes left throws
        // NotTrackChunk.
        ByteCursor chunkHead = cursor.window(8, ReadError::NotTrackChunk);
        chunkHead.read(id, sizeof id);
        length = chunkHead.read32();
        if (std::memcmp(id, "MTrk", 4) == 0) {
            break;
        }
        // Unknown chunk types are skipped, as SMF 1.0 asks; one that runs past the input is not a chunk.
        cursor.window(length, ReadError::NotTrackChunk).skip(length);
    }
    track->m_length = length;

    // A chunk longer than the remaining input throws TrackSizeMismatch here, before any event is
    // looked at.
    ByteCursor events = cursor.window(length, ReadError::TrackSizeMismatch);
    // An empty chunk keeps no bytes: m_events stays null, so the count is the empty array's size.
    if (length == 0) {
        return track.release();
    }
    // Every event is checked now, so that a malformed track fails here and not when it is walked.
    const uint8_t* const bytes = events.take(length);
    const uint8_t* const end = bytes + length;
    uint32_t count = 0;
    // Parse moves at past one event each time. The loop ends only when it reaches end exactly; an
    // event crossing end throws.
    for (const uint8_t* at = bytes; at != end; ++count) {
        EventBytes::Parse(at, end, MidiMessage::lastStatus, ReadError::TrackSizeMismatch);
    }
    track->m_eventCount = count;
    // The bytes lie in a block that is already shared (such as a whole file read into memory), so
    // the track shares it instead of copying.
    if (cursor.source() != nullptr) {
        track->m_source = cursor.source();
        track->m_events = bytes;
    } else {
        // The caller's bytes may go once the read is done: one block of the chunk's size holds them.
        auto copy = std::make_shared<std::vector<uint8_t>>(bytes, bytes + length);
        track->m_events = copy->data();
        track->m_source = std::move(copy);
    }
    return track.release();
}

bool TrackChunk::serialization(FILE* stream) const {
    if (stream == nullptr) {
        return false;
    }
    // Writing works from objects, so any bytes still kept are made into objects first.
    makeMessages();
    MidiMessage::lastStatus = 0;
    bool ok = std::fwrite("MTrk", 1, 4, stream) == 4;
    // This position is remembered so the length field can be overwritten once the events' size is
    // known.
    const off_t lengthPosition = ftello(stream);
    ok = Util::Write32(stream, m_length) && ok;
    const off_t start = ftello(stream);
    for (const Message* message : m_messages) {
        if (message != nullptr) {
            ok = message->serialization(stream) && ok;
        }
    }
    const off_t end = ftello(stream);
    // A failed ftello gives a negative offset. In that case, or when the events exceed 32 bits,
    // the function returns before the length is patched.
    if (lengthPosition < 0 || start < 0 || end < start || static_cast<uint64_t>(end - start) > UINT32_MAX) {
        return false;
    }
    ok = fseeko(stream, lengthPosition, SEEK_SET) == 0 && ok;
    ok = Util::Write32(stream, static_cast<uint32_t>(end - start)) && ok;
    // Seeking back to the end lets the next chunk follow this one.
    ok = fseeko(stream, end, SEEK_SET) == 0 && ok;
    return ok;
}

} // namespace Qvk::Midi
