#pragma once

#include <cfloat>
#include <cstdint>
#include <random>

namespace Qvk {

class Editor;

// Sets the velocity (0..1) of notes: the selected notes, or every note when none is selected. All changes
// go into one undoable move command; nothing runs when there are no notes. GUI thread only.
namespace NoteVelocity {

// The upper bound that asks for one fixed velocity: the smallest positive normal float, 2^-126. Compared
// bit for bit, so the build must keep subnormal arithmetic (no fast-math, no flush-to-zero).
inline constexpr float FixedMarker = FLT_MIN;

// Whether `upper` is the fixed-velocity marker.
bool IsFixedMarker(float upper);

// A uniform double in [0, 1) from 53 bits of two 32-bit outputs of the generator.
double Uniform53(std::mt19937& random);

// lower + r x (upper - lower) in double precision, stored as float; the bounds may come in either order.
float RandomVelocity(float lower, float upper, std::mt19937& random);

// With upper == FixedMarker every target gets `lower`; otherwise each target its own random velocity
// between the bounds, from a generator seeded once per call from the system's random device. Returns the
// number of notes changed.
uint32_t Apply(Editor& editor, float lower, float upper);

} // namespace NoteVelocity
} // namespace Qvk
