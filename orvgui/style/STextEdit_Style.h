#pragma once

#include "orvgui/style/STextEditBox_Style.h"

namespace Orv {

// Style of the framed text edit: a 1-unit border with corners of radius 2, padding 4/2/4/2 inside the
// border, and the colour chart's text-edit background and border.
class STextEdit_Style : public STextEditBox_Style {
    ORV_REFLECT_BODY(STextEdit_Style);

public:
    STextEdit_Style();
    // Copies every member, the owner widget and the property marks included; a move copies too.
    STextEdit_Style(const STextEdit_Style& other);
    STextEdit_Style& operator=(const STextEdit_Style& other);
    ~STextEdit_Style() override;

protected:
    SStyle* clone() const override;
    void assignment(const SStyle* other) override;
};

} // namespace Orv
