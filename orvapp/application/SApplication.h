#pragma once

#include "orvcore/container/SList.h"
#include "orvcore/geometry/SPoint2F.h"
#include "orvcore/geometry/SRectF.h"
#include "orvcore/input/SKey.h"
#include "orvcore/math/SVec2.h"
#include "orvcore/reflect/SObject.h"
#include "orvcore/string/U8String.h"

#include <cstdint>

namespace Orv {

class SAppWindow;
class SApplication_Impl;
class SResourceManager;

// The root object of a program built on the toolkit: owns the platform application, the resource
// manager it made, and runs the message pump that the main loop calls while shouldQuit() is false.
// Exactly one per process; created and used on the user-interface thread only.
// Rendering is not started here: once this object exists, the GUI application calls SRenderer::Init
// (which chooses the device), and the renderer puts its context on each window's getNativeHandle().
// Its caches are tick objects (SGlobalTickObject), ticked by every frame step.
class SApplication : public SObject {
public:
    SApplication() : SApplication(0, nullptr) {}
    // The arguments are handed to the platform application and not otherwise used.
    SApplication(int argc, char** argv);
    SApplication(const SApplication&) = delete;
    SApplication& operator=(const SApplication&) = delete;
    ~SApplication() override;

    // Opens a link (http, https, mailto) or an existing file with the desktop's default program.
    virtual void shellExecute(const U8String& path);

    // The application most recently constructed (never cleared).
    static SApplication* Get() { return LastInstanceRef; }
    // The resource manager of the last application; one must exist.
    static SResourceManager* GetResourceManager() { return LastInstanceRef->m_resource_manager; }

    SResourceManager* getResourceManager() const { return m_resource_manager; }
    void setResourceManager(SResourceManager* manager) { m_resource_manager = manager; }

    void exit() { m_should_quit = true; }
    bool shouldQuit() const { return m_should_quit; }

    // One pending window message dispatched (true), or one paced frame step (false). A pump inside a pump
    // (a modal loop, a file dialog's wait) runs from inside something the outer one dispatched, so all of it
    // counts as that dispatch.
    bool pump();

    // Marks the code that hands an event to the program's objects (window messages, frames): while any
    // scope is open, objects destroyed meanwhile are kept, so the handler that destroyed them may go on with
    // them; they are deleted once the outermost dispatch has returned. Scopes nest; without an application
    // a scope does nothing.
    class DispatchScope {
    public:
        DispatchScope();
        ~DispatchScope();
        DispatchScope(const DispatchScope&) = delete;
        DispatchScope& operator=(const DispatchScope&) = delete;

    private:
        SApplication* m_application;
    };
    // Whether an event is being dispatched (a DispatchScope is open).
    bool isDispatching() const { return m_dispatch_depth > 0; }
    // Counts the outermost dispatches begun: two readings taken while dispatching are equal only inside one
    // outermost dispatch, so an object kept for the dispatch it was dropped in may go once the value moved on.
    uint64_t getDispatchSerial() const { return m_dispatch_serial; }

    // Asks the running application for its next paced frame: whatever changes with time without a message
    // (an animation, a counter, a view of another thread's state) asks in every tick while it runs, and the
    // pump waits for messages once a tick passes in which nothing asked. Nothing without an application.
    // User-interface thread only.
    static void RequestFrame();
    // Wakes the pump of the running application from its wait; the frame after it runs. Any thread.
    static void Wake();

    // Frames per second; 0 ticks on every pump that finds no message. The schedule is not reset.
    void setMaximumFrameRate(short fps);
    void setSleepWhileIdling(bool sleep);
    // The user's display-scale factor on top of the system's; changes no window by itself.
    float getDpiMultiplier() const;
    void setDpiMultiplier(float multiplier);
    // Pixels per device-independent unit: the system scale (1.0 at 96 DPI) times the multiplier.
    float getDpi() const;

    SRectF getMonitorRectFromPosition(const SVec2& position) const; // units
    SPoint2F getMousePosition() const;                              // screen, units
    void setMousePosition(const SPoint2F& position);                // screen, units
    bool isKeydown(const SKey& key) const;
    // How often the keyboard focus has left all of the program's windows (to another program, or to none).
    uint64_t getFocusLosses() const;

    // The managed windows in creation order; skip null entries (destroyed since the last frame).
    SList<SAppWindow*>& getWindows();

    SApplication_Impl* getImpl() const { return m_impl; }

    static SApplication* LastInstanceRef;

protected:
    // Before the windows tick in each frame; delta in seconds.
    virtual void onBeginTick(float delta) { (void)delta; }
    // After the windows ticked in each frame.
    virtual void onTick(float delta) { (void)delta; }
    // For every native message taken from the queue, before it is dispatched.
    virtual void onSysProcMessage() {}
    // Deletes the resource manager this application made and clears the manager pointer, so that a derived
    // application frees the resources before it closes the renderer they were made with.
    void destroyResourceManager();

private:
    bool m_should_quit = false;
    int m_dispatch_depth = 0;                               // open DispatchScopes
    uint64_t m_dispatch_serial = 0;                         // outermost DispatchScopes opened
    int m_pump_depth = 0;                                   // pump calls on the stack
    SApplication_Impl* m_impl = nullptr;                    // owned
    SResourceManager* m_resource_manager = nullptr;         // not owned
    SResourceManager* m_default_resource_manager = nullptr; // owned
};

} // namespace Orv
