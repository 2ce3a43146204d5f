/*
 * Checks the instrument's issue check over a project's notes: holes too close on a paper strip,
 * overlapped notes, keys outside the range, tempo limits, the order and fields of the issue
 * records, the change counter, the valid-note count and the ignore list. CheckedProject builds a
 * project with one instrument class, channel 0 and a track on it. Tests add notes, run check() and
 * compare each note's flags, the instrument's per-flag counts and the issue captions. Every case
 * builds a fresh project, so no flags or issues carry over between cases.
 */
#include "qvkeditor/instrument/Instrument.h"

#include "orvcore/reflect/SClassFactory.h"
#include "qvkeditor/instrument/GeneralInstrument.h"
#include "qvkeditor/instrument/Instrument_PaperStripMusicBox.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Qvk;
using Flag = Track::NoteEvent::IssueFlag;

// The tempo test runs each of its cases once against every class listed here.
const char* const PaperStripClasses[] = {
    "Instrument_PaperStripMusicBox",
    "Instrument_Preset_PaperStripMusicBox_15Note",
    "Instrument_Preset_PaperStripMusicBox_20Note",
    "Instrument_Preset_PaperStripMusicBox_30Note",
};

// A project holding an instrument of the named class, one channel (id 0) and one track on it.
class CheckedProject : public Project {
public:
    // Channel 0 has to exist before addTrackOn(0) places the default track on it; that track then
    // becomes the one note() uses.
    explicit CheckedProject(const char* instrumentClass) {
        setInstrumentClass(Orv::SClassFactory::GetClass(instrumentClass));
        addChannel(new Channel(), 0);
        track = addTrackOn(0);
    }

    // The channel id is set before the track is added, and the track is returned so tests can
    // place notes on it directly.
    Track* addTrackOn(uint32_t channelId) {
        auto* const added = new Track();
        added->setChannelID(channelId);
        addTrack(added);
        return added;
    }

    // Every note is 24 ticks long and goes on the default track unless `on` is given; the event is
    // returned so its flags can be read after the check.
    Track::NoteEvent* note(uint32_t key, int tick, Track* on = nullptr) {
        auto* const made = new Track::NoteEvent(key, tick, 24);
        (on != nullptr ? on : track)->addEvent(made);
        return made;
    }

    Instrument& instrument() { return *getInstrument(); }
    // A dynamic_cast to a reference throws std::bad_cast for any instrument that is not an
    // Instrument_PaperStripMusicBox, so only the paper-strip classes use this.
    Instrument_PaperStripMusicBox& box() { return dynamic_cast<Instrument_PaperStripMusicBox&>(*getInstrument()); }

    // Runs the check over the project's notes and returns the captions in order.
    std::vector<std::string> check() {
        // The check's results are read back through getIssues() rather than from a return value.
        getInstrument()->checkIssues(nullptr);
        std::vector<std::string> captions;
        for (const Instrument::Issue& issue : getInstrument()->getIssues()) {
            captions.emplace_back(issue.caption.data());
        }
        return captions;
    }

    // The default track on channel 0, set by the constructor.
    Track* track = nullptr;
};

