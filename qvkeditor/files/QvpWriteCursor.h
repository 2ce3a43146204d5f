#pragma once

#include <cstdint>

namespace Orv {
class SWriteStream;
class U8String;
} // namespace Orv

namespace Qvk {

// A checked little-endian writer for the binary project file. The first write, seek or tell that the
// stream does not carry out marks the cursor failed; later calls do nothing, and failed() tells the caller
// that the output is unusable.
class QvpWriteCursor {
public:
    explicit QvpWriteCursor(Orv::SWriteStream* stream);

    bool failed() const { return m_failed; }
    Orv::SWriteStream* stream() const { return m_stream; }

    void write(const void* data, unsigned count);
    void writeU8(uint8_t value);
    void writeI16(int16_t value);
    void writeU16(uint16_t value);
    void writeI32(int32_t value);
    void writeU32(uint32_t value);
    void writeF32(float value);
    // i16 length then the bytes; the caller has checked that the text fits (at most 32767 bytes).
    void writeShortString(const Orv::U8String& text);
    // i32 length then the bytes.
    void writeLongString(const Orv::U8String& text);

    // Writes a 4-byte placeholder for a size counted from its own start and returns its position.
    unsigned beginSize32();
    // Patches the placeholder at `position` with the bytes written since then.
    void endSize32(unsigned position);
    // The same with a 2-byte placeholder whose size counts only the bytes after it.
    unsigned beginSize16();
    void endSize16(unsigned position);

private:
    unsigned tell();

    Orv::SWriteStream* m_stream;
    bool m_failed = false;
};

} // namespace Qvk
