// The time view end to end on a private X server (Xvfb with openbox), driven with xdotool: it is exactly as
// large as its text, shows the left-right resize cursor, and a real drag of 300 units over a 40 s project
// moves the play position 20 s; a drag past the end stops at the end tick and resumes playback on release.

#include "tests/app/FrontWidget.h"
#include "tests/app/ProgramEditor.h"
#include "tests/app/QuietContext.h"
#include "tests/orvgui/GuiXServerFixture.h"

#include "app/mainwindow/UITimeView.h"
#include "orvapp/platform/PlatformWindow.h"
#include "orvapp/richtext/STextBlock.h"
#include "orvgui/controls/SWindow.h"
#include "orvgui/style/SControlWidget_Style.h"
#include "tests/support/TestPng.h"
#include "tests/support/XWindowProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace Orv;

namespace {

// Fixture for one time view on the X server. SetUp builds a 40 s project and a 300 x 160 window
// holding the view top-left at margin (40, 30). It then waits until the window is mapped, holds
// the keyboard and is quiet. The helpers move and press the real pointer through xdotool.
class TimeViewXServerTest : public GuiXServerFixture {
protected:
    TimeViewXServerTest() : GuiXServerFixture(GuiStart::Initialised) {}

    void SetUp() override {
        GuiXServerFixture::SetUp();
        // Without a running server, SetUp returns early, so program, window and view stay unset.
        if (!started()) {
            return;
        }
        program = std::make_unique<AppTest::ProgramEditor>();
        // At 480 ticks a beat and two beats a second, one second is 960 ticks. 38400 / 960 = 40 s,
        // which the assert below checks.
        program->project->setPPQ(480); // 120 BPM: 960 ticks a second
        program->endAt(EndTick);
        ASSERT_DOUBLE_EQ(program->player().tickToTime(EndTick), 40.0);

        SWindow::ConstructArgs windowArgs = SWindow::MakeConstructArgs();
        windowArgs.title = U8String("Quavertonwick time view");
        windowArgs.position = SVec2(100.0f, 100.0f);
        windowArgs.size = SVec2(300.0f, 160.0f);
        window = make<SWindow>(windowArgs);
        Qvk::UITimeView::ConstructArgs args = Qvk::UITimeView::MakeConstructArgs();
        // The alignment and margin are set only if the default style is a SControlWidget_Style.
        // Otherwise the view keeps the style's own placement.
        if (auto* style = dynamic_cast<SControlWidget_Style*>(args.style.get())) {
            style->HAlign(EHAlign::Left, true)
                .VAlign(EVAlign::Top, true)
                .Margin(SRectF(40.0f, 30.0f, 0.0f, 0.0f), true);
        }
        view = new Qvk::UITimeView();
        view->construct(&args);
        window->addWidget(view);
        window->show(EWindowShowMode::Normal);
        // The window id is the string that xdotool, xwininfo and import take.
        xid = xidOf(window->getAppWindow());
        // On failure, xwininfo's report on the window is printed with the message.
        ASSERT_TRUE(pumpUntil([&] { return mapped(xid); })) << s_server->run({"xwininfo", "-id", xid});
        // --sync makes xdotool wait until the window is active before the focus check below.
        s_server->xdotool({"windowactivate", "--sync", xid});
        ASSERT_TRUE(pumpUntil([&] { return TestSupport::HasKeyboardFocus(xid); })) << "the window has the keyboard";
        ASSERT_TRUE(pumpUntil([&] { return AppTest::IsQuiet(window->getContext()); })) << "the window settles";
    }

    // Moves onto the view's middle (the window's client pixels) in two steps, so that it hears a move.
    void pointAtView() {
        // The pixel rect is in the window's client pixels, which is what MoveInTwoSteps takes with
        // the xid. The centre is truncated to whole pixels.
        const SRectF rect = view->getGeometry().getPixelRect();
        TestSupport::MoveInTwoSteps(*s_server, xid, static_cast<int>((rect.left + rect.right) / 2.0f),
                                    static_cast<int>((rect.top + rect.bottom) / 2.0f), [&] { takeInput(); });
        takeInput();
        EXPECT_TRUE(pumpUntil([&] { return AppTest::FrontIsIn(window->getContext(), view); })) << "over the view";
    }
    // Each of `steps` moves goes dx / steps in integer division: 300 / 3 gives 100 per move. A dx
    // that does not divide evenly drops the remainder. The pointer must already be over the view,
    // or the press starts no drag and the assert fails.
    void dragBy(int dx, int steps) {
        ASSERT_TRUE(s_server->xdotool({"mousedown", "1"}));
        ASSERT_TRUE(pumpUntil([&] { return view->isDragging(); })) << "the press did not start a drag";
        for (int i = 0; i < steps; ++i) {
            ASSERT_TRUE(s_server->xdotool({"mousemove_relative", "--", std::to_string(dx / steps), "0"}));
            takeInput();
        }
    }
    // Ends the drag begun by dragBy, waiting until the view reports it over.
    void release() {
        ASSERT_TRUE(s_server->xdotool({"mouseup", "1"}));
        ASSERT_TRUE(pumpUntil([&] { return !view->isDragging(); })) << "the release did not end the drag";
    }

