// The border: its content inset by padding and border widths, the placement of its background image
// (size, aspect, alignment, source rectangle and repeat modes), and what it paints, call by call, for
// background colours and outlines.

#include "tests/orvgui/ControlsTestSupport.h"
#include "tests/orvgui/RecordingGraphics.h"

#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/widget/SBorder.h"

#include <cmath>
#include <string>
#include <vector>

using namespace Orv;
using ControlsTest::Drawn;
using ControlsTest::Leaf;
using ControlsTest::Placed;
using ControlsTest::RecordingGraphics;
using Ops = std::vector<std::string>;
using Sampler = STextureRenderParams::Sampler;

namespace {

// Records the draw calls instead of pixels: RecordingGraphics keeps each call as a Drawn with its
// op name, rect, colour, thickness, alignment, per-side widths and radii.
class BareBorder : public SBorder {
public:
    void paint(SGraphics* graphics) { onPaint(graphics); }
};

class Border : public ControlsTest::Fixture {
protected:
    // A border whose main style the caller sets up.
    template <typename Setup> BareBorder* border(Setup setup) {
        SBorder::ConstructArgs args = SBorder::MakeConstructArgs();
        setup(*static_cast<SBorder_Style*>(args.style.get()));
        return make<BareBorder>(args);
    }
    // A border with all of SBorder's default style values.
    BareBorder* border() {
        return border([](SBorder_Style&) {});
    }
    // Lays the border out, paints it into a fresh recorder, detaches it and returns the calls in
    // the order they were made.
    std::vector<Drawn> paint(BareBorder* b, SVec2 size) {
        layout(b, size);
        RecordingGraphics graphics;
        b->paint(&graphics);
        b->removeFromParent();
        return graphics.drawn;
    }
};

const SColorF Red(1, 0, 0, 1);
const SColorF Blue(0, 0, 1, 1);

TEST_F(Border, ContentIsInsetByPaddingAndByDefaultTheBorderWidths) {
    struct Case {
        const char* what;
        SRectF padding;
        SRectF widths;
        EPaddingSize paddingSize;
        Placed child;
        SVec2 measured; // of a border around a 10 x 10 child
    };
    // Placed reads as x, y, width, height. In the third case padding plus widths gives 3, 5, 7 and
    // 9, so the child is at (3,5) with size 40 x 36, and the border measures 10+3+7 = 20 by 10+5+9
    // = 24. With NoBorder only the padding counts: (2,3), 44 x 42, measured 16 x 18.
    const Case cases[] = {
        {"default: one pixel on every side",
         SRectF(0),
         SRectF(1),
         EPaddingSize::BorderBox,
         {1, 1, 48, 48},
         SVec2(12, 12)},
        {"no-border with padding 0: the child covers the border line",
         SRectF(0),
         SRectF(1),
         EPaddingSize::NoBorder,
         {0, 0, 50, 50},
         SVec2(10, 10)},
        {"padding and widths side by side",
         SRectF(2, 3, 4, 5),
         SRectF(1, 2, 3, 4),
         EPaddingSize::BorderBox,
         {3, 5, 50 - 3 - 7, 50 - 5 - 9},
         SVec2(10 + 10, 10 + 14)},
        {"no-border keeps the padding",
         SRectF(2, 3, 4, 5),
         SRectF(1, 2, 3, 4),
         EPaddingSize::NoBorder,
         {2, 3, 44, 42},
         SVec2(16, 18)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BareBorder* b = border([&](SBorder_Style& style) {
            style.Padding(c.padding, true);
            // The padding and widths are set within one border so that their effects add up.
            style.Border(c.widths, true).PaddingSize(c.paddingSize, true);
        });
        SWidget* child = leaf(b, {SVec2(10, 10)});
        layout(b, SVec2(50, 50));
        EXPECT_EQ(placed(child), c.child);
        EXPECT_EQ(b->getDesiredSize(), c.measured);
        // Detached so the next case starts without this child.
        b->removeFromParent();
    }
}

TEST_F(Border, ADefaultBorderDrawsAOnePixelBlackOutlineAndNoBackground) {
    // Exactly one call is expected: no fill, because the default background draws nothing.
    const std::vector<Drawn> drawn = paint(border(), SVec2(40, 30));
    ASSERT_EQ(drawn.size(), 1u);
    const Drawn& outline = drawn[0];
    EXPECT_EQ(outline.op, "drawRect");
    EXPECT_EQ(outline.rect, SRectF(0, 0, 40, 30));
    EXPECT_EQ(outline.color, SColorF(0, 0, 0, 1)) << "the chart's Border.Border, resolved";
    EXPECT_EQ(outline.thickness, 1.0f);
    // With an Inside stroke the 1-pixel line stays within the 40 x 30 widget.
    EXPECT_EQ(outline.align, EStrokeAlign::Inside);
    EXPECT_EQ(outline.sides, SRectF(1));
}

TEST_F(Border, BackgroundFillsAndOutlinesFollowWidthsRadiiAndColours) {
    const SRectCornerF round(10, 6, 4, 0);
    struct Case {
        const char* what;
        SRectF widths;
        SRectCornerF radii;
        SColorF borderColor;
        SColorF background;
        Ops ops;
        SRectF fillRect; // of the first shape when it is a fill
        SRectCornerF fillRadii;
    };
    // Rects read as left, top, right, bottom. In the square case the fill is the inner area (2, 3,
    // 36, 25). In the opaque rounded case the inner area (4,1)-(38,27) grows by 2 on each side to
    // (2,-1)-(40,29). In both rounded cases the fill radii are the outline radii (10,6,4,0) minus
    // 4, the left width, reaching -4 without clamping.
    const Case cases[] = {
        {"square: the fill lies inside the widths",
         SRectF(2, 3, 4, 5),
         SRectCornerF(0),
         Blue,
         Red,
         {"fillRect", "drawRect"},
         SRectF(2, 3, 40 - 4, 30 - 5),
         SRectCornerF(0)},
        {"rounded under an opaque border: the fill grows by half the left width on each side",
         SRectF(4, 1, 2, 3),
         round,
         Blue,
         Red,
         {"fillRoundRect", "drawRoundRect"},
         SRectF(4 - 2, 1 - 2, 4 - 2 + 34 + 4, 1 - 2 + 26 + 4),
         SRectCornerF(6, 2, 0, -4)},
        {"rounded under a translucent border: the fill keeps the inner area",
         SRectF(4, 1, 2, 3),
         round,
         SColorF(0, 0, 1, 0.5f),
         Red,
         {"fillRoundRect", "drawRoundRect"},
         SRectF(4, 1, 38, 27),
         SRectCornerF(6, 2, 0, -4)},
        {"a transparent background fills nothing",
         SRectF(1),
         SRectCornerF(0),
         Blue,
         SColorF(1, 0, 0, 0),
         {"drawRect"},
         SRectF(0),
         SRectCornerF(0)},
        {"widths of 0.1 or less draw no outline",
         SRectF(0.1f),
         SRectCornerF(0),
         Blue,
         Red,
         {"fillRect"},
         SRectF(0.1f, 0.1f, 39.9f, 29.9f),
         SRectCornerF(0)},
        {"a left side alone is drawn in an opaque colour",
         SRectF(2, 0, 0, 0),
         SRectCornerF(0),
         Blue,
         SColorF(0, 0, 0, 0),
         {"drawRect"},
         SRectF(0),
         SRectCornerF(0)},
        {"a left side alone in a transparent colour is skipped",
         SRectF(2, 0, 0, 0),
         SRectCornerF(0),
         SColorF(0, 0, 1, 0),
         SColorF(0, 0, 0, 0),
         {},
         SRectF(0),
         SRectCornerF(0)},
        {"widths wider than the widget fill it with the border colour",
         SRectF(30, 1, 30, 1),
         SRectCornerF(0),
         Blue,
         SColorF(0, 0, 0, 0),
         {"fillRect"},
         SRectF(0, 0, 40, 30),
         SRectCornerF(0)},
        {"widths taller than the widget, rounded",
         SRectF(1, 20, 1, 20),
         round,
         Blue,
         SColorF(0, 0, 0, 0),
         {"fillRoundRect"},
         SRectF(0, 0, 40, 30),
         round},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BareBorder* b = border([&](SBorder_Style& style) {
            style.Border(c.widths, true)
                .BorderRadius(c.radii, true)
                .BorderColor(c.borderColor, true)
                .BackgroundColor(c.background, true);
        });
        const std::vector<Drawn> drawn = paint(b, SVec2(40, 30));
        Ops ops;
        for (const Drawn& d : drawn) {
            ops.push_back(d.op);
        }
        ASSERT_EQ(ops, c.ops);
        // The check on rfind(…, 0) == 0 is a starts-with test, so the geometry is checked only
        // when the first call is a fill.
        if (!drawn.empty() && drawn[0].op.rfind("fill", 0) == 0) {
            const Drawn& fill = drawn[0];
            EXPECT_NEAR(fill.rect.left, c.fillRect.left, 1e-4f);
            EXPECT_NEAR(fill.rect.top, c.fillRect.top, 1e-4f);
            EXPECT_NEAR(fill.rect.right, c.fillRect.right, 1e-4f);
            EXPECT_NEAR(fill.rect.bottom, c.fillRect.bottom, 1e-4f);
            EXPECT_EQ(fill.radii, c.fillRadii);
            // Mirrors the rule under test: when the widths on either axis exceed the 40 x 30
            // widget, the single fill takes the border colour, otherwise the background colour.
            const bool borderFill = c.widths.left + c.widths.right > 40 || c.widths.top + c.widths.bottom > 30;
            EXPECT_EQ(fill.color, borderFill ? c.borderColor : c.background);
        }
        // With no calls this yields an empty Drawn whose op matches neither outline name, so the
        // outline checks are skipped.
        const Drawn& last = drawn.empty() ? Drawn{} : drawn.back();
        if (last.op == "drawRect" || last.op == "drawRoundRect") {
            EXPECT_EQ(last.rect, SRectF(0, 0, 40, 30));
            EXPECT_EQ(last.sides, c.widths);
            EXPECT_EQ(last.color, c.borderColor);
            // Radii are expected only on a round outline. A square one records zero radii.
            EXPECT_EQ(last.radii, last.op == "drawRoundRect" ? c.radii : SRectCornerF(0));
        }
    }
}

TEST_F(Border, ColoursAreResolvedThroughTheChartAtPaintTime) {
    SColorChart& chart = GuiTest::Chart();
    const SColorF before = SColorChart::DeRef(chart.m_BorderBackground);
    BareBorder* b = border();
    // The style holds the chart entry itself, not the colour it currently resolves to.
    b->getStyle()->setBackgroundColor(chart.m_BorderBackground);
    // The entry is changed after the style was set and before painting, so a green fill proves the
    // lookup happens at paint time.
    chart.setColor(chart.m_BorderBackground, SColorF(0, 1, 0, 1));
    const std::vector<Drawn> drawn = paint(b, SVec2(20, 20));
    // Restored before any ASSERT can return early, since the chart from GuiTest::Chart() is shared
    // with other tests.
    chart.setColor(chart.m_BorderBackground, before);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn[0].op, "fillRect");
    EXPECT_EQ(drawn[0].color, SColorF(0, 1, 0, 1));
}

TEST_F(Border, BackgroundImageSizeAspectAndAlignment) {
    constexpr int32_t Auto = SBackgroundSize::Auto;
    constexpr int32_t Fill = SBackgroundSize::Fill;
    constexpr int32_t Contain = SBackgroundSize::Contain;
    constexpr int32_t Cover = SBackgroundSize::Cover;
    struct Case {
        const char* what;
        SBackgroundSize size;
        EHAlign h;
        EVAlign v;
        SVec2 drawSize;
        SVec2 offset;
    };
    // An image of 200 x 100 in an inner area of 100 x 100.
    const Case cases[] = {
        {"auto keeps the texture's size", SBackgroundSize(), EHAlign::Left, EVAlign::Top, SVec2(200, 100), SVec2(0, 0)},
        {"cover: the height fits, the width overflows", SBackgroundSize(Cover), EHAlign::Left, EVAlign::Top,
         SVec2(200, 100), SVec2(0, 0)},
        {"contain: the width fits", SBackgroundSize(Contain), EHAlign::Left, EVAlign::Top, SVec2(100, 50), SVec2(0, 0)},
        {"contain, centred vertically: 25 from the top", SBackgroundSize(Contain), EHAlign::Left, EVAlign::Center,
         SVec2(100, 50), SVec2(0, 25)},
        {"contain, at the bottom", SBackgroundSize(Contain), EHAlign::Right, EVAlign::Bottom, SVec2(100, 50),
         SVec2(0, 50)},
        {"fill stretches over the area", SBackgroundSize(Fill), EHAlign::Left, EVAlign::Top, SVec2(100, 100),
         SVec2(0, 0)},
        {"one value for both", SBackgroundSize(40), EHAlign::Center, EVAlign::Center, SVec2(40, 40), SVec2(30, 30)},
        {"a width keeps the aspect", SBackgroundSize(40, Auto), EHAlign::Right, EVAlign::Top, SVec2(40, 20),
         SVec2(60, 0)},
        {"a height keeps the aspect", SBackgroundSize(Auto, 30), EHAlign::Left, EVAlign::Top, SVec2(60, 30),
         SVec2(0, 0)},
        {"mixed codes are not corrected", SBackgroundSize(Cover, Contain), EHAlign::Left, EVAlign::Top, SVec2(100, 100),
         SVec2(0, 0)},
        {"a centred wide image starts left of the area", SBackgroundSize(Cover), EHAlign::Center, EVAlign::Top,
         SVec2(200, 100), SVec2(-50, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SBorder_Style style;
        style.BackgroundSize(c.size, true).BackgroundHAlign(c.h, true).BackgroundVAlign(c.v, true);
        // Contain takes the smaller scale, min(100/200, 100/100) = 0.5, giving 100 x 50. Centred
        // vertically that is (100-50)/2 = 25, and at the bottom 100-50 = 50. Cover takes scale 1,
        // and centred it starts at (100-200)/2 = -50. Size 40 centred starts at (100-40)/2 = 30,
        // and (40, Auto) keeps the 2:1 aspect, giving 40 x 20 at 100-40 = 60.
        const SBorder::BackgroundImageLayout layout =
            SBorder::LayoutBackgroundImage(style, SVec2(100, 100), SVec2(200, 100), SVec2(200, 100), Red);
        EXPECT_TRUE(layout.visible);
        EXPECT_EQ(layout.drawSize, c.drawSize);
        EXPECT_EQ(layout.offset, c.offset);
        // The source covers the inner area at the drawn scale.
        EXPECT_FLOAT_EQ(layout.source.right, 200.0f * 100.0f / c.drawSize.x);
        EXPECT_FLOAT_EQ(layout.source.bottom, 100.0f * 100.0f / c.drawSize.y);
        EXPECT_EQ(layout.source.left, 0.0f);
        EXPECT_EQ(layout.source.top, 0.0f);
        // The aligned copy starts at texture coordinate 0.
        EXPECT_FLOAT_EQ(layout.params.m_uv_offset.x, -c.offset.x / c.drawSize.x);
        EXPECT_FLOAT_EQ(layout.params.m_uv_offset.y, -c.offset.y / c.drawSize.y);
        EXPECT_EQ(layout.params.m_sampler.m_clamp_color, Red);
        EXPECT_EQ(layout.params.m_sampler.m_filter, Sampler::Linear);
    }
}

TEST_F(Border, BackgroundSizeTextsFeedTheImageLayout) {
    struct Case {
        const char* text;
        SVec2 drawSize; // of a 200 x 100 image in 100 x 100
    };
    // The parse ignores case, takes a comma between width and height, and applies a single value
    // to both axes.
    const Case cases[] = {
        {"40", SVec2(40, 40)},      {"auto,30", SVec2(60, 30)},  {"AuTo,30", SVec2(60, 30)},
        {"cover", SVec2(200, 100)}, {"Contain", SVec2(100, 50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SBackgroundSize size;
        ASSERT_TRUE(size.fromString(U8String(c.text)));
        SBorder_Style style;
        style.BackgroundSize(size, true);
        EXPECT_EQ(
            SBorder::LayoutBackgroundImage(style, SVec2(100, 100), SVec2(200, 100), SVec2(200, 100), Red).drawSize,
            c.drawSize);
    }
    // Fill is written out for both axes, while Cover is written once.
    EXPECT_EQ(SBackgroundSize(SBackgroundSize::Fill).toString(), U8String("Fill,Fill"));
    EXPECT_EQ(SBackgroundSize(SBackgroundSize::Cover).toString(), U8String("Cover"));
}

TEST_F(Border, RepeatModesChooseTheAddressModes) {
    const int32_t C = Sampler::ClampColor;
    const int32_t R = Sampler::Repeat;
    const int32_t M = Sampler::Mirror;
    const int32_t E = Sampler::Clamp; // the default: clamp to the edge
    struct Case {
        EBackgroundRepeat repeat;
        int32_t x, y;
    };
    // NoRepeat and any axis left unrepeated use ClampColor, so the clamp colour passed in shows
    // there, such as the green in the background-image pictures of BorderPaintTest. Box alone uses
    // edge clamping.
    const Case cases[] = {
        {EBackgroundRepeat::NoRepeat, C, C}, {EBackgroundRepeat::Repeat, R, R}, {EBackgroundRepeat::RepeatX, R, C},
        {EBackgroundRepeat::RepeatY, C, R},  {EBackgroundRepeat::Mirror, M, M}, {EBackgroundRepeat::MirrorX, M, C},
        {EBackgroundRepeat::MirrorY, C, M},  {EBackgroundRepeat::Box, E, E},
    };
    for (const Case& c : cases) {
        // The enum is printed as its integer value.
        SCOPED_TRACE(static_cast<int>(c.repeat));
        SBorder_Style style;
        style.BackgroundRepeat(c.repeat, true);
        const SBorder::BackgroundImageLayout layout =
            SBorder::LayoutBackgroundImage(style, SVec2(50, 50), SVec2(20, 20), SVec2(20, 20), Blue);
        EXPECT_EQ(layout.params.m_sampler.m_x_address_mode, c.x);
        EXPECT_EQ(layout.params.m_sampler.m_y_address_mode, c.y);
    }
}

TEST_F(Border, NothingIsDrawnForAnEmptyAreaOrDrawSize) {
    struct Case {
        const char* what;
        SBackgroundSize size;
        SVec2 inner;
    };
    // A zero draw size on either axis, or an inner area with a zero or negative size, must not be
    // drawn.
    const Case cases[] = {
        {"width 0", SBackgroundSize(0, 20), SVec2(50, 50)},
        {"height 0", SBackgroundSize(20, 0), SVec2(50, 50)},
        {"no inner area", SBackgroundSize(), SVec2(0, 50)},
        {"negative inner area", SBackgroundSize(), SVec2(50, -2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SBorder_Style style;
        style.BackgroundSize(c.size, true);
        const SBorder::BackgroundImageLayout layout =
            SBorder::LayoutBackgroundImage(style, c.inner, SVec2(20, 20), SVec2(20, 20), Blue);
        EXPECT_FALSE(layout.visible);
        // The offsets must still be numbers even when a draw size component is 0, where -offset /
        // drawSize would be 0 / 0.
        EXPECT_FALSE(std::isnan(layout.params.m_uv_offset.x) || std::isnan(layout.params.m_uv_offset.y));
    }
}

} // namespace
