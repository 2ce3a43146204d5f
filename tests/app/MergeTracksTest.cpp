// The track merge command on the engine's editor, without a display: what execute, undo and redo do to
// the target's and the sources' events, ids and settings, the selection, and when the history frees the
// tracks the command took out of the project.

#include "app/tracks/CMD_MergeTracks.h"
#include "app/tracks/SelectedNotesMove.h"
#include "qvkeditor/commands/CMD_NoteSelectOperation.h"
#include "qvkeditor/commands/CMD_SetBPM.h"
#include "qvkeditor/commands/CMD_TrackSelectOperation.h"
#include "qvkeditor/editor/CommandHistory.h"
#include "qvkeditor/editor/EditorCommandHandler.h"
#include "tests/app/ProgramEditor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using AppTest::ProgramEditor;
using Qvk::CMD_MergeTracks;
using Qvk::Track;

// A track that counts its destruction.
class CountedTrack : public Track {
public:
    // The counter is held by pointer, so it must outlive the track; the last test keeps it in the
    // loop body, around the ProgramEditor that owns the tracks.
    explicit CountedTrack(int* destroyed) : m_destroyed(destroyed) {}
    ~CountedTrack() override { ++*m_destroyed; }

private:
    int* m_destroyed;
};

// What an event is, apart from where it lives: kind, tick, and for notes length, key and velocity.
struct EventData {
    // The event type as an int; the last test expects a plain event's kind to be 0.
    int kind = 0;
    uint32_t tick = 0;
    uint32_t length = 0;
    int key = 0;
    float velocity = 0.0f;
    // The defaulted == also compares velocity as a float with exact equality; this suffices
    // because copies are expected to carry the same values.
    bool operator==(const EventData&) const = default;
};

// Only notes fill length, key and velocity; any other event keeps them at zero, so plain events
// compare by kind and tick alone.
EventData DataOf(const Track::Event* event) {
    EventData data{static_cast<int>(event->getType()), event->getTick()};
    if (event->getType() == Track::Event::Type::Note) {
        const auto* note = static_cast<const Track::NoteEvent*>(event);
        data.length = note->getLength();
        data.key = note->getKey().number();
        data.velocity = note->getVelocity();
    }
    return data;
}

std::vector<EventData> DataOf(const Track* track) {
    std::vector<EventData> all;
    for (const Track::Event* event : track->getEvents()) {
        all.push_back(DataOf(event));
    }
    return all;
}

// Event pointers in the track's own order, for checking identity (the same objects) rather than
// equal contents.
std::vector<const Track::Event*> EventsOf(const Track* track) {
    std::vector<const Track::Event*> all;
    for (const Track::Event* event : track->getEvents()) {
        all.push_back(event);
    }
    return all;
}

// The ids in event order, cast to uint32_t so they compare with the command's added-id list.
std::vector<uint32_t> IdsOf(const Track* track) {
    std::vector<uint32_t> ids;
    for (const Track::Event* event : track->getEvents()) {
        ids.push_back(static_cast<uint32_t>(event->getId()));
    }
    return ids;
}

// A source track's settings and events as they were before the merge.
struct Snapshot {
    // Kept so the test can check that undo returns the very same track object under the old id,
    // not a rebuilt one.
    const Track* track = nullptr;
    uint32_t id = 0;
    std::string name;
    int colour = 0;
    uint32_t channel = 0;
    bool mute = false;
    std::vector<const Track::Event*> events;
    std::vector<uint32_t> eventIds;
};

// The name is copied into a std::string here, so the snapshot keeps the text as it was before the
// merge.
Snapshot Take(const Track* track) {
    return Snapshot{track,
                    track->getId(),
                    track->getName().data(),
                    track->getColorId(),
                    track->getChannelID(),
                    track->isMute(),
                    EventsOf(track),
                    IdsOf(track)};
}

