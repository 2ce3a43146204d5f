/*
 * Tests the MIDI exporter from start to finish. Each test builds a project in an Editor, writes it
 * through MidiExporter to a temporary file, and turns that file into text lines with the midicsv
 * tool. It then compares the lines of chosen tracks. In that text, track 1 is the conductor track
 * that holds the tempo events, and each project track follows as a MIDI track of its own.
 * FlaggingInstrument marks notes by key so that the overlap and nearness filters can be driven.
 * Tests that need the General MIDI sound font, csvmidi or fluidsynth skip or fail when those are
 * not installed.
 */
#include "qvkeditor/midi/MidiExporter.h"

#include "MidiIoTestSupport.h"
#include "qvkeditor/audio/Wave.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/instrument/Instrument.h"
#include "qvkeditor/midi/MidiImporter.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace MidiIoTesting;
using Qvk::Channel;
using Qvk::MidiExporter;
using Qvk::Project;
using Qvk::Track;

// Flags notes by key so that every filter can be exercised: 61 overlapped, 62 too close, 63 both.
class FlaggingInstrument : public Qvk::Instrument {
protected:
    // Flags are cleared first, so each check sets them from the key alone. Key 63 carries both
    // flags and is exported only when both filters let it through.
    void onCheckIssues(const Orv::SArray<Track::NoteEvent*>& notes) override {
        for (Track::NoteEvent* note : notes) {
            note->clearIssueFlags();
            const int key = note->getKey().number();
            if (key == 61 || key == 63) {
                note->addIssueFlag(Track::NoteEvent::Overlapped);
            }
            if (key == 62 || key == 63) {
                note->addIssueFlag(Track::NoteEvent::Nearly);
            }
        }
    }
};

class MidiExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One channel (id 0) and one track on it, from the instrument's initial configuration.
        project = editor.newProject(new FlaggingInstrument());
        ASSERT_NE(project, nullptr);
        ASSERT_EQ(project->getTracksCount(), 1u);
        firstTrack = project->getTracks()[0];
        // A font nobody loads: the shipped default fonts beside the program must not add Program Changes.
        project->getChannel(0)->setTimbre(Qvk::Timbre("NoSuchBank", 0));
        // The path is empty when the tool is not found. exportCsv then fails the test instead of
        // skipping it.
        m_midicsv = FindTool("midicsv");
    }

    Track* addTrack(uint32_t channelId) {
        auto* track = new Track();
        track->setChannelID(channelId);
        // A return of AutoId is taken as the project refusing the track.
        EXPECT_NE(project->addTrack(track), Project::AutoId);
        return track;
    }
    Channel* addChannel() {
        auto* channel = new Channel();
        EXPECT_NE(project->addChannel(channel), Project::AutoId);
        return channel;
    }
    static void addNote(Track* track, uint8_t key, uint32_t tick, uint32_t length, float velocity = 1.0f) {
        auto* note = new Track::NoteEvent(key, static_cast<int>(tick), length);
        note->setVelocity(velocity);
        // addEvent returns 0xFFFFFFFF to report that the note was refused.
        EXPECT_NE(track->addEvent(note), 0xFFFFFFFFu);
    }
    void addTempoMarker(uint32_t tick, float bpm) {
        auto* marker = new Project::BPMAndTimeSignatureMarker();
        marker->setTick(tick);
        marker->setBpm(bpm);
        EXPECT_NE(project->addTimeMaker(marker), Project::AutoId);
    }

    // The exported file as midicsv prints it.
    std::vector<std::string> exportCsv(MidiExporter exporter) {
        // Without midicsv no lines can be read, so the test is marked failed and gets an empty
        // list.
        if (m_midicsv.empty()) {
            ADD_FAILURE() << "midicsv (Debian package midicsv) is not installed";
            return {};
        }
        // The exporter is taken by value. The caller's filter and transpose settings are kept, and
        // only the output path is set here, inside the temporary directory.
        exporter.filePath = Orv::U8String(m_dir.file("out.mid").c_str());
        const Orv::SException result = exporter.execute();
        // message() may be null, so an empty string is streamed in its place.
        EXPECT_EQ(result.code(), 0) << (result.message() != nullptr ? result.message() : "");
        EXPECT_EQ(RunTool({m_midicsv, m_dir.file("out.mid")}, m_dir.file("out.csv")), 0);
        return ReadLines(m_dir.file("out.csv"));
    }
    std::vector<std::string> exportCsv() { return exportCsv(MidiExporter(&editor)); }

    // The lines of one track (1 = the conductor track) without its Start_track line.
    static std::vector<std::string> trackLines(const std::vector<std::string>& csv, int track) {
        std::vector<std::string> lines;
        // The prefix includes the comma, so track 1 does not match lines of track 10 or above. The
        // starts-with test (rfind at position 0) turns "2, 0, Note_on_c, 0, 60, 127" into "0,
        // Note_on_c, 0, 60, 127".
        const std::string prefix = std::to_string(track) + ", ";
        for (const std::string& line : csv) {
            if (line.rfind(prefix, 0) == 0 && line.find("Start_track") == std::string::npos) {
                lines.push_back(line.substr(prefix.size()));
            }
        }
        return lines;
    }

    Qvk::Editor editor;
    Project* project = nullptr;
    Track* firstTrack = nullptr;
    TempDir m_dir;
    std::string m_midicsv;
};

