#pragma once

#include <cstdint>

namespace Orv {

// A sink of bytes. Positions and sizes are 32-bit (sinks stay below 2 GiB). Every operation on a sink
// that is not open returns InvalidValue and does nothing. One thread at a time.
class SWriteStream {
public:
    static constexpr unsigned InvalidValue = 0xFFFFFFFFu;

    virtual ~SWriteStream() = default;

    // Writes `count` bytes; returns how many were accepted (smaller than `count` on a write error).
    virtual unsigned write(const void* data, unsigned int count) = 0;
    // As SReadStream::seek; writers seek back to patch size fields.
    virtual unsigned seek(int64_t offset, bool relative) = 0;
    virtual unsigned tell() = 0;
    // Length in bytes; the position stays where it was.
    virtual unsigned size() = 0;

protected:
    SWriteStream() = default;
    SWriteStream(const SWriteStream&) = default;
    SWriteStream& operator=(const SWriteStream&) = default;
};

} // namespace Orv
