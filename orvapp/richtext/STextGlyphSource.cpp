#include "orvapp/richtext/STextGlyphSource.h"

namespace Orv {

namespace {

// FIXME: asks the glyph cache and the font collection once they are in the toolkit; until then there is
// no font, so there are no glyphs and every metric is 0 (text lays out as break and end entries only).
class ToolkitGlyphSource final : public STextGlyphSource {
public:
    STextGlyphRef getGlyph(char32_t character, const STextGlyphStyle& style) override {
        (void)character;
        (void)style;
        return nullptr;
    }
    STextFontMetrics getGlobalMetrics(uint8_t fontId, uint16_t pixelSize) override {
        (void)fontId;
        (void)pixelSize;
        return {};
    }
    uint8_t findFont(const U8String& family) override {
        (void)family;
        return 255;
    }
};

} // namespace

STextGlyphSource* STextGlyphSource::Default() {
    static ToolkitGlyphSource source;
    return &source;
}

} // namespace Orv
