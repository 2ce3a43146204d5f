#pragma once

#include <cstdint>

namespace Qvk {

// A note value written as its denominator: 1 whole, 2 half, 4 quarter, 8 eighth, 16 sixteenth ...
// Any positive value is allowed (5 is a fifth of a whole note); 16 bits wide wherever it is stored.
enum class ENoteType : int16_t {
    Whole = 1,
    Half = 2,
    Quarter = 4,
    Eighth = 8,
    Sixteenth = 16,
    ThirtySecond = 32,
    SixtyFourth = 64,
};

} // namespace Qvk
