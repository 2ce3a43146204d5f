/*
 * Converts hue, saturation and value to a float RGB colour, copying alpha through. The hue picks
 * one of six 60-degree sectors, and its fraction f blends that sector's two edge colours.
 */
#include "orvcore/math/HSV.h"

#include "orvcore/math/SColorF.h"

#include <cmath>

namespace Orv {

SColorF HSV::toRGB() const {
    if (s < 0.0f)
        return SColorF(v, v, v, a);
    const float hue = h >= 360.0f ? 0.0f : h;
    const float hh = hue / 60.0f;
    const float sector = std::trunc(hh);
    const float f = hh - sector;
    // Negative sectors (and NaN) take the last case, like sector 5; this keeps the cast defined.
    const int i = (sector >= 0.0f && sector <= 5.0f) ? static_cast<int>(sector) : 5;
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    // For h 90, s 1, v 1: hh is 1.5, sector 1, f 0.5, so q is 0.5, p is 0 and the result is (0.5,
    // 1, 0).
    switch (i) {
    case 0:
        return SColorF(v, t, p, a);
    case 1:
        return SColorF(q, v, p, a);
    case 2:
        return SColorF(p, v, t, a);
    case 3:
        return SColorF(p, q, v, a);
    case 4:
        return SColorF(t, p, v, a);
    default:
        return SColorF(v, p, q, a);
    }
}

} // namespace Orv
