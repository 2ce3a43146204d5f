/*
 * Tests MidiImporter against Standard MIDI Files made by abc2midi, by csvmidi from text, or from
 * raw bytes. They check tracks, notes, tempo markers, channels, transposition, undo and error
 * handling. The fixture holds an editor, the project it is working on and a temporary directory.
 * open() swaps in a project built around a chosen instrument, and import() points an importer at a
 * path and runs it. notesOf, trackNames and markerBpms read the result back as plain values that
 * gtest can compare and print.
 */
#include "qvkeditor/midi/MidiImporter.h"

#include "MidiIoTestSupport.h"
#include "qvkeditor/editor/CommandHistory.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/instrument/FixedInstrument.h"
#include "qvkeditor/instrument/Instrument.h"
#include "qvkeditor/instrument/SoundRange.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"
#include "qvkeditor/synth/Synthesizer.h"
#include "tests/support/SmfBytes.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace MidiIoTesting;
using Qvk::Channel;
using Qvk::MidiImporter;
using Qvk::Project;
using Qvk::Track;

using Bytes = std::vector<uint8_t>;

// Copies the text out through data() into a std::string, so names can be compared with string
// literals in EXPECT_EQ.
std::string Text(const Orv::U8String& text) {
    return text.data();
}

using TestSupport::CapturedLog;

using TestSupport::Smf;

// A fixed instrument with a chosen range and transposition (and the base's one channel and track).
class TestFixedInstrument : public Qvk::FixedInstrument {
public:
    // Marks each key from lowest to highest, both included, with 1 in a 128-entry table and leaves
    // the rest 0; (60, 64, 12) marks five keys. lowest and highest index that table directly, so
    // they must lie in 0-127.
    TestFixedInstrument(int lowest, int highest, short transpose) {
        int8_t keys[128] = {};
        for (int key = lowest; key <= highest; ++key) {
            keys[key] = 1;
        }
        Range(Qvk::SoundRange(keys));
        Transpose(transpose);
    }
};

// A plain copy of an imported note. The defaulted == compares all four fields, so whole note lists
// can be checked with one EXPECT_EQ.
struct Note {
    uint32_t tick;
    uint32_t length;
    int key;
    int velocity; // 0-127
    bool operator==(const Note&) const = default;
};

// gtest finds this overload by argument-dependent lookup, so failure messages show notes as {tick,
// length, key, velocity} instead of raw bytes.
void PrintTo(const Note& note, std::ostream* out) {
    *out << "{" << note.tick << ", " << note.length << ", " << note.key << ", " << note.velocity << "}";
}

class MidiImportTest : public ::testing::Test {
protected:
    // Every test starts on a project made without an instrument. Tests that need channels and
    // tracks call open(), which asks for a new project again.
    void SetUp() override { project = editor.newProject(nullptr); }

    // The ASSERT only leaves this helper, as in any void gtest helper, so a failed open lets the
    // calling test run on with a null project.
    void open(Qvk::Instrument* instrument) {
        project = editor.newProject(instrument);
        ASSERT_NE(project, nullptr);
    }

