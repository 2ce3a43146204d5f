#pragma once

#include "orvcore/math/SColorF.h"
#include "orvcore/math/SVec3.h"

namespace Orv {

// One point of a stroked polyline. The colour multiplies the pen colour; width0 is the share of the pen
// thickness laid opposite the segment normal, width1 the share laid along it.
struct SPolygonPoint {
    SVec3 position = SVec3(0.0f, 0.0f, 0.0f);
    SColorF color = SColorF(1.0f, 1.0f, 1.0f, 1.0f);
    float width0 = 0.5f;
    float width1 = 0.5f;

    SPolygonPoint() = default;
    SPolygonPoint(const SVec3& position_, const SColorF& color_, const float& width0_, const float& width1_)
        : position(position_), color(color_), width0(width0_), width1(width1_) {}
};

} // namespace Orv
