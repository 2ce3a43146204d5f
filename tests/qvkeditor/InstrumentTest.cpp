/*
 * Tests the instrument model: the text forms of Timbre and SoundRange, the defaults of each
 * instrument class and preset, issue checking over a tick-keyed map of notes, and the reflected
 * records. Those records let a project create an instrument by class name and round-trip it
 * through JSON. AddTrack and AddNote build project content and fail the test if an add is
 * rejected. Once an instrument is handed to a TestProject, its setters mark that project modified,
 * and its checks read the project's BPM, scale and tracks. Tests that read field records or
 * serialise call SReflectSystem::Init first.
 */
#include "qvkeditor/instrument/Instrument.h"
#include "orvcore/json/SJson.h"
#include "orvcore/json/SJsonValue.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvcore/reflect/SEnumClass.h"
#include "orvcore/reflect/SEnumItem.h"
#include "orvcore/reflect/SReflectSystem.h"
#include "qvkeditor/instrument/FixedInstrument.h"
#include "qvkeditor/instrument/FreeInstrument.h"
#include "qvkeditor/instrument/GeneralInstrument.h"
#include "qvkeditor/instrument/Instrument_PaperStripMusicBox.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_15Note.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_20Note.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_30Note.h"
#include "qvkeditor/instrument/SoundRange.h"
#include "qvkeditor/instrument/Timbre.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"
#include "qvkeditor/registration/EngineClasses.h"
#include "tests/qvkeditor/TestProject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace Qvk;

using QvkTesting::TestProject;

// The channel is set before the track is added, so the track joins channel channelId. A returned
// Project::AutoId counts as a failed add.
Track* AddTrack(Project& project, uint32_t channelId) {
    auto* const track = new Track();
    track->setChannelID(channelId);
    EXPECT_NE(project.addTrack(track), Project::AutoId);
    return track;
}

// Length defaults to 0. An index of 0xFFFFFFFF from addEvent counts as a failed add. The raw
// pointer is returned so tests can read the note's issue flags.
Track::NoteEvent* AddNote(Track* track, uint32_t key, int tick, uint32_t length = 0) {
    auto* const note = new Track::NoteEvent(key, tick, length);
    EXPECT_NE(track->addEvent(note), 0xFFFFFFFFu);
    return note;
}

TEST(InstrumentTest, TimbreTextFormAndEquality) {
    // The text form is name,presetIndex. Equality compares both fields and treats the name
    // case-sensitively, so Piano and piano differ.
    EXPECT_EQ(Timbre(Orv::U8String("GMBank"), 3).toString(), Orv::U8String("GMBank,3"));
    Timbre timbre;
    EXPECT_TRUE(timbre.fromString(Orv::U8String("Piano,12")));
    EXPECT_EQ(timbre, Timbre(Orv::U8String("Piano"), 12));
    EXPECT_NE(timbre, Timbre(Orv::U8String("Piano"), 13));
    EXPECT_NE(timbre, Timbre(Orv::U8String("piano"), 12));
    // A comma in the name does not survive the round trip.
    EXPECT_TRUE(timbre.fromString(Timbre(Orv::U8String("A,B"), 5).toString()));
    // Parsing "A,B,5" gives the name A and presetIndex 0 rather than 5.
    EXPECT_EQ(timbre.name, Orv::U8String("A"));
    EXPECT_EQ(timbre.presetIndex, 0);
}

