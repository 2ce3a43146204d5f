#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

namespace Qvk::Midi {

// Reads a stream front to back within a fixed number of bytes. Every read checks the bytes left first and
// throws the cursor's error text (a const char*) when they do not suffice or the stream ends early, so a
// size field in the data can never make the reader run past its chunk or allocate more than the input
// holds. A window is a child cursor over the next bytes of its parent, for one chunk.
// The stream is shared: while a window is in use its parent must not be read.
class ByteCursor {
public:
    // A cursor over the next limit bytes of stream.
    ByteCursor(FILE* stream, uint64_t limit, const char* shortReadError);
    // A cursor over everything from the current position of stream to its end (0 bytes when the stream
    // cannot tell its size).
    static ByteCursor RestOfStream(FILE* stream, const char* shortReadError);

    uint64_t left() const { return m_left; }
    const char* error() const { return m_error; }

    uint8_t readByte();
    void read(uint8_t* target, uint64_t count);
    // count bytes in a new block; the size is checked before anything is allocated.
    std::unique_ptr<uint8_t[]> readBlock(uint64_t count);
    uint16_t read16(); // big-endian
    uint32_t read32(); // big-endian
    // A MIDI variable-length quantity of at most 4 bytes; byteCount receives the bytes it took.
    // Throws ReadError::QuantityTooLong when the fourth byte still has its continuation bit.
    uint32_t readVLQ(uint32_t& byteCount);
    void skip(uint64_t count);

    // The next size bytes as a cursor of their own whose short reads throw windowError; throws windowError
    // when fewer than size bytes are left. The bytes count as consumed here.
    ByteCursor window(uint64_t size, const char* windowError);

private:
    void require(uint64_t count) const;

    FILE* m_stream;
    uint64_t m_left;
    const char* m_error;
};

} // namespace Qvk::Midi
