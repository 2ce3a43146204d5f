// Text layout with a real face (WenQuanYi Micro Hei, Chinese and Latin in one font) through the glyph
// cache. The pictures are drawn here from the layout's positions and the glyph pages' coverage, so that the
// layout can be judged by eye (test-output/TextLayout_*.png).
#include "orvapp/richtext/STextBlock.h"
#include "orvapp/richtext/STextLayouter.h"
#include "orvapp/text/SFontManager.h"
#include "orvapp/text/SGlyphCache.h"
#include "orvcore/image/SBitmap.h"

#include "tests/orvapp/GlyphTestFonts.h"
#include "tests/support/TestPng.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Orv::STextBlock;
using Orv::STextLayouter;

class TextLayoutFontTest : public testing::Test {
protected:
    void SetUp() override {
        if (!GlyphTest::HaveTestFonts()) {
            GTEST_SKIP() << "fonts-wqy-microhei and fonts-dejavu-core are needed";
        }
        m_ids = GlyphTest::EnsureTestFonts();
        if (Orv::SGlyphCache::Get() == nullptr) {
            Orv::SGlyphCache::Init();
            m_ownCache = true;
        }
        m_family = Orv::SFontManager::Get()->getFont(m_ids.wqy)->familyName;
    }
    void TearDown() override {
        if (m_ownCache) {
            Orv::SGlyphCache::Close();
        }
    }

    // One paragraph per text, WenQuanYi at `size` pixels.
    void fill(STextBlock& block, std::initializer_list<const char*> texts, uint16_t size) {
        for (const char* text : texts) {
            STextBlock::Paragraph* paragraph = STextBlock::Paragraph::Create();
            block.addParagraph(paragraph);
            STextBlock::Span* span = STextBlock::Span::Create(text);
            span->setFont(m_family);
            span->setSize(size);
            paragraph->addNode(span);
        }
    }

    int16_t advance(char32_t character, uint16_t size) {
        const Orv::SGlyphStyle style{size, 0, m_ids.wqy, 0};
        return Orv::SGlyphCache::Get()->getGlyph(character, style, true)->advance;
    }

    // Draws the block's rectangles and glyphs on white, writes test-output/<name>.png and returns the picture.
    Orv::SBitmap draw(const STextBlock& block, const std::string& name) {
        const STextLayouter& layouter = *block.getLayouter();
        const int width = std::max(block.getSize().width, block.getBound().width) + 8;
        const int height = block.getBound().height + 8;
        Orv::SBitmap picture(nullptr, static_cast<unsigned>(width), static_cast<unsigned>(height));
        std::fill(picture.data(), picture.data() + picture.size(), uint8_t{255});
        const auto blend = [&](int x, int y, Orv::SColor color, int coverage) {
            if (x < 0 || y < 0 || x >= width || y >= height) {
                return;
            }
            uint8_t* pixel = picture.data() + (static_cast<size_t>(y) * width + x) * 4;
            const int alpha = color.a * coverage / 255;
            pixel[0] = static_cast<uint8_t>((pixel[0] * (255 - alpha) + color.r * alpha) / 255);
            pixel[1] = static_cast<uint8_t>((pixel[1] * (255 - alpha) + color.g * alpha) / 255);
            pixel[2] = static_cast<uint8_t>((pixel[2] * (255 - alpha) + color.b * alpha) / 255);
        };
        const auto fillRect = [&](const Orv::SRectF& rect, Orv::SColor color) {
            for (int y = static_cast<int>(rect.top); y < static_cast<int>(rect.bottom + 0.5f); ++y) {
                for (int x = static_cast<int>(rect.left); x < static_cast<int>(rect.right); ++x) {
                    blend(x + 4, y + 4, color, 255);
                }
            }
        };
        // The box edge in grey, then fills and selections as drawing would place them.
        for (int y = 0; y < height; ++y) {
            blend(block.getSize().width + 4, y, Orv::SColor(160, 160, 160), 255);
        }
        for (const STextLayouter::FillRect* rect : layouter.m_fill_rects) {
            fillRect(rect->m_rect, rect->m_color);
        }
        for (const STextLayouter::FillRect* rect : layouter.m_selection_rects) {
            fillRect(rect->m_rect, rect->m_color);
        }
        Orv::SGlyphCache* cache = Orv::SGlyphCache::Get();
        for (const Orv::STextLayoutedChar& character : layouter.m_chars) {
            if (character.m_glyph) {
                cache->queueGlyph(character.m_glyph);
            }
        }
        cache->packPendingGlyphs();
        for (const Orv::STextLayoutedChar& character : layouter.m_chars) {
            const Orv::SGlyphData* glyph = character.m_glyph;
            // Text drawing leaves out codes 0, 9 and 10 (their glyph would be the font's missing-glyph box).
            if (glyph == nullptr || !glyph->hasBitmap() || glyph->character == 0 || glyph->character == 9 ||
                glyph->character == 10 || character.m_node == nullptr ||
                character.m_node->getType() != STextBlock::Node::SpanNode) {
                continue;
            }
            const Orv::SGlyphAtlas* page = cache->getPage(glyph->pageIndex);
            const Orv::SColor color = static_cast<const STextBlock::Span*>(character.m_node)->getColor();
            for (int y = 0; y < glyph->bitmapHeight; ++y) {
                for (int x = 0; x < glyph->bitmapWidth; ++x) {
                    const uint8_t coverage =
                        page->getCoverage()[static_cast<size_t>(glyph->pageY + y) * page->getSize() + glyph->pageX + x];
                    blend(character.m_x + glyph->bitmapOffsetX + x + 4, character.m_y + y + 4, color, coverage);
                }
            }
        }
        const std::string path = TestSupport::TestOutputDir().string() + "/TextLayout_" + name + ".png";
        EXPECT_TRUE(picture.writeToFile(Orv::U8String(path.c_str()))) << path;
        return picture;
    }

