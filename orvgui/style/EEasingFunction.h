#pragma once

#include <cstdint>

namespace Orv {

// Easing curves of style transitions; 0 and values above 30 have no item and ease linearly.
enum class EEasingFunction : int8_t {
    EaseInSine = 1,
    EaseOutSine = 2,
    EaseInOutSine = 3,
    EaseInCubic = 4,
    EaseOutCubic = 5,
    EaseInOutCubic = 6,
    EaseInQuint = 7,
    EaseOutQuint = 8,
    EaseInOutQuint = 9,
    EaseInCirc = 10,
    EaseOutCirc = 11,
    EaseInOutCirc = 12,
    EaseInElastic = 13,
    EaseOutElastic = 14,
    EaseInOutElastic = 15,
    EaseInQuad = 16,
    EaseOutQuad = 17,
    EaseInOutQuad = 18,
    EaseInQuart = 19,
    EaseOutQuart = 20,
    EaseInOutQuart = 21,
    EaseInExpo = 22,
    EaseOutExpo = 23,
    EaseInOutExpo = 24,
    EaseInBack = 25,
    EaseOutBack = 26,
    EaseInOutBack = 27,
    EaseOutBounce = 28,
    EaseInBounce = 29,
    EaseInOutBounce = 30,
};

} // namespace Orv
