/*
 * Tests the rich text layout with fixed glyph measures. Each test builds an STextBlock from
 * paragraphs and spans, points the block's layouter at a FixedGlyphSource, and calls relayout. It
 * then checks what the layouter produced: per-character entries, line ranges and heights,
 * decoration and selection rectangles, and the glyph requests sent to the source. The Layout
 * helper bundles the block with its glyph source so the source is set before any layout. Each case
 * builds a fresh Layout, so no state carries over from one case to the next.
 */
#include "orvapp/image/SImage.h"
#include "orvapp/richtext/STextBlock.h"
#include "orvapp/richtext/STextLayouter.h"
#include "orvcore/string/SUtf8.h"
#include "tests/support/FixedGlyphSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Orv::STextBlock;
using Orv::STextLayouter;
using Paragraph = STextBlock::Paragraph;
using Span = STextBlock::Span;
using Image = STextBlock::Image;
using Fixed = TestSupport::FixedGlyphSource;
using Lines = std::vector<std::pair<uint32_t, uint32_t>>;

// With the fixed measures at the default 12 pixels: Latin 6, CJK 12 wide; ascender 9, descender -2.
constexpr int Ascender = 9;
// Ascender 9 minus descender -2 gives 11, the height of one line of default 12-pixel text.
constexpr int LineHeight = 11;

// The layouter keeps the address of glyphs, so the block and its glyph source live and die
// together in this one object.
struct Layout {
    STextBlock block;
    Fixed glyphs;

    // Each text becomes its own paragraph holding one span; a size of 0 keeps the span's default
    // size instead of setting it.
    explicit Layout(std::initializer_list<const char*> texts = {}, uint16_t size = 0) {
        // Set before any relayout so every measurement comes from the fixed glyphs.
        block.getLayouter()->setGlyphSource(&glyphs);
        for (const char* text : texts) {
            addSpan(addParagraph(), text, size);
        }
    }
    // Appends an empty paragraph and returns it so nodes can be added to it.
    Paragraph* addParagraph() {
        Paragraph* paragraph = Paragraph::Create();
        block.addParagraph(paragraph);
        return paragraph;
    }
    // Only a non-zero size is applied, so a size of 0 cannot be set through this helper; callers
    // call setSize on the span instead.
    Span* addSpan(Paragraph* paragraph, const char* text, uint16_t size = 0) {
        Span* span = Span::Create(text);
        if (size != 0) {
            span->Size(size);
        }
        paragraph->addNode(span);
        return span;
    }
    // Lays the block out again and returns its layouter for inspection.
    const STextLayouter& run() {
        block.relayout();
        return *block.getLayouter();
    }
    const STextLayouter& layouter() const { return *block.getLayouter(); }
    // Indexes the layouter's character entries, which include break entries and the final end
    // entry.
    const Orv::STextLayoutedChar& at(int i) const { return layouter().m_chars[static_cast<unsigned>(i)]; }
    // Each pair is a line's begin and end entry; judging by the cases, the end is exclusive and
    // the next line begins there.
    Lines lines() const {
        Lines result;
        for (const STextLayouter::LineInfo& line : layouter().m_lines) {
            result.emplace_back(line.m_begin, line.m_end);
        }
        return result;
    }
    // Break and end entries carry glyph code 0; an entry with no glyph shows as '?'.
    std::u32string codes() const {
        std::u32string result;
        for (const Orv::STextLayoutedChar& c : layouter().m_chars) {
            result += c.m_glyph ? c.m_glyph->character : U'?';
        }
        return result;
    }
};