// The edit track E with one note of its own, and two sources A and B with notes (and A with a plain event)
// and settings of their own, all in the program editor's project.
class MergeTracksTest : public ::testing::Test {
protected:
    // Three tracks come from the program editor; A also gets a plain event added directly, so the
    // sources hold notes and a non-note event to copy.
    void SetUp() override {
        e = program.newTrack();
        a = program.newTrack();
        b = program.newTrack();
        ASSERT_TRUE(e != nullptr && a != nullptr && b != nullptr);
        program.addNotes(e, {ProgramEditor::Note(0, 96, 60)});
        program.addNotes(a, {ProgramEditor::Note(96, 48, 62), ProgramEditor::Note(192, 0, 64)});
        a->addEvent(new Track::Event(300));
        program.addNotes(b, {ProgramEditor::Note(48, 24, 67)});
        a->setName(Orv::U8String("Alto"));
        a->setColorId(3);
        a->setMute(true);
        b->setName(Orv::U8String("Bass"));
        b->setColorId(12);
        // B takes A's channel, so the two sources share one channel and differ in name, colour and
        // mute.
        b->setChannelID(a->getChannelID());
        program.project->reorder();
    }

    Qvk::Editor& editor() { return *program.editor; }
    Qvk::CommandResult merge(Track* target, std::initializer_list<Track*> sources) {
        return editor().executeCommand(CMD_MergeTracks(target, Orv::SArray<Track*>(sources)), true);
    }
    // The newest undo entry as a merge command, or null when the list is empty or its top entry is
    // some other command.
    const CMD_MergeTracks* lastMerge() const {
        const auto& undo = program.editor->getHistory().getUndoList();
        return undo.empty() ? nullptr : dynamic_cast<const CMD_MergeTracks*>(undo[undo.size() - 1]);
    }

    ProgramEditor program;
    Track* e = nullptr;
    Track* a = nullptr;
    Track* b = nullptr;
};

TEST_F(MergeTracksTest, CopiesTheSourcesInOrderUnderNewIdsAndUndoRestoresThemWhole) {
    const Snapshot before[] = {Take(a), Take(b)};
    const std::vector<const Track::Event*> own = EventsOf(e);
    const std::vector<uint32_t> ownIds = IdsOf(e);
    // The expected merge result: E's events followed by A's and then B's, in each track's order.
    std::vector<EventData> expected = DataOf(e);
    for (const Track* source : {a, b}) {
        for (const EventData& data : DataOf(source)) {
            expected.push_back(data);
        }
    }

    const Qvk::CommandResult result = merge(e, {a, b});
    EXPECT_EQ(result.get(), nullptr) << "no result object";
    // The count drops from 3 to 1: both sources are taken out of the project.
    ASSERT_EQ(program.project->getTracksCount(), 1u);
    EXPECT_EQ(program.project->getTrack(e->getId()), e);
    EXPECT_EQ(DataOf(e), expected) << "E's own note, then A's events, then B's";
    const std::vector<const Track::Event*> merged = EventsOf(e);
    EXPECT_EQ(merged[0], own[0]) << "E's own events are untouched";
    EXPECT_EQ(IdsOf(e)[0], ownIds[0]);
    ASSERT_NE(lastMerge(), nullptr);
    const Orv::SArray<uint32_t>& added = lastMerge()->getAddedEventIds();
    // Four copies: A's two notes and its plain event, plus B's one note.
    ASSERT_EQ(added.size(), 4);
    std::vector<uint32_t> firstCopies;
    // Index 0 is E's own note; every later event is a copy, and its id must match added at i - 1.
    for (size_t i = 1; i < merged.size(); ++i) {
        EXPECT_EQ(merged[i]->getTrack(), e);
        EXPECT_EQ(static_cast<uint32_t>(merged[i]->getId()), added[static_cast<unsigned int>(i - 1)]);
        for (const Snapshot& source : before) {
            for (const Track::Event* original : source.events) {
                EXPECT_NE(merged[i], original) << "copies, not the originals";
            }
        }
        firstCopies.push_back(static_cast<uint32_t>(merged[i]->getId()));
    }

    // Undo must give back the same two track objects with their settings, events and event ids,
    // and remove only the copies from E.
    ASSERT_TRUE(editor().undo());
    ASSERT_EQ(program.project->getTracksCount(), 3u);
    EXPECT_EQ(EventsOf(e), own) << "exactly the copies went";
    EXPECT_EQ(IdsOf(e), ownIds);
    for (const Snapshot& source : before) {
        Track* back = program.project->getTrack(source.id);
        ASSERT_EQ(back, source.track) << source.name;
        EXPECT_EQ(std::string(back->getName().data()), source.name);
        EXPECT_EQ(back->getColorId(), source.colour);
        EXPECT_EQ(back->getChannelID(), source.channel);
        EXPECT_EQ(back->isMute(), source.mute);
        EXPECT_EQ(EventsOf(back), source.events) << source.name << ": its own events, untouched";
        EXPECT_EQ(IdsOf(back), source.eventIds);
    }

    // Redo rebuilds the copies instead of reusing them: equal data, but none of the ids from the
    // first execute.
    ASSERT_TRUE(editor().redo());
    ASSERT_EQ(program.project->getTracksCount(), 1u);
    EXPECT_EQ(DataOf(e), expected);
    EXPECT_EQ(EventsOf(e)[0], own[0]);
    const std::vector<uint32_t> ids = IdsOf(e);
    for (size_t i = 1; i < ids.size(); ++i) {
        for (uint32_t first : firstCopies) {
            EXPECT_NE(ids[i], first) << "a redo gives the copies new ids";
        }
    }
    // A second undo after the redo still restores all three tracks.
    ASSERT_TRUE(editor().undo());
    EXPECT_EQ(EventsOf(e), own);
    EXPECT_EQ(program.project->getTracksCount(), 3u);
}

