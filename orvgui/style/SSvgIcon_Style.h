#pragma once

#include "orvcore/math/SColorF.h"
#include "orvgui/style/SBox_Style.h"

#include <cstdint>

namespace Orv {

class SSvgImage;

// Style of SVG icons: the image (not owned) and its tint; centred by default.
class SSvgIcon_Style : public SBox_Style {
    ORV_REFLECT_BODY(SSvgIcon_Style);

public:
    SSvgIcon_Style();
    // Copies every member, the owner widget and the property marks included.
    SSvgIcon_Style(const SSvgIcon_Style& other);
    SSvgIcon_Style& operator=(const SSvgIcon_Style& other);
    ~SSvgIcon_Style() override;

    // Per property: the fluent setter (marks the property with `modified`, stores, returns the style),
    // the plain setter (pins the property, ends its transition, stores, invalidates the owner) and the getter.
    SSvgIcon_Style& Svg(SSvgImage* value, bool modified);
    void setSvg(SSvgImage* value);
    SSvgImage* getSvg() const { return m_Svg; }
    SSvgIcon_Style& Color(SColorF value, bool modified);
    void setColor(SColorF value);
    SColorF getColor() const { return m_Color; }

protected:
    SStyle* clone() const override;
    void assignment(const SStyle* other) override;

    SColorF m_Color;
    SSvgImage* m_Svg;
};

} // namespace Orv
