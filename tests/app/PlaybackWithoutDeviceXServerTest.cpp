// Playing with no sound device, as the user does it on the private X server: Space and a click on the play
// button play silently on the system's clock while the device notice shows, the clock and the play cursor
// move, playback ends at the project's end, and then the program stops asking for frames. Playback alone is drawn
// at the playback frame rate; input brings the full rate back.

#include "app/editor/UIAudioExceptionPanel.h"
#include "app/editor/UIProjectEditor.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/mainwindow/UITimeView.h"
#include "app/shell/Application.h"
#include "orvapp/window/SApplication_Impl.h"
#include "orvapp/window/SGlobalTickObject.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/style/SBox_Style.h"
#include "qvkeditor/audio/Audio.h"
#include "qvkeditor/commands/CMD_NewNote.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/instrument/FreeInstrument.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"
#include "tests/app/ApplicationXServerFixture.h"
#include "tests/app/AttributeRows.h"
#include "tests/support/FrameDamage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace {

// The time between the starts of consecutive frames that the frame step paced at the follow rate.
class FollowFrameGaps : public Orv::SGlobalTickObject {
public:
    explicit FollowFrameGaps(const Orv::SApplication_Impl& impl) : m_impl(impl) {}
    void onBeginTick() override {
        const auto now = std::chrono::steady_clock::now();
        if (m_impl.isFollowPaced() && m_last_paced) {
            m_gaps.push_back(std::chrono::duration<double>(now - m_last).count());
        }
        m_last_paced = m_impl.isFollowPaced();
        m_last = now;
    }
    size_t count() const { return m_gaps.size(); }
    double median() const {
        std::vector<double> sorted = m_gaps;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? 0.0 : sorted[sorted.size() / 2];
    }

private:
    const Orv::SApplication_Impl& m_impl;
    std::vector<double> m_gaps;
    std::chrono::steady_clock::time_point m_last;
    bool m_last_paced = false;
};

class PlaybackWithoutDeviceXServerTest : public AppTest::ApplicationXServerFixture {
protected:
    // The application with a free project (96 ticks a beat, 120 BPM: half a second a beat) of notes up to its
    // 64th beat: playback ends at the sixteenth bar line, 32 seconds in. The main window has the keyboard.
    void open() {
        start();
        ASSERT_TRUE(acknowledgeFirstUse()) << "no first-use notice";
        ASSERT_TRUE(pumpUntil([&] {
            Qvk::UIMainWindow* main = window();
            return main != nullptr && main->getAppWindow() != nullptr && mapped(xidOf(main->getAppWindow()));
        }));
        ASSERT_NE(editor()->newProjectFromInstrumnetClass(Qvk::FreeInstrument::StaticClass()), nullptr);
        ASSERT_TRUE(pumpUntil([&] { return window()->getProjectEditor() != nullptr; }));
        Orv::SArray<Qvk::Track::RawNoteData> notes;
        for (const auto& [tick, key] :
             {std::pair<uint32_t, uint8_t>{0, 60}, {96, 62}, {192, 64}, {EndBeat * 96 - 96, 67}}) {
            Qvk::Track::RawNoteData note;
            note.tick = tick;
            note.key = key;
            note.length = 48;
            note.velocity = 0.8f;
            notes.append(note);
        }
        editor()->executeCommand(Qvk::CMD_NewNote(editor()->getProject()->getArrangedTracks()[0], notes), true);
        // The loop, on in fresh preferences, would play on for ever.
        player()->setLoopEnabled(false);
        m_xid = xidOf(window()->getAppWindow());
        window()->focus(false);
        s_server->xdotool({"windowactivate", "--sync", m_xid});
        ASSERT_TRUE(pumpUntil([&] { return TestSupport::HasKeyboardFocus(m_xid); }));
        m_clock = TestSupport::FindWidget<Qvk::UITimeView>(window());
        ASSERT_NE(m_clock, nullptr);
    }

    Qvk::UIMainWindow* window() const { return m_app->getMainWindow(); }
    Qvk::Editor* editor() const { return m_app->getEditor(); }
    Qvk::Player* player() const { return editor()->getPlayer(); }
    bool buttonShowsPlaying() const {
        return std::string(window()->getPlayIcon()->getCurrentState().data()) == "playing";
    }
    std::string clockText() const {
        const Qvk::UITimeView::ClockText text = m_clock->getShownText();
        return std::string(text.minutesSeconds.data()) + text.hundredths.data();
    }
    // Whether the pump comes to wait for input: nothing asks for frames any more.
    bool goesIdle() {
        Orv::SApplication_Impl* impl = m_app->getImpl();
        const int64_t waits = impl->getIdleWaits();
        return pumpUntil([&] { return impl->getIdleWaits() > waits; });
    }
    void screenshot(const char* name) {
        s_server->run({"import", "-window", "root",
                       "png32:" + (TestSupport::TestOutputDir() / (std::string(name) + ".png")).string()});
    }

    static constexpr uint32_t EndBeat = 64;
    std::string m_xid;
    Qvk::UITimeView* m_clock = nullptr;
};