TEST(InstrumentTest, SoundRangeTextForms) {
    // A default range lists all 128 keys, each printed bare with no :count suffix.
    const SoundRange all;
    std::string expected;
    for (int key = 0; key < 128; ++key) {
        expected += (key == 0 ? "" : ",") + std::to_string(key);
    }
    EXPECT_EQ(std::string(all.toString().data()), expected);
    SoundRange parsed;
    EXPECT_TRUE(parsed.fromString(all.toString()));
    EXPECT_EQ(parsed, all);

    struct Case {
        const char* text;
        const char* printed;
    };
    // Parsing traced case by case. A bare key prints bare and key:n keeps n. 200, -1 and 128 fall
    // outside 0..127 and are dropped, and 64:0 is removed. 70:99 prints as 70:16, and empty text
    // gives an empty range. Every case still reports success.
    const Case cases[] = {
        {"60,62:3,200,64:0", "60,62:3,64"},
        {"70:99", "70:16"},
        {"-1,128,5", "5"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SoundRange range;
        EXPECT_TRUE(range.fromString(Orv::U8String(c.text))) << c.text;
        EXPECT_EQ(std::string(range.toString().data()), c.printed) << c.text;
    }
}

TEST(InstrumentTest, SoundRangeFromKeyListsAndBytes) {
    // After construction only key 60 is set, to 1; every other key, including 0, reads 0.
    const SoundRange listed(Orv::SArray<SoundRange::IDV>{SoundRange::IDV(0x0100), SoundRange::IDV(0x013C)});
    for (int key = 0; key < 128; ++key) {
        EXPECT_EQ(listed.get(key), key == 60 ? 1 : 0) << key;
    }
    // The byte-array constructor keeps the values as given, including negatives, and leaves the
    // range without an owner.
    int8_t bytes[128] = {};
    bytes[10] = -3;
    bytes[11] = 2;
    const SoundRange copied(bytes);
    EXPECT_EQ(copied.get(10), -3);
    EXPECT_EQ(copied.get(11), 2);
    EXPECT_EQ(copied.getOwner(), nullptr);
}

TEST(InstrumentTest, RangeChangesMarkTheOwnersProjectModified) {
    TestProject project;
    auto* const instrument = new GeneralInstrument();
    project.setInstrument(instrument);
    project.clearModified();
    EXPECT_EQ(instrument->getRange().getOwner(), instrument);
    // Changing the range through its owner marks the project modified. The stored count, 2, is
    // what isVisibleNote returns for key 60.
    instrument->getRange().setValue(Orv::SArray<SoundRange::IDV>{SoundRange::IDV(60, 2)});
    EXPECT_TRUE(project.isModified());
    EXPECT_EQ(instrument->isVisibleNote(60), 2);
    EXPECT_EQ(instrument->isVisibleNote(61), 0);

    project.clearModified();
    instrument->setTranspose(-3);
    EXPECT_TRUE(project.isModified());
    EXPECT_EQ(instrument->getTranspose(), -3);
}

TEST(InstrumentTest, DefaultsAndCreationByClassName) {
    // A FreeInstrument that belongs to no project uses Sustain mode and allows channel assignment
    // on MIDI import. It has one initial track with colour id 7 and one initial channel, 0.
    const FreeInstrument plain;
    EXPECT_EQ(plain.getNoteTriggerMode(), ENoteTriggerMode::Sustain);
    EXPECT_TRUE(plain.isMidiImportAllowAssignChannels());
    EXPECT_EQ(plain.getProject(), nullptr);
    EXPECT_EQ(plain.getDrawingGenerator(), nullptr);
    ASSERT_EQ(plain.getInitTracks().size(), 1);
    EXPECT_EQ(plain.getInitTracks()[0].colorId, 7);
    ASSERT_EQ(plain.getInitChannels().size(), 1);
    EXPECT_EQ(plain.getInitChannels()[0].channelId, 0u);
    EXPECT_FALSE(plain.isPreset());
    EXPECT_TRUE(plain.getDisplayInfo().empty());

    struct Case {
        const char* className;
        bool preset;
    };
    const Case cases[] = {
        {"Instrument", false},
        {"FixedInstrument", false},
        {"FreeInstrument", false},
        {"GeneralInstrument", false},
        {"Instrument_PaperStripMusicBox", false},
        {"Instrument_Preset_PaperStripMusicBox_15Note", true},
        {"Instrument_Preset_PaperStripMusicBox_20Note", true},
        {"Instrument_Preset_PaperStripMusicBox_30Note", true},
    };
    for (const Case& c : cases) {
        Orv::SClass* const record = Orv::SClassFactory::GetClass(c.className);
        ASSERT_NE(record, nullptr) << c.className;
        // The Instrument record itself is accepted alongside its descendants.
        EXPECT_TRUE(record->isDescendantOf(Instrument::StaticClass()) || record == Instrument::StaticClass());
        Orv::SDynamicObject* const object = record->newInstance();
        auto* const instrument = dynamic_cast<Instrument*>(object);
        ASSERT_NE(instrument, nullptr) << c.className;
        EXPECT_EQ(instrument->isPreset(), c.preset) << c.className;
        object->destroy();
    }

    // The enum items have values 1 and 2; value 0 is not an item and yields null.
    const auto* const modes = dynamic_cast<Orv::SEnumClass*>(Orv::SClassFactory::GetClass("ENoteTriggerMode"));
    ASSERT_NE(modes, nullptr);
    ASSERT_NE(modes->getItemByValue(1), nullptr);
    EXPECT_STREQ(modes->getItemByValue(1)->getName(), "Pizzicato");
    EXPECT_STREQ(modes->getItemByValue(2)->getName(), "Sustain");
    EXPECT_EQ(modes->getItemByValue(0), nullptr);
}

TEST(InstrumentTest, PaperStripPresets) {
    // The custom box has a 2 mm ratchet, 7 mm trigger spacing, 8 mm per quarter note, a 70 to 225
    // BPM range, no transpose, and every key visible with count 1.
    const Instrument_PaperStripMusicBox custom;
    EXPECT_FLOAT_EQ(custom.getRatchetSpacing(), 2.0f);
    EXPECT_FLOAT_EQ(custom.effective_trigger_spacing, 7.0f);
    EXPECT_FLOAT_EQ(custom.getQuarterNoteUnitLength(), 8.0f);
    EXPECT_FLOAT_EQ(custom.getMaxBPM(), 225.0f);
    EXPECT_FLOAT_EQ(custom.getMinBPM(), 70.0f);
    EXPECT_EQ(custom.getNoteTriggerMode(), ENoteTriggerMode::Pizzicato);
    EXPECT_FALSE(custom.isMidiImportAllowAssignChannels());
    EXPECT_EQ(custom.getTranspose(), 0);
    for (int key = 0; key < 128; ++key) {
        EXPECT_EQ(custom.isVisibleNote(static_cast<signed char>(key)), 1);
    }

    // The 30-note preset transposes by 5 and shows exactly 30 keys, with gaps such as 61, 63 and
    // 85. Its range is owned by the preset object.
    const Instrument_Preset_PaperStripMusicBox_30Note thirty;
    EXPECT_EQ(thirty.getTranspose(), 5);
    int keys = 0;
    for (int key = 0; key < 128; ++key) {
        keys += thirty.isVisibleNote(static_cast<signed char>(key));
    }
    EXPECT_EQ(keys, 30);
    EXPECT_EQ(thirty.isVisibleNote(61), 0);
    EXPECT_EQ(thirty.isVisibleNote(63), 0);
    EXPECT_EQ(thirty.isVisibleNote(85), 0);
    EXPECT_EQ(thirty.isVisibleNote(48), 1);
    EXPECT_EQ(thirty.getRange().getOwner(), &thirty);

    const Instrument_Preset_PaperStripMusicBox_20Note twenty;
    // The 20-note preset differs from the custom box in trigger spacing, unit length and ratchet
    // spacing; the 15-note preset transposes by 8.
    EXPECT_FLOAT_EQ(twenty.getQuarterNoteUnitLength(), 7.5f);
    EXPECT_FLOAT_EQ(twenty.effective_trigger_spacing, 6.3f);
    EXPECT_FLOAT_EQ(twenty.getRatchetSpacing(), 3.0f);
    const Instrument_Preset_PaperStripMusicBox_15Note fifteen;
    EXPECT_EQ(fifteen.getTranspose(), 8);
}

TEST(InstrumentTest, BaseCheckFlagsOverlapsPerChannelAndLayerAndOutOfRangeNotes) {
    TestProject project;
    // Keys 48 to 72 get count 2, so keys 60 and 64 are in range and key 100 is not.
    int8_t range[128] = {};
    for (int key = 48; key <= 72; ++key) {
        range[key] = 2;
    }
    auto* const instrument = new GeneralInstrument();
    project.setInstrument(instrument);
    instrument->getRange().setValue(range);
    // Tracks first and second share channel 0, and track other is alone on channel 1.
    project.addChannel(new Channel(), 0);
    project.addChannel(new Channel(), 1);
    Track* const first = AddTrack(project, 0);
    Track* const second = AddTrack(project, 0);
    Track* const other = AddTrack(project, 1);

    // Outcome traced: a, b and c share channel 0, key 60 and tick 0. b and c are flagged as
    // overlapped while a keeps no issue. d is on channel 1 and stays clean.
    Track::NoteEvent* const a = AddNote(first, 60, 0, 10);
    Track::NoteEvent* const b = AddNote(second, 60, 0, 10);
    Track::NoteEvent* const c = AddNote(second, 60, 0, 10);
    Track::NoteEvent* const d = AddNote(other, 60, 0, 10);
    Track::NoteEvent* const high = AddNote(other, 100, 0, 10);
    Track::NoteEvent* const layered = AddNote(first, 64, 50, 10);
    Track::NoteEvent* const layeredTwin = AddNote(second, 64, 50, 10);
    // layered and layeredTwin share key, tick and channel but carry different duplicate IDs, and
    // neither is flagged.
    layered->setDuplicateID(0);
    layeredTwin->setDuplicateID(1);

    Instrument::NoteMap notes;
    // The map must hold several notes at one tick, because b and c, both at tick 0, are checked
    // and flagged.
    for (Track::NoteEvent* note : {a, b, c, d, high, layered, layeredTwin}) {
        notes.emplace(note->getTick(), note);
    }
    // The hash rises by exactly 1 when a check changes the issue list, and stays put when a later
    // check yields the same list.
    const int32_t hashBefore = instrument->getIssuesHash();
    instrument->checkIssues(&notes);

    EXPECT_FALSE(a->hasIssue());
    EXPECT_TRUE(b->isOverlapped());
    EXPECT_TRUE(c->isOverlapped());
    EXPECT_FALSE(d->hasIssue());
    EXPECT_EQ(high->getIssueFlags(), Track::NoteEvent::OutOfRange);
    EXPECT_FALSE(layered->hasIssue());
    EXPECT_FALSE(layeredTwin->hasIssue());
    EXPECT_EQ(instrument->getIssueNoteCount(Track::NoteEvent::Overlapped), 2);
    EXPECT_EQ(instrument->getIssueNoteCount(Track::NoteEvent::Nearly), 0);
    // Two issues, in order: out-of-range first, with noteFlag 4, then overlaps. The captions carry
    // the counts 1 and 2.
    ASSERT_EQ(instrument->getIssues().size(), 2);
    EXPECT_EQ(instrument->getIssues()[0].caption, Orv::U8String("1个域外音符"));
    EXPECT_EQ(instrument->getIssues()[0].noteFlag, 4);
    EXPECT_EQ(instrument->getIssues()[1].caption, Orv::U8String("2个重叠音符"));
    EXPECT_EQ(instrument->getIssuesHash(), hashBefore + 1);

    // The same result again leaves the hash alone.
    instrument->checkIssues(&notes);
    EXPECT_EQ(instrument->getIssuesHash(), hashBefore + 1);
}

TEST(InstrumentTest, PaperStripFlagsNotesTooCloseOnTheStrip) {
    struct Case {
        std::vector<int> ticks;
        std::vector<bool> nearly;
    };
    // getTickLength shows 96 ticks span 8 mm on the default box. So 80 ticks are 80 × 8 / 96 =
    // 6.67 mm, under the 7 mm trigger spacing, and 84 ticks are exactly 7.0 mm, which is accepted.
    const Case cases[] = {
        {{0, 80}, {false, true}},           // 6.67 mm apart
        {{0, 84}, {false, false}},          // 7.0 mm
        {{0, 40, 80}, {false, true, true}}, // 80 is measured from 0
        {{0, 40, 84}, {false, true, false}},
    };
    for (const Case& c : cases) {
        TestProject project;
        auto* const instrument = new Instrument_PaperStripMusicBox();
        project.setInstrument(instrument);
        Track* const track = AddTrack(project, 0);
        std::vector<Track::NoteEvent*> notes;
        Instrument::NoteMap map;
        // All notes use key 60 on one track, and each is keyed by its own tick in the map.
        for (const int tick : c.ticks) {
            notes.push_back(AddNote(track, 60, tick));
            map.emplace(static_cast<uint32_t>(tick), notes.back());
        }
        instrument->checkIssues(&map);
        for (size_t i = 0; i < notes.size(); ++i) {
            EXPECT_EQ(notes[i]->isNearly(), c.nearly[i]) << "note at " << c.ticks[i];
        }
    }
}

TEST(InstrumentTest, PaperStripTempoLimits) {
    struct Case {
        float bpm;
        int scale;
        const char* caption;
        const char* descriptionStart;
    };
    // The effective tempo is bpm scaled by scale/100000. 120 lies within 70 to 225 and raises
    // nothing, 240 exceeds 225, and 100 at scale 50000 gives 50, below 70. Only the start of each
    // description is compared.
    const Case cases[] = {
        {120.0f, 100000, nullptr, nullptr},
        {240.0f, 100000, "BPM过高",
         "对于当前乐器 [手摇纸带音乐盒]，BPM值：240 过高，超过了大多数人的手速极限！( > 225 ) "},
        {100.0f, 50000, "BPM过低", "对于当前乐器 [手摇纸带音乐盒]，BPM值：100 * 0.5 倍（50）过低，速度过慢！( < 70 ) "},
    };
    for (const Case& c : cases) {
        TestProject project;
        auto* const instrument = new Instrument_PaperStripMusicBox();
        project.setInstrument(instrument);
        project.setBpm(c.bpm);
        project.setScale(c.scale);
        // A null note map is accepted here.
        instrument->checkIssues(nullptr);
        if (c.caption == nullptr) {
            EXPECT_TRUE(instrument->getIssues().empty()) << c.bpm;
            continue;
        }
        ASSERT_EQ(instrument->getIssues().size(), 1) << c.bpm;
        const Instrument::Issue& issue = instrument->getIssues()[0];
        EXPECT_EQ(issue.caption, Orv::U8String(c.caption));
        EXPECT_EQ(issue.id, Orv::U8String("issue-bpm"));
        EXPECT_EQ(issue.ignorable, 1);
        EXPECT_EQ(std::string(issue.description.data()).rfind(c.descriptionStart, 0), 0u) << issue.description.data();
    }
}

TEST(InstrumentTest, PaperStripDisplayInfoAndTickLength) {
    TestProject project;
    auto* const instrument = new Instrument_PaperStripMusicBox();
    project.setInstrument(instrument);
    // With second argument 0, 96 ticks give the box's 8 mm unit length; with second argument 10,
    // the result is 10.
    EXPECT_FLOAT_EQ(instrument->getTickLength(96, 0.0f), 8.0f);
    EXPECT_FLOAT_EQ(instrument->getTickLength(96, 10.0f), 10.0f);
    EXPECT_EQ(instrument->getDisplayInfo(), Orv::U8String("有效音符数量：0  长度：0.00cm"));

    Track* const track = AddTrack(project, 0);
    // Twelve notes are added at ticks 960 down to 80, in reverse order, then reordered. Before any
    // notes, the info reports 0 notes and 0.00 cm.
    for (int i = 0; i < 12; ++i) {
        AddNote(track, static_cast<uint32_t>(50 + i), 960 - 80 * i);
    }
    project.reorder();
    project.setScale(150000);
    // All 12 notes count. 8.00 cm is 80 mm, which equals 960 ticks at 8 mm per 96 ticks.
    EXPECT_EQ(instrument->getDisplayInfo(), Orv::U8String("有效音符数量：12  长度：8.00cm"));
}

TEST(InstrumentTest, CopiesKeepTheirOwnRangeAndNoGenerator) {
    GeneralInstrument original;
    original.setTranspose(4);
    // The copy keeps the transpose, but its range is owned by the copy itself and no generator is
    // carried over.
    const GeneralInstrument copy(original);
    EXPECT_EQ(copy.getTranspose(), 4);
    EXPECT_EQ(copy.getRange().getOwner(), &copy);
    EXPECT_EQ(copy.getDrawingGenerator(), nullptr);
}

// The JSON text of an instrument's fields, as the project file stores it.
std::string JsonOf(Instrument& instrument) {
    // The tree from serialize is freed with destroyTree, so the text is copied into a std::string
    // before that call.
    Orv::SJson* const tree = instrument.serialize(false);
    const std::string text = tree->stringify(false, false, 0).data();
    tree->destroyTree();
    return text;
}

// Parses the text afresh on each call. It returns the key's string, or <missing> when the key is
// absent or not a plain value.
std::string JsonValue(const std::string& json, const char* key) {
    Orv::SJson* const tree = Orv::SJson::CreateFromString(Orv::U8String(json.c_str()), nullptr);
    const auto* const value = dynamic_cast<const Orv::SJsonValue*>(tree->getKey(key));
    const std::string text = value != nullptr ? value->getString().data() : "<missing>";
    tree->destroyTree();
    return text;
}

TEST(InstrumentTest, EveryClassIsMadeByNameConfiguredHeldByAProjectAndReadBackFromJson) {
    Orv::SReflectSystem::Init(false); // the program does this at start-up: fields are registered here
    struct Case {
        const char* className;
        bool fixed;
        bool paperStrip;
        ENoteTriggerMode mode; // the class's own trigger mode
    };
    const Case cases[] = {
        {"Instrument", false, false, ENoteTriggerMode::Sustain},
        {"FreeInstrument", false, false, ENoteTriggerMode::Sustain},
        {"FixedInstrument", true, false, ENoteTriggerMode::Sustain},
        {"GeneralInstrument", true, false, ENoteTriggerMode::Sustain},
        {"Instrument_PaperStripMusicBox", true, true, ENoteTriggerMode::Pizzicato},
        {"Instrument_Preset_PaperStripMusicBox_15Note", true, true, ENoteTriggerMode::Pizzicato},
        {"Instrument_Preset_PaperStripMusicBox_20Note", true, true, ENoteTriggerMode::Pizzicato},
        {"Instrument_Preset_PaperStripMusicBox_30Note", true, true, ENoteTriggerMode::Pizzicato},
    };
    // Each class must also be in the engine's class list, and that entry must resolve to the same
    // record as the factory lookup.
    const auto engineList = EngineClasses::List();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        Orv::SClass* const record = Orv::SClassFactory::GetClass(c.className);
        ASSERT_NE(record, nullptr);
        const auto listed = std::find_if(engineList.begin(), engineList.end(),
                                         [&](const auto& entry) { return std::string(entry.name) == c.className; });
        ASSERT_NE(listed, engineList.end()) << "not in the engine's class list";
        EXPECT_EQ(listed->record(), record);

        // Held by a project, which made it from the class record.
        TestProject project;
        project.setInstrumentClass(record);
        Instrument* const instrument = project.getInstrument();
        ASSERT_NE(instrument, nullptr);
        EXPECT_EQ(instrument->getClass(), record);
        EXPECT_EQ(instrument->getProject(), &project);
        EXPECT_EQ(instrument->getNoteTriggerMode(), c.mode);

        // Configured through the public setters, each of which marks the project modified.
        const ENoteTriggerMode otherMode =
            c.mode == ENoteTriggerMode::Sustain ? ENoteTriggerMode::Pizzicato : ENoteTriggerMode::Sustain;
        project.clearModified();
        instrument->setDefaultTimbre(Timbre(Orv::U8String("Bank 7"), 42));
        EXPECT_TRUE(project.isModified());
        project.clearModified();
        instrument->setNoteTriggerMode(otherMode);
        EXPECT_TRUE(project.isModified());
        auto* const fixed = dynamic_cast<FixedInstrument*>(instrument);
        ASSERT_EQ(fixed != nullptr, c.fixed);
        if (fixed != nullptr) {
            fixed->setTranspose(-7);
            // Key 127 with count 16 checks that the top key and the highest count survive the
            // round trip.
            fixed->getRange().setValue(
                Orv::SArray<SoundRange::IDV>{SoundRange::IDV(60, 1), SoundRange::IDV(62, 3), SoundRange::IDV(127, 16)});
        }
        auto* const box = dynamic_cast<Instrument_PaperStripMusicBox*>(instrument);
        ASSERT_EQ(box != nullptr, c.paperStrip);
        if (box != nullptr) {
            // Each value differs from every box default, so a read that left defaults in place
            // could not pass.
            box->ratchet_spacing = 2.5f;
            box->effective_trigger_spacing = 6.25f;
            box->quarter_note_unit_length = 9.5f;
            box->max_bpm = 180.0f;
            box->min_bpm = 55.0f;
        }

        const std::string json = JsonOf(*instrument);
        // The plain classes have value-class records, written without a "class" key; the paper-strip
        // classes name theirs.
        EXPECT_EQ(JsonValue(json, "class"), c.paperStrip ? c.className : "<missing>") << json;
        EXPECT_EQ(JsonValue(json, "default_timbre"), "Bank 7,42") << json;
        EXPECT_EQ(JsonValue(json, "note_trigger_mode"),
                  otherMode == ENoteTriggerMode::Sustain ? "Sustain" : "Pizzicato")
            << json;
        if (fixed != nullptr) {
            EXPECT_EQ(JsonValue(json, "range"), "60,62:3,127:16") << json;
        }

        // A fresh object of the class reads it back.
        Orv::SDynamicObject* const object = record->newInstance();
        auto* const copy = dynamic_cast<Instrument*>(object);
        ASSERT_NE(copy, nullptr);
        Orv::SJson* const tree = Orv::SJson::CreateFromString(Orv::U8String(json.c_str()), nullptr);
        copy->unserialize(tree);
        tree->destroyTree();

        EXPECT_EQ(copy->getDefaultTimbre(), Timbre(Orv::U8String("Bank 7"), 42));
        EXPECT_EQ(copy->getNoteTriggerMode(), otherMode);
        if (const auto* fixedCopy = dynamic_cast<const FixedInstrument*>(copy)) {
            EXPECT_EQ(fixedCopy->getTranspose(), -7);
            EXPECT_EQ(fixedCopy->getRange(), fixed->getRange());
            // The range that is read back is owned by the copy, not by the source instrument.
            EXPECT_EQ(fixedCopy->getRange().getOwner(), fixedCopy);
        }
        if (const auto* boxCopy = dynamic_cast<const Instrument_PaperStripMusicBox*>(copy)) {
            EXPECT_EQ(boxCopy->getRatchetSpacing(), 2.5f);
            EXPECT_EQ(boxCopy->effective_trigger_spacing, 6.25f);
            EXPECT_EQ(boxCopy->getQuarterNoteUnitLength(), 9.5f);
            EXPECT_EQ(boxCopy->getMaxBPM(), 180.0f);
            EXPECT_EQ(boxCopy->getMinBPM(), 55.0f);
        }
        // Serialising the copy must give identical text, so no field is lost or reordered.
        EXPECT_EQ(JsonOf(*copy), json);
        object->destroy();
    }
}

