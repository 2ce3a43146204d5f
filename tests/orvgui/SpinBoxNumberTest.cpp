// The spin boxes' number rules without widgets: clamping (minimum first, NaN to the maximum), steps that
// would leave the 32-bit range, reading typed text (range-checked, suffixes ignored), writing values with
// plus sign, decimals and suffix, the typed-character filter, and the press-and-hold repeat timing.

#include "orvgui/controls/SSpinBoxNumber.h"
#include "orvgui/controls/SSpinBoxRepeat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace Orv;

namespace {

constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int64_t kLongMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kLongMin = std::numeric_limits<int64_t>::min();

TEST(SpinBoxNumber, ClampTakesTheMinimumFirst) {
    struct Case {
        int64_t value;
        int32_t minimum, maximum, expected;
    };
    const Case cases[] = {
        {50, 0, 100, 50},
        {-1, 0, 100, 0},
        {100, 0, 100, 100},
        {500, 0, 100, 100},
        {0, 0, 100, 0},
        {kLongMax, 0, 100, 100},
        {kLongMin, -5, 100, -5},
        {3'000'000'000, kIntMin, kIntMax, kIntMax},
        // Minimum above the maximum: below the minimum gives the minimum, everything else the maximum.
        {5, 10, 3, 10},
        {10, 10, 3, 3},
        {50, 10, 3, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SSpinBoxNumber::Clamp(c.value, c.minimum, c.maximum), c.expected)
            << c.value << " in [" << c.minimum << ", " << c.maximum << "]";
    }
    EXPECT_EQ(SSpinBoxNumber::Clamp(std::nan(""), 0.0, 100.0), 100.0);
    EXPECT_EQ(SSpinBoxNumber::Clamp(-0.5, 0.0, 100.0), 0.0);
    EXPECT_EQ(SSpinBoxNumber::Clamp(12.5, 0.0, 100.0), 12.5);
    EXPECT_EQ(SSpinBoxNumber::Clamp(HUGE_VAL, 0.0, 100.0), 100.0);
    EXPECT_EQ(SSpinBoxNumber::Clamp(-HUGE_VAL, -1.0, 100.0), -1.0);
    EXPECT_EQ(SSpinBoxNumber::Clamp(7.0, 10.0, 3.0), 10.0);
    EXPECT_EQ(SSpinBoxNumber::Clamp(12.0, 10.0, 3.0), 3.0);
}

TEST(SpinBoxNumber, IntegerStepsNearTheRangeEndsStopAtTheLimit) {
    struct Case {
        int32_t value, step;
        int direction;
        int32_t minimum, maximum, expected;
    };
    const Case cases[] = {
        {0, 1, +1, 0, 100, 1},
        {100, 1, +1, 0, 100, 100},
        {0, 1, -1, 0, 100, 0},
        // Sums that a 32-bit addition would wrap.
        {kIntMax - 1, 5, +1, 0, kIntMax, kIntMax},
        {kIntMax, kIntMax, +1, kIntMin, kIntMax, kIntMax},
        {kIntMin + 1, 5, -1, kIntMin, kIntMax, kIntMin},
        {kIntMin, kIntMax, -1, kIntMin, kIntMax, kIntMin},
        {0, kIntMin, -1, kIntMin, kIntMax, kIntMax}, // minus the most negative step
        {0, kIntMin, +1, kIntMin, kIntMax, kIntMin},
        {-10, -3, +1, -100, 100, -13}, // a negative step walks the other way
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SSpinBoxNumber::Step(c.value, c.step, c.direction, c.minimum, c.maximum), c.expected)
            << c.value << " + " << c.direction << " x " << c.step;
    }
}

TEST(SpinBoxNumber, DoubleStepsWidenTheFloatStep) {
    // 0.1f widened is 0.100000001490116..., not 0.1: ten steps from 0 do not land on exactly 1.
    double value = 0.0;
    for (int i = 0; i < 10; ++i) {
        value = SSpinBoxNumber::Step(value, 0.1f, +1, 0.0, 100.0);
    }
    EXPECT_EQ(value, 10.0 * static_cast<double>(0.1f));
    EXPECT_NE(value, 1.0);
    EXPECT_EQ(SSpinBoxNumber::Step(99.5, 1.0f, +1, 0.0, 100.0), 100.0);
    EXPECT_EQ(SSpinBoxNumber::Step(0.5, 1.0f, -1, 0.0, 100.0), 0.0);
}

TEST(SpinBoxNumber, ReadsTheIntegerAtTheStartWithRangeChecks) {
    struct Case {
        const char* text;
        std::optional<int64_t> expected;
    };
    const Case cases[] = {
        {"42", 42},
        {"  -7x", -7},
        {"+5 dB", 5},
        {"\t\n 12", 12},
        {"007", 7},
        {"12.9", 12},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"- 5", std::nullopt},
        {"+-5", std::nullopt},
        {"x5", std::nullopt},
        // Beyond 32 bits, beyond 64 bits: saturated, never undefined.
        {"500", 500},
        {"99999999999", 99'999'999'999},
        {"9223372036854775807", kLongMax},
        {"9223372036854775808", kLongMax},
        {"-9223372036854775808", kLongMin},
        {"-9223372036854775809", kLongMin},
        {"123456789012345678901234567890", kLongMax},
        {"-123456789012345678901234567890 kg", kLongMin},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SSpinBoxNumber::ReadInt(c.text), c.expected) << '"' << c.text << '"';
    }
    EXPECT_EQ(SSpinBoxNumber::ReadInt(nullptr), std::nullopt);
    // Read, then clamped: long texts land on the limits.
    EXPECT_EQ(SSpinBoxNumber::Clamp(*SSpinBoxNumber::ReadInt("500"), 0, 100), 100);
    EXPECT_EQ(SSpinBoxNumber::Clamp(*SSpinBoxNumber::ReadInt("4294967297"), 0, 100), 100);
    EXPECT_EQ(SSpinBoxNumber::Clamp(*SSpinBoxNumber::ReadInt("-99999999999999999999"), -10, 100), -10);
}

