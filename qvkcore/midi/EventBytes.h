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

    // Reads the next event from the bytes at `at` (moved past it), which end at `end`. runningStatus is the
    // status of the last channel message of the track (0 at its start); a status byte updates it. Throws
    // shortRead when the event runs past end, ReadError::QuantityTooLong, or ReadError::MissingStatus for a
    // data byte without a running status. Every read checks the bytes left first.
    static EventBytes Parse(const uint8_t*& at, const uint8_t* end, uint8_t& runningStatus, const char* shortRead) {
        EventBytes event;
        event.delta = Quantity(at, end, shortRead);
        const uint8_t first = Byte(at, end, shortRead);
        if (first == 0xF0 || first == 0xF7 || first == 0xFF) {
            event.kind = first == 0xFF ? Message::Type::MetaMessage : Message::Type::SysExMessage;
            event.status = first;
            if (first == 0xFF) {
                event.metaType = Byte(at, end, shortRead);
            }
            event.length = Quantity(at, end, shortRead);
            if (event.length > static_cast<size_t>(end - at)) {
                throw shortRead;
            }
            event.bytes = at;
            at += event.length;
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
            dataBytes[i] = Byte(at, end, shortRead);
        }
        event.data = needed == 2   ? static_cast<uint16_t>(dataBytes[0] << 8 | dataBytes[1])
                     : needed == 1 ? dataBytes[0]
                                   : 0;
        return event;
    }

    // The same from a cursor, which the event's bytes are consumed from; short reads throw its error.
    static EventBytes Parse(ByteCursor& cursor, uint8_t& runningStatus) {
        const uint64_t left = cursor.left();
        if (left == 0) {
            throw cursor.error();
        }
        const uint8_t* const start = cursor.take(0);
        const uint8_t* at = start;
        const EventBytes event = Parse(at, start + left, runningStatus, cursor.error());
        cursor.skip(static_cast<uint64_t>(at - start));
        return event;
    }

private:
    static uint8_t Byte(const uint8_t*& at, const uint8_t* end, const char* shortRead) {
        if (at == end) {
            throw shortRead;
        }
        return *at++;
    }
    // A variable-length quantity of at most 4 bytes.
    static uint32_t Quantity(const uint8_t*& at, const uint8_t* end, const char* shortRead) {
        uint32_t value = 0;
        for (int count = 0; count < 4; ++count) {
            const uint8_t byte = Byte(at, end, shortRead);
            value = value << 7 | (byte & 0x7Fu);
            if ((byte & 0x80u) == 0) {
                return value;
            }
        }
        throw ReadError::QuantityTooLong;
    }
};

} // namespace Qvk::Midi
