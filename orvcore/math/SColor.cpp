/*
 * Implements the 8-bit colour: parsing hex text, wrapping arithmetic, conversion to the float
 * colour, and reading and writing text through the shared ColorText templates. Both text
 * directions compare against the preset constants defined here, so changing a preset changes which
 * colours are written and read by name.
 */
#include "orvcore/math/SColor.h"

#include "orvcore/math/SColorF.h"
#include "orvcore/math/SColorText.h"

#include <cassert>
#include <cmath>
#include <cstring>

namespace Orv {

// The 178 and 127 shades equal 0.7 and 0.5 of 255 truncated, so truncating SColorF's matching
// presets to bytes gives these values.
const SColor SColor::Aqua(0, 255, 255, 255);
const SColor SColor::Black(0, 0, 0, 255);
const SColor SColor::Blue(0, 0, 255, 255);
const SColor SColor::DarkAqua(0, 178, 178, 255);
const SColor SColor::DarkBlue(0, 0, 178, 255);
const SColor SColor::DarkGray(51, 51, 51, 255);
const SColor SColor::DarkGreen(0, 178, 0, 255);
const SColor SColor::DarkPurple(178, 0, 178, 255);
const SColor SColor::DarkRed(178, 0, 0, 255);
const SColor SColor::Gold(178, 178, 0, 255);
const SColor SColor::Gray(127, 127, 127, 255);
const SColor SColor::Green(0, 255, 0, 255);
const SColor SColor::Purple(255, 0, 255, 255);
const SColor SColor::Red(255, 0, 0, 255);
const SColor SColor::Transparent(0, 0, 0, 0);
const SColor SColor::White(255, 255, 255, 255);
const SColor SColor::Yellow(255, 255, 0, 255);

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One pair read like strtol(pair, nullptr, 16): leading blanks and a sign allowed, stops at the first
// non-digit, no digit gives 0. The low 8 bits are the component.
uint8_t HexPair(const char* p) {
    // At most two characters are read: "ff" gives 255, " f" gives 15, "-1" gives -1 stored as 255,
    // and "zz" gives 0.
    const char* end = p + 2;
    while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    int value = 0;
    for (; p < end && HexDigit(*p) >= 0; ++p)
        value = value * 16 + HexDigit(*p);
    return static_cast<uint8_t>(negative ? -value : value);
}

} // namespace

SColor::SColor(const char* hex) {
    if (hex == nullptr)
        return;
    size_t length = std::strlen(hex);
    if (length < 2)
        return;
    // "#0x" is tested first so it is not stripped as only "#". For example, "#0x11223344" leaves
    // eight digits, with red 0x11 and alpha 0x44.
    if (length >= 3 && std::strncmp(hex, "#0x", 3) == 0) {
        hex += 3;
        length -= 3;
    } else if (std::strncmp(hex, "0x", 2) == 0) {
        hex += 2;
        length -= 2;
    } else if (hex[0] == '#') {
        hex += 1;
        length -= 1;
    }
    // The length after the prefix picks the layout; "#abc" leaves 3, which matches no case and
    // keeps (0, 0, 0, 0).
    switch (length) {
    case 8:
        *this = SColor(HexPair(hex), HexPair(hex + 2), HexPair(hex + 4), HexPair(hex + 6));
        break;
    case 6:
        *this = SColor(HexPair(hex), HexPair(hex + 2), HexPair(hex + 4), 255);
        break;
    case 4:
        *this = SColor(HexPair(hex), HexPair(hex + 2), 0, 255);
        break;
    case 2:
        *this = SColor(HexPair(hex), 0, 0, 255);
        break;
    default:
        break;
    }
}

SColorF SColor::toColorF() const {
    return SColorF(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

// Components are added as int and cut to 8 bits, so 200 + 100 gives 44.
SColor SColor::operator+(const SColor& o) const {
    return SColor(static_cast<uint8_t>(r + o.r), static_cast<uint8_t>(g + o.g), static_cast<uint8_t>(b + o.b),
                  static_cast<uint8_t>(a + o.a));
}
SColor SColor::operator-(const SColor& o) const {
    return SColor(static_cast<uint8_t>(r - o.r), static_cast<uint8_t>(g - o.g), static_cast<uint8_t>(b - o.b),
                  static_cast<uint8_t>(a - o.a));
}
// 16 * 16 is 256, which wraps to 0.
SColor SColor::operator*(const SColor& o) const {
    return SColor(static_cast<uint8_t>(r * o.r), static_cast<uint8_t>(g * o.g), static_cast<uint8_t>(b * o.b),
                  static_cast<uint8_t>(a * o.a));
}
SColor SColor::operator/(const SColor& o) const {
    // Callers never divide by a zero component; should one slip through, it gives 0 rather than a trap.
    assert(o.r != 0 && o.g != 0 && o.b != 0 && o.a != 0);
    // Integer division truncates: 200 / 3 gives 66.
    const auto divide = [](uint8_t a, uint8_t b) { return static_cast<uint8_t>(b != 0 ? a / b : 0); };
    return SColor(divide(r, o.r), divide(g, o.g), divide(b, o.b), divide(a, o.a));
}
SColor& SColor::operator+=(const SColor& o) {
    return *this = *this + o;
}
SColor& SColor::operator-=(const SColor& o) {
    return *this = *this - o;
}
SColor& SColor::operator*=(const SColor& o) {
    return *this = *this * o;
}
SColor& SColor::operator/=(const SColor& o) {
    return *this = *this / o;
}

ORV_REFLECT_VALUE_CLASS(SColor, SDynamicValueObject);
ORV_REFLECT_FIELDS(SColor) {
    ORV_FIELD(r);
    ORV_FIELD(g);
    ORV_FIELD(b);
    ORV_FIELD(a);
}

U8String SColor::toString() const {
    // A preset colour is written by name, any other as an rgba8 group of decimal integers.
    return ColorText::Write(*this, "rgba8", [](uint8_t component) { return U8String::FromInt32(component); });
}

namespace {

// trunc(clamp(v, 0, 1) * 255); NaN gives 255.
uint8_t UnitToByte(float v) {
    if (std::isnan(v))
        return 255;
    // 0.5 gives 127, 1.2 gives 255, and -0.3 gives 0.
    const float clamped = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    return static_cast<uint8_t>(clamped * 255.0f);
}

// An rgba8 component keeps only the low byte of its 16-bit read: 300 gives 44 and -1 gives 255.
uint8_t LowByte(int16_t v) {
    return static_cast<uint8_t>(v);
}

} // namespace

bool SColor::fromString(const U8String& text) {
    // The rgb32 and rgb8 groups get alpha 255.
    return ColorText::Read(
        *this, text, [](const U8String& arg) { return UnitToByte(arg.toFloat()); },
        [](const U8String& arg) { return LowByte(arg.toInt16()); }, uint8_t{255});
}

} // namespace Orv
