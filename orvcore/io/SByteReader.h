#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Orv {

class SReadStream;

// The bounded cursor every binary reader of outside input walks (MIDI, project files, SoundFonts, WAV and
// AIFF). It reads from a block of bytes in memory, or from a read stream, and never past its limit: at first
// the end of the input, narrowed to one part's window with enter() or window(). Every read checks the bytes
// left before it copies anything, so a size field in the data can neither make it read bytes that are not
// there nor make a caller allocate more than the input holds. It only moves forward. A failed operation
// (too few bytes left, a short read or seek of the stream) leaves the reader failed, and every later
// operation fails too, so a caller may check once after a run of reads.
// Positions are offsets into the block, or the stream's own positions. One thread at a time.
class SByteReader {
public:
    // A reader of no bytes.
    SByteReader() = default;
    // The `size` bytes at `data`, which the caller keeps alive as long as the reader is used.
    SByteReader(const void* data, size_t size);
    // The bytes of `stream` from its current position to its end. A stream that is not open (or null)
    // gives a failed reader. The reader moves the stream: nothing else may read it meanwhile.
    explicit SByteReader(SReadStream* stream);

    uint64_t position() const { return m_position; }
    uint64_t limit() const { return m_limit; }
    uint64_t left() const { return m_limit - m_position; }
    bool failed() const { return m_failed; }
    // Marks the reader failed (for a value that makes the rest unreadable); returns false.
    bool fail() {
        m_failed = true;
        return false;
    }

    bool read(void* target, uint64_t count) {
        if (m_data != nullptr && !m_failed && count <= m_limit - m_position) {
            if (count != 0) {
                std::memcpy(target, m_data + m_position, count);
            }
            m_position += count;
            return true;
        }
        return readSlow(target, count);
    }
    bool readU8(uint8_t& value) {
        if (m_data != nullptr && !m_failed && m_position < m_limit) {
            value = m_data[m_position++];
            return true;
        }
        return readSlow(&value, 1);
    }
    bool readU16LE(uint16_t& value);
    bool readU16BE(uint16_t& value);
    bool readU32LE(uint32_t& value);
    bool readU32BE(uint32_t& value);
    // Steps over `count` bytes (reading them from a stream that cannot seek far enough).
    bool skip(uint64_t count);
    // Moves forward to `target`, which must lie between the position and the limit.
    bool seekTo(uint64_t target);
    // In memory only: the next `count` bytes where they lie, consumed; null when fewer are left, the reader
    // has failed, or it reads a stream (then use read).
    const uint8_t* take(uint64_t count) {
        if (m_data == nullptr || m_failed || count > m_limit - m_position) {
            return nullptr;
        }
        const uint8_t* const bytes = m_data + m_position;
        m_position += count;
        return bytes;
    }

    // Narrows the limit to the part that starts at `start` and has `size` bytes, which must end inside the
    // current limit and not before the position. `outer` receives the limit to give back to leave().
    bool enter(uint64_t start, uint64_t size, uint64_t& outer);
    void leave(uint64_t outer) { m_limit = outer; }
    // The next `size` bytes as a reader of their own, consumed here: the part's bytes are read through the
    // window, and this reader goes on after them. Fails (and gives a failed window) when fewer bytes are left.
    // Over a stream the window shares it: this reader must not be used until the window is done.
    SByteReader window(uint64_t size);

private:
    bool readSlow(void* target, uint64_t count);

    const uint8_t* m_data = nullptr; // the block in memory, indexed by position; null for a stream
    SReadStream* m_stream = nullptr;
    uint64_t m_position = 0;
    uint64_t m_limit = 0;
    bool m_failed = false;
};

} // namespace Orv
