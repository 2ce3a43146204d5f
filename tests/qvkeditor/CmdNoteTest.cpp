/*
 * Checks the note commands through the editor: creating, moving and removing notes and changing
 * the note selection, each with its undo and redo. The fixture gives every test two tracks, so the
 * tests can show that each note stays on its own track and keeps its own id, with ids counted per
 * track. select() runs a Select operation, recorded or not, so that an unrecorded setup step does
 * not get in the way of a later undo. selection() copies the editor's selected notes in their
 * order. Some tests end with commands still executed, leaving their teardown to the history.
 */
#include "qvkeditor/commands/CMD_MoveNote.h"
#include "qvkeditor/commands/CMD_NoteSelectOperation.h"
#include "qvkeditor/commands/CMD_RemoveNotes.h"
#include "qvkeditor/commands/CMD_SetBPM.h"
#include "qvkeditor/commands/CMD_UnselectAllNote.h"

#include "EditorTestFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using namespace EditorTesting;

class CmdNoteTest : public EditorFixture {
protected:
    // Both tracks are made before each test. A failed creation stops the test before its body
    // runs.
    void SetUp() override {
        EditorFixture::SetUp();
        track = newTrack();
        other = newTrack();
        ASSERT_NE(track, nullptr);
        ASSERT_NE(other, nullptr);
    }

    // With record set to false the selection is executed without an undo step, so a following undo
    // reaches the command before it.
    void select(std::vector<Track::NoteEvent*> notes, bool record = true) {
        editor.executeCommand(
            CMD_NoteSelectOperation(notes.data(), static_cast<int>(notes.size()), CMD_NoteSelectOperation::Select),
            record);
    }

    // Copies the editor's list in its stored order, duplicates included.
    std::vector<Track::NoteEvent*> selection() const {
        return std::vector<Track::NoteEvent*>(editor.getSelectedNotes().begin(), editor.getSelectedNotes().end());
    }

    Track* track = nullptr;
    Track* other = nullptr;
};

TEST_F(CmdNoteTest, NewNotesKeepTheirIdsAcrossUndoAndRedo) {
    // Ids follow the order of the data, not the ticks: id 0 at tick 96, then ids 1 and 2 at tick
    // 0.
    const Track::RawNoteData data[3] = {Raw(96, 48, 60), Raw(0, 96, 64), Raw(0, 0, 67, 0.25f)};
    std::vector<Track::NoteEvent*> notes = newNotes(track, {data[0], data[1], data[2]});
    ASSERT_EQ(notes.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(notes[i]->getId(), i);
        EXPECT_EQ(notes[i]->getTrack(), track);
        EXPECT_TRUE(SameData(notes[i], data[i]));
    }
    EXPECT_EQ(project->getNoteCount(), 3u);
    // The tick chain was rebuilt: ticks 0 (ids 1, 2), then 96.
    EXPECT_EQ(track->getSortedFirstEvent()->getId(), 1);

    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(track->getEventsCount(), 0u);
    EXPECT_EQ(project->getNoteCount(), 0u);

    ASSERT_TRUE(editor.redo());
    ASSERT_EQ(track->getEventsCount(), 3u);
    // Redo rebuilds all three notes under their old ids with the same data, each found by id
    // through note().
    for (int i = 0; i < 3; ++i) {
        Track::NoteEvent* const again = note(track, static_cast<uint32_t>(i));
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(SameData(again, data[i]));
    }
    // Ids are never reused: the next new note takes 3.
    EXPECT_EQ(newNotes(track, {Raw(500, 1, 70)})[0]->getId(), 3);
}

