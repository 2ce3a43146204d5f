#include "orvcore/geometry/SSize.h"

#include <cmath>

namespace Orv {

SSize SSize::operator/(const SSize& o) const {
    return SSize(o.width != 0 ? width / o.width : 0, o.height != 0 ? height / o.height : 0);
}

bool SSize::equals(const SSize& o, float tolerance) const {
    return std::fabs(static_cast<float>(width - o.width)) <= tolerance &&
           std::fabs(static_cast<float>(height - o.height)) <= tolerance;
}

} // namespace Orv