// For "ab" and "c" the entries are a, b, a break, c and the end: the break closes line [0,3) and
// the end entry closes [3,5). An empty block still has one end entry on one line. An empty
// paragraph between two others adds no second break. A character above U+FFFF takes a single
// entry.
TEST(TextLayout, BreakAndEndEntriesFrameTheLines) {
    struct Case {
        const char* what;
        std::vector<const char*> paragraphs;
        std::u32string codes; // glyph codes of the laid-out characters
        Lines lines;
    };
    const Case cases[] = {
        {"two paragraphs", {"ab", "c"}, {U'a', U'b', 0, U'c', 0}, {{0, 3}, {3, 5}}},
        {"empty block", {}, {0}, {{0, 1}}},
        {"leading line feed", {"\nab"}, {U'\n', U'a', U'b', 0}, {{0, 1}, {1, 4}}},
        {"trailing line feed", {"ab\n"}, {U'a', U'b', U'\n', 0}, {{0, 3}, {3, 4}}},
        {"empty paragraph between", {"a", "", "b"}, {U'a', 0, U'b', 0}, {{0, 2}, {2, 4}}},
        {"surrogate pair",
         {"a\xF0\x9F\x98\x80"
          "b"},
         {U'a', U'\U0001F600', U'b', 0},
         {{0, 4}}},
    };
    // A fresh Layout per case keeps entries and lines from one case out of the next.
    for (const Case& c : cases) {
        Layout layout;
        for (const char* text : c.paragraphs) {
            layout.addSpan(layout.addParagraph(), text);
        }
        layout.run();
        EXPECT_EQ(layout.codes(), c.codes) << c.what;
        EXPECT_EQ(layout.lines(), c.lines) << c.what;
    }
}

TEST(TextLayout, TheBreakEntryBelongsToTheNextParagraphsFirstNode) {
    Layout layout({"ab", "c"});
    layout.run();
    Paragraph* second = layout.block.getParagraph(1);
    const STextBlock::Node* c = second->getNode(0);
    EXPECT_EQ(layout.at(2).m_node, c);
    EXPECT_EQ(layout.at(2).offsetInNode(2), -1);
    EXPECT_EQ(layout.at(2).m_line, 0);
    EXPECT_EQ(layout.at(2).m_x, 12); // where the first line ended
    EXPECT_EQ(c->m_first_char, 3);
    EXPECT_EQ(second->m_first_char, 3);
    EXPECT_EQ(layout.at(3).offsetInNode(3), 0);
    EXPECT_EQ(layout.at(4).m_node, c); // the end entry: the last node visited
    // The second line starts one 11-pixel line below the first.
    EXPECT_EQ(layout.at(3).m_y, LineHeight);

    // With no paragraphs, the only entry is the end entry, and it has no node.
    Layout empty;
    empty.run();
    EXPECT_EQ(empty.at(0).m_node, nullptr);
    EXPECT_EQ(empty.at(0).offsetInNode(0), -1);
}

// A line that measured no glyph is 0 tall unless a minimum font size raises it. The block's height
// is the sum of its lines, e.g. 20 + 11 = 31.
TEST(TextLayout, LineHeightsOfEmptyLinesAndTheMinimumFontSize) {
    struct Case {
        const char* what;
        std::vector<const char*> paragraphs;
        uint16_t minimum;
        std::vector<float> heights;
        int bound;
    };
    const Case cases[] = {
        {"empty block", {}, 0, {0.0f}, 0},
        {"empty block, minimum 20", {}, 20, {20.0f}, 20},      // 16 - (-4)
        {"leading line feed", {"\nab"}, 0, {0.0f, 11.0f}, 11}, // the first line measured nothing
        {"leading line feed, minimum 20", {"\nab"}, 20, {20.0f, 11.0f}, 31},
        {"trailing line feed", {"ab\n"}, 0, {11.0f, 11.0f}, 22}, // the last line as tall as its font
        {"minimum below the text", {"ab"}, 5, {11.0f}, 11},
    };
    for (const Case& c : cases) {
        Layout layout;
        for (const char* text : c.paragraphs) {
            layout.addSpan(layout.addParagraph(), text);
        }
        // The minimum only lifts lines shorter than it; a minimum of 5 leaves the 11-pixel text
        // line alone.
        layout.block.setMinimumFontSize(c.minimum);
        const STextLayouter& result = layout.run();
        // Asserted so that the indexing below stays within the lines.
        ASSERT_EQ(result.m_lines.size(), static_cast<int>(c.heights.size())) << c.what;
        for (size_t i = 0; i < c.heights.size(); ++i) {
            EXPECT_FLOAT_EQ(result.m_lines[static_cast<unsigned>(i)].m_height, c.heights[i]) << c.what << " line " << i;
        }
        EXPECT_EQ(layout.block.getBound().height, c.bound) << c.what;
    }
}

