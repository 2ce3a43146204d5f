/*
 * Checks the auto-saver, which writes a copy of a project into an auto-save folder and answers
 * Saved, Skipped or Failed. It skips an unmodified project, one with self-save disabled, a null
 * project and an empty folder path; without Force it also skips any call within 300 seconds of the
 * last attempt, whether that attempt succeeded or failed. Times are passed in by the tests as
 * microseconds, so the interval is tested without waiting on a clock. Before each write the
 * folder's copies are trimmed to the ten newest by write time, and the copy's name comes from the
 * project file's name alone.
 */
#include "app/services/AutoSaver.h"
#include "app/services/RecentProjects.h"

#include "orvcore/error/SException.h"
#include "orvcore/io/SFileReadStream.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/files/QvpProjectFile.h"
#include "qvkeditor/instrument/Instrument.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"
#include "tests/app/UserFilesTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/time.h>
#include <vector>

namespace {

using Qvk::AutoSaver;
using Force = Qvk::AutoSaver::Force;
using Result = Qvk::AutoSaver::Result;

// Second is a second in microseconds; Start is 1,800,000,000 seconds, about 1.8e15 microseconds,
// well inside int64_t.
constexpr int64_t Second = 1000000;
constexpr int64_t Start = 1800000000 * Second; // a wall-clock time in microseconds

// Sorted, so the expected lists do not depend on the order the directory is read in.
std::vector<std::string> FileNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Access and modification times are both set to whole seconds; the saver's trimming picks copies
// by this write time.
void SetWriteTime(const std::string& path, int64_t seconds) {
    const timeval times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    ASSERT_EQ(::utimes(path.c_str(), times), 0) << path;
}

// An open, modified project of the base instrument and an auto-save folder inside a data folder.
class AutoSaverTest : public testing::Test {
protected:
    void SetUp() override {
        project = editor.newProjectFromInstrumnetClass(Qvk::Instrument::StaticClass());
        ASSERT_NE(project, nullptr);
        project->setTitle(Orv::U8String("Waltz"));
        // Marked modified because an unmodified project is skipped even when forced.
        project->markModified();
    }

    // The AutoSaved folder need not exist: a successful save creates it, and no skipped call does.
    Orv::U8String autoSaved() const { return Orv::U8String(folder.file("AutoSaved").c_str()); }
    std::string copy(const std::string& name) const { return folder.file("AutoSaved/" + name); }

    Qvk::Editor editor;
    Qvk::Project* project = nullptr;
    TestSupport::TempDir folder;
    AutoSaver saver;
};

TEST_F(AutoSaverTest, UnsavedProjectGoesToUntitledAndReadsBack) {
    ASSERT_EQ(saver.autoSave(project, Orv::U8String(), autoSaved(), Force::No, Start), Result::Saved);
    EXPECT_EQ(FileNames(folder.file("AutoSaved")), std::vector<std::string>{"AutoSaved-untitled.qvp"});

    // The copy changed nothing of the project, nor the recent list.
    EXPECT_TRUE(project->isModified());
    // The recent list is read from the data folder, the parent of AutoSaved.
    EXPECT_TRUE(Qvk::RecentProjects::Read(Orv::U8String(folder.path().c_str())).empty());

    Orv::SFileReadStream stream;
    ASSERT_TRUE(stream.open(Orv::U8String(copy("AutoSaved-untitled.qvp").c_str())));
    Qvk::QvpProjectFile file;
    Orv::SException error;
    ASSERT_TRUE(file.read(&stream, &error)) << error.message();
    // A separate editor loads the copy, proving the written file reads back as a project on its
    // own.
    Qvk::Editor reader;
    Qvk::Project* const loaded = reader.loadProject(&file, nullptr, nullptr);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getTitle(), Orv::U8String("Waltz"));
    EXPECT_EQ(loaded->getTracksCount(), project->getTracksCount());
}

TEST_F(AutoSaverTest, OnlyModifiedOriginalsAreSaved) {
    project->clearModified();
    EXPECT_EQ(saver.autoSave(project, Orv::U8String(), autoSaved(), Force::Yes, Start), Result::Skipped);

    project->markModified();
    project->setDisableSelfSave(true); // an example or an auto-saved copy
    EXPECT_EQ(saver.autoSave(project, Orv::U8String(), autoSaved(), Force::Yes, Start), Result::Skipped);

    EXPECT_EQ(saver.autoSave(nullptr, Orv::U8String(), autoSaved(), Force::Yes, Start), Result::Skipped);
    EXPECT_FALSE(std::filesystem::exists(folder.file("AutoSaved")));

    // Without a data folder auto-save is off.
    project->setDisableSelfSave(false);
    EXPECT_EQ(saver.autoSave(project, Orv::U8String(), Orv::U8String(), Force::Yes, Start), Result::Skipped);
}

