/*
 * Implements the easing curves that map a transition's linear progress to eased progress. Each
 * public curve evaluates one formula in double precision and casts the result back to float. The
 * power curves share InPower, OutPower and InOutPower, and the three bounce curves derive from
 * OutBounce. Ease picks a curve from an EEasingFunction value and returns x itself for a value no
 * case lists.
 */
#include "orvgui/stylesheet/SEasing.h"

#include <cmath>

namespace Orv {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double c1 = 1.70158;
// With c3 = c1 + 1, EaseInBack gives c3 - c1 = 1 at x = 1. EaseOutBack gives 1 - c3 + c1 = 0 at x
// = 0, so both curves end exactly on their targets.
constexpr double c3 = c1 + 1.0;
// c1 * 1.525, held in single precision.
const double c2 = static_cast<double>(2.5949097f);
// c4 and c5 scale the sine phase of the elastic curves; c5 serves InOut, whose phase grows by 20
// per unit of x instead of 10.
constexpr double c4 = 2.0 * kPi / 3.0;
constexpr double c5 = 2.0 * kPi / 4.5;
// d1 squared is 7.5625, which equals n1, so n1 * x * x reaches exactly 1 at x = 1 / d1, where the
// first bounce arc ends.
constexpr double n1 = 7.5625;
constexpr double d1 = 2.75;

double InPower(double x, int k) {
    return std::pow(x, k);
}

double OutPower(double x, int k) {
    return 1.0 - std::pow(1.0 - x, k);
}

// Both halves meet at 0.5; for k = 2 the first gives 2 * 0.25 = 0.5 and the second gives 1 - 1 / 2
// = 0.5.
double InOutPower(double x, int k) {
    return x < 0.5 ? std::pow(2.0, k - 1) * std::pow(x, k) : 1.0 - std::pow(2.0 - 2.0 * x, k) / 2.0;
}

// Four parabolas share the factor n1, and each later one is shifted right and lifted so that its
// lowest value is 0.75, 0.9375 or 0.984375. At x = 1 the last gives n1 * (0.125 / 2.75)^2 +
// 0.984375 = 0.015625 + 0.984375 = 1.
double OutBounce(double x) {
    if (x < 1.0 / d1) {
        return n1 * x * x;
    }
    if (x < 2.0 / d1) {
        x -= 1.5 / d1;
        return n1 * x * x + 0.75;
    }
    if (x < 2.5 / d1) {
        x -= 2.25 / d1;
        return n1 * x * x + 0.9375;
    }
    x -= 2.625 / d1;
    return n1 * x * x + 0.984375;
}

} // namespace

float SEasing::EaseInSine(float x) {
    return static_cast<float>(1.0 - std::cos(x * kPi / 2.0));
}

float SEasing::EaseOutSine(float x) {
    return static_cast<float>(std::sin(x * kPi / 2.0));
}

float SEasing::EaseInOutSine(float x) {
    return static_cast<float>(-(std::cos(kPi * x) - 1.0) / 2.0);
}

float SEasing::EaseInQuad(float x) {
    return static_cast<float>(InPower(x, 2));
}

float SEasing::EaseOutQuad(float x) {
    return static_cast<float>(OutPower(x, 2));
}

float SEasing::EaseInOutQuad(float x) {
    return static_cast<float>(InOutPower(x, 2));
}

float SEasing::EaseInCubic(float x) {
    return static_cast<float>(InPower(x, 3));
}

float SEasing::EaseOutCubic(float x) {
    return static_cast<float>(OutPower(x, 3));
}

float SEasing::EaseInOutCubic(float x) {
    return static_cast<float>(InOutPower(x, 3));
}

float SEasing::EaseInQuart(float x) {
    return static_cast<float>(InPower(x, 4));
}

float SEasing::EaseOutQuart(float x) {
    return static_cast<float>(OutPower(x, 4));
}

float SEasing::EaseInOutQuart(float x) {
    return static_cast<float>(InOutPower(x, 4));
}

float SEasing::EaseInQuint(float x) {
    return static_cast<float>(InPower(x, 5));
}

float SEasing::EaseOutQuint(float x) {
    return static_cast<float>(OutPower(x, 5));
}

float SEasing::EaseInOutQuint(float x) {
    return static_cast<float>(InOutPower(x, 5));
}

// fabs keeps the square root's argument non-negative, so an x beyond -1..1 gives a number instead
// of NaN.
float SEasing::EaseInCirc(float x) {
    const double v = x;
    return static_cast<float>(1.0 - std::sqrt(std::fabs(1.0 - v * v)));
}

float SEasing::EaseOutCirc(float x) {
    const double v = x;
    return static_cast<float>(std::sqrt(std::fabs(1.0 - (v - 1.0) * (v - 1.0))));
}

float SEasing::EaseInOutCirc(float x) {
    const double v = x;
    return static_cast<float>(v < 0.5 ? (1.0 - std::sqrt(1.0 - (2.0 * v) * (2.0 * v))) / 2.0
                                      : (std::sqrt(1.0 - (2.0 - 2.0 * v) * (2.0 - 2.0 * v)) + 1.0) / 2.0);
}

// Without this case x = 0 would give 2^-10, about 0.001, instead of 0.
float SEasing::EaseInExpo(float x) {
    return x == 0.0f ? 0.0f : static_cast<float>(std::pow(2.0, 10.0 * x - 10.0));
}

// Without this case x = 1 would give 1 - 2^-10, about 0.999, instead of 1.
float SEasing::EaseOutExpo(float x) {
    return x == 1.0f ? 1.0f : static_cast<float>(1.0 - std::pow(2.0, -10.0 * x));
}

