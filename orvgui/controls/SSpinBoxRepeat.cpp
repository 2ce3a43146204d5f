/*
 * Keeps the one repeat clock shared by every spin box in a file-local variable, which Advance
 * moves and GetClock and SetClock expose.
 */
#include "orvgui/controls/SSpinBoxRepeat.h"

namespace Orv {

namespace {

float s_clock = 0.0f;

} // namespace

bool SSpinBoxRepeat::Advance(float& holdTime, float seconds) {
    holdTime += seconds;
    // The negated test also gives false for a NaN hold time.
    if (!(holdTime > kDelay)) {
        return false;
    }
    s_clock += seconds;
    if (!(s_clock > kInterval)) {
        return false;
    }
    s_clock = 0.0f;
    return true;
}

float SSpinBoxRepeat::GetClock() {
    return s_clock;
}

void SSpinBoxRepeat::SetClock(float seconds) {
    s_clock = seconds;
}

} // namespace Orv