TEST(SpinBoxNumber, ReadsTheDoubleAtTheStart) {
    struct Case {
        const char* text;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"12.5", 12.5},        {" .5", 0.5},        {"12.50 kg", 12.5},    {"+3.", 3.0},        {"-0.25", -0.25},
        {"1e3", 1000.0},       {"", std::nullopt},  {".", std::nullopt},   {"+", std::nullopt}, {"-.", std::nullopt},
        {"abc", std::nullopt}, {"1e400", HUGE_VAL}, {"-1e400", -HUGE_VAL},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SSpinBoxNumber::ReadDouble(c.text), c.expected) << '"' << c.text << '"';
    }
    EXPECT_EQ(SSpinBoxNumber::ReadDouble(nullptr), std::nullopt);
    EXPECT_EQ(SSpinBoxNumber::Clamp(*SSpinBoxNumber::ReadDouble("1e400"), 0.0, 100.0), 100.0);
}

TEST(SpinBoxNumber, AnEntryIsReadOnlyWhenAllOfItIsTheNumberAndTheSuffix) {
    struct Case {
        const char* text;
        const char* suffix;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"1e3", "", 1000.0},
        {"2.5E-2", "mm", 0.025},
        {" 1e308 ", "", 1e308},
        {"12.5mm", "mm", 12.5},
        {"12.5 mm", "mm", 12.5},
        {"12.5m", "mm", 12.5},
        {"7 dB", " dB", 7.0},
        {"7 d", " dB", 7.0},
        {"1e", "", std::nullopt},
        {"1e+", "", std::nullopt},
        {"1.2.3", "", std::nullopt},
        {"5-", "", std::nullopt},
        {"12.5kg", "mm", std::nullopt},
        {"12.5mm", "", std::nullopt},
        {"", "mm", std::nullopt},
        {"mm", "mm", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SSpinBoxNumber::ReadDoubleEntry(c.text, U8String(c.suffix)), c.expected)
            << '"' << c.text << "\" with suffix \"" << c.suffix << '"';
    }
    EXPECT_EQ(SSpinBoxNumber::ReadDoubleEntry(nullptr, U8String()), std::nullopt);
}

TEST(SpinBoxNumber, WritesIntegersWithPlusSignAndSuffix) {
    EXPECT_EQ(SSpinBoxNumber::WriteInt(0, false, U8String()), U8String("0"));
    EXPECT_EQ(SSpinBoxNumber::WriteInt(5, true, U8String()), U8String("+5"));
    EXPECT_EQ(SSpinBoxNumber::WriteInt(0, true, U8String()), U8String("0"));
    EXPECT_EQ(SSpinBoxNumber::WriteInt(-3, true, U8String()), U8String("-3"));
    EXPECT_EQ(SSpinBoxNumber::WriteInt(7, false, U8String(" dB")), U8String("7 dB"));
    EXPECT_EQ(SSpinBoxNumber::WriteInt(kIntMin, true, U8String("%")), U8String("-2147483648%"));
}