// At 20 pixels a Latin letter is 10 wide and a CJK character 20. At width 35, "ab" fills 20 and
// the first CJK character would reach 40, so it breaks at 2. That character stands alone, because
// the next would reach 40. Then the second CJK character plus c fill 30 and d would reach 40,
// giving {2,3}, {3,5} and {5,7}.
TEST(TextLayout, WrappingBreaksBeforeTheFirstCharacterThatPassesTheWidth) {
    // 20 pixels: Latin 10, CJK 20 wide.
    struct Case {
        const char* text;
        int width;
        Lines lines;
    };
    const Case cases[] = {
        {"aaaa", 40, {{0, 5}}},
        {"aaaa", 30, {{0, 3}, {3, 5}}}, // reaching the width exactly stays on the line
        {"aaaa", 29, {{0, 2}, {2, 5}}},
        {"aaaa", 5, {{0, 1}, {1, 2}, {2, 3}, {3, 5}}}, // wider than the box: one line each, none empty
        {"ab\xE4\xB8\xAD\xE6\x96\x87"
         "cd",
         40,
         {{0, 3}, {3, 7}}},
        {"ab\xE4\xB8\xAD\xE6\x96\x87"
         "cd",
         35,
         {{0, 2}, {2, 3}, {3, 5}, {5, 7}}},
        {"a b c", 25, {{0, 2}, {2, 4}, {4, 6}}}, // spaces are characters like any other
        {"aaa\nb", 30, {{0, 4}, {4, 6}}},        // a line feed never wraps
        {"\taaa", 30, {{0, 1}, {1, 5}}},         // the tab moves the pen to 80: the next character wraps
    };
    for (const Case& c : cases) {
        Layout layout({c.text}, 20);
        // setAutoWarp turns wrapping on; the width it wraps at comes from setSize.
        layout.block.setAutoWarp(true);
        layout.block.setSize(Orv::SSize(c.width, 100));
        layout.run();
        EXPECT_EQ(layout.lines(), c.lines) << c.text << " in " << c.width;
        // Lines follow each other without gaps.
        const auto& lines = layout.layouter().m_lines;
        // Each line's top must equal the previous line's top plus its height.
        for (int i = 1; i < lines.size(); ++i) {
            EXPECT_FLOAT_EQ(lines[static_cast<unsigned>(i)].m_rect.top,
                            lines[static_cast<unsigned>(i - 1)].m_rect.top +
                                lines[static_cast<unsigned>(i - 1)].m_height)
                << c.text << " line " << i;
        }
    }
}

// At width 10 each 'a' sits alone, and the break entry joins the third 'a' on {2,4}. The first CJK
// character, 20 wide, stays on its own line rather than leaving an empty one, and the second CJK
// character wraps.
TEST(TextLayout, TheFirstCharacterOfAParagraphIsNeverMovedByWrapping) {
    Layout layout({"aaa", "\xE4\xB8\xAD\xE4\xB8\xAD"}, 20);
    layout.block.setAutoWarp(true);
    layout.block.setSize(Orv::SSize(10, 100));
    layout.run();
    // a | a | a, break | CJK (wider than the box, kept at the paragraph's start) | CJK, end
    EXPECT_EQ(layout.lines(), (Lines{{0, 1}, {1, 2}, {2, 4}, {4, 5}, {5, 7}}));
    // The paragraph's first character starts at the left edge even though it overflows the box.
    EXPECT_EQ(layout.at(4).m_x, 0);
}

