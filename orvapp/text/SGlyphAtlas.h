#pragma once

#include "orvapp/text/SAtlas.h"
#include "orvcore/image/SBitmap.h"

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

namespace Orv {

class SGlyphData;
class STexture;

// One glyph page: an atlas of size x size 8-bit coverage pixels with the GPU texture they are uploaded to.
// Glyphs are kept one free pixel apart. User-interface thread only (which is also the rendering thread).
class SGlyphAtlas : public SAtlas {
public:
    using PendingList = std::list<std::shared_ptr<SGlyphData>>;

    SGlyphAtlas(uint16_t index, uint16_t size);
    ~SGlyphAtlas() override;

    // Places waiting glyphs of the list into this page's free space (see SAtlas::packPass), rasterising
    // each placed outline into the coverage and removing it from the list. Returns the number placed.
    int packGlyphs(PendingList& pending);
    // Uploads the coverage as white pixels whose alpha is the coverage, when it changed since the last
    // upload. The upload pixels are kept between uploads and only the rows that changed are written again.
    void updateTexture();
    // The pixels an upload sends: RGBA, white, alpha = coverage.
    SBitmap makeUploadBitmap() const;

    uint16_t getIndex() const { return m_index; }
    uint16_t getSize() const { return m_size; }
    const uint8_t* getCoverage() const { return m_coverage.data(); }
    STexture* getTexture() const { return m_texture; }
    bool isDirty() const { return m_dirty != 0; }

private:
    void rasterize(SGlyphData& glyph);

    uint16_t m_index = 0;
    SRect m_padding{1, 1, 1, 1};
    uint16_t m_size = 0;
    std::vector<uint8_t> m_coverage; // size x size, row by row
    STexture* m_texture = nullptr;   // owned
    uint8_t m_dirty = 0;
    std::vector<uint8_t> m_upload; // RGBA pixels of the last upload; empty before the first
    uint16_t m_dirty_top = 0;      // rows [top, bottom) changed since the last upload
    uint16_t m_dirty_bottom = 0;
};

} // namespace Orv
