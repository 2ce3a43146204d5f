#pragma once

#include "orvcore/io/SReadStream.h"

#include <cstddef>
#include <cstdint>

namespace Qvk {

// Reads a block of bytes in memory that the caller keeps alive (a file loaded whole, a fuzz input).
// Blocks of 4 GiB or more are seen as their first 4 GiB - 2 bytes (positions are 32-bit).
class ByteArrayReadStream : public Orv::SReadStream {
public:
    ByteArrayReadStream(const void* data, size_t size);

    unsigned read(void* buffer, unsigned int count) override;
    // A position past the end stays past the end: reads there give 0 bytes. A negative target is refused
    // (the position does not move).
    unsigned seek(int64_t offset, bool relative) override;
    unsigned tell() override { return m_position; }
    unsigned size() override { return m_size; }

private:
    const uint8_t* m_data;
    unsigned m_size;
    unsigned m_position = 0;
};

} // namespace Qvk
