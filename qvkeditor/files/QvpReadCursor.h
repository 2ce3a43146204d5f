#pragma once

#include "orvcore/io/SByteReader.h"

#include <cstdint>
#include <vector>

namespace Orv {
class SReadStream;
class U8String;
} // namespace Orv

namespace Qvk {

// The binary project file's view of the shared bounded reader (Orv::SByteReader) over a read stream: the
// file's little-endian fields and texts, with positions as the stream gives them. It never reads past its
// limit (at first the end of the stream; narrowed to the window of a sized part with enter()), fails on a
// short read, and only seeks forward inside the limit, so a hostile size can neither make it loop nor read
// bytes that are not there. Every operation returns false on failure and leaves the cursor failed.
class QvpReadCursor {
public:
    // Starts at the stream's current position; a stream that is not open gives an empty cursor.
    explicit QvpReadCursor(Orv::SReadStream* stream);

    // Stream positions are 32-bit, so these fit.
    unsigned position() const { return static_cast<unsigned>(m_reader.position()); }
    unsigned limit() const { return static_cast<unsigned>(m_reader.limit()); }
    unsigned left() const { return static_cast<unsigned>(m_reader.left()); }
    bool failed() const { return m_reader.failed(); }

    bool read(void* buffer, unsigned count);
    bool readU8(uint8_t& value);
    bool readI8(int8_t& value);
    bool readI16(int16_t& value);
    bool readU16(uint16_t& value);
    bool readI32(int32_t& value);
    bool readU32(uint32_t& value);
    bool readF32(float& value);
    // `count` bytes as text, cut at the first zero byte among them.
    bool readText(unsigned count, Orv::U8String& text);
    // Moves to `target`, which must lie between the position and the limit.
    bool seekTo(unsigned target);
    // Narrows the limit to the part that starts at `start` and has `size` bytes (counted from `start`),
    // which must end inside the current limit and not before the position. `outer` receives the limit
    // to give back to leave().
    bool enter(unsigned start, uint32_t size, unsigned& outer);
    void leave(unsigned outer) { m_reader.leave(outer); }
    // Marks the cursor failed (a value that makes the rest unreadable).
    bool fail() { return m_reader.fail(); }

private:
    Orv::SByteReader m_reader;
    std::vector<char> m_scratch;
};

} // namespace Qvk
