#pragma once

#include "orvgui/style/SCheckBox_Style.h"

namespace Orv {

// Style of radio boxes: a check box style whose default images are the embedded circular radio icons.
class SRadioBox_Style : public SCheckBox_Style {
    ORV_REFLECT_BODY(SRadioBox_Style);

public:
    SRadioBox_Style();
    // Copies every member, the owner widget and the property marks included.
    SRadioBox_Style(const SRadioBox_Style& other);
    SRadioBox_Style& operator=(const SRadioBox_Style& other);
    ~SRadioBox_Style() override;

protected:
    SStyle* clone() const override;
    void assignment(const SStyle* other) override;
};

} // namespace Orv
