#pragma once

#include "orvapp/text/SGlyphAtlas.h"
#include "orvapp/text/SGlyphData.h"
#include "orvapp/text/SGlyphStyle.h"
#include "orvapp/text/SPageCache.h"
#include "orvcore/container/SArray.h"

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

typedef struct FT_FaceRec_* FT_Face;

namespace Orv {

// Turns characters into glyph records with metrics and, for the glyphs that are drawn, into coverage in
// square glyph pages. Measuring never rasterises. Pages and glyphs are never freed one by one: at the end of
// a frame whose glyphs spread over more pages than the busiest single packing pass used, everything is
// dropped and the generation goes up (holders of glyph records lay out again when it changed).
// One cache per process (Init/Get/Close); user-interface thread only.
class SGlyphCache : public SPageCache<SGlyphCache, SGlyphAtlas> {
public:
    using GlyphStyleListCache = std::vector<std::shared_ptr<SGlyphData>>;

    static constexpr uint16_t DefaultPageSize = 1024;
    // Page indices are 8 bits and 255 means "no page", so a cache holds at most 255 pages.
    static constexpr uint16_t MaxPageCount = 255;

    struct GlobalMetrics {
        int16_t ascender = 0;  // pixels above the baseline
        int16_t descender = 0; // pixels, negative below the baseline
        int16_t underlinePosition = 0;
        int16_t underlineThickness = 0;
    };

    // Init/Get/Close (SPageCache): the renderer makes the cache after the SVG icon cache and closes it first.

    // Pages of pageSize x pageSize pixels, at most maxPages of them (both clamped to what page indices and
    // positions can hold); tests use small pages.
    explicit SGlyphCache(uint16_t pageSize = DefaultPageSize, uint16_t maxPages = MaxPageCount);
    ~SGlyphCache() override;

    // The glyph of a character (a Unicode code point; surrogates and values above U+10FFFF give U+FFFD's
    // glyph) in a style, made on first request. Unless noQueue is set the glyph is also queued for packing.
    // Null when no font is loaded or the style's font id names no font.
    std::shared_ptr<SGlyphData> getGlyph(char32_t character, const SGlyphStyle& style, bool noQueue);
    // Queues a glyph for packing unless it is queued or packed already.
    void queueGlyph(const std::shared_ptr<SGlyphData>& glyph);
    // The same for a glyph held elsewhere (laid-out text holds plain pointers); nothing for a record that no
    // shared pointer owns.
    void queueGlyph(SGlyphData* glyph);
    // Line metrics of a font at a pixel size (clamped to 1..1024); zeros without a font.
    GlobalMetrics getGlobalMetrics(uint8_t fontId, uint16_t pixelSize);
    // Moves every pending glyph into a page: the last page first, then new pages. A glyph too large for
    // any page is marked packed without a bitmap; glyphs left when the page cap is reached stay pending and
    // the cache resets at the end of the frame.
    void packPendingGlyphs();
    // Uploads every page that changed.
    void updateAtlasTextures();
    // The FreeType work behind getGlyph; null when the font id names no font.
    std::shared_ptr<SGlyphData> createGlyph(char32_t character, uint32_t key, uint8_t italic);
    // createGlyph on a given face: sets its pixel size (the key's, clamped to 1..1024) and slant, loads the
    // character and keeps its outline. FreeType errors are logged and the record is made from what the face's
    // glyph slot holds.
    static std::shared_ptr<SGlyphData> MakeGlyph(FT_Face face, char32_t character, uint32_t key, uint8_t italic);

    // End of every frame: starts over when the pages outgrew the busiest pass (or hit the cap). A cache made
    // while an application runs is called by the application's frame step; without one, by its owner.
    void onTickEnd() override;

    // The next code point of UTF-16 text at `index` (advanced past it): a surrogate pair gives one code
    // point, a lone surrogate U+FFFD.
    static char32_t NextCodePoint(const char16_t* units, size_t count, size_t& index);

    uint32_t getGeneration() const { return m_generation; }
    uint16_t getPeak() const { return m_peak; }
    uint16_t getPageSize() const { return m_page_size; }
    size_t getPendingCount() const { return m_pending.size(); }

private:
    GlyphStyleListCache& slotFor(char32_t character);
    SGlyphAtlas* lastPage() const { return m_pages[static_cast<unsigned>(m_pages.size() - 1)]; }
    bool addPage();
    void dropAll();

    std::vector<std::unique_ptr<GlyphStyleListCache>> m_table;         // one slot per BMP code point
    std::unordered_map<char32_t, GlyphStyleListCache> m_supplementary; // code points above U+FFFF
    SGlyphAtlas::PendingList m_pending;                                // oldest first
    uint32_t m_generation = 0;
    uint16_t m_peak = 0;
    uint16_t m_page_size = DefaultPageSize;
    uint16_t m_max_pages = MaxPageCount;
    bool m_cap_reached = false; // a pass needed more pages than the cap allows: reset at the frame's end
};

} // namespace Orv
