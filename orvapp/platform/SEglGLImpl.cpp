/*
 * Gives the renderer desktop OpenGL contexts with no window at all, through Mesa's surfaceless EGL
 * platform. init() chooses the display and one RGBA8 config, which createContext then uses for
 * each context; contexts are wrapped in SEglGLContext and unwrapped by Handle. makeCurrent records
 * the context and window last bound so that repeated calls are skipped, and releaseContext clears
 * that record when it destroys the bound context. Buffer swaps and the swap interval do nothing
 * because there is no surface to present.
 */
#include "orvapp/platform/SEglGLImpl.h"

#include "orvcore/log/SConsole.h"
#include "orvcore/string/U8String.h"

// Keep Xlib's macros out: this file never talks to an X server.
#define EGL_NO_X11
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

namespace Orv {

namespace {

// Holds only the EGL handle; releaseContext destroys the handle and then deletes the wrapper.
class SEglGLContext : public SNativeGLContext {
public:
    explicit SEglGLContext(EGLContext context) : m_context(context) {}
    EGLContext m_context;
};

EGLContext Handle(SNativeGLContext* context) {
    // Null becomes EGL_NO_CONTEXT, which as a share context means no sharing.
    return context != nullptr ? static_cast<SEglGLContext*>(context)->m_context : EGL_NO_CONTEXT;
}

U8String ErrorText() {
    // eglGetError returns and clears the thread's last error, so this must follow the failing call
    // directly.
    return U8String::Format("(EGL error 0x%x)", static_cast<unsigned>(eglGetError()));
}

bool HasExtension(const char* list, const char* name) {
    if (list == nullptr) {
        return false;
    }
    const size_t length = std::strlen(name);
    // Only a whole word matches: in "EGL_X_foo EGL_X" a search for "EGL_X" skips the first hit,
    // which is followed by '_', and accepts the second.
    for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + length, name)) {
        const bool starts = at == list || at[-1] == ' ';
        const bool ends = at[length] == '\0' || at[length] == ' ';
        if (starts && ends) {
            return true;
        }
    }
    return false;
}

} // namespace

SEglGLImpl::~SEglGLImpl() {
    if (m_display == nullptr) {
        return;
    }
    // The display stays initialised until the process ends (a later init finds it again): terminating it
    // unloads the driver, and whatever the driver still holds can then no longer be told from our leaks.
    eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

bool SEglGLImpl::init() {
    if (m_display != nullptr) {
        LogWarning("NativeGL already initialized!");
        return false;
    }
    // Client extensions are queried with EGL_NO_DISPLAY, before any display exists.
    if (!HasExtension(eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS), "EGL_MESA_platform_surfaceless")) {
        LogError("EGL: EGL_MESA_platform_surfaceless is not available!");
        return false;
    }
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        LogError("EGL: eglGetPlatformDisplayEXT load failed!");
        return false;
    }
    EGLDisplay const display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0;
    EGLint minor = 0;
    if (display == EGL_NO_DISPLAY || eglInitialize(display, &major, &minor) != EGL_TRUE) {
        LogError(U8String("EGL: surfaceless display init failed! ") + ErrorText());
        return false;
    }
    // eglBindAPI sets the API for the calling thread only.
    if (!HasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context") ||
        eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
        LogError("EGL: no surfaceless desktop OpenGL contexts!");
        return false;
    }
    const EGLint attributes[] = {EGL_SURFACE_TYPE,
                                 EGL_PBUFFER_BIT,
                                 EGL_RENDERABLE_TYPE,
                                 EGL_OPENGL_BIT,
                                 EGL_RED_SIZE,
                                 8,
                                 EGL_GREEN_SIZE,
                                 8,
                                 EGL_BLUE_SIZE,
                                 8,
                                 EGL_ALPHA_SIZE,
                                 8,
                                 EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // Asks for at most one config; a successful call can still find none, so count is checked too.
    if (eglChooseConfig(display, attributes, &config, 1, &count) != EGL_TRUE || count < 1) {
        LogError(U8String("EGL: no RGBA8 OpenGL config! ") + ErrorText());
        return false;
    }
    // The members are set only here, so every failure above leaves m_display null and init() may
    // be tried again.
    m_display = display;
    m_config = config;
    return true;
}

SNativeGLContext* SEglGLImpl::createContext(void* window, SNativeGLContext* share) {
    // A non-null window is refused, since no EGL surface exists here.
    if (m_display == nullptr || window != nullptr) {
        LogError("EGL context create failed! Surfaceless EGL has no windows.");
        return nullptr;
    }
    // Asks for an OpenGL 3.0 context.
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    EGLContext const handle = eglCreateContext(m_display, m_config, Handle(share), attributes);
    if (handle == EGL_NO_CONTEXT) {
        LogError(U8String("EGL context create failed! ") + ErrorText());
        return nullptr;
    }
    return new SEglGLContext(handle);
}

bool SEglGLImpl::releaseContext(SNativeGLContext* context) {
    if (context == nullptr) {
        return true;
    }
    // Unbinds first and clears the record, so a later makeCurrent cannot skip because of a stale
    // pointer.
    if (context == m_current_context) {
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        m_current_context = nullptr;
        m_current_window = nullptr;
    }
    eglDestroyContext(m_display, Handle(context));
    delete context;
    return true;
}

void SEglGLImpl::makeCurrent(void* window, SNativeGLContext* context) {
    if (m_display == nullptr) {
        return;
    }
    // A null context unbinds and forgets the context but leaves the remembered window as it is.
    if (context == nullptr) {
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        m_current_context = nullptr;
        return;
    }
    if (context == m_current_context && window == m_current_window) {
        return;
    }
    // A non-null window only logs a warning; the record is still updated as if binding had
    // succeeded.
    if (window != nullptr || eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, Handle(context)) != EGL_TRUE) {
        LogWarning(U8String("eglMakeCurrent Failed! ") + ErrorText());
    }
    m_current_context = context;
    m_current_window = window;
}

void SEglGLImpl::ensureCurrent(SNativeGLContext* context) {
    // Compares with EGL's real current context for this thread, not the record, so a binding
    // changed elsewhere is noticed.
    if (context == nullptr || eglGetCurrentContext() == Handle(context)) {
        return;
    }
    makeCurrent(nullptr, context);
}

// Nothing to present without a surface.
void SEglGLImpl::swapBuffers(void* /*window*/) {}

void SEglGLImpl::setSwapInterval(bool /*on*/) {}

void* SEglGLImpl::getProcAddress(const char* name) {
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

} // namespace Orv
