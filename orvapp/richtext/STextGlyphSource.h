#pragma once

#include "orvcore/string/U8String.h"

#include <cstdint>
#include <memory>

namespace Orv {

// FIXME: the three records below stand in for the glyph cache's SGlyphStyle, SGlyphData and global
// metrics (same field names) until the glyph cache is in the toolkit; they then become aliases of those.

// How a character is to be drawn: pixel size, emboldening strength (1/64 pixel), font id (255: the
// default face) and italic byte.
struct STextGlyphStyle {
    uint16_t pixelSize = 0;
    int8_t strength = 0;
    uint8_t fontId = 255;
    uint8_t italic = 0;

    // pixel size | strength << 16 | font id << 24.
    uint32_t key() const {
        return uint32_t{pixelSize} | uint32_t{static_cast<uint8_t>(strength)} << 16 | uint32_t{fontId} << 24;
    }
};

// One glyph's measures, in whole pixels.
struct STextGlyphData {
    int16_t width = 0; // metric box
    int16_t height = 0;
    int16_t advance = 0;
    int16_t bearingX = 0;
    int16_t bearingY = 0;
    uint32_t styleKey = 0;  // STextGlyphStyle::key of the style it was made for
    char32_t character = 0; // the code point it stands for

    uint16_t pixelSize() const { return static_cast<uint16_t>(styleKey & 0xFFFF); }
};

// A font's global measures at one pixel size, in whole pixels (descender negative below the baseline).
struct STextFontMetrics {
    int16_t ascender = 0;
    int16_t descender = 0;
    int16_t underlinePosition = 0;
    int16_t underlineThickness = 0;
};

// A glyph held by laid-out text, kept alive while the text holds it; empty when there is none.
using STextGlyphRef = std::shared_ptr<STextGlyphData>;

// What text layout asks of the fonts: glyphs for measuring and font metrics. The layouter uses the
// toolkit's source (glyph cache and font collection) unless it is given another, as tests do to get fixed
// measures. User-interface thread only.
class STextGlyphSource {
public:
    virtual ~STextGlyphSource() = default;

    // The glyph of a code point in a style, for measuring only (never queued for drawing); empty when
    // there is none.
    virtual STextGlyphRef getGlyph(char32_t character, const STextGlyphStyle& style) = 0;
    virtual STextFontMetrics getGlobalMetrics(uint8_t fontId, uint16_t pixelSize) = 0;
    // The id of the first font whose family name equals `family` exactly, 255 when none does.
    virtual uint8_t findFont(const U8String& family) = 0;

    // The toolkit's source.
    static STextGlyphSource* Default();
};

} // namespace Orv
