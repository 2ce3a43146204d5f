#pragma once

#include "orvcore/io/SWriteStream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Qvk {

// A growable block of bytes in memory that can be written, sought and overwritten like a file: the
// project files are built here and then written to disk in one checked write.
class ByteArrayWriteStream : public Orv::SWriteStream {
public:
    // `maxSize`: bytes the stream accepts at most; a write beyond it is cut short, as on a full disk.
    explicit ByteArrayWriteStream(unsigned maxSize = 0x7FFFFFFFu) : m_maxSize(maxSize) {}

    // Writes at the position, overwriting and growing the block; a gap left by a seek past the end
    // reads as zero bytes.
    unsigned write(const void* data, unsigned int count) override;
    // A target below 0 or above the maximum size is refused (the position does not move).
    unsigned seek(int64_t offset, bool relative) override;
    unsigned tell() override { return m_position; }
    unsigned size() override { return static_cast<unsigned>(m_bytes.size()); }

    const std::vector<uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    unsigned m_position = 0;
    unsigned m_maxSize;
};

} // namespace Qvk
