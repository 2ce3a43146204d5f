// The label: its text block follows the text and the style at every measure and arrange; overflowing
// text is shortened with ".." at the end or in the centre, character by character; the text is placed by
// padding and vertical alignment and drawn with its colours and shadow. Glyph measures are fixed (Latin
// 6 and CJK 12 pixels wide at the default 12 pixels, lines 11 high), so no font is needed.

#include "tests/orvgui/ControlsTestSupport.h"
#include "tests/orvgui/RecordingGraphics.h"
#include "tests/support/FixedGlyphSource.h"

#include "orvapp/richtext/STextLayouter.h"
#include "orvapp/text/SFontCollection.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/widget/SLabel.h"

#include <string>

using namespace Orv;
using ControlsTest::RecordingGraphics;

namespace {

// TestLabel adds no behaviour of its own; it exposes SLabel's protected span, offset and paint
// hook so the tests can read what the label hands to its text block and call the paint step
// directly.
class TestLabel : public SLabel {
public:
    // Reaches the layouter through span, paragraph and block, so it only works once the label is
    // constructed and its span exists; after the swap every measure uses the fixed glyph widths
    // instead of a real font.
    void useGlyphs(STextGlyphSource* source) {
        getSpan()->getParagraph()->getBlock()->getLayouter()->setGlyphSource(source);
    }
    // The span's text is what shortening rewrites, while getText keeps the text as it was set; the
    // overflow tests compare the two.
    std::string shown() const { return getSpan()->getText().data(); }
    STextBlock::Span* span() const { return getSpan(); }
    STextBlock* block() const { return getSpan()->getParagraph()->getBlock(); }
    // The point where paint puts the block: the padding's left and top plus whatever the vertical
    // alignment adds.
    SVec2 offset() { return getOffset(); }
    void paint(SGraphics* graphics) { onPaint(graphics); }
};

class Label : public ControlsTest::Fixture {
protected:
    // The setup callback edits the style inside the construct arguments, so the style is already
    // in place when the label is constructed. The cast takes the style made by MakeConstructArgs
    // to be an SLabel_Style.
    template <typename Setup> TestLabel* label(const char* text, Setup setup) {
        SLabel::ConstructArgs args = SLabel::MakeConstructArgs();
        args.Text(U8String(text));
        setup(*static_cast<SLabel_Style*>(args.style.get()));
        TestLabel* made = make<TestLabel>(args);
        // The fixed glyph source is installed only after construction, because the span it is
        // reached through is made by construct.
        made->useGlyphs(&glyphs);
        return made;
    }
    TestLabel* label(const char* text) {
        return label(text, [](SLabel_Style&) {});
    }

