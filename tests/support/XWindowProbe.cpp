/*
 * Answers tests' questions about X windows in two ways: through SDL's own connection, found from
 * the application's windows via SDL_GetWindowWMInfo, and through a separate Xlib connection this
 * process keeps per server display name. Window ids travel as "0x..." hex text, which WindowOf
 * parses back with strtoul base 16. Each query on the private connection runs inside Quietly, so a
 * window that vanished mid-query yields an empty or default answer. WindowManagerRoundTrip asks
 * the manager for frame extents on a hidden window and waits for the property change.
 * ReleaseHeldInput reads HeldInput's names and hands them back to xdotool.
 */
#include "tests/support/XWindowProbe.h"

#include "orvapp/application/SApplication.h"

#include <SDL2/SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace TestSupport {

std::string XidOf(Orv::SAppWindow* window) {
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo requires the version field filled in first; it fails otherwise.
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(static_cast<SDL_Window*>(window->getNativeHandle()), &info)) {
        return "";
    }
    char text[32];
    // Printed in the same hex form WindowOf reads back, e.g. window 27262983 becomes "0x1a00007".
    std::snprintf(text, sizeof(text), "0x%lx", static_cast<unsigned long>(info.info.x11.window));
    return text;
}

bool HasKeyboardFocus(const std::string& xid) {
    SDL_Window* focus = SDL_GetKeyboardFocus();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // strtoul with base 16 accepts the "0x" prefix; an empty or unparsable xid gives 0.
    return focus != nullptr && SDL_GetWindowWMInfo(focus, &info) &&
           info.info.x11.window == static_cast<Window>(std::strtoul(xid.c_str(), nullptr, 16));
}

namespace {

// A window of SDL's: the one with the keyboard or the pointer, else the application's first, else null.
SDL_Window* AnySdlWindow() {
    // Keyboard focus wins; the pointer's window is the fallback only when no window has the
    // keyboard.
    if (SDL_Window* focus = SDL_GetKeyboardFocus() != nullptr ? SDL_GetKeyboardFocus() : SDL_GetMouseFocus()) {
        return focus;
    }
    Orv::SApplication* app = Orv::SApplication::Get();
    if (app == nullptr) {
        return nullptr;
    }
    Orv::SList<Orv::SAppWindow*>& windows = app->getWindows();
    // Walks nodes until tail(), returning the first window that has a native handle.
    for (auto* node = windows.begin().node(); node != windows.tail(); node = node->next) {
        if (node->value != nullptr && node->value->getNativeHandle() != nullptr) {
            return static_cast<SDL_Window*>(node->value->getNativeHandle());
        }
    }
    return nullptr;
}

} // namespace

void SyncApplicationConnection() {
    SDL_Window* any = AnySdlWindow();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // Only under SDL's X11 driver is there a Display to sync; otherwise the call does nothing.
    if (any != nullptr && SDL_GetWindowWMInfo(any, &info) && info.subsystem == SDL_SYSWM_X11) {
        // XSync with False keeps queued events, so nothing meant for the application is thrown
        // away.
        XSync(info.info.x11.display, False);
    }
}

