#pragma once

#include <cstdint>

namespace Qvk {

class Project;

// Grid arithmetic: value moved to a multiple of `step` counted from -offset. step must be above 0.
float SnapCeil(float value, float offset, float step);
float SnapFloor(float value, float offset, float step);
// Halves away from zero.
float SnapRound(float value, float offset, float step);

// A tick value as a note's tick or length: truncated, negatives and NaN as 0, held to the 32-bit range.
uint32_t ToTick(double value);

// How snapTick moves a tick: to the nearest grid line, the next one (never past the bar's end), or the one at
// or before it.
enum class SnapMode : int32_t { Round = 0, Up = 1, Down = 2 };

// The piano roll's one grid rule. The bar comes from the project's time signature and, from each
// time-signature marker at or before `tick` (except `skip`), that marker's; the grid restarts at such a
// marker. The step is the `gridNoteType` value (divisions of a whole note) but never longer than a bar. The
// result never lies before the bar that holds `tick`, and rounding up never passes that bar's end. Bars and
// steps are held at 1 tick or more, whatever the metre. GUI thread (reads the marker chain).
float SnapTickToGrid(const Project& project, float tick, SnapMode mode, int32_t gridNoteType,
                     const void* skip = nullptr);

} // namespace Qvk
