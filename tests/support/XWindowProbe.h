#pragma once

// The toolkit's native windows as the private X server sees them: their X ids for xdotool, xwininfo and
// xprop, whether they are mapped, where they are, and pumping an application until something holds.

#include "orvapp/window/SAppWindow.h"
#include "orvapp/window/SGlobalTickObject.h"
#include "orvcore/input/SKey.h"
#include "tests/support/XServer.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace TestSupport {

// The X window behind a native window ("0x..."), or "" when there is none. Out of line
// (tests/support/XWindowProbe.cpp): SDL's window-manager header brings in Xlib, whose macros (None, Bool,
// Status) would clash with the toolkit's names in every file that includes this one.
std::string XidOf(Orv::SAppWindow* window);

// Whether SDL's keyboard focus (where the application sends key presses) is the window `xid`.
bool HasKeyboardFocus(const std::string& xid);

// A round trip on SDL's own connection (through the window with the keyboard or the pointer, else any window of
// the application): the events the server made before, for input that a tool such as xdotool has sent and
// finished, are then in the application's queue, and what the application drew is on the server.
void SyncApplicationConnection();

// A round trip through the window manager: returns once it has handled every request and event the server
// passed it before (a window mapped, activated, moved or restored; a move or resize begun through SDL's hit
// test, whose pointer grab it then holds). It asks the manager for a window's frame extents and waits for the
// answer; whether the answer came within `seconds` (scaled).
bool WindowManagerRoundTrip(const XServer& server, double seconds = 10.0);

// The keys (their names, as xdotool takes them) and pointer buttons ("button N") the server holds down now.
std::vector<std::string> HeldInput(const XServer& server);

// Releases every key and pointer button the server holds down (through xdotool); what it released, as HeldInput
// names it. An X test starts so: a key a test before it left down would repeat into its windows.
std::vector<std::string> ReleaseHeldInput(const XServer& server);

// Whether the window is viewable (mapped, and its parents too). The queries below ask the server over this
// process's own connection to it, with no tool started: tests poll them between frames.
bool IsMapped(const XServer& server, const std::string& xid);

// The mapped windows titled `title` (their UTF-8 title, else the plain one), in the order of a depth-first walk
// of the window tree, bottom-most first at each level. (The tree is read because xdotool's name search misses
// titles that are set as UTF-8 only.)
std::vector<std::string> MappedWindows(const XServer& server, const std::string& title);

// The first mapped window titled `title`, or "".
inline std::string FindMappedWindow(const XServer& server, const std::string& title) {
    const std::vector<std::string> found = MappedWindows(server, title);
    return found.empty() ? "" : found.front();
}

// The pointer's cursor as the server shows it now: its size, hot spot and a hash of its pixels, to compare with
// another reading ("" without the XFixes extension).
std::string PointerCursor(const XServer& server);

// A window's place on the screen and its size, as xwininfo prints them; -1 and 0 where a line is missing.
struct XWindowRect {
    int x = -1;
    int y = -1;
    int width = 0;
    int height = 0;
};

// The number xwininfo prints after `label` ("Width:"), or `missing`.
inline int XwininfoField(const std::string& info, const std::string& label, int missing = -1) {
    const size_t at = info.find(label);
    return at == std::string::npos ? missing : std::atoi(info.c_str() + at + label.size());
}

// Reads the rectangle out of xwininfo's output (keep the text where a failure message shows it).
inline XWindowRect ParseXwininfo(const std::string& info) {
    XWindowRect rect;
    rect.x = XwininfoField(info, "Absolute upper-left X:");
    rect.y = XwininfoField(info, "Absolute upper-left Y:");
    rect.width = XwininfoField(info, "Width:", 0);
    rect.height = XwininfoField(info, "Height:", 0);
    return rect;
}

// Where the X server has the window now (as xwininfo's absolute upper-left corner and size).
XWindowRect WindowRect(const XServer& server, const std::string& xid);

// Moves the pointer onto a window point with a step 2 pixels to the left before it, so that a window that
// already has the pointer there still hears a move; `between` runs between the steps (pump the application).
inline void MoveInTwoSteps(const XServer& server, const std::string& xid, int x, int y,
                           const std::function<void()>& between) {
    server.xdotool({"mousemove", "--window", xid, std::to_string(x - 2), std::to_string(y)});
    between();
    server.xdotool({"mousemove", "--window", xid, std::to_string(x), std::to_string(y)});
}

// Pumps the application's messages and frames until `done` holds; whether it did within `seconds` (scaled by the
// tests' time factor, see Wait.h). The frame step paces the loop: a pump without messages ticks a frame or sleeps
// until the next one is due.
template <typename App> bool PumpUntil(App& app, const std::function<bool()>& done, double seconds = 10.0) {
    const auto deadline = DeadlineIn(seconds);
    for (;;) {
        for (int i = 0; i < 50 && app.pump(); ++i) {
        }
        if (done()) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
    }
}

// Counts the frames the running application ticks while it lives (make it once the application exists; it may
// outlive the application). A frame is the unit a test waits in when the program needs a turn, not a stretch of
// time.
class FrameCounter : public Orv::SGlobalTickObject {
public:
    int frames() const { return m_frames; }
    void onEndTick() override { ++m_frames; }
    // A test waiting in frames keeps them coming: the pump does not wait for input meanwhile.
    bool wantsFrames() const override { return true; }

    // Pumps `app` until at least `frames` more frames have ended and `done` holds; whether they did within
    // `seconds`.
    template <typename App>
    bool pumpUntil(App& app, int frames, const std::function<bool()>& done, double seconds = 30.0) const {
        const int target = m_frames + frames;
        return PumpUntil(
            app, [&] { return m_frames >= target && done(); }, seconds);
    }

private:
    int m_frames = 0;
};

// Pumps messages and frames until `count` frames have ticked: for what the program settles within a frame or
// two, where no state tells when it is done. Whether they did (bounded).
template <typename App> bool PumpTicks(App& app, int count) {
    FrameCounter counter;
    return PumpUntil(app, [&] { return counter.frames() >= count; });
}

// Returns once the input the X tools have sent so far is handled and `frames` frames have run after it. The window
// manager holds a press on a managed window until it has focused and raised it, then passes it on: a round trip
// through the manager, then one on the application's connection, bring every event into the application's
// queue; the queue is pumped empty, the frames tick (the pointer pass, hover, layout and paint), and a last round
// trip leaves their pictures on the server. False when the manager or the frames stopped.
template <typename App> bool SettleInput(const XServer& server, App& app, int frames = 2) {
    const bool answered = WindowManagerRoundTrip(server);
    SyncApplicationConnection();
    for (int i = 0; i < 1000 && app.pump(); ++i) {
    }
    const bool ticked = PumpTicks(app, frames);
    SyncApplicationConnection();
    return answered && ticked;
}

// A left press held over a few frames, as a hand makes it (the application reads the buttons' live state),
// then released; false when the application never saw the button go down or up.
template <typename App> bool HoldLeftPress(XServer& server, App& app) {
    if (!server.xdotool({"mousedown", "1"}) || !PumpUntil(app, [&] { return app.isKeydown(Orv::SKey::MouseLeft); })) {
        return false;
    }
    if (!SettleInput(server, app)) {
        return false;
    }
    if (!server.xdotool({"mouseup", "1"}) || !PumpUntil(app, [&] { return !app.isKeydown(Orv::SKey::MouseLeft); })) {
        return false;
    }
    return SettleInput(server, app);
}

} // namespace TestSupport
