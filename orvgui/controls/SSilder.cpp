/*
 * Implements a horizontal slider that paints itself: a track line, a filled part proportional to
 * m_value, and a handle whose size and colours come from SSilder_Style. The value, 0 at the left
 * to 1 at the right, maps onto the handle's left edge over the width less the handle's width, both
 * in computeSliderHandlePosition and in ValueAt. A press captures the pointer and starts a drag,
 * and each move while dragging recomputes the value, fires the sliding delegate and repaints.
 * Moves without a drag only track whether the pointer is over the handle, which picks the handle
 * colours and decides whether a press keeps its grab point.
 */
#include "orvgui/controls/SSilder.h"

#include "orvapp/graphics/SBrush.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvapp/graphics/SPen.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/style/SSilder_Style.h"
#include "orvgui/widget/SPointerEvent.h"

#include <algorithm>
#include <cassert>

namespace Orv {

ORV_REFLECT_CLASS(SSilder, SControlWidget);
ORV_REFLECT_FIELDS(SSilder) {}

SSilder::ConstructArgs::ConstructArgs() {
    style = SStyleAdaper(new SSilder_Style());
}

SSilder::SSilder() = default;

SSilder::~SSilder() = default;

SSilder::ConstructArgs SSilder::MakeConstructArgs() {
    return ConstructArgs();
}

SSilder_Style* SSilder::getStyle() const {
    return dynamic_cast<SSilder_Style*>(getStyleRaw());
}

SSilder_Style* SSilder::getState(const U8String& name) {
    return dynamic_cast<SSilder_Style*>(getStateRaw(name));
}

SStyle* SSilder::newStyle(SStyle* source) {
    assert((source == nullptr || dynamic_cast<const SSilder_Style*>(source) != nullptr) &&
           "the source style is of the widget's style class");
    return makeOwnStyle<SSilder_Style>(source);
}

SAbstractConstructArgs* SSilder::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void SSilder::onConstruct(SAbstractConstructArgs* args) {
    SControlWidget::onConstruct(args);
    // Arguments of another class leave the value at its default and set no delegate. An empty
    // delegate in the arguments leaves the current one.
    if (auto* own = dynamic_cast<ConstructArgs*>(args)) {
        m_value = own->value;
        if (!own->sliding.isEmpty()) {
            setSlidingEvent(own->sliding);
        }
    }
}

void SSilder::setValue(float value) {
    // Neither clamped nor reported to the delegate; only a repaint is asked for, since the
    // slider's size does not depend on the value.
    m_value = value;
    invalidate(EInvalidFlag::Paint);
}

void SSilder::setSlidingEvent(const SlidingDelegate& delegate) {
    // The holder is allocated on first use, so m_sliding stays null until a delegate is set, and
    // onMouseMove passes that null to FireDelegate.
    if (m_sliding == nullptr) {
        m_sliding = std::make_unique<SlidingDelegate>();
    }
    *m_sliding = delegate;
}

SVec2 SSilder::computeSliderHandleSize() const {
    const SSilder_Style* style = getStyle();
    return style != nullptr ? style->getHandleSize() : SVec2(0.0f);
}

SVec2 SSilder::computeSliderHandlePosition() const {
    const SVec2 size = getGeometry().getSize();
    const SVec2 handle = computeSliderHandleSize();
    // Example: width 200, height 30, handle 20×20 and value 0.5 give x (200 − 20) × 0.5 = 90 and y
    // 15 − 10 = 5, centring the handle vertically.
    return SVec2((size.x - handle.x) * m_value, size.y / 2.0f - handle.y / 2.0f);
}

SVec2 SSilder::getDefaultDesiredSize() {
    // The slider measures as just its handle.
    return computeSliderHandleSize();
}

float SSilder::ValueAt(float x, float width, float handle) {
    // The test is written as !(track > 0.0f), so a NaN track also returns 0.
    const float track = width - handle;
    // A slider no wider than its handle has no track to map onto: the value stays at its start.
    if (!(track > 0.0f)) {
        return 0.0f;
    }
    // Example: x 90, width 200, handle 20 give 90 / 180 = 0.5; a negative x or an x beyond 180
    // clamps to 0 or 1.
    return std::clamp(x / track, 0.0f, 1.0f);
}

SEventReply SSilder::onMouseDown(const SPointerEvent& event) {
    // The offset from the pointer to the handle's left edge, used when the press lands on the
    // handle.
    m_drag_offset = computeSliderHandlePosition() - event.m_position;
    // m_handle_hover comes from the last move without a drag. A press on the handle keeps its grab
    // point, and a press elsewhere centres the handle on the pointer.
    m_grabbed = m_handle_hover;
    m_dragging = true;
    // Running the move at once makes the press itself set the value and fire the delegate.
    onMouseMove(event);
    SEventReply reply;
    reply.m_capture = this;
    reply.m_handled = true;
    return reply;
}

SEventReply SSilder::onMouseMove(const SPointerEvent& event) {
    const SVec2 handle = computeSliderHandleSize();
    if (m_dragging) {
        // Kept true during the drag, so the handle keeps its hover colours even when the pointer
        // leaves it.
        m_handle_hover = true;
        // Example with a 20-wide handle at x 90 on a 200-wide slider: a grab at 95 gives offset
        // −5, and a move to 125 puts the left edge at 120, value 120 / 180 ≈ 0.67. A press at 50
        // off the handle gives 40, value ≈ 0.22.
        const float x = m_grabbed ? m_drag_offset.x + event.m_position.x : event.m_position.x - handle.x / 2.0f;
        m_value = ValueAt(x, getGeometry().getSize().x, handle.x);
        FireDelegate(m_sliding.get(), m_value);
        invalidate(EInvalidFlag::Paint);
    } else {
        const float left = computeSliderHandlePosition().x;
        // Only x is tested, with open bounds, so the handle's exact edges do not count as over it.
        const bool over = event.m_position.x > left && event.m_position.x < left + handle.x;
        if (over != m_handle_hover) {
            m_handle_hover = over;
            invalidate(EInvalidFlag::Paint);
        }
    }
    return SEventReply();
}

SEventReply SSilder::onMouseUp(const SPointerEvent&) {
    // m_grabbed is not cleared here; the next press sets it again.
    m_dragging = false;
    SEventReply reply;
    reply.m_release_capture = true;
    return reply;
}

void SSilder::onMouseLeave() {
    // Repaints only when the handle was hovered.
    if (m_handle_hover) {
        m_handle_hover = false;
        invalidate(EInvalidFlag::Paint);
    }
}

void SSilder::onPaint(SGraphics* graphics) {
    const SSilder_Style* style = getStyle();
    if (style == nullptr) {
        return;
    }
    const SVec2 size = getGeometry().getSize();
    const SVec2 handle = style->getHandleSize();
    // The track starts half a handle in and spans width − handle, so the handle's centre runs from
    // its start to its end. The filled part covers track × m_value.
    const float track = size.x - handle.x;
    const float top = size.y / 2.0f - style->getLineHeight() / 2.0f;
    const SVec3 trackAt(handle.x / 2.0f, top, 0.0f);
    graphics->fillRoundRect(SBrush(SColorChart::DeRef(style->getLineColor())), trackAt,
                            SVec2(track, style->getLineHeight()), style->getLineRadius());
    graphics->fillRoundRect(SBrush(SColorChart::DeRef(style->getLineFillColor())), trackAt,
                            SVec2(track * m_value, style->getLineHeight()), style->getLineRadius());

    const SVec2 at = computeSliderHandlePosition();
    const SVec3 handleAt(at.x, at.y, 0.0f);
    const SColorF fill = SColorChart::DeRef(m_handle_hover ? style->getHandleHoverColor() : style->getHandleColor());
    const SColorF border =
        SColorChart::DeRef(m_handle_hover ? style->getHandleBorderHoverColor() : style->getHandleBorderColor());
    const SPen pen(border, 1.0f, EStrokeAlign::Center, ECapStyle::Flat);
    const SRectCornerF radius = style->getHandleBorderRadius();
    // A zero on any one corner draws the whole handle square; only four non-zero radii give a
    // rounded handle.
    if (radius.top_left == 0.0f || radius.top_right == 0.0f || radius.bottom_left == 0.0f ||
        radius.bottom_right == 0.0f) {
        graphics->fillRect(SBrush(fill), handleAt, handle);
        graphics->drawRect(pen, handleAt, handle, style->getHandleBorder());
    } else {
        graphics->fillRoundRect(SBrush(fill), handleAt, handle, radius);
        graphics->drawRoundRect(pen, handleAt, handle, radius, style->getHandleBorder());
    }
}

} // namespace Orv