TEST(TextLayout, TabsMoveToTheNextStopOfFourTimesThePixelSize) {
    Layout layout({"\ta\t\tb"});
    layout.run();
    EXPECT_EQ(layout.at(0).m_x, 0);
    EXPECT_EQ(layout.at(1).m_x, 48); // 12-pixel style: stops every 48
    // The tab starting at 54 reaches the next stop at 96.
    EXPECT_EQ(layout.at(2).m_x, 54);
    // A tab already on a stop at 96 still moves on to the following stop at 144.
    EXPECT_EQ(layout.at(3).m_x, 96);
    EXPECT_EQ(layout.at(4).m_x, 144);
    // A tab's width reaches to its stop: a selection over the first tab covers 0..48.
    layout.block.setSelectedRange(0, 1);
    layout.run();
    ASSERT_EQ(layout.layouter().m_selection_rects.size(), 1);
    EXPECT_FLOAT_EQ(layout.layouter().m_selection_rects[0]->m_rect.left, 0.0f);
    EXPECT_FLOAT_EQ(layout.layouter().m_selection_rects[0]->m_rect.right, 48.0f);

    // A pixel size of 0 still has stops (every 4 pixels) instead of dividing by zero.
    Layout zero;
    // setSize(0) is called on the span directly, because addSpan treats a size of 0 as keep the
    // default.
    Span* span = zero.addSpan(zero.addParagraph(), "\t\tx\t");
    span->setSize(0);
    zero.run();
    EXPECT_EQ(zero.at(1).m_x, 4);
    EXPECT_EQ(zero.at(2).m_x, 8);
    // x at pixel size 0 advances nothing, so the third tab also starts at 8 and stays there.
    EXPECT_EQ(zero.at(3).m_x, 8);
}

// Ten 'a's are 100 wide. Centring in 200 gives (200 - 100) / 2 = 50. With 30 of them, 300 wide in
// 200, centring gives -50, unless the limits hold the line at 0.
TEST(TextLayout, LinesAreAlignedWithinTheBox) {
    struct Case {
        const char* what;
        int characters; // 10 pixels each
        int width;
        Orv::ETextAlign align;
        bool limits;
        int x; // of the first character
    };
    const Case cases[] = {
        {"left", 10, 200, Orv::ETextAlign::Left, true, 0},
        {"centre", 10, 200, Orv::ETextAlign::Center, true, 50},
        {"centre, odd box", 10, 201, Orv::ETextAlign::Center, true, 50}, // 100 - 50
        {"right", 10, 200, Orv::ETextAlign::Right, true, 100},
        {"centre, too wide, limits", 30, 200, Orv::ETextAlign::Center, true, 0},
        {"centre, too wide, no limits", 30, 200, Orv::ETextAlign::Center, false, -50},
        {"right, too wide", 30, 200, Orv::ETextAlign::Right, true, 0},
    };
    for (const Case& c : cases) {
        // Text of the given number of 'a's at 20 pixels, 10 each.
        Layout layout({std::string(static_cast<size_t>(c.characters), 'a').c_str()}, 20);
        // Align and CenterAlignedLimits return the paragraph, so they chain.
        layout.block.getParagraph(0)->Align(c.align).CenterAlignedLimits(c.limits);
        layout.block.setSize(Orv::SSize(c.width, 100));
        const STextLayouter& result = layout.run();
        EXPECT_EQ(layout.at(0).m_x, c.x) << c.what;
        EXPECT_FLOAT_EQ(result.m_lines[0].m_rect.left, static_cast<float>(c.x)) << c.what;
        EXPECT_FLOAT_EQ(result.m_lines[0].m_rect.right, static_cast<float>(c.x + 10 * c.characters)) << c.what;
    }
}

// 5000 letters of 10 pixels reach 50000, past the signed 16-bit range. Every x and the block width
// must still be exact.
TEST(TextLayout, PositionsStayRightPast32767Pixels) {
    Layout layout({std::string(5000, 'a').c_str()}, 20);
    layout.run();
    EXPECT_EQ(layout.at(4999).m_x, 49990);
    EXPECT_EQ(layout.at(5000).m_x, 50000); // the end entry
    EXPECT_EQ(layout.block.getBound().width, 50000);
}

// Every entry except the line feed shows the mask glyph, including the tab; the end entry keeps
// code 0.
TEST(TextLayout, AMaskCharacterReplacesAllButLineFeeds) {
    Layout layout({"ab\tc\nd"});
    layout.block.setMaskChar(u'*');
    layout.run();
    EXPECT_EQ(layout.codes(), (std::u32string{U'*', U'*', U'*', U'*', U'\n', U'*', 0}));
    // Three 6-pixel mask glyphs before it put 'c' at 18.
    EXPECT_EQ(layout.at(3).m_x, 18); // the masked tab advances like the mask character
}

