/*
 * These tests drive a Project through id allocation for tracks, channels and time markers, its
 * musical settings, its modified flag and its change callbacks, and above all through reorder().
 * reorder() links events and markers into tick-sorted chains and computes end ticks, note counts,
 * duplicate layers and issue flags. The helpers create objects with new, hand them to the project
 * and expect them to be accepted. Objects that are refused or removed come back to the test, which
 * owns them through unique_ptr or delete. Each test builds its own TestProject; only the last test
 * shares one project between two threads, under two locks taken in a fixed order.
 */
#include "qvkeditor/project/Project.h"
#include "qvkcore/util/Mutex.h"
#include "qvkeditor/instrument/FixedInstrument.h"
#include "qvkeditor/instrument/Instrument.h"
#include "qvkeditor/instrument/Timbre.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Track.h"
#include "tests/qvkeditor/TestProject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using Qvk::Channel;
using Qvk::Project;
using Qvk::Track;

// The add methods return this value when they refuse an id. The channel helper also passes it as
// the id when none is wanted; in the taken-id test such a channel ends up with id 1, so the
// project picks the id itself.
constexpr uint32_t Refused = 0xFFFFFFFFu;

using QvkTesting::TestProject;

using QvkTesting::TestFixedInstrument;

// Once the track accepts the note it keeps it: tests later get it back through removeEvent and
// delete it. The returned pointer is only used for checks after reorder().
Track::NoteEvent* addNote(Track* track, uint32_t key, int tick, uint32_t length) {
    auto* note = new Track::NoteEvent(key, tick, length);
    EXPECT_NE(track->addEvent(note), Refused);
    return note;
}

// The channel id is set before the track is added. Tests that pass 0 do not care which channel the
// track uses.
Track* addTrack(Project& project, uint32_t channelId) {
    auto* track = new Track();
    track->setChannelID(channelId);
    EXPECT_NE(project.addTrack(track), Refused);
    return track;
}

// Passing an explicit id lets tests name a channel that tracks already point at, such as id 1 in
// the reorder cases.
Channel* addChannel(Project& project, uint32_t id = Refused) {
    auto* channel = new Channel();
    EXPECT_NE(project.addChannel(channel, id), Refused);
    return channel;
}

// The main channel exists even though the channel list is empty. It is linked to the project but
// not counted among getChannelsCount().
TEST(ProjectTest, NewProjectHasTheDefaults) {
    TestProject project;
    EXPECT_FLOAT_EQ(project.getBpm(), 120.0f);
    EXPECT_EQ(project.getPPQ(), 96);
    EXPECT_EQ(project.getScale(), 100000);
    EXPECT_EQ(project.getBeatsPerBar(), 4);
    EXPECT_EQ(project.getStepsPerBar(), Qvk::ENoteType::Quarter);
    EXPECT_FALSE(project.isModified());
    ASSERT_NE(project.getMainChannel(), nullptr);
    EXPECT_EQ(project.getMainChannel()->getProject(), &project);
    EXPECT_EQ(project.getChannelsCount(), 0u);
    EXPECT_EQ(project.getFirstChannel(), nullptr);
    ASSERT_NE(project.getInstrument(), nullptr);
    EXPECT_EQ(project.getEndTick(false), 0u);
    EXPECT_EQ(project.getSortedFirstTimeMarker(), nullptr);
}

// Automatic ids start at 1 and are one past the largest id in use. With tracks 1, 2 and 3,
// removing 3 leaves 2 as the largest, so the next id is 3 again. Removing 2 while 3 remains gives
// 4.
TEST(ProjectTest, AutomaticTrackIdsAreOnePastTheLargestInUse) {
    TestProject project;
    auto* first = new Track();
    EXPECT_EQ(project.addTrack(first), 1u);
    EXPECT_EQ(first->getId(), 1u);
    EXPECT_EQ(first->getArrangeId(), 1);
    EXPECT_EQ(first->getProject(), &project);
    EXPECT_EQ(project.addTrack(new Track()), 2u);
    EXPECT_EQ(project.addTrack(new Track()), 3u);

    // Removing the top id gives it again; removing a lower one does not.
    std::unique_ptr<Track> three(project.removeTrack(3));
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->getProject(), nullptr);
    // The re-added track takes id 3, one past the remaining largest id 2.
    EXPECT_EQ(project.addTrack(new Track()), 3u);
    std::unique_ptr<Track> two(project.removeTrack(2));
    EXPECT_EQ(project.addTrack(new Track()), 4u);
    EXPECT_EQ(project.getMaxTrackID(), 4u);

    // Undo puts a track back under its old id.
    EXPECT_EQ(project.addTrack(two.release(), 2), 2u);
    EXPECT_EQ(project.getTrack(2)->getId(), 2u);
}

