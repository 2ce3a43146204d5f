#pragma once

#include <cstdint>

namespace Orv {

// A byte stream that is read and written. A root of its own: it is neither an SReadStream nor an
// SWriteStream. Positions and sizes are 32-bit; every operation on a stream that is not open returns
// InvalidValue and does nothing. One thread at a time.
class SReadWriteStream {
public:
    static constexpr unsigned InvalidValue = 0xFFFFFFFFu;

    virtual ~SReadWriteStream() = default;

    virtual unsigned read(void* buffer, unsigned int count) = 0;
    virtual unsigned write(const void* data, unsigned int count) = 0;
    virtual unsigned seek(int64_t offset, bool relative) = 0;
    virtual unsigned tell() = 0;
    virtual unsigned size() = 0;

protected:
    SReadWriteStream() = default;
    SReadWriteStream(const SReadWriteStream&) = default;
    SReadWriteStream& operator=(const SReadWriteStream&) = default;
};

} // namespace Orv
