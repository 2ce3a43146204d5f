/*
 * Exercises UsageInfo's usage record, kept as UsageData.dat in a temporary data folder. The Image
 * helper builds the byte layout the tests compare against and feed in: a zero word, a mark, a
 * launch count, a 64-bit first-launch time and a length-prefixed client id, then a counted list of
 * tips (name, show count, disabled flag, length-prefixed extra bytes) and a counted list of read
 * keys. The fixture's started() does what start-up does: it sets the folder and calls loadSeeded,
 * which reads the file, counts the launch and writes the record back. readBack() parses the file
 * afresh and insists it reads whole. Further tests cover cut or impossible files, a pipe, folder
 * or read-only file in the record's place, no folder at all, and day counting.
 */
#include "app/services/UsageInfo.h"
#include "app/platform/PlatformUser.h"

#include "tests/app/UserFilesTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using Qvk::UsageInfo;
using UserFilesTesting::ReadBytes;
using UserFilesTesting::ReadText;
using UserFilesTesting::WriteBytes;

// Builds a file image field by field, as the format lays it out.
class Image {
public:
    // Each writer appends the value's bytes in host order and returns the image, so fields chain
    // in file order.
    Image& u16(uint16_t value) { return bytes(&value, 2); }
    Image& u32(uint32_t value) { return bytes(&value, 4); }
    Image& i64(int64_t value) { return bytes(&value, 8); }
    Image& u8(uint8_t value) { return bytes(&value, 1); }
    // A text carries a 16-bit length that counts its closing zero, then the bytes and that zero.
    // For example, "n1" becomes 03 00 'n' '1' 00.
    Image& text(const std::string& value) { return u16(static_cast<uint16_t>(value.size() + 1)).raw(value + '\0'); }
    Image& raw(const std::string& value) { return bytes(value.data(), value.size()); }
    // The zero u32 sits at offset 0, the mark at 4, the launch count at 8 and the first-launch
    // time at 12. The client id's length is at 20 and its text starts at 22.
    Image& header(uint32_t mark, uint32_t count, int64_t firstLaunch, const std::string& clientId) {
        return u32(0).u32(mark).u32(count).i64(firstLaunch).text(clientId);
    }
    const std::vector<uint8_t>& data() const { return m_data; }

private:
    Image& bytes(const void* data, size_t size) {
        const auto* first = static_cast<const uint8_t*>(data);
        m_data.insert(m_data.end(), first, first + size); // little-endian host
        return *this;
    }
    std::vector<uint8_t> m_data;
};

// 32 lowercase hexadecimal digits, the shape a stored client id needs in order to be kept.
const std::string ClientId = "0123456789abcdef0123456789abcdef";

// A record over a temporary data folder.
class UsageInfoTest : public testing::Test {
protected:
    std::string file() const { return folder.file("UsageData.dat"); }
    Orv::U8String folderPath() const { return Orv::U8String(folder.path().c_str()); }

    // A new record as the application makes it at start-up.
    UsageInfo started(uint32_t seed = 7) const {
        UsageInfo record;
        record.setDataFolder(folderPath());
        // The seed feeds the random number drawn into a new client id. Loading also counts this
        // start and saves the record.
        record.loadSeeded(seed);
        return record;
    }
    UsageInfo readBack() const {
        UsageInfo record;
        const std::vector<uint8_t> bytes = ReadBytes(file());
        // A file that does not parse whole fails the calling test here, rather than letting it
        // compare a partial record.
        EXPECT_EQ(record.readFrom(bytes.data(), bytes.size()), UsageInfo::ReadResult::Whole);
        return record;
    }

    TestSupport::TempDir folder;
};

