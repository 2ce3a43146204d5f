/*
 * Implements the dividing line widget. Construction copies the colour and the single-pixel choice
 * from the widget's own argument type. Measuring turns the device-pixel thickness into layout
 * units using the application's DPI. Painting fills the whole box with the colour, resolved
 * through the colour chart at that moment.
 */
#include "app/ui/UIDividingLine.h"

#include "orvapp/application/SApplication.h"
#include "orvapp/graphics/SBrush.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/SColorChart.h"

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIDividingLine, Orv::SBox);
ORV_REFLECT_FIELDS(UIDividingLine) {}

namespace {

// Falls back to 1 without an application and for a zero, negative or NaN DPI, so the division in
// onMeasure never divides by zero.
float ApplicationDpi() {
    const Orv::SApplication* application = Orv::SApplication::Get();
    const float dpi = application != nullptr ? application->getDpi() : 1.0f;
    return dpi > 0.0f ? dpi : 1.0f;
}

} // namespace

UIDividingLine::UIDividingLine() = default;

UIDividingLine::~UIDividingLine() = default;

UIDividingLine::ConstructArgs UIDividingLine::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIDividingLine::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

// At DPI 2.0 the line is 2 pixels and at 1.25 it is 1; singlePixel forces 1 at any DPI.
int UIDividingLine::Thickness(float dpi, bool singlePixel) {
    return dpi >= 1.5f && !singlePixel ? 2 : 1;
}

bool UIDividingLine::isTopNeedMeasure() {
    return true;
}

void UIDividingLine::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SBox::onConstruct(args);
    // Arguments of another type leave the defaults in place: transparent, and not single pixel.
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        m_color = own->color;
        m_single_pixel = own->singlePixel;
    }
}

Orv::SVec2 UIDividingLine::onMeasure(Orv::SArray<Orv::SWidget*>&) {
    const float dpi = ApplicationDpi();
    // DPI 2.0 gives 2 pixels over 2, which is 1 unit; DPI 1.25 gives 1 over 1.25, which is 0.8
    // units.
    const float units = static_cast<float>(Thickness(dpi, m_single_pixel)) / dpi;
    return Orv::SVec2(units, units);
}

void UIDividingLine::onPaint(Orv::SGraphics* graphics) {
    // No soft fringe: the line is whole device pixels.
    const bool antiAliasing = graphics->getAntiAliasing();
    graphics->setAntiAliasing(false);
    // DeRef resolves a chart reference at paint time; the rectangle runs from the origin over the
    // widget's whole size.
    graphics->fillRect(Orv::SBrush(Orv::SColorChart::DeRef(m_color)), Orv::SVec3(0.0f, 0.0f, 0.0f),
                       getGeometry().getSize());
    // The caller's anti-aliasing setting is put back, so later painting with the same graphics
    // object keeps it.
    graphics->setAntiAliasing(antiAliasing);
}

} // namespace Qvk
