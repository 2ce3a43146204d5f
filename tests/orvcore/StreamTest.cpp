/*
 * Exercises the file read, write and read-write streams against real files in a per-test temporary
 * folder. Each test writes or reads files through standard streams, drives an orvcore stream
 * through open, read, write, seek, tell, size and close, and checks both the returned values and
 * the bytes left on disk. Every stream operation returns an unsigned count or position, and
 * 0xFFFFFFFF marks a stream that is not open. The compile-time checks keep the read-write stream
 * out of the reader and writer hierarchies, make the reader non-copyable and make the writer
 * non-copy-assignable.
 */
#include "orvcore/io/SFileReadStream.h"
#include "orvcore/io/SFileReadWriteStream.h"
#include "orvcore/io/SFileWriteStream.h"
#include "orvcore/string/U8String.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <type_traits>

namespace {

namespace fs = std::filesystem;
using Orv::SFileReadStream;
using Orv::SFileReadWriteStream;
using Orv::SFileWriteStream;
using Orv::U8String;

// Value that every operation on a stream that is not open is expected to return, compared against
// unsigned 32-bit results.
constexpr unsigned AllOnes = 0xFFFFFFFFu;

// A read-write stream must not be accepted where a reader or a writer is expected.
static_assert(!std::is_base_of_v<Orv::SReadStream, SFileReadWriteStream>);
static_assert(!std::is_base_of_v<Orv::SWriteStream, SFileReadWriteStream>);
// A copied reader or an assigned writer would leave two objects holding one open file, so neither
// operation may compile.
static_assert(!std::is_copy_constructible_v<SFileReadStream>);
static_assert(!std::is_copy_assignable_v<SFileWriteStream>);

class StreamTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return (m_folder / name).string(); }

    void writeFile(const std::string& name, const std::string& bytes) const {
        // The unnamed ofstream is destroyed at the end of the statement, which flushes and closes
        // the file before the stream under test opens it.
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    std::string readFile(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        // Reads the whole file in binary mode, so zero bytes and bytes above 0x7F come back
        // unchanged; a missing file gives an empty string.
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // m_temp is declared before m_folder, so it is constructed first and m_folder can copy its
    // path; swapping the two fields would read a TempDir that is not yet constructed.
    TestSupport::TempDir m_temp;
    const fs::path m_folder = m_temp.path();
};

TEST_F(StreamTest, ReadingStopsAtTheEndAndReportsTheShortRead) {
    writeFile("thirty.bin", std::string(30, 'x'));
    SFileReadStream stream;
    ASSERT_TRUE(stream.open(U8String(path("thirty.bin").c_str())));

    char buffer[100] = {};
    // A 100-byte request on a 30-byte file returns the 30 bytes actually read and leaves the
    // position at the end.
    EXPECT_EQ(stream.read(buffer, 100), 30u);
    EXPECT_EQ(stream.tell(), 30u);
    // At the end, further reads and zero-length reads return 0 rather than the all-ones error
    // value.
    EXPECT_EQ(stream.read(buffer, 100), 0u);
    EXPECT_EQ(stream.read(buffer, 0), 0u);
    EXPECT_EQ(stream.tell(), 30u);

    // Seeking back after the end makes the bytes readable again.
    EXPECT_EQ(stream.seek(28, false), 28u);
    // From position 28 only bytes 28 and 29 remain, so the 100-byte request returns 2.
    EXPECT_EQ(stream.read(buffer, 100), 2u);
}

TEST_F(StreamTest, SeekTellAndSizeFollowTheReadPosition) {
    writeFile("data.bin", "0123456789abcdefghijklmnopqrst");
    SFileReadStream stream;
    ASSERT_TRUE(stream.open(U8String(path("data.bin").c_str())));

    char buffer[8] = {};
    ASSERT_EQ(stream.read(buffer, 5), 5u);
    EXPECT_EQ(stream.size(), 30u);
    // size is called after 5 bytes have been read, so it must measure the file without leaving the
    // position anywhere but 5.
    EXPECT_EQ(stream.tell(), 5u) << "size must restore the position";

    // Relative seek: 5 + 10 = 15, and byte 15 of the content is 'f', since the digits fill 0 to 9
    // and 'a' sits at 10.
    EXPECT_EQ(stream.seek(10, true), 15u);
    ASSERT_EQ(stream.read(buffer, 1), 1u);
    EXPECT_EQ(buffer[0], 'f');
    EXPECT_EQ(stream.seek(10, false), 10u);
    // Absolute seek to 10, then relative -3 gives 7; the next read returns '7' and moves the
    // position to 8.
    EXPECT_EQ(stream.seek(-3, true), 7u);
    ASSERT_EQ(stream.read(buffer, 1), 1u);
    EXPECT_EQ(buffer[0], '7');

    // A seek before the start fails and leaves the position.
    EXPECT_EQ(stream.seek(-100, true), 8u);
    // An offset beyond 32 bits is refused instead of wrapping to a small position.
    EXPECT_EQ(stream.seek(0x100000002LL, false), 8u);
    // Past the end is a valid position; reading there gives nothing.
    EXPECT_EQ(stream.seek(40, false), 40u);
    // Reading at 40 on a 30-byte file returns 0, not all-ones, because the stream is still open.
    EXPECT_EQ(stream.read(buffer, 4), 0u);
}

TEST_F(StreamTest, StreamsThatAreNotOpenReturnAllOnesForEveryOperation) {
    char buffer[4] = {};
    SFileReadStream reader;
    // A stream that was never opened returns all-ones rather than 0 from read, seek, tell and
    // size, so an error stays distinct from an empty read.
    EXPECT_EQ(reader.read(buffer, 4), AllOnes);
    EXPECT_EQ(reader.seek(1, false), AllOnes);
    EXPECT_EQ(reader.tell(), AllOnes);
    EXPECT_EQ(reader.size(), AllOnes);

    SFileWriteStream writer;
    EXPECT_EQ(writer.write(buffer, 4), AllOnes);
    EXPECT_EQ(writer.seek(1, true), AllOnes);
    EXPECT_EQ(writer.tell(), AllOnes);
    EXPECT_EQ(writer.size(), AllOnes);

    SFileReadWriteStream both;
    EXPECT_EQ(both.read(buffer, 4), AllOnes);
    EXPECT_EQ(both.write(buffer, 4), AllOnes);
    EXPECT_EQ(both.seek(1, false), AllOnes);
    EXPECT_EQ(both.tell(), AllOnes);
    EXPECT_EQ(both.size(), AllOnes);

    // A failed open leaves the stream in the same state.
    EXPECT_FALSE(reader.open(U8String(path("missing.bin").c_str())));
    // The failed open attaches no file, so reads still report all-ones rather than 0.
    EXPECT_EQ(reader.read(buffer, 4), AllOnes);
    EXPECT_EQ(reader.size(), AllOnes);
}

TEST_F(StreamTest, OpenFailsForMissingFilesFoldersAndMissingParents) {
    fs::create_directory(path("folder"));
    SFileReadStream reader;
    EXPECT_FALSE(reader.open(U8String(path("missing.bin").c_str())));
    EXPECT_FALSE(reader.open(U8String(path("folder").c_str()))) << "a folder is not a file";
    SFileWriteStream writer;
    // The writer must not create the missing parent folders; the check on "no" below confirms that
    // nothing was created.
    EXPECT_FALSE(writer.open(U8String(path("no/such/folder.bin").c_str())));
    EXPECT_FALSE(writer.open(U8String(path("folder").c_str())));
    SFileReadWriteStream both;
    EXPECT_FALSE(both.open(U8String(path("no/such/folder.bin").c_str())));
    EXPECT_FALSE(fs::exists(path("no")));
}

TEST_F(StreamTest, WriterCreatesOrTruncatesAndReportsItsClose) {
    writeFile("out.bin", "old content that must go");
    {
        SFileWriteStream writer;
        ASSERT_TRUE(writer.open(U8String(path("out.bin").c_str())));
        // Opening an existing file for writing truncates it, so size starts at 0 despite the old
        // content.
        EXPECT_EQ(writer.size(), 0u);
        // write takes an explicit count, so the 12 bytes are written without the literal's
        // terminating zero.
        EXPECT_EQ(writer.write("size????body", 12), 12u);
        EXPECT_EQ(writer.tell(), 12u);
        EXPECT_EQ(writer.size(), 12u);
        // Patch a placeholder by seeking back, as the binary writers do.
        EXPECT_EQ(writer.seek(4, false), 4u);
        // Overwrites bytes 4 to 7 in place; the file stays 12 bytes long, giving size1234body.
        EXPECT_EQ(writer.write("1234", 4), 4u);
        EXPECT_EQ(writer.seek(0, false), 0u);
        EXPECT_EQ(writer.write(nullptr, 0), 0u);
        // close returns true on success; afterwards the stream behaves as if it had never been
        // opened, and a second close returns false.
        EXPECT_TRUE(writer.close());
        EXPECT_EQ(writer.tell(), AllOnes) << "closed streams are not open";
        EXPECT_FALSE(writer.close());
    }
    EXPECT_EQ(readFile("out.bin"), "size1234body");

    {
        SFileWriteStream writer;
        ASSERT_TRUE(writer.open(U8String(path("fresh.bin").c_str())));
        EXPECT_EQ(writer.write("abc", 3), 3u);
    } // the destructor closes and flushes
    // The writer's destructor ran at the closing brace, so the bytes reached the disk without an
    // explicit close.
    EXPECT_EQ(readFile("fresh.bin"), "abc");
}

TEST_F(StreamTest, WriteErrorsThatSurfaceOnlyAtTheCloseAreReported) {
    // The test needs the device that can be opened but fails every write for lack of space; where
    // it does not exist, the test is skipped.
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    SFileWriteStream writer;
    ASSERT_TRUE(writer.open(U8String("/dev/full")));
    // The bytes fit in the buffer, so only the final flush meets the full device.
    EXPECT_EQ(writer.write("data", 4), 4u);
    // close flushes the 4 buffered bytes, meets the full device and must report the failure with
    // false.
    EXPECT_FALSE(writer.close());
}

TEST_F(StreamTest, SecondOpenIsRefusedAndKeepsTheOpenFile) {
    writeFile("first.bin", "first");
    writeFile("second.bin", "second");
    SFileReadStream reader;
    ASSERT_TRUE(reader.open(U8String(path("first.bin").c_str())));
    // A second open on an open reader returns false and keeps the first file, whose size of 5 is
    // still reported.
    EXPECT_FALSE(reader.open(U8String(path("second.bin").c_str())));
    EXPECT_EQ(reader.size(), 5u);

    SFileWriteStream writer;
    ASSERT_TRUE(writer.open(U8String(path("first.bin").c_str())));
    // The first open truncated first.bin; the refused second open must leave second.bin alone.
    EXPECT_FALSE(writer.open(U8String(path("second.bin").c_str())));
    EXPECT_EQ(readFile("second.bin"), "second") << "a refused open must not truncate";
}

TEST_F(StreamTest, ReadWriteStreamEmptiesTheFileAndSwitchesDirections) {
    writeFile("both.bin", "existing data");
    SFileReadWriteStream stream;
    ASSERT_TRUE(stream.open(U8String(path("both.bin").c_str())));
    // The read-write open empties the existing file just as the writer does, so size is 0 and no
    // old byte can be read.
    EXPECT_EQ(stream.size(), 0u);
    char buffer[16] = {};
    EXPECT_EQ(stream.read(buffer, 16), 0u) << "nothing from before the open may be read";

    EXPECT_EQ(stream.write("abcdef", 6), 6u);
    EXPECT_EQ(stream.seek(0, false), 0u);
    ASSERT_EQ(stream.read(buffer, 2), 2u);
    EXPECT_EQ(std::string(buffer, 2), "ab");
    // Straight from reading to writing, and back, without a seek in between.
    EXPECT_EQ(stream.write("XY", 2), 2u);
    // XY overwrote bytes 2 and 3 in place, giving abXYef with the position at 4; switching
    // direction without a seek must not lose or shift that position.
    EXPECT_EQ(stream.tell(), 4u);
    ASSERT_EQ(stream.read(buffer, 16), 2u);
    EXPECT_EQ(std::string(buffer, 2), "ef");
    EXPECT_EQ(stream.write("gh", 2), 2u);
    // Writing gh at position 6 extends the file from 6 to 8 bytes.
    EXPECT_EQ(stream.size(), 8u);
    EXPECT_EQ(stream.tell(), 8u);
    EXPECT_EQ(stream.seek(0, false), 0u);
    ASSERT_EQ(stream.read(buffer, 16), 8u);
    EXPECT_EQ(std::string(buffer, 8), "abXYefgh");
    EXPECT_TRUE(stream.close());
    EXPECT_EQ(readFile("both.bin"), "abXYefgh");
}

TEST_F(StreamTest, PathsAreUtf8AndTakeEitherSeparator) {
    fs::create_directory(m_folder / "sub");
    const std::string name = "sub/\xE4\xB8\xAD\xC3\xA9.bin"; // sub/中é.bin
    {
        SFileWriteStream writer;
        // The name holds a forward slash and UTF-8 bytes; the stream must take them as UTF-8 to
        // create the file inside sub.
        ASSERT_TRUE(writer.open(U8String(path(name).c_str())));
        // The literal begins with a zero byte, so only the explicit count of 2 carries both bytes.
        EXPECT_EQ(writer.write("\x00\xFF", 2), 2u);
    }
    // fs::u8path reads the narrow string as UTF-8, the same encoding the stream was given.
    EXPECT_TRUE(fs::exists(fs::u8path(path(name))));

    // The same file through a backslash separator.
    SFileReadStream reader;
    // The same path is built with backslashes after the temporary folder, and opening it must
    // reach the file just written.
    ASSERT_TRUE(reader.open(U8String((m_folder.string() + "\\sub\\\xE4\xB8\xAD\xC3\xA9.bin").c_str())));
    unsigned char bytes[4] = {};
    ASSERT_EQ(reader.read(bytes, 4), 2u);
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[1], 0xFF);
}

} // namespace
