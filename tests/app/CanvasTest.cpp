// The canvas with its own render target, drawn without a display: the target follows the widget's size
// (never below 8 pixels a side), is redrawn only after a change, and is painted as one texture at the
// widget's place whatever the painter's offset and DPI. Then the piano roll's scroll animation, driven frame
// by frame with a fixed frame time: it eases to the play cursor and stops at its target, at the content's
// left end (not merely because it starts there), and on a wheel step, a pan, a scroll-bar drag or a timeline
// drag.

#include "tests/app/ProgramEditor.h"
#include "tests/orvgui/GuiTestEnvironment.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestFonts.h"

#include "app/pianoroll/UICanvas.h"
#include "app/pianoroll/UIMidiView.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvapp/renderer/SRenderTarget.h"
#include "orvapp/renderer/SRenderer.h"
#include "orvgui/widget/SPointerEvent.h"
#include "qvkeditor/commands/CMD_TrackSelectOperation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

using AppTest::ProgramEditor;
using Orv::SVec2;
using TestSupport::Picture;
using TestSupport::Rgba;

namespace {

const Rgba Red{255, 0, 0, 255};
const Rgba Green{0, 255, 0, 255};
const Rgba Clear{0, 0, 0, 0};
const Rgba Black{0, 0, 0, 255};

// Two rectangles in content units: red over (0, 0)-(50, 40), green over (50, 40)-(80, 60).
class PatternCanvas : public Qvk::UICanvas {
public:
    using UICanvas::onArrange;
    using UICanvas::onPaint;
    using UICanvas::onTick;

    int renders = 0;

protected:
    void onRender() override {
        ++renders;
        fillRect(Orv::SColorF(1.0f, 0.0f, 0.0f, 1.0f), Orv::SVec3(0.0f, 0.0f, 0.0f), SVec2(50.0f, 40.0f));
        fillRect(Orv::SColorF(0.0f, 1.0f, 0.0f, 1.0f), Orv::SVec3(50.0f, 40.0f, 0.0f), SVec2(30.0f, 20.0f));
    }
};

class CanvasRenderTarget : public GuiTest::GuiEnvironment {
protected:
    void SetUp() override {
        GuiEnvironment::SetUp();
        gl = std::make_unique<TestSupport::HeadlessGL>();
        if (!gl->ok()) {
            QVK_SKIP_OR_FAIL(gl->log());
        }
    }
    void TearDown() override {
        if (canvas != nullptr) {
            canvas->destroyAll(true);
        }
        gl.reset();
        GuiEnvironment::TearDown();
    }
    PatternCanvas* make(bool own) {
        canvas = new PatternCanvas();
        Qvk::UICanvas::ConstructArgs args = Qvk::UICanvas::MakeConstructArgs();
        args.useRenderTarget = own;
        canvas->construct(&args);
        return canvas;
    }
    // Sets the widget's size and runs the arrange step that a layout pass would.
    void arrange(SVec2 size) {
        canvas->setSize(size);
        Orv::SArray<Orv::SWidget*> children;
        canvas->onArrange(children);
    }
    static Picture read(Orv::SRenderTarget* target, const std::string& name) {
        Picture picture = TestSupport::ReadBack(target);
        EXPECT_FALSE(picture.writePng(name).empty());
        return picture;
    }

    std::unique_ptr<TestSupport::HeadlessGL> gl;
    PatternCanvas* canvas = nullptr;
};

TEST_F(CanvasRenderTarget, TheOwnTargetFollowsTheSizeAndIsRedrawnOnlyAfterAChange) {
    make(true);
    Orv::SRenderTarget* target = canvas->getRenderTarget();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->getWidth(), 100u);
    EXPECT_EQ(target->getHeight(), 100u);
    EXPECT_EQ(canvas->renders, 0) << "nothing is drawn before the first arrange";

