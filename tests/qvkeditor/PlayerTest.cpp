#include "qvkeditor/player/Player.h"
#include "qvkeditor/audio/Audio.h"
#include "qvkeditor/audio/Wave.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/instrument/FreeInstrument.h"
#include "qvkeditor/platform/PlatformBeep.h"
#include "qvkeditor/player/ChannelMixer.h"
#include "qvkeditor/player/MidiInput.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"

#include "PlayerTestAccess.h"
#include "tests/qvkeditor/TestProject.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace Qvk;

using QvkTesting::TestProject;

TEST(PlayerTest, OnNoteOnAppendsEachStartedNoteAtTheEnd) {
    Player player(nullptr);
    const auto& started = PlayerTestAccess::StartedNotes(player);
    EXPECT_EQ(started.size(), 0u);
    Track::NoteEvent first(60, 0, 10);
    Track::NoteEvent second(62, 5, 10);
    Track::NoteEvent third(64, 10, 0);
    struct Step {
        Track::NoteEvent* note;
        std::vector<Track::NoteEvent*> expected;
    };
    const Step steps[] = {
        {&first, {&first}},
        {&second, {&first, &second}},
        {&third, {&first, &second, &third}},
        {&first, {&first, &second, &third, &first}}, // a note may start again before the tick takes it
    };
    for (const Step& step : steps) {
        const size_t before = started.size();
        PlayerTestAccess::NoteStarted(player, step.note);
        EXPECT_EQ(started.size(), before + 1);
        std::vector<Track::NoteEvent*> listed;
        for (Track::NoteEvent* const note : started) {
            listed.push_back(note);
        }
        EXPECT_EQ(listed, step.expected);
        // The newest note is the last.
        EXPECT_EQ(started.back(), step.note);
    }
    player.clearAnimNotes();
    EXPECT_EQ(started.size(), 0u);
    EXPECT_FLOAT_EQ(first.getAnimTime(), 4.0f);
}

TEST(PlayerTest, DefaultsAndSettersThatDependOnTheTransport) {
    Player player(nullptr);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_FALSE(player.isRecording());
    EXPECT_TRUE(player.isGlobalTransposeEnabled());
    EXPECT_EQ(player.getTempTranspose(), 0);
    EXPECT_FLOAT_EQ(player.getVolume(), 1.0f);
    EXPECT_EQ(player.getTick(), 0u);
    EXPECT_FALSE(player.getAudio()->isOpened());
    EXPECT_FALSE(player.isAudioDeviceWorkNoraml());

    player.setRecordEnabled(true);
    EXPECT_TRUE(player.isRecordEnabled());
    PlayerTestAccess::SetPlaying(player, true);
    player.setRecordEnabled(false);
    EXPECT_TRUE(player.isRecordEnabled()); // unchanged while playing
    PlayerTestAccess::SetPlaying(player, false);
    player.setRecordEnabled(false);
    EXPECT_FALSE(player.isRecordEnabled());

    // The tick is the whole part of the audio position.
    PlayerTestAccess::SetAudioTick(player, 95.4);
    EXPECT_EQ(player.getTick(), 95u);
    PlayerTestAccess::SetAudioTick(player, 95.9);
    EXPECT_EQ(player.getTick(), 95u);

    player.setLoopArea(1920, 3840);
    EXPECT_EQ(player.getLoopArea().start, 1920u);
    EXPECT_EQ(player.getLoopArea().end, 3840u);
    // Without a project the transport does nothing.
    player.play();
    EXPECT_FALSE(player.isPlaying());
    player.reset();
    EXPECT_EQ(player.getTick(), 0u);
    EXPECT_EQ(player.getDisplayTick(), 0.0);
}

