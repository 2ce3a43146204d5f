// Text drawing from a warm glyph cache against rasterising with FreeType every frame. A frame lays out
// 10,000 characters (Latin and Chinese, wrapped at 1,600 pixels), looks each glyph up and writes one textured
// quad per visible glyph into a reused vertex array; the cache side also runs its per-frame calls (pack,
// upload, end of frame). The 2D graphics does not exist yet, so "drawing" stops at the vertex array.
// CacheVersusFreeType times both in the same run and reports their ratio (goal: at least 20).
#include "orvapp/text/SFontCollection.h"
#include "orvapp/text/SFontManager.h"
#include "orvapp/text/SGlyphCache.h"

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Both sides open this one file: the cache through the font collection, and FreeType directly at
// face index 0.
constexpr const char* FontFile = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
constexpr int CharactersPerFrame = 10000;
// The same pixel size goes to the cache's style and to FT_Set_Pixel_Sizes, so both sides rasterise
// at one size.
constexpr uint16_t PixelSize = 16;
constexpr float LineWidth = 1600.0f;

// Four vertices per visible glyph, each with a screen position, atlas texture coordinates and a
// packed colour.
struct Vertex {
    float x, y, u, v;
    uint32_t color;
};

// Repeats the phrase until there are exactly CharactersPerFrame code points. The index text.size()
// % phrase.size() wraps back to the phrase's start, so the last copy is cut off mid-phrase. UTF-32
// makes each Chinese character one element.
std::vector<char32_t> FrameText() {
    const std::u32string phrase = U"Quavertonwick 八音盒 paper strip 音乐盒 composer, 20-note 纸带 ";
    std::vector<char32_t> text;
    text.reserve(CharactersPerFrame);
    while (text.size() < CharactersPerFrame) {
        text.push_back(phrase[text.size() % phrase.size()]);
    }
    return text;
}

void EnsureFont() {
    // The static lambda runs once per process and later calls only check its remembered result, so
    // a missing font ends the program before anything is timed.
    static const bool loaded = [] {
        Orv::SFontCollection::AddFontFile(Orv::U8String(FontFile));
        return Orv::SFontManager::Get()->getFontCount() > 0;
    }();
    if (!loaded) {
        std::fprintf(stderr, "%s is missing (package fonts-wqy-microhei)\n", FontFile);
        std::exit(1);
    }
}

// One frame from the cache: layout + glyph lookup + quads; returns the quad count.
size_t CacheFrame(Orv::SGlyphCache& cache, const std::vector<char32_t>& text, std::vector<Vertex>& vertices) {
    const Orv::SGlyphStyle style{PixelSize, 0, 255, 0};
    // Line metrics at the same pixel size as the glyphs give the distance from one baseline to the
    // next.
    const Orv::SGlyphCache::GlobalMetrics line = cache.getGlobalMetrics(255, PixelSize);
    const float lineHeight = static_cast<float>(line.ascender - line.descender);
    // Atlas pixel positions times this reciprocal become 0..1 texture coordinates; with a
    // 1024-pixel page, pageX 512 gives u 0.5.
    const float inversePage = 1.0f / static_cast<float>(cache.getPageSize());
    vertices.clear();
    float penX = 0.0f;
    float baseline = static_cast<float>(line.ascender);
    for (const char32_t character : text) {
        const std::shared_ptr<Orv::SGlyphData> glyph = cache.getGlyph(character, style, false);
        // A glyph the cache cannot give is skipped without moving the pen, as a failed
        // FT_Load_Char is on the FreeType side.
        if (glyph == nullptr) {
            continue;
        }
        // Wrapping is decided before the glyph is placed: if its advance would cross 1,600 pixels,
        // it starts the next line one lineHeight lower.
        if (penX + glyph->advance > LineWidth) {
            penX = 0.0f;
            baseline += lineHeight;
        }
        // Glyphs without a bitmap, such as spaces, advance the pen but add no quad.
        if (glyph->hasBitmap()) {
            const float x = penX + glyph->bearingX + glyph->bitmapOffsetX;
            const float y = baseline - glyph->bearingY;
            const float w = glyph->bitmapWidth;
            const float h = glyph->bitmapHeight;
            const float u = glyph->pageX * inversePage;
            const float v = glyph->pageY * inversePage;
            const float du = w * inversePage;
            const float dv = h * inversePage;
            vertices.push_back({x, y, u, v, 0xFF000000u});
            vertices.push_back({x + w, y, u + du, v, 0xFF000000u});
            vertices.push_back({x + w, y + h, u + du, v + dv, 0xFF000000u});
            vertices.push_back({x, y + h, u, v + dv, 0xFF000000u});
        }
        penX += glyph->advance;
    }
    // The cache's per-frame calls follow every lookup of the frame, so their cost falls inside the
    // timed frame.
    cache.packPendingGlyphs();
    cache.updateAtlasTextures();
    cache.onTickEnd();
    return vertices.size() / 4;
}

