/*
 * Records a long session that uses every command on a project built from the base instrument, then
 * undoes and redoes all of it to check that state comes back exactly. SetUp adds notes, markers
 * and an effect without recording, so they form the starting state and undo can never go below it.
 * editEverything records 28 history entries, two of them batches. The tests compare the saved
 * bytes and the derived figures (note count, end tick, end marker, tempo) after full undo and redo
 * passes, repeated to catch drift.
 */
#include "qvkeditor/commands/CMD_MoveMarker.h"
#include "qvkeditor/commands/CMD_MoveNote.h"
#include "qvkeditor/commands/CMD_NewBPMAndTimeSignatureMarker.h"
#include "qvkeditor/commands/CMD_NewCommentMarker.h"
#include "qvkeditor/commands/CMD_NewEndMarker.h"
#include "qvkeditor/commands/CMD_NoteSelectOperation.h"
#include "qvkeditor/commands/CMD_RemoveChannel.h"
#include "qvkeditor/commands/CMD_RemoveNotes.h"
#include "qvkeditor/commands/CMD_RemoveTimeMarker.h"
#include "qvkeditor/commands/CMD_RemoveTrack.h"
#include "qvkeditor/commands/CMD_SetBPM.h"
#include "qvkeditor/commands/CMD_SetBPMAndTimeSignatureMarkerData.h"
#include "qvkeditor/commands/CMD_SetCommentMarkerData.h"
#include "qvkeditor/commands/CMD_SetTrackConfig.h"
#include "qvkeditor/commands/CMD_SetTrackName.h"
#include "qvkeditor/commands/CMD_TrackSelectOperation.h"
#include "qvkeditor/commands/CMD_UnselectAllNote.h"
#include "qvkeditor/effect/Effect_Reverb.h"
#include "qvkeditor/instrument/Instrument.h"

#include "EditorTestFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace EditorTesting;

// A project of the base instrument (one channel, one track) that already holds notes and markers.
class EditorSessionTest : public EditorFixture {
protected:
    // The notes and markers are added with recording off (false), so undoCount is 0 after SetUp
    // and these items survive undoAll.
    void SetUp() override {
        ASSERT_NE(editor.newProjectFromInstrumnetClass(Instrument::StaticClass()), nullptr);
        project = editor.getProject();
        first = project->getTracks()[0];
        newNotes(first, {Raw(0, 96, 60), Raw(96, 96, 62), Raw(192, 0, 64)}, false);
        editor.executeCommand(CMD_NewCommentMarker(0, Orv::U8String("intro")), false);
        editor.executeCommand(CMD_NewBPMAndTimeSignatureMarker(384, true, 90.0f, true, 3, ENoteType::Quarter, false),
                              false);
        // The reverb is added straight to channel 0 without a command, so it appears in every save
        // but never in the history.
        project->getChannel(0)->addEffect(new Effect_Reverb(), -1);
        ASSERT_EQ(undoCount(), 0);
    }

