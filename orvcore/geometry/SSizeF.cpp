/*
 * Implements SSizeF's tolerance comparison, reflection and text conversion. A single text value
 * sets both width and height, and a failed read resets both to zero.
 */
#include "orvcore/geometry/SSizeF.h"

#include "orvcore/math/ValueText.h"

#include <cmath>

namespace Orv {

bool SSizeF::equals(const SSizeF& o, float tolerance) const {
    // The tolerance is inclusive: 1.0 and 1.5 count as equal at tolerance 0.5.
    return std::fabs(width - o.width) <= tolerance && std::fabs(height - o.height) <= tolerance;
}

ORV_REFLECT_VALUE_CLASS(SSizeF, SDynamicValueObject);
ORV_REFLECT_FIELDS(SSizeF) {
    ORV_FIELD(width);
    ORV_FIELD(height);
}

U8String SSizeF::toString() const {
    return ValueText::JoinFloats({width, height}, FloatSerializeDecimals);
}

bool SSizeF::fromString(const U8String& text) {
    ValueText::Items items;
    if (!ValueText::Read(text, items)) {
        *this = SSizeF();
        return false;
    }
    const int n = items.size();
    if (n == 1) {
        width = height = ValueText::Float(items, 0);
    } else if (n >= 2) {
        width = ValueText::Float(items, 0);
        height = ValueText::Float(items, 1);
    }
    return true;
}

} // namespace Orv
