/*
 * Exercises the editor through its public calls: the undo and redo history with its cap of 100
 * recorded commands, unrecorded commands, closing a project, building new projects from an
 * instrument's initial channels and tracks, loading project files, and track and note selection.
 * History tests run ProbeCommand objects that append "do", "undo" and "destroy" lines to one
 * shared log, so the order in which the history executes and frees commands can be compared
 * directly. BeepCounter hooks PlatformBeep to count the warning beeps raised when undo or redo has
 * nothing to act on. Most tests start from EditorFixture's open empty project; a few build their
 * own Editor to watch the project-changed callback from the first project on.
 */
#include "qvkeditor/commands/CMD_NoteSelectOperation.h"
#include "qvkeditor/commands/CMD_RemoveChannel.h"
#include "qvkeditor/commands/CMD_SetBPM.h"
#include "qvkeditor/commands/CMD_SetTrackConfig.h"
#include "qvkeditor/commands/CMD_TrackSelectOperation.h"
#include "qvkeditor/effect/Effect_Limiter.h"
#include "qvkeditor/files/ByteArrayReadStream.h"
#include "qvkeditor/files/VizaProjectFile.h"
#include "qvkeditor/instrument/Instrument.h"
#include "qvkeditor/platform/PlatformBeep.h"
#include "qvkeditor/player/MidiInput.h"

#include "EditorTestFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace EditorTesting;

// The hook below is a lambda with no captures, so the count it bumps lives at namespace scope and
// is shared by every BeepCounter.
int g_beeps = 0;

// Counts warning beeps while it lives.
class BeepCounter {
public:
    // Zeroes the shared count before installing the hook, so count() reports only beeps raised
    // while this counter exists.
    BeepCounter() {
        g_beeps = 0;
        PlatformBeep::SetHook([] { ++g_beeps; });
    }
    // Passes null to SetHook on destruction so the hook installed above does not outlive this
    // object.
    ~BeepCounter() { PlatformBeep::SetHook(nullptr); }
    int count() const { return g_beeps; }
};

// ProbeLog is listed first, so its log is constructed before the fixture's Editor and destroyed
// after it; probes still held by the history write their "destroy" lines into that log when the
// editor goes away.
class EditorHistoryTest : public ProbeLog, public EditorFixture {
protected:
    // Hands a new ProbeCommand to the editor; with record true it lands on the undo list, with
    // record false the editor runs it and destroys it at once, as the tests below show.
    void run(const std::string& tag, bool record = true) {
        editor.executeCommandPtr(new ProbeCommand(&log, tag), record);
    }
};

TEST_F(EditorHistoryTest, TheHundredAndFirstPushDropsTheOldest) {
    // 101 recorded pushes against the default cap: the last push evicts the oldest entry, tag 0.
    for (int i = 0; i < 101; ++i) {
        run(std::to_string(i));
    }
    EXPECT_EQ(undoCount(), 100);
    EXPECT_EQ(std::count(log.begin(), log.end(), "destroy 0"), 1);
    // Counts every log line that starts with "destroy", proving entry 0 is the only command freed
    // and the 100 kept are still alive.
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& s) { return s.rfind("destroy", 0) == 0; }),
              1);

    // Lowering the maximum trims one entry per later push.
    editor.setMaxUndoLevels(10);
    // The lower cap is not applied at once: the list still holds all 100 entries.
    EXPECT_EQ(undoCount(), 100);
    run("a");
    EXPECT_EQ(undoCount(), 100);
    run("b");
    EXPECT_EQ(undoCount(), 100);
    // Each push adds one and drops the oldest: "a" evicted tag 1 and "b" evicted tag 2, so the
    // list stays at 100 rather than falling toward 10.
    EXPECT_EQ(log.back(), "destroy 2");
}

