#pragma once

namespace Orv {

// The press-and-hold timing of the spin boxes' step buttons. A press steps once by itself; while the button
// stays down, each frame adds its time to the box's hold time, and once that exceeds kDelay the frame time
// also goes to one repeat clock shared by every spin box of the process; when that exceeds kInterval it
// starts again from 0 (the time beyond is dropped) and one repeat step is due. At most one step per frame.
// Only the button under the pointer can be held, so one spin box at a time advances the shared clock; a new
// press does not reset it. GUI thread only.
class SSpinBoxRepeat {
public:
    static constexpr float kDelay = 0.5f;    // seconds held before repeats start
    static constexpr float kInterval = 0.1f; // seconds between repeats

    // One frame of `seconds` with a step button held; `holdTime` is the box's own hold time (set to 0 by
    // each press). True when a repeat step is due in this frame.
    static bool Advance(float& holdTime, float seconds);

    // The shared repeat clock, seconds.
    static float GetClock();
    // Sets the shared clock, for tests that need a known start.
    static void SetClock(float seconds);
};

} // namespace Orv
