// The time view: the clock's two texts from a time (a table, no display), the clock following the player,
// its size from its text, scrubbing by dragging (600 units for the whole project, stopped at both ends,
// pausing and resuming playback), and what it does without a project or with a drag cut short.

#include "tests/app/ProgramEditor.h"
#include "tests/app/WidgetFixture.h"

#include "app/mainwindow/UITimeView.h"
#include "orvgui/style/SControlWidget_Style.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Orv;

namespace {

TEST(TimeViewClock, ShowsMinutesSecondsAndTruncatedHundredths) {
    struct Case {
        double seconds;
        const char* clock;
        const char* hundredths;
    };
    const Case cases[] = {{0.0, "0:00", ":00"},     {65.07, "1:05", ":07"}, {600.0, "10:00", ":00"},
                          {3600.0, "60:00", ":00"}, {0.999, "0:00", ":99"}, {59.994, "0:59", ":99"},
                          {61.5, "1:01", ":50"},    {9.05, "0:09", ":05"},  {5999.99, "99:59", ":99"}};
    for (const Case& c : cases) {
        const Qvk::UITimeView::ClockText text =
            Qvk::UITimeView::FormatClock(Qvk::UITimeView::ToMicroseconds(c.seconds));
        EXPECT_STREQ(text.minutesSeconds.data(), c.clock) << c.seconds << " s";
        EXPECT_STREQ(text.hundredths.data(), c.hundredths) << c.seconds << " s";
    }
}

// The clock's frame step, callable without the window's update pass (which would take its paint request).
class TickableTimeView : public Qvk::UITimeView {
public:
    using Qvk::UITimeView::onTick;
};

// A 80 x 40 time view at (40, 40) in the 200 x 120 window, over a 40 s project (120 BPM, 480 PPQ).
class TimeView : public AppTest::WidgetFixture {
protected:
    // 38400 ticks at 480 PPQ are 80 beats, which at 120 BPM (2 beats a second) take 40 s.
    static constexpr uint32_t EndTick = 38400;
    // The centre of the view placed at (40, 40) with size 80 x 40.
    const SVec2 grip = SVec2(60.0f, 60.0f);

    void SetUp() override {
        WidgetFixture::SetUp();
        // Without the text font nothing below is set up and the test is skipped or has failed.
        if (IsSkipped() || HasFatalFailure() || !useTextFont("for the clock")) {
            return;
        }
        program = std::make_unique<AppTest::ProgramEditor>();
        program->project->setPPQ(480);
        program->endAt(EndTick);
        ASSERT_EQ(program->project->getEndTick(false), EndTick);
        ASSERT_DOUBLE_EQ(player().tickToTime(EndTick), 40.0);
    }
    void TearDown() override {
        // The program is released only after the base fixture's teardown.
        WidgetFixture::TearDown();
        program.reset();
    }

    TickableTimeView* make() {
        Qvk::UITimeView::ConstructArgs args = Qvk::UITimeView::MakeConstructArgs();
        auto* view = new TickableTimeView();
        view->construct(&args);
        place(window, view, SRectF(40.0f, 40.0f, 80.0f, 40.0f));
        // One tick lets the new view read the player before the test checks it.
        tick();
        return view;
    }
    Qvk::Player& player() { return program->player(); }
    static std::string Shown(const Qvk::UITimeView* view) {
        const Qvk::UITimeView::ClockText text = view->getShownText();
        // The two texts joined, so 1:05 and :10 read "1:05:10".
        return std::string(text.minutesSeconds.data()) + std::string(text.hundredths.data());
    }