TEST(IssueCheck, TooCloseOnTheStripAtEachBoxsTriggerSpacing) {
    // `farEnough` is the smallest distance in ticks between two holes of one column that the box still
    // plays twice, at this PPQ and scale: one tick less is too close.
    struct Case {
        const char* instrument;
        short ppq;
        int scale;
        int farEnough;
    };
    const Case cases[] = {
        {"Instrument_PaperStripMusicBox", 96, 100000, 84},                 // 84 ticks of 8 mm / 96 = 7.0 mm
        {"Instrument_Preset_PaperStripMusicBox_15Note", 96, 100000, 84},   // 7.0 mm at 8.0 mm a quarter
        {"Instrument_Preset_PaperStripMusicBox_30Note", 96, 100000, 84},   // 7.0 mm at 8.0 mm a quarter
        {"Instrument_Preset_PaperStripMusicBox_20Note", 96, 100000, 81},   // 6.3 mm at 7.5 mm: 80 is 6.25 mm
        {"Instrument_PaperStripMusicBox", 96, 150000, 56},                 // the scale stretches the strip
        {"Instrument_PaperStripMusicBox", 96, 50000, 168},                 // and shrinks it
        {"Instrument_Preset_PaperStripMusicBox_20Note", 96, 200000, 41},   // 40 ticks are 6.25 mm
        {"Instrument_PaperStripMusicBox", 480, 100000, 420},               // 8 mm / 480 a tick
        {"Instrument_Preset_PaperStripMusicBox_20Note", 480, 100000, 404}, // 403 ticks are 6.297 mm
    };
    for (const Case& c : cases) {
        // Around each threshold: one tick less is flagged, the threshold itself is not, so the
        // boundary counts as far enough.
        for (const int delta : {-1, 0, 1}) {
            SCOPED_TRACE(std::string(c.instrument) + " ppq " + std::to_string(c.ppq) + " scale " +
                         std::to_string(c.scale) + " ticks " + std::to_string(c.farEnough + delta));
            CheckedProject project(c.instrument);
            project.setPPQ(c.ppq);
            project.setScale(c.scale);
            // The tempo is scaled against the strip scale so that the effective tempo stays 120:
            // for example, scale 150000 gives 80 BPM, and 80 × 1.5 = 120. With that, the only
            // caption left is the one for the holes being too close.
            project.setBpm(120.0f * 100000.0f / static_cast<float>(c.scale)); // no tempo issue
            Track::NoteEvent* const first = project.note(60, 1000);
            Track::NoteEvent* const second = project.note(60, 1000 + c.farEnough + delta);
            const std::vector<std::string> captions = project.check();

            // Only the later note of a pair is flagged; the first one never is.
            const bool tooClose = delta < 0;
            EXPECT_EQ(first->getIssueFlags(), 0);
            EXPECT_EQ(second->getIssueFlags(), tooClose ? Flag::Nearly : 0);
            EXPECT_EQ(project.instrument().getIssueNoteCount(Flag::Nearly), tooClose ? 1 : 0);
            EXPECT_EQ(captions, tooClose ? std::vector<std::string>{"1个过近连音"} : std::vector<std::string>{});
        }
    }
}

// Each note is measured from the last note that was not flagged, so a flagged note never moves the
// reference point.
TEST(IssueCheck, TooCloseNotesAreMeasuredFromTheLastNoteInOrder) {
    // Custom box, PPQ 96, scale 1: 84 ticks are the trigger spacing.
    struct Case {
        std::vector<int> ticks;
        std::vector<bool> nearly;
    };
    const Case cases[] = {
        {{0, 40, 80}, {false, true, true}},  // 80 is measured from 0, not from the flagged 40
        {{0, 40, 84}, {false, true, false}}, // 84 from 0 is far enough
        {{0, 83, 84, 167, 168}, {false, true, false, true, false}},
        {{0, 0, 84}, {false, true, false}},           // an overlapped twin is 0 mm away: too close as well
        {{0, 10, 20, 30}, {false, true, true, true}}, // a whole run after one good note
    };
    for (const Case& c : cases) {
        CheckedProject project("Instrument_PaperStripMusicBox");
        std::vector<Track::NoteEvent*> notes;
        for (const int tick : c.ticks) {
            notes.push_back(project.note(64, tick));
        }
        // The captions are ignored here; each note's isNearly() is compared with the expected
        // value in the case.
        project.check();
        for (size_t i = 0; i < notes.size(); ++i) {
            EXPECT_EQ(notes[i]->isNearly(), c.nearly[i]) << "case " << &c - cases << ", note at " << c.ticks[i];
        }
    }
}

