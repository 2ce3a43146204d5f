/*
 * Exercises Qvk::Track and its NoteEvent inside a TestProject. It covers how addEvent, removeEvent
 * and adoptEvents hand out and reuse ids, and how events and setters mark the owning project
 * modified. It also checks how a note clamps, copies and serialises its fields. Events added to a
 * track belong to it until removeEvent hands them back to the caller, and the tests delete a track
 * themselves only when it was never given to the project. The last two tests resolve a note
 * through its track to the channel and instrument that decide whether it is pizzicato or visible.
 */
#include "qvkeditor/project/Track.h"
#include "qvkeditor/instrument/Instrument.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/QvkEditorUtil.h"
#include "tests/qvkeditor/TestProject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Qvk::Project;
using Qvk::Track;

// Value addEvent returns when it refuses an explicit id that is already in use.
constexpr uint32_t Refused = 0xFFFFFFFFu;

using QvkTesting::TestProject;

// Instrument whose constructor sets the pizzicato trigger mode, so channels left on Inherit
// resolve to pizzicato once the project uses it.
class PizzicatoInstrument : public Qvk::Instrument {
public:
    PizzicatoInstrument() { NoteTriggerMode(Qvk::ENoteTriggerMode::Pizzicato); }
};

TEST(TrackTest, EventIdsComeFromACounterThatNeverDecreases) {
    TestProject project;
    auto* track = new Track();
    project.addTrack(track);
    // Automatic ids start at 0 and go up by one per added event.
    EXPECT_EQ(track->addEvent(new Track::NoteEvent(60, 0, 1)), 0u);
    EXPECT_EQ(track->addEvent(new Track::NoteEvent(60, 0, 1)), 1u);
    EXPECT_EQ(track->addEvent(new Track::NoteEvent(60, 0, 1)), 2u);
    // removeEvent by id hands the event back to the caller, who must delete it; the unique_ptr
    // takes on that job here.
    std::unique_ptr<Track::Event> removed(track->removeEvent(1));
    ASSERT_NE(removed, nullptr);
    EXPECT_TRUE(removed->isRemoved());
    // The counter stands at 3 after three additions, so removing id 1 does not make 1 the next
    // automatic id.
    EXPECT_EQ(track->addEvent(new Track::NoteEvent(60, 0, 1)), 3u);

    // Undo puts the event back under its old id; a second event under that id is refused and stays ours.
    Track::Event* original = removed.get();
    // With a free explicit id, addEvent returns that id and owns the event again, so the
    // unique_ptr must release it rather than delete it.
    EXPECT_EQ(track->addEvent(removed.release(), 1), 1u);
    EXPECT_EQ(original->getTrack(), track);
    Track::NoteEvent duplicate(61, 0, 1);
    // A stack object works here because a refused event is left to the caller: it is marked
    // removed with id -1 and the event already under id 1 stays.
    EXPECT_EQ(track->addEvent(&duplicate, 1), Refused);
    EXPECT_EQ(track->getEvent(1), original);
    EXPECT_TRUE(duplicate.isRemoved());
    EXPECT_EQ(duplicate.getId(), -1);

    // An explicit id ahead of the counter is stepped over.
    EXPECT_EQ(track->addEvent(new Track::NoteEvent(60, 0, 1), 4), 4u);
    // Id 4 is now taken, so automatic numbering resumes at 5.
    EXPECT_EQ(track->addEvent(new Track::NoteEvent(60, 0, 1)), 5u);
    EXPECT_EQ(track->getEventsCount(), 6u);

    // getEvents lists events by id, so id 1 sits at index 1 although it was put back after id 3
    // was handed out.
    const Orv::SArray<Track::Event*> events = track->getEvents();
    ASSERT_EQ(events.size(), 6);
    for (int i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[static_cast<unsigned>(i)]->getId(), i);
    }
}

