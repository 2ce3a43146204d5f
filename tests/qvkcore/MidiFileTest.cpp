/*
 * Tests the MIDI reading and writing layer by building files in memory, loading them from the test
 * data folder, and comparing results field by field or byte by byte. Files are built with the
 * header and chunk byte helpers, then read through MidiFile or through the low-level
 * Deserialization functions. Output is captured by writing into a tmpfile and reading its bytes
 * back, so every write path is checked against exact bytes. Several tests reset
 * MidiMessage::lastStatus before writing, because the running status carried between channel
 * messages is state kept per thread and shared by every serialization on that thread. Read faults
 * surface as thrown C strings, compared with the text returned by QvkTest::readError or the local
 * catching lambdas.
 */
#include "MidiTestSupport.h"

#include "qvkcore/midi/ByteCursor.h"
#include "qvkcore/midi/MetaMessage.h"
#include "qvkcore/midi/MidiFile.h"
#include "qvkcore/midi/MidiMessage.h"
#include "qvkcore/midi/SysExMessage.h"
#include "qvkcore/midi/Util.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace Qvk::Midi;
using QvkTest::Bytes;

// Reference files live under the build-provided QVK_TEST_DATA_DIR; the trailing slash lets tests
// append bare file names.
const std::string kDataDir = std::string(QVK_TEST_DATA_DIR) + "/midi/";

// Closes the stream when its Stream owner is destroyed, so each temporary file ends with the
// helper or test that opened it.
struct StreamCloser {
    void operator()(FILE* stream) const { std::fclose(stream); }
};
using Stream = std::unique_ptr<FILE, StreamCloser>;

// Flushes pending writes before rewinding, so bytes still buffered by the writer are part of what
// is read back; then collects every byte up to EOF.
Bytes streamBytes(FILE* stream) {
    std::fflush(stream);
    std::rewind(stream);
    Bytes bytes;
    // fgetc returns an int so that EOF stays distinct from a 0xFF byte; the narrowing cast happens
    // only after that check.
    for (int c; (c = std::fgetc(stream)) != EOF;) {
        bytes.push_back(static_cast<uint8_t>(c));
    }
    return bytes;
}

// Writes the whole file into a fresh temporary stream and returns its bytes; a failed write is
// recorded as a test failure, and whatever was written is still returned.
Bytes written(MidiFile& file) {
    const Stream stream(std::tmpfile());
    EXPECT_TRUE(file.writeTo(stream.get()));
    return streamBytes(stream.get());
}

// Single-message counterpart: a channel message's bytes depend on the thread's current
// MidiMessage::lastStatus, which is why callers reset it first.
Bytes written(const Message& message) {
    const Stream stream(std::tmpfile());
    EXPECT_TRUE(message.serialization(stream.get()));
    return streamBytes(stream.get());
}

// Encodes one value as a variable-length quantity; the writer must report a non-zero result for
// the encoding to count as written.
Bytes vlq(uint32_t value) {
    const Stream stream(std::tmpfile());
    EXPECT_NE(Util::WriteVLQ(stream.get(), value), 0u);
    return streamBytes(stream.get());
}

