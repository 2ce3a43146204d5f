#pragma once

#include "orvcore/reflect/SDynamicValueObject.h"
#include "orvcore/reflect/SReflect.h"
#include "orvcore/string/U8String.h"

namespace Orv {

// Three rotation angles in degrees. The widget render transform applies RotationX(roll), RotationY(pitch)
// and RotationZ(yaw) in that order; yaw turns in the screen plane.
class SRotator : public SDynamicValueObject {
    ORV_REFLECT_BODY(SRotator);

public:
    float roll = 0.0f;
    float pitch = 0.0f;
    float yaw = 0.0f;

    SRotator() = default;
    SRotator(float v) : roll(v), pitch(v), yaw(v) {}
    SRotator(float roll_, float pitch_, float yaw_) : roll(roll_), pitch(pitch_), yaw(yaw_) {}

    SRotator operator+(const SRotator& o) const { return SRotator(roll + o.roll, pitch + o.pitch, yaw + o.yaw); }
    SRotator operator-(const SRotator& o) const { return SRotator(roll - o.roll, pitch - o.pitch, yaw - o.yaw); }
    SRotator operator*(const SRotator& o) const { return SRotator(roll * o.roll, pitch * o.pitch, yaw * o.yaw); }
    SRotator operator/(const SRotator& o) const { return SRotator(roll / o.roll, pitch / o.pitch, yaw / o.yaw); }
    bool operator==(const SRotator& o) const { return roll == o.roll && pitch == o.pitch && yaw == o.yaw; }
    bool operator!=(const SRotator& o) const { return !(*this == o); }

    // Text form: the fields separated by "," without blanks.
    U8String toString() const override;
    bool fromString(const U8String& text) override;
};

} // namespace Orv