    // The ofstream is a temporary, so it is flushed and closed at the end of the statement, and
    // the file is complete before the path is returned.
    std::string writeBytes(const std::string& name, const Bytes& bytes) {
        const std::string path = m_dir.file(name);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // A file written by csvmidi from midicsv's text form; "" (and a failure) when the tool is missing.
    std::string fromCsv(const std::string& name, const std::string& csv) {
        // The .csv and .mid names come only from name, so a test that reuses a name overwrites the
        // earlier files. The .mid path is returned even when csvmidi fails; that failure is
        // recorded by the EXPECT.
        const std::string csvmidi = FindTool("csvmidi");
        if (csvmidi.empty()) {
            ADD_FAILURE() << "csvmidi (Debian package midicsv) is not installed";
            return "";
        }
        WriteText(m_dir.file(name + ".csv"), csv);
        EXPECT_EQ(RunTool({csvmidi, m_dir.file(name + ".csv"), m_dir.file(name + ".mid")}), 0) << csv;
        return m_dir.file(name + ".mid");
    }

    // Options such as overwrite, assignChannels or transposeMode must be set on the importer
    // before this call, because execute reads them while it runs.
    Orv::SException import(MidiImporter& importer, const std::string& path) {
        importer.filePath = Orv::U8String(path.c_str());
        return importer.execute();
    }
    // Runs an importer left with the settings it was constructed with, for tests that only care
    // about the default behaviour.
    Orv::SException import(const std::string& path) {
        MidiImporter importer(&editor);
        return import(importer, path);
    }

    // Keeps only NoteEvent entries, in the order getEvents gives them. The velocity is scaled by
    // 127 and 0.5 is added before truncation, so a stored velocity of 64/127 reads back as 64.
    static std::vector<Note> notesOf(const Track* track) {
        std::vector<Note> notes;
        for (Track::Event* event : track->getEvents()) {
            if (const auto* note = dynamic_cast<const Track::NoteEvent*>(event)) {
                notes.push_back({note->getTick(), note->getLength(), note->getKey().number(),
                                 static_cast<int>(note->getVelocity() * 127.0f + 0.5f)});
            }
        }
        return notes;
    }
    std::vector<std::string> trackNames() const {
        std::vector<std::string> names;
        for (const Track* track : project->getTracks()) {
            names.push_back(Text(track->getName()));
        }
        return names;
    }
    // Comment markers are skipped; only tempo and time-signature markers give a BPM, in the order
    // getTimeMakers returns them.
    std::vector<float> markerBpms() const {
        std::vector<float> bpms;
        for (Project::TimeMarker* marker : project->getTimeMakers()) {
            if (const auto* tempo = dynamic_cast<const Project::BPMAndTimeSignatureMarker*>(marker)) {
                bpms.push_back(tempo->getBpm());
            }
        }
        return bpms;
    }

    // Declared before project, which SetUp and open set to the project the editor most recently
    // created.
    Qvk::Editor editor;
    Project* project = nullptr;
    TempDir m_dir;
};

// Converts a one-bar ABC scale with abc2midi. The test skips, instead of failing, when the tool is
// absent.
TEST_F(MidiImportTest, ScaleFromAbc2midiBecomesOneTrackOfNotes) {
    const std::string abc2midi = FindTool("abc2midi");
    if (abc2midi.empty()) {
        GTEST_SKIP() << "abc2midi (Debian package abcmidi) is not installed";
    }
    // Q:1/4=100 gives the 100 BPM checked below. C D E F are quarter notes and G and c are half
    // notes, which gives keys 60 to 72.
    WriteText(m_dir.file("scale.abc"), "X:1\nT:Scale\nM:4/4\nL:1/4\nQ:1/4=100\nK:C\nCDEF|G2c2|\n");
    ASSERT_EQ(RunTool({abc2midi, m_dir.file("scale.abc"), "-o", m_dir.file("scale.mid")}), 0);

    // The file's single note track becomes the project's only track. Its name is the track number
    // followed by the file stem.
    ASSERT_EQ(import(m_dir.file("scale.mid")).code(), 0);
    EXPECT_FLOAT_EQ(project->getBpm(), 100.0f);
    ASSERT_EQ(project->getTracksCount(), 1u);
    const Track* track = project->getTracks()[0];
    EXPECT_EQ(Text(track->getName()), "1 scale");
    // Colour 7 is the one the channel table in ProgramsShareChannelsAndReuseExistingOnes gives
    // channel 0.
    EXPECT_EQ(track->getColorId(), 7);
    // abc2midi writes 480 ticks per quarter, notes one tick late; the project has 96.
    std::vector<int> keys;
    for (const Note& note : notesOf(track)) {
        keys.push_back(note.key);
    }
    EXPECT_EQ(keys, (std::vector<int>{60, 62, 64, 65, 67, 72}));
    // G follows four quarter notes: 4 × 96 = 384, and a half note is 192. The one-tick lateness
    // from abc2midi does not show after the conversion to 96 ticks per quarter.
    EXPECT_EQ(notesOf(track)[4].tick, 384u);
    EXPECT_EQ(notesOf(track)[4].length, 192u);
    // The imported track becomes the editor's edit track.
    EXPECT_EQ(editor.getEditTrack(), track);
}

// At 480 file ticks per quarter and 96 project ticks per quarter, file ticks are divided by 5: 960
// → 192, 1200 → 240, 1920 → 384. So the second 60 lasts 384 − 240 = 144 ticks.
TEST_F(MidiImportTest, TicksLengthsAndOpenNotes) {
    const std::string path = fromCsv("notes", "0, 0, Header, 1, 2, 480\n"
                                              "1, 0, Start_track\n1, 0, End_track\n"
                                              "2, 0, Start_track\n"
                                              "2, 0, Note_off_c, 0, 50, 0\n"     // stray
                                              "2, 960, Note_on_c, 0, 60, 127\n"  // tick 192
                                              "2, 1200, Note_on_c, 0, 60, 64\n"  // replaces the open 60
                                              "2, 1440, Note_on_c, 9, 62, 100\n" // drums join the track
                                              "2, 1680, Note_on_c, 9, 62, 0\n"   // velocity 0 ends it
                                              "2, 1920, Note_off_c, 0, 60, 0\n"
                                              "2, 2400, Note_on_c, 3, 64, 1\n" // never ended
                                              "2, 2880, Control_c, 0, 7, 100\n"
                                              "2, 2880, Pitch_bend_c, 0, 100\n"
                                              "2, 2880, End_track\n"
                                              "0, 0, End_of_file\n");
    // Track 1 of the file has no events and gives no project track. The notes on channels 0, 9 and
    // 3 all land in the single track made from track 2.
    ASSERT_EQ(import(path).code(), 0);
    ASSERT_EQ(project->getTracksCount(), 1u);
    // Two notes get 10 ticks in these expectations: the 60 cut off by a second note-on for the
    // same key, and the 64 that is never ended. The stray note-off, the controller and the pitch
    // bend add no notes.
    EXPECT_EQ(notesOf(project->getTracks()[0]),
              (std::vector<Note>{{192, 10, 60, 127}, {240, 144, 60, 64}, {288, 48, 62, 100}, {480, 10, 64, 1}}));
}

TEST_F(MidiImportTest, FirstTempoSetsTheBpmAndLaterOnesBecomeMarkers) {
    const std::string csv = "0, 0, Header, 1, 2, 96\n"
                            "1, 0, Start_track\n"
                            "1, 0, Tempo, 500000\n"   // 120
                            "1, 96, Tempo, 497512\n"  // 120.6: same whole BPM
                            "1, 192, Tempo, 495867\n" // 121
                            "1, 288, Tempo, 600000\n" // 100
                            "1, 384, Tempo, 500000\n" // 120
                            "1, 384, End_track\n"
                            "2, 0, Start_track\n2, 0, Note_on_c, 0, 60, 100\n2, 10, Note_off_c, 0, 60, 0\n"
                            "2, 10, End_track\n0, 0, End_of_file\n";
    const std::string path = fromCsv("tempo", csv);

    // Setting 90 first shows that the import overwrites the BPM instead of leaving the old one in
    // place.
    project->setBpm(90.0f);
    ASSERT_EQ(import(path).code(), 0);
    EXPECT_FLOAT_EQ(project->getBpm(), 120.0f);
    const std::vector<float> bpms = markerBpms();
    ASSERT_EQ(bpms.size(), 3u);
    EXPECT_NEAR(bpms[0], 121.0f, 0.001f);
    EXPECT_NEAR(bpms[1], 100.0f, 0.001f);
    EXPECT_NEAR(bpms[2], 120.0f, 0.001f);
    std::vector<uint32_t> ticks;
    for (Project::TimeMarker* marker = project->getSortedFirstTimeMarker(); marker != nullptr;
         marker = marker->getNext()) {
        ticks.push_back(marker->getTick());
    }
    // The tempo at tick 96 rounds to the same whole BPM as the first one and adds no marker. That
    // leaves markers only at 192, 288 and 384.
    EXPECT_EQ(ticks, (std::vector<uint32_t>{192, 288, 384}));

    // Without overwrite the first tempo is ignored and the next becomes a marker whatever its value; the
    // old markers stay.
    MidiImporter keep(&editor);
    keep.overwrite = false;
    project->setBpm(90.0f);
    ASSERT_EQ(import(keep, path).code(), 0);
    EXPECT_FLOAT_EQ(project->getBpm(), 90.0f);
    // The three markers from the first import plus all four later tempos of this one.
    EXPECT_EQ(markerBpms().size(), 3u + 4u);

    MidiImporter noMarkers(&editor);
    noMarkers.importTimeMarkers = false;
    // With overwrite left as constructed, this import also removes the seven markers already there
    // and adds none of its own.
    ASSERT_EQ(import(noMarkers, path).code(), 0);
    EXPECT_TRUE(markerBpms().empty());
}

TEST_F(MidiImportTest, OneUndoTakesTheWholeImportBack) {
    // A plain Instrument gives the project one channel and one track. The test renames the track
    // and adds a comment marker so undo can be checked against them.
    open(new Qvk::Instrument()); // one channel and one track
    Track* const old = project->getTracks()[0];
    const uint32_t oldId = old->getId();
    old->setName(Orv::U8String("mine"));
    auto* marker = new Project::CommentMarker();
    marker->setTick(50);
    project->addTimeMaker(marker);
    project->reorder();
    const uint32_t channels = project->getChannelsCount();
    const int undoBefore = editor.getHistory().getUndoList().size();

    const std::string path = fromCsv("three", "0, 0, Header, 1, 3, 96\n"
                                              "1, 0, Start_track\n1, 0, Tempo, 500000\n1, 96, Tempo, 400000\n"
                                              "1, 96, End_track\n"
                                              "2, 0, Start_track\n2, 0, Program_c, 0, 10\n"
                                              "2, 0, Note_on_c, 0, 60, 100\n2, 10, Note_off_c, 0, 60, 0\n"
                                              "2, 10, End_track\n"
                                              "3, 0, Start_track\n3, 0, Program_c, 1, 40\n"
                                              "3, 0, Note_on_c, 1, 67, 100\n3, 10, Note_off_c, 1, 67, 0\n"
                                              "3, 10, End_track\n0, 0, End_of_file\n");
    MidiImporter importer(&editor);
    importer.assignChannels = true;
    // assignChannels gives the two note tracks new channels. The first file track holds only
    // tempos and gives no track, which is why the names start at "2 three".
    ASSERT_EQ(import(importer, path).code(), 0);
    EXPECT_EQ(trackNames(), (std::vector<std::string>{"2 three", "3 three"}));
    EXPECT_EQ(project->getChannelsCount(), channels + 2);
    // The first tempo sets the BPM and the second becomes the only marker.
    EXPECT_EQ(markerBpms().size(), 1u);
    // The whole import, including the new channels, tracks and markers, is one undo entry.
    EXPECT_EQ(editor.getHistory().getUndoList().size(), undoBefore + 1);

    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(trackNames(), (std::vector<std::string>{"mine"}));
    // Undo brings back the original track with its id and name, the old channel count and the
    // comment marker.
    EXPECT_EQ(project->getTracks()[0]->getId(), oldId);
    EXPECT_EQ(project->getChannelsCount(), channels);
    ASSERT_EQ(project->getTimeMakers().size(), 1);
    EXPECT_EQ(project->getTimeMakers()[0]->getType(), Project::TimeMarker::Type::Comment);
    EXPECT_FLOAT_EQ(project->getBpm(), 120.0f) << "the BPM is set outside the batch";

    ASSERT_TRUE(editor.redo());
    EXPECT_EQ(trackNames(), (std::vector<std::string>{"2 three", "3 three"}));
}

TEST_F(MidiImportTest, ProgramsShareChannelsAndReuseExistingOnes) {
    // Needs a General MIDI sound bank; the test skips when it cannot be loaded.
    Qvk::SoundFont* const font = GmBank("GMBank");
    if (font == nullptr) {
        GTEST_SKIP() << DebianGmBank << " (Debian package timgm6mb-soundfont) is not installed";
    }
    open(new Qvk::Instrument()); // channel 0
    Channel* const existing = project->getChannel(0);
    ASSERT_NE(existing, nullptr);
    // Preset 73 on the existing channel lets track 3, which asks for program 73, reuse channel 0
    // instead of getting a new one.
    existing->setTimbre(Qvk::Timbre("GMBank", PresetIndex(*font, 0, 73))); // flute

    const std::string path = fromCsv("programs", "0, 0, Header, 1, 5, 96\n"
                                                 "1, 0, Start_track\n1, 0, Program_c, 0, 10\n"
                                                 "1, 0, Note_on_c, 0, 60, 100\n1, 10, Note_off_c, 0, 60, 0\n"
                                                 "1, 10, End_track\n"
                                                 "2, 0, Start_track\n2, 0, Program_c, 3, 10\n"
                                                 "2, 0, Note_on_c, 3, 61, 100\n2, 10, Note_off_c, 3, 61, 0\n"
                                                 "2, 10, End_track\n"
                                                 "3, 0, Start_track\n3, 0, Program_c, 0, 73\n"
                                                 "3, 0, Note_on_c, 0, 62, 100\n3, 10, Note_off_c, 0, 62, 0\n"
                                                 "3, 10, End_track\n"
                                                 "4, 0, Start_track\n4, 0, Program_c, 0, 40\n"
                                                 "4, 5, Program_c, 0, 24\n" // the last one decides
                                                 "4, 10, Note_on_c, 0, 63, 100\n4, 20, Note_off_c, 0, 63, 0\n"
                                                 "4, 20, End_track\n"
                                                 "5, 0, Start_track\n" // no program: the first channel
                                                 "5, 0, Note_on_c, 0, 64, 100\n5, 10, Note_off_c, 0, 64, 0\n"
                                                 "5, 10, End_track\n0, 0, End_of_file\n");
    MidiImporter importer(&editor);
    importer.assignChannels = true;
    // The expectations below show that tracks are grouped by program, not by MIDI channel: tracks
    // 1 and 2 ask for program 10 on MIDI channels 0 and 3 and share channel 1. Program 40 in track
    // 4 is replaced by 24 before any note, yet it still gets channel 2. Track 5 has no program and
    // falls back to channel 0.
    ASSERT_EQ(import(importer, path).code(), 0);

    // Channel table: 0 (existing, flute, colour 7), 1 (music box, 8), 2 (violin 40, 9), 3 (guitar 24, 10).
    ASSERT_EQ(project->getChannelsCount(), 4u);
    struct Expected {
        const char* name;
        uint32_t channelId;
        uint8_t colorId;
    };
    const Expected expected[] = {
        {"1 programs", 1, 8}, {"2 programs", 1, 8}, {"3 programs", 0, 7}, {"4 programs", 3, 10}, {"5 programs", 0, 7},
    };
    const Orv::SArray<Track*> tracks = project->getTracks();
    ASSERT_EQ(tracks.size(), 5);
    for (int i = 0; i < 5; ++i) {
        const Track* track = tracks[static_cast<unsigned>(i)];
        EXPECT_EQ(Text(track->getName()), expected[i].name);
        EXPECT_EQ(track->getChannelID(), expected[i].channelId) << expected[i].name;
        EXPECT_EQ(track->getColorId(), expected[i].colorId) << expected[i].name;
    }
    // New channels play the configured bank's preset for their program.
    for (const auto& [id, program] : std::vector<std::pair<uint32_t, int>>{{1, 10}, {2, 40}, {3, 24}}) {
        const Channel* channel = project->getChannel(id);
        ASSERT_NE(channel, nullptr);
        EXPECT_EQ(Text(channel->getTimbre().name), "GMBank");
        EXPECT_EQ(channel->getTimbre().presetIndex, PresetIndex(*font, 0, program)) << program;
    }
}

TEST_F(MidiImportTest, MergedTracksAndTransposeModes) {
    const std::string path = fromCsv("song", "0, 0, Header, 1, 3, 96\n"
                                             "1, 0, Start_track\n1, 0, Note_on_c, 0, 72, 100\n"
                                             "1, 10, Note_off_c, 0, 72, 0\n1, 10, End_track\n"
                                             "2, 0, Start_track\n2, 20, Note_on_c, 0, 74, 100\n"
                                             "2, 30, Note_off_c, 0, 74, 0\n2, 30, End_track\n"
                                             "3, 0, Start_track\n3, 40, Note_on_c, 0, 76, 100\n"
                                             "3, 50, Note_off_c, 0, 76, 0\n3, 50, End_track\n"
                                             "0, 0, End_of_file\n");
    // Keys 60-64 playable, the instrument sounding an octave up: the notes fit only an octave down.
    open(new TestFixedInstrument(60, 64, 12));
    MidiImporter merged(&editor);
    // mergeTracks puts all three file tracks into one track named after the file stem, on channel
    // 0.
    merged.mergeTracks = true;
    ASSERT_EQ(import(merged, path).code(), 0);
    // The importer is left with its default transposeMode. It picks −12, which moves 72, 74 and 76
    // onto the playable keys 60, 62 and 64.
    EXPECT_EQ(merged.appliedTranspose, -12);
    EXPECT_EQ(trackNames(), (std::vector<std::string>{"song"}));
    EXPECT_EQ(project->getTracks()[0]->getChannelID(), 0u);
    EXPECT_EQ(notesOf(project->getTracks()[0]),
              (std::vector<Note>{{0, 10, 60, 100}, {20, 10, 62, 100}, {40, 10, 64, 100}}));

    struct Case {
        int mode;
        int custom;
        std::vector<int> keys;
    };
    const Case cases[] = {
        {0, 0, {72, 74, 76}}, {0, 60, {127, 127, 127}}, {0, -80, {0, 0, 0}}, {1, 0, {60, 62, 64}}, {7, 5, {72, 74, 76}},
    };
    for (const Case& c : cases) {
        MidiImporter importer(&editor);
        importer.transposeMode = c.mode;
        importer.customTranspose = c.custom;
        // Each import replaces the project's tracks, so the keys gathered below come only from
        // this import's three notes.
        ASSERT_EQ(import(importer, path).code(), 0);
        std::vector<int> keys;
        for (const Track* track : project->getTracks()) {
            for (const Note& note : notesOf(track)) {
                keys.push_back(note.key);
            }
        }
        EXPECT_EQ(keys, c.keys) << "mode " << c.mode << ", custom " << c.custom;
        // appliedTranspose stays 0 in every one of these modes, including mode 1, whose keys still
        // move down an octave.
        EXPECT_EQ(importer.appliedTranspose, 0);
    }
}

TEST_F(MidiImportTest, AutomaticTransposeChoosesTheShiftWithTheMostPlayableNotes) {
    struct Case {
        int lowest, highest, transpose;
        std::vector<int> keys;
        int expected;
    };
    const Case cases[] = {
        {60, 72, 0, {60, 72}, 0},       // all playable
        {48, 60, 12, {60, 72}, -12},    // the instrument's own transposition undone
        {60, 61, 0, {70, 71, 75}, -10}, // only -10 fits two of the three
        {60, 60, 0, {50, 70}, 10},      // -10 and +10 fit one each: the highest wins
        {60, 62, 5, {0, 127}, 0},       // no shift keeps both keys inside 0-127 but 0
        {0, 127, 0, {}, 0},             // no notes
    };
    for (const Case& c : cases) {
        // A fresh project for each case, built around an instrument with that case's range and
        // transposition.
        open(new TestFixedInstrument(c.lowest, c.highest, static_cast<short>(c.transpose)));
        std::string csv = "0, 0, Header, 1, 1, 96\n1, 0, Start_track\n";
        uint32_t tick = 0;
        for (int key : c.keys) {
            // The notes have no note-offs; only their keys matter for picking the shift.
            csv += "1, " + std::to_string(tick) + ", Note_on_c, 0, " + std::to_string(key) + ", 100\n";
            tick += 10;
        }
        csv += "1, " + std::to_string(tick) + ", End_track\n0, 0, End_of_file\n";
        MidiImporter importer(&editor);
        // Every case reuses the name "auto", so each one overwrites the previous case's files.
        ASSERT_EQ(import(importer, fromCsv("auto", csv)).code(), 0);
        EXPECT_EQ(importer.appliedTranspose, c.expected) << c.lowest << "-" << c.highest;
    }
}

TEST_F(MidiImportTest, FileWithoutNotesStillReplacesTheTracks) {
    open(new Qvk::Instrument());
    ASSERT_EQ(project->getTracksCount(), 1u);
    const std::string path = fromCsv("empty", "0, 0, Header, 1, 1, 96\n1, 0, Start_track\n1, 0, End_track\n"
                                              "0, 0, End_of_file\n");
    // Even a file without notes removes the existing track and clears the edit track, and a single
    // undo restores the track.
    ASSERT_EQ(import(path).code(), 0);
    EXPECT_EQ(project->getTracksCount(), 0u);
    EXPECT_EQ(editor.getEditTrack(), nullptr);
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(project->getTracksCount(), 1u);
}

TEST_F(MidiImportTest, UnreadableFilesLeaveTheProjectUnchanged) {
    open(new Qvk::Instrument());
    // Setting 90 BPM lets each failing case show that the tempo at the start of the file was never
    // applied.
    project->setBpm(90.0f);
    const int undoBefore = editor.getHistory().getUndoList().size();
    const Bytes tempoThenNote = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0x90, 60, 100, 0x00, 0xFF, 0x2F, 0x00};
    Bytes truncated = Smf(96, {tempoThenNote});
    // Cutting the last four bytes leaves less data than the track header declares.
    truncated.resize(truncated.size() - 4);

