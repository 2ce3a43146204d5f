#include "tests/support/XWindowProbe.h"

#include <SDL2/SDL_syswm.h>

#include <cstdio>

namespace TestSupport {

std::string XidOf(Orv::SAppWindow* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(static_cast<SDL_Window*>(window->getNativeHandle()), &info)) {
        return "";
    }
    char text[32];
    std::snprintf(text, sizeof(text), "0x%lx", static_cast<unsigned long>(info.info.x11.window));
    return text;
}

} // namespace TestSupport