TEST_F(EditorHistoryTest, UnrecordedCommandsRunOnceAndLeaveBothLists) {
    run("a");
    run("b");
    ASSERT_TRUE(editor.undo());
    log.clear();
    // After undoing b the lists hold a for undo and b for redo; the unrecorded command runs and is
    // destroyed straight away and, unlike a recorded one, leaves the redo list untouched.
    run("loose", false);
    EXPECT_EQ(log, (std::vector<std::string>{"do loose", "destroy loose"}));
    EXPECT_EQ(undoCount(), 1);
    EXPECT_EQ(redoCount(), 1);
}

TEST_F(EditorHistoryTest, UndoAndRedoMoveCommandsBetweenTheLists) {
    BeepCounter beeps;
    run("a");
    run("b");
    ASSERT_TRUE(editor.undo());
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(redoCount(), 2);
    // Both commands are already undone, so a third undo finds nothing, returns false and beeps
    // once.
    EXPECT_FALSE(editor.undo());
    EXPECT_EQ(beeps.count(), 1);

    log.clear();
    ASSERT_TRUE(editor.redo()); // a comes back; b stays to be redone
    EXPECT_EQ(log, (std::vector<std::string>{"do a"}));
    EXPECT_EQ(undoCount(), 1);
    EXPECT_EQ(redoCount(), 1);

    // A new recorded command empties the redo list.
    run("c");
    EXPECT_EQ(redoCount(), 0);
    // Emptying the redo list frees the commands on it, so b's probe logs its destruction.
    EXPECT_NE(std::find(log.begin(), log.end(), "destroy b"), log.end());
    // Redo on an empty list fails the same way and raises the second beep.
    EXPECT_FALSE(editor.redo());
    EXPECT_EQ(beeps.count(), 2);
}

TEST_F(EditorHistoryTest, UndoLogsTheCommandName) {
    Channel* const channel = newChannel();
    ASSERT_NE(channel, nullptr);
    // With the channel from newChannel, the undo list now holds three commands: new channel,
    // remove channel, set bpm.
    editor.executeCommand(CMD_RemoveChannel(channel), true);
    editor.executeCommand(CMD_SetBPM(90.0f), true);
    EXPECT_NE(CapturedLog([&] { editor.undo(); }).find("undo: \"set bpm\""), std::string::npos);
    // Undo pops from the newest; the test expects the remove-channel command to log its name as
    // "none".
    EXPECT_NE(CapturedLog([&] { editor.undo(); }).find("undo: \"none\""), std::string::npos);
    EXPECT_NE(CapturedLog([&] { editor.undo(); }).find("undo: \"new channel\""), std::string::npos);
    // Redo writes nothing containing "undo" to the log.
    EXPECT_EQ(CapturedLog([&] { editor.redo(); }).find("undo"), std::string::npos);
}

TEST_F(EditorHistoryTest, ClosingDestroysTheHistoryButNotAnOpenBatch) {
    std::vector<Project*> changes;
    editor.setProjectChangedCallBack([&](Project* changed) { changes.push_back(changed); });
    run("a");
    run("b");
    editor.undo();
    // Undo left a on the undo list and b on the redo list; the batch then receives "in batch", and
    // the loop area is set so its reset by the close can be seen.
    editor.beginCommandBatch();
    run("in batch");
    log.clear();
    editor.getPlayer()->setLoopArea(10, 20);

    editor.closePorject();
    // The close frees the undo and redo entries only; the probe run inside the open batch is not
    // destroyed, and the batch stays open until endCommandBatch below.
    EXPECT_EQ(log, (std::vector<std::string>{"destroy a", "destroy b"}));
    EXPECT_EQ(editor.getProject(), nullptr);
    EXPECT_EQ(undoCount(), 0);
    EXPECT_EQ(redoCount(), 0);
    EXPECT_TRUE(editor.isCommandBatchOpen());
    EXPECT_EQ(editor.getPlayer()->getLoopArea().start, 0u);
    EXPECT_EQ(editor.getPlayer()->getLoopArea().end, 0u);
    // The callback hears the close exactly once, with null.
    EXPECT_EQ(changes, (std::vector<Project*>{nullptr}));
    editor.endCommandBatch();
}