TEST(TrackTest, EventsMarkTheProjectModified) {
    TestProject project;
    auto* track = new Track();
    project.addTrack(track);
    // The flag is cleared after addTrack so that only the event calls below can set it.
    project.clearModified();
    auto* note = new Track::NoteEvent(60, 0, 1);
    track->addEvent(note);
    EXPECT_TRUE(project.isModified());
    project.clearModified();
    // removeEvent taking a pointer also hands ownership back, hence the delete below, and it marks
    // the project just as adding does.
    track->removeEvent(note);
    EXPECT_TRUE(project.isModified());
    EXPECT_TRUE(note->isRemoved());
    EXPECT_EQ(track->getEventsCount(), 0u);
    delete note;
    // An id never handed out yields nullptr.
    EXPECT_EQ(track->removeEvent(12), nullptr);
}

// Handing a track many events at once must give each the id that adding them one by one would, also where
// explicit ids (undo) sit in the counter's way, and keep them in that order.
TEST(TrackTest, AdoptedEventsTakeTheIdsOfOneByOneAdditions) {
    // One scenario: a history built by make on both tracks, the number of notes then added, and
    // whether the tracks live in the project.
    struct AdoptCase {
        const char* name;
        size_t autoFirst;                  // added first with automatic ids
        std::vector<uint32_t> explicitIds; // then added with these ids
        std::vector<int> removed;          // then taken out
        // adopted is how many new notes each track receives; inProject decides whether the
        // modified flag can be set at all.
        size_t adopted;
        bool inProject;
    };
    const std::vector<AdoptCase> cases = {
        {"empty track", 0, {}, {}, 5, false},
        {"empty track in a project", 0, {}, {}, 5, true},
        {"explicit ids ahead of the counter", 0, {0, 2, 3, 7}, {}, 6, true},
        {"counter past every id in use", 4, {}, {2, 3}, 4, false},
        {"counter past an empty map", 3, {}, {0, 1, 2}, 2, true},
        {"only explicit ids, far ahead", 0, {1000}, {}, 3, true},
        {"undo put an id back below the counter", 3, {}, {1}, 2, true},
        {"nothing to adopt", 1, {4}, {}, 0, true},
    };
    for (const AdoptCase& c : cases) {
        TestProject project;
        // make replays the same history on both tracks so their counters and id maps match before
        // the comparison starts.
        auto make = [&](Track& track) {
            for (size_t i = 0; i < c.autoFirst; ++i) {
                track.addEvent(new Track::NoteEvent(60, 0, 1));
            }
            for (uint32_t id : c.explicitIds) {
                track.addEvent(new Track::NoteEvent(60, static_cast<int>(id), 1), id);
            }
            for (int id : c.removed) {
                delete track.removeEvent(id);
            }
        };
        // oneByOne gets the new notes through addEvent, bulk through a single adoptEvents call;
        // afterwards both must hold the same ids, ticks and order.
        auto* oneByOne = new Track();
        auto* bulk = new Track();
        if (c.inProject) {
            project.addTrack(oneByOne);
            project.addTrack(bulk);
        }
        make(*oneByOne);
        make(*bulk);
        std::vector<Track::Event*> events;
        for (size_t i = 0; i < c.adopted; ++i) {
            // Ticks fall as i grows (100, 99, ...), so tick order runs against id order and a bulk
            // path that sorted by tick would fail the tick comparison.
            oneByOne->addEvent(new Track::NoteEvent(61, static_cast<int>(100 - i), 1));
            events.push_back(new Track::NoteEvent(61, static_cast<int>(100 - i), 1));
            if (i == 1) {
                // With adopted = 5 the list is note, note, nullptr, note, note, note; the null
                // entry takes no id, so five events arrive.
                events.push_back(nullptr); // skipped
            }
        }
        project.clearModified();
        bulk->adoptEvents(events);
        // Nothing adopted, or no project to notify, must leave the flag clear; "nothing to adopt"
        // and "empty track" expect false.
        EXPECT_EQ(project.isModified(), c.inProject && c.adopted > 0) << c.name;

        const auto expected = oneByOne->getEvents();
        const auto got = bulk->getEvents();
        ASSERT_EQ(got.size(), expected.size()) << c.name;
        for (unsigned i = 0; i < static_cast<unsigned>(got.size()); ++i) {
            EXPECT_EQ(got[i]->getId(), expected[i]->getId()) << c.name << ", event " << i;
            EXPECT_EQ(got[i]->getTick(), expected[i]->getTick()) << c.name << ", event " << i;
            // Adoption also links each event to bulk.
            EXPECT_EQ(got[i]->getTrack(), bulk) << c.name;
        }
        // Both go on counting from the same place.
        EXPECT_EQ(bulk->addEvent(new Track::NoteEvent(62, 0, 1)), oneByOne->addEvent(new Track::NoteEvent(62, 0, 1)))
            << c.name;
        // Tracks handed to the project go with it; the others are the test's to delete.
        if (!c.inProject) {
            delete oneByOne;
            delete bulk;
        }
    }
}