    // One fixed source shared by every label the test makes; each label keeps a pointer to it.
    TestSupport::FixedGlyphSource glyphs;
};

TEST_F(Label, ALabelWithoutArgumentsShowsLabelInTheTextColourAtTheDefaultSize) {
    SLabel::ConstructArgs args = SLabel::MakeConstructArgs();
    TestLabel* made = make<TestLabel>(args);
    made->useGlyphs(&glyphs);
    EXPECT_EQ(made->getText(), U8String("Label"));
    EXPECT_EQ(made->getStyle()->getFontSize(), SFontCollection::GetDefautFontSize());
    EXPECT_TRUE(SColorChart::IsReference(made->getStyle()->getColor()));
    // At the default 12 pixels, "Label" is five Latin glyphs of 6 each, 30 wide, on one line of
    // 11.
    layout(made, SVec2(100, 20));
    EXPECT_EQ(made->shown(), "Label");
    EXPECT_EQ(made->span()->getColor(), SColorChart::DeRef(GuiTest::Chart().m_Text).toColor());
    EXPECT_EQ(made->span()->getSize(), SFontCollection::GetDefautFontSize());
    // Measured from its text, although it has no children: five Latin glyphs of 6, one line of 11.
    EXPECT_EQ(made->getDesiredSize(), SVec2(30, 11));
}

TEST_F(Label, OverflowingTextIsShortenedByCharacters) {
    constexpr auto Clip = ETextOverflow::Clip;
    constexpr auto End = ETextOverflow::Ellipsis;
    constexpr auto Middle = ETextOverflow::CenterEllipsis;
    struct Case {
        const char* what;
        const char* text;
        ETextOverflow overflow;
        float width;
        const char* shown;
    };
    // Worked numbers at 6 units per Latin glyph and 12 per CJK glyph: ".." costs 12, so at width
    // 40 the end mode keeps four letters (24 + 12 = 36 ≤ 40), and a fifth would make 42. Ten
    // letters are exactly 60 wide. For "a你..", 6 + 12 + 12 = 30 fits exactly in the width of 30.
    // In the too-narrow cases the marker is shown even though it is wider than the box.
    const Case cases[] = {
        {"clip never shortens", "abcdefghij", Clip, 40, "abcdefghij"},
        {"ellipsis keeps as many leading characters as fit", "abcdefghij", End, 40, "abcd.."},
        {"centre ellipsis removes middle characters, then marks the gap", "abcdefghij", Middle, 40, "abc..ij"},
        {"a text that fits exactly is kept", "abcdefghij", End, 60, "abcdefghij"},
        {"a text that fits is kept in the centre mode too", "abcdefghij", Middle, 61, "abcdefghij"},
        {"too narrow even for '..': ellipsis ends with '..'", "abcdefghij", End, 5, ".."},
        {"too narrow: the centre mode ends with a single '.'", "abcdefghij", Middle, 5, "."},
        {"a one-character text that does not fit", "W", End, 3, ".."},
        {"wide characters, end", "你好世界", End, 30, "你.."},
        {"wide characters, centre", "你好世界", Middle, 30, "你.."},
        {"mixed widths are cut between characters", "a你b好c", End, 30, "a你.."},
        {"mixed widths, centre", "a你b好c世", Middle, 40, "a你..世"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The style lambda captures the case by reference, which is fine here because it runs
        // inside label() before the loop moves on.
        TestLabel* made = label(c.text, [&](SLabel_Style& style) { style.TextOverflow(c.overflow, true); });
        layout(made, SVec2(c.width, 20));
        EXPECT_EQ(made->shown(), c.shown);
        EXPECT_EQ(made->getText(), U8String(c.text)) << "the text as set is never shortened";
        // The case's label is detached before the next case makes its own.
        made->removeFromParent();
    }
}

// Each arrange measures the whole text again, so a wider box brings characters back. At width 52
// there are 40 units left after the 12 of "..", which is room for six letters.
TEST_F(Label, ShorteningStartsAgainFromTheWholeTextAtEveryArrange) {
    TestLabel* made =
        label("abcdefghij", [](SLabel_Style& style) { style.TextOverflow(ETextOverflow::Ellipsis, true); });
    layout(made, SVec2(40, 20));
    ASSERT_EQ(made->shown(), "abcd..");
    layout(made, SVec2(52, 20));
    EXPECT_EQ(made->shown(), "abcdef..");
    layout(made, SVec2(200, 20));
    EXPECT_EQ(made->shown(), "abcdefghij");

    made->setText(U8String("xyz"));
    layout(made, SVec2(200, 20));
    EXPECT_EQ(made->shown(), "xyz");
    // "xyz" is three Latin glyphs: 18 by 11.
    EXPECT_EQ(made->getDesiredSize(), SVec2(18, 11));
}

TEST_F(Label, AWrappingLabelWrapsInsteadOfShortening) {
    TestLabel* made = label("ab cd ef gh ij", [](SLabel_Style& style) {
        style.TextOverflow(ETextOverflow::Ellipsis, true).AutoWarp(true, true);
    });
    layout(made, SVec2(40, 20));
    EXPECT_EQ(made->shown(), "ab cd ef gh ij");
    EXPECT_GT(made->getDesiredSize().y, 11.0f) << "measured again at its width, over several lines";
}

// The label is laid out at width 10 first and then at 100; the block reads the new scale of 2 only
// on the second pass.
TEST_F(Label, LayoutUnitsAreScaledToPixelsForTheBlock) {
    TestLabel* made = label("abcdef", [](SLabel_Style& style) { style.TextOverflow(ETextOverflow::Ellipsis, true); });
    made->setLayoutScale(2.0f);
    layout(made, SVec2(10, 20));
    // Laid out once at the scale of the previous pass (1), then at 2: the glyphs are twice as many pixels,
    // the measured size in layout units stays.
    layout(made, SVec2(100, 20));
    EXPECT_EQ(made->block()->getDpi(), 2.0f);
    // The box of 100 by 20 units becomes 200 by 40 pixels at a scale of 2.
    EXPECT_EQ(made->block()->getSize(), SSize(200, 40));
    // 24-pixel glyphs: 12 wide, lines of 19 + 4 pixels.
    EXPECT_EQ(made->getDesiredSize(), SVec2(36, 11.5f));
    layout(made, SVec2(20, 20));
    // At width 20, ".." takes 12 units and leaves 8, which is room for exactly one 6-unit letter.
    EXPECT_EQ(made->shown(), "a..") << "the overflow test compares layout units";
}

TEST_F(Label, TheStyleReachesTheBlock) {
    TestLabel* made = label("abc", [](SLabel_Style& style) {
        style.FontSize(20, true)
            .Color(SColorF(1, 0, 0, 1), true)
            .Shadow(SColorF(0, 0, 1, 1), true)
            .ShadowOffset(SVec2(2, 3), true)
            .TextHAlign(ETextHAlign::Right, true);
    });
    layout(made, SVec2(100, 40));
    EXPECT_EQ(made->span()->getSize(), 20);
    EXPECT_EQ(made->span()->getColor(), SColor(255, 0, 0, 255));
    EXPECT_EQ(made->span()->getShadowColor(), SColor(0, 0, 255, 255));
    EXPECT_EQ(made->span()->getShadowOffset(), SVec3(2, 3, 0));
    EXPECT_EQ(made->block()->getParagraph(0)->getAlign(), ETextAlign::Right);
    EXPECT_EQ(made->getDesiredSize().y, 16.0f + 4.0f) << "ascender 16, descender 4 at 20 pixels";

    made->getStyle()->setTextHAlign(ETextHAlign::Center);
    layout(made, SVec2(100, 40));
    EXPECT_EQ(made->block()->getParagraph(0)->getAlign(), ETextAlign::Center);
}

// In a box 40 high with a line of 11, centring adds 40/2 − 11/2 = 14.5 and the bottom alignment
// adds 40 − 11 = 29. Both values sit on top of the padding's top of 2, which is not taken from the
// arranged height.
TEST_F(Label, TheTextIsPlacedByPaddingAndVerticalAlignment) {
    struct Case {
        const char* what;
        ETextVAlign align;
        float height;      // arranged
        float styleHeight; // explicit, or not set
        SVec2 offset;
    };
    const float NotSet = SWidget_Style::SizeNotSet;
    const Case cases[] = {
        {"top", ETextVAlign::Top, 40, NotSet, SVec2(3, 2)},
        {"centre of a taller box", ETextVAlign::Center, 40, NotSet, SVec2(3, 2 + 20 - 5.5f)},
        {"bottom of a taller box", ETextVAlign::Bottom, 40, NotSet, SVec2(3, 2 + 29)},
        {"a text taller than the box starts at the top", ETextVAlign::Bottom, 5, NotSet, SVec2(3, 2)},
        {"an explicit height is the desired height: nothing to centre", ETextVAlign::Center, 40, 40, SVec2(3, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestLabel* made = label("abc", [&](SLabel_Style& style) {
            // A height of SizeNotSet leaves the desired height to be measured from the text.
            style.Padding(SRectF(3, 2, 0, 0), true).Height(c.styleHeight, true);
            style.TextVAlign(c.align, true);
        });
        layout(made, SVec2(50, c.height));
        EXPECT_EQ(made->offset(), c.offset);
        made->removeFromParent();
    }
}

TEST_F(Label, PaintDrawsTheBlockAtItsOffsetWithTheCurrentColours) {
    TestLabel* made = label("abc", [](SLabel_Style& style) {
        style.Padding(SRectF(4, 0, 0, 0), true);
        style.TextVAlign(ETextVAlign::Bottom, true);
    });
    // With the bottom alignment, the block lands at y = 31 − 11 = 20, and the padding's left puts
    // it at x = 4.
    layout(made, SVec2(50, 31));
    // A colour change shows at the next paint, without a new layout.
    made->getStyle()->Color(SColorF(0, 1, 0, 1), true).Shadow(SColorF(1, 0, 0, 0.5f), true);
    RecordingGraphics graphics;
    made->paint(&graphics);
    // Paint issues exactly one call, drawing the whole block at once.
    ASSERT_EQ(graphics.drawn.size(), 1u);
    EXPECT_EQ(graphics.drawn[0].op, "drawTextBlock");
    EXPECT_EQ(graphics.drawn[0].block, made->block());
    EXPECT_EQ(graphics.drawn[0].position, SVec3(4, 20, 0));
    EXPECT_TRUE(graphics.drawn[0].flag) << "the block's background rectangles are drawn";
    EXPECT_EQ(made->span()->getColor(), SColor(0, 255, 0, 255));
    EXPECT_EQ(made->span()->getShadowColor(), SColorF(1, 0, 0, 0.5f).toColor());
}

} // namespace