TEST_F(CmdNoteTest, UpdateInfoMakesRedoRecreateTheNotesAsTheyAreNow) {
    Orv::SArray<Track::RawNoteData> data;
    data.append(Raw(0, 10, 60));
    data.append(Raw(20, 10, 62));
    // The test keeps the raw pointer so it can call updateInfo after the editor has executed the
    // command.
    auto* const command = new CMD_NewNote(track, data);
    editor.executeCommandPtr(command, true);
    // The gesture drags the new notes directly.
    note(track, 0)->setInfoFromRawData(Raw(40, 30, 72, 0.75f));
    // updateInfo copies the notes' current data into the command, so redo recreates note 0 as
    // dragged. The change made after it to note 1 is lost once undo removes the notes and redo
    // recreates them from the stored data.
    command->updateInfo(&editor);
    note(track, 1)->setInfoFromRawData(Raw(99, 1, 1)); // after updateInfo: not kept

    ASSERT_TRUE(editor.undo());
    ASSERT_TRUE(editor.redo());
    EXPECT_TRUE(SameData(note(track, 0), Raw(40, 30, 72, 0.75f)));
    EXPECT_TRUE(SameData(note(track, 1), Raw(20, 10, 62)));
}

TEST_F(CmdNoteTest, MoveNoteOverTwoTracksRestoresAndReappliesTheData) {
    // Each note is the first on its own track, so both carry id 0. The move must keep them apart.
    Track::NoteEvent* const a = newNotes(track, {Raw(0, 96, 60)})[0];
    Track::NoteEvent* const b = newNotes(other, {Raw(96, 48, 64)})[0];
    Orv::SArray<CMD_MoveNote::MoveInfo> moves;
    moves.append(CMD_MoveNote::MoveInfo{a, Raw(192, 24, 61, 0.1f)});
    moves.append(CMD_MoveNote::MoveInfo{b, Raw(0, 480, 50)});
    editor.executeCommand(CMD_MoveNote(moves), true);
    EXPECT_TRUE(SameData(a, Raw(192, 24, 61, 0.1f)));
    EXPECT_TRUE(SameData(b, Raw(0, 480, 50)));
    // b now spans ticks 0 to 480, past a's end at 192 + 24 = 216, so the maximum tick becomes 480.
    EXPECT_EQ(project->getMaxTick(), 480u);

    // Undo restores the earlier data of both notes. Redo reapplies the moved data without changing
    // either note's track or id.
    ASSERT_TRUE(editor.undo());
    EXPECT_TRUE(SameData(a, Raw(0, 96, 60)));
    EXPECT_TRUE(SameData(b, Raw(96, 48, 64)));
    ASSERT_TRUE(editor.redo());
    EXPECT_TRUE(SameData(a, Raw(192, 24, 61, 0.1f)));
    EXPECT_EQ(a->getTrack(), track);
    EXPECT_EQ(b->getTrack(), other);
    EXPECT_EQ(a->getId(), 0);
    EXPECT_EQ(b->getId(), 0);
}

TEST_F(CmdNoteTest, MovingNotesWaitsForThePlayersLock) {
    Track::NoteEvent* const a = newNotes(track, {Raw(0, 96, 60)})[0];
    Orv::SArray<CMD_MoveNote::MoveInfo> moves;
    moves.append(CMD_MoveNote::MoveInfo{a, Raw(96, 96, 62)});
    const CMD_MoveNote move(moves);
    // A false result is read as the move waiting for the player's lock. The data check shows the
    // move then took effect, and undo waits in the same way.
    EXPECT_FALSE(FinishesWhileLockHeld(*editor.getPlayer(), [&] { editor.executeCommand(move, true); }));
    EXPECT_TRUE(SameData(a, Raw(96, 96, 62)));
    EXPECT_FALSE(FinishesWhileLockHeld(*editor.getPlayer(), [&] { editor.undo(); }));
    EXPECT_TRUE(SameData(a, Raw(0, 96, 60)));
}

