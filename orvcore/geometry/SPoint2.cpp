/*
 * Integer point: division that guards against a zero divisor, reflection of both fields, and the
 * text form.
 */
#include "orvcore/geometry/SPoint2.h"

#include "orvcore/math/ValueText.h"

namespace Orv {

SPoint2 SPoint2::operator/(const SPoint2& o) const {
    // Each field is checked on its own: (7, 9) / (2, 0) gives (3, 0).
    return SPoint2(o.x != 0 ? x / o.x : 0, o.y != 0 ? y / o.y : 0);
}

ORV_REFLECT_VALUE_CLASS(SPoint2, SDynamicValueObject);
ORV_REFLECT_FIELDS(SPoint2) {
    ORV_FIELD(x);
    ORV_FIELD(y);
}

U8String SPoint2::toString() const {
    return ValueText::JoinInts({x, y});
}

bool SPoint2::fromString(const U8String& text) {
    ValueText::Items items;
    // Text that cannot be read resets the point to (0, 0) and reports failure.
    if (!ValueText::Read(text, items)) {
        *this = SPoint2();
        return false;
    }
    const int n = items.size();
    // One item fills both fields, and items past the second are ignored. A count of 0 leaves the
    // fields as they were and still returns true.
    if (n == 1) {
        x = y = ValueText::Int(items, 0);
    } else if (n >= 2) {
        x = ValueText::Int(items, 0);
        y = ValueText::Int(items, 1);
    }
    return true;
}

} // namespace Orv
