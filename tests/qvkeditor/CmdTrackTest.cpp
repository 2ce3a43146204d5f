/*
 * Checks the channel and track commands through execute, undo and redo: creating and removing
 * channels and tracks, and changing track settings, names and selection. Removed channels, tracks
 * and notes come back as the same objects under their ids. A command held in the history gives its
 * objects back to the project when it is destroyed undone, and destroys them when it is destroyed
 * executed. Infos() packs per-track values for CMD_SetTrackConfig, whose second argument picks
 * which setting those values go to.
 */
#include "qvkeditor/commands/CMD_NoteSelectOperation.h"
#include "qvkeditor/commands/CMD_RemoveChannel.h"
#include "qvkeditor/commands/CMD_RemoveTrack.h"
#include "qvkeditor/commands/CMD_SetTrackConfig.h"
#include "qvkeditor/commands/CMD_SetTrackName.h"
#include "qvkeditor/commands/CMD_TrackSelectOperation.h"
#include "qvkeditor/effect/Effect_Reverb.h"

#include "EditorTestFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace EditorTesting;

using CmdTrackTest = EditorFixture;

// Copies the listed pairs, in order, into the SArray that CMD_SetTrackConfig takes. Each pair is a
// track and its int32 value for the chosen setting.
Orv::SArray<CMD_SetTrackConfig::Info> Infos(std::initializer_list<CMD_SetTrackConfig::Info> infos) {
    Orv::SArray<CMD_SetTrackConfig::Info> list;
    for (const CMD_SetTrackConfig::Info& info : infos) {
        list.append(info);
    }
    return list;
}

TEST_F(CmdTrackTest, NewChannelUndoRedoReturnsTheSameChannelUnderItsId) {
    // The command is created with new and passed by pointer so that its result can be read. The
    // first channel gets id 1.
    auto* const command = new CMD_NewChannel();
    CommandResult first = editor.executeCommandPtr(command, true);
    Channel* const channel = dynamic_cast<CMD_NewChannel::RetrunValue*>(first.get())->channel;
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->getId(), 1u);
    EXPECT_EQ(project->getChannel(1), channel);

    // Undo detaches the channel from the project without destroying it. Redo reattaches the same
    // object.
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(project->getChannelsCount(), 0u);
    EXPECT_EQ(channel->getProject(), nullptr);

    ASSERT_TRUE(editor.redo());
    EXPECT_EQ(project->getChannel(1), channel);
    EXPECT_EQ(channel->getProject(), project);
}

TEST_F(CmdTrackTest, RemovedChannelComesBackWithItsIdAndEffects) {
    Channel* const keep = newChannel();
    Channel* const channel = newChannel();
    // The effect is added directly, outside the history, so the undo of the removal must bring it
    // back along with the channel.
    channel->addEffect(new Effect_Reverb(), -1);
    Track* const track = newTrack();
    // With ChannelId the value is the channel's id, cast to the Info's int32.
    Orv::SArray<CMD_SetTrackConfig::Info> onChannel = Infos({{track, static_cast<int32_t>(channel->getId())}});
    editor.executeCommand(CMD_SetTrackConfig(onChannel, CMD_SetTrackConfig::ChannelId), true);
    EXPECT_EQ(track->getChannel(), channel);

    editor.executeCommand(CMD_RemoveChannel(channel), true);
    EXPECT_EQ(project->getChannel(2), nullptr);
    EXPECT_EQ(track->getChannel()->getId(), 0xFFFFFFFFu); // the fallback channel meanwhile
    ASSERT_TRUE(editor.undo());
    // Undo reinserts the same channel under id 2, with its effect, and the track points at it
    // again. Channel 1 is untouched.
    EXPECT_EQ(project->getChannel(2), channel);
    EXPECT_EQ(channel->getEffects().size(), 1);
    EXPECT_EQ(track->getChannel(), channel);
    EXPECT_EQ(project->getChannel(1), keep);

    // Destroyed undone (redo list emptied): the channel stays the project's.
    editor.executeCommand(CMD_NewTrack(), true);
    // The channel is still used after the undone remove command was destroyed with the redo list.
    EXPECT_EQ(channel->getName(), Orv::U8String());
    // Destroyed executed (history closed): the command destroys the channel; the leak checker sees the rest.
    editor.executeCommand(CMD_RemoveChannel(channel), true);
}

