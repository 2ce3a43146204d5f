#include "orvcore/geometry/SSizeF.h"

#include <cmath>

namespace Orv {

bool SSizeF::equals(const SSizeF& o, float tolerance) const {
    return std::fabs(width - o.width) <= tolerance && std::fabs(height - o.height) <= tolerance;
}

} // namespace Orv
