/*
 * Lays out and measures a plain box container in which every child fills or is aligned within the
 * whole box. onMeasure takes, on each axis, the largest child desired size plus the box's padding
 * and, unless m_ignore_child_margin is set, the child's margins. onArrange gives each visible
 * child a position and size per axis through PlaceInBox, using the child's alignment and the box's
 * clamp settings. onConstruct copies the margin flag from the box's own arguments.
 */
#include "orvgui/widget/SBox.h"

#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/SBox_Style.h"

#include <algorithm>
#include <cassert>

namespace Orv {

ORV_REFLECT_CLASS(SBox, SWidget);
ORV_REFLECT_FIELDS(SBox) {}

SBox::ConstructArgs::ConstructArgs() {
    style = SStyleAdaper(new SBox_Style());
}

SBox::SBox() = default;

SBox::ConstructArgs SBox::MakeConstructArgs() {
    return ConstructArgs();
}

SBox::~SBox() = default;

SBox_Style* SBox::getStyle() const {
    return dynamic_cast<SBox_Style*>(getStyleRaw());
}

SBox_Style* SBox::getState(const U8String& name) {
    return dynamic_cast<SBox_Style*>(getStateRaw(name));
}

SStyle* SBox::newStyle(SStyle* source) {
    assert((source == nullptr || dynamic_cast<const SBox_Style*>(source) != nullptr) &&
           "the source style is of the widget's style class");
    return makeOwnStyle<SBox_Style>(source);
}

SAbstractConstructArgs* SBox::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void SBox::onConstruct(SAbstractConstructArgs* args) {
    SWidget::onConstruct(args);
    // The flag is copied only from SBox arguments; any other kind of arguments leaves it at its
    // default.
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        m_ignore_child_margin = own->m_ignore_child_margin;
    }
}

// A plain box paints nothing of its own; subclasses such as SBorder do the drawing.
void SBox::onPaint(SGraphics*) {}

SRectF SBox::onComputePadding() {
    const SWidget_Style* style = SWidget::getStyle();
    return style != nullptr ? style->getPadding() : SRectF(0.0f);
}

SVec2 SBox::onMeasure(SArray<SWidget*>& children) {
    const SRectF padding = onComputePadding();
    // With no children the result stays (-65535, -65535); any child raises it to that child's
    // size.
    SVec2 result(-65535.0f, -65535.0f);
    for (SWidget* child : children) {
        // Padding is added per child before the maximum, so it counts once in the result.
        SVec2 size = child->getDesiredSize() + SVec2(padding.left + padding.right, padding.top + padding.bottom);
        if (!m_ignore_child_margin) {
            if (const SWidget_Style* style = child->SWidget::getStyle()) {
                const SRectF margin = style->getMargin();
                size = size + SVec2(margin.left + margin.right, margin.top + margin.bottom);
            }
        }
        result.x = std::max(result.x, size.x);
        result.y = std::max(result.y, size.y);
    }
    return result;
}

namespace {

// One axis of a box child: where it starts and how long it is, from the lengths along that axis.
// lead/trail: the box's padding and the child's margin on the leading (left, top) and trailing side.
struct Span1D {
    float position;
    float length;
};

enum class Place { Fill, Lead, Center, Trail };

// For example, with own = 100, desired = 30, padding 5 and 5, and margins 10 and 0: Fill gives
// position 15 and length 100 - (15 + 5 + 0) = 80; Lead gives 15; Center gives 35; Trail gives 100
// - (30 + 5) = 65.
Span1D PlaceInBox(Place place, float own, float desired, float padLead, float padTrail, float marginLead,
                  float marginTrail, EClamp clamp) {
    Span1D span{0.0f, desired};
    switch (place) {
    case Place::Fill:
        span.position = marginLead + padLead;
        span.length = own - (span.position + padTrail + marginTrail);
        break;
    case Place::Lead:
        span.position = marginLead + padLead;
        break;
    case Place::Center:
        // Centred on the whole box: margins and padding do not shift it.
        span.position = own * 0.5f - desired * 0.5f;
        break;
    case Place::Trail:
        span.position = own - (desired + padTrail + marginTrail);
        break;
    }
    // Clamping stops a child from starting before its leading margin and padding. With desired =
    // 120, Center would start at -10, and clamping moves it to 15. PositionAndSize also cuts the
    // length to 100 - 20 = 80, the room between the margins and padding.
    if (clamp != EClamp::NoClamp) {
        span.position = std::max(span.position, marginLead + padLead);
        if (clamp == EClamp::PositionAndSize) {
            span.length = std::min(span.length, own - (marginLead + marginTrail + padLead + padTrail));
        }
    }
    return span;
}

// Fill, and any value not listed, fills the axis.
Place FromHAlign(EHAlign align) {
    switch (align) {
    case EHAlign::Left:
        return Place::Lead;
    case EHAlign::Center:
        return Place::Center;
    case EHAlign::Right:
        return Place::Trail;
    case EHAlign::Fill:
        break;
    }
    return Place::Fill;
}

Place FromVAlign(EVAlign align) {
    switch (align) {
    case EVAlign::Top:
        return Place::Lead;
    case EVAlign::Center:
        return Place::Center;
    case EVAlign::Bottom:
        return Place::Trail;
    case EVAlign::Fill:
        break;
    }
    return Place::Fill;
}

} // namespace

void SBox::onArrange(SArray<SWidget*>& children) {
    const SWidget_Style* own = SWidget::getStyle();
    // A box without a style leaves its children where they already are.
    if (own == nullptr) {
        return;
    }
    const SRectF padding = onComputePadding();
    const SVec2 size = getGeometry().getSize();
    for (SWidget* child : children) {
        const SWidget_Style* style = child->SWidget::getStyle();
        // Collapsed children keep their old position and size; hidden ones are still placed.
        if (style == nullptr || style->getVisibility() == EVisibility::Collapsed) {
            continue;
        }
        const SRectF margin = style->getMargin();
        const SVec2 desired = child->getDesiredSize();
        const Span1D x = PlaceInBox(FromHAlign(style->getHAlign()), size.x, desired.x, padding.left, padding.right,
                                    margin.left, margin.right, own->getHClamp());
        const Span1D y = PlaceInBox(FromVAlign(style->getVAlign()), size.y, desired.y, padding.top, padding.bottom,
                                    margin.top, margin.bottom, own->getVClamp());
        child->setPosition(SVec2(x.position, y.position));
        child->setSize(SVec2(x.length, y.length));
    }
}

} // namespace Orv
