#pragma once

#include <cstdint>

namespace Orv {

// How a native window looks and behaves; copied by value into the window. Changes take effect through
// SAppWindow::updateStyle.
struct SWindowStyle {
    bool native_frame = true; // the window manager draws frame and caption
    bool frame = true;        // without native_frame the frame is virtual (measured by the handler)
    uint32_t type = 0;        // 0 ordinary, 1 pop-up (override-redirect, never focused), 2 tool window
    bool shadow = true;       // no counterpart without a compositor: kept, not applied
    bool drop_shadow = false; // likewise
    bool taskbar = true;      // false: skip-taskbar state
    bool resizable = true;    // frameless windows get an 8-pixel resize border
    bool topmost = false;     // always-on-top state
    bool allow_minimize = true;
    bool allow_maximize = true;
    bool allow_close = true; // false: close requests are ignored
    bool activatable = true; // false: the window never takes the keyboard focus
    bool disable_os_window_show_anim = false;
    bool mouse_transparent = false; // click-through: an empty X Shape input region
    bool blur_behind = false;       // a documented no-op on X11
    bool allow_file_drop = false;
    uint8_t corner_size = 0; // rounded window region in pixels; 0: rectangular
    uint8_t alpha = 255;     // below 255: constant window opacity

    bool unmanaged = false; // not in the application's window list: no onTick, does not count for the pump

    bool has_frame() const { return native_frame && frame; }
};

} // namespace Orv
