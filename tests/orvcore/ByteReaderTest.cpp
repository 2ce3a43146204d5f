// The bounded byte reader every binary reader walks, over memory and over a file stream, and the whole-file
// read.
#include "orvcore/io/SByteReader.h"
#include "orvcore/io/SFile.h"
#include "orvcore/io/SFileReadStream.h"
#include "orvcore/string/U8String.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Orv::SByteReader;

const std::vector<uint8_t> Bytes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};

// The same walk over memory and over a file: fields in both byte orders, windows, forward seeks, and the
// failure that sticks once a read asks for more than is left.
TEST(ByteReader, MemoryAndStreamReadAlike) {
    TestSupport::TempDir dir;
    const std::string path = dir.file("bytes.bin");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(Bytes.data()), Bytes.size());
    Orv::SFileReadStream stream;
    ASSERT_TRUE(stream.open(Orv::U8String(path.c_str())));
    SByteReader fromMemory(Bytes.data(), Bytes.size());
    SByteReader fromStream(&stream);
    for (SByteReader* reader : {&fromMemory, &fromStream}) {
        SCOPED_TRACE(reader == &fromMemory ? "memory" : "stream");
        EXPECT_EQ(reader->limit(), 10u);
        uint8_t byte = 0;
        uint16_t half = 0;
        uint32_t word = 0;
        ASSERT_TRUE(reader->readU8(byte));
        EXPECT_EQ(byte, 0x01);
        ASSERT_TRUE(reader->readU16LE(half));
        EXPECT_EQ(half, 0x0302);
        ASSERT_TRUE(reader->readU16BE(half));
        EXPECT_EQ(half, 0x0405);
        // A part of 4 bytes: reads inside it stop at its end, and the reader goes on after it.
        uint64_t outer = 0;
        ASSERT_TRUE(reader->enter(reader->position(), 4, outer));
        ASSERT_TRUE(reader->readU32BE(word));
        EXPECT_EQ(word, 0x06070809u);
        EXPECT_FALSE(reader->enter(reader->position(), 1, outer)); // past the part
        EXPECT_TRUE(reader->failed());
        EXPECT_FALSE(reader->readU8(byte)); // the failure sticks
        reader->leave(outer);
        EXPECT_FALSE(reader->readU8(byte));
    }

    // Forward only, within the limit; a short read takes nothing.
    SByteReader reader(Bytes.data(), Bytes.size());
    uint32_t word = 0;
    EXPECT_TRUE(reader.seekTo(6));
    EXPECT_TRUE(reader.readU32LE(word));
    EXPECT_EQ(word, 0x0A090807u);
    EXPECT_EQ(reader.position(), 10u);
    SByteReader backwards(Bytes.data(), Bytes.size());
    EXPECT_TRUE(backwards.skip(3));
    EXPECT_FALSE(backwards.seekTo(2));
    SByteReader shortRead(Bytes.data(), Bytes.size());
    EXPECT_TRUE(shortRead.skip(8));
    EXPECT_FALSE(shortRead.readU32LE(word));
    EXPECT_EQ(shortRead.position(), 8u);
    EXPECT_EQ(shortRead.take(1), nullptr);
}

// A window is the next bytes as a reader of their own; the parent goes on after them. take() points into
// the memory without copying.
TEST(ByteReader, WindowsAndTakenBytes) {
    SByteReader reader(Bytes.data(), Bytes.size());
    SByteReader part = reader.window(3);
    EXPECT_EQ(reader.position(), 3u);
    EXPECT_EQ(part.left(), 3u);
    const uint8_t* const taken = part.take(3);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken, Bytes.data());
    EXPECT_EQ(part.take(1), nullptr);
    SByteReader tooLarge = reader.window(8);
    EXPECT_TRUE(tooLarge.failed());
    EXPECT_TRUE(reader.failed());
    SByteReader empty(nullptr, 5);
    EXPECT_EQ(empty.left(), 0u);
    uint8_t byte = 0;
    EXPECT_FALSE(empty.readU8(byte));
    SByteReader noStream(static_cast<Orv::SReadStream*>(nullptr));
    EXPECT_TRUE(noStream.failed());
}

TEST(ByteReader, WholeFileRead) {
    TestSupport::TempDir dir;
    const std::string path = dir.file("whole.bin");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(Bytes.data()), Bytes.size());
    std::vector<uint8_t> content = {9, 9};
    EXPECT_EQ(Orv::SFile::ReadAll(path.c_str(), content), Orv::SFile::ReadResult::Ok);
    EXPECT_EQ(content, Bytes);
    std::ofstream(dir.file("empty.bin"), std::ios::binary);
    EXPECT_EQ(Orv::SFile::ReadAll(dir.file("empty.bin").c_str(), content), Orv::SFile::ReadResult::Ok);
    EXPECT_TRUE(content.empty());
    content = {1};
    EXPECT_EQ(Orv::SFile::ReadAll(dir.file("missing.bin").c_str(), content), Orv::SFile::ReadResult::CannotOpen);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_TRUE(content.empty());
    EXPECT_EQ(Orv::SFile::ReadAll(dir.file("").c_str(), content), Orv::SFile::ReadResult::NotRegularFile);
    EXPECT_EQ(Orv::SFile::ReadAll("", content), Orv::SFile::ReadResult::CannotOpen);
}

} // namespace
