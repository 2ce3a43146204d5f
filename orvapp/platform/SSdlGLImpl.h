#pragma once

#include "orvapp/platform/SNativeGLImpl.h"

struct SDL_Window;

namespace Orv {

// OpenGL contexts through SDL2 (GLX or EGL underneath, whatever SDL's video driver uses). A hidden 8 x 8
// window carries the contexts while no window is drawn. Windows that are drawn into must be SDL windows
// made with SDL_WINDOW_OPENGL. Needs SDL's video subsystem. User-interface thread only.
class SSdlGLImpl : public SNativeGLImpl {
public:
    SSdlGLImpl() = default;
    // Makes no context current and destroys the hidden window.
    ~SSdlGLImpl() override;

    // Sets the pixel format and context version for SDL's OpenGL windows and makes the hidden window.
    bool init() override;
    SNativeGLContext* createContext(void* window, SNativeGLContext* share) override;
    bool releaseContext(SNativeGLContext* context) override;
    void makeCurrent(void* window, SNativeGLContext* context) override;
    void ensureCurrent(SNativeGLContext* context) override;
    void swapBuffers(void* window) override;
    void setSwapInterval(bool on) override;
    void* getProcAddress(const char* name) override;

private:
    SDL_Window* surface(void* window) const;

    bool m_initialized = false;
    SDL_Window* m_share_window = nullptr;
};

} // namespace Orv