TEST_F(MergeTracksTest, WithoutSourcesNothingChanges) {
    const std::vector<const Track::Event*> own = EventsOf(e);
    struct Case {
        const char* name;
        std::vector<Track*> sources;
    };
    // Both cases leave the project unchanged, yet undo still succeeds, so the command is recorded
    // in the history even when it does nothing.
    for (const Case& c : {Case{"no sources", {}}, Case{"only the target itself", {e}}}) {
        SCOPED_TRACE(c.name);
        Orv::SArray<Track*> sources;
        for (Track* track : c.sources) {
            sources.append(track);
        }
        editor().executeCommand(CMD_MergeTracks(e, sources), true);
        EXPECT_EQ(program.project->getTracksCount(), 3u);
        EXPECT_EQ(EventsOf(e), own);
        ASSERT_TRUE(editor().undo());
        EXPECT_EQ(EventsOf(e), own);
        EXPECT_EQ(program.project->getTracksCount(), 3u);
    }
}

TEST_F(MergeTracksTest, TheCopiesAreNotSelectedAndTheSelectionLosesTheSources) {
    Qvk::EditorCommandHandler& handler = editor().getCommandHandler();
    // A's notes and both tracks are selected first, so the merge must drop A from the track
    // selection and A's notes from the note selection.
    for (const Track::Event* event : a->getEvents()) {
        if (event->getType() == Track::Event::Type::Note) {
            handler.selectNote(const_cast<Track::NoteEvent*>(static_cast<const Track::NoteEvent*>(event)));
        }
    }
    handler.selectTrack(a);
    handler.selectTrack(e);
    merge(e, {a});
    for (const Track::Event* event : e->getEvents()) {
        if (event->getType() == Track::Event::Type::Note) {
            EXPECT_FALSE(static_cast<const Track::NoteEvent*>(event)->isSelected());
        }
    }
    EXPECT_TRUE(editor().getSelectedNotes().empty()) << "the selection keeps no note of a removed track";
    ASSERT_EQ(editor().getSelectedTracks().size(), 1);
    EXPECT_EQ(editor().getSelectedTracks()[0], e);
}

