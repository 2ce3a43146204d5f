/*
 * Exercises the reader and writer of the binary project format through in-memory streams. Sample
 * projects are written and read back. Hand-built byte sequences from the shared test byte builder
 * pin down the layout and the way unknown or oversized parts are stepped over by their size
 * fields. Broken inputs and fields too large for the format must each fail with a specific error
 * code. The writer is given a stream with too little room, and the last test checks how that
 * failure is reported.
 */
#include "qvkeditor/files/QvpProjectFile.h"

#include "QvpTestBytes.h"
#include "orvcore/error/SException.h"
#include "qvkeditor/files/ByteArrayReadStream.h"
#include "qvkeditor/files/ByteArrayWriteStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Qvk::QvpProjectFile;
using namespace QvpTest;

// Uses EXPECT rather than ASSERT, so a failed write still returns whatever bytes reached the
// stream and the calling test carries on; the message is guarded because it may be null.
std::vector<uint8_t> writeFile(QvpProjectFile& file) {
    Qvk::ByteArrayWriteStream stream;
    Orv::SException error;
    EXPECT_TRUE(file.write(&stream, &error)) << (error.message() ? error.message() : "");
    return stream.bytes();
}

// The stream reads straight from the vector's buffer, and the result and error come from read
// unchanged, so callers check both.
bool readBytes(const std::vector<uint8_t>& bytes, QvpProjectFile& file, Orv::SException& error) {
    Qvk::ByteArrayReadStream stream(bytes.data(), bytes.size());
    return file.read(&stream, &error);
}

// Returns the first entry whose key matches, as a string of its full stored length, so embedded or
// trailing zero bytes are kept; the sentinel lets a missing key show up as a plain mismatch.
std::string metadataText(const QvpProjectFile::MetaDataList& list, const char* key) {
    for (const auto& entry : list) {
        if (std::strcmp(entry.key.data(), key) == 0) {
            return std::string(reinterpret_cast<const char*>(entry.data), static_cast<size_t>(entry.length));
        }
    }
    return "<absent>";
}

// A file with every kind of record and field set to values that differ from the defaults.
void fillSample(QvpProjectFile& file) {
    // Format 2 is used so the scale field, which format 0 lacks, is part of the round trip.
    file.header.formatVersion = 2;
    file.header.minimumVersion[0] = 3;
    file.header.minimumVersion[1] = 1;
    file.header.minimumVersion[2] = 2;
    file.header.tempo = 428571;
    file.header.beatsPerBar = 3;
    file.header.stepsPerBar = 8;
    file.header.ppq = 480;
    file.header.scale = 150000;
    file.header.generatorProgramIndex = 1;
    file.header.instrumentClass = "Instrument_Preset_PaperStripMusicBox_30Note";
    // The length passed counts every byte stored; "Title" with 6 includes its terminator, which
    // the round trip expects back as "Title\0".
    file.header.addMetadata("sio", 1, "\x01");
    file.header.addMetadata("ti", 6, "Title");

    for (int t = 0; t < 2; ++t) {
        auto* track = new QvpProjectFile::Track();
        // One multi-byte UTF-8 name and one ASCII name check that names are stored as bytes and
        // not as characters.
        track->name = t == 0 ? "旋律" : "Bass";
        // Mute and the ids differ per track, so a reader that mixed the two tracks up would fail
        // the comparison.
        track->mute = static_cast<uint8_t>(t);
        track->channelId = 3 + t;
        track->arrangeId = 2 - t;
        track->colorId = 200;
        track->addMetadata("x", 2, "ab");
        for (int n = 0; n < 5; ++n) {
            auto* note = new QvpProjectFile::Track::NoteEvent();
            // The +t offset keeps ticks distinct between tracks, for example 96 on track 0 against
            // 97 on track 1 for the second note.
            note->tick = n * 96 + t;
            note->key = static_cast<uint8_t>(60 + n);
            // A length with four distinct nonzero bytes (0x01020304) catches both truncation to 16
            // bits and swapped byte order.
            note->length = 0x01020304u + n;
            note->velocity = static_cast<uint8_t>(250 - n);
            track->addEvent(note);
        }
        file.tracks.append(track);
    }

    auto* tempo = new QvpProjectFile::BPMAndTimeSignatureMarker();
    tempo->tick = 960;
    tempo->hasBpm = 1;
    tempo->tempo = 600000;
    tempo->hasTimeSignature = 1;
    tempo->beatsPerBar = 6;
    tempo->stepsPerBar = 8;
    // Markers are appended out of tick order (960, 48, 1920); the round trip expects them back in
    // that same list order.
    file.timemarkers.append(tempo);
    auto* comment = new QvpProjectFile::CommentMarker();
    comment->tick = 48;
    comment->text = "注释 text";
    file.timemarkers.append(comment);
    auto* end = new QvpProjectFile::EndMarker();
    end->tick = 1920;
    file.timemarkers.append(end);

    auto* channel = new QvpProjectFile::Channel();
    channel->id = 3;
    channel->name = "Piano";
    channel->volume = 700;
    channel->pan = -250;
    channel->solo = 1;
    channel->mute = 0;
    channel->timbreSoundFont = "GMBank";
    channel->timbrePreset = 11;
    // Effect entries are aggregates of class name, enabled flag, mix and a parameter text; the
    // second has an empty parameter text to cover a zero-length string.
    channel->effects.append({"Effect_Reverb", false, 0.25f, "{\"room\":\"0.5\"}"});
    channel->effects.append({"Effect_Limiter", true, 1.0f, ""});
    channel->addMetadata("rg", 4, "\x3c\x01\x3d\x02");
    file.channels.append(channel);

    // A zero-length entry with null data must still be stored and found later, distinct from an
    // absent key.
    file.addMetadata("ignore_issues", 0, nullptr);
    // The explicit \0 makes the stored length 3, so "{}" plus its terminator are kept as data.
    file.addMetadata("instrument_cfg", 3, "{}\0");
}

