#pragma once

// The fixture every test on the private X server stands on: the program's one shared server (Xvfb with
// openbox, started when the first such suite runs), skipped without it (failed under CI), the tools the
// suite needs besides the server's own checked the same way, and DISPLAY and SDL's x11 driver set for the
// test and put back after it.
//
//     class MyXServerTest : public TestSupport::XServerTest {
//     protected:
//         MyXServerTest() : XServerTest({"xclip"}) {}
//         void SetUp() override {
//             XServerTest::SetUp();
//             if (!started()) {
//                 return; // skipped or failed
//             }
//             ... start the application, open windows ...
//         }
//     };
//
// Members declared by a derived fixture go before the environment is put back, so an application the
// derived fixture holds ends while DISPLAY still names the server.

#include "tests/support/HeadlessGL.h"
#include "tests/support/TestFiles.h"
#include "tests/support/XServer.h"
#include "tests/support/XWindowProbe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace TestSupport {

class XServerTest : public testing::Test {
protected:
    // `tools`: what the suite needs besides the server's own tools (say "import" or "xclip").
    explicit XServerTest(std::initializer_list<const char*> tools = {}) : m_tools(tools) {}

    static void SetUpTestSuite() { s_server = &SharedXServer(); }

    void SetUp() override {
        s_server = &SharedXServer();
        QVK_SKIP_WITHOUT_X(*s_server);
        for (const char* tool : m_tools) {
            if (FindTool(tool).empty()) {
                QVK_SKIP_OR_FAIL(std::string(tool) + " is not installed (scripts/install-deps installs it)");
            }
        }
        // Nothing held from a test before (one that stopped between a press and its release).
        for (const std::string& held : ReleaseHeldInput(*s_server)) {
            std::fprintf(stderr, "XServerTest: released %s, left held before this test\n", held.c_str());
        }
        // The window manager done with the windows of the tests before: a new application's connection can take
        // the id range of one closed before it, so its first windows get the old windows' ids, and the manager
        // letting go of an old window late would strip the new one of the states it asked for.
        EXPECT_TRUE(WindowManagerRoundTrip(*s_server)) << "the window manager never answered";
        useDisplay(*s_server);
        // Every test here starts SDL's video, whose GL driver would otherwise be unloaded with its leaks unnamed.
        KeepGLDriverLoaded();
    }

    // Points DISPLAY and SDL's x11 driver at `server` (set before an application starts).
    void useDisplay(const XServer& server) {
        m_environment.set("DISPLAY", server.display());
        m_environment.set("SDL_VIDEODRIVER", "x11");
    }

    // Whether SetUp got through: false when the test was skipped or set-up failed.
    bool started() const { return !IsSkipped() && !HasFatalFailure(); }

    // The X window behind a native window ("0x..."), as xdotool and xprop take it.
    static std::string xidOf(Orv::SAppWindow* window) { return XidOf(window); }
    static bool mapped(const std::string& xid) { return IsMapped(*s_server, xid); }
    static XWindowRect geometry(const std::string& xid) { return WindowRect(*s_server, xid); }
    // Presses and releases keys, and makes sure they are up again (XServer::pressKeys); whether xdotool pressed
    // them. `arguments` as for "xdotool key": {"--window", xid, "Return"}, {"ctrl+a"}.
    static bool pressKeys(const std::vector<std::string>& arguments) { return s_server->pressKeys(arguments); }

    static inline XServer* s_server = nullptr;
    ScopedEnvironment m_environment; // more variables: set them before an application starts

private:
    std::vector<const char*> m_tools;
};

} // namespace TestSupport
