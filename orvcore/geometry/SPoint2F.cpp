/*
 * Reflection of both fields and the float point's text form, written with FloatSerializeDecimals
 * places and read through ReadFloatPair.
 */
#include "orvcore/geometry/SPoint2F.h"

#include "orvcore/math/ValueText.h"

namespace Orv {

ORV_REFLECT_VALUE_CLASS(SPoint2F, SDynamicValueObject);
ORV_REFLECT_FIELDS(SPoint2F) {
    ORV_FIELD(x);
    ORV_FIELD(y);
}

U8String SPoint2F::toString() const {
    return ValueText::JoinFloats({x, y}, FloatSerializeDecimals);
}

bool SPoint2F::fromString(const U8String& text) {
    return ValueText::ReadFloatPair(text, x, y);
}

} // namespace Orv
