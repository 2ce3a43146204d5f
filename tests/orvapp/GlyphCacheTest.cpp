/*
 * Tests SGlyphCache with FreeType as the reference. The cache makes one glyph record per character
 * and style key. A request either measures the glyph without queuing it or queues it for drawing,
 * and packPendingGlyphs places the bitmaps of queued glyphs into square coverage pages. The
 * fixture loads the test fonts into the process-wide font manager, and opens the same files with
 * its own FreeType library so metrics and bitmaps can be compared pixel by pixel. Further tests
 * cover UTF-16 decoding, size clamping, the cap on page count, oversized glyphs, the end-of-frame
 * reset that drops all pages and starts a new generation, and the process-wide instance.
 */
#include "orvapp/text/SGlyphCache.h"

#include "orvapp/text/SFontManager.h"
#include "orvcore/image/SBitmap.h"
#include "orvcore/string/U8String.h"

#include "tests/orvapp/AppWindowTestSupport.h"
#include "tests/orvapp/GlyphTestFonts.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPng.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Orv::SGlyphCache;
using Orv::SGlyphData;
using Orv::SGlyphStyle;

class GlyphCacheTest : public testing::Test {
protected:
    void SetUp() override {
        if (!GlyphTest::HaveTestFonts()) {
            GTEST_SKIP() << "fonts-wqy-microhei and fonts-dejavu-core are needed";
        }
        m_ids = GlyphTest::EnsureTestFonts();
        // The fixture's own FreeType library. TearDown releases it after releasing the face made
        // from it.
        ASSERT_EQ(FT_Init_FreeType(&m_library), 0);
    }
    void TearDown() override {
        // The face is released before the library that created it.
        if (m_face != nullptr) {
            FT_Done_Face(m_face);
        }
        if (m_library != nullptr) {
            FT_Done_FreeType(m_library);
        }
    }

    // The same face opened on its own, as the reference.
    FT_Face referenceFace(const char* file) {
        // Only one reference face is open at a time. Opening another face closes the previous one,
        // so a returned face is invalid after the next call.
        if (m_face != nullptr) {
            FT_Done_Face(m_face);
            m_face = nullptr;
        }
        EXPECT_EQ(FT_New_Face(m_library, file, 0, &m_face), 0);
        return m_face;
    }

    // The argument order differs from SGlyphStyle's field order, which is size, strength, font,
    // italic. The default font id 255 selects the default face.
    SGlyphStyle style(uint16_t size, uint8_t font = 255, int8_t strength = 0, uint8_t italic = 0) const {
        return SGlyphStyle{size, strength, font, italic};
    }

    GlyphTest::TestFontIds m_ids;
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};

// Decodes with the cache's own decoder. NextCodePoint advances index by one or two units, so the
// loop stops exactly at the string's length.
std::vector<char32_t> CodePoints(const char16_t* text) {
    std::vector<char32_t> points;
    const size_t count = std::char_traits<char16_t>::length(text);
    for (size_t index = 0; index < count;) {
        points.push_back(SGlyphCache::NextCodePoint(text, count, index));
    }
    return points;
}