using Lines = std::vector<std::string>;

TEST_F(MidiExportTest, HeaderTempoTrackAndOneTrackPerProjectTrack) {
    project->setPPQ(480);
    addNote(firstTrack, 60, 0, 480);
    addNote(firstTrack, 64, 960, 240, 0.5f);
    const Lines csv = exportCsv();
    ASSERT_FALSE(csv.empty());
    // Format 1 with two tracks (the conductor and the one project track), and 480 ticks per
    // quarter taken from setPPQ.
    EXPECT_EQ(csv.front(), "0, 0, Header, 1, 2, 480");
    // 500000 microseconds per quarter is 60,000,000 / 120, that is, 120 BPM.
    EXPECT_EQ(trackLines(csv, 1), (Lines{"0, Tempo, 500000", "0, End_track"}));
    // Velocity 1.0 becomes 127 and 0.5 becomes 63 (63.5 cut down). The second note starts at 960
    // with length 240, so it and the track end at 1200.
    EXPECT_EQ(trackLines(csv, 2),
              (Lines{"0, Note_on_c, 0, 60, 127", "480, Note_off_c, 0, 60, 0", "960, Note_on_c, 0, 64, 63",
                     "1200, Note_off_c, 0, 64, 0", "1200, End_track"}));
    EXPECT_EQ(csv.back(), "0, 0, End_of_file");
}

TEST_F(MidiExportTest, TempoMapInTimeLineOrderWithTheBpmClamped) {
    project->setBpm(0.0f); // a tempo of 0 would be an endless quarter note
    addTempoMarker(960, 90.0f);
    addTempoMarker(480, 150.0f); // made later, placed earlier
    auto* signatureOnly = new Project::BPMAndTimeSignatureMarker();
    signatureOnly->setTick(720);
    signatureOnly->setTimeSignature(3, Qvk::ENoteType::Quarter);
    project->addTimeMaker(signatureOnly);
    auto* comment = new Project::CommentMarker();
    comment->setTick(100);
    project->addTimeMaker(comment);
    addTempoMarker(1200, 1.0e9f);
    addTempoMarker(1300, 2.0f);

    const Lines csv = exportCsv();
    // Markers come out sorted by tick: 150 BPM gives 400000 and 90 BPM gives 666667 (666666.67
    // rounded). A BPM of 0 and of 2 (30,000,000 µs) are clamped to 16777215, the 24-bit maximum,
    // and 1e9 BPM is clamped up to 1. The signature-only marker and the comment marker add no
    // tempo event.
    EXPECT_EQ(trackLines(csv, 1), (Lines{"0, Tempo, 16777215", "480, Tempo, 400000", "960, Tempo, 666667",
                                         "1200, Tempo, 1", "1300, Tempo, 16777215", "1300, End_track"}));
}

