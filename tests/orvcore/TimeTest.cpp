/*
 * Checks STime, a signed 64-bit count of microseconds: its factories with their rounding and
 * saturation, the readouts, arithmetic that works on raw counts and wraps on overflow, the
 * wall-clock Now, and the PlatformTime local conversion. The last test checks that SKey codes
 * equal the virtual-key numbers in its table and that keys compare by those codes.
 */
#include "orvcore/input/SKey.h"
#include "orvcore/platform/PlatformTime.h"
#include "orvcore/time/STime.h"

#include <gtest/gtest.h>

#include <limits>

using Orv::SKey;
using Orv::STime;

TEST(TimeTest, Factories) {
    EXPECT_EQ(STime().asMicroseconds(), 0);
    // 3,000,000 ms is 3e9 microseconds, which is beyond 32 bits, so the conversion must multiply
    // in 64 bits.
    EXPECT_EQ(STime::FromMilliseconds(3000000).asMicroseconds(), 3000000000LL);
    EXPECT_EQ(STime::FromSeconds(0.5f).asMicroseconds(), 500000);
    // This is -1.5 microseconds; the expected -1 rules out flooring, which would give -2.
    EXPECT_EQ(STime::FromSeconds(-0.0000015f).asMicroseconds(), -1);
    // A float far beyond the int64 range saturates to the maximum count instead of overflowing.
    EXPECT_EQ(STime::FromSeconds(1e30f).asMicroseconds(), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(STime::FromMicroseconds(-42).asMicroseconds(), -42);
}

TEST(TimeTest, Readouts) {
    const STime t = STime::FromMicroseconds(1999);
    // asMilliseconds drops the fraction toward zero: 1999 µs gives 1.0 and -1999 µs gives -1.0.
    EXPECT_EQ(t.asMilliseconds(), 1.0);
    EXPECT_DOUBLE_EQ(t.asSeconds(), 0.001999);
    EXPECT_EQ(STime::FromMicroseconds(-1999).asMilliseconds(), -1.0);
    const int64_t day = int64_t{86400} * 1000000;
    // 1970 has 365 days, so day 364 still falls in 1970 and day 365 begins 1971.
    EXPECT_EQ(STime::FromMicroseconds(364 * day).getYear(), 1970);
    EXPECT_EQ(STime::FromMicroseconds(365 * day).getYear(), 1971);
}

TEST(TimeTest, ArithmeticOnRawCounts) {
    const STime a = STime::FromMicroseconds(10);
    const STime b = STime::FromMicroseconds(3);
    EXPECT_EQ((a + b).asMicroseconds(), 13);
    EXPECT_EQ((a - b).asMicroseconds(), 7);
    EXPECT_EQ((-a).asMicroseconds(), -10);
    // Multiplication and division act on the raw counts: 10 × 3 = 30 and 10 / 3 = 3.
    EXPECT_EQ((a * b).asMicroseconds(), 30);
    EXPECT_EQ((a / b).asMicroseconds(), 3);
    // Division truncates toward zero: -10 / 3 = -3.
    EXPECT_EQ((-a / b).asMicroseconds(), -3);
    STime c = a;
    c *= STime::FromMicroseconds(4);
    c -= b;
    c /= STime::FromMicroseconds(2);
    // (10 × 4 − 3) / 2 = 37 / 2, which truncates to 18.
    EXPECT_EQ(c.asMicroseconds(), 18);
    EXPECT_TRUE(b < a && b <= a && a > b && a >= a && a != b && a == STime::FromMilliseconds(0) + a);
    // Overflow wraps instead of being undefined.
    const STime min = STime::FromMicroseconds(std::numeric_limits<int64_t>::min());
    // The minimum divided by -1 would overflow, and the expected result is the minimum itself.
    EXPECT_EQ((min / STime::FromMicroseconds(-1)).asMicroseconds(), std::numeric_limits<int64_t>::min());
    // The minimum minus 1 wraps around to the maximum count.
    EXPECT_EQ((min - STime::FromMicroseconds(1)).asMicroseconds(), std::numeric_limits<int64_t>::max());
}

TEST(TimeTest, NowIsWallClock) {
    const STime now = STime::Now();
    // Now must count from the epoch like a calendar clock, so its year is at least the one in the
    // check.
    EXPECT_GE(now.getYear(), 2024);
    EXPECT_LE(now, STime::Now());
    std::tm local{};
    // Converts time 0 to local calendar fields; tm_year counts years since 1900.
    ASSERT_TRUE(Orv::PlatformTime::LocalTime(0, local));
    EXPECT_TRUE(local.tm_year == 70 || local.tm_year == 69); // 1970 or 31 Dec 1969 west of UTC
}

TEST(TimeTest, KeyCodesAreVirtualKeyNumbers) {
    struct Case {
        SKey key;
        unsigned char code;
    };
    const Case cases[] = {
        {SKey::MouseLeft, 1},
        {SKey::MouseRight, 2},
        {SKey::MouseMiddle, 4},
        {SKey::MouseThumb1, 5},
        {SKey::MouseThumb2, 6},
        {SKey::Backspace, 8},
        {SKey::Tab, 9},
        {SKey::Enter, 13},
        {SKey::Menu, 18},
        {SKey::Pause, 19},
        {SKey::Escape, 27},
        {SKey::SpaceBar, 32},
        {SKey::Left, 37},
        {SKey::Up, 38},
        {SKey::Right, 39},
        {SKey::Down, 40},
        {SKey::Insert, 45},
        {SKey::Delete, 46},
        {SKey::Zero, 48},
        {SKey::Nine, 57},
        {SKey::A, 65},
        {SKey::M, 77},
        {SKey::Z, 90},
        {SKey::NumPad0, 96},
        {SKey::NumPad9, 105},
        {SKey::F1, 112},
        {SKey::F12, 123},
        {SKey::NumLock, 144},
        {SKey::LeftShift, 160},
        {SKey::RightShift, 161},
        {SKey::LeftControl, 162},
        {SKey::RightControl, 163},
        {SKey::LeftAlt, 164},
        {SKey::RightAlt, 165},
        {SKey::Command, 192},
    };
    // Each key's code must equal the number paired with it in the table.
    for (const Case& c : cases)
        EXPECT_EQ(c.key.getCode(), c.code);
    // Keys order and compare by their codes, and a default-constructed key equals code 0.
    EXPECT_LT(SKey::A, SKey::B);
    EXPECT_EQ(SKey(), SKey(0));
    EXPECT_NE(SKey(), SKey::A);
    EXPECT_EQ(SKey(65), SKey::A);
    EXPECT_TRUE(SKey::F2 >= SKey::F1 && SKey::F2 > SKey::F1 && SKey::F1 <= SKey::F1);
}
