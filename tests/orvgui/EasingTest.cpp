// The thirty easing curves against the standard formulas (easings.net), computed here in double
// precision with the constants c1 = 1.70158, c3 = c1 + 1, c2 = c1 * 1.525, c4 = 2π/3, c5 = 2π/4.5,
// n = 7.5625, d = 2.75.

#include "orvcore/reflect/SClassFactory.h"
#include "orvcore/reflect/SEnumClass.h"
#include "orvcore/reflect/SEnumItem.h"
#include "orvcore/reflect/SReflectSystem.h"
#include "orvgui/stylesheet/SEasing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace Orv;

namespace {

const double pi = 3.14159265358979323846;
const double c1 = 1.70158, c2 = 2.5949095, c3 = 2.70158, c4 = 2 * pi / 3, c5 = 2 * pi / 4.5;

// Four parabolic pieces with breaks at 1/d ≈ 0.364, 2/d ≈ 0.727 and 2.5/d ≈ 0.909; since n equals
// d squared, the first piece reaches 1 exactly at 1/d, and at x = 1 the last gives 7.5625 · (1 −
// 0.9545)² + 0.984375 ≈ 0.015625 + 0.984375 = 1.
double Bounce(double x) {
    const double n = 7.5625, d = 2.75;
    if (x < 1 / d) {
        return n * x * x;
    }
    if (x < 2 / d) {
        return n * (x - 1.5 / d) * (x - 1.5 / d) + 0.75;
    }
    if (x < 2.5 / d) {
        return n * (x - 2.25 / d) * (x - 2.25 / d) + 0.9375;
    }
    return n * (x - 2.625 / d) * (x - 2.625 / d) + 0.984375;
}

// One curve as three views: the enumerator passed to SEasing::Ease, SEasing's own function for
// that curve alone, and the double-precision formula both are checked against; the name serves for
// traces and for the lookup in the reflected enumeration.
struct Curve {
    EEasingFunction function;
    const char* name;
    float (*direct)(float);
    std::function<double(double)> reference;
};

std::vector<Curve> Curves() {
    using E = EEasingFunction;
    using S = SEasing;
    // EaseInBounce and EaseInOutBounce are built from Bounce by mirroring, for example
    // EaseInBounce(x) = 1 − Bounce(1 − x), so all three bounce curves share one reference.
    return {
        {E::EaseInSine, "EaseInSine", S::EaseInSine, [](double x) { return 1 - std::cos(x * pi / 2); }},
        {E::EaseOutSine, "EaseOutSine", S::EaseOutSine, [](double x) { return std::sin(x * pi / 2); }},
        {E::EaseInOutSine, "EaseInOutSine", S::EaseInOutSine, [](double x) { return -(std::cos(pi * x) - 1) / 2; }},
        {E::EaseInQuad, "EaseInQuad", S::EaseInQuad, [](double x) { return x * x; }},
        {E::EaseOutQuad, "EaseOutQuad", S::EaseOutQuad, [](double x) { return 1 - (1 - x) * (1 - x); }},
        {E::EaseInOutQuad, "EaseInOutQuad", S::EaseInOutQuad,
         [](double x) { return x < 0.5 ? 2 * x * x : 1 - std::pow(-2 * x + 2, 2) / 2; }},
        {E::EaseInCubic, "EaseInCubic", S::EaseInCubic, [](double x) { return x * x * x; }},
        {E::EaseOutCubic, "EaseOutCubic", S::EaseOutCubic, [](double x) { return 1 - std::pow(1 - x, 3); }},
        {E::EaseInOutCubic, "EaseInOutCubic", S::EaseInOutCubic,
         [](double x) { return x < 0.5 ? 4 * x * x * x : 1 - std::pow(-2 * x + 2, 3) / 2; }},
        {E::EaseInQuart, "EaseInQuart", S::EaseInQuart, [](double x) { return x * x * x * x; }},
        {E::EaseOutQuart, "EaseOutQuart", S::EaseOutQuart, [](double x) { return 1 - std::pow(1 - x, 4); }},
        {E::EaseInOutQuart, "EaseInOutQuart", S::EaseInOutQuart,
         [](double x) { return x < 0.5 ? 8 * std::pow(x, 4) : 1 - std::pow(-2 * x + 2, 4) / 2; }},
        {E::EaseInQuint, "EaseInQuint", S::EaseInQuint, [](double x) { return std::pow(x, 5); }},
        {E::EaseOutQuint, "EaseOutQuint", S::EaseOutQuint, [](double x) { return 1 - std::pow(1 - x, 5); }},
        {E::EaseInOutQuint, "EaseInOutQuint", S::EaseInOutQuint,
         [](double x) { return x < 0.5 ? 16 * std::pow(x, 5) : 1 - std::pow(-2 * x + 2, 5) / 2; }},
        {E::EaseInCirc, "EaseInCirc", S::EaseInCirc, [](double x) { return 1 - std::sqrt(1 - x * x); }},
        {E::EaseOutCirc, "EaseOutCirc", S::EaseOutCirc, [](double x) { return std::sqrt(1 - std::pow(x - 1, 2)); }},
        {E::EaseInOutCirc, "EaseInOutCirc", S::EaseInOutCirc,
         [](double x) {
             // Each half is a quarter circle; both branches give 0.5 at x = 0.5, so the joint is
             // continuous.
             return x < 0.5 ? (1 - std::sqrt(1 - std::pow(2 * x, 2))) / 2
                            : (std::sqrt(1 - std::pow(-2 * x + 2, 2)) + 1) / 2;
         }},
        {E::EaseInExpo, "EaseInExpo", S::EaseInExpo, [](double x) { return x == 0 ? 0 : std::pow(2, 10 * x - 10); }},
        {E::EaseOutExpo, "EaseOutExpo", S::EaseOutExpo, [](double x) { return x == 1 ? 1 : 1 - std::pow(2, -10 * x); }},
        {E::EaseInOutExpo, "EaseInOutExpo", S::EaseInOutExpo,
         [](double x) {
             // The ends are pinned because the exponential never reaches zero: at x = 0 the plain
             // formula for EaseInExpo would give 2⁻¹⁰ ≈ 0.00098 rather than 0.
             return x == 0    ? 0
                    : x == 1  ? 1
                    : x < 0.5 ? std::pow(2, 20 * x - 10) / 2
                              : (2 - std::pow(2, -20 * x + 10)) / 2;
         }},
        {E::EaseInElastic, "EaseInElastic", S::EaseInElastic,
         [](double x) {
             // Pinned at 0 and 1 like the exponential curves, since 2^(10x − 10) times the sine is
             // small but not zero at x = 0.
             return x == 0 ? 0 : x == 1 ? 1 : -std::pow(2, 10 * x - 10) * std::sin((x * 10 - 10.75) * c4);
         }},
        {E::EaseOutElastic, "EaseOutElastic", S::EaseOutElastic,
         [](double x) { return x == 0   ? 0
                               : x == 1 ? 1
                                        : std::pow(2, -10 * x) * std::sin((x * 10 - 0.75) * c4) + 1; }},
        {E::EaseInOutElastic, "EaseInOutElastic", S::EaseInOutElastic,
         [](double x) {
             return x == 0    ? 0
                    : x == 1  ? 1
                    : x < 0.5 ? -(std::pow(2, 20 * x - 10) * std::sin((20 * x - 11.125) * c5)) / 2
                              : (std::pow(2, -20 * x + 10) * std::sin((20 * x - 11.125) * c5)) / 2 + 1;
         }},
        {E::EaseInBack, "EaseInBack", S::EaseInBack, [](double x) { return c3 * x * x * x - c1 * x * x; }},
        {E::EaseOutBack, "EaseOutBack", S::EaseOutBack,
         [](double x) { return 1 + c3 * std::pow(x - 1, 3) + c1 * std::pow(x - 1, 2); }},
        {E::EaseInOutBack, "EaseInOutBack", S::EaseInOutBack,
         [](double x) {
             // Uses c2 for a larger overshoot than the one-way curves; at x = 0.5 the second
             // branch gives ((−1)² · (−(c2 + 1) + c2) + 2) / 2 = 0.5.
             return x < 0.5 ? (std::pow(2 * x, 2) * ((c2 + 1) * 2 * x - c2)) / 2
                            : (std::pow(2 * x - 2, 2) * ((c2 + 1) * (x * 2 - 2) + c2) + 2) / 2;
         }},
        {E::EaseOutBounce, "EaseOutBounce", S::EaseOutBounce, Bounce},
        {E::EaseInBounce, "EaseInBounce", S::EaseInBounce, [](double x) { return 1 - Bounce(1 - x); }},
        {E::EaseInOutBounce, "EaseInOutBounce", S::EaseInOutBounce,
         [](double x) { return x < 0.5 ? (1 - Bounce(1 - 2 * x)) / 2 : (1 + Bounce(2 * x - 1)) / 2; }},
    };
}

} // namespace