TEST(QvpProjectFile, RoundTripKeepsEveryFieldAndRewritesIdentically) {
    QvpProjectFile original;
    fillSample(original);
    // These bytes are the reference for the final check that rewriting the loaded file reproduces
    // them exactly.
    const std::vector<uint8_t> bytes = writeFile(original);

    QvpProjectFile loaded;
    Orv::SException error;
    ASSERT_TRUE(readBytes(bytes, loaded, error)) << error.message();
    const auto& h = loaded.header;
    EXPECT_EQ(h.formatVersion, 2);
    // The writer records the running program's version.
    EXPECT_EQ(h.creatingVersion[0], 3);
    EXPECT_EQ(h.creatingVersion[1], 1);
    EXPECT_EQ(h.creatingVersion[2], 3);
    EXPECT_EQ(h.minimumVersion[2], 2);
    // Three chunks are expected, one each for tracks, markers and channels.
    EXPECT_EQ(h.chunkCount, 3);
    EXPECT_EQ(h.tempo, 428571u);
    EXPECT_EQ(h.beatsPerBar, 3);
    EXPECT_EQ(h.stepsPerBar, 8);
    EXPECT_EQ(h.ppq, 480);
    EXPECT_EQ(h.scale, 150000);
    EXPECT_EQ(h.generatorProgramIndex, 1);
    EXPECT_STREQ(h.instrumentClass.data(), "Instrument_Preset_PaperStripMusicBox_30Note");
    EXPECT_EQ(metadataText(h.metadata, "sio"), std::string("\x01", 1));
    EXPECT_EQ(metadataText(h.metadata, "ti"), std::string("Title\0", 6));

    ASSERT_EQ(loaded.tracks.size(), 2);
    for (int t = 0; t < 2; ++t) {
        const auto* track = loaded.tracks[t];
        EXPECT_STREQ(track->name.data(), t == 0 ? "旋律" : "Bass");
        EXPECT_EQ(track->mute, t);
        EXPECT_EQ(track->channelId, 3u + t);
        EXPECT_EQ(track->arrangeId, 2 - t);
        EXPECT_EQ(track->colorId, 200u);
        EXPECT_EQ(metadataText(track->metadata, "x"), "ab");
        ASSERT_EQ(track->events.size(), 5);
        for (int n = 0; n < 5; ++n) {
            const auto* note = dynamic_cast<const QvpProjectFile::Track::NoteEvent*>(track->events[n]);
            ASSERT_NE(note, nullptr);
            // Type 1 is the note kind; it is set by the note class itself and was never assigned
            // in fillSample.
            EXPECT_EQ(note->type, 1);
            EXPECT_EQ(note->tick, n * 96 + t);
            EXPECT_EQ(note->key, 60 + n);
            EXPECT_EQ(note->length, 0x01020304u + n);
            EXPECT_EQ(note->velocity, 250 - n);
        }
    }

    ASSERT_EQ(loaded.timemarkers.size(), 3);
    const auto* tempo = dynamic_cast<const QvpProjectFile::BPMAndTimeSignatureMarker*>(loaded.timemarkers[0]);
    ASSERT_NE(tempo, nullptr);
    EXPECT_EQ(tempo->tick, 960);
    EXPECT_EQ(tempo->hasBpm, 1);
    EXPECT_EQ(tempo->tempo, 600000u);
    EXPECT_EQ(tempo->hasTimeSignature, 1);
    EXPECT_EQ(tempo->beatsPerBar, 6);
    EXPECT_EQ(tempo->stepsPerBar, 8);
    const auto* comment = dynamic_cast<const QvpProjectFile::CommentMarker*>(loaded.timemarkers[1]);
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(comment->tick, 48);
    EXPECT_STREQ(comment->text.data(), "注释 text");
    const auto* end = dynamic_cast<const QvpProjectFile::EndMarker*>(loaded.timemarkers[2]);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->tick, 1920);

    ASSERT_EQ(loaded.channels.size(), 1);
    const auto* channel = loaded.channels[0];
    EXPECT_EQ(channel->id, 3u);
    EXPECT_STREQ(channel->name.data(), "Piano");
    EXPECT_EQ(channel->volume, 700);
    EXPECT_EQ(channel->pan, -250);
    EXPECT_EQ(channel->solo, 1);
    EXPECT_EQ(channel->mute, 0);
    EXPECT_STREQ(channel->timbreSoundFont.data(), "GMBank");
    EXPECT_EQ(channel->timbrePreset, 11);
    ASSERT_EQ(channel->effects.size(), 2);
    EXPECT_STREQ(channel->effects[0].className.data(), "Effect_Reverb");
    EXPECT_FALSE(channel->effects[0].enabled);
    EXPECT_EQ(channel->effects[0].mix, 0.25f);
    EXPECT_STREQ(channel->effects[0].parameters.data(), "{\"room\":\"0.5\"}");
    EXPECT_TRUE(channel->effects[1].enabled);
    EXPECT_STREQ(channel->effects[1].parameters.data(), "");
    EXPECT_EQ(metadataText(channel->metadata, "rg"), "\x3c\x01\x3d\x02");

    int length = -1;
    // getMetadata returns non-null for a present key even when its data is empty, and writes the
    // stored length into the out parameter.
    EXPECT_NE(loaded.getMetadata("ignore_issues", length), nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_NE(loaded.getMetadata("instrument_cfg", length), nullptr);
    EXPECT_EQ(length, 3);
    length = 42;
    // A missing key yields null and leaves the out parameter as it was, so 42 survives the call.
    EXPECT_EQ(loaded.getMetadata("dgprogram_cfg", length), nullptr);
    EXPECT_EQ(length, 42); // untouched

    // Equal bytes show that reading loses nothing the writer emits.
    EXPECT_EQ(writeFile(loaded), bytes);
}

