#pragma once

#include "orvcore/math/SColorF.h"
#include "orvcore/string/U8String.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/widget/SLabel.h"

namespace Orv {

class SButton_Style;

// The ready-made push button: a button box with one label child showing its text, the colour chart's
// button looks and "hover" (with a background fade) and "press" states. The label is a child widget, so
// it goes with the button's subtree (destroyAll). GUI thread only.
class SButton : public SButtonBox {
    ORV_REFLECT_BODY(SButton);

public:
    class ConstructArgs;

    SButton();
    // Default arguments: a default SButton_Style, the text "Button" in the chart's text colour, the
    // "hover" and "press" states.
    static ConstructArgs MakeConstructArgs();
    ~SButton() override;

    // The label child (null before construction); change the text through it.
    SLabel* getLabel() const { return m_label; }

    SButton_Style* getStyle() const;
    SButton_Style* getState(const U8String& name);

    SAbstractConstructArgs* newConstructArgs() override;

protected:
    // The button box's construction, then the label, built from the arguments' label block with the
    // button's text and text colour, appended as the last child.
    void onConstruct(SAbstractConstructArgs* args) override;

private:
    SStyle* newStyle(SStyle* source) override;

    SLabel* m_label = nullptr;
};

class SButton::ConstructArgs : public SButtonBox::ConstructArgs {
public:
    // The main style is a default SButton_Style; the label block's style is centred both ways.
    ConstructArgs();

    void construct() override;
    // Focusable, and the "hover" and "press" state styles.
    void setupDefaultStyle();

    ConstructArgs& Text(const U8String& text) {
        m_text = text;
        return *this;
    }
    ConstructArgs& TextColor(const SColorF& color) {
        m_text_color = color;
        return *this;
    }

    U8String m_text;
    SColorF m_text_color;
    SLabel::ConstructArgs m_label_args;
};

} // namespace Orv
