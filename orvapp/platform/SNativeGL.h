#pragma once

class SNativeGLContext;

namespace Orv {

class SNativeGLImpl;
class SRect;

// The static facade through which the OpenGL back end reaches the one native context layer of the process.
// Init picks the implementation: SDL's OpenGL contexts when SDL's video subsystem is running (windows, on
// X11 or SDL's offscreen driver), otherwise EGL without a display (EGL_MESA_platform_surfaceless: render
// targets only). Windows are SDL_Window pointers. User-interface thread only.
class SNativeGL {
public:
    // Makes the implementation (once) and returns its init.
    static bool Init();
    // Deletes the implementation (after the back end released its contexts), so that a later Init starts
    // afresh.
    static void Close();
    // The current implementation, or null.
    static SNativeGLImpl* Get();

    static SNativeGLContext* CreateContext(void* window, SNativeGLContext* share);
    static bool ReleaseContext(SNativeGLContext* context);
    static void MakeCurrent(void* window, SNativeGLContext* context);
    static void EnsureCurrent(SNativeGLContext* context);
    static void SwapBuffers(void* window);
    // See SNativeGLImpl::canPresentRegion and presentRegion.
    static bool CanPresentRegion(void* window);
    static bool PresentRegion(void* window, const SRect* rects, int count);
    static void SetSwapInterval(bool on);
    static void* GetProcAddress(const char* name);
};

} // namespace Orv
