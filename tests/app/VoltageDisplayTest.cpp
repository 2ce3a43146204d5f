// The level meter: a single peak's jump, fall and peak hold, the mark in each mode with the red part
// above it, a meter without a source, the painted bar, and two meters fed by the player on a JACK
// server with its dummy driver.

#include "tests/app/WidgetFixture.h"

#include "app/widgets/UIVoltageDisplay.h"
#include "orvcore/reflect/SClassFactory.h"
#include "qvkeditor/audio/Audio.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/instrument/FreeInstrument.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Project.h"
#include "tests/qvkeditor/JackTestServer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>

using namespace Orv;

namespace {

constexpr float Frame = 1.0f / 60.0f;

// The meter's frame step, callable without the window's update pass (which would take its paint request).
class TickableMeter : public Qvk::UIVoltageDisplay {
public:
    using Qvk::UIVoltageDisplay::onTick;
};

class VoltageDisplay : public AppTest::WidgetFixture {
protected:
    // A meter 10 wide at (50, 0), `height` tall.
    TickableMeter* make(Qvk::PeakLevel* source, int markMode = 2, float height = 120.0f, float handle = 0.0f,
                        float x = 50.0f) {
        Qvk::UIVoltageDisplay::ConstructArgs args = Qvk::UIVoltageDisplay::MakeConstructArgs();
        args.source = source;
        args.markMode = markMode;
        args.handleHeight = handle;
        auto* meter = new TickableMeter();
        meter->construct(&args);
        place(window, meter, SRectF(x, 0.0f, 10.0f, height));
        tick();
        context().clearDirty();
        return meter;
    }
    // One frame of the meter alone: whether it asked to be painted again.
    bool frameInvalidates(TickableMeter* meter) {
        context().clearDirty();
        meter->onTick(Frame);
        return (context().getDirty() & EInvalidFlag::Paint) != EInvalidFlag::None;
    }

