/*
 * Wraps a stream reader so the record readers can pull little-endian integers, floats and texts,
 * each call returning false when the underlying read does. Signed and float values are read as
 * unsigned words of the same width and then reinterpreted, and texts pass through one reused
 * scratch buffer.
 */
#include "qvkeditor/files/QvpReadCursor.h"

#include "orvcore/string/U8String.h"

#include <cstring>

namespace Qvk {

QvpReadCursor::QvpReadCursor(Orv::SReadStream* stream) : m_reader(stream) {}

bool QvpReadCursor::read(void* buffer, unsigned count) {
    return m_reader.read(buffer, count);
}

bool QvpReadCursor::readU8(uint8_t& value) {
    return m_reader.readU8(value);
}

bool QvpReadCursor::readI8(int8_t& value) {
    uint8_t byte = 0;
    if (!m_reader.readU8(byte)) {
        return false;
    }
    value = static_cast<int8_t>(byte);
    return true;
}

bool QvpReadCursor::readU16(uint16_t& value) {
    return m_reader.readU16LE(value);
}

// Reinterprets the raw word as two's complement, so 0xFFFF becomes -1.
bool QvpReadCursor::readI16(int16_t& value) {
    uint16_t raw = 0;
    if (!m_reader.readU16LE(raw)) {
        return false;
    }
    value = static_cast<int16_t>(raw);
    return true;
}

bool QvpReadCursor::readU32(uint32_t& value) {
    return m_reader.readU32LE(value);
}

bool QvpReadCursor::readI32(int32_t& value) {
    uint32_t raw = 0;
    if (!m_reader.readU32LE(raw)) {
        return false;
    }
    value = static_cast<int32_t>(raw);
    return true;
}

bool QvpReadCursor::readF32(float& value) {
    uint32_t raw = 0;
    if (!m_reader.readU32LE(raw)) {
        return false;
    }
    // Copies the bits rather than converting the value, so 0x3F800000 reads as 1.0f.
    std::memcpy(&value, &raw, sizeof value);
    return true;
}

bool QvpReadCursor::readText(unsigned count, Orv::U8String& text) {
    // Checked before the scratch buffer grows, so a hostile length allocates nothing.
    if (failed() || count > left()) {
        return fail();
    }
    m_scratch.resize(static_cast<size_t>(count) + 1);
    if (!m_reader.read(m_scratch.data(), count)) {
        return false;
    }
    // The stored bytes carry no terminator; the one added here bounds the text by its stored length.
    m_scratch[count] = '\0';
    // The text ends at the first zero byte, so any bytes stored after an embedded zero are
    // dropped.
    text = Orv::U8String(m_scratch.data());
    return true;
}

bool QvpReadCursor::seekTo(unsigned target) {
    return m_reader.seekTo(target);
}

bool QvpReadCursor::enter(unsigned start, uint32_t size, unsigned& outer) {
    uint64_t wide = 0;
    if (!m_reader.enter(start, size, wide)) {
        return false;
    }
    // The outer position arrives 64 bits wide and is narrowed to unsigned here.
    outer = static_cast<unsigned>(wide);
    return true;
}

} // namespace Qvk
