/*
 * Applies a layout scale to a subtree. usableScale reads the style's scale and turns an unusable
 * one into 0, which onArrange and computeAbsolutePosition treat as "keep the last layout".
 * onArrange gives each child the scale and the box's size in unscaled units. The box's absolute
 * position is divided in the same way, so that the scaled children land on the box.
 */
#include "orvgui/controls/SScaleBox.h"

#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/SScaleBox_Style.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace Orv {

ORV_REFLECT_CLASS(SScaleBox, SWidget);
ORV_REFLECT_FIELDS(SScaleBox) {}

SScaleBox::ConstructArgs::ConstructArgs() {
    style = SStyleAdaper(new SScaleBox_Style());
}

SScaleBox::SScaleBox() = default;

SScaleBox::ConstructArgs SScaleBox::MakeConstructArgs() {
    return ConstructArgs();
}

SScaleBox::~SScaleBox() = default;

SScaleBox_Style* SScaleBox::getStyle() const {
    return dynamic_cast<SScaleBox_Style*>(getStyleRaw());
}

SScaleBox_Style* SScaleBox::getState(const U8String& name) {
    return dynamic_cast<SScaleBox_Style*>(getStateRaw(name));
}

SStyle* SScaleBox::newStyle(SStyle* source) {
    assert((source == nullptr || dynamic_cast<const SScaleBox_Style*>(source) != nullptr) &&
           "the source style is of the widget's style class");
    return makeOwnStyle<SScaleBox_Style>(source);
}

SAbstractConstructArgs* SScaleBox::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

float SScaleBox::usableScale() const {
    const SScaleBox_Style* style = getStyle();
    // When the box has no style of this class, the scale is 1.
    const float scale = style != nullptr ? style->getScale() : 1.0f;
    // A zero (or not-a-number) scale cannot divide; callers keep what the last usable scale gave.
    return std::isfinite(scale) && scale != 0.0f ? scale : 0.0f;
}

SVec2 SScaleBox::onMeasure(SArray<SWidget*>& children) {
    const SWidget_Style* own = SWidget::getStyle();
    const SRectF padding = own != nullptr ? own->getPadding() : SRectF(0.0f);
    SVec2 result(-65535.0f, -65535.0f);
    for (SWidget* child : children) {
        const SWidget_Style* style = child->SWidget::getStyle();
        const SRectF margin = style != nullptr ? style->getMargin() : SRectF(0.0f);
        // Padding is added per child, before the maximum is taken: a child 100 wide with margins
        // of 5 and 5, inside padding of 2 and 2, gives 114.
        const SVec2 size = child->getDesiredSize() + SVec2(padding.left + padding.right, padding.top + padding.bottom) +
                           SVec2(margin.left + margin.right, margin.top + margin.bottom);
        result.x = std::max(result.x, size.x);
        result.y = std::max(result.y, size.y);
    }
    return result;
}

void SScaleBox::onArrange(SArray<SWidget*>& children) {
    const float scale = usableScale();
    if (scale == 0.0f) {
        return; // the children keep their last scale and size
    }
    // The size is in the children's units: a 200×100 box at scale 2 gives each child 100×50, which
    // the scale draws back at 200×100.
    const SVec2 size = getGeometry().getSize() / SVec2(scale);
    for (SWidget* child : children) {
        child->setLayoutScale(scale);
        child->setSize(size);
    }
}

SVec2 SScaleBox::computeAbsolutePosition() {
    const float scale = usableScale();
    if (scale == 0.0f) {
        return getGeometry().getAbsolutePosition(); // the last usable position
    }
    // For example, a box at x 300 with scale 2 returns 150; a child placed there has its position
    // multiplied by 2 and is drawn at 300.
    return SWidget::computeAbsolutePosition() / SVec2(scale);
}

bool SScaleBox::cullingTest(SGraphics*) {
    // Its own rectangle is not where its children show (its position is divided by the scale).
    return true;
}

} // namespace Orv