// An instrument whose new projects start with two channels and two tracks.
class TwoTrackInstrument : public Instrument {
public:
    TwoTrackInstrument() {
        // Channel ids 3 and 5 are given rather than positions; only channel 5 gets a timbre,
        // naming a font that does not exist, so the test can check the name and preset index are
        // kept as given.
        Orv::SArray<InitCofing::Channel> channels;
        InitCofing::Channel plain;
        plain.name = "Plain";
        plain.channelId = 3;
        channels.append(plain);
        InitCofing::Channel voiced;
        voiced.name = "Voiced";
        voiced.channelId = 5;
        voiced.timbre = Timbre("NoSuchFont", 7);
        channels.append(voiced);
        SetupInitChannels(channels);

        // Tracks point at channels 5 and 3, the opposite order to the channels, so each track's
        // channel id is checked against its own config.
        Orv::SArray<InitCofing::Track> tracks;
        InitCofing::Track first;
        first.name = "First";
        first.colorId = 4;
        first.channelId = 5;
        tracks.append(first);
        InitCofing::Track second;
        second.name = "Second";
        second.colorId = 9;
        second.channelId = 3;
        tracks.append(second);
        SetupInitTracks(tracks);
    }
};

TEST_F(EditorFixture, NewProjectWithoutInstrumentHasOnlyTheLimiterOnTheMainChannel) {
    EXPECT_EQ(project->getTracksCount(), 0u);
    EXPECT_EQ(project->getChannelsCount(), 0u);
    // Even with no instrument the main channel gets exactly one effect, a limiter.
    ASSERT_EQ(project->getMainChannel()->getEffects().size(), 1);
    EXPECT_NE(dynamic_cast<Effect_Limiter*>(project->getMainChannel()->getEffects()[0]), nullptr);
    EXPECT_FALSE(project->isModified());
    EXPECT_EQ(editor.getEditTrack(), nullptr);
}

TEST(EditorProjectTest, NewProjectBuildsTheInstrumentsChannelsAndTracksAndSelectsTheFirstTrack) {
    Editor editor;
    std::vector<Project*> changes;
    editor.setProjectChangedCallBack([&](Project* changed) { changes.push_back(changed); });
    // Transpose state set before the project opens; the checks below expect newProject to reset it
    // to 0 and re-enable global transpose.
    editor.getPlayer()->setTempTranspose(5);
    editor.getPlayer()->setGlobalTransposeEnabled(false);
    Project* const project = editor.newProject(new TwoTrackInstrument());
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(changes, (std::vector<Project*>{project}));
    EXPECT_EQ(editor.getPlayer()->getTempTranspose(), 0);
    EXPECT_TRUE(editor.getPlayer()->isGlobalTransposeEnabled());

    ASSERT_EQ(project->getChannelsCount(), 2u);
    EXPECT_EQ(project->getChannel(3)->getName(), Orv::U8String("Plain"));
    EXPECT_TRUE(project->getChannel(3)->getTimbre().isEmpty());
    EXPECT_EQ(project->getChannel(5)->getTimbre().getName(), Orv::U8String("NoSuchFont"));
    EXPECT_EQ(project->getChannel(5)->getTimbre().getPresetIndex(), 7);

    const Orv::SArray<Track*> tracks = project->getTracks();
    ASSERT_EQ(tracks.size(), 2);
    EXPECT_EQ(tracks[0]->getName(), Orv::U8String("First"));
    // Tracks are numbered from 1 in config order.
    EXPECT_EQ(tracks[0]->getId(), 1u);
    EXPECT_EQ(tracks[0]->getColorId(), 4);
    EXPECT_EQ(tracks[0]->getChannelID(), 5u);
    EXPECT_EQ(tracks[1]->getChannelID(), 3u);
    // The first track becomes the edit track and the only selected one; building the project
    // records nothing in the history and leaves it unmodified.
    EXPECT_EQ(editor.getEditTrack(), tracks[0]);
    EXPECT_TRUE(tracks[0]->isSelected());
    EXPECT_EQ(editor.getSelectedTracks().size(), 1);
    EXPECT_FALSE(project->isModified());
    EXPECT_EQ(editor.getHistory().getUndoList().size(), 0);

    // A second project replaces the first.
    Project* const next = editor.newProject(nullptr);
    EXPECT_EQ(editor.getProject(), next);
    // Opening the second project reports the close of the first as null before reporting the new
    // one.
    EXPECT_EQ(changes, (std::vector<Project*>{project, nullptr, next}));
    EXPECT_TRUE(editor.getSelectedTracks().empty());
}

