/*
 * Declares the border style, a control-widget style holding border widths, corner radii and
 * colour, plus the background colour, image, sizing, alignment, repeat and tint, and the padding
 * mode. Each property has a fluent setter, a plain setter and an inline getter over a protected
 * member. The getters return values, except the image getter, which returns the stored pointer.
 */
#pragma once

#include "orvcore/geometry/SRectCornerF.h"
#include "orvcore/geometry/SRectF.h"
#include "orvcore/math/SColorF.h"
#include "orvgui/style/SBackgroundSize.h"
#include "orvgui/style/SControlWidget_Style.h"
#include "orvgui/style/StyleEnums.h"

#include <cstdint>

namespace Orv {

// A forward declaration is enough because the style holds only a pointer to SImage.
class SImage;

// Style of bordered boxes: border, corner radii, background colour and image.
class SBorder_Style : public SControlWidget_Style {
    ORV_REFLECT_BODY(SBorder_Style);

public:
    SBorder_Style();
    // Copies every member, the owner widget and the property marks included.
    SBorder_Style(const SBorder_Style& other);
    SBorder_Style& operator=(const SBorder_Style& other);
    ~SBorder_Style() override;

    // Per property: the fluent setter (marks the property with `modified`, stores, returns the style),
    // the plain setter (pins the property, ends its transition, stores, invalidates the owner) and the getter.
    SBorder_Style& Border(SRectF value, bool modified);
    // Invalidates layout and paint; most other plain setters here repaint only.
    void setBorder(SRectF value);
    SRectF getBorder() const { return m_Border; }
    SBorder_Style& BorderRadius(SRectCornerF value, bool modified);
    void setBorderRadius(SRectCornerF value);
    SRectCornerF getBorderRadius() const { return m_BorderRadius; }
    SBorder_Style& BorderColor(SColorF value, bool modified);
    void setBorderColor(SColorF value);
    SColorF getBorderColor() const { return m_BorderColor; }
    SBorder_Style& BackgroundColor(SColorF value, bool modified);
    void setBackgroundColor(SColorF value);
    SColorF getBackgroundColor() const { return m_BackgroundColor; }
    SBorder_Style& BackgroundImage(SImage* value, bool modified);
    void setBackgroundImage(SImage* value);
    SImage* getBackgroundImage() const { return m_BackgroundImage; }
    SBorder_Style& BackgroundSize(SBackgroundSize value, bool modified);
    void setBackgroundSize(SBackgroundSize value);
    SBackgroundSize getBackgroundSize() const { return m_BackgroundSize; }
    SBorder_Style& BackgroundHAlign(EHAlign value, bool modified);
    void setBackgroundHAlign(EHAlign value);
    EHAlign getBackgroundHAlign() const { return m_BackgroundHAlign; }
    SBorder_Style& BackgroundVAlign(EVAlign value, bool modified);
    void setBackgroundVAlign(EVAlign value);
    EVAlign getBackgroundVAlign() const { return m_BackgroundVAlign; }
    SBorder_Style& BackgroundRepeat(EBackgroundRepeat value, bool modified);
    void setBackgroundRepeat(EBackgroundRepeat value);
    EBackgroundRepeat getBackgroundRepeat() const { return m_BackgroundRepeat; }
    SBorder_Style& BackgroundImageTint(bool value, bool modified);
    void setBackgroundImageTint(bool value);
    bool getBackgroundImageTint() const { return m_BackgroundImageTint; }
    SBorder_Style& PaddingSize(EPaddingSize value, bool modified);
    void setPaddingSize(EPaddingSize value);
    EPaddingSize getPaddingSize() const { return m_PaddingSize; }

protected:
    SStyle* clone() const override;
    void assignment(const SStyle* other) override;

    // Border widths; SRectF(1.0f) by default, set to 0 by SButtonBox_Style and SButton_Style.
    SRectF m_Border;
    SRectCornerF m_BorderRadius;
    SColorF m_BorderColor;
    SColorF m_BackgroundColor;
    // The defaulted destructor never deletes it, and the defaulted copies copy the pointer, so
    // copies share one image.
    SImage* m_BackgroundImage;
    bool m_BackgroundImageTint;
    // Per axis a pixel size or a SBackgroundSize code; Auto on both axes unless set.
    SBackgroundSize m_BackgroundSize;
    EHAlign m_BackgroundHAlign;
    EVAlign m_BackgroundVAlign;
    EBackgroundRepeat m_BackgroundRepeat;
    // SButton_Style changes it to NoBorder.
    EPaddingSize m_PaddingSize;
};

} // namespace Orv