TEST(QvpProjectFile, WritesTheDocumentedLayout) {
    QvpProjectFile file;
    file.header.formatVersion = 2;
    file.header.minimumVersion[0] = 3;
    file.header.minimumVersion[1] = 1;
    file.header.minimumVersion[2] = 2;
    file.header.tempo = 500000;
    file.header.beatsPerBar = 4;
    file.header.stepsPerBar = 4;
    file.header.instrumentClass = "Ab";
    const std::vector<uint8_t> bytes = writeFile(file);

    Bytes expected;
    // Magic, then the format version, then two three-part versions: the writer puts its own 3.1.3
    // first and the requested minimum 3.1.2 second.
    expected.raw("QVP").i16(2).i16(3).i16(1).i16(3).i16(3).i16(1).i16(2);
    // The header size counts its own 4 bytes: 4 + 4 + 4 + 2 + 2 + 4 + 2 + 4 + (2 + 2 for "Ab") + 4
    // = 34.
    expected.u32(4 + 4 + 4 + 2 + 2 + 4 + 2 + 4 + 2 + 2 + 4);
    // Scale 100000 and ppq 96 were never set here, so they show what the writer emits for
    // untouched fields.
    expected.i32(0).u32(500000).i16(4).i16(4).i32(100000).i16(96).i32(0).str16("Ab").u32(3);
    expected.u32(0);                   // header metadata
    // Chunk sizes also include their own size field: 8 is 4 for the size plus 4 for a zero count.
    expected.raw("TRK").u32(8).u32(0); // no tracks
    expected.raw("TMK").u32(8).u32(0); // no markers
    expected.raw("CNL").u32(8).u32(0); // no channels
    expected.u32(0);                   // file metadata
    EXPECT_EQ(bytes, expected.data);

    // A note record: kind byte, sizes, the one-entry size table and the 0x10 0x00 event header.
    QvpProjectFile withNote;
    auto* track = new QvpProjectFile::Track();
    auto* note = new QvpProjectFile::Track::NoteEvent();
    note->tick = 5;
    note->key = 60;
    note->length = 96;
    note->velocity = 127;
    track->addEvent(note);
    withNote.tracks.append(track);
    const std::vector<uint8_t> noteBytes = writeFile(withNote);
    Bytes record;
    // The total of 51 is 4 for its size field, the 19-byte fixed part, a 4-byte empty metadata
    // count and the 24-byte event part.
    record.u8(1).u32(4 + 4 + 2 + 13 + 4 + 4 + 4 + 2 + 2 + 12);
    // The fixed part holds its size, an empty name (length 0) and 13 bytes of zeroed fields,
    // followed by the zero metadata count.
    record.u32(4 + 2 + 13).i16(0).u32(0).i32(0).u32(0).u8(0).u32(0);
    // The event part holds its size, an event count of 1, a size table count of 1 and one table
    // entry giving type 1 a 10-byte body.
    record.u32(4 + 4 + 2 + 2 + 12).u32(1).i16(1).u8(1).u8(10);
    // A note body is 10 bytes: 4 for the tick, 1 for the key, 4 for the length and 1 for the
    // velocity.
    record.u8(0x10).u8(0).i32(5).u8(60).u32(96).u8(127);
    // Searched for rather than compared at a fixed offset, so only the record's own bytes are
    // pinned down.
    const auto at = std::search(noteBytes.begin(), noteBytes.end(), record.data.begin(), record.data.end());
    EXPECT_NE(at, noteBytes.end());
}

