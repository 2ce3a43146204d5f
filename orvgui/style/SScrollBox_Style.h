#pragma once

#include "orvgui/style/SBorder_Style.h"

namespace Orv {

// Style of scroll boxes: a border without an outline.
class SScrollBox_Style : public SBorder_Style {
    ORV_REFLECT_BODY(SScrollBox_Style);

public:
    SScrollBox_Style();
    // Copies every member, the owner widget and the property marks included.
    SScrollBox_Style(const SScrollBox_Style& other);
    SScrollBox_Style& operator=(const SScrollBox_Style& other);
    ~SScrollBox_Style() override;

protected:
    SStyle* clone() const override;
    void assignment(const SStyle* other) override;
};

} // namespace Orv