TEST_F(GlyphCacheTest, MetricsEqualFreeTypeForTheSameFaceAndSize) {
    struct FontCase {
        const char* file;
        uint8_t id;
    };
    for (const FontCase& font :
         {FontCase{GlyphTest::WqyFont, m_ids.wqy}, FontCase{GlyphTest::DejaVuFont, m_ids.dejavu}}) {
        FT_Face face = referenceFace(font.file);
        ASSERT_NE(face, nullptr);
        for (const uint16_t size : {9, 12, 16, 24, 48}) {
            SGlyphCache cache;
            FT_Set_Pixel_Sizes(face, size, size);
            const SGlyphCache::GlobalMetrics line = cache.getGlobalMetrics(font.id, size);
            // FreeType's size metrics are 26.6 fixed point, and shifting right by 6 drops the
            // fraction. For example, 1472 becomes 23, and a descender of -320 becomes -5.
            EXPECT_EQ(line.ascender, face->size->metrics.ascender >> 6) << font.file << " " << size;
            EXPECT_EQ(line.descender, face->size->metrics.descender >> 6) << font.file << " " << size;
            for (const char32_t character : CodePoints(u"Hello 你好gjQ")) {
                SCOPED_TRACE(std::string(font.file) + " size " + std::to_string(size) + " U+" +
                             std::to_string(static_cast<unsigned>(character)));
                const std::shared_ptr<SGlyphData> glyph = cache.getGlyph(character, style(size, font.id), true);
                ASSERT_NE(glyph, nullptr);
                FT_Set_Pixel_Sizes(face, size, size);
                ASSERT_EQ(FT_Load_Char(face, character, FT_LOAD_NO_AUTOHINT), 0);
                const FT_Glyph_Metrics& metrics = face->glyph->metrics;
                EXPECT_EQ(glyph->advance, metrics.horiAdvance >> 6);
                EXPECT_EQ(glyph->bearingX, metrics.horiBearingX >> 6);
                EXPECT_EQ(glyph->bearingY, metrics.horiBearingY >> 6);
                EXPECT_EQ(glyph->width, metrics.width >> 6);
                EXPECT_EQ(glyph->height, metrics.height >> 6);
                // The cell matches the bitmap FreeType renders for the glyph.
                ASSERT_EQ(FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL), 0);
                EXPECT_EQ(glyph->bitmapWidth, static_cast<int>(face->glyph->bitmap.width));
                EXPECT_EQ(glyph->bitmapHeight, static_cast<int>(face->glyph->bitmap.rows));
                // bitmapOffsetX is kept relative to the bearing: it is the rendered bitmap's left
                // edge minus bearingX.
                EXPECT_EQ(glyph->bitmapOffsetX, face->glyph->bitmap_left - glyph->bearingX);
            }
        }
    }
}

TEST_F(GlyphCacheTest, StylesKeyTheRecords) {
    SGlyphCache cache;
    const auto plain = cache.getGlyph(U'M', style(24), true);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(cache.getGlyph(U'M', style(24), true), plain);
    // The key keeps the size in its low bits and the font id in its top byte: 24 | 255 << 24 is
    // 0xFF000018. With strength and italic at zero, no other bits are set.
    EXPECT_EQ(plain->styleKey, 24u | 255u << 24);

    struct Case {
        const char* name;
        SGlyphStyle style;
    };
    const std::vector<Case> others = {
        {"another size", style(25)},        {"another font", style(24, m_ids.dejavu)},
        {"emboldened", style(24, 255, 64)}, {"more emboldened", style(24, 255, -64)},
        {"italic", style(24, 255, 0, 1)},
    };
    std::vector<std::shared_ptr<SGlyphData>> seen{plain};
    for (const Case& c : others) {
        SCOPED_TRACE(c.name);
        const auto glyph = cache.getGlyph(U'M', c.style, true);
        ASSERT_NE(glyph, nullptr);
        // Each style that differs in one field gets a record not seen before, and asking again
        // returns that same record.
        EXPECT_EQ(std::find(seen.begin(), seen.end(), glyph), seen.end());
        EXPECT_EQ(cache.getGlyph(U'M', c.style, true), glyph);
        EXPECT_EQ(glyph->styleKey, c.style.key());
        seen.push_back(glyph);
    }
    // Emboldening widens the box; the italic shear moves its right edge out.
    const auto bold = cache.getGlyph(U'M', style(24, 255, 64), true);
    // The emboldening strength of 64 must widen the bitmap by at least one pixel.
    EXPECT_GE(bold->bitmapWidth, plain->bitmapWidth + 1);
    const auto italic = cache.getGlyph(U'M', style(24, 255, 0, 1), true);
    EXPECT_GT(italic->bitmapWidth, plain->bitmapWidth);
    // The shear changes the bitmap but not the advance, so laid-out text does not shift.
    EXPECT_EQ(italic->advance, plain->advance);
}

TEST_F(GlyphCacheTest, PixelSizesAreClampedButKeptAsRequested) {
    SGlyphCache cache;
    // Sizes 0 and 1 give distinct records, because the key keeps the requested size. Their metrics
    // are the same, so size 0 is rendered as size 1. In the same way, 2000 is rendered as 1024 but
    // keyed and reported as 2000.
    const auto zero = cache.getGlyph(U'A', style(0), true);
    const auto one = cache.getGlyph(U'A', style(1), true);
    ASSERT_NE(zero, nullptr);
    ASSERT_NE(one, nullptr);
    EXPECT_NE(zero, one);
    EXPECT_EQ(zero->pixelSize(), 0);
    EXPECT_EQ(zero->advance, one->advance);
    EXPECT_EQ(cache.getGlyph(U'A', style(0), true), zero);

    const auto huge = cache.getGlyph(U'A', style(2000), true);
    const auto largest = cache.getGlyph(U'A', style(1024), true);
    EXPECT_EQ(huge->pixelSize(), 2000);
    EXPECT_EQ(huge->advance, largest->advance);
    EXPECT_EQ(huge->bitmapHeight, largest->bitmapHeight);
    EXPECT_EQ(cache.getGlyph(U'A', style(2000), true), huge);
}