    // Uses every command, recorded.
    void editEverything() {
        // Tracks and channels.
        Track* const melody = newTrack();
        editor.executeCommand(CMD_SetTrackName(melody, Orv::U8String("Melody")), true);
        Channel* const lead = newChannel();
        // The channel id is cast to int32_t, the type Info uses for its value.
        editor.executeCommand(
            CMD_SetTrackConfig(infos({{melody, static_cast<int32_t>(lead->getId())}}), CMD_SetTrackConfig::ChannelId),
            true);
        editor.executeCommand(CMD_SetTrackConfig(infos({{first, 1}, {melody, 0}}), CMD_SetTrackConfig::Mute), true);
        editor.executeCommand(CMD_SetTrackConfig(infos({{melody, 11}}), CMD_SetTrackConfig::ColorId), true);
        editor.executeCommand(CMD_SetTrackConfig(infos({{first, 2}, {melody, 1}}), CMD_SetTrackConfig::ArrangeId),
                              true);
        editor.executeCommand(CMD_TrackSelectOperation(melody, CMD_TrackSelectOperation::Select), true);
        editor.executeCommand(CMD_TrackSelectOperation(first, CMD_TrackSelectOperation::Unselect), true);

        // Notes: added, selected, moved and resized in one gesture, updated in place, removed.
        std::vector<Track::NoteEvent*> tune = newNotes(melody, {Raw(0, 48, 72), Raw(48, 48, 74), Raw(96, 96, 76)});
        Orv::SArray<Track::RawNoteData> dragged;
        dragged.append(Raw(300, 10, 50));
        // The test keeps the command's address after handing it over. After the new note, index 3
        // since first already held three, is changed in place, updateInfo records the final data
        // in the same history entry instead of adding a new one.
        auto* const drag = new CMD_NewNote(first, dragged);
        editor.executeCommandPtr(drag, true);
        note(first, 3)->setInfoFromRawData(Raw(310, 20, 51));
        drag->updateInfo(&editor);

        // One batch selects two notes and moves them; the next unselects everything and removes
        // notes, so each pair counts as a single step.
        editor.beginCommandBatch();
        editor.executeCommand(CMD_NoteSelectOperation(tune.data(), 2, CMD_NoteSelectOperation::Select), true);
        Orv::SArray<CMD_MoveNote::MoveInfo> moves;
        moves.append(CMD_MoveNote::MoveInfo{tune[0], Raw(24, 72, 73, 0.9f)});
        moves.append(CMD_MoveNote::MoveInfo{tune[1], Raw(96, 12, 74)});
        // One move command covers notes on two tracks, including one of first's original notes.
        moves.append(CMD_MoveNote::MoveInfo{note(first, 1), Raw(100, 100, 61)});
        editor.executeCommand(CMD_MoveNote(moves), true);
        editor.endCommandBatch();

        editor.beginCommandBatch();
        editor.executeCommand(CMD_UnselectAllNote(), true);
        Orv::SArray<Track::NoteEvent*> doomed;
        doomed.append(tune[2]);
        doomed.append(note(first, 0));
        editor.executeCommand(CMD_RemoveNotes(doomed), true);
        editor.endCommandBatch();

        // Markers of every kind and the tempo.
        editor.executeCommand(CMD_NewBPMAndTimeSignatureMarker(768, true, 150.0f, false, 4, ENoteType::Quarter, true),
                              true);
        // The results are kept so the created markers can be read back and named by the later
        // move, edit and remove commands.
        const CommandResult tempo = editor.executeCommand(
            CMD_NewBPMAndTimeSignatureMarker(1152, false, 0.0f, true, 6, ENoteType::Eighth, false), true);
        auto* const signature = dynamic_cast<CMD_NewBPMAndTimeSignatureMarker::ReturnValue*>(tempo.get())->marker;
        const CommandResult comment = editor.executeCommand(CMD_NewCommentMarker(48, Orv::U8String("chorus")), true);
        auto* const chorus = dynamic_cast<CMD_NewCommentMarker::ReturnValue*>(comment.get())->marker;
        const CommandResult end = editor.executeCommand(CMD_NewEndMarker(1536), true);
        auto* const endMarker = dynamic_cast<CMD_NewEndMarker::ReturnValue*>(end.get())->marker;
        editor.executeCommand(CMD_MoveMarker(chorus, 480), true);
        editor.executeCommand(CMD_SetCommentMarkerData(chorus, Orv::U8String("bridge")), true);
        // Starts from the marker's current raw data and changes only the tempo part before passing
        // it to the command.
        Project::RawBPMAndTimeSignatureMarkerData data = signature->toRawData();
        data.hasBpm = true;
        data.bpm = 66.5f;
        editor.executeCommand(CMD_SetBPMAndTimeSignatureMarkerData(signature, data), true);
        // Removes the marker at index 0, which was part of the starting state.
        Project::TimeMarker* const intro = project->getTimeMaker(0);
        editor.executeCommand(CMD_RemoveTimeMarker(intro), true);
        editor.executeCommand(CMD_MoveMarker(endMarker, 1600), true);
        editor.executeCommand(CMD_SetBPM(132.0f), true);

        // Structure again: a channel and tracks go.
        Track* const scratch = newTrack();
        newNotes(scratch, {Raw(0, 1, 1)});
        editor.executeCommand(CMD_RemoveTrack(scratch), true);
        // lead is removed while melody is still assigned to it, and melody is removed afterwards;
        // undo has to restore them in the reverse order.
        editor.executeCommand(CMD_RemoveChannel(lead), true);
        editor.executeCommand(CMD_RemoveTrack(melody), true);
    }

    // Copies the initializer list into the SArray that CMD_SetTrackConfig takes.
    static Orv::SArray<CMD_SetTrackConfig::Info> infos(std::initializer_list<CMD_SetTrackConfig::Info> list) {
        Orv::SArray<CMD_SetTrackConfig::Info> result;
        for (const CMD_SetTrackConfig::Info& info : list) {
            result.append(info);
        }
        return result;
    }

    // Undoes until undo returns false and counts the steps, so the count equals undoCount only if
    // every entry undoes.
    int undoAll() {
        int steps = 0;
        while (editor.undo()) {
            ++steps;
        }
        return steps;
    }
    int redoAll() {
        int steps = 0;
        while (editor.redo()) {
            ++steps;
        }
        return steps;
    }

    Track* first = nullptr;
};

TEST_F(EditorSessionTest, UndoneToTheStartAndRedoneToTheEndTheProjectSavesByteForByte) {
    const std::vector<uint8_t> before = saveBytes();
    editEverything();
    const int steps = undoCount();
    ASSERT_EQ(steps, 28); // two batches among them
    const std::vector<uint8_t> after = saveBytes();
    // Makes sure the edits changed the saved bytes, so the equality checks after undo actually
    // test something.
    ASSERT_NE(before, after);

    EXPECT_EQ(undoAll(), steps);
    EXPECT_EQ(saveBytes(), before);
    EXPECT_EQ(redoAll(), steps);
    EXPECT_EQ(saveBytes(), after);

    // And once more: nothing drifts over repeated passes.
    EXPECT_EQ(undoAll(), steps);
    EXPECT_EQ(saveBytes(), before);
    EXPECT_EQ(redoAll(), steps);
    EXPECT_EQ(saveBytes(), after);
}

TEST_F(EditorSessionTest, DerivedFiguresFollowUndoAndRedo) {
    // Reorders first so the starting figures are up to date before they are compared.
    project->reorder();
    const uint32_t notes = project->getNoteCount();
    const uint32_t endTick = project->getEndTick(false);
    const bool hasEnd = project->hasEndMarker();
    editEverything();
    const uint32_t notesAfter = project->getNoteCount();
    const uint32_t endAfter = project->getEndTick(false);
    EXPECT_TRUE(project->hasEndMarker());

    undoAll();
    EXPECT_EQ(project->getNoteCount(), notes);
    EXPECT_EQ(project->getEndTick(false), endTick);
    EXPECT_EQ(project->hasEndMarker(), hasEnd);
    // 120 is the starting tempo and 132 is the value set by CMD_SetBPM, so tempo follows both
    // directions.
    EXPECT_EQ(project->getBpm(), 120.0f);
    redoAll();
    EXPECT_EQ(project->getNoteCount(), notesAfter);
    EXPECT_EQ(project->getEndTick(false), endAfter);
    EXPECT_EQ(project->getBpm(), 132.0f);
}

} // namespace
