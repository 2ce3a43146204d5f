#pragma once

#include "orvcore/math/SColorF.h"
#include "orvcore/math/SVec2.h"
#include "orvgui/style/SWidget_Style.h"
#include "orvgui/style/StyleEnums.h"

#include <cstdint>

namespace Orv {

// Style of labels: font size, text colour and shadow, wrapping, overflow and text alignment.
class SLabel_Style : public SWidget_Style {
    ORV_REFLECT_BODY(SLabel_Style);

public:
    SLabel_Style();
    // Copies every member, the owner widget and the property marks included.
    SLabel_Style(const SLabel_Style& other);
    SLabel_Style& operator=(const SLabel_Style& other);
    ~SLabel_Style() override;

    // Per property: the fluent setter (marks the property with `modified`, stores, returns the style),
    // the plain setter (pins the property, ends its transition, stores, invalidates the owner) and the getter.
    SLabel_Style& FontSize(uint16_t value, bool modified);
    void setFontSize(uint16_t value);
    uint16_t getFontSize() const { return m_FontSize; }
    SLabel_Style& Color(SColorF value, bool modified);
    void setColor(SColorF value);
    SColorF getColor() const { return m_Color; }
    SLabel_Style& Shadow(SColorF value, bool modified);
    void setShadow(SColorF value);
    SColorF getShadow() const { return m_Shadow; }
    SLabel_Style& ShadowOffset(SVec2 value, bool modified);
    void setShadowOffset(SVec2 value);
    SVec2 getShadowOffset() const { return m_ShadowOffset; }
    SLabel_Style& AutoWarp(bool value, bool modified);
    void setAutoWarp(bool value);
    bool getAutoWarp() const { return m_AutoWarp; }
    SLabel_Style& TextOverflow(ETextOverflow value, bool modified);
    void setTextOverflow(ETextOverflow value);
    ETextOverflow getTextOverflow() const { return m_TextOverflow; }
    SLabel_Style& TextHAlign(ETextHAlign value, bool modified);
    void setTextHAlign(ETextHAlign value);
    ETextHAlign getTextHAlign() const { return m_TextHAlign; }
    SLabel_Style& TextVAlign(ETextVAlign value, bool modified);
    void setTextVAlign(ETextVAlign value);
    ETextVAlign getTextVAlign() const { return m_TextVAlign; }

protected:
    SStyle* clone() const override;
    void assignment(const SStyle* other) override;

    bool m_AutoWarp;
    uint16_t m_FontSize;
    SColorF m_Color;
    SColorF m_Shadow;
    SVec2 m_ShadowOffset;
    ETextOverflow m_TextOverflow;
    ETextHAlign m_TextHAlign;
    ETextVAlign m_TextVAlign;
};

} // namespace Orv
