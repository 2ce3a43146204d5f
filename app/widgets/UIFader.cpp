/*
 * Holds the behaviour that faders share: the handle position, the value read through the scale,
 * the reset menu and the end of a drag. Subclasses call constructFader from onConstruct, dragTo on
 * each drag step and popupMenu for other buttons. setValue moves the handle silently, while reset
 * and dragTo each fire the value delegate once.
 */
#include "app/widgets/UIFader.h"

#include "app/widgets/ResetMenu.h"
#include "orvgui/style/EInvalidFlag.h"
#include "orvgui/widget/SEventReply.h"

namespace Qvk {

UIFader::UIFader(const FaderScale& scale) : m_scale(scale), m_menu(MakeResetMenu([this] { reset(); })) {}

UIFader::~UIFader() = default;

void UIFader::constructFader(const ConstructArgs& args) {
    m_value_changed = args.valueChanged;
    m_scale = FaderScale::From(args);
    m_default_value = args.defaultValue;
    // Set last, because the position is computed with the scale that was just assigned.
    setValue(args.value);
}

void UIFader::setValue(float value) {
    m_position = m_scale.positionOf(value);
    invalidate(Orv::EInvalidFlag::Paint);
}

void UIFader::reset() {
    setValue(m_default_value);
    Orv::FireDelegate(m_value_changed, getValue());
}

void UIFader::dragTo(float position) {
    m_position = position;
    Orv::FireDelegate(m_value_changed, getValue());
}

void UIFader::popupMenu(const Orv::SPointerEvent& event) {
    PopupResetMenu(m_menu, this, event);
}

Orv::SEventReply UIFader::onMouseUp(const Orv::SPointerEvent&) {
    m_dragging = false;
    Orv::SEventReply reply;
    reply.m_release_capture = true;
    return reply;
}

} // namespace Qvk
