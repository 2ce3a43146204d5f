#pragma once

#include <cstdint>

namespace Orv {

// Pixel format of a texture's caller data. GPU storage is always 8-bit RGBA.
struct STextureDesc {
    enum EFormat : uint8_t {
        RGBA = 0,  // 4 bytes per pixel: R, G, B, A
        RGB = 1,   // 3 bytes per pixel, stored with alpha 255
        Alpha = 2, // 1 byte per pixel, sampled as colour (0, 0, 0) with that alpha
    };

    uint8_t format = RGBA;

    // Bytes per pixel of caller data in `format`; unknown codes count as RGBA.
    static unsigned BytesPerPixel(uint8_t format) { return format == RGB ? 3u : format == Alpha ? 1u : 4u; }
};

} // namespace Orv
