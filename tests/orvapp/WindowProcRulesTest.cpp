#include "orvapp/window/WindowProcRules.h"

#include <gtest/gtest.h>

#include <optional>

using Orv::SAppWindow;
using Orv::SOpaqueArea;
using Orv::SRect;
using Orv::SRectF;
using Orv::SSize;
using Orv::SSizeF;
using Orv::SWindowStyle;
using Orv::WindowProcRules;
using H = Orv::SAppWindow::HitArea;

namespace {

SWindowStyle Frameless(bool resizable) {
    SWindowStyle style;
    style.native_frame = false;
    style.frame = false;
    style.resizable = resizable;
    return style;
}

} // namespace

TEST(WindowProcRulesTest, BorderHitTestOfAFramelessResizableWindow) {
    // Client rectangle 0..400 x 0..300; the corners compare strictly, the edges inclusively.
    const SRectF client(0.0f, 0.0f, 400.0f, 300.0f);
    struct Case {
        float x, y;
        H expected;
    };
    const Case cases[] = {
        {8.0f, 150.0f, H::Left},
        {9.0f, 150.0f, H::Client},
        {392.0f, 150.0f, H::Right},
        {391.0f, 150.0f, H::Client},
        {0.0f, 0.0f, H::TopLeft},
        {7.9f, 7.9f, H::TopLeft},
        {8.0f, 7.0f, H::Left},
        {9.0f, 7.0f, H::Top},
        {399.0f, 0.0f, H::TopRight},
        {0.0f, 299.0f, H::BottomLeft},
        {399.0f, 299.0f, H::BottomRight},
        {200.0f, 8.0f, H::Top},
        {200.0f, 9.0f, H::Client},
        {200.0f, 292.0f, H::Bottom},
        {200.0f, 291.0f, H::Client},
        {8.0f, 295.0f, H::Left},
    };
    const SWindowStyle style = Frameless(true);
    for (const Case& c : cases) {
        EXPECT_EQ(WindowProcRules::HitTest(H::Auto, style, c.x, c.y, client), std::optional<H>(c.expected))
            << "at (" << c.x << ", " << c.y << ")";
    }
}

TEST(WindowProcRulesTest, MarkedAreasWinAndAutoIsLeftToTheWindowManagerWhereItDecides) {
    const SRectF client(0.0f, 0.0f, 400.0f, 300.0f);
    const SWindowStyle framed; // system frame
    // A marked area answers anywhere, whatever the frame.
    for (int area = 0; area <= 9; ++area) {
        EXPECT_EQ(WindowProcRules::HitTest(static_cast<H>(area), framed, 200.0f, 150.0f, client),
                  std::optional<H>(static_cast<H>(area)));
    }
    EXPECT_EQ(WindowProcRules::HitTest(H::Caption, framed, 1.0f, 1.0f, client), std::optional<H>(H::Caption));
    // Auto: system frame and not-resizable windows get the default answer; values past Auto too.
    EXPECT_FALSE(WindowProcRules::HitTest(H::Auto, framed, 1.0f, 150.0f, client).has_value());
    EXPECT_FALSE(WindowProcRules::HitTest(H::Auto, Frameless(false), 1.0f, 150.0f, client).has_value());
    EXPECT_FALSE(WindowProcRules::HitTest(static_cast<H>(11), Frameless(true), 1.0f, 150.0f, client).has_value());
    // A virtual frame (no system frame) is frameless to the window manager.
    SWindowStyle virtualFrame = Frameless(true);
    virtualFrame.frame = true;
    EXPECT_EQ(WindowProcRules::HitTest(H::Auto, virtualFrame, 1.0f, 150.0f, client), std::optional<H>(H::Left));
}

