#include "orvcore/geometry/SRect.h"

namespace Orv {

namespace {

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

} // namespace Orv
