#include "orvapp/platform/SNativeGLImpl.h"

#include "orvcore/log/SConsole.h"
#include "orvcore/string/U8String.h"

namespace Orv {

namespace {
void Warn(const char* text) {
    SConsole::Get()->log(U8String(text), ELogType::Warning);
}
} // namespace

bool SNativeGLImpl::init() {
    Warn("Native Opengl not implement on this platform.");
    return false;
}

SNativeGLContext* SNativeGLImpl::createContext(void* /*window*/, SNativeGLContext* /*share*/) {
    Warn("Native Opengl (createContext) not implement on this platform.");
    return nullptr;
}

bool SNativeGLImpl::releaseContext(SNativeGLContext* /*context*/) {
    Warn("Native Opengl (releaseContext) not implement on this platform.");
    return false;
}

void SNativeGLImpl::makeCurrent(void* window, SNativeGLContext* context) {
    m_current_window = window;
    m_current_context = context;
    Warn("Native Opengl (makeCurrent) not implement on this platform.");
}

void SNativeGLImpl::ensureCurrent(SNativeGLContext* context) {
    makeCurrent(nullptr, context);
}

void SNativeGLImpl::swapBuffers(void* /*window*/) {
    Warn("Native Opengl (swapBuffers) not implement on this platform.");
}

void SNativeGLImpl::setSwapInterval(bool /*on*/) {
    Warn("Native Opengl not implement on this platform.");
}

void* SNativeGLImpl::getProcAddress(const char* /*name*/) {
    Warn("Native Opengl not implement on this platform.");
    return nullptr;
}

} // namespace Orv
