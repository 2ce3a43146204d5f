/*
 * Sets, over a separate Xlib connection, the X11 window properties, shapes, input regions and
 * focus hints of SDL's windows that SDL itself has no call for. open() connects only when SDL's
 * video driver is x11. Each SDL window's X id comes from SDL_GetWindowWMInfo; X window ids hold
 * across the whole server, so this connection can address windows that SDL's connection made.
 * Setters do nothing without a connection or an X window, and finish with XSync so the server has
 * applied the change before SDL goes on. The connection also watches the compositing manager's
 * selection through XFixes: compositorChanged drains those events, and waitForEvents polls this
 * connection as well as SDL's.
 */
#include "orvapp/platform/PlatformX11.h"

#include <GL/glx.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>

#include <poll.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Orv {

namespace {

// m_display is kept as void* so the header needs no Xlib; this restores the type.
Display* AsDisplay(void* display) {
    return static_cast<Display*>(display);
}

// "Xft.dpi:\t144" among the lines of the RESOURCE_MANAGER text; 0 when absent.
float XftDpiFromResources(const char* resources) {
    if (resources == nullptr) {
        return 0.0f;
    }
    // Walks the text one line at a time and stops at the first line that starts with the key.
    for (const char* line = resources; *line != '\0';) {
        const char* end = std::strchr(line, '\n');
        const size_t length = end != nullptr ? static_cast<size_t>(end - line) : std::strlen(line);
        static constexpr char Key[] = "Xft.dpi:";
        // The length must exceed the key, so a bare "Xft.dpi:" is skipped; strtof skips the tab,
        // so "Xft.dpi:\t144" gives 144, and a value it cannot parse gives 0, which reads as
        // absent.
        if (length > sizeof(Key) - 1 && std::strncmp(line, Key, sizeof(Key) - 1) == 0) {
            return std::strtof(line + sizeof(Key) - 1, nullptr);
        }
        // On the last line with no newline, this lands on the terminating zero and the loop ends.
        line += length;
        if (*line == '\n') {
            ++line;
        }
    }
    return 0.0f;
}

} // namespace

// Uses a throwaway connection of its own and leaves m_display alone.
bool PlatformX11::CanConnect(const char* display) {
    Display* connection = XOpenDisplay(display);
    if (connection == nullptr) {
        return false;
    }
    XCloseDisplay(connection);
    return true;
}

void PlatformX11::open() {
    const char* driver = SDL_GetCurrentVideoDriver();
    // A second open() while connected, or any driver but x11, leaves everything as it is.
    if (m_display != nullptr || driver == nullptr || std::strcmp(driver, "x11") != 0) {
        return;
    }
    // A null name makes Xlib use the DISPLAY environment variable.
    m_display = XOpenDisplay(nullptr);
    if (m_display == nullptr) {
        return;
    }
    // Hear when a compositing manager takes or gives up the screen's selection, so that windows follow.
    Display* const display = AsDisplay(m_display);
    int errorBase = 0;
    int eventBase = 0;
    // m_fixes_event_base is set only when XFixes exists, so without it compositorChanged stays
    // false.
    if (XFixesQueryExtension(display, &eventBase, &errorBase)) {
        XFixesSelectSelectionInput(display, DefaultRootWindow(display), compositorSelection(),
                                   XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                       XFixesSelectionClientCloseNotifyMask);
        // Sends the selection request now instead of waiting for this connection's next flush.
        XFlush(display);
        m_fixes_event_base = eventBase;
    }
}

bool PlatformX11::waitForEvents(SDL_Window* window, int wake, int64_t timeoutMicroseconds) {
    if (m_display == nullptr) {
        return true;
    }
    // SDL's Display is learned from the first window passed in and kept; until then nothing is
    // waited for.
    if (m_sdl_display == nullptr) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
            return true;
        }
        m_sdl_display = info.info.x11.display;
    }
    Display* const sdl = AsDisplay(m_sdl_display);
    Display* const own = AsDisplay(m_display);
    // Requests still buffered would never be answered while we sleep; events that a round trip (an XSync of
    // ours, the GL driver's) already read into a queue would not wake the descriptor.
    if (XEventsQueued(sdl, QueuedAfterFlush) > 0 || XEventsQueued(own, QueuedAfterFlush) > 0) {
        return true;
    }
    // With a negative wake descriptor only the first two entries are passed to ppoll.
    pollfd fds[3] = {{ConnectionNumber(sdl), POLLIN, 0}, {ConnectionNumber(own), POLLIN, 0}, {wake, POLLIN, 0}};
    // For example 1500000 microseconds becomes 1 second and 500000000 nanoseconds.
    timespec limit{};
    limit.tv_sec = static_cast<time_t>(timeoutMicroseconds / 1000000);
    limit.tv_nsec = static_cast<long>(timeoutMicroseconds % 1000000) * 1000;
    // ppoll gives 0 on timeout, so only that case returns false; an error such as an interrupting
    // signal (-1) counts as a wake.
    return ppoll(fds, wake >= 0 ? 3 : 2, timeoutMicroseconds < 0 ? nullptr : &limit, nullptr) != 0;
}

