#pragma once

#include "orvcore/math/SColorF.h"

namespace Orv {

// The colour effect the pixel shader applies to everything drawn after it.
struct SEffect {
    float m_brightness = 0.0f;
    float m_contrast = 1.0f;
    float m_saturation = 1.0f;
    float m_gamma = 1.0f;
    SColorF m_overlay_color = SColorF(1.0f, 1.0f, 1.0f, 1.0f);
};

} // namespace Orv