TEST_F(CmdTrackTest, UndoneNewTrackIsDestroyedWithTheRedoList) {
    Track* const track = newTrack();
    ASSERT_NE(track, nullptr);
    // The first track gets both id 1 and arrange id 1.
    EXPECT_EQ(track->getId(), 1u);
    EXPECT_EQ(track->getArrangeId(), 1);
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(project->getTracksCount(), 0u);
    ASSERT_TRUE(editor.redo());
    EXPECT_EQ(project->getTrack(1), track);
    ASSERT_TRUE(editor.undo());
    newChannel(); // empties the redo list: the held track goes with the command
    EXPECT_EQ(redoCount(), 0);
    EXPECT_EQ(project->getTracksCount(), 0u);
}

TEST_F(CmdTrackTest, RemovedTrackComesBackWithItsNotesAndLeavesTheSelectionMeanwhile) {
    Track* const track = newTrack();
    Track* const other = newTrack();
    std::vector<Track::NoteEvent*> notes = newNotes(track, {Raw(0, 10, 60), Raw(10, 10, 61)});
    // The selection steps are recorded: the track, then its two notes, then other.
    editor.executeCommand(CMD_TrackSelectOperation(track, CMD_TrackSelectOperation::Select), true);
    editor.executeCommand(CMD_NoteSelectOperation(notes.data(), 2, CMD_NoteSelectOperation::Select), true);
    editor.executeCommand(CMD_TrackSelectOperation(other, CMD_TrackSelectOperation::Select), true);

    // Removing the selected track drops it and its notes from the selections and takes its notes
    // out of the project count. other is left as the edit track.
    editor.executeCommand(CMD_RemoveTrack(track), true);
    EXPECT_EQ(project->getTrack(1), nullptr);
    EXPECT_EQ(editor.getEditTrack(), other);
    EXPECT_EQ(editor.getSelectedTracks().size(), 1);
    EXPECT_TRUE(editor.getSelectedNotes().empty());
    EXPECT_EQ(project->getNoteCount(), 0u);

    // Undo returns the same track and note objects under their ids. Redo removes the track again.
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(project->getTrack(1), track);
    EXPECT_EQ(track->getEvent(1), notes[1]);
    EXPECT_EQ(project->getNoteCount(), 2u);
    ASSERT_TRUE(editor.redo());
    EXPECT_EQ(project->getTrack(1), nullptr);
}

TEST_F(CmdTrackTest, MuteTakesEachTracksOwnValueAndUndoRestoresEach) {
    Track* const a = newTrack();
    Track* const b = newTrack();
    // With Mute the value is a per-track flag: 1 mutes b.
    editor.executeCommand(CMD_SetTrackConfig(Infos({{b, 1}}), CMD_SetTrackConfig::Mute), true);
    ASSERT_TRUE(b->isMute());
    // Here a gets 2, which mutes it just as 1 would, and b gets 0, which unmutes it. Undo restores
    // each track's own earlier state rather than one shared value.
    editor.executeCommand(CMD_SetTrackConfig(Infos({{a, 2}, {b, 0}}), CMD_SetTrackConfig::Mute), true);
    EXPECT_TRUE(a->isMute());
    EXPECT_FALSE(b->isMute());
    ASSERT_TRUE(editor.undo());
    EXPECT_FALSE(a->isMute());
    EXPECT_TRUE(b->isMute());
}

TEST_F(CmdTrackTest, ColourAndArrangeChangesRunTheTracksChangedCallbackOncePerStep) {
    Track* const a = newTrack();
    Track* const b = newTrack();
    int changed = 0;
    // The callback counts how often the project reports a change to its tracks.
    project->setTracksChangedCallBack([&] { ++changed; });
    // Arrange ids 2 for a and 1 for b put b first, with one callback for the whole step. Undo
    // brings back 1 and 2, with one more callback.
    editor.executeCommand(CMD_SetTrackConfig(Infos({{a, 2}, {b, 1}}), CMD_SetTrackConfig::ArrangeId), true);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(project->getArrangedTracks()[0], b);
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(a->getArrangeId(), 1);
    EXPECT_EQ(b->getArrangeId(), 2);

    // The colour change and its undo leave the count at 2, so the callback does not run for
    // ColorId. Undo goes back to colour 0, the value the new track had.
    editor.executeCommand(CMD_SetTrackConfig(Infos({{a, 200}}), CMD_SetTrackConfig::ColorId), true);
    EXPECT_EQ(a->getColorId(), 200);
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(a->getColorId(), 0);
    EXPECT_EQ(changed, 2);
}