    // The first arrange sizes the target to the widget and draws the content.
    arrange(SVec2(160.0f, 120.0f));
    EXPECT_EQ(target->getWidth(), 160u);
    EXPECT_EQ(target->getHeight(), 120u);
    EXPECT_EQ(canvas->renders, 1);
    const Picture first = read(target, "CanvasRenderTarget_First");
    EXPECT_EQ(first.at(10, 10), Red);
    EXPECT_EQ(first.at(49, 39), Red);
    EXPECT_EQ(first.at(60, 50), Green);
    EXPECT_EQ(first.at(79, 59), Green);
    EXPECT_EQ(first.at(50, 10), Clear) << "cleared to transparent around the content";
    EXPECT_EQ(first.at(140, 100), Clear);

    // Nothing changed: neither the same size nor a frame draws again.
    arrange(SVec2(160.0f, 120.0f));
    canvas->onTick(1.0f / 60.0f);
    EXPECT_EQ(canvas->renders, 1);

    // A scroll marks the content dirty; the next frame draws it once, shifted.
    canvas->setOffset(SVec2(-20.0f, -10.0f));
    EXPECT_TRUE(canvas->isDirty());
    EXPECT_EQ(canvas->renders, 1) << "drawn in the frame, not at the change";
    canvas->onTick(1.0f / 60.0f);
    canvas->onTick(1.0f / 60.0f);
    EXPECT_EQ(canvas->renders, 2);
    EXPECT_FALSE(canvas->isDirty());
    const Picture scrolled = read(target, "CanvasRenderTarget_Scrolled");
    EXPECT_EQ(scrolled.at(5, 5), Red);
    EXPECT_EQ(scrolled.at(29, 29), Red);
    EXPECT_EQ(scrolled.at(31, 5), Clear);
    EXPECT_EQ(scrolled.at(40, 40), Green);
    EXPECT_EQ(scrolled.at(59, 49), Green);
    EXPECT_EQ(scrolled.at(61, 49), Clear);

    // A zoom too: twice as large about the view's corner.
    canvas->zoomAt(SVec2(2.0f, 2.0f), SVec2(0.0f, 0.0f));
    canvas->onTick(1.0f / 60.0f);
    EXPECT_EQ(canvas->renders, 3);
    const Picture zoomed = read(target, "CanvasRenderTarget_Zoomed");
    EXPECT_EQ(zoomed.at(59, 59), Red);
    EXPECT_EQ(zoomed.at(61, 61), Green);
    EXPECT_EQ(zoomed.at(119, 99), Green);

    // A new size draws at once; a tiny widget still gets an 8 x 8 target.
    arrange(SVec2(5.0f, 3.0f));
    EXPECT_EQ(canvas->renders, 4);
    EXPECT_EQ(target->getWidth(), 8u);
    EXPECT_EQ(target->getHeight(), 8u);
}

TEST_F(CanvasRenderTarget, ItIsPaintedAsOneTextureAndLeavesThePainterAsItWas) {
    make(true);
    arrange(SVec2(160.0f, 120.0f));
    ASSERT_EQ(canvas->renders, 1);

    Orv::SRenderTarget* window = Orv::SRenderer::CreateRenderTarget(200, 150);
    Orv::SGraphics* painter = Orv::SRenderer::CreateGraphics(window);
    ASSERT_NE(painter, nullptr);
    painter->begin();
    painter->clear(Orv::SColorF(0.0f, 0.0f, 0.0f, 1.0f));
    // A painter that is offset and scaled: the texture goes at the widget's own pixel place regardless.
    painter->setPositionOffset(Orv::SVec3(30.0f, 20.0f, 0.0f));
    painter->setDpi(2.0f);
    painter->setAutoPixelAlignment(true);
    canvas->onPaint(painter);
    EXPECT_EQ(canvas->renders, 1) << "painting shows the target, it does not draw the content";
    EXPECT_EQ(painter->getPositionOffset().x, 30.0f);
    EXPECT_EQ(painter->getPositionOffset().y, 20.0f);
    EXPECT_EQ(painter->getDpi(), 2.0f);
    EXPECT_TRUE(painter->isAutoPixelAlignment());
    painter->setPositionOffset(Orv::SVec3(0.0f, 0.0f, 0.0f));
    painter->setDpi(1.0f);
    painter->end();
    painter->present();
    const Picture painted = read(window, "CanvasRenderTarget_Painted");
    EXPECT_EQ(painted.at(10, 10), Red) << "upright, at the widget's place";
    EXPECT_EQ(painted.at(49, 39), Red);
    EXPECT_EQ(painted.at(60, 50), Green);
    EXPECT_EQ(painted.at(79, 59), Green);
    EXPECT_EQ(painted.at(100, 10), Black) << "the target's clear colour lets the window show through";
    EXPECT_EQ(painted.at(180, 140), Black) << "nothing beyond the widget";
    painter->destroy();
    window->destroy();
}

