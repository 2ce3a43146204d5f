#pragma once

#include "orvcore/container/SList.h"
#include "orvcore/geometry/SPoint2F.h"
#include "orvcore/geometry/SRectF.h"
#include "orvcore/input/SKey.h"
#include "orvcore/math/SVec2.h"
#include "orvcore/string/U8String.h"

#include <atomic>
#include <cstdint>
#include <functional>

namespace Orv {

class SAppWindow;
class SGlobalTickObject;

// The platform half of the application: the managed windows, the tick objects and the paced frame step.
// The platform implementation (PlatformApplication) adds the message pump and the questions about
// display, mouse and keyboard. Everything runs on the thread that created the application; no locks.
class SApplication_Impl {
public:
    SApplication_Impl(int argc, char** argv);
    SApplication_Impl(const SApplication_Impl&) = delete;
    SApplication_Impl& operator=(const SApplication_Impl&) = delete;

    // One pending message dispatched (true), or one frame step (false). The base only returns false.
    virtual bool pump() { return false; }
    // Whether the key or mouse button is held at this moment.
    virtual bool isKeydown(const SKey& key) = 0;
    // The cursor on the screen, in device-independent units.
    virtual SPoint2F getMousePosition() = 0;
    virtual void setMousePosition(const SPoint2F& position) = 0;
    // Opens a link or a file with the desktop's default program. The base does nothing.
    virtual void shellExecute(const U8String& path) { (void)path; }
    // The full rectangle of the monitor holding the point (or the primary one), in units.
    virtual SRectF getMonitorRectFromPosition(const SVec2& position) {
        (void)position;
        return SRectF(0.0f);
    }
    // The display scale (1.0 at 96 DPI) times the user's multiplier.
    virtual float getDpi() = 0;
    virtual ~SApplication_Impl();

    // The paced frame step: ticks when the next frame is due, otherwise sleeps until it is (when sleeping
    // while idle) and returns without a tick.
    void frameStep();
    // What the pump does when no message is pending: the paced frame step while a frame is wanted, else one
    // wait for a message, a wake-up or the idle limit (whichever comes first), without a tick. The frame after
    // a wait is always run: after a message or wake-up with the delta of one frame interval (the time spent
    // waiting moved nothing), after the limit as a late frame (the time passed, at most half a second).
    void idleStep();
    // Whether the next frame is wanted: something asked for it since the last tick began (requestFrame, a
    // window's update pass, a dispatched message), input came within the last second, a tick object wants
    // frames, or the pump cannot wait (canWait).
    bool frameWanted();
    // Asks for the next paced frame. Anything that changes with time without a message (a transition, a
    // blinking caret, a counter, a view that follows another thread's state) asks again in every tick while
    // it runs; a tick in which nobody asked lets the pump wait. User-interface thread only.
    void requestFrame() { m_frame_requested = true; }
    // Asks for the next frame for a view that follows something moving by itself (a playing song). While such
    // frames are asked for and no input came within the last second, every frame comes at most at the follow
    // rate: what follows moves smoothly at far fewer frames than a hand on the mouse needs. Asked again in every
    // tick while it moves, as requestFrame.
    void requestFollowFrame() {
        m_frame_requested = true;
        m_follow_requested = true;
    }
    // A message was dispatched: frames are wanted for the next second (hover, double-click and delay counters
    // settle within it), at the full rate.
    void noteInput();
    // How often the keyboard focus has left all of the program's windows; the platform counts each loss.
    uint64_t getFocusLosses() const { return m_focus_losses; }
    void noteFocusLost() { ++m_focus_losses; }
    // Wakes the pump from its wait from any thread (a post, another thread's state the windows show); the
    // frame after it runs. Safe before an application exists and after it has gone.
    static void Wake();
    // The longest wait of an idle pump in microseconds (negative: no limit). A frame follows every wait.
    int64_t getIdleWaitLimit() const { return m_idle_wait_limit; }
    void setIdleWaitLimit(int64_t microseconds) { m_idle_wait_limit = microseconds; }
    // How often the pump waited, and how many of those waits ran to the limit (nothing woke them).
    int64_t getIdleWaits() const { return m_idle_waits; }
    int64_t getIdleTimeouts() const { return m_idle_timeouts; }
    // One frame: tick objects, the application's hooks and every managed window's handler, in that order.
    void tick(float delta);

