#pragma once

// A counting allocator for the benchmark programs: every malloc, calloc, realloc and aligned allocation of
// the process adds one to a counter (C++ new allocates through malloc, the toolkit heap calls malloc, so
// both are seen), and the frame benchmarks report the allocations of their timed frames per frame. Include
// it in one source file of a program only: it defines the C allocation functions, which take the place of
// the C library's (whose own entry points do the work). Under AddressSanitizer, which owns the allocator,
// nothing is replaced: the counter is fed by the sanitizer's malloc hook instead.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace BenchAllocations {

inline std::atomic<uint64_t> g_count{0};

#if defined(__SANITIZE_ADDRESS__)
inline void CountOne(const volatile void*, size_t) {
    g_count.fetch_add(1, std::memory_order_relaxed);
}
inline void IgnoreFree(const volatile void*) {}
#endif

// The allocations so far (under AddressSanitizer counting starts with the first call).
inline uint64_t Count() {
#if defined(__SANITIZE_ADDRESS__)
    static const bool hooked = __sanitizer_install_malloc_and_free_hooks(CountOne, IgnoreFree) != 0;
    (void)hooked;
#endif
    return g_count.load(std::memory_order_relaxed);
}

// Sets the "allocs_per_frame" counter from the count taken before the timed loop.
inline void ReportPerFrame(benchmark::State& state, uint64_t countBefore) {
    const uint64_t made = Count() - countBefore;
    state.counters["allocs_per_frame"] =
        state.iterations() > 0 ? static_cast<double>(made) / static_cast<double>(state.iterations()) : 0.0;
}

} // namespace BenchAllocations

#if !defined(__SANITIZE_ADDRESS__)
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);

void* malloc(size_t size) noexcept {
    BenchAllocations::g_count.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) noexcept {
    BenchAllocations::g_count.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size) noexcept {
    BenchAllocations::g_count.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(block, size);
}
void* memalign(size_t alignment, size_t size) noexcept {
    BenchAllocations::g_count.fetch_add(1, std::memory_order_relaxed);
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) noexcept {
    return memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) noexcept {
    void* const block = memalign(alignment, size);
    if (block == nullptr) {
        return 12; // ENOMEM
    }
    *out = block;
    return 0;
}
void free(void* block) noexcept {
    __libc_free(block);
}
}
#endif
