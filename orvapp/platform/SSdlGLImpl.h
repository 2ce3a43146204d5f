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
    // On X11 with GLX_MESA_copy_sub_buffer (Mesa's GLX, llvmpipe on Xvfb among them); not with SDL's other
    // drivers (offscreen, Wayland), whose EGL surface SDL keeps to itself. The path is logged once.
    bool canPresentRegion(void* window) override;
    bool presentRegion(void* window, const SRect* rects, int count) override;
    void setSwapInterval(bool on) override;
    void* getProcAddress(const char* name) override;

private:
    SDL_Window* surface(void* window) const;

    // Looks the region copy up once: the X display SDL draws on and glXCopySubBufferMESA.
    void findRegionPresent(SDL_Window* window);

    bool m_initialized = false;
    bool m_region_looked_up = false;
    void* m_region_display = nullptr;  // SDL's X display, when the copy is there
    void* m_copy_sub_buffer = nullptr; // glXCopySubBufferMESA
    SDL_Window* m_share_window = nullptr;
};

} // namespace Orv