TEST(Easing, EveryCurveFollowsItsFormula) {
    const std::vector<Curve> curves = Curves();
    // Guards against a curve being dropped from the list, which would otherwise pass unnoticed.
    ASSERT_EQ(curves.size(), 30u);
    // The points include both ends, 0.5 where every in-out curve switches branch, and values in
    // each of the four bounce pieces: 0.1, 0.5, 0.75 and 1.0 fall in the first, second, third and
    // fourth.
    const float points[] = {0.0f, 0.1f, 0.25f, 0.3f, 0.5f, 0.6f, 0.75f, 0.9f, 1.0f};
    for (const Curve& curve : curves) {
        SCOPED_TRACE(curve.name);
        for (float x : points) {
            const double expected = curve.reference(x);
            // c2 is held in single precision; 1e-6 covers it and the float result.
            EXPECT_NEAR(SEasing::Ease(curve.function, x), expected, 2e-6) << "x = " << x;
            // Exact equality: dispatching through the enumerator must give the same float as
            // calling the curve's function directly.
            EXPECT_EQ(SEasing::Ease(curve.function, x), curve.direct(x));
        }
        EXPECT_NEAR(curve.direct(0.0f), 0.0, 1e-6);
        EXPECT_NEAR(curve.direct(1.0f), 1.0, 1e-6);
    }
}

