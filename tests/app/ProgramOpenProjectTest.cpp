// The real program opening a project named on its command line, as a user starts it from a terminal: on the
// private X server, with HOME and the XDG folders in a temporary folder, no sound device and no network.

#include "app/platform/PlatformSystem.h"
#include "orvcore/error/SException.h"
#include "orvcore/image/SBitmap.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/files/ProjectFileSaver.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_30Note.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPng.h"
#include "tests/support/XServerTest.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

class ProgramOpenProjectTest : public TestSupport::XServerTest {
protected:
    ProgramOpenProjectTest() : XServerTest({"import"}) {}

    void SetUp() override {
        XServerTest::SetUp();
        if (!started()) {
            return;
        }
        m_program = Qvk::PlatformSystem::ExecutableFolder() + "/Quavertonwick";
        ASSERT_EQ(access(m_program.c_str(), X_OK), 0) << m_program << " is not built";
        std::filesystem::create_directories(m_home.file("work"));
    }

    void TearDown() override { stop(); }

    // Starts the program in `folder` with the arguments; its output goes to log().
    void start(const std::string& folder, const std::vector<std::string>& arguments) {
        const std::string home = m_home.path().string();
        m_log = m_home.file("program.log");
        std::vector<std::string> command = {"env", "-C", folder, "DISPLAY=" + s_server->display(), "HOME=" + home,
                                            "XDG_DATA_HOME=" + home + "/data", "XDG_CONFIG_HOME=" + home + "/config",
                                            "XDG_CACHE_HOME=" + home + "/cache", "SDL_VIDEODRIVER=x11",
                                            "SDL_AUDIODRIVER=dummy",
                                            // Driver libraries unloaded at exit leave blocks the leak check
                                            // cannot name; the in-process tests check the program's objects.
                                            "ASAN_OPTIONS=detect_leaks=0", m_program};
        command.insert(command.end(), arguments.begin(), arguments.end());
        m_pid = TestSupport::Spawn(command, {}, m_log.c_str());
        ASSERT_GT(m_pid, 0);
    }
    void stop() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            TestSupport::WaitExit(m_pid);
            m_pid = -1;
        }
    }
    bool running() {
        int status = 0;
        return m_pid > 0 && waitpid(m_pid, &status, WNOHANG) == 0;
    }
    std::string log() const {
        std::stringstream text;
        for (const std::string& line : TestSupport::ReadLines(m_log)) {
            text << line << "\n";
        }
        return text.str();
    }

    // The mapped window titled `title`, or "" (xwininfo's tree: xdotool's search misses UTF-8-only titles).
    std::string findWindow(const std::string& title) const {
        std::stringstream tree(s_server->run({"xwininfo", "-root", "-tree"}));
        for (std::string line; std::getline(tree, line);) {
            if (line.find("\"" + title + "\": (") == std::string::npos) {
                continue;
            }
            std::stringstream fields(line);
            std::string id;
            fields >> id;
            if (TestSupport::IsMapped(*s_server, id)) {
                return id;
            }
        }
        return "";
    }
    std::string waitForWindow(const std::string& title) {
        std::string id;
        TestSupport::WaitUntil([&] { return !(id = findWindow(title)).empty() || !running(); }, 120.0);
        return id;
    }

    // A small project of the 30-note box at `path`.
    static void WriteProject(const std::string& path) {
        Qvk::Editor editor;
        Qvk::Project* project =
            editor.newProjectFromInstrumnetClass(Qvk::Instrument_Preset_PaperStripMusicBox_30Note::StaticClass());
        ASSERT_NE(project, nullptr);
        project->getArrangedTracks()[0]->addEvent(new Qvk::Track::NoteEvent(72, 0, 48));
        Orv::SException error;
        ASSERT_TRUE(Qvk::ProjectFileSaver::SaveProject(*project, Orv::U8String(path.c_str()),
                                                       Qvk::ProjectFileSaver::SaveKind::Normal, &error))
            << error.message();
    }

    // The picture's pixel at (x, y) as "#rrggbb".
    static std::string PixelAt(const std::string& png, int x, int y) {
        Orv::SBitmap bitmap;
        if (!bitmap.loadFromFile(Orv::U8String(png.c_str())) || x >= int(bitmap.getWidth())) {
            return "(no picture)";
        }
        const unsigned char* pixel = bitmap.data() + bitmap.getPixelID(x, y);
        char text[8];
        std::snprintf(text, sizeof(text), "#%02x%02x%02x", pixel[0], pixel[1], pixel[2]);
        return text;
    }

    TestSupport::TempDir m_home;
    std::string m_program;
    std::string m_log;
    pid_t m_pid = -1;
};

TEST_F(ProgramOpenProjectTest, RelativeProjectOnALaterStartOpensAndLeadsTheRecentList) {
    // The first start shows the first-use notice and the welcome instead of a file: it only has to lay down the
    // usage record, which makes the next start a later one.
    start(m_home.path().string(), {});
    const std::string usage = m_home.file("data/Quavertonwick/UsageData.dat");
    ASSERT_TRUE(TestSupport::WaitUntil(
        [&] {
            std::error_code error;
            const auto size = std::filesystem::file_size(usage, error);
            return (!error && size >= 12) || !running();
        },
        120.0));
    ASSERT_TRUE(running()) << log();
    stop();

    const std::string song = m_home.file("work/Song.QVP");
    ASSERT_NO_FATAL_FAILURE(WriteProject(song));
    start(m_home.file("work"), {"Song.QVP"});
    const std::string window = waitForWindow("Song.QVP - Quavertonwick");
    ASSERT_FALSE(window.empty()) << "the main window's title does not name the project\n" << log();
    const std::string recent = m_home.file("data/Quavertonwick/RecentProjects.list");
    EXPECT_TRUE(TestSupport::WaitUntil(
        [&] {
            const std::vector<std::string> lines = TestSupport::ReadLines(recent);
            return !lines.empty() && lines[0] == song;
        },
        30.0))
        << testing::PrintToString(TestSupport::ReadLines(recent));
    // The screen once the main window has painted over where the launch window was.
    const std::string picture = (TestSupport::TestOutputDir() / "ProgramOpenProjectTest_OpenedProject.png").string();
    EXPECT_TRUE(TestSupport::WaitUntil(
        [&] {
            s_server->run({"import", "-window", "root", "png32:" + picture});
            // The piano roll's key rows (grey, or dark grey for black keys) cover the middle.
            const std::string middle = PixelAt(picture, 640, 400);
            return middle == "#808080" || middle == "#333333";
        },
        30.0))
        << PixelAt(picture, 640, 400) << " in " << picture;
    EXPECT_EQ(log().find("错误"), std::string::npos) << log();
}

} // namespace