TEST(PlayerTest, AudioTickWithoutProjectIsSilentAndArmsTheDeviceWatch) {
    Player player(nullptr);
    std::vector<float> buffer(200, 0.7f);
    player.audioTick(reinterpret_cast<uint8_t*>(buffer.data()), static_cast<unsigned int>(buffer.size() * 4));
    for (const float sample : buffer) {
        ASSERT_EQ(sample, 0.0f);
    }
    EXPECT_TRUE(PlayerTestAccess::AudioTickRan(player));
    PlayerTestAccess::AnimationStep(player, 0.6f);
    EXPECT_FALSE(PlayerTestAccess::AudioException(player));
    PlayerTestAccess::AnimationStep(player, 0.5f);
    EXPECT_TRUE(PlayerTestAccess::AudioException(player));
    player.resetAudioExceptionState();
    EXPECT_FALSE(PlayerTestAccess::AudioException(player));

    player.setDisableAudioExceptionCheck(true);
    player.audioTick(reinterpret_cast<uint8_t*>(buffer.data()), 8);
    PlayerTestAccess::AnimationStep(player, 2.0f);
    EXPECT_FALSE(PlayerTestAccess::AudioException(player));
}

// The audio tick lets an open device's stream pause once a second of output was silent with nothing that
// could sound: never without a device (tests, offline rendering), while a key is held or during playback.
TEST(PlayerTest, AudioTickLetsTheStreamPauseAfterASecondOfSilence) {
    struct Case {
        const char* name;
        bool opened;
        bool keyHeld;
        bool playing;
        bool pauses;
    };
    for (const Case c : {Case{"idle", true, false, false, true}, Case{"no device", false, false, false, false},
                         Case{"key held", true, true, false, false}, Case{"playing", true, false, true, false}}) {
        SCOPED_TRACE(c.name);
        Player player(nullptr);
        PlayerTestAccess::SetDeviceOpened(player, c.opened);
        if (c.keyHeld) {
            player.pressKey(nullptr, MidiKey(60), 0.5f, false);
        }
        PlayerTestAccess::SetPlaying(player, c.playing);
        // 0.1 s buffers at the default 44100 Hz: the tenth completes the second.
        std::vector<float> buffer(2 * 4410);
        int ticks = 0;
        bool running = true;
        while (running && ticks < 30) {
            running = player.audioTick(reinterpret_cast<uint8_t*>(buffer.data()),
                                       static_cast<unsigned int>(buffer.size() * 4));
            ++ticks;
        }
        EXPECT_EQ(!running, c.pauses);
        EXPECT_EQ(PlayerTestAccess::StreamPaused(player), c.pauses);
        if (!c.pauses) {
            // A running stream stays watched: a second without a callback is a stall.
            PlayerTestAccess::AnimationStep(player, 1.5f);
            EXPECT_TRUE(PlayerTestAccess::AudioException(player));
            continue;
        }
        EXPECT_EQ(ticks, 10);
        // A pause is no stall, however long.
        PlayerTestAccess::AnimationStep(player, 5.0f);
        EXPECT_FALSE(PlayerTestAccess::AudioException(player));
        // A key takes the pause back (there is no stream here to start).
        player.pressKey(nullptr, MidiKey(62), 0.5f, false);
        EXPECT_FALSE(PlayerTestAccess::StreamPaused(player));
        EXPECT_TRUE(player.audioTick(reinterpret_cast<uint8_t*>(buffer.data()), 8));
        PlayerTestAccess::SetDeviceOpened(player, false);
    }
}

