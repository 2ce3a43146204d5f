#pragma once

#include "orvcore/string/U8String.h"

namespace Qvk {

// A measure (a strip length, a scale) as text with `decimals` digits after the point (0 to 6), the digits
// past them cut off as the toolkit's formatter cuts them, but never below the value the number stands for:
// a value worked out in binary floating point may land a hair under a whole step (72 mm is 7.1999998 cm as
// a float), and cutting that would print 7.19. A value within a millionth of its size under the next step
// counts as that step. Not a number or a magnitude beyond 10^15 steps goes to the formatter as it is.
Orv::U8String DecimalText(double value, int decimals);

} // namespace Qvk
