// Page flipping of the piano roll in the running application on the private X server: with auto-follow off
// and the page-flip preference on, a play cursor that passes 10 pixels before the right edge turns the page
// once (the view eases until the cursor stands at the left edge of the rows), and not again until the cursor
// has been back inside the view. Frames are counted through the application's pump.

#include "app/editor/UIMidiPanel.h"
#include "app/editor/UIProjectEditor.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/pianoroll/UIMidiView.h"
#include "app/shell/Application.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_30Note.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/player/TimerClock.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"
#include "tests/app/ApplicationXServerFixture.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using Orv::SVec2;

class PianoRollPageFlipXServerTest : public AppTest::ApplicationXServerFixture {
protected:
    PianoRollPageFlipXServerTest() : ApplicationXServerFixture({"import"}) {}

    // The application with a new project of the 30-note box and a long song, its MIDI panel laid out.
    void open() {
        ASSERT_TRUE(startToMainWindow());
        ASSERT_NE(m_app->getEditor()->newProjectFromInstrumnetClass(
                      Qvk::Instrument_Preset_PaperStripMusicBox_30Note::StaticClass()),
                  nullptr);
        ASSERT_TRUE(pumpUntil([&] { return editor() != nullptr && editor()->getMidiPanel() != nullptr; }));
        // No sound device here, and the tests move the play cursor themselves: the clock that would move it
        // without a device stays off.
        player()->getTimerClock().setEnabled(false);
        Qvk::Project* project = m_app->getEditor()->getProject();
        project->getArrangedTracks()[0]->addEvent(new Qvk::Track::NoteEvent(72, 0, 96 * 4 * 400));
        project->reorder();
        ASSERT_TRUE(pumpUntil([&] { return view()->getViewSize().x > 200.0f; }));
    }

    Qvk::UIProjectEditor* editor() const { return m_app->getMainWindow()->getProjectEditor(); }
    Qvk::UIMidiPanel* panel() const { return editor()->getMidiPanel(); }
    Qvk::UIMidiView* view() const { return panel()->getMidiView(); }
    Qvk::Player* player() const { return m_app->getEditor()->getPlayer(); }

    // Runs `count` frames of the application (a pump that finds no event runs one).
    void frames(int count) {
        for (int done = 0, pumps = 0; done < count && pumps < 100000; ++pumps) {
            done += m_app->pump() ? 0 : 1;
        }
    }
    // The view x of the play cursor, in the view's own pixels.
    float cursorX() const { return view()->mapToView(SVec2(view()->getPlayTick(), 0.0f)).x; }
    // The tick whose cursor stands at view x `x` with the current scroll.
    uint32_t tickAt(float x) const {
        const float tick = view()->mapFromView(SVec2(x, 0.0f)).x;
        return static_cast<uint32_t>(std::lround(std::max(0.0f, tick)));
    }
    // Waits until the page has turned to the cursor: animation over, the tick the cursor had when the page
    // began to turn at the rows' left edge (a sound device may move the cursor on meanwhile).
    float turnedTickX() const { return view()->mapToView(SVec2(static_cast<float>(view()->scrollTargetTick), 0.0f)).x; }
    bool turned() {
        return pumpUntil(
            [&] { return !view()->isScrollAnimActive() && std::abs(turnedTickX() - view()->centerOffset.x) <= 2.5f; });
    }
    void screenshot(const std::string& name) const {
        const std::string path = (TestSupport::TestOutputDir() / (name + ".png")).string();
        s_server->run({"import", "-window", "root", "png32:" + path});
    }
};

TEST_F(PianoRollPageFlipXServerTest, ThePageTurnsOnceWhenTheCursorNearsTheRightEdge) {
    ASSERT_NO_FATAL_FAILURE(open());
    m_app->getUserConfig().autoFlipPage = true;
    panel()->autoFollow = false;
    const float width = view()->getViewSize().x;

    // Inside the view nothing turns.
    player()->setTick(tickAt(width * 0.5f));
    player()->play();
    if (!player()->isPlaying()) {
        GTEST_SKIP() << "the player does not play without a sound device here";
    }
    const float start = view()->offset.x;
    frames(5);
    EXPECT_FALSE(view()->pageFlipLatch);
    EXPECT_FALSE(view()->isScrollAnimActive());
    EXPECT_EQ(view()->offset.x, start);
    screenshot("PianoRollPageFlip_Before");

    // 5 pixels before the right edge: the page turns, easing until the cursor is at the left.
    const uint32_t past = tickAt(width - 5.0f);
    player()->setTick(past);
    frames(1);
    EXPECT_TRUE(view()->pageFlipLatch); // the animation may be over already after a long frame
    ASSERT_TRUE(turned()) << "turned to " << turnedTickX() << ", rows from " << view()->centerOffset.x;
    EXPECT_NEAR(static_cast<float>(view()->scrollTargetTick), static_cast<float>(past), 200.0f);
    ASSERT_TRUE(player()->isPlaying()) << "playback stopped by itself";
    screenshot("PianoRollPageFlip_Turned");

    // Back inside, the latch opens again. A scroll-bar drag then holds the view while the cursor passes the
    // edge: the flip is due, the drag stops its animation at once.
    frames(2);
    EXPECT_FALSE(view()->pageFlipLatch);
    view()->scrollBarDragging = true;
    const float held = view()->offset.x;
    player()->setTick(tickAt(width - 2.0f));
    frames(3);
    EXPECT_TRUE(view()->pageFlipLatch);
    EXPECT_FALSE(view()->isScrollAnimActive());
    EXPECT_EQ(view()->offset.x, held);
    // Released, with the cursor still past the edge: no second turn, the latch holds.
    view()->scrollBarDragging = false;
    frames(10);
    EXPECT_TRUE(view()->pageFlipLatch);
    EXPECT_FALSE(view()->isScrollAnimActive());
    EXPECT_EQ(view()->offset.x, held) << "turned a second time without the cursor coming back";

    // The cursor back inside, then past the edge again: the page turns again.
    player()->setTick(tickAt(width * 0.5f));
    frames(2);
    EXPECT_FALSE(view()->pageFlipLatch);
    player()->setTick(tickAt(width - 5.0f));
    ASSERT_TRUE(turned()) << "turned to " << turnedTickX();
    EXPECT_LT(view()->offset.x, held - 100.0f);

    // A jump back to a tick left of the view turns the page back to it.
    player()->setTick(tickAt(-200.0f));
    ASSERT_TRUE(turned()) << "turned to " << turnedTickX();
    EXPECT_LT(cursorX(), width * 0.5f);
    screenshot("PianoRollPageFlip_Back");
    player()->stop();
}

} // namespace
