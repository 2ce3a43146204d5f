#include "orvapp/platform/PlatformMemory.h"

#include <cstdint>

#include <sys/mman.h>

namespace Orv {

void PlatformMemory::AdviseLargePages(void* block, size_t bytes) {
    constexpr uintptr_t Large = uintptr_t{2} << 20; // the x86-64 large page
    if (block == nullptr || bytes < 2 * Large) {
        return;
    }
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(block) + Large - 1) & ~(Large - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(Large - 1);
    if (end > begin) {
        // Whole large pages inside the block only: madvise takes page-aligned ranges.
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
}

} // namespace Orv
