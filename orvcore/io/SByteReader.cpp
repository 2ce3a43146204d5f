/*
 * Out-of-line parts of the bounded reader: the constructors that set up a memory or stream source,
 * the slow path the inline reads fall back to, the fixed-size integer readers built on read(), and
 * the moves of position and limit. Each function checks the failed flag and the bytes left before
 * it touches memory or the stream, and any refusal goes through fail(), so failure sticks.
 */
#include "orvcore/io/SByteReader.h"

#include "orvcore/io/SReadStream.h"

namespace Orv {

SByteReader::SByteReader(const void* data, size_t size)
    : m_data(static_cast<const uint8_t*>(data)), m_limit(data != nullptr ? size : 0) {
    if (m_data == nullptr) {
        // Nothing to read, but a valid pointer keeps the inline paths to one test.
        static const uint8_t none = 0;
        m_data = &none;
    }
}

// m_data stays null here, so every inline fast path hands stream reads to readSlow.
SByteReader::SByteReader(SReadStream* stream) : m_stream(stream) {
    if (stream == nullptr) {
        m_failed = true;
        return;
    }
    const unsigned position = stream->tell();
    const unsigned size = stream->size();
    // Rejecting a position past the size keeps left() from wrapping round to a huge unsigned
    // value.
    if (position == SReadStream::InvalidValue || size == SReadStream::InvalidValue || position > size) {
        m_failed = true;
        return;
    }
    m_position = position;
    m_limit = size;
}

bool SByteReader::readSlow(void* target, uint64_t count) {
    if (m_failed || count > left()) {
        return fail();
    }
    // Placed after the failure check, so even a zero-byte read fails on a failed reader.
    if (count == 0) {
        return true;
    }
    if (m_stream == nullptr) {
        std::memcpy(target, m_data + m_position, count);
        m_position += count;
        return true;
    }
    // Stream positions are 32-bit, so a count within the limit fits a read call.
    if (m_stream->read(target, static_cast<unsigned>(count)) != count) {
        return fail();
    }
    m_position += count;
    return true;
}

bool SByteReader::readU16LE(uint16_t& value) {
    uint8_t bytes[2];
    if (!read(bytes, 2)) {
        return false;
    }
    // Little-endian: the bytes 0x34, 0x12 give 0x1234.
    value = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
    return true;
}

bool SByteReader::readU16BE(uint16_t& value) {
    uint8_t bytes[2];
    if (!read(bytes, 2)) {
        return false;
    }
    // Big-endian: the bytes 0x12, 0x34 give 0x1234.
    value = static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
    return true;
}

bool SByteReader::readU32LE(uint32_t& value) {
    uint8_t bytes[4];
    if (!read(bytes, 4)) {
        return false;
    }
    // Each byte is widened to 32 bits before shifting, so bytes[3] << 24 never shifts into the
    // sign bit of an int.
    value = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
            (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    return true;
}

bool SByteReader::readU32BE(uint32_t& value) {
    uint8_t bytes[4];
    if (!read(bytes, 4)) {
        return false;
    }
    value = (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
            (static_cast<uint32_t>(bytes[2]) << 8) | static_cast<uint32_t>(bytes[3]);
    return true;
}

bool SByteReader::skip(uint64_t count) {
    if (m_failed || count > left()) {
        return fail();
    }
    return seekTo(m_position + count);
}

bool SByteReader::seekTo(uint64_t target) {
    // Only forward moves within the limit pass; a target behind the position fails.
    if (m_failed || target < m_position || target > m_limit) {
        return fail();
    }
    if (target == m_position) {
        return true;
    }
    // An absolute seek whose result must equal the target; over memory only the position moves.
    if (m_stream != nullptr && m_stream->seek(static_cast<int64_t>(target), false) != target) {
        return fail();
    }
    m_position = target;
    return true;
}

bool SByteReader::enter(uint64_t start, uint64_t size, uint64_t& outer) {
    // The size test subtracts instead of adding, so it cannot overflow. With limit 100, start 90
    // and size 20, 20 > 10 fails.
    if (m_failed || start > m_limit || size > m_limit - start || start + size < m_position) {
        return fail();
    }
    // The old limit goes back to the caller; nested enter calls must be undone with leave in
    // reverse order.
    outer = m_limit;
    m_limit = start + size;
    return true;
}

SByteReader SByteReader::window(uint64_t size) {
    SByteReader part;
    if (m_failed || size > left()) {
        fail();
        part.m_failed = true;
        return part;
    }
    part.m_data = m_data;
    part.m_stream = m_stream;
    part.m_position = m_position;
    // Positions in the window stay absolute offsets; over a stream this reader moves past the
    // window without seeking, while the stream itself is still at the window's start.
    part.m_limit = m_position + size;
    m_position += size;
    return part;
}

} // namespace Orv