TEST(TextLayout, DecorationRectanglesRunPerNodeAndLine) {
    Layout layout;
    Paragraph* paragraph = layout.addParagraph();
    const Orv::SColor yellow = Orv::SColor::Yellow;
    layout.addSpan(paragraph, "aa")->setBackgroundColor(yellow);
    layout.addSpan(paragraph, "bb")->setBackgroundColor(yellow);
    Span* under = layout.addSpan(paragraph, "cc");
    under->setUnderline(true);
    under->setColor(Orv::SColor::Red);
    layout.addSpan(paragraph, "dd")->setHRef("https://example.org");
    const STextLayouter& result = layout.run();

    // Two adjacent spans with the same background: two rectangles.
    ASSERT_EQ(result.m_fill_rects.size(), 3);
    EXPECT_EQ(result.m_fill_rects[0]->m_rect, Orv::SRectF(0.0f, 0.0f, 12.0f, 11.0f));
    EXPECT_EQ(result.m_fill_rects[1]->m_rect, Orv::SRectF(12.0f, 0.0f, 24.0f, 11.0f));
    // The underline: below the baseline by the font's underline position, at least 0.9 pixels thick.
    EXPECT_EQ(result.m_fill_rects[2]->m_color, Orv::SColor::Red);
    const Orv::SRectF underline = result.m_fill_rects[2]->m_rect;
    EXPECT_EQ(underline.left, 24.0f);
    EXPECT_EQ(underline.right, 36.0f);
    EXPECT_EQ(underline.top, 11.0f);
    // The underline runs from the baseline at 11 to 11.9, the 0.9-pixel minimum thickness.
    EXPECT_NEAR(underline.bottom, 11.9f, 1e-5f);
    ASSERT_EQ(result.m_hit_rects.size(), 1);
    EXPECT_EQ(result.m_hit_rects[0]->m_span, paragraph->getNode(3));
    EXPECT_EQ(result.m_hit_rects[0]->m_rect, Orv::SRectF(36.0f, 0.0f, 48.0f, 11.0f));

    // A background that wraps over three lines gives one rectangle per line.
    Layout wrapped({"aaaaaaaa"}, 20);
    static_cast<Span*>(wrapped.block.getParagraph(0)->getNode(0))->setBackgroundColor(yellow);
    wrapped.block.setAutoWarp(true);
    wrapped.block.setSize(Orv::SSize(30, 100));
    EXPECT_EQ(wrapped.run().m_fill_rects.size(), 3);

    // So does a selection over parts of three lines.
    wrapped.block.setSelectedRange(2, 7);
    const STextLayouter& selected = wrapped.run();
    ASSERT_EQ(selected.m_selection_rects.size(), 3);
    EXPECT_EQ(selected.m_selection_rects[0]->m_rect, Orv::SRectF(20.0f, 0.0f, 30.0f, 20.0f));
    EXPECT_EQ(selected.m_selection_rects[1]->m_rect, Orv::SRectF(0.0f, 20.0f, 30.0f, 40.0f));
    EXPECT_EQ(selected.m_selection_rects[2]->m_rect, Orv::SRectF(0.0f, 40.0f, 10.0f, 60.0f));
    EXPECT_EQ(selected.m_selection_rects[0]->m_color, wrapped.block.getSelectedColor());
}

// Spacing 2 doubles where the next line starts (bottom 22) while the line's own measured height
// stays 11.
TEST(TextLayout, LineSpacingStretchesTheLineItIsOn) {
    Layout layout({"a\nb"});
    static_cast<Span*>(layout.block.getParagraph(0)->getNode(0))->setLineSpacing(2.0f);
    const STextLayouter& result = layout.run();
    ASSERT_EQ(result.m_lines.size(), 2);
    EXPECT_FLOAT_EQ(result.m_lines[0].m_rect.bottom, 22.0f);
    EXPECT_FLOAT_EQ(result.m_lines[0].m_height, 11.0f);
    EXPECT_EQ(layout.at(2).m_y, 22); // b's top
}

