#include "qvkeditor/files/QvpReadCursor.h"

#include "orvcore/io/SReadStream.h"
#include "orvcore/string/U8String.h"

#include <cstring>

namespace Qvk {

QvpReadCursor::QvpReadCursor(Orv::SReadStream* stream) : m_stream(stream) {
    if (stream == nullptr) {
        m_failed = true;
        return;
    }
    const unsigned position = stream->tell();
    const unsigned size = stream->size();
    if (position == Orv::SReadStream::InvalidValue || size == Orv::SReadStream::InvalidValue || position > size) {
        m_failed = true;
        return;
    }
    m_position = position;
    m_limit = size;
}

bool QvpReadCursor::fail() {
    m_failed = true;
    return false;
}

bool QvpReadCursor::read(void* buffer, unsigned count) {
    if (m_failed || count > left()) {
        return fail();
    }
    if (count == 0) {
        return true;
    }
    if (m_stream->read(buffer, count) != count) {
        return fail();
    }
    m_position += count;
    return true;
}

bool QvpReadCursor::readU8(uint8_t& value) {
    return read(&value, 1);
}

bool QvpReadCursor::readI8(int8_t& value) {
    uint8_t byte = 0;
    if (!read(&byte, 1)) {
        return false;
    }
    value = static_cast<int8_t>(byte);
    return true;
}

bool QvpReadCursor::readU16(uint16_t& value) {
    uint8_t bytes[2];
    if (!read(bytes, 2)) {
        return false;
    }
    value = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
    return true;
}

bool QvpReadCursor::readI16(int16_t& value) {
    uint16_t raw = 0;
    if (!readU16(raw)) {
        return false;
    }
    value = static_cast<int16_t>(raw);
    return true;
}

bool QvpReadCursor::readU32(uint32_t& value) {
    uint8_t bytes[4];
    if (!read(bytes, 4)) {
        return false;
    }
    value = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
            (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    return true;
}

bool QvpReadCursor::readI32(int32_t& value) {
    uint32_t raw = 0;
    if (!readU32(raw)) {
        return false;
    }
    value = static_cast<int32_t>(raw);
    return true;
}

bool QvpReadCursor::readF32(float& value) {
    uint32_t raw = 0;
    if (!readU32(raw)) {
        return false;
    }
    std::memcpy(&value, &raw, sizeof value);
    return true;
}

bool QvpReadCursor::readText(unsigned count, Orv::U8String& text) {
    if (m_failed || count > left()) {
        return fail();
    }
    m_scratch.resize(static_cast<size_t>(count) + 1);
    if (!read(m_scratch.data(), count)) {
        return false;
    }
    // The stored bytes carry no terminator; the one added here bounds the text by its stored length.
    m_scratch[count] = '\0';
    text = Orv::U8String(m_scratch.data());
    return true;
}

bool QvpReadCursor::seekTo(unsigned target) {
    if (m_failed || target < m_position || target > m_limit) {
        return fail();
    }
    if (target == m_position) {
        return true;
    }
    if (m_stream->seek(static_cast<int64_t>(target), false) != target) {
        return fail();
    }
    m_position = target;
    return true;
}

bool QvpReadCursor::enter(unsigned start, uint32_t size, unsigned& outer) {
    const uint64_t end = static_cast<uint64_t>(start) + size;
    if (m_failed || end > m_limit || end < m_position) {
        return fail();
    }
    outer = m_limit;
    m_limit = static_cast<unsigned>(end);
    return true;
}

} // namespace Qvk
