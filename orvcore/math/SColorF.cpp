/*
 * Implements the float colour: conversion to and from the 8-bit colour, RGB to HSV, compound
 * operators built from the inline binary ones, and text reading and writing through ColorText with
 * the float presets.
 */
#include "orvcore/math/SColorF.h"

#include "orvcore/math/HSV.h"
#include "orvcore/math/SColor.h"
#include "orvcore/math/SColorText.h"

#include <cmath>
#include <limits>

namespace Orv {

const SColorF SColorF::Aqua(0.0f, 1.0f, 1.0f, 1.0f);
const SColorF SColorF::Black(0.0f, 0.0f, 0.0f, 1.0f);
const SColorF SColorF::Blue(0.0f, 0.0f, 1.0f, 1.0f);
const SColorF SColorF::DarkAqua(0.0f, 0.7f, 0.7f, 1.0f);
const SColorF SColorF::DarkBlue(0.0f, 0.0f, 0.7f, 1.0f);
const SColorF SColorF::DarkGray(0.2f, 0.2f, 0.2f, 1.0f);
const SColorF SColorF::DarkGreen(0.0f, 0.7f, 0.0f, 1.0f);
const SColorF SColorF::DarkPurple(0.7f, 0.0f, 0.7f, 1.0f);
const SColorF SColorF::DarkRed(0.7f, 0.0f, 0.0f, 1.0f);
const SColorF SColorF::Gold(0.7f, 0.7f, 0.0f, 1.0f);
const SColorF SColorF::Gray(0.5f, 0.5f, 0.5f, 1.0f);
const SColorF SColorF::Green(0.0f, 1.0f, 0.0f, 1.0f);
const SColorF SColorF::Purple(1.0f, 0.0f, 1.0f, 1.0f);
const SColorF SColorF::Red(1.0f, 0.0f, 0.0f, 1.0f);
const SColorF SColorF::Transparent(0.0f, 0.0f, 0.0f, 0.0f);
const SColorF SColorF::White(1.0f, 1.0f, 1.0f, 1.0f);
const SColorF SColorF::Yellow(1.0f, 1.0f, 0.0f, 1.0f);

namespace {

uint8_t Clamp8(float v) {
    if (!(v > 0.0f))
        return 0; // also NaN
    if (v >= 255.0f)
        return 255;
    return static_cast<uint8_t>(v);
}

} // namespace

SColorF::SColorF(const char* hex) {
    // Parsed through SColor, so invalid text gives all zeros; "#ff8000" gives (1, about 0.502, 0,
    // 1).
    const SColor c(hex);
    *this = SColorF(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}

SColor SColorF::toColor() const {
    // 0.5 becomes 127.5, which rounds to 128.
    return SColor(Clamp8(std::round(r * 255.0f)), Clamp8(std::round(g * 255.0f)), Clamp8(std::round(b * 255.0f)),
                  Clamp8(std::round(a * 255.0f)));
}

uint8_t SColorF::getR8() const {
    return Clamp8(std::trunc(r * 255.0f));
}
uint8_t SColorF::getG8() const {
    return Clamp8(std::trunc(g * 255.0f));
}
uint8_t SColorF::getB8() const {
    return Clamp8(std::trunc(b * 255.0f));
}
uint8_t SColorF::getA8() const {
    return Clamp8(std::trunc(a * 255.0f));
}

HSV SColorF::toHSV() const {
    HSV out;
    out.a = a;
    // fmax and fmin skip a NaN argument, so a single NaN channel drops out of both the maximum and
    // the minimum.
    const float mx = std::fmax(r, std::fmax(g, b));
    const float mn = std::fmin(r, std::fmin(g, b));
    out.v = mx;
    const float delta = mx - mn;
    // Channels within 0.00001 of each other count as grey: hue and saturation are 0 and value is
    // the maximum.
    if (delta < 0.00001f) {
        out.h = 0.0f;
        out.s = 0.0f;
        return out;
    }
    // Reached only when the channels differ but the maximum is not positive, for instance when all
    // are negative; hue is then NaN.
    if (!(mx > 0.0f)) {
        out.s = 0.0f;
        out.h = std::numeric_limits<float>::quiet_NaN();
        return out;
    }
    out.s = delta / mx;
    float h;
    // The hue comes from the channel holding the maximum. For (1, 0.5, 0), delta is 1 and h is 0.5
    // * 60 = 30, with s 1 and v 1.
    if (r >= mx)
        h = (g - b) / delta;
    else if (g >= mx)
        h = 2.0f + (b - r) / delta;
    else
        h = 4.0f + (r - g) / delta;
    h *= 60.0f;
    // With red as the maximum and blue above green, h goes negative: (1, 0, 0.5) gives -30, stored
    // as 330.
    if (h < 0.0f)
        h += 360.0f;
    out.h = h;
    return out;
}

// Each compound operator assigns the result of its inline binary counterpart.
SColorF& SColorF::operator+=(const SColorF& o) {
    return *this = *this + o;
}
SColorF& SColorF::operator-=(const SColorF& o) {
    return *this = *this - o;
}
SColorF& SColorF::operator*=(const SColorF& o) {
    return *this = *this * o;
}
SColorF& SColorF::operator/=(const SColorF& o) {
    return *this = *this / o;
}
SColorF& SColorF::operator+=(float v) {
    return *this = *this + v;
}
SColorF& SColorF::operator-=(float v) {
    return *this = *this - v;
}
SColorF& SColorF::operator*=(float v) {
    return *this = *this * v;
}
SColorF& SColorF::operator/=(float v) {
    return *this = *this / v;
}

ORV_REFLECT_VALUE_CLASS(SColorF, SDynamicValueObject);
ORV_REFLECT_FIELDS(SColorF) {
    ORV_FIELD(r);
    ORV_FIELD(g);
    ORV_FIELD(b);
    ORV_FIELD(a);
}

U8String SColorF::toString() const {
    // Presets come out by name, others as rgba32 with FloatSerializeDecimals decimals per
    // component.
    return ColorText::Write(*this, "rgba32",
                            [](float component) { return U8String::FromFloat(component, FloatSerializeDecimals); });
}

namespace {

// v / 255 limited to 0..1; NaN gives 1, as the 8-bit colour reads it.
float ByteToUnit(float v) {
    if (std::isnan(v))
        return 1.0f;
    // For rgba8 input, 128 gives about 0.502, 300 gives 1 and -5 gives 0.
    const float unit = v / 255.0f;
    return unit < 0.0f ? 0.0f : (unit > 1.0f ? 1.0f : unit);
}

} // namespace

bool SColorF::fromString(const U8String& text) {
    // rgba32 components are taken as read, with no limit to 0..1; the rgb groups get alpha 1.
    return ColorText::Read(
        *this, text, [](const U8String& arg) { return arg.toFloat(); },
        [](const U8String& arg) { return ByteToUnit(arg.toFloat()); }, 1.0f);
}

} // namespace Orv
