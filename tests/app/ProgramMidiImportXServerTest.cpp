// The real program given a MIDI file on its command line: the import window opens over the main window and
// Enter imports with the defaults. On the private X server, with HOME and the XDG folders in a temporary
// folder, no sound device and no network.

#include "app/platform/PlatformSystem.h"
#include "orvcore/image/SBitmap.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPng.h"
#include "tests/support/XServerTest.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

class ProgramMidiImportXServerTest : public TestSupport::XServerTest {
protected:
    ProgramMidiImportXServerTest() : XServerTest({"import"}) {}

    void SetUp() override {
        XServerTest::SetUp();
        if (!started()) {
            return;
        }
        m_program = Qvk::PlatformSystem::ExecutableFolder() + "/Quavertonwick";
        ASSERT_EQ(access(m_program.c_str(), X_OK), 0) << m_program << " is not built";
    }
    void TearDown() override { stop(); }

    void start(const std::vector<std::string>& arguments) {
        const std::string home = m_home.path().string();
        m_log = m_home.file("program.log");
        std::vector<std::string> command = {"env", "-C", home, "DISPLAY=" + s_server->display(), "HOME=" + home,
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

TEST_F(ProgramMidiImportXServerTest, MidiFileOnTheCommandLineOpensTheImportWindowAndEnterImports) {
    // A first start lays down the usage record and the preferences, so that the next one opens files.
    start({});
    const std::string config = m_home.file("data/Quavertonwick/Config.json");
    const std::string usage = m_home.file("data/Quavertonwick/UsageData.dat");
    ASSERT_TRUE(TestSupport::WaitUntil(
        [&] {
            std::error_code error;
            const auto size = std::filesystem::file_size(usage, error);
            return (!error && size >= 12 && std::filesystem::exists(config)) || !running();
        },
        120.0));
    ASSERT_TRUE(running()) << log();
    stop();
    // MIDI files go into a new project of the 30-note box.
    std::string json;
    {
        std::ifstream in(config);
        json.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string empty = "\"default_init_project\": \"\"";
    const size_t at = json.find(empty);
    ASSERT_NE(at, std::string::npos) << json;
    json.replace(at, empty.size(), "\"default_init_project\": \"Instrument_Preset_PaperStripMusicBox_30Note\"");
    std::ofstream(config, std::ios::trunc) << json;

    // Two notes far below the box's keys: the automatic scheme shifts them up.
    const std::vector<uint8_t> midi = {'M', 'T', 'h',  'd',  0,  0,   0,    6,    0,    1,    0,    1,    0,    96,
                                       'M', 'T', 'r',  'k',  0,  0,   0,    20,   0x00, 0x90, 24,   100,  0x60, 0x80,
                                       24,  0,   0x00, 0x90, 26, 100, 0x60, 0x80, 26,   0,    0x00, 0xFF, 0x2F, 0x00};
    const std::string tune = m_home.file("tune.mid");
    std::ofstream(tune, std::ios::binary)
        .write(reinterpret_cast<const char*>(midi.data()), static_cast<std::streamsize>(midi.size()));
    start({"tune.mid"});
    std::string window;
    ASSERT_TRUE(
        TestSupport::WaitUntil([&] { return !(window = findWindow("Midi导入")).empty() || !running(); }, 120.0));
    ASSERT_FALSE(window.empty()) << log();
    // The screen once the main window has painted over where the launch window was (its black left margin
    // lay at (370, 300)).
    const std::string picture = (TestSupport::TestOutputDir() / "ProgramMidiImport_Window.png").string();
    EXPECT_TRUE(TestSupport::WaitUntil(
        [&] {
            s_server->run({"import", "-window", "root", "png32:" + picture});
            const std::string pixel = PixelAt(picture, 370, 300);
            return pixel != "#000000" && pixel != "(no picture)";
        },
        30.0))
        << PixelAt(picture, 370, 300) << " in " << picture;

    // Enter goes to the window once it holds the focus; the import closes it.
    EXPECT_TRUE(TestSupport::WaitUntil(
        [&] {
            s_server->xdotool({"windowactivate", "--sync", window});
            s_server->xdotool({"key", "--window", window, "Return"});
            return TestSupport::WaitUntil([&] { return findWindow("Midi导入").empty(); }, 2.0);
        },
        60.0))
        << log();
    EXPECT_TRUE(TestSupport::WaitUntil([&] { return log().find("已应用移调：+") != std::string::npos; }, 30.0))
        << "the automatic transposition was not told\n"
        << log();
    EXPECT_TRUE(running()) << log();
}

} // namespace
