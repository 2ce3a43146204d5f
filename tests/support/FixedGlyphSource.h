#pragma once

// A glyph source with fixed, easy measures for rich text layout tests and benchmarks: every glyph of a
// style with pixel size s advances s / 2 (Latin and other narrow characters) or s (CJK and other wide
// characters from U+1100 on); code 0 advances 0. Its box is advance x s, its bearing x 0 and its bearing y
// the ascender, so a glyph's top is its line's top. Font metrics at size s: ascender s * 4 / 5, descender
// -(s / 5), underline position -2, thickness 1. Font "Fixed" has id 0, "Second" id 1, anything else 255.

#include "orvapp/richtext/STextGlyphSource.h"

#include <algorithm>
#include <vector>

namespace TestSupport {

class FixedGlyphSource : public Orv::STextGlyphSource {
public:
    struct Request {
        char32_t character;
        Orv::SGlyphStyle style;
    };

    static int16_t Ascender(uint16_t size) { return static_cast<int16_t>(size * 4 / 5); }
    static int16_t Descender(uint16_t size) { return static_cast<int16_t>(-(size / 5)); }
    static int16_t Advance(char32_t character, uint16_t size) {
        if (character == 0) {
            return 0;
        }
        return static_cast<int16_t>(character >= 0x1100 ? size : size / 2);
    }

    Orv::STextGlyphRef getGlyph(char32_t character, const Orv::SGlyphStyle& style) override {
        if (recordRequests) {
            requests.push_back({character, style});
        }
        if (noGlyphs) {
            return nullptr;
        }
        auto glyph = std::make_shared<Orv::SGlyphData>();
        const uint16_t size = style.pixelSize;
        glyph->advance = Advance(character, size);
        glyph->width = glyph->advance;
        glyph->height = static_cast<int16_t>(size);
        glyph->bearingX = 0;
        glyph->bearingY = Ascender(size);
        glyph->styleKey = style.key();
        glyph->character = character;
        return glyph;
    }

    Orv::SGlyphCache::GlobalMetrics getGlobalMetrics(uint8_t fontId, uint16_t pixelSize) override {
        (void)fontId;
        if (noGlyphs) {
            return {};
        }
        return {Ascender(pixelSize), Descender(pixelSize), -2, 1};
    }

    uint8_t findFont(const Orv::U8String& family) override {
        if (family == "Fixed") {
            return 0;
        }
        if (family == "Second") {
            return 1;
        }
        return 255;
    }

    bool noGlyphs = false;       // act as if no font were loaded
    bool recordRequests = false; // keep every getGlyph request in `requests`
    std::vector<Request> requests;
};

} // namespace TestSupport