TEST_F(UsageInfoTest, FirstLaunchThenLaterStartsCountUp) {
    UsageInfo first;
    first.setDataFolder(folderPath());
    // Taken before loading, so the stored first-launch time can be checked to be no earlier.
    const int64_t before = std::time(nullptr);
    const std::string log = TestSupport::CapturedLog([&] { first.load(); });
    EXPECT_TRUE(first.isFirstLaunch());
    EXPECT_TRUE(first.isFirstWelcome());
    // The first launch stores count 0, and each later start adds one.
    EXPECT_EQ(first.getLaunchCount(), 0u);
    EXPECT_GE(first.getFirstLaunchTime(), before);
    EXPECT_NE(log.find("MachineGuid: " + std::string(first.getClientId().data())), std::string::npos) << log;
    EXPECT_NE(log.find("First launch Unixtime: " + std::to_string(first.getFirstLaunchTime())), std::string::npos);

    // Mark 1 and count 0; the client id is 32 lowercase hexadecimal digits stored with its zero byte.
    const std::vector<uint8_t> bytes = ReadBytes(file());
    // 22 header bytes, 33 id bytes with the zero, and two empty u16 counts for tips and read keys:
    // 59 bytes in all.
    ASSERT_GE(bytes.size(), 22u + 33u + 4u);
    EXPECT_EQ(bytes[4], 1);
    EXPECT_EQ(bytes[8], 0);
    // The length 33 sits at offset 20, low byte first.
    EXPECT_EQ(bytes[20] | bytes[21] << 8, 33);
    for (int i = 0; i < 32; ++i) {
        EXPECT_TRUE(std::strchr("0123456789abcdef", bytes[22 + static_cast<size_t>(i)]) != nullptr) << i;
    }
    EXPECT_EQ(bytes[22 + 32], 0);
    EXPECT_EQ(bytes.size(), 22u + 33u + 4u);

    // Each start reads the count, adds one and saves, so the byte at offset 8 becomes 1, then 2.
    for (uint32_t count = 1; count <= 2; ++count) {
        const UsageInfo later = started();
        EXPECT_FALSE(later.isFirstLaunch());
        EXPECT_FALSE(later.isFirstWelcome());
        EXPECT_EQ(later.getLaunchCount(), count);
        EXPECT_EQ(later.getClientId(), first.getClientId());
        EXPECT_EQ(later.getFirstLaunchTime(), first.getFirstLaunchTime());
        EXPECT_EQ(ReadBytes(file())[8], count);
    }
}

// The client id is the MD5 (as md5sum computes it) of the drawn number, the host name, the CPU brand and a
// zero byte.
TEST_F(UsageInfoTest, ClientIdIsTheDigestOfNumberHostAndProcessor) {
    const std::string md5sum = TestSupport::FindTool("md5sum");
    if (md5sum.empty()) {
        GTEST_SKIP() << "md5sum is not installed";
    }
    const UsageInfo record = started(20260613);
    // The same bytes the record digests: the seed's first mt19937 output in decimal, the host
    // name, the CPU brand and a trailing zero.
    const std::string source = std::to_string(std::mt19937(20260613)()) + Qvk::Platform::HostName() +
                               Qvk::Platform::CpuBrand() + std::string(1, '\0');
    UserFilesTesting::WriteText(folder.file("source"), source);
    ASSERT_EQ(TestSupport::RunTool({md5sum, folder.file("source")}, folder.file("digest")), 0);
    // md5sum prints the 32-digit hex digest first, so its first 32 characters must equal the
    // stored id.
    EXPECT_EQ(ReadText(folder.file("digest")).substr(0, 32), record.getClientId().data());
    EXPECT_FALSE(Qvk::Platform::HostName().empty());
}

TEST_F(UsageInfoTest, LayoutOfTipsAndReadKeys) {
    UsageInfo record = started();
    record.addTip(Orv::U8String("n1"));
    record.increaseShowCount(Orv::U8String("n1"));
    record.increaseShowCount(Orv::U8String("n1"));
    record.disableTip(Orv::U8String("n2"));
    record.markAsRead(Orv::U8String("help-menu-auto-save"));

    Image expected;
    // Mark 1 and count 0, as after a first launch. Tips appear in the order first named: n1 shown
    // twice and enabled, then n2, added by disableTip with count 0. Neither has extra data, and
    // one read key follows.
    expected.header(1, 0, record.getFirstLaunchTime(), record.getClientId().data())
        .u16(2)
        .text("n1")
        .u32(2)
        .u8(0)
        .u16(0)
        .text("n2")
        .u32(0)
        .u8(1)
        .u16(0)
        .u16(1)
        .text("help-menu-auto-save");
    EXPECT_EQ(ReadBytes(file()), expected.data());

    // The extra data of a tip entry is skipped.
    Image withExtra;
    // Launch count 4 and time 99. Tip n1 has count 5, is disabled and carries three extra bytes,
    // "xyz", which reading must skip to reach the read key k.
    withExtra.header(1, 4, 99, ClientId).u16(1).text("n1").u32(5).u8(1).u16(3).raw("xyz").u16(1).text("k");
    UsageInfo read;
    ASSERT_EQ(read.readFrom(withExtra.data().data(), withExtra.data().size()), UsageInfo::ReadResult::Whole);
    ASSERT_NE(read.findTip(Orv::U8String("n1")), nullptr);
    EXPECT_EQ(read.findTip(Orv::U8String("n1"))->showCount, 5u);
    EXPECT_TRUE(read.findTip(Orv::U8String("n1"))->disabled);
    EXPECT_TRUE(read.isMarkedAsRead(Orv::U8String("k")));
    // readFrom alone counts no launch, so the stored 4 comes back unchanged.
    EXPECT_EQ(read.getLaunchCount(), 4u);
    EXPECT_EQ(read.getFirstLaunchTime(), 99);
}

