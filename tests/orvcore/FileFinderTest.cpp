/*
 * Checks directory listing through SFile::FindFiles, SFileFinder::FindFilesAdvanced and
 * SDirectory::FindDirectories, plus the file and folder helpers, inside a temporary folder made
 * for each test. The fixture builds files and folders below its root and can also write the root
 * with backslashes and a trailing one. Each search can therefore show that such input still yields
 * paths with forward slashes below the root. relativePaths strips the root from each SFileInfo
 * record and checks the path's form, and asSet drops order wherever the listing order is not under
 * test.
 */
#include "orvcore/io/SDirectory.h"
#include "orvcore/io/SFile.h"
#include "orvcore/io/SFileFinder.h"
#include "orvcore/string/U8String.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Orv::SArray;
using Orv::SDirectory;
using Orv::SFile;
using Orv::SFileFinder;
using Orv::SFileInfo;
using Orv::U16String;
using Orv::U8String;

// Converts UTF-8 text to U16String by way of U8String. narrow goes the other way, so records can
// be compared as std::string.
U16String WideName(const std::string& utf8) {
    U16String text;
    text.fromString(U8String(utf8.c_str()));
    return text;
}

std::string narrow(const U16String& text) {
    return text.toString().data();
}

class FileFinderTest : public ::testing::Test {
protected:
    // add keeps the other permission bits, and the error_code overload keeps a failure here from
    // throwing.
    void TearDown() override {
        // A test may have taken the owner's rights away: give them back so the folder can be removed.
        std::error_code ignored;
        fs::permissions(m_root, fs::perms::owner_all, fs::perm_options::add, ignored);
    }

    void touch(const std::string& relative) const {
        // u8path reads the relative name as UTF-8, so multibyte names reach the file system as
        // written.
        const fs::path file = m_root / fs::u8path(relative);
        fs::create_directories(file.parent_path());
        // The parent folders are created first, and the file then gets one byte of content.
        std::ofstream(file) << "x";
    }
    void folder(const std::string& relative) const { fs::create_directories(m_root / fs::u8path(relative)); }

    // The folder as a caller on the other platform would write it: backslashes and a trailing one.
    U16String backslashed(const std::string& relative = "") const {
        // With no argument this is the root itself. Every '/' becomes '\\' and one '\\' is
        // appended, so root/dir becomes root\dir\.
        std::string text = relative.empty() ? m_root.string() : (m_root / relative).string();
        for (char& c : text) {
            if (c == '/') {
                c = '\\';
            }
        }
        return WideName(text + "\\");
    }
    std::string root() const { return m_root.string(); }

    TestSupport::TempDir m_temp;
    // m_root is set from m_temp, which must be declared first because members are initialised in
    // declaration order.
    const fs::path m_root = m_temp.path();
};

// Relative paths (below the root) of the records, in result order.
std::vector<std::string> relativePaths(const SArray<SFileInfo>& records, const std::string& root) {
    std::vector<std::string> paths;
    for (const SFileInfo& info : records) {
        std::string path = narrow(info.path);
        // Each path must start with the root plus '/' and hold no backslash, whatever form the
        // search folder was given in. The relative part starts at root.size() + 1.
        EXPECT_EQ(path.rfind(root + "/", 0), 0u) << path;
        EXPECT_EQ(path.find('\\'), std::string::npos) << path;
        paths.push_back(path.substr(root.size() + 1));
    }
    return paths;
}

std::set<std::string> asSet(const std::vector<std::string>& items) {
    return {items.begin(), items.end()};
}

TEST_F(FileFinderTest, ExtensionFilterIgnoresCaseAndMatchesWholeExtensions) {
    // 'x.wave' and the bare 'wav' must be left out, while 'a.b.Mid' and '.wav' match. The text
    // after the last dot is compared whole and without case.
    for (const char* name : {"x.wav", "y.WAV", "z.mid", "x.wave", "wav", "README", "a.b.Mid", ".wav"}) {
        touch(name);
    }
    const SArray<SFileInfo> found =
        SFile::FindFiles(backslashed(), false, WideName("WAV,mid"), U16String(), true, true);
    EXPECT_EQ(asSet(relativePaths(found, root())),
              (std::set<std::string>{"x.wav", "y.WAV", "z.mid", "a.b.Mid", ".wav"}));
    // Capacity equals size, so the result has no spare slots.
    EXPECT_EQ(found.capacity(), static_cast<unsigned>(found.size())) << "results come exactly sized";

    for (const SFileInfo& info : found) {
        // Each path is the root, a '/' and the record's name.
        EXPECT_EQ(narrow(info.path), root() + "/" + narrow(info.name));
        EXPECT_FALSE(info.directory);
    }
}

