#pragma once

#include <map>

namespace Orv {

class SClass;
class SStylePropertyHandler;

// The registry of style property handlers, by value class. The GUI application owns one and registers
// the eight handlers of the widget library at start; style application and transitions ask it which
// handler serves a field's class. The handlers are not owned (they are static objects).
// Not copyable: a registry is one per application. GUI thread only.
class SStylePropertyManager {
public:
    SStylePropertyManager() = default;
    SStylePropertyManager(const SStylePropertyManager&) = delete;
    SStylePropertyManager& operator=(const SStylePropertyManager&) = delete;
    ~SStylePropertyManager() = default;

    // Stores the handler under its value class; the first registration for a class wins.
    void registerPropertyHandler(SStylePropertyHandler* handler);
    // The handler registered for exactly that class (parents are not searched), or null.
    SStylePropertyHandler* getPropertyHandler(const SClass* valueClass) const;
    // Registers the widget library's handlers in their order: SRectF, SRectCornerF, SColorF,
    // SBackgroundSize, SImage, SRotator, SRenderTransform, STransitions.
    void registerDefaultHandlers();

    // The registry in use: the one installed with SetInUse (by the GUI application), else a process-wide
    // registry holding the default handlers.
    static SStylePropertyManager* Get();
    // Installs a registry (null: back to the process-wide one); the caller keeps ownership.
    static void SetInUse(SStylePropertyManager* manager);

private:
    std::map<const SClass*, SStylePropertyHandler*> m_Handlers;
};

} // namespace Orv
