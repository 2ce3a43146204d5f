/*
 * Turns one track event into a message object and back. Reading parses the event's bytes with
 * EventBytes, threading the running status through the shared MidiMessage::lastStatus. It builds a
 * SysExMessage, MetaMessage or MidiMessage, either with new or in MessageBlocks. Writing puts the
 * delta time as a variable-length quantity, then the body. It drops a channel status equal to
 * lastStatus and clears lastStatus after any other kind of event, so the events of a track are
 * written in track order.
 */
#include "qvkcore/midi/Message.h"

#include "qvkcore/midi/ByteCursor.h"
#include "qvkcore/midi/EventBytes.h"
#include "qvkcore/midi/MessageBlocks.h"
#include "qvkcore/midi/MetaMessage.h"
#include "qvkcore/midi/MidiMessage.h"
#include "qvkcore/midi/ReadError.h"
#include "qvkcore/midi/SysExMessage.h"
#include "qvkcore/midi/Util.h"

#include <utility>

namespace Qvk::Midi {

namespace {

bool isChannelStatus(uint8_t status) {
    return status >= 0x80 && status <= 0xEF;
}

// The largest delta time a 4-byte variable-length quantity holds; SMF readers refuse longer ones.
constexpr uint32_t LargestDelta = (1u << 28) - 1;

bool putByte(FILE* stream, uint8_t byte) {
    return std::fputc(byte, stream) != EOF;
}

bool putBytes(FILE* stream, const uint8_t* bytes, uint32_t count) {
    return count == 0 || std::fwrite(bytes, 1, count, stream) == count;
}

} // namespace

Message* Message::Deserialization(FILE* stream) {
    ByteCursor cursor = ByteCursor::RestOfStream(stream, ReadError::TrackSizeMismatch);
    // This is destroyed before cursor, so the stream moves past exactly the one event that was
    // read.
    const StreamAdvance advance(stream, cursor);
    return Deserialization(cursor);
}

Message* Message::Deserialization(ByteCursor& cursor) {
    // lastStatus is shared by every read, so the events of one track are read in order, with
    // lastStatus at 0 at the track's start.
    const EventBytes event = EventBytes::Parse(cursor, MidiMessage::lastStatus);
    Message* message = nullptr;
    switch (event.kind) {
    case Type::SysExMessage:
        message = new SysExMessage(event.status, event.bytes, event.length);
        break;
    case Type::MetaMessage:
        message = new MetaMessage(event.metaType, event.bytes, event.length);
        break;
    case Type::MidiMessage:
        message = new MidiMessage(event.status, event.data);
        break;
    }
    message->m_deltaTime = event.delta;
    return message;
}

Message* Message::Deserialization(ByteCursor& cursor, MessageBlocks& blocks) {
    return Make(EventBytes::Parse(cursor, MidiMessage::lastStatus), blocks);
}

Message* Message::Make(const EventBytes& event, MessageBlocks& blocks) {
    Message* message = nullptr;
    switch (event.kind) {
    case Type::SysExMessage:
        message = blocks.make<SysExMessage>(event.status, event.bytes, event.length);
        break;
    case Type::MetaMessage:
        message = blocks.make<MetaMessage>(event.metaType, event.bytes, event.length);
        break;
    case Type::MidiMessage:
        message = blocks.make<MidiMessage>(event.status, event.data);
        break;
    }
    message->m_deltaTime = event.delta;
    return message;
}

bool Message::serialization(FILE* stream) const {
    if (stream == nullptr) {
        return false;
    }
    uint32_t delta = m_deltaTime;
    bool ok = true;
    // Example: a delta of 2^28 + 4 writes one empty Text event with delta 2^28 - 1, then the event
    // itself with delta 5.
    while (delta > LargestDelta) {
        static const uint8_t EmptyText[3] = {0xFF, 0x01, 0x00};
        // ok comes last so one failed write does not stop the later ones, while the result still
        // reports the failure.
        ok = Util::WriteVLQ(stream, LargestDelta) != 0 && putBytes(stream, EmptyText, sizeof EmptyText) && ok;
        delta -= LargestDelta;
        MidiMessage::lastStatus = 0;
    }
    ok = Util::WriteVLQ(stream, delta) != 0 && ok;
    switch (getType()) {
    case Type::SysExMessage: {
        const auto& sysEx = static_cast<const SysExMessage&>(*this);
        ok = putByte(stream, m_status) && ok;
        ok = Util::WriteVLQ(stream, sysEx.getDataSize()) != 0 && ok;
        ok = putBytes(stream, sysEx.getData(), sysEx.getDataSize()) && ok;
        MidiMessage::lastStatus = 0;
        break;
    }
    case Type::MetaMessage: {
        const auto& meta = static_cast<const MetaMessage&>(*this);
        ok = putByte(stream, 0xFF) && ok;
        ok = putByte(stream, static_cast<uint8_t>(meta.getStatus())) && ok;
        ok = Util::WriteVLQ(stream, meta.getLength()) != 0 && ok;
        ok = putBytes(stream, meta.getData(), meta.getLength()) && ok;
        MidiMessage::lastStatus = 0;
        break;
    }
    case Type::MidiMessage: {
        const auto& midi = static_cast<const MidiMessage&>(*this);
        if ((m_status & 0x80) == 0) {
            // A data byte in the status slot would be read back as running status: refuse it.
            return false;
        }
        // A message with one data byte keeps it in the low half of the data word, which is why
        // getByte2 is used for it below.
        const int count = MidiMessage::DataByteCount(m_status);
        if (isChannelStatus(m_status)) {
            // Data bytes are kept unmasked; a first data byte with its top bit set would be read back as a
            // status byte, so such a message keeps its status byte.
            const uint8_t firstData = count == 2 ? midi.getByte1() : midi.getByte2();
            // Example: a 0x90 message after another 0x90 one, with first data byte 0x3C, is
            // written as its data bytes only.
            if (m_status != MidiMessage::lastStatus || (firstData & 0x80) != 0) {
                ok = putByte(stream, m_status) && ok;
            }
            MidiMessage::lastStatus = m_status;
        } else {
            // System statuses (0xF1-0xFE) are always written and, like sys-ex and meta events,
            // cancel the running status.
            ok = putByte(stream, m_status) && ok;
            MidiMessage::lastStatus = 0;
        }
        if (count == 2) {
            // getByte1 holds the first data byte of a two-byte message, so it goes out before
            // getByte2.
            ok = putByte(stream, midi.getByte1()) && ok;
        }
        if (count >= 1) {
            ok = putByte(stream, midi.getByte2()) && ok;
        }
        break;
    }
    }
    return ok;
}

} // namespace Qvk::Midi