// Only notes with the same key, on the same channel and layer, and on a channel that takes part in
// generation are compared for spacing. A track is not part of the grouping: two tracks on channel
// 0 still clash.
TEST(IssueCheck, TooCloseOnlyWithinOneChannelLayerAndKeyOfAGeneratingChannel) {
    CheckedProject project("Instrument_PaperStripMusicBox");
    Track* const sameChannel = project.addTrackOn(0);
    project.addChannel(new Channel(), 1);
    Track* const otherChannel = project.addTrackOn(1);
    project.addChannel(new Channel(), 2);
    // Channel 2 is taken out of generation, so its notes get no too-close flag but are still
    // checked for overlaps and range.
    project.getChannel(2)->setParticipateGenerate(false);
    Track* const notGenerated = project.addTrackOn(2);

    Track::NoteEvent* const base = project.note(60, 0);
    Track::NoteEvent* const otherTrack = project.note(60, 20, sameChannel); // same channel: too close
    Track::NoteEvent* const otherKey = project.note(61, 20);
    Track::NoteEvent* const channelOne = project.note(60, 10, otherChannel);
    Track::NoteEvent* const layerOne = project.note(60, 30);
    // Duplicate id 1 puts this note on another layer, so it is 30 ticks from `base` but is not
    // flagged.
    layerOne->setDuplicateID(1);
    // Not generated: never too close, but still overlapped and out of range.
    int8_t keys[128] = {};
    // Channel 2 gets its own range holding only key 60, so key 62 on that channel is out of range.
    keys[60] = 1;
    project.getChannel(2)->setInheritRange(false);
    project.getChannel(2)->setRange(keys);
    Track::NoteEvent* const quiet = project.note(60, 0, notGenerated);
    Track::NoteEvent* const quietClose = project.note(60, 5, notGenerated);
    Track::NoteEvent* const quietTwin = project.note(60, 5, notGenerated);
    Track::NoteEvent* const quietOutside = project.note(62, 5, notGenerated);
    project.check();

    EXPECT_EQ(base->getIssueFlags(), 0);
    EXPECT_EQ(otherTrack->getIssueFlags(), Flag::Nearly);
    EXPECT_EQ(otherKey->getIssueFlags(), 0);
    EXPECT_EQ(channelOne->getIssueFlags(), 0);
    EXPECT_EQ(layerOne->getIssueFlags(), 0);
    EXPECT_EQ(quiet->getIssueFlags(), 0);
    EXPECT_EQ(quietClose->getIssueFlags(), 0);
    // Overlapped only: the spacing test does not run on this channel, even at 0 mm.
    EXPECT_EQ(quietTwin->getIssueFlags(), Flag::Overlapped);
    EXPECT_EQ(quietOutside->getIssueFlags(), Flag::OutOfRange);
}

// One tick at PPQ 96 is 8/96 = 0.0833 mm. With 0.08 the note one tick later passes, but its twin
// at 0 mm is too close, so the count is 1. With 0.09 the second note is too close as well, so the
// count is 2. With 0 or less even the twin goes unflagged.
TEST(IssueCheck, ATriggerSpacingOfZeroOrLessTurnsTheTestOff) {
    // One tick at PPQ 96 is 0.0833 mm of the custom box's strip.
    struct Case {
        float spacing;
        bool nearly;
        int nearlyCount; // the twin at the same tick is 0 mm from a good second note
    };
    for (const Case c : {Case{0.0f, false, 0}, Case{-1.0f, false, 0}, Case{0.08f, false, 1}, Case{0.09f, true, 2}}) {
        CheckedProject project("Instrument_PaperStripMusicBox");
        // The spacing is written straight into the box's field before the check reads it.
        project.box().effective_trigger_spacing = c.spacing;
        Track::NoteEvent* const first = project.note(60, 0);
        Track::NoteEvent* const second = project.note(60, 1);
        Track::NoteEvent* const twin = project.note(60, 1);
        project.check();
        EXPECT_EQ(first->getIssueFlags(), 0) << c.spacing;
        EXPECT_EQ(second->isNearly(), c.nearly) << c.spacing;
        EXPECT_TRUE(twin->isOverlapped()) << c.spacing;
        EXPECT_EQ(project.instrument().getIssueNoteCount(Flag::Nearly), c.nearlyCount) << c.spacing;
    }
}

