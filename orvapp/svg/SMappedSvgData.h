#pragma once

#include <cstdint>

namespace Orv {

class SSvgImage;

// One SVG image rasterised at one pixel size, as the SVG icon cache keeps it: the requested size, where its
// visible pixels sit in a page, and where they start inside the requested box. Shared by the cache and the
// draw calls of the current frame. User-interface thread only.
struct SMappedSvgData {
    enum State : int32_t {
        Created = 0,
        Queued = 1, // waiting in the cache's pending list for a page
        Packed = 2, // placed in a page (an icon without visible pixels takes an empty cell)
    };
    static constexpr uint8_t NoPage = 255;

    int16_t width = 0; // the requested size after clamping
    int16_t height = 0;
    uint8_t pageIndex = NoPage;
    uint16_t pageX = 0; // top-left of the cropped pixels in the page
    uint16_t pageY = 0;
    int16_t rasterWidth = 0; // the cropped pixels; 0 x 0 when the icon covers no pixel
    int16_t rasterHeight = 0;
    int16_t cropX = 0; // where the cropped pixels start inside the width x height raster
    int16_t cropY = 0;
    SSvgImage* image = nullptr; // not owned; the identity entries are looked up by
    int32_t state = Created;
};

} // namespace Orv
