// Files made by other tools (csvmidi, abc2midi) are read as the tools themselves dump them (midicsv), and
// files this writer makes dump with the same events.
#include "MidiTestSupport.h"

#include "qvkcore/midi/MetaMessage.h"
#include "qvkcore/midi/MidiFile.h"
#include "qvkcore/midi/MidiMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Qvk::Midi;
using QvkTest::TempDir;

class MidiTools : public testing::Test {
protected:
    void SetUp() override {
        m_midicsv = QvkTest::FindTool("midicsv");
        m_csvmidi = QvkTest::FindTool("csvmidi");
        m_abc2midi = QvkTest::FindTool("abc2midi");
        if (m_midicsv.empty()) {
            GTEST_SKIP() << "midicsv (Debian package midicsv) is not installed";
        }
    }

    // The tool's own dump of a MIDI file.
    std::vector<std::string> dump(const std::string& midiPath) {
        const std::string csvPath = midiPath + ".dump.csv";
        EXPECT_EQ(QvkTest::RunTool({m_midicsv, midiPath, csvPath}), 0) << "midicsv failed on " << midiPath;
        return QvkTest::ReadLines(csvPath);
    }

    // Reads path with this library, checks it against the tool's dump, writes it again and checks that the
    // tool dumps the copy with the same events.
    void checkReadAndRewrite(const std::string& path) {
        const std::vector<std::string> expected = dump(path);
        ASSERT_FALSE(expected.empty());
        MidiFile file;
        try {
            ASSERT_TRUE(file.read(path.c_str()));
        } catch (const char* text) {
            FAIL() << "read threw " << text;
        }
        EXPECT_EQ(QvkTest::toMidiCsv(file), expected);

        const std::string copy = path + ".copy.mid";
        ASSERT_TRUE(file.write(copy.c_str()));
        EXPECT_EQ(dump(copy), expected);
    }

    TempDir m_dir;
    std::string m_midicsv;
    std::string m_csvmidi;
    std::string m_abc2midi;
};

TEST_F(MidiTools, ReadsWhatCsvmidiWrites) {
    if (m_csvmidi.empty()) {
        GTEST_SKIP() << "csvmidi (Debian package midicsv) is not installed";
    }
    // Every channel message kind, running status (csvmidi uses it), system exclusive, the common meta
    // events, an unknown meta type and several channels.
    const std::string csv = R"(0, 0, Header, 1, 3, 480
1, 0, Start_track
1, 0, Title_t, "Conductor ""main"" \\ track"
1, 0, Copyright_t, "none"
1, 0, Tempo, 500000
1, 0, Time_signature, 3, 2, 24, 8
1, 0, Key_signature, -3, "minor"
1, 0, SMPTE_offset, 96, 0, 0, 0, 0
1, 960, Tempo, 666667
1, 2000000, Marker_t, "far"
1, 2000000, End_track
2, 0, Start_track
2, 0, Instrument_name_t, "Piano"
2, 0, Program_c, 0, 5
2, 0, Control_c, 0, 7, 100
2, 0, Note_on_c, 0, 60, 100
2, 0, Note_on_c, 0, 64, 90
2, 480, Note_off_c, 0, 60, 0
2, 480, Note_on_c, 0, 64, 0
2, 480, Pitch_bend_c, 0, 8192
2, 500, Pitch_bend_c, 0, 16383
2, 510, Channel_aftertouch_c, 0, 20
2, 520, Poly_aftertouch_c, 0, 60, 30
2, 530, System_exclusive, 5, 126, 127, 9, 1, 247
2, 540, System_exclusive_packet, 2, 1, 2
2, 540, Note_on_c, 9, 36, 127
2, 600, Note_on_c, 9, 36, 0
2, 600, Sequencer_specific, 3, 0, 0, 65
2, 600, Unknown_meta_event, 96, 2, 1, 2
2, 700, End_track
3, 0, Start_track
3, 0, MIDI_port, 1
3, 0, Channel_prefix, 2
3, 0, Program_c, 15, 127
3, 100000, Note_on_c, 15, 127, 1
3, 100001, Note_off_c, 15, 127, 64
3, 100001, End_track
0, 0, End_of_file
)";
    const std::string csvPath = m_dir.file("fixture.csv");
    const std::string midiPath = m_dir.file("fixture.mid");
    QvkTest::writeText(csvPath, csv);
    ASSERT_EQ(QvkTest::RunTool({m_csvmidi, csvPath, midiPath}), 0);
    checkReadAndRewrite(midiPath);
}

