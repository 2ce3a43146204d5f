#pragma once

#include <cstdint>

namespace Qvk {

// How a note sounds: plucked (its length is ignored) or held for its length. A channel's 0 means
// "follow the instrument's mode"; the reflected enum has items for 1 and 2 only. One byte wherever stored.
enum class ENoteTriggerMode : int8_t {
    Inherit = 0,
    Pizzicato = 1,
    Sustain = 2,
};

} // namespace Qvk
