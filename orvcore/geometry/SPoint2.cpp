#include "orvcore/geometry/SPoint2.h"

namespace Orv {

SPoint2 SPoint2::operator/(const SPoint2& o) const {
    return SPoint2(o.x != 0 ? x / o.x : 0, o.y != 0 ? y / o.y : 0);
}

} // namespace Orv
