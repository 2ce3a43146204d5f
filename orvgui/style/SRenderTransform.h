#pragma once

#include "orvcore/math/SRotator.h"
#include "orvcore/math/SVec3.h"
#include "orvcore/reflect/SDynamicValueObject.h"
#include "orvcore/reflect/SReflectBody.h"

namespace Orv {

// A widget's render transform: offset, rotation (degrees) and scale about a pivot given as fractions of
// the widget's size. Text form: "translate(x,y,z),rotator(r,p,y),scale(x,y,z),pivot(x,y,z)"; translate and
// rotator are left out when zero, scale and pivot are always written, so the text reads back equal.
class SRenderTransform : public SDynamicValueObject {
    ORV_REFLECT_BODY(SRenderTransform);

public:
    SRenderTransform() = default;
    SRenderTransform(const SRenderTransform&) = default;
    SRenderTransform& operator=(const SRenderTransform&) = default;
    ~SRenderTransform() override = default;

    bool operator==(const SRenderTransform& o) const {
        return m_translation == o.m_translation && m_rotation == o.m_rotation && m_scale == o.m_scale &&
               m_pivot == o.m_pivot;
    }
    bool operator!=(const SRenderTransform& o) const { return !(*this == o); }

    // False only when every member equals its default (a NaN component counts as different).
    bool hasTransform() const;
    // True when something leaves the widget's plane: z offset, roll, pitch, pivot z or scale z.
    bool has3DTransform() const;

    U8String toString() const override;
    // Reads the groups by name ("translate", "rotator", "scale", "pivot", case ignored); one, two or three
    // numbers set that many components. A syntax error gives false and changes nothing.
    bool fromString(const U8String& text) override;

    SVec3 m_translation{0.0f, 0.0f, 0.0f};
    SRotator m_rotation{0.0f, 0.0f, 0.0f};
    SVec3 m_scale{1.0f, 1.0f, 1.0f};
    SVec3 m_pivot{0.5f, 0.5f, 0.5f};
};

} // namespace Orv