    struct Case {
        const char* name;
        Bytes bytes; // empty: the file does not exist
        const char* message;
    };
    const Case cases[] = {
        {"missing", {}, "MID文件打开失败！"},
        {"not_midi", {'R', 'I', 'F', 'F', 0, 0, 0, 0}, "无法识别的Mid文件"},
        {"truncated_track", truncated, "数据区大小与实际不同"},
        {"division_zero", Smf(0, {tempoThenNote}), "MID文件的时间分辨率为0，无法导入！"},
        {"time_code_division", Smf(0xE728, {tempoThenNote}), "不支持以SMPTE时间码计时的MID文件！"},
    };
    for (const Case& c : cases) {
        // In the "missing" case the path is never written, so the file does not exist.
        const std::string path = c.bytes.empty() ? m_dir.file(std::string(c.name) + ".mid")
                                                 : writeBytes(std::string(c.name) + ".mid", c.bytes);
        Orv::SException result;
        // CapturedLog returns whatever was logged while the lambda ran.
        const std::string log = CapturedLog([&] { result = import(path); });
        // Each failure returns code 1 with its own message, logs a line containing "Error", and
        // adds no undo entry.
        EXPECT_EQ(result.code(), 1) << c.name;
        EXPECT_STREQ(result.message(), c.message) << c.name;
        EXPECT_NE(log.find("Error"), std::string::npos) << c.name << ": " << log;
        EXPECT_FLOAT_EQ(project->getBpm(), 90.0f) << c.name;
        EXPECT_EQ(project->getTracksCount(), 1u) << c.name;
        EXPECT_EQ(editor.getHistory().getUndoList().size(), undoBefore) << c.name;
    }
    const std::string missing = m_dir.file("missing.mid");
    const std::string log = CapturedLog([&] { import(missing); });
    // The log for a missing file quotes the path as it was given.
    EXPECT_NE(log.find("MidiImporter::execute() file: \"" + missing + "\" openProject failed!"), std::string::npos)
        << log;
}

