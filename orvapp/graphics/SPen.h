/*
 * Describes a stroke as a plain copyable value: colour, thickness, alignment against the outline
 * and cap style, each read and written through its own getter and setter. A default pen is one
 * logical unit thick, centred, with flat caps. The full constructor uses the same alignment and
 * cap defaults.
 */
#pragma once

#include "orvcore/math/SColorF.h"

#include <cstdint>

namespace Orv {

// Each enumerator has a fixed 32-bit value, so a stored or passed integer keeps its meaning.
enum class EStrokeAlign : int32_t { Outside = 0, Center = 1, Inside = 2 };
enum class ECapStyle : int32_t { Flat = 0, Round = 1 };

// How a stroke is drawn: colour, thickness in logical units, where it lies against the outline, its caps.
class SPen {
public:
    SPen() = default;
    SPen(const SColorF& color, float thickness, EStrokeAlign strokeAlign = EStrokeAlign::Center,
         ECapStyle capStyle = ECapStyle::Flat);
    SPen(const SPen&) = default;
    SPen& operator=(const SPen&) = default;
    // Virtual, so a derived pen is destroyed in full through an SPen pointer.
    virtual ~SPen() = default;

    SColorF getColor() const { return m_color; }
    void setColor(SColorF color) { m_color = color; }
    float getThickness() const { return m_thickness; }
    void setThickness(float thickness) { m_thickness = thickness; }
    ECapStyle getCapStyle() const { return m_cap_style; }
    void setCapStyle(ECapStyle style) { m_cap_style = style; }
    EStrokeAlign getStrokeAlign() const { return m_stroke_align; }
    void setStrokeAlign(EStrokeAlign align) { m_stroke_align = align; }

private:
    SColorF m_color;
    float m_thickness = 1.0f;
    ECapStyle m_cap_style = ECapStyle::Flat;
    EStrokeAlign m_stroke_align = EStrokeAlign::Center;
};

} // namespace Orv