// Each kind of object is refused on a taken id. The refused object stays unlinked (no project) and
// the stored object under that id is unchanged.
TEST(ProjectTest, TakenIdIsRefusedAndNothingIsStored) {
    TestProject project;
    addTrack(project, 0);
    addChannel(project);
    auto* marker = new Project::EndMarker();
    ASSERT_EQ(project.addTimeMaker(marker), 0u);

    auto track = std::make_unique<Track>();
    EXPECT_EQ(project.addTrack(track.get(), 1), Refused);
    EXPECT_EQ(track->getProject(), nullptr);
    EXPECT_NE(project.getTrack(1), track.get());
    EXPECT_EQ(project.getTracksCount(), 1u);

    auto channel = std::make_unique<Channel>();
    EXPECT_EQ(project.addChannel(channel.get(), 1), Refused);
    EXPECT_EQ(channel->getProject(), nullptr);
    EXPECT_EQ(project.getChannelsCount(), 1u);

    auto secondMarker = std::make_unique<Project::EndMarker>();
    EXPECT_EQ(project.addTimeMaker(secondMarker.get(), 0), Refused);
    EXPECT_EQ(secondMarker->getProject(), nullptr);
    EXPECT_EQ(project.getTimeMaker(0), marker);

    // An object already stored cannot be stored a second time under another id.
    EXPECT_EQ(project.addTrack(project.getTrack(1), 7), Refused);
    EXPECT_EQ(project.getTrack(7), nullptr);
}

// An explicit 5 skips ids 2 to 4. The next automatic id is 6, one past the largest. The first
// channel is the one with the lowest id, 1.
TEST(ProjectTest, ChannelIdsFollowTheTrackRules) {
    TestProject project;
    EXPECT_EQ(project.addChannel(new Channel()), 1u);
    EXPECT_EQ(project.addChannel(new Channel(), 5), 5u);
    EXPECT_EQ(project.addChannel(new Channel()), 6u);
    EXPECT_EQ(project.getMaxChannelID(), 6u);
    EXPECT_EQ(project.getFirstChannel()->getId(), 1u);
    std::unique_ptr<Channel> removed(project.removeChannel(6));
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(removed->getProject(), nullptr);
    // Removing the top channel 6 leaves 5 as the largest, so 6 is handed out again.
    EXPECT_EQ(project.addChannel(new Channel()), 6u);
    EXPECT_EQ(project.removeChannel(42), nullptr);
}

// Marker ids start at 0 and come from a counter, not from the largest id in use. Removing id 2
// does not make the counter return to it.
TEST(ProjectTest, MarkerIdsComeFromACounterThatNeverDecreases) {
    TestProject project;
    EXPECT_EQ(project.addTimeMaker(new Project::CommentMarker()), 0u);
    EXPECT_EQ(project.addTimeMaker(new Project::CommentMarker()), 1u);
    EXPECT_EQ(project.addTimeMaker(new Project::CommentMarker()), 2u);
    std::unique_ptr<Project::TimeMarker> two(project.removeTimeMaker(2));
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->getProject(), nullptr);
    EXPECT_EQ(project.addTimeMaker(new Project::CommentMarker()), 3u);

    // An explicit free id leaves the counter alone; the counter steps over it when it gets there.
    EXPECT_EQ(project.addTimeMaker(new Project::CommentMarker(), 4), 4u);
    // The counter reaches 4, finds it taken by the explicit add and moves on to 5.
    EXPECT_EQ(project.addTimeMaker(new Project::CommentMarker()), 5u);
    EXPECT_EQ(project.addTimeMaker(two.release(), 2), 2u);
    // The six stored markers have ids 0 to 5.
    EXPECT_EQ(project.getTimeMakers().size(), 6);
}