TEST(PlayerTest, PressedKeysAndRecording) {
    Player player(nullptr);
    player.pressKey(nullptr, MidiKey(64), 0.5f, false);
    player.pressKey(nullptr, MidiKey(60), 0.5f, false);
    const Orv::SArray<MidiKey> pressed = player.getPressedNotes();
    ASSERT_EQ(pressed.size(), 2);
    EXPECT_EQ(pressed[0].number(), 60);
    EXPECT_EQ(pressed[1].number(), 64);
    player.releaseKey(nullptr, MidiKey(60), false, false);
    EXPECT_EQ(player.getPressedNotes().size(), 1);

    // Recording while "playing": a key pressed at tick 10 and released at tick 40.
    player.setRecordEnabled(true);
    PlayerTestAccess::SetPlaying(player, true);
    PlayerTestAccess::SetDisplayTick(player, 10.2);
    player.pressKey(nullptr, MidiKey(67), 0.75f, true);
    PlayerTestAccess::SetDisplayTick(player, 40.9);
    player.releaseKey(nullptr, MidiKey(67), true, false);
    // The same tick: length 0.
    player.pressKey(nullptr, MidiKey(69), 1.0f, true);
    player.releaseKey(nullptr, MidiKey(69), true, false);
    Orv::SArray<Track::RawNoteData>& notes = player.lockRecordingNotes();
    ASSERT_EQ(notes.size(), 2);
    EXPECT_EQ(notes[0].tick, 10u);
    EXPECT_EQ(notes[0].length, 30u);
    EXPECT_EQ(notes[0].key, 67);
    EXPECT_FLOAT_EQ(notes[0].velocity, 0.75f);
    EXPECT_EQ(notes[1].tick, 40u);
    EXPECT_EQ(notes[1].length, 0u);
    player.unlockRecordingNotes();
    PlayerTestAccess::SetPlaying(player, false);
}

TEST(PlayerTest, MixerPassesClicksThroughTheMainChannel) {
    // Built in memory, the wave has length 0: each click sounds for its first frame only.
    Wave click;
    Orv::SArray<float> left;
    Orv::SArray<float> right;
    for (int i = 0; i < 100; ++i) {
        left.append(0.5f);
        right.append(0.25f);
    }
    click.getData().append(left);
    click.getData().append(right);

    TestProject project;
    ChannelMixer mixer;
    mixer.setLimiterEnabled(false);
    mixer.queueClick(&click, 1.0f);
    std::vector<float> out(2 * 64, 0.0f);
    EXPECT_FALSE(mixer.render(&project, out.data(), 64, 44100));
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_FLOAT_EQ(out[1], 0.25f);
    EXPECT_FLOAT_EQ(mixer.getPeakLeft(), 0.5f);

    // Pan 0.25 keeps the left side and halves the right.
    project.getMainChannel()->setPan(0.25f);
    mixer.queueClick(&click, 1.0f);
    std::fill(out.begin(), out.end(), 0.0f);
    mixer.render(&project, out.data(), 8, 44100);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_FLOAT_EQ(out[1], 0.125f);

    // A muted main channel silences the clicks too.
    project.getMainChannel()->setMute(true);
    mixer.queueClick(&click, 1.0f);
    std::fill(out.begin(), out.end(), 0.0f);
    mixer.render(&project, out.data(), 8, 44100);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.0f);
}

TEST(PlayerTest, MixerReportsDangerousOutput) {
    Wave loud;
    Orv::SArray<float> samples;
    for (int i = 0; i < 100; ++i) {
        samples.append(6.5f);
    }
    loud.getData().append(samples);
    TestProject project;
    ChannelMixer mixer;
    mixer.queueClick(&loud, 1.0f);
    std::vector<float> out(2 * 16, 0.0f);
    EXPECT_TRUE(mixer.render(&project, out.data(), 16, 44100));
    // The protective limiter still kept the output within full scale.
    for (const float sample : out) {
        EXPECT_LE(std::fabs(sample), 1.0f);
    }
    mixer.setMasterVolume(0.0f);
    std::fill(out.begin(), out.end(), 0.3f);
    EXPECT_FALSE(mixer.render(&project, out.data(), 16, 44100));
    for (const float sample : out) {
        EXPECT_EQ(sample, 0.0f);
    }
}

TEST(PlayerTest, MidiInputBaseAndBeepHook) {
    // The base interface, not Create: on a machine with an ALSA sequencer Create lists its ports.
    auto input = std::make_unique<MidiInput>(nullptr);
    EXPECT_EQ(input->getDevicesCount(), 0);
    EXPECT_FALSE(input->open(0));
    EXPECT_FALSE(input->isOpened());
    input->close();
    input->close();

    static int beeps = 0;
    PlatformBeep::MessageBeep(); // no hook: nothing
    PlatformBeep::SetHook([] { ++beeps; });
    PlatformBeep::MessageBeep();
    PlatformBeep::SetHook(nullptr);
    PlatformBeep::MessageBeep();
    EXPECT_EQ(beeps, 1);
}

} // namespace

