#pragma once

#include "orvapp/input/KeyStateTable.h"
#include "orvapp/platform/PlatformX11.h"
#include "orvapp/window/SApplication_Impl.h"

#include <array>
#include <string>

struct SDL_Cursor;
struct SDL_Window;
union SDL_Event;

namespace Orv {

// The application on SDL2: starts SDL's video subsystem (the driver SDL chooses: x11 on a desktop,
// offscreen or dummy when SDL_VIDEODRIVER says so), runs the pump one SDL event at a time, and answers the
// display, mouse and keyboard questions. With nothing to dispatch and no frame wanted, the pump blocks on
// the X connections and the wake-up descriptor. Without a video system, or on a driver without an X
// connection (offscreen, dummy), it runs the paced frames only.
class PlatformApplication : public SApplication_Impl {
public:
    PlatformApplication(int argc, char** argv);
    ~PlatformApplication() override;

    // Why no window of this program could be seen, as one line naming the display; empty when a display is
    // there. Without a display SDL would fall back to its offscreen driver, where windows open, draw and
    // wait for input that never comes. An SDL_VIDEODRIVER the user set is taken as asked for (offscreen and
    // dummy included), and so is a Wayland display: SDL reaches those itself.
    static std::string DisplayProblem();

    bool pump() override;
    bool isKeydown(const SKey& key) override;
    SPoint2F getMousePosition() override;
    void setMousePosition(const SPoint2F& position) override;
    void shellExecute(const U8String& path) override;
    SRectF getMonitorRectFromPosition(const SVec2& position) override;
    float getDpi() override;

    // The usable part (without panels) of the monitor holding the point, in units.
    SRectF getWorkAreaRectFromPosition(const SVec2& position);
    // The system display scale without the user's multiplier (1.0 at 96 DPI).
    float getSystemScale() const { return m_x11.systemScale(); }
    bool hasVideo() const { return m_video; }

    // Hands one SDL event to the key-state table and the window it belongs to.
    void dispatch(SDL_Event& event);

    PlatformX11& x11() { return m_x11; }
    // The shared system cursor of a kind 0 to 8 (made on first use).
    SDL_Cursor* cursor(int kind);

    // The running platform application, or null.
    static PlatformApplication* Get();

    // Whether the application thinks the key or button `code` is held, given the held keys and SDL's
    // mouse-button mask (bit n - 1 for SDL button n).
    static bool IsDown(const KeyStateTable& keys, uint32_t mouseButtons, SKey key);

protected:
    bool canWait() const override;
    bool waitForWork(int64_t timeoutMicroseconds) override;

private:
    // Any live SDL window of this application, or null.
    SDL_Window* anySdlWindow() const;

    bool m_video = false;
    PlatformX11 m_x11;
    KeyStateTable m_keys;
    // The window a held mouse button was pressed on (0 while none is held): the pointer's moves and the
    // release that SDL no longer assigns to any window, once the pointer has left a window that does not
    // capture it (a pop-up), still belong to it.
    uint32_t m_pressed_window = 0;
    uint32_t m_held_buttons = 0; // SDL button mask of the buttons held
    // The buttons pressed by the events handed out so far and not yet released by one (SDL mask): a quick
    // click is over on the X server before its events are handled, so the live state alone misses it. Bits
    // the server reports up are dropped once the queue is empty (a release that never came).
    uint32_t m_dispatched_buttons = 0;
    std::array<SDL_Cursor*, 9> m_cursors{};
};

} // namespace Orv
