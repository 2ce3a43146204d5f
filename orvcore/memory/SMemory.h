#pragma once

#include <cstddef>

namespace Orv {

// The one heap every library and program allocates from and frees to, so that a block made in one
// shared library can be released in another. No state of its own; as thread-safe as the C heap.
class SMemory {
public:
    SMemory() = delete;

    // A new block of `size` bytes; null when the heap is exhausted. A size of 0 gives a valid unique block.
    static void* Malloc(size_t size);
    // Releases a block from Malloc; null is accepted and ignored.
    static void Free(void* block);
    // Copies `size` bytes; the ranges must not overlap.
    static void Memcpy(void* destination, const void* source, size_t size);
    // 0 when the ranges are equal, else -1 or 1 by the first differing byte, compared as unsigned.
    static int Memcmp(const void* first, const void* second, size_t size);
};

} // namespace Orv
