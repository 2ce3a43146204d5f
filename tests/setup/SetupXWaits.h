#pragma once

// Waits and key presses shared by the setup programs' tests on the private X server.

#include "tests/support/XServer.h"

#include <string>

namespace TestSupport {

// Bounds for waits on positive signals, before the tests' time factor (QVK_TEST_TIME_FACTOR, 4 by default)
// multiplies them. They only end a test that would hang: on a loaded machine an install of a few files (a
// hundred frames of its bar, each a software repaint under the sanitizers) has taken longer than half a minute.
inline constexpr double kSetupWindowWait = 75.0;
inline constexpr double kSetupRunWait = 150.0;

// Presses and releases `key` in the window `id` once the window manager has given it the focus. The release
// is a command of its own, sent through XTEST whatever became of the window: a box that closes on the press
// would otherwise leave the key held in the X server, and its auto-repeat would close the boxes after it.
inline void PressKeyIn(const XServer& server, const std::string& id, const std::string& key) {
    server.xdotool({"windowactivate", "--sync", id});
    server.xdotool({"keydown", key});
    server.xdotool({"keyup", key});
}

} // namespace TestSupport
