// The note clipboard block: the bytes a copy writes (field by field, padding zero, relative ticks, the
// example tag), the reader that takes a block whole or not at all, and placing the notes at a paste tick.
// Without a display the clipboard layer keeps the block in the process.

#include "app/pianoroll/NoteClipboard.h"
#include "tests/app/ProgramEditor.h"

#include "orvapp/platform/PlatformClipboard.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using AppTest::ProgramEditor;
using Qvk::Track;
namespace NoteClipboard = Qvk::NoteClipboard;

using Bytes = std::vector<uint8_t>;

// Writes the four bytes of `value` lowest first, so 960 (0x3C0) becomes c0 03 00 00; every
// multi-byte field of the block is built this way.
void PutU32(Bytes& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

// One record as the block lays it out; `fill` goes into the padding bytes.
Bytes Record(uint32_t tick, uint32_t length, uint8_t key, float velocity, uint8_t spare = 0, uint8_t fill = 0) {
    // The 20-byte record: tick (4), length (4), key (1), three padding bytes, velocity bits (4),
    // spare (1), three padding bytes.
    Bytes out;
    PutU32(out, tick);
    PutU32(out, length);
    out.push_back(key);
    out.insert(out.end(), 3, fill);
    // The velocity goes in as its float bit pattern, copied through memcpy and then written lowest
    // byte first like the integer fields.
    uint32_t bits = 0;
    std::memcpy(&bits, &velocity, 4);
    PutU32(out, bits);
    out.push_back(spare);
    out.insert(out.end(), 3, fill);
    return out;
}

// A 14-byte tag followed by a 4-byte count makes the 18-byte header. `tag` must point at 14 or
// more bytes. `count` is written as given, so a block can claim a different number of records than
// it carries.
Bytes Block(const char* tag, uint32_t count, const std::vector<Bytes>& records) {
    Bytes out(tag, tag + 14);
    PutU32(out, count);
    for (const Bytes& record : records) {
        out.insert(out.end(), record.begin(), record.end());
    }
    return out;
}

// The consistent case, where the header's count equals the number of records passed.
Bytes Block(const std::vector<Bytes>& records) {
    return Block(NoteClipboard::Tag, static_cast<uint32_t>(records.size()), records);
}

// Two lower-case digits per byte (0xAB gives "ab"), so a failed comparison prints the differing
// bytes as readable text.
std::string Hex(const Bytes& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t byte : bytes) {
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}

TEST(NoteClipboardBlock, CopyWritesRelativeTicksFieldByFieldWithZeroPadding) {
    ProgramEditor program;
    Track* track = program.newTrack();
    ASSERT_NE(track, nullptr);
    // Notes built from records whose padding is not zero: none of it may reach the clipboard.
    Orv::SArray<Track::NoteEvent*> notes;
    // Owns the events while `notes` holds raw pointers to them.
    std::vector<std::unique_ptr<Track::NoteEvent>> owned;
    const struct {
        uint32_t tick, length;
        uint8_t key;
        float velocity;
    } made[] = {{1000, 96, 74, 0.25f}, {960, 48, 72, 0.5f}, {1096, 0, 76, 1.0f}};
    for (const auto& m : made) {
        Track::RawNoteData data{};
        // Every byte of the record starts as 0xAB, the padding included. The copy only matches
        // `expected` if it writes each field on its own and puts zeros in the padding.
        std::memset(static_cast<void*>(&data), 0xAB, sizeof(data));
        data.tick = m.tick;
        data.length = m.length;
        data.key = m.key;
        data.velocity = m.velocity;
        // The spare byte is set back to zero so that only the padding still carries 0xAB.
        data.spare = 0;
        owned.push_back(std::make_unique<Track::NoteEvent>(data));
        notes.append(owned.back().get());
    }
    // The notes are handed over in array order, which is not tick order.
    ASSERT_EQ(Qvk::CopyNotesToClipboard(notes), 1);
    const auto block = Orv::PlatformClipboard::Get().readFormat(NoteClipboard::FormatName);
    ASSERT_TRUE(block.has_value());
    // In array order, ticks from the earliest (960).
    const Bytes expected = Block({Record(40, 96, 74, 0.25f), Record(0, 48, 72, 0.5f), Record(136, 0, 76, 1.0f)});
    // 18 header bytes plus 20 per record gives 78 for three notes.
    EXPECT_EQ(block->size(), 18u + 20u * 3u);
    EXPECT_EQ(Hex(*block), Hex(expected));

    // An example project tags its notes; an empty copy is the bare 18-byte header.
    program.project->setExampleProject(true);
    // With the example flag set, an empty selection still produces a block: the example tag and a
    // count of 0.
    ASSERT_EQ(Qvk::CopyNotesToClipboard(Orv::SArray<Track::NoteEvent*>()), 1);
    EXPECT_EQ(Hex(*Orv::PlatformClipboard::Get().readFormat(NoteClipboard::FormatName)),
              Hex(Block(NoteClipboard::ExampleTag, 0, {})));
    Orv::SArray<Track::RawNoteData> read;
    // The example-tagged empty block is read while the example project is open and yields no
    // notes.
    Qvk::PasteNotesFromClipboard(read);
    EXPECT_EQ(read.size(), 0);
}

TEST(NoteClipboardBlock, ReaderTakesWholeBlocksOnly) {
    const Bytes good = Record(0, 48, 72, 0.5f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        Bytes block;
        bool exampleOpen;
        int records; // -1: refused
    };
    // The second record has spare 7 and 0xCD in its padding; a reader must keep the first and drop
    // the second.
    Bytes three = Block({good, Record(40, 96, 74, 0.8f, 7, 0xCD), Record(136, 0, 127, 1.0f)});
    Bytes shortBlock = three;
    // `three` is 78 bytes long, so these copies are 77 and 79 bytes.
    shortBlock.pop_back();
    Bytes longBlock = three;
    longBlock.push_back(0);
    // 0x40000001 × 20 is 0x500000014, and its low 32 bits are 20, exactly the one record present.
    // The block must still be refused. Keys above 127, a velocity outside 0..1 or not finite, and
    // a tick or length above 0x7FFFFFFF are each refused on their own.
    const Case cases[] = {
        {"three notes, garbage in the padding", three, false, 3},
        {"no notes", Block({}), false, 0},
        {"example notes in an example project", Block(NoteClipboard::ExampleTag, 1, {good}), true, 1},
        {"plain notes in an example project", Block({good}), true, 1},
        {"example notes elsewhere", Block(NoteClipboard::ExampleTag, 1, {good}), false, -1},
        {"one byte short", shortBlock, false, -1},
        {"one byte long", longBlock, false, -1},
        {"count above the records", Block(NoteClipboard::Tag, 4, {good, good, good}), false, -1},
        {"count below the records", Block(NoteClipboard::Tag, 1, {good, good}), false, -1},
        {"a huge count", Block(NoteClipboard::Tag, 0xFFFFFFFFu, {good}), false, -1},
        {"a count whose size wraps 32 bits", Block(NoteClipboard::Tag, 0x40000001u, {good}), false, -1},
        {"shorter than the header", Bytes(three.begin(), three.begin() + 17), false, -1},
        {"empty", Bytes(), false, -1},
        {"foreign tag", Block("QVK_NOTEX_DATA", 1, {good}), false, -1},
        {"lower-case tag", Block("qvk_notes_data", 1, {good}), false, -1},
        {"key 128", Block({good, Record(0, 48, 128, 0.5f)}), false, -1},
        {"key 255", Block({Record(0, 48, 255, 0.5f)}), false, -1},
        {"NaN velocity", Block({good, Record(0, 48, 60, nan)}), false, -1},
        {"infinite velocity", Block({Record(0, 48, 60, infinity)}), false, -1},
        {"velocity above 1", Block({Record(0, 48, 60, 1.0001f)}), false, -1},
        {"negative velocity", Block({Record(0, 48, 60, -0.1f)}), false, -1},
        {"velocity 0 and 1 stay", Block({Record(0, 48, 60, 0.0f), Record(0, 48, 60, 1.0f)}), false, 2},
        {"tick past 2^31 - 1", Block({Record(0x80000000u, 1, 60, 0.5f)}), false, -1},
        {"length past 2^31 - 1", Block({Record(0, 0x80000000u, 60, 0.5f)}), false, -1},
        {"the last tick itself", Block({Record(0x7FFFFFFFu, 0, 60, 0.5f)}), false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Orv::SArray<Track::RawNoteData> out;
        // A record is already in `out` before the call. A taken block appends after it, and a
        // refused one leaves it as the only entry.
        out.append(Track::RawNoteData{}); // what the caller had
        const bool taken = NoteClipboard::DecodeBlock(c.block.data(), c.block.size(), c.exampleOpen, out);
        EXPECT_EQ(taken, c.records >= 0);
        // One entry plus the records when the block is taken, or just the one entry when it is
        // refused.
        EXPECT_EQ(out.size(), 1 + std::max(c.records, 0)) << "all or nothing";
    }

    // The records as stored, padding ignored, the spare byte kept.
    Orv::SArray<Track::RawNoteData> out;
    ASSERT_TRUE(NoteClipboard::DecodeBlock(three.data(), three.size(), false, out));
    ASSERT_EQ(out.size(), 3);
    // Index 1 is the block's second record: the one written with spare 7 and 0xCD padding.
    EXPECT_EQ(out[1].tick, 40u);
    EXPECT_EQ(out[1].length, 96u);
    EXPECT_EQ(out[1].key, 74);
    EXPECT_FLOAT_EQ(out[1].velocity, 0.8f);
    EXPECT_EQ(out[1].spare, 7);
    // The 0xCD bytes from the block do not reach the decoded padding fields.
    EXPECT_EQ(out[1].padding0[0] | out[1].padding0[1] | out[1].padding0[2] | out[1].padding1[0], 0);
}

TEST(NoteClipboardBlock, PlacingAtATickRefusesNotesPastTheLastTick) {
    // Builds records with only tick and length set; placing them reads nothing else.
    const auto records = [](std::initializer_list<std::pair<uint32_t, uint32_t>> ticks) {
        Orv::SArray<Track::RawNoteData> out;
        for (const auto& [tick, length] : ticks) {
            Track::RawNoteData data{};
            data.tick = tick;
            data.length = length;
            out.append(data);
        }
        return out;
    };
    struct Case {
        const char* name;
        Orv::SArray<Track::RawNoteData> notes;
        uint32_t at;
        bool fits;
    };
    // Each case adds `at` to every tick and checks the result against this limit, note ends
    // included.
    const uint32_t last = Track::Event::LastTick;
    // For the example at 2000 the ticks become 2000, 2040 and 2136. 0x7FFFFF00 + 0x100 is
    // 0x80000000, one past the 0x7FFFFFFF that the decoder test accepts as a tick. The last case
    // wraps when added in 32 bits.
    const Case cases[] = {
        {"the copied example at 2000", records({{0, 48}, {40, 96}, {136, 0}}), 2000, true},
        {"ending on the last tick", records({{0, 10}}), last - 10, true},
        {"ending one past it", records({{0, 11}}), last - 10, false},
        {"the second note starting past it", records({{0, 0}, {0x7FFFFF00u, 0}}), 0x100, false},
        {"a sum past 32 bits", records({{0x7FFFFFFFu, 0x7FFFFFFFu}}), 0xFFFFFFFFu, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // PlaceAt works on a copy so the original ticks stay available for comparison.
        Orv::SArray<Track::RawNoteData> notes = c.notes;
        EXPECT_EQ(NoteClipboard::PlaceAt(notes, c.at), c.fits);
        for (int i = 0; i < notes.size(); ++i) {
            const uint32_t before = c.notes[static_cast<unsigned>(i)].tick;
            // All or nothing: when the notes do not fit, no tick moves, not even the first note of
            // a case whose first note alone would fit.
            EXPECT_EQ(notes[static_cast<unsigned>(i)].tick, c.fits ? before + c.at : before);
        }
    }
}

} // namespace
