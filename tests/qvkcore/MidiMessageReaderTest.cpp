// Walking a read track's events without objects (MessageReader) gives the events that getMessages() makes.

#include "MidiTestSupport.h"

#include "qvkcore/midi/ByteCursor.h"
#include "qvkcore/midi/MessageReader.h"
#include "qvkcore/midi/MetaMessage.h"
#include "qvkcore/midi/MidiFile.h"
#include "qvkcore/midi/MidiMessage.h"
#include "qvkcore/midi/ReadError.h"
#include "qvkcore/midi/SysExMessage.h"
#include "qvkcore/midi/TrackChunk.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Qvk::Midi;
using QvkTest::Bytes;

const std::string kMidiDataDir = std::string(QVK_TEST_DATA_DIR) + "/midi/";

std::string describe(const Message& message) {
    std::string text = std::to_string(static_cast<int>(message.getType())) + " " +
                       std::to_string(message.getDeltaTick()) + " " + std::to_string(message.getTick()) + " ";
    switch (message.getType()) {
    case Message::Type::MidiMessage: {
        const auto& midi = static_cast<const MidiMessage&>(message);
        text += std::to_string(static_cast<int>(midi.getStatus()) | midi.getChannel()) + " " +
                std::to_string(midi.getData());
        break;
    }
    case Message::Type::SysExMessage: {
        const auto& sysEx = static_cast<const SysExMessage&>(message);
        text += std::to_string(static_cast<int>(sysEx.getStatus())) + " " + std::to_string(sysEx.getLength()) + " ";
        text.append(reinterpret_cast<const char*>(sysEx.getData()), sysEx.getDataSize());
        break;
    }
    case Message::Type::MetaMessage: {
        const auto& meta = static_cast<const MetaMessage&>(message);
        text += std::to_string(static_cast<int>(meta.getStatus())) + " " + std::to_string(meta.getLength()) + " ";
        text.append(reinterpret_cast<const char*>(meta.getData()), meta.getLength());
        break;
    }
    }
    return text;
}

// The events a MessageReader gives; decoded ones (of a track without objects yet) are never linked.
std::vector<std::string> walked(const TrackChunk& track, bool decoded = true) {
    std::vector<std::string> lines;
    MessageReader reader(track);
    while (const Message* message = reader.next()) {
        if (decoded) {
            EXPECT_EQ(message->getNextMessage(), nullptr);
        }
        lines.push_back(describe(*message));
    }
    EXPECT_EQ(reader.next(), nullptr); // and stays at the end
    return lines;
}

std::vector<std::string> objects(const TrackChunk& track) {
    std::vector<std::string> lines;
    for (const Message* message : track.getMessages()) {
        lines.push_back(describe(*message));
    }
    return lines;
}

// A track with every kind of event: running status across a meta event, system exclusive and its escape,
// a one-byte message, a system status without data, and a delta time near the 4-byte limit.
Bytes mixedFile() {
    const Bytes events = {0x00, 0x90, 0x3C, 0x64, 0x60, 0x3C, 0x00, 0x00, 0xFF, 0x51, 0x03, 0x07,
                          0xA1, 0x20, 0x10, 0x3E, 0x64, 0x00, 0xF0, 0x03, 0x41, 0x10, 0xF7, 0x00,
                          0xF7, 0x01, 0x42, 0x05, 0xC3, 0x11, 0xFF, 0xFF, 0xFF, 0x7F, 0xF8, 0x00,
                          0xE1, 0x00, 0x40, 0x7F, 0xFF, 0x7F, 0x00, 0x00, 0xFF, 0x2F, 0x00};
    const auto size = static_cast<uint8_t>(events.size());
    Bytes file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0, size};
    file.insert(file.end(), events.begin(), events.end());
    const Bytes second = {'M', 'T', 'r', 'k', 0, 0, 0, 0}; // empty
    file.insert(file.end(), second.begin(), second.end());
    return file;
}