    Qvk::PeakLevel level{0.0f};
};

TEST_F(VoltageDisplay, SinglePeakJumpsFallsAndHoldsItsPeakLine) {
    TickableMeter* meter = make(&level);
    level = 0.8f;
    tick();
    EXPECT_FLOAT_EQ(meter->getShownLevel(), 0.8f) << "jumps at once";
    EXPECT_EQ(level.load(), 0.0f) << "the meter takes the level";
    EXPECT_FLOAT_EQ(meter->levelY(meter->getShownLevel(), 120.0f), 119.5f * 0.2f) << "0.8 of the way to the top";
    for (int i = 0; i < 12; ++i) {
        tick();
    }
    EXPECT_NEAR(meter->getShownLevel() / 0.8f, std::exp(-1.0f), 0.02f) << "about 1/e after 0.2 s";
    EXPECT_FLOAT_EQ(meter->getPeak(), 0.8f);

    // The peak holds for 1 s from the jump (60 frames), then sinks by the full scale in 1.5 s.
    int frames = 13;
    while (meter->getPeak() == 0.8f && frames < 200) {
        tick();
        ++frames;
    }
    EXPECT_NEAR(frames * Frame, 1.0f + Frame, 2.5f * Frame) << "held about 1 s";
    while (meter->getPeak() > 0.0f && frames < 400) {
        tick();
        ++frames;
    }
    EXPECT_NEAR(frames * Frame, 2.2f, 3.0f * Frame) << "reaches 0 after another 1.2 s";
    EXPECT_EQ(meter->getShownLevel(), 0.0f);
    EXPECT_FALSE(frameInvalidates(meter)) << "a still meter stops repainting itself";
    EXPECT_FALSE(frameInvalidates(meter));
    level = 0.3f;
    frameInvalidates(meter);
    EXPECT_TRUE(frameInvalidates(meter)) << "a new level starts it again";
}

// What the meter shows decides whether a frame paints: a level held steady, or a bar that sank below the
// last quarter pixel, asks for nothing.
TEST_F(VoltageDisplay, AsksForAPaintOnlyWhenItsPictureMoves) {
    TickableMeter* meter = make(&level);
    level = 0.5f;
    EXPECT_TRUE(frameInvalidates(meter)) << "the bar jumps up";
    for (int frame = 0; frame < 30; ++frame) {
        level = 0.5f; // the audio side raises the same peak in every block
        EXPECT_FALSE(frameInvalidates(meter)) << "a steady level, frame " << frame;
    }
    level = 0.5001f;
    EXPECT_FALSE(frameInvalidates(meter)) << "a level within the same quarter pixel of a 120-unit meter";
    level = 0.6f;
    EXPECT_TRUE(frameInvalidates(meter)) << "a higher level";

    // Without new levels the bar sinks and the peak line holds, then sinks too; once both rest, nothing.
    int frames = 0;
    while ((meter->getShownLevel() > 0.0f || meter->getPeak() > 0.0f) && frames < 600) {
        frameInvalidates(meter);
        ++frames;
    }
    ASSERT_LT(frames, 600);
    EXPECT_FALSE(frameInvalidates(meter));

    // A faint level's bar sinks below a quarter pixel long before the level is 0, while the peak line holds.
    level = 0.01f;
    EXPECT_TRUE(frameInvalidates(meter));
    int quiet = 0;
    for (int frame = 0; frame < 50; ++frame) {
        quiet += frameInvalidates(meter) ? 0 : 1;
    }
    EXPECT_GT(meter->getShownLevel(), 0.0f) << "still falling";
    EXPECT_GT(quiet, 25) << "frames that changed nothing on screen";
}

TEST_F(VoltageDisplay, MarkPositionsAndLevelsAboveIt) {
    struct Case {
        const char* what;
        int mode;
        float handle, level, markY, levelY;
    };
    const float decibelMark = 176.0f * (1.0f - std::pow(10.0f, -0.2f)) + 12.0f;
    const Case cases[] = {
        {"linear, at the fader's unity", 0, 24.0f, 1.0f, 176.0f * (1.0f - 1.0f / 1.3f) + 12.0f,
         176.0f * (1.0f - 1.0f / 1.3f) + 12.0f},
        {"linear, 1.2 rises beyond the mark", 0, 24.0f, 1.2f, 52.615f, 199.5f + (52.615f - 199.5f) * 1.2f},
        {"decibel", 1, 24.0f, 0.5f, decibelMark, 199.5f + (decibelMark - 199.5f) * 0.5f},
        {"none: the top edge", 2, 24.0f, 1.0f, 0.0f, 0.0f},
        {"none: clipped at the top", 2, 24.0f, 1.5f, 0.0f, 0.0f},
        {"an unknown mode is none", 7, 24.0f, 0.5f, 0.0f, 99.75f},
    };
    for (const Case& c : cases) {
        TickableMeter* meter = make(&level, c.mode, 200.0f, c.handle);
        EXPECT_NEAR(meter->markY(200.0f), c.markY, 1e-2f) << c.what;
        EXPECT_NEAR(meter->levelY(c.level, 200.0f), c.levelY, 1e-2f) << c.what;
        meter->destroyAll(false);
        application().cleanDeprecatedWidgets();
    }
}

TEST_F(VoltageDisplay, DrawsRedAboveTheMarkOnlyWithAMark) {
    Qvk::PeakLevel other{0.0f};
    make(&level, 0, 120.0f, 24.0f, 50.0f);  // mark at (1 - 1/1.3) * 96 + 12 = 34.2
    make(&other, 2, 120.0f, 24.0f, 100.0f); // mark at the top
    level = 1.2f;                           // level top at 119.5 + (34.2 - 119.5) * 1.2 = 17.1
    other = 1.2f;
    tick();
    const TestSupport::Picture picture = frame("voltage_display");
    EXPECT_GT(picture.at(55, 25).r, 200) << "red between the level and the mark";
    EXPECT_LT(picture.at(55, 25).g, 60);
    EXPECT_LT(picture.at(55, 12).r, 60) << "nothing above the level";
    EXPECT_GT(picture.at(55, 100).g + picture.at(55, 100).b, 200) << "the gradient below the mark";
    EXPECT_LT(picture.at(105, 25).g, 60 + picture.at(105, 25).r) << "mode 2: no red";
    EXPECT_GT(picture.at(105, 25).g, 100) << "mode 2: the gradient up to the clipped top";
}

TEST_F(VoltageDisplay, WithoutASourceDrawsAnEmptyMeter) {
    TickableMeter* meter = make(nullptr, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(frameInvalidates(meter));
    }
    EXPECT_EQ(meter->getShownLevel(), 0.0f);
    const TestSupport::Picture picture = frame("voltage_display_empty");
    EXPECT_LT(picture.at(55, 60).g, 30) << "no bar";

    expectMadeByName<Qvk::UIVoltageDisplay>("UIVoltageDisplay");
}

// The main window's two meters on the player's output levels while it plays metronome clicks to the first
// bar line of an empty project on a JACK dummy device.
TEST_F(VoltageDisplay, MetersFollowThePlayerOnAJackDevice) {
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    QvkTesting::JackTestServer server("qvk-meters-" + std::to_string(getpid()), 44100, 64, true);
    if (!server.problem().empty()) {
        GTEST_SKIP() << server.problem();
    }
    TestSupport::ScopedEnvironment environment;
    environment.set("JACK_DEFAULT_SERVER", server.name());
    environment.set("JACK_NO_START_SERVER", "1");
    Qvk::Editor editor;
    Qvk::Project* project = editor.newProject(new Qvk::FreeInstrument());
    ASSERT_NE(project, nullptr);
    Qvk::Player* player = editor.getPlayer();
    const SArray<AudioDeviceInfo> devices = Qvk::Audio::GetAudioDevices(EAudioSystem_JACK);
    ASSERT_FALSE(devices.empty()) << "PortAudio lists no JACK output device";
    ASSERT_TRUE(player->getAudio()->open(devices[0].index, 44100, 64));

    TickableMeter* left = make(&player->getMainVoltageLeft(), 2, 120.0f, 0.0f, 50.0f);
    TickableMeter* right = make(&player->getMainVoltageRight(), 2, 120.0f, 0.0f, 70.0f);
    project->setBpm(480.0f);
    project->setBeatsPerBar(4);
    player->setMetronomeEnabled(true);
    player->setTick(0);
    player->play();
    float leftMost = 0.0f;
    float rightMost = 0.0f;
    EXPECT_TRUE(TestSupport::YieldUntil(
        [&] {
            tick();
            leftMost = std::max(leftMost, left->getShownLevel());
            rightMost = std::max(rightMost, right->getShownLevel());
            return leftMost > 0.05f && rightMost > 0.05f;
        },
        10))
        << "the clicks move both meters";
    ASSERT_TRUE(TestSupport::YieldUntil([&] { return !player->isPlaying(); }, 10))
        << "playback did not stop at the bar line";
    // Once the clicks have rung out the device delivers silence; frames are ticked by hand, so the fall is
    // counted in frames, not waited for.
    EXPECT_TRUE(TestSupport::YieldUntil(
        [&] {
            tick();
            return left->getShownLevel() == 0.0f && right->getShownLevel() == 0.0f && left->getPeak() == 0.0f &&
                   right->getPeak() == 0.0f;
        },
        20))
        << "both meters fall back to 0";
    // The meters read the player's levels: they go before the player does.
    left->destroyAll(false);
    right->destroyAll(false);
    application().cleanDeprecatedWidgets();
    player->reset();
    player->getAudio()->close();
}

} // namespace