TEST_F(UsageInfoTest, OldMarkShowsTheWelcomeOnce) {
    Image old;
    // Mark 0 and five launches, with empty tip and key lists.
    old.header(0, 5, 1600000000, ClientId).u16(0).u16(0);
    WriteBytes(file(), old.data());

    const UsageInfo first = started();
    // Mark 0 brings the welcome but not a first launch. The start is still counted: 5 + 1 = 6.
    EXPECT_TRUE(first.isFirstWelcome());
    EXPECT_FALSE(first.isFirstLaunch());
    EXPECT_EQ(first.getLaunchCount(), 6u);
    // The welcome rewrites the mark to 1, so the next start below no longer shows it.
    EXPECT_EQ(ReadBytes(file())[4], 1);

    EXPECT_FALSE(started().isFirstWelcome());
}

TEST_F(UsageInfoTest, KeysAndTips) {
    UsageInfo record = started();
    record.markAsRead(Orv::U8String("init-panel-open-examples"));
    // Marking the same key twice stores it once. Lookups compare case-sensitively.
    record.markAsRead(Orv::U8String("init-panel-open-examples"));
    EXPECT_EQ(readBack().getReadKeys().size(), 1);
    EXPECT_TRUE(readBack().isMarkedAsRead(Orv::U8String("init-panel-open-examples")));
    EXPECT_FALSE(readBack().isMarkedAsRead(Orv::U8String("init-panel-open-Examples")));

    // An unknown notice changes nothing and writes nothing.
    std::remove(file().c_str());
    record.increaseShowCount(Orv::U8String("unknown"));
    EXPECT_FALSE(std::filesystem::exists(file()));
    EXPECT_EQ(record.getTips().size(), 0);

    // Disabling an unseen notice adds it disabled; a known one keeps its count.
    record.addTip(Orv::U8String("seen"));
    record.increaseShowCount(Orv::U8String("seen"));
    // "seen" keeps its show count of 1 when disabled. "unseen" is appended after it with count 0.
    record.disableTip(Orv::U8String("seen"));
    record.disableTip(Orv::U8String("unseen"));
    const UsageInfo back = readBack();
    ASSERT_EQ(back.getTips().size(), 2);
    EXPECT_EQ(back.getTips()[0].showCount, 1u);
    EXPECT_TRUE(back.getTips()[0].disabled);
    EXPECT_EQ(back.getTips()[1].showCount, 0u);
    EXPECT_TRUE(back.getTips()[1].disabled);
}

TEST_F(UsageInfoTest, KeyTooLongForTheFileIsRefused) {
    UsageInfo record = started();
    // MaxTextBytes is the longest key accepted. One byte more is refused by each of the three
    // calls and logged.
    const std::string longest(UsageInfo::MaxTextBytes, 'k');
    const std::string tooLong(UsageInfo::MaxTextBytes + 1, 'k');
    std::string log = TestSupport::CapturedLog([&] {
        record.markAsRead(Orv::U8String(tooLong.c_str()));
        record.disableTip(Orv::U8String(tooLong.c_str()));
        record.addTip(Orv::U8String(tooLong.c_str()));
    });
    EXPECT_FALSE(record.isMarkedAsRead(Orv::U8String(tooLong.c_str())));
    EXPECT_EQ(record.getTips().size(), 0);
    EXPECT_NE(log.find("too long"), std::string::npos);

    record.markAsRead(Orv::U8String(longest.c_str()));
    const UsageInfo back = readBack();
    ASSERT_EQ(back.getReadKeys().size(), 1);
    // Stored sizes count the closing zero, as the 33 of a 32-digit client id does. So the longest
    // key reads back as MaxTextBytes + 1.
    EXPECT_EQ(back.getReadKeys()[0].size(), UsageInfo::MaxTextBytes + 1);
}