// A file whose bytes are given, for reading through a stream.
Stream memoryStream(const Bytes& bytes) {
    // The rewind after writing lets the reader start at the first byte instead of at the end.
    Stream stream(std::tmpfile());
    std::fwrite(bytes.data(), 1, bytes.size(), stream.get());
    std::rewind(stream.get());
    return stream;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Builds a 14-byte MThd chunk of declared length 6 with three big-endian 16-bit words; for
// example, division 96 gives 0x00 0x60 and 0xE728 gives 0xE7 0x28.
Bytes header(uint16_t format, uint16_t tracks, uint16_t division) {
    return {'M',
            'T',
            'h',
            'd',
            0,
            0,
            0,
            6,
            static_cast<uint8_t>(format >> 8),
            static_cast<uint8_t>(format),
            static_cast<uint8_t>(tracks >> 8),
            static_cast<uint8_t>(tracks),
            static_cast<uint8_t>(division >> 8),
            static_cast<uint8_t>(division)};
}

// Prefixes the body with the first four characters of type and its 32-bit big-endian length; a
// 22-byte body gets 00 00 00 16.
Bytes chunk(const char* type, const Bytes& body) {
    const auto size = static_cast<uint32_t>(body.size());
    Bytes bytes = {static_cast<uint8_t>(type[0]),   static_cast<uint8_t>(type[1]),    static_cast<uint8_t>(type[2]),
                   static_cast<uint8_t>(type[3]),   static_cast<uint8_t>(size >> 24), static_cast<uint8_t>(size >> 16),
                   static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size)};
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

// Fetches a message by position and records a failure if it is not a channel message before
// viewing it as one.
const MidiMessage& midiAt(const TrackChunk& track, int index) {
    const Message* message = track.getMessages()[static_cast<unsigned>(index)];
    EXPECT_EQ(message->getType(), Message::Type::MidiMessage);
    return static_cast<const MidiMessage&>(*message);
}

TEST(MidiWriter, WritesTheReferenceFileByteForByte) {
    MidiFile file;
    file.getHeader()->setFormat(FileFormat::Simultaneous);
    file.getHeader()->setDivision(96);
    // The test builds a two-note track by hand, so the writer's choice of status bytes can be
    // checked exactly.
    auto* track = new TrackChunk();
    track->addMessage(MidiMessage::CreateNoteOn(0, 60, 100));
    Message* off = MidiMessage::CreateNoteOff(0, 60, 0);
    off->setDeltaTick(96);
    track->addMessage(off);
    track->addMessage(MetaMessage::CreateEndOfTrack());
    file.addTrack(track);

    // Header for format 1, one track, division 0x0060 = 96; MTrk of length 0x0C holding delta 0
    // NoteOn 3C 64, delta 0x60 with a fresh 0x80 status because it differs from 0x90, delta 0 end
    // of track; then one 0x00 after the chunk that the writer appends.
    const Bytes expected = {0x4D, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06, 0x00, 0x01, 0x00, 0x01,
                            0x00, 0x60, 0x4D, 0x54, 0x72, 0x6B, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x90,
                            0x3C, 0x64, 0x60, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00, 0x00};
    EXPECT_EQ(written(file), expected);
    EXPECT_EQ(file.getHeader()->getNTracks(), 1);
    // The checked-in reference file holds the same bytes, so the writer's output and the data file
    // cannot drift apart.
    EXPECT_EQ(QvkTest::readFile(kDataDir + "example35.mid"), expected);

    // Through a path as well, and read back: the trailing 0x00 is ignored.
    QvkTest::TempDir dir;
    const std::string path = dir.file("reference.mid");
    ASSERT_TRUE(file.write(path.c_str()));
    EXPECT_EQ(QvkTest::readFile(path), expected);
    MidiFile back;
    ASSERT_TRUE(back.read(path.c_str()));
    EXPECT_EQ(back.getHeader()->getFormat(), FileFormat::Simultaneous);
    EXPECT_EQ(back.getHeader()->getDivision(), 96);
    ASSERT_EQ(back.getTracks().size(), 1);
    const TrackChunk& readTrack = *back.getTracks()[0];
    ASSERT_EQ(readTrack.getMessages().size(), 3);
    EXPECT_EQ(midiAt(readTrack, 0).getNote(), 60);
    EXPECT_EQ(midiAt(readTrack, 0).getVelocity(), 100);
    EXPECT_EQ(midiAt(readTrack, 1).getStatus(), MidiMessage::Status::NoteOff);
    // Ticks are absolute: the reader adds each delta to the previous tick, so the NoteOff at delta
    // 96 has tick 96, and the end-of-track at delta 0 is also at 96.
    EXPECT_EQ(midiAt(readTrack, 1).getTick(), 96u);
    const Message* last = readTrack.getMessages()[2];
    EXPECT_EQ(last->getType(), Message::Type::MetaMessage);
    EXPECT_EQ(last->getTick(), 96u);
    // The reader links each event to the next.
    EXPECT_EQ(readTrack.getMessages()[0]->getNextMessage(), readTrack.getMessages()[1]);
    EXPECT_EQ(readTrack.getMessages()[1]->getNextMessage(), last);
    EXPECT_EQ(last->getNextMessage(), nullptr);
}

TEST(MidiWriter, VariableLengthQuantities) {
    struct Case {
        uint32_t value;
        Bytes bytes;
    };
    // Seven value bits per byte, high bit set on every byte but the last: 0x80 is 1·128+0 → 81 00,
    // 0x2000 is 64·128 → C0 00, and 0x3FFF is 127·128+127 → FF 7F.
    const Case cases[] = {
        {0, {0x00}},
        {0x7F, {0x7F}},
        {0x80, {0x81, 0x00}},
        {0x2000, {0xC0, 0x00}},
        {0x3FFF, {0xFF, 0x7F}},
        {0x4000, {0x81, 0x80, 0x00}},
        {(1u << 28) - 1, {0xFF, 0xFF, 0xFF, 0x7F}},
        {1u << 28, {0x81, 0x80, 0x80, 0x80, 0x00}}, // five bytes: beyond what a reader takes
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vlq(c.value), c.bytes) << c.value;
        const Stream stream = memoryStream(c.bytes);
        uint32_t count = 0;
        // Encodings of up to four bytes round-trip through both ByteCursor and Util::ReadVLQ, each
        // of which reports the bytes consumed in count; the rewind gives the second reader the
        // same input.
        if (c.bytes.size() <= 4) {
            ByteCursor cursor = ByteCursor::RestOfStream(stream.get(), "short");
            EXPECT_EQ(cursor.readVLQ(count), c.value);
            EXPECT_EQ(count, c.bytes.size());
            std::rewind(stream.get());
            EXPECT_EQ(Util::ReadVLQ(stream.get(), count), c.value);
        } else {
            // For the five-byte encoding the cursor throws a C string instead of returning; the
            // lambda yields that text, or an empty string if nothing was thrown.
            ByteCursor cursor = ByteCursor::RestOfStream(stream.get(), "short");
            EXPECT_STREQ(([&] {
                             try {
                                 cursor.readVLQ(count);
                             } catch (const char* text) {
                                 return text;
                             }
                             return "";
                         })(),
                         "动态字节过长");
        }
    }
}