// An explicit arrange id is kept. A track without one gets one past the largest arrange id, so 8
// after 7. Tracks that set 7 or 0 keep those values, even when 7 is shared.
TEST(ProjectTest, ArrangeIdsAndDisplayOrder) {
    TestProject project;
    auto* placed = new Track();
    placed->setArrangeId(7);
    EXPECT_EQ(project.addTrack(placed), 1u);
    EXPECT_EQ(placed->getArrangeId(), 7);
    EXPECT_EQ(project.getMaxTracksArrangeId(), 7);

    auto* next = new Track();
    project.addTrack(next);
    EXPECT_EQ(next->getArrangeId(), 8);
    auto* tie = new Track();
    tie->setArrangeId(7);
    project.addTrack(tie);
    auto* front = new Track();
    front->setArrangeId(0);
    project.addTrack(front);

    // Arranged order sorts by arrange id, then by track id: front (0), placed (7, id 1), tie (7,
    // id 3), next (8).
    const Orv::SArray<Track*> arranged = project.getArrangedTracks();
    ASSERT_EQ(arranged.size(), 4);
    EXPECT_EQ(arranged[0], front);
    EXPECT_EQ(arranged[1], placed); // id 1 before id 3 on equal arrange ids
    EXPECT_EQ(arranged[2], tie);
    EXPECT_EQ(arranged[3], next);

    // getTracks orders by track id, so placed (id 1) comes first and front (id 4, added last)
    // comes last.
    const Orv::SArray<Track*> byId = project.getTracks();
    ASSERT_EQ(byId.size(), 4);
    EXPECT_EQ(byId[0], placed);
    EXPECT_EQ(byId[3], front);
}

// A remove call sets the modified flag even when no object had that id.
TEST(ProjectTest, RemovingAnAbsentIdStillMarksModified) {
    TestProject project;
    EXPECT_EQ(project.removeTrack(9), nullptr);
    EXPECT_TRUE(project.isModified());
    project.clearModified();
    EXPECT_EQ(project.removeTimeMaker(9), nullptr);
    EXPECT_TRUE(project.isModified());
}

// Each callback counts stored changes. The helper's add makes 1, the refused duplicate adds
// nothing, the removal makes 2, and a manual notify makes 3.
TEST(ProjectTest, ChangeCallbacksRunForStoredChangesOnly) {
    TestProject project;
    int tracksChanged = 0;
    int channelsChanged = 0;
    project.setTracksChangedCallBack([&] { ++tracksChanged; });
    project.setChannelsChangedCallBack([&] { ++channelsChanged; });
    addTrack(project, 0);
    // This stack track is never stored, because its add is refused, so it is never deleted through
    // the project.
    Track duplicate;
    EXPECT_EQ(project.addTrack(&duplicate, 1), Refused);
    EXPECT_EQ(tracksChanged, 1);
    delete project.removeTrack(1);
    EXPECT_EQ(tracksChanged, 2);
    project.notifyTracksChanged();
    EXPECT_EQ(tracksChanged, 3);

    addChannel(project);
    delete project.removeChannel(1);
    // For channels, one add and one remove give two calls.
    EXPECT_EQ(channelsChanged, 2);
}

TEST(ProjectTest, MusicalSettings) {
    TestProject project;
    struct Case {
        int16_t type;
        short ticks;
    };
    // With the default PPQ of 96, the cases fit 4 × 96 / type, truncated: 384 / 5 = 76.8 gives 76.
    // Type 0 and negative types give 0 ticks.
    for (const Case& c :
         {Case{4, 96}, Case{8, 48}, Case{16, 24}, Case{2, 192}, Case{1, 384}, Case{5, 76}, Case{0, 0}, Case{-4, 0}}) {
        EXPECT_EQ(project.getNoteTicks(static_cast<Qvk::ENoteType>(c.type)), c.ticks) << "note type " << c.type;
    }

    // Scale is stored as an integer times 100000, so 1.5 becomes 150000. Actual BPM is the BPM
    // times the scale: 120 × 1.5 = 180.
    project.setScaleFloat(1.5f);
    EXPECT_EQ(project.getScale(), 150000);
    EXPECT_FLOAT_EQ(project.getScaleFloat(), 1.5f);
    EXPECT_FLOAT_EQ(project.getActualBpm(), 180.0f);
    project.setScaleFloat(1.0e30f); // far out of range: clamped, not undefined
    EXPECT_GT(project.getScale(), 0);

    project.clearModified();
    project.setBpm(-5.0f); // stored as given
    EXPECT_FLOAT_EQ(project.getBpm(), -5.0f);
    // setBpm marks the project modified even for a value this odd.
    EXPECT_TRUE(project.isModified());
}