    GlyphTest::TestFontIds m_ids;
    Orv::U8String m_family;
    bool m_ownCache = false;
};

TEST_F(TextLayoutFontTest, MixedChineseAndLatinWrapsAtTheCharacterThatPassesTheWidth) {
    const char* text = "Quavertonwick \xE5\x85\xAB\xE9\x9F\xB3\xE7\x9B\x92\xE7\xBA\xB8\xE5\xB8\xA6\xE7\xBC\x96"
                       "\xE6\x9B\xB2 paper-strip \xE9\x9F\xB3\xE4\xB9\x90\xE7\x9B\x92 composer "
                       "\xE4\xB8\xAD\xE8\x8B\xB1\xE6\x96\x87\xE6\xB7\xB7\xE6\x8E\x92\xE6\x8D\xA2\xE8\xA1\x8C";
    const uint16_t size = 20;
    const int width = 150;
    STextBlock block;
    fill(block, {text}, size);
    block.setAutoWarp(true);
    block.setSize(Orv::SSize(width, 100));
    block.relayout();
    const STextLayouter& layouter = *block.getLayouter();

    // The same rule, walked here over the font's advances: break before the first character that would
    // pass the width on a line that already holds one.
    std::vector<char32_t> codes;
    for (const Orv::STextLayoutedChar& character : layouter.m_chars) {
        codes.push_back(character.m_glyph->character);
    }
    ASSERT_EQ(codes.size(), Orv::U8String(text).len() + 1);
    std::vector<uint32_t> expectedStarts{0};
    int pen = 0;
    for (uint32_t i = 0; i + 1 < codes.size(); ++i) {
        const int step = advance(codes[i], size);
        if (pen > 0 && pen + step > width) {
            expectedStarts.push_back(i);
            pen = 0;
        }
        pen += step;
    }
    std::vector<uint32_t> starts;
    for (const STextLayouter::LineInfo& line : layouter.m_lines) {
        starts.push_back(line.m_begin);
        EXPECT_LE(line.m_rect.right, static_cast<float>(width)) << "line from " << line.m_begin;
    }
    EXPECT_EQ(starts, expectedStarts);
    ASSERT_GE(layouter.m_lines.size(), 3);

    // Chinese has no spaces to break at: some line starts between two Chinese characters.
    const bool breaksInsideChinese = std::any_of(starts.begin() + 1, starts.end(), [&](uint32_t start) {
        return codes[start - 1] >= 0x4E00 && codes[start] >= 0x4E00;
    });
    EXPECT_TRUE(breaksInsideChinese);

    // Lines follow each other; glyph tops sit on each line's baseline.
    for (int i = 1; i < layouter.m_lines.size(); ++i) {
        EXPECT_FLOAT_EQ(layouter.m_lines[static_cast<unsigned>(i)].m_rect.top,
                        layouter.m_lines[static_cast<unsigned>(i - 1)].m_rect.bottom);
    }
    draw(block, "mixed_wrap");
}

TEST_F(TextLayoutFontTest, AlignedDecoratedAndSelectedParagraphs) {
    STextBlock block;
    fill(block,
         {"Left \xE5\xB7\xA6\xE5\xAF\xB9\xE9\xBD\x90", "Centre \xE5\xB1\x85\xE4\xB8\xAD",
          "Right \xE5\x8F\xB3\xE5\xAF\xB9\xE9\xBD\x90", "tab\tstop\tline"},
         18);
    block.getParagraph(1)->setAlign(Orv::ETextAlign::Center);
    block.getParagraph(2)->setAlign(Orv::ETextAlign::Right);
    auto* centre = static_cast<STextBlock::Span*>(block.getParagraph(1)->getNode(0));
    centre->setBackgroundColor(Orv::SColor(255, 230, 120));
    centre->setUnderline(true);
    centre->setColor(Orv::SColor(0, 0, 160));
    block.setSize(Orv::SSize(260, 100));
    block.setSelectedRange(2, 12);
    block.relayout();
    const STextLayouter& layouter = *block.getLayouter();
    ASSERT_EQ(layouter.m_lines.size(), 4);
    const auto& left = layouter.m_lines[0].m_rect;
    const auto& middle = layouter.m_lines[1].m_rect;
    const auto& right = layouter.m_lines[2].m_rect;
    EXPECT_FLOAT_EQ(left.left, 0.0f);
    EXPECT_NEAR(middle.left, 260.0f - middle.right, 1.0f); // centred to a pixel
    EXPECT_NEAR(right.right, 260.0f, 0.001f);
    // Background and underline of the centred span; the break entry that ends the first line belongs to
    // that span too and adds the same two, empty.
    int visibleFills = 0;
    for (const STextLayouter::FillRect* rect : layouter.m_fill_rects) {
        visibleFills += rect->m_rect.right > rect->m_rect.left ? 1 : 0;
    }
    EXPECT_EQ(visibleFills, 2);
    EXPECT_EQ(layouter.m_selection_rects.size(), 2);
    draw(block, "aligned");
}

} // namespace
