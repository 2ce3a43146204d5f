#include "qvkcore/midi/TrackChunk.h"

#include "qvkcore/midi/ByteCursor.h"
#include "qvkcore/midi/MidiMessage.h"
#include "qvkcore/midi/ReadError.h"
#include "qvkcore/midi/Util.h"

#include <cstring>
#include <memory>
#include <sys/types.h>

namespace Qvk::Midi {

TrackChunk::TrackChunk() = default;

TrackChunk::~TrackChunk() {
    for (Message* message : m_messages) {
        m_blocks.destroy(message);
    }
}

void TrackChunk::addMessage(Message* message) {
    m_messages.append(message);
}

TrackChunk* TrackChunk::Deserialization(FILE* stream) {
    ByteCursor cursor = ByteCursor::RestOfStream(stream, ReadError::NotTrackChunk);
    const StreamAdvance advance(stream, cursor);
    return Deserialization(cursor);
}

TrackChunk* TrackChunk::Deserialization(ByteCursor& cursor) {
    MidiMessage::lastStatus = 0;
    auto track = std::make_unique<TrackChunk>();

    uint32_t length = 0;
    for (;;) {
        uint8_t id[4];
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

    ByteCursor events = cursor.window(length, ReadError::TrackSizeMismatch);
    Message* previous = nullptr;
    uint32_t tick = 0;
    while (events.left() != 0) {
        // Owned by the track's blocks from here on, a throw included.
        Message* const message = Message::Deserialization(events, track->m_blocks);
        track->m_messages.append(message);
        tick += message->getDeltaTick(); // wraps like any 32-bit tick count
        message->setTick(tick);
        if (previous != nullptr) {
            previous->setNextMessage(message);
        }
        previous = message;
    }
    return track.release();
}

bool TrackChunk::serialization(FILE* stream) const {
    if (stream == nullptr) {
        return false;
    }
    MidiMessage::lastStatus = 0;
    bool ok = std::fwrite("MTrk", 1, 4, stream) == 4;
    const off_t lengthPosition = ftello(stream);
    ok = Util::Write32(stream, m_length) && ok;
    const off_t start = ftello(stream);
    for (const Message* message : m_messages) {
        if (message != nullptr) {
            ok = message->serialization(stream) && ok;
        }
    }
    const off_t end = ftello(stream);
    if (lengthPosition < 0 || start < 0 || end < start || static_cast<uint64_t>(end - start) > UINT32_MAX) {
        return false;
    }
    ok = fseeko(stream, lengthPosition, SEEK_SET) == 0 && ok;
    ok = Util::Write32(stream, static_cast<uint32_t>(end - start)) && ok;
    ok = fseeko(stream, end, SEEK_SET) == 0 && ok;
    return ok;
}

} // namespace Qvk::Midi
