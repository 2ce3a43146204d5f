/*
 * A glyph page on top of SAtlas. packGlyphs runs the shared packing pass with an adapter that
 * records this page's index and the cell position on each placed glyph. It then rasterises the
 * glyph's outline at once into the CPU-side coverage array, widening a dirty row range.
 * updateTexture later copies only those rows into the kept RGBA upload buffer and sends it.
 * Without an initialised renderer no texture exists, yet coverage is still written and the dirty
 * flag still clears.
 */
#include "orvapp/text/SGlyphAtlas.h"

#include "orvapp/renderer/SRenderer.h"
#include "orvapp/renderer/STexture.h"
#include "orvapp/text/SGlyphData.h"

#include <ft2build.h>
#include FT_GLYPH_H

#include <algorithm>
#include <cstring>

namespace Orv {

SGlyphAtlas::SGlyphAtlas(uint16_t index, uint16_t size)
    : SAtlas(SSize(size, size)), m_index(index), m_size(size), m_coverage(size_t{size} * size, 0) {
    if (SRenderer::IsInit()) {
        m_texture = SRenderer::CreateTexture(size, size, nullptr, STextureDesc{STextureDesc::RGBA});
    }
}

SGlyphAtlas::~SGlyphAtlas() {
    if (m_texture != nullptr) {
        m_texture->destroy();
        m_texture = nullptr;
    }
}

int SGlyphAtlas::packGlyphs(PendingList& pending) {
    struct Adapter {
        SGlyphAtlas* page;
        // A glyph counts as waiting until its state reaches Packed.
        bool waiting(const std::shared_ptr<SGlyphData>& glyph) const { return glyph->state < SGlyphData::Packed; }
        int32_t width(const std::shared_ptr<SGlyphData>& glyph) const { return glyph->bitmapWidth; }
        int32_t height(const std::shared_ptr<SGlyphData>& glyph) const { return glyph->bitmapHeight; }
        void place(std::shared_ptr<SGlyphData>& glyph, int32_t x, int32_t y) const {
            glyph->pageIndex = static_cast<uint8_t>(page->m_index);
            glyph->pageX = static_cast<uint16_t>(x);
            glyph->pageY = static_cast<uint16_t>(y);
            // pageX and pageY must be set before rasterize, which writes the bitmap at that
            // position.
            page->rasterize(*glyph);
            glyph->state = SGlyphData::Packed;
        }
    } adapter{this};
    return packPass(pending, m_padding, adapter);
}

void SGlyphAtlas::rasterize(SGlyphData& glyph) {
    if (glyph.outline == nullptr) {
        return;
    }
    // Anti-aliased, no origin shift; the outline glyph is replaced by the bitmap glyph.
    if (FT_Glyph_To_Bitmap(&glyph.outline, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0 ||
        glyph.outline->format != FT_GLYPH_FORMAT_BITMAP) {
        // The outline is released on failure too, and the glyph's cell stays empty.
        glyph.releaseOutline();
        return;
    }
    const FT_Bitmap& bitmap = reinterpret_cast<FT_BitmapGlyph>(glyph.outline)->bitmap;
    // Never write outside the cell claimed for the glyph, whatever size the rasteriser returns.
    const unsigned rows = std::min<unsigned>(bitmap.rows, static_cast<unsigned>(std::max<int>(glyph.bitmapHeight, 0)));
    const unsigned columns =
        std::min<unsigned>(bitmap.width, static_cast<unsigned>(std::max<int>(glyph.bitmapWidth, 0)));
    // A glyph with an empty bitmap writes nothing and leaves the dirty state as it was.
    if (rows == 0 || columns == 0 || bitmap.buffer == nullptr) {
        glyph.releaseOutline();
        return;
    }
    const int pitch = bitmap.pitch;
    // A negative pitch stores the rows bottom-up: the top row is the last one in memory.
    const unsigned char* top =
        pitch >= 0 ? bitmap.buffer : bitmap.buffer + static_cast<ptrdiff_t>(-pitch) * (bitmap.rows - 1);
    for (unsigned r = 0; r < rows; ++r) {
        const unsigned char* source = top + static_cast<ptrdiff_t>(pitch) * r;
        // Example: page size 512, pageX 40, pageY 10, row 2 gives offset (10 + 2) × 512 + 40 =
        // 6184.
        uint8_t* target = m_coverage.data() + (size_t{glyph.pageY} + r) * m_size + glyph.pageX;
        if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
            for (unsigned c = 0; c < columns; ++c) {
                // One bit per pixel, most significant bit first: column 10 reads bit 5 of byte 1.
                target[c] = (source[c / 8] >> (7 - c % 8)) & 1 ? 255 : 0;
            }
        } else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            std::memcpy(target, source, columns);
        }
        // Other pixel modes leave the cell empty; the glyph still counts as packed.
    }
    glyph.releaseOutline();
    const uint16_t firstRow = glyph.pageY;
    const auto endRow = static_cast<uint16_t>(glyph.pageY + rows);
    // Rows [20, 30) already dirty plus new rows [5, 12) give [5, 30); the union also covers the
    // clean rows in between.
    if (m_dirty == 0 || m_dirty_top == m_dirty_bottom) {
        m_dirty_top = firstRow;
        m_dirty_bottom = endRow;
    } else {
        m_dirty_top = std::min(m_dirty_top, firstRow);
        m_dirty_bottom = std::max(m_dirty_bottom, endRow);
    }
    m_dirty = 1;
}

// Builds a whole page from the coverage on each call; when resize yields no pixels, the bitmap
// comes back as it is.
SBitmap SGlyphAtlas::makeUploadBitmap() const {
    SBitmap bitmap;
    bitmap.resize(m_size, m_size);
    uint8_t* pixel = bitmap.data();
    if (pixel == nullptr) {
        return bitmap;
    }
    for (const uint8_t coverage : m_coverage) {
        pixel[0] = 255;
        pixel[1] = 255;
        pixel[2] = 255;
        pixel[3] = coverage;
        pixel += 4;
    }
    return bitmap;
}

void SGlyphAtlas::updateTexture() {
    if (m_dirty == 0) {
        return;
    }
    // Cleared even without a texture, so the next rasterize starts a fresh row range.
    m_dirty = 0;
    if (m_texture == nullptr) {
        return;
    }
    // A fresh buffer per upload cost a page-sized allocation and a pass over every pixel each time a few
    // glyphs were added; only the changed rows are written again.
    unsigned first = m_dirty_top;
    unsigned last = std::min<unsigned>(m_dirty_bottom, m_size);
    // The first upload fills every byte with 255 and writes all rows, since no coverage is in the
    // buffer yet.
    if (m_upload.empty()) {
        m_upload.assign(size_t{m_size} * m_size * 4, 255);
        first = 0;
        last = m_size;
    }
    // Only the alpha bytes change; red, green and blue keep the 255 from the first fill.
    for (size_t i = size_t{first} * m_size, end = size_t{last} * m_size; i < end; ++i) {
        m_upload[i * 4 + 3] = m_coverage[i];
    }
    m_dirty_top = m_dirty_bottom = 0;
    // The whole buffer is passed even when only some of its rows changed.
    m_texture->update(m_upload.data());
}

} // namespace Orv
