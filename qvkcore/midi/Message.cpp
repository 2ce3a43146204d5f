#include "qvkcore/midi/Message.h"

#include "qvkcore/midi/ByteCursor.h"
#include "qvkcore/midi/MetaMessage.h"
#include "qvkcore/midi/MidiMessage.h"
#include "qvkcore/midi/ReadError.h"
#include "qvkcore/midi/SysExMessage.h"
#include "qvkcore/midi/Util.h"

namespace Qvk::Midi {

namespace {

bool isChannelStatus(uint8_t status) {
    return status >= 0x80 && status <= 0xEF;
}

bool putByte(FILE* stream, uint8_t byte) {
    return std::fputc(byte, stream) != EOF;
}

bool putBytes(FILE* stream, const uint8_t* bytes, uint32_t count) {
    return count == 0 || std::fwrite(bytes, 1, count, stream) == count;
}

} // namespace

Message* Message::Deserialization(FILE* stream) {
    ByteCursor cursor = ByteCursor::RestOfStream(stream, ReadError::TrackSizeMismatch);
    return Deserialization(cursor);
}

Message* Message::Deserialization(ByteCursor& cursor) {
    uint32_t byteCount = 0;
    const uint32_t deltaTime = cursor.readVLQ(byteCount);
    const uint8_t first = cursor.readByte();

    Message* message = nullptr;
    if (first == 0xF0 || first == 0xF7) {
        const uint32_t length = cursor.readVLQ(byteCount);
        const std::unique_ptr<uint8_t[]> data = cursor.readBlock(length);
        message = new SysExMessage(first, data.get(), length);
    } else if (first == 0xFF) {
        const uint8_t type = cursor.readByte();
        const uint32_t length = cursor.readVLQ(byteCount);
        const std::unique_ptr<uint8_t[]> data = cursor.readBlock(length);
        message = new MetaMessage(type, data.get(), length);
    } else {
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
        message = new MidiMessage(status, data);
    }
    message->m_deltaTime = deltaTime;
    return message;
}

bool Message::serialization(FILE* stream) const {
    if (stream == nullptr) {
        return false;
    }
    bool ok = Util::WriteVLQ(stream, m_deltaTime) != 0;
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