// Adding "a" twice and removing it once is enough for hasIgnoreIssues to report false. Changing
// the ignore list leaves the modified flag clear.
TEST(ProjectTest, IgnoredIssues) {
    TestProject project;
    project.addIgnoreIssue("a");
    project.addIgnoreIssue("b");
    project.addIgnoreIssue("a");
    project.addIgnoreIssue("c");
    EXPECT_FALSE(project.isModified());
    EXPECT_TRUE(project.hasIgnoreIssues("a"));
    project.removeIgnoreIssue("a");
    EXPECT_FALSE(project.hasIgnoreIssues("a"));
    EXPECT_TRUE(project.hasIgnoreIssues("b"));
    EXPECT_TRUE(project.hasIgnoreIssues("c"));
}

// The source path and the two flags do not mark the project modified; the title does. getStr
// returns the path set through setSrc.
TEST(ProjectTest, TextsAndFlags) {
    TestProject project;
    project.setSrc("/tmp/x.qvp");
    project.setDisableSelfSave(true);
    project.setExampleProject(true);
    EXPECT_FALSE(project.isModified());
    project.setTitle("T");
    EXPECT_TRUE(project.isModified());
    EXPECT_EQ(project.getTitle(), Orv::U8String("T"));
    EXPECT_EQ(project.getStr(), Orv::U8String("/tmp/x.qvp"));
}

// --- reorder ---------------------------------------------------------------------------------------------

struct NoteSpec {
    uint32_t key;
    int tick;
    uint32_t length;
};

// The three expected values are read back through getEndTick(false), getEndTick(true) and
// getMaxTick after reorder().
struct EndCase {
    const char* name;
    std::vector<NoteSpec> notes;
    Qvk::ENoteTriggerMode mode;
    std::vector<uint32_t> endMarkers;
    uint32_t endTick;
    uint32_t lastNoteTick;
    uint32_t maxTick;
};

TEST(ProjectTest, ReorderComputesTheEndTicks) {
    // Held notes end at 10 and 25: the end tick is 25, the last note tick is 24, one before the
    // later end. A zero-length note at 30 gives 30 for all three. Pizzicato ends the note at its
    // start, 10. An end marker at 960 sets the first two values, while the max tick keeps the note
    // end of 2000. With markers at 500 and 100, the one at 500 decides.
    const std::vector<EndCase> cases = {
        {"no notes", {}, Qvk::ENoteTriggerMode::Inherit, {}, 0, 0, 0},
        {"held notes", {{60, 0, 10}, {62, 20, 5}}, Qvk::ENoteTriggerMode::Inherit, {}, 25, 24, 25},
        {"zero length ends at its tick", {{60, 0, 10}, {62, 30, 0}}, Qvk::ENoteTriggerMode::Inherit, {}, 30, 30, 30},
        {"pizzicato channel ignores lengths", {{60, 10, 50}}, Qvk::ENoteTriggerMode::Pizzicato, {}, 10, 10, 10},
        {"end marker fixes both", {{60, 0, 2000}}, Qvk::ENoteTriggerMode::Inherit, {960}, 960, 960, 2000},
        {"last end marker in tick order wins", {}, Qvk::ENoteTriggerMode::Inherit, {500, 100}, 500, 500, 0},
    };
    for (const EndCase& c : cases) {
        TestProject project;
        Channel* channel = addChannel(project, 1);
        channel->setNoteTriggerMode(c.mode);
        Track* track = addTrack(project, 1);
        for (const NoteSpec& note : c.notes) {
            addNote(track, note.key, note.tick, note.length);
        }
        for (uint32_t tick : c.endMarkers) {
            auto* marker = new Project::EndMarker();
            marker->setTick(tick);
            project.addTimeMaker(marker);
        }
        project.clearModified();
        // reorder() marks the project modified in every case, even with no notes.
        project.reorder();
        EXPECT_TRUE(project.isModified()) << c.name;
        EXPECT_EQ(project.getEndTick(false), c.endTick) << c.name;
        EXPECT_EQ(project.getEndTick(true), c.lastNoteTick) << c.name;
        EXPECT_EQ(project.getMaxTick(), c.maxTick) << c.name;
        EXPECT_EQ(project.hasEndMarker(), !c.endMarkers.empty()) << c.name;
        EXPECT_EQ(project.getNoteCount(), c.notes.size()) << c.name;
    }
}

