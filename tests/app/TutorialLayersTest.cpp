// The tutorial layers over a small scene of a grey ground and two blue panels (ids "panel-a", "panel-b"),
// painted offscreen and read back: without a tutorial nothing changes; the mask dims all but the highlighted
// panel; a step without highlights dims nothing, captions or not; the frame starts 100 units out and breathes
// 2 to 6 units around the panel from one second on; a kind-0 caption sits centred on its dark plate; a
// kind-1 caption starts at its target's right edge. Each picture goes to the test-output folder.

#include "app/mainwindow/UITutorialLayer.h"
#include "app/mainwindow/UITutorialMaskLayer.h"
#include "app/mainwindow/UITutorialUILayer.h"
#include "app/services/Tutorial.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/widget/SBorder.h"
#include "tests/app/WidgetFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace Orv;
using Qvk::Tutorial;
using TestSupport::Picture;
using TestSupport::Rgba;

namespace {

// The grey level of the full-window ground. The dimming and plate checks below derive from it:
// lround(128 * 0.6) = 77 when dimmed, and 128 / 2 = 64 on a caption plate.
constexpr uint8_t Ground = 128;                  // the grey behind everything
// The exact pixel expected wherever a panel is drawn undimmed. It matches the blue that SetUp
// gives both panels.
const Rgba PanelBlue{0, 0, 200, 255};            // the panels
// With these values PanelA spans x 20..60 and y 20..50. Its middle is (40, 35), and its right edge
// lies at x 60.
const SRectF PanelA(20.0f, 20.0f, 40.0f, 30.0f); // left, top, width, height
// PanelB spans x 110..160 and y 60..90. Its middle row is 75, where the frame tests look for the
// frame's left side.
const SRectF PanelB(110.0f, 60.0f, 50.0f, 30.0f);

// Caption text counts as white only when all three channels exceed 200, which the ground (128),
// the dimmed grey and the blue panels all fail.
bool IsWhite(const Rgba& pixel) {
    return pixel.r > 200 && pixel.g > 200 && pixel.b > 200;
}
// Frame pixels count as aqua: low red with high green and blue. None of the grey or blue scene
// colours pass this test.
bool IsAqua(const Rgba& pixel) {
    return pixel.r < 90 && pixel.g > 150 && pixel.b > 150;
}

class TutorialLayers : public AppTest::WidgetFixture {
protected:
    // Builds the scene in drawing order: the ground over the whole window, the two panels, and
    // last the tutorial layer over everything. It then ticks once so the layout is in place before
    // any test paints.
    void SetUp() override {
        WidgetFixture::SetUp();
        // Without a usable text font the fixture returns here and leaves the scene unbuilt.
        if (IsSkipped() || HasFatalFailure() || !useTextFont("for the captions")) {
            return;
        }
        place(window, border("", SColorF(Ground / 255.0f, Ground / 255.0f, Ground / 255.0f, 1.0f)),
              SRectF(0.0f, 0.0f, kWidth, kHeight));
        const SColorF blue(0.0f, 0.0f, 200.0f / 255.0f, 1.0f);
        place(window, border("panel-a", blue), PanelA);
        place(window, border("panel-b", blue), PanelB);
        // Placed after the panels, so its mask, frame and captions paint over them. The pointer is
        // kept for the tests that inspect its sublayers.
        layer = place(window, make(), SRectF(0.0f, 0.0f, kWidth, kHeight));
        tick();
    }
    void TearDown() override {
        // run() points the global tutorial at this fixture's member, which is destroyed with the
        // fixture. Clearing the global keeps later tests from reaching a dead tutorial.
        Qvk::GTutorial = nullptr;
        WidgetFixture::TearDown();
    }

