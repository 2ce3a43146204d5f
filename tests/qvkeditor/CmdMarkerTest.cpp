/*
 * Drives the marker and tempo commands through the editor's executeCommand, undo and redo, then
 * checks the project afterwards: the marker found by id, the tick-sorted marker chain, the end
 * tick, the project tempo and the modified flag. Commands are executed with recording on, so a
 * following undo or redo acts on them. The fixture's helpers create markers and take them from the
 * command result. chain() reads the sorted chain, which only sorting commands rebuild. The last
 * test runs edits while the player's lock is held, to show that they wait for it.
 */
#include "qvkeditor/commands/CMD_MoveMarker.h"
#include "qvkeditor/commands/CMD_NewBPMAndTimeSignatureMarker.h"
#include "qvkeditor/commands/CMD_NewCommentMarker.h"
#include "qvkeditor/commands/CMD_NewEndMarker.h"
#include "qvkeditor/commands/CMD_RemoveTimeMarker.h"
#include "qvkeditor/commands/CMD_SetBPM.h"
#include "qvkeditor/commands/CMD_SetBPMAndTimeSignatureMarkerData.h"
#include "qvkeditor/commands/CMD_SetCommentMarkerData.h"

#include "EditorTestFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace EditorTesting;

// Adds marker helpers on top of EditorFixture, whose editor and project every test here uses.
class CmdMarkerTest : public EditorFixture {
protected:
    // Creates a recorded tempo marker with the tempo set and the time signature flag off (4 per
    // bar, quarter notes). leaveUnsorted adds the marker without rebuilding the tick chain.
    // Returns nullptr when the result isn't this command's ReturnValue.
    Project::BPMAndTimeSignatureMarker* newTempo(uint32_t tick, float bpm, bool leaveUnsorted = false) {
        const CommandResult result = editor.executeCommand(
            CMD_NewBPMAndTimeSignatureMarker(tick, true, bpm, false, 4, ENoteType::Quarter, leaveUnsorted), true);
        auto* const value = dynamic_cast<CMD_NewBPMAndTimeSignatureMarker::ReturnValue*>(result.get());
        return value != nullptr ? value->marker : nullptr;
    }

    // Creates a recorded comment marker. Like newTempo, it yields nullptr if the result carries no
    // marker.
    Project::CommentMarker* newComment(uint32_t tick, const char* text) {
        const CommandResult result = editor.executeCommand(CMD_NewCommentMarker(tick, Orv::U8String(text)), true);
        auto* const value = dynamic_cast<CMD_NewCommentMarker::ReturnValue*>(result.get());
        return value != nullptr ? value->marker : nullptr;
    }

    // Marker ids along the tick chain.
    std::vector<uint32_t> chain() const {
        std::vector<uint32_t> ids;
        // Walks from the first sorted marker through getNext. A marker added unsorted is therefore
        // missing here until a later command sorts the chain.
        for (auto* marker = project->getSortedFirstTimeMarker(); marker != nullptr; marker = marker->getNext()) {
            ids.push_back(marker->getId());
        }
        return ids;
    }
};

TEST_F(CmdMarkerTest, TempoMarkerTakesTheGivenSettings) {
    const CommandResult result = editor.executeCommand(
        CMD_NewBPMAndTimeSignatureMarker(96, false, 200.0f, true, 3, ENoteType::Eighth, false), true);
    auto* const marker = dynamic_cast<CMD_NewBPMAndTimeSignatureMarker::ReturnValue*>(result.get())->marker;
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->getTick(), 96u);
    EXPECT_FALSE(marker->hasBpm());
    EXPECT_EQ(marker->getBpm(), 60.0f); // the default: an absent tempo is not stored
    EXPECT_TRUE(marker->hasTimeSignature());
    EXPECT_EQ(marker->getBeatsPerBar(), 3);
    EXPECT_EQ(marker->getStepsPerBar(), ENoteType::Eighth);
    EXPECT_EQ(project->getTimeMaker(marker->getId()), marker);
    // The first marker in an empty project takes id 0 and forms the whole chain on its own.
    EXPECT_EQ(chain(), (std::vector<uint32_t>{0}));
}