// Markers are chained and end ticks computed even when the project has no track.
TEST(ProjectTest, ReorderWithoutTracksStillChainsMarkers) {
    TestProject project;
    auto* end = new Project::EndMarker();
    end->setTick(960);
    project.addTimeMaker(end);
    project.reorder();
    EXPECT_EQ(project.getEndTick(false), 960u);
    EXPECT_EQ(project.getEndTick(true), 960u);
    EXPECT_EQ(project.getSortedFirstTimeMarker(), end);

    // Without markers the chain is empty again.
    delete project.removeTimeMaker(end->getId());
    project.reorder();
    EXPECT_EQ(project.getSortedFirstTimeMarker(), nullptr);
    EXPECT_FALSE(project.hasEndMarker());
    EXPECT_EQ(project.getEndTick(false), 0u);
}

struct LayerCase {
    const char* name;
    int8_t slots;
    std::vector<int> ticks;
    std::vector<int> layers;
};

// Key 60 gets the slot count of the case, and every note of length 100 still sounds when the next
// starts. With two slots, the notes at 0 and 10 take layers 0 and 1, and the note at 20 reuses
// layer 0, the older one. With 20 slots, only 16 layers are handed out and the seventeenth note
// wraps to 0. With 0 slots, every note stays in layer 0.
TEST(ProjectTest, ReorderGivesDuplicateLayers) {
    const std::vector<LayerCase> cases = {
        {"one slot", 1, {0, 10, 20}, {0, 0, 0}},
        {"two slots reuse the oldest", 2, {0, 10, 20}, {0, 1, 0}},
        {"three slots", 3, {0, 10, 20, 30, 40}, {0, 1, 2, 0, 1}},
        {"equal distances go to the lowest layer", 2, {0, 0, 10}, {0, 1, 0}},
        {"more than sixteen slots are capped",
         20,
         std::vector<int>(17, 0),
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0}},
        {"unplayable key stays in layer 0", 0, {0, 10}, {0, 0}},
    };
    for (const LayerCase& c : cases) {
        TestProject project;
        Channel* channel = addChannel(project, 1);
        // One byte per MIDI key holds that key's slot count. The memset gives every key one slot
        // before key 60 is overridden.
        int8_t range[128];
        std::memset(range, 1, sizeof range);
        range[60] = c.slots;
        channel->setRange(range);
        Track* track = addTrack(project, 1);
        std::vector<Track::NoteEvent*> notes;
        for (int tick : c.ticks) {
            notes.push_back(addNote(track, 60, tick, 100));
        }
        project.reorder();
        for (size_t i = 0; i < notes.size(); ++i) {
            EXPECT_EQ(notes[i]->getDuplicateID(), c.layers[i]) << c.name << ", note " << i;
        }
    }
}

// Both channels give every key two slots. Tracks a and b share channel 1, so b's note takes layer
// 1 after a used layer 0, even though a's note has ended by tick 10. Track c is on channel 2 and
// starts from layer 0.
TEST(ProjectTest, TracksOnOneChannelShareLayersAndOtherChannelsDoNot) {
    TestProject project;
    int8_t range[128];
    std::memset(range, 2, sizeof range);
    addChannel(project, 1)->setRange(range);
    addChannel(project, 2)->setRange(range);
    Track* a = addTrack(project, 1);
    Track* b = addTrack(project, 1);
    Track* c = addTrack(project, 2);
    Track::NoteEvent* a0 = addNote(a, 60, 0, 5);
    Track::NoteEvent* b10 = addNote(b, 60, 10, 5);
    Track::NoteEvent* c10 = addNote(c, 60, 10, 5);
    project.reorder();
    EXPECT_EQ(a0->getDuplicateID(), 0);
    EXPECT_EQ(b10->getDuplicateID(), 1);
    EXPECT_EQ(c10->getDuplicateID(), 0);
}

