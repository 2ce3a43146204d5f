/*
 * A saturation/value square drawn in two layers: a black fill, then a quad running from white to
 * the pure hue along the top whose alpha fades to 0 at the bottom, so the blend darkens to black.
 * A dot filled with the chosen colour marks (s, v). pick maps the pointer through
 * SaturationValueAt, repaints and fires the delegate; the setters only repaint, so the colour
 * window can move the square from its other controls without a report coming back.
 */
#include "app/widgets/UIColorPickerSV.h"

#include "orvapp/graphics/SBrush.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvapp/graphics/SPen.h"
#include "orvapp/renderer/SVertexData.h"
#include "orvcore/math/HSV.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/widget/SPointerEvent.h"

#include <algorithm>

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIColorPickerSV, Orv::SControlWidget);
ORV_REFLECT_FIELDS(UIColorPickerSV) {}

namespace {

constexpr float MarkerSize = 8.0f; // units

float Fraction(float part, float whole) {
    // A zero, negative or NaN whole gives 0; otherwise the ratio is clamped to 0..1.
    return whole > 0.0f ? std::clamp(part / whole, 0.0f, 1.0f) : 0.0f;
}

} // namespace

UIColorPickerSV::UIColorPickerSV() = default;

UIColorPickerSV::~UIColorPickerSV() = default;

UIColorPickerSV::ConstructArgs UIColorPickerSV::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIColorPickerSV::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

Orv::SVec2 UIColorPickerSV::SaturationValueAt(Orv::SVec2 at, Orv::SVec2 size) {
    // y is flipped so the top edge is value 1. Example: (30, 25) in a 100 by 100 square gives
    // saturation 0.3, value 0.75.
    return Orv::SVec2(Fraction(at.x, size.x), 1.0f - Fraction(at.y, size.y));
}

void UIColorPickerSV::setHue(float hue) {
    if (m_hue == hue) {
        return;
    }
    m_hue = hue;
    invalidate(Orv::EInvalidFlag::Paint);
}

void UIColorPickerSV::setSaturationValue(Orv::SVec2 saturationValue) {
    // Compared component by component; an unchanged point skips the repaint.
    if (m_saturation_value.x == saturationValue.x && m_saturation_value.y == saturationValue.y) {
        return;
    }
    m_saturation_value = saturationValue;
    invalidate(Orv::EInvalidFlag::Paint);
}

void UIColorPickerSV::onConstruct(Orv::SAbstractConstructArgs* args) {
    UIPointerPickControl::onConstruct(args);
    if (auto* own = dynamic_cast<ConstructArgs*>(args)) {
        m_saturation_value = own->saturationValue;
        m_hue = own->hue;
        m_saturation_value_changed = own->saturationValueChanged;
    }
}

void UIColorPickerSV::onPaint(Orv::SGraphics* graphics) {
    UIPointerPickControl::onPaint(graphics);
    const Orv::SVec2 size = getGeometry().getSize();
    const Orv::SVec3 origin(0.0f, 0.0f, 0.0f);
    // The black base shows through as the quad's alpha falls, which gives the darkening with lower
    // value.
    graphics->fillRect(Orv::SBrush(Orv::SColorF::Black), origin, size);

    // White to the pure hue along the top, fading out to the black below.
    const Orv::SColorF pure = Orv::HSV(m_hue, 1.0f, 1.0f).toRGB();
    const Orv::SVec2 none(0.0f, 0.0f);
    // Corners top-left, top-right, bottom-right, bottom-left, drawn as triangles 0-1-2 and 2-3-0.
    const Orv::SVertexData vertices[4] = {
        Orv::SVertexData(Orv::SVec3(0.0f, 0.0f, 0.0f), none, Orv::SColorF(1.0f, 1.0f, 1.0f, 1.0f)),
        Orv::SVertexData(Orv::SVec3(size.x, 0.0f, 0.0f), none, Orv::SColorF(pure.r, pure.g, pure.b, 1.0f)),
        Orv::SVertexData(Orv::SVec3(size.x, size.y, 0.0f), none, Orv::SColorF(pure.r, pure.g, pure.b, 0.0f)),
        Orv::SVertexData(Orv::SVec3(0.0f, size.y, 0.0f), none, Orv::SColorF(1.0f, 1.0f, 1.0f, 0.0f))};
    const unsigned indices[6] = {0, 1, 2, 2, 3, 0};
    graphics->drawVertices(vertices, 4, indices, 6);

    // The marker's box is centred on the point: s 0.5, v 1 in a 100-unit square centres it at (50,
    // 0), with its corner at (46, -4).
    const Orv::SVec3 marker(m_saturation_value.x * size.x - MarkerSize / 2.0f,
                            (1.0f - m_saturation_value.y) * size.y - MarkerSize / 2.0f, 0.0f);
    const Orv::SColorF chosen = Orv::HSV(m_hue, m_saturation_value.x, m_saturation_value.y).toRGB();
    // Filled with the chosen colour, then ringed in white.
    graphics->fillEllipse(Orv::SBrush(chosen), marker, Orv::SVec2(MarkerSize), 0);
    graphics->drawEllipse(Orv::SPen(Orv::SColorF::White, 1.0f), marker, Orv::SVec2(MarkerSize), 0);
}

void UIColorPickerSV::pick(const Orv::SPointerEvent& event) {
    // SaturationValueAt clamps, so a drag outside the square stays on its edge.
    m_saturation_value = SaturationValueAt(event.m_position, getGeometry().getSize());
    invalidate(Orv::EInvalidFlag::Paint);
    Orv::FireDelegate(m_saturation_value_changed, m_saturation_value);
}

} // namespace Qvk
