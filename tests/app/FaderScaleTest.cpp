// The faders' value mapping: linear and decibel both ways, the floor, and positions that cannot be
// computed held at 0 instead of dividing by zero or going non-finite.

#include "app/widgets/FaderScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Builds a decibel mapping; the cases expect position = 10^((value - offset) / (20 * scale)), so
// the defaults put +12 dB at the top and floor at -120 dB, e.g. 0 dB gives 10^(-12/60) = 0.630957.
Qvk::FaderScale Decibel(float scale = 3.0f, float offset = 12.0f, float floor = -120.0f) {
    Qvk::FaderScale mapping;
    mapping.linear = false;
    mapping.scale = scale;
    mapping.offset = offset;
    mapping.floor = floor;
    return mapping;
}

// Only the range is set: the linear cases below expect the default FaderScale to be in linear
// mode.
Qvk::FaderScale Linear(float minimum, float maximum) {
    Qvk::FaderScale mapping;
    mapping.minimum = minimum;
    mapping.maximum = maximum;
    return mapping;
}

TEST(FaderScale, PositionsOfValues) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        Qvk::FaderScale mapping;
        float value, position;
    };
    // Linear cases expect (value - minimum) / (maximum - minimum), e.g. (500 - 1) / 999,
    // unclamped, so 1.5 stays 1.5 in 0..1.
    const Case cases[] = {
        {"0 dB", Decibel(), 0.0f, 0.630957f},
        {"+12 dB is the top", Decibel(), 12.0f, 1.0f},
        {"below the floor takes the floor", Decibel(), -200.0f, std::pow(10.0f, -2.2f)},
        {"the floor", Decibel(), -120.0f, std::pow(10.0f, -2.2f)},
        {"limiter: 0 dB at the top", Decibel(1.0f, 0.0f), 0.0f, 1.0f},
        {"limiter: -20 dB", Decibel(1.0f, 0.0f), -20.0f, 0.1f},
        {"scale 0 divides: held at 0", Decibel(0.0f), 0.0f, 0.0f},
        {"an overflowing power: held at 0", Decibel(0.001f), 100.0f, 0.0f},
        {"not a number: held at 0", Decibel(), nan, 0.0f},
        {"infinite: held at 0", Decibel(), inf, 0.0f},
        {"linear 1..1000, 500", Linear(1.0f, 1000.0f), 500.0f, 499.0f / 999.0f},
        {"linear, not clamped", Linear(0.0f, 1.0f), 1.5f, 1.5f},
        {"empty range: never divides", Linear(2.0f, 2.0f), 5.0f, 0.0f},
        {"linear infinite: held at 0", Linear(0.0f, 1.0f), inf, 0.0f},
    };
    for (const Case& c : cases) {
        const float position = c.mapping.positionOf(c.value);
        // Checked apart from the distance, so a non-finite position is reported plainly in every
        // case.
        EXPECT_TRUE(std::isfinite(position)) << c.what;
        EXPECT_NEAR(position, c.position, 1e-5f) << c.what;
    }
}

TEST(FaderScale, ValuesAtPositions) {
    struct Case {
        const char* what;
        Qvk::FaderScale mapping;
        float position, value;
    };
    // The inverse of the decibel form: value = offset + 20 * scale * log10(position), so half is
    // 12 + 60 * log10(0.5), about -6.06 dB; positions whose value falls under the floor give the
    // floor.
    const Case cases[] = {
        {"bottom is the floor", Decibel(), 0.0f, -120.0f},
        {"top", Decibel(), 1.0f, 12.0f},
        {"half", Decibel(), 0.5f, 12.0f + 60.0f * std::log10(0.5f)},
        {"near the bottom: the floor", Decibel(), 1e-9f, -120.0f},
        {"a negative position: the floor", Decibel(), -0.5f, -120.0f},
        {"limiter top", Decibel(1.0f, 0.0f), 1.0f, 0.0f},
        {"linear", Linear(1.0f, 1000.0f), 0.5f, 500.5f},
        {"empty range gives the minimum", Linear(2.0f, 2.0f), 0.0f, 2.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.mapping.valueAt(c.position), c.value, 1e-4f) << c.what;
    }
    // Both ways round in decibel mode above the floor.
    for (float value : {-60.0f, -6.0f, 0.0f, 6.0f}) {
        // Only values above the floor are tried, because anything at or below it comes back as the
        // floor itself.
        EXPECT_NEAR(Decibel().valueAt(Decibel().positionOf(value)), value, 1e-3f) << value;
    }
}

} // namespace
