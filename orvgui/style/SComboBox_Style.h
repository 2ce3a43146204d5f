#pragma once

#include "orvgui/style/SBorder_Style.h"

namespace Orv {

// Style of combo boxes: the chart's combo-box background and border colours, no border width, corners of
// radius 2 and a padding (8, 2, 2, 2) that leaves the border widths out.
class SComboBox_Style : public SBorder_Style {
    ORV_REFLECT_BODY(SComboBox_Style);

public:
    SComboBox_Style();
    // Copies every member, the owner widget and the property marks included.
    SComboBox_Style(const SComboBox_Style& other);
    SComboBox_Style& operator=(const SComboBox_Style& other);
    ~SComboBox_Style() override;

protected:
    SStyle* clone() const override;
    void assignment(const SStyle* other) override;
};

} // namespace Orv