// A damaged file keeps what was read whole, logs, and is written whole again.
TEST_F(UsageInfoTest, DamagedFilesKeepWhatWasWhole) {
    Image whole;
    // Nine launches, tips t1 (count 3) and t2 (count 1, disabled), then read keys r1 and r2.
    whole.header(1, 9, 1700000000, ClientId).u16(2).text("t1").u32(3).u8(0).u16(0).text("t2").u32(1).u8(1).u16(0);
    whole.u16(2).text("r1").text("r2");
    // 22 + 32 + 1 = 55: the client id ends at offset 55.
    const size_t afterClientId = 22 + ClientId.size() + 1;
    // 55 + 2 (tip count) + 5 (text "t1") + 4 + 1 + 2 = 69, the end of t1. A cut at 69 + 3 = 72
    // falls inside t2.
    const size_t afterFirstTip = afterClientId + 2 + 5 + 4 + 1 + 2;

    // Every case keeps the header through the launch count, so each ends at 9 + 1 = 10 launches. A
    // cut at 40 lies inside the id (22..54), which is then made anew. Lists keep only the entries
    // read whole. A key of 40000 bytes is refused even though the file holds all of it.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t launchCount; // after the launch is counted
        bool clientIdKept;
        int tips;
        int readKeys;
    } cases[] = {
        {"cut inside the client id", std::vector<uint8_t>(whole.data().begin(), whole.data().begin() + 40), 10, false,
         0, 0},
        {"cut after the client id", std::vector<uint8_t>(whole.data().begin(), whole.data().begin() + afterClientId),
         10, true, 0, 0},
        {"cut inside the second tip",
         std::vector<uint8_t>(whole.data().begin(), whole.data().begin() + afterFirstTip + 3), 10, true, 1, 0},
        {"cut inside the last key", std::vector<uint8_t>(whole.data().begin(), whole.data().end() - 1), 10, true, 2, 1},
        {"a length beyond the file", Image().header(1, 9, 1700000000, ClientId).u16(1).u16(60000).raw("x").data(), 10,
         true, 0, 0},
        {"a length beyond what is ever written",
         Image().header(1, 9, 1700000000, ClientId).u16(0).u16(1).u16(40000).raw(std::string(40000, 'x')).data(), 10,
         true, 0, 0},
        {"extra data beyond the file",
         Image().header(1, 9, 1700000000, ClientId).u16(1).text("t").u32(1).u8(0).u16(500).raw("abc").data(), 10, true,
         0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes its own image over the file the previous case mended.
        WriteBytes(file(), c.bytes);
        UsageInfo record;
        record.setDataFolder(folderPath());
        const std::string log = TestSupport::CapturedLog([&] { record.loadSeeded(3); });
        EXPECT_NE(log.find("damaged"), std::string::npos) << log;
        EXPECT_FALSE(record.isFirstLaunch());
        EXPECT_EQ(record.getLaunchCount(), c.launchCount);
        EXPECT_EQ(record.getClientId() == Orv::U8String(ClientId.c_str()), c.clientIdKept);
        // Whether kept or made anew, the id has 32 digits plus its zero.
        EXPECT_EQ(record.getClientId().size(), 33u);
        // All these cuts lie past offset 20, so the first-launch time was read whole.
        EXPECT_EQ(record.getFirstLaunchTime() == 1700000000, true);
        EXPECT_EQ(record.getTips().size(), c.tips);
        EXPECT_EQ(record.getReadKeys().size(), c.readKeys);

        // The damaged file has been saved again in full: it now parses whole and matches the
        // mended record.
        const UsageInfo back = readBack();
        EXPECT_EQ(back.getClientId(), record.getClientId());
        EXPECT_EQ(back.getTips().size(), c.tips);
    }

    // Cut before the first launch time: a new time, and a new client id.
    WriteBytes(file(), std::vector<uint8_t>(whole.data().begin(), whole.data().begin() + 14));
    const int64_t before = std::time(nullptr);
    const UsageInfo shortest = started();
    EXPECT_GE(shortest.getFirstLaunchTime(), before);
    EXPECT_EQ(shortest.getLaunchCount(), 10u);
    EXPECT_EQ(shortest.getClientId().size(), 33u);
}