// With a spacing of 1e30 the pen passes its limit after the first line. Layout stops there, and
// the height is held at the largest int32 instead of overflowing.
TEST(TextLayout, AHugeLineSpacingStopsTheTextInsteadOfOverflowing) {
    Layout layout({"a\nb\nc"});
    static_cast<Span*>(layout.block.getParagraph(0)->getNode(0))->setLineSpacing(1e30f);
    layout.run();
    // a and its line feed; b and c lie past the pen's limit; the end entry is always there.
    EXPECT_EQ(layout.codes(), (std::u32string{U'a', U'\n', 0}));
    EXPECT_EQ(layout.block.getBound().height, std::numeric_limits<int32_t>::max());
}

// Expected styles list the pixel size, strength, font index and italic. Bold gives strength 64 and
// italic gives 8. The empty name gets font 255, and so does "fixed" in lower case. Scaling rounds
// to the nearest pixel: 13 × 1.25 = 16.25 gives 16. 60000 × 2 is held at 65535, and a NaN scale
// gives 0.
TEST(TextLayout, GlyphStylesFromSpanStyles) {
    Fixed fonts;
    struct Case {
        const char* what;
        uint16_t size;
        float scale;
        Orv::ETextWeight weight;
        const char* font;
        bool italic;
        Orv::SGlyphStyle expected;
    };
    const Case cases[] = {
        {"plain", 12, 1.0f, Orv::ETextWeight::Normal, "", false, {12, 0, 255, 0}},
        {"bold", 12, 1.0f, Orv::ETextWeight::Bold, "Fixed", false, {12, 64, 0, 0}},
        {"lighter", 12, 1.0f, Orv::ETextWeight::Lighter, "Second", false, {12, static_cast<int8_t>(192 - 256), 1, 0}},
        {"unknown weight", 12, 1.0f, static_cast<Orv::ETextWeight>(7), "fixed", true, {12, 0, 255, 8}},
        {"scaled", 12, 1.5f, Orv::ETextWeight::Normal, "", false, {18, 0, 255, 0}},
        {"scaled, rounded", 13, 1.25f, Orv::ETextWeight::Normal, "", false, {16, 0, 255, 0}},
        {"scaled to nothing", 12, 0.01f, Orv::ETextWeight::Normal, "", false, {0, 0, 255, 0}},
        {"scaled past 16 bits", 60000, 2.0f, Orv::ETextWeight::Normal, "", false, {65535, 0, 255, 0}},
        {"NaN scale", 12, std::numeric_limits<float>::quiet_NaN(), Orv::ETextWeight::Normal, "", false, {0, 0, 255, 0}},
    };
    for (const Case& c : cases) {
        STextBlock::TextStyle style;
        style.m_size = c.size;
        style.m_weight = c.weight;
        style.m_font = c.font;
        style.m_italic = c.italic ? 1 : 0;
        // Called statically with no layout; fonts supplies the name lookup that gives "Fixed" 0
        // and "Second" 1.
        const Orv::SGlyphStyle made = STextLayouter::LayoutEngine::makeGlyphStyle(style, c.scale, &fonts);
        EXPECT_EQ(made.key(), c.expected.key()) << c.what;
        // italic is compared on its own, next to the key.
        EXPECT_EQ(made.italic, c.expected.italic) << c.what;
    }
    // Lighter's strength read as an unsigned byte is 192, the same bits as the -64 stored in the
    // signed expectation above.
    EXPECT_EQ(static_cast<uint8_t>(STextLayouter::LayoutEngine::makeGlyphStyle(
                                       [] {
                                           STextBlock::TextStyle s;
                                           s.m_weight = Orv::ETextWeight::Lighter;
                                           return s;
                                       }(),
                                       1.0f, &fonts)
                                       .strength),
              192);
}