TEST(MidiWriter, EventEncodings) {
    // Zeroing the running status makes the next channel message write its status byte instead of
    // omitting it after a status left by an earlier test on this thread.
    MidiMessage::lastStatus = 0;
    // 500000 is 0x07A120, written as three bytes after FF 51 03.
    EXPECT_EQ(written(*std::unique_ptr<Message>(MetaMessage::CreateSetTempo(500000))),
              (Bytes{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}));
    EXPECT_EQ(written(*std::unique_ptr<Message>(MetaMessage::CreateEndOfTrack())), (Bytes{0x00, 0xFF, 0x2F, 0x00}));
    MidiMessage::lastStatus = 0;
    // Channel 0x13 is masked to 3, giving status 0xC3; a program change carries a single data
    // byte.
    EXPECT_EQ(written(*std::unique_ptr<Message>(MidiMessage::CreateProgramChange(0x13, 5))), (Bytes{0x00, 0xC3, 0x05}));
    MidiMessage::lastStatus = 0;
    EXPECT_EQ(written(*std::unique_ptr<Message>(MidiMessage::CreatePitchBend(2, 0x0040))),
              (Bytes{0x00, 0xE2, 0x00, 0x40}));
    MidiMessage::lastStatus = 0;
    // The tempo keeps only its low 24 bits.
    EXPECT_EQ(written(*std::unique_ptr<Message>(MetaMessage::CreateSetTempo(0x12345678))),
              (Bytes{0x00, 0xFF, 0x51, 0x03, 0x34, 0x56, 0x78}));
}