namespace {

// The test's own connection to `server`, opened on first use and kept for the program's life (the server
// outlives every test; a connection closed at exit would only meet a server already stopped). Null when the
// server cannot be reached.
Display* ConnectionTo(const XServer& server) {
    static auto* connections = new std::map<std::string, Display*>();
    // operator[] inserts a null entry on first lookup, so a failed XOpenDisplay is retried on the
    // next call.
    Display*& display = (*connections)[server.display()];
    if (display == nullptr && !server.display().empty()) {
        display = XOpenDisplay(server.display().c_str());
    }
    return display;
}

// Returning 0 makes Xlib drop the error instead of ending the process.
int IgnoreError(Display*, XErrorEvent*) {
    return 0;
}

// Runs `query` with X errors ignored (a window can go away while it is asked about): the process's handler,
// which would end the program, is put back after.
template <typename Query> auto Quietly(Display* display, Query&& query) {
    // The first sync delivers errors from earlier requests to the previous handler; the second
    // makes the query's own errors arrive while IgnoreError is installed.
    XSync(display, False);
    XErrorHandler previous = XSetErrorHandler(IgnoreError);
    auto result = query();
    XSync(display, False);
    XSetErrorHandler(previous);
    return result;
}

Window WindowOf(const std::string& xid) {
    return static_cast<Window>(std::strtoul(xid.c_str(), nullptr, 16));
}

std::string XidText(Window window) {
    char text[32];
    std::snprintf(text, sizeof(text), "0x%lx", static_cast<unsigned long>(window));
    return text;
}

// IsViewable also requires every ancestor to be mapped, unlike IsUnviewable.
bool Viewable(Display* display, Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

// The window's title: _NET_WM_NAME as UTF-8, else WM_NAME's bytes; whether it has one.
bool TitleOf(Display* display, Window window, std::string& title) {
    // With False the atoms are created when the server lacks them, so they are never None.
    const Atom utf8Name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    // _NET_WM_NAME is tried first and must be UTF8_STRING; WM_NAME accepts any type.
    for (const auto& [property, type] :
         {std::pair{utf8Name, utf8}, std::pair{Atom(XA_WM_NAME), Atom(AnyPropertyType)}}) {
        Atom actual = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long left = 0;
        unsigned char* data = nullptr;
        // The length is counted in 32-bit units, so titles up to 256 KiB are read in one request.
        if (XGetWindowProperty(display, window, property, 0, 1 << 16, False, type, &actual, &format, &count, &left,
                               &data) == Success &&
            data != nullptr && actual != 0 && format == 8) {
            title.assign(reinterpret_cast<const char*>(data), count);
            XFree(data);
            return true;
        }
        // A failed attempt may still return a buffer, which must be freed before the next try.
        if (data != nullptr) {
            XFree(data);
        }
    }
    return false;
}

void CollectTitled(Display* display, Window window, const std::string& title, std::vector<std::string>& found) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) {
        return;
    }
    // The children are copied so Xlib's buffer is freed before recursing, not held through the
    // whole walk.
    const std::vector<Window> below(children, children + count);
    if (children != nullptr) {
        XFree(children);
    }
    // XQueryTree lists children bottom-most first; each match is recorded before its own
    // descendants are searched.
    for (Window child : below) {
        std::string name;
        // Titles must match byte for byte; the starting window itself is never tested.
        if (TitleOf(display, child, name) && name == title && Viewable(display, child)) {
            found.push_back(XidText(child));
        }
        CollectTitled(display, child, title, found);
    }
}

} // namespace

bool WindowManagerRoundTrip(const XServer& server, double seconds) {
    Display* display = ConnectionTo(server);
    if (display == nullptr) {
        return false;
    }
    // One unmapped window per connection asks: the manager answers by setting its _NET_FRAME_EXTENTS.
    static auto* askers = new std::map<Display*, Window>();
    Window& asker = (*askers)[display];
    if (asker == 0) {
        // A 1x1 window that is never mapped; it lives for the rest of the program, one per
        // connection.
        asker = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        // Without PropertyChangeMask the manager's answer would produce no event here.
        XSelectInput(display, asker, PropertyChangeMask);
    }
    const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    // Answers to an earlier round trip still queued would end this one before the manager has come this far.
    XSync(display, False);
    // Every pending event is discarded; this connection carries only this file's queries and
    // answers.
    while (XPending(display) > 0) {
        XEvent stale{};
        XNextEvent(display, &stale);
    }
    const auto ask = [&] {
        // Deleting first makes the manager's set a fresh PropertyNewValue; the resulting
        // PropertyDelete event is skipped by the loop.
        XDeleteProperty(display, asker, extents);
        XEvent request{};
        request.xclient.type = ClientMessage;
        request.xclient.window = asker;
        request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
        request.xclient.format = 32;
        // Sent to the root with the substructure masks so the window manager, which selects
        // redirect there, receives it.
        XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &request);
        XFlush(display);
    };
    // Asked again every two seconds: on a loaded machine a request has gone unanswered, and the answer to any
    // later one says as much (the manager handles its events in order).
    const auto deadline = DeadlineIn(seconds);
    auto nextAsk = std::chrono::steady_clock::now();
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= nextAsk) {
            ask();
            // With seconds 10 (unscaled), requests go out at 0, 2, 4, 6 and 8 seconds.
            nextAsk = now + std::chrono::seconds(2);
        }
        while (XPending(display) > 0) {
            XEvent event{};
            XNextEvent(display, &event);
            if (event.type == PropertyNotify && event.xproperty.window == asker && event.xproperty.atom == extents &&
                event.xproperty.state == PropertyNewValue) {
                return true;
            }
        }
        // The wait ends at whichever comes first: the deadline or the next request.
        const auto until = std::min(deadline, nextAsk);
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        // Checked after draining, so an answer already queued at the deadline still counts.
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        // Never less than 1 ms, so a time already passed yields a short wait rather than a
        // negative timeout.
        poll(&connection, 1, static_cast<int>(std::max<long long>(1, left.count())));
    }
}