// A 10 × 20 image after 'x' (6 wide) sits at 6 plus a bearing of 1. It lifts the line's ascender
// to 20, so the line is 20 + 2 = 22 tall. The null image gets no entry, which leaves four entries.
TEST(TextLayout, ImagesTakeTheirScaledRoomAndRaiseTheLine) {
    Orv::SImage picture;
    picture.resize(10, 20);
    Layout layout;
    Paragraph* paragraph = layout.addParagraph();
    layout.addSpan(paragraph, "x");
    paragraph->addNode(Image::Create(&picture));
    paragraph->addNode(Image::Create(nullptr)); // shows nothing, takes no room
    layout.addSpan(paragraph, "y");
    const STextLayouter& result = layout.run();
    ASSERT_EQ(result.m_chars.size(), 4); // x, image, y, end
    EXPECT_EQ(layout.at(1).m_node, paragraph->getNode(1));
    EXPECT_EQ(layout.at(1).m_x, 7);                   // pen 6 + bearing 1
    EXPECT_EQ(layout.at(1).m_y, 0);                   // 20 tall on a line whose ascender is now 20
    EXPECT_EQ(layout.at(2).m_x, 18);                  // 6 + 10 + 2
    EXPECT_EQ(layout.at(2).m_y, 20 - Ascender);       // glyph top below the raised baseline
    // The image's entry carries a space glyph, so it separates words in selection.
    EXPECT_EQ(layout.at(1).m_glyph->character, U' '); // a word separator for selection
    EXPECT_FLOAT_EQ(result.m_lines[0].m_height, 22.0f);
}

// Each image is 10 wide plus bearings, and two do not fit in 15, so each image gets its own line.
// Every line is 22 tall, and the tops fall at 0, 22 and 44.
TEST(TextLayout, LinesOfImagesOnlyTakeTheDefaultFontsMetricsWhenTheyBreak) {
    Orv::SImage picture;
    picture.resize(10, 20);
    Layout layout;
    Paragraph* paragraph = layout.addParagraph();
    for (int i = 0; i < 3; ++i) {
        paragraph->addNode(Image::Create(&picture));
    }
    layout.block.setAutoWarp(true);
    layout.block.setSize(Orv::SSize(15, 100));
    const STextLayouter& result = layout.run();
    ASSERT_EQ(result.m_lines.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const auto& line = result.m_lines[static_cast<unsigned>(i)];
        EXPECT_FLOAT_EQ(line.m_rect.top, 22.0f * static_cast<float>(i)) << i;
        EXPECT_FLOAT_EQ(line.m_height, 22.0f) << i; // 20 of image above, the default font's 2 below
    }
}

// With no glyphs from the source, every character is dropped; only a glyphless end entry on one
// line is left.
TEST(TextLayout, WithoutFontsOnlyTheEndEntryRemains) {
    Layout layout({"ab", "c"});
    layout.glyphs.noGlyphs = true;
    const STextLayouter& result = layout.run();
    ASSERT_EQ(result.m_chars.size(), 1);
    EXPECT_FALSE(layout.at(0).m_glyph);
    EXPECT_EQ(result.m_lines.size(), 1);
}

// The span's bold and italic reach the requests as strength 64 and italic 8, the same values
// makeGlyphStyle gives above.
TEST(TextLayout, LayoutAsksForCodePointsInTheSpansStyle) {
    Layout layout;
    Span* span = layout.addSpan(layout.addParagraph(), "\xE4\xB8\xAD\xF0\x9F\x8E\xB5");
    span->setWeight(Orv::ETextWeight::Bold);
    span->setItalic(true);
    layout.glyphs.recordRequests = true;
    layout.run();
    // The empty glyph in the default style, then both characters, the one beyond U+FFFF as one code point.
    ASSERT_EQ(layout.glyphs.requests.size(), 3u);
    EXPECT_EQ(layout.glyphs.requests[0].character, U'\0');
    EXPECT_EQ(layout.glyphs.requests[1].character, U'\u4E2D');
    EXPECT_EQ(layout.glyphs.requests[2].character, U'\U0001F3B5');
    EXPECT_EQ(layout.glyphs.requests[2].style.strength, 64);
    EXPECT_EQ(layout.glyphs.requests[2].style.italic, 8);
}