// Keeps the order in which the issue check was handed the notes.
class RecordingInstrument : public Qvk::Instrument {
public:
    std::vector<const Track::NoteEvent*> seen;

protected:
    void onCheckIssues(const Orv::SArray<Track::NoteEvent*>& notes) override {
        seen.assign(notes.begin(), notes.end());
        Qvk::Instrument::onCheckIssues(notes);
    }
};

// The issue check and the layers see every note of the project by tick, then track id, then event id, however
// the tracks were filled and whatever channel they name.
TEST(ProjectTest, ReorderTakesNotesByTickThenTrackThenEventId) {
    struct OrderCase {
        const char* name;
        std::vector<std::vector<int>> tracks; // ticks, in the order the notes are added
        // Channel 99 is never added, so such tracks go through the project's fallback channel.
        std::vector<uint32_t> channels;       // per track; 99 names no channel
    };
    const std::vector<OrderCase> cases = {
        {"one track out of order", {{50, 10, 10, 0, 50}}, {1}},
        {"equal ticks across tracks", {{5, 0, 5}, {0, 5}, {5}}, {1, 1, 2}},
        {"empty tracks between", {{}, {3, 1}, {}, {2, 1, 0}, {}}, {1, 2, 1, 99, 2}},
        {"five runs", {{9, 1}, {8, 2}, {7, 3}, {6, 4}, {5, 5, 0}}, {1, 1, 1, 1, 1}},
        {"many tracks of one note", std::vector<std::vector<int>>(13, std::vector<int>{7}),
         std::vector<uint32_t>(13, 1)},
    };
    for (const OrderCase& c : cases) {
        TestProject project;
        auto* instrument = new RecordingInstrument();
        project.setInstrument(instrument);
        addChannel(project, 1);
        addChannel(project, 2);
        struct Key {
            uint32_t tick, track;
            int32_t event;
            const Track::NoteEvent* note;
        };
        std::vector<Key> expected;
        for (size_t t = 0; t < c.tracks.size(); ++t) {
            Track* track = addTrack(project, c.channels[t]);
            for (int tick : c.tracks[t]) {
                // The key changes with the track index, so notes of different tracks may use
                // different keys.
                Track::NoteEvent* note = addNote(track, 60 + static_cast<uint32_t>(t % 5), tick, 3);
                expected.push_back({static_cast<uint32_t>(tick), track->getId(), note->getId(), note});
            }
        }
        // The expected order uses the same key the test name claims: tick, then track id, then
        // event id.
        std::sort(expected.begin(), expected.end(), [](const Key& a, const Key& b) {
            return std::tie(a.tick, a.track, a.event) < std::tie(b.tick, b.track, b.event);
        });
        // Clearing first means the size check fails if reorder() never hands the notes to the
        // issue check.
        instrument->seen.clear();
        project.reorder();
        ASSERT_EQ(instrument->seen.size(), expected.size()) << c.name;
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(instrument->seen[i], expected[i].note) << c.name << ", place " << i;
        }
        EXPECT_EQ(project.getNoteCount(), expected.size()) << c.name;
    }

    // The order decides who gets the first layer and who overlaps: the lower track id on a tie.
    TestProject project;
    int8_t range[128];
    std::memset(range, 1, sizeof range);
    range[60] = 2;
    addChannel(project, 1)->setRange(range);
    Track* a = addTrack(project, 1);
    Track* b = addTrack(project, 1);
    Track::NoteEvent* b0 = addNote(b, 60, 0, 1);
    Track::NoteEvent* b62 = addNote(b, 62, 0, 1);
    // Adding a20 before a0 shows that layers follow the sorted order, not the insertion order.
    Track::NoteEvent* a20 = addNote(a, 60, 20, 1);
    Track::NoteEvent* a0 = addNote(a, 60, 0, 1);
    Track::NoteEvent* a62 = addNote(a, 62, 0, 1);
    Track::NoteEvent* a5 = addNote(a, 60, 5, 1);
    Track::NoteEvent* a5b = addNote(a, 60, 5, 1);
    project.reorder();
    EXPECT_EQ(a0->getDuplicateID(), 0);
    EXPECT_EQ(b0->getDuplicateID(), 1);
    EXPECT_EQ(a5->getDuplicateID(), 0);  // both layers 5 ticks old: the lower one
    EXPECT_EQ(a5b->getDuplicateID(), 1); // layer 0 was just taken
    // At tick 20 both layers were last used at tick 5, so the lowest, 0, wins.
    EXPECT_EQ(a20->getDuplicateID(), 0);
    EXPECT_FALSE(a62->isOverlapped());
    // Key 62 has one slot, and a62 comes first at tick 0, so b62 is the one marked overlapped.
    EXPECT_TRUE(b62->isOverlapped());
    EXPECT_FALSE(a0->hasIssue());
    EXPECT_FALSE(b0->hasIssue());
}

