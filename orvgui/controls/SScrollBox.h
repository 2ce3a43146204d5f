#pragma once

#include "orvcore/math/SVec2.h"
#include "orvgui/widget/SBorder.h"

#include <cstdint>

namespace Orv {

class SScrollBar;
class SScrollBox_Style;
class SStackBox;

// Shows a content area larger than itself. The children live in a content stack box, moved by negative
// margins inside a clipping view box; the mouse wheel glides the content 50 units a step, the right button
// drags it, the scroll bars and code set it directly. GUI thread only.
//
// Tree: scroll box > (overlay) box > view, bar frame; or (not overlay) vertical box > horizontal box > view.
// The view holds the content. The vertical bar sits in the horizontal box, the horizontal bar in the
// vertical box, after (right and bottom) or before (left and top) the view.
class SScrollBox : public SBorder {
    ORV_REFLECT_BODY(SScrollBox);

public:
    class ConstructArgs;

    // Which axes scroll (m_scroll_direction).
    enum Direction : int32_t { ScrollHorizontal = 0, ScrollVertical = 1, ScrollBoth = 2 };
    // Where the bars go (m_scroll_bar_position); any other value: no bars.
    enum BarPosition : int32_t { BarsAfter = 0, BarsBefore = 1, NoBars = 2 };

    SScrollBox();
    SScrollBox(const SScrollBox&) = delete;
    SScrollBox& operator=(const SScrollBox&) = delete;
    // Default arguments: a default SScrollBox_Style, overlaid bars after the content, right-button
    // dragging, vertical scrolling.
    static ConstructArgs MakeConstructArgs();
    ~SScrollBox() override;

    SScrollBox_Style* getStyle() const;
    SScrollBox_Style* getState(const U8String& name);

    // Sets the target offset (layout units), clamped per axis to [0, overflow] on the axes that scroll and
    // the overflow is positive, else 0. eased false: the content moves at once; true: it glides there in
    // onTick (axes that do not scroll are reset at once either way).
    void setScrollPosition(SVec2 position, bool eased);
    // The target offset, never negative; (0, 0) without content.
    SVec2 getScrollPosition() const;
    // The content's desired size.
    SVec2 getFullSize() const;
    // The content's desired size less the view's size, per axis (negative when the content is smaller).
    SVec2 getOverflowSize() const;

    SStackBox* getContent() const { return m_content; }
    SBox* getView() const { return m_view; }
    // Null when the box was built without bars.
    SScrollBar* getVerticalBar() const { return m_vertical_bar; }
    SScrollBar* getHorizontalBar() const { return m_horizontal_bar; }
    int32_t getScrollDirection() const { return m_scroll_direction; }
    bool isDragScrolling() const { return m_drag_scrolling; }

    // Add to and empty the content, not the scroll box itself; the view and the bars stay.
    void addWidget(SWidget* child, int index = INT32_MAX, short zHint = 0) override;
    void clearChildren() override;

    SAbstractConstructArgs* newConstructArgs() override;

protected:
    // The border's construction, then the view, the content and the bars.
    void onConstruct(SAbstractConstructArgs* args) override;
    // Children from the arguments or widget XML go to the content.
    void onConstruct_SetupChildren(SArray<SConstructProxyWidget>& children) override;
    void onArrange(SArray<SWidget*>& children) override;
    // Brings the bars in line and pulls the offset back inside content that shrank.
    void onLayoutUpdated() override;
    // The wheel glide: each scrolling axis moves a share of dt × 10 of the way to the target.
    void onTick(float seconds) override;
    // Right button (when allowed): starts dragging the content; captures the pointer.
    SEventReply onMouseDown(const SPointerEvent& event) override;
    // While dragging: the content follows the pointer.
    SEventReply onMouseMove(const SPointerEvent& event) override;
    // Right button: ends the drag; releases the pointer.
    SEventReply onMouseUp(const SPointerEvent& event) override;
    // 50 units a wheel step, eased; unhandled while dragging.
    SEventReply onMouseWheel(const SPointerEvent& event) override;

private:
    SStyle* newStyle(SStyle* source) override;
    // Bar fractions, values and visibility from the content, the view and the offset.
    void updateScrollBar();
    // updateScrollBar, then pulls the offset back inside content that shrank.
    void fitToContent();
    bool scrollsX() const { return m_scroll_direction == ScrollHorizontal || m_scroll_direction == ScrollBoth; }
    bool scrollsY() const { return m_scroll_direction == ScrollVertical || m_scroll_direction == ScrollBoth; }

    int32_t m_scroll_direction = ScrollVertical;
    int32_t m_scroll_bar_position = BarsAfter;
    SVec2 m_scroll_position; // the target offset
    SStackBox* m_content = nullptr;
    SBox* m_view = nullptr;
    SScrollBar* m_vertical_bar = nullptr;
    SScrollBar* m_horizontal_bar = nullptr;
    SVec2 m_bars_overflow; // the overflow the bars were last brought in line with
    SVec2 m_drag_anchor;   // visible offset plus pointer position when a right-button drag began
    bool m_drag_scrolling = false;
    bool m_drag_scroll = false; // right-button dragging allowed
};

class SScrollBox::ConstructArgs : public SBorder::ConstructArgs {
public:
    // The main style is a default SScrollBox_Style.
    ConstructArgs();

    ConstructArgs& OverlayScrollBar(bool overlay) {
        m_overlay_scroll_bar = overlay;
        return *this;
    }
    ConstructArgs& DragScroll(bool drag) {
        m_drag_scroll = drag;
        return *this;
    }
    ConstructArgs& ScrollDirection(int32_t direction) {
        m_scroll_direction = direction;
        return *this;
    }
    ConstructArgs& ScrollBarPosition(int32_t position) {
        m_scroll_bar_position = position;
        return *this;
    }

    // true: the bars are drawn over the content; false: they take room beside and below the view.
    bool m_overlay_scroll_bar = true;
    bool m_drag_scroll = true;
    int32_t m_scroll_direction = SScrollBox::ScrollVertical;
    int32_t m_scroll_bar_position = SScrollBox::BarsAfter;
};

} // namespace Orv