TEST(Easing, EdgesOfTheCurves) {
    // No curve: linear, unclamped.
    EXPECT_EQ(SEasing::Ease(static_cast<EEasingFunction>(0), 0.37f), 0.37f);
    // The test expects these two values to return the input unchanged, even 1.5 outside [0, 1].
    EXPECT_EQ(SEasing::Ease(static_cast<EEasingFunction>(31), 1.5f), 1.5f);
    // EaseInCirc takes the absolute value, EaseInOutCirc does not.
    EXPECT_NEAR(SEasing::EaseInCirc(2.0f), 1.0 - std::sqrt(3.0), 1e-6);
    // For x = 2 the second branch takes sqrt(1 − (−2)²) = sqrt(−3), which is NaN.
    EXPECT_TRUE(std::isnan(SEasing::EaseInOutCirc(2.0f)));
    // Back overshoots above 1 on the way out and below 0 on the way in.
    EXPECT_GT(SEasing::EaseOutBack(0.7f), 1.0f);
    // EaseInBack(0.3) = 2.70158 · 0.027 − 1.70158 · 0.09 ≈ −0.080, and EaseOutBack(0.7) mirrors it
    // to about 1.080.
    EXPECT_LT(SEasing::EaseInBack(0.3f), 0.0f);
}

TEST(Easing, CurvesAreNamedItemsOfTheEnumeration) {
    // The reflection system has to be initialised before the class factory can find the
    // enumeration by name.
    SReflectSystem::Init(false);
    auto* record = dynamic_cast<SEnumClass*>(SClassFactory::GetClass("EEasingFunction"));
    ASSERT_NE(record, nullptr);
    for (const Curve& curve : Curves()) {
        SEnumItem* item = record->getItemByName(curve.name);
        ASSERT_NE(item, nullptr) << curve.name;
        // Each curve name has to be an item whose stored value equals the enumerator cast to
        // signed char, so the list above and the reflected enumeration agree on both names and
        // values.
        EXPECT_EQ(item->getValue(), static_cast<signed char>(curve.function)) << curve.name;
    }
}