TEST_F(GlyphCacheTest, MeasuringDoesNotQueueAndDrawingQueuesOnce) {
    SGlyphCache cache;
    // A measuring request (true) creates the record and leaves it unqueued. A drawing request
    // (false) queues it once.
    const auto glyph = cache.getGlyph(U'x', style(20), true);
    EXPECT_EQ(glyph->state, SGlyphData::Created);
    EXPECT_EQ(glyph->pageIndex, SGlyphData::NoPage);
    EXPECT_EQ(cache.getPendingCount(), 0u);
    cache.getGlyph(U'x', style(20), false);
    EXPECT_EQ(glyph->state, SGlyphData::Queued);
    // A repeated drawing request and a direct queueGlyph of a record that is already queued add
    // nothing, so one glyph stays pending.
    cache.getGlyph(U'x', style(20), false);
    cache.queueGlyph(glyph);
    EXPECT_EQ(cache.getPendingCount(), 1u);
    cache.packPendingGlyphs();
    EXPECT_EQ(glyph->state, SGlyphData::Packed);
    EXPECT_EQ(glyph->outline, nullptr); // consumed by packing
    // Queueing a record that is already packed is ignored, so the pending count falls back to zero
    // after the pack.
    cache.queueGlyph(glyph);
    EXPECT_EQ(cache.getPendingCount(), 0u);
}

// Laid-out text holds plain pointers: the pending list shares the record, so it outlives the holder.
TEST_F(GlyphCacheTest, QueueingByPointerSharesTheRecord) {
    SGlyphCache cache;
    std::weak_ptr<SGlyphData> watched;
    {
        const std::shared_ptr<SGlyphData> made =
            SGlyphCache::MakeGlyph(referenceFace(GlyphTest::WqyFont), U'q', style(20).key(), 0);
        watched = made;
        // Queueing through a raw pointer still leaves the pending list sharing ownership of the
        // record. The weak pointer therefore still locks after `made` goes out of scope, and the
        // second queueGlyph does not add a duplicate.
        cache.queueGlyph(made.get());
        EXPECT_EQ(made->state, SGlyphData::Queued);
        cache.queueGlyph(made.get());
    }
    EXPECT_EQ(cache.getPendingCount(), 1u);
    const std::shared_ptr<SGlyphData> pending = watched.lock();
    ASSERT_NE(pending, nullptr) << "the pending list let go of a queued glyph";
    cache.packPendingGlyphs();
    EXPECT_EQ(pending->state, SGlyphData::Packed);

    SGlyphData loose; // no shared pointer owns it: nothing to keep it alive while it waits
    // A record with no shared owner, and a null pointer, are both ignored: the record stays
    // Created and nothing becomes pending.
    cache.queueGlyph(&loose);
    cache.queueGlyph(static_cast<SGlyphData*>(nullptr));
    EXPECT_EQ(loose.state, SGlyphData::Created);
    EXPECT_EQ(cache.getPendingCount(), 0u);
}

TEST_F(GlyphCacheTest, UnknownFontIdIsLogged) {
    SGlyphCache cache;
    const std::string log = TestSupport::CapturedLog([&] {
        // Font id 200 is not registered. getGlyph returns null and logs both the manager failure
        // and the cache failure, and the metrics for id 201 come back as zeros with their own
        // error line.
        EXPECT_EQ(cache.getGlyph(U'A', style(12, 200), false), nullptr);
        const SGlyphCache::GlobalMetrics metrics = cache.getGlobalMetrics(201, 12);
        EXPECT_EQ(metrics.ascender, 0);
        EXPECT_EQ(metrics.underlineThickness, 0);
    });
    EXPECT_NE(log.find("Error: SFontManager::Get()->getFont() failed. FontID: 200"), std::string::npos) << log;
    EXPECT_NE(log.find("Error: SGlyphCache::getGlyph() cache create failed!"), std::string::npos) << log;
    EXPECT_NE(log.find("Error: SGlyphCache::getGlobalMetrics() failed. FontID: 201"), std::string::npos) << log;
    EXPECT_EQ(cache.getPendingCount(), 0u);
}