TEST(QvpProjectFile, RefusesForeignFilesAndNewerMinimumVersions) {
    QvpProjectFile file;
    Orv::SException error;
    Bytes foreign;
    // The magic is checked first, so a valid header after a wrong magic still fails with code 5.
    foreign.raw("QVX").append(header(2, 0)); // any other magic fails before anything else is read
    EXPECT_FALSE(readBytes(foreign.data, file, error));
    EXPECT_EQ(error.code(), 5);
    EXPECT_STREQ(error.message(), "无法识别的工程文件");
    // Two bytes cannot even hold the magic and fail with the same code as a wrong magic.
    EXPECT_FALSE(readBytes({'Q', 'V'}, file, error));
    EXPECT_EQ(error.code(), 5);

    // A minimum of 3.1.4 is above the reader's own 3.1.3 and fails with code 1; the message names
    // the required version.
    Bytes newer = header(2, 0, 3, 1, 4);
    newer.append(metadata());
    QvpProjectFile tooNew;
    EXPECT_FALSE(readBytes(newer.data, tooNew, error));
    EXPECT_EQ(error.code(), 1);
    EXPECT_STREQ(error.message(),
                 "抱歉，该工程由 Quavertonwick 3.0.0 版本创建，最小兼容版本为 3.1.4 请更新至最新版本打开。");

    // A minimum equal to the reader's own version is accepted, so the comparison rejects only
    // strictly newer versions.
    Bytes equal = header(2, 0, 3, 1, 3);
    equal.append(metadata());
    QvpProjectFile same;
    EXPECT_TRUE(readBytes(equal.data, same, error)) << error.message();
}

TEST(QvpProjectFile, FormatZeroHeaderHasNoScale) {
    Bytes bytes = header(0, 0);
    bytes.append(metadata());
    QvpProjectFile file;
    Orv::SException error;
    ASSERT_TRUE(readBytes(bytes.data, file, error)) << error.message();
    EXPECT_EQ(file.header.formatVersion, 0);
    // Format 0 has no scale field, so scale keeps its default of 100000, while format 1 below
    // reads the 150000 from the header bytes.
    EXPECT_EQ(file.header.scale, 100000);
    EXPECT_EQ(file.header.ppq, 480);
    EXPECT_EQ(file.header.generatorProgramIndex, 2);
    EXPECT_STREQ(file.header.instrumentClass.data(), "Instrument");

    Bytes one = header(1, 0);
    one.append(metadata());
    QvpProjectFile withScale;
    ASSERT_TRUE(readBytes(one.data, withScale, error));
    EXPECT_EQ(withScale.header.scale, 150000);
    EXPECT_EQ(withScale.header.ppq, 480);
}

// Parts that a reader must step over by their sizes.
TEST(QvpProjectFile, SkipsWhatItDoesNotKnowBySize) {
    Bytes sizeTable14;
    // Table entries are type and size byte pairs: type 1 gets 14 bytes, 4 more than a note needs,
    // and type 2 gets 0.
    sizeTable14.u8(1).u8(14).u8(2).u8(0);
    Bytes events;
    // The reader takes the 10 note bytes and must skip the remaining 4 because the table says 14.
    events.append(note(10, 60, 96, 200)).raw(std::string("\xAA\xBB\xCC\xDD", 4)); // 4 extra bytes per note
    // High nibble F marks an event that carries its own 16-bit length after two further bytes,
    // here 3 bytes of "xyz".
    events.u8(0xF5).u8(0).u8(9).i16(3).raw("xyz");                                // skipped with its length
    events.u8(0x20).u8(0);                                                        // type 2, size 0
    events.append(note(20, 62, 48, 100)).raw(std::string(4, '\0'));

    Bytes tracks;
    tracks.u32(2);
    Bytes skipped;
    skipped.u8(2); // a track kind this reader does not know
    // mark reserves a size field that patch later fills in, so this record of an unknown kind can
    // be skipped whole.
    const size_t size = skipped.mark();
    skipped.raw("future");
    skipped.patch(size);
    // The track count is 2, but only the kind-1 record becomes a track.
    tracks.append(skipped).u8(1).append(trackRecord("T", sizeTable14, 2, 4, events));

    Bytes markers;
    markers.u32(3);
    markers.u8(7).i16(3).raw("abc");                                  // unknown marker type
    // A comment body of 13 bytes holds the tick, the 4-byte text "hi" and 5 trailing bytes that
    // the reader must skip.
    markers.u8(2).i16(4 + 2 + 2 + 5).i32(9).str16("hi").raw("extra"); // body larger than its text
    markers.u8(3).i16(4).i32(77);

    Bytes channel;
    const size_t fixed = channel.mark();
    // The trailing "newer" bytes sit inside the channel's fixed part and are skipped by its size.
    channel.str16("C").u32(5).i16(1000).i16(0).u8(0).u8(0).str16("").i32(0).raw("newer");
    channel.patch(fixed);
    channel.append(metadata());
    // An effects part whose size covers only itself yields zero effects.
    channel.u32(4); // an effects part of only its size field
    Bytes channels;
    channels.u32(1).append(channel);

    Bytes file = header(2, 4);
    // The header announces four chunks, and the unknown "XYZ" chunk is skipped by its size before
    // the known ones are read.
    file.append(chunk("XYZ", Bytes().raw("ignored"))).append(chunk("TRK", tracks)).append(chunk("TMK", markers));
    file.append(chunk("CNL", channels)).append(metadata({{"k", "v"}}));

    QvpProjectFile loaded;
    Orv::SException error;
    ASSERT_TRUE(readBytes(file.data, loaded, error)) << error.message();
    ASSERT_EQ(loaded.tracks.size(), 1);
    // Only the two notes become events; the skipped type-15 event and the empty type-2 event add
    // nothing.
    ASSERT_EQ(loaded.tracks[0]->events.size(), 2);
    const auto* second = dynamic_cast<const QvpProjectFile::Track::NoteEvent*>(loaded.tracks[0]->events[1]);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->tick, 20);
    EXPECT_EQ(second->key, 62);
    EXPECT_EQ(second->length, 48u);
    // Two markers remain because the unknown kind 7 was stepped over.
    ASSERT_EQ(loaded.timemarkers.size(), 2);
    EXPECT_STREQ(dynamic_cast<QvpProjectFile::CommentMarker*>(loaded.timemarkers[0])->text.data(), "hi");
    EXPECT_EQ(loaded.timemarkers[1]->tick, 77);
    ASSERT_EQ(loaded.channels.size(), 1);
    EXPECT_EQ(loaded.channels[0]->id, 5u);
    EXPECT_EQ(loaded.channels[0]->volume, 1000);
    EXPECT_EQ(loaded.channels[0]->effects.size(), 0);
    EXPECT_EQ(metadataText(loaded.metadata, "k"), "v");
}