TEST_F(FileFinderTest, NameFilterComparesTheTextBeforeTheFirstDot) {
    // For the filter "song", 'song.live.mid' matches but 'songs.wav', 'Song.wav', '.song' and
    // 'x.song' do not. So the name filter, unlike the extension filter, keeps case.
    for (const char* name : {"song.wav", "song.live.mid", "songs.wav", "Song.wav", "README", ".song", "x.song"}) {
        touch(name);
    }
    const SArray<SFileInfo> byName = SFile::FindFiles(backslashed(), false, U16String(), WideName("song"), true, true);
    EXPECT_EQ(asSet(relativePaths(byName, root())), (std::set<std::string>{"song.wav", "song.live.mid"}));

    // The empty entry between the commas matches nothing. '.song', whose text before the first dot
    // is empty, stays out.
    const SArray<SFileInfo> twoNames =
        SFile::FindFiles(backslashed(), false, U16String(), WideName("songs,,Song"), true, true);
    EXPECT_EQ(asSet(relativePaths(twoNames, root())), (std::set<std::string>{"songs.wav", "Song.wav"}));

    // Without filters even a name without a dot is listed.
    const SArray<SFileInfo> all = SFile::FindFiles(WideName(root()), false, U16String(), U16String(), true, true);
    // All seven files are listed.
    EXPECT_EQ(all.size(), 7);
}

TEST_F(FileFinderTest, RecursionIsDepthFirstAndHidesDeepHiddenEntries) {
    touch("a.wav");
    touch("b/c.wav");
    touch("b/d/e.wav");
    touch("b/.f.wav");
    touch("b/.g/h.wav");
    touch(".i/j.wav");
    touch(".k.wav");
    touch("l.txt");

    const SArray<SFileInfo> found =
        SFileFinder::FindFilesAdvanced(backslashed(), true, WideName("wav"), U16String(), true, false, true, true);
    // Hidden entries show on the first level only; hidden folders are still searched, at any depth.
    EXPECT_EQ(asSet(relativePaths(found, root())),
              (std::set<std::string>{"a.wav", "b/c.wav", "b/d/e.wav", "b/.g/h.wav", ".i/j.wav", ".k.wav"}));

    // With the last two arguments false, '.k.wav' on the first level drops out as well, while the
    // files below '.i' and 'b/.g' are still found.
    const SArray<SFileInfo> notHidden =
        SFileFinder::FindFilesAdvanced(WideName(root()), true, WideName("wav"), U16String(), true, false, false, false);
    EXPECT_EQ(asSet(relativePaths(notHidden, root())),
              (std::set<std::string>{"a.wav", "b/c.wav", "b/d/e.wav", "b/.g/h.wav", ".i/j.wav"}));

    // Each folder's record is followed by its contents.
    const SArray<SFileInfo> everything =
        SFileFinder::FindFilesAdvanced(WideName(root()), true, U16String(), U16String(), true, true, false, false);
    // Hidden entries are left out, but what lies below hidden folders is still found. Names sort
    // without case, "." first.
    EXPECT_EQ(relativePaths(everything, root()), (std::vector<std::string>{".i/j.wav", "a.wav", "b", "b/.g/h.wav",
                                                                           "b/c.wav", "b/d", "b/d/e.wav", "l.txt"}));
}

TEST_F(FileFinderTest, ExtensionFilterAppliesToFoldersToo) {
    // 'takes.wav' is a folder and matches the filter, so it is listed itself. 'takes' does not
    // match but is still searched, which yields 'takes/t.wav'.
    folder("takes.wav");
    folder("takes");
    touch("takes/t.wav");
    const SArray<SFileInfo> found =
        SFileFinder::FindFilesAdvanced(WideName(root()), true, WideName("wav"), U16String(), true, true, false, false);
    EXPECT_EQ(asSet(relativePaths(found, root())), (std::set<std::string>{"takes.wav", "takes/t.wav"}));
    for (const SFileInfo& info : found) {
        EXPECT_EQ(info.directory, narrow(info.name) == "takes.wav");
    }
}

TEST_F(FileFinderTest, FindDirectoriesListsHiddenFoldersOnTheFirstLevelOnly) {
    // '.top' is on the first level and shows. '.deep' and '.deep2' lie deeper and stay out, and
    // the file is never listed.
    folder(".top/.deep");
    folder("open/.deep2");
    folder("open/inner");
    touch("open/file.txt");
    const SArray<SFileInfo> found = SDirectory::FindDirectories(backslashed(), true);
    EXPECT_EQ(asSet(relativePaths(found, root())), (std::set<std::string>{".top", "open", "open/inner"}));
    for (const SFileInfo& info : found) {
        EXPECT_TRUE(info.directory);
    }
    // Without recursion only '.top' and 'open' remain.
    EXPECT_EQ(SDirectory::FindDirectories(WideName(root()), false).size(), 2);
}

TEST_F(FileFinderTest, NothingToListGivesAnEmptyResult) {
    touch("a.wav");
    // A missing folder, a search whose fifth and sixth arguments are false, and a path naming a
    // file all give an empty result.
    EXPECT_EQ(SFile::FindFiles(WideName(root() + "/missing"), true, U16String(), U16String(), true, true).size(), 0);
    EXPECT_EQ(SFileFinder::FindFilesAdvanced(WideName(root()), true, U16String(), U16String(), false, false, true, true)
                  .size(),
              0);
    EXPECT_EQ(SFile::FindFiles(WideName(root() + "/a.wav"), false, U16String(), U16String(), true, true).size(), 0);
}

