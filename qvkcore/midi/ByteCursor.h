#pragma once

#include "orvcore/io/SByteReader.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace Qvk::Midi {

// The MIDI reader's view of the shared bounded reader (Orv::SByteReader): the same checked reads, with the
// reader's error channel: a read that the bytes left cannot satisfy throws the cursor's error text (a
// const char*). So a size field in the data can never make the reader run past its chunk or allocate more
// than the input holds. A window is a child cursor over the next bytes of its parent, for one chunk.
class ByteCursor {
public:
    // A cursor over the `size` bytes at `data`, which the caller keeps alive.
    ByteCursor(const uint8_t* data, uint64_t size, const char* shortReadError);
    // A cursor over everything from the current position of stream to its end, read into memory first
    // (throws ReadError::InvalidStream for a null stream; 0 bytes when the stream cannot tell its size).
    // The bytes are owned by the cursor and its windows; a StreamAdvance puts the stream after the bytes the
    // parse consumed. Each call reads the whole rest, so a stream of many items is best parsed by one cursor.
    static ByteCursor RestOfStream(FILE* stream, const char* shortReadError);
    // A cursor over the size bytes at data, which owner keeps alive; the cursor shares owner (so do its
    // windows, and what is read from them may share it too).
    ByteCursor(const uint8_t* data, uint64_t size, std::shared_ptr<const void> owner, const char* shortReadError);

    // What keeps the cursor's bytes alive when the cursor shares it; null over bytes the caller keeps.
    const std::shared_ptr<const void>& source() const { return m_bytes; }

    uint64_t left() const { return m_reader.left(); }
    // Bytes consumed since the cursor was made.
    uint64_t consumed() const { return m_reader.position(); }
    const char* error() const { return m_error; }

    uint8_t readByte() {
        uint8_t byte = 0;
        if (!m_reader.readU8(byte)) {
            throw m_error;
        }
        return byte;
    }
    void read(uint8_t* target, uint64_t count) {
        if (!m_reader.read(target, count)) {
            throw m_error;
        }
    }
    // The next count bytes where they lie (valid as long as the cursor's bytes), consumed.
    const uint8_t* take(uint64_t count) {
        const uint8_t* const bytes = m_reader.take(count);
        if (bytes == nullptr) {
            throw m_error;
        }
        return bytes;
    }
    // count bytes in a new block; the size is checked before anything is allocated.
    std::unique_ptr<uint8_t[]> readBlock(uint64_t count);
    uint16_t read16(); // big-endian
    uint32_t read32(); // big-endian
    // A MIDI variable-length quantity of at most 4 bytes; byteCount receives the bytes it took.
    // Throws ReadError::QuantityTooLong when the fourth byte still has its continuation bit.
    uint32_t readVLQ(uint32_t& byteCount) {
        uint32_t value = 0;
        for (byteCount = 1; byteCount <= 4; ++byteCount) {
            const uint8_t byte = readByte();
            value = value << 7 | (byte & 0x7Fu);
            if ((byte & 0x80u) == 0) {
                return value;
            }
        }
        byteCount = 4;
        return tooLong();
    }
    void skip(uint64_t count);

    // The next size bytes as a cursor of their own whose short reads throw windowError; throws windowError
    // when fewer than size bytes are left. The bytes count as consumed here.
    ByteCursor window(uint64_t size, const char* windowError);

private:
    ByteCursor(Orv::SByteReader reader, std::shared_ptr<const void> bytes, const char* error)
        : m_reader(reader), m_bytes(std::move(bytes)), m_error(error) {}
    [[noreturn]] static uint32_t tooLong();

    Orv::SByteReader m_reader;
    std::shared_ptr<const void> m_bytes; // keeps the bytes when the cursor shares them
    const char* m_error;
};

// For the reads from a C stream: when it goes out of scope (a throw included), moves the stream just after
// the bytes the cursor (made by ByteCursor::RestOfStream on it) consumed.
class StreamAdvance {
public:
    StreamAdvance(FILE* stream, const ByteCursor& cursor);
    ~StreamAdvance();
    StreamAdvance(const StreamAdvance&) = delete;
    StreamAdvance& operator=(const StreamAdvance&) = delete;

private:
    FILE* m_stream;
    const ByteCursor& m_cursor;
    int64_t m_start;
};

} // namespace Qvk::Midi