TEST_F(GlyphCacheTest, CharactersBeyondTheBasicPlaneAreSafe) {
    struct Case {
        const char* name;
        std::u16string text;
        std::vector<char32_t> points;
    };
    // An unpaired surrogate decodes to U+FFFD and consumes one unit, so the character after it
    // still decodes. With two high surrogates, only the first is replaced, and the second pairs
    // with the following low surrogate to give U+1F335.
    const std::vector<Case> cases = {
        {"plain", u"a你", {U'a', U'你'}},
        {"surrogate pair", u"\U0001F3B5x", {0x1F3B5, U'x'}},
        {"lone high surrogate", std::u16string(1, char16_t(0xD83C)) + u"x", {0xFFFD, U'x'}},
        {"lone low surrogate", std::u16string(1, char16_t(0xDF35)) + u"x", {0xFFFD, U'x'}},
        {"high surrogate at the end", u"x" + std::u16string(1, char16_t(0xD83C)), {U'x', 0xFFFD}},
        {"two high surrogates",
         std::u16string{char16_t(0xD83C), char16_t(0xD83C), char16_t(0xDF35)},
         {0xFFFD, 0x1F335}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<char32_t> points;
        for (size_t index = 0; index < c.text.size();) {
            points.push_back(SGlyphCache::NextCodePoint(c.text.data(), c.text.size(), index));
        }
        EXPECT_EQ(points, c.points);
    }

    SGlyphCache cache;
    const auto music = cache.getGlyph(0x1F3B5, style(16), false);
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->character, 0x1F3B5u);
    EXPECT_EQ(cache.getGlyph(0x1F3B5, style(16), false), music);
    // Records are keyed by the full code point, so U+1F3B5 and U+F3B5 stay apart.
    EXPECT_NE(cache.getGlyph(0xF3B5, style(16), false), music); // not folded onto its low 16 bits
    const auto lone = cache.getGlyph(0xD83C, style(16), false);
    // A lone surrogate and the out-of-range value 0x110000 both resolve to the same record as
    // U+FFFD.
    EXPECT_EQ(lone, cache.getGlyph(0xFFFD, style(16), false));
    EXPECT_EQ(cache.getGlyph(0x110000, style(16), false), lone);
    cache.packPendingGlyphs();
    EXPECT_EQ(music->state, SGlyphData::Packed);
    EXPECT_EQ(cache.getPendingCount(), 0u);
}