// A long text asks the fonts once per distinct character and style, and its characters share the glyph.
TEST(TextLayout, GlyphsAreAskedForOncePerCharacterAndStyle) {
    // Entries: a0 b1 a2 b3, the CJK characters 4 and 5, then b6 a7 at 20 pixels. Repeats in the
    // same style are not requested again.
    Layout layout;
    Paragraph* paragraph = layout.addParagraph();
    layout.addSpan(paragraph, "abab\xE4\xB8\xAD\xE4\xB8\xAD");
    layout.addSpan(paragraph, "ba", 20);
    layout.glyphs.recordRequests = true;
    layout.run();
    std::u32string asked;
    for (const Fixed::Request& request : layout.glyphs.requests) {
        asked += request.character;
    }
    EXPECT_EQ(asked, std::u32string({0, U'a', U'b', U'\u4E2D', U'b', U'a'}));
    EXPECT_EQ(layout.glyphs.requests[4].style.pixelSize, 20);
    EXPECT_EQ(layout.at(0).m_glyph, layout.at(2).m_glyph);
    EXPECT_EQ(layout.at(4).m_glyph, layout.at(5).m_glyph);
    // The same letter at a different pixel size is a different glyph.
    EXPECT_NE(layout.at(1).m_glyph, layout.at(6).m_glyph); // "b" at 12 and at 20 pixels
    EXPECT_EQ(layout.at(6).m_glyph->pixelSize(), 20);

    // Hundreds of distinct characters, each twice: every one keeps its own glyph.
    Layout many;
    std::string text;
    std::u32string expected;
    for (int round = 0; round < 2; ++round) {
        for (char32_t code = 0x4E00; code < 0x4E00 + 300; ++code) {
            char bytes[4] = {};
            // Encode writes the code point's bytes and returns how many, so exactly that many are
            // appended.
            const uint8_t size = Orv::SUtf8::Encode(code, bytes);
            text.append(bytes, size);
            expected += code;
        }
    }
    many.addSpan(many.addParagraph(), text.c_str());
    many.glyphs.recordRequests = true;
    many.run();
    // 300 distinct characters plus the empty glyph: the second round asks for nothing, so every
    // glyph stays cached.
    EXPECT_EQ(many.glyphs.requests.size(), 301u);
    EXPECT_EQ(many.codes(), expected + char32_t{0});
}

// The glyph source may keep nothing: the layout holds the glyphs its characters point to until it lays out
// again or is cleared.
TEST(TextLayout, TheLayoutHoldsItsGlyphs) {
    // Keeps only weak pointers to each glyph it makes, so alive() counts the glyphs still held by
    // someone else, here the layout.
    struct Watching : Fixed {
        std::vector<std::weak_ptr<Orv::SGlyphData>> made;
        Orv::STextGlyphRef getGlyph(char32_t character, const Orv::SGlyphStyle& style) override {
            Orv::STextGlyphRef glyph = Fixed::getGlyph(character, style);
            made.push_back(glyph);
            return glyph;
        }
        size_t alive() const {
            return static_cast<size_t>(
                std::count_if(made.begin(), made.end(), [](const auto& glyph) { return !glyph.expired(); }));
        }
    };
    Watching glyphs;
    STextBlock block;
    block.getLayouter()->setGlyphSource(&glyphs);
    Paragraph* paragraph = Paragraph::Create();
    block.addParagraph(paragraph);
    Span* span = Span::Create("abca");
    paragraph->addNode(span);
    block.relayout();
    // "abca" asks for 'a' once, so with the empty glyph four are made.
    EXPECT_EQ(glyphs.made.size(), 4u); // the empty glyph, a, b, c
    EXPECT_EQ(glyphs.alive(), 4u);
    EXPECT_EQ(block.getLayouter()->m_chars[3].m_glyph->character, U'a');

    // Relayout drops the previous glyphs: only the new empty glyph and 'x' stay alive.
    span->setText("x");
    block.relayout();
    EXPECT_EQ(glyphs.alive(), 2u); // the new layout's empty glyph and x
    EXPECT_EQ(block.getLayouter()->m_chars[0].m_glyph->character, U'x');

    // Clearing the layouter releases every glyph it held.
    block.getLayouter()->clear();
    EXPECT_EQ(glyphs.alive(), 0u);
}

} // namespace
