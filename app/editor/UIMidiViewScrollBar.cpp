/*
 * Draws the piano roll's horizontal scroll bar and turns presses and drags on it into the view's
 * horizontal offset. getContentWidth measures the song in view pixels from the project's last tick
 * and PPQ. ComputeThumb maps that width, the view width and the offset to a thumb, and getThumb
 * feeds it those values from midiView; without midiView the thumb fills the bar and presses scroll
 * nothing. A press sets m_dragging and the view's scrollBarDragging and captures the pointer;
 * moves then call dragTo until the release clears both flags. Each tick repaints only if the thumb
 * moved.
 */
#include "app/editor/UIMidiViewScrollBar.h"

#include "app/pianoroll/UIMidiView.h"
#include "app/services/AppHost.h"
#include "orvapp/graphics/SBrush.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/EInvalidFlag.h"
#include "orvgui/widget/SEventReply.h"
#include "orvgui/widget/SPointerEvent.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/project/Project.h"

#include <algorithm>

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIMidiViewScrollBar, Orv::SControlWidget);
ORV_REFLECT_FIELDS(UIMidiViewScrollBar) {}

namespace {

// The thumb is never shorter than this, however long the song is.
constexpr float MinimumThumb = 10.0f;

} // namespace

void UIMidiViewScrollBar::ConstructArgs::construct() {
    Orv::SControlWidget::ConstructArgs::construct();
    // Presses on the bar do not take keyboard focus; the release hands focus to the view instead.
    focusable = false;
}

UIMidiViewScrollBar::UIMidiViewScrollBar() = default;

UIMidiViewScrollBar::~UIMidiViewScrollBar() = default;

UIMidiViewScrollBar::ConstructArgs UIMidiViewScrollBar::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIMidiViewScrollBar::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

// With no project, the end tick is 0 and PPQ is 96. The 16-quarter floor keeps an empty song
// scrollable: PPQ 96 with end tick 0 gives 1536 ticks × zoom.x. Without a view the width is 0.
float UIMidiViewScrollBar::getContentWidth() const {
    if (midiView == nullptr) {
        return 0.0f;
    }
    const Project* project = AppHost::Get().getProject();
    const double endTick = project != nullptr ? project->getMaxTick() : 0.0;
    const double ppq = project != nullptr ? project->getPPQ() : 96.0;
    return static_cast<float>(std::max(endTick, 16.0 * ppq) * midiView->zoom.x + midiView->centerOffset.x);
}

// Example: content 2000, view 500 (hidden 1500), bar 200. Length = (1 − 1500/2000) × 200 = 50.
// Offset −750 gives start = 750/1500 × 150 = 75. A thumb running past the bar's end is first
// shortened. It is then raised to MinimumThumb and pushed back inside the bar. The negated test
// also catches NaN widths.
void UIMidiViewScrollBar::ComputeThumb(float contentWidth, float viewWidth, float viewOffsetX, float barWidth,
                                       float& start, float& length) {
    const float hidden = contentWidth - viewWidth;
    if (!(hidden > 0.0f) || !(contentWidth > 0.0f)) {
        // Nothing to scroll: the whole bar is the thumb.
        start = 0.0f;
        length = barWidth;
        return;
    }
    length = (1.0f - hidden / contentWidth) * barWidth;
    start = -viewOffsetX / hidden * (barWidth - length);
    if (start + length > barWidth) {
        length = barWidth - start;
    }
    if (length < MinimumThumb) {
        length = MinimumThumb;
    }
    if (start + length > barWidth) {
        start = barWidth - length;
    }
}

void UIMidiViewScrollBar::getThumb(float& start, float& length) const {
    const float barWidth = getGeometry().getSize().x;
    if (midiView == nullptr) {
        start = 0.0f;
        length = barWidth;
        return;
    }
    ComputeThumb(getContentWidth(), midiView->getViewSize().x, midiView->offset.x, barWidth, start, length);
}

