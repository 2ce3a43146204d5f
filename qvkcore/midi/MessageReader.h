#pragma once

#include "qvkcore/midi/MetaMessage.h"
#include "qvkcore/midi/MidiMessage.h"
#include "qvkcore/midi/SysExMessage.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Qvk::Midi {

class TrackChunk;

// Walks the events of a track in file order without making an object per event: each step decodes the next
// event from the track's bytes into one of three message objects that the reader owns and reuses. A track
// whose message objects exist (built with addMessage, or after getMessages) is walked through them instead.
// The track must outlive the reader; messages added while it walks may or may not be seen. Uses no running status but
// its own.
class MessageReader {
public:
    explicit MessageReader(const TrackChunk& track);
    MessageReader(const MessageReader&) = delete;
    MessageReader& operator=(const MessageReader&) = delete;

    // The next event with its delta time and absolute tick, or null after the last. A decoded event is
    // valid until the next call and is not linked to the one after it (getNextMessage gives null).
    const Message* next();

private:
    const TrackChunk& m_track;
    std::shared_ptr<const void> m_source; // keeps the bytes even if the track makes its objects
    const uint8_t* m_at = nullptr;        // the bytes left to decode; null when walking the track's objects
    uint32_t m_left = 0;
    uint32_t m_index = 0; // the next of the track's objects
    uint8_t m_runningStatus = 0;
    uint32_t m_tick = 0;
    MidiMessage m_midi{0x80, 0};
    MetaMessage m_meta;
    SysExMessage m_sysEx;
};

} // namespace Qvk::Midi
