/*
 * Implements SRectF's edge-by-edge arithmetic, equality and text conversion, and registers its
 * four edges for reflection in left, top, right, bottom order. Each operator pairs an edge with
 * the same edge of the other value. toString writes the edges in field order, and fromString reads
 * them back, so a written value reads back to the same edges.
 */
#include "orvcore/geometry/SRectF.h"

#include "orvcore/math/ValueText.h"

namespace Orv {

SRectF SRectF::operator+(const SRectF& o) const {
    return SRectF(left + o.left, top + o.top, right + o.right, bottom + o.bottom);
}
SRectF SRectF::operator-(const SRectF& o) const {
    return SRectF(left - o.left, top - o.top, right - o.right, bottom - o.bottom);
}
SRectF SRectF::operator*(const SRectF& o) const {
    return SRectF(left * o.left, top * o.top, right * o.right, bottom * o.bottom);
}
SRectF SRectF::operator/(const SRectF& o) const {
    return SRectF(left / o.left, top / o.top, right / o.right, bottom / o.bottom);
}
bool SRectF::operator==(const SRectF& o) const {
    // Exact float comparison: edges that differ only by rounding compare unequal.
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
}

ORV_REFLECT_VALUE_CLASS(SRectF, SDynamicValueObject);
ORV_REFLECT_FIELDS(SRectF) {
    ORV_FIELD(left);
    ORV_FIELD(top);
    ORV_FIELD(right);
    ORV_FIELD(bottom);
}

U8String SRectF::toString() const {
    return ValueText::JoinFloats({left, top, right, bottom}, FloatSerializeDecimals);
}

// Short forms as in CSS: one value for all edges; two give left/right and top/bottom; three give left,
// top/bottom, right.
bool SRectF::fromString(const U8String& text) {
    ValueText::Items items;
    // A failed read resets every edge to zero, so no part of an earlier value survives.
    if (!ValueText::Read(text, items)) {
        *this = SRectF();
        return false;
    }
    // Items after the fourth are ignored. An empty item list succeeds and leaves every edge as it
    // was.
    const int n = items.size();
    if (n == 1) {
        left = top = right = bottom = ValueText::Float(items, 0);
    } else if (n == 2) {
        // For "4,8": left = right = 4 and top = bottom = 8.
        left = right = ValueText::Float(items, 0);
        top = bottom = ValueText::Float(items, 1);
    } else if (n == 3) {
        // For "1,2,3": left 1, top and bottom 2, right 3.
        left = ValueText::Float(items, 0);
        top = bottom = ValueText::Float(items, 1);
        right = ValueText::Float(items, 2);
    } else if (n >= 4) {
        left = ValueText::Float(items, 0);
        top = ValueText::Float(items, 1);
        right = ValueText::Float(items, 2);
        bottom = ValueText::Float(items, 3);
    }
    return true;
}

} // namespace Orv
