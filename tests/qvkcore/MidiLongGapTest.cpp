// Delta times beyond what a file can hold, and the reader's use of the stream it is given.
#include "MidiTestSupport.h"

#include "qvkcore/midi/HeaderChunk.h"
#include "qvkcore/midi/MetaMessage.h"
#include "qvkcore/midi/MidiFile.h"
#include "qvkcore/midi/MidiMessage.h"
#include "qvkcore/midi/TrackChunk.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

using namespace Qvk::Midi;
using QvkTest::Bytes;

// A note far from the start (and one far from it) is written as gaps of empty Text events that the reader
// takes back: every event keeps its tick, and each delta in the file fits four bytes.
TEST(MidiLongGap, FarEventsAreWrittenAsAFileTheReaderTakes) {
    struct Case {
        uint32_t firstDelta;
        uint32_t secondDelta;
        int fillers; // empty Text events written before the notes
    };
    const Case cases[] = {
        {(1u << 28) - 1, 0, 0},
        {1u << 28, 5, 1},
        {(1u << 28) + 7, (1u << 29), 1 + 2},
        {UINT32_MAX, 1, 16},
    };
    QvkTest::TempDir dir;
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.firstDelta) + "+" + std::to_string(c.secondDelta);
        const std::string path = dir.file("far.mid");
        {
            MidiFile file;
            file.getHeader()->setDivision(96);
            auto* track = new TrackChunk();
            MidiMessage* const on = MidiMessage::CreateNoteOn(0, 60, 100);
            on->setDeltaTick(c.firstDelta);
            track->addMessage(on);
            MidiMessage* const off = MidiMessage::CreateNoteOn(0, 60, 0);
            off->setDeltaTick(c.secondDelta);
            track->addMessage(off);
            track->addMessage(MetaMessage::CreateEndOfTrack());
            file.addTrack(track);
            ASSERT_TRUE(file.write(Orv::U8String(path.c_str()))) << name;
        }
        MidiFile read;
        ASSERT_EQ(QvkTest::readError(QvkTest::readFile(path), read), "") << name;
        ASSERT_EQ(read.getTracks().size(), 1) << name;
        const auto& messages = read.getTracks()[0]->getMessages();
        ASSERT_EQ(messages.size(), static_cast<unsigned>(3 + c.fillers)) << name;
        int fillers = 0;
        std::vector<const MidiMessage*> notes;
        for (const Message* message : messages) {
            if (message->getType() == Message::Type::MetaMessage) {
                const auto* meta = static_cast<const MetaMessage*>(message);
                if (meta->getStatus() == MetaMessage::Status::Text) {
                    EXPECT_EQ(meta->getLength(), 0u) << name;
                    ++fillers;
                }
            } else if (message->getType() == Message::Type::MidiMessage) {
                notes.push_back(static_cast<const MidiMessage*>(message));
            }
        }
        EXPECT_EQ(fillers, c.fillers) << name;
        ASSERT_EQ(notes.size(), 2u) << name;
        EXPECT_EQ(notes[0]->getTick(), c.firstDelta) << name;
        EXPECT_EQ(notes[0]->getVelocity(), 100) << name;
        EXPECT_EQ(notes[1]->getTick(), c.firstDelta + c.secondDelta) << name;
        EXPECT_EQ(notes[1]->getVelocity(), 0) << name;
        // The other direction: midicsv, which refuses longer quantities, reads the file too.
        const std::string midicsv = QvkTest::FindTool("midicsv");
        if (!midicsv.empty()) {
            EXPECT_EQ(QvkTest::RunTool({midicsv, path, dir.file("far.csv")}), 0) << name;
        }
    }
}

// The readers that take a C stream leave it just after what they read, as stream readers do.
TEST(MidiLongGap, StreamReadersLeaveTheStreamAfterTheirBytes) {
    const Bytes bytes = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0,    0,  1,   0, 96,            // header
                         'M', 'T', 'r', 'k', 0, 0, 0, 8, 0, 0x90, 60, 100, 0, 0xFF, 0x2F, 0, // track
                         0x00};
    struct StreamCloser {
        void operator()(FILE* stream) const { std::fclose(stream); }
    };
    const std::unique_ptr<FILE, StreamCloser> stream(std::tmpfile());
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), stream.get()), bytes.size());
    std::rewind(stream.get());
    HeaderChunk header;
    HeaderChunk::Deserialization(stream.get(), &header);
    EXPECT_EQ(std::ftell(stream.get()), 14);
    const std::unique_ptr<TrackChunk> track(TrackChunk::Deserialization(stream.get()));
    EXPECT_EQ(std::ftell(stream.get()), 30);
    EXPECT_EQ(track->getMessages().size(), 2);
    EXPECT_EQ(std::fgetc(stream.get()), 0x00);

    std::fseek(stream.get(), 22, SEEK_SET);
    const std::unique_ptr<Message> message(Message::Deserialization(stream.get()));
    EXPECT_EQ(std::ftell(stream.get()), 26);
    EXPECT_EQ(message->getType(), Message::Type::MidiMessage);
}

// A track read from a file keeps its events in blocks; messages added afterwards come from the heap. Both
// kinds are freed with the track (the sanitizer build checks that nothing leaks or is freed twice).
TEST(MidiLongGap, ReadTracksTakeMoreMessages) {
    Bytes body;
    for (int i = 0; i < 3000; ++i) { // several blocks of messages
        const Bytes event = {0, 0x90, 60, 100, 0, 0xFF, 0x01, 2, 'h', 'i', 0, 0xF0, 1, 0xF7};
        body.insert(body.end(), event.begin(), event.end());
    }
    Bytes bytes = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k'};
    const auto size = static_cast<uint32_t>(body.size());
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<uint8_t>(size >> shift));
    }
    bytes.insert(bytes.end(), body.begin(), body.end());
    MidiFile file;
    ASSERT_EQ(QvkTest::readError(bytes, file), "");
    TrackChunk* const track = file.getTracks()[0];
    ASSERT_EQ(track->getMessages().size(), 9000);
    track->addMessage(MetaMessage::CreateEndOfTrack());
    const auto* text = static_cast<const MetaMessage*>(track->getMessages()[1]);
    ASSERT_EQ(text->getLength(), 2u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text->getData()), 2), "hi");
    EXPECT_EQ(track->getMessages()[8999]->getType(), Message::Type::SysExMessage);
    EXPECT_EQ(track->getMessages()[8998]->getNextMessage(), track->getMessages()[8999]);
}

} // namespace