void PlatformX11::close() {
    m_sdl_display = nullptr;
    if (m_display != nullptr) {
        XCloseDisplay(AsDisplay(m_display));
        m_display = nullptr;
        // The event base and the visual id belong to the closed connection, so they are reset and
        // a later open() searches again.
        m_fixes_event_base = -1;
        m_alpha_visual = 0;
        m_alpha_visual_searched = false;
    }
}

float PlatformX11::ScaleFor(float xftDpi, float screenDpi) {
    if (xftDpi > 0.0f) {
        // Xft.dpi 144 gives 1.5 and 120 gives 1.25, with no rounding.
        return xftDpi / 96.0f;
    }
    if (screenDpi <= 0.0f) {
        return 1.0f;
    }
    // A screen's millimetre size is rough (a plain X server claims 100 DPI for 96): snap to the quarter
    // steps a desktop offers (100 %, 125 %, 150 % ...), never below 1.
    const float quarters = std::round(screenDpi / 96.0f * 4.0f);
    return quarters < 4.0f ? 1.0f : quarters / 4.0f;
}

float PlatformX11::systemScale() const {
    if (m_display == nullptr) {
        return 1.0f;
    }
    Display* const display = AsDisplay(m_display);
    // Read the property afresh each time: the desktop may change Xft.dpi while the program runs.
    float xftDpi = 0.0f;
    // False asks the server to create the atom if it does not exist yet.
    const Atom resourceManager = XInternAtom(display, "RESOURCE_MANAGER", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The length is counted in 32-bit units, so this reads up to 4 MiB of the text; Xlib ends the
    // returned data with a zero byte, which the line scan relies on.
    if (XGetWindowProperty(display, DefaultRootWindow(display), resourceManager, 0, 1 << 20, False, XA_STRING, &type,
                           &format, &count, &after, &data) == Success &&
        data != nullptr) {
        xftDpi = XftDpiFromResources(reinterpret_cast<const char*>(data));
    }
    // Freed whenever Xlib handed back data, whatever the call reported.
    if (data != nullptr) {
        XFree(data);
    }
    const int screen = DefaultScreen(display);
    const int widthMm = DisplayWidthMM(display, screen);
    // For example 2560 pixels across 677 mm gives about 96 DPI; a reported width of 0 mm means the
    // DPI is unknown.
    const float screenDpi =
        widthMm > 0 ? static_cast<float>(DisplayWidth(display, screen)) * 25.4f / static_cast<float>(widthMm) : 0.0f;
    return ScaleFor(xftDpi, screenDpi);
}

bool PlatformX11::queryPointer(int* x, int* y, uint32_t* buttons) const {
    if (m_display == nullptr) {
        return false;
    }
    Display* const display = AsDisplay(m_display);
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int mask = 0;
    // Asked relative to the root window, so rootX and rootY are screen coordinates.
    if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &windowX, &windowY, &mask)) {
        return false;
    }
    if (x != nullptr) {
        *x = rootX;
    }
    if (y != nullptr) {
        *y = rootY;
    }
    if (buttons != nullptr) {
        // X numbers the buttons left 1, middle 2, right 3, as SDL does.
        *buttons = ((mask & Button1Mask) != 0 ? 1u : 0u) | ((mask & Button2Mask) != 0 ? 2u : 0u) |
                   ((mask & Button3Mask) != 0 ? 4u : 0u);
    }
    return true;
}

bool PlatformX11::queryRootPosition(SDL_Window* window, int* x, int* y) const {
    const Window xwindow = XWindowOf(window);
    if (m_display == nullptr || xwindow == 0) {
        return false;
    }
    Display* const display = AsDisplay(m_display);
    Window child = 0;
    int rootX = 0, rootY = 0;
    // Translating the window's own origin to the root gives its place on the screen, including any
    // offset from the window manager's frame.
    if (!XTranslateCoordinates(display, xwindow, DefaultRootWindow(display), 0, 0, &rootX, &rootY, &child)) {
        return false;
    }
    *x = rootX;
    *y = rootY;
    return true;
}