float SEasing::EaseInOutExpo(float x) {
    if (x == 0.0f || x == 1.0f) {
        return x;
    }
    const double v = x;
    return static_cast<float>(v < 0.5 ? std::pow(2.0, 20.0 * v - 10.0) / 2.0
                                      : (2.0 - std::pow(2.0, 10.0 - 20.0 * v)) / 2.0);
}

// At x = 0 the formula gives a small nonzero value from the 2^-10 factor, so both ends are
// returned as they are.
float SEasing::EaseInElastic(float x) {
    if (x == 0.0f || x == 1.0f) {
        return x;
    }
    const double v = x;
    return static_cast<float>(-std::pow(2.0, 10.0 * v - 10.0) * std::sin((10.0 * v - 10.75) * c4));
}

float SEasing::EaseOutElastic(float x) {
    if (x == 0.0f || x == 1.0f) {
        return x;
    }
    const double v = x;
    return static_cast<float>(std::pow(2.0, -10.0 * v) * std::sin((10.0 * v - 0.75) * c4) + 1.0);
}

float SEasing::EaseInOutElastic(float x) {
    if (x == 0.0f || x == 1.0f) {
        return x;
    }
    const double v = x;
    return static_cast<float>(v < 0.5
                                  ? -(std::pow(2.0, 20.0 * v - 10.0) * std::sin((20.0 * v - 11.125) * c5)) / 2.0
                                  : std::pow(2.0, -20.0 * v + 10.0) * std::sin((20.0 * v - 11.125) * c5) / 2.0 + 1.0);
}

float SEasing::EaseInBack(float x) {
    const double v = x;
    return static_cast<float>(c3 * v * v * v - c1 * v * v);
}

float SEasing::EaseOutBack(float x) {
    const double v = x - 1.0;
    return static_cast<float>(1.0 + c3 * v * v * v + c1 * v * v);
}

float SEasing::EaseInOutBack(float x) {
    const double v = x;
    return static_cast<float>(v < 0.5
                                  ? (std::pow(2.0 * v, 2.0) * ((c2 + 1.0) * 2.0 * v - c2)) / 2.0
                                  : (std::pow(2.0 * v - 2.0, 2.0) * ((c2 + 1.0) * (v * 2.0 - 2.0) + c2) + 2.0) / 2.0);
}

float SEasing::EaseOutBounce(float x) {
    return static_cast<float>(OutBounce(x));
}

// Mirrors OutBounce in both time and value, so the bounces come at the start.
float SEasing::EaseInBounce(float x) {
    return static_cast<float>(1.0 - OutBounce(1.0 - x));
}

// The first half is EaseInBounce at double speed scaled into 0..0.5, and the second is
// EaseOutBounce scaled into 0.5..1. Both give 0.5 at x = 0.5, because OutBounce(0) is 0.
float SEasing::EaseInOutBounce(float x) {
    const double v = x;
    return static_cast<float>(v < 0.5 ? (1.0 - OutBounce(1.0 - 2.0 * v)) / 2.0
                                      : (1.0 + OutBounce(2.0 * v - 1.0)) / 2.0);
}

// The switch does not depend on the order of its cases. A curve added to the enum needs its own
// case here, or it eases linearly.
float SEasing::Ease(EEasingFunction function, float x) {
    using F = EEasingFunction;
    switch (function) {
    case F::EaseInSine:
        return EaseInSine(x);
    case F::EaseOutSine:
        return EaseOutSine(x);
    case F::EaseInOutSine:
        return EaseInOutSine(x);
    case F::EaseInCubic:
        return EaseInCubic(x);
    case F::EaseOutCubic:
        return EaseOutCubic(x);
    case F::EaseInOutCubic:
        return EaseInOutCubic(x);
    case F::EaseInQuint:
        return EaseInQuint(x);
    case F::EaseOutQuint:
        return EaseOutQuint(x);
    case F::EaseInOutQuint:
        return EaseInOutQuint(x);
    case F::EaseInCirc:
        return EaseInCirc(x);
    case F::EaseOutCirc:
        return EaseOutCirc(x);
    case F::EaseInOutCirc:
        return EaseInOutCirc(x);
    case F::EaseInElastic:
        return EaseInElastic(x);
    case F::EaseOutElastic:
        return EaseOutElastic(x);
    case F::EaseInOutElastic:
        return EaseInOutElastic(x);
    case F::EaseInQuad:
        return EaseInQuad(x);
    case F::EaseOutQuad:
        return EaseOutQuad(x);
    case F::EaseInOutQuad:
        return EaseInOutQuad(x);
    case F::EaseInQuart:
        return EaseInQuart(x);
    case F::EaseOutQuart:
        return EaseOutQuart(x);
    case F::EaseInOutQuart:
        return EaseInOutQuart(x);
    case F::EaseInExpo:
        return EaseInExpo(x);
    case F::EaseOutExpo:
        return EaseOutExpo(x);
    case F::EaseInOutExpo:
        return EaseInOutExpo(x);
    case F::EaseInBack:
        return EaseInBack(x);
    case F::EaseOutBack:
        return EaseOutBack(x);
    case F::EaseInOutBack:
        return EaseInOutBack(x);
    case F::EaseOutBounce:
        return EaseOutBounce(x);
    case F::EaseInBounce:
        return EaseInBounce(x);
    case F::EaseInOutBounce:
        return EaseInOutBounce(x);
    }
    return x;
}

} // namespace Orv
