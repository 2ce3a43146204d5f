#pragma once

#include "qvkcore/midi/ByteCursor.h"
#include "qvkcore/midi/Message.h"
#include "qvkcore/midi/MidiMessage.h"
#include "qvkcore/midi/ReadError.h"

#include <cstdint>

namespace Qvk::Midi {

// One event of a track as it lies in the file, before any object is made for it: the delta time, the kind,
// the status and the data word of a channel message, or the type and the bytes of a meta or system-exclusive
// event (pointing into the cursor's bytes). Internal to the reader.
struct EventBytes {
    uint32_t delta = 0;
    Message::Type kind = Message::Type::MidiMessage;
    uint8_t status = 0;   // 0x80-0xEF (or 0xF1-0xFE) channel and system, 0xF0/0xF7 system exclusive, 0xFF meta
    uint8_t metaType = 0; // meta events
    uint16_t data = 0;    // channel messages: first data byte high, second (or only) low
    const uint8_t* bytes = nullptr; // meta and system-exclusive events: their data
    uint32_t length = 0;

    // Reads the next event from cursor. runningStatus is the status of the last channel message of the
    // track (0 at its start); a status byte updates it. Throws the cursor's error on a short read,
    // ReadError::QuantityTooLong, or ReadError::MissingStatus for a data byte without a running status.
    static EventBytes Parse(ByteCursor& cursor, uint8_t& runningStatus) {
        EventBytes event;
        uint32_t byteCount = 0;
        event.delta = cursor.readVLQ(byteCount);
        const uint8_t first = cursor.readByte();
        if (first == 0xF0 || first == 0xF7) {
            event.kind = Message::Type::SysExMessage;
            event.status = first;
            event.length = cursor.readVLQ(byteCount);
            event.bytes = cursor.take(event.length);
            return event;
        }
        if (first == 0xFF) {
            event.kind = Message::Type::MetaMessage;
            event.status = first;
            event.metaType = cursor.readByte();
            event.length = cursor.readVLQ(byteCount);
            event.bytes = cursor.take(event.length);
            return event;
        }
        uint8_t dataBytes[2] = {};
        int have = 0;
        if ((first & 0x80) != 0) {
            runningStatus = first;
            event.status = first;
        } else {
            // Running status: this byte is already the first data byte. Only a channel status can run;
            // without one the byte cannot be placed and the rest of the track would be misread.
            if (runningStatus < 0x80 || runningStatus > 0xEF) {
                throw ReadError::MissingStatus;
            }
            event.status = runningStatus;
            dataBytes[have++] = first;
        }
        const int needed = MidiMessage::DataByteCount(event.status);
        for (int i = have; i < needed; ++i) {
            dataBytes[i] = cursor.readByte();
        }
        event.data = needed == 2   ? static_cast<uint16_t>(dataBytes[0] << 8 | dataBytes[1])
                     : needed == 1 ? dataBytes[0]
                                   : 0;
        return event;
    }
};

} // namespace Qvk::Midi
