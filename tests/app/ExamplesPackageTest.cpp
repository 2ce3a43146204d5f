/*
 * Tests the examples package: entries written by Package::Write are listed and opened by
 * ExampleProjectsPkgReader, and each opened entry is its own ExampleProjectReader over that
 * entry's bytes. Small helpers pack Entry values into bytes, wrap the bytes in a reader and unpack
 * one entry, so most tests go from entries to bytes and back without touching the disk. Other
 * tests check four things: Scramble undoes itself only with the same text, missing or damaged
 * packages keep only whole entries, an entry without display text is skipped with a log line, and
 * the package shipped beside the executable holds readable projects.
 */
#include "app/services/ExamplesPackage.h"
#include "app/platform/PlatformSystem.h"
#include "app/services/ExampleProjectReader.h"
#include "app/services/ExampleProjectsPkgReader.h"
#include "orvcore/error/SException.h"
#include "qvkeditor/files/QvpProjectFile.h"
#include "tests/app/UserFilesTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using Qvk::ExampleProjectReader;
using Qvk::ExampleProjectsPkgReader;
namespace Package = Qvk::ExamplesPackage;

std::vector<uint8_t> BytesOf(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// If Write refuses the entries, this records a test failure with Write's message and still returns
// whatever bytes Write left.
std::vector<uint8_t> Pack(const std::vector<Package::Entry>& entries) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(Package::Write(entries, bytes, &error)) << error;
    return bytes;
}

// Wraps the bytes in an in-memory stream that the package reader owns, so a package can be read
// without a file.
std::unique_ptr<ExampleProjectsPkgReader> ReaderOf(const std::vector<uint8_t>& bytes) {
    return std::make_unique<ExampleProjectsPkgReader>(std::make_unique<ExampleProjectReader>(bytes));
}

// Returns an empty vector when openFile gives null, so a size check against dataSize fails for an
// entry that cannot be opened, unless its dataSize is zero.
std::vector<uint8_t> Unpacked(ExampleProjectsPkgReader& reader, const ExampleProjectsPkgReader::File& file) {
    std::unique_ptr<ExampleProjectReader> stream = reader.openFile(file);
    return stream != nullptr ? stream->bytes() : std::vector<uint8_t>{};
}

// Both display texts are multibyte UTF-8, and the second entry's data is the six bytes of
// "second", which the dataSize check and the damaged-package offsets count on.
const std::vector<Package::Entry> TwoExamples = {
    {"welcome-demo", "摇篮曲",
     BytesOf("first project file bytes, longer than the 89-byte mask so that it wraps around "
             "the mask at least once")},
    {"twinkle-star", "小星星", BytesOf("second")},
};

TEST(ExamplesPackageTest, ListsEntriesAndOpensThemIndependently) {
    const auto reader = ReaderOf(Pack(TwoExamples));
    const auto& files = reader->getFiles();
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].name, Orv::U8String("welcome-demo"));
    EXPECT_EQ(files[0].displayText, Orv::U8String("摇篮曲"));
    EXPECT_EQ(files[1].name, Orv::U8String("twinkle-star"));
    EXPECT_EQ(files[1].dataSize, 6u);
    // findFile returns a pointer into the same list that getFiles holds, and null for an unknown
    // name.
    EXPECT_EQ(reader->findFile(Orv::U8String("twinkle-star")), &files[1]);
    EXPECT_EQ(reader->findFile(Orv::U8String("nothing")), nullptr);

    // Two openings: two readers with the same bytes, each with its own position.
    std::unique_ptr<ExampleProjectReader> first = reader->openFile(files[0]);
    std::unique_ptr<ExampleProjectReader> second = reader->openFile(files[0]);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->bytes(), TwoExamples[0].data);
    EXPECT_EQ(second->bytes(), TwoExamples[0].data);
    char head[5] = {};
    EXPECT_EQ(first->read(head, 5), 5u);
    EXPECT_EQ(std::string(head, 5), "first");
    // Reading five bytes from the first stream leaves the second at position 0, so the two streams
    // share no position.
    EXPECT_EQ(second->tell(), 0u);
    EXPECT_EQ(Unpacked(*reader, files[1]), TwoExamples[1].data);

    // Reads stop at the end.
    char rest[200];
    // The data is shorter than 205 bytes, so this read stops at the end and returns the remaining
    // size − 5 bytes, and the next read returns 0.
    EXPECT_EQ(first->read(rest, sizeof rest), first->size() - 5);
    EXPECT_EQ(first->read(rest, sizeof rest), 0u);
    // With true the offset counts from the end, so −3 gives size − 3; with false it is an absolute
    // position, and −1 leaves the position at size − 3.
    EXPECT_EQ(first->seek(-3, true), first->size() - 3);
    EXPECT_EQ(first->seek(-1, false), first->size() - 3) << "a negative position is refused";
}