    std::unique_ptr<AppTest::ProgramEditor> program;
};

TEST_F(TimeView, FollowsThePlayerAndMeasuresAsItsText) {
    Qvk::UITimeView* view = make();
    EXPECT_EQ(Shown(view), "0:00:00");
    EXPECT_EQ(view->getStyle()->getCursor(), EWidgetCursor::SizeLeftRight);
    // 480 × 2 ticks make one second, so 62400 ticks are 65 s; the extra 96 ticks are 0.1 s, giving
    // "1:05:10".
    player().setTick(480 * 2 * 65 + 480 / 5); // 65.1 s
    tick();
    EXPECT_EQ(Shown(view), "1:05:10");
    player().setTick(0);
    tick();
    EXPECT_EQ(Shown(view), "0:00:00");

    player().setTick(480 * 2 * 30);
    tick();
    const TestSupport::Picture picture = frame("time_view");
    const SVec2 size = view->getDesiredSize();
    EXPECT_GT(size.x, 30.0f) << "two spans of text";
    EXPECT_GT(size.y, 20.0f) << "as tall as the larger span";
    EXPECT_LT(size.x, 120.0f);
    int inked = 0;
    // Counts pixels with alpha above 128 inside the desired size, measured from the view's corner
    // at (40, 40).
    for (unsigned y = 40; y < 40 + static_cast<unsigned>(size.y); ++y) {
        for (unsigned x = 40; x < 40 + static_cast<unsigned>(size.x); ++x) {
            inked += picture.at(x, y).a > 128 ? 1 : 0;
        }
    }
    EXPECT_GT(inked, 40) << "the clock's digits are drawn inside its measured size";
    for (unsigned y = 0; y < 120; ++y) {
        // The column 3 pixels right of the desired width must stay transparent down all 120 rows.
        EXPECT_EQ(picture.at(40 + static_cast<unsigned>(size.x) + 3, y).a, 0) << "nothing right of the text, y " << y;
    }
}

// The player's time moves in every frame of playback, the hundredths not: a frame whose time reads as the
// clock already shows asks for no paint, one with new digits does.
TEST_F(TimeView, AsksForAPaintOnlyWhenItsDigitsChange) {
    TickableTimeView* view = make();
    // Sets the player's time, clears the context's dirty flags, runs one 1/60 s frame and reports
    // whether that frame flagged a paint.
    const auto paintAsked = [&](uint32_t tick) {
        player().setTick(tick);
        context().clearDirty();
        view->onTick(1.0f / 60.0f);
        return HasFlags(context().getDirty(), EInvalidFlag::Paint);
    };
    // 62496 / 960 ticks per second is 65.100 s; 62506 / 960 is 65.1104 s, the first of these times
    // to read :11.
    EXPECT_TRUE(paintAsked(62496)) << "65.100 s";
    EXPECT_EQ(Shown(view), "1:05:10");
    EXPECT_FALSE(paintAsked(62500)) << "65.104 s still reads :10";
    EXPECT_FALSE(paintAsked(62505)) << "65.109 s still reads :10";
    EXPECT_TRUE(paintAsked(62506)) << "65.110 s reads :11";
    EXPECT_EQ(Shown(view), "1:05:11");
    EXPECT_FALSE(paintAsked(62506)) << "the same time again";
}

TEST_F(TimeView, DragsSixHundredUnitsForTheWholeProjectAndStopsAtTheEnds) {
    Qvk::UITimeView* view = make();
    // The press starts a timeline drag without starting playback.
    press(grip);
    EXPECT_TRUE(player().isTimelineDraging());
    EXPECT_FALSE(player().isPlaying()) << "stopped stays stopped";
    // 300 units × 40 s / 600 units = 20 s.
    moveTo(grip + SVec2(300.0f, 0.0f));
    EXPECT_NEAR(player().getTime(), 20.0, 1e-3) << "300 units of a 40 s project";
    // 330 units give 22 s; the 25 units of vertical travel change nothing.
    moveTo(grip + SVec2(330.0f, 25.0f)); // vertical travel does not count
    EXPECT_NEAR(player().getTime(), 22.0, 1e-3);
    moveTo(grip + SVec2(2000.0f, 0.0f));
    EXPECT_EQ(player().getTick(), EndTick) << "stops at the end tick";
    moveTo(grip + SVec2(1990.0f, 0.0f));
    // Ten units back from the clamped end: 40 − 40 × 10 / 600 ≈ 39.33 s.
    EXPECT_NEAR(player().getTime(), 40.0 - 40.0 * 10.0 / 600.0, 2e-3) << "back from the end, not from the overshoot";
    moveTo(grip + SVec2(-3000.0f, 0.0f));
    EXPECT_EQ(player().getTick(), 0u) << "stops at tick 0";
    // 45 units forward from the clamp at tick 0 give 3 s.
    moveTo(grip + SVec2(-2955.0f, 0.0f));
    release(grip + SVec2(-2955.0f, 0.0f));
    EXPECT_NEAR(player().getTime(), 3.0, 2e-3);
    EXPECT_FALSE(player().isTimelineDraging());
    EXPECT_FALSE(player().isPlaying()) << "a drag while stopped leaves it stopped";
    EXPECT_FALSE(view->isDragging());
    tick();
    EXPECT_EQ(Shown(view), "0:03:00");

    moveTo(grip + SVec2(100.0f, 0.0f));
    EXPECT_NEAR(player().getTime(), 3.0, 2e-3) << "after the release, moves change nothing";
}

TEST_F(TimeView, ADragWhilePlayingPausesAndResumesOnRelease) {
    make();
    player().play();
    ASSERT_TRUE(player().isPlaying());
    press(grip, EMouseButton::Right); // any button scrubs
    EXPECT_FALSE(player().isPlaying()) << "paused for the drag";
    EXPECT_TRUE(player().isTimelineDraging());
    // 150 units × 40 s / 600 units = 10 s.
    moveTo(grip + SVec2(150.0f, 0.0f));
    EXPECT_NEAR(player().getTime(), 10.0, 1e-3);
    EXPECT_FALSE(player().isPlaying());
    release(grip + SVec2(150.0f, 0.0f), EMouseButton::Right);
    EXPECT_TRUE(player().isPlaying()) << "resumed on release";
    EXPECT_FALSE(player().isTimelineDraging());
    player().stop();
}

TEST_F(TimeView, WithoutAProjectShowsZeroAndDragsNothing) {
    Qvk::UITimeView* view = make();
    player().setTick(480 * 2 * 10);
    tick();
    EXPECT_EQ(Shown(view), "0:10:00");
    // Closing the project makes the clock show zero even though the player had been at 10 s.
    program->editor->closePorject();
    tick();
    EXPECT_EQ(Shown(view), "0:00:00");
    press(grip);
    moveTo(grip + SVec2(300.0f, 0.0f));
    release(grip + SVec2(300.0f, 0.0f));
    EXPECT_FALSE(view->isDragging());
    EXPECT_FALSE(player().isTimelineDraging());

    // With the editor gone too, ticking and a full press, move and release must still leave the
    // clock at zero.
    program.reset(); // no editor at all
    tick();
    press(grip);
    moveTo(grip + SVec2(300.0f, 0.0f));
    release(grip + SVec2(300.0f, 0.0f));
    EXPECT_EQ(Shown(view), "0:00:00");
}

TEST_F(TimeView, AProjectClosedDuringADragEndsItCleanly) {
    Qvk::UITimeView* view = make();
    player().play();
    press(grip);
    // Closing the project mid-drag: the following move and release end the drag without resuming
    // playback.
    program->editor->closePorject();
    moveTo(grip + SVec2(300.0f, 0.0f));
    release(grip + SVec2(300.0f, 0.0f));
    EXPECT_FALSE(view->isDragging());
    EXPECT_FALSE(player().isTimelineDraging());
    EXPECT_FALSE(player().isPlaying()) << "nothing to resume without a project";
}

TEST_F(TimeView, ATimeViewDestroyedMidDragLetsTheTimelineGo) {
    Qvk::UITimeView* view = make();
    press(grip);
    ASSERT_TRUE(player().isTimelineDraging());
    view->destroyAll(false);
    // The deferred cleanup is what runs the view's destruction and lets go of the timeline.
    application().cleanDeprecatedWidgets();
    EXPECT_FALSE(player().isTimelineDraging()) << "otherwise the player would refuse to play from now on";
    player().play();
    EXPECT_TRUE(player().isPlaying());
    player().stop();
}

TEST_F(TimeView, IsMadeByName) {
    // Makes the view by its class name through the fixture's helper.
    expectMadeByName<Qvk::UITimeView>("UITimeView");
}

} // namespace
