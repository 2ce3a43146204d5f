/*
 * Serves reads from a block of bytes the caller owns, through the SReadStream interface, with a
 * 32-bit size and position. Seek sets the position, and read copies from it and moves it forward.
 */
#include "qvkeditor/files/ByteArrayReadStream.h"

#include <cstring>

namespace Qvk {

namespace {
constexpr size_t MaxSize = 0xFFFFFFFEu; // InvalidValue must stay distinct from every position
}

ByteArrayReadStream::ByteArrayReadStream(const void* data, size_t size)
    : m_data(static_cast<const uint8_t*>(data)), m_size(static_cast<unsigned>(size > MaxSize ? MaxSize : size)) {
    // A null block becomes an empty stream, whatever size was passed, so read never copies from a
    // null pointer.
    if (m_data == nullptr) {
        m_size = 0;
    }
}

unsigned ByteArrayReadStream::read(void* buffer, unsigned int count) {
    // Seek may leave the position past the end, so this check comes before the subtraction below,
    // which would otherwise wrap.
    if (m_position >= m_size || count == 0) {
        return 0;
    }
    const unsigned available = m_size - m_position;
    const unsigned taken = count < available ? count : available;
    std::memcpy(buffer, m_data + m_position, taken);
    m_position += taken;
    return taken;
}

unsigned ByteArrayReadStream::seek(int64_t offset, bool relative) {
    const int64_t target = relative ? static_cast<int64_t>(m_position) + offset : offset;
    if (target < 0 || target > static_cast<int64_t>(MaxSize)) {
        return m_position;
    }
    m_position = static_cast<unsigned>(target);
    return m_position;
}

} // namespace Qvk
