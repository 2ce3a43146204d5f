#include "orvcore/geometry/SPoint2F.h"

namespace Orv {} // namespace Orv