TEST(InstrumentTest, UnitLengthIsAlsoReadUnderItsOldMisspeltKey) {
    Orv::SReflectSystem::Init(false);
    // The key quarter_note_unit_lenght is accepted on read as the value of the unit-length field.
    Instrument_PaperStripMusicBox box;
    Orv::SJson* const tree = Orv::SJson::CreateFromString(
        Orv::U8String(R"({"quarter_note_unit_lenght": 5.5, "max_bpm": 300, "range": "60,61"})"), nullptr);
    box.unserialize(tree);
    tree->destroyTree();
    EXPECT_EQ(box.getQuarterNoteUnitLength(), 5.5f);
    EXPECT_EQ(box.getMaxBPM(), 300.0f);
    EXPECT_EQ(std::string(box.getRange().toString().data()), "60,61");
    // Fields the text does not name keep their values.
    EXPECT_EQ(box.getRatchetSpacing(), 2.0f);
    EXPECT_EQ(box.getNoteTriggerMode(), ENoteTriggerMode::Pizzicato);
}

TEST(InstrumentTest, RecordsCarryTheirMetadataAndFieldsInOrder) {
    Orv::SReflectSystem::Init(false);
    struct Field {
        const char* name;
        const char* displayName;
        const char* suffix; // null: none
    };
    struct Case {
        const char* className;
        // group, display-name, sort-id, icon, switch_flag; null: the key is absent
        const char* metadata[5];
        std::vector<Field> fields; // the class's own fields
    };
    const Case cases[] = {
        {"Instrument",
         {nullptr, nullptr, nullptr, nullptr, nullptr},
         {{"default_timbre", "默认音色", nullptr}, {"note_trigger_mode", "音符触发模式", nullptr}}},
        {"FixedInstrument",
         {nullptr, nullptr, nullptr, nullptr, nullptr},
         {{"transpose", "移调", nullptr}, {"range", "音域", nullptr}}},
        {"FreeInstrument", {nullptr, nullptr, nullptr, nullptr, nullptr}, {}},
        {"GeneralInstrument", {"custom", "通用MIDI工程", nullptr, nullptr, nullptr}, {}},
        {"Instrument_PaperStripMusicBox",
         {"custom", "自定义纸带音乐盒", nullptr, "icon_paper_music_box.svg", nullptr},
         {{"ratchet_spacing", "拨轮间距", "mm"},
          {"effective_trigger_spacing", "有效触发间距", "mm"},
          {"quarter_note_unit_length", "四分音符单位长度", "mm"},
          {"max_bpm", "最大BPM", nullptr},
          {"min_bpm", "最小BPM", nullptr}}},
        {"Instrument_Preset_PaperStripMusicBox_15Note",
         {"preset", "15音纸带音乐盒", "2", "icon_paper_music_box_15.svg", "PaperStripMusicBox"},
         {}},
        {"Instrument_Preset_PaperStripMusicBox_20Note",
         {"preset", "20音纸带音乐盒", "1", "icon_paper_music_box_20.svg", "PaperStripMusicBox"},
         {}},
        {"Instrument_Preset_PaperStripMusicBox_30Note",
         {"preset", "30音纸带音乐盒", "0", "icon_paper_music_box_30.svg", "PaperStripMusicBox"},
         {}},
    };
    // The keys are in the same order as Case::metadata.
    const char* const keys[] = {"group", "display-name", "sort-id", "icon", "switch_flag"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        const Orv::SClass* const record = Orv::SClassFactory::GetClass(c.className);
        ASSERT_NE(record, nullptr);
        for (int i = 0; i < 5; ++i) {
            const char* const value = record->getMetadata(keys[i]);
            EXPECT_EQ(std::string(value != nullptr ? value : "<none>"),
                      std::string(c.metadata[i] != nullptr ? c.metadata[i] : "<none>"))
                << keys[i];
        }
        // getDeclaredFields holds only the class's own fields, in declaration order, and each
        // field's getIndex matches its position.
        const Orv::SArray<Orv::SField*>& fields = record->getDeclaredFields();
        ASSERT_EQ(static_cast<size_t>(fields.size()), c.fields.size());
        for (size_t i = 0; i < c.fields.size(); ++i) {
            const Orv::SField* const field = fields[static_cast<unsigned>(i)];
            EXPECT_STREQ(field->getName(), c.fields[i].name);
            EXPECT_EQ(field->getIndex(), i) << c.fields[i].name;
            EXPECT_STREQ(field->getMetadata("display-name"), c.fields[i].displayName);
            if (c.fields[i].suffix == nullptr) {
                EXPECT_EQ(field->getMetadata("suffix"), nullptr) << c.fields[i].name;
            } else {
                EXPECT_STREQ(field->getMetadata("suffix"), c.fields[i].suffix);
            }
        }
    }
    const Orv::SField* const unitLength =
        Instrument_PaperStripMusicBox::StaticClass()->getField("quarter_note_unit_length");
    ASSERT_NE(unitLength, nullptr);
    // The unit-length field carries exactly one alias, the spelling used by the JSON read test
    // above.
    ASSERT_EQ(unitLength->getAliasNameCount(), 1);
    EXPECT_STREQ(unitLength->getAliasName(0), "quarter_note_unit_lenght");
}

