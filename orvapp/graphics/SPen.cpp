/*
 * Defines the pen's full constructor, which stores each argument in its field as given.
 */
#include "orvapp/graphics/SPen.h"

namespace Orv {

SPen::SPen(const SColorF& color, float thickness, EStrokeAlign strokeAlign, ECapStyle capStyle)
    : m_color(color), m_thickness(thickness), m_cap_style(capStyle), m_stroke_align(strokeAlign) {}

} // namespace Orv
