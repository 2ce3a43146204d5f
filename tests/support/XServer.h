#pragma once

// A private X server for the GUI tests: Xvfb on a free display with openbox as window manager, driven
// with xdotool and read with xwininfo and xprop. Displays are picked under a file lock, so test programs
// that run side by side never race for the same number. Tests skip with a clear message where a tool is
// missing, and fail instead when the CI variable is set (install-deps installs every tool there). Tests
// share one server per program (SharedXServer); tests/support/XServerTest.h is the fixture to stand on.

#include "tests/support/TestFiles.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <string>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace TestSupport {

// Runs a tool on PATH with the arguments (no shell); its standard output, or "" when it failed.
inline std::string ToolOutput(const std::vector<std::string>& argv, int* status = nullptr) {
    TempDir scratch;
    const std::string out = scratch.file("out.txt");
    std::vector<std::string> full = argv;
    full[0] = FindTool(argv[0]);
    const int code = full[0].empty() ? -1 : RunTool(full, out);
    if (status != nullptr) {
        *status = code;
    }
    return ReadWholeFile(out);
}

// Starts a server program (Xvfb, openbox) that the kernel stops when this test program ends, also when
// it crashes or is killed: a test that dies must not leave servers behind. Its output goes nowhere; its
// pid, or -1. The tie is to the calling thread, so the shared server is started from the test's thread.
inline pid_t SpawnTiedServer(const std::vector<std::string>& arguments) {
    std::vector<std::string> program = arguments;
    program[0] = FindTool(arguments[0]);
    if (program[0].empty()) {
        return -1;
    }
    std::vector<char*> argv = CStringList(program);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) {
            _exit(127); // the parent is already gone
        }
        const int sink = open("/dev/null", O_WRONLY);
        if (sink >= 0) {
            dup2(sink, STDOUT_FILENO);
            dup2(sink, STDERR_FILENO);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

class XServer {
public:
    // Starts Xvfb (1280 x 800, 24 bits) at `dpi` (0: the server's default) and openbox on it.
    explicit XServer(int dpi = 0) {
        for (const char* tool : {"Xvfb", "openbox", "xdotool", "xprop", "xwininfo"}) {
            if (FindTool(tool).empty()) {
                m_problem = std::string(tool) + " is not installed (scripts/install-deps installs it)";
                return;
            }
        }
        const int lock = open("/tmp/qvk-xvfb-tests.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0666);
        if (lock >= 0) {
            flock(lock, LOCK_EX);
        }
        for (int number = 90; number < 190 && m_display.empty(); ++number) {
            if (access(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), F_OK) == 0 ||
                access(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), F_OK) == 0) {
                continue;
            }
            if (tryStart(number, dpi)) {
                m_display = ":" + std::to_string(number);
            }
        }
        if (lock >= 0) {
            close(lock);
        }
        if (m_display.empty()) {
            m_problem = "Xvfb did not start on any display from :90 to :189";
            return;
        }
        // The socket can be there before the server takes connections; openbox started then gives up at once, and
        // on a loaded machine three starts in a row could all come too early.
        const bool answering = WaitUntil(
            [&] {
                int status = -1;
                run({"xprop", "-root", "QVK_NOTHING"}, &status);
                return status == 0;
            },
            40.0);
        if (!answering) {
            m_problem = "Xvfb on " + m_display + " did not take connections";
            return;
        }
        // Through env, so that this display wins over a DISPLAY the test process already has. openbox is up once
        // it has announced itself on the root window; on a loaded machine it can take a while, or give up early
        // (it is then started again).
        std::vector<std::string> openbox = {"env", "DISPLAY=" + m_display, "openbox", "--sm-disable"};
        m_openbox_config = openboxConfig();
        if (!m_openbox_config.empty()) {
            openbox.insert(openbox.end(), {"--config-file", m_openbox_config});
        }
        bool managed = false;
        for (int attempt = 0; attempt < 3 && !managed; ++attempt) {
            if (m_openbox > 0) {
                kill(m_openbox, SIGTERM);
                WaitExit(m_openbox);
            }
            m_openbox = SpawnTiedServer(openbox);
            bool exited = false;
            WaitUntil(
                [&] {
                    managed =
                        run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") != std::string::npos;
                    int status = 0;
                    exited = !managed && m_openbox > 0 && waitpid(m_openbox, &status, WNOHANG) == m_openbox;
                    return managed || exited;
                },
                40.0);
            if (exited) {
                m_openbox = -1;
            }
        }
        if (!managed) {
            m_problem = "openbox did not come up on " + m_display + " in three tries";
        }
    }

    ~XServer() {
        if (!m_openbox_config.empty()) {
            unlink(m_openbox_config.c_str());
        }
        for (pid_t pid : {m_openbox, m_xvfb}) {
            if (pid > 0) {
                kill(pid, SIGTERM);
                WaitExit(pid);
            }
        }
    }

    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // ":N" while the server runs.
    const std::string& display() const { return m_display; }
    // Empty while the server and its window manager run; else why the test must be skipped.
    const std::string& problem() const { return m_problem; }

    // Runs an X tool against this server; its standard output ("" when it failed).
    std::string run(std::vector<std::string> argv, int* status = nullptr) const {
        const std::string tool = FindTool(argv[0]);
        if (tool.empty()) {
            if (status != nullptr) {
                *status = -1;
            }
            return "";
        }
        TempDir scratch;
        const std::string out = scratch.file("out.txt");
        std::vector<std::string> environment = {"env", "DISPLAY=" + m_display, tool};
        environment.insert(environment.end(), argv.begin() + 1, argv.end());
        environment[0] = FindTool("env");
        const int code = RunTool(environment, out);
        if (status != nullptr) {
            *status = code;
        }
        return ReadWholeFile(out);
    }

    // Starts an X tool against this server without waiting (see WaitExit); its pid, or -1.
    pid_t spawn(std::vector<std::string> argv) const {
        argv.insert(argv.begin(), {"env", "DISPLAY=" + m_display});
        return Spawn(argv, {});
    }

    // xdotool with the arguments; whether it succeeded.
    bool xdotool(const std::vector<std::string>& arguments) const {
        std::vector<std::string> argv = {"xdotool"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        int status = -1;
        run(argv, &status);
        return status == 0;
    }

    // Presses and releases keys as "xdotool key" does, with its arguments (options such as --window WINDOW or
    // --delay MS, then keys or combinations such as "ctrl+a"), then releases every key it named once more through
    // the server's own input. xdotool can stop between a press and its release (an X error about a window that
    // closed on the press), and a key left down in the server repeats into the windows after it; a release of a
    // key that is up is dropped by the server. Whether xdotool's presses went through.
    bool pressKeys(const std::vector<std::string>& arguments) const {
        std::vector<std::string> keys;
        for (size_t i = 0; i < arguments.size(); ++i) {
            const std::string& argument = arguments[i];
            if (argument == "--clearmodifiers" || argument == "--sync") {
                continue;
            }
            if (argument.rfind("--", 0) == 0) {
                ++i; // an option with a value: --window, --delay, --repeat, --repeat-delay
                continue;
            }
            for (size_t start = 0;;) {
                const size_t plus = argument.find('+', start + 1); // "plus" alone is a key
                keys.push_back(argument.substr(start, plus == std::string::npos ? std::string::npos : plus - start));
                if (plus == std::string::npos) {
                    break;
                }
                start = plus + 1;
            }
        }
        std::vector<std::string> press = {"key"};
        press.insert(press.end(), arguments.begin(), arguments.end());
        const bool pressed = xdotool(press);
        if (!keys.empty()) {
            std::vector<std::string> release = {"keyup"};
            release.insert(release.end(), keys.rbegin(), keys.rend());
            xdotool(release);
        }
        return pressed;
    }

    // Holds keys down until it goes, also when the test stops on a failed assertion in between: "xdotool keydown"
    // with `keys` (a key or a combination such as "ctrl+shift"; options as for pressKeys) when made, their release
    // when destroyed or release() is called.
    class HeldKeys {
    public:
        HeldKeys(const XServer& server, std::vector<std::string> arguments)
            : m_server(server), m_arguments(std::move(arguments)) {
            std::vector<std::string> down = {"keydown"};
            down.insert(down.end(), m_arguments.begin(), m_arguments.end());
            m_pressed = m_server.xdotool(down);
        }
        ~HeldKeys() { release(); }
        HeldKeys(const HeldKeys&) = delete;
        HeldKeys& operator=(const HeldKeys&) = delete;

        // Whether xdotool pressed them.
        bool pressed() const { return m_pressed; }
        // Releases the keys (once); whether xdotool did.
        bool release() {
            if (m_released) {
                return true;
            }
            m_released = true;
            std::vector<std::string> up = {"keyup"};
            up.insert(up.end(), m_arguments.begin(), m_arguments.end());
            return m_server.xdotool(up);
        }

    private:
        const XServer& m_server;
        std::vector<std::string> m_arguments;
        bool m_pressed = false;
        bool m_released = false;
    };

private:
    bool tryStart(int number, int dpi) {
        // -noreset: by default the server resets whenever its last client leaves, and a probe that comes and goes
        // before openbox has connected would reset it under openbox's feet.
        std::vector<std::string> arguments = {
            "Xvfb", ":" + std::to_string(number), "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"};
        if (dpi > 0) {
            arguments.push_back("-dpi");
            arguments.push_back(std::to_string(dpi));
        }
        const pid_t pid = SpawnTiedServer(arguments);
        if (pid < 0) {
            return false;
        }
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
        bool exited = false;
        const bool up = WaitUntil([&] {
            exited = waitpid(pid, nullptr, WNOHANG) == pid;
            struct stat info {};
            return exited || stat(socket.c_str(), &info) == 0;
        });
        if (exited) {
            return false; // taken by another server after all
        }
        if (!up) {
            kill(pid, SIGTERM);
            WaitExit(pid);
            return false;
        }
        m_xvfb = pid;
        return true;
    }

    // openbox's own configuration without its Alt + pointer bindings (Alt + drag moves a window there), which
    // the piano roll's Alt gestures need; written next to the display's lock. Empty: openbox's default.
    std::string openboxConfig() const {
        std::string config = ReadWholeFile("/etc/xdg/openbox/rc.xml");
        if (config.empty()) {
            return "";
        }
        const auto replaceAll = [&config](const std::string& from, const std::string& to) {
            for (size_t at = config.find(from); at != std::string::npos; at = config.find(from, at + to.size())) {
                config.replace(at, from.size(), to);
            }
        };
        // The bindings stay, moved to Hyper + Alt, which no test presses.
        replaceAll("mousebind button=\"A-", "mousebind button=\"H-A-");
        // Likewise the key bindings on Ctrl + Alt (the desktop switch on the arrows), which the program uses.
        replaceAll("keybind key=\"C-A-", "keybind key=\"H-C-A-");
        const std::string path = "/tmp/qvk-openbox-" + m_display.substr(1) + "-" + std::to_string(getpid()) + ".xml";
        std::ofstream out(path, std::ios::trunc);
        out << config;
        return out ? path : "";
    }

    std::string m_display;
    std::string m_problem;
    std::string m_openbox_config;
    pid_t m_xvfb = -1;
    pid_t m_openbox = -1;
};

// The private X server of this test program: started on first use and stopped when the program exits, so
// that a program (CTest runs one per test suite) starts one Xvfb and one openbox however many tests use it.
// Tests leave it as they found it: their windows closed, no button or key held.
inline XServer& SharedXServer() {
    static XServer server;
    return server;
}

// Skips the test for `problem` (no X server to be had here), or fails it where the CI variable is set.
#define QVK_SKIP_WITHOUT_X(server)                                                                                     \
    do {                                                                                                               \
        if (!(server).problem().empty()) {                                                                             \
            QVK_SKIP_OR_FAIL("no private X server: " + (server).problem());                                            \
        }                                                                                                              \
    } while (false)

} // namespace TestSupport
