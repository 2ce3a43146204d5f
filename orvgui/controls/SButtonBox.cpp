/*
 * Implements a clickable box. Pointer enter, leave and left-button down/up switch the style holder
 * between the "normal", "hover" and "press" states. A left release over the box that follows a
 * left press fires the click delegate and then onMouseClick. Press and release are bracketed by
 * pointer capture, so the release arrives even outside the box.
 */
#include "orvgui/controls/SButtonBox.h"

#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/widget/SPointerEvent.h"
#include "orvgui/widget/SWidgetStyleHolder.h"

#include <cassert>

namespace Orv {

ORV_REFLECT_CLASS(SButtonBox, SBorder);
ORV_REFLECT_FIELDS(SButtonBox) {}

SButtonBox::ConstructArgs::ConstructArgs() {
    style = SStyleAdaper(new SButtonBox_Style());
}

void SButtonBox::ConstructArgs::construct() {
    SBorder::ConstructArgs::construct();
    focusable = true;
}

SButtonBox::SButtonBox() = default;

SButtonBox::ConstructArgs SButtonBox::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

SButtonBox::~SButtonBox() = default;

SButtonBox_Style* SButtonBox::getStyle() const {
    return dynamic_cast<SButtonBox_Style*>(getStyleRaw());
}

SButtonBox_Style* SButtonBox::getState(const U8String& name) {
    return dynamic_cast<SButtonBox_Style*>(getStateRaw(name));
}

SStyle* SButtonBox::newStyle(SStyle* source) {
    assert((source == nullptr || dynamic_cast<const SButtonBox_Style*>(source) != nullptr) &&
           "the source style is of the widget's style class");
    return makeOwnStyle<SButtonBox_Style>(source);
}

SAbstractConstructArgs* SButtonBox::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void SButtonBox::onConstruct(SAbstractConstructArgs* args) {
    SBorder::onConstruct(args);
    // An empty delegate is not stored, so m_mouse_click stays null until setMouseClick is called.
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args); own != nullptr && !own->m_mouse_click.isEmpty()) {
        setMouseClick(own->m_mouse_click);
    }
}

void SButtonBox::setMouseClick(const ClickDelegate& delegate) {
    // Allocated on first use, and later calls overwrite the same delegate.
    if (m_mouse_click == nullptr) {
        m_mouse_click = std::make_unique<ClickDelegate>();
    }
    *m_mouse_click = delegate;
}

void SButtonBox::onMouseEnter() {
    getStyleHolder()->switchState(U8String("hover"), false);
}

void SButtonBox::onMouseLeave() {
    getStyleHolder()->switchState(U8String("normal"), false);
}

SEventReply SButtonBox::onMouseMove(const SPointerEvent&) {
    // Every move repaints the box, even without a state change.
    invalidate(EInvalidFlag::Paint);
    return {};
}

SEventReply SButtonBox::onMouseDown(const SPointerEvent& event) {
    if (event.m_button != EMouseButton::Left) {
        return {};
    }
    m_down = true;
    getStyleHolder()->switchState(U8String("press"), false);
    SEventReply reply;
    // Capturing makes the matching release come back here wherever it happens.
    reply.m_capture = this;
    reply.m_handled = true;
    return reply;
}

SEventReply SButtonBox::onMouseUp(const SPointerEvent& event) {
    // A non-left release leaves the capture and state as they are.
    if (event.m_button != EMouseButton::Left) {
        return {};
    }
    // Example: press inside, drag out, release; m_outside is set, so no click fires, but the state
    // and capture are still reset below.
    if (!event.m_outside && m_down) {
        FireDelegate(m_mouse_click.get(), event);
        onMouseClick(event);
    }
    // The state returns to "hover" after every left release, even outside; a later leave sets
    // "normal".
    getStyleHolder()->switchState(U8String("hover"), false);
    m_down = false;
    SEventReply reply;
    reply.m_release_capture = true;
    return reply;
}

SEventReply SButtonBox::onMouseClick(const SPointerEvent&) {
    // Does nothing by default, and onMouseUp ignores its reply.
    return {};
}

} // namespace Orv
