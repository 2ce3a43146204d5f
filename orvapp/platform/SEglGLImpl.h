#pragma once

#include "orvapp/platform/SNativeGLImpl.h"

namespace Orv {

// OpenGL contexts on EGL without any display (EGL_MESA_platform_surfaceless with
// EGL_KHR_surfaceless_context): contexts are made current on no surface, so only render targets can be drawn
// into. For headless runs (tests, CI) where SDL's video subsystem is not started. User-interface thread only.
class SEglGLImpl : public SNativeGLImpl {
public:
    SEglGLImpl() = default;
    // Makes no context current; the EGL display stays initialised for the process.
    ~SEglGLImpl() override;

    bool init() override;
    // `window` must be null: there are no windows here.
    SNativeGLContext* createContext(void* window, SNativeGLContext* share) override;
    bool releaseContext(SNativeGLContext* context) override;
    void makeCurrent(void* window, SNativeGLContext* context) override;
    void ensureCurrent(SNativeGLContext* context) override;
    // Nothing to swap without a window.
    void swapBuffers(void* window) override;
    void setSwapInterval(bool on) override;
    void* getProcAddress(const char* name) override;

private:
    void* m_display = nullptr; // EGLDisplay
    void* m_config = nullptr;  // EGLConfig
};

} // namespace Orv
