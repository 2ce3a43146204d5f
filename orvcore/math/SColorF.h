#pragma once

#include "orvcore/reflect/SDynamicValueObject.h"
#include "orvcore/reflect/SReflect.h"
#include "orvcore/string/U8String.h"

#include <cstdint>

namespace Orv {

class SColor;
class HSV;

// Colour of four float components, nominally 0 to 1 (not enforced).
class SColorF : public SDynamicValueObject {
    ORV_REFLECT_BODY(SColorF);

public:
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    SColorF() = default;
    SColorF(float r_, float g_, float b_) : r(r_), g(g_), b(b_), a(1.0f) {}
    SColorF(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Hexadecimal text as for SColor; each byte divided by 255.
    SColorF(const char* hex);

    // Each component times 255, rounded (halves away from zero), limited to 0..255.
    SColor toColor() const;
    // One component times 255, truncated, limited to 0..255 (0.5 gives 127 where toColor gives 128).
    uint8_t getR8() const;
    uint8_t getG8() const;
    uint8_t getB8() const;
    uint8_t getA8() const;
    HSV toHSV() const;

    bool operator==(const SColorF& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const SColorF& o) const { return !(*this == o); }
    bool operator==(float v) const { return r == v && g == v && b == v && a == v; }
    bool operator!=(float v) const { return !(*this == v); }
    SColorF operator+(const SColorF& o) const { return SColorF(r + o.r, g + o.g, b + o.b, a + o.a); }
    SColorF operator-(const SColorF& o) const { return SColorF(r - o.r, g - o.g, b - o.b, a - o.a); }
    SColorF operator*(const SColorF& o) const { return SColorF(r * o.r, g * o.g, b * o.b, a * o.a); }
    SColorF operator/(const SColorF& o) const { return SColorF(r / o.r, g / o.g, b / o.b, a / o.a); }
    // A float applies to all four components, alpha included.
    SColorF operator+(float v) const { return SColorF(r + v, g + v, b + v, a + v); }
    SColorF operator-(float v) const { return SColorF(r - v, g - v, b - v, a - v); }
    SColorF operator*(float v) const { return SColorF(r * v, g * v, b * v, a * v); }
    SColorF operator/(float v) const { return SColorF(r / v, g / v, b / v, a / v); }
    SColorF& operator+=(const SColorF& o);
    SColorF& operator-=(const SColorF& o);
    SColorF& operator*=(const SColorF& o);
    SColorF& operator/=(const SColorF& o);
    SColorF& operator+=(float v);
    SColorF& operator-=(float v);
    SColorF& operator*=(float v);
    SColorF& operator/=(float v);

    // Text form: a colour name, or rgba8(r,g,b,a) / rgba32(r,g,b,a); see the .cpp for what is read.
    U8String toString() const override;
    bool fromString(const U8String& text) override;

    static const SColorF Aqua;
    static const SColorF Black;
    static const SColorF Blue;
    static const SColorF DarkAqua;
    static const SColorF DarkBlue;
    static const SColorF DarkGray;
    static const SColorF DarkGreen;
    static const SColorF DarkPurple;
    static const SColorF DarkRed;
    static const SColorF Gold;
    static const SColorF Gray;
    static const SColorF Green;
    static const SColorF Purple;
    static const SColorF Red;
    static const SColorF Transparent;
    static const SColorF White;
    static const SColorF Yellow;
};

} // namespace Orv
