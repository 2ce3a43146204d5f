// Playback without a sound device: the player's timer clock moves the transport on the system's clock.

#include "qvkeditor/player/TimerClock.h"
#include "qvkeditor/commands/CMD_NewNote.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/instrument/FreeInstrument.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"

#include "PlayerTestAccess.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

namespace {

using namespace Qvk;

// An empty project at 120 BPM: playback ends at the first bar line, two seconds of playing in.
class TimerClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_project = m_editor.newProject(new FreeInstrument());
        ASSERT_NE(m_project, nullptr);
        ASSERT_FALSE(player().getAudio()->isOpened());
        player().getTimerClock().setEnabled(true);
    }
    Player& player() { return *m_editor.getPlayer(); }
    uint32_t beat() const { return static_cast<uint32_t>(m_project->getNoteTicks(m_project->getStepsPerBar())); }
    uint32_t bar() const { return beat() * static_cast<uint32_t>(m_project->getBeatsPerBar()); }
    TimerClock& clock() { return player().getTimerClock(); }
    bool clockWaits() {
        return TestSupport::YieldUntil([&] { return clock().isWaiting(); }, 10.0);
    }

    Editor m_editor;
    Project* m_project = nullptr;
};

TEST_F(TimerClockTest, PlaysOnTheSystemClockPausesWhereItStandsAndStopsAtTheProjectsEnd) {
    ASSERT_TRUE(clockWaits()) << "nothing plays yet";
    player().play();
    ASSERT_TRUE(TestSupport::YieldUntil([&] { return player().getTick() >= beat(); }, 10.0))
        << "the position stood still";
    EXPECT_GT(player().getTime(), 0.0);
    EXPECT_GT(player().getDisplayTick(), 0.0) << "the cursor follows";

    // Paused: the clock waits and the position stays where playback stood.
    player().pause();
    ASSERT_TRUE(clockWaits());
    const uint32_t paused = player().getTick();
    ASSERT_GT(paused, 0u);
    ASSERT_LT(paused, bar()) << "playback ended before the pause";

    // From a beat before the end, playback runs to the first bar line, stops by itself and returns to where
    // it began; the clock waits again.
    player().setTick(bar() - beat());
    player().play();
    ASSERT_TRUE(TestSupport::YieldUntil([&] { return !player().isPlaying(); }, 10.0)) << "playback never ended";
    EXPECT_EQ(player().getTick(), bar() - beat());
    EXPECT_TRUE(clockWaits());
}

TEST_F(TimerClockTest, ADeviceThatOpensTakesOverAndAClockSwitchedOffKeepsStill) {
    struct Case {
        const char* what;
        void (*takeOver)(Player&);
        void (*giveBack)(Player&);
    };
    const Case cases[] = {
        {"a device opens", [](Player& p) { PlayerTestAccess::SetDeviceOpened(p, true); },
         [](Player& p) { PlayerTestAccess::SetDeviceOpened(p, false); }},
        {"the clock is switched off", [](Player& p) { p.getTimerClock().setEnabled(false); },
         [](Player& p) { p.getTimerClock().setEnabled(true); }},
    };
    for (const Case& c : cases) {
        player().play();
        ASSERT_TRUE(TestSupport::YieldUntil([&] { return clock().getSteps() > 0 && !clock().isWaiting(); }, 10.0))
            << c.what;
        c.takeOver(player());
        ASSERT_TRUE(clockWaits()) << c.what;
        EXPECT_TRUE(player().isPlaying()) << c.what << ": still playing, moved on by the device alone";
        c.giveBack(player());
        player().stop();
    }
}

// A note sounds when playback pauses: its key goes dark on the keyboards and the player stops animating, so
// the window comes to rest (without the clock's last step the key stayed lit and the window drew on).
TEST_F(TimerClockTest, AKeySoundingWhenPlaybackPausesGoesDark) {
    Track* const track = m_editor.getEditTrack();
    ASSERT_NE(track, nullptr);
    Orv::SArray<Track::RawNoteData> notes;
    Track::RawNoteData note{};
    note.tick = 0;
    note.length = bar();
    note.key = 60;
    note.velocity = 0.8f;
    notes.append(note);
    m_editor.executeCommand(CMD_NewNote(track, notes), false);
    ASSERT_EQ(track->getEventsCount(), 1u);

    player().play();
    ASSERT_TRUE(TestSupport::YieldUntil([&] { return player().getKeyboardAnimtionTime(60) > 0.0f; }, 10.0))
        << "the key never lit";
    ASSERT_LT(player().getTick(), bar()) << "the note ended before the pause";
    player().pause();
    ASSERT_TRUE(clockWaits());
    EXPECT_TRUE(TestSupport::YieldUntil([&] { return !player().isAnimating(); }, 10.0))
        << "the key stays lit after the pause: " << player().getKeyboardAnimtionTime(60);
}

// The player goes while its clock is stepping: the clock's thread ends first, so no tick reaches a player
// that is being destroyed (the sanitizers see one that does).
TEST(TimerClockEndTest, APlayerDestroyedWhilePlayingEndsItsClockFirst) {
    Editor editor;
    ASSERT_NE(editor.newProject(new FreeInstrument()), nullptr);
    Player& player = *editor.getPlayer();
    player.getTimerClock().setEnabled(true);
    player.play();
    EXPECT_TRUE(TestSupport::YieldUntil([&] { return player.getTimerClock().getSteps() >= 3; }, 10.0));
}

} // namespace