TEST(ExamplesPackageTest, ScramblingRoundTripsWithItsTextOnly) {
    // 300 repeated bytes and then a word, so any run of plain text passing through unchanged would
    // be found by the search below.
    const std::vector<uint8_t> plain = BytesOf(std::string(300, 'x') + "project");
    std::vector<uint8_t> data = plain;
    Package::Scramble(data.data(), data.size(), "小星星");
    EXPECT_NE(data, plain);
    // Nothing of the plain text shows through.
    EXPECT_EQ(std::string(data.begin(), data.end()).find("project"), std::string::npos);

    std::vector<uint8_t> other = data;
    Package::Scramble(other.data(), other.size(), "两只老虎");
    EXPECT_NE(other, plain);
    // For a given text, Scramble is its own inverse: a second pass with 小星星 restores the plain
    // bytes, while the pass with another text left them scrambled.
    Package::Scramble(data.data(), data.size(), "小星星");
    EXPECT_EQ(data, plain);

    // The key takes part: the same text with another key gives other bytes.
    std::string key(Package::KeyLength, 'k');
    std::vector<uint8_t> keyed = plain;
    // This form takes the key explicitly, while the three-argument form supplies its own; the two
    // results must differ.
    Package::Scramble(keyed.data(), keyed.size(), "小星星", key);
    std::vector<uint8_t> shipped = plain;
    Package::Scramble(shipped.data(), shipped.size(), "小星星");
    EXPECT_NE(keyed, shipped);
    EXPECT_EQ(Package::Key().size(), Package::KeyLength);
}

TEST(ExamplesPackageTest, MissingOrEmptyPackageListsNothing) {
    TestSupport::TempDir folder;
    // A path that does not exist, a package with a zero count and a null stream all give an empty
    // list.
    EXPECT_TRUE(ExampleProjectsPkgReader(Orv::U8String(folder.file("none.pkg").c_str())).getFiles().empty());
    EXPECT_TRUE(ReaderOf(Pack({}))->getFiles().empty());
    EXPECT_TRUE(ExampleProjectsPkgReader(std::unique_ptr<Orv::SReadStream>()).getFiles().empty());
}

