/*
 * Tests of how the sequencer turns ticks into seconds and back, which note callbacks it fires, and
 * how the player and the offline renderer built on it move through a project. RecordingSequencer
 * logs each note callback as a string, so a test can step tick() through chosen positions and
 * compare the log. SequencerFixture makes a new project from a FreeInstrument and keeps its first
 * track and that track's channel. Each test adds notes or tempo markers and calls
 * project->reorder() before anything reads them. The player tests drive audioTick with stereo
 * float buffers of 4410 frames.
 */
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/instrument/FreeInstrument.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/player/ProductAudioRender.h"
#include "qvkeditor/player/Sequencer.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"

#include "PlayerTestAccess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Qvk;

// Records the note callbacks.
class RecordingSequencer : public Sequencer {
public:
    using Sequencer::clear;
    using Sequencer::Sequencer;
    using Sequencer::tick;

    // Entries look like "note <tick>", "on <key>/<duplicateId>" (plus " pizz") and "off
    // <key>/<duplicateId>", in the order the callbacks came.
    std::vector<std::string> calls;

protected:
    void onNoteOn(Channel*, MidiKey key, signed char duplicateId, float, bool pizzicato) override {
        calls.push_back("on " + std::to_string(key.number()) + "/" + std::to_string(duplicateId) +
                        (pizzicato ? " pizz" : ""));
    }
    // In the logs this track-note overload comes before the channel-level "on" of the same note.
    void onNoteOn(Track::NoteEvent* note) override { calls.push_back("note " + std::to_string(note->getTick())); }
    void onNoteOff(Channel*, MidiKey key, signed char duplicateId, bool) override {
        calls.push_back("off " + std::to_string(key.number()) + "/" + std::to_string(duplicateId));
    }
};

// An editor with a project of a plain (Sustain) instrument: channel 0 and one track on it.
class SequencerFixture : public testing::Test {
protected:
    void SetUp() override {
        project = editor.newProject(new FreeInstrument());
        ASSERT_NE(project, nullptr);
        track = project->getTracks()[0];
        channel = project->getChannel(track->getChannelID());
        ASSERT_NE(channel, nullptr);
    }

    // Goes into the fixture's track unless `into` is given; the test fails if addEvent returns
    // 0xFFFFFFFF.
    Track::NoteEvent* addNote(uint32_t key, int tick, uint32_t length, Track* into = nullptr) {
        auto* const note = new Track::NoteEvent(key, tick, length);
        EXPECT_NE((into != nullptr ? into : track)->addEvent(note), 0xFFFFFFFFu);
        return note;
    }

    // Sets only tick and BPM, so the marker's time signature stays at its default.
    void addTempo(uint32_t tick, float bpm) {
        auto* const marker = new Project::BPMAndTimeSignatureMarker();
        marker->setTick(tick);
        marker->setBpm(bpm);
        project->addTimeMaker(marker);
    }

    Editor editor;
    Project* project = nullptr;
    Track* track = nullptr;
    Channel* channel = nullptr;
};

TEST_F(SequencerFixture, TicksAndSecondsFollowTheTempoMarkers) {
    RecordingSequencer sequencer(&editor);
    // At the project's 120 BPM and PPQ 96 there are 192 ticks per second.
    EXPECT_DOUBLE_EQ(sequencer.tickToTime(192.0), 1.0);
    EXPECT_DOUBLE_EQ(sequencer.timeToTick(1.0), 192.0);

    // A marker with only a time signature changes nothing.
    auto* const signature = new Project::BPMAndTimeSignatureMarker();
    signature->setTick(96);
    signature->setTimeSignature(3, ENoteType::Quarter);
    project->addTimeMaker(signature);
    addTempo(192, 60.0f);
    project->reorder();
    EXPECT_DOUBLE_EQ(sequencer.tickToTime(192.0), 1.0);
    // 192 ticks at 192 per second take 1 s, then 60 BPM gives 96 ticks per second, so the next 192
    // ticks add 2 s.
    EXPECT_DOUBLE_EQ(sequencer.tickToTime(384.0), 3.0);
    EXPECT_DOUBLE_EQ(sequencer.timeToTick(3.0), 384.0);
    EXPECT_DOUBLE_EQ(sequencer.timeToTick(0.5), 96.0);

    // A tempo marker at tick 0 overrides the project's tempo from the start.
    addTempo(0, 240.0f);
    project->reorder();
    // At 240 BPM there are 384 ticks per second, so 192 ticks take 0.5 s; the marker at 192 still
    // slows what comes after.
    EXPECT_DOUBLE_EQ(sequencer.tickToTime(192.0), 0.5);
    EXPECT_DOUBLE_EQ(sequencer.timeToTick(0.5), 192.0);
}