TEST(MidiExportTempo, BpmToMicrosecondsPerQuarterNote) {
    struct Case {
        double bpm;
        int32_t tempo;
    };
    // 3.6 BPM gives 16666667, which still fits. 3.57 BPM would give 16806723, which is too large
    // and so is clamped. 3.58 BPM rounds 16759776.5 up. Zero, negative and NaN BPM all give the
    // maximum, and huge or infinite BPM give 1, never 0.
    const Case cases[] = {
        {120.0, 500000},          {90.0, 666667},   {60.0, 1000000}, {3.6, 16666667},
        {3.57, 0xFFFFFF},         {3.58, 16759777}, {0.0, 0xFFFFFF}, {-5.0, 0xFFFFFF},
        {std::nan(""), 0xFFFFFF}, {1.0e12, 1},      {HUGE_VAL, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MidiExporter::TempoFromBpm(c.bpm), c.tempo) << c.bpm;
    }
}

TEST_F(MidiExportTest, TransposeClampPizzicatoAndVelocity) {
    Channel* const channel = project->getChannel(0);
    ASSERT_NE(channel, nullptr);
    // The channel's transpose of 5 shows up only when the exporter's applyTranspose is set.
    channel->setTranspose(5);
    addNote(firstTrack, 126, 0, 96, 1.0f);
    addNote(firstTrack, 40, 96, 0, 0.5f); // length 0: pizzicato, sounds half a quarter
    addNote(firstTrack, 41, 200, 50, 2.0f);
    addNote(firstTrack, 42, 300, 50, -1.0f);

    MidiExporter plain(&editor);
    // The plain export keeps the written keys. Velocity 2.0 is clamped to 127 and -1.0 to 0. The
    // note of length 0 ends 48 ticks after it starts.
    EXPECT_EQ(trackLines(exportCsv(plain), 2),
              (Lines{"0, Note_on_c, 0, 126, 127", "96, Note_off_c, 0, 126, 0", "96, Note_on_c, 0, 40, 63",
                     "144, Note_off_c, 0, 40, 0", "200, Note_on_c, 0, 41, 127", "250, Note_off_c, 0, 41, 0",
                     "300, Note_on_c, 0, 42, 0", "350, Note_off_c, 0, 42, 0", "350, End_track"}));

    MidiExporter shifted(&editor);
    shifted.applyTranspose = true;
    shifted.pizzicatoLength = 0.25f;
    // With transposition, 126 + 5 is clamped to 127 and 40 becomes 45. A pizzicato length of 0.25
    // makes the note of length 0 end at 120, 24 ticks after it starts, half the 48 ticks of the
    // default.
    EXPECT_EQ(trackLines(exportCsv(shifted), 2),
              (Lines{"0, Note_on_c, 0, 127, 127", "96, Note_off_c, 0, 127, 0", "96, Note_on_c, 0, 45, 63",
                     "120, Note_off_c, 0, 45, 0", "200, Note_on_c, 0, 46, 127", "250, Note_off_c, 0, 46, 0",
                     "300, Note_on_c, 0, 47, 0", "350, Note_off_c, 0, 47, 0", "350, End_track"}));

    // A channel in pizzicato mode makes every note pizzicato.
    channel->setNoteTriggerMode(Qvk::ENoteTriggerMode::Pizzicato);
    // In pizzicato mode even the first note, written 96 ticks long, ends at 48.
    EXPECT_EQ(trackLines(exportCsv(plain), 2)[1], "48, Note_off_c, 0, 126, 0");
}