TEST_F(CanvasRenderTarget, WithoutItTheContentIsDrawnStraightIntoThePainter) {
    make(false);
    EXPECT_EQ(canvas->getRenderTarget(), nullptr);
    arrange(SVec2(160.0f, 120.0f));
    canvas->redraw();
    canvas->setOffset(SVec2(-20.0f, -10.0f));
    canvas->onTick(1.0f / 60.0f);
    EXPECT_EQ(canvas->renders, 0) << "no own target: arrange, redraw and frames draw nothing";

    Orv::SRenderTarget* window = Orv::SRenderer::CreateRenderTarget(200, 150);
    Orv::SGraphics* painter = Orv::SRenderer::CreateGraphics(window);
    ASSERT_NE(painter, nullptr);
    painter->begin();
    painter->clear(Orv::SColorF(0.0f, 0.0f, 0.0f, 1.0f));
    canvas->onPaint(painter);
    painter->end();
    painter->present();
    EXPECT_EQ(canvas->renders, 1);
    const Picture painted = read(window, "CanvasRenderTarget_Direct");
    EXPECT_EQ(painted.at(5, 5), Red);
    EXPECT_EQ(painted.at(40, 40), Green);
    EXPECT_EQ(painted.at(100, 100), Black);
    painter->destroy();
    window->destroy();
}

// A text drawn with drawText, its words, colour and size set between frames.
class TextCanvas : public Qvk::UICanvas {
public:
    using UICanvas::onArrange;
    using UICanvas::onTick;

    Orv::U8String text = Orv::U8String("MMMM\nMMMM");
    Orv::SColorF color = Orv::SColorF(1.0f, 0.0f, 0.0f, 1.0f);
    float fontSize = 24.0f;

protected:
    void onRender() override {
        drawText(color, Orv::SColorF::Transparent, text, fontSize, SVec2(10.0f, 10.0f), 0.0f, SVec2(0.0f, 0.0f), 1.0f,
                 true);
    }
};

// How many pixels of a picture are clearly red, and how many clearly green.
struct Inked {
    int red = 0;
    int green = 0;
};
Inked CountInk(const Picture& picture) {
    Inked ink;
    for (unsigned y = 0; y < picture.height; ++y) {
        for (unsigned x = 0; x < picture.width; ++x) {
            const Rgba p = picture.at(x, y);
            ink.red += p.a > 128 && p.r > 128 && p.g < 64 ? 1 : 0;
            ink.green += p.a > 128 && p.g > 128 && p.r < 64 ? 1 : 0;
        }
    }
    return ink;
}