// "Hello 你好" drawn at 32 pixels into a fresh page: placed column-first from the top-left, each cell
// holding exactly FreeType's rendering of the glyph. The page is written as a PNG.
TEST_F(GlyphCacheTest, PageHoldsHelloNiHaoColumnFirst) {
    SGlyphCache cache;
    const uint16_t size = 32;
    std::vector<std::shared_ptr<SGlyphData>> glyphs;
    for (const char32_t character : CodePoints(u"Hello 你好")) {
        glyphs.push_back(cache.getGlyph(character, style(size), false));
        ASSERT_NE(glyphs.back(), nullptr);
    }
    // The eight code points give seven distinct records.
    EXPECT_EQ(cache.getPendingCount(), 7u); // "l" is queued once
    cache.packPendingGlyphs();
    ASSERT_EQ(cache.getPageCount(), 1u);
    EXPECT_EQ(cache.getPendingCount(), 0u);
    const Orv::SGlyphAtlas* page = cache.getPage(0);
    // With no arguments, the cache uses 1024-pixel pages. Packing marks the page dirty until it is
    // uploaded.
    EXPECT_EQ(page->getSize(), 1024);
    EXPECT_TRUE(page->isDirty());

    // H opens the first column at the top-left; e, narrower, goes below it in the same column.
    const SGlyphData& h = *glyphs[0];
    const SGlyphData& e = *glyphs[1];
    // Each glyph has one padding pixel on every side, so the first one starts at (1,1). The next
    // glyph in the column starts two pixels below the previous bitmap, so an H 23 pixels tall puts
    // e at y = 26.
    EXPECT_EQ(h.pageX, 1);
    EXPECT_EQ(h.pageY, 1);
    ASSERT_LE(e.bitmapWidth, h.bitmapWidth);
    EXPECT_EQ(e.pageX, 1);
    EXPECT_EQ(e.pageY, 1 + h.bitmapHeight + 2);

    FT_Face face = referenceFace(GlyphTest::WqyFont);
    FT_Set_Pixel_Sizes(face, size, size);
    int rightmost = 0;
    int lowest = 0;
    for (const auto& glyph : glyphs) {
        SCOPED_TRACE("U+" + std::to_string(static_cast<unsigned>(glyph->character)));
        EXPECT_EQ(glyph->state, SGlyphData::Packed);
        EXPECT_EQ(glyph->pageIndex, 0);
        rightmost = std::max(rightmost, glyph->pageX + glyph->bitmapWidth);
        lowest = std::max(lowest, glyph->pageY + glyph->bitmapHeight);
        ASSERT_EQ(FT_Load_Char(face, glyph->character, FT_LOAD_NO_AUTOHINT | FT_LOAD_RENDER), 0);
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        ASSERT_EQ(static_cast<int>(bitmap.width), glyph->bitmapWidth);
        ASSERT_EQ(static_cast<int>(bitmap.rows), glyph->bitmapHeight);
        int differing = 0;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            for (unsigned column = 0; column < bitmap.width; ++column) {
                const uint8_t expected = bitmap.buffer[row * bitmap.pitch + column];
                // Coverage is one byte per pixel in rows of 1024, indexed as y * 1024 + x.
                const uint8_t actual = page->getCoverage()[(glyph->pageY + row) * 1024 + glyph->pageX + column];
                differing += expected != actual;
            }
        }
        EXPECT_EQ(differing, 0);
        // The padding pixel around every glyph stays empty.
        if (glyph->pageY > 0 && glyph->bitmapWidth > 0) {
            for (int column = 0; column < glyph->bitmapWidth; ++column) {
                EXPECT_EQ(page->getCoverage()[(glyph->pageY - 1) * 1024 + glyph->pageX + column], 0);
            }
        }
    }
    // Eight small glyphs stay near the top-left corner.
    EXPECT_LT(rightmost, 200);
    EXPECT_LT(lowest, 200);

    // Picture: the page's top-left 256 x 256 pixels as black text on white.
    Orv::SBitmap picture;
    picture.resize(256, 256);
    for (unsigned y = 0; y < 256; ++y) {
        for (unsigned x = 0; x < 256; ++x) {
            const uint8_t ink = 255 - page->getCoverage()[y * 1024 + x];
            picture.setPixel(x, y, Orv::SColor(ink, ink, ink, 255));
        }
    }
    EXPECT_FALSE(TestSupport::WritePng("GlyphCacheTest_PageHelloNiHao", 256, 256, picture.data()).empty());

    // The upload form: white pixels whose alpha is the coverage.
    const Orv::SBitmap upload = page->makeUploadBitmap();
    ASSERT_EQ(upload.getWidth(), 1024u);
    // Picks a pixel halfway down H's left column. Multiplying by four steps over RGBA pixels, and
    // dividing the byte offset by four gives back the coverage index.
    const unsigned offset = ((h.pageY + h.bitmapHeight / 2) * 1024 + h.pageX) * 4;
    // The colour channel is white, and the alpha byte at offset + 3 equals the coverage.
    EXPECT_EQ(upload.data()[offset], 255);
    EXPECT_EQ(upload.data()[offset + 3], page->getCoverage()[offset / 4]);
    // Updating the atlas textures clears the page's dirty flag.
    cache.updateAtlasTextures();
    EXPECT_FALSE(page->isDirty());
}