TEST_F(MidiExportTest, IssueFiltersDropFlaggedAndOutOfRangeNotes) {
    Channel* const channel = project->getChannel(0);
    int8_t range[128];
    // A 1 keeps a key in the channel's range and a 0 marks it out of range, so only key 64 is out.
    // setInheritRange(false) makes the channel use this table.
    std::fill(range, range + 128, int8_t{1});
    range[64] = 0;
    channel->setInheritRange(false);
    channel->setRange(range);
    for (uint8_t key = 60; key <= 64; ++key) {
        // Keys 60 to 64 start 10 ticks apart and last 5 ticks each. Any flags they carry come from
        // FlaggingInstrument, not from real overlaps.
        addNote(firstTrack, key, (key - 60u) * 10u, 5);
    }
    struct Case {
        bool overlapped, nearly, outOfRange;
        std::vector<int> keys;
    };
    // Key 60 is always exported. 61 needs exportOverlapped, 62 needs exportNearly, 63 needs both,
    // and 64 needs exportOutOfRange.
    const Case cases[] = {
        {false, false, false, {60}},           {true, false, false, {60, 61}}, {false, true, false, {60, 62}},
        {true, true, false, {60, 61, 62, 63}}, {false, false, true, {60, 64}}, {true, true, true, {60, 61, 62, 63, 64}},
    };
    for (const Case& c : cases) {
        MidiExporter exporter(&editor);
        exporter.exportOverlapped = c.overlapped;
        exporter.exportNearly = c.nearly;
        exporter.exportOutOfRange = c.outOfRange;
        std::vector<int> keys;
        for (const std::string& line : trackLines(exportCsv(exporter), 2)) {
            int tick = 0, midiChannel = 0, key = 0, velocity = 0;
            // Only Note_on lines match all four fields. Note_off and End_track lines are skipped.
            if (std::sscanf(line.c_str(), "%d, Note_on_c, %d, %d, %d", &tick, &midiChannel, &key, &velocity) == 4) {
                keys.push_back(key);
            }
        }
        EXPECT_EQ(keys, c.keys) << c.overlapped << c.nearly << c.outOfRange;
    }
}

