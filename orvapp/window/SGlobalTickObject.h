#pragma once

namespace Orv {

// An object advanced by every frame step of the application (glyph cache, SVG icon cache). The
// constructor appends it to the running application's tick list, so an application must exist; the
// destructor takes it out again and does nothing once the application is gone. User-interface thread only.
class SGlobalTickObject {
public:
    SGlobalTickObject();
    SGlobalTickObject(const SGlobalTickObject&) = delete;
    SGlobalTickObject& operator=(const SGlobalTickObject&) = delete;
    virtual ~SGlobalTickObject();

    // Start of a frame, before any window ticks.
    virtual void onBeginTick() {}
    // Right after onBeginTick; delta in seconds since the previous frame (0 for the first one).
    virtual void onTick(float delta) { (void)delta; }
    // End of a frame, after every window and the application's own hooks.
    virtual void onEndTick() {}
    // Whether the object needs the paced frames to go on (the pump does not wait while one does).
    virtual bool wantsFrames() const { return false; }
};

} // namespace Orv
