#pragma once

// The real program started as a user starts it, on the private X server, with HOME and the XDG folders in a
// temporary folder, no sound device and no network; its output goes to log(). The program is killed after
// the test when it still runs.

#include "app/platform/PlatformSystem.h"
#include "orvcore/image/SBitmap.h"
#include "orvcore/string/U8String.h"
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
#include <system_error>
#include <vector>

namespace AppTest {

class ProgramXServerFixture : public TestSupport::XServerTest {
protected:
    ProgramXServerFixture() : XServerTest({"import"}) {}

    void SetUp() override {
        XServerTest::SetUp();
        if (!started()) {
            return;
        }
        m_program = Qvk::PlatformSystem::ExecutableFolder() + "/Quavertonwick";
        ASSERT_EQ(access(m_program.c_str(), X_OK), 0) << m_program << " is not built";
    }
    void TearDown() override { stop(); }

    // Starts the program in `folder` (the home folder when empty) with `arguments`.
    void start(const std::vector<std::string>& arguments = {}, const std::string& folder = "") {
        const std::string home = m_home.path().string();
        m_log = m_home.file("program.log");
        std::vector<std::string> command = {
            "env", "-C", folder.empty() ? home : folder, "DISPLAY=" + s_server->display(), "HOME=" + home,
            "XDG_DATA_HOME=" + home + "/data", "XDG_CONFIG_HOME=" + home + "/config",
            "XDG_CACHE_HOME=" + home + "/cache", "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
            // The driver libraries the program unloads at exit (GL, sound
            // plugins) leave blocks the leak check cannot name; the in-process
            // tests check the program's own objects.
            "ASAN_OPTIONS=detect_leaks=0", m_program};
        command.insert(command.begin(), m_runAs.begin(), m_runAs.end());
        command.insert(command.end(), arguments.begin(), arguments.end());
        m_pid = TestSupport::Spawn(command, {}, m_log.c_str());
        ASSERT_GT(m_pid, 0);
    }
    // Kills the program when it still runs.
    void stop() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            TestSupport::WaitExit(m_pid);
            m_pid = -1;
        }
    }
    // A first start on the fresh data folder, stopped once it has written the usage record and the
    // preferences: the next start is a later one (no first-use notice, no welcome).
    void startOnceAndStop() {
        start();
        const std::string usage = dataFile("UsageData.dat");
        const std::string config = dataFile("Config.json");
        ASSERT_TRUE(TestSupport::WaitUntil(
            [&] {
                std::error_code error;
                const auto size = std::filesystem::file_size(usage, error);
                return (!error && size >= 12 && std::filesystem::exists(config)) || exited();
            },
            120.0));
        ASSERT_FALSE(exited()) << log();
        stop();
    }
    // Whether the program has ended; its exit status is then in m_status.
    bool exited() {
        if (m_pid <= 0) {
            return true;
        }
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            m_pid = -1;
            return true;
        }
        return false;
    }
    bool running() { return !exited(); }

    std::string log() const {
        std::stringstream text;
        for (const std::string& line : TestSupport::ReadLines(m_log)) {
            text << line << "\n";
        }
        return text.str();
    }
    // A file of the program's per-user data folder.
    std::string dataFile(const std::string& name) const { return m_home.file("data/Quavertonwick/" + name); }

    // The mapped window titled `title`, or "". (The tree is read because xdotool's name search misses
    // titles that are set as UTF-8 only.)
    std::string findWindow(const std::string& title) const { return TestSupport::FindMappedWindow(*s_server, title); }
    // The window titled `title` once it is mapped within `seconds`, or "" (also when the program ended).
    std::string waitForWindow(const std::string& title, double seconds = 60.0) {
        std::string id;
        TestSupport::WaitUntil([&] { return !(id = findWindow(title)).empty() || exited(); }, seconds);
        return id;
    }

    // The screen as PNG in the test-output folder, and its pixel at (x, y) as "#rrggbb".
    std::string screenshot(const std::string& name) const {
        const std::string path = (TestSupport::TestOutputDir() / (name + ".png")).string();
        s_server->run({"import", "-window", "root", "png32:" + path});
        return path;
    }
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
    // Put before the command that start() runs: a tool that starts the program as another user.
    std::vector<std::string> m_runAs;
    std::string m_program;
    std::string m_log;
    pid_t m_pid = -1;
    int m_status = -1;
};

} // namespace AppTest
