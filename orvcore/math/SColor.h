#pragma once

#include "orvcore/reflect/SDynamicValueObject.h"
#include "orvcore/reflect/SReflect.h"
#include "orvcore/string/U8String.h"

#include <cstdint>

namespace Orv {

class SColorF;

// Colour of four 8-bit components (255 = full intensity / opaque), as bitmaps and textures store it.
class SColor : public SDynamicValueObject {
    ORV_REFLECT_BODY(SColor);

public:
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    SColor() = default;
    SColor(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_), a(255) {}
    SColor(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Hexadecimal text: optional "#", "0x" or "#0x", then 8, 6, 4 or 2 digits (rrggbbaa, rrggbb, rrgg, rr).
    // Any other text gives (0, 0, 0, 0).
    SColor(const char* hex);

    SColorF toColorF() const;

    bool operator==(const SColor& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const SColor& o) const { return !(*this == o); }
    // 8-bit arithmetic: results wrap modulo 256, products are not rescaled.
    SColor operator+(const SColor& o) const;
    SColor operator-(const SColor& o) const;
    SColor operator*(const SColor& o) const;
    SColor operator/(const SColor& o) const; // every divisor component must be non-zero
    SColor& operator+=(const SColor& o);
    SColor& operator-=(const SColor& o);
    SColor& operator*=(const SColor& o);
    SColor& operator/=(const SColor& o);

    // Text form: a colour name, or rgba8(r,g,b,a) / rgba32(r,g,b,a); see the .cpp for what is read.
    U8String toString() const override;
    bool fromString(const U8String& text) override;

    static const SColor Aqua;
    static const SColor Black;
    static const SColor Blue;
    static const SColor DarkAqua;
    static const SColor DarkBlue;
    static const SColor DarkGray;
    static const SColor DarkGreen;
    static const SColor DarkPurple;
    static const SColor DarkRed;
    static const SColor Gold;
    static const SColor Gray;
    static const SColor Green;
    static const SColor Purple;
    static const SColor Red;
    static const SColor Transparent;
    static const SColor White;
    static const SColor Yellow;
};

} // namespace Orv