TEST(SpinBoxNumber, WritesDoublesAsPrintfFixedPoint) {
    EXPECT_EQ(SSpinBoxNumber::WriteDouble(12.5, 2, false, U8String()), U8String("12.50"));
    EXPECT_EQ(SSpinBoxNumber::WriteDouble(0.004, 2, true, U8String()), U8String("+0.00"));
    EXPECT_EQ(SSpinBoxNumber::WriteDouble(0.0, 2, true, U8String()), U8String("0.00"));
    EXPECT_EQ(SSpinBoxNumber::WriteDouble(-1.5, 1, true, U8String(" s")), U8String("-1.5 s"));
    // A negative count is not a printf precision: no decimals.
    EXPECT_EQ(SSpinBoxNumber::WriteDouble(12.25, -1, false, U8String()), U8String("12"));

    // The same digits as printf's "%.*f" (the test runs in the "C" locale), rounding included.
    const double values[] = {0.05, 0.15, 0.25, 0.35, 2.675, 1.005, -0.005, 1e15 + 0.3, 123456.789, 1e300, 0.1 * 3};
    for (double value : values) {
        for (int16_t decimals : {0, 1, 2, 3, 6, 20}) {
            char expected[512];
            std::snprintf(expected, sizeof expected, "%.*f", static_cast<int>(decimals), value);
            EXPECT_EQ(std::string(SSpinBoxNumber::WriteDouble(value, decimals, false, U8String()).data()),
                      std::string(expected))
                << value << " with " << decimals << " decimals";
        }
    }
}

TEST(SpinBoxNumber, FilterTakesDigitsSignsAndThePoint) {
    const std::u16string digits = u"0123456789+";
    for (char16_t unit : digits) {
        EXPECT_TRUE(SSpinBoxNumber::AcceptsIntChar(unit, 0));
        EXPECT_TRUE(SSpinBoxNumber::AcceptsDoubleChar(unit, 0.0));
    }
    const std::u16string refused = u"aZ,x /*\u4e00\u00bd";
    for (char16_t unit : refused) {
        EXPECT_FALSE(SSpinBoxNumber::AcceptsIntChar(unit, -10)) << static_cast<int>(unit);
        EXPECT_FALSE(SSpinBoxNumber::AcceptsDoubleChar(unit, -10.0)) << static_cast<int>(unit);
    }
    EXPECT_FALSE(SSpinBoxNumber::AcceptsIntChar(u'.', 0));
    EXPECT_TRUE(SSpinBoxNumber::AcceptsDoubleChar(u'.', 0.0));
    // Exponents: the letters and the exponent's sign, for the double box only.
    for (char16_t unit : std::u16string(u"eE")) {
        EXPECT_FALSE(SSpinBoxNumber::AcceptsIntChar(unit, -10));
        EXPECT_TRUE(SSpinBoxNumber::AcceptsDoubleChar(unit, 0.0));
    }
    EXPECT_TRUE(SSpinBoxNumber::AcceptsDoubleChar(u'-', 0.0));
    // The integer box's minus sign only while negative values are allowed.
    EXPECT_FALSE(SSpinBoxNumber::AcceptsIntChar(u'-', 0));
    EXPECT_TRUE(SSpinBoxNumber::AcceptsIntChar(u'-', -1));
}

class SpinBoxRepeatClock : public testing::Test {
protected:
    void SetUp() override { SSpinBoxRepeat::SetClock(0.0f); }
    void TearDown() override { SSpinBoxRepeat::SetClock(0.0f); }

    // The frames (1 = the press's frame) in which a repeat step is due while held for `frames` frames.
    static std::vector<int> RepeatFrames(int frames, float dt, float& hold) {
        std::vector<int> due;
        for (int frame = 1; frame <= frames; ++frame) {
            if (SSpinBoxRepeat::Advance(hold, dt)) {
                due.push_back(frame);
            }
        }
        return due;
    }
};

TEST_F(SpinBoxRepeatClock, OneSecondAtSixtyFramesGivesARepeatEverySeventhFrameAfterHalfASecond) {
    float hold = 0.0f;
    // 30 frames of 1/60 s sum to just above 0.5 in float; from there the clock needs 7 frames to pass 0.1.
    EXPECT_EQ(RepeatFrames(60, 1.0f / 60.0f, hold), (std::vector<int>{36, 43, 50, 57}));
    EXPECT_GT(hold, 0.99f);
}

TEST_F(SpinBoxRepeatClock, LongFramesStepOncePerFrameAndDropTheRest) {
    float hold = 0.0f;
    // Half-second frames: the first only reaches the delay; each later one passes the interval once.
    EXPECT_EQ(RepeatFrames(4, 0.5f, hold), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(SSpinBoxRepeat::GetClock(), 0.0f);
}

TEST_F(SpinBoxRepeatClock, ANewPressKeepsTheSharedClock) {
    float hold = 0.0f;
    RepeatFrames(33, 1.0f / 60.0f, hold); // 4 frames into the clock
    const float left = SSpinBoxRepeat::GetClock();
    EXPECT_GT(left, 0.0f);
    hold = 0.0f; // the next press resets the box's hold time only
    float other = 0.0f;
    const std::vector<int> due = RepeatFrames(60, 1.0f / 60.0f, other);
    ASSERT_FALSE(due.empty());
    EXPECT_LT(due.front(), 36) << "the clock went on from where the last hold left it";
}

} // namespace
