#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace Qvk::Midi {

class Message;

// Storage for the messages a track reads: objects are placed one after another in large blocks instead of
// one heap allocation each (a file of millions of events would otherwise spend most of its reading time in
// the heap). The owner destroys the messages (destroy) before the blocks go. Not copyable.
class MessageBlocks {
public:
    MessageBlocks() = default;
    MessageBlocks(const MessageBlocks&) = delete;
    MessageBlocks& operator=(const MessageBlocks&) = delete;

    // A new T built from args in the blocks.
    template <typename T, typename... Args> T* make(Args&&... args) {
        return new (allocate(sizeof(T), alignof(T))) T(std::forward<Args>(args)...);
    }
    // Whether message lies in these blocks (else it came from the heap).
    bool owns(const Message* message) const;
    // Destroys message: in place when it lies in the blocks, else with delete.
    void destroy(Message* message) const;

private:
    struct Block {
        std::unique_ptr<std::byte[]> bytes;
        size_t size = 0;
    };

    void* allocate(size_t size, size_t alignment);

    std::vector<Block> m_blocks;
    size_t m_used = 0;            // bytes used in the last block
    mutable size_t m_lastHit = 0; // the block owns() found last
};

} // namespace Qvk::Midi
