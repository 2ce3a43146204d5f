/*
 * Turns left-button input into pick calls. A left press sets the drag flag and captures the
 * pointer, so later moves reach this control even outside its bounds. Each move during the drag
 * picks again. The left release clears the flag and frees the capture.
 */
#include "app/widgets/UIPointerPickControl.h"

#include "orvgui/widget/SPointerEvent.h"

namespace Qvk {

Orv::SEventReply UIPointerPickControl::onMouseDown(const Orv::SPointerEvent& event) {
    if (event.m_button != Orv::EMouseButton::Left) {
        return Orv::SControlWidget::onMouseDown(event);
    }
    m_dragging = true;
    Orv::SEventReply reply;
    reply.m_capture = this;
    reply.m_handled = true;
    // Picks on the press itself, so a click without any movement still takes a value.
    pick(event);
    return reply;
}

Orv::SEventReply UIPointerPickControl::onMouseMove(const Orv::SPointerEvent& event) {
    if (!m_dragging) {
        return Orv::SControlWidget::onMouseMove(event);
    }
    pick(event);
    Orv::SEventReply reply;
    reply.m_handled = true;
    return reply;
}

Orv::SEventReply UIPointerPickControl::onMouseUp(const Orv::SPointerEvent& event) {
    if (event.m_button != Orv::EMouseButton::Left) {
        return Orv::SControlWidget::onMouseUp(event);
    }
    m_dragging = false;
    Orv::SEventReply reply;
    reply.m_handled = true;
    reply.m_release_capture = true;
    return reply;
}

} // namespace Qvk
