/*
 * Makes the X11 connection behind a window round-trip with XSync, so its earlier requests are
 * handled; a null window or non-X11 driver does nothing.
 */
#include "tests/app/QuietContext.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

namespace AppTest {

void SyncConnectionOf(Orv::SAppWindow* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window != nullptr && SDL_GetWindowWMInfo(static_cast<SDL_Window*>(window->getNativeHandle()), &info) &&
        info.subsystem == SDL_SYSWM_X11) {
        XSync(info.info.x11.display, False);
    }
}

} // namespace AppTest
