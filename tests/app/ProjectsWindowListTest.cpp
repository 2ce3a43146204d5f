// What the projects window lists: the auto-saves of a folder (newest first, names without ".qvp", the local
// time of the last write; other files, hidden files, sub-folders and their files left out; any number of
// them) and the entries of an examples package (in package order; nothing from a missing or damaged one).

#include "app/dialogs/UIProjectsWindow.h"
#include "app/services/ExamplesPackage.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Entry = Qvk::UIProjectsWindow::Entry;

// 2026-01-02 03:00:00 UTC.
constexpr int64_t Base = 1767322800;

// Makes parent folders, so nested names such as "old/…" work. It then sets both access and write
// times to `seconds`, the time the listing sorts by and shows.
void Touch(const std::string& path, int64_t seconds) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "qvp";
    struct timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    // AT_FDCWD with a full path and flags 0 sets the times on the file itself, following symbolic
    // links.
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Titles in list order, so order and names are checked in one comparison.
std::vector<std::string> Titles(const Orv::SArray<Entry>& entries) {
    std::vector<std::string> titles;
    for (const Entry& entry : entries) {
        titles.emplace_back(entry.title.data());
    }
    return titles;
}

// Local time is the zone's: a fixed one (8 hours east of UTC, no summer time) for the test.
class ProjectsWindowList : public testing::Test {
protected:
    // "CST-8" is a POSIX zone eight hours east of UTC with no summer time. tzset applies it to
    // local time conversions in this process.
    void SetUp() override {
        const char* zone = std::getenv("TZ");
        m_had_zone = zone != nullptr;
        m_zone = zone != nullptr ? zone : "";
        setenv("TZ", "CST-8", 1);
        tzset();
    }
    // Puts back the zone from before, or unsets TZ if there was none, so later tests in the run
    // are not shifted.
    void TearDown() override {
        if (m_had_zone) {
            setenv("TZ", m_zone.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    std::string file(const std::string& name) const { return (folder.path() / name).string(); }

    TestSupport::TempDir folder;

private:
    // Tells an unset TZ apart from one set to an empty string, which would restore differently.
    bool m_had_zone = false;
    std::string m_zone;
};

// Order follows write time, not name: Base + 59 is newest and Base − 3600 is oldest. At eight
// hours east, Base reads 11:00:00, Base + 59 reads 11:00:59 and Base − 3600 reads 10:00:00.
TEST_F(ProjectsWindowList, AutoSavesAreListedNewestFirstWithNameAndLocalTime) {
    Touch(file("AutoSaved-Waltz.qvp"), Base - 3600);
    Touch(file("AutoSaved-untitled.qvp"), Base + 59);
    Touch(file("AutoSaved-Minuet.qvp"), Base);
    const Orv::SArray<Entry> entries = Qvk::UIProjectsWindow::ListAutoSaved(Orv::U8String(folder.path().c_str()));
    ASSERT_EQ(Titles(entries), (std::vector<std::string>{"AutoSaved-untitled", "AutoSaved-Minuet", "AutoSaved-Waltz"}));
    EXPECT_STREQ(entries[0].date.data(), "2026-01-02 11:00:59");
    EXPECT_STREQ(entries[1].date.data(), "2026-01-02 11:00:00");
    EXPECT_STREQ(entries[2].date.data(), "2026-01-02 10:00:00");
    EXPECT_EQ(std::filesystem::path(entries[1].path.data()), folder.path() / "AutoSaved-Minuet.qvp");
    // Auto-saves carry no example fields; those belong only to package entries.
    for (const Entry& entry : entries) {
        EXPECT_TRUE(entry.exampleName.empty());
        EXPECT_EQ(entry.exampleSize, 0u);
    }
}

TEST_F(ProjectsWindowList, OnlyVisibleAutoSavedProjectFilesOfTheFolderItselfAreListed) {
    Touch(file("AutoSaved-kept.qvp"), Base);
    // Base − 1 puts it after "AutoSaved-kept", which pins down the expected order.
    Touch(file("AutoSaved-UPPER.QVP"), Base - 1); // the extension in any case
    Touch(file("Song.qvp"), Base);                // not an auto-save
    Touch(file(".AutoSaved-hidden.qvp"), Base);
    Touch(file("AutoSaved-note.txt"), Base);
    Touch(file("old/AutoSaved-nested.qvp"), Base);
    // A directory with an auto-save name must be left out, like the file inside a sub-folder.
    std::filesystem::create_directories(file("AutoSaved-folder.qvp"));
    const Orv::SArray<Entry> entries = Qvk::UIProjectsWindow::ListAutoSaved(Orv::U8String(folder.path().c_str()));
    EXPECT_EQ(Titles(entries), (std::vector<std::string>{"AutoSaved-kept", "AutoSaved-UPPER"}));
}

TEST_F(ProjectsWindowList, MoreThanTenAutoSavesAreAllListed) {
    // Times rise with i, so the newest, i = 12, comes first and i = 0 comes last, with all 13
    // listed.
    for (int i = 0; i < 13; ++i) {
        Touch(file("AutoSaved-" + std::to_string(i) + ".qvp"), Base + i);
    }
    const Orv::SArray<Entry> entries = Qvk::UIProjectsWindow::ListAutoSaved(Orv::U8String(folder.path().c_str()));
    ASSERT_EQ(entries.size(), 13);
    EXPECT_STREQ(entries[0].title.data(), "AutoSaved-12");
    EXPECT_STREQ(entries[12].title.data(), "AutoSaved-0");
}

TEST_F(ProjectsWindowList, AMissingFolderListsNothing) {
    EXPECT_TRUE(Qvk::UIProjectsWindow::ListAutoSaved(Orv::U8String(file("missing").c_str())).empty());
    // An empty path stands for having no data folder and gives an empty list, not an error.
    EXPECT_TRUE(Qvk::UIProjectsWindow::ListAutoSaved(Orv::U8String()).empty()) << "no data folder";
}

TEST_F(ProjectsWindowList, ExamplesAreListedInPackageOrderWithoutDates) {
    const std::vector<Qvk::ExamplesPackage::Entry> packed = {
        {"welcome-demo", "摇篮曲", std::vector<uint8_t>(40, 7)},
        {"twinkle", "小星星", std::vector<uint8_t>(3, 1)},
    };
    std::vector<uint8_t> bytes;
    std::string error;
    // Builds the package bytes in memory with the same writer the application's packages use, then
    // stores them as a file.
    ASSERT_TRUE(Qvk::ExamplesPackage::Write(packed, bytes, &error)) << error;
    const std::string package = file("examples.pkg");
    std::ofstream(package, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    const Orv::SArray<Entry> entries = Qvk::UIProjectsWindow::ListExamples(Orv::U8String(package.c_str()));
    ASSERT_EQ(Titles(entries), (std::vector<std::string>{"摇篮曲", "小星星"}));
    EXPECT_STREQ(entries[0].exampleName.data(), "welcome-demo");
    EXPECT_STREQ(entries[0].exampleTitle.data(), "摇篮曲");
    // The size is the entry's byte count (40 and 3 here), not the size of the package file.
    EXPECT_EQ(entries[0].exampleSize, 40u);
    EXPECT_STREQ(entries[1].exampleName.data(), "twinkle");
    EXPECT_EQ(entries[1].exampleSize, 3u);
    // Positions rise in package order, so the second entry's data comes after the first's.
    EXPECT_GT(entries[1].examplePosition, entries[0].examplePosition);
    for (const Entry& entry : entries) {
        EXPECT_TRUE(entry.date.empty());
        EXPECT_TRUE(entry.path.empty());
    }
}

TEST_F(ProjectsWindowList, AMissingOrDamagedPackageListsNothing) {
    EXPECT_TRUE(Qvk::UIProjectsWindow::ListExamples(Orv::U8String(file("missing.pkg").c_str())).empty());
    const std::string damaged = file("damaged.pkg");
    // Bytes that do not form a package must give an empty list, just like a missing file.
    std::ofstream(damaged, std::ios::binary) << "\xff\xff\xff\x7f not a package";
    EXPECT_TRUE(Qvk::UIProjectsWindow::ListExamples(Orv::U8String(damaged.c_str())).empty());
}

} // namespace