// Box presets accept only certain keys, and some leave gaps: the 20-note box accepts 60, rejects
// 90 and accepts 91 to 93. The plain box and the general and free instruments accept both 0 and
// 127.
TEST(IssueCheck, OutOfRangeAtTheEdgesOfEachBoxsKeys) {
    struct Case {
        const char* instrument;
        int key;
        bool inRange;
    };
    const Case cases[] = {
        {"Instrument_PaperStripMusicBox", 0, true},
        {"Instrument_PaperStripMusicBox", 127, true},
        {"Instrument_Preset_PaperStripMusicBox_15Note", 59, false},
        {"Instrument_Preset_PaperStripMusicBox_15Note", 60, true},
        {"Instrument_Preset_PaperStripMusicBox_15Note", 61, false},
        {"Instrument_Preset_PaperStripMusicBox_15Note", 84, true},
        {"Instrument_Preset_PaperStripMusicBox_15Note", 85, false},
        {"Instrument_Preset_PaperStripMusicBox_20Note", 59, false},
        {"Instrument_Preset_PaperStripMusicBox_20Note", 60, true},
        {"Instrument_Preset_PaperStripMusicBox_20Note", 90, false},
        {"Instrument_Preset_PaperStripMusicBox_20Note", 91, true},
        {"Instrument_Preset_PaperStripMusicBox_20Note", 93, true},
        {"Instrument_Preset_PaperStripMusicBox_20Note", 94, false},
        {"Instrument_Preset_PaperStripMusicBox_30Note", 47, false},
        {"Instrument_Preset_PaperStripMusicBox_30Note", 48, true},
        {"Instrument_Preset_PaperStripMusicBox_30Note", 49, false},
        {"Instrument_Preset_PaperStripMusicBox_30Note", 61, false},
        {"Instrument_Preset_PaperStripMusicBox_30Note", 66, true},
        {"Instrument_Preset_PaperStripMusicBox_30Note", 85, false},
        {"Instrument_Preset_PaperStripMusicBox_30Note", 88, true},
        {"Instrument_Preset_PaperStripMusicBox_30Note", 89, false},
        {"GeneralInstrument", 0, true},
        {"FreeInstrument", 127, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.instrument) + " key " + std::to_string(c.key));
        CheckedProject project(c.instrument);
        Track::NoteEvent* const note = project.note(static_cast<uint32_t>(c.key), 0);
        const std::vector<std::string> captions = project.check();
        EXPECT_EQ(note->getIssueFlags(), c.inRange ? 0 : Flag::OutOfRange);
        EXPECT_EQ(project.instrument().getIssueNoteCount(Flag::OutOfRange), c.inRange ? 0 : 1);
        EXPECT_EQ(captions, c.inRange ? std::vector<std::string>{} : std::vector<std::string>{"1个域外音符"});
    }
}

