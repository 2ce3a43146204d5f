/*
 * Hit-testing, dragging and drawing of the channel-strip fader on top of the position and scale
 * kept by UIFader. The handle's top stands at (1 - position) * travel, travel being the height
 * less the handle, so position 1 is the top and 0 the bottom. A left press on the handle stores
 * the grab offset, each move maps the pointer back through dragTo, and painting reads the same
 * position through handleTop.
 */
#include "app/widgets/UIVolumeSilder.h"

#include "orvapp/graphics/SBrush.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvapp/graphics/SPen.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/widget/SPointerEvent.h"

#include <algorithm>

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIVolumeSilder, Orv::SControlWidget);
ORV_REFLECT_FIELDS(UIVolumeSilder) {}

UIVolumeSilder::UIVolumeSilder() : UIFader(FaderScale{}) {}

UIVolumeSilder::~UIVolumeSilder() = default;

UIVolumeSilder::ConstructArgs UIVolumeSilder::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIVolumeSilder::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UIVolumeSilder::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SControlWidget::onConstruct(args);
    auto* own = dynamic_cast<ConstructArgs*>(args);
    if (own == nullptr) {
        return;
    }
    m_show_mark = own->showMark;
    constructFader(*own);
}

float UIVolumeSilder::travel() const {
    // Negative when the widget is shorter than its handle; onMouseMove guards that case.
    return getGeometry().getSize().y - m_handle_height;
}

float UIVolumeSilder::getMarkY() const {
    float unity = 0.0f;
    if (!m_scale.linear) {
        unity = FaderScale::DecibelPosition(0.0f, m_scale.scale, m_scale.offset);
    } else if (m_scale.maximum != 0.0f) {
        unity = m_default_value / m_scale.maximum;
    }
    return travel() * (1.0f - unity) + m_handle_height * 0.5f;
}

// A press off the handle stays unhandled, so the groove never jumps; other buttons on it open the
// menu, and a left press captures the pointer.
Orv::SEventReply UIVolumeSilder::onMouseDown(const Orv::SPointerEvent& event) {
    const float top = handleTop();
    const Orv::SVec2 size = getGeometry().getSize();
    const bool overHandle = event.m_position.x >= 0.0f && event.m_position.x < size.x && event.m_position.y >= top &&
                            event.m_position.y < top + m_handle_height;
    if (!overHandle) {
        return Orv::SEventReply();
    }
    Orv::SEventReply reply;
    if (event.m_button != Orv::EMouseButton::Left) {
        popupMenu(event);
        reply.m_handled = true;
        return reply;
    }
    m_dragging = true;
    m_drag_offset = top - event.m_position.y;
    reply.m_capture = this;
    return reply;
}

Orv::SEventReply UIVolumeSilder::onMouseMove(const Orv::SPointerEvent& event) {
    // Example: travel 176, handle top 88, press at y 100 gives offset -12; moving to y 56 gives
    // (56 - 12) / 176 = 0.25, position 0.75, top 44, still 12 above the pointer.
    if (m_dragging) {
        const float range = travel();
        // A fader no taller than its handle has no travel: it stays at the bottom.
        dragTo(range > 0.0f ? 1.0f - std::clamp((event.m_position.y + m_drag_offset) / range, 0.0f, 1.0f) : 0.0f);
    } else {
        const float top = handleTop();
        m_hovered = event.m_position.x >= 0.0f && event.m_position.x < getGeometry().getSize().x &&
                    event.m_position.y >= top && event.m_position.y < top + m_handle_height;
    }
    // Repaints on every move, whether or not anything changed.
    invalidate(Orv::EInvalidFlag::Paint);
    return Orv::SEventReply();
}

void UIVolumeSilder::onMouseLeave() {
    m_hovered = false;
    invalidate(Orv::EInvalidFlag::Paint);
}

void UIVolumeSilder::onPaint(Orv::SGraphics* graphics) {
    const Orv::SVec2 size = getGeometry().getSize();
    const float w = size.x;
    const float h = size.y;
    const float handle = m_handle_height;
    const float top = handleTop();
    // The 0.5 offsets centre the 1-unit lines; the mark's two ticks stand 4 to 10 units either
    // side, leaving the groove clear.
    const float cx = w * 0.5f - 1.0f;
    const Orv::SColorF accent(0.0f, 0.8f, 1.0f, 1.0f);
    if (m_show_mark) {
        const float y = getMarkY();
        const Orv::SPen pen(accent, 1.0f);
        graphics->drawLine(pen, Orv::SVec3(cx - 10.0f, y, 0.0f), Orv::SVec3(cx - 4.0f, y, 0.0f));
        graphics->drawLine(pen, Orv::SVec3(cx + 10.0f, y, 0.0f), Orv::SVec3(cx + 4.0f, y, 0.0f));
    }
    // The faint groove ends a quarter handle in from each end; the accent line rises from its
    // bottom to the handle's centre.
    const float bottom = h - handle * 0.25f + 0.5f;
    graphics->drawLine(Orv::SPen(Orv::SColorF(0.0f, 0.8f, 1.0f, 0.3f), 1.0f),
                       Orv::SVec3(cx + 0.5f, handle * 0.25f + 0.5f, 0.0f), Orv::SVec3(cx + 0.5f, bottom, 0.0f));
    graphics->drawLine(Orv::SPen(accent, 1.0f), Orv::SVec3(cx + 0.5f, bottom, 0.0f),
                       Orv::SVec3(cx + 0.5f, top + handle * 0.5f + 0.5f, 0.0f));
    // The body sits one unit inside the outline and turns opaque white under hover.
    const Orv::SColorF body = m_hovered ? Orv::SColorF::White : Orv::SColorF(0.95f, 0.95f, 0.95f, 0.5f);
    graphics->fillRoundRect(Orv::SBrush(body), Orv::SVec3(1.0f, top + 1.0f, 0.0f), Orv::SVec2(w - 2.0f, handle - 2.0f),
                            Orv::SRectCornerF(2.0f));
    graphics->drawRoundRect(Orv::SPen(Orv::SColorF(0.2f, 0.2f, 0.2f, 1.0f), 1.0f), Orv::SVec3(0.0f, top, 0.0f),
                            Orv::SVec2(w, handle), Orv::SRectCornerF(3.0f), Orv::SRectF(1.0f));
    const float grip = top + handle * 0.5f - 0.5f;
    graphics->drawLine(Orv::SPen(Orv::SColorF::Black, 1.0f), Orv::SVec3(3.0f, grip, 0.0f),
                       Orv::SVec3(w - 4.0f, grip, 0.0f));
}

} // namespace Qvk
