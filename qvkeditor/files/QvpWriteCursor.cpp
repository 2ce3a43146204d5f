/*
 * Writes little-endian integers, floats and length-prefixed texts to a write stream, and patches
 * size fields after their content is written. m_failed is the state all methods share: the
 * constructor sets it for a missing stream or one without a position, and any short write or
 * unusable position sets it. Once it is set, every later call does nothing, so a caller can check
 * failed() once at the end. Sizes come in begin/end pairs: begin writes a zero placeholder and
 * returns its position, and end measures from there to the current position and rewrites the
 * placeholder through QvpProjectFile's seek-back helpers.
 */
#include "qvkeditor/files/QvpWriteCursor.h"

#include "orvcore/io/SWriteStream.h"
#include "orvcore/string/U8String.h"
#include "qvkeditor/files/QvpProjectFile.h"

#include <cstring>

namespace Qvk {

QvpWriteCursor::QvpWriteCursor(Orv::SWriteStream* stream) : m_stream(stream) {
    // A stream that cannot report its position could not have its size fields patched later, so
    // the cursor is failed from the start.
    m_failed = stream == nullptr || stream->tell() == Orv::SWriteStream::InvalidValue;
}

void QvpWriteCursor::write(const void* data, unsigned count) {
    // A zero count writes nothing and leaves the state as it is.
    if (m_failed || count == 0) {
        return;
    }
    if (m_stream->write(data, count) != count) {
        m_failed = true;
    }
}

void QvpWriteCursor::writeU8(uint8_t value) {
    write(&value, 1);
}

void QvpWriteCursor::writeU16(uint16_t value) {
    // Low byte first: 0x1234 goes out as 0x34, 0x12.
    const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    write(bytes, 2);
}

void QvpWriteCursor::writeI16(int16_t value) {
    writeU16(static_cast<uint16_t>(value));
}

void QvpWriteCursor::writeU32(uint32_t value) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    write(bytes, 4);
}

void QvpWriteCursor::writeI32(int32_t value) {
    writeU32(static_cast<uint32_t>(value));
}

void QvpWriteCursor::writeF32(float value) {
    uint32_t raw = 0;
    // The float's bit pattern is written as a U32, so 1.0f (bits 0x3F800000) goes out as 00 00 80
    // 3F.
    std::memcpy(&raw, &value, sizeof raw);
    writeU32(raw);
}

void QvpWriteCursor::writeShortString(const Orv::U8String& text) {
    const uint32_t bytes = text.size() - 1;
    // The byte count is size() - 1, so the last unit that size() includes is not written. Too long
    // a text fails the cursor before its length is written, so no partial field reaches the
    // stream.
    if (bytes > static_cast<uint32_t>(QvpProjectFile::MaxShortStringBytes)) {
        m_failed = true;
        return;
    }
    writeI16(static_cast<int16_t>(bytes));
    write(text.data(), bytes);
}

void QvpWriteCursor::writeLongString(const Orv::U8String& text) {
    const uint32_t bytes = text.size() - 1;
    if (bytes > 0x7FFFFFFFu) {
        m_failed = true;
        return;
    }
    writeI32(static_cast<int32_t>(bytes));
    write(text.data(), bytes);
}

unsigned QvpWriteCursor::tell() {
    if (m_failed) {
        return 0;
    }
    const unsigned position = m_stream->tell();
    // Positions above 0x7FFFFFFF are refused because endSize32 and endSize16 pass positions on as
    // int.
    if (position == Orv::SWriteStream::InvalidValue || position > 0x7FFFFFFFu) {
        m_failed = true;
        return 0;
    }
    return position;
}

unsigned QvpWriteCursor::beginSize32() {
    const unsigned position = tell();
    // On a failed cursor, tell gives 0 and the placeholder is not written; the matching end call
    // then returns at once.
    writeU32(0);
    return position;
}

void QvpWriteCursor::endSize32(unsigned position) {
    const unsigned end = tell();
    if (m_failed) {
        return;
    }
    // The 32-bit size includes its own four bytes: a placeholder at 100 followed by 20 bytes of
    // content ends at 124, and 24 is stored.
    if (end < position ||
        !QvpProjectFile::SeekbackWriteSize(m_stream, static_cast<int>(position), static_cast<int>(end - position))) {
        m_failed = true;
    }
}

unsigned QvpWriteCursor::beginSize16() {
    const unsigned position = tell();
    writeU16(0);
    return position;
}

// Example: a placeholder at 100 followed by 10 bytes ends at 112, and 10 is stored. An end before
// the field's own two bytes, or more than 32767 bytes after them, fails the cursor instead of
// storing a wrapped value.
void QvpWriteCursor::endSize16(unsigned position) {
    const unsigned end = tell();
    if (m_failed) {
        return;
    }
    // The 16-bit size counts only the bytes after its own field and is read as signed.
    if (end < position + 2 || end - position - 2 > 32767u ||
        !QvpProjectFile::SeekbackWriteSize16(m_stream, static_cast<int>(position),
                                             static_cast<short>(end - position - 2))) {
        m_failed = true;
    }
}

} // namespace Qvk