TEST(MidiMessages, FactoriesAndAccessors) {
    // Velocity 200 is above the 7-bit data range, yet it is kept as given.
    const std::unique_ptr<MidiMessage> on(MidiMessage::CreateNoteOn(0x1A, 64, 200));
    EXPECT_EQ(on->getChannel(), 0x0A); // channel masked to 4 bits
    EXPECT_EQ(on->getStatus(), MidiMessage::Status::NoteOn);
    EXPECT_EQ(on->getData(), 64 * 256 + 200); // data bytes not masked
    EXPECT_EQ(on->getNote(), 64);
    EXPECT_EQ(on->getVelocity(), 200);
    EXPECT_EQ(on->getDeltaTick(), 0u);
    EXPECT_EQ(on->getTick(), 0u);
    EXPECT_EQ(on->getNextMessage(), nullptr);

    const std::unique_ptr<MidiMessage> control(MidiMessage::CreateControlChange(1, 7, 100));
    EXPECT_EQ(control->getByte1(), 7);
    EXPECT_EQ(control->getByte2(), 100);
    EXPECT_EQ(control->getNote(), 0); // only notes have a key and velocity
    EXPECT_EQ(control->getVelocity(), 0);

    const std::unique_ptr<MidiMessage> program(MidiMessage::CreateProgramChange(0, 42));
    // A one-data-byte message keeps its value in the low byte of the data word, so getData and
    // getByte2 both read 42.
    EXPECT_EQ(program->getData(), 42);
    EXPECT_EQ(program->getByte2(), 42);
    EXPECT_EQ(std::unique_ptr<MidiMessage>(MidiMessage::CreateChannelPressure(3, 9))->getData(), 9);
    EXPECT_EQ(std::unique_ptr<MidiMessage>(MidiMessage::CreatePolyphonicKeyPressure(3, 60, 9))->getData(),
              60 * 256 + 9);

    // Centre bend 8192: least significant 7 bits first (high byte of the word), then the most significant.
    const std::unique_ptr<MidiMessage> bend(MidiMessage::CreatePitchBend(0, 0x0040));
    EXPECT_EQ(bend->getPitchBend(), 8192);
    // 0x7F7F puts 127 in both 7-bit halves: 127 + 127·128 = 16383, the top of the bend range.
    EXPECT_EQ(std::unique_ptr<MidiMessage>(MidiMessage::CreatePitchBend(0, 0x7F7F))->getPitchBend(), 16383);

    const std::unique_ptr<MetaMessage> tempo(MetaMessage::CreateSetTempo(500000));
    EXPECT_EQ(tempo->getStatus(), MetaMessage::Status::SetTempo);
    ASSERT_EQ(tempo->getLength(), 3u);
    // 500000 = 0x07A120, so the first of its three data bytes is 0x07.
    EXPECT_EQ(tempo->getData()[0], 0x07);
    const std::unique_ptr<MetaMessage> end(MetaMessage::CreateEndOfTrack());
    EXPECT_EQ(end->getStatus(), MetaMessage::Status::EndOfTrack);
    EXPECT_EQ(end->getLength(), 0u);

    // Channel messages copy member by member.
    MidiMessage copy = *on;
    EXPECT_EQ(copy.getData(), on->getData());
    EXPECT_EQ(copy.getChannel(), on->getChannel());
}

TEST(MidiReader, RunningStatusIsReadAndWrittenBack) {
    // 90 3C 64, then 3C 00 without status, a tempo meta, then 3E 64 still on the running 0x90.
    const Bytes original = QvkTest::readFile(kDataDir + "running_status.mid");
    MidiFile file;
    ASSERT_TRUE(file.read((kDataDir + "running_status.mid").c_str()));
    EXPECT_EQ(file.getHeader()->getFormat(), FileFormat::SingleTrack);
    EXPECT_EQ(file.getHeader()->getDivision(), 480);
    const TrackChunk& track = *file.getTracks()[0];
    ASSERT_EQ(track.getMessages().size(), 7);
    EXPECT_EQ(midiAt(track, 0).getStatus(), MidiMessage::Status::NoteOn);
    EXPECT_EQ(midiAt(track, 1).getStatus(), MidiMessage::Status::NoteOn);
    EXPECT_EQ(midiAt(track, 1).getNote(), 60);
    EXPECT_EQ(midiAt(track, 1).getVelocity(), 0);
    EXPECT_EQ(midiAt(track, 1).getTick(), 96u);
    EXPECT_EQ(track.getMessages()[2]->getType(), Message::Type::MetaMessage);
    // Meta events neither set nor clear the running status on reading.
    EXPECT_EQ(midiAt(track, 3).getStatus(), MidiMessage::Status::NoteOn);
    EXPECT_EQ(midiAt(track, 3).getNote(), 62);
    EXPECT_EQ(midiAt(track, 5).getStatus(), MidiMessage::Status::ControlChange);

    // Written back: the message after the meta event carries its status again (writing clears the running
    // status at meta events), so the output is the input plus that one status byte and the final 0x00.
    const Bytes out = written(file);
    Bytes expected = original;
    const Bytes afterTempo = {0x07, 0xA1, 0x20, 0x00};
    // Locates the tempo's data 07 A1 20 followed by the next event's delta 0x00; the restated
    // status belongs right after that delta, four bytes on.
    auto at = std::search(expected.begin(), expected.end(), afterTempo.begin(), afterTempo.end());
    ASSERT_NE(at, expected.end());
    expected.insert(at + 4, 0x90);
    // Byte 21 is the low byte of the MTrk length field (14 header bytes, 4 type bytes, then length
    // bytes 18 to 21); adding one accounts for the inserted status, which holds while that byte
    // does not wrap past 0xFF.
    expected[21] += 1; // the track chunk's length byte
    expected.push_back(0x00);
    EXPECT_EQ(out, expected);
}

