/*
 * Lays children out in a row or a column. onMeasure sums the children's desired lengths and
 * margins along the axis, takes the largest extent across it, and adds the box's padding.
 * onArrange gives fixed children their desired length and splits what remains among fill children
 * by ratio. It places each child right after the previous one's actual geometry, and sets position
 * and size across the axis from the child's alignment, optionally clamped by the box's style. Both
 * passes skip collapsed or styleless children, and Axes lets one body of code serve both
 * directions.
 */
#include "orvgui/controls/SStackBox.h"

#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/SStackBox_Style.h"

#include <algorithm>
#include <cassert>

namespace Orv {

// There are no reflected fields; the direction comes only from the constructor or from
// ConstructArgs.
ORV_REFLECT_CLASS(SStackBox, SWidget);
ORV_REFLECT_FIELDS(SStackBox) {}

SStackBox::ConstructArgs::ConstructArgs() {
    style = SStyleAdaper(new SStackBox_Style());
}

SStackBox::SStackBox() = default;

// A direction given here is replaced in onConstruct when the arguments are this class's own.
SStackBox::SStackBox(ELayoutDir direction) : m_direction(direction) {}

SStackBox::ConstructArgs SStackBox::MakeConstructArgs() {
    return ConstructArgs();
}

SStackBox::~SStackBox() = default;

SStackBox_Style* SStackBox::getStyle() const {
    return dynamic_cast<SStackBox_Style*>(getStyleRaw());
}

SStackBox_Style* SStackBox::getState(const U8String& name) {
    return dynamic_cast<SStackBox_Style*>(getStateRaw(name));
}

SStyle* SStackBox::newStyle(SStyle* source) {
    assert((source == nullptr || dynamic_cast<const SStackBox_Style*>(source) != nullptr) &&
           "the source style is of the widget's style class");
    return makeOwnStyle<SStackBox_Style>(source);
}

SAbstractConstructArgs* SStackBox::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void SStackBox::onConstruct(SAbstractConstructArgs* args) {
    SWidget::onConstruct(args);
    // Arguments of any other class leave the direction unchanged.
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        m_direction = own->m_direction;
    }
}

namespace {

// A rectangle's sides or a vector's components seen along and across the stacking axis.
struct Axes {
    // True for a row, where "along" means x, left and right.
    bool horizontal;

    float along(const SVec2& v) const { return horizontal ? v.x : v.y; }
    float across(const SVec2& v) const { return horizontal ? v.y : v.x; }
    float leadAlong(const SRectF& r) const { return horizontal ? r.left : r.top; }
    float trailAlong(const SRectF& r) const { return horizontal ? r.right : r.bottom; }
    float leadAcross(const SRectF& r) const { return horizontal ? r.top : r.left; }
    float trailAcross(const SRectF& r) const { return horizontal ? r.bottom : r.right; }
    // make swaps the pair back into x and y, so make(along(v), across(v)) equals v.
    SVec2 make(float along, float across) const { return horizontal ? SVec2(along, across) : SVec2(across, along); }
};

// A child with no style counts as collapsed, so it gets neither space nor geometry.
bool IsCollapsed(const SWidget_Style* style) {
    return style == nullptr || style->getVisibility() == EVisibility::Collapsed;
}

enum class Cross { Fill, Lead, Center, Trail };

// The child's alignment across the axis: its vertical one in a row, its horizontal one in a column.
Cross CrossAlign(const SWidget_Style* style, bool horizontal) {
    if (horizontal) {
        // In a row, VAlign Center maps to Cross::Center; in a column, HAlign is read instead.
        switch (style->getVAlign()) {
        case EVAlign::Top:
            return Cross::Lead;
        case EVAlign::Center:
            return Cross::Center;
        case EVAlign::Bottom:
            return Cross::Trail;
        case EVAlign::Fill:
            break;
        }
        return Cross::Fill;
    }
    switch (style->getHAlign()) {
    case EHAlign::Left:
        return Cross::Lead;
    case EHAlign::Center:
        return Cross::Center;
    case EHAlign::Right:
        return Cross::Trail;
    case EHAlign::Fill:
        break;
    }
    return Cross::Fill;
}

} // namespace

SVec2 SStackBox::onMeasure(SArray<SWidget*>& children) {
    // Only an empty list gives zero. A list whose children are all collapsed still measures as the
    // padding alone.
    if (children.empty()) {
        return SVec2(0.0f, 0.0f);
    }
    const Axes axes{m_direction == ELayoutDir::Horizontal};
    float sumAlong = 0.0f;
    float largestAcross = 0.0f;
    for (SWidget* child : children) {
        const SWidget_Style* style = child->getStyle();
        if (IsCollapsed(style)) {
            continue;
        }
        const SRectF margin = style->getMargin();
        const SVec2 desired = child->getDesiredSize();
        // In a row, a child desired at (40, 20) with margins left 2, right 3, top 1 and bottom 1
        // adds 45 along and offers 22 across.
        sumAlong += axes.along(desired) + axes.leadAlong(margin) + axes.trailAlong(margin);
        largestAcross =
            std::max(largestAcross, axes.across(desired) + axes.leadAcross(margin) + axes.trailAcross(margin));
    }
    const SWidget_Style* own = SWidget::getStyle();
    // With no style of its own, the box adds no padding.
    const SRectF padding = own != nullptr ? own->getPadding() : SRectF(0.0f);
    return axes.make(axes.leadAlong(padding) + axes.trailAlong(padding) + sumAlong,
                     largestAcross + axes.leadAcross(padding) + axes.trailAcross(padding));
}