TEST_F(MidiExportTest, EachProjectChannelHasAMidiChannelOfItsOwn) {
    Qvk::SoundFont* const font = GmBank("ExportTestBank");
    // A null font means the General MIDI bank could not be loaded under this name, so the test is
    // skipped.
    if (font == nullptr) {
        GTEST_SKIP() << DebianGmBank << " (Debian package timgm6mb-soundfont) is not installed";
    }
    // Each preset is looked up by bank and program. A negative index means the font lacks it,
    // which the asserts below reject.
    const int piano = PresetIndex(*font, 0, 0);
    const int bass = PresetIndex(*font, 0, 32);
    const int flute = PresetIndex(*font, 0, 73);
    const int drums = PresetIndex(*font, 128, 0);
    ASSERT_GE(piano, 0);
    ASSERT_GE(bass, 0);
    ASSERT_GE(flute, 0);
    ASSERT_GE(drums, 0);

    // The melody on the piano (bank 0, program 0) and the bass must not share a MIDI channel.
    project->getChannel(0)->setTimbre(Qvk::Timbre("ExportTestBank", piano));
    Channel* const bassChannel = addChannel();
    bassChannel->setTimbre(Qvk::Timbre("ExportTestBank", bass));
    Channel* const secondPiano = addChannel(); // the same preset on another channel: still a channel of its own
    secondPiano->setTimbre(Qvk::Timbre("ExportTestBank", piano));
    Channel* const kit = addChannel();
    kit->setTimbre(Qvk::Timbre("ExportTestBank", drums));
    Channel* const outside = addChannel();
    // This index lies past the end of the font's preset list.
    outside->setTimbre(Qvk::Timbre("ExportTestBank", font->getPresets().size() + 5));
    Channel* const flutes = addChannel();
    flutes->setTimbre(Qvk::Timbre("ExportTestBank", flute));

    addNote(firstTrack, 70, 0, 10);
    addNote(addTrack(bassChannel->getId()), 40, 0, 10);
    addNote(addTrack(0), 72, 0, 10); // a second track on the melody's channel
    addTrack(secondPiano->getId());  // no notes: still a Program Change and End of Track
    addNote(addTrack(kit->getId()), 36, 0, 10);
    addNote(addTrack(outside->getId()), 73, 0, 10);
    addNote(addTrack(999), 75, 0, 10); // names no channel
    addNote(addTrack(flutes->getId()), 80, 0, 10);

    const Lines csv = exportCsv();
    // The melody takes MIDI channel 0 and the bass takes 1. The second track on the melody's
    // channel shares channel 0. The second piano gets channel 2 even though its preset is the
    // same.
    EXPECT_EQ(trackLines(csv, 2),
              (Lines{"0, Program_c, 0, 0", "0, Note_on_c, 0, 70, 127", "10, Note_off_c, 0, 70, 0", "10, End_track"}));
    EXPECT_EQ(trackLines(csv, 3),
              (Lines{"0, Program_c, 1, 32", "0, Note_on_c, 1, 40, 127", "10, Note_off_c, 1, 40, 0", "10, End_track"}));
    EXPECT_EQ(trackLines(csv, 4),
              (Lines{"0, Program_c, 0, 0", "0, Note_on_c, 0, 72, 127", "10, Note_off_c, 0, 72, 0", "10, End_track"}));
    EXPECT_EQ(trackLines(csv, 5), (Lines{"0, Program_c, 2, 0", "0, End_track"}));
    // A drum kit plays on channel 10 (9 counted from 0).
    EXPECT_EQ(trackLines(csv, 6),
              (Lines{"0, Program_c, 9, 0", "0, Note_on_c, 9, 36, 127", "10, Note_off_c, 9, 36, 0", "10, End_track"}));
    // A preset index past the font's list counts as no font, and a track naming no channel has none: no
    // Program Change, each on a channel of its own all the same.
    EXPECT_EQ(trackLines(csv, 7), (Lines{"0, Note_on_c, 3, 73, 127", "10, Note_off_c, 3, 73, 0", "10, End_track"}));
    // The track naming channel 999 still gets MIDI channel 4. The flutes then take channel 5 with
    // program 73.
    EXPECT_EQ(trackLines(csv, 8), (Lines{"0, Note_on_c, 4, 75, 127", "10, Note_off_c, 4, 75, 0", "10, End_track"}));
    EXPECT_EQ(trackLines(csv, 9),
              (Lines{"0, Program_c, 5, 73", "0, Note_on_c, 5, 80, 127", "10, Note_off_c, 5, 80, 0", "10, End_track"}));
}

TEST_F(MidiExportTest, MelodicChannelsSkipTheDrumChannelAndShareOnlyWhenAllAreTaken) {
    Qvk::SoundFont* const font = GmBank("ExportTestBank");
    if (font == nullptr) {
        GTEST_SKIP() << DebianGmBank << " (Debian package timgm6mb-soundfont) is not installed";
    }
    // Channel 0 and seventeen more, each with program 0 to 17 (all in the General MIDI bank).
    project->getChannel(0)->setTimbre(Qvk::Timbre("ExportTestBank", PresetIndex(*font, 0, 0)));
    addNote(firstTrack, 60, 0, 10);
    // Programs 1 to 17 on seventeen more channels. With channel 0 and the repeat of program 5
    // below, that makes nineteen project tracks, MIDI tracks 2 to 20.
    for (int program = 1; program < 18; ++program) {
        Channel* const channel = addChannel();
        channel->setTimbre(Qvk::Timbre("ExportTestBank", PresetIndex(*font, 0, program)));
        addNote(addTrack(channel->getId()), 60, 0, 10);
    }
    // An eighteenth melodic channel with program 5 again: it shares the channel that holds program 5.
    Channel* const again = addChannel();
    again->setTimbre(Qvk::Timbre("ExportTestBank", PresetIndex(*font, 0, 5)));
    addNote(addTrack(again->getId()), 61, 0, 10);

    const Lines csv = exportCsv();
    std::vector<int> channels;
    for (int track = 2; track <= 20; ++track) {
        const Lines lines = trackLines(csv, track);
        ASSERT_FALSE(lines.empty()) << track;
        int midiChannel = -1, program = -1;
        // Each track begins with a Program Change, whose MIDI channel is recorded.
        ASSERT_EQ(std::sscanf(lines[0].c_str(), "0, Program_c, %d, %d", &midiChannel, &program), 2) << lines[0];
        channels.push_back(midiChannel);
    }
    // Fifteen channels of their own (9 skipped); past them, the same preset shares, another takes turns.
    EXPECT_EQ(channels, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 0, 1, 2, 5}));
}

