/*
 * Draws the separator between groups of menu rows. Its arguments set the main style's height to 6,
 * construction keeps the owning menu window, and painting strokes a one-unit horizontal line at
 * half height across the full width, in the dividing-line colour of that window's style.
 */
#include "orvgui/controls/SMenuDividingLine.h"

#include "orvapp/graphics/SGraphics.h"
#include "orvapp/graphics/SPen.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/SMenuWindow.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/style/SMenuWindow_Style.h"
#include "orvgui/style/SWidget_Style.h"

namespace Orv {

ORV_REFLECT_CLASS(SMenuDividingLine, SWidget);
ORV_REFLECT_FIELDS(SMenuDividingLine) {}

namespace {

constexpr float kLineHeight = 6.0f;

} // namespace

SMenuDividingLine::ConstructArgs::ConstructArgs() {
    style = SStyleAdaper(new SWidget_Style());
}

// The base hook runs first, so this height of 6 replaces any height the base defaults set.
void SMenuDividingLine::ConstructArgs::construct() {
    SWidget::ConstructArgs::construct();
    if (auto* main = dynamic_cast<SWidget_Style*>(style.get())) {
        main->Height(kLineHeight, false);
    }
}

SMenuDividingLine::SMenuDividingLine() = default;

SMenuDividingLine::~SMenuDividingLine() = default;

SMenuDividingLine::ConstructArgs SMenuDividingLine::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

SAbstractConstructArgs* SMenuDividingLine::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void SMenuDividingLine::onConstruct(SAbstractConstructArgs* args) {
    SWidget::onConstruct(args);
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        m_menu_window = own->menuWindow;
    }
}

void SMenuDividingLine::onPaint(SGraphics* graphics) {
    SWidget::onPaint(graphics);
    const SMenuWindow_Style* style = m_menu_window != nullptr ? m_menu_window->getStyle() : nullptr;
    if (style == nullptr) {
        return;
    }
    const SVec2 size = getGeometry().getSize();
    // The colour is resolved through the colour chart on every paint.
    const SPen pen(SColorChart::DeRef(style->getDividingLineColor()), 1.0f, EStrokeAlign::Center, ECapStyle::Flat);
    graphics->drawLine(pen, SVec3(0.0f, size.y / 2.0f, 0.0f), SVec3(size.x, size.y / 2.0f, 0.0f));
}

} // namespace Orv