TEST_F(MidiTools, ReadsWhatAbc2midiWrites) {
    if (m_abc2midi.empty()) {
        GTEST_SKIP() << "abc2midi (Debian package abcmidi) is not installed";
    }
    // Two voices give a format 1 file with a conductor track; chords, ties, triplets, dynamics and a
    // tempo change give overlapping notes and mixed events.
    const std::string abc = R"(X:1
T:Test tune
C:Nobody
M:6/8
L:1/8
Q:3/8=100
K:D
V:1
%%MIDI program 10
!f!dfa [dfa]2 g|(3efg a2-a b|[Q:3/8=80] !p!A3 z3|]
V:2 clef=bass
%%MIDI program 33
D,3 A,,3|G,,2 B,,2 D,2|F,6|]
)";
    const std::string abcPath = m_dir.file("tune.abc");
    const std::string midiPath = m_dir.file("tune.mid");
    QvkTest::writeText(abcPath, abc);
    ASSERT_EQ(QvkTest::RunTool({m_abc2midi, abcPath, "-o", midiPath}), 0);
    checkReadAndRewrite(midiPath);

    // The tune really has notes on two voices.
    MidiFile file;
    ASSERT_TRUE(file.read(midiPath.c_str()));
    EXPECT_GE(file.getTracks().size(), 3);
    int notesOn = 0;
    for (const TrackChunk* track : file.getTracks()) {
        for (const Message* message : track->getMessages()) {
            if (message->getType() == Message::Type::MidiMessage &&
                static_cast<const MidiMessage*>(message)->getStatus() == MidiMessage::Status::NoteOn &&
                static_cast<const MidiMessage*>(message)->getVelocity() > 0) {
                ++notesOn;
            }
        }
    }
    EXPECT_GE(notesOn, 15);
}

TEST_F(MidiTools, WhatThisWriterMakesIsDumpedAsBuilt) {
    MidiFile file;
    file.getHeader()->setFormat(FileFormat::Simultaneous);
    file.getHeader()->setDivision(96);

    auto* conductor = new TrackChunk();
    conductor->addMessage(MetaMessage::CreateSetTempo(500000));
    Message* slower = MetaMessage::CreateSetTempo(666667);
    slower->setDeltaTick(960);
    conductor->addMessage(slower);
    conductor->addMessage(MetaMessage::CreateEndOfTrack());
    file.addTrack(conductor);

    auto* notes = new TrackChunk();
    notes->addMessage(MidiMessage::CreateProgramChange(2, 10));
    notes->addMessage(MidiMessage::CreateNoteOn(2, 72, 127));
    notes->addMessage(MidiMessage::CreateNoteOn(2, 76, 63));
    Message* off = MidiMessage::CreateNoteOff(2, 72, 0);
    off->setDeltaTick(48);
    notes->addMessage(off);
    Message* off2 = MidiMessage::CreateNoteOff(2, 76, 0);
    off2->setDeltaTick(200000); // a long delta: a three-byte quantity
    notes->addMessage(off2);
    notes->addMessage(MidiMessage::CreateControlChange(2, 64, 0));
    notes->addMessage(MidiMessage::CreatePitchBend(2, 0x0040));
    notes->addMessage(MidiMessage::CreateChannelPressure(2, 3));
    notes->addMessage(MidiMessage::CreatePolyphonicKeyPressure(2, 76, 4));
    notes->addMessage(MetaMessage::CreateEndOfTrack());
    file.addTrack(notes);

    const std::string path = m_dir.file("built.mid");
    ASSERT_TRUE(file.write(path.c_str()));
    const std::vector<std::string> expected = {
        "0, 0, Header, 1, 2, 96",
        "1, 0, Start_track",
        "1, 0, Tempo, 500000",
        "1, 960, Tempo, 666667",
        "1, 960, End_track",
        "2, 0, Start_track",
        "2, 0, Program_c, 2, 10",
        "2, 0, Note_on_c, 2, 72, 127",
        "2, 0, Note_on_c, 2, 76, 63",
        "2, 48, Note_off_c, 2, 72, 0",
        "2, 200048, Note_off_c, 2, 76, 0",
        "2, 200048, Control_c, 2, 64, 0",
        "2, 200048, Pitch_bend_c, 2, 8192",
        "2, 200048, Channel_aftertouch_c, 2, 3",
        "2, 200048, Poly_aftertouch_c, 2, 76, 4",
        "2, 200048, End_track",
        "0, 0, End_of_file",
    };
    EXPECT_EQ(dump(path), expected);

    // Read back by this library, it is the same again.
    MidiFile back;
    ASSERT_TRUE(back.read(path.c_str()));
    EXPECT_EQ(QvkTest::toMidiCsv(back), expected);
}

} // namespace