void SStackBox::onArrange(SArray<SWidget*>& children) {
    const SWidget_Style* own = SWidget::getStyle();
    // Without a style of its own, the box sets no child geometry, and the children keep what they
    // had.
    if (own == nullptr) {
        return;
    }
    const Axes axes{m_direction == ELayoutDir::Horizontal};
    const SRectF padding = own->getPadding();
    const SVec2 size = getGeometry().getSize();

    float margins = 0.0f;
    float ratios = 0.0f;
    float fixed = 0.0f;
    for (SWidget* child : children) {
        const SWidget_Style* style = child->getStyle();
        if (IsCollapsed(style)) {
            continue;
        }
        margins += axes.leadAlong(style->getMargin()) + axes.trailAlong(style->getMargin());
        // A fill child adds its ratio instead of its desired length, but its margins along the
        // axis still count as used.
        if (style->getFill()) {
            ratios += style->getFillRatio();
        } else {
            fixed += axes.along(child->getDesiredSize());
        }
    }
    const float used = axes.leadAlong(padding) + axes.trailAlong(padding) + margins;
    // k turns the ratios into shares summing to 1, and it is 0 when no child fills.
    const float k = ratios != 0.0f ? 1.0f / ratios : 0.0f;
    // free goes negative when fixed lengths and margins exceed the box, and fill lengths are then
    // raised to 0 further down.
    const float free = axes.along(size) - used - fixed;

    const float spanAcross = axes.across(size);
    const float padLead = axes.leadAcross(padding);
    const float padTrail = axes.trailAcross(padding);
    const EClamp clamp = axes.horizontal ? own->getVClamp() : own->getHClamp();

    const SWidget* previous = nullptr;
    float previousTrailMargin = 0.0f;
    for (SWidget* child : children) {
        const SWidget_Style* style = child->getStyle();
        if (IsCollapsed(style)) {
            continue;
        }
        const SRectF margin = style->getMargin();
        const SVec2 desired = child->getDesiredSize();

        // For a row 300 wide with padding 10 on each side, two fixed children of 50 and fill
        // ratios 1 and 3, free is 300 - 20 - 100 = 180 and k is 0.25. The fill children get 45 and
        // 135.
        float lengthAlong = style->getFill() ? free * style->getFillRatio() * k : axes.along(desired);
        // The next child follows the previous one where that one was actually put, as it was sized.
        const float positionAlong = previous == nullptr ? axes.leadAlong(padding) + axes.leadAlong(margin)
                                                        : axes.along(previous->getGeometry().getLocalPosition()) +
                                                              axes.along(previous->getGeometry().getSize()) +
                                                              previousTrailMargin + axes.leadAlong(margin);

        const float mLead = axes.leadAcross(margin);
        const float mTrail = axes.trailAcross(margin);
        const float d = axes.across(desired);
        float positionAcross = padLead + mLead;
        float lengthAcross = d;
        switch (CrossAlign(style, axes.horizontal)) {
        case Cross::Fill:
            // Across a span of 100 with padding 5 and 5 and margins 2 and 3, a filling child is 85
            // long.
            lengthAcross = spanAcross - (padLead + padTrail + mLead + mTrail);
            break;
        case Cross::Lead:
            break;
        case Cross::Center:
            // The full differences of margins and paddings move a centred child.
            positionAcross = spanAcross * 0.5f - d * 0.5f + (mLead - mTrail) + (padLead - padTrail);
            break;
        case Cross::Trail:
            // With span 100, a child 20 across and no margin or padding, the child starts at 80.
            positionAcross = spanAcross - d - mTrail - padTrail;
            break;
        }
        lengthAlong = std::max(lengthAlong, 0.0f);
        lengthAcross = std::max(lengthAcross, 0.0f);
        // The clamp comes from the box's own style, VClamp in a row and HClamp in a column. Any
        // clamp stops a child from starting before its leading padding and margin, and
        // PositionAndSize also caps its length at the inner span. With span 100, a centred child
        // 140 across would start at -20; it is raised to 0 and, under PositionAndSize, cut to 100.
        if (clamp != EClamp::NoClamp) {
            positionAcross = std::max(positionAcross, padLead + mLead);
            if (clamp == EClamp::PositionAndSize) {
                lengthAcross = std::min(lengthAcross, spanAcross - (mLead + mTrail + padLead + padTrail));
            }
        }
        child->setSize(axes.make(lengthAlong, lengthAcross));
        child->setPosition(axes.make(positionAlong, positionAcross));
        // The next child's position is read from this geometry and from the trailing margin kept
        // here.
        previous = child;
        previousTrailMargin = axes.trailAlong(margin);
    }
}

} // namespace Orv
