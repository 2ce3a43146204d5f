#pragma once

#include <cstdint>

// Where the loader takes a SoundFont's bytes from: a forward-only source.
struct SF2Stream {
    void* data = nullptr; // passed to both operations
    // Reads up to size bytes into buffer; returns the number of bytes read (less only at the end).
    uint32_t (*read)(void* data, void* buffer, uint32_t size) = nullptr;
    // Skips count bytes forward; returns false when that is not possible.
    bool (*skip)(void* data, uint32_t count) = nullptr;
    // Total number of bytes when known, else -1. The outermost chunk is bounded by it, so that no chunk
    // size in the data can point past the real end.
    int64_t size = -1;
};
