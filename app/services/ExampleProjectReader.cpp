/*
 * Serves reads and seeks from a byte vector it owns, with a 32-bit position.
 */
#include "app/services/ExampleProjectReader.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace Qvk {

ExampleProjectReader::ExampleProjectReader(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}

unsigned ExampleProjectReader::read(void* buffer, unsigned int count) {
    const size_t size = m_bytes.size();
    if (m_position >= size || count == 0) {
        return 0;
    }
    // Example: size 100, position 90, count 32 gives 10 bytes and position 100; the next read
    // returns 0.
    const unsigned taken = static_cast<unsigned>(std::min<size_t>(count, size - m_position));
    std::memcpy(buffer, m_bytes.data() + m_position, taken);
    m_position += taken;
    return taken;
}

unsigned ExampleProjectReader::seek(int64_t offset, bool relative) {
    // Example: position 10 with seek(-20, true) targets -10, which is refused; the call returns
    // 10.
    const int64_t target = relative ? static_cast<int64_t>(m_position) + offset : offset;
    // Positions are 32-bit and InvalidValue is reserved.
    if (target >= 0 && target < static_cast<int64_t>(InvalidValue)) {
        m_position = static_cast<unsigned>(target);
    }
    return m_position;
}

} // namespace Qvk