TEST(MidiMessageReader, WalksTheSameEventsThatGetMessagesMakes) {
    std::vector<std::string> paths;
    for (const char* name : {"example35.mid", "format2_two_tracks.mid", "header_long.mid", "running_status.mid",
                             "sysex_long.mid", "unknown_chunk.mid"}) {
        paths.push_back(kMidiDataDir + name);
    }
    QvkTest::TempDir dir;
    paths.push_back(dir.file("mixed.mid"));
    QvkTest::writeFile(paths.back(), mixedFile());

    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        MidiFile file;
        ASSERT_TRUE(file.read(path.c_str()));
        std::vector<uint32_t> counts;
        std::vector<std::vector<std::string>> walks;
        for (const TrackChunk* track : file.getTracks()) {
            counts.push_back(track->getMessageCount());
            walks.push_back(walked(*track));
        }
        for (size_t i = 0; i < walks.size(); ++i) {
            const TrackChunk& track = *file.getTracks()[static_cast<unsigned>(i)];
            EXPECT_EQ(objects(track), walks[i]);
            EXPECT_EQ(counts[i], walks[i].size());
            EXPECT_EQ(track.getMessageCount(), walks[i].size());
            // Once the objects exist, the reader walks them: the same events, now linked.
            EXPECT_EQ(walked(track, false), walks[i]);
        }
    }
}

TEST(MidiMessageReader, EventsOfTheMixedTrack) {
    QvkTest::TempDir dir;
    QvkTest::writeFile(dir.file("mixed.mid"), mixedFile());
    MidiFile file;
    ASSERT_TRUE(file.read(dir.file("mixed.mid").c_str()));
    ASSERT_EQ(file.getTracks().size(), 2);
    const std::vector<std::string> expected = {
        "0 0 0 144 15460",             // 90 3C 64
        "0 96 96 144 15360",           // running status: 3C 00
        "2 0 96 81 3 \x07\xA1\x20",    // tempo
        "0 16 112 144 15972",          // running status after the meta event: 3E 64
        "1 0 112 240 3 \x41\x10\xF7",  // system exclusive
        "1 0 112 247 1 \x42",          // escape
        "0 5 117 195 17",              // program change, one data byte
        "0 268435455 268435572 248 0", // system status F8 after the longest delta time
        "0 0 268435572 225 64",        // pitch bend
        "2 127 268435699 127 0 ",      // sequencer-specific meta, empty
        "2 0 268435699 47 0 ",         // end of track
    };
    EXPECT_EQ(walked(*file.getTracks()[0]), expected);
    EXPECT_TRUE(walked(*file.getTracks()[1]).empty());
}

TEST(MidiMessageReader, TracksKeepTheBytesTheyWereReadFrom) {
    // From the caller's bytes, which go away after the read: the tracks hold a copy.
    MidiFile fromMemory;
    std::vector<std::string> expected;
    {
        const Bytes bytes = mixedFile();
        ByteCursor cursor(bytes.data(), bytes.size(), ReadError::NotMidiFile);
        fromMemory.readFrom(cursor);
    }
    QvkTest::TempDir dir;
    QvkTest::writeFile(dir.file("mixed.mid"), mixedFile());
    {
        MidiFile reference;
        ASSERT_TRUE(reference.read(dir.file("mixed.mid").c_str()));
        expected = walked(*reference.getTracks()[0]);
        EXPECT_EQ(objects(*reference.getTracks()[0]), expected);
    }
    EXPECT_EQ(walked(*fromMemory.getTracks()[0]), expected);

    // A reader walking while the track makes its objects goes on over the bytes it started with.
    MidiFile file;
    ASSERT_TRUE(file.read(dir.file("mixed.mid").c_str()));
    const TrackChunk& track = *file.getTracks()[0];
    MessageReader reader(track);
    std::vector<std::string> lines;
    lines.push_back(describe(*reader.next()));
    EXPECT_EQ(track.getMessages().size(), static_cast<int>(expected.size()));
    while (const Message* message = reader.next()) {
        lines.push_back(describe(*message));
    }
    EXPECT_EQ(lines, expected);
}

TEST(MidiMessageReader, BuiltTracksAreWalkedThroughTheirObjects) {
    TrackChunk track;
    track.addMessage(MidiMessage::CreateNoteOn(0, 60, 100));
    track.addMessage(MetaMessage::CreateEndOfTrack());
    MessageReader reader(track);
    EXPECT_EQ(reader.next(), track.getMessages()[0]);
    EXPECT_EQ(reader.next(), track.getMessages()[1]);
    EXPECT_EQ(reader.next(), nullptr);
    EXPECT_EQ(track.getMessageCount(), 2u);
}

} // namespace