TEST_F(MergeTracksTest, TheHistoryFreesTheTakenTracksOnlyWhenDiscardedAfterExecute) {
    struct Case {
        const char* name;
        bool undoFirst;
        int destroyed;
    };
    // After execute the command holds the taken tracks and frees both when discarded; after undo
    // they are back in the project, which frees them later, so the total is 2 either way.
    for (const Case& c : {Case{"discarded after execute", false, 2}, Case{"discarded after undo", true, 0}}) {
        SCOPED_TRACE(c.name);
        int destroyed = 0;
        {
            ProgramEditor fresh;
            // Tracks put in directly: the merge is the history's only entry.
            auto* target = new Track();
            fresh.project->addTrack(target);
            auto* first = new CountedTrack(&destroyed);
            auto* second = new CountedTrack(&destroyed);
            fresh.project->addTrack(first);
            fresh.project->addTrack(second);
            // Only the first source gets a note, so the merge copies one event.
            first->addEvent(new Track::NoteEvent(60, 0, 96));
            fresh.editor->executeCommand(CMD_MergeTracks(target, Orv::SArray<Track*>({first, second})), true);
            if (c.undoFirst) {
                ASSERT_TRUE(fresh.editor->undo());
                // A new command drops the redo list, and the merge with it.
                fresh.editor->executeCommand(Qvk::CMD_SetBPM(90.0f), true);
            } else {
                // The undo list keeps one entry: the next command pushes the merge out.
                fresh.editor->setMaxUndoLevels(1);
                fresh.editor->executeCommand(Qvk::CMD_SetBPM(90.0f), true);
            }
            EXPECT_EQ(destroyed, c.destroyed);
            // The one entry left is the BPM command.
            EXPECT_EQ(fresh.editor->getHistory().getUndoList().size(), 1);
            if (c.undoFirst) {
                EXPECT_EQ(fresh.project->getTrack(first->getId()), first) << "still the project's";
            }
        }
        // Counted after fresh has gone out of scope, so whichever owner held the tracks has
        // released them by now.
        EXPECT_EQ(destroyed, 2) << "and each exactly once in all";
    }
}

// Moving selected notes returns how many moved, and a move that does anything adds three history
// entries.
TEST_F(MergeTracksTest, SelectedNotesMoveToAnotherTrackAsThreeCommands) {
    Orv::SArray<Track::NoteEvent*> notes;
    for (const Track::Event* event : a->getEvents()) {
        if (event->getType() == Track::Event::Type::Note) {
            notes.append(const_cast<Track::NoteEvent*>(static_cast<const Track::NoteEvent*>(event)));
        }
    }
    editor().executeCommand(
        Qvk::CMD_NoteSelectOperation(notes.begin(), notes.size(), Qvk::CMD_NoteSelectOperation::Select), true);
    const std::vector<EventData> moved = {DataOf(notes[0]), DataOf(notes[1])};
    const size_t before = static_cast<size_t>(editor().getHistory().getUndoList().size());

    // E is selected through a command so the undo below takes that selection away again, before
    // the move to B.
    editor().executeCommand(Qvk::CMD_TrackSelectOperation(e, Qvk::CMD_TrackSelectOperation::Select), true);
    EXPECT_EQ(Qvk::MoveSelectedNotesToTrack(editor(), e), 0u) << "not into a selected track";
    EXPECT_EQ(Qvk::MoveSelectedNotesToTrack(editor(), nullptr), 0u);
    ASSERT_TRUE(editor().undo());

    // B is not selected, so A's two selected notes move and the undo list grows by three.
    EXPECT_EQ(Qvk::MoveSelectedNotesToTrack(editor(), b), 2u);
    EXPECT_EQ(static_cast<size_t>(editor().getHistory().getUndoList().size()), before + 3);
    std::vector<EventData> inB = DataOf(b);
    // B's first event is its own note at tick 48; the moved notes follow it with their data
    // unchanged.
    EXPECT_EQ(std::vector<EventData>(inB.begin() + 1, inB.end()), moved);
    EXPECT_EQ(DataOf(a), (std::vector<EventData>{EventData{0, 300}})) << "only the plain event stays";
    // The moved notes do not stay selected, and A's originals are gone.
    EXPECT_TRUE(editor().getSelectedNotes().empty());
}

} // namespace