unsigned long PlatformX11::XWindowOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // 0 means no window, or one not on X11; every caller treats it as nothing to do.
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return 0;
    }
    return info.info.x11.window;
}

void PlatformX11::refuseFocus(SDL_Window* window) {
    const Window xwindow = XWindowOf(window);
    if (m_display == nullptr || xwindow == 0) {
        return;
    }
    Display* const display = AsDisplay(m_display);
    // Existing hints (icon, initial state and so on) are kept and only the input field changes; a
    // zeroed struct stands in when the window has none.
    XWMHints* hints = XGetWMHints(display, xwindow);
    XWMHints fresh{};
    XWMHints* const target = hints != nullptr ? hints : &fresh;
    target->flags |= InputHint;
    target->input = False;
    XSetWMHints(display, xwindow, target);
    if (hints != nullptr) {
        XFree(hints);
    }
    // With WM_TAKE_FOCUS the window manager would still offer the focus (the globally active model).
    Atom* protocols = nullptr;
    int count = 0;
    if (XGetWMProtocols(display, xwindow, &protocols, &count) != 0) {
        const Atom takeFocus = XInternAtom(display, "WM_TAKE_FOCUS", False);
        // The protocol list is rewritten without WM_TAKE_FOCUS, keeping every other protocol such
        // as the close request.
        std::vector<Atom> kept;
        for (int i = 0; i < count; ++i) {
            if (protocols[i] != takeFocus) {
                kept.push_back(protocols[i]);
            }
        }
        XSetWMProtocols(display, xwindow, kept.data(), static_cast<int>(kept.size()));
        XFree(protocols);
    }
    XSync(display, False);
}

void PlatformX11::setUserTimeZero(SDL_Window* window) {
    const Window xwindow = XWindowOf(window);
    if (m_display == nullptr || xwindow == 0) {
        return;
    }
    Display* const display = AsDisplay(m_display);
    // Xlib takes format-32 property data as an array of long, whatever the size of long.
    const long zero = 0;
    XChangeProperty(display, xwindow, XInternAtom(display, "_NET_WM_USER_TIME", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&zero), 1);
    XSync(display, False);
}

void PlatformX11::setTransientFor(SDL_Window* window, SDL_Window* owner) {
    const Window xwindow = XWindowOf(window);
    if (m_display == nullptr || xwindow == 0) {
        return;
    }
    Display* const display = AsDisplay(m_display);
    const Window ownerWindow = XWindowOf(owner);
    // A null owner, or one not on X11, removes the hint instead.
    if (ownerWindow != 0) {
        XSetTransientForHint(display, xwindow, ownerWindow);
    } else {
        XDeleteProperty(display, xwindow, XA_WM_TRANSIENT_FOR);
    }
    XSync(display, False);
}

void PlatformX11::setAllowedFunctions(SDL_Window* window, bool resize, bool minimize, bool maximize, bool close,
                                      bool decorated) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (m_display == nullptr || window == nullptr || !SDL_GetWindowWMInfo(window, &info) ||
        info.subsystem != SDL_SYSWM_X11) {
        return;
    }
    // SDL writes the decorations part of the same property on its own connection: that goes first.
    XSync(info.info.x11.display, False);
    // The Motif window-manager hints, as window managers read them: flags, functions, decorations, input mode,
    // status.
    constexpr long FlagFunctions = 1L << 0;
    constexpr long FlagDecorations = 1L << 1;
    constexpr long FuncResize = 1L << 1;
    constexpr long FuncMove = 1L << 2;
    constexpr long FuncMinimize = 1L << 3;
    constexpr long FuncMaximize = 1L << 4;
    constexpr long FuncClose = 1L << 5;
    // For example resize and close allowed gives functions 2 | 4 | 32 = 38; decorations 1 asks for
    // all decorations and 0 for none.
    const long hints[5] = {
        FlagFunctions | FlagDecorations,
        FuncMove | (resize ? FuncResize : 0) | (minimize ? FuncMinimize : 0) | (maximize ? FuncMaximize : 0) |
            (close ? FuncClose : 0),
        decorated ? 1L : 0L,
        0,
        0,
    };
    Display* const display = AsDisplay(m_display);
    const Atom atom = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    // The property's type is the _MOTIF_WM_HINTS atom itself, with five 32-bit fields.
    XChangeProperty(display, info.info.x11.window, atom, atom, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(hints), 5);
    XSync(display, False);
}

