/*
 * Paints the knob's disc, outline and indicator mark, filling the disc white while the parent knob
 * is hovered and light grey otherwise. The knob turns this widget as a whole, so the mark is
 * always drawn pointing up from the centre of the top edge. Its construct args make it hit-test
 * invisible, so pointer events reach the knob under it.
 */
#include "app/widgets/UIKnobPrimitive.h"

#include "app/widgets/UIKnob.h"
#include "orvapp/graphics/SBrush.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvapp/graphics/SPen.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/SBox_Style.h"

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIKnobPrimitive, Orv::SBox);
ORV_REFLECT_FIELDS(UIKnobPrimitive) {}

UIKnobPrimitive::UIKnobPrimitive() = default;

UIKnobPrimitive::~UIKnobPrimitive() = default;

UIKnobPrimitive::ConstructArgs UIKnobPrimitive::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

void UIKnobPrimitive::ConstructArgs::construct() {
    Orv::SBox::ConstructArgs::construct();
    // The base construct runs first so that the style exists to be changed; without a widget style
    // the primitive keeps its default visibility.
    if (auto* style = dynamic_cast<Orv::SWidget_Style*>(this->style.get())) {
        style->Visibility(Orv::EVisibility::HitTestInvisible, true);
    }
}

Orv::SAbstractConstructArgs* UIKnobPrimitive::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UIKnobPrimitive::onPaint(Orv::SGraphics* graphics) {
    const Orv::SVec2 size = getGeometry().getSize();
    // A parent that is not a UIKnob just paints unhovered.
    const auto* knob = dynamic_cast<const UIKnob*>(getParent());
    const bool hovered = knob != nullptr && knob->isHovered();
    const Orv::SPen pen(Orv::SColorF(0.2f, 0.2f, 0.2f, 1.0f), 1.0f, Orv::EStrokeAlign::Center, Orv::ECapStyle::Flat);
    // Pixel snapping would make the turned outline wobble.
    graphics->setAutoPixelAlignment(false);
    // The fill sits 1 unit in from each edge while the outline is stroked over the full size, each
    // with 128 segments.
    graphics->fillEllipse(Orv::SBrush(hovered ? Orv::SColorF::White : Orv::SColorF(0.9f, 0.9f, 0.9f, 1.0f)),
                          Orv::SVec3(1.0f, 1.0f, 0.0f), Orv::SVec2(size.x - 2.0f, size.y - 2.0f), 128);
    graphics->drawEllipse(pen, Orv::SVec3(0.0f, 0.0f, 0.0f), size, 128);
    // A 6-unit mark from the top centre; the knob's rotation carries it round with the disc.
    graphics->drawLine(pen, Orv::SVec3(size.x / 2.0f, 0.0f, 0.0f), Orv::SVec3(size.x / 2.0f, 6.0f, 0.0f));
    graphics->setAutoPixelAlignment(true);
}

} // namespace Qvk