    // Makes a plain-coloured box with no border. Its id is what a step's highlights and captions
    // name as targets.
    static SBorder* border(const char* id, const SColorF& color) {
        SBorder::ConstructArgs args = SBorder::MakeConstructArgs();
        args.idName = U8String(id);
        ControlParts::StyleOf<SBorder_Style>(args).BackgroundColor(color, false).Border(SRectF(0.0f), false);
        return ControlParts::Make<SBorder>(args);
    }
    static Qvk::UITutorialLayer* make() {
        Qvk::UITutorialLayer::ConstructArgs args = Qvk::UITutorialLayer::MakeConstructArgs();
        return ControlParts::Make<Qvk::UITutorialLayer>(args);
    }
    // Runs the tutorial with one step.
    Tutorial::Step& run(float elapsed, std::initializer_list<const char*> highlighted) {
        // Replaces any earlier steps with the single new one and makes it current, then publishes
        // the tutorial through the global pointer. The returned reference lets callers add
        // captions before the next frame is painted.
        tutorial.steps.clear();
        Tutorial::Step step;
        step.elapsedTime = elapsed;
        for (const char* id : highlighted) {
            step.highlightedWidgets.append(U8String(id));
        }
        tutorial.steps.append(step);
        tutorial.currentIndex = 0;
        Qvk::GTutorial = &tutorial;
        return tutorial.steps[0];
    }
    static void AddCaption(Tutorial::Step& step, const char* text, const char* target, int32_t kind, SVec2 anchor,
                           SVec2 pivot) {
        // Anchor and pivot are fractions. For example, anchor (1, 0.5) with pivot (0, 0.5) puts
        // the caption's left middle on the target's right middle.
        Tutorial::Caption caption;
        caption.text = U8String(text);
        caption.target = U8String(target);
        caption.kind = kind;
        caption.anchor = anchor;
        caption.pivot = pivot;
        step.captions.append(caption);
    }
    static Rgba Middle(const Picture& picture, const SRectF& rect) {
        // Treats right as a width, following the constructor order noted at PanelA. PanelA gives
        // (20 + 40/2, 20 + 30/2) = (40, 35), and PanelB gives (135, 75).
        return picture.at(static_cast<unsigned>(rect.left + rect.right / 2.0f),
                          static_cast<unsigned>(rect.top + rect.bottom / 2.0f));
    }
    // Columns of the aqua pixels of row `y` between x0 and x1.
    static std::vector<int> AquaColumns(const Picture& picture, int y, int x0, int x1) {
        std::vector<int> columns;
        // Clamps the range to the picture so callers may pass wide bounds such as 0..200. Columns
        // come out in increasing x, so front() is the leftmost aqua pixel.
        for (int x = std::max(x0, 0); x < std::min(x1, static_cast<int>(picture.width)); ++x) {
            if (IsAqua(picture.at(static_cast<unsigned>(x), static_cast<unsigned>(y)))) {
                columns.push_back(x);
            }
        }
        return columns;
    }