    SList<SAppWindow*>& getWindows() { return m_windows; }
    SList<SGlobalTickObject*>& getTickObjects() { return m_tick_objects; }

    void setBeginTickCallback(std::function<void(float)> callback) { m_begin_tick_callback = std::move(callback); }
    void setTickCallback(std::function<void(float)> callback) { m_tick_callback = std::move(callback); }
    void setSysProcCallback(std::function<void()> callback) { m_sys_proc_callback = std::move(callback); }

    bool getSleepWhileIdling() const { return m_sleep_while_idling; }
    void setSleepWhileIdling(bool sleep) { m_sleep_while_idling = sleep; }
    int16_t getMaxFrameRate() const { return m_max_frame_rate; }
    void setMaxFrameRate(int16_t fps) { m_max_frame_rate = fps; } // 0: no limit; the schedule stays
    // The most frames a second while only following frames are asked for (0: no cap of their own).
    int16_t getFollowFrameRate() const { return m_follow_frame_rate; }
    void setFollowFrameRate(int16_t fps) { m_follow_frame_rate = fps; }
    // Whether the last frame step paced at the follow rate.
    bool isFollowPaced() const { return m_follow_paced; }
    float getDpiMultiplier() const { return m_dpi_multiplier; }
    void setDpiMultiplier(float multiplier) { m_dpi_multiplier = multiplier; }
    int64_t getNextFrameTime() const { return m_next_frame_time; } // microseconds, monotonic clock

    // Microseconds between frames at `fps` frames per second, computed in single precision as the
    // frame step does (60 gives 16666, 30 gives 33333, 144 gives 6944).
    static int64_t FrameInterval(int16_t fps);

    // The implementation that exists, or null.
    static SApplication_Impl* s_instance;

protected:
    // The monotonic clock in nanoseconds; a test clock overrides it.
    virtual int64_t readClockNanoseconds();
    // Blocks the thread until the monotonic clock reaches `deadline` nanoseconds.
    virtual void sleepUntilNanoseconds(int64_t deadline);
    // Starts the schedule afresh from the clock: next frame due now, first delta 0.
    void restartClock();
    // Whether the frame step paces at the follow rate at `now` (microseconds): following frames were asked for,
    // no input came within the last second and the follow rate is the lower.
    bool followPaced(int64_t now) const;
    // Whether this pump can block until a message comes; the base can (it waits for wake-ups only).
    virtual bool canWait() const { return true; }
    // Blocks until a message may be pending, Wake is called, or `timeoutMicroseconds` pass (negative: no
    // limit); false when the time ran out. The base waits for Wake only.
    virtual bool waitForWork(int64_t timeoutMicroseconds);
    // The descriptor Wake writes to (an eventfd, made once per process), and drains it; -1 when none.
    static int WakeDescriptor();
    static void DrainWake();

    std::function<void(float)> m_begin_tick_callback;
    std::function<void(float)> m_tick_callback;
    std::function<void()> m_sys_proc_callback;
    SList<SAppWindow*> m_windows; // creation order; a destroyed window leaves a null entry until the next tick
    bool m_sleep_while_idling = true;
    int16_t m_max_frame_rate = 60;
    float m_dpi_multiplier = 1.0f;
    bool m_timer_reset = true;     // while set, the next tick gets a delta of 0
    int64_t m_next_frame_time = 0; // microseconds
    int64_t m_last_tick_time = 0;  // microseconds
    int64_t m_max_lag = 500000;    // microseconds the schedule may fall behind before it restarts
    SList<SGlobalTickObject*> m_tick_objects;
    int16_t m_follow_frame_rate = 0;
    bool m_follow_paced = false;          // m_next_frame_time is on the follow rate's schedule
    bool m_frame_requested = true;        // cleared when a tick begins
    bool m_follow_requested = false;      // cleared when a tick begins
    bool m_resume_after_wait = false;     // the next frame follows an idle wait
    int64_t m_input_until = 0;            // microseconds: frames are wanted until then
    int64_t m_idle_wait_limit = 1000000;  // microseconds; negative: none
    std::atomic<int64_t> m_idle_waits{0}; // read by tests from other threads
    std::atomic<int64_t> m_idle_timeouts{0};
    uint64_t m_focus_losses = 0;
};

} // namespace Orv