void PlatformX11::setDropTarget(SDL_Window* window, bool accept) {
    const Window xwindow = XWindowOf(window);
    if (m_display == nullptr || xwindow == 0) {
        return;
    }
    Display* const display = AsDisplay(m_display);
    const Atom aware = XInternAtom(display, "XdndAware", False);
    if (accept) {
        const long version = 5; // XDND protocol version
        // XdndAware holds the highest drag-and-drop protocol version the window understands.
        XChangeProperty(display, xwindow, aware, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&version), 1);
    } else {
        // Without the property, drag sources treat the window as no drop target.
        XDeleteProperty(display, xwindow, aware);
    }
    XSync(display, False);
}

void PlatformX11::setNetWmState(SDL_Window* window, const char* state, bool on) {
    const Window xwindow = XWindowOf(window);
    if (m_display == nullptr || xwindow == 0) {
        return;
    }
    Display* const display = AsDisplay(m_display);
    // The event is zeroed, so the second state slot (l[2]) and l[4] stay 0: only one state
    // changes.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = xwindow;
    event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = on ? 1 : 0; // _NET_WM_STATE_ADD or _REMOVE
    event.xclient.data.l[1] = static_cast<long>(XInternAtom(display, state, False));
    event.xclient.data.l[3] = 1; // source: a normal application
    // Sent to the root with the substructure masks so that the window manager handles the request,
    // as EWMH requires for a mapped window.
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(display, False);
}

void PlatformX11::setRowShape(SDL_Window* window, int32_t width, const std::vector<int32_t>& insets) {
    std::vector<WindowProcRules::ShapeSpan> spans;
    spans.reserve(insets.size());
    for (size_t row = 0; row < insets.size(); ++row) {
        // Negative insets count as 0; a row whose two insets meet or cross is left out of the
        // shape.
        const int32_t inset = std::max(0, insets[row]);
        if (width - 2 * inset > 0) {
            // Width 10 with insets {3, 0, 6} gives spans [3, 7) on row 0 and [0, 10) on row 1, and
            // leaves row 2 out; rows are capped at 32767 for X's 16-bit coordinates.
            spans.push_back({static_cast<int32_t>(std::min<size_t>(row, 32767)), inset, width - inset});
        }
    }
    // Only an empty inset list removes the shape; a non-empty list whose rows are all left out
    // sets an empty shape.
    applySpans(window, spans, insets.empty());
}

void PlatformX11::setSpanShape(SDL_Window* window, const std::vector<WindowProcRules::ShapeSpan>& spans) {
    applySpans(window, spans, spans.empty());
}

void PlatformX11::applySpans(SDL_Window* window, const std::vector<WindowProcRules::ShapeSpan>& spans, bool unshaped) {
    const Window xwindow = XWindowOf(window);
    if (m_display == nullptr || xwindow == 0) {
        return;
    }
    Display* const display = AsDisplay(m_display);
    int eventBase = 0;
    int errorBase = 0;
    if (!XShapeQueryExtension(display, &eventBase, &errorBase)) {
        return;
    }
    if (unshaped) {
        // A None mask removes the bounding shape, so the window becomes a plain rectangle again.
        XShapeCombineMask(display, xwindow, ShapeBounding, 0, 0, None, ShapeSet);
        XSync(display, False);
        return;
    }
    // Neighbouring rows with the same span merge into one rectangle.
    std::vector<XRectangle> rectangles;
    size_t row = 0;
    // Spans on consecutive rows with the same left and right merge: rows 0 to 2 at [4, 96) and row
    // 3 at [0, 100) give the rectangles (4, 0, 92 x 3) and (0, 3, 100 x 1).
    while (row < spans.size()) {
        size_t end = row + 1;
        while (end < spans.size() && spans[end].y == spans[end - 1].y + 1 && spans[end].left == spans[row].left &&
               spans[end].right == spans[row].right) {
            ++end;
        }
        const WindowProcRules::ShapeSpan& span = spans[row];
        XRectangle rectangle{};
        // Each value is clamped to the 16-bit fields of XRectangle.
        rectangle.x = static_cast<short>(std::clamp(span.left, -32768, 32767));
        rectangle.y = static_cast<short>(std::clamp(span.y, -32768, 32767));
        rectangle.width = static_cast<unsigned short>(std::clamp(span.right - span.left, 0, 65535));
        rectangle.height = static_cast<unsigned short>(std::min<size_t>(end - row, 65535));
        rectangles.push_back(rectangle);
        row = end;
    }
    // YXBanded tells the server that the rectangles are sorted by y, then x, in bands, so the
    // spans must arrive in that order.
    XShapeCombineRectangles(display, xwindow, ShapeBounding, 0, 0, rectangles.data(),
                            static_cast<int>(rectangles.size()), ShapeSet, YXBanded);
    XSync(display, False);
}

