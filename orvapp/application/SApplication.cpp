/*
 * Creates and owns a platform application and forwards window, input, DPI, monitor and
 * frame-pacing calls to it. It routes the platform's tick and message callbacks to the overridable
 * hooks. A static pointer holds the most recently constructed instance, which the static helpers
 * use. DispatchScope and pump() keep nesting counters on that instance, so that a message loop run
 * inside another one counts as the outer loop's dispatch.
 */
#include "orvapp/application/SApplication.h"

#include "orvapp/platform/PlatformApplication.h"
#include "orvapp/window/SApplication_Impl.h"

#include "orvapp/resource/SResourceManager.h"

namespace Orv {

// Each constructor sets this, and it is cleared only by the destructor of that same instance.
SApplication* SApplication::LastInstanceRef = nullptr;

SApplication::SApplication(int argc, char** argv) {
    LastInstanceRef = this;
    m_impl = new PlatformApplication(argc, argv);
    // Through the virtual table, so a derived application's hooks are reached.
    m_impl->setBeginTickCallback([this](float delta) { onBeginTick(delta); });
    m_impl->setTickCallback([this](float delta) { onTick(delta); });
    m_impl->setSysProcCallback([this]() { onSysProcMessage(); });
    // The application owns this manager; setResourceManager may point m_resource_manager elsewhere
    // without freeing either one.
    m_default_resource_manager = new SResourceManager();
    m_resource_manager = m_default_resource_manager;
}

SApplication::~SApplication() {
    // Get() must not hand out a destroyed application.
    if (LastInstanceRef == this) {
        LastInstanceRef = nullptr;
    }
    // After destroyResourceManager this pointer is null, so the delete does nothing; the manager
    // goes before the platform application.
    delete m_default_resource_manager;
    delete m_impl;
}

void SApplication::destroyResourceManager() {
    delete m_default_resource_manager;
    m_default_resource_manager = nullptr;
    m_resource_manager = nullptr;
}

void SApplication::shellExecute(const U8String& path) {
    m_impl->shellExecute(path);
}

SApplication::DispatchScope::DispatchScope() : m_application(LastInstanceRef) {
    // The post-increment means only the scope that takes the depth from 0 to 1 advances the
    // serial. Depth 0→1 moves the serial from 4 to 5; a nested 1→2 leaves it at 5.
    if (m_application != nullptr && m_application->m_dispatch_depth++ == 0) {
        ++m_application->m_dispatch_serial;
    }
}

SApplication::DispatchScope::~DispatchScope() {
    // This uses the application captured at construction, not LastInstanceRef, so the same counter
    // it raised is the one it lowers.
    if (m_application != nullptr) {
        --m_application->m_dispatch_depth;
    }
}

bool SApplication::pump() {
    // The RAII counter lowers m_pump_depth again on every way out of pump(), including a throw
    // from the platform pump.
    struct Depth {
        explicit Depth(int& depth) : value(depth) { ++value; }
        ~Depth() { --value; }
        int& value;
    } depth(m_pump_depth);
    // A depth of 2 or more means this pump runs inside an outer pump. The extra scope keeps
    // isDispatching() true for it, and the serial only advances if no scope was open yet.
    if (m_pump_depth > 1) {
        const DispatchScope nested;
        return m_impl->pump();
    }
    return m_impl->pump();
}

void SApplication::RequestFrame() {
    // Both pointers are tested, so a call made before construction or after destruction does
    // nothing.
    if (LastInstanceRef != nullptr && LastInstanceRef->m_impl != nullptr) {
        LastInstanceRef->m_impl->requestFrame();
    }
}

void SApplication::Wake() {
    SApplication_Impl::Wake();
}

void SApplication::setMaximumFrameRate(short fps) {
    m_impl->setMaxFrameRate(fps);
}

void SApplication::setSleepWhileIdling(bool sleep) {
    m_impl->setSleepWhileIdling(sleep);
}

float SApplication::getDpiMultiplier() const {
    return m_impl->getDpiMultiplier();
}

void SApplication::setDpiMultiplier(float multiplier) {
    m_impl->setDpiMultiplier(multiplier);
}

float SApplication::getDpi() const {
    return m_impl->getDpi();
}

SRectF SApplication::getMonitorRectFromPosition(const SVec2& position) const {
    return m_impl->getMonitorRectFromPosition(position);
}

SPoint2F SApplication::getMousePosition() const {
    return m_impl->getMousePosition();
}

void SApplication::setMousePosition(const SPoint2F& position) {
    m_impl->setMousePosition(position);
}

bool SApplication::isKeydown(const SKey& key) const {
    return m_impl->isKeydown(key);
}

uint64_t SApplication::getFocusLosses() const {
    return m_impl->getFocusLosses();
}

SList<SAppWindow*>& SApplication::getWindows() {
    return m_impl->getWindows();
}

} // namespace Orv