// Small pages (64 x 64) make the page rules visible: a 34-pixel Chinese glyph takes a page of its own.
TEST_F(GlyphCacheTest, ResetsWhenPagesOutgrowTheBusiestPass) {
    // Uses 64-pixel pages. The peak is the most pages any single pass needed. When a frame leaves
    // more pages than that peak, onTickEnd drops all pages, resets the peak and increments the
    // generation.
    SGlyphCache cache(64);
    const auto queue = [&](const char16_t* text) {
        std::vector<std::shared_ptr<SGlyphData>> glyphs;
        for (const char32_t character : CodePoints(text)) {
            glyphs.push_back(cache.getGlyph(character, style(34), false));
        }
        return glyphs;
    };
    // Frame 1: one pass needs two pages.
    const auto first = queue(u"你好");
    // Each glyph plus its padding is wider and taller than 32 pixels, so no two fit on one
    // 64-pixel page, side by side or stacked.
    ASSERT_GT(first[0]->bitmapWidth + 2, 32);
    ASSERT_GT(first[0]->bitmapHeight + 2, 32);
    cache.packPendingGlyphs();
    EXPECT_EQ(cache.getPageCount(), 2u);
    EXPECT_EQ(cache.getPeak(), 2);
    cache.onTickEnd();
    EXPECT_EQ(cache.getGeneration(), 0u);

    // Frame 2 draws only packed glyphs: no page, no reset.
    queue(u"你好");
    EXPECT_EQ(cache.getPendingCount(), 0u);
    cache.packPendingGlyphs();
    cache.onTickEnd();
    EXPECT_EQ(cache.getPageCount(), 2u);
    EXPECT_EQ(cache.getGeneration(), 0u);

    // Frame 3 adds a third page although no pass used more than two: reset at the frame's end.
    queue(u"世");
    cache.packPendingGlyphs();
    EXPECT_EQ(cache.getPageCount(), 3u);
    // The new page came from a pass that used only two pages, so the peak stays at 2 while the
    // page count is 3.
    EXPECT_EQ(cache.getPeak(), 2);
    cache.onTickEnd();
    EXPECT_EQ(cache.getPageCount(), 0u);
    EXPECT_EQ(cache.getPeak(), 0);
    EXPECT_EQ(cache.getGeneration(), 1u);
    // Records held elsewhere keep their values; the cache makes new ones.
    EXPECT_EQ(first[0]->state, SGlyphData::Packed);
    EXPECT_EQ(first[0]->pageIndex, 0);
    // After the reset, the cache makes a new record for the same character and style.
    EXPECT_NE(cache.getGlyph(U'你', style(34), true), first[0]);
}

TEST_F(GlyphCacheTest, GlyphLargerThanAPageIsPackedWithoutBitmap) {
    // A full block at 1024 pixels is taller than a 1024-pixel page: it must not make pages for ever.
    SGlyphCache cache;
    const auto block = cache.getGlyph(0x2588, style(1024), false);
    const auto small = cache.getGlyph(U'a', style(12), false);
    ASSERT_NE(block, nullptr);
    // A height of at least 1023 plus two padding pixels exceeds the 1024-pixel page.
    ASSERT_GE(block->bitmapHeight, 1023);
    const int16_t advance = block->advance;
    cache.packPendingGlyphs();
    EXPECT_EQ(cache.getPendingCount(), 0u);
    // The single page exists only because of the small glyph. The oversized glyph leaves the queue
    // packed but without a bitmap or a page.
    EXPECT_EQ(cache.getPageCount(), 1u);
    EXPECT_EQ(block->state, SGlyphData::Packed);
    EXPECT_EQ(block->pageIndex, SGlyphData::NoPage);
    EXPECT_FALSE(block->hasBitmap());
    EXPECT_EQ(block->outline, nullptr);
    EXPECT_EQ(block->advance, advance); // still measured and laid out
    EXPECT_TRUE(small->hasBitmap());
    EXPECT_EQ(small->pageIndex, 0);

    // At the edge: the fixture's "B" is 32 em tall, so 31 pixels give a 992-pixel bitmap that fits a page and
    // 32 pixels one of 1024 that does not, with its padding.
    struct Case {
        uint16_t size;
        int16_t height;
        bool fits;
    };
    for (const Case& c : {Case{31, 992, true}, Case{32, 1024, false}, Case{33, 1056, false}}) {
        SCOPED_TRACE(c.size);
        SGlyphCache edge;
        const auto tall = edge.getGlyph(U'B', style(c.size, m_ids.tiny), false);
        ASSERT_NE(tall, nullptr);
        EXPECT_EQ(tall->bitmapHeight, c.height);
        edge.packPendingGlyphs();
        EXPECT_EQ(edge.getPendingCount(), 0u);
        // A page is created only when the glyph fits. The two cases that do not fit end packed,
        // with no page made.
        EXPECT_EQ(edge.getPageCount(), c.fits ? 1u : 0u);
        EXPECT_EQ(tall->state, SGlyphData::Packed);
        EXPECT_EQ(tall->hasBitmap(), c.fits);
        if (c.fits) {
            // The whole box is ink: its first and last rows are fully covered.
            const uint8_t* coverage = edge.getPage(0)->getCoverage();
            EXPECT_EQ(coverage[tall->pageY * 1024 + tall->pageX], 255);
            EXPECT_EQ(coverage[(tall->pageY + tall->bitmapHeight - 1) * 1024 + tall->pageX + tall->bitmapWidth - 1],
                      255);
            // The row just below the box is empty, so the bitmap is no taller than its measured
            // height.
            EXPECT_EQ(coverage[(tall->pageY + tall->bitmapHeight) * 1024 + tall->pageX], 0);
        }
    }
}

