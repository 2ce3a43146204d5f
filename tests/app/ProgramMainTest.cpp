#include "app/shell/ProgramMain.h"
#include "app/platform/PlatformSystem.h"
#include "app/shell/Application.h"
#include "qvkeditor/config/Config.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The main function with a fake free-space figure, a recorded error box and a run that only records.
class ProgramMainTest : public testing::Test {
protected:
    void SetUp() override { m_start_folder = Qvk::PlatformSystem::CurrentFolder(); }
    void TearDown() override { Qvk::PlatformSystem::ChangeFolder(m_start_folder); }

    Qvk::ProgramSeams seams(uint64_t freeBytes, bool measured = true) {
        Qvk::ProgramSeams seams;
        seams.freeBytes = [=](uint64_t* bytes) {
            *bytes = freeBytes;
            return measured;
        };
        seams.errorBox = [this](const Orv::U8String& caption, const Orv::U8String& text) {
            m_boxes.push_back({caption.data(), text.data()});
        };
        seams.run = [this](const Orv::U8String& file) {
            m_runs.push_back(file.data());
            m_folder_at_run = Qvk::PlatformSystem::CurrentFolder();
        };
        return seams;
    }

    struct Box {
        std::string caption;
        std::string text;
    };
    std::vector<Box> m_boxes;
    std::vector<std::string> m_runs;
    std::string m_folder_at_run;
    std::string m_start_folder;
};

constexpr uint64_t MB = 1024 * 1024;

TEST_F(ProgramMainTest, RefusesToStartWithTenMegabytesOrLessFree) {
    for (uint64_t bytes : {uint64_t(0), 10 * MB - 1, 10 * MB}) {
        m_boxes.clear();
        EXPECT_FALSE(Qvk::ProgramMain(Orv::U8String(), seams(bytes))) << bytes;
        ASSERT_EQ(m_boxes.size(), 1u) << bytes;
        EXPECT_EQ(m_boxes[0].caption, "Launch Failed");
        EXPECT_EQ(m_boxes[0].text, "C盘空间至少大于10mb才能正常启动! \nThe C drive space must be at least larger than "
                                   "10mb to start normally!");
    }
    EXPECT_TRUE(m_runs.empty()) << "no application object may be made";
}

TEST_F(ProgramMainTest, StartsAboveTenMegabytes) {
    for (uint64_t bytes : {uint64_t(10.01 * MB), 11 * MB, uint64_t(1) << 40}) {
        EXPECT_TRUE(Qvk::ProgramMain(Orv::U8String(), seams(bytes))) << bytes;
    }
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(m_runs.size(), 3u);
    EXPECT_TRUE(Qvk::HasEnoughFreeSpace(uint64_t(10.01 * MB)));
    EXPECT_FALSE(Qvk::HasEnoughFreeSpace(10 * MB));
}

TEST_F(ProgramMainTest, RefusesWhenTheFreeSpaceCannotBeMeasured) {
    EXPECT_FALSE(Qvk::ProgramMain(Orv::U8String(), seams(100 * MB, false)));
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].caption, "Launch Failed");
    EXPECT_EQ(m_boxes[0].text, "GetDiskFreeSpaceExA Failed!");
    EXPECT_TRUE(m_runs.empty());
}

TEST_F(ProgramMainTest, WithoutAFileTheWorkingDirectoryStays) {
    TestSupport::TempDir elsewhere;
    ASSERT_TRUE(Qvk::PlatformSystem::ChangeFolder(elsewhere.path().string()));
    const std::string before = Qvk::PlatformSystem::CurrentFolder();
    ASSERT_TRUE(Qvk::ProgramMain(Orv::U8String(), seams(100 * MB)));
    ASSERT_EQ(m_runs.size(), 1u);
    EXPECT_EQ(m_runs[0], "");
    EXPECT_EQ(m_folder_at_run, before);
}

TEST_F(ProgramMainTest, ARelativeFileIsResolvedAgainstTheStartingFolder) {
    TestSupport::TempDir elsewhere;
    ASSERT_TRUE(Qvk::PlatformSystem::ChangeFolder(elsewhere.path().string()));
    const std::string start = Qvk::PlatformSystem::CurrentFolder();
    const struct {
        const char* argument;
        std::string expected;
    } cases[] = {
        {"song.qvp", start + "/song.qvp"},
        {"sub/../tune.mid", start + "/tune.mid"},
        {"/abs/path/x.qvp", "/abs/path/x.qvp"},
    };
    for (const auto& entry : cases) {
        ASSERT_TRUE(Qvk::PlatformSystem::ChangeFolder(start));
        m_runs.clear();
        ASSERT_TRUE(Qvk::ProgramMain(Orv::U8String(entry.argument), seams(100 * MB)));
        ASSERT_EQ(m_runs.size(), 1u);
        EXPECT_EQ(m_runs[0], entry.expected) << entry.argument;
        // With a file the program's own folder becomes the working directory.
        EXPECT_EQ(m_folder_at_run, Qvk::PlatformSystem::ExecutableFolder()) << entry.argument;
    }
}

TEST(RenderSettingsTest, ReadsFramePacingFromConfig) {
    const struct {
        const char* ini;
        int maxFps;
        bool sync;
    } cases[] = {
        {"[Render]\nmax_fps = 80\nsync_interval = 0\n", 80, false},
        {"[Render]\nmax_fps = 144\nsync_interval = 1\n", 144, true},
        {"[Render]\nsync_interval = 2\n", 0, true},
        {"[Other]\nmax_fps = 60\n", 0, false},
        {"", 0, false},
    };
    for (const auto& entry : cases) {
        const auto config = Qvk::Config::FromMemory(entry.ini, std::strlen(entry.ini));
        const Qvk::Application::RenderSettings settings = Qvk::Application::ReadRenderSettings(*config);
        EXPECT_EQ(settings.maxFps, entry.maxFps) << entry.ini;
        EXPECT_EQ(settings.syncInterval, entry.sync) << entry.ini;
    }
}

TEST(PlatformSystemTest, MeasuresAFolderBeforeItExists) {
    TestSupport::TempDir home;
    // A first start: neither the folder nor its parent exist yet.
    uint64_t bytes = 0;
    ASSERT_TRUE(Qvk::PlatformSystem::FreeBytes(home.file("data") + "/Quavertonwick", &bytes));
    EXPECT_GT(bytes, 0u);
    EXPECT_FALSE(Qvk::PlatformSystem::FreeBytes("", &bytes));
}

TEST(PlatformSystemTest, KnowsTheProgramsFolder) {
    const std::string path = Qvk::PlatformSystem::ExecutablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(Qvk::PlatformSystem::ExecutableFolder(), std::filesystem::path(path).parent_path().string());
    EXPECT_EQ(Qvk::Config::ProgramFolder().data(), Qvk::PlatformSystem::ExecutableFolder());
}

} // namespace

namespace {

TEST(PlatformSystemTest, WithoutADataFolderTheFreeSpaceIsMeasuredWhereTheProgramRuns) {
    TestSupport::ScopedEnvironment environment;
    environment.set("HOME", "/");
    environment.set("XDG_DATA_HOME", ""); // restored afterwards
    unsetenv("XDG_DATA_HOME");
    uint64_t bytes = 0;
    // A home at the root gives no data folder; the program must still start, with persistence off.
    EXPECT_TRUE(Qvk::DefaultProgramSeams().freeBytes(&bytes));
    EXPECT_GT(bytes, 0u);
}

} // namespace