// The pointer minus the grab offset, taken as a fraction of the bar, becomes that fraction of the
// content width as a negative offset. Example: bar 200, content 2000, pointer 100, grab 25 gives f
// = 0.375 and offset −750, which ComputeThumb places at start 75.
void UIMidiViewScrollBar::dragTo(float pointerX) {
    const float barWidth = getGeometry().getSize().x;
    if (midiView == nullptr || barWidth <= 0.0f) {
        return;
    }
    const float f = (pointerX - m_grab_offset) / barWidth;
    midiView->setOffset(Orv::SVec2(-getContentWidth() * f, midiView->offset.y));
}

Orv::SEventReply UIMidiViewScrollBar::onMouseDown(const Orv::SPointerEvent& event) {
    Orv::SControlWidget::onMouseDown(event);
    m_dragging = true;
    float start = 0.0f;
    float length = 0.0f;
    getThumb(start, length);
    // m_hover_thumb comes from the last move. On the thumb, the pointer keeps its distance from
    // the thumb's start. Beside the thumb, half the length is used, so the thumb centres under the
    // pointer.
    m_grab_offset = m_hover_thumb ? event.m_position.x - start : length * 0.5f;
    if (midiView != nullptr) {
        midiView->scrollBarDragging = true;
    }
    dragTo(event.m_position.x);
    invalidate(Orv::EInvalidFlag::Paint, false);
    Orv::SEventReply reply;
    reply.m_handled = true;
    // Capture keeps moves outside the bar driving the drag until the release.
    reply.m_capture = this;
    return reply;
}

Orv::SEventReply UIMidiViewScrollBar::onMouseMove(const Orv::SPointerEvent& event) {
    Orv::SControlWidget::onMouseMove(event);
    if (m_dragging) {
        dragTo(event.m_position.x);
        invalidate(Orv::EInvalidFlag::Paint, false);
    } else {
        float start = 0.0f;
        float length = 0.0f;
        getThumb(start, length);
        m_hover_thumb = start < event.m_position.x && event.m_position.x < start + length;
    }
    return Orv::SEventReply();
}

Orv::SEventReply UIMidiViewScrollBar::onMouseUp(const Orv::SPointerEvent& event) {
    Orv::SControlWidget::onMouseUp(event);
    m_dragging = false;
    if (midiView != nullptr) {
        midiView->scrollBarDragging = false;
        midiView->focus(false);
    }
    invalidate(Orv::EInvalidFlag::Paint, false);
    Orv::SEventReply reply;
    reply.m_handled = true;
    reply.m_release_capture = true;
    return reply;
}

// m_shown_start and m_shown_length start at −1, so the first tick always paints.
void UIMidiViewScrollBar::onTick(float seconds) {
    Orv::SControlWidget::onTick(seconds);
    // The piano roll scrolls on its own (following the play cursor, the wheel): the thumb asks for a paint of the
    // bar when it moved.
    float start = 0.0f;
    float length = 0.0f;
    getThumb(start, length);
    if (start != m_shown_start || length != m_shown_length) {
        m_shown_start = start;
        m_shown_length = length;
        invalidate(Orv::EInvalidFlag::Paint, false);
    }
}

void UIMidiViewScrollBar::onPaint(Orv::SGraphics* graphics) {
    Orv::SControlWidget::onPaint(graphics);
    if (graphics == nullptr) {
        return;
    }
    float start = 0.0f;
    float length = 0.0f;
    getThumb(start, length);
    const float height = getGeometry().getSize().y;
    // Lighter while dragging; the corners are rounded to 4.
    graphics->fillRoundRect(Orv::SBrush(Orv::SColorF(m_dragging ? "#75787a" : "#5a5d60")),
                            Orv::SVec3(start, 0.0f, 0.0f), Orv::SVec2(length, height), Orv::SRectCornerF(4.0f));
}

} // namespace Qvk
