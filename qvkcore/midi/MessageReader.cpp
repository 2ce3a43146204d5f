/*
 * Steps through a track one event at a time. It either decodes the track's bytes into three reused
 * message objects or, when the track has no bytes, hands back the track's own message objects in
 * order.
 */
#include "qvkcore/midi/MessageReader.h"

#include "qvkcore/midi/EventBytes.h"
#include "qvkcore/midi/ReadError.h"
#include "qvkcore/midi/TrackChunk.h"

namespace Qvk::Midi {

MessageReader::MessageReader(const TrackChunk& track) : m_track(track) {
    // With no event bytes m_at stays null, and next() walks m_messages by index instead.
    if (track.m_events != nullptr) {
        m_source = track.m_source;
        m_at = track.m_events;
        m_left = track.m_length;
    }
}

const Message* MessageReader::next() {
    if (m_at == nullptr) {
        const Orv::SArray<Message*>& messages = m_track.m_messages;
        return m_index < static_cast<uint32_t>(messages.size()) ? messages[m_index++] : nullptr;
    }
    if (m_left == 0) {
        return nullptr;
    }
    // The track checked these bytes when it read them; the parse still keeps every read inside them.
    const uint8_t* const start = m_at;
    const EventBytes event = EventBytes::Parse(m_at, start + m_left, m_runningStatus, ReadError::TrackSizeMismatch);
    // at - start is at most m_left, since the parse never reads past start + m_left, so m_left
    // cannot wrap below zero.
    m_left -= static_cast<uint32_t>(m_at - start);
    m_tick += event.delta; // wraps like any 32-bit tick count
    Message* message = nullptr;
    switch (event.kind) {
    case Message::Type::MidiMessage:
        // Each call overwrites the one object of its kind, so an earlier result of the same kind
        // changes with it.
        m_midi = MidiMessage(event.status, event.data);
        message = &m_midi;
        break;
    case Message::Type::MetaMessage:
        m_meta.show(event.metaType, event.bytes, event.length);
        message = &m_meta;
        break;
    case Message::Type::SysExMessage:
        m_sysEx.show(event.status, event.bytes, event.length);
        message = &m_sysEx;
        break;
    }
    message->m_deltaTime = event.delta;
    message->m_tick = m_tick;
    return message;
}

} // namespace Qvk::Midi