TEST_F(MidiImportTest, HostileDataBytesAndTempoEventsAreSkipped) {
    const Bytes conductor = {
        0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1,             // too short to be a tempo
        0x00, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x00,       // tempo 0
        0x00, 0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0,       // 100 BPM: the first real tempo
        0x10, 0xFF, 0x51, 0x00,                         // empty
        0x10, 0xFF, 0x51, 0x04, 0x07, 0xA1, 0x20, 0x55, // 120 BPM with one byte too many
        0x00, 0xFF, 0x2F, 0x00,
    };
    const Bytes notes = {
        0x00, 0x90, 0xC8, 0x40,                   // key 200: no key
        0x00, 0x90, 60,   0xE4,                   // velocity 228 -> 100
        0x00, 0x90, 61,   0x80,                   // velocity 128 -> 0: a note off for a key without a note
        0x10, 0x80, 0xC8, 0x00,                   // key 200 off
        0x10, 0x80, 60,   0x00, 0x00, 0xC0, 0xC5, // program 197 -> 69
        0x00, 0xFF, 0x2F, 0x00,
    };
    MidiImporter importer(&editor);
    importer.assignChannels = true;
    // The expectations show which entries survive. The BPM comes from the first valid tempo, and
    // the one marker comes from the over-long tempo, not from the short or empty ones. Key 60 is
    // the only note left in the notes table.
    ASSERT_EQ(import(importer, writeBytes("hostile.mid", Smf(96, {conductor, notes}))).code(), 0);
    EXPECT_FLOAT_EQ(project->getBpm(), 100.0f);
    ASSERT_EQ(markerBpms().size(), 1u);
    EXPECT_NEAR(markerBpms()[0], 120.0f, 0.001f);
    ASSERT_EQ(project->getTracksCount(), 1u);
    EXPECT_EQ(notesOf(project->getTracks()[0]), (std::vector<Note>{{0, 32, 60, 100}}));
}

