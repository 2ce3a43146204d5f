/*
 * Keeps a map from value class to style property handler, and decides which registry answers
 * lookups. Get returns the registry installed by SetInUse when there is one. Otherwise it returns
 * a process-wide registry, built and filled with the default handlers on first use. Lookups match
 * the exact class pointer only.
 */
#include "orvgui/stylesheet/SStylePropertyManager.h"

#include "orvgui/stylesheet/SBackgroundSize_PropertyHandler.h"
#include "orvgui/stylesheet/SColorF_PropertyHandler.h"
#include "orvgui/stylesheet/SImage_PropertyHandler.h"
#include "orvgui/stylesheet/SRectCornerF_PropertyHandler.h"
#include "orvgui/stylesheet/SRectF_PropertyHandler.h"
#include "orvgui/stylesheet/SRenderTransform_PropertyHandler.h"
#include "orvgui/stylesheet/SRotator_PropertyHandler.h"
#include "orvgui/stylesheet/STransitions_PropertyHandler.h"

namespace Orv {

namespace {

// Null until SetInUse installs a registry; Get reads it on every call, so setting it back to null
// falls back to the process-wide registry.
SStylePropertyManager* g_inUse = nullptr;

} // namespace

void SStylePropertyManager::registerPropertyHandler(SStylePropertyHandler* handler) {
    if (handler != nullptr) {
        // A null handler is skipped. emplace leaves an existing entry untouched, so a second
        // handler for the same class is ignored.
        m_Handlers.emplace(handler->getValueClass(), handler);
    }
}

SStylePropertyHandler* SStylePropertyManager::getPropertyHandler(const SClass* valueClass) const {
    const auto found = m_Handlers.find(valueClass);
    return found != m_Handlers.end() ? found->second : nullptr;
}

void SStylePropertyManager::registerDefaultHandlers() {
    registerPropertyHandler(SRectF_PropertyHandler::Get());
    registerPropertyHandler(SRectCornerF_PropertyHandler::Get());
    registerPropertyHandler(SColorF_PropertyHandler::Get());
    registerPropertyHandler(SBackgroundSize_PropertyHandler::Get());
    registerPropertyHandler(SImage_PropertyHandler::Get());
    registerPropertyHandler(SRotator_PropertyHandler::Get());
    registerPropertyHandler(SRenderTransform_PropertyHandler::Get());
    registerPropertyHandler(STransitions_PropertyHandler::Get());
}

SStylePropertyManager* SStylePropertyManager::Get() {
    if (g_inUse != nullptr) {
        return g_inUse;
    }
    // Until the GUI application owns the registry, a process-wide one serves.
    static SStylePropertyManager* const fallback = [] {
        // The inner static is constructed once, on the first Get with nothing installed; the
        // lambda runs only then, so the defaults are registered a single time.
        static SStylePropertyManager manager;
        manager.registerDefaultHandlers();
        return &manager;
    }();
    return fallback;
}

void SStylePropertyManager::SetInUse(SStylePropertyManager* manager) {
    g_inUse = manager;
}

} // namespace Orv
