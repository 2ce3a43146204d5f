/*
 * Supplies the toolkit's glyph source for text layout. Glyph and metrics requests go to the
 * process's glyph cache, giving an empty glyph or default-constructed metrics while no cache
 * exists. Font lookup scans the font manager's registry by family name. Default hands every caller
 * the same instance.
 */
#include "orvapp/richtext/STextGlyphSource.h"

#include "orvapp/text/SFontManager.h"

namespace Orv {

namespace {

class ToolkitGlyphSource final : public STextGlyphSource {
public:
    STextGlyphRef getGlyph(char32_t character, const SGlyphStyle& style) override {
        SGlyphCache* cache = SGlyphCache::Get();
        return cache != nullptr ? cache->getGlyph(character, style, true) : nullptr;
    }
    SGlyphCache::GlobalMetrics getGlobalMetrics(uint8_t fontId, uint16_t pixelSize) override {
        SGlyphCache* cache = SGlyphCache::Get();
        return cache != nullptr ? cache->getGlobalMetrics(fontId, pixelSize) : SGlyphCache::GlobalMetrics();
    }
    uint8_t findFont(const U8String& family) override {
        const SFontManager* fonts = SFontManager::Get();
        const size_t count = fonts->getFontCount();
        // Ids are 8 bits and 255 names the default face, so only the first 255 fonts can be named.
        for (size_t id = 0; id < count && id < SFontManager::DefaultFontId; ++id) {
            const SFont* font = fonts->getFont(static_cast<uint8_t>(id));
            if (font != nullptr && font->familyName.equals(family, false)) {
                return static_cast<uint8_t>(id);
            }
        }
        // No match, or an empty registry, falls back to the default face's id.
        return SFontManager::DefaultFontId;
    }
};

} // namespace

STextGlyphSource* STextGlyphSource::Default() {
    // Constructed on the first call and kept for the process's lifetime, so the returned pointer
    // stays valid.
    static ToolkitGlyphSource source;
    return &source;
}

} // namespace Orv