TEST(TrackTest, ValuesWithTheTopBitSetAreStoredAsZero) {
    // The tick -5 read as unsigned has its top bit set, so it is stored as 0, like the length
    // 0x80000000.
    Track::NoteEvent note(60, -5, 0x80000000u);
    EXPECT_EQ(note.getTick(), 0u);
    EXPECT_EQ(note.getLength(), 0u);
    // 0x7FFFFFFF is the largest value kept; with the top bit also set the setter stores 0.
    note.setTick(0x7FFFFFFFu);
    EXPECT_EQ(note.getTick(), 0x7FFFFFFFu);
    note.setTick(0xFFFFFFFFu);
    EXPECT_EQ(note.getTick(), 0u);
    note.setLength(96);
    EXPECT_EQ(note.getLength(), 96u);
    note.setLength(0x80000001u);
    EXPECT_EQ(note.getLength(), 0u);
}

TEST(TrackTest, DuplicateIdIsClamped) {
    Track::NoteEvent note;
    // Stored ids are clamped to 0..15: 20 becomes 15, -3 becomes 0, and values inside pass
    // unchanged.
    for (const auto& [given, stored] : {std::pair{20, 15}, {-3, 0}, {7, 7}, {15, 15}, {0, 0}}) {
        note.setDuplicateID(given);
        EXPECT_EQ(note.getDuplicateID(), stored) << given;
    }
}

TEST(TrackTest, NoteDefaultsAndFlags) {
    Track::NoteEvent note;
    EXPECT_EQ(note.getType(), Track::Event::Type::Note);
    // A note not on a track has id -1; velocity defaults to 1 and the animation time rests at 4.
    EXPECT_EQ(note.getId(), -1);
    EXPECT_FLOAT_EQ(note.getVelocity(), 1.0f);
    EXPECT_FLOAT_EQ(note.getAnimTime(), 4.0f);
    note.addIssueFlag(Track::NoteEvent::Overlapped | Track::NoteEvent::OutOfRange);
    EXPECT_TRUE(note.isOverlapped());
    EXPECT_FALSE(note.isNearly());
    // hasIssueFlag is true when any bit of the mask is set: OutOfRange is, Nearly is not.
    EXPECT_TRUE(note.hasIssueFlag(Track::NoteEvent::OutOfRange | Track::NoteEvent::Nearly));
    note.removeIssueFlag(Track::NoteEvent::Overlapped);
    EXPECT_FALSE(note.isOverlapped());
    // OutOfRange is still set after Overlapped is removed.
    EXPECT_TRUE(note.hasIssue());
    note.clearIssueFlags();
    EXPECT_FALSE(note.hasIssue());
    // After playAnim a step of 0.25 reads 0.25, so playing starts from 0; stopAnim puts the time
    // back at the resting 4.
    note.playAnim();
    note.stepAnim(0.25f);
    EXPECT_FLOAT_EQ(note.getAnimTime(), 0.25f);
    note.stopAnim();
    EXPECT_FLOAT_EQ(note.getAnimTime(), 4.0f);
}

