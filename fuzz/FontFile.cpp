// Font files from outside (a def_font beside the program, system fonts): whatever FreeType makes of the
// bytes, glyph records keep sane sizes and packing writes only inside the page and ends.
#include "orvapp/text/SGlyphAtlas.h"
#include "orvapp/text/SGlyphCache.h"
#include "orvapp/text/SGlyphData.h"
#include "orvapp/text/SGlyphStyle.h"

#include "fuzz/FuzzSupport.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1u << 18)
        return 0;
    static FT_Library library = [] {
        FT_Library made = nullptr;
        FuzzSupport::Check(FT_Init_FreeType(&made) == 0);
        return made;
    }();
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, data, static_cast<FT_Long>(size), 0, &face) != 0)
        return 0;
    constexpr uint16_t PageSize = 128;
    Orv::SGlyphAtlas page(0, PageSize);
    Orv::SGlyphAtlas::PendingList pending;
    const Orv::SGlyphStyle styles[] = {{9, 0, 0, 0}, {33, 64, 0, 1}, {20, -64, 0, 0}};
    for (const Orv::SGlyphStyle& style : styles) {
        for (const char32_t character : {U'A', U'B', U'g', U'你', char32_t{0}, char32_t{0x1F3B5}}) {
            auto glyph = Orv::SGlyphCache::MakeGlyph(face, character, style.key(), style.italic);
            FuzzSupport::Check(glyph != nullptr && glyph->state == Orv::SGlyphData::Created);
            glyph->state = Orv::SGlyphData::Queued;
            pending.push_back(glyph);
        }
    }
    std::vector<std::shared_ptr<Orv::SGlyphData>> all(pending.begin(), pending.end());
    page.packGlyphs(pending);
    for (const auto& glyph : all) {
        if (glyph->state != Orv::SGlyphData::Packed)
            continue;
        FuzzSupport::Check(glyph->pageIndex == 0 && glyph->outline == nullptr);
        FuzzSupport::Check(glyph->pageX >= 1 && glyph->pageY >= 1);
        FuzzSupport::Check(glyph->pageX + glyph->bitmapWidth < PageSize &&
                           glyph->pageY + glyph->bitmapHeight < PageSize);
    }
    pending.clear();
    all.clear(); // frees the outlines left on glyphs that did not fit, before the face goes
    FT_Done_Face(face);
    return 0;
}
