#pragma once

// Waits and key presses shared by the setup programs' tests on the private X server.

#include "setup/framework/CWindow.h"
#include "tests/support/XServer.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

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

// Shows `window`, titled `title`. SDL waits for the window's map without a bound, and on a loaded machine the
// window manager has dropped the map request of the first window after it came up (the window stayed unmapped
// and the test hung): until the window shows, the request is made again every two seconds. Mapping a window
// that is mapped does nothing.
inline void ShowWindow(const XServer& server, Setup::CWindow& window, const std::string& title) {
    std::mutex lock;
    std::condition_variable changed;
    bool shown = false;
    std::thread again([&] {
        std::unique_lock<std::mutex> hold(lock);
        while (!changed.wait_for(hold, std::chrono::seconds(2), [&] { return shown; })) {
            hold.unlock();
            std::istringstream ids(server.run({"xdotool", "search", "--name", "^" + title + "$"}));
            for (std::string id; std::getline(ids, id);) {
                if (!id.empty()) {
                    server.xdotool({"windowmap", id});
                }
            }
            hold.lock();
        }
    });
    window.Show();
    {
        std::lock_guard<std::mutex> hold(lock);
        shown = true;
    }
    changed.notify_one();
    again.join();
}

} // namespace TestSupport
