/*
 * Holds the process's one native OpenGL layer in a file-level pointer and forwards each static
 * SNativeGL call to it. Init picks SDL contexts or display-less EGL once, and that pick stands
 * until Close deletes it, even if SDL's video subsystem starts or stops in between. Each
 * forwarding call checks for a missing layer, so before Init or after Close the calls return null
 * or false, or do nothing.
 */
#include "orvapp/platform/SNativeGL.h"

#include "orvapp/platform/SEglGLImpl.h"
#include "orvapp/platform/SSdlGLImpl.h"

#include <SDL2/SDL.h>

namespace Orv {

namespace {
SNativeGLImpl* g_impl = nullptr;
}

bool SNativeGL::Init() {
    if (g_impl == nullptr) {
        // SDL_WasInit returns the started subset of the flags asked for, so nonzero means video is
        // running.
        if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
            g_impl = new SSdlGLImpl();
        } else {
            g_impl = new SEglGLImpl();
        }
    }
    // A second Init reuses the existing implementation and calls its init again; the SDL one then
    // warns and returns false.
    return g_impl->init();
}

void SNativeGL::Close() {
    delete g_impl;
    g_impl = nullptr;
}

SNativeGLImpl* SNativeGL::Get() {
    return g_impl;
}

SNativeGLContext* SNativeGL::CreateContext(void* window, SNativeGLContext* share) {
    return g_impl != nullptr ? g_impl->createContext(window, share) : nullptr;
}

bool SNativeGL::ReleaseContext(SNativeGLContext* context) {
    return g_impl != nullptr ? g_impl->releaseContext(context) : false;
}

void SNativeGL::MakeCurrent(void* window, SNativeGLContext* context) {
    if (g_impl != nullptr) {
        g_impl->makeCurrent(window, context);
    }
}

void SNativeGL::EnsureCurrent(SNativeGLContext* context) {
    if (g_impl != nullptr) {
        g_impl->ensureCurrent(context);
    }
}

void SNativeGL::SwapBuffers(void* window) {
    if (g_impl != nullptr) {
        g_impl->swapBuffers(window);
    }
}

bool SNativeGL::CanPresentRegion(void* window) {
    return g_impl != nullptr && g_impl->canPresentRegion(window);
}

bool SNativeGL::PresentRegion(void* window, const SRect* rects, int count) {
    return g_impl != nullptr && g_impl->presentRegion(window, rects, count);
}

void SNativeGL::SetSwapInterval(bool on) {
    if (g_impl != nullptr) {
        g_impl->setSwapInterval(on);
    }
}

void* SNativeGL::GetProcAddress(const char* name) {
    return g_impl != nullptr ? g_impl->getProcAddress(name) : nullptr;
}

} // namespace Orv
