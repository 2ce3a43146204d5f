#include "orvcore/memory/SMemory.h"

#include <cstdlib>
#include <cstring>

namespace Orv {

void* SMemory::Malloc(size_t size) {
    // malloc(0) may return null; a caller must always get a unique block it can free.
    return std::malloc(size == 0 ? 1 : size);
}

void SMemory::Free(void* block) {
    std::free(block);
}

void SMemory::Memcpy(void* destination, const void* source, size_t size) {
    if (size == 0) {
        return;
    }
    std::memcpy(destination, source, size);
}

int SMemory::Memcmp(const void* first, const void* second, size_t size) {
    if (size == 0) {
        return 0;
    }
    const int result = std::memcmp(first, second, size);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

} // namespace Orv