TEST_F(SequencerFixture, SustainedNotesStartOnceAndEndWhenTheyNoLongerCoverTheTick) {
    addNote(60, 100, 50);
    project->reorder();
    RecordingSequencer sequencer(&editor);
    sequencer.tick(99.9);
    EXPECT_TRUE(sequencer.calls.empty());
    sequencer.tick(100.0);
    sequencer.tick(100.5);
    // 149.99 still lies inside ticks 100 to 149, so no "off" yet; at 150 the note no longer covers
    // the tick.
    sequencer.tick(149.99);
    EXPECT_EQ(sequencer.calls, (std::vector<std::string>{"note 100", "on 60/0"}));
    sequencer.tick(150.0);
    EXPECT_EQ(sequencer.calls.back(), "off 60/0");
    EXPECT_EQ(sequencer.calls.size(), 3u);
}

TEST_F(SequencerFixture, PizzicatoNotesSoundOnlyAtTheirOwnTick) {
    channel->setNoteTriggerMode(ENoteTriggerMode::Pizzicato);
    addNote(62, 200, 30);
    project->reorder();
    RecordingSequencer hit(&editor);
    hit.tick(200.99);
    EXPECT_EQ(hit.calls, (std::vector<std::string>{"note 200", "on 62/0 pizz"}));
    hit.tick(260.0); // never ended by the sequencer
    EXPECT_EQ(hit.calls.size(), 2u);
    hit.clear();

    RecordingSequencer missed(&editor);
    // Jumping from 199.9 straight to 201.0 never lands on tick 200, so the pizzicato note is
    // skipped for good.
    missed.tick(199.9);
    missed.tick(201.0);
    EXPECT_TRUE(missed.calls.empty());
}

TEST_F(SequencerFixture, ZeroLengthNoteRingsUntilTheNextNoteOnTheChannel) {
    addNote(60, 0, 0);
    addNote(64, 10, 5);
    project->reorder();
    RecordingSequencer sequencer(&editor);
    sequencer.tick(0.0);
    sequencer.tick(10.0);
    // The zero-length note sounds as pizzicato even on a Sustain channel, and its "off" comes
    // before the next note's "note" entry.
    EXPECT_EQ(sequencer.calls, (std::vector<std::string>{"note 0", "on 60/0 pizz", "off 60/0", "note 10", "on 64/0"}));
}

TEST_F(SequencerFixture, SilencingRules) {
    // Two notes of one key at one tick: the second is overlapped and stays silent by default.
    addNote(60, 0, 10);
    Track::NoteEvent* const twin = addNote(60, 0, 10);
    project->reorder();
    ASSERT_TRUE(twin->isOverlapped());
    RecordingSequencer strict(&editor);
    strict.tick(0.0);
    EXPECT_EQ(strict.calls, (std::vector<std::string>{"note 0", "on 60/0"}));
    strict.clear();

    RecordingSequencer lenient(&editor);
    lenient.setNonVocalizableCheck(false);
    // With the check off the overlapped twin sounds too: four entries, a "note 0" and an "on" for
    // each note.
    lenient.tick(0.0);
    EXPECT_EQ(lenient.calls.size(), 4u);
    lenient.clear();

    // A muted track starts no sound, but its note still becomes the channel's last active note.
    track->setMute(true);
    RecordingSequencer muted(&editor);
    muted.tick(0.0);
    EXPECT_TRUE(muted.calls.empty());
    muted.clear();
    EXPECT_FALSE(twin->isPlaying());
}

