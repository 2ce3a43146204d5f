#pragma once

#include "orvcore/math/SColorF.h"
#include "orvgui/style/SBox_Style.h"

namespace Orv {

// Style of effect views: how strongly the backdrop is blurred (0 to 1) and the colour laid over it.
class SEffectView_Style : public SBox_Style {
    ORV_REFLECT_BODY(SEffectView_Style);

public:
    SEffectView_Style();
    // Copies every member, the owner widget and the property marks included.
    SEffectView_Style(const SEffectView_Style& other);
    SEffectView_Style(SEffectView_Style&& other);
    SEffectView_Style& operator=(const SEffectView_Style& other);
    SEffectView_Style& operator=(SEffectView_Style&& other);
    ~SEffectView_Style() override;

    // Per property: the fluent setter (marks the property with `modified`, stores, returns the style),
    // the plain setter (pins the property, ends its transition, stores, invalidates the owner) and the getter.
    SEffectView_Style& Blur(float value, bool modified);
    void setBlur(float value);
    float getBlur() const { return m_Blur; }
    SEffectView_Style& BackgroundColor(SColorF value, bool modified);
    void setBackgroundColor(SColorF value);
    SColorF getBackgroundColor() const { return m_BackgroundColor; }

protected:
    SStyle* clone() const override;
    void assignment(const SStyle* other) override;

    float m_Blur;
    SColorF m_BackgroundColor;
};

} // namespace Orv
