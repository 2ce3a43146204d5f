/*
 * Implements a scroll bar whose thumb is a button box child, created during construction and
 * positioned by the bar. The construct arguments carry the thumb's styled arguments. onConstruct
 * copies them, sets the thumb's alignment for the orientation and wires the thumb's own pointer
 * callbacks back into the bar's drag state. computeThumb derives the thumb's size and travel from
 * m_percentage and the current geometry, and onArrange uses it with m_value to place the thumb.
 * During a drag, onMouseMove moves the thumb through its style margin, recomputes m_value and
 * fires the scroll delegate, with m_dragging and m_grab_offset shared between the thumb's
 * callbacks and the bar's handlers.
 */
#include "orvgui/controls/SScrollBar.h"

#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SScrollBar_Style.h"
#include "orvgui/style/STransitionProperty.h"
#include "orvgui/style/StyleDefaults.h"
#include "orvgui/widget/SPointerEvent.h"

#include <algorithm>
#include <cassert>
#include <climits>

namespace Orv {

ORV_REFLECT_CLASS(SScrollBar, SBorder);
ORV_REFLECT_FIELDS(SScrollBar) {}

// The thumb starts from the button box defaults, and the styling below applies only when those
// styles are SButtonBox_Style. The normal style gets rounded corners, the chart's handle colour
// and an eased transition on background-color, while the hover and press states only swap the
// colour and clear the border.
SScrollBar::ConstructArgs::ConstructArgs() : m_handle(SButtonBox::MakeConstructArgs()) {
    style = SStyleAdaper(new SScrollBar_Style());
    if (auto* normal = dynamic_cast<SButtonBox_Style*>(m_handle.style.get())) {
        SArray<STransitionProperty> fade;
        fade.append(STransitionProperty(U8String("background-color"), 0.1f, 0.0f, EEasingFunction::EaseInCubic, 1.0f));
        normal->BorderRadius(SRectCornerF(90.0f), false)
            .BackgroundColor(ChartRef(&SColorChart::m_ScrollBarHandle), false)
            .Transition(fade, false);
        normal->VAlign(EVAlign::Top, true).Height(100.0f, true);
    }
    if (auto* hover = dynamic_cast<SButtonBox_Style*>(m_handle.getState(U8String("hover")))) {
        hover->BackgroundColor(ChartRef(&SColorChart::m_ScrollBarHoverHandle), false).Border(SRectF(0.0f), false);
    }
    if (auto* press = dynamic_cast<SButtonBox_Style*>(m_handle.getState(U8String("press")))) {
        press->BackgroundColor(ChartRef(&SColorChart::m_ScrollBarPressHandle), false).Border(SRectF(0.0f), false);
    }
}

SScrollBar::SScrollBar() = default;

SScrollBar::ConstructArgs SScrollBar::MakeConstructArgs() {
    // construct() runs before the arguments are handed out; newConstructArgs does the same for
    // reflected creation.
    ConstructArgs args;
    args.construct();
    return args;
}

SScrollBar::~SScrollBar() = default;

SScrollBar_Style* SScrollBar::getStyle() const {
    return dynamic_cast<SScrollBar_Style*>(getStyleRaw());
}

SScrollBar_Style* SScrollBar::getState(const U8String& name) {
    return dynamic_cast<SScrollBar_Style*>(getStateRaw(name));
}

SStyle* SScrollBar::newStyle(SStyle* source) {
    // Only null or a scroll-bar style may seed the bar's own style, and the assert checks this
    // only in debug builds.
    assert((source == nullptr || dynamic_cast<const SScrollBar_Style*>(source) != nullptr) &&
           "the source style is of the widget's style class");
    return makeOwnStyle<SScrollBar_Style>(source);
}

SAbstractConstructArgs* SScrollBar::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void SScrollBar::onConstruct(SAbstractConstructArgs* args) {
    SBorder::onConstruct(args);
    // Arguments of another class fall back to a default-constructed ConstructArgs, so the bar is
    // vertical with the default thumb.
    const auto* given = dynamic_cast<const ConstructArgs*>(args);
    ConstructArgs defaults;
    const ConstructArgs& own = given != nullptr ? *given : defaults;
    m_vertical = own.m_vertical;
    // An unbound delegate in the arguments leaves m_scroll as it was rather than clearing it.
    if (own.m_scroll.isBound()) {
        m_scroll = own.m_scroll;
    }

    SButtonBox::ConstructArgs handleArgs = own.m_handle;
    // A thumb style of another class is replaced with a fresh SButtonBox_Style, which is what
    // makes the static_cast below valid.
    if (dynamic_cast<SButtonBox_Style*>(handleArgs.style.get()) == nullptr) {
        handleArgs.style = SStyleAdaper(new SButtonBox_Style());
    }
    auto* handleStyle = static_cast<SButtonBox_Style*>(handleArgs.style.get());
    // The thumb fills the bar across its thickness and is placed from the start along it, so
    // onArrange only has to set its size and one coordinate.
    if (m_vertical) {
        handleStyle->VAlign(EVAlign::Top, true).HAlign(EHAlign::Fill, true);
    } else {
        handleStyle->VAlign(EVAlign::Fill, true).HAlign(EHAlign::Left, true);
    }
    // A drag on the thumb: the thumb captures the pointer and hands its moves to the bar.
    handleArgs.mouseDown = [this](const SPointerEvent& event) {
        // The grab point is the pointer's position in the thumb's own event, so the thumb keeps
        // that spot under the pointer while dragged.
        m_dragging = true;
        m_grab_offset = event.m_position;
    };
    handleArgs.mouseMove = [this](const SPointerEvent& event) { onMouseMove(event); };
    handleArgs.mouseUp = [this](const SPointerEvent&) { m_dragging = false; };

    // The thumb is created through reflection, constructed from the copied arguments and appended
    // as the last child (INT_MAX).
    auto* handle = dynamic_cast<SButtonBox*>(SButtonBox::StaticClass()->newInstance());
    assert(handle != nullptr && "the class makes widgets of its kind");
    handle->construct(&handleArgs);
    addWidget(handle, INT_MAX);
    m_handle = handle;
}

void SScrollBar::setValue(float value) {
    // Equal values return early, so repeated calls cost no layout pass. The value is not clamped
    // here; onArrange clamps the position instead.
    if (value == m_value) {
        return;
    }
    m_value = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SScrollBar::ThumbLayout SScrollBar::computeThumb() {
    ThumbLayout layout;
    // Before the thumb exists the layout is all zeros, which gives zero travel.
    if (m_handle == nullptr) {
        return layout;
    }
    const SVec2 size = getGeometry().getSize();
    const SVec2 thumb = m_handle->getGeometry().getSize();
    const SRectF padding = onComputePadding();
    // The padding across the bar is taken from its length, as the bar has always done.
    if (m_vertical) {
        // Example (vertical): bar 10×200, m_percentage 0.25, thumb 10 wide, padding left+right 4
        // give size (10, 50), travel 200 − 4 − 50 = 146 and length 200. With 0.01 the length would
        // be 2, so it is raised to the thumb's current width of 10.
        layout.size = SVec2(size.x, std::max(m_percentage * size.y, thumb.x));
        layout.travel = size.y - (padding.left + padding.right) - layout.size.y;
        layout.length = size.y;
    } else {
        layout.size = SVec2(std::max(m_percentage * size.x, thumb.y), size.y);
        layout.travel = size.x - (padding.top + padding.bottom) - layout.size.x;
        layout.length = size.x;
    }
    return layout;
}

float SScrollBar::getTravel() {
    return computeThumb().travel;
}

void SScrollBar::onArrange(SArray<SWidget*>&) {
    if (m_handle == nullptr) {
        return;
    }
    const ThumbLayout layout = computeThumb();
    // Example: travel 146 and value 0.5 give 73, under 200 − 50 = 150. A value of 1.2 gives 175.2,
    // which is capped to 150, so the thumb never passes the bar's end.
    const float thumbLength = m_vertical ? layout.size.y : layout.size.x;
    // Lowest first: a thumb longer than the bar rests at the start.
    const float along = std::max(0.0f, std::min(layout.travel * m_value, layout.length - thumbLength));
    m_handle->setSize(layout.size);
    m_handle->setPosition(m_vertical ? SVec2(0.0f, along) : SVec2(along, 0.0f));
}

SEventReply SScrollBar::onMouseDown(const SPointerEvent& event) {
    m_dragging = true;
    if (m_handle != nullptr) {
        // The thumb's middle becomes the grab point, so the thumb centres on the pointer. Calling
        // onMouseMove at once makes the press itself move the thumb and report a value.
        m_grab_offset = m_handle->getGeometry().getSize() * SVec2(0.5f);
    }
    onMouseMove(event);
    SEventReply reply;
    // Capturing keeps moves and the release coming to the bar when the pointer leaves it during
    // the drag.
    reply.m_capture = this;
    reply.m_handled = true;
    return reply;
}

SEventReply SScrollBar::onMouseMove(const SPointerEvent& event) {
    // Moves without a drag, including plain hovering, change nothing.
    if (!m_dragging || m_handle == nullptr) {
        return {};
    }
    const float travel = getTravel();
    const SRectF padding = onComputePadding();
    const SVec2 bar = getGeometry().getAbsolutePosition();
    const SVec2& pointer = event.m_client_position;
    // Example (vertical): bar at y 100, padding top 2, grab offset 25 and pointer at 150 give
    // offset 150 − 102 − 25 = 23. With travel 146 the value becomes 23 / 146 ≈ 0.16.
    const float offset = m_vertical ? pointer.y - (bar.y + padding.top) - m_grab_offset.y
                                    : pointer.x - (bar.x + padding.left) - m_grab_offset.x;
    // A thumb that fills the bar has no travel: it stays at the start and the value is kept, since
    // dividing by the travel would give no number.
    const float along = travel > 0.0f ? std::clamp(offset, 0.0f, travel) : 0.0f;
    // The drag moves the thumb through its style margin, not through setPosition as onArrange
    // does.
    m_handle->getStyle()->setMargin(m_vertical ? SRectF(0.0f, along, 0.0f, 0.0f) : SRectF(along, 0.0f, 0.0f, 0.0f));
    if (travel > 0.0f) {
        m_value = along / travel;
    }
    // The delegate fires on every drag move, even when the value did not change.
    FireDelegate(m_scroll, m_value);
    return {};
}

SEventReply SScrollBar::onMouseUp(const SPointerEvent&) {
    // Releases the capture taken in onMouseDown; the reply is not marked handled.
    m_dragging = false;
    SEventReply reply;
    reply.m_release_capture = true;
    return reply;
}

} // namespace Orv