// A file whose two MIDI tracks play a piano melody and a bass with velocities 100, 1 and 64, imported and
// exported again with the tracks on a piano and a bass channel: every velocity comes back as it was, and
// each part on its own MIDI channel with its program.
TEST_F(MidiExportTest, ImportedVelocitiesChannelsAndProgramsComeBackUnchanged) {
    Qvk::SoundFont* const font = GmBank("ExportTestBank");
    if (font == nullptr) {
        GTEST_SKIP() << DebianGmBank << " (Debian package timgm6mb-soundfont) is not installed";
    }
    const std::string csvmidi = FindTool("csvmidi");
    ASSERT_FALSE(csvmidi.empty()) << "csvmidi (Debian package midicsv) is not installed";
    // A CSV with 96 ticks per quarter: a conductor track with 120 BPM, a piano track on MIDI
    // channel 0 with velocities 100 and 1, and a bass track on channel 1 with program 32 and
    // velocity 64.
    WriteText(m_dir.file("in.csv"), "0, 0, Header, 1, 3, 96\n"
                                    "1, 0, Start_track\n1, 0, Tempo, 500000\n1, 0, End_track\n"
                                    "2, 0, Start_track\n2, 0, Program_c, 0, 0\n"
                                    "2, 0, Note_on_c, 0, 72, 100\n2, 96, Note_off_c, 0, 72, 0\n"
                                    "2, 96, Note_on_c, 0, 74, 1\n2, 192, Note_off_c, 0, 74, 0\n"
                                    "2, 192, End_track\n"
                                    "3, 0, Start_track\n3, 0, Program_c, 1, 32\n"
                                    "3, 0, Note_on_c, 1, 48, 64\n3, 192, Note_off_c, 1, 48, 0\n"
                                    "3, 192, End_track\n0, 0, End_of_file\n");
    ASSERT_EQ(RunTool({csvmidi, m_dir.file("in.csv"), m_dir.file("in.mid")}), 0);

    // A project of the plain instrument has a wide range: nothing moves or drops. Its first channel plays the
    // piano; the bass track goes to a channel of its own with the bass preset.
    Qvk::Editor gm;
    ASSERT_NE(gm.newProject(new Qvk::Instrument()), nullptr);
    Project& song = *gm.getProject();
    Qvk::MidiImporter importer(&gm);
    importer.filePath = Orv::U8String(m_dir.file("in.mid").c_str());
    importer.transposeMode = 0;
    ASSERT_EQ(importer.execute().code(), 0);
    // The two note tracks become two project tracks, and the conductor track adds none.
    ASSERT_EQ(song.getTracksCount(), 2u);
    song.getChannel(song.getTracks()[0]->getChannelID())
        ->setTimbre(Qvk::Timbre("ExportTestBank", PresetIndex(*font, 0, 0)));
    auto* const bassChannel = new Channel();
    ASSERT_NE(song.addChannel(bassChannel), Project::AutoId);
    bassChannel->setTimbre(Qvk::Timbre("ExportTestBank", PresetIndex(*font, 0, 32)));
    // The second imported track is moved onto the new bass channel, so it should be exported on
    // MIDI channel 1.
    song.getTracks()[1]->setChannelID(bassChannel->getId());

    MidiExporter exporter(&gm);
    // Out-of-range notes are exported too, so none of the imported notes can be dropped by the
    // range filter.
    exporter.exportOutOfRange = true;
    const Lines csv = exportCsv(exporter);
    std::string shown;
    for (const std::string& line : csv) {
        shown += line + "\n";
    }
    // On failure, the whole exported CSV is printed with the assertion.
    SCOPED_TRACE("midicsv of the exported file:\n" + shown);
    Lines notes;
    for (const std::string& line : csv) {
        // Only Program Changes and Note-ons are compared. Note-offs and end-of-track ticks are
        // left out.
        if (line.find("Program_c") != std::string::npos || line.find("Note_on_c") != std::string::npos) {
            notes.push_back(line);
        }
    }
    EXPECT_EQ(notes, (Lines{"2, 0, Program_c, 0, 0", "2, 0, Note_on_c, 0, 72, 100", "2, 96, Note_on_c, 0, 74, 1",
                            "3, 0, Program_c, 1, 32", "3, 0, Note_on_c, 1, 48, 64"}));
}

