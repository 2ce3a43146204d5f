/*
 * Drives OpenGL contexts through SDL2, wrapping each SDL_GLContext in a small SNativeGLContext
 * subclass and keeping the last window and context made current in the base class's record. The
 * hidden window made by init stands in for a null window through surface(). createContext,
 * makeCurrent and releaseContext keep the record in step with SDL, while ensureCurrent asks SDL
 * what is actually current. Region present looks up glXCopySubBufferMESA once and copies clipped
 * rectangles of the back buffer to the X window.
 */
#include "orvapp/platform/SSdlGLImpl.h"

#include "orvapp/platform/PlatformApplication.h"
#include "orvcore/geometry/SRect.h"
#include "orvcore/log/SConsole.h"
#include "orvcore/string/U8String.h"

#include <GL/glx.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace Orv {

namespace {

// Carries SDL's handle through the platform-neutral context type; its destructor frees nothing, so
// releaseContext deletes the SDL context first.
class SSdlGLContext : public SNativeGLContext {
public:
    explicit SSdlGLContext(SDL_GLContext context) : m_context(context) {}
    SDL_GLContext m_context;
};

// Assumes every non-null context came from this file's createContext; null maps to a null handle,
// which SDL_GL_MakeCurrent takes as no context.
SDL_GLContext Handle(SNativeGLContext* context) {
    return context != nullptr ? static_cast<SSdlGLContext*>(context)->m_context : nullptr;
}

} // namespace

SSdlGLImpl::~SSdlGLImpl() {
    // Unbinds on the surface last made current, before the hidden window goes, since surface(null)
    // resolves to that window.
    if (m_current_context != nullptr) {
        SDL_GL_MakeCurrent(surface(m_current_window), nullptr);
    }
    if (m_share_window != nullptr) {
        SDL_DestroyWindow(m_share_window);
    }
}

SDL_Window* SSdlGLImpl::surface(void* window) const {
    // Before init, or after a failed init, the hidden window is null too, so a null window then
    // gives no surface.
    return window != nullptr ? static_cast<SDL_Window*>(window) : m_share_window;
}

bool SSdlGLImpl::init() {
    if (m_initialized) {
        LogWarning("NativeGL already initialized!");
        return false;
    }
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        LogError("SDL GL: the SDL video subsystem is not initialized!");
        return false;
    }
    // Windows made with SDL_WINDOW_OPENGL from now on get this pixel format: 8 bits per channel with alpha,
    // 24-bit depth, 8-bit stencil, double-buffered, no multisampling (edges are anti-aliased with geometry).
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);

    // The windows' visual (with alpha where the screen has one, see PlatformWindow): the contexts made on
    // this window must draw on every window.
    PlatformApplication* const app = PlatformApplication::Get();
    const unsigned long alphaVisual = app != nullptr ? app->x11().alphaVisual() : 0;
    if (alphaVisual != 0) {
        // The hint only affects windows created while it is set, so it is set just around the
        // hidden window's creation and cleared right after, whether creation worked or not.
        SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, std::to_string(alphaVisual).c_str());
    }
    m_share_window = SDL_CreateWindow("", 0, 0, 8, 8, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_SKIP_TASKBAR);
    if (alphaVisual != 0) {
        SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, nullptr);
    }
    if (m_share_window == nullptr) {
        LogError(U8String("OpenGLShareWindow create failed! ") + U8String(SDL_GetError()));
        return false;
    }
    // Marked only when the X11 side confirms the window got the alpha visual; createContext reads
    // this mark to choose the requested version.
    if (alphaVisual != 0 && app->x11().hasAlphaVisual(m_share_window)) {
        SDL_SetWindowData(m_share_window, PlatformX11::AlphaVisualKey, m_share_window);
    }
    m_initialized = true;
    return true;
}

SNativeGLContext* SSdlGLImpl::createContext(void* window, SNativeGLContext* share) {
    SDL_Window* const target = surface(window);
    if (target == nullptr) {
        LogError("SDL GL context create failed! No window.");
        return nullptr;
    }
    if (share != nullptr) {
        // SDL's sharing attribute shares with whatever context is current, so the share context is
        // made current on the target first.
        SDL_GL_MakeCurrent(target, Handle(share));
    }
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, share != nullptr ? 1 : 0);
    // SDL makes a 3.x context from the screen's first matching frame-buffer configuration, which does not fit
    // windows with an alpha visual; the plain request takes the window's own visual (Mesa and the other
    // desktop drivers then give their newest compatibility context, as they do for 3.0).
    const bool alphaVisual = SDL_GetWindowData(target, PlatformX11::AlphaVisualKey) != nullptr;
    if (alphaVisual) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    }
    SDL_GLContext const handle = SDL_GL_CreateContext(target);
    if (alphaVisual) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    }
    // Cleared so that later contexts made without a share do not share with whatever is current
    // then.
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    if (handle == nullptr) {
        LogError(U8String("SDL GL context create failed! ") + U8String(SDL_GetError()));
        if (share != nullptr) {
            // Making the share current changed SDL's current context, so the recorded pair is made
            // current again to keep record and SDL in step.
            SDL_GL_MakeCurrent(surface(m_current_window), Handle(m_current_context));
        }
        return nullptr;
    }
    // SDL makes a new context current on its window.
    SNativeGLContext* const context = new SSdlGLContext(handle);
    m_current_window = window;
    m_current_context = context;
    return context;
}

