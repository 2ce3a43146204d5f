#pragma once

#include <cstdint>
#include <memory>

typedef struct FT_GlyphRec_* FT_Glyph;

namespace Orv {

// One glyph of one character in one style, shared by the glyph cache and whoever draws it. Whole-pixel
// values are FreeType 26.6 values shifted right by 6. Made by std::make_shared, so that holders of a plain
// pointer (laid-out text) can hand it to the cache's pending list. User-interface thread only.
class SGlyphData : public std::enable_shared_from_this<SGlyphData> {
public:
    enum State : int32_t {
        Created = 0, // measured only
        Queued = 2,  // waiting in the cache's pending list for a page
        Packed = 3,  // placed (its outline consumed); a glyph too large for any page is packed without bitmap
    };
    static constexpr uint8_t NoPage = 255;

    SGlyphData() = default;
    SGlyphData(const SGlyphData&) = delete;
    SGlyphData& operator=(const SGlyphData&) = delete;
    ~SGlyphData() { releaseOutline(); }

    // Frees the outline when the glyph still holds one.
    void releaseOutline();

    int16_t width = 0; // metric width and height
    int16_t height = 0;
    int16_t advance = 0; // horizontal advance
    int16_t bearingX = 0;
    int16_t bearingY = 0;
    uint32_t styleKey = 0;      // SGlyphStyle::key
    uint16_t italic = 0;        // the style's italic byte (only the low byte is compared)
    char32_t character = 0;     // a Unicode code point (above U+FFFF too)
    uint8_t pageIndex = NoPage; // the glyph page holding the bitmap; NoPage until packed, or when it has none
    uint16_t pageX = 0;         // top-left of the bitmap in its page
    uint16_t pageY = 0;
    int16_t bitmapWidth = 0; // pixel-grid bounding box of the outline
    int16_t bitmapHeight = 0;
    int16_t bitmapOffsetX = 0;  // the box's left edge minus bearing x (italic shear, emboldening)
    FT_Glyph outline = nullptr; // owned until packed
    int32_t state = Created;

    uint16_t pixelSize() const { return static_cast<uint16_t>(styleKey & 0xFFFF); }
    int8_t strength() const { return static_cast<int8_t>((styleKey >> 16) & 0xFF); }
    uint8_t fontId() const { return static_cast<uint8_t>(styleKey >> 24); }
    // Whether the glyph has pixels in a page to draw.
    bool hasBitmap() const { return state == Packed && pageIndex != NoPage && bitmapWidth > 0 && bitmapHeight > 0; }
};

} // namespace Orv
