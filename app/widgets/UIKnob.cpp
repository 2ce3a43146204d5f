/*
 * A rotary knob that stores its value as a position of 0 to 1 within minimum..maximum. The value
 * is shown by rotating a child primitive through 300 degrees. A left drag changes the value and
 * reports it on every step. Any other button opens the reset menu, whose action returns the knob
 * to its default value and reports it once.
 */
#include "app/widgets/UIKnob.h"

#include "app/widgets/ResetMenu.h"
#include "app/widgets/UIKnobPrimitive.h"
#include "orvcore/math/SRotator.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/SBox_Style.h"
#include "orvgui/widget/SPointerEvent.h"

#include <algorithm>

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIKnob, Orv::SControlWidget);
ORV_REFLECT_FIELDS(UIKnob) {}

namespace {

// Where `value` stands in minimum..maximum, not clamped; 0 for an empty range.
float Normalize(float value, float minimum, float maximum) {
    // An empty range gives 0 instead of dividing by zero.
    return maximum != minimum ? (value - minimum) / (maximum - minimum) : 0.0f;
}

} // namespace

UIKnob::UIKnob() : m_menu(MakeResetMenu(Orv::SDelegate<void()>(this, &UIKnob::reset))) {}

UIKnob::~UIKnob() = default;

UIKnob::ConstructArgs UIKnob::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIKnob::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UIKnob::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SControlWidget::onConstruct(args);
    if (auto* own = dynamic_cast<ConstructArgs*>(args)) {
        m_value_changed = own->valueChanged;
        m_default_value = own->defaultValue;
        m_maximum = own->maximum;
        m_minimum = own->minimum;
        // Shown as given, even outside the range, until the first drag step clamps it.
        m_value = Normalize(own->value, m_minimum, m_maximum);
    }
    UIKnobPrimitive::ConstructArgs primitiveArgs = UIKnobPrimitive::MakeConstructArgs();
    // The primitive is created and added as a child here; its rotation is applied at once, so the
    // starting value shows before any input.
    m_primitive = new UIKnobPrimitive();
    m_primitive->construct(&primitiveArgs);
    addWidget(m_primitive);
    updateRotation();
}

void UIKnob::setNormalizedValue(float position) {
    // An equal position changes nothing and causes no repaint.
    if (position == m_value) {
        return;
    }
    m_value = position;
    updateRotation();
    invalidate(Orv::EInvalidFlag::Paint);
}

void UIKnob::updateRotation() {
    if (m_primitive == nullptr) {
        return;
    }
    if (Orv::SBox_Style* style = m_primitive->getStyle()) {
        // Position 0 gives −150 degrees, 0.5 gives 0, and 1 gives +150.
        style->setRenderTransform_Rotation(Orv::SRotator(0.0f, 0.0f, m_value * 300.0f - 150.0f));
    }
}

void UIKnob::reportValue() {
    Orv::FireDelegate(m_value_changed, getValue());
}

void UIKnob::reset() {
    // The default is normalized with the current range and is not clamped.
    m_value = Normalize(m_default_value, m_minimum, m_maximum);
    updateRotation();
    invalidate(Orv::EInvalidFlag::Paint);
    reportValue();
}

Orv::SEventReply UIKnob::onMouseDown(const Orv::SPointerEvent& event) {
    // Both branches take the capture, but only the left button starts a drag.
    if (event.m_button != Orv::EMouseButton::Left) {
        PopupResetMenu(m_menu, this, event);
    } else {
        m_dragging = true;
        m_last_position = event.m_position;
    }
    Orv::SEventReply reply;
    reply.m_capture = this;
    return reply;
}

Orv::SEventReply UIKnob::onMouseMove(const Orv::SPointerEvent& event) {
    if (m_dragging) {
        const Orv::SVec2 delta = event.m_position - m_last_position;
        // Moving right or up raises the value, and left or down lowers it. For example, 10 units
        // up with no sideways move adds 10 / DragRange, clamped to 0..1.
        m_value = std::clamp(m_value - (delta.y - delta.x) / DragRange, 0.0f, 1.0f);
        updateRotation();
        reportValue();
        // Each step measures from the previous event, so the change builds up step by step.
        m_last_position = event.m_position;
        invalidate(Orv::EInvalidFlag::Paint);
    }
    return Orv::SEventReply();
}

Orv::SEventReply UIKnob::onMouseUp(const Orv::SPointerEvent&) {
    m_dragging = false;
    Orv::SEventReply reply;
    reply.m_release_capture = true;
    return reply;
}

Orv::SEventReply UIKnob::onMouseWheel(const Orv::SPointerEvent&) {
    // The wheel leaves the value alone.
    return Orv::SEventReply();
}

void UIKnob::onMouseEnter() {
    // Only a repaint is requested; the value is not touched.
    m_hovered = true;
    invalidate(Orv::EInvalidFlag::Paint);
}

void UIKnob::onMouseLeave() {
    m_hovered = false;
    invalidate(Orv::EInvalidFlag::Paint);
}

} // namespace Qvk