    // 38400 ticks at 960 a second make the 40 s project end.
    static constexpr uint32_t EndTick = 38400;
    // Declared first: it outlives the window, which goes in the fixture's TearDown.
    std::unique_ptr<AppTest::ProgramEditor> program;
    SWindow* window = nullptr;
    Qvk::UITimeView* view = nullptr;
    std::string xid;
};

TEST_F(TimeViewXServerTest, IsAsLargeAsItsTextAndShowsTheLeftRightCursor) {
    // 65 s is 62400 ticks, and 96 more ticks are 0.1 s. The clock reads "1:05".
    program->player().setTick(960 * 65 + 96); // 65.1 s
    ASSERT_TRUE(pumpUntil([&] { return std::string(view->getShownText().minutesSeconds.data()) == "1:05"; }));
    ASSERT_TRUE(pumpUntil([&] { return AppTest::IsQuiet(window->getContext()); })) << "laid out and painted";
    // The same two spans laid out on their own.
    STextBlock block;
    STextBlock::Paragraph* paragraph = STextBlock::Paragraph::Create();
    const Qvk::UITimeView::ClockText shown = view->getShownText();
    STextBlock::Span* clock = STextBlock::Span::Create(shown.minutesSeconds);
    clock->Size(25).Weight(ETextWeight::Lighter);
    STextBlock::Span* hundredths = STextBlock::Span::Create(shown.hundredths);
    hundredths->Size(20).Weight(ETextWeight::Lighter);
    paragraph->addNode(clock);
    paragraph->addNode(hundredths);
    block.addParagraph(paragraph);
    // The spans are laid out at the view's layout scale, so the bound is in pixels. Dividing by
    // that scale gives layout units: a 180-pixel bound at scale 2 should be a 90-unit view.
    block.setDpi(view->getGeometry().getLayoutScale());
    block.relayout();
    const SSize bound = block.getBound();
    const SVec2 size = view->getGeometry().getSize();
    const float scale = view->getGeometry().getLayoutScale();
    // A width over 40 keeps an empty text from passing the equality checks.
    EXPECT_GT(bound.width, 40);
    EXPECT_FLOAT_EQ(size.x, static_cast<float>(bound.width) / scale);
    EXPECT_FLOAT_EQ(size.y, static_cast<float>(bound.height) / scale);

    // Saves a screenshot of the window to the test output folder for inspection.
    s_server->run(
        {"import", "-window", xid, "png32:" + (TestSupport::TestOutputDir() / "TimeViewXServer_Clock.png").string()});
    auto* native = static_cast<PlatformWindow*>(window->getAppWindow());
    pointAtView();
    EXPECT_TRUE(pumpUntil([&] { return native->getCursorKind() == 3; })) << "cursor kind " << native->getCursorKind();
}

// Starts at tick 0. Three moves of 100 units should reach 20 s within 0.01 s.
TEST_F(TimeViewXServerTest, ADragOfThreeHundredUnitsMovesHalfOfAFortySecondProject) {
    pointAtView();
    dragBy(300, 3);
    EXPECT_TRUE(pumpUntil([&] { return std::abs(program->player().getTime() - 20.0) < 0.01; }))
        << program->player().getTime() << " s";
    // The player reports a timeline drag while the button is still held.
    EXPECT_TRUE(program->player().isTimelineDraging());
    release();
    EXPECT_NEAR(program->player().getTime(), 20.0, 0.01);
    EXPECT_FALSE(program->player().isTimelineDraging());
    EXPECT_FALSE(program->player().isPlaying()) << "a drag while stopped leaves it stopped";
    // The clock truncates: a position a tick short of 20 s reads 0:19.
    const Qvk::UITimeView::ClockText expected =
        Qvk::UITimeView::FormatClock(Qvk::UITimeView::ToMicroseconds(program->player().getTime()));
    // The test waits on the hundredths, then checks the minutes and seconds against the same
    // formatting of the player's time.
    EXPECT_TRUE(pumpUntil([&] { return view->getShownText().hundredths == expected.hundredths; }));
    EXPECT_STREQ(view->getShownText().minutesSeconds.data(), expected.minutesSeconds.data());
}

TEST_F(TimeViewXServerTest, ADragPastTheEndWhilePlayingStopsThereAndResumesOnRelease) {
    // At 300 units for 20 s, 700 units would be about 46.7 s, past the 40 s end even from tick 0.
    pointAtView();
    program->player().play();
    dragBy(700, 7);
    // The position must land exactly on EndTick, not past it.
    EXPECT_TRUE(pumpUntil([&] { return program->player().getTick() == EndTick; })) << program->player().getTick();
    EXPECT_FALSE(program->player().isPlaying()) << "paused while dragging";
    release();
    EXPECT_TRUE(program->player().isPlaying()) << "resumed on release";
    // Stops playback so it does not keep running after the test.
    program->player().stop();
}

} // namespace