TEST_F(GlyphCacheTest, PagesAreCappedBelowTheNoPageIndex) {
    // The highest page index must stay below NoPage, so that a real page index is never mistaken
    // for "no page".
    EXPECT_LT(SGlyphCache::MaxPageCount - 1, SGlyphData::NoPage);
    // The second argument caps the cache at two pages. With 34-pixel glyphs on 64-pixel pages,
    // only two of the four glyphs can be placed.
    SGlyphCache cache(64, 2);
    std::vector<std::shared_ptr<SGlyphData>> glyphs;
    for (const char32_t character : CodePoints(u"你好世界")) {
        glyphs.push_back(cache.getGlyph(character, style(34), false)); // one glyph per page
    }
    cache.packPendingGlyphs();
    EXPECT_EQ(cache.getPageCount(), 2u);
    // Glyphs that found no page stay pending, with no page index and no bitmap, and the count
    // checked below must match.
    EXPECT_GT(cache.getPendingCount(), 0u);
    size_t waiting = 0;
    for (const auto& glyph : glyphs) {
        if (glyph->state != SGlyphData::Packed) {
            ++waiting;
            EXPECT_EQ(glyph->pageIndex, SGlyphData::NoPage);
            EXPECT_FALSE(glyph->hasBitmap());
        } else {
            EXPECT_LT(glyph->pageIndex, 2);
        }
    }
    EXPECT_EQ(waiting, cache.getPendingCount());
    // Ending the frame with glyphs still pending resets the cache: pages and the pending list are
    // cleared, and the generation becomes 1.
    cache.onTickEnd();
    EXPECT_EQ(cache.getPageCount(), 0u);
    EXPECT_EQ(cache.getPendingCount(), 0u);
    EXPECT_EQ(cache.getGeneration(), 1u);
}

TEST(GlyphCacheSingleton, InitAndCloseTheProcessCache) {
    // Get is null until Init. A second Init keeps the same instance, and calling Close twice is
    // allowed.
    EXPECT_EQ(SGlyphCache::Get(), nullptr);
    SGlyphCache::Init();
    SGlyphCache* cache = SGlyphCache::Get();
    ASSERT_NE(cache, nullptr);
    SGlyphCache::Init();
    EXPECT_EQ(SGlyphCache::Get(), cache);
    EXPECT_EQ(cache->getPageSize(), 1024);
    SGlyphCache::Close();
    EXPECT_EQ(SGlyphCache::Get(), nullptr);
    SGlyphCache::Close();
}

} // namespace

namespace {

// A cache made while an application runs takes part in its frames: the end of a frame step applies the
// reset rule.
TEST(GlyphCacheFrames, TheApplicationsFrameStepEndsTheCachesFrame) {
    if (!GlyphTest::HaveTestFonts()) {
        GTEST_SKIP() << "fonts-wqy-microhei is needed";
    }
    GlyphTest::EnsureTestFonts();
    // Creating the application before the cache lets the cache join its frames. Each draw below
    // queues one glyph, packs it, advances the clock by 20000 and runs one frame step.
    OrvAppTesting::ClockedImpl application;
    SGlyphCache cache(64);
    const auto draw = [&](char32_t character) {
        cache.getGlyph(character, SGlyphStyle{34, 0, 255, 0}, false); // a page of its own on 64-pixel pages
        cache.packPendingGlyphs();
        application.advance(20000);
        application.frameStep();
    };
    draw(U'你');
    draw(U'好'); // a second page, from a pass that used two (the full last page and the new one)
    EXPECT_EQ(cache.getPageCount(), 2u);
    EXPECT_EQ(cache.getPeak(), 2);
    EXPECT_EQ(cache.getGeneration(), 0u);
    draw(U'世'); // a third page, but no pass used more than two: reset at the frame's end
    // The application's frame step applied the reset, with no direct onTickEnd call.
    EXPECT_EQ(cache.getPageCount(), 0u);
    EXPECT_EQ(cache.getGeneration(), 1u);
}

} // namespace