// Key 30 gets zero slots, so its note is flagged OutOfRange. It still counts as a note but not as
// a valid one: 2 notes, 1 valid.
TEST(ProjectTest, NotesWithIssuesAreNotValid) {
    TestProject project;
    int8_t range[128];
    std::memset(range, 1, sizeof range);
    range[30] = 0;
    addChannel(project, 1)->setRange(range);
    Track* track = addTrack(project, 1);
    Track::NoteEvent* outside = addNote(track, 30, 0, 10);
    addNote(track, 60, 100, 10);
    project.reorder();
    EXPECT_TRUE(outside->hasIssueFlag(Track::NoteEvent::OutOfRange));
    EXPECT_EQ(project.getNoteCount(), 2u);
    EXPECT_EQ(project.getValidNoteCount(), 1u);
}

// Events are chained by tick, then id. first and second share tick 10 and keep their insertion
// order, and late at 50 comes last. The markers share a tick, so m2 precedes m5 even though m5 was
// added first.
TEST(ProjectTest, ReorderChainsEventsAndMarkersByTickThenId) {
    TestProject project;
    Track* track = addTrack(project, 0);
    Track::NoteEvent* late = addNote(track, 60, 50, 1);
    Track::NoteEvent* first = addNote(track, 61, 10, 1);
    Track::NoteEvent* second = addNote(track, 62, 10, 1);
    auto* m5 = new Project::CommentMarker();
    auto* m2 = new Project::CommentMarker();
    project.addTimeMaker(m5, 5);
    project.addTimeMaker(m2, 2);
    project.reorder();

    EXPECT_EQ(track->getSortedFirstEvent(), first);
    EXPECT_EQ(first->getNextEvent(), second);
    EXPECT_EQ(second->getNextEvent(), late);
    EXPECT_EQ(late->getNextEvent(), nullptr);
    EXPECT_EQ(project.getSortedFirstTimeMarker(), m2);
    EXPECT_EQ(m2->getNext(), m5);
    EXPECT_EQ(m5->getNext(), nullptr);

    // Taking a marker or an event out leaves a chain without it.
    delete project.removeTimeMaker(2);
    EXPECT_EQ(project.getSortedFirstTimeMarker(), m5);
    delete track->removeEvent(second->getId());
    EXPECT_EQ(first->getNextEvent(), late);
}

// A track whose channel id matches no stored channel gets a fallback channel owned by its own
// project. Each project has a distinct one, with id and display id 0xFFFFFFFF and key 60 visible.
TEST(ProjectTest, StaleChannelIdGetsTheProjectsOwnFallbackChannel) {
    TestProject one;
    TestProject two;
    Track* a = addTrack(one, 99);
    Track* b = addTrack(two, 99);
    Channel* fallbackOne = a->getChannel();
    Channel* fallbackTwo = b->getChannel();
    ASSERT_NE(fallbackOne, nullptr);
    ASSERT_NE(fallbackTwo, nullptr);
    EXPECT_NE(fallbackOne, fallbackTwo);
    EXPECT_EQ(fallbackOne->getId(), 0xFFFFFFFFu);
    EXPECT_EQ(fallbackOne->getProject(), &one);
    EXPECT_EQ(fallbackTwo->getProject(), &two);
    EXPECT_EQ(fallbackOne->isVisibleNote(60), 1);
    EXPECT_EQ(fallbackOne->getDisplayId(), 0xFFFFFFFFu);

    // Once a channel with id 99 is stored, the track resolves to it instead of the fallback.
    Channel* real = addChannel(one, 99);
    EXPECT_EQ(a->getChannel(), real);

    // A track outside any project has no channel at all, not even a fallback.
    Track loose;
    EXPECT_EQ(loose.getChannel(), nullptr);
}