TEST(WindowProcRulesTest, SizeLimitsInPixels) {
    // Minimum 150 x 35 units at 1.5 = 225 x 52 (52.5 truncated); 0 maximum sides stay unlimited.
    EXPECT_EQ(WindowProcRules::MinTrackSize(SSizeF(150.0f, 35.0f), 1.5f), SSize(225, 52));
    EXPECT_EQ(WindowProcRules::MaxTrackSize(SSizeF(150.0f, 35.0f), SSizeF(0.0f, 0.0f), 1.5f), SSize(0, 0));
    EXPECT_EQ(WindowProcRules::MaxTrackSize(SSizeF(150.0f, 35.0f), SSizeF(800.5f, 0.0f), 1.0f), SSize(800, 0));
    // A maximum below the minimum is raised to it.
    EXPECT_EQ(WindowProcRules::MaxTrackSize(SSizeF(150.0f, 35.0f), SSizeF(100.0f, 20.0f), 1.0f), SSize(150, 35));

    struct Case {
        SSize proposed;
        SSizeF maximum;
        float d;
        SSize expected;
    };
    const Case cases[] = {
        {SSize(100, 10), SSizeF(0.0f, 0.0f), 1.0f, SSize(150, 35)},     // raised to the minimum
        {SSize(500, 400), SSizeF(0.0f, 0.0f), 1.0f, SSize(500, 400)},   // unlimited
        {SSize(500, 400), SSizeF(300.0f, 0.0f), 1.0f, SSize(300, 400)}, // width cut
        {SSize(500, 400), SSizeF(300.0f, 200.0f), 1.25f, SSize(375, 250)},
        {SSize(100, 10), SSizeF(0.0f, 0.0f), 1.25f, SSize(187, 43)}, // 187.5 and 43.75 truncated
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WindowProcRules::ClampSize(c.proposed, SSizeF(150.0f, 35.0f), c.maximum, c.d), c.expected)
            << c.proposed.width << " x " << c.proposed.height << " at " << c.d;
    }
}

TEST(WindowProcRulesTest, UnitConversionAndTheOuterRectangle) {
    // (100, 100) client corner, 400 x 300 client, frame insets 8, 31, 8, 8 pixels at a scale of 1.5.
    const float d = 1.5f;
    const SRectF border(8.0f / d, 31.0f / d, 8.0f / d, 8.0f / d);
    const Orv::SRect outer =
        WindowProcRules::OuterPixelRect(Orv::SVec2(100.0f, 100.0f), SSizeF(400.0f, 300.0f), border, d);
    EXPECT_EQ(outer.left, 142);
    EXPECT_EQ(outer.top, 119);
    EXPECT_EQ(outer.right, 616);  // width
    EXPECT_EQ(outer.bottom, 489); // height
    // Halves round away from zero.
    EXPECT_EQ(WindowProcRules::ToPixels(10.5f, 1.0f), 11);
    EXPECT_EQ(WindowProcRules::ToPixels(-10.5f, 1.0f), -11);
    const Orv::SVec2 units = WindowProcRules::ToUnits(150.0f, 75.0f, 1.5f);
    EXPECT_FLOAT_EQ(units.x, 100.0f);
    EXPECT_FLOAT_EQ(units.y, 50.0f);
}

TEST(WindowProcRulesTest, SizeStatesAsTheHandlerHearsThem) {
    using E = WindowProcRules::SizeEvent;
    WindowProcRules::SizeState state;
    // Maximize, minimize, back from the taskbar into maximized, then restore to normal.
    auto calls = WindowProcRules::ApplySizeEvent(state, E::Maximized);
    EXPECT_EQ(calls.maximize, std::optional<bool>(true));
    EXPECT_FALSE(calls.minimize);
    calls = WindowProcRules::ApplySizeEvent(state, E::Minimized);
    EXPECT_EQ(calls.minimize, std::optional<bool>(true));
    calls = WindowProcRules::ApplySizeEvent(state, E::Maximized);
    EXPECT_EQ(calls.minimize, std::optional<bool>(false));
    EXPECT_FALSE(calls.maximize);
    EXPECT_TRUE(state.minimized); // stays set until a restore
    calls = WindowProcRules::ApplySizeEvent(state, E::Restored);
    EXPECT_EQ(calls.maximize, std::optional<bool>(false));
    EXPECT_FALSE(calls.minimize);
    EXPECT_FALSE(state.maximized || state.minimized);
    // Minimized from normal and restored.
    WindowProcRules::ApplySizeEvent(state, E::Minimized);
    calls = WindowProcRules::ApplySizeEvent(state, E::Restored);
    EXPECT_EQ(calls.minimize, std::optional<bool>(false));
    // A restore with nothing to undo says nothing.
    calls = WindowProcRules::ApplySizeEvent(state, E::Restored);
    EXPECT_FALSE(calls.maximize || calls.minimize);
}