TEST(EditorProjectTest, InstrumentClassMustDescendFromTheInstrumentBase) {
    Editor editor;
    Project* const open = editor.newProject(nullptr);
    Project* refused = open;
    // Effect_Limiter's class is registered but does not descend from Instrument, so the call
    // returns null, logs the message checked below and leaves the open project in place.
    const std::string log =
        CapturedLog([&] { refused = editor.newProjectFromInstrumnetClass(Effect_Limiter::StaticClass()); });
    EXPECT_EQ(refused, nullptr);
    EXPECT_NE(log.find("Editor::newProjectFromInstrumnetClass() Effect_Limiteris not a instrument class!"),
              std::string::npos)
        << log;
    EXPECT_EQ(editor.getProject(), open);

    Project* const made = editor.newProjectFromInstrumnetClass(Instrument::StaticClass());
    ASSERT_NE(made, nullptr);
    // Instrument itself is accepted; the new project's instrument is of that exact class and
    // points back to the project.
    EXPECT_EQ(made->getInstrument()->getClass(), Instrument::StaticClass());
    EXPECT_EQ(made->getInstrument()->getProject(), made);
    EXPECT_EQ(made->getTracksCount(), 1u); // the base instrument's one initial track
}

TEST_F(EditorFixture, LoadProjectSelectsTheFirstTrackOfTheSmallestArrangeId) {
    Track* const tracks[3] = {newTrack(), newTrack(), newTrack()};
    Orv::SArray<CMD_SetTrackConfig::Info> arrange;
    // Tracks get ids 1, 2 and 3 and arrange ids 3, 1 and 1. The smallest arrange id, 1, is shared
    // by tracks 2 and 3; the first of them, id 2, should become the edit track after loading.
    const int ids[3] = {3, 1, 1};
    for (int i = 0; i < 3; ++i) {
        arrange.append(CMD_SetTrackConfig::Info{tracks[i], ids[i]});
    }
    editor.executeCommand(CMD_SetTrackConfig(arrange, CMD_SetTrackConfig::ArrangeId), true);
    // Round-trips through the binary format: the saved bytes are read back by QvpProjectFile and
    // then loaded, replacing the open project.
    const std::vector<uint8_t> bytes = saveBytes();

    QvpProjectFile file;
    ByteArrayReadStream stream(bytes.data(), bytes.size());
    Orv::SException error;
    ASSERT_TRUE(file.read(&stream, &error));
    Orv::SArray<Orv::U8String> errors;
    Orv::SArray<Orv::U8String> notices;
    Project* const loaded = editor.loadProject(&file, &errors, &notices);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(errors.size(), 0);
    EXPECT_EQ(undoCount(), 0); // opening emptied the history through the close
    ASSERT_NE(editor.getEditTrack(), nullptr);
    EXPECT_EQ(editor.getEditTrack()->getId(), 2u);
    EXPECT_EQ(editor.getSelectedTracks().size(), 1);
}