TEST(QvpProjectFile, TextsEndAtTheirLengthOrAZeroByte) {
    // The instrument class has a stored length of 11, but a zero byte ends it at "Inst".
    Bytes file = header(2, 0, 3, 1, 2, std::string("Inst\0rument", 11));
    file.append(metadata());
    QvpProjectFile loaded;
    Orv::SException error;
    ASSERT_TRUE(readBytes(file.data, loaded, error));
    EXPECT_STREQ(loaded.header.instrumentClass.data(), "Inst");

    // A text without terminator at the very end of the input is bounded by its stored length.
    const std::vector<uint8_t> text = {3, 0, 'a', 'b', 'c'};
    Qvk::ByteArrayReadStream stream(text.data(), text.size());
    Orv::U8String value;
    ASSERT_TRUE(QvpProjectFile::Read16String(&stream, value));
    EXPECT_STREQ(value.data(), "abc");
    // 0xFFFF read as a signed 16-bit length is -1 and is refused.
    const std::vector<uint8_t> negative = {0xFF, 0xFF, 'a'};
    Qvk::ByteArrayReadStream negativeStream(negative.data(), negative.size());
    EXPECT_FALSE(QvpProjectFile::Read16String(&negativeStream, value));
}

TEST(QvpProjectFile, MetadataListsEmptyAndBrokenEntries) {
    QvpProjectFile::MetaDataList list;
    // A count of zero reads successfully and leaves the list empty.
    const std::vector<uint8_t> empty = {0, 0, 0, 0};
    Qvk::ByteArrayReadStream emptyStream(empty.data(), empty.size());
    EXPECT_TRUE(QvpProjectFile::ReadMetadatas(&emptyStream, list));
    EXPECT_EQ(list.size(), 0);

    Bytes good = metadata({{"a", "1"}});
    Bytes broken;
    // Each entry packs the key length in the low byte and the data length above it; the second
    // entry's key length of 0 is refused.
    broken.u32(2).append(Bytes().u32(1 | (1 << 8)).raw("a1")).u32(0 << 0 | (1 << 8)).raw("x"); // key length 0
    Qvk::ByteArrayReadStream brokenStream(broken.data.data(), broken.size());
    EXPECT_FALSE(QvpProjectFile::ReadMetadatas(&brokenStream, list));
    // An entry read before the failure stays in the list.
    EXPECT_EQ(list.size(), 1); // the entry before the failure stays

    Bytes negative;
    // A negative count is refused.
    negative.i32(-1);
    Qvk::ByteArrayReadStream negativeStream(negative.data.data(), negative.size());
    EXPECT_FALSE(QvpProjectFile::ReadMetadatas(&negativeStream, list));
}

TEST(QvpProjectFile, ManyNotesPushMarkersPast32767Bytes) {
    QvpProjectFile file;
    file.header.formatVersion = 2;
    auto* track = new QvpProjectFile::Track();
    // Each note takes 12 bytes (a 2-byte event header plus a 10-byte body), so 3000 notes make
    // about 36000 bytes, more than a signed 16-bit value can reach.
    for (int i = 0; i < 3000; ++i) {
        auto* note = new QvpProjectFile::Track::NoteEvent();
        note->tick = i * 24;
        note->key = static_cast<uint8_t>(i % 128);
        note->length = 24;
        note->velocity = 100;
        track->addEvent(note);
    }
    file.tracks.append(track);
    for (int i = 0; i < 4; ++i) {
        auto* comment = new QvpProjectFile::CommentMarker();
        comment->tick = i * 1000;
        comment->text = Orv::U8String::Format("marker %d", i);
        file.timemarkers.append(comment);
    }
    const std::vector<uint8_t> bytes = writeFile(file);
    // The size check confirms that the marker chunk really starts past 32767 bytes before the
    // read-back is trusted.
    ASSERT_GT(bytes.size(), 36000u);
    QvpProjectFile loaded;
    Orv::SException error;
    ASSERT_TRUE(readBytes(bytes, loaded, error)) << error.message();
    EXPECT_EQ(loaded.tracks[0]->events.size(), 3000);
    ASSERT_EQ(loaded.timemarkers.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(loaded.timemarkers[i]->tick, i * 1000);
        EXPECT_STREQ(dynamic_cast<QvpProjectFile::CommentMarker*>(loaded.timemarkers[i])->text.data(),
                     Orv::U8String::Format("marker %d", i).data());
    }
}