TEST_F(PlaybackWithoutDeviceXServerTest, SpaceAndThePlayButtonPlayOnTheSystemClockThenTheWindowGoesIdle) {
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_FALSE(player()->getAudio()->isOpened()) << "this test needs a machine without a sound device";
    ASSERT_TRUE(pumpUntil([&] {
        return window()->getProjectEditor()->getAudioExceptionPanel()->getStyle()->getVisibility() ==
               Orv::EVisibility::Visible;
    })) << "the device notice shows";
    ASSERT_TRUE(goesIdle()) << "the window asks for frames before anything plays";

    // Space plays from the start: the button shows it, and the clock and the play cursor move with the system's
    // clock. Space again stops, back at the start.
    ASSERT_EQ(clockText(), "0:00:00");
    ASSERT_TRUE(s_server->pressKeys({"--window", m_xid, "space"}));
    settleInput();
    ASSERT_TRUE(pumpUntil([&] { return player()->isPlaying() && buttonShowsPlaying(); })) << "Space did not play";
    ASSERT_TRUE(pumpUntil([&] { return clockText() != "0:00:00" && player()->getDisplayTick() >= 48.0; }))
        << "the clock stands at " << clockText() << ", the cursor at tick " << player()->getDisplayTick();
    screenshot("PlaybackWithoutDevice_Playing");
    ASSERT_TRUE(s_server->pressKeys({"--window", m_xid, "space"}));
    settleInput();
    ASSERT_TRUE(pumpUntil([&] { return !player()->isPlaying() && !buttonShowsPlaying(); })) << "Space did not stop";
    EXPECT_EQ(player()->getTick(), 0u);
    EXPECT_TRUE(goesIdle()) << "frames go on after the stop";

    // The play button plays too, and a second click pauses where playback stands; then nothing moves.
    pointAt(window()->getPlayButton(), m_xid);
    ASSERT_TRUE(s_server->xdotool({"click", "1"}));
    ASSERT_TRUE(pumpUntil([&] { return player()->isPlaying() && buttonShowsPlaying(); })) << "the click did not play";
    ASSERT_TRUE(pumpUntil([&] { return player()->getTick() >= 96; })) << "the position stood still";
    ASSERT_TRUE(s_server->xdotool({"click", "1"}));
    ASSERT_TRUE(pumpUntil([&] { return !player()->isPlaying() && !buttonShowsPlaying(); }))
        << "the second click did not pause";
    const uint32_t paused = player()->getTick();
    EXPECT_GT(paused, 0u) << "paused, not stopped";
    EXPECT_TRUE(goesIdle()) << "frames go on after the pause";
    EXPECT_EQ(player()->getTick(), paused);

    // Played on from a quarter of a beat before the last bar line, playback ends there by itself, goes back to
    // where it began and the window goes idle again.
    ASSERT_TRUE(s_server->xdotool({"click", "1"}));
    ASSERT_TRUE(pumpUntil([&] { return player()->isPlaying(); })) << "the third click did not play";
    const uint32_t nearEnd = EndBeat * 96 - 24;
    player()->setTick(nearEnd);
    ASSERT_TRUE(pumpUntil([&] { return !player()->isPlaying() && !buttonShowsPlaying(); })) << "playback never ended";
    EXPECT_EQ(player()->getTick(), nearEnd);
    EXPECT_TRUE(goesIdle()) << "frames go on after playback ended";
    screenshot("PlaybackWithoutDevice_Paused");
}

// A second after the last input, only the views following playback ask for frames: they come at the playback
// rate, far below the configured one, and the clock and the cursor go on moving. A pointer move over the window is
// input, and frames come at the full rate again.
TEST_F(PlaybackWithoutDeviceXServerTest, PlaybackAloneIsDrawnAtThePlaybackRateAndInputBringsTheFullRateBack) {
    ASSERT_NO_FATAL_FAILURE(open());
    Orv::SApplication_Impl* impl = m_app->getImpl();
    ASSERT_GT(impl->getFollowFrameRate(), 0);
    // A rate above the playback rate, as the shipped configuration has.
    impl->setMaxFrameRate(static_cast<int16_t>(impl->getFollowFrameRate() * 3));
    ASSERT_TRUE(s_server->pressKeys({"--window", m_xid, "space"}));
    settleInput();
    ASSERT_TRUE(pumpUntil([&] { return player()->isPlaying(); })) << "Space did not play";
    ASSERT_TRUE(pumpUntil([&] { return impl->isFollowPaced(); })) << "playback frames never came at their own rate";

    FollowFrameGaps gaps(*impl);
    const std::string clockBefore = clockText();
    const double tickBefore = player()->getDisplayTick();
    ASSERT_TRUE(pumpUntil([&] { return gaps.count() >= 30; })) << "the playback frames stopped";
    // Frames run late on a loaded machine and the ones after them catch up: the median gap is the rate's.
    EXPECT_GE(gaps.median(), 0.9 / impl->getFollowFrameRate())
        << "frames came " << gaps.median() * 1000.0 << " ms apart";
    EXPECT_NE(clockText(), clockBefore) << "the clock stood still";
    EXPECT_GT(player()->getDisplayTick(), tickBefore) << "the cursor stood still";
    screenshot("PlaybackWithoutDevice_PlayingAtThePlaybackRate");

    const Orv::SRect box = TestSupport::WidgetPixels(window());
    for (const int step : {0, 3}) {
        s_server->xdotool({"mousemove", "--window", m_xid, std::to_string((box.left + box.right) / 2 + step),
                           std::to_string((box.top + box.bottom) / 2)});
    }
    EXPECT_TRUE(pumpUntil([&] { return !impl->isFollowPaced(); })) << "a pointer move kept the playback rate";
    EXPECT_TRUE(player()->isPlaying());
}

} // namespace
