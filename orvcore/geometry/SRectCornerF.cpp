#include "orvcore/geometry/SRectCornerF.h"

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

} // namespace Orv