// A time signature of 0 beats or note value 0 must not divide by zero in the audio tick.
TEST(PlayerTest, ZeroBeatOrZeroNoteValueSignatureDoesNotStopTheAudioTick) {
    for (const bool zeroBeats : {true, false}) {
        Editor editor;
        Project* const project = editor.newProject(new FreeInstrument());
        ASSERT_NE(project, nullptr);
        if (zeroBeats) {
            project->setBeatsPerBar(0);
        } else {
            project->setStepsPerBar(static_cast<ENoteType>(0));
        }
        Player* const player = editor.getPlayer();
        player->setMetronomeEnabled(true);
        player->setRecordEnabled(true); // the count-in divides by the bar and beat lengths too
        player->play();
        std::vector<float> buffer(2 * 4410);
        for (int i = 0; i < 3; ++i) {
            player->audioTick(reinterpret_cast<uint8_t*>(buffer.data()), static_cast<unsigned int>(buffer.size() * 4));
        }
        EXPECT_GT(player->getTick(), 0u) << zeroBeats;
        player->stop();
    }
}

// Without a device the player still plays offline: the metronome clicks on every beat of the bar, the
// output is silent in between, and playback of an empty project stops at the first bar line.
TEST(PlayerTest, OfflineMetronomeClicksOnTheBeatsAndNoDeviceIsOpen) {
    Editor editor;
    Project* const project = editor.newProject(new FreeInstrument());
    ASSERT_NE(project, nullptr);
    Player* const player = editor.getPlayer();
    EXPECT_FALSE(player->getAudio()->isOpened());
    player->setMetronomeEnabled(true);
    player->play();
    // 120 BPM at 44100 Hz: a beat every 22050 frames; bars of four beats.
    std::vector<float> all;
    std::vector<float> buffer(2 * 1000);
    for (int i = 0; i < 120 && player->isPlaying(); ++i) {
        player->audioTick(reinterpret_cast<uint8_t*>(buffer.data()), static_cast<unsigned int>(buffer.size() * 4));
        all.insert(all.end(), buffer.begin(), buffer.end());
    }
    EXPECT_FALSE(player->isPlaying());
    const auto energy = [&all](size_t from, size_t to) {
        float peak = 0.0f;
        for (size_t f = from; f < to && 2 * f < all.size(); ++f) {
            peak = std::max(peak, std::fabs(all[2 * f]));
        }
        return peak;
    };
    for (size_t beat = 0; beat < 4; ++beat) {
        EXPECT_GT(energy(beat * 22050, beat * 22050 + 1500), 0.1f) << "beat " << beat;
        EXPECT_EQ(energy(beat * 22050 + 3000, beat * 22050 + 21000), 0.0f) << "after beat " << beat;
    }
}

// The beat flag is raised by the device thread at each click and taken by the window with one exchange:
// each click is seen once, and a take between clicks sees nothing.
TEST(PlayerTest, EachMetronomeClickRaisesTheBeatFlagOnceForOneTake) {
    Editor editor;
    ASSERT_NE(editor.newProject(new FreeInstrument()), nullptr);
    Player* const player = editor.getPlayer();
    EXPECT_FALSE(player->takeBeatFlag());
    player->setMetronomeEnabled(true);
    player->play();
    // 120 BPM at 44100 Hz: a click every 22050 frames; blocks of 1000 frames, taken after each block.
    std::vector<float> buffer(2 * 1000);
    std::vector<int> clickBlocks;
    for (int block = 0; block < 80 && player->isPlaying(); ++block) {
        player->audioTick(reinterpret_cast<uint8_t*>(buffer.data()), static_cast<unsigned int>(buffer.size() * 4));
        if (player->takeBeatFlag()) {
            clickBlocks.push_back(block);
            EXPECT_FALSE(player->takeBeatFlag()) << "taken twice at block " << block;
        }
    }
    player->stop();
    // Beats at frames 0, 22050, 44100 and 66150 fall into blocks 0, 22, 44 and 66.
    EXPECT_EQ(clickBlocks, (std::vector<int>{0, 22, 44, 66}));

    // Without the metronome nothing raises it.
    player->setMetronomeEnabled(false);
    player->play();
    for (int block = 0; block < 30; ++block) {
        player->audioTick(reinterpret_cast<uint8_t*>(buffer.data()), static_cast<unsigned int>(buffer.size() * 4));
    }
    EXPECT_FALSE(player->takeBeatFlag());
    player->stop();
}

