/*
 * Tests for the program's entry routine, run through seams: a fake free-space figure, an error box
 * that only records its caption and text, and a run step that records the file it was given and
 * the working directory at that moment instead of starting the application. The fixture saves the
 * working directory before each test and restores it after, because ProgramMain moves it when
 * given a file. Further tests start the real program with no usable display, read render settings
 * from INI text, and check the PlatformSystem helpers for free space and the program's folder.
 */
#include "app/shell/ProgramMain.h"
#include "app/platform/PlatformSystem.h"
#include "app/shell/Application.h"
#include "qvkeditor/config/Config.h"
#include "tests/support/TestFiles.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The main function with a fake free-space figure, a recorded error box and a run that only records.
class ProgramMainTest : public testing::Test {
protected:
    // Saved so that TearDown can undo the folder change ProgramMain makes when it is given a file;
    // otherwise later tests would resolve relative paths from the program's folder.
    void SetUp() override { m_start_folder = Qvk::PlatformSystem::CurrentFolder(); }
    void TearDown() override { Qvk::PlatformSystem::ChangeFolder(m_start_folder); }

    // Each call builds fresh seams. freeBytes writes the figure and returns `measured`; errorBox
    // and run append to this fixture's vectors, so they record across calls until cleared.
    Qvk::ProgramSeams seams(uint64_t freeBytes, bool measured = true) {
        Qvk::ProgramSeams seams;
        // Captures the figure by value, so the lambda still holds it after this function returns.
        seams.freeBytes = [=](uint64_t* bytes) {
            *bytes = freeBytes;
            return measured;
        };
        seams.errorBox = [this](const Orv::U8String& caption, const Orv::U8String& text) {
            m_boxes.push_back({caption.data(), text.data()});
        };
        seams.run = [this](const Orv::U8String& file) {
            m_runs.push_back(file.data());
            // Taken inside run, so the test sees the folder ProgramMain chose just before handing
            // over.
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

// 1048576 bytes, so the 10 MB limit is 10485760.
constexpr uint64_t MB = 1024 * 1024;

TEST_F(ProgramMainTest, RefusesToStartWithTenMegabytesOrLessFree) {
    // 0, one byte below, and exactly 10 MB; refusing the last one shows the limit is strictly
    // greater than 10 MB.
    for (uint64_t bytes : {uint64_t(0), 10 * MB - 1, 10 * MB}) {
        m_boxes.clear();
        EXPECT_FALSE(Qvk::ProgramMain(Orv::U8String(), seams(bytes))) << bytes;
        ASSERT_EQ(m_boxes.size(), 1u) << bytes;
        EXPECT_EQ(m_boxes[0].caption, "Launch Failed");
        EXPECT_EQ(m_boxes[0].text, "C盘空间至少大于10mb才能正常启动! \nThe C drive space must be at least larger than "
                                   "10mb to start normally!");
    }
    // m_runs is never cleared in the loop, so an empty vector shows that none of the three calls
    // reached run.
    EXPECT_TRUE(m_runs.empty()) << "no application object may be made";
}

TEST_F(ProgramMainTest, StartsAboveTenMegabytes) {
    // 10.01 * MB is 10496245.76, cast to 10496245, about 10 KiB above the limit; 1 << 40 is a
    // figure far above it.
    for (uint64_t bytes : {uint64_t(10.01 * MB), 11 * MB, uint64_t(1) << 40}) {
        EXPECT_TRUE(Qvk::ProgramMain(Orv::U8String(), seams(bytes))) << bytes;
    }
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(m_runs.size(), 3u);
    // The threshold check itself, on both sides of the limit.
    EXPECT_TRUE(Qvk::HasEnoughFreeSpace(uint64_t(10.01 * MB)));
    EXPECT_FALSE(Qvk::HasEnoughFreeSpace(10 * MB));
}

TEST_F(ProgramMainTest, RefusesWhenTheFreeSpaceCannotBeMeasured) {
    // The figure of 100 MB would pass, so the refusal must come from the failed measurement alone.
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
    // An empty U8String stands for no file: run receives "" and the folder is left where the test
    // put it.
    ASSERT_TRUE(Qvk::ProgramMain(Orv::U8String(), seams(100 * MB)));
    ASSERT_EQ(m_runs.size(), 1u);
    EXPECT_EQ(m_runs[0], "");
    EXPECT_EQ(m_folder_at_run, before);
}

TEST_F(ProgramMainTest, ARelativeFileIsResolvedAgainstTheStartingFolder) {
    TestSupport::TempDir elsewhere;
    ASSERT_TRUE(Qvk::PlatformSystem::ChangeFolder(elsewhere.path().string()));
    const std::string start = Qvk::PlatformSystem::CurrentFolder();
    // "sub" does not exist, yet "sub/../tune.mid" must resolve to start + "/tune.mid", so the ".."
    // is folded without touching the disk. An absolute path passes through unchanged.
    const struct {
        const char* argument;
        std::string expected;
    } cases[] = {
        {"song.qvp", start + "/song.qvp"},
        {"sub/../tune.mid", start + "/tune.mid"},
        {"/abs/path/x.qvp", "/abs/path/x.qvp"},
    };
    for (const auto& entry : cases) {
        // The previous case left the working directory at the program's folder, so each case must
        // go back to the start folder first.
        ASSERT_TRUE(Qvk::PlatformSystem::ChangeFolder(start));
        m_runs.clear();
        ASSERT_TRUE(Qvk::ProgramMain(Orv::U8String(entry.argument), seams(100 * MB)));
        ASSERT_EQ(m_runs.size(), 1u);
        EXPECT_EQ(m_runs[0], entry.expected) << entry.argument;
        // With a file the program's own folder becomes the working directory.
        EXPECT_EQ(m_folder_at_run, Qvk::PlatformSystem::ExecutableFolder()) << entry.argument;
    }
}

// The real program started with no display to show a window on: it says so in one line on standard error,
// naming the display, and ends with status 1 before it writes anything, where SDL's offscreen fallback once
// kept it running unseen for good.
TEST(ProgramWithoutDisplayTest, SaysWhichDisplayIsMissingAndEnds) {
    const std::string program = Qvk::PlatformSystem::ExecutableFolder() + "/Quavertonwick";
    ASSERT_EQ(access(program.c_str(), X_OK), 0) << program << " is not built";
    const struct {
        std::vector<std::string> display; // how the environment names it
        std::string told;
    } cases[] = {
        {{"-u", "DISPLAY"}, "Quavertonwick: no display: DISPLAY is not set"},
        {{"DISPLAY="}, "Quavertonwick: no display: DISPLAY is not set"},
        {{"DISPLAY=:99999"}, "Quavertonwick: cannot open display \":99999\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.told);
        TestSupport::TempDir home;
        const std::string errors = home.file("stderr.txt");
        // Both variables are removed so that neither can steer the program to another video driver
        // or display.
        std::vector<std::string> command = {"env", "-u", "SDL_VIDEODRIVER", "-u", "WAYLAND_DISPLAY"};
        // "-u DISPLAY" unsets it, "DISPLAY=" sets it empty, and ":99999" names a display number
        // that the test expects no server to answer.
        command.insert(command.end(), c.display.begin(), c.display.end());
        // Standard error apart from the log on standard output.
        const std::vector<std::string> rest = {"HOME=" + home.path().string(),
                                               "XDG_DATA_HOME=" + home.file("data"),
                                               "SDL_AUDIODRIVER=dummy",
                                               "ASAN_OPTIONS=detect_leaks=0",
                                               "sh",
                                               "-c",
                                               "exec \"$0\" 2>\"$1\"",
                                               program,
                                               errors};
        command.insert(command.end(), rest.begin(), rest.end());
        const pid_t pid = TestSupport::Spawn(command, {}, home.file("stdout.txt").c_str());
        ASSERT_GT(pid, 0);
        int status = -1;
        const bool ended = TestSupport::WaitUntil(
            [&] {
                int raw = 0;
                if (waitpid(pid, &raw, WNOHANG) != pid) {
                    return false;
                }
                // A normal exit gives its code; a signal gives 128 plus the signal number, so a
                // crash on SIGSEGV (11) reports 139 and fails the check for 1.
                status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
                return true;
            },
            30.0);
        // After 30 seconds the program is killed and reaped so that it does not outlive the test.
        if (!ended) {
            kill(pid, SIGKILL);
            TestSupport::WaitExit(pid);
        }
        ASSERT_TRUE(ended) << "still running without a display";
        EXPECT_EQ(status, 1);
        const std::vector<std::string> lines = TestSupport::ReadLines(errors);
        ASSERT_EQ(lines.size(), 1u) << TestSupport::ReadWholeFile(errors);
        // rfind with position 0 only matches at the start, so the line must begin with the
        // expected text and may carry more after it.
        EXPECT_EQ(lines[0].rfind(c.told, 0), 0u) << lines[0];
        // XDG_DATA_HOME points here, so a missing data folder shows nothing was written there.
        EXPECT_FALSE(std::filesystem::exists(home.file("data"))) << "the program wrote before it ended";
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
    // Neither the path nor its parent exists, yet a positive figure must come back; the empty path
    // below must fail.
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
    // The guard restores the variables it set once it goes out of scope. XDG_DATA_HOME is set
    // first only so that it is restored, then unset, because an empty value and an unset one are
    // not the same.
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