TEST_F(CmdMarkerTest, UnsortedTempoMarkersWaitForTheNextSortingCommand) {
    // Ids follow the order of creation: 0 at tick 960 (sorted), then 1 at tick 0 and 2 at tick 480
    // (both unsorted), then 3 at tick 1920. The sort that comes with marker 3 chains all four by
    // tick: 0, 480, 960, 1920.
    newTempo(960, 100.0f);
    newTempo(0, 90.0f, true);
    newTempo(480, 80.0f, true);
    EXPECT_EQ(chain(), (std::vector<uint32_t>{0})); // added, not yet chained
    newTempo(1920, 70.0f);
    EXPECT_EQ(chain(), (std::vector<uint32_t>{1, 2, 0, 3}));

    // The undo of an unsorted marker skips the sort too, but the chain never keeps a removed marker.
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(chain(), (std::vector<uint32_t>{1, 2, 0}));
    // This undo takes out marker 2, one of the unsorted ones. It leaves both the project and the
    // chain, and the other markers keep their order.
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(project->getTimeMaker(2), nullptr);
    EXPECT_EQ(chain(), (std::vector<uint32_t>{1, 0}));
    // Redo puts marker 2 back without a sort. The next redo re-adds marker 3 with a sort, which
    // chains marker 2 again at tick 480.
    ASSERT_TRUE(editor.redo());
    EXPECT_NE(project->getTimeMaker(2), nullptr);
    ASSERT_TRUE(editor.redo());
    EXPECT_EQ(chain(), (std::vector<uint32_t>{1, 2, 0, 3}));
}

TEST_F(CmdMarkerTest, RedoneCommentMarkerIsANewObjectWithTheSameIdAndText) {
    newTempo(0, 120.0f);
    // The tempo marker took id 0, so this comment gets id 1.
    Project::CommentMarker* const first = newComment(48, "verse");
    ASSERT_NE(first, nullptr);
    const uint32_t id = first->getId();
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(project->getTimeMaker(id), nullptr);
    // The redone marker is read through getTimeMaker, not through first. Only its id and its
    // contents are relied on to come back.
    ASSERT_TRUE(editor.redo());
    auto* const again = dynamic_cast<Project::CommentMarker*>(project->getTimeMaker(id));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getText(), Orv::U8String("verse"));
    EXPECT_EQ(again->getTick(), 48u);
}

TEST_F(CmdMarkerTest, EndMarkerFixesTheEndTickUntilUndone) {
    // A single note starting at tick 0 and ending at 100 sets the end tick while there is no end
    // marker.
    newNotes(newTrack(), {Raw(0, 100, 60)});
    EXPECT_EQ(project->getEndTick(false), 100u);
    // The end marker overrides the end of the notes for both the false and the true argument of
    // getEndTick. Undo brings back the end taken from the notes.
    editor.executeCommand(CMD_NewEndMarker(960), true);
    EXPECT_TRUE(project->hasEndMarker());
    EXPECT_EQ(project->getEndTick(false), 960u);
    EXPECT_EQ(project->getEndTick(true), 960u);
    ASSERT_TRUE(editor.undo());
    EXPECT_FALSE(project->hasEndMarker());
    EXPECT_EQ(project->getEndTick(false), 100u);
}

TEST_F(CmdMarkerTest, RemovedMarkerComesBackAndIsFoundByIdLater) {
    // The comment takes id 0 at tick 10 and the tempo marker takes id 1 at tick 5, so the sorted
    // chain puts marker 1 first.
    Project::CommentMarker* const comment = newComment(10, "a");
    newTempo(5, 100.0f);
    editor.executeCommand(CMD_RemoveTimeMarker(comment), true);
    EXPECT_EQ(project->getTimeMaker(0), nullptr);
    EXPECT_EQ(chain(), (std::vector<uint32_t>{1}));
    // Undo reinserts the same object and sorts it back in after tick 5.
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(project->getTimeMaker(0), comment);
    EXPECT_EQ(chain(), (std::vector<uint32_t>{1, 0}));

    // Moving the comment to tick 0 puts it before the tempo marker at tick 5. Undo restores tick
    // 10.
    editor.executeCommand(CMD_MoveMarker(comment, 0), true);
    EXPECT_EQ(comment->getTick(), 0u);
    EXPECT_EQ(chain(), (std::vector<uint32_t>{0, 1}));
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(comment->getTick(), 10u);

    // Executed and destroyed with the history, the command destroys the marker it holds.
    editor.executeCommand(CMD_RemoveTimeMarker(comment), true);
}

