#pragma once

#include "orvcore/math/SVec2.h"
#include "orvgui/menu/SMenu.h"
#include "orvgui/widget/SControlWidget.h"
#include "orvgui/widget/SDelegate.h"

namespace Qvk {

class UIKnobPrimitive;

// The rotary control: a knob whose mark turns through 300 degrees from minimum to maximum. Dragging with
// the left button turns it (up or right turns it up, 200 units of movement cover the range); the context
// menu's "重置" returns it to the default. It holds its value normalised to 0..1 and reports the value in
// its own range, only on user input. GUI thread only.
class UIKnob : public Orv::SControlWidget {
    ORV_REFLECT_BODY(UIKnob);

public:
    class ConstructArgs;
    using ValueChangedDelegate = Orv::SDelegate<void(float)>;

    // Units of combined pointer movement that turn the knob through its whole range.
    static constexpr float DragRange = 200.0f;

    UIKnob();
    UIKnob(const UIKnob&) = delete;
    UIKnob& operator=(const UIKnob&) = delete;
    ~UIKnob() override;
    static ConstructArgs MakeConstructArgs();

    // The normalised position (0..1 after the first drag step; as constructed before it).
    float getNormalizedValue() const { return m_value; }
    // minimum + (maximum - minimum) * the normalised position.
    float getValue() const { return m_minimum + (m_maximum - m_minimum) * m_value; }
    float getMinimum() const { return m_minimum; }
    float getMaximum() const { return m_maximum; }
    // Sets the normalised position (not clamped) and turns the knob to it, without reporting the value.
    void setNormalizedValue(float position);
    // Turns the drawn part to the normalised position: position * 300 - 150 degrees.
    void updateRotation();
    bool isHovered() const { return m_hovered; }
    UIKnobPrimitive* getPrimitive() const { return m_primitive; }
    Orv::SMenu& getContextMenu() { return m_menu; }
    // What "重置" does: back to the default value, reported once.
    void reset();

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    void onMouseEnter() override;
    Orv::SEventReply onMouseMove(const Orv::SPointerEvent& event) override;
    Orv::SEventReply onMouseDown(const Orv::SPointerEvent& event) override;
    Orv::SEventReply onMouseUp(const Orv::SPointerEvent& event) override;
    Orv::SEventReply onMouseWheel(const Orv::SPointerEvent& event) override;
    void onMouseLeave() override;

private:
    void reportValue();

    bool m_hovered = false;
    bool m_dragging = false;
    UIKnobPrimitive* m_primitive = nullptr; // owned by the widget tree
    Orv::SVec2 m_last_position;             // widget-local, where the last drag step ended
    float m_value = 0.0f;
    float m_default_value = 0.0f;
    float m_minimum = 0.0f;
    float m_maximum = 1.0f;
    ValueChangedDelegate m_value_changed;
    Orv::SMenu m_menu;
};

class UIKnob::ConstructArgs : public Orv::SControlWidget::ConstructArgs {
public:
    ValueChangedDelegate valueChanged;
    float defaultValue = 0.0f; // in the knob's units, as are the value and the range
    float value = 0.0f;
    float maximum = 1.0f;
    float minimum = 0.0f;
};

} // namespace Qvk