bool IsMapped(const XServer& server, const std::string& xid) {
    Display* display = ConnectionTo(server);
    // A window that no longer exists makes XGetWindowAttributes fail, so the answer is false.
    return display != nullptr && Quietly(display, [&] { return Viewable(display, WindowOf(xid)); });
}

std::vector<std::string> MappedWindows(const XServer& server, const std::string& title) {
    Display* display = ConnectionTo(server);
    if (display == nullptr) {
        return {};
    }
    return Quietly(display, [&] {
        std::vector<std::string> found;
        CollectTitled(display, DefaultRootWindow(display), title, found);
        return found;
    });
}

XWindowRect WindowRect(const XServer& server, const std::string& xid) {
    Display* display = ConnectionTo(server);
    if (display == nullptr) {
        return {};
    }
    return Quietly(display, [&] {
        XWindowRect rect;
        const Window window = WindowOf(xid);
        XWindowAttributes attributes{};
        Window child = 0;
        // Translating the point at minus the border width gives the outer corner in root
        // coordinates, as xwininfo reports it.
        if (XGetWindowAttributes(display, window, &attributes) == 0 ||
            XTranslateCoordinates(display, window, attributes.root, -attributes.border_width, -attributes.border_width,
                                  &rect.x, &rect.y, &child) == 0) {
            // Any failure returns the default rectangle: -1,-1 and size 0.
            return XWindowRect{};
        }
        rect.width = attributes.width;
        rect.height = attributes.height;
        return rect;
    });
}

std::string PointerCursor(const XServer& server) {
    Display* display = ConnectionTo(server);
    int event = 0;
    int error = 0;
    if (display == nullptr || !XFixesQueryExtension(display, &event, &error)) {
        return "";
    }
    return Quietly(display, [&] {
        XFixesCursorImage* image = XFixesGetCursorImage(display);
        if (image == nullptr) {
            return std::string();
        }
        // FNV-1a over the pixels; each is masked to 32 bits because Xlib stores them in unsigned
        // long.
        unsigned long hash = 1469598103934665603ul;
        for (int i = 0; i < image->width * image->height; ++i) {
            hash = (hash ^ (image->pixels[i] & 0xffffffffu)) * 1099511628211ul;
        }
        char text[96];
        std::snprintf(text, sizeof(text), "%dx%d hot %d,%d %016lx", image->width, image->height, image->xhot,
                      image->yhot, hash);
        XFree(image);
        return std::string(text);
    });
}

std::vector<std::string> HeldInput(const XServer& server) {
    Display* display = ConnectionTo(server);
    if (display == nullptr) {
        return {};
    }
    return Quietly(display, [&] {
        std::vector<std::string> held;
        // One bit per keycode: keycode 38 is bit 6 of byte 4.
        char map[32] = {};
        XQueryKeymap(display, map);
        // X keycodes start at 8, so lower bits are not read.
        for (int code = 8; code < 256; ++code) {
            if ((map[code / 8] >> (code % 8)) & 1) {
                // The name comes from group 0, level 0, so a held shifted key reports its
                // unshifted name; keys with no keysym name are skipped.
                const char* name = XKeysymToString(XkbKeycodeToKeysym(display, static_cast<KeyCode>(code), 0, 0));
                if (name != nullptr) {
                    held.emplace_back(name);
                }
            }
        }
        Window root = 0;
        Window child = 0;
        int x = 0;
        int y = 0;
        int windowX = 0;
        int windowY = 0;
        unsigned int mask = 0;
        XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &windowX, &windowY, &mask);
        // Only buttons 1 to 5 have mask bits in the core protocol.
        const unsigned int buttonMasks[] = {Button1Mask, Button2Mask, Button3Mask, Button4Mask, Button5Mask};
        for (int button = 0; button < 5; ++button) {
            if ((mask & buttonMasks[button]) != 0) {
                held.push_back("button " + std::to_string(button + 1));
            }
        }
        return held;
    });
}

std::vector<std::string> ReleaseHeldInput(const XServer& server) {
    const std::vector<std::string> held = HeldInput(server);
    // The first element is xdotool's command; held names follow, e.g. {"keyup", "Shift_L"}.
    std::vector<std::string> keys = {"keyup"};
    for (const std::string& name : held) {
        // rfind from position 0 tests for the "button " prefix; substr(7) leaves the number, so
        // "button 1" sends mouseup 1.
        if (name.rfind("button ", 0) == 0) {
            server.xdotool({"mouseup", name.substr(7)});
        } else {
            keys.push_back(name);
        }
    }
    // xdotool runs for keys only when at least one key was held.
    if (keys.size() > 1) {
        server.xdotool(keys);
    }
    return held;
}

} // namespace TestSupport
