#include "qvkcore/midi/Message.h"

#include "qvkcore/midi/ByteCursor.h"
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
    const StreamAdvance advance(stream, cursor);
    return Deserialization(cursor);
}

namespace {

// Where a parsed message is made: on the heap (owned by the caller) or in a track's blocks.
struct HeapMaker {
    template <typename T, typename... Args> T* make(Args&&... args) { return new T(std::forward<Args>(args)...); }
};

struct BlockMaker {
    MessageBlocks& blocks;
    template <typename T, typename... Args> T* make(Args&&... args) {
        return blocks.make<T>(std::forward<Args>(args)...);
    }
};

template <typename Maker> Message* parseMessage(ByteCursor& cursor, Maker maker, uint32_t& deltaTime) {
    uint32_t byteCount = 0;
    deltaTime = cursor.readVLQ(byteCount);
    const uint8_t first = cursor.readByte();

    if (first == 0xF0 || first == 0xF7) {
        const uint32_t length = cursor.readVLQ(byteCount);
        const uint8_t* const data = cursor.take(length);
        return maker.template make<SysExMessage>(first, data, length);
    }
    if (first == 0xFF) {
        const uint8_t type = cursor.readByte();
        const uint32_t length = cursor.readVLQ(byteCount);
        const uint8_t* const data = cursor.take(length);
        return maker.template make<MetaMessage>(type, data, length);
    }
    uint8_t status = first;
    uint8_t dataBytes[2] = {};
    int have = 0;
    if ((first & 0x80) != 0) {
        MidiMessage::lastStatus = first;
    } else {
        // Running status: this byte is already the first data byte. Only a channel status can run;
        // without one the byte cannot be placed and the rest of the track would be misread.
        status = MidiMessage::lastStatus;
        if (!isChannelStatus(status)) {
            throw ReadError::MissingStatus;
        }
        dataBytes[have++] = first;
    }
    const int needed = MidiMessage::DataByteCount(status);
    for (int i = have; i < needed; ++i) {
        dataBytes[i] = cursor.readByte();
    }
    const uint16_t data = needed == 2   ? static_cast<uint16_t>(dataBytes[0] << 8 | dataBytes[1])
                          : needed == 1 ? dataBytes[0]
                                        : 0;
    return maker.template make<MidiMessage>(status, data);
}

} // namespace

Message* Message::Deserialization(ByteCursor& cursor) {
    uint32_t deltaTime = 0;
    Message* const message = parseMessage(cursor, HeapMaker{}, deltaTime);
    message->m_deltaTime = deltaTime;
    return message;
}

Message* Message::Deserialization(ByteCursor& cursor, MessageBlocks& blocks) {
    uint32_t deltaTime = 0;
    Message* const message = parseMessage(cursor, BlockMaker{blocks}, deltaTime);
    message->m_deltaTime = deltaTime;
    return message;
}

bool Message::serialization(FILE* stream) const {
    if (stream == nullptr) {
        return false;
    }
    uint32_t delta = m_deltaTime;
    bool ok = true;
    while (delta > LargestDelta) {
        static const uint8_t EmptyText[3] = {0xFF, 0x01, 0x00};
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
        const int count = MidiMessage::DataByteCount(m_status);
        if (isChannelStatus(m_status)) {
            // Data bytes are kept unmasked; a first data byte with its top bit set would be read back as a
            // status byte, so such a message keeps its status byte.
            const uint8_t firstData = count == 2 ? midi.getByte1() : midi.getByte2();
            if (m_status != MidiMessage::lastStatus || (firstData & 0x80) != 0) {
                ok = putByte(stream, m_status) && ok;
            }
            MidiMessage::lastStatus = m_status;
        } else {
            ok = putByte(stream, m_status) && ok;
            MidiMessage::lastStatus = 0;
        }
        if (count == 2) {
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
