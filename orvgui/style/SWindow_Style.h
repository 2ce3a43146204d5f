#pragma once

#include "orvcore/geometry/SRectCornerF.h"
#include "orvcore/geometry/SRectF.h"
#include "orvcore/math/SColorF.h"
#include "orvgui/style/SAbstractWindow_Style.h"

#include <cstdint>

namespace Orv {

class SSvgImage;

// Style of framed windows: title-bar heights, border, corner radii, shadow colour, icon (not owned).
class SWindow_Style : public SAbstractWindow_Style {
    ORV_REFLECT_BODY(SWindow_Style);

public:
    SWindow_Style();
    // Copies every member, the owner widget and the property marks included.
    SWindow_Style(const SWindow_Style& other);
    SWindow_Style& operator=(const SWindow_Style& other);
    ~SWindow_Style() override;

    // Per property: the fluent setter (marks the property with `modified`, stores, returns the style),
    // the plain setter (pins the property, ends its transition, stores, invalidates the owner) and the getter.
    SWindow_Style& MaximizeTitleHeight(float value, bool modified);
    void setMaximizeTitleHeight(float value);
    float getMaximizeTitleHeight() const { return m_MaximizeTitleHeight; }
    SWindow_Style& TitleHeight(float value, bool modified);
    void setTitleHeight(float value);
    float getTitleHeight() const { return m_TitleHeight; }
    SWindow_Style& Border(SRectF value, bool modified);
    void setBorder(SRectF value);
    SRectF getBorder() const { return m_Border; }
    SWindow_Style& BorderRadius(SRectCornerF value, bool modified);
    void setBorderRadius(SRectCornerF value);
    SRectCornerF getBorderRadius() const { return m_BorderRadius; }
    SWindow_Style& BorderColor(SColorF value, bool modified);
    void setBorderColor(SColorF value);
    SColorF getBorderColor() const { return m_BorderColor; }
    SWindow_Style& ShadowColor(SColorF value, bool modified);
    void setShadowColor(SColorF value);
    SColorF getShadowColor() const { return m_ShadowColor; }
    SWindow_Style& BackgroundMargin(SRectF value, bool modified);
    void setBackgroundMargin(SRectF value);
    SRectF getBackgroundMargin() const { return m_BackgroundMargin; }
    SWindow_Style& DPI(float value, bool modified);
    void setDPI(float value);
    float getDPI() const { return m_DPI; }
    SWindow_Style& SvgIcon(SSvgImage* value, bool modified);
    void setSvgIcon(SSvgImage* value);
    SSvgImage* getSvgIcon() const { return m_SvgIcon; }

protected:
    SStyle* clone() const override;
    void assignment(const SStyle* other) override;

    float m_TitleHeight;
    float m_MaximizeTitleHeight;
    SRectCornerF m_BorderRadius;
    SRectF m_Border;
    SColorF m_BorderColor;     // not reflected
    SColorF m_ShadowColor;     // not reflected
    SRectF m_BackgroundMargin; // not reflected
    float m_DPI;               // not reflected
    SSvgImage* m_SvgIcon;      // not reflected
};

} // namespace Orv
