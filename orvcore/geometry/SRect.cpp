/*
 * Field-wise arithmetic, equality, reflection and text form of the integer edge set. Each operator
 * treats the four fields independently, so the same code serves both rectangles and insets.
 * Division goes through Divide, which turns a zero divisor into 0 for that field. Text is written
 * as four integers in left, top, right, bottom order and read back with the short forms.
 */
#include "orvcore/geometry/SRect.h"

#include "orvcore/math/ValueText.h"

namespace Orv {

namespace {

// Integer division truncates: Divide(-7, 2) is -3 and Divide(5, 0) is 0.
int32_t Divide(int32_t a, int32_t b) {
    return b != 0 ? a / b : 0;
}

} // namespace

SRect SRect::operator+(const SRect& o) const {
    return SRect(left + o.left, top + o.top, right + o.right, bottom + o.bottom);
}
SRect SRect::operator-(const SRect& o) const {
    return SRect(left - o.left, top - o.top, right - o.right, bottom - o.bottom);
}
SRect SRect::operator*(const SRect& o) const {
    return SRect(left * o.left, top * o.top, right * o.right, bottom * o.bottom);
}
SRect SRect::operator/(const SRect& o) const {
    return SRect(Divide(left, o.left), Divide(top, o.top), Divide(right, o.right), Divide(bottom, o.bottom));
}
bool SRect::operator==(const SRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
}

ORV_REFLECT_VALUE_CLASS(SRect, SDynamicValueObject);
ORV_REFLECT_FIELDS(SRect) {
    ORV_FIELD(left);
    ORV_FIELD(top);
    ORV_FIELD(right);
    ORV_FIELD(bottom);
}

U8String SRect::toString() const {
    return ValueText::JoinInts({left, top, right, bottom});
}

// Short forms as in CSS: one value for all edges; two give left/right and top/bottom; three give left,
// top/bottom, right.
bool SRect::fromString(const U8String& text) {
    ValueText::Items items;
    // Text that cannot be read resets every edge to 0 and returns false.
    if (!ValueText::Read(text, items)) {
        *this = SRect();
        return false;
    }
    const int n = items.size();
    if (n == 1) {
        left = top = right = bottom = ValueText::Int(items, 0);
    } else if (n == 2) {
        left = right = ValueText::Int(items, 0);
        top = bottom = ValueText::Int(items, 1);
    } else if (n == 3) {
        left = ValueText::Int(items, 0);
        top = bottom = ValueText::Int(items, 1);
        right = ValueText::Int(items, 2);
    } else if (n >= 4) {
        left = ValueText::Int(items, 0);
        top = ValueText::Int(items, 1);
        right = ValueText::Int(items, 2);
        bottom = ValueText::Int(items, 3);
    }
    return true;
}

} // namespace Orv