bool SSdlGLImpl::releaseContext(SNativeGLContext* context) {
    if (context == nullptr) {
        return true;
    }
    if (context == m_current_context) {
        // Unbinding before deletion leaves SDL no deleted context current, and the cleared record
        // stops later calls treating it as current.
        SDL_GL_MakeCurrent(surface(m_current_window), nullptr);
        m_current_context = nullptr;
        m_current_window = nullptr;
    }
    SDL_GL_DeleteContext(Handle(context));
    // The wrapper is freed as well, so the caller's pointer is dead afterwards.
    delete context;
    return true;
}

void SSdlGLImpl::makeCurrent(void* window, SNativeGLContext* context) {
    if (context == nullptr) {
        // Only the context is cleared; the recorded window stays, so a later null-context call
        // unbinds on the same surface.
        SDL_GL_MakeCurrent(surface(m_current_window), nullptr);
        m_current_context = nullptr;
        return;
    }
    // SDL drops the current context when its window is destroyed; the record alone is not enough.
    if (context == m_current_context && window == m_current_window && SDL_GL_GetCurrentContext() == Handle(context)) {
        return;
    }
    // A failure is only logged; the record below still takes the requested pair.
    if (SDL_GL_MakeCurrent(surface(window), Handle(context)) != 0) {
        LogWarning(U8String("SDL_GL_MakeCurrent Failed! ") + U8String(SDL_GetError()));
    }
    m_current_context = context;
    m_current_window = window;
}

void SSdlGLImpl::ensureCurrent(SNativeGLContext* context) {
    // Checks SDL's real current context, not the record, so a context still current on a window
    // stays there, while one dropped with a destroyed window is rebound on the hidden window.
    if (context == nullptr || SDL_GL_GetCurrentContext() == Handle(context)) {
        return;
    }
    makeCurrent(nullptr, context);
}

void SSdlGLImpl::swapBuffers(void* window) {
    SDL_Window* const target = surface(window);
    if (target != nullptr) {
        SDL_GL_SwapWindow(target);
    }
}

void SSdlGLImpl::findRegionPresent(SDL_Window* window) {
    if (m_region_looked_up || window == nullptr) {
        return;
    }
    // Set before probing so a failed probe is not repeated; a null window returns early without
    // using up the one lookup.
    m_region_looked_up = true;
    const char* const driver = SDL_GetCurrentVideoDriver();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    const char* path = "full swap";
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display != nullptr) {
        Display* const display = info.info.x11.display;
        const char* const extensions = glXQueryExtensionsString(display, DefaultScreen(display));
        void* const copy = SDL_GL_GetProcAddress("glXCopySubBufferMESA");
        // The copy is taken only when the screen advertises the extension and SDL also resolves
        // the function.
        if (extensions != nullptr && std::strstr(extensions, "GLX_MESA_copy_sub_buffer") != nullptr &&
            copy != nullptr) {
            m_region_display = display;
            m_copy_sub_buffer = copy;
            path = "damaged rectangles through GLX_MESA_copy_sub_buffer";
        }
    }
    SConsole::Get()->log(U8String("SDL GL present (") + U8String(driver != nullptr ? driver : "no driver") +
                             U8String("): ") + U8String(path),
                         ELogType::Info);
}

bool SSdlGLImpl::canPresentRegion(void* window) {
    SDL_Window* const target = static_cast<SDL_Window*>(window);
    findRegionPresent(target);
    // A null window never triggers the lookup and always gives false, so the hidden window has no
    // region present.
    return target != nullptr && m_copy_sub_buffer != nullptr;
}

bool SSdlGLImpl::presentRegion(void* window, const SRect* rects, int count) {
    SDL_Window* const target = static_cast<SDL_Window*>(window);
    if (!canPresentRegion(window) || rects == nullptr || count <= 0) {
        return false;
    }
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(target, &info) || info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(target, &width, &height);
    using CopySubBuffer = void (*)(Display*, GLXDrawable, int, int, int, int);
    const auto copy = reinterpret_cast<CopySubBuffer>(m_copy_sub_buffer);
    for (int i = 0; i < count; ++i) {
        // Cut to the drawable; GLX counts rows from the bottom.
        const SRect& r = rects[i];
        // Example: drawable 800 x 600, rect left -10, top 100, right 30, bottom 150 gives x 0,
        // width 30, y 600 - 150 = 450 and height 50.
        const int left = std::max(r.left, 0);
        const int top = std::max(r.top, 0);
        const int right = std::min(r.right, width);
        const int bottom = std::min(r.bottom, height);
        // Rectangles left empty by clipping are skipped, yet the call still returns true.
        if (right > left && bottom > top) {
            copy(static_cast<Display*>(m_region_display), info.info.x11.window, left, height - bottom, right - left,
                 bottom - top);
        }
    }
    return true;
}

void SSdlGLImpl::setSwapInterval(bool on) {
    // Drivers without adaptive control of the interval (SDL's offscreen one) refuse; swapping goes on.
    SDL_GL_SetSwapInterval(on ? 1 : 0);
}

void* SSdlGLImpl::getProcAddress(const char* name) {
    return SDL_GL_GetProcAddress(name);
}

} // namespace Orv
