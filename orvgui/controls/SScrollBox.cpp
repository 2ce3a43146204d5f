/*
 * Implements a scroll box. onConstruct builds a content stack box inside a clipping view box,
 * optional scroll bars, and either an overlay or a row-and-column arrangement around them; from
 * then on addWidget and clearChildren act on the content. m_scroll_position is the target offset,
 * while the content's negative top and left margins are the offset actually shown.
 * setScrollPosition clamps the target and, when not eased, moves the margins at once; otherwise
 * onTick glides them there. updateScrollBar pushes thumb fractions and values to the bars, whose
 * delegates call setScrollPosition back, and onLayoutUpdated and onTick re-fit the offset and bars
 * when sizes change.
 */
#include "orvgui/controls/SScrollBox.h"

#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SScrollBar.h"
#include "orvgui/controls/SStackBox.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SBox_Style.h"
#include "orvgui/style/SScrollBar_Style.h"
#include "orvgui/style/SScrollBox_Style.h"
#include "orvgui/style/SStackBox_Style.h"
#include "orvgui/widget/SPointerEvent.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace Orv {

ORV_REFLECT_CLASS(SScrollBox, SBorder);
ORV_REFLECT_FIELDS(SScrollBox) {}

namespace {

using ControlParts::Make;
using ControlParts::StyleOf;

// Layout units the content moves per wheel step.
constexpr float kWheelStep = 50.0f;
// Distance below which the glide stops (without snapping to the target).
constexpr float kGlideRest = 0.1f;
// Share of the remaining way the glide covers per second.
constexpr float kGlideRate = 10.0f;

} // namespace

// Only the style is set here; the other fields keep the defaults declared with them.
SScrollBox::ConstructArgs::ConstructArgs() {
    style = SStyleAdaper(new SScrollBox_Style());
}

SScrollBox::SScrollBox() = default;

SScrollBox::ConstructArgs SScrollBox::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

SScrollBox::~SScrollBox() = default;

SScrollBox_Style* SScrollBox::getStyle() const {
    return dynamic_cast<SScrollBox_Style*>(getStyleRaw());
}

SScrollBox_Style* SScrollBox::getState(const U8String& name) {
    return dynamic_cast<SScrollBox_Style*>(getStateRaw(name));
}

SStyle* SScrollBox::newStyle(SStyle* source) {
    assert((source == nullptr || dynamic_cast<const SScrollBox_Style*>(source) != nullptr) &&
           "the source style is of the widget's style class");
    return makeOwnStyle<SScrollBox_Style>(source);
}

