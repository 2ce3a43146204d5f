#pragma once

#include <cstddef>

namespace Orv {

// Hints to the system about how the toolkit uses its memory. Only hints: nothing changes where the system
// does not take them. Any thread.
class PlatformMemory {
public:
    PlatformMemory() = delete;

    // A large block about to be written through once (a long text's laid-out characters): asks for large
    // pages over the part of [block, block + bytes) they can cover, so that writing it costs a few hundred
    // page faults instead of one per 4 KB. Blocks under 4 MB are left alone.
    static void AdviseLargePages(void* block, size_t bytes);
};

} // namespace Orv