TEST(TrackTest, RawNoteDataLayoutAndPadding) {
    Track::NoteEvent note(72, 480, 96);
    note.setVelocity(0.5f);
    note.setSelected(true);
    note.addIssueFlag(Track::NoteEvent::Nearly);
    note.setDuplicateID(3);

    // Whatever the memory held before, the record that leaves the note has zero padding.
    Track::RawNoteData data;
    // Filling with 0xAB first makes any padding byte the assignment left untouched show up in the
    // comparison.
    std::memset(static_cast<void*>(&data), 0xAB, sizeof data);
    data = note.toRawData();
    unsigned char bytes[20];
    std::memcpy(bytes, &data, sizeof bytes);
    const float half = 0.5f;
    // Little-endian layout of 20 bytes: tick 480 = 0x1E0 at 0..3 as E0 01 00 00, length 96 at
    // 4..7, key 72 at 8..11, velocity at 12..15 and zeros at 16..19; selection, the Nearly flag
    // and duplicate id 3 leave no trace.
    unsigned char expected[20] = {0xE0, 0x01, 0, 0, 96, 0, 0, 0, 72, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::memcpy(expected + 12, &half, 4);
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof bytes), 0);

    // A value-initialised record is all zero bytes.
    const Track::RawNoteData blank{};
    const unsigned char zeros[20] = {};
    EXPECT_EQ(std::memcmp(&blank, zeros, sizeof zeros), 0);

    // Only tick, length, key and velocity travel.
    Track::NoteEvent other;
    other.setDuplicateID(9);
    other.setInfoFromRawData(data);
    EXPECT_EQ(other.getTick(), 480u);
    EXPECT_EQ(other.getLength(), 96u);
    EXPECT_EQ(other.getKey().number(), 72);
    EXPECT_FLOAT_EQ(other.getVelocity(), 0.5f);
    EXPECT_FALSE(other.isSelected());
    EXPECT_FALSE(other.hasIssue());
    EXPECT_EQ(other.getDuplicateID(), 9);

    // Constructing from a record starts from defaults, so the duplicate id is 0, not the 3 the
    // source note had.
    const Track::NoteEvent fromRaw(data);
    EXPECT_EQ(fromRaw.getTick(), 480u);
    EXPECT_EQ(fromRaw.getDuplicateID(), 0);
}

TEST(TrackTest, CloneCopiesEveryField) {
    Track::NoteEvent note(64, 10, 20);
    note.setVelocity(0.3f);
    note.setSelected(true);
    note.addIssueFlag(Track::NoteEvent::Overlapped);
    std::unique_ptr<Track::Event> copy(note.clone());
    // dynamic_cast gives null unless clone kept the NoteEvent type, so the assertion checks the
    // dynamic type as well as the fields.
    auto* clone = dynamic_cast<Track::NoteEvent*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->getKey().number(), 64);
    EXPECT_EQ(clone->getTick(), 10u);
    EXPECT_EQ(clone->getLength(), 20u);
    EXPECT_FLOAT_EQ(clone->getVelocity(), 0.3f);
    EXPECT_TRUE(clone->isSelected());
    EXPECT_TRUE(clone->isOverlapped());

    // A plain event built from a tick alone clones to another plain event with that tick.
    Track::Event plain(7);
    std::unique_ptr<Track::Event> plainCopy(plain.clone());
    EXPECT_EQ(plainCopy->getType(), Track::Event::Type::Plain);
    EXPECT_EQ(plainCopy->getTick(), 7u);
}

