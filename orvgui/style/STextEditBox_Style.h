#pragma once

#include "orvcore/math/SColorF.h"
#include "orvgui/style/SAbstractTextEdit_Style.h"

#include <cstdint>

namespace Orv {

// Style of the plain-text edit boxes: one font size and colour for the whole text, the hint text's colour
// and whether line breaks may be typed. A text edit box does not wrap unless its style says so.
class STextEditBox_Style : public SAbstractTextEdit_Style {
    ORV_REFLECT_BODY(STextEditBox_Style);

public:
    STextEditBox_Style();
    // Copies every member, the owner widget and the property marks included.
    STextEditBox_Style(const STextEditBox_Style& other);
    STextEditBox_Style& operator=(const STextEditBox_Style& other);
    ~STextEditBox_Style() override;

    // Per property: the fluent setter (marks the property with `modified`, stores, returns the style),
    // the plain setter (pins the property, ends its transition, stores, invalidates the owner's layout and
    // paint) and the getter.
    STextEditBox_Style& FontSize(uint16_t value, bool modified);
    void setFontSize(uint16_t value);
    uint16_t getFontSize() const { return m_FontSize; }
    STextEditBox_Style& Color(SColorF value, bool modified);
    void setColor(SColorF value);
    SColorF getColor() const { return m_Color; }
    // Set in code only: no style-sheet property names it.
    STextEditBox_Style& HintTextColor(SColorF value, bool modified);
    void setHintTextColor(SColorF value);
    SColorF getHintTextColor() const { return m_HintTextColor; }
    // Set in code only: no style-sheet property names it.
    STextEditBox_Style& MultiLine(bool value, bool modified);
    void setMultiLine(bool value);
    bool getMultiLine() const { return m_MultiLine; }

protected:
    SStyle* clone() const override;
    void assignment(const SStyle* other) override;

    uint16_t m_FontSize;
    SColorF m_Color;
    SColorF m_HintTextColor;
    bool m_MultiLine;
};

} // namespace Orv
