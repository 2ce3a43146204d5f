#pragma once

#include "orvgui/style/SPopupWindow_Style.h"

namespace Orv {

// Style of a combo box's pop-up list: the chart's list background and border colours, corners of radius 2
// and a clip radius of 1.
class SComboMenuWindow_Style : public SPopupWindow_Style {
    ORV_REFLECT_BODY(SComboMenuWindow_Style);

public:
    SComboMenuWindow_Style();
    // Copies every member, the owner widget and the property marks included.
    SComboMenuWindow_Style(const SComboMenuWindow_Style& other);
    SComboMenuWindow_Style& operator=(const SComboMenuWindow_Style& other);
    ~SComboMenuWindow_Style() override;

protected:
    SStyle* clone() const override;
    void assignment(const SStyle* other) override;
};

} // namespace Orv
