#pragma once

namespace Orv {

class SColorF;

// Hue (degrees, 0 to below 360), saturation and value (0 to 1), alpha copied through.
class HSV {
public:
    float h = 0.0f;
    float s = 0.0f;
    float v = 0.0f;
    float a = 0.0f;

    HSV() = default;
    HSV(float h_, float s_, float v_) : h(h_), s(s_), v(v_), a(1.0f) {}
    HSV(float h_, float s_, float v_, float a_) : h(h_), s(s_), v(v_), a(a_) {}

    SColorF toRGB() const;
};

} // namespace Orv