SAbstractConstructArgs* SScrollBox::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void SScrollBox::onConstruct(SAbstractConstructArgs* args) {
    SBorder::onConstruct(args);
    const auto* given = dynamic_cast<const ConstructArgs*>(args);
    // Arguments of another class fall back to MakeConstructArgs: vertical scrolling, overlaid bars
    // after the view, right-button dragging on.
    const ConstructArgs own = given != nullptr ? *given : MakeConstructArgs();
    m_drag_scroll = own.m_drag_scroll;
    m_scroll_direction = own.m_scroll_direction;
    m_scroll_bar_position = own.m_scroll_bar_position;

    SStackBox::ConstructArgs contentArgs = SStackBox::MakeConstructArgs();
    // Only ScrollHorizontal stacks the children sideways; ScrollVertical and ScrollBoth stack them
    // vertically.
    contentArgs.m_direction = m_scroll_direction == ScrollHorizontal ? ELayoutDir::Horizontal : ELayoutDir::Vertical;
    // No clamping lets the content grow past the view. The margin starts at zero because the
    // margins later carry the scroll offset.
    StyleOf<SStackBox_Style>(contentArgs)
        .HAlign(EHAlign::Fill, false)
        .VAlign(EVAlign::Fill, false)
        .HClamp(EClamp::NoClamp, false)
        .VClamp(EClamp::NoClamp, false)
        .Margin(SRectF(0.0f), false);
    m_content = Make<SStackBox>(contentArgs);

    // The view measures as its content without the scrolling margins and clips the content to itself.
    SBox::ConstructArgs viewArgs = SBox::MakeConstructArgs();
    // Ignoring the child margin keeps the negative scroll margins out of the view's measurement,
    // so scrolling does not change the overflow it is clamped by.
    viewArgs.m_ignore_child_margin = true;
    StyleOf<SBox_Style>(viewArgs)
        .Clip(EClipType::ClipToBounds, false)
        .Margin(SRectF(0.0f), false)
        .Padding(SRectF(0.0f), false)
        .Fill(true, false);
    // The content becomes the view's only child.
    viewArgs[m_content];
    m_view = Make<SBox>(viewArgs);

    // Any position other than BarsAfter or BarsBefore builds no bars and leaves both bar pointers
    // null, which UpdateBar skips.
    const bool bars = m_scroll_bar_position == BarsAfter || m_scroll_bar_position == BarsBefore;
    if (bars) {
        SScrollBar::ConstructArgs horizontalArgs = SScrollBar::MakeConstructArgs();
        horizontalArgs.m_vertical = false;
        // The bar's 0–1 value is scaled by the overflow on its axis: value 0.5 with 500 units of
        // overflow scrolls to 250. The other axis keeps its target, and the move is not eased, so
        // the content follows the thumb.
        horizontalArgs.m_scroll = [this](float value) {
            setScrollPosition(SVec2(getOverflowSize().x * value, m_scroll_position.y), false);
        };
        m_horizontal_bar = Make<SScrollBar>(horizontalArgs);

        SScrollBar::ConstructArgs verticalArgs = SScrollBar::MakeConstructArgs();
        verticalArgs.m_vertical = true;
        verticalArgs.m_scroll = [this](float value) {
            setScrollPosition(SVec2(m_scroll_position.x, getOverflowSize().y * value), false);
        };
        m_vertical_bar = Make<SScrollBar>(verticalArgs);
    }
    // Bars after the view are appended, bars before it go first.
    const int barIndex = m_scroll_bar_position == BarsBefore ? 0 : INT32_MAX;

    // The row fills the remaining width; it holds the view (or, overlaid, the placeholder) and the
    // vertical bar.
    SStackBox::ConstructArgs rowArgs = SHorizontalBox::MakeConstructArgs();
    StyleOf<SStackBox_Style>(rowArgs).Fill(true, false);
    SStackBox::ConstructArgs columnArgs = SVerticalBox::MakeConstructArgs();
    SWidget* root = nullptr;
    // Overlaid, the view and the bar frame are both children of one box, so the frame lies over
    // the view. The frame's column is unclamped.
    if (own.m_overlay_scroll_bar) {
        // The bars lie over the view. The placeholder takes the room beside them, drawn but never hit,
        // so that the pointer reaches the content under the bar frame.
        SBox::ConstructArgs placeholderArgs = SBox::MakeConstructArgs();
        StyleOf<SBox_Style>(placeholderArgs)
            .Width(0.0f, false)
            .Height(0.0f, false)
            .Fill(true, false)
            .Visibility(EVisibility::HitTestInvisible, false);
        rowArgs[Make<SBox>(placeholderArgs)];
        auto* row = Make<SHorizontalBox>(rowArgs);
        StyleOf<SStackBox_Style>(columnArgs).HClamp(EClamp::NoClamp, false).VClamp(EClamp::NoClamp, false);
        columnArgs[row];
        auto* frame = Make<SVerticalBox>(columnArgs);
        if (bars) {
            row->addWidget(m_vertical_bar, barIndex);
            frame->addWidget(m_horizontal_bar, barIndex);
        }
        SBox::ConstructArgs overlayArgs = SBox::MakeConstructArgs();
        overlayArgs.PushChild(0)[m_view].PushChild(0)[frame];
        root = Make<SBox>(overlayArgs);
    } else {
        rowArgs[m_view];
        auto* row = Make<SHorizontalBox>(rowArgs);
        columnArgs[row];
        auto* column = Make<SVerticalBox>(columnArgs);
        if (bars) {
            row->addWidget(m_vertical_bar, barIndex);
            column->addWidget(m_horizontal_bar, barIndex);
        }
        root = column;
    }
    // SBorder::addWidget is named explicitly because the box's own addWidget now sends children to
    // m_content, which would put the root inside its own content.
    SBorder::addWidget(root, INT32_MAX, 0);
    // Sets the bars' first state; a bar shows only once the content overflows by more than 1 unit
    // on its axis.
    updateScrollBar();
}

void SScrollBox::onConstruct_SetupChildren(SArray<SConstructProxyWidget>& children) {
    for (const SConstructProxyWidget& child : children) {
        // Goes through the overridden addWidget, so every declared child lands in the content
        // stack box.
        addWidget(child.widget, INT32_MAX, 0);
    }
}

void SScrollBox::addWidget(SWidget* child, int index, short zHint) {
    // While m_content is null, as during the border's own construction, children go to the border
    // itself.
    if (m_content == nullptr) {
        SBorder::addWidget(child, index, zHint);
        return;
    }
    m_content->addWidget(child, index, zHint);
}