void PlatformX11::setInputTransparent(SDL_Window* window, bool transparent) {
    const Window xwindow = XWindowOf(window);
    if (m_display == nullptr || xwindow == 0) {
        return;
    }
    Display* const display = AsDisplay(m_display);
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    // Input regions came with version 1.1 of the extension.
    if (!XShapeQueryExtension(display, &eventBase, &errorBase) || !XShapeQueryVersion(display, &major, &minor) ||
        (major == 1 && minor < 1)) {
        return;
    }
    if (transparent) {
        // No rectangles means an empty input region: pointer events go to the windows below.
        XShapeCombineRectangles(display, xwindow, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    } else {
        // A None mask gives the input region back its default, the bounding region.
        XShapeCombineMask(display, xwindow, ShapeInput, 0, 0, None, ShapeSet);
    }
    XSync(display, False);
}

unsigned long PlatformX11::compositorSelection() const {
    Display* const display = AsDisplay(m_display);
    char name[32];
    // Screen 0 gives "_NET_WM_CM_S0".
    std::snprintf(name, sizeof(name), "_NET_WM_CM_S%d", DefaultScreen(display));
    return XInternAtom(display, name, False);
}

bool PlatformX11::compositorRunning() const {
    if (m_display == nullptr) {
        return false;
    }
    // The selection is owned while a compositing manager runs, so no owner means none.
    return XGetSelectionOwner(AsDisplay(m_display), compositorSelection()) != None;
}

bool PlatformX11::compositorChanged() {
    if (m_display == nullptr || m_fixes_event_base < 0) {
        return false;
    }
    Display* const display = AsDisplay(m_display);
    bool changed = false;
    // Only the selection events are asked for on this connection; anything else is dropped.
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        changed = changed || event.type == m_fixes_event_base + XFixesSelectionNotify;
    }
    return changed;
}

unsigned long PlatformX11::alphaVisual() {
    if (m_display == nullptr) {
        return 0;
    }
    if (m_alpha_visual_searched) {
        return m_alpha_visual;
    }
    // Marked searched before the search, so a screen with no such visual caches 0 and is not asked
    // again.
    m_alpha_visual_searched = true;
    Display* const display = AsDisplay(m_display);
    // The frame-buffer attributes the GL contexts ask for (SSdlGLImpl), on a visual 32 bits deep.
    const int attributes[] = {GLX_X_RENDERABLE,
                              True,
                              GLX_DRAWABLE_TYPE,
                              GLX_WINDOW_BIT,
                              GLX_RENDER_TYPE,
                              GLX_RGBA_BIT,
                              GLX_RED_SIZE,
                              8,
                              GLX_GREEN_SIZE,
                              8,
                              GLX_BLUE_SIZE,
                              8,
                              GLX_ALPHA_SIZE,
                              8,
                              GLX_DEPTH_SIZE,
                              24,
                              GLX_STENCIL_SIZE,
                              8,
                              GLX_DOUBLEBUFFER,
                              True,
                              None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
    // Takes the first config in the order glXChooseFBConfig returns whose visual is 32 bits deep
    // and TrueColor.
    for (int i = 0; configs != nullptr && i < count && m_alpha_visual == 0; ++i) {
        XVisualInfo* info = glXGetVisualFromFBConfig(display, configs[i]);
        if (info != nullptr) {
            if (info->depth == 32 && info->c_class == TrueColor) {
                m_alpha_visual = info->visualid;
            }
            XFree(info);
        }
    }
    if (configs != nullptr) {
        XFree(configs);
    }
    return m_alpha_visual;
}

bool PlatformX11::hasAlphaVisual(SDL_Window* window) const {
    const Window xwindow = XWindowOf(window);
    if (m_display == nullptr || xwindow == 0) {
        return false;
    }
    XWindowAttributes attributes{};
    // Read from the server's window attributes, so this reflects the visual the window was really
    // created with.
    return XGetWindowAttributes(AsDisplay(m_display), xwindow, &attributes) != 0 && attributes.depth == 32;
}

} // namespace Orv