TEST_F(SequencerFixture, PlayerStopsAtTheFirstBarAfterTheLastNoteAndReturnsToTheStart) {
    addNote(60, 0, 100); // ends at tick 99; the bar after it starts at 384
    project->reorder();
    Player* const player = editor.getPlayer();
    player->setTick(0);
    player->play();
    ASSERT_TRUE(player->isPlaying());
    std::vector<float> buffer(2 * 4410);
    double lastTick = 0.0;
    int buffers = 0;
    // The 100-buffer cap ends the loop if the player never stops; lastTick keeps the display tick
    // of the last buffer played before the stop.
    while (player->isPlaying() && buffers < 100) {
        player->audioTick(reinterpret_cast<uint8_t*>(buffer.data()), static_cast<unsigned int>(buffer.size() * 4));
        if (player->isPlaying()) {
            lastTick = player->getDisplayTick();
        }
        ++buffers;
    }
    EXPECT_FALSE(player->isPlaying());
    // 120 BPM, PPQ 96: 192 ticks per second, 4410 frames (0.1 s) per buffer.
    EXPECT_EQ(buffers, 21);
    EXPECT_NEAR(lastTick, 364.8, 0.01); // the display tick at the start of the 20th buffer
    // Stopping at the end puts the position back at tick 0.
    EXPECT_EQ(player->getTick(), 0u);
    EXPECT_DOUBLE_EQ(player->getTime(), 0.0);
}

TEST_F(SequencerFixture, PlayerLoopsInsideItsLoopArea) {
    addNote(60, 0, 2000);
    project->reorder();
    Player* const player = editor.getPlayer();
    player->setLoopArea(96, 192);
    player->setLoopEnabled(true);
    player->setTick(96);
    player->play();
    std::vector<float> buffer(2 * 4410);
    // Each buffer moves 19.2 ticks, so ten buffers cover 192 ticks, more than the 96-tick loop
    // area holds; the tick can only stay inside by wrapping.
    for (int i = 0; i < 10; ++i) {
        player->audioTick(reinterpret_cast<uint8_t*>(buffer.data()), static_cast<unsigned int>(buffer.size() * 4));
        EXPECT_GE(player->getTick(), 96u);
        EXPECT_LT(player->getTick(), 192u);
    }
    EXPECT_TRUE(player->isPlaying());
    player->stop();
    // Play started at 96, which is also the loop start, so both lead to 96 here.
    EXPECT_EQ(player->getTick(), 96u);
}

// The offline renderer with its note starts recorded.
class RecordingRender : public ProductAudioRender {
public:
    using ProductAudioRender::ProductAudioRender;
    std::vector<int> keys;

protected:
    void onNoteOn(Channel* channel, MidiKey key, signed char duplicateId, float velocity, bool pizzicato) override {
        keys.push_back(key.number());
        // Forwarding to the base class keeps the render itself unchanged.
        ProductAudioRender::onNoteOn(channel, key, duplicateId, velocity, pizzicato);
    }
};

TEST_F(SequencerFixture, OfflineRendererWalksTheProjectUpToItsEnd) {
    channel->setNoteTriggerMode(ENoteTriggerMode::Pizzicato);
    addNote(60, 0, 0);
    addNote(62, 96, 0);
    addTempo(48, 60.0f); // 96 ticks per second from tick 48 on
    project->reorder();
    RecordingRender render(&editor);
    render.setFreq(44100);
    render.clear();
    // 48 ticks at 120 BPM take 0.25 s, the next 48 at 60 BPM 0.5 s: tick 96 comes at 0.75 s.
    std::vector<float> buffer(2 * 44100, 0.0f);
    // 33000 frames at 44100 Hz come to just under 0.75 s (tick 96 would need 33075), so only key
    // 60 has started; 100 more frames pass it.
    render.render(buffer.data(), 33000);
    EXPECT_EQ(render.keys, (std::vector<int>{60}));
    render.render(buffer.data(), 100);
    EXPECT_EQ(render.keys, (std::vector<int>{60, 62}));
    // Progress counts the frames rendered so far: 33000 + 100.
    EXPECT_EQ(render.getProgress(), 33100u);
}

} // namespace
