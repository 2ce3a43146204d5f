#pragma once

#include "orvcore/geometry/SRectCornerF.h"
#include "orvcore/geometry/SRectF.h"
#include "orvcore/math/SColorF.h"
#include "orvgui/style/SPopupWindow_Style.h"

#include <cstdint>

namespace Orv {

// Style of menu windows. Its border members are its own storage and hide the window style's members of
// the same names: the accessors here reach these, style sheets and the XML builder reach the window
// style's (reflected) m_Border and m_BorderRadius.
class SMenuWindow_Style : public SPopupWindow_Style {
    ORV_REFLECT_BODY(SMenuWindow_Style);

public:
    SMenuWindow_Style();
    // Copies every member, the owner widget and the property marks included.
    SMenuWindow_Style(const SMenuWindow_Style& other);
    SMenuWindow_Style& operator=(const SMenuWindow_Style& other);
    ~SMenuWindow_Style() override;

    // Per property: the fluent setter (marks the property with `modified`, stores, returns the style),
    // the plain setter (pins the property, ends its transition, stores, invalidates the owner) and the getter.
    SMenuWindow_Style& BorderColor(SColorF value, bool modified);
    void setBorderColor(SColorF value);
    SColorF getBorderColor() const { return m_BorderColor; }
    SMenuWindow_Style& Border(SRectF value, bool modified);
    void setBorder(SRectF value);
    SRectF getBorder() const { return m_Border; }
    SMenuWindow_Style& BorderRadius(SRectCornerF value, bool modified);
    void setBorderRadius(SRectCornerF value);
    SRectCornerF getBorderRadius() const { return m_BorderRadius; }
    SMenuWindow_Style& DividingLineColor(SColorF value, bool modified);
    void setDividingLineColor(SColorF value);
    SColorF getDividingLineColor() const { return m_DividingLineColor; }
    SMenuWindow_Style& ShadowColor(SColorF value, bool modified);
    void setShadowColor(SColorF value);
    SColorF getShadowColor() const { return m_ShadowColor; }

protected:
    SStyle* clone() const override;
    void assignment(const SStyle* other) override;

    SColorF m_BorderColor;       // not reflected
    SRectF m_Border;             // not reflected
    SRectCornerF m_BorderRadius; // not reflected
    SColorF m_DividingLineColor; // not reflected
    SColorF m_ShadowColor;       // not reflected
};

} // namespace Orv
