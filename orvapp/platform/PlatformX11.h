#pragma once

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

    // Sets the window's shape to one span per pixel row (row y covers [insets[y], width - insets[y]) of a
    // window `width` pixels wide; rows past the list are whole), or removes the shape for an empty list.
    // Needs the X Shape extension; without it the window stays rectangular.
    void setRowShape(SDL_Window* window, int32_t width, const std::vector<int32_t>& insets);

private:
    static unsigned long XWindowOf(SDL_Window* window);

    void* m_display = nullptr; // Display*
};

} // namespace Orv
