#include "orvcore/geometry/SRectCornerF.h"

#include "orvcore/math/ValueText.h"

namespace Orv {

SRectCornerF SRectCornerF::operator+(const SRectCornerF& o) const {
    return SRectCornerF(top_left + o.top_left, top_right + o.top_right, bottom_left + o.bottom_left,
                        bottom_right + o.bottom_right);
}
SRectCornerF SRectCornerF::operator-(const SRectCornerF& o) const {
    return SRectCornerF(top_left - o.top_left, top_right - o.top_right, bottom_left - o.bottom_left,
                        bottom_right - o.bottom_right);
}
SRectCornerF SRectCornerF::operator*(const SRectCornerF& o) const {
    return SRectCornerF(top_left * o.top_left, top_right * o.top_right, bottom_left * o.bottom_left,
                        bottom_right * o.bottom_right);
}
SRectCornerF SRectCornerF::operator/(const SRectCornerF& o) const {
    return SRectCornerF(top_left / o.top_left, top_right / o.top_right, bottom_left / o.bottom_left,
                        bottom_right / o.bottom_right);
}
bool SRectCornerF::operator==(const SRectCornerF& o) const {
    return top_left == o.top_left && top_right == o.top_right && bottom_left == o.bottom_left &&
           bottom_right == o.bottom_right;
}

ORV_REFLECT_VALUE_CLASS(SRectCornerF, SDynamicValueObject);
ORV_REFLECT_FIELDS(SRectCornerF) {
    ORV_FIELD(top_left);
    ORV_FIELD(top_right);
    ORV_FIELD(bottom_left);
    ORV_FIELD(bottom_right);
}

// Written clockwise from the top left, the order in which four values are read back (and style sheets give
// them), so that the text form round-trips.
U8String SRectCornerF::toString() const {
    return ValueText::JoinFloats({top_left, top_right, bottom_right, bottom_left}, FloatSerializeDecimals);
}

// One value for all corners; two give the diagonals (top left with bottom right, top right with bottom
// left); three give top left, the other diagonal, bottom right; four run clockwise from the top left.
bool SRectCornerF::fromString(const U8String& text) {
    ValueText::Items items;
    if (!ValueText::Read(text, items)) {
        *this = SRectCornerF();
        return false;
    }
    const int n = items.size();
    if (n == 1) {
        top_left = top_right = bottom_left = bottom_right = ValueText::Float(items, 0);
    } else if (n == 2) {
        top_left = bottom_right = ValueText::Float(items, 0);
        top_right = bottom_left = ValueText::Float(items, 1);
    } else if (n == 3) {
        top_left = ValueText::Float(items, 0);
        top_right = bottom_left = ValueText::Float(items, 1);
        bottom_right = ValueText::Float(items, 2);
    } else if (n >= 4) {
        top_left = ValueText::Float(items, 0);
        top_right = ValueText::Float(items, 1);
        bottom_right = ValueText::Float(items, 2);
        bottom_left = ValueText::Float(items, 3);
    }
    return true;
}

} // namespace Orv
