#pragma once

#include "orvgui/widget/SBorder.h"

#include <memory>

namespace Orv {

class SButtonBox_Style;
struct SPointerEvent;

// The clickable container: a border that remembers a left-button press, switches its style state between
// "normal", "hover" and "press", and calls its click delegate, then onMouseClick, when the left button is
// released over it after a press on it. It may hold any children. GUI thread only.
class SButtonBox : public SBorder {
    ORV_REFLECT_BODY(SButtonBox);

public:
    class ConstructArgs;
    using ClickDelegate = PointerDelegate;

    SButtonBox();
    // Default arguments: a default SButtonBox_Style, focusable, no click delegate, no state styles.
    static ConstructArgs MakeConstructArgs();
    ~SButtonBox() override;

    // Creates the click delegate when there is none, then copies `delegate` into it.
    void setMouseClick(const ClickDelegate& delegate);
    // Between a left press on the button and the next left release, wherever that happens.
    bool isDown() const { return m_down; }

    SButtonBox_Style* getStyle() const;
    SButtonBox_Style* getState(const U8String& name);

    SAbstractConstructArgs* newConstructArgs() override;

protected:
    // The border's construction, then the arguments' click delegate when it is not empty.
    void onConstruct(SAbstractConstructArgs* args) override;

    // "hover" on entering, "normal" on leaving.
    void onMouseEnter() override;
    void onMouseLeave() override;
    // Asks for a repaint; unhandled.
    SEventReply onMouseMove(const SPointerEvent& event) override;
    // A left press sets the down flag, switches to "press" and captures the pointer; other buttons go on
    // to the widgets below.
    SEventReply onMouseDown(const SPointerEvent& event) override;
    // A left release inside after a press on the button calls the click delegate, then onMouseClick; every
    // left release then switches to "hover", clears the down flag and releases the capture.
    SEventReply onMouseUp(const SPointerEvent& event) override;
    // A click; unhandled here, for subclasses.
    virtual SEventReply onMouseClick(const SPointerEvent& event);

private:
    SStyle* newStyle(SStyle* source) override;

    bool m_down = false;
    std::unique_ptr<ClickDelegate> m_mouse_click; // created on first assignment
};

class SButtonBox::ConstructArgs : public SBorder::ConstructArgs {
public:
    // The main style is a default SButtonBox_Style.
    ConstructArgs();

    // Focusable.
    void construct() override;

    ConstructArgs& MouseClick(const ClickDelegate& delegate) {
        m_mouse_click = delegate;
        return *this;
    }

    ClickDelegate m_mouse_click;
};

} // namespace Orv