TEST_F(EditorFixture, LoadProjectReadsTheOldTextFormat) {
    VizaProjectFile file;
    // The test expects this text to load as a project with two tracks and an edit track.
    const std::string text = "24,0,0#14,4,1&8*0,1";
    ByteArrayReadStream stream(text.data(), text.size());
    Orv::SException error;
    ASSERT_TRUE(file.read(&stream, &error));
    Project* const loaded = editor.loadProject(&file, nullptr, nullptr);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getTracksCount(), 2u);
    EXPECT_NE(editor.getEditTrack(), nullptr);
}

TEST_F(EditorFixture, EditTrackIsTheMostRecentlySelected) {
    Track* const a = newTrack();
    Track* const b = newTrack();
    int callbacks = 0;
    // Counts calls to b's selection callback; selecting b and unselecting it should each fire it
    // once, giving 2.
    b->setSelectedCallBack([&] { ++callbacks; });
    editor.executeCommand(CMD_TrackSelectOperation(a, CMD_TrackSelectOperation::Select), true);
    editor.executeCommand(CMD_TrackSelectOperation(b, CMD_TrackSelectOperation::Select), true);
    EXPECT_EQ(editor.getEditTrack(), b);
    editor.executeCommand(CMD_TrackSelectOperation(b, CMD_TrackSelectOperation::Unselect), true);
    // Unselecting the edit track falls back to a, the remaining selected track.
    EXPECT_EQ(editor.getEditTrack(), a);
    EXPECT_FALSE(b->isSelected());
    EXPECT_EQ(callbacks, 2);
}

TEST_F(EditorFixture, SelectingANoteTwiceListsItTwiceAndOneUnselectRemovesBoth) {
    Track* const track = newTrack();
    std::vector<Track::NoteEvent*> notes = newNotes(track, {Raw(0, 10, 60), Raw(10, 10, 62)});
    ASSERT_EQ(notes.size(), 2u);
    Track::NoteEvent* first[1] = {notes[0]};
    // Note 0 is selected, then notes 0 and 1 together; the list keeps duplicates, so it reads note
    // 0, note 0, note 1.
    editor.executeCommand(CMD_NoteSelectOperation(first, 1, CMD_NoteSelectOperation::Select), true);
    editor.executeCommand(CMD_NoteSelectOperation(notes.data(), 2, CMD_NoteSelectOperation::Select), true);
    ASSERT_EQ(editor.getSelectedNotes().size(), 3);
    EXPECT_EQ(editor.getSelectedNotes()[0], notes[0]);
    EXPECT_EQ(editor.getSelectedNotes()[1], notes[0]);
    EXPECT_EQ(editor.getSelectedNotes()[2], notes[1]);

    // A single unselect of note 0 removes both of its entries and clears its flag, while note 1
    // stays selected.
    editor.executeCommand(CMD_NoteSelectOperation(first, 1, CMD_NoteSelectOperation::Unselect), true);
    ASSERT_EQ(editor.getSelectedNotes().size(), 1);
    EXPECT_EQ(editor.getSelectedNotes()[0], notes[1]);
    EXPECT_FALSE(notes[0]->isSelected());
    EXPECT_TRUE(notes[1]->isSelected());
}

TEST(EditorLifetimeTest, DestroyingTheEditorReleasesEverythingItHolds) {
    auto editor = std::make_unique<Editor>();
    // A fresh editor already owns a MIDI input before any project exists.
    EXPECT_NE(editor->getMidiInput(), nullptr);
    editor->newProject(new TwoTrackInstrument());
    Channel* const channel = editor->getProject()->getChannel(3);
    editor->executeCommand(CMD_RemoveChannel(channel), true); // holds the removed channel
    // The batch is left open with a new track inside, so destroying the editor also covers an
    // unfinished batch and its command.
    editor->beginCommandBatch();
    editor->executeCommand(CMD_NewTrack(), true);
    editor.reset(); // the sanitizer reports anything left behind
}

} // namespace