// The same frame with every glyph loaded and rendered by FreeType.
size_t FreeTypeFrame(FT_Face face, const std::vector<char32_t>& text, std::vector<Vertex>& vertices) {
    FT_Set_Pixel_Sizes(face, PixelSize, PixelSize);
    // FreeType size metrics are 26.6 fixed point, and shifting by 6 drops the fraction, so 1088
    // becomes 17 pixels.
    const float lineHeight = static_cast<float>((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
    vertices.clear();
    float penX = 0.0f;
    float baseline = static_cast<float>(face->size->metrics.ascender >> 6);
    for (const char32_t character : text) {
        // FT_LOAD_RENDER rasterises the bitmap on every call, and that per-character work is what
        // the cache is timed against.
        if (FT_Load_Char(face, character, FT_LOAD_NO_AUTOHINT | FT_LOAD_RENDER) != 0) {
            continue;
        }
        const FT_GlyphSlot slot = face->glyph;
        const float advance = static_cast<float>(slot->metrics.horiAdvance >> 6);
        if (penX + advance > LineWidth) {
            penX = 0.0f;
            baseline += lineHeight;
        }
        if (slot->bitmap.width > 0 && slot->bitmap.rows > 0) {
            const float x = penX + slot->bitmap_left;
            const float y = baseline - slot->bitmap_top;
            const float w = static_cast<float>(slot->bitmap.width);
            const float h = static_cast<float>(slot->bitmap.rows);
            // Marks the rendered pixels as used so the rasterising cannot be optimised away. With
            // no atlas here, each quad spans texture coordinates 0 to 1.
            benchmark::DoNotOptimize(slot->bitmap.buffer);
            vertices.push_back({x, y, 0, 0, 0xFF000000u});
            vertices.push_back({x + w, y, 1, 0, 0xFF000000u});
            vertices.push_back({x + w, y + h, 1, 1, 0xFF000000u});
            vertices.push_back({x, y + h, 0, 1, 0xFF000000u});
        }
        penX += advance;
    }
    return vertices.size() / 4;
}

// Owns a FreeType library and one face; the face is released before the library it was made from.
struct FreeTypeFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FreeTypeFace() {
        FT_Init_FreeType(&library);
        FT_New_Face(library, FontFile, 0, &face);
    }
    ~FreeTypeFace() {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
};

void WarmGlyphCache(benchmark::State& state) {
    EnsureFont();
    const std::vector<char32_t> text = FrameText();
    Orv::SGlyphCache cache;
    std::vector<Vertex> vertices;
    // Room for four vertices per character, so the timed frames never reallocate.
    vertices.reserve(CharactersPerFrame * 4);
    CacheFrame(cache, text, vertices); // warm: every glyph packed
    for (auto _ : state) {
        benchmark::DoNotOptimize(CacheFrame(cache, text, vertices));
    }
    state.SetItemsProcessed(state.iterations() * CharactersPerFrame);
}
BENCHMARK(WarmGlyphCache)->Unit(benchmark::kMicrosecond);

void FreeTypeEveryFrame(benchmark::State& state) {
    const std::vector<char32_t> text = FrameText();
    FreeTypeFace face;
    std::vector<Vertex> vertices;
    vertices.reserve(CharactersPerFrame * 4);
    for (auto _ : state) {
        benchmark::DoNotOptimize(FreeTypeFrame(face.face, text, vertices));
    }
    state.SetItemsProcessed(state.iterations() * CharactersPerFrame);
}
BENCHMARK(FreeTypeEveryFrame)->Unit(benchmark::kMicrosecond);

// Both sides in the same iteration; "ratio" = FreeType time / cache time.
void CacheVersusFreeType(benchmark::State& state) {
    EnsureFont();
    const std::vector<char32_t> text = FrameText();
    Orv::SGlyphCache cache;
    FreeTypeFace face;
    std::vector<Vertex> vertices;
    vertices.reserve(CharactersPerFrame * 4);
    CacheFrame(cache, text, vertices);
    double cacheSeconds = 0.0;
    double freeTypeSeconds = 0.0;
    size_t quads = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Both frames clear and refill the one vertex array in turn, so each side pays the same
        // vertex writes.
        quads = CacheFrame(cache, text, vertices);
        const auto middle = std::chrono::steady_clock::now();
        const size_t reference = FreeTypeFrame(face.face, text, vertices);
        const auto end = std::chrono::steady_clock::now();
        // Both sides skip and wrap the same way, so differing quad counts mean the two frames are
        // not comparable, and the run stops with an error.
        if (reference != quads) {
            state.SkipWithError("the two sides drew different glyph counts");
            break;
        }
        cacheSeconds += std::chrono::duration<double>(middle - start).count();
        freeTypeSeconds += std::chrono::duration<double>(end - middle).count();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["cache_us"] = cacheSeconds / frames * 1e6;
    state.counters["freetype_us"] = freeTypeSeconds / frames * 1e6;
    // Both sums cover the same frames, so their ratio is the speed-up: 12 ms of FreeType against
    // 0.5 ms of cache gives 24. Zero cache time reports 0 instead of dividing.
    state.counters["ratio"] = cacheSeconds > 0.0 ? freeTypeSeconds / cacheSeconds : 0.0;
    state.counters["quads"] = static_cast<double>(quads);
}
BENCHMARK(CacheVersusFreeType)->Unit(benchmark::kMillisecond);

} // namespace
