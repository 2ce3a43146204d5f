#pragma once

#include <cstdint>

namespace Orv {

// How a character is drawn: five bytes, in this order.
struct SGlyphStyle {
    uint16_t pixelSize = 0; // pixels per em; 0 renders at 1 and sizes above 1024 at 1024
    int8_t strength = 0;    // outline emboldening in 1/64 pixel; 0 for none (the layout uses 0, 64 and 192)
    uint8_t fontId = 255;   // load-order id; 255 is the default face
    uint8_t italic = 0;     // non-zero: slanted to the right by 0.28 of the height

    // The first four bytes as one value: pixel size | strength << 16 | font id << 24.
    uint32_t key() const {
        return uint32_t{pixelSize} | uint32_t{static_cast<uint8_t>(strength)} << 16 | uint32_t{fontId} << 24;
    }
};

} // namespace Orv