TEST_F(MidiExportTest, WriteFailuresAreReported) {
    addNote(firstTrack, 60, 0, 96);
    // A missing folder makes the open fail, and /dev/full makes every write fail. Both must give
    // code 1 and the same message.
    for (const std::string& path : {m_dir.file("no/such/folder/out.mid"), std::string("/dev/full")}) {
        MidiExporter exporter(&editor);
        exporter.filePath = Orv::U8String(path.c_str());
        const Orv::SException result = exporter.execute();
        EXPECT_EQ(result.code(), 1) << path;
        EXPECT_STREQ(result.message(), "file write failed!") << path;
    }

    // An Editor with no project gives the exporter nothing to write, which it reports as code 1.
    Qvk::Editor empty;
    MidiExporter noProject(&empty);
    noProject.filePath = Orv::U8String(m_dir.file("none.mid").c_str());
    EXPECT_EQ(noProject.execute().code(), 1);
}

TEST_F(MidiExportTest, FluidsynthRendersTheExportedSong) {
    const std::string fluidsynth = FindTool("fluidsynth");
    // Both the synthesizer and the sound-font file must be present, or the test is skipped.
    if (fluidsynth.empty() || access(DebianGmBank, R_OK) != 0) {
        GTEST_SKIP() << "fluidsynth and timgm6mb-soundfont are needed";
    }
    project->setBpm(140.0f);
    for (uint32_t i = 0; i < 8; ++i) {
        // Keys step by 2 modulo 12 (60, 62, … 70, 60, 62). Each note lasts 48 ticks and follows
        // straight after the last.
        addNote(firstTrack, static_cast<uint8_t>(60 + (i * 2) % 12), i * 48, 48, 0.8f);
    }
    MidiExporter exporter(&editor);
    exporter.filePath = Orv::U8String(m_dir.file("song.mid").c_str());
    ASSERT_EQ(exporter.execute().code(), 0);
    // fluidsynth renders the file offline into a WAV at 44100 Hz with the General MIDI font.
    ASSERT_EQ(
        RunTool({fluidsynth, "-ni", "-F", m_dir.file("song.wav"), "-r", "44100", DebianGmBank, m_dir.file("song.mid")}),
        0);

    Qvk::Wave wave;
    ASSERT_TRUE(wave.load(Orv::U8String(m_dir.file("song.wav").c_str())));
    ASSERT_GT(wave.getChannelCount(), 0);
    // Eight eighth notes at 140 BPM last about 1.7 s, so more than 1 s of audio is expected.
    EXPECT_GT(wave.getLength(), 1.0) << "eight eighth notes at 140 BPM";
    double energy = 0.0;
    float peak = 0.0f;
    // Only the first channel is checked. Its peak and sum of squares must both show that the notes
    // were heard.
    for (const float sample : wave.getData()[0]) {
        energy += static_cast<double>(sample) * sample;
        peak = std::max(peak, std::fabs(sample));
    }
    EXPECT_GT(peak, 0.01f);
    EXPECT_GT(energy, 1.0);
}

} // namespace
