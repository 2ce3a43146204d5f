#pragma once

#include "orvgui/style/SAbstractTextEdit_Style.h"

namespace Orv {

// Style of the rich text edit box: the text edit defaults (wrapping, editable).
class SRichTextEditBox_Style : public SAbstractTextEdit_Style {
    ORV_REFLECT_BODY(SRichTextEditBox_Style);

public:
    SRichTextEditBox_Style();
    // Copies every member, the owner widget and the property marks included.
    SRichTextEditBox_Style(const SRichTextEditBox_Style& other);
    SRichTextEditBox_Style& operator=(const SRichTextEditBox_Style& other);
    ~SRichTextEditBox_Style() override;

protected:
    SStyle* clone() const override;
    void assignment(const SStyle* other) override;
};

} // namespace Orv
