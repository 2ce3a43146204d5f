#include "qvkcore/midi/ByteCursor.h"

#include "qvkcore/midi/ReadError.h"

#include <sys/types.h>

namespace Qvk::Midi {

ByteCursor::ByteCursor(FILE* stream, uint64_t limit, const char* shortReadError)
    : m_stream(stream), m_left(limit), m_error(shortReadError) {
    if (m_stream == nullptr) {
        throw ReadError::InvalidStream;
    }
}

ByteCursor ByteCursor::RestOfStream(FILE* stream, const char* shortReadError) {
    if (stream == nullptr) {
        throw ReadError::InvalidStream;
    }
    const off_t position = ftello(stream);
    uint64_t left = 0;
    if (position >= 0 && fseeko(stream, 0, SEEK_END) == 0) {
        const off_t end = ftello(stream);
        if (end > position) {
            left = static_cast<uint64_t>(end - position);
        }
        if (fseeko(stream, position, SEEK_SET) != 0) {
            left = 0;
        }
    }
    return ByteCursor(stream, left, shortReadError);
}

void ByteCursor::require(uint64_t count) const {
    if (count > m_left) {
        throw m_error;
    }
}

uint8_t ByteCursor::readByte() {
    uint8_t byte = 0;
    read(&byte, 1);
    return byte;
}

void ByteCursor::read(uint8_t* target, uint64_t count) {
    require(count);
    if (count != 0 && std::fread(target, 1, count, m_stream) != count) {
        throw m_error;
    }
    m_left -= count;
}

std::unique_ptr<uint8_t[]> ByteCursor::readBlock(uint64_t count) {
    require(count);
    auto block = std::make_unique<uint8_t[]>(count);
    read(block.get(), count);
    return block;
}

uint16_t ByteCursor::read16() {
    uint8_t bytes[2];
    read(bytes, sizeof bytes);
    return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

uint32_t ByteCursor::read32() {
    uint8_t bytes[4];
    read(bytes, sizeof bytes);
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

uint32_t ByteCursor::readVLQ(uint32_t& byteCount) {
    uint32_t value = 0;
    for (byteCount = 1; byteCount <= 4; ++byteCount) {
        const uint8_t byte = readByte();
        value = value << 7 | (byte & 0x7Fu);
        if ((byte & 0x80u) == 0) {
            return value;
        }
    }
    byteCount = 4;
    throw ReadError::QuantityTooLong;
}

void ByteCursor::skip(uint64_t count) {
    require(count);
    // Read rather than seek, so that a stream ending early is noticed here.
    uint8_t buffer[4096];
    while (count != 0) {
        const uint64_t piece = count < sizeof buffer ? count : sizeof buffer;
        read(buffer, piece);
        count -= piece;
    }
}

ByteCursor ByteCursor::window(uint64_t size, const char* windowError) {
    if (size > m_left) {
        throw windowError;
    }
    m_left -= size;
    return ByteCursor(m_stream, size, windowError);
}

} // namespace Qvk::Midi
