#pragma once

#include "orvapp/platform/SNativeGLContext.h"

namespace Orv {

class SRect;

// What the OpenGL back end needs of the platform beyond OpenGL itself: contexts, making one current on a
// window, swapping, vertical sync and function lookup. Windows are passed as their SDL_Window (opaque);
// null means the implementation's own off-screen surface, which carries the context while no window is
// drawn. The base class logs a warning and does nothing. User-interface thread only.
class SNativeGLImpl {
public:
    SNativeGLImpl() = default;
    SNativeGLImpl(const SNativeGLImpl&) = delete;
    SNativeGLImpl& operator=(const SNativeGLImpl&) = delete;
    virtual ~SNativeGLImpl() = default;

    virtual bool init();
    // A context for the window (null: the off-screen surface), sharing objects with `share` when given.
    virtual SNativeGLContext* createContext(void* window, SNativeGLContext* share);
    // Null gives true. Releasing the current context leaves no context current.
    virtual bool releaseContext(SNativeGLContext* context);
    // Makes the context current on the window (null: the off-screen surface); skipped when both are already
    // current. A null context makes no context current.
    virtual void makeCurrent(void* window, SNativeGLContext* context);
    // Makes sure the context is current somewhere: where it already is, else on the off-screen surface.
    // Resources are made with this, since the window last drawn may be gone.
    virtual void ensureCurrent(SNativeGLContext* context);
    virtual void swapBuffers(void* window);
    // Whether presentRegion works for the window: the window system copies parts of the back buffer to the
    // window and leaves the back buffer as it is. False here.
    virtual bool canPresentRegion(void* window);
    // Copies the rectangles (pixels, top-left origin) of the window's back buffer to the window, in place of
    // a swap; false, and nothing done, where the platform cannot.
    virtual bool presentRegion(void* window, const SRect* rects, int count);
    // Vertical sync of the current context's swaps.
    virtual void setSwapInterval(bool on);
    virtual void* getProcAddress(const char* name);

    SNativeGLContext* getCurrentContext() const { return m_current_context; }
    void* getCurrentWindow() const { return m_current_window; }

protected:
    SNativeGLContext* m_current_context = nullptr;
    void* m_current_window = nullptr;
};

} // namespace Orv