TEST(InstrumentTest, EachBoxStartsWithItsKeysAndParameters) {
    struct Case {
        const char* className;
        int transpose;
        float triggerSpacing;
        float unitLength;
        float ratchetSpacing;
        const char* keys;
        bool preset;
    };
    std::string all;
    for (int key = 0; key < 128; ++key) {
        all += (key == 0 ? "" : ",") + std::to_string(key);
    }
    // Presets differ in transpose, trigger spacing, unit length, ratchet spacing and keys, while
    // all share the 70 to 225 BPM range and Pizzicato mode.
    const Case cases[] = {
        {"Instrument_PaperStripMusicBox", 0, 7.0f, 8.0f, 2.0f, all.c_str(), false},
        {"Instrument_Preset_PaperStripMusicBox_15Note", 8, 7.0f, 8.0f, 2.0f,
         "60,62,64,65,67,69,71,72,74,76,77,79,81,83,84", true},
        {"Instrument_Preset_PaperStripMusicBox_20Note", 0, 6.3f, 7.5f, 3.0f,
         "60,62,64,65,67,69,71,72,74,76,77,79,81,83,84,86,88,89,91,93", true},
        {"Instrument_Preset_PaperStripMusicBox_30Note", 5, 7.0f, 8.0f, 2.0f,
         "48,50,55,57,59,60,62,64,65,66,67,68,69,70,71,72,73,74,75,76,77,78,79,80,81,82,83,84,86,88", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        Orv::SDynamicObject* const object = Orv::SClassFactory::GetClass(c.className)->newInstance();
        const auto* const box = dynamic_cast<const Instrument_PaperStripMusicBox*>(object);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->getTranspose(), c.transpose);
        EXPECT_EQ(box->effective_trigger_spacing, c.triggerSpacing);
        EXPECT_EQ(box->getQuarterNoteUnitLength(), c.unitLength);
        EXPECT_EQ(box->getRatchetSpacing(), c.ratchetSpacing);
        EXPECT_EQ(box->getMaxBPM(), 225.0f);
        EXPECT_EQ(box->getMinBPM(), 70.0f);
        EXPECT_EQ(std::string(box->getRange().toString().data()), c.keys);
        EXPECT_EQ(box->getRange().getOwner(), box);
        EXPECT_EQ(box->isPreset(), c.preset);
        EXPECT_EQ(box->getNoteTriggerMode(), ENoteTriggerMode::Pizzicato);
        EXPECT_FALSE(box->isMidiImportAllowAssignChannels());
        // Every record, preset or not, reports the size of Instrument_PaperStripMusicBox.
        EXPECT_EQ(box->getClass()->getSize(), sizeof(Instrument_PaperStripMusicBox));
        object->destroy();
    }
}

} // namespace