TEST(MidiWriter, RunningStatusOnlyAcrossChannelMessagesOfOneTrack) {
    MidiFile file;
    auto* first = new TrackChunk();
    first->addMessage(MidiMessage::CreateNoteOn(0, 60, 100));
    first->addMessage(MidiMessage::CreateNoteOn(0, 62, 100)); // same status: omitted
    first->addMessage(MetaMessage::CreateSetTempo(500000));   // clears
    first->addMessage(MidiMessage::CreateNoteOn(0, 64, 100)); // written again
    first->addMessage(MidiMessage::CreateNoteOn(1, 64, 100)); // other channel: new status
    file.addTrack(first);
    auto* second = new TrackChunk();
    second->addMessage(MidiMessage::CreateNoteOn(1, 65, 100)); // a new track starts without running status
    file.addTrack(second);

    // An untouched header is written as format 0 with division 0, and the track count of 2 comes
    // from the two added tracks.
    const Bytes expected = concat({header(0, 2, 0),
                                   chunk("MTrk", {0x00, 0x90, 60,   100,  0x00, 62, 100, 0x00, 0xFF, 0x51, 0x03,
                                                  0x07, 0xA1, 0x20, 0x00, 0x90, 64, 100, 0x00, 0x91, 64,   100}),
                                   chunk("MTrk", {0x00, 0x91, 65, 100}),
                                   {0x00}});
    EXPECT_EQ(written(file), expected);
    EXPECT_EQ(file.getHeader()->getNTracks(), 2);
}

// In the independent format each track's ticks restart at zero: the second track's first event has
// tick 5, not 5 past the first track's end.
TEST(MidiReader, TracksOfAFormat2FileStartAtTickZero) {
    MidiFile file;
    ASSERT_TRUE(file.read((kDataDir + "format2_two_tracks.mid").c_str()));
    EXPECT_EQ(file.getHeader()->getFormat(), FileFormat::Independent);
    ASSERT_EQ(file.getTracks().size(), 2);
    EXPECT_EQ(file.getTracks()[0]->getMessages()[0]->getTick(), 10u);
    EXPECT_EQ(file.getTracks()[0]->getMessages()[1]->getTick(), 20u);
    EXPECT_EQ(file.getTracks()[1]->getMessages()[0]->getTick(), 5u);
    EXPECT_EQ(midiAt(*file.getTracks()[1], 0).getStatus(), MidiMessage::Status::ProgramChange);
    EXPECT_EQ(midiAt(*file.getTracks()[1], 0).getData(), 5);
}

TEST(MidiReader, ChunkLayoutsThatAreReadable) {
    // A longer header is honoured (its extra bytes skipped); chunks of unknown type are skipped by size.
    for (const char* name : {"header_long.mid", "unknown_chunk.mid"}) {
        MidiFile file;
        ASSERT_TRUE(file.read((kDataDir + name).c_str())) << name;
        ASSERT_EQ(file.getTracks().size(), 1) << name;
        EXPECT_EQ(file.getTracks()[0]->getMessages().size(), 3) << name;
        EXPECT_EQ(file.getHeader()->getDivision(), 96) << name;
    }

    // A track of length 0 is empty; a track count of 0 reads nothing more.
    MidiFile empty;
    // An empty readError text means the read succeeded; a zero-length MTrk gives a track with no
    // messages, and the next chunk is still read.
    EXPECT_EQ(
        QvkTest::readError(concat({header(1, 2, 96), chunk("MTrk", {}), chunk("MTrk", {0x00, 0xC0, 0x01})}), empty),
        "");
    ASSERT_EQ(empty.getTracks().size(), 2);
    EXPECT_EQ(empty.getTracks()[0]->getMessages().size(), 0);
    EXPECT_EQ(empty.getTracks()[1]->getMessages().size(), 1);
    MidiFile none;
    // With a track count of 0, the two stray bytes after the header are never examined, so they
    // cause no error.
    EXPECT_EQ(QvkTest::readError(concat({header(0, 0, 96), {0xDE, 0xAD}}), none), "");
    EXPECT_EQ(none.getTracks().size(), 0);

    // An SMPTE division word is kept as it is.
    MidiFile smpte;
    // With its high bit set, the division word is in SMPTE form; the reader keeps the raw 16 bits
    // without converting them.
    EXPECT_EQ(QvkTest::readError(concat({header(0, 1, 0xE728), chunk("MTrk", {0x00, 0xFF, 0x2F, 0x00})}), smpte), "");
    EXPECT_EQ(smpte.getHeader()->getDivision(), 0xE728);
}