TEST(TrackTest, SettersRunTheCallbackAndMarkTheProject) {
    using Setter = std::function<void(Track&)>;
    // Each entry pairs a label for failure messages with one configuration setter.
    const std::pair<const char*, Setter> setters[] = {
        {"arrange id", [](Track& t) { t.setArrangeId(3); }}, {"channel id", [](Track& t) { t.setChannelID(2); }},
        {"colour id", [](Track& t) { t.setColorId(5); }},    {"mute", [](Track& t) { t.setMute(true); }},
        {"name", [](Track& t) { t.setName("Melody"); }},
    };
    TestProject project;
    auto* track = new Track();
    project.addTrack(track);
    int calls = 0;
    // The callback counts calls, so each setter must fire it exactly once.
    track->setConfigChangedCallBack([&] { ++calls; });
    for (const auto& [name, setter] : setters) {
        project.clearModified();
        const int before = calls;
        setter(*track);
        EXPECT_EQ(calls, before + 1) << name;
        EXPECT_TRUE(project.isModified()) << name;
    }
    EXPECT_FALSE(track->canVocal());
    EXPECT_EQ(track->getName(), Orv::U8String("Melody"));

    project.clearModified();
    // Selection and hover neither mark the project nor fire the callback, so calls stays at the
    // five from the setters.
    track->setSelected(true);
    track->setHovered(true);
    EXPECT_FALSE(project.isModified());
    EXPECT_EQ(calls, 5);
}

TEST(TrackTest, PizzicatoNotes) {
    TestProject project;
    auto* channel = new Qvk::Channel();
    // The channel is registered under id 1, and the track points at it through setChannelID.
    project.addChannel(channel, 1);
    auto* track = new Track();
    track->setChannelID(1);
    project.addTrack(track);
    auto* held = new Track::NoteEvent(60, 0, 10);
    auto* plucked = new Track::NoteEvent(60, 0, 0);
    track->addEvent(held);
    track->addEvent(plucked);

    // Under Sustain only the zero-length note counts as pizzicato; under Pizzicato the held note
    // does too.
    channel->setNoteTriggerMode(Qvk::ENoteTriggerMode::Sustain);
    EXPECT_FALSE(Qvk::QvkEditorUtil::IsPizzicatoNote(held));
    EXPECT_TRUE(Qvk::QvkEditorUtil::IsPizzicatoNote(plucked));
    channel->setNoteTriggerMode(Qvk::ENoteTriggerMode::Pizzicato);
    EXPECT_TRUE(Qvk::QvkEditorUtil::IsPizzicatoNote(held));

    // Inherit follows the instrument.
    channel->setNoteTriggerMode(Qvk::ENoteTriggerMode::Inherit);
    // The test project's default instrument does not make Inherit pizzicato; swapping in
    // PizzicatoInstrument does.
    EXPECT_FALSE(Qvk::QvkEditorUtil::IsPizzicatoNote(held));
    project.setInstrument(new PizzicatoInstrument());
    EXPECT_TRUE(Qvk::QvkEditorUtil::IsPizzicatoNote(held));
}

TEST(TrackTest, VisibleNotesFollowTheChannelRange) {
    TestProject project;
    auto* channel = new Qvk::Channel();
    project.addChannel(channel, 0);
    // One entry per MIDI key 0..127; a nonzero entry puts that key in the channel's range, here
    // only 60.
    int8_t range[128] = {};
    range[60] = 1;
    channel->setRange(range);
    auto* track = new Track();
    project.addTrack(track);
    auto* inside = new Track::NoteEvent(60, 0, 1);
    auto* outside = new Track::NoteEvent(61, 0, 1);
    track->addEvent(inside);
    track->addEvent(outside);
    EXPECT_TRUE(Qvk::QvkEditorUtil::IsVisibleNote(inside));
    EXPECT_FALSE(Qvk::QvkEditorUtil::IsVisibleNote(outside));
}

} // namespace