// A package whose fields lie about their sizes: the list holds what lies whole inside the file.
TEST(ExamplesPackageTest, DamagedPackagesKeepTheWholeEntries) {
    const std::vector<uint8_t> good = Pack(TwoExamples);
    // The offset just past the first entry is built from these parts in order: the 2-byte count, a
    // 2-byte name length, the 12 bytes of welcome-demo, a 2-byte text length, the 9 UTF-8 bytes of
    // 摇篮曲, a 4-byte data size, then the data.
    const size_t firstEnd = Package::HeaderSize + 2 + 2 + 12 + 2 + 9 + 4 + TwoExamples[0].data.size();
    auto cut = [&](size_t size) { return std::vector<uint8_t>(good.begin(), good.begin() + size); };
    // Returns a copy of the good package with some bytes overwritten at an offset, keeping its
    // size.
    auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> copy = good;
        std::copy(bytes.begin(), bytes.end(), copy.begin() + at);
        return copy;
    };
    // Each case gives the entries expected. A count of 65535 still lists the two whole entries.
    // Cutting at firstEnd + 5 keeps the second entry's length field and three name bytes. A 0xFFFF
    // name length or a 4 GiB data size on the first entry runs past the end and drops everything.
    // A data size of 7 on the 6-byte second entry drops only that entry.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<std::string> listed;
    } cases[] = {
        {"header only", cut(Package::HeaderSize), {}},
        {"half a count", cut(Package::HeaderSize + 1), {}},
        {"count of 65535", patched(Package::HeaderSize, {0xFF, 0xFF}), {"welcome-demo", "twinkle-star"}},
        {"cut in the second name", cut(firstEnd + 5), {"welcome-demo"}},
        {"cut in the second data", cut(good.size() - 1), {"welcome-demo"}},
        {"name length past the end", patched(Package::HeaderSize + 2, {0xFF, 0xFF}), {}},
        {"data size of 4 GiB", patched(Package::HeaderSize + 2 + 2 + 12 + 2 + 9, {0xFF, 0xFF, 0xFF, 0xFF}), {}},
        {"second data one byte longer", patched(good.size() - 6 - 4, {7, 0, 0, 0}), {"welcome-demo"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const auto reader = ReaderOf(test.bytes);
        std::vector<std::string> listed;
        for (const auto& file : reader->getFiles()) {
            listed.emplace_back(file.name.data());
            // Every listed entry must open to exactly dataSize bytes, so no listed entry reaches
            // past the file.
            EXPECT_EQ(Unpacked(*reader, file).size(), file.dataSize);
        }
        EXPECT_EQ(listed, test.listed);
    }
}

TEST(ExamplesPackageTest, EntryWithoutDisplayTextIsSkipped) {
    // The writer refuses it, so the package is put together by hand: the second entry has an empty text.
    std::vector<uint8_t> bytes = Pack({TwoExamples[1]});
    // Sets the low byte of the little-endian entry count to 3.
    bytes[Package::HeaderSize] = 3;
    // Name length 3, "bad", text length 0, data size 2, then the bytes xy.
    const std::vector<uint8_t> blank = {3, 0, 'b', 'a', 'd', 0, 0, 2, 0, 0, 0, 'x', 'y'};
    bytes.insert(bytes.end(), blank.begin(), blank.end());
    // Appends a second copy of the twinkle-star entry after the blank one, giving twinkle-star,
    // bad, twinkle-star; skipping the middle entry must not stop the third from being read.
    bytes.insert(bytes.end(), bytes.begin() + Package::HeaderSize + 2, bytes.end() - blank.size());

    std::unique_ptr<ExampleProjectsPkgReader> reader;
    // The skip is logged while the reader is being built, so construction runs inside the log
    // capture.
    const std::string log = TestSupport::CapturedLog([&] { reader = ReaderOf(bytes); });
    ASSERT_EQ(reader->getFiles().size(), 2);
    EXPECT_EQ(reader->getFiles()[0].name, Orv::U8String("twinkle-star"));
    EXPECT_EQ(reader->getFiles()[1].name, Orv::U8String("twinkle-star"));
    EXPECT_NE(log.find("\"bad\" has no display text"), std::string::npos) << log;

    std::vector<uint8_t> unused;
    std::string error;
    // Write itself refuses an entry with an empty display text and says why.
    EXPECT_FALSE(Package::Write({{"bad", "", BytesOf("x")}}, unused, &error));
    EXPECT_FALSE(error.empty());
}

// The package the build writes holds the welcome example, and every entry is a project file.
TEST(ExamplesPackageTest, ShippedPackageHoldsReadableProjects) {
    // Needs the package the build places under DefaultPath beside the test executable; without it
    // the size assertion fails rather than skipping.
    const std::string path = Qvk::PlatformSystem::ExecutableFolder() + "/" + ExampleProjectsPkgReader::DefaultPath;
    ExampleProjectsPkgReader reader{Orv::U8String(path.c_str())};
    ASSERT_GE(reader.getFiles().size(), 3) << path;
    EXPECT_NE(reader.findFile(Orv::U8String("welcome-demo")), nullptr);
    for (const auto& file : reader.getFiles()) {
        SCOPED_TRACE(file.name.data());
        std::unique_ptr<ExampleProjectReader> stream = reader.openFile(file);
        ASSERT_NE(stream, nullptr);
        Qvk::QvpProjectFile project;
        Orv::SException error;
        // message() may be null, so an empty string is printed in that case.
        EXPECT_TRUE(project.read(stream.get(), &error)) << (error.message() != nullptr ? error.message() : "");
        EXPECT_EQ(project.header.instrumentClass, Orv::U8String("Instrument_Preset_PaperStripMusicBox_30Note"));
        ASSERT_FALSE(project.tracks.empty());
        EXPECT_GE(project.tracks[0]->events.size(), 20);
    }
}

} // namespace