TEST(MidiReader, LongSystemExclusiveKeepsAllItsBytes) {
    MidiFile file;
    ASSERT_TRUE(file.read((kDataDir + "sysex_long.mid").c_str()));
    const TrackChunk& track = *file.getTracks()[0];
    ASSERT_EQ(track.getMessages().size(), 2);
    ASSERT_EQ(track.getMessages()[0]->getType(), Message::Type::SysExMessage);
    const auto& sysEx = static_cast<const SysExMessage&>(*track.getMessages()[0]);
    EXPECT_EQ(sysEx.getStatus(), SysExMessage::Status::SysEx);
    // getLength holds only the low 8 bits of the size (298 & 0xFF = 42), while getDataSize gives
    // the full 298 bytes.
    EXPECT_EQ(sysEx.getLength(), 298 & 0xFF);
    ASSERT_EQ(sysEx.getDataSize(), 298u);
    // The closing 0xF7 is stored as the last data byte.
    EXPECT_EQ(sysEx.getData()[297], 0xF7);
    // The end-of-track event after it is found where it belongs.
    EXPECT_EQ(track.getMessages()[1]->getType(), Message::Type::MetaMessage);

    // Written back whole.
    Bytes expected = QvkTest::readFile(kDataDir + "sysex_long.mid");
    // Written back, the file equals the input plus the trailing 0x00 the writer always appends.
    expected.push_back(0x00);
    EXPECT_EQ(written(file), expected);
}

