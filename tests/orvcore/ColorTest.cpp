/*
 * Tests the 8-bit SColor, the float SColorF and HSV: named constants, constructor defaults,
 * parsing of hexadecimal text, component arithmetic that wraps for bytes but is unclamped for
 * floats, rounding versus truncation when floats become bytes, and conversion to and from HSV.
 */
#include "orvcore/math/HSV.h"
#include "orvcore/math/SColor.h"
#include "orvcore/math/SColorF.h"

#include <gtest/gtest.h>

#include <cmath>

using Orv::HSV;
using Orv::SColor;
using Orv::SColorF;

TEST(ColorTest, NamedConstants) {
    EXPECT_EQ(SColor::DarkRed, SColor(178, 0, 0, 255));
    EXPECT_EQ(SColor::Gray, SColor(127, 127, 127, 255));
    EXPECT_EQ(SColor::DarkGray, SColor(51, 51, 51, 255));
    EXPECT_EQ(SColor::Transparent, SColor(0, 0, 0, 0));
    EXPECT_EQ(SColor::Gold, SColor(178, 178, 0, 255));
    EXPECT_EQ(SColorF::DarkAqua, SColorF(0, 0.7f, 0.7f, 1));
    EXPECT_EQ(SColorF::Purple, SColorF(1, 0, 1, 1));
    EXPECT_EQ(SColorF::Gray, SColorF(0.5f, 0.5f, 0.5f, 1));
}

TEST(ColorTest, Constructors) {
    // A default SColor is transparent black; three-component forms default alpha to opaque, while
    // a default HSV has alpha 0.
    EXPECT_EQ(SColor(), SColor(0, 0, 0, 0));
    EXPECT_EQ(SColor(1, 2, 3), SColor(1, 2, 3, 255));
    EXPECT_EQ(SColorF(0.1f, 0.2f, 0.3f).a, 1.0f);
    const HSV hsv;
    EXPECT_EQ(hsv.a, 0.0f);
    EXPECT_EQ(HSV(1, 2, 3).a, 1.0f);
}

TEST(ColorTest, HexTextConstructor) {
    struct Case {
        const char* text;
        SColor expected;
    };
    const Case cases[] = {
        {"#FF8000", SColor(255, 128, 0, 255)},
        {"#FF800080", SColor(255, 128, 0, 128)},
        {"0xFF8000", SColor(255, 128, 0, 255)},
        {"#0xFF8000", SColor(255, 128, 0, 255)},
        {"ff8000", SColor(255, 128, 0, 255)},
        {"#F80", SColor(0, 0, 0, 0)},   // three digits are no length the reader knows
        {"#12", SColor(18, 0, 0, 255)}, // one pair: red only
        {"#1234", SColor(0x12, 0x34, 0, 255)},
        {"0XFF8000", SColor(0, 255, 128, 0)}, // upper-case X is no prefix: four pairs, "0X" reads 0
        {"#", SColor(0, 0, 0, 0)},
        {"", SColor(0, 0, 0, 0)},
        {"#G1zz00", SColor(0, 0, 0, 255)},    // a pair without a leading digit reads 0
        {"#1G2z3z", SColor(1, 2, 3, 255)},    // a pair stops at its first non-digit
        {"#-1 F00", SColor(255, 15, 0, 255)}, // sign and leading blank as the C runtime reads them
    };
    // The prefixes "#", "0x" and "#0x" are skipped and digits may be either case; six digits give
    // opaque alpha, eight take alpha from the last pair.
    for (const Case& c : cases)
        EXPECT_EQ(SColor(c.text), c.expected) << c.text;
    EXPECT_EQ(SColor(static_cast<const char*>(nullptr)), SColor());
    const SColorF f("#FF000080");
    EXPECT_EQ(f.r, 1.0f);
    EXPECT_EQ(f.g, 0.0f);
    // Alpha 0x80 = 128 becomes 128 / 255 ≈ 0.50196.
    EXPECT_NEAR(f.a, 0.50196f, 1e-5f);
    EXPECT_EQ(SColorF("#FF0000").a, 1.0f);
}

TEST(ColorTest, EightBitArithmeticWraps) {
    // Each byte wraps modulo 256: 200 + 100 = 300 → 44 and 255 + 255 = 510 → 254; below, 0 − 1 →
    // 255.
    EXPECT_EQ(SColor(200, 100, 0, 255) + SColor(100, 100, 0, 255), SColor(44, 200, 0, 254));
    EXPECT_EQ(SColor(0, 10, 0, 0) - SColor(1, 5, 0, 0), SColor(255, 5, 0, 0));
    // 16 × 16 = 256 wraps to 0, and division truncates: 200 / 3 = 66, 9 / 2 = 4.
    EXPECT_EQ(SColor(16, 2, 0, 0) * SColor(16, 3, 1, 1), SColor(0, 6, 0, 0));
    EXPECT_EQ(SColor(200, 9, 7, 255) / SColor(3, 2, 7, 255), SColor(66, 4, 1, 1));
    SColor c(1, 1, 1, 1);
    c += SColor(255, 0, 0, 0);
    // += wraps the same way: 1 + 255 = 256 → 0.
    EXPECT_EQ(c, SColor(0, 1, 1, 1));
}