// Fields read whole that no program wrote are damage too: the rest stays, the id is made anew and saved.
TEST_F(UsageInfoTest, FieldsThatCannotBeAreDamage) {
    const int64_t now = std::time(nullptr);
    // Ten days and 5 seconds ago, so ten whole days have passed for the launch-count limits below.
    const int64_t tenDaysAgo = now - 10 * 86400 - 5;
    // 401 bytes of noise shaped as a record: what a random file in the record's place reads as.
    std::string noise;
    std::mt19937 random(5);
    for (int i = 0; i < 401; ++i) {
        // Bytes 1..255, never zero, so the noise is stored as one 401-byte text and reads back
        // whole.
        noise += static_cast<char>(random() % 255 + 1);
    }
    // With ten days passed, a count of 11 * 86400 is kept and one more is not. A rejected count
    // starts over, so this launch makes it 1. An uppercase id passes as a client id and is kept.
    const struct {
        const char* name;
        std::string clientId;
        uint32_t launchCount;
        bool clientIdKept;
        uint32_t countAfter; // after this launch is counted
    } cases[] = {
        {"a client id with a line break", "not-hex\r\nid", 4, false, 5},
        {"a client id of 31 digits", ClientId.substr(1), 4, false, 5},
        {"a client id of binary noise", noise, 4, false, 5},
        {"a launch count beyond the days", ClientId, 2948660961u, true, 1},
        {"both", "zz", 11 * 86400 + 1, false, 1},
        {"an uppercase id and the most launches the days allow", "0123456789ABCDEF0123456789ABCDEF", 11 * 86400, true,
         11 * 86400 + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Image image;
        image.header(1, c.launchCount, tenDaysAgo, c.clientId).u16(1).text("t1").u32(3).u8(1).u16(0);
        image.u16(1).text("r1");
        WriteBytes(file(), image.data());
        UsageInfo record;
        record.setDataFolder(folderPath());
        const std::string log = TestSupport::CapturedLog([&] { record.loadSeeded(3); });
        // Damage is logged when the id is replaced or the count starts over (countAfter 1). Only
        // the case that keeps both reads clean.
        const bool damaged = !(c.clientIdKept && c.countAfter != 1);
        EXPECT_EQ(log.find("damaged") != std::string::npos, damaged) << log;
        EXPECT_EQ(record.getClientId() == Orv::U8String(c.clientId.c_str()), c.clientIdKept);
        // Every replacement id must itself pass IsClientId.
        EXPECT_TRUE(UsageInfo::IsClientId(record.getClientId()));
        EXPECT_EQ(record.getLaunchCount(), c.countAfter);
        EXPECT_EQ(record.getFirstLaunchTime(), tenDaysAgo);
        EXPECT_FALSE(record.isFirstLaunch());
        // The tips and read keys survive the damage unchanged.
        ASSERT_EQ(record.getTips().size(), 1);
        EXPECT_TRUE(record.getTips()[0].disabled);
        EXPECT_TRUE(record.isMarkedAsRead(Orv::U8String("r1")));
        // The mended record is what the file holds now.
        const UsageInfo back = readBack();
        EXPECT_EQ(back.getClientId(), record.getClientId());
        EXPECT_EQ(back.getLaunchCount(), c.countAfter);
    }
}

// A pipe or a folder in the record's place is not opened (a pipe would hang the start) nor written over;
// the run keeps a record of its own and is no first launch.
TEST_F(UsageInfoTest, PipesAndFoldersAreLeftAlone) {
    for (const bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "a named pipe" : "a folder");
        // Each pass clears the previous pass's pipe or folder before making the other.
        std::filesystem::remove_all(file());
        if (pipe) {
            ASSERT_EQ(mkfifo(file().c_str(), 0600), 0);
        } else {
            std::filesystem::create_directory(file());
        }
        UsageInfo record;
        record.setDataFolder(folderPath());
        const std::string log = TestSupport::CapturedLog([&] { record.loadSeeded(3); });
        // Loading must decline to open either one, and the log names why.
        EXPECT_NE(log.find("not a regular file"), std::string::npos) << log;
        // No first launch is logged, even though no record was read.
        EXPECT_EQ(log.find("First launch"), std::string::npos) << log;
        EXPECT_FALSE(record.isFirstLaunch());
        EXPECT_FALSE(record.isFirstWelcome());
        EXPECT_TRUE(UsageInfo::IsClientId(record.getClientId()));
        EXPECT_FALSE(record.getLoadProblem().empty());
        // save refuses, and the later change must leave the pipe or folder in place.
        EXPECT_FALSE(record.save());
        record.markAsRead(Orv::U8String("badge"));
        EXPECT_EQ(std::filesystem::is_fifo(file()), pipe);
        EXPECT_EQ(std::filesystem::is_directory(file()), !pipe);
    }
}