void SScrollBox::clearChildren() {
    if (m_content == nullptr) {
        SBorder::clearChildren();
        return;
    }
    m_content->clearChildren();
}

SVec2 SScrollBox::getScrollPosition() const {
    return m_content != nullptr ? m_scroll_position : SVec2(0.0f, 0.0f);
}

SVec2 SScrollBox::getFullSize() const {
    return m_content != nullptr ? m_content->getDesiredSize() : SVec2(0.0f, 0.0f);
}

SVec2 SScrollBox::getOverflowSize() const {
    if (m_content == nullptr || m_view == nullptr) {
        return SVec2(0.0f, 0.0f);
    }
    // Example: content 800 tall in a 300-tall view overflows by 500, and content 200 tall gives
    // −100.
    return m_content->getDesiredSize() - m_view->getGeometry().getSize();
}

void SScrollBox::setScrollPosition(SVec2 position, bool eased) {
    if (m_content == nullptr) {
        return;
    }
    const SVec2 overflow = getOverflowSize();
    SRectF margin = m_content->getStyle()->getMargin();
    // Only an axis that scrolls and overflows keeps a target. For example, overflow 500 and
    // position 600 store 500 and, if not eased, set margin.top to −500. Otherwise the target and
    // margin both go to 0 at once, eased or not.
    if (overflow.y > 0.0f && scrollsY()) {
        m_scroll_position.y = std::clamp(position.y, 0.0f, overflow.y);
        if (!eased) {
            margin.top = -m_scroll_position.y;
        }
    } else {
        m_scroll_position.y = 0.0f;
        margin.top = 0.0f;
    }
    if (overflow.x > 0.0f && scrollsX()) {
        m_scroll_position.x = std::clamp(position.x, 0.0f, overflow.x);
        if (!eased) {
            margin.left = -m_scroll_position.x;
        }
    } else {
        m_scroll_position.x = 0.0f;
        margin.left = 0.0f;
    }
    // The margin is written only when it changed, so an eased call that only moves the target
    // leaves the style untouched.
    if (margin != m_content->getStyle()->getMargin()) {
        m_content->getStyle()->setMargin(margin);
    }
    // The bars follow the target, not the margin, so during a glide the thumb already shows the
    // end point.
    updateScrollBar();
}

namespace {

// Shows `bar` with the thumb fraction and value of `full` content overflowing by `overflow` at `offset`
// (all along the bar's axis), or collapses it when `shown` is false.
void UpdateBar(SScrollBar* bar, bool shown, float full, float overflow, float offset) {
    // Null when the box was built without bars.
    if (bar == nullptr) {
        return;
    }
    if (!shown) {
        bar->getStyle()->setVisibility(EVisibility::Collapsed);
        return;
    }
    // More than 1 unit of overflow, so the content's length is too: no division by zero.
    const float percentage = 1.0f - overflow / full;
    // Comparing first avoids a layout request on every update when the fraction is unchanged.
    if (percentage != bar->getPercentage()) {
        bar->setPercentage(percentage);
        // The thumb takes its new length at the next arrange; ask for one, as a layout pass may be over.
        bar->invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
    }
    bar->getStyle()->setVisibility(EVisibility::Visible);
    // Example: full 800 and overflow 500 give fraction 0.375, the view's share of the content, and
    // an offset of 250 gives value 0.5.
    bar->setValue(offset / overflow);
}

} // namespace

void SScrollBox::updateScrollBar() {
    const SVec2 overflow = getOverflowSize();
    const SVec2 full = getFullSize();
    // Recording the overflow the bars now match lets onTick notice a later layout that changed it.
    m_bars_overflow = overflow;
    // A bar shows only on an axis that scrolls and overflows by more than 1 unit; otherwise it is
    // collapsed.
    UpdateBar(m_vertical_bar, overflow.y > 1.0f && scrollsY(), full.y, overflow.y, m_scroll_position.y);
    UpdateBar(m_horizontal_bar, overflow.x > 1.0f && scrollsX(), full.x, overflow.x, m_scroll_position.x);
}

// Example: the overflow drops from 500 to 200 while the target is 450, so the target is pulled to
// 200 and the margin follows at once. If the overflow turns negative, setScrollPosition resets
// that axis to 0. The y axis is fixed first, and the x call uses the updated y.
void SScrollBox::fitToContent() {
    updateScrollBar();
    const SVec2 overflow = getOverflowSize();
    if (scrollsY() && m_scroll_position.y > overflow.y) {
        setScrollPosition(SVec2(m_scroll_position.x, overflow.y), false);
    }
    if (scrollsX() && m_scroll_position.x > overflow.x) {
        setScrollPosition(SVec2(overflow.x, m_scroll_position.y), false);
    }
}

