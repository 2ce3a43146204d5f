/*
 * Reflects the three angles as fields and converts them to and from a comma-separated float list
 * through ValueText.
 */
#include "orvcore/math/SRotator.h"

#include "orvcore/math/ValueText.h"

namespace Orv {

ORV_REFLECT_VALUE_CLASS(SRotator, SDynamicValueObject);
ORV_REFLECT_FIELDS(SRotator) {
    ORV_FIELD(roll);
    ORV_FIELD(pitch);
    ORV_FIELD(yaw);
}

U8String SRotator::toString() const {
    return ValueText::JoinFloats({roll, pitch, yaw}, FloatSerializeDecimals);
}

bool SRotator::fromString(const U8String& text) {
    ValueText::Items items;
    if (!ValueText::Read(text, items)) {
        *this = SRotator();
        return false;
    }
    const int n = items.size();
    // One item sets all three angles, two set roll and pitch and zero yaw, and zero items leave
    // the rotator unchanged but still succeed.
    if (n == 1) {
        roll = pitch = yaw = ValueText::Float(items, 0);
    } else if (n >= 2) {
        roll = ValueText::Float(items, 0);
        pitch = ValueText::Float(items, 1);
        yaw = n >= 3 ? ValueText::Float(items, 2) : 0.0f;
    }
    return true;
}

} // namespace Orv
