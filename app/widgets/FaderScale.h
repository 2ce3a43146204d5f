#pragma once

namespace Qvk {

// How a fader's position p (0 at the bottom, 1 at the top) maps to the caller's value and back.
//   linear:  value = minimum + (maximum - minimum) * p
//   decibel: value = max(scale * 20 * log10(p) + offset, floor), p = 0 giving the floor
// A position that cannot be computed (equal minimum and maximum, a power that overflows or is not a
// number) is 0, so a fader never holds a non-finite position.
struct FaderScale {
    bool linear = true;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float scale = 3.0f;    // decibel mode: dB per unit of 20 * log10(p)
    float offset = 12.0f;  // decibel mode: the value at the top of the travel, dB
    float floor = -120.0f; // decibel mode: the value at the bottom, dB

    // The scale fields of a fader's construction arguments.
    template <typename Args> static FaderScale From(const Args& args) {
        return FaderScale{args.linear, args.minimum, args.maximum, args.scale, args.offset, args.floor};
    }

    float valueAt(float position) const;
    // Not clamped to 0..1 in linear mode.
    float positionOf(float value) const;

    // 10^(((value - offset) / scale) * 0.05): where a decibel value stands; 0 when not finite.
    static float DecibelPosition(float value, float scale, float offset);
};

} // namespace Qvk