TEST_F(CmdTrackTest, ChannelChangeMovesTheTrackAndUndoMovesItBack) {
    Channel* const first = newChannel();
    Channel* const second = newChannel();
    Track* const track = newTrack();
    newNotes(track, {Raw(0, 10, 60)});
    editor.executeCommand(
        CMD_SetTrackConfig(Infos({{track, static_cast<int32_t>(first->getId())}}), CMD_SetTrackConfig::ChannelId),
        true);
    // Two channel changes are recorded, so the undo goes back to first rather than to the track's
    // initial channel.
    editor.executeCommand(
        CMD_SetTrackConfig(Infos({{track, static_cast<int32_t>(second->getId())}}), CMD_SetTrackConfig::ChannelId),
        true);
    EXPECT_EQ(track->getChannel(), second);
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(track->getChannel(), first);
    ASSERT_TRUE(editor.redo());
    // After redo the stored channel id matches second's, not only the channel pointer.
    EXPECT_EQ(track->getChannelID(), second->getId());
}

TEST_F(CmdTrackTest, MutingWaitsForThePlayersLock) {
    Track* const track = newTrack();
    const CMD_SetTrackConfig mute(Infos({{track, 1}}), CMD_SetTrackConfig::Mute);
    // A false result is read as the mute waiting for the player's lock before it applies.
    EXPECT_FALSE(FinishesWhileLockHeld(*editor.getPlayer(), [&] { editor.executeCommand(mute, true); }));
    EXPECT_TRUE(track->isMute());
}

TEST_F(CmdTrackTest, RenameRecordsTheCurrentNameAsTheOldOne) {
    Track* const track = newTrack();
    editor.executeCommand(CMD_SetTrackName(track, Orv::U8String("Bass")), true);
    // The second rename gives the same name and records Bass, the name at its execution, as its
    // old one. Its undo therefore leaves Bass, and only the next undo clears the name.
    editor.executeCommand(CMD_SetTrackName(track, Orv::U8String("Bass")), true);
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(track->getName(), Orv::U8String("Bass"));
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(track->getName(), Orv::U8String());
    ASSERT_TRUE(editor.redo());
    EXPECT_EQ(track->getName(), Orv::U8String("Bass"));
}

TEST_F(CmdTrackTest, UnselectingAnUnselectedTrackStillRunsItsCallback) {
    Track* const track = newTrack();
    int callbacks = 0;
    track->setSelectedCallBack([&] { ++callbacks; });
    // The track's callback runs even though its selection state does not change.
    editor.executeCommand(CMD_TrackSelectOperation(track, CMD_TrackSelectOperation::Unselect), true);
    EXPECT_TRUE(editor.getSelectedTracks().empty());
    EXPECT_EQ(callbacks, 1);
    ASSERT_TRUE(editor.undo()); // undo of an unselect selects
    // Undo of the unselect selects the track, makes it the edit track and runs the callback a
    // second time.
    EXPECT_EQ(editor.getEditTrack(), track);
    EXPECT_TRUE(track->isSelected());
    EXPECT_EQ(callbacks, 2);
}

TEST_F(CmdTrackTest, CommandsFindTheirTracksByIdAfterRemovalAndUndo) {
    Track* const track = newTrack();
    editor.executeCommand(CMD_SetTrackName(track, Orv::U8String("Lead")), true);
    editor.executeCommand(CMD_RemoveTrack(track), true);
    ASSERT_TRUE(editor.undo()); // the same object is back
    ASSERT_TRUE(editor.undo()); // the rename finds it by id
    EXPECT_EQ(track->getName(), Orv::U8String());
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(project->getTracksCount(), 0u);
    // The first redo recreates track 1. The second redo renames it again, finding it by id.
    ASSERT_TRUE(editor.redo());
    ASSERT_TRUE(editor.redo());
    EXPECT_EQ(project->getTrack(1)->getName(), Orv::U8String("Lead"));
}

} // namespace
