#pragma once

// The toolkit's native windows as the private X server sees them: their X ids for xdotool, xwininfo and
// xprop, whether they are mapped, and pumping an application until something holds.

#include "orvapp/window/SAppWindow.h"
#include "orvcore/input/SKey.h"
#include "tests/support/XServer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <cstdio>
#include <functional>
#include <string>

namespace TestSupport {

// The X window behind a native window ("0x..."), or "" when there is none.
inline std::string XidOf(Orv::SAppWindow* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(static_cast<SDL_Window*>(window->getNativeHandle()), &info)) {
        return "";
    }
    char text[32];
    std::snprintf(text, sizeof(text), "0x%lx", static_cast<unsigned long>(info.info.x11.window));
    return text;
}

inline bool IsMapped(XServer& server, const std::string& xid) {
    return server.run({"xwininfo", "-id", xid}).find("Map State: IsViewable") != std::string::npos;
}

// Pumps the application's messages and frames until `done` holds; whether it did within `seconds`.
template <typename App> bool PumpUntil(App& app, const std::function<bool()>& done, double seconds = 10.0) {
    return WaitUntil(
        [&] {
            for (int i = 0; i < 50 && app.pump(); ++i) {
            }
            return done();
        },
        seconds);
}

// A left press held over a few frames, as a hand makes it (the application reads the buttons' live state),
// then released; false when the application never saw the button go down or up.
template <typename App> bool HoldLeftPress(XServer& server, App& app) {
    const auto settle = [&] {
        PumpUntil(
            app, [] { return false; }, 0.1);
    };
    if (!server.xdotool({"mousedown", "1"}) || !PumpUntil(app, [&] { return app.isKeydown(Orv::SKey::MouseLeft); })) {
        return false;
    }
    settle();
    if (!server.xdotool({"mouseup", "1"}) || !PumpUntil(app, [&] { return !app.isKeydown(Orv::SKey::MouseLeft); })) {
        return false;
    }
    settle();
    return true;
}

} // namespace TestSupport