// setInstrument makes the instrument the project's, links it back and marks the project modified.
TEST(ProjectTest, InstrumentIsReplacedAndLinked) {
    TestProject project;
    int8_t range[128] = {};
    range[60] = 1;
    auto* instrument = new TestFixedInstrument(range, 2);
    project.setInstrument(instrument);
    EXPECT_EQ(project.getInstrument(), instrument);
    EXPECT_EQ(instrument->getProject(), &project);
    EXPECT_TRUE(project.isModified());

    // A class that is not an instrument changes nothing.
    project.setInstrumentClass(nullptr);
    EXPECT_EQ(project.getInstrument(), instrument);
    project.setInstrumentClass(Qvk::Timbre::StaticClass());
    EXPECT_EQ(project.getInstrument(), instrument);

    // An instrument class replaces it with a new, linked instrument of that class.
    project.clearModified();
    // Only a class that is an instrument class replaces the current instrument. The new object has
    // exactly that class and is linked to the project.
    project.setInstrumentClass(Qvk::FixedInstrument::StaticClass());
    Qvk::Instrument* made = project.getInstrument();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, instrument);
    EXPECT_EQ(made->getClass(), Qvk::FixedInstrument::StaticClass());
    EXPECT_EQ(made->getProject(), &project);
    EXPECT_TRUE(project.isModified());
}

TEST(ProjectTest, VolumeSafetyAcrossChannels) {
    TestProject project;
    Channel* quiet = addChannel(project);
    EXPECT_FALSE(project.volumeSafetyCheck());
    quiet->setVolume(4.0f);
    EXPECT_TRUE(project.volumeSafetyCheck());
    project.getMainChannel()->setVolume(10.0f);
    quiet->setVolume(1.0f);
    EXPECT_FALSE(project.volumeSafetyCheck()); // the main channel is not checked
}

// The audio thread takes the player's lock and then the project's; commands hold the player's lock around
// their changes, and every project operation takes the project's lock only for its own change. A re-lock
// would deadlock here, and a chain relinked outside the lock would show up under the sanitizers.
TEST(ProjectTest, AudioThreadAndEditsKeepTheLockOrder) {
    TestProject project;
    Qvk::Mutex playerMutex;
    addChannel(project, 1);
    Track* track = addTrack(project, 1);
    constexpr int Rounds = 200;
    std::atomic<bool> done{false};

    std::thread audio([&] {
        while (!done.load()) {
            // Same order as the main thread: the player lock first, then the project lock, so
            // neither thread can hold one lock while waiting for the other.
            const std::lock_guard player(playerMutex);
            const std::lock_guard lock(project);
            // While both locks are held, the chain must already be in non-decreasing tick order.
            uint32_t previous = 0;
            for (const Track::Event* event = track->getSortedFirstEvent(); event != nullptr;
                 event = event->getNextEvent()) {
                EXPECT_LE(previous, event->getTick());
                previous = event->getTick();
            }
        }
    });
    // Each round holds only the player lock. addNote, removeEvent and reorder() take the project
    // lock themselves, one after another.
    for (int round = 0; round < Rounds; ++round) {
        const std::lock_guard player(playerMutex);
        // Ticks jump around: rounds 0, 1, 27 and 28 give 0, 37, 999 and 36, so new notes often
        // land ahead of older ones in the chain.
        addNote(track, 60, (round * 37) % 1000, 5);
        if (round % 3 == 0) {
            // The id may already be gone or not be in use, in which case deleting the returned
            // null pointer does nothing.
            delete track->removeEvent(static_cast<int>(round / 2));
        }
        project.reorder();
    }
    // The audio loop checks this flag once per pass, and join waits for its last pass before the
    // final count is read.
    done = true;
    audio.join();
    EXPECT_GT(project.getNoteCount(), 0u);
}

} // namespace