// Hostile inputs: each must fail quickly with the code of the part it breaks.
TEST(QvpProjectFile, HostileFilesFailWithTheirPartsCode) {
    Bytes noteTable;
    noteTable.u8(1).u8(10);
    // Wraps one track record in a single TRK chunk inside an otherwise minimal format-2 file with
    // empty file metadata.
    auto trackFile = [&](const Bytes& record, uint32_t trackCount = 1) {
        Bytes body;
        body.u32(trackCount).u8(1).append(record);
        Bytes file = header(2, 1);
        file.append(chunk("TRK", body)).append(metadata());
        return file;
    };
    // Builds a track named "T" whose size table only describes 10-byte notes, with the given event
    // count.
    auto withNotes = [&](uint32_t count, const Bytes& events) { return trackRecord("T", noteTable, 1, count, events); };

    struct Case {
        const char* name;
        Bytes bytes;
        int code;
        const char* message;
    };
    std::vector<Case> cases;
    {
        // A count of about four billion chunks with none present must fail on the missing data
        // rather than loop.
        Bytes file = header(2, 0xFFFFFFFFu); // a huge chunk count and no chunks
        cases.push_back({"huge chunk count", file, 3, "头部元信息读取失败！"});
    }
    {
        Bytes file = header(2, 1);
        // The chunk size field points far past the input.
        file.raw("TRK").u32(0x7FFFFFF0u).u32(1); // chunk size past the end
        cases.push_back({"chunk size past end", file, 3, "头部元信息读取失败！"});
    }
    {
        Bytes file = header(2, 1);
        file.raw("XYZ").u32(0); // a chunk smaller than its size field would seek backwards
        cases.push_back({"zero chunk size", file, 3, "头部元信息读取失败！"});
    }
    {
        Bytes body;
        // About four billion tracks are announced in a chunk that holds only the count.
        body.u32(0xFFFFFFFFu); // a huge track count
        Bytes file = header(2, 1);
        file.append(chunk("TRK", body)).append(metadata());
        cases.push_back({"huge track count", file, 2, "轨道信息读取错误"});
    }
    // About four billion events are announced with only one note present.
    cases.push_back({"huge event count", trackFile(withNotes(0xFFFFFFFFu, note(0, 60, 1, 1))), 2, "轨道信息读取错误"});
    {
        Bytes table;
        // A table size of 4 cannot hold the 10-byte note body, so it is refused rather than read
        // past.
        table.u8(1).u8(4); // a note body smaller than a note
        cases.push_back(
            {"short note size", trackFile(trackRecord("T", table, 1, 1, note(0, 60, 1, 1))), 2, "轨道信息读取错误"});
    }
    {
        Bytes table;
        // 0x90 read as a signed byte is -112.
        table.u8(1).u8(0x90); // negative as a signed byte
        cases.push_back(
            {"negative note size", trackFile(trackRecord("T", table, 1, 1, note(0, 60, 1, 1))), 2, "轨道信息读取错误"});
    }
    {
        Bytes table;
        table.u8(1).u8(255);
        cases.push_back(
            {"size 255", trackFile(trackRecord("T", table, 1, 1, note(0, 60, 1, 1))), 2, "轨道信息读取错误"});
    }
    {
        Bytes table;
        // 17 is beyond any type a four-bit event nibble can name; this case fails with the "-1"
        // suffixed message.
        table.u8(17).u8(10);
        cases.push_back({"table type 17", trackFile(trackRecord("T", table, 1, 0, Bytes())), 2, "轨道信息读取错误-1"});
    }
    // A negative table count also takes the "-1" message.
    cases.push_back(
        {"negative table count", trackFile(trackRecord("T", noteTable, -1, 0, Bytes())), 2, "轨道信息读取错误-1"});
    // A table count of 32767 announces far more entries than the record holds; this takes the
    // plain track message.
    cases.push_back(
        {"huge table count", trackFile(trackRecord("T", noteTable, 0x7FFF, 0, Bytes())), 2, "轨道信息读取错误"});
    {
        Bytes events;
        // An event whose type has no entry in the size table cannot be sized and fails.
        events.u8(0x30).u8(0); // type 3 has no size entry
        cases.push_back({"event without size entry", trackFile(withNotes(1, events)), 2, "轨道信息读取错误"});
    }
    {
        Bytes events;
        // A negative self-declared skip length is refused.
        events.u8(0xF1).u8(0).u8(0).i16(-4);
        cases.push_back({"negative skip length", trackFile(withNotes(1, events)), 2, "轨道信息读取错误"});
    }
    {
        Bytes events;
        // A skip of 30000 bytes runs past the few bytes left in the record.
        events.u8(0xF1).u8(0).u8(0).i16(30000);
        cases.push_back({"skip past the end", trackFile(withNotes(1, events)), 2, "轨道信息读取错误"});
    }
    {
        Bytes record;
        const size_t trackSize = record.mark();
        const size_t fixed = record.mark();
        // A name length of 32767 with three bytes present fails with the "-2" suffixed message.
        record.i16(0x7FFF).raw("abc"); // name longer than the bytes left
        record.patch(fixed);
        record.patch(trackSize);
        cases.push_back({"name past the end", trackFile(record), 2, "轨道信息读取错误-2"});
    }
    {
        Bytes record;
        const size_t trackSize = record.mark();
        const size_t fixed = record.mark();
        record.str16("T").u32(1).i32(1).u32(1).u8(0);
        record.patch(fixed);
        // The packed word gives key length 5 and data length 0xFFFF, but only "key" follows; this
        // fails as a track metadata error, code 3.
        record.u32(1).u32(0x00FFFF05u).raw("key"); // 16 MiB of data announced, 3 bytes there
        record.patch(trackSize);
        cases.push_back({"metadata past the end", trackFile(record), 3, "轨道元信息读取失败！"});
    }
    {
        Bytes record;
        // A track size of 0 is smaller than the size field itself.
        record.u32(0); // a track size of 0
        cases.push_back({"zero track size", trackFile(record), 2, "轨道信息读取错误"});
    }
    {
        Bytes record;
        const size_t trackSize = record.mark();
        // The outer size covers 8 bytes, but the inner fixed-part size of 2 cannot even hold its
        // own field.
        record.u32(2); // a fixed part smaller than its own fields
        record.patch(trackSize);
        cases.push_back({"fixed part too small", trackFile(record), 2, "轨道信息读取错误"});
    }
    {
        Bytes markers;
        // A marker body size of -6 is refused; marker failures report code 3 with the header
        // metadata message.
        markers.u32(1).u8(2).i16(-6).i32(0);
        Bytes file = header(2, 1);
        file.append(chunk("TMK", markers)).append(metadata());
        cases.push_back({"negative marker size", file, 3, "头部元信息读取失败！"});
    }
    {
        Bytes markers;
        // The body of 8 bytes holds the tick, the 2-byte text length and 2 bytes, but the text
        // claims 100.
        markers.u32(1).u8(2).i16(8).i32(0).i16(100).raw("ab"); // text longer than the body
        Bytes file = header(2, 1);
        file.append(chunk("TMK", markers)).append(metadata());
        cases.push_back({"comment past its body", file, 3, "头部元信息读取失败！"});
    }
    {
        Bytes channels;
        channels.u32(0xFFFFFFFFu);
        Bytes file = header(2, 1);
        file.append(chunk("CNL", channels)).append(metadata());
        cases.push_back({"huge channel count", file, 4, "通道信息读取失败！"});
    }
    {
        Bytes channel;
        const size_t fixed = channel.mark();
        channel.str16("C").u32(5).i16(1000).i16(0).u8(0).u8(0).str16("").i32(0);
        channel.patch(fixed);
        // The effects part claims 100 bytes where the chunk ends after 4.
        channel.append(metadata()).u32(100).u32(0x7FFFFFFFu); // effects part past the chunk
        Bytes channels;
        channels.u32(1).append(channel);
        Bytes file = header(2, 1);
        file.append(chunk("CNL", channels)).append(metadata());
        cases.push_back({"effects past the end", file, 4, "通道信息读取失败！"});
    }
    {
        Bytes channel;
        const size_t fixed = channel.mark();
        channel.str16("C").u32(5).i16(1000).i16(0).u8(0).u8(0).str16("").i32(0);
        channel.patch(fixed);
        // A negative metadata count in a channel fails with code 3 and the channel metadata
        // message, not the channel code 4.
        channel.i32(-3);
        Bytes channels;
        channels.u32(1).append(channel);
        Bytes file = header(2, 1);
        file.append(chunk("CNL", channels)).append(metadata());
        cases.push_back({"negative channel metadata count", file, 3, "通道元信息读取失败！"});
    }
    {
        Bytes file = header(2, 0);
        // One entry with key length 1 and data length 0x10000, with only the key byte present.
        file.u32(1).u32(1 | (0x10000u << 8)).raw("k"); // file metadata of 64 KiB announced
        cases.push_back({"file metadata past the end", file, 3, "头部元信息读取失败！"});
    }
    {
        Bytes file;
        // A header size near 4 GiB right after the versions fails with its own metadata message.
        file.raw("QVP").i16(2).i16(3).i16(1).i16(3).i16(3).i16(1).i16(2).u32(0xFFFFFFF0u);
        cases.push_back({"header size past the end", file, 3, "元信息读取失败！"});
    }

    for (const Case& c : cases) {
        // Each case gets a fresh file, so state left by an earlier failed read cannot affect the
        // next.
        QvpProjectFile file;
        Orv::SException error;
        EXPECT_FALSE(readBytes(c.bytes.data, file, error)) << c.name;
        EXPECT_EQ(error.code(), c.code) << c.name;
        EXPECT_STREQ(error.message() ? error.message() : "", c.message) << c.name;
    }
}