// Note issues come in the order too close, out of range, overlapped, with the tempo issue last.
// Each note issue has a nonzero noteFlag and no description. The tempo issue has noteFlag 0, a
// description, ignorable 1 and an id.
TEST(IssueCheck, IssueRecordsInOrderWithTheirFlagsAndIds) {
    struct Expected {
        const char* caption;
        int noteFlag;
        int ignorable;
        const char* id;
    };
    struct Case {
        const char* instrument;
        std::vector<Expected> issues;
    };
    const Case cases[] = {
        {"GeneralInstrument", {{"1个域外音符", 4, 0, ""}, {"2个重叠音符", 1, 0, ""}}},
        {"Instrument_Preset_PaperStripMusicBox_15Note",
         {{"3个过近连音", 2, 0, ""}, // both twins of the first note, and the note at tick 10
          {"1个域外音符", 4, 0, ""},
          {"2个重叠音符", 1, 0, ""},
          {"BPM过高", 0, 1, "issue-bpm"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.instrument);
        CheckedProject project(c.instrument);
        int8_t keys[128] = {};
        keys[60] = 1;
        keys[62] = 1;
        // Only a FixedInstrument has its range limited to keys 60 and 62, which makes key 61 at
        // tick 500 out of range.
        if (auto* const fixed = dynamic_cast<FixedInstrument*>(&project.instrument())) {
            fixed->getRange().setValue(keys);
        }
        // BPM 300 raises a tempo issue only for the paper-strip box; the general instrument's
        // expected list has no tempo entry.
        project.setBpm(300.0f);
        project.note(60, 0);
        project.note(60, 0);
        project.note(60, 0);
        project.note(62, 0);
        project.note(62, 10);  // too close on the paper strip
        project.note(61, 500); // out of range
        project.check();

        const Orv::SArray<Instrument::Issue>& issues = project.instrument().getIssues();
        ASSERT_EQ(static_cast<size_t>(issues.size()), c.issues.size());
        for (size_t i = 0; i < c.issues.size(); ++i) {
            const Instrument::Issue& issue = issues[static_cast<unsigned>(i)];
            EXPECT_STREQ(issue.caption.data(), c.issues[i].caption);
            EXPECT_EQ(issue.noteFlag, c.issues[i].noteFlag) << issue.caption.data();
            EXPECT_EQ(issue.ignorable, c.issues[i].ignorable) << issue.caption.data();
            EXPECT_STREQ(issue.id.data(), c.issues[i].id);
            EXPECT_EQ(issue.description.empty(), c.issues[i].noteFlag != 0) << issue.caption.data();
        }
    }
}

// The tempo is multiplied by the scale factor and rounded before it is compared with the limits 70
// and 225. For example, at scale 50000, 451 × 0.5 = 225.5 rounds to 226, which is too fast, while
// 139 × 0.5 = 69.5 rounds to 70, which passes. At scale 150000, 151 × 1.5 = 226.5 gives 227. The
// description shows the raw BPM, the factor and the rounded result.
TEST(IssueCheck, TempoOutsideTheCranksRangeWithTheExactTexts) {
    const std::string advice = "\n如果您使用了改装过的音乐盒，如：电动机芯... 或其他特殊情况，可以点击忽略该问题\n"
                               "Tip: 最适合手摇的BPM为100~160左右";
    const auto tooFast = [&](const std::string& prefix, int max) {
        return "对于当前乐器 [手摇纸带音乐盒]，BPM值：" + prefix + "过高，超过了大多数人的手速极限！( > " +
               std::to_string(max) + " ) 建议改编乐曲降低BPM" + advice;
    };
    const auto tooSlow = [&](const std::string& prefix, int min) {
        return "对于当前乐器 [手摇纸带音乐盒]，BPM值：" + prefix + "过低，速度过慢！( < " + std::to_string(min) +
               " ) ，可能会非常不易于掌控，建议改编乐曲提高BPM\n"
               "（对于慢速曲，推荐使用1.5倍或2倍缩放，这样能延长纸带提高实际BPM更易于掌控，还能获得更近的连音）" +
               advice;
    };
    struct Case {
        float bpm;
        int scale;
        float maxBpm; // 0: the box's own
        const char* caption;
        std::string description;
    };
    const Case cases[] = {
        {120.0f, 100000, 0.0f, nullptr, ""},
        {225.0f, 100000, 0.0f, nullptr, ""},
        {225.4f, 100000, 0.0f, nullptr, ""}, // rounds to 225
        {225.5f, 100000, 0.0f, "BPM过高", tooFast("226 ", 225)},
        {240.0f, 100000, 0.0f, "BPM过高", tooFast("240 ", 225)},
        {70.0f, 100000, 0.0f, nullptr, ""},
        {69.5f, 100000, 0.0f, nullptr, ""}, // rounds to 70
        {69.4f, 100000, 0.0f, "BPM过低", tooSlow("69 ", 70)},
        {450.0f, 50000, 0.0f, nullptr, ""},
        {451.0f, 50000, 0.0f, "BPM过高", tooFast("451 * 0.5 倍（226）", 225)},
        {140.0f, 50000, 0.0f, nullptr, ""},
        {139.0f, 50000, 0.0f, nullptr, ""}, // 69.5 rounds up
        {138.0f, 50000, 0.0f, "BPM过低", tooSlow("138 * 0.5 倍（69）", 70)},
        {100.0f, 50000, 0.0f, "BPM过低", tooSlow("100 * 0.5 倍（50）", 70)},
        {150.0f, 150000, 0.0f, nullptr, ""},
        {151.0f, 150000, 0.0f, "BPM过高", tooFast("151 * 1.5 倍（227）", 225)},
        // A limit with a fraction: compared as it is, printed truncated.
        {200.0f, 100000, 200.9f, nullptr, ""},
        {201.0f, 100000, 200.9f, "BPM过高", tooFast("201 ", 200)},
        // A tempo times a scale far out of range shows as the largest int instead of overflowing.
        {200000.0f, INT32_MAX, 0.0f, "BPM过高", tooFast("200000 * 21474.8 倍（2147483647）", 225)},
    };
    for (const char* const instrument : PaperStripClasses) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(instrument) + " bpm " + std::to_string(c.bpm) + " scale " +
                         std::to_string(c.scale));
            CheckedProject project(instrument);
            // A zero limit keeps the box's own maximum, which the cases expect to be 225.
            if (c.maxBpm > 0.0f) {
                project.box().max_bpm = c.maxBpm;
            }
            project.setScale(c.scale);
            project.setBpm(c.bpm);
            const std::vector<std::string> captions = project.check();
            // A tempo within the limits must leave the issue list empty.
            if (c.caption == nullptr) {
                EXPECT_TRUE(captions.empty());
                continue;
            }
            ASSERT_EQ(captions, std::vector<std::string>{c.caption});
            const Instrument::Issue& issue = project.instrument().getIssues()[0];
            EXPECT_EQ(std::string(issue.description.data()), c.description);
            EXPECT_STREQ(issue.id.data(), "issue-bpm");
            EXPECT_EQ(issue.ignorable, 1);
            EXPECT_EQ(issue.noteFlag, 0);
        }
    }
}

