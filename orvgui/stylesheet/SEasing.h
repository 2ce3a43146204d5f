#pragma once

#include "orvgui/style/EEasingFunction.h"

namespace Orv {

// The easing curves of style transitions (the usual easings.net set). Each takes the linear progress x and
// gives the eased progress, computed in double precision; x is not clamped, and the Back and Elastic
// curves overshoot 0..1.
class SEasing {
public:
    SEasing() = delete;

    // Dispatches on the curve; a value without a curve (0, above 30) gives x unchanged.
    static float Ease(EEasingFunction function, float x);

    static float EaseInSine(float x);
    static float EaseOutSine(float x);
    static float EaseInOutSine(float x);
    static float EaseInQuad(float x);
    static float EaseOutQuad(float x);
    static float EaseInOutQuad(float x);
    static float EaseInCubic(float x);
    static float EaseOutCubic(float x);
    static float EaseInOutCubic(float x);
    static float EaseInQuart(float x);
    static float EaseOutQuart(float x);
    static float EaseInOutQuart(float x);
    static float EaseInQuint(float x);
    static float EaseOutQuint(float x);
    static float EaseInOutQuint(float x);
    static float EaseInCirc(float x);
    static float EaseOutCirc(float x);
    static float EaseInOutCirc(float x);
    static float EaseInExpo(float x);
    static float EaseOutExpo(float x);
    static float EaseInOutExpo(float x);
    static float EaseInElastic(float x);
    static float EaseOutElastic(float x);
    static float EaseInOutElastic(float x);
    static float EaseInBack(float x);
    static float EaseOutBack(float x);
    static float EaseInOutBack(float x);
    static float EaseOutBounce(float x);
    static float EaseInBounce(float x);
    static float EaseInOutBounce(float x);
};

} // namespace Orv
