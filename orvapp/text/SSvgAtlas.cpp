#include "orvapp/text/SSvgAtlas.h"

#include <cstring>

namespace Orv {

SSvgAtlas::SSvgAtlas(uint16_t index, uint16_t size)
    : SAtlas(SSize(size, size)), m_index(index), m_size(size), m_pixels(size_t{size} * size * 4, 0) {
    // FIXME: create the size x size RGBA texture (no pixel data) through SRenderer::CreateTexture once the
    // renderer exists; until then the page keeps its pixels on the CPU only.
}

SSvgAtlas::~SSvgAtlas() {
    // FIXME: destroy m_texture through its own destroy operation once the renderer exists.
    m_texture = nullptr;
}

void SSvgAtlas::copyIcon(const uint8_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y) {
    if (pixels == nullptr || width <= 0 || height <= 0) {
        return;
    }
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int32_t row = 0; row < height; ++row) {
        uint8_t* target = m_pixels.data() + ((static_cast<size_t>(y) + row) * m_size + x) * 4;
        std::memcpy(target, pixels + rowBytes * row, rowBytes);
    }
}

void SSvgAtlas::uploadPixels() {
    ++m_uploads;
    // FIXME: pass m_pixels to the texture's update operation once the renderer exists.
}

} // namespace Orv
