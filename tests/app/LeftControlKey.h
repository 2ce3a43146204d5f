#pragma once

#include "orvapp/platform/PlatformApplication.h"

#include <SDL2/SDL.h>

namespace AppTest {

// Left Control pressed or released as the platform layer reports it to the application.
inline void SetLeftControl(bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.scancode = SDL_SCANCODE_LCTRL;
    Orv::PlatformApplication::Get()->dispatch(event);
}

} // namespace AppTest
