#pragma once

#include "orvapp/window/WindowProcRules.h"

#include <cstdint>
#include <vector>

struct SDL_Window;

namespace Orv {

// The few X11 settings SDL has no call for (display DPI, focus refusal, drop targets, window states),
// through a private Xlib connection to SDL's display. Does nothing when SDL does not run on X11.
class PlatformX11 {
public:
    PlatformX11() = default;
    PlatformX11(const PlatformX11&) = delete;
    PlatformX11& operator=(const PlatformX11&) = delete;
    ~PlatformX11() { close(); }

    // Whether an X server answers at `display` (a DISPLAY value): a connection opened and closed at once.
    static bool CanConnect(const char* display);

    // Connects when SDL's video driver is x11.
    void open();
    void close();
    bool isOpen() const { return m_display != nullptr; }

    // The display scale: Xft.dpi / 96 when the X resources set it, else the screen's DPI from its size in
    // millimetres snapped to quarter steps; 1.0 without X.
    float systemScale() const;
    // The rule above: xftDpi 0 means not set; a screen DPI of 0 means unknown.
    static float ScaleFor(float xftDpi, float screenDpi);

    // The pointer's screen position and SDL-style button mask (bit n - 1 for button n) asked of the server
    // now, whatever events are queued; false without X. Null outputs are skipped.
    bool queryPointer(int* x, int* y, uint32_t* buttons) const;
    // Where the window's top-left corner is on the root window now (pixels), asked of the server: SDL's
    // record misses moves of the manager's frame (a maximised undecorated window). False without X.
    bool queryRootPosition(SDL_Window* window, int* x, int* y) const;

    // The window never takes the keyboard focus (WM_HINTS input false, no WM_TAKE_FOCUS).
    void refuseFocus(SDL_Window* window);
    // Maps without being activated (_NET_WM_USER_TIME 0, honoured by EWMH window managers).
    void setUserTimeZero(SDL_Window* window);
    // Files may or may not be dropped on the window (the XdndAware property).
    void setDropTarget(SDL_Window* window, bool accept);
    // Adds or removes a _NET_WM_STATE atom of a mapped window through the window manager.
    void setNetWmState(SDL_Window* window, const char* state, bool on);
    // The window belongs to `owner` (WM_TRANSIENT_FOR): the window manager keeps it above its owner and
    // takes it along when the owner is minimised. Set before the window is mapped.
    void setTransientFor(SDL_Window* window, SDL_Window* owner);
    // The actions the window manager offers for the window (_MOTIF_WM_HINTS functions; moving always), with
    // its decorations on or off as SDL last set them.
    void setAllowedFunctions(SDL_Window* window, bool resize, bool minimize, bool maximize, bool close, bool decorated);

    // Sets the window's shape to one span per pixel row (row y covers [insets[y], width - insets[y]) of a
    // window `width` pixels wide; rows past the list are whole), or removes the shape for an empty list.
    // Needs the X Shape extension; without it the window stays rectangular.
    void setRowShape(SDL_Window* window, int32_t width, const std::vector<int32_t>& insets);
    // Sets the window's shape to the spans (x from left to right of row y); an empty list removes the shape.
    void setSpanShape(SDL_Window* window, const std::vector<WindowProcRules::ShapeSpan>& spans);
    // Click-through: an empty input region lets every pointer event fall to the windows below, with or
    // without a compositor; off gives the window its whole (bounding) region back. Needs X Shape 1.1.
    void setInputTransparent(SDL_Window* window, bool transparent);

    // Whether a compositing manager runs on the screen (it owns the _NET_WM_CM_S<screen> selection).
    bool compositorRunning() const;
    // Whether the compositor came or went since the last call (the XFixes selection events of this
    // connection); false without X or XFixes. Never waits.
    bool compositorChanged();
    // Blocks until SDL's connection (found through any of its windows, `window`) or this one has something to
    // read, `wake` is readable, or `timeoutMicroseconds` pass (negative: no limit). Returns at once when an
    // event already waits in either connection's queue. False when the time ran out; true also without X or
    // without a window of SDL's (nothing was waited for).
    bool waitForEvents(SDL_Window* window, int wake, int64_t timeoutMicroseconds);

    // A 32-bit visual with alpha that OpenGL can draw on, for windows a compositor blends by their alpha;
    // 0 when the screen has none.
    unsigned long alphaVisual();
    // Whether the window's visual has an alpha channel (32 bits deep).
    bool hasAlphaVisual(SDL_Window* window) const;

    // SDL window data key set on windows made with alphaVisual(): their GL context must come from the
    // window's own visual.
    static constexpr const char* AlphaVisualKey = "orv.alpha-visual";

private:
    // The shape made of the spans, neighbouring equal rows merged; `unshaped` removes the shape instead.
    void applySpans(SDL_Window* window, const std::vector<WindowProcRules::ShapeSpan>& spans, bool unshaped);
    static unsigned long XWindowOf(SDL_Window* window);
    // The atom _NET_WM_CM_S<screen> (open display only).
    unsigned long compositorSelection() const;

    void* m_display = nullptr;     // Display*
    void* m_sdl_display = nullptr; // SDL's Display*, known once a window of SDL's was seen
    int m_fixes_event_base = -1;   // XFixes events arrive from here; -1: not watched
    unsigned long m_alpha_visual = 0;
    bool m_alpha_visual_searched = false;
};

} // namespace Orv