TEST_F(FileFinderTest, RecordsCarryAttributesTimesAndWideNames) {
    touch("\xE4\xB8\xAD\xE6\x96\x87.wav"); // 中文.wav
    touch("locked.wav");
    // Mode 0444 removes write permission, which the record reports as readOnly. utimensat sets
    // access and write times whose seconds the record must carry.
    ASSERT_EQ(chmod((m_root / "locked.wav").c_str(), 0444), 0);
    const timespec times[2] = {{1000000000, 0}, {1200000000, 0}}; // access, write
    ASSERT_EQ(utimensat(AT_FDCWD, (m_root / "locked.wav").c_str(), times, 0), 0);

    const SArray<SFileInfo> found =
        SFile::FindFiles(WideName(root()), false, WideName("wav"), U16String(), false, false);
    // found[0] must be 'locked.wav', the name that orders first.
    ASSERT_EQ(found.size(), 2);
    const SFileInfo& locked = found[0];
    const SFileInfo& chinese = found[1];
    ASSERT_EQ(narrow(locked.name), "locked.wav");
    EXPECT_TRUE(locked.readOnly);
    EXPECT_FALSE(locked.hidden);
    EXPECT_FALSE(locked.system);
    EXPECT_EQ(locked.accessTime, 1000000000);
    EXPECT_EQ(locked.writeTime, 1200000000);
    // The creation time is not set here, so only a positive value is required.
    EXPECT_GT(locked.createTime, 0);

    // The two characters decoded from the UTF-8 name plus ".wav" give six UTF-16 units.
    ASSERT_EQ(chinese.name.len(), 6u);
    EXPECT_EQ(chinese.name[0], u'\u4E2D');
    EXPECT_EQ(chinese.name[1], u'\u6587');
    EXPECT_FALSE(chinese.readOnly);
}

TEST_F(FileFinderTest, LinkCyclesDoNotRecurseForever) {
    touch("a/b.wav");
    // 'a/up' points back at the root. Following it would loop, yet the result lists the link only
    // as a directory record without entering it.
    fs::create_directory_symlink("..", m_root / "a" / "up");
    const SArray<SFileInfo> found =
        SFileFinder::FindFilesAdvanced(WideName(root()), true, U16String(), U16String(), true, true, false, false);
    EXPECT_EQ(relativePaths(found, root()), (std::vector<std::string>{"a", "a/b.wav", "a/up"}));
    EXPECT_TRUE(found[2].directory);
}

TEST_F(FileFinderTest, FileAndFolderHelpers) {
    touch("file.txt");
    folder("dir");
    touch("full/inside.txt");
    const U16String file = WideName(root() + "/file.txt");
    const U16String dir = backslashed("dir");

    // Each IsExist is true only for its own kind of entry. A missing path and an empty name both
    // give false.
    EXPECT_TRUE(SFile::IsExist(file));
    EXPECT_FALSE(SFile::IsExist(dir));
    EXPECT_TRUE(SDirectory::IsExist(dir));
    EXPECT_FALSE(SDirectory::IsExist(file));
    EXPECT_FALSE(SFile::IsExist(WideName(root() + "/nothing")));
    EXPECT_FALSE(SFile::IsExist(U16String()));

    // Deleting a folder through SFile fails and leaves the folder in place.
    EXPECT_FALSE(SFile::Delete(dir)) << "a folder is not deleted as a file";
    EXPECT_TRUE(SDirectory::IsExist(dir));
    EXPECT_TRUE(SFile::Delete(file));
    // A second delete of the same file fails because it is gone.
    EXPECT_FALSE(SFile::Delete(file));
    EXPECT_FALSE(SFile::IsExist(file));

    EXPECT_FALSE(SDirectory::Create(dir)) << "exists already";
    // Create makes only the last level. With 'no' missing, nothing is created.
    EXPECT_FALSE(SDirectory::Create(WideName(root() + "/no/parent")));
    EXPECT_FALSE(fs::exists(m_root / "no"));
    // A backslash separator is accepted, so 'made' appears under the root.
    EXPECT_TRUE(SDirectory::Create(WideName(root() + "\\made")));
    EXPECT_TRUE(fs::is_directory(m_root / "made"));

    // A folder that still holds a file is not deleted.
    EXPECT_FALSE(SDirectory::Delete(WideName(root() + "/full"))) << "not empty";
    EXPECT_TRUE(SDirectory::Delete(dir));
    EXPECT_FALSE(SDirectory::IsExist(dir));
    EXPECT_FALSE(SDirectory::Delete(dir));

    // A lone surrogate names no file.
    U16String broken = WideName(root() + "/");
    broken += char16_t(0xD800);
    EXPECT_FALSE(SDirectory::Create(broken));
}

} // namespace
