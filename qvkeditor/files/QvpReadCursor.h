#pragma once

#include <cstdint>
#include <vector>

namespace Orv {
class SReadStream;
class U8String;
} // namespace Orv

namespace Qvk {

// A bounded cursor over a read stream for the binary project file. It never reads past its limit (at
// first the end of the stream; narrowed to the window of a sized part with enter()), fails on a short
// read, and only seeks forward inside the limit, so a hostile size can neither make it loop nor read
// bytes that are not there. Every operation returns false on failure and leaves the cursor failed.
class QvpReadCursor {
public:
    // Starts at the stream's current position; a stream that is not open gives an empty cursor.
    explicit QvpReadCursor(Orv::SReadStream* stream);

    unsigned position() const { return m_position; }
    unsigned limit() const { return m_limit; }
    unsigned left() const { return m_limit - m_position; }
    bool failed() const { return m_failed; }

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
    void leave(unsigned outer) { m_limit = outer; }
    // Marks the cursor failed (a value that makes the rest unreadable).
    bool fail();

private:
    Orv::SReadStream* m_stream;
    unsigned m_position = 0;
    unsigned m_limit = 0;
    bool m_failed = false;
    std::vector<char> m_scratch;
};

} // namespace Qvk
