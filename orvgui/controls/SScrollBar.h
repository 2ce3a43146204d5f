#pragma once

#include "orvcore/math/SVec2.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/widget/SBorder.h"
#include "orvgui/widget/SDelegate.h"

namespace Orv {

class SScrollBar_Style;

// The scroll bar: a track with a thumb (a button box child) that reports a value from 0 (start) to 1 (end)
// while the thumb is dragged. A press anywhere on the track centres the thumb on the pointer and drags on
// from there. The thumb's length is a fraction of the bar's, never shorter than the thumb is thick.
// GUI thread only.
class SScrollBar : public SBorder {
    ORV_REFLECT_BODY(SScrollBar);

public:
    class ConstructArgs;
    using ScrollDelegate = SDelegate<void(float)>;

    SScrollBar();
    // Widgets are never copied, so no two bars share a scroll delegate.
    SScrollBar(const SScrollBar&) = delete;
    SScrollBar& operator=(const SScrollBar&) = delete;
    // Default arguments: a default SScrollBar_Style, vertical, the default thumb, no delegate.
    static ConstructArgs MakeConstructArgs();
    ~SScrollBar() override;

    SScrollBar_Style* getStyle() const;
    SScrollBar_Style* getState(const U8String& name);

    // value: 0 (start) to 1 (end). Stores it; when it changed, asks for layout and paint. Calls no delegate.
    void setValue(float value);
    float getValue() const { return m_value; }
    // fraction: the thumb's length over the bar's (0 to 1). Takes effect at the next arrange.
    void setPercentage(float fraction) { m_percentage = fraction; }
    float getPercentage() const { return m_percentage; }
    // Replaces the delegate called with the new value on every move while the thumb is dragged.
    void setScroll(const ScrollDelegate& delegate) { m_scroll = delegate; }

    bool isVertical() const { return m_vertical; }
    bool isDragging() const { return m_dragging; }
    SButtonBox* getHandle() const { return m_handle; }
    // Layout units the thumb can move along the bar at its current size; 0 or less when it cannot move.
    float getTravel();

    SAbstractConstructArgs* newConstructArgs() override;

protected:
    // The border's construction, then the thumb, built from the arguments' thumb arguments.
    void onConstruct(SAbstractConstructArgs* args) override;
    // Sizes the thumb by the fraction and places it along the track by the value.
    void onArrange(SArray<SWidget*>& children) override;
    // Any button: starts a drag with the thumb's middle under the pointer; captures the pointer.
    SEventReply onMouseDown(const SPointerEvent& event) override;
    // While dragging: moves the thumb under the pointer, updates the value and calls the delegate.
    SEventReply onMouseMove(const SPointerEvent& event) override;
    // Ends a drag and releases the pointer.
    SEventReply onMouseUp(const SPointerEvent& event) override;

private:
    // The thumb's size for the bar's current size, how far it can move and the bar's length (layout units).
    struct ThumbLayout {
        SVec2 size;
        float travel = 0.0f;
        float length = 0.0f;
    };

    SStyle* newStyle(SStyle* source) override;
    ThumbLayout computeThumb();

    ScrollDelegate m_scroll;
    SVec2 m_grab_offset;            // where the thumb was grabbed, relative to the thumb
    SButtonBox* m_handle = nullptr; // the thumb, a child of the bar
    bool m_dragging = false;
    float m_value = 0.0f;
    float m_percentage = 0.5f;
    bool m_vertical = true;
};

class SScrollBar::ConstructArgs : public SBorder::ConstructArgs {
public:
    // The main style is a default SScrollBar_Style; the thumb is a rounded button box in the chart's
    // "ScrollBar.Handle" colours, with "hover" and "press" states.
    ConstructArgs();

    ConstructArgs& Vertical(bool vertical) {
        m_vertical = vertical;
        return *this;
    }
    ConstructArgs& Scroll(const ScrollDelegate& delegate) {
        m_scroll = delegate;
        return *this;
    }

    bool m_vertical = true;
    SButtonBox::ConstructArgs m_handle;
    ScrollDelegate m_scroll;
};

} // namespace Orv