TEST(MidiReader, MalformedFilesGiveTheirError) {
    const Bytes track = chunk("MTrk", {0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x2F, 0x00});
    struct Case {
        const char* name;
        Bytes bytes;
        const char* error;
    };
    // Faults in the file header share one text, as do absent or cut track chunks; every read that
    // would cross a chunk or stream end shares another; only the format, overlong quantities and a
    // missing status byte have texts of their own.
    const Case cases[] = {
        {"empty file", {}, "无法识别的Mid文件"},
        {"not a MIDI file", concat({{'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96}, track}), "无法识别的Mid文件"},
        {"header cut short", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1}, "无法识别的Mid文件"},
        {"header shorter than 6", concat({{'M', 'T', 'h', 'd', 0, 0, 0, 4, 0, 0, 0, 1}, track}), "无法识别的Mid文件"},
        {"header length past the end",
         {'M', 'T', 'h', 'd', 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1, 0, 96},
         "无法识别的Mid文件"},
        {"format 3", concat({header(3, 1, 96), track}), "无法识别的Mid格式"},
        {"fewer tracks than counted", concat({header(1, 2, 96), track}), "无法识别的轨道块"},
        {"trailing zero counted as a track", concat({header(1, 2, 96), track, {0x00}}), "无法识别的轨道块"},
        {"track header cut short", concat({header(0, 1, 96), {'M', 'T', 'r', 'k', 0, 0}}), "无法识别的轨道块"},
        {"unknown chunk past the end", concat({header(0, 1, 96), {'J', 'U', 'N', 'K', 0, 0, 0x10, 0}, track}),
         "无法识别的轨道块"},
        {"track length past the end", concat({header(0, 1, 96), {'M', 'T', 'r', 'k', 0xFF, 0xFF, 0xFF, 0xF0, 0x00}}),
         "数据区大小与实际不同"},
        {"event crosses the chunk end", concat({header(0, 1, 96), chunk("MTrk", {0x00, 0x90, 0x3C})}),
         "数据区大小与实际不同"},
        {"chunk ends inside a delta time", concat({header(0, 1, 96), chunk("MTrk", {0x00, 0xC0, 0x01, 0x81})}),
         "数据区大小与实际不同"},
        {"meta length past the chunk", concat({header(0, 1, 96), chunk("MTrk", {0x00, 0xFF, 0x01, 0x05, 'a', 'b'})}),
         "数据区大小与实际不同"},
        {"huge meta length", concat({header(0, 1, 96), chunk("MTrk", {0x00, 0xFF, 0x01, 0xFF, 0xFF, 0xFF, 0x7F})}),
         "数据区大小与实际不同"},
        {"meta length cut off", concat({header(0, 1, 96), chunk("MTrk", {0x00, 0xFF, 0x01, 0x81})}),
         "数据区大小与实际不同"},
        {"sysex length past the chunk", concat({header(0, 1, 96), chunk("MTrk", {0x00, 0xF0, 0x10, 0x41, 0xF7})}),
         "数据区大小与实际不同"},
        {"five-byte delta time", concat({header(0, 1, 96), chunk("MTrk", {0x81, 0x80, 0x80, 0x80, 0x00, 0xC0, 0x01})}),
         "动态字节过长"},
        {"five-byte meta length",
         concat({header(0, 1, 96), chunk("MTrk", {0x00, 0xFF, 0x01, 0x80, 0x80, 0x80, 0x80, 0x00})}), "动态字节过长"},
        {"data byte at track start", concat({header(0, 1, 96), chunk("MTrk", {0x00, 0x3C, 0x64})}), "缺少状态字节"},
        {"running status does not cross tracks", concat({header(1, 2, 96), track, chunk("MTrk", {0x00, 0x3C, 0x64})}),
         "缺少状态字节"},
        {"data byte after a system status", concat({header(0, 1, 96), chunk("MTrk", {0x00, 0xF1, 0x00, 0x3C, 0x64})}),
         "缺少状态字节"},
    };
    // A fresh MidiFile for each case keeps tracks read before one fault from reaching the next
    // case.
    for (const Case& c : cases) {
        MidiFile file;
        EXPECT_EQ(QvkTest::readError(c.bytes, file), c.error) << c.name;
    }
}

TEST(MidiReader, TracksReadBeforeAFaultStay) {
    const Bytes good = chunk("MTrk", {0x00, 0x90, 0x3C, 0x64});
    const Bytes bad = chunk("MTrk", {0x00, 0x90, 0x3C});
    MidiFile file;
    // The header counts three tracks and the second is cut inside its NoteOn, so reading stops
    // there: the first track is kept and the third is never reached.
    EXPECT_EQ(QvkTest::readError(concat({header(1, 3, 96), good, bad, good}), file), "数据区大小与实际不同");
    ASSERT_EQ(file.getTracks().size(), 1);
    EXPECT_EQ(file.getTracks()[0]->getMessages().size(), 1);
}

TEST(MidiFileIo, UnopenablePathsAndNullStreams) {
    QvkTest::TempDir dir;
    MidiFile file;
    file.getHeader()->setDivision(123);
    EXPECT_FALSE(file.read(dir.file("missing.mid").c_str()));
    EXPECT_FALSE(file.read(""));
    EXPECT_FALSE(file.read(dir.path().c_str())); // a folder
    // Failed opens change nothing: the division set before stays at 123 and no tracks appear.
    EXPECT_EQ(file.getHeader()->getDivision(), 123);
    EXPECT_EQ(file.getTracks().size(), 0);
    EXPECT_FALSE(file.write(dir.file("no/such/folder/out.mid").c_str()));

    // Runs the action and returns the C string it throws, or an empty string if it returns
    // normally.
    const auto thrown = [](auto&& action) -> std::string {
        try {
            action();
        } catch (const char* text) {
            return text;
        }
        return "";
    };
    HeaderChunk header;
    // Each Deserialization throws on a null stream rather than returning an empty result.
    EXPECT_EQ(thrown([&] { HeaderChunk::Deserialization(nullptr, &header); }), "无效的文件指针");
    EXPECT_EQ(thrown([] { delete TrackChunk::Deserialization(static_cast<FILE*>(nullptr)); }), "无效的文件指针");
    EXPECT_EQ(thrown([] { delete Message::Deserialization(static_cast<FILE*>(nullptr)); }), "无效的文件指针");
    // Serialization reports a null stream by returning false instead of throwing.
    EXPECT_FALSE(header.serialization(nullptr));
}

TEST(MidiFileIo, LowLevelReadersWorkOnAStream) {
    const Stream stream = memoryStream(
        concat({header(2, 1, 480), chunk("XXXX", {1, 2}), chunk("MTrk", {0x00, 0xB0, 0x07, 0x64, 0x10, 0x3C, 0x00})}));
    HeaderChunk header;
    HeaderChunk::Deserialization(stream.get(), &header);
    EXPECT_EQ(header.getFormat(), FileFormat::Independent);
    EXPECT_EQ(header.getNTracks(), 1);
    EXPECT_EQ(header.getDivision(), 480);
    const std::unique_ptr<TrackChunk> track(TrackChunk::Deserialization(stream.get()));
    ASSERT_EQ(track->getMessages().size(), 2);
    EXPECT_EQ(midiAt(*track, 1).getByte1(), 0x3C);
    // The second event has no status byte and runs on 0xB0; its delta 0x10 gives tick 16.
    EXPECT_EQ(midiAt(*track, 1).getTick(), 16u);
    EXPECT_EQ(std::fgetc(stream.get()), EOF); // the stream stands after the chunk

    // 0x83 0x60 is 3·128 + 0x60 = 480; FF 03 02 is a two-byte track name, and the trailing 0x42
    // must stay unread.
    const Stream event = memoryStream({0x83, 0x60, 0xFF, 0x03, 0x02, 'h', 'i', 0x42});
    const std::unique_ptr<Message> meta(Message::Deserialization(event.get()));
    EXPECT_EQ(meta->getDeltaTick(), 480u);
    ASSERT_EQ(meta->getType(), Message::Type::MetaMessage);
    EXPECT_EQ(static_cast<const MetaMessage&>(*meta).getStatus(), MetaMessage::Status::TrackName);
    EXPECT_EQ(std::fgetc(event.get()), 0x42);

    const Stream words = memoryStream({0x12, 0x34, 0x56, 0x78, 0x9A});
    EXPECT_EQ(Util::Read16(words.get()), 0x1234);
    EXPECT_EQ(Util::Read32(words.get()), 0x56789A00u); // missing bytes count as 0
    // The test expects to run on a little-endian host.
    EXPECT_FALSE(Util::IsBigEndian());
}

TEST(MidiFileIo, WriteErrorsAreReported) {
    MidiFile file;
    auto* track = new TrackChunk();
    track->addMessage(MetaMessage::CreateEndOfTrack());
    file.addTrack(track);
    // A stream opened for reading takes no bytes.
    QvkTest::TempDir dir;
    // An empty file opened with "rb" accepts no writes, so writeTo must report the failure.
    QvkTest::writeFile(dir.file("readonly.mid"), {});
    const Stream readOnly(std::fopen(dir.file("readonly.mid").c_str(), "rb"));
    EXPECT_FALSE(file.writeTo(readOnly.get()));
    // A full device fails at the latest when the file is closed.
    if (FILE* probe = std::fopen("/dev/full", "wb")) {
        std::fclose(probe);
        EXPECT_FALSE(file.write("/dev/full"));
    }
    // A channel message with a data byte for its status cannot be encoded.
    MidiMessage bad(0x3C, 0);
    const Stream sink(std::tmpfile());
    EXPECT_FALSE(bad.serialization(sink.get()));
}

TEST(MidiFileIo, RunningStatusIsPerThread) {
    // 0x95 marks this thread's value; the other thread reads running_status.mid, whose last
    // channel status is 0xB0 from its control change.
    MidiMessage::lastStatus = 0x95;
    uint8_t seenByOtherThread = 0;
    std::thread other([&] {
        MidiFile file;
        EXPECT_TRUE(file.read((kDataDir + "running_status.mid").c_str()));
        seenByOtherThread = MidiMessage::lastStatus;
    });
    other.join();
    // After the join, the other thread ended at 0xB0 while this thread still sees 0x95, so each
    // thread has its own running status.
    EXPECT_EQ(seenByOtherThread, 0xB0);
    EXPECT_EQ(MidiMessage::lastStatus, 0x95);
    // Reset so later tests on this thread start without a running status.
    MidiMessage::lastStatus = 0;
}

} // namespace