// The canvas keeps drawText's laid-out lines from frame to frame: what a frame draws follows the text, colour
// and size it is given then, never a line kept from an earlier frame.
TEST_F(CanvasRenderTarget, DrawnTextFollowsItsWordsColourAndSizeFromFrameToFrame) {
    if (!TestSupport::AddCjkFont()) {
        QVK_SKIP_OR_FAIL("no font for the text (scripts/install-deps installs fonts-wqy-microhei)");
    }
    auto* view = new TextCanvas();
    Qvk::UICanvas::ConstructArgs args = Qvk::UICanvas::MakeConstructArgs();
    args.useRenderTarget = true;
    view->construct(&args);
    view->setSize(SVec2(200.0f, 120.0f));
    Orv::SArray<Orv::SWidget*> children;
    view->onArrange(children);
    Orv::SRenderTarget* target = view->getRenderTarget();
    ASSERT_NE(target, nullptr);
    const auto frame = [&](const std::string& name) {
        view->redraw();
        view->onTick(1.0f / 60.0f);
        return CountInk(read(target, name));
    };

    const Inked first = frame("CanvasText_Red");
    ASSERT_GT(first.red, 50) << "two lines of red text";
    EXPECT_EQ(first.green, 0);
    const Inked again = frame("CanvasText_RedAgain");
    EXPECT_EQ(again.red, first.red) << "the same text draws the same";

    view->color = Orv::SColorF(0.0f, 1.0f, 0.0f, 1.0f);
    const Inked green = frame("CanvasText_Green");
    EXPECT_EQ(green.red, 0);
    EXPECT_EQ(green.green, first.red) << "the same glyphs in the new colour";

    view->text = Orv::U8String("MMMM");
    const Inked oneLine = frame("CanvasText_OneLine");
    EXPECT_GT(oneLine.green, first.red / 4);
    EXPECT_LT(oneLine.green, first.red * 3 / 4) << "one line of the two";

    view->fontSize = 48.0f;
    const Inked larger = frame("CanvasText_Larger");
    EXPECT_GT(larger.green, oneLine.green * 2) << "twice the size covers about four times the pixels";

    view->text = Orv::U8String("");
    EXPECT_EQ(frame("CanvasText_Empty").green, 0);
    view->destroyAll(true);
}

// The view's frame step, wheel and press, reachable from the tests.
class StepView : public Qvk::UIMidiView {
public:
    using UIMidiView::onLayoutUpdated;
    using UIMidiView::onMouseDown;
    using UIMidiView::onMouseUp;
    using UIMidiView::onTick;
};

class PianoRollScroll : public GuiTest::GuiEnvironment {
protected:
    static constexpr float Frame = 1.0f / 60.0f;

    void SetUp() override {
        GuiEnvironment::SetUp();
        program = std::make_unique<ProgramEditor>();
        program->project->setPPQ(96);
        Qvk::Track* track = program->newTrack(48, 84);
        program->addNotes(track, {ProgramEditor::Note(0, 96, 60), ProgramEditor::Note(96 * 400, 96, 62)});
        program->editor->executeCommand(Qvk::CMD_TrackSelectOperation(track, Qvk::CMD_TrackSelectOperation::Select),
                                        true);
        view = new StepView();
        Qvk::UIMidiView::ConstructArgs args = Qvk::UIMidiView::MakeConstructArgs();
        view->construct(&args);
        view->setSize(SVec2(800.0f, 400.0f));
        view->onLayoutUpdated();
    }
    void TearDown() override {
        view->destroyAll(true);
        program.reset();
        GuiEnvironment::TearDown();
    }
    // The offset x at which `tick` sits at `fraction` of the width.
    float targetFor(double tick, float fraction) const {
        return static_cast<float>(-(view->zoom.x * tick - static_cast<double>(fraction * 800.0f)));
    }
    // Frames until the animation ends (at most `limit`); how many ran.
    int runAnimation(int limit = 600) {
        int frames = 0;
        while (view->isScrollAnimActive() && frames < limit) {
            view->onTick(Frame);
            ++frames;
        }
        return frames;
    }

    std::unique_ptr<ProgramEditor> program;
    StepView* view = nullptr;
};