TEST_F(CmdNoteTest, RemovedNotesComeBackIntoTheirOwnTracksUnderTheirIds) {
    // The notes on track take ids 0 to 2 and the note on other takes id 0. mine[1] and theirs are
    // selected before the removal.
    std::vector<Track::NoteEvent*> mine = newNotes(track, {Raw(0, 10, 60), Raw(10, 10, 61), Raw(20, 10, 62)});
    Track::NoteEvent* const theirs = newNotes(other, {Raw(5, 10, 70)})[0];
    select({mine[1], theirs});
    Orv::SArray<Track::NoteEvent*> doomed;
    doomed.append(mine[1]);
    doomed.append(theirs);
    // One note is removed from each track, which drops the project note count from 4 to 2.
    editor.executeCommand(CMD_RemoveNotes(doomed), true);
    EXPECT_EQ(track->getEventsCount(), 2u);
    EXPECT_EQ(other->getEventsCount(), 0u);
    EXPECT_TRUE(mine[1]->isRemoved());
    // The selection never keeps notes that left the project.
    EXPECT_TRUE(editor.getSelectedNotes().empty());
    EXPECT_EQ(project->getNoteCount(), 2u);

    ASSERT_TRUE(editor.undo());
    // Undo puts the very same objects back: mine[1] into track under id 1, and theirs into other
    // under id 0.
    EXPECT_EQ(track->getEvent(1), mine[1]);
    EXPECT_EQ(other->getEvent(0), theirs);
    EXPECT_EQ(mine[1]->getTrack(), track);
    EXPECT_EQ(project->getNoteCount(), 4u);

    // The undone command is destroyed with the redo list; the notes stay the project's.
    editor.executeCommand(CMD_SetBPM(100.0f), true);
    // The new recorded command empties the redo list, which destroys the undone remove command.
    // The notes that command held can still be read.
    EXPECT_EQ(redoCount(), 0);
    EXPECT_TRUE(SameData(theirs, Raw(5, 10, 70)));

    // Destroyed while executed (closing the project), it destroys the notes it holds: the leak checker
    // reports them otherwise.
    editor.executeCommand(CMD_RemoveNotes(doomed), true);
    editor.closePorject();
}

TEST_F(CmdNoteTest, UndoingNewNotesDropsThemFromTheSelection) {
    std::vector<Track::NoteEvent*> notes = newNotes(track, {Raw(0, 10, 60), Raw(10, 10, 61)});
    // The selection step isn't recorded, so the undo reaches the note creation. That undo must
    // drop notes[0] from the selection as it removes the note.
    select({notes[0]}, false);
    ASSERT_TRUE(editor.undo());
    EXPECT_TRUE(editor.getSelectedNotes().empty());
}

TEST_F(CmdNoteTest, UnselectAllRestoresTheSelectionInItsOrder) {
    std::vector<Track::NoteEvent*> notes = newNotes(track, {Raw(0, 10, 60), Raw(10, 10, 61)});
    Track::NoteEvent* const third = newNotes(other, {Raw(0, 10, 70)})[0];
    // third is selected first, so the restored list must start with it.
    select({third, notes[1]});
    editor.executeCommand(CMD_UnselectAllNote(), true);
    EXPECT_TRUE(editor.getSelectedNotes().empty());
    EXPECT_FALSE(third->isSelected());
    EXPECT_FALSE(notes[1]->isSelected());

    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(selection(), (std::vector<Track::NoteEvent*>{third, notes[1]}));
    EXPECT_TRUE(third->isSelected());

    // With nothing selected the command changes nothing and its undo selects nothing.
    editor.executeCommand(CMD_UnselectAllNote(), false);
    // The unrecorded clear just before leaves nothing selected. This recorded unselect-all
    // therefore records nothing, and its undo selects nothing.
    editor.executeCommand(CMD_UnselectAllNote(), true);
    ASSERT_TRUE(editor.undo());
    EXPECT_TRUE(editor.getSelectedNotes().empty());
}