// The counter goes up by exactly one whenever the issue list differs in any way: an issue added or
// removed, an issue replaced in the same place, a changed caption count or a changed description
// alone. A list identical to the last one leaves the counter as it is.
TEST(IssueCheck, TheChangeCounterGrowsByOneForEachChangedList) {
    CheckedProject project("Instrument_PaperStripMusicBox");
    Instrument& instrument = project.instrument();
    // Each step may run the check itself; the explicit check after it must then change nothing more.
    struct Step {
        const char* what;
        std::function<void()> change;
        int grows;
    };
    const Step steps[] = {
        {"nothing changed", [] {}, 0},
        {"one more issue", [&] { project.setBpm(240.0f); }, 1},
        {"only the description changed", [&] { project.setBpm(250.0f); }, 1},
        {"a note without issue", [&] { project.note(60, 0); }, 0},
        {"an overlapped note", [&] { project.note(60, 0); }, 1},
        {"the count in a caption", [&] { project.note(60, 0); }, 1},
        {"same list again", [] {}, 0},
        {"one fewer issue", [&] { project.setBpm(120.0f); }, 1},
        {"a different issue in the same place", [&] { project.setBpm(20.0f); }, 1},
    };
    for (const Step& step : steps) {
        // Only the difference is checked, because the change itself may already have run the check
        // before the explicit one.
        const int32_t before = instrument.getIssuesHash();
        step.change();
        project.check();
        EXPECT_EQ(instrument.getIssuesHash() - before, step.grows) << step.what;
    }
}

// The 15-note box flags three of the six notes: the twin at tick 0 (overlapped and too close), the
// note at 40 (too close) and key 61 (out of range). That leaves 3 valid notes. A note with two
// flags still counts once against the valid count.
TEST(IssueCheck, ValidNotesAreTheNotesWithoutFlags) {
    CheckedProject project("Instrument_Preset_PaperStripMusicBox_15Note");
    project.note(60, 0);
    project.note(60, 0);   // overlapped, and 0 mm from the first: too close as well
    project.note(60, 40);  // too close
    project.note(61, 100); // out of range
    project.note(62, 100);
    project.note(64, 200);
    // The flag counts are expected right after reorder(), with no call to check().
    project.reorder();
    EXPECT_EQ(project.getValidNoteCount(), 3u);
    EXPECT_EQ(project.instrument().getIssueNoteCount(Flag::Overlapped), 1);
    EXPECT_EQ(project.instrument().getIssueNoteCount(Flag::Nearly), 2);
    EXPECT_EQ(project.instrument().getIssueNoteCount(Flag::OutOfRange), 1);
    // An rfind at position 0 that returns 0 checks that the display text begins with the
    // valid-count prefix.
    EXPECT_EQ(std::string(project.instrument().getDisplayInfo().data()).rfind("有效音符数量：3  长度：", 0), 0u);
}

// The too-fast and too-slow issues carry the same id, so ignoring the tempo once covers both
// directions.
TEST(IssueCheck, TempoIssuesShareOneIdForTheIgnoreList) {
    CheckedProject project("Instrument_PaperStripMusicBox");
    project.setBpm(300.0f);
    project.check();
    ASSERT_EQ(project.instrument().getIssues().size(), 1);
    const Orv::U8String fastId = project.instrument().getIssues()[0].id;
    project.setBpm(30.0f);
    project.check();
    ASSERT_EQ(project.instrument().getIssues().size(), 1);
    EXPECT_EQ(project.instrument().getIssues()[0].id, fastId);

    // Ignoring hides nothing from the check itself: the issue stays listed, the project remembers the id.
    EXPECT_FALSE(project.hasIgnoreIssues(fastId));
    // Ignoring only records the id in the project; the next check still lists the issue.
    project.addIgnoreIssue(fastId);
    project.check();
    EXPECT_EQ(project.instrument().getIssues().size(), 1);
    EXPECT_TRUE(project.hasIgnoreIssues(Orv::U8String("issue-bpm")));
    // Only the stored id matches; an empty id does not.
    EXPECT_FALSE(project.hasIgnoreIssues(Orv::U8String("")));
    project.removeIgnoreIssue(fastId);
    EXPECT_FALSE(project.hasIgnoreIssues(fastId));
}

} // namespace
