#pragma once

#include "orvcore/io/SReadStream.h"

#include <cstdint>
#include <vector>

namespace Qvk {

// One example project, unscrambled, in memory: the project reader loads it as it loads a file. Reads stop at
// the end of the bytes (a read there gives 0 bytes). One thread at a time.
class ExampleProjectReader : public Orv::SReadStream {
public:
    explicit ExampleProjectReader(std::vector<uint8_t> bytes);

    unsigned read(void* buffer, unsigned int count) override;
    // A position past the end stays past the end (reads there give 0 bytes); a negative target is refused and
    // the position stays.
    unsigned seek(int64_t offset, bool relative) override;
    unsigned tell() override { return m_position; }
    unsigned size() override { return static_cast<unsigned>(m_bytes.size()); }

    const std::vector<uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes; // at most 4 GiB - 1 bytes: the package's 32-bit data size bounds it
    unsigned m_position = 0;
};

} // namespace Qvk