TEST(WindowProcRulesTest, RoundedRegionRowsOfA300By200WindowWithCorner8) {
    EXPECT_TRUE(WindowProcRules::RoundedRegionInsets(300, 200, 0).empty());
    const std::vector<int32_t> insets = WindowProcRules::RoundedRegionInsets(300, 200, 8);
    ASSERT_EQ(insets.size(), 200u);
    // The 4-pixel corner radius cuts the first and last rows deepest, and no row past the radius.
    EXPECT_GE(insets[0], 2);
    EXPECT_LE(insets[0], 4);
    for (size_t y = 0; y + 1 < 4; ++y) {
        EXPECT_GE(insets[y], insets[y + 1]) << "row " << y;
    }
    for (size_t y = 4; y < 196; ++y) {
        ASSERT_EQ(insets[y], 0) << "row " << y;
    }
    // The region runs to height + 1, so the bottom rows mirror the top ones one row later.
    EXPECT_EQ(insets[199], insets[1]);
    EXPECT_EQ(insets[198], insets[2]);
    // A corner larger than the window is as large as the window.
    const std::vector<int32_t> round = WindowProcRules::RoundedRegionInsets(10, 10, 255);
    EXPECT_GT(round[0], round[5]);
    EXPECT_LE(round[0], 6);
}

TEST(WindowProcRulesTest, OpaqueAreaSpansKeepThePixelsWhoseCentresLieInsideTheRoundedRectangle) {
    using Span = WindowProcRules::ShapeSpan;
    // A square area without radii: every row whole.
    SOpaqueArea square;
    square.rect = SRect(4, 4, 14, 9);
    const std::vector<Span> plain = WindowProcRules::OpaqueAreaSpans(square);
    ASSERT_EQ(plain.size(), 5u);
    for (const Span& span : plain) {
        EXPECT_EQ(span.left, 4);
        EXPECT_EQ(span.right, 14);
    }
    EXPECT_EQ(plain.front().y, 4);
    EXPECT_EQ(plain.back().y, 8);

    // Radius 4 at the top left only, in a 20 x 20 area at (4, 4): the rows of the round lose 2, 1, 0, 0
    // pixels on the left (the curve crosses row 0 at 2.06, so pixel 2's centre at 2.5 is in), none on the right.
    SOpaqueArea corner;
    corner.rect = SRect(4, 4, 24, 24);
    corner.top_left = 4.0f;
    const std::vector<Span> round = WindowProcRules::OpaqueAreaSpans(corner);
    ASSERT_EQ(round.size(), 20u);
    EXPECT_EQ(round[0], (Span{4, 6, 24}));
    EXPECT_EQ(round[1], (Span{5, 5, 24}));
    EXPECT_EQ(round[2], (Span{6, 4, 24}));
    EXPECT_EQ(round[19], (Span{23, 4, 24}));

    // Equal radii mirror left and right, top and bottom; a radius past half the shorter side is held there.
    SOpaqueArea pill;
    pill.rect = SRect(0, 0, 30, 10);
    pill.top_left = pill.top_right = pill.bottom_left = pill.bottom_right = 50.0f;
    const std::vector<Span> spans = WindowProcRules::OpaqueAreaSpans(pill);
    ASSERT_EQ(spans.size(), 10u);
    for (size_t row = 0; row < spans.size(); ++row) {
        EXPECT_EQ(spans[row].left, 30 - spans[row].right) << "row " << row;
        EXPECT_EQ(spans[row].left, spans[spans.size() - 1 - row].left) << "row " << row;
    }
    EXPECT_GT(spans[0].left, 2);
    EXPECT_EQ(spans[5].left, 0);

    // Nothing for an empty area; a negative radius is none.
    EXPECT_TRUE(WindowProcRules::OpaqueAreaSpans(SOpaqueArea{}).empty());
    SOpaqueArea negative;
    negative.rect = SRect(0, 0, 5, 5);
    negative.top_left = -3.0f;
    EXPECT_EQ(WindowProcRules::OpaqueAreaSpans(negative)[0], (Span{0, 0, 5}));
}