void SScrollBox::onArrange(SArray<SWidget*>& children) {
    SBorder::onArrange(children);
}

void SScrollBox::onLayoutUpdated() {
    SBorder::onLayoutUpdated();
    // Runs after the base, so the overflow is measured from the sizes just laid out.
    fitToContent();
}

void SScrollBox::onTick(float seconds) {
    SBorder::onTick(seconds);
    if (m_content == nullptr) {
        return;
    }
    // The GUI context lays out a second time, without telling the widgets, when the first layout's
    // follow-ups (bars that appear beside the view) ask for it; that second layout is caught up here.
    if (getOverflowSize() != m_bars_overflow) {
        fitToContent();
    }
    SRectF margin = m_content->getStyle()->getMargin();
    // Example: a 16 ms tick covers 0.16 of the remaining way, so margin.top −100 with goal −200
    // becomes −116. A tick of 0.1 s or more jumps straight to the goal.
    const float share = std::clamp(seconds * kGlideRate, 0.0f, 1.0f);
    bool moved = false;
    // Axes that do not scroll are not glided, because setScrollPosition already reset their
    // margins.
    if (scrollsX()) {
        const float goal = -m_scroll_position.x;
        if (std::fabs(margin.left - goal) > kGlideRest) {
            margin.left += share * (goal - margin.left);
            moved = true;
        }
    }
    if (scrollsY()) {
        const float goal = -m_scroll_position.y;
        if (std::fabs(margin.top - goal) > kGlideRest) {
            margin.top += share * (goal - margin.top);
            moved = true;
        }
    }
    if (moved) {
        m_content->getStyle()->setMargin(margin);
        // The content moved under the pointer.
        invalidate(EInvalidFlag::Hover);
    }
}

SEventReply SScrollBox::onMouseDown(const SPointerEvent& event) {
    // Only the right button starts a drag, and only when dragging is allowed and content exists;
    // other presses are left unhandled.
    if (!m_drag_scroll || event.m_button != EMouseButton::Right || m_content == nullptr) {
        return {};
    }
    const SRectF margin = m_content->getStyle()->getMargin();
    // The anchor uses the offset shown now, not the target, so a drag begun mid-glide starts from
    // where the content is.
    m_drag_anchor = SVec2(-margin.left, -margin.top) + event.m_position;
    m_drag_scrolling = true;
    SEventReply reply;
    reply.m_capture = this;
    reply.m_handled = true;
    return reply;
}

SEventReply SScrollBox::onMouseMove(const SPointerEvent& event) {
    if (m_drag_scrolling) {
        // Example: shown offset 100 and pointer y 40 give anchor 140. Moving the pointer up to 20
        // sets the target to 120, so the content moves up with the pointer; the move is not eased
        // and setScrollPosition clamps it.
        setScrollPosition(m_drag_anchor - event.m_position, false);
    }
    return {};
}

SEventReply SScrollBox::onMouseUp(const SPointerEvent& event) {
    // A release of another button does not end the drag.
    if (event.m_button != EMouseButton::Right || !m_drag_scrolling) {
        return {};
    }
    m_drag_scrolling = false;
    SEventReply reply;
    reply.m_release_capture = true;
    return reply;
}

SEventReply SScrollBox::onMouseWheel(const SPointerEvent& event) {
    // The wheel is left unhandled during a right-button drag.
    if (m_drag_scrolling) {
        return {};
    }
    const SVec2 wheel = event.m_wheel;
    SVec2 target = m_scroll_position;
    switch (m_scroll_direction) {
    case ScrollHorizontal:
        // A positive wheel.y lowers the target, scrolling toward the start; a horizontal box uses
        // the vertical wheel for its x axis.
        target.x -= kWheelStep * wheel.y;
        break;
    case ScrollVertical:
        target.y -= kWheelStep * wheel.y;
        break;
    case ScrollBoth:
        // Both wheel components apply: wheel (0, 1) moves the target 50 units toward the top.
        target = target - wheel * SVec2(kWheelStep);
        break;
    default:
        // Any other direction value scrolls nothing and leaves the wheel unhandled.
        return {};
    }
    // Eased: only the target moves here, and the content glides there in onTick.
    setScrollPosition(target, true);
    SEventReply reply;
    reply.m_handled = true;
    return reply;
}

} // namespace Orv