TEST_F(MidiImportTest, NotesPastTheLastTickAreMovedThereWithOneWarning) {
    // One tick of the file is 96 project ticks: 2^24 file ticks still fit a project (1610612736), 2^24 + 2^23 do not.
    const Bytes notes = {
        0x00, 0x90, 60,   100,                    // A at 0
        0x88, 0x80, 0x80, 0x00, 60,   0x00,       // A ends at 2^24
        0x00, 62,   100,                          // B at 2^24
        0x84, 0x80, 0x80, 0x00, 62,   0x00,       // B ends at 2^24 + 2^23: past the last tick
        0x84, 0x80, 0x80, 0x00, 64,   100,        // C at 2^25: past the last tick
        0x0A, 64,   0x00, 0x00, 0xFF, 0x2F, 0x00, // C ends 10 ticks later
    };
    // With a division of 1, each file tick becomes 96 project ticks: 2^24 × 96 = 1610612736, while
    // (2^24 + 2^23) × 96 goes past 2147483647.
    const std::string path = writeBytes("far.mid", Smf(1, {notes}));
    MidiImporter importer(&editor);
    Orv::SException result;
    const std::string log = CapturedLog([&] { result = import(importer, path); });
    ASSERT_EQ(result.code(), 0);
    // B's end and C's start both lie past the last tick, which makes two moved notes.
    EXPECT_EQ(importer.movedNotes, 2);
    size_t warnings = 0;
    // Counting every occurrence shows that the two moved notes produce one summary warning, not
    // one warning each.
    for (size_t at = log.find("lie past the last tick"); at != std::string::npos;
         at = log.find("lie past the last tick", at + 1)) {
        ++warnings;
    }
    EXPECT_EQ(warnings, 1u) << log;
    EXPECT_NE(log.find("2 notes lie past the last tick a project can hold (2147483647)"), std::string::npos) << log;
    ASSERT_EQ(project->getTracksCount(), 1u);
    const std::vector<Note> imported = notesOf(project->getTracks()[0]);
    ASSERT_EQ(imported.size(), 3u);
    EXPECT_EQ(imported[0], (Note{0, 1610612736u, 60, 100}));
    // B's end is pulled back to the last tick: 2147483647 − 1610612736 = 536870911.
    EXPECT_EQ(imported[1], (Note{1610612736u, 536870911u, 62, 100}));
    EXPECT_EQ(imported[2].tick, 2147483647u);

    // A file within the time line says nothing of the kind.
    MidiImporter plain(&editor);
    const std::string nearPath = writeBytes("near.mid", Smf(96, {{0x00, 0x90, 60, 100, 0x60, 60, 0x00}}));
    // A note well inside the time line moves nothing and logs no warning.
    const std::string quiet = CapturedLog([&] { result = import(plain, nearPath); });
    EXPECT_EQ(result.code(), 0);
    EXPECT_EQ(plain.movedNotes, 0);
    EXPECT_EQ(quiet.find("lie past"), std::string::npos) << quiet;
}

} // namespace
