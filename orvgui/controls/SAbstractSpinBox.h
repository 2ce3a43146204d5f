#pragma once

#include "orvcore/string/U8String.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/STextEditBox.h"
#include "orvgui/widget/SBorder.h"

namespace Orv {

class SAbstractSpinBox_Style;

// Base of the numeric entry controls: a text field with a column of an up and a down button beside it.
// A press on a step button steps once; while the left button holds it, repeats follow (SSpinBoxRepeat).
// The subclasses own the number: they filter typed characters, read the text when it is confirmed (Enter,
// or the focus leaving the field or the box), step, clamp and write the text back. The box itself takes no
// focus and no keys; its field and buttons do. GUI thread only.
class SAbstractSpinBox : public SBorder {
    ORV_REFLECT_BODY(SAbstractSpinBox);

public:
    class ConstructArgs;

    SAbstractSpinBox();
    // Default arguments: a default SAbstractSpinBox_Style, buttons shown, no plus sign, no suffix.
    static ConstructArgs MakeConstructArgs();
    // The box owns its children through the tree and its actions point at it, so it is never copied.
    SAbstractSpinBox(const SAbstractSpinBox&) = delete;
    SAbstractSpinBox& operator=(const SAbstractSpinBox&) = delete;
    ~SAbstractSpinBox() override;

    STextEditBox* getTextEdit() const { return m_text_edit; }
    SButtonBox* getUpButton() const { return m_up_button; }
    SButtonBox* getDownButton() const { return m_down_button; }

    // How the range changed the last typed entry: +1 raised to the minimum, -1 lowered to the maximum, 0 taken
    // as typed (or a step). For the value delegate, which hears the value after the clamp.
    int getEntryHeld() const { return m_entry_held; }

    // One step up or down, as a press on a step button makes.
    void increment() { onValueIncrement(); }
    void decrement() { onValueDecrement(); }

    SAbstractSpinBox_Style* getStyle() const;
    SAbstractSpinBox_Style* getState(const U8String& name);

    SAbstractConstructArgs* newConstructArgs() override;

protected:
    // Builds the children: horizontal box > (text field, vertical box > (up button, down button)).
    void onConstruct(SAbstractConstructArgs* args) override;
    // Only the press-and-hold repeat: no tool tip, no hover clock.
    void onTick(float seconds) override;
    // The focus left the box and everything in it: confirm the typed text.
    void onLostDescendantFocus() override;
    // Arrow keys do not step: the field handles typing and Enter.
    SEventReply onKeyDown(const SKeyboardEvent& event) override;

    // Whether a typed or pasted UTF-16 unit goes into the field; every unit here.
    virtual bool onCharFilter(char16_t unit);
    virtual void onValueIncrement();
    virtual void onValueDecrement();
    // Takes over the field's text; `silent` leaves the value delegate out.
    virtual void confirmedValue(bool silent);

    STextEditBox* m_text_edit = nullptr;
    SButtonBox* m_up_button = nullptr;
    SButtonBox* m_down_button = nullptr;
    U8String m_suffix;             // written after the number
    bool m_show_plus_sign = false; // "+" before values above 0
    float m_hold_time = 0.0f;      // seconds the pressed step button has been held
    int m_entry_held = 0;          // see getEntryHeld

private:
    SStyle* newStyle(SStyle* source) override;
};

class SAbstractSpinBox::ConstructArgs : public SBorder::ConstructArgs {
public:
    // The main style is a default SAbstractSpinBox_Style; the field has padding 2/1/2/1; the step buttons
    // get the chart's spin-box button colours for "normal", "hover" and "press", padding 4/0/4/0 and a
    // rounded outer corner (top right for up, bottom right for down).
    ConstructArgs();

    bool m_show_buttons = true;
    bool m_show_plus_sign = false;
    U8String m_suffix;
    STextEditBox::ConstructArgs m_text_edit_args;
    SButtonBox::ConstructArgs m_up_button_args;
    SButtonBox::ConstructArgs m_down_button_args;
};

} // namespace Orv