TEST_F(CmdMarkerTest, MovingAMarkerToItsOwnTickStillSorts) {
    Project::CommentMarker* const comment = newComment(10, "a");
    // Marker 1 shares tick 10 with the comment but stays out of the chain. Moving the comment to
    // its current tick still rebuilds the chain, and at the equal tick marker 0 comes before
    // marker 1.
    newTempo(10, 100.0f, true); // unsorted
    EXPECT_EQ(chain(), (std::vector<uint32_t>{0}));
    editor.executeCommand(CMD_MoveMarker(comment, 10), true);
    EXPECT_EQ(chain(), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(comment->getTick(), 10u);
}

TEST_F(CmdMarkerTest, MarkerDataRoundTripsExactly) {
    Project::BPMAndTimeSignatureMarker* const marker = newTempo(0, 133.5f);
    Project::RawBPMAndTimeSignatureMarkerData data;
    data.hasBpm = false;
    // hasBpm is false, yet bpm 72.25 is kept and returned by getBpm. At creation, by contrast, an
    // absent tempo gave the default 60.
    data.bpm = 72.25f;
    data.hasTimeSignature = true;
    data.beatsPerBar = 7;
    data.stepsPerBar = ENoteType::Sixteenth;
    const Project::RawBPMAndTimeSignatureMarkerData before = marker->toRawData();
    // Clearing the flag first shows that the command itself marks the project modified.
    project->clearModified();
    editor.executeCommand(CMD_SetBPMAndTimeSignatureMarkerData(marker, data), true);
    EXPECT_EQ(marker->toRawData(), data);
    EXPECT_EQ(marker->getBpm(), 72.25f);
    EXPECT_FALSE(marker->hasBpm());
    EXPECT_TRUE(project->isModified());
    ASSERT_TRUE(editor.undo());
    // Undo restores the whole raw data captured before: tempo 133.5 with the time signature flag
    // off.
    EXPECT_EQ(marker->toRawData(), before);

    Project::CommentMarker* const comment = newComment(0, "old");
    editor.executeCommand(CMD_SetCommentMarkerData(comment, Orv::U8String("new")), true);
    EXPECT_EQ(comment->getText(), Orv::U8String("new"));
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(comment->getText(), Orv::U8String("old"));
    // Redo applies the new text again after the undo.
    ASSERT_TRUE(editor.redo());
    EXPECT_EQ(comment->getText(), Orv::U8String("new"));
}

TEST_F(CmdMarkerTest, SetBpmExecuteUndoRedoUndoEndsWhereItStarted) {
    // The starting tempo is set straight on the project, outside the history, so only the
    // command's recorded old value can bring 111 back. The undo after the redo shows that this
    // value survives a redo.
    project->setBpm(111.0f);
    editor.executeCommand(CMD_SetBPM(60.0f), true);
    EXPECT_EQ(project->getBpm(), 60.0f);
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(project->getBpm(), 111.0f);
    ASSERT_TRUE(editor.redo());
    EXPECT_EQ(project->getBpm(), 60.0f);
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(project->getBpm(), 111.0f);
}

// Tempo and marker positions are read by the audio thread: these changes wait for the player's lock.
TEST_F(CmdMarkerTest, TempoAndMarkerChangesWaitForThePlayersLock) {
    // This marker at tick 0 holds 100 bpm, but project->getBpm reads the project's own tempo,
    // which goes back to 120 at the end.
    Project::BPMAndTimeSignatureMarker* const marker = newTempo(0, 100.0f);
    Project::CommentMarker* const comment = newComment(0, "x");
    Project::RawBPMAndTimeSignatureMarkerData data;
    data.hasBpm = true;
    data.bpm = 50.0f;
    Player& player = *editor.getPlayer();

    // FinishesWhileLockHeld returning false is read as the step waiting for the player's lock. The
    // value check after each step shows that the step then took effect. Execution and undo are
    // checked the same way.
    const CMD_MoveMarker move(marker, 96);
    EXPECT_FALSE(FinishesWhileLockHeld(player, [&] { editor.executeCommand(move, true); }));
    EXPECT_EQ(marker->getTick(), 96u);
    EXPECT_FALSE(FinishesWhileLockHeld(player, [&] { editor.undo(); }));
    EXPECT_EQ(marker->getTick(), 0u);

    const CMD_SetBPMAndTimeSignatureMarkerData set(marker, data);
    EXPECT_FALSE(FinishesWhileLockHeld(player, [&] { editor.executeCommand(set, true); }));
    EXPECT_EQ(marker->getBpm(), 50.0f);
    EXPECT_FALSE(FinishesWhileLockHeld(player, [&] { editor.undo(); }));
    EXPECT_EQ(marker->getBpm(), 100.0f);

    const CMD_SetCommentMarkerData text(comment, Orv::U8String("y"));
    EXPECT_FALSE(FinishesWhileLockHeld(player, [&] { editor.executeCommand(text, true); }));
    EXPECT_EQ(comment->getText(), Orv::U8String("y"));

    EXPECT_FALSE(FinishesWhileLockHeld(player, [&] { editor.executeCommand(CMD_SetBPM(75.0f), true); }));
    EXPECT_EQ(project->getBpm(), 75.0f);
    EXPECT_FALSE(FinishesWhileLockHeld(player, [&] { editor.undo(); }));
    EXPECT_EQ(project->getBpm(), 120.0f);
}

} // namespace