namespace {

// Finishing a recording hands the notes to a callback whose command takes the player's lock, while a key
// pressed with recording armed starts playback, which takes the player's lock and then the recording lock.
// The callback must therefore run without the recording lock. Everything lives on the heap and the work on
// a detached thread, so a deadlock fails the test instead of hanging it (the blocked objects are leaked).
TEST(PlayerTest, ConfirmRecordingCallbackMayTakeThePlayerLockWhileKeysArePressed) {
    struct Scene {
        Editor editor;
        std::atomic<int> callbacks{0};
        std::atomic<int> presses{0};
    };
    auto* const scene = new Scene();
    Project* const project = scene->editor.newProject(new FreeInstrument());
    ASSERT_NE(project, nullptr);
    Player* const player = scene->editor.getPlayer();
    player->setRecordEnabled(true);
    player->setConfirmRecordingCallBack([scene, player](Orv::SArray<Track::RawNoteData>&) {
        // Another thread presses a recorded key meanwhile: with the player stopped it starts playback.
        std::thread keys([scene, player] {
            player->pressKey(nullptr, MidiKey(60), 0.5f, true);
            player->releaseKey(nullptr, MidiKey(60), true, false);
            ++scene->presses;
        });
        // The command the user interface runs here.
        player->lock();
        player->unlock();
        keys.join();
        ++scene->callbacks;
    });

    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread([player, promise = std::move(done)]() mutable {
        for (int i = 0; i < 50; ++i) {
            player->play();
            player->pause(); // finishes the recording: the callback runs
            player->stop();
        }
        promise.set_value();
    }).detach();

    if (finished.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        FAIL() << "deadlock: callbacks " << scene->callbacks << ", presses " << scene->presses;
    }
    EXPECT_EQ(scene->callbacks, 100);
    EXPECT_EQ(scene->presses, 100);
    player->stop();
    delete scene;
}

} // namespace

namespace {

TEST(PlayerAnimationThreadTest, SleepsWhileNothingMovesAndAHeldKeyKeepsItStepping) {
    Player player(nullptr);
    // No device, nothing played or lit: the thread waits (a wait without a limit, as nothing is watched).
    ASSERT_TRUE(TestSupport::YieldUntil([&] { return PlayerTestAccess::AnimationWaiting(player); }, 30.0));
    EXPECT_FALSE(player.isAnimating());

    // A live key (as the MIDI input's thread presses it) wakes it, and it steps on while the key is down.
    const uint64_t before = PlayerTestAccess::AnimationSteps(player);
    player.pressKey(nullptr, MidiKey(60), 0.5f, false);
    EXPECT_TRUE(player.isAnimating());
    EXPECT_TRUE(TestSupport::YieldUntil([&] { return PlayerTestAccess::AnimationSteps(player) >= before + 5; }, 30.0))
        << "the thread never woke";
    EXPECT_FALSE(PlayerTestAccess::AnimationWaiting(player));

    // Released and nothing glowing: it waits again (and the player's end still ends the waiting thread).
    player.releaseKey(nullptr, MidiKey(60), false, false);
    EXPECT_TRUE(TestSupport::YieldUntil([&] { return PlayerTestAccess::AnimationWaiting(player); }, 30.0));
    EXPECT_FALSE(player.isAnimating());
}

} // namespace
