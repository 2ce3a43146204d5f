#pragma once

#include "orvgui/controls/STextEditBox.h"

namespace Orv {

class STextEdit_Style;

// The text edit box with a visible frame: a 1-unit rounded border, padding, the colour chart's background
// and border colours, and an "active" state that eases the border to the active colour while the control
// has the focus. GUI thread only.
class STextEdit : public STextEditBox {
    ORV_REFLECT_BODY(STextEdit);

public:
    class ConstructArgs;

    STextEdit();
    // Default arguments: a default STextEdit_Style, focusable, and the "active" state.
    static ConstructArgs MakeConstructArgs();
    ~STextEdit() override;

    STextEdit_Style* getStyle() const;
    STextEdit_Style* getState(const U8String& name);

    SAbstractConstructArgs* newConstructArgs() override;

protected:
    // "active" while focused, "normal" after; these replace the abstract edit's focus handlers.
    void onFocus() override;
    void onLostFocus() override;

private:
    SStyle* newStyle(SStyle* source) override;
};

class STextEdit::ConstructArgs : public STextEditBox::ConstructArgs {
public:
    // The main style is a default STextEdit_Style.
    ConstructArgs();

    // Focusable, and the default styles.
    void construct() override;
    // The "active" state: the chart's active border colour, eased in over 0.4 s.
    void setupDefaultStyle();
};

} // namespace Orv