TEST(QvpProjectFile, EveryTruncationOfAValidFileFails) {
    QvpProjectFile original;
    fillSample(original);
    const std::vector<uint8_t> bytes = writeFile(original);
    // Every proper prefix, from empty up to one byte short, must fail with a nonzero code, and
    // none may succeed on partial data.
    for (size_t length = 0; length < bytes.size(); ++length) {
        const std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
        QvpProjectFile file;
        Orv::SException error;
        EXPECT_FALSE(readBytes(prefix, file, error)) << "length " << length;
        EXPECT_NE(error.code(), 0) << "length " << length;
    }
}

TEST(QvpProjectFile, RefusesToWriteFieldsTheFormatCannotHold) {
    struct Case {
        const char* name;
        void (*spoil)(QvpProjectFile&);
    };
    // Each spoiler pushes one field just past what its length field can hold; all other fields
    // keep the sample values.
    const Case cases[] = {
        {"track name", [](QvpProjectFile& f) { f.tracks[0]->name = Orv::U8String(std::string(32768, 'n').c_str()); }},
        {"channel name",
         [](QvpProjectFile& f) { f.channels[0]->name = Orv::U8String(std::string(40000, 'c').c_str()); }},
        {"effect class",
         [](QvpProjectFile& f) {
             f.channels[0]->effects[0].className = Orv::U8String(std::string(32768, 'e').c_str());
         }},
        {"comment",
         [](QvpProjectFile& f) {
             // The comment text gets one byte more than MaxCommentBytes.
             dynamic_cast<QvpProjectFile::CommentMarker*>(f.timemarkers[1])->text =
                 Orv::U8String(std::string(QvpProjectFile::MaxCommentBytes + 1, 't').c_str());
         }},
        {"key", [](QvpProjectFile& f) { f.addMetadata(std::string(256, 'k').c_str(), 1, "x"); }},
        {"data",
         [](QvpProjectFile& f) {
             // 0x1000000 bytes is one more than the largest data length the 24 bits above the key
             // length can hold.
             const std::vector<uint8_t> big(0x1000000);
             f.header.addMetadata("big", static_cast<int>(big.size()), big.data());
         }},
    };
    for (const Case& c : cases) {
        QvpProjectFile file;
        fillSample(file);
        c.spoil(file);
        Qvk::ByteArrayWriteStream stream;
        Orv::SException error;
        EXPECT_FALSE(file.write(&stream, &error)) << c.name;
        // Code 6 with an empty stream shows that limits are checked before anything is written.
        EXPECT_EQ(error.code(), 6) << c.name;
        EXPECT_NE(error.message(), nullptr) << c.name;
        EXPECT_EQ(stream.size(), 0u) << c.name << ": nothing is written";
    }

    // The largest values that fit are written and read back.
    QvpProjectFile file;
    fillSample(file);
    // These are the boundary values that must still be accepted: 32767 name bytes, MaxCommentBytes
    // comment bytes and a 255-byte key.
    file.tracks[0]->name = Orv::U8String(std::string(32767, 'n').c_str());
    dynamic_cast<QvpProjectFile::CommentMarker*>(file.timemarkers[1])->text =
        Orv::U8String(std::string(QvpProjectFile::MaxCommentBytes, 't').c_str());
    file.addMetadata(std::string(255, 'k').c_str(), 1, "x");
    const std::vector<uint8_t> bytes = writeFile(file);
    QvpProjectFile loaded;
    Orv::SException error;
    ASSERT_TRUE(readBytes(bytes, loaded, error)) << error.message();
    EXPECT_EQ(loaded.tracks[0]->name.size(), 32768u);
    EXPECT_EQ(dynamic_cast<QvpProjectFile::CommentMarker*>(loaded.timemarkers[1])->text.size(),
              static_cast<uint32_t>(QvpProjectFile::MaxCommentBytes) + 1);
}

TEST(QvpProjectFile, ReportsAStreamThatRunsOutOfRoom) {
    QvpProjectFile file;
    fillSample(file);
    const size_t full = writeFile(file).size();
    // Capacities from zero up to one byte short of the full size each fail with code 7.
    for (unsigned room : {0u, 10u, 100u, static_cast<unsigned>(full - 1)}) {
        Qvk::ByteArrayWriteStream stream(room);
        Orv::SException error;
        EXPECT_FALSE(file.write(&stream, &error)) << room;
        EXPECT_EQ(error.code(), 7) << room;
    }
    // A stream of exactly the full size succeeds, and write accepts a null error pointer when
    // nothing fails.
    Qvk::ByteArrayWriteStream exact(static_cast<unsigned>(full));
    EXPECT_TRUE(file.write(&exact, nullptr));
}

} // namespace
