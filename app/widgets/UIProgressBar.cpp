/*
 * Paints a progress bar over the base box. A background rounded rect covers the whole size. When
 * progress is above zero, a foreground rounded rect follows, as wide as the width times the
 * progress. Both use the style's colours and corner radius. setProgress compares the foreground's
 * whole device-pixel width before and after the change, through shownWidth, so most sub-pixel
 * steps cause no repaint.
 */
#include "app/widgets/UIProgressBar.h"

#include "app/widgets/UIProgressBar_Style.h"
#include "orvapp/graphics/SBrush.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/style/SStyleAdaper.h"

#include <algorithm>
#include <cmath>

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIProgressBar, Orv::SBox);
ORV_REFLECT_FIELDS(UIProgressBar) {}

UIProgressBar::ConstructArgs::ConstructArgs() {
    style = Orv::SStyleAdaper(new UIProgressBar_Style());
}

UIProgressBar::UIProgressBar() = default;

UIProgressBar::~UIProgressBar() = default;

UIProgressBar::ConstructArgs UIProgressBar::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIProgressBar::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

UIProgressBar_Style* UIProgressBar::getStyle() const {
    return dynamic_cast<UIProgressBar_Style*>(getStyleRaw());
}

// A progress-bar source is copied whole. From another box style, only the box part is copied and
// the radius and colours keep their defaults. From any other style, everything stays at its
// defaults.
Orv::SStyle* UIProgressBar::newStyle(Orv::SStyle* source) {
    if (const auto* own = dynamic_cast<const UIProgressBar_Style*>(source)) {
        return adoptStyle(new UIProgressBar_Style(*own));
    }
    auto* style = new UIProgressBar_Style();
    if (const auto* box = dynamic_cast<const Orv::SBox_Style*>(source)) {
        static_cast<Orv::SBox_Style&>(*style) = *box;
    }
    return adoptStyle(style);
}

void UIProgressBar::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SBox::onConstruct(args);
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        m_progress = own->progress;
    }
}

void UIProgressBar::setProgress(float progress) {
    if (progress == m_progress) {
        return;
    }
    const int64_t before = shownWidth(m_progress);
    m_progress = progress;
    // A long job moves the bar by a fraction of a pixel a frame: it repaints once the bar's end moved a
    // whole pixel, and always when it empties or fills.
    if (shownWidth(progress) != before || progress <= 0.0f || progress >= 1.0f) {
        invalidate(Orv::EInvalidFlag::Paint);
    }
}

int64_t UIProgressBar::shownWidth(float progress) const {
    // Written as a negated comparison so that zero, negative values and NaN all count as empty.
    if (!(progress > 0.0f)) {
        return -1; // no foreground bar at all
    }
    // Example: a bar 200 units wide at layout scale 1.5 and progress 0.5 gives 150 pixels. At
    // 0.502 it gives 150.6, which floors to 150 again, so setProgress does not repaint.
    const float pixels = getGeometry().getSize().x * progress * getGeometry().getLayoutScale();
    // The cap keeps the cast to int64_t in range for huge progress values or infinity.
    return static_cast<int64_t>(std::floor(std::min(pixels, 1e9f)));
}

void UIProgressBar::onPaint(Orv::SGraphics* graphics) {
    Orv::SBox::onPaint(graphics);
    const UIProgressBar_Style* style = getStyle();
    // With no graphics, or a style of another type, only the base box is painted.
    if (graphics == nullptr || style == nullptr) {
        return;
    }
    const Orv::SVec2 size = getGeometry().getSize();
    const Orv::SVec3 origin(0.0f, 0.0f, 0.0f);
    graphics->fillRoundRect(Orv::SBrush(Orv::SColorChart::DeRef(style->m_BackgroundColor)), origin, size,
                            style->m_CornerRadius);
    // Unlike shownWidth, the painted width is not floored, so the foreground follows the exact
    // fraction.
    if (m_progress > 0.0f) {
        graphics->fillRoundRect(Orv::SBrush(Orv::SColorChart::DeRef(style->m_ForegroundColor)), origin,
                                Orv::SVec2(size.x * m_progress, size.y), style->m_CornerRadius);
    }
}

} // namespace Qvk