// A record its owner may read but not write: read and counted for this run, the file left as it was (not
// replaced through the folder either), and the user told.
TEST_F(UsageInfoTest, ARecordThatCannotBeWrittenIsReadAndLeftAlone) {
    // A record of four launches whose first launch was a day ago, with no tips or keys.
    const std::vector<uint8_t> image = Image().header(1, 4, std::time(nullptr) - 86400, ClientId).u16(0).u16(0).data();
    WriteBytes(file(), image);
    // Owner read-only, while the folder stays writable. The checks below show the file is not
    // replaced through the folder.
    ASSERT_EQ(chmod(file().c_str(), 0400), 0);
    UsageInfo record;
    record.setDataFolder(folderPath());
    const std::string log = TestSupport::CapturedLog([&] { record.loadSeeded(5); });
    EXPECT_NE(log.find("read-only"), std::string::npos) << log;
    EXPECT_FALSE(record.isFirstLaunch());
    // The run counts 4 + 1 = 5 in memory, although it cannot save.
    EXPECT_EQ(record.getLaunchCount(), 5u);
    EXPECT_EQ(record.getClientId(), Orv::U8String(ClientId.c_str()));
    // The user-facing load problem must carry the expected message text.
    EXPECT_NE(std::string(record.getLoadProblem().data()).find("无法写入"), std::string::npos)
        << record.getLoadProblem().data();
    record.markAsRead(Orv::U8String("badge"));
    EXPECT_TRUE(record.isMarkedAsRead(Orv::U8String("badge")));
    // Changes stay in memory, and the file keeps exactly the bytes written above.
    EXPECT_EQ(ReadBytes(file()), image);
    // Once it may be written again, the next change writes what the run holds.
    ASSERT_EQ(chmod(file().c_str(), 0600), 0);
    // This change saves both keys together with the count of 5 held since loading.
    record.markAsRead(Orv::U8String("another"));
    const UsageInfo back = readBack();
    EXPECT_EQ(back.getLaunchCount(), 5u);
    EXPECT_EQ(back.getReadKeys().size(), 2u);
}

// Where the user has no data folder nothing is written and nothing is said.
TEST(UsageInfoOfflineTest, WithoutAFolderThereIsNoProblemToTell) {
    UsageInfo record;
    // Without setDataFolder there is no file to read or write.
    record.loadSeeded(1);
    EXPECT_TRUE(record.getLoadProblem().empty());
}

TEST(UsageInfoDaysTest, DaysAreCountedIn64Bits) {
    const int64_t y2038 = 2147483647; // 2038-01-19, the last second of 32-bit time
    // Whole days, truncated toward zero, in 64-bit arithmetic. 86399 s gives 0 and 86400 s gives
    // 1. Two cases cross the largest 32-bit second, 86401 s backwards gives -1, and the full int64
    // span yields INT32_MAX.
    const struct {
        int64_t first;
        int64_t now;
        int32_t days;
    } cases[] = {
        {0, 86399, 0},
        {0, 86400, 1},
        {y2038 - 86400 * 3, y2038 + 86400 * 2 + 5, 5},
        {y2038 + 10, y2038 + 10 + 86400 * 400, 400},
        {4102444800, 4102444800 + 86400 * 7, 7}, // from 2100
        {1000, 1000 - 86400 - 1, -1},            // the clock set back: toward zero
        {INT64_MIN, INT64_MAX, INT32_MAX},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UsageInfo::DaysBetween(c.first, c.now), c.days) << c.first << " to " << c.now;
    }
}

TEST(UsageInfoOfflineTest, WithoutAFolderNothingIsWritten) {
    // Without a folder the record is a first launch with a freshly made 33-byte id and no file
    // path, and save fails.
    UsageInfo record;
    record.loadSeeded(1);
    EXPECT_TRUE(record.isFirstLaunch());
    EXPECT_EQ(record.getClientId().size(), 33u);
    EXPECT_EQ(record.getFilePath(), Orv::U8String());
    EXPECT_FALSE(record.save());
}

} // namespace