    Qvk::UITutorialLayer* layer = nullptr;
    Tutorial tutorial;
};

TEST_F(TutorialLayers, WithoutATutorialNothingIsDrawn) {
    // Both sublayers must exist and cover the whole layer before any painting is checked.
    ASSERT_NE(layer->getMaskLayer(), nullptr);
    ASSERT_NE(layer->getUILayer(), nullptr);
    EXPECT_EQ(layer->getMaskLayer()->getGeometry().getSize(), SVec2(kWidth, kHeight)) << "the mask covers the layer";
    EXPECT_EQ(layer->getUILayer()->getGeometry().getSize(), SVec2(kWidth, kHeight));
    EXPECT_EQ(layer->getMaskLayer()->getStyle()->getClip(), EClipType::Mask);
    const Picture picture = frame("TutorialLayers_None");
    // Pixel (5, 5) is plain ground away from both panels, so it must keep the undimmed grey.
    EXPECT_EQ(picture.at(5, 5), (Rgba{Ground, Ground, Ground, 255}));
    EXPECT_EQ(Middle(picture, PanelA), PanelBlue);
    EXPECT_EQ(Middle(picture, PanelB), PanelBlue);
    // Row 35 runs through PanelA's middle. No aqua there means no highlight frame was drawn.
    EXPECT_TRUE(AquaColumns(picture, 35, 0, 200).empty());
    // A tutorial whose index lies past its steps draws nothing either.
    run(5.0f, {"panel-a"});
    // With a single step, index 1 lies past the end. The layer must then leave the ground exactly
    // as with no tutorial.
    tutorial.currentIndex = 1;
    const Picture past = frame("TutorialLayers_PastTheSteps");
    EXPECT_EQ(past.at(5, 5), (Rgba{Ground, Ground, Ground, 255}));
}

TEST_F(TutorialLayers, TheMaskDimsAllButTheHighlightedWidgets) {
    // The unknown id must be passed over without spoiling the highlight of panel-a.
    run(5.0f, {"panel-a", "no-such-widget"});
    const Picture picture = frame("TutorialLayers_Mask");
    // 60 % of the ground level: lround(128 * 0.6) = lround(76.8) = 77, compared within 2 levels.
    const uint8_t dimmed = static_cast<uint8_t>(std::lround(Ground * 0.6));
    // Pixels (5, 110) and (195, 5) lie in the ground, far from both panels.
    EXPECT_TRUE(TestSupport::Near(picture.at(5, 110), {dimmed, dimmed, dimmed, 255}, 2)) << "the ground is dimmed";
    EXPECT_TRUE(TestSupport::Near(picture.at(195, 5), {dimmed, dimmed, dimmed, 255}, 2));
    EXPECT_EQ(Middle(picture, PanelA), PanelBlue) << "the highlighted panel stays bright";
    // A pixel just inside PanelA's top left corner stays exactly blue. This shows the cut-out in
    // the mask reaches the panel's edges.
    EXPECT_EQ(picture.at(static_cast<unsigned>(PanelA.left + 1), static_cast<unsigned>(PanelA.top + 1)), PanelBlue);
    // The panel that is not highlighted dims like the ground: 200 * 0.6 = 120 in the blue channel.
    EXPECT_TRUE(TestSupport::Near(Middle(picture, PanelB), {0, 0, 120, 255}, 2)) << "the other panel is dimmed";
}

TEST_F(TutorialLayers, AStepWithoutHighlightsLeavesTheWindowUndimmed) {
    Tutorial::Step& step = run(5.0f, {});
    // A kind-0 caption with no target. Its presence alone must not bring up the mask.
    AddCaption(step, "Hi", "", 0, SVec2(0.9f, 0.9f), SVec2(1.0f, 1.0f));
    const Picture picture = frame("TutorialLayers_NoHighlights");
    EXPECT_EQ(picture.at(5, 5), (Rgba{Ground, Ground, Ground, 255}));
    EXPECT_EQ(Middle(picture, PanelB), PanelBlue);
    EXPECT_TRUE(AquaColumns(picture, 35, 0, 200).empty()) << "no frame without highlights";
}

TEST_F(TutorialLayers, TheFrameClosesInFromAHundredUnitsAndThenBreathes) {
    // FrameInset maps a step's elapsed seconds to the frame's distance from its widget. It is 100
    // at the start and still above 6 at 0.3 s.
    EXPECT_EQ(Qvk::UITutorialUILayer::FrameInset(0.0f), 100.0f);
    EXPECT_GT(Qvk::UITutorialUILayer::FrameInset(0.3f), 6.0f) << "still closing in";
    // Sampling every 0.05 s up to 30 s checks that, from one second on, the inset stays within
    // 2..6 units.
    for (float t = 1.0f; t < 30.0f; t += 0.05f) {
        const float inset = Qvk::UITutorialUILayer::FrameInset(t);
        ASSERT_GE(inset, 2.0f) << t;
        ASSERT_LE(inset, 6.0f) << t;
    }

    // Painted: at 0 s the frame around panel B lies 100 units out, left of the window; later it hugs it.
    run(0.0f, {"panel-b"});
    const Picture start = frame("TutorialLayers_FrameStart");
    // Row 75, the middle of PanelB: 60 + 30 / 2.
    const int rowB = static_cast<int>(PanelB.top + PanelB.bottom / 2.0f);
    // The row may cross at most the vertical stroke near x 10, so 3 aqua pixels at most. Anything
    // more would mean a frame side near the panel.
    EXPECT_TRUE(AquaColumns(start, rowB, 0, 200).size() <= 3) << "no frame near the panel at the start";
    // 110 - 100 = 10, so the frame's left side crosses the row near x 10.
    EXPECT_FALSE(AquaColumns(start, rowB, 5, 15).empty()) << "the left side 100 units out, at x = 10";

    for (float t : {1.0f, 2.3f, 4.0f}) {
        SCOPED_TRACE(t);
        // Changing the step's elapsed time in place is enough, because the next frame reads it
        // again.
        tutorial.steps[0].elapsedTime = t;
        const Picture picture = frame("TutorialLayers_Frame");
        const float inset = Qvk::UITutorialUILayer::FrameInset(t);
        // Searches only between x 90 and the panel's left edge at 110.
        const std::vector<int> left = AquaColumns(picture, rowB, 90, static_cast<int>(PanelB.left));
        ASSERT_FALSE(left.empty()) << "no frame left of the panel";
        // The first aqua column sits at 110 minus the current inset, within 2 pixels. For example,
        // an inset of 6 puts it at 104.
        EXPECT_NEAR(left.front(), PanelB.left - inset, 2.0f);
        // 110 - 7 = 103 bounds the widest breath of 6 plus one pixel of stroke. The next check
        // keeps the frame off the panel itself: at most x 109.
        EXPECT_GE(left.front(), static_cast<int>(PanelB.left) - 7);
        EXPECT_LE(left.back(), static_cast<int>(PanelB.left) - 1);
    }
}

TEST_F(TutorialLayers, AKindZeroCaptionIsCentredOnItsPlate) {
    Tutorial::Step& step = run(5.0f, {});
    // A centred anchor and pivot put the plate's middle at the window's middle, which the checks
    // below expect at (100, 60).
    AddCaption(step, "Hello", "", 0, SVec2(0.5f, 0.5f), SVec2(0.5f, 0.5f));
    // Over the plain ground only: the panels move away.
    window->getChild(1)->getStyle()->setVisibility(EVisibility::Hidden);
    window->getChild(2)->getStyle()->setVisibility(EVisibility::Hidden);
    const Picture picture = frame("TutorialLayers_Caption0");
    const uint8_t plate = Ground / 2;
    const auto onPlate = [&](unsigned x, unsigned y) {
        // Anything more than 6 levels away from the ground counts as plate or text, so the box
        // found below bounds the plate.
        return !TestSupport::Near(picture.at(x, y), {Ground, Ground, Ground, 255}, 6);
    };
    // The plate: everything that is not the ground.
    unsigned left = picture.width, right = 0, top = picture.height, bottom = 0;
    for (unsigned y = 0; y < picture.height; ++y) {
        for (unsigned x = 0; x < picture.width; ++x) {
            if (onPlate(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    ASSERT_LT(left, right) << "no plate";
    EXPECT_NEAR((left + right) / 2.0, 100.0, 1.5) << left << ".." << right;
    EXPECT_NEAR((top + bottom) / 2.0, 60.0, 1.5) << top << ".." << bottom;
    // Three pixels in from the plate's left edge on its middle row lies inside the 10-unit margin,
    // so no glyph covers it.
    EXPECT_TRUE(TestSupport::Near(picture.at(left + 3, (top + bottom) / 2), {plate, plate, plate, 255}, 2))
        << "half black";
    // The text lies inside the plate, 10 units from its edges.
    unsigned textLeft = picture.width, textRight = 0, textTop = picture.height, textBottom = 0;
    // Only the plate's box is searched for white, so any text found lies on the plate.
    for (unsigned y = top; y <= bottom; ++y) {
        for (unsigned x = left; x <= right; ++x) {
            if (IsWhite(picture.at(x, y))) {
                textLeft = std::min(textLeft, x);
                textRight = std::max(textRight, x);
                textTop = std::min(textTop, y);
                textBottom = std::max(textBottom, y);
            }
        }
    }
    ASSERT_LT(textLeft, textRight) << "no text on the plate";
    EXPECT_GE(textLeft, left + 10);
    EXPECT_LE(textRight, right - 10);
    EXPECT_GE(textTop, top + 10);
    EXPECT_LE(textBottom, bottom - 10);
    // Glyphs may start a little after their pen position, so up to 3 pixels past the margin is
    // allowed.
    EXPECT_LE(textLeft - (left + 10), 3u) << "the text starts at the plate's margin";
    EXPECT_NEAR((textLeft + textRight) / 2.0, 100.0, 2.0);
}

TEST_F(TutorialLayers, AKindOneCaptionStartsAtItsTargetsRightEdge) {
    Tutorial::Step& step = run(5.0f, {});
    AddCaption(step, "Hello", "panel-a", 1, SVec2(1.0f, 0.5f), SVec2(0.0f, 0.5f));
    // A caption whose target id does not exist must draw nothing. Text placed at (0, 0) would land
    // left of the edge and fail the checks below.
    AddCaption(step, "Gone", "no-such-widget", 1, SVec2(0.0f, 0.0f), SVec2(0.0f, 0.0f));
    const Picture picture = frame("TutorialLayers_Caption1");
    // 20 + 40 = 60, PanelA's right edge.
    const unsigned edge = static_cast<unsigned>(PanelA.left + PanelA.right);
    unsigned textLeft = picture.width, textTop = picture.height, textBottom = 0;
    for (unsigned y = 0; y < picture.height; ++y) {
        for (unsigned x = 0; x < picture.width; ++x) {
            if (IsWhite(picture.at(x, y))) {
                textLeft = std::min(textLeft, x);
                textTop = std::min(textTop, y);
                textBottom = std::max(textBottom, y);
            }
        }
    }
    ASSERT_LT(textTop, textBottom) << "no caption drawn";
    EXPECT_GE(textLeft, edge);
    EXPECT_LE(textLeft, edge + 3) << "the text starts at the panel's right edge";
    // The text's vertical centre must lie near 35, the middle row of PanelA.
    EXPECT_NEAR((textTop + textBottom) / 2.0, PanelA.top + PanelA.bottom / 2.0, 3.0) << "centred on the panel";
    EXPECT_EQ(picture.at(5, 5), (Rgba{Ground, Ground, Ground, 255})) << "no plate, no dimming";
}

TEST_F(TutorialLayers, TheClassFactoryMakesTheLayers) {
    // Each tutorial layer class must be constructible through the class factory by its name
    // string.
    expectMadeByName<Qvk::UITutorialLayer>("UITutorialLayer");
    expectMadeByName<Qvk::UITutorialMaskLayer>("UITutorialMaskLayer");
    expectMadeByName<Qvk::UITutorialUILayer>("UITutorialUILayer");
}

} // namespace
