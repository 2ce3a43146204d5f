#pragma once

#include "orvgui/widget/SControlWidget.h"

namespace Qvk {

class UIMidiView;

// The piano roll's horizontal scroll bar: one thumb, as long as the visible share of the song (at least
// sixteen quarter notes, at least 10 pixels) and placed by the view's scroll offset. Dragging the thumb
// scrolls the view; a press beside it centres the thumb under the pointer. While it drags, the view's
// auto-follow and scroll animation wait. GUI thread.
class UIMidiViewScrollBar : public Orv::SControlWidget {
    ORV_REFLECT_BODY(UIMidiViewScrollBar);

public:
    class ConstructArgs;

    UIMidiViewScrollBar();
    ~UIMidiViewScrollBar() override;
    static ConstructArgs MakeConstructArgs();

    // Content width in view pixels: max(end tick, 16 quarters) × zoom x + the view's centre offset x.
    float getContentWidth() const;
    // The thumb's start and length in the bar's pixels.
    void getThumb(float& start, float& length) const;
    // The thumb for content width T, view width w, view offset x0 (≤ 0 scrolled right) and bar width W.
    // Nothing hidden (T ≤ w): the whole bar.
    static void ComputeThumb(float contentWidth, float viewWidth, float viewOffsetX, float barWidth, float& start,
                             float& length);

    bool isDragging() const { return m_dragging; }

    Orv::SAbstractConstructArgs* newConstructArgs() override;

    UIMidiView* midiView = nullptr; // set by the MIDI panel after construction

protected:
    void onPaint(Orv::SGraphics* graphics) override;
    // Follows the piano roll's scrolling and width, once per frame.
    void onTick(float seconds) override;
    Orv::SEventReply onMouseMove(const Orv::SPointerEvent& event) override;
    Orv::SEventReply onMouseDown(const Orv::SPointerEvent& event) override;
    Orv::SEventReply onMouseUp(const Orv::SPointerEvent& event) override;

private:
    void dragTo(float pointerX);

    bool m_hover_thumb = false;
    bool m_dragging = false;
    // The thumb as last asked to be painted (layout units).
    float m_shown_start = -1.0f;
    float m_shown_length = -1.0f;
    float m_grab_offset = 0.0f; // pointer x minus thumb start at the press
};

class UIMidiViewScrollBar::ConstructArgs : public Orv::SControlWidget::ConstructArgs {
public:
    // Not focusable.
    void construct() override;
};

} // namespace Qvk
