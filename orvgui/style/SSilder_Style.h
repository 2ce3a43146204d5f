#pragma once

#include "orvcore/geometry/SRectCornerF.h"
#include "orvcore/geometry/SRectF.h"
#include "orvcore/math/SColorF.h"
#include "orvcore/math/SVec2.h"
#include "orvgui/style/SControlWidget_Style.h"

namespace Orv {

// Style of sliders: handle size, border, corners and colours, track height, corners and colours.
class SSilder_Style : public SControlWidget_Style {
    ORV_REFLECT_BODY(SSilder_Style);

public:
    SSilder_Style();
    // Copies every member, the owner widget and the property marks included.
    SSilder_Style(const SSilder_Style& other);
    SSilder_Style& operator=(const SSilder_Style& other);
    ~SSilder_Style() override;

    // Per property: the fluent setter (marks the property with `modified`, stores, returns the style),
    // the plain setter (pins the property, ends its transition, stores, invalidates the owner) and the getter.
    SSilder_Style& HandleSize(SVec2 value, bool modified);
    void setHandleSize(SVec2 value);
    SVec2 getHandleSize() const { return m_HandleSize; }
    SSilder_Style& HandleBorder(SRectF value, bool modified);
    void setHandleBorder(SRectF value);
    SRectF getHandleBorder() const { return m_HandleBorder; }
    SSilder_Style& HandleBorderRadius(SRectCornerF value, bool modified);
    void setHandleBorderRadius(SRectCornerF value);
    SRectCornerF getHandleBorderRadius() const { return m_HandleBorderRadius; }
    SSilder_Style& HandleColor(SColorF value, bool modified);
    void setHandleColor(SColorF value);
    SColorF getHandleColor() const { return m_HandleColor; }
    SSilder_Style& HandleHoverColor(SColorF value, bool modified);
    void setHandleHoverColor(SColorF value);
    SColorF getHandleHoverColor() const { return m_HandleHoverColor; }
    SSilder_Style& HandleBorderColor(SColorF value, bool modified);
    void setHandleBorderColor(SColorF value);
    SColorF getHandleBorderColor() const { return m_HandleBorderColor; }
    SSilder_Style& HandleBorderHoverColor(SColorF value, bool modified);
    void setHandleBorderHoverColor(SColorF value);
    SColorF getHandleBorderHoverColor() const { return m_HandleBorderHoverColor; }
    SSilder_Style& LineRadius(SRectCornerF value, bool modified);
    void setLineRadius(SRectCornerF value);
    SRectCornerF getLineRadius() const { return m_LineRadius; }
    SSilder_Style& LineHeight(float value, bool modified);
    void setLineHeight(float value);
    float getLineHeight() const { return m_LineHeight; }
    SSilder_Style& LineColor(SColorF value, bool modified);
    void setLineColor(SColorF value);
    SColorF getLineColor() const { return m_LineColor; }
    SSilder_Style& LineFillColor(SColorF value, bool modified);
    void setLineFillColor(SColorF value);
    SColorF getLineFillColor() const { return m_LineFillColor; }

protected:
    SStyle* clone() const override;
    void assignment(const SStyle* other) override;

    SVec2 m_HandleSize;
    SRectF m_HandleBorder;
    SRectCornerF m_HandleBorderRadius;
    SColorF m_HandleColor;
    SColorF m_HandleHoverColor;
    SColorF m_HandleBorderColor;
    SColorF m_HandleBorderHoverColor;
    SRectCornerF m_LineRadius;
    float m_LineHeight;
    SColorF m_LineColor;
    SColorF m_LineFillColor;
};

} // namespace Orv
