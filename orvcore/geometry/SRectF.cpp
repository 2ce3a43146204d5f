#include "orvcore/geometry/SRectF.h"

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
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
}

} // namespace Orv
