#include "qvkcore/midi/MessageBlocks.h"

#include "qvkcore/midi/Message.h"

#include <algorithm>
#include <functional>

namespace Qvk::Midi {

namespace {
constexpr size_t FirstBlockBytes = 4096;
constexpr size_t LargestBlockBytes = 1 << 20;
} // namespace

void* MessageBlocks::allocate(size_t size, size_t alignment) {
    if (!m_blocks.empty()) {
        const size_t start = (m_used + alignment - 1) / alignment * alignment;
        if (start + size <= m_blocks.back().size) {
            m_used = start + size;
            return m_blocks.back().bytes.get() + start;
        }
    }
    // Each block doubles the last, up to 1 MiB: few blocks for a large track, little waste for a small one.
    size_t blockSize = m_blocks.empty() ? FirstBlockBytes : std::min(m_blocks.back().size * 2, LargestBlockBytes);
    blockSize = std::max(blockSize, size);
    // operator new[] for std::byte gives memory aligned for any standard type.
    m_blocks.push_back(Block{std::make_unique_for_overwrite<std::byte[]>(blockSize), blockSize});
    m_used = size;
    return m_blocks.back().bytes.get();
}

bool MessageBlocks::owns(const Message* message) const {
    const auto* const address = reinterpret_cast<const std::byte*>(message);
    // std::less gives a total order even for pointers into different blocks.
    const std::less<const std::byte*> before;
    const auto inside = [&](const Block& block) {
        return !before(address, block.bytes.get()) && before(address, block.bytes.get() + block.size);
    };
    // Messages are asked for in the order they were made, so the block of the last hit is tried first.
    if (m_lastHit < m_blocks.size() && inside(m_blocks[m_lastHit])) {
        return true;
    }
    for (size_t i = 0; i < m_blocks.size(); ++i) {
        if (inside(m_blocks[i])) {
            m_lastHit = i;
            return true;
        }
    }
    return false;
}

void MessageBlocks::destroy(Message* message) const {
    if (message == nullptr) {
        return;
    }
    if (owns(message)) {
        message->~Message();
    } else {
        delete message;
    }
}

} // namespace Qvk::Midi
