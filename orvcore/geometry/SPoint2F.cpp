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
    ValueText::Items items;
    if (!ValueText::Read(text, items)) {
        *this = SPoint2F();
        return false;
    }
    const int n = items.size();
    if (n == 1) {
        x = y = ValueText::Float(items, 0);
    } else if (n >= 2) {
        x = ValueText::Float(items, 0);
        y = ValueText::Float(items, 1);
    }
    return true;
}

} // namespace Orv
