/*
 * Implements SSize's guarded division and tolerance comparison, reflects width and height, and
 * converts the size to and from integer text. In the text form, a single value stands for both
 * fields.
 */
#include "orvcore/geometry/SSize.h"

#include "orvcore/math/ValueText.h"

#include <cmath>

namespace Orv {

SSize SSize::operator/(const SSize& o) const {
    return SSize(o.width != 0 ? width / o.width : 0, o.height != 0 ? height / o.height : 0);
}

bool SSize::equals(const SSize& o, float tolerance) const {
    // The differences are taken in int32 and then converted. At tolerance 0.5 only exact matches
    // pass, while 1.0 allows a difference of one in each field.
    return std::fabs(static_cast<float>(width - o.width)) <= tolerance &&
           std::fabs(static_cast<float>(height - o.height)) <= tolerance;
}

ORV_REFLECT_VALUE_CLASS(SSize, SDynamicValueObject);
ORV_REFLECT_FIELDS(SSize) {
    ORV_FIELD(width);
    ORV_FIELD(height);
}

U8String SSize::toString() const {
    return ValueText::JoinInts({width, height});
}

bool SSize::fromString(const U8String& text) {
    ValueText::Items items;
    if (!ValueText::Read(text, items)) {
        *this = SSize();
        return false;
    }
    // A failed read resets both fields to zero. Items past the second are ignored, and an empty
    // list leaves both fields unchanged.
    const int n = items.size();
    if (n == 1) {
        width = height = ValueText::Int(items, 0);
    } else if (n >= 2) {
        width = ValueText::Int(items, 0);
        height = ValueText::Int(items, 1);
    }
    return true;
}

} // namespace Orv
