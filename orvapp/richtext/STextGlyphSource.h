#pragma once

#include "orvapp/text/SGlyphCache.h"
#include "orvapp/text/SGlyphData.h"
#include "orvapp/text/SGlyphStyle.h"
#include "orvcore/string/U8String.h"

#include <cstdint>
#include <memory>

namespace Orv {

// A glyph held by laid-out text, kept alive while the text holds it; empty when there is none.
using STextGlyphRef = std::shared_ptr<SGlyphData>;

// What text layout asks of the fonts: glyphs for measuring and font metrics. The layouter uses the
// toolkit's source (the glyph cache and the font registry) unless it is given another, as tests do to get
// fixed measures. User-interface thread only.
class STextGlyphSource {
public:
    virtual ~STextGlyphSource() = default;

    // The glyph of a code point in a style, for measuring only (never queued for drawing); empty when
    // there is none.
    virtual STextGlyphRef getGlyph(char32_t character, const SGlyphStyle& style) = 0;
    virtual SGlyphCache::GlobalMetrics getGlobalMetrics(uint8_t fontId, uint16_t pixelSize) = 0;
    // The id of the first font whose family name equals `family` exactly, 255 when none does.
    virtual uint8_t findFont(const U8String& family) = 0;

    // The toolkit's source: the process's glyph cache (no glyphs and zero metrics while there is none) and
    // the font registry.
    static STextGlyphSource* Default();
};

} // namespace Orv
