/*
 * Default for platforms with no native OpenGL layer: each operation logs a warning and reports
 * failure with false or null, except the region calls, which return false without logging.
 * makeCurrent still records the window and context, so getCurrentContext and getCurrentWindow
 * reflect the last request even here.
 */
#include "orvapp/platform/SNativeGLImpl.h"

#include "orvcore/log/SConsole.h"
#include "orvcore/string/U8String.h"

namespace Orv {

bool SNativeGLImpl::init() {
    LogWarning(U8String("Native Opengl not implement on this platform."));
    return false;
}

SNativeGLContext* SNativeGLImpl::createContext(void* /*window*/, SNativeGLContext* /*share*/) {
    LogWarning(U8String("Native Opengl (createContext) not implement on this platform."));
    return nullptr;
}

bool SNativeGLImpl::releaseContext(SNativeGLContext* /*context*/) {
    LogWarning(U8String("Native Opengl (releaseContext) not implement on this platform."));
    return false;
}

void SNativeGLImpl::makeCurrent(void* window, SNativeGLContext* context) {
    m_current_window = window;
    m_current_context = context;
    LogWarning(U8String("Native Opengl (makeCurrent) not implement on this platform."));
}

void SNativeGLImpl::ensureCurrent(SNativeGLContext* context) {
    // A null window asks for the off-screen surface; in this base class that only clears the
    // recorded window.
    makeCurrent(nullptr, context);
}

void SNativeGLImpl::swapBuffers(void* /*window*/) {
    LogWarning(U8String("Native Opengl (swapBuffers) not implement on this platform."));
}

bool SNativeGLImpl::canPresentRegion(void* /*window*/) {
    return false;
}

bool SNativeGLImpl::presentRegion(void* /*window*/, const SRect* /*rects*/, int /*count*/) {
    return false;
}

void SNativeGLImpl::setSwapInterval(bool /*on*/) {
    LogWarning(U8String("Native Opengl not implement on this platform."));
}

void* SNativeGLImpl::getProcAddress(const char* /*name*/) {
    LogWarning(U8String("Native Opengl not implement on this platform."));
    return nullptr;
}

} // namespace Orv
