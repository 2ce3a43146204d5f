#pragma once

#include "orvgui/controls/SBox.h"

namespace Orv {

class SControlWidget_Style;

// Base of the interactive widgets: a box with a pointer shape in its style and a focusable flag.
// FIXME: the pointer and focus notifications, their twelve delegates, the hover and press states and the
// tool tip come with the control widgets' event handling; until then a control lays out and paints as a box.
// GUI thread only.
class SControlWidget : public SBox {
    ORV_REFLECT_BODY(SControlWidget);

public:
    class ConstructArgs;

    SControlWidget();
    // Default arguments: a default SControlWidget_Style, not focusable.
    static ConstructArgs MakeConstructArgs();
    ~SControlWidget() override;

    SControlWidget_Style* getStyle() const;
    SControlWidget_Style* getState(const U8String& name);
    bool isFocusable() const { return m_focusable; }

    SAbstractConstructArgs* newConstructArgs() override;

protected:
    // The box's construction, then the arguments' focusable flag.
    void onConstruct(SAbstractConstructArgs* args) override;

private:
    SStyle* newStyle(SStyle* source) override;

    bool m_focusable = false;
};

class SControlWidget::ConstructArgs : public SBox::ConstructArgs {
public:
    // The main style is a default SControlWidget_Style.
    ConstructArgs();

    bool m_focusable = false;
};

} // namespace Orv