TEST_F(PianoRollScroll, TheAnimationEasesToThePlayCursorAndStops) {
    program->player().setTick(96 * 64);
    view->scrollToPlayCursor(true, 0.4f);
    ASSERT_TRUE(view->isScrollAnimActive());
    const float target = targetFor(96.0 * 64.0, 0.4f);
    ASSERT_LT(target, -1000.0f);

    // A frame of no time (the application's first after a timer reset) leaves the view at the start and the
    // animation running.
    view->onTick(0.0f);
    EXPECT_TRUE(view->isScrollAnimActive());
    EXPECT_EQ(view->offset.x, 0.0f);
    // Each frame covers dt × 10 of the distance left.
    view->onTick(0.05f);
    EXPECT_NEAR(view->offset.x, target * 0.5f, 0.01f);
    view->onTick(0.05f);
    EXPECT_NEAR(view->offset.x, target * 0.75f, 0.01f);
    const int frames = runAnimation();
    EXPECT_LT(frames, 200);
    EXPECT_FALSE(view->isScrollAnimActive());
    EXPECT_NEAR(view->offset.x, target, 2.0f) << "stopped within 2 pixels of its target";
    // The cursor sits at 40 % of the width.
    const float cursor = view->zoom.x * 96.0f * 64.0f + view->offset.x;
    EXPECT_NEAR(cursor, 320.0f, 2.0f);

    // Stopped, it stays put.
    const float settled = view->offset.x;
    view->onTick(Frame);
    EXPECT_EQ(view->offset.x, settled);

    // A frame of a second or more goes the whole way at once: the step is at most the distance left.
    program->player().setTick(96 * 128);
    view->scrollToPlayCursor(true, 0.0f);
    view->onTick(1.5f);
    EXPECT_FLOAT_EQ(view->offset.x, targetFor(96.0 * 128.0, 0.0f));
    EXPECT_FALSE(view->isScrollAnimActive());
}

TEST_F(PianoRollScroll, TheAnimationStopsAtTheContentsLeftEnd) {
    view->setOffset(SVec2(-3000.0f, view->offset.y));
    program->player().setTick(0);
    // Tick 0 at 40 % of the width lies right of the content's start: the clamp holds the offset at 0.
    view->scrollToPlayCursor(true, 0.4f);
    EXPECT_GT(targetFor(0.0, 0.4f), 0.0f);
    const int frames = runAnimation();
    EXPECT_LT(frames, 200);
    EXPECT_FALSE(view->isScrollAnimActive());
    EXPECT_EQ(view->offset.x, 0.0f);
}

TEST_F(PianoRollScroll, AWheelPanScrollBarOrTimelineDragStopsTheAnimation) {
    struct Case {
        const char* what;
        std::function<void()> interrupt;
        std::function<void()> release;
    };
    Orv::SPointerEvent press;
    press.m_button = Orv::EMouseButton::Right;
    press.m_position = SVec2(300.0f, 200.0f);
    const Case cases[] = {
        {"a wheel step", [&] { view->wheelThisTick = true; }, [] {}},
        {"a pan",
         [&] {
             view->onMouseDown(press);
             ASSERT_TRUE(view->isPanning());
         },
         [&] { view->onMouseUp(press); }},
        {"a scroll-bar drag", [&] { view->scrollBarDragging = true; }, [&] { view->scrollBarDragging = false; }},
        {"a timeline drag", [&] { program->player().setTimelineDraging(true); },
         [&] { program->player().setTimelineDraging(false); }},
    };
    for (const Case& c : cases) {
        view->setOffset(SVec2(0.0f, view->offset.y));
        program->player().setTick(96 * 64);
        view->scrollToPlayCursor(true, 0.4f);
        view->onTick(0.05f);
        const float partway = view->offset.x;
        ASSERT_LT(partway, -100.0f) << c.what;
        c.interrupt();
        view->onTick(0.05f);
        EXPECT_FALSE(view->isScrollAnimActive()) << c.what;
        EXPECT_EQ(view->offset.x, partway) << c.what << ": the view stays where it was";
        c.release();
        view->onTick(0.05f);
        EXPECT_FALSE(view->isScrollAnimActive()) << c.what << ": it does not resume";
        EXPECT_EQ(view->offset.x, partway) << c.what;
    }
}

} // namespace
