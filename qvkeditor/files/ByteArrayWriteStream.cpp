/*
 * Collects written bytes in a vector that grows on demand, up to m_maxSize. Seek sets the
 * position, and write copies there, extending the vector when needed.
 */
#include "qvkeditor/files/ByteArrayWriteStream.h"

#include <cstring>

namespace Qvk {

unsigned ByteArrayWriteStream::write(const void* data, unsigned int count) {
    if (count == 0 || m_position >= m_maxSize) {
        return 0;
    }
    const unsigned room = m_maxSize - m_position;
    const unsigned taken = count < room ? count : room;
    const size_t end = static_cast<size_t>(m_position) + taken;
    // resize zero-fills, so with 4 bytes stored, position 10 and 3 bytes written, the vector grows
    // to 13 and bytes 4 to 9 read as zero.
    if (end > m_bytes.size()) {
        m_bytes.resize(end);
    }
    std::memcpy(m_bytes.data() + m_position, data, taken);
    m_position += taken;
    return taken;
}

unsigned ByteArrayWriteStream::seek(int64_t offset, bool relative) {
    const int64_t target = relative ? static_cast<int64_t>(m_position) + offset : offset;
    if (target < 0 || target > static_cast<int64_t>(m_maxSize)) {
        return m_position;
    }
    m_position = static_cast<unsigned>(target);
    return m_position;
}

} // namespace Qvk