TEST_F(AutoSaverTest, WithinFiveMinutesOnlyAForcedCallSaves) {
    const Orv::U8String path("/music/Waltz.qvp");
    ASSERT_EQ(saver.autoSave(project, path, autoSaved(), Force::No, Start), Result::Saved);
    // Exactly 300 seconds after the last save is still too soon; only a later time passes.
    EXPECT_EQ(saver.autoSave(project, path, autoSaved(), Force::No, Start + 300 * Second), Result::Skipped);
    EXPECT_EQ(saver.autoSave(project, path, autoSaved(), Force::Yes, Start + 300 * Second), Result::Saved);
    EXPECT_EQ(saver.getLastAutoSaveTime(), Start + 300 * Second);
    EXPECT_EQ(saver.autoSave(project, path, autoSaved(), Force::No, Start + 600 * Second), Result::Skipped);
    // The forced save at 300 seconds reset the last time, so 600 seconds is exactly 300 after it
    // and skipped, while one microsecond more saves.
    EXPECT_EQ(saver.autoSave(project, path, autoSaved(), Force::No, Start + 600 * Second + 1), Result::Saved);
    // A clock set back does not hold copies off.
    EXPECT_EQ(saver.autoSave(project, path, autoSaved(), Force::No, Start), Result::Saved);
    // Every save of the same path overwrote one file.
    EXPECT_EQ(FileNames(folder.file("AutoSaved")), std::vector<std::string>{"AutoSaved-Waltz.qvp"});
}

TEST_F(AutoSaverTest, TwelveCopiesLoseTheTwoOldest) {
    ASSERT_TRUE(std::filesystem::create_directory(folder.file("AutoSaved")));
    for (int i = 0; i < 12; ++i) {
        const std::string name = "AutoSaved-song" + std::to_string(i) + ".qvp";
        UserFilesTesting::WriteText(copy(name), "old");
        // song0 and song1 are the oldest, though they do not come first by name.
        SetWriteTime(copy(name), 1700000000 + (i < 2 ? i : 100 + (11 - i)));
    }
    // Files that are not copies stay whatever their age.
    UserFilesTesting::WriteText(copy("mine.qvp"), "x");
    UserFilesTesting::WriteText(copy(".AutoSaved-hidden.qvp"), "x");
    UserFilesTesting::WriteText(copy("AutoSaved-notes.txt"), "x");
    // mine.qvp is made far older than any copy to show its age alone does not remove it.
    SetWriteTime(copy("mine.qvp"), 1000);

    ASSERT_EQ(saver.autoSave(project, Orv::U8String("/a/song5.qvp"), autoSaved(), Force::Yes, Start), Result::Saved);
    const auto names = FileNames(folder.file("AutoSaved"));
    EXPECT_EQ(std::count(names.begin(), names.end(), "AutoSaved-song0.qvp"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "AutoSaved-song1.qvp"), 0);
    // Ten copies remain beside the three files that are not copies.
    EXPECT_EQ(names.size(), 10u + 3u);
    // song5 survived the trim and was then overwritten with the new save.
    EXPECT_NE(UserFilesTesting::ReadText(copy("AutoSaved-song5.qvp")), "old");

    // A new name makes eleven copies; the next save trims back to ten before writing.
    ASSERT_EQ(saver.autoSave(project, Orv::U8String("/b/other.qvp"), autoSaved(), Force::Yes, Start), Result::Saved);
    EXPECT_EQ(FileNames(folder.file("AutoSaved")).size(), 11u + 3u);
}

TEST(AutoSaverNameTest, SameFileNameInTwoFoldersSharesOneCopy) {
    EXPECT_EQ(AutoSaver::CopyName(Orv::U8String("/x/Song.qvp")), Orv::U8String("AutoSaved-Song.qvp"));
    EXPECT_EQ(AutoSaver::CopyName(Orv::U8String("/y/Song.qvp")), Orv::U8String("AutoSaved-Song.qvp"));
    // Inner dots stay and only the last extension becomes .qvp; an empty path gives the untitled
    // name.
    EXPECT_EQ(AutoSaver::CopyName(Orv::U8String("/y/Song.old.viza")), Orv::U8String("AutoSaved-Song.old.qvp"));
    EXPECT_EQ(AutoSaver::CopyName(Orv::U8String()), Orv::U8String("AutoSaved-untitled.qvp"));
}

TEST_F(AutoSaverTest, FailedCopyIsLoggedAndWaitsForTheInterval) {
    // A file where the folder should be.
    UserFilesTesting::WriteText(folder.file("AutoSaved"), "not a folder");
    // Starts as Saved so the check below sees that the captured call really set it.
    Result result = Result::Saved;
    const std::string log = TestSupport::CapturedLog(
        [&] { result = saver.autoSave(project, Orv::U8String(), autoSaved(), Force::No, Start); });
    EXPECT_EQ(result, Result::Failed);
    EXPECT_NE(log.find("Autosave failed!"), std::string::npos) << log;
    // A failed attempt still counts as the last auto-save time, so the next unforced call one
    // second later is skipped instead of retrying.
    EXPECT_EQ(saver.getLastAutoSaveTime(), Start);
    EXPECT_EQ(saver.autoSave(project, Orv::U8String(), autoSaved(), Force::No, Start + Second), Result::Skipped);
}

} // namespace
