#pragma once

#include <cstdint>

namespace Orv {

// A source of bytes: a file on disk or an in-memory source of another subsystem. Positions and sizes
// are 32-bit (sources stay below 2 GiB). Every operation on a source that is not open returns
// InvalidValue and does nothing. One thread at a time.
class SReadStream {
public:
    static constexpr unsigned InvalidValue = 0xFFFFFFFFu;

    virtual ~SReadStream() = default;

    // Reads up to `count` bytes; the result is smaller than `count` at the end and 0 once there.
    virtual unsigned read(void* buffer, unsigned int count) = 0;
    // Moves to `offset` bytes from the start, or from the current position when `relative`; returns
    // the new position as tell reports it. There is no seeking relative to the end.
    virtual unsigned seek(int64_t offset, bool relative) = 0;
    virtual unsigned tell() = 0;
    // Length in bytes; the position stays where it was.
    virtual unsigned size() = 0;

protected:
    SReadStream() = default;
    SReadStream(const SReadStream&) = default;
    SReadStream& operator=(const SReadStream&) = default;
};

} // namespace Orv