TEST_F(CmdNoteTest, SelectOperationOfAnUnknownTypeDoesNothing) {
    std::vector<Track::NoteEvent*> notes = newNotes(track, {Raw(0, 10, 60)});
    // Type value 2 is neither Select nor Unselect. The command is still recorded, and both it and
    // its undo leave the selection empty.
    editor.executeCommand(CMD_NoteSelectOperation(notes.data(), 1, static_cast<CMD_NoteSelectOperation::Type>(2)),
                          true);
    EXPECT_TRUE(editor.getSelectedNotes().empty());
    ASSERT_TRUE(editor.undo());
    EXPECT_TRUE(editor.getSelectedNotes().empty());
    EXPECT_FALSE(notes[0]->isSelected());

    // Select: undo unselects; Unselect: undo selects.
    select({notes[0]});
    ASSERT_TRUE(editor.undo());
    EXPECT_TRUE(editor.getSelectedNotes().empty());
    // notes[0] is not selected here. Unselecting it is still recorded, and the undo of that
    // unselect selects it.
    editor.executeCommand(CMD_NoteSelectOperation(notes.data(), 1, CMD_NoteSelectOperation::Unselect), true);
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(selection(), (std::vector<Track::NoteEvent*>{notes[0]}));
}

TEST_F(CmdNoteTest, TakingNotesOutOfTheSelectionKeepsTheOrderOfTheRest) {
    std::vector<Track::NoteEvent*> n =
        newNotes(track, {Raw(0, 10, 60), Raw(10, 10, 61), Raw(20, 10, 62), Raw(30, 10, 63), Raw(40, 10, 64)});
    Track::NoteEvent* const theirs = newNotes(other, {Raw(0, 10, 70)})[0];
    using List = std::vector<Track::NoteEvent*>;
    struct Case {
        const char* name;
        std::function<void()> change;
        List expected;
    };
    // The selection lists n[3] twice, as a box selection over an earlier selection can.
    const List before = {n[3], theirs, n[0], n[3], n[4], n[1]};
    const Case cases[] = {
        {"unselect several",
         [&] {
             List gone = {n[3], n[1], n[2]}; // n[2] is not selected
             // Both copies of n[3] leave and n[1] leaves, while n[2] is ignored. The rest keep
             // their relative order.
             editor.executeCommand(CMD_NoteSelectOperation(gone.data(), 3, CMD_NoteSelectOperation::Unselect), true);
         },
         {theirs, n[0], n[4]}},
        {"remove several",
         [&] {
             Orv::SArray<Track::NoteEvent*> doomed;
             doomed.append(n[4]);
             doomed.append(theirs);
             // Removing notes takes them out of the selection as well. The remaining entries,
             // including both copies of n[3], keep their order.
             editor.executeCommand(CMD_RemoveNotes(doomed), true);
         },
         {n[3], n[0], n[3], n[1]}},
    };
    // Each case starts from before, set up without undo steps, so the single undo at the end of
    // the loop reverts only that case's change.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor.executeCommand(CMD_UnselectAllNote(), false);
        select(before, false);
        c.change();
        EXPECT_EQ(selection(), c.expected);
        // A note must read as selected exactly when it is still in the list. The removed n[4] and
        // theirs must read as unselected.
        for (Track::NoteEvent* note : before) {
            const bool kept = std::find(c.expected.begin(), c.expected.end(), note) != c.expected.end();
            EXPECT_EQ(note->isSelected(), kept);
        }
        // Undoing the change leaves the project as it was for the next case. For the removal, that
        // means bringing n[4] and theirs back.
        ASSERT_TRUE(editor.undo());
    }
    // Undoing a selection of many notes takes only those out.
    editor.executeCommand(CMD_UnselectAllNote(), false);
    select({theirs}, false);
    // Only this selection is recorded. Undoing it takes out n[0], n[1] and n[2] and leaves theirs,
    // which was selected earlier without an undo step.
    select({n[0], n[1], n[2]});
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(selection(), List{theirs});
}

} // namespace
