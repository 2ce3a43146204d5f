/*
 * A vertical hue strip drawn as six gradient bands from seven corner colours, with a white line at
 * the current hue. pick maps the pointer's y to degrees, repaints and fires hueChanged, while
 * setHue only repaints, so the colour window can move the strip without a report coming back.
 */
#include "app/widgets/UIColorPickerHue.h"

#include "orvapp/graphics/SGraphics.h"
#include "orvapp/graphics/SPen.h"
#include "orvapp/renderer/SVertexData.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/widget/SPointerEvent.h"

#include <algorithm>
#include <cmath>

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIColorPickerHue, Orv::SControlWidget);
ORV_REFLECT_FIELDS(UIColorPickerHue) {}

UIColorPickerHue::UIColorPickerHue() = default;

UIColorPickerHue::~UIColorPickerHue() = default;

UIColorPickerHue::ConstructArgs UIColorPickerHue::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIColorPickerHue::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

float UIColorPickerHue::HueAt(float y, float height) {
    // The negated test also catches NaN, so a strip without a height picks 0.
    if (!(height > 0.0f)) {
        return 0.0f;
    }
    // Example: y 50 in a 200-unit strip gives 90 degrees; a drag past either end clamps to 0 or
    // 360.
    return std::clamp(y / height * 360.0f, 0.0f, 360.0f);
}

void UIColorPickerHue::setHue(float hue) {
    // Exact comparison: an unchanged hue skips the repaint.
    if (m_hue == hue) {
        return;
    }
    m_hue = hue;
    invalidate(Orv::EInvalidFlag::Paint);
}

void UIColorPickerHue::onConstruct(Orv::SAbstractConstructArgs* args) {
    UIPointerPickControl::onConstruct(args);
    if (auto* own = dynamic_cast<ConstructArgs*>(args)) {
        m_hue_changed = own->hueChanged;
        m_hue = own->hue;
    }
}

void UIColorPickerHue::onPaint(Orv::SGraphics* graphics) {
    UIPointerPickControl::onPaint(graphics);
    const Orv::SVec2 size = getGeometry().getSize();
    // The hue circle's six corners, red again at the bottom.
    static const Orv::SColorF Rows[7] = {Orv::SColorF(1.0f, 0.0f, 0.0f, 1.0f), Orv::SColorF(1.0f, 1.0f, 0.0f, 1.0f),
                                         Orv::SColorF(0.0f, 1.0f, 0.0f, 1.0f), Orv::SColorF(0.0f, 1.0f, 1.0f, 1.0f),
                                         Orv::SColorF(0.0f, 0.0f, 1.0f, 1.0f), Orv::SColorF(1.0f, 0.0f, 1.0f, 1.0f),
                                         Orv::SColorF(1.0f, 0.0f, 0.0f, 1.0f)};
    Orv::SVertexData vertices[14];
    for (unsigned k = 0; k < 7; ++k) {
        // Row k lies at k/6 of the height: in a 120-unit strip at 0, 20, ..., 120, each with a
        // left and a right vertex of the same colour.
        const float y = static_cast<float>(k) * size.y / 6.0f;
        vertices[2 * k] = Orv::SVertexData(Orv::SVec3(0.0f, y, 0.0f), Orv::SVec2(0.0f, 0.0f), Rows[k]);
        vertices[2 * k + 1] = Orv::SVertexData(Orv::SVec3(size.x, y, 0.0f), Orv::SVec2(0.0f, 0.0f), Rows[k]);
    }
    unsigned indices[36];
    for (unsigned i = 0; i < 6; ++i) {
        // Two triangles per band, joining row i's left and right vertices to row i + 1's; six
        // indices per band, 36 for all six bands.
        const unsigned band[6] = {2 * i, 2 * i + 1, 2 * i + 3, 2 * i + 3, 2 * i + 2, 2 * i};
        std::copy(band, band + 6, indices + 6 * i);
    }
    graphics->drawVertices(vertices, 14, indices, 36);
    // The inverse of HueAt: 90 degrees in a 200-unit strip puts the line at 50.
    const float y = m_hue / 360.0f * size.y;
    graphics->drawLine(Orv::SPen(Orv::SColorF::White, 1.0f), Orv::SVec3(0.0f, y, 0.0f), Orv::SVec3(size.x, y, 0.0f));
}

void UIColorPickerHue::pick(const Orv::SPointerEvent& event) {
    // HueAt clamps, so a drag outside the strip still gives a hue in range.
    m_hue = HueAt(event.m_position.y, getGeometry().getSize().y);
    invalidate(Orv::EInvalidFlag::Paint);
    Orv::FireDelegate(m_hue_changed, m_hue);
}

} // namespace Qvk
