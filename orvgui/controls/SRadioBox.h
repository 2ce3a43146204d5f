#pragma once

#include "orvgui/controls/SCheckBox.h"

namespace Orv {

class SRadioBox_Style;

// The toolkit's radio button: a check box with circular icons whose click only ever checks it and silently
// unchecks every other radio box under the same parent (the group is the set of siblings; there is no
// group object). setChecked from code touches only its own box. GUI thread only.
class SRadioBox : public SCheckBox {
    ORV_REFLECT_BODY(SRadioBox);

public:
    class ConstructArgs;

    SRadioBox();
    // Default arguments: a default SRadioBox_Style, the text "CheckBox", unchecked.
    static ConstructArgs MakeConstructArgs();
    ~SRadioBox() override;

    SRadioBox_Style* getStyle() const;
    SRadioBox_Style* getState(const U8String& name);

    SAbstractConstructArgs* newConstructArgs() override;

protected:
    // Nothing when already checked; else unchecks the radio siblings silently, checks this box, then
    // onChecked(true) and the delegate with true.
    void onClick() override;

private:
    SStyle* newStyle(SStyle* source) override;
};

class SRadioBox::ConstructArgs : public SCheckBox::ConstructArgs {
public:
    // The check box's arguments with a default SRadioBox_Style.
    ConstructArgs();
};

} // namespace Orv
