#pragma once

// Header-only, so that the setup programs, which link none of the toolkit's libraries, decode pictures as the
// program does. It compiles stb_image's PNG reader, and no other, with internal linkage into the one source
// file of a binary that includes it (SBitmap.cpp in the toolkit): every other reader is attack surface for
// bytes from outside, and stb_image's JPEG reader writes past its Huffman tables when their counts add up
// past 256.

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_NO_FAILURE_STRINGS
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace Orv::PngReader {

// More pixels per input byte than PNG can encode (deflate peaks near 1032:1 on 1-bit rows, about 8300 pixels
// a byte). A header that claims more describes data that is not there; stb_image would pad it out instead of
// failing.
constexpr uint64_t MaxPixelsPerByte = 16384;

inline bool IsPng(const unsigned char* data, size_t length) {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return length >= 8 && std::memcmp(data, signature, 8) == 0;
}

inline uint64_t ChunkLength(const unsigned char* chunk) {
    return (uint64_t{chunk[0]} << 24) | (uint64_t{chunk[1]} << 16) | (uint64_t{chunk[2]} << 8) | uint64_t{chunk[3]};
}

// True when every chunk of the PNG `data` fits the bytes that follow it. stb_image would allocate the
// declared length before noticing the data is missing (2 GiB for a 60-byte file). Sets `emptyData` when an
// IDAT chunk holds no bytes.
inline bool ChunksFit(const unsigned char* data, size_t length, bool& emptyData) {
    emptyData = false;
    size_t offset = 8;
    while (length - offset >= 8) {
        const uint64_t chunkLength = ChunkLength(data + offset);
        const bool isEnd = std::memcmp(data + offset + 4, "IEND", 4) == 0;
        if (chunkLength + 12 > length - offset)
            return isEnd; // a chunk cut short (an IEND without its CRC is harmless)
        if (isEnd)
            return true;
        emptyData = emptyData || (chunkLength == 0 && std::memcmp(data + offset + 4, "IDAT", 4) == 0);
        offset += static_cast<size_t>(chunkLength) + 12;
    }
    return true;
}

// The PNG without its empty IDAT chunks, which carry nothing: stb_image hands a null buffer to memcpy for
// an empty first one. Call only after ChunksFit.
inline std::vector<unsigned char> WithoutEmptyData(const unsigned char* data, size_t length) {
    std::vector<unsigned char> kept(data, data + 8);
    size_t offset = 8;
    while (length - offset >= 8) {
        const size_t chunkLength = static_cast<size_t>(ChunkLength(data + offset));
        const size_t whole = std::min(chunkLength + 12, length - offset);
        if (chunkLength != 0 || std::memcmp(data + offset + 4, "IDAT", 4) != 0)
            kept.insert(kept.end(), data + offset, data + offset + whole);
        offset += whole;
    }
    kept.insert(kept.end(), data + offset, data + length);
    return kept;
}

// width x height x 4 when it is at most maxBytes, else 0 (a zero-sized request also gives 0).
inline uint64_t RgbaByteSize(uint64_t width, uint64_t height, uint64_t maxBytes) {
    const uint64_t bytes = width * height * 4;
    if (width != 0 && (bytes / width) / 4 != height)
        return 0; // the product wrapped
    return bytes <= maxBytes ? bytes : 0;
}

// A decoded picture: 8-bit RGBA, top row first, width x height x 4 bytes.
struct Picture {
    std::unique_ptr<unsigned char[]> rgba;
    uint32_t width = 0;
    uint32_t height = 0;
};

// Decodes the `length` bytes at `data` when they are a PNG whose chunks fit them and whose pixels take at
// most maxBytes (as RGBA) and no more than those bytes can encode; empty IDAT chunks are dropped first.
// Anything else (another format, a damaged file) gives false before the decoder allocates for it.
inline bool Decode(const unsigned char* data, size_t length, uint64_t maxBytes, Picture& picture) {
    if (data == nullptr || length == 0 || length > INT_MAX)
        return false;
    bool emptyData = false;
    if (!IsPng(data, length) || !ChunksFit(data, length, emptyData))
        return false;
    std::vector<unsigned char> cleaned;
    if (emptyData) {
        try {
            cleaned = WithoutEmptyData(data, length);
        } catch (const std::bad_alloc&) {
            return false;
        }
        data = cleaned.data();
        length = cleaned.size();
    }
    const int byteCount = static_cast<int>(length);
    int width = 0;
    int height = 0;
    int channels = 0;
    // Oversized pictures are refused from their headers, before the decoder allocates for them.
    if (stbi_info_from_memory(data, byteCount, &width, &height, &channels) == 0 || width <= 0 || height <= 0 ||
        RgbaByteSize(static_cast<uint64_t>(width), static_cast<uint64_t>(height), maxBytes) == 0 ||
        static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > uint64_t{length} * MaxPixelsPerByte)
        return false;
    unsigned char* decoded = stbi_load_from_memory(data, byteCount, &width, &height, &channels, 4);
    const uint64_t bytes = (decoded != nullptr && width > 0 && height > 0)
                               ? RgbaByteSize(static_cast<uint64_t>(width), static_cast<uint64_t>(height), maxBytes)
                               : 0;
    std::unique_ptr<unsigned char[]> pixels;
    if (bytes != 0)
        pixels.reset(new (std::nothrow) unsigned char[bytes]);
    if (pixels == nullptr) {
        stbi_image_free(decoded);
        return false;
    }
    std::memcpy(pixels.get(), decoded, bytes);
    stbi_image_free(decoded);
    picture.rgba = std::move(pixels);
    picture.width = static_cast<uint32_t>(width);
    picture.height = static_cast<uint32_t>(height);
    return true;
}

} // namespace Orv::PngReader
