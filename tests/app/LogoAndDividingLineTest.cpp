// The logo's motion (the pointer's pull, the approach to the targets, the settled values, a pointer at the
// exact centre) and its picture; the dividing line's thickness at each display scale, its place in a layout
// when transparent, and its painted pixels.

#include "tests/app/WidgetFixture.h"

#include "app/ui/UIDividingLine.h"
#include "app/ui/UIQvLogo.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SControlWidget_Style.h"
#include "orvgui/widget/SBorder.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Orv;

namespace {

// `PullFrom` returns a vector of length 10 that points from the pointer towards the centre. For
// (303, 204) the offset is (3, 4) with length 5, so the pull is -10 * (0.6, 0.8) = (-6, -8).
TEST(LogoMotion, ThePointerPullsTenDegreesAwayFromItselfAndNothingAtTheCentre) {
    const SVec2 centre(300.0f, 200.0f);
    const struct {
        SVec2 pointer;
        SVec2 pull;
    } cases[] = {
        {SVec2(5000.0f, 200.0f), SVec2(-10.0f, 0.0f)}, // far to the right
        {SVec2(300.0f, -800.0f), SVec2(0.0f, 10.0f)},  // straight above
        {SVec2(303.0f, 204.0f), SVec2(-6.0f, -8.0f)},  // close by: the length stays 10
        {SVec2(300.0f, 200.0f), SVec2(0.0f, 0.0f)},    // at the centre there is no direction
        {SVec2(300.0f, 200.0f + 1e-30f), SVec2(0.0f, 0.0f)},
    };
    for (const auto& c : cases) {
        const SVec2 pull = Qvk::UIQvLogo::PullFrom(c.pointer, centre);
        EXPECT_NEAR(pull.x, c.pull.x, 1e-4f) << c.pointer.x << "," << c.pointer.y;
        EXPECT_NEAR(pull.y, c.pull.y, 1e-4f) << c.pointer.x << "," << c.pointer.y;
        // Both pointers at the centre must give a zero pull that stays finite.
        EXPECT_TRUE(std::isfinite(pull.x) && std::isfinite(pull.y));
    }
}

TEST(LogoMotion, ValuesApproachByTheFrameTimeAndSnapWhenClose) {
    // `Approach` moves by the given fraction of the gap: 0 + (30 - 0) * 0.5 = 15.
    EXPECT_FLOAT_EQ(Qvk::UIQvLogo::Approach(0.0f, 30.0f, 0.5f), 15.0f);
    // 29.99995 moves by 0.01 of 0.00005 and is still within 1e-4 of the target, so it snaps to 30;
    // with a fraction of 0 nothing moves.
    EXPECT_FLOAT_EQ(Qvk::UIQvLogo::Approach(29.99995f, 30.0f, 0.01f), 30.0f) << "within 1e-4: the target";
    EXPECT_FLOAT_EQ(Qvk::UIQvLogo::Approach(29.9f, 30.0f, 0.0f), 29.9f);

    Qvk::UIQvLogo logo;
    // At rest the spin is 0 with a target of 30, the pitch is 25 and the yaw is 45.
    EXPECT_FLOAT_EQ(logo.getSpin(), 0.0f);
    EXPECT_FLOAT_EQ(logo.getTargetSpin(), 30.0f);
    EXPECT_FLOAT_EQ(logo.getRotation().pitch, 25.0f);
    EXPECT_FLOAT_EQ(logo.getRotation().yaw, 45.0f);
    // At 60 frames a second each frame covers 1/60 of what is left: 0.5 of 30 degrees.
    logo.advance(1.0f / 60.0f, SVec2(0.0f, 0.0f));
    // The spin moves by 30 * (1/60) = 0.5.
    EXPECT_NEAR(logo.getSpin(), 0.5f, 1e-5f);
    // A long frame counts as one second: the values arrive at once.
    logo.advance(3.0f, SVec2(-10.0f, 0.0f));
    // The pull's x shifts the pitch target and its y shifts the spin target: 25 + (-10) = 15, and
    // later 30 + 10 = 40.
    EXPECT_FLOAT_EQ(logo.getRotation().pitch, 15.0f) << "pointer far to the right";
    EXPECT_FLOAT_EQ(logo.getSpin(), 30.0f);
    logo.advance(1.0f, SVec2(0.0f, 10.0f));
    EXPECT_FLOAT_EQ(logo.getSpin(), 40.0f) << "pointer straight above";
    EXPECT_FLOAT_EQ(logo.getRotation().pitch, 25.0f);
    EXPECT_FLOAT_EQ(logo.getRotation().yaw, 45.0f);
    EXPECT_FLOAT_EQ(logo.getRotation().roll, 0.0f);
    // A negative frame time moves nothing.
    logo.advance(-1.0f, SVec2(-10.0f, -10.0f));
    EXPECT_FLOAT_EQ(logo.getSpin(), 40.0f);
    // Many small frames settle exactly on the target.
    for (int frame = 0; frame < 2000; ++frame) {
        logo.advance(1.0f / 60.0f, SVec2(-10.0f, 0.0f));
    }
    EXPECT_EQ(logo.getRotation().pitch, 15.0f);
    EXPECT_EQ(logo.getSpin(), 30.0f);
}

class LogoAndLine : public AppTest::WidgetFixture {};

TEST_F(LogoAndLine, ClassesAreMadeByName) {
    expectMadeByName<Qvk::UIQvLogo>("UIQvLogo");
    expectMadeByName<Qvk::UIDividingLine>("UIDividingLine");
    Qvk::UIQvLogo::ConstructArgs args = Qvk::UIQvLogo::MakeConstructArgs();
    // The perspective of 1200 comes already set in the logo's construct args.
    EXPECT_FLOAT_EQ(ControlParts::StyleOf<SControlWidget_Style>(args).getPerspective(), 1200.0f);
}

TEST_F(LogoAndLine, TheLogoOutsideAWindowStaysAtRestAndDrawsBothTextures) {
    Qvk::UIQvLogo::ConstructArgs args = Qvk::UIQvLogo::MakeConstructArgs();
    auto* logo = ControlParts::Make<Qvk::UIQvLogo>(args);
    place(window, logo, SRectF(0.0f, 0.0f, 200.0f, 120.0f));
    // Frames of one second bring the values straight to their targets.
    for (int i = 0; i < 3; ++i) {
        context().onTick(1.0f);
    }
    // No window to read the pointer against: no pull.
    EXPECT_FLOAT_EQ(logo->getSpin(), 30.0f);
    EXPECT_FLOAT_EQ(logo->getRotation().pitch, 25.0f);
    const TestSupport::Picture picture = frame("Logo_AtRest");
    int cyan = 0;
    int paper = 0;
    for (unsigned y = 0; y < picture.height; ++y) {
        for (unsigned x = 0; x < picture.width; ++x) {
            const TestSupport::Rgba p = picture.at(x, y);
            // Opaque pixels are counted in two colour classes: strong blue with little red for the
            // ring, and light with blue between 180 and 230 for the paper.
            cyan += p.a > 200 && p.b > 200 && p.r < 80 ? 1 : 0;
            paper += p.a > 200 && p.r > 200 && p.g > 200 && p.b > 180 && p.b < 230 ? 1 : 0;
        }
    }
    EXPECT_GT(cyan, 300) << "the mark's ring";
    EXPECT_GT(paper, 300) << "the paper strip";
}

// Display scale, single pixel, device pixels, layout units.
struct Thickness {
    float dpi;
    bool single;
    int pixels;
    // `units` is `pixels` divided by the display scale, e.g. 1 / 1.25 = 0.8, and 2 / 1.5 = 4/3
    // when the line is not held to a single pixel.
    float units;
};

TEST_F(LogoAndLine, TheLineIsOneDevicePixelOrTwoOnDenseScreens) {
    const Thickness cases[] = {
        {1.0f, false, 1, 1.0f},       {1.25f, false, 1, 0.8f}, {1.5f, false, 2, 4.0f / 3.0f},
        {1.5f, true, 1, 2.0f / 3.0f}, {2.0f, false, 2, 1.0f},  {1.0f, true, 1, 1.0f},
    };
    for (const Thickness& c : cases) {
        EXPECT_EQ(Qvk::UIDividingLine::Thickness(c.dpi, c.single), c.pixels) << c.dpi << " " << c.single;
        // The base dpi is `getDpi() / getDpiMultiplier()`, so this multiplier makes `getDpi()`
        // equal the case's scale; from a base of 1, scale 1.5 needs a multiplier of 1.5.
        application().setDpiMultiplier(c.dpi / (application().getDpi() / application().getDpiMultiplier()));
        ASSERT_FLOAT_EQ(application().getDpi(), c.dpi);
        Qvk::UIDividingLine::ConstructArgs args = Qvk::UIDividingLine::MakeConstructArgs();
        args.singlePixel = c.single;
        auto* line = ControlParts::Make<Qvk::UIDividingLine>(args);
        place(window, line, SRectF(0.0f, 50.0f, 200.0f, 1.0f));
        // A forced layout recomputes the desired size at the new scale before it is read.
        SGuiContextProbe::layout(context(), true);
        EXPECT_NEAR(line->getDesiredSize().x, c.units, 1e-5f) << c.dpi << " " << c.single;
        EXPECT_NEAR(line->getDesiredSize().y, c.units, 1e-5f) << c.dpi << " " << c.single;
        // Each case's line is destroyed and cleaned up before the next one is placed.
        line->destroyAll(false);
        application().cleanDeprecatedWidgets();
    }
    // Puts the scale back to the multiplier of 1 for the fixture's remaining use.
    application().setDpiMultiplier(1.0f);
}

TEST_F(LogoAndLine, ATransparentLineKeepsItsPlaceAndAColouredOneFillsItsPixelRow) {
    // A borderless block 20 tall filled with one colour.
    const auto block = [](const SColorF& color) {
        SBorder::ConstructArgs args = SBorder::MakeConstructArgs();
        ControlParts::StyleOf<SBorder_Style>(args)
            .BackgroundColor(color, false)
            .Border(SRectF(0.0f), false)
            .Height(20.0f, false);
        return ControlParts::Make<SBorder>(args);
    };
    // A blue block, the line and a green block stacked in one vertical box.
    const auto column = [&](const SColorF& lineColor, Qvk::UIDividingLine** line) {
        Qvk::UIDividingLine::ConstructArgs lineArgs = Qvk::UIDividingLine::MakeConstructArgs();
        lineArgs.color = lineColor;
        *line = ControlParts::Make<Qvk::UIDividingLine>(lineArgs);
        SVerticalBox::ConstructArgs args = SVerticalBox::MakeConstructArgs();
        args[block(SColorF(0.2f, 0.2f, 0.9f))];
        args[*line];
        args[block(SColorF(0.2f, 0.9f, 0.2f))];
        return ControlParts::Make<SVerticalBox>(args);
    };

    Qvk::UIDividingLine* hidden = nullptr;
    // The transparent column fills x 0 to 100 and the red one fills x 100 to 200, both the
    // window's full height.
    SVerticalBox* left = place(window, column(SColorF::Transparent, &hidden), SRectF(0.0f, 0.0f, 100.0f, 120.0f));
    Qvk::UIDividingLine* shown = nullptr;
    SVerticalBox* right =
        place(window, column(SColorF(1.0f, 0.0f, 0.0f), &shown), SRectF(100.0f, 0.0f, 100.0f, 120.0f));
    const TestSupport::Picture picture = frame("DividingLine_Column");
    (void)left;
    (void)right;
    // The line starts right under the 20-tall block and is 1 unit tall.
    EXPECT_FLOAT_EQ(hidden->getGeometry().getLocalPosition().y, 20.0f);
    EXPECT_FLOAT_EQ(hidden->getGeometry().getSize().y, 1.0f);
    EXPECT_FLOAT_EQ(hidden->getGeometry().getSize().x, 100.0f) << "stretched along its box";
    // The transparent line leaves its row to the window's own colour; the second block starts after it.
    EXPECT_TRUE(TestSupport::Near(picture.at(50, 19), TestSupport::Rgba{51, 51, 230, 255}, 2));
    EXPECT_FALSE(TestSupport::Near(picture.at(50, 20), TestSupport::Rgba{51, 51, 230, 255}, 2));
    EXPECT_FALSE(TestSupport::Near(picture.at(50, 20), TestSupport::Rgba{51, 230, 51, 255}, 2));
    EXPECT_TRUE(TestSupport::Near(picture.at(50, 21), TestSupport::Rgba{51, 230, 51, 255}, 2));
    // The red one fills exactly its pixel row, without a soft edge.
    EXPECT_TRUE(TestSupport::Near(picture.at(150, 19), TestSupport::Rgba{51, 51, 230, 255}, 2));
    EXPECT_TRUE(TestSupport::Near(picture.at(150, 20), TestSupport::Rgba{255, 0, 0, 255}, 2));
    // Red at x 100, 150 and 199 spans the right column from its first pixel to its last.
    EXPECT_TRUE(TestSupport::Near(picture.at(100, 20), TestSupport::Rgba{255, 0, 0, 255}, 2));
    EXPECT_TRUE(TestSupport::Near(picture.at(199, 20), TestSupport::Rgba{255, 0, 0, 255}, 2));
    EXPECT_TRUE(TestSupport::Near(picture.at(150, 21), TestSupport::Rgba{51, 230, 51, 255}, 2));
}

} // namespace
