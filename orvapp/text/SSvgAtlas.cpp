/*
 * Holds one SVG icon page's RGBA pixels in memory, copies placed icons into them row by row and
 * uploads the whole buffer to its GPU texture.
 */
#include "orvapp/text/SSvgAtlas.h"

#include "orvapp/renderer/SRenderer.h"
#include "orvapp/renderer/STexture.h"

#include <cstring>

namespace Orv {

SSvgAtlas::SSvgAtlas(uint16_t index, uint16_t size)
    : SAtlas(SSize(size, size)), m_index(index), m_size(size), m_pixels(size_t{size} * size * 4, 0) {
    // Without an initialised renderer there is no texture; uploads then only count.
    if (SRenderer::IsInit()) {
        m_texture = SRenderer::CreateTexture(size, size, nullptr, STextureDesc{STextureDesc::RGBA});
    }
}

SSvgAtlas::~SSvgAtlas() {
    if (m_texture != nullptr) {
        m_texture->destroy();
        m_texture = nullptr;
    }
}

void SSvgAtlas::copyIcon(const uint8_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y) {
    if (pixels == nullptr || width <= 0 || height <= 0) {
        return;
    }
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int32_t row = 0; row < height; ++row) {
        // Byte offset ((y + row) * size + x) * 4: size 1024, x 2, y 1, row 0 gives 4104.
        uint8_t* target = m_pixels.data() + ((static_cast<size_t>(y) + row) * m_size + x) * 4;
        std::memcpy(target, pixels + rowBytes * row, rowBytes);
    }
}

void SSvgAtlas::uploadPixels() {
    ++m_uploads;
    if (m_texture != nullptr) {
        m_texture->update(m_pixels.data());
    }
}

} // namespace Orv
