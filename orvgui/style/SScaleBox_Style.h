#pragma once

#include "orvgui/style/SWidget_Style.h"

#include <cstdint>

namespace Orv {

// Style of scale boxes: the scale factor and whether inherited scale is ignored. m_Scale has no style
// name: style sheets reach it by its field name only.
class SScaleBox_Style : public SWidget_Style {
    ORV_REFLECT_BODY(SScaleBox_Style);

public:
    SScaleBox_Style();
    // Copies every member, the owner widget and the property marks included.
    SScaleBox_Style(const SScaleBox_Style& other);
    SScaleBox_Style& operator=(const SScaleBox_Style& other);
    ~SScaleBox_Style() override;

    // Per property: the fluent setter (marks the property with `modified`, stores, returns the style),
    // the plain setter (pins the property, ends its transition, stores, invalidates the owner) and the getter.
    SScaleBox_Style& IgnoreInheritedScale(bool value, bool modified);
    void setIgnoreInheritedScale(bool value);
    bool getIgnoreInheritedScale() const { return m_IgnoreInheritedScale; }
    SScaleBox_Style& Scale(float value, bool modified);
    void setScale(float value);
    float getScale() const { return m_Scale; }

protected:
    SStyle* clone() const override;
    void assignment(const SStyle* other) override;

    float m_Scale;
    bool m_IgnoreInheritedScale;
};

} // namespace Orv
