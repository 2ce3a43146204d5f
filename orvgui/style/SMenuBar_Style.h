#pragma once

#include "orvcore/geometry/SRectCornerF.h"
#include "orvgui/style/SBorder_Style.h"

namespace Orv {

// Style of menu bars: the bar's own panel (the chart's menu-bar background, no border by default) and the
// corner radius its title buttons are built with.
class SMenuBar_Style : public SBorder_Style {
    ORV_REFLECT_BODY(SMenuBar_Style);

public:
    SMenuBar_Style();
    // Copies every member, the owner widget and the property marks included.
    SMenuBar_Style(const SMenuBar_Style& other);
    SMenuBar_Style& operator=(const SMenuBar_Style& other);
    ~SMenuBar_Style() override;

    // The fluent setter (marks the property with `modified`, stores, returns the style), the plain setter
    // (pins the property, ends its transition, stores, asks for a repaint) and the getter. Title buttons take
    // the radius when they are built; a later change leaves existing buttons as they are.
    SMenuBar_Style& MenuButtonRadius(SRectCornerF value, bool modified);
    void setMenuButtonRadius(SRectCornerF value);
    SRectCornerF getMenuButtonRadius() const { return m_MenuButtonRadius; }

protected:
    SStyle* clone() const override;
    void assignment(const SStyle* other) override;

    SRectCornerF m_MenuButtonRadius;
};

} // namespace Orv