TEST(ColorTest, FloatArithmeticAndComparison) {
    EXPECT_EQ(SColorF(0.5f, 0.5f, 0.5f, 0.5f) * 2.0f, SColorF(1, 1, 1, 1));
    // Comparing with a scalar checks all four components, so one alpha of 1 makes a colour unequal
    // to 2.
    EXPECT_EQ(SColorF(1, 1, 1, 1) - 1.0f, 0.0f);
    EXPECT_TRUE(SColorF(2, 2, 2, 2) == 2.0f);
    EXPECT_TRUE(SColorF(2, 2, 2, 1) != 2.0f);
    EXPECT_EQ(SColorF(1, 2, 3, 4) + SColorF(1, 1, 1, 1), SColorF(2, 3, 4, 5)); // no clamping
    const float nan = std::nanf("");
    EXPECT_NE(SColorF(nan, 0, 0, 0), SColorF(nan, 0, 0, 0));
}

TEST(ColorTest, ConversionsRoundOrTruncate) {
    // toColor() rounds (0.5 × 255 = 127.5 → 128) while getR8() truncates to 127; both clamp to
    // 0..255, and NaN gives 0.
    EXPECT_EQ(SColorF(0.5f, 0.5f, 0.5f, 1).toColor(), SColor(128, 128, 128, 255));
    EXPECT_EQ(SColorF(0.5f, 0.5f, 0.5f, 1).getR8(), 127);
    EXPECT_EQ(SColorF(-0.2f, 1.7f, 0, 0).toColor(), SColor(0, 255, 0, 0));
    EXPECT_EQ(SColorF(-0.2f, 0, 0, 0).getR8(), 0);
    EXPECT_EQ(SColorF(0, 1.7f, 0, 0).getG8(), 255);
    EXPECT_EQ(SColorF(0, 0, 0, std::nanf("")).getA8(), 0);
    const SColorF f = SColor(255, 51, 0, 128).toColorF();
    EXPECT_EQ(f.r, 1.0f);
    EXPECT_EQ(f.g, 0.2f);
    EXPECT_EQ(f.a, 128 / 255.0f);
}

TEST(ColorTest, HsvConversions) {
    // Pure red, blue and magenta sit at hues 0, 240 and 300 with full saturation and value.
    HSV h = SColorF(1, 0, 0, 1).toHSV();
    EXPECT_EQ(h.h, 0.0f);
    EXPECT_EQ(h.s, 1.0f);
    EXPECT_EQ(h.v, 1.0f);
    EXPECT_EQ(h.a, 1.0f);
    EXPECT_EQ(SColorF(0, 0, 1, 1).toHSV().h, 240.0f);
    EXPECT_EQ(SColorF(1, 0, 1, 1).toHSV().h, 300.0f);
    h = SColorF(0.4f, 0.4f, 0.4f, 0.3f).toHSV();
    EXPECT_EQ(h.h, 0.0f);
    EXPECT_EQ(h.s, 0.0f);
    EXPECT_EQ(h.a, 0.3f);
    // All-negative components give a NaN hue.
    EXPECT_TRUE(std::isnan(SColorF(-1, -0.5f, -0.2f, 1).toHSV().h));

    // Hue 360 wraps to red; negative saturation gives a grey at the value, here 0.25.
    EXPECT_EQ(HSV(360, 1, 1, 1).toRGB(), SColorF(1, 0, 0, 1));
    EXPECT_EQ(HSV(120, 1, 1, 0.5f).toRGB(), SColorF(0, 1, 0, 0.5f));
    EXPECT_EQ(HSV(10, -1, 0.25f, 1).toRGB(), SColorF(0.25f, 0.25f, 0.25f, 1));
    EXPECT_EQ(HSV(-90, 1, 1, 1).toRGB().r, 1.0f); // negative sector: last case
    EXPECT_NO_FATAL_FAILURE(HSV(std::nanf(""), 1, 1, 1).toRGB());
    // Each colour must survive the round trip through HSV within 1e-5 per channel.
    for (const SColorF& c : {SColorF(0.2f, 0.6f, 0.4f, 1), SColorF(0.9f, 0.1f, 0.5f, 1), SColorF(0.3f, 0.3f, 0.8f, 1)})
        EXPECT_TRUE(std::fabs(c.toHSV().toRGB().r - c.r) < 1e-5f && std::fabs(c.toHSV().toRGB().g - c.g) < 1e-5f &&
                    std::fabs(c.toHSV().toRGB().b - c.b) < 1e-5f);
}
