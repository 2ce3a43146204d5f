/*
 * Parses one printf-style directive into an SFormatDirective, then settles it against the argument
 * list. Parse walks the flags, width, precision, length modifier and conversion letter in that
 * fixed order. It records '*' fields as FromArgument without reading them. complete is called
 * later with the arguments; it pulls those values and applies the rules that depend on the final
 * width, precision and kind.
 */
#include "orvcore/string/SFormatDirective.h"

#include <climits>

namespace Orv {

namespace {

template <typename Char> bool isDigit(Char c) {
    return c >= '0' && c <= '9';
}

// Reads decimal digits, saturating at INT_MAX so a silly width cannot overflow.
template <typename Char> const Char* parseNumber(const Char* p, size_t& value) {
    value = 0;
    for (; isDigit(*p); ++p) {
        // After clamping, the remaining digits are still consumed, so parsing resumes after the
        // whole number.
        value = value * 10 + static_cast<size_t>(*p - Char('0'));
        if (value > INT_MAX)
            value = INT_MAX;
    }
    return p;
}

// Parses the sequence after '%'. Returns the position after the conversion letter, or nullptr when the
// sequence is not a valid conversion. Never reads past the format's terminating zero: every test below
// fails on '\0'.
template <typename Char> const Char* parseDirective(const Char* p, SFormatDirective& directive) {
    using Presence = SFormatDirective::Presence;
    using Length = SFormatDirective::Length;
    using Kind = SFormatDirective::Kind;
    for (;; ++p) {
        const Char c = *p;
        // A space sets the sign only if '+' has not been seen, and '+' overrides a space either
        // way. So "% +d" and "%+ d" both keep '+'.
        if (c == ' ') {
            if (directive.sign != '+')
                directive.sign = ' ';
        } else if (c == '+') {
            directive.sign = '+';
        } else if (c == '#') {
            directive.alternate = true;
        } else if (c == '-') {
            // '-' clears zeroPad, and '0' is ignored once left is set. So after the flags, left
            // and zeroPad are never both true, whatever their order.
            directive.left = true;
            directive.zeroPad = false;
        } else if (c == '0') {
            if (!directive.left)
                directive.zeroPad = true;
        } else {
            break;
        }
    }

    if (*p == '*') {
        directive.widthPresence = Presence::FromArgument;
        ++p;
    } else if (isDigit(*p)) {
        directive.widthPresence = Presence::Given;
        p = parseNumber(p, directive.width);
    }

    if (*p == '.') {
        ++p;
        if (*p == '*') {
            directive.precisionPresence = Presence::FromArgument;
            ++p;
        } else if (*p == '-') {
            size_t ignored = 0;
            p = parseNumber(p + 1, ignored);
        } else {
            directive.precisionPresence = Presence::Given;
            // A '.' with no digits after it gives a precision of 0, so "%.f" asks for no fraction
            // digits.
            p = parseNumber(p, directive.precision);
        }
    }

    switch (*p) {
    case 'L':
        directive.length = Length::LongDouble;
        ++p;
        break;
    case 'j':
        directive.length = Length::IntMax;
        ++p;
        break;
    case 'z':
        directive.length = Length::Size;
        ++p;
        break;
    case 't':
        directive.length = Length::PtrDiff;
        ++p;
        break;
    case 'h':
        ++p;
        directive.length = Length::Short;
        if (*p == 'h') {
            directive.length = Length::Char;
            ++p;
        }
        break;
    case 'l':
        ++p;
        directive.length = Length::Long;
        if (*p == 'l') {
            directive.length = Length::LongLong;
            ++p;
        }
        break;
    default:
        break;
    }

    const Char letter = *p;
    // Upper-case letters drop the offset, so digits, radix prefixes and special words come out in
    // upper case. Of 255, "%X" gives "FF" and "%x" gives "ff".
    if (letter >= 'A' && letter <= 'Z')
        directive.caseOffset = 0;
    switch (letter) {
    case '%':
        directive.kind = Kind::Percent;
        break;
    case 'c':
        directive.kind = Kind::Character;
        break;
    case 's':
        directive.kind = Kind::String;
        break;
    case 'd':
    case 'i':
        directive.kind = Kind::Signed;
        break;
    case 'b':
    case 'B':
        directive.kind = Kind::Binary;
        break;
    case 'o':
        directive.kind = Kind::Octal;
        break;
    case 'x':
    case 'X':
        directive.kind = Kind::Hex;
        break;
    case 'u':
        directive.kind = Kind::Unsigned;
        break;
    case 'p':
        directive.kind = Kind::Pointer;
        break;
    case 'n':
        directive.kind = Kind::Count;
        break;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        directive.kind = Kind::Float;
        break;
    default:
        // On failure the fields set so far are left as they are, and letter is not stored.
        return nullptr;
    }
    directive.letter = static_cast<char>(letter);
    return p + 1;
}

} // namespace

void SFormatDirective::complete(va_list* args) {
    SFormatDirective& directive = *this;
    if (directive.widthPresence == Presence::FromArgument) {
        // The width is read as int and then widened, so negating INT_MIN gives 2147483648 without
        // overflow.
        const long long width = va_arg(*args, int);
        // A negative '*' width left-justifies and uses its magnitude as the width. Like the '-'
        // flag, it turns off zero padding.
        if (width < 0) {
            directive.left = true;
            directive.zeroPad = false;
        }
        directive.width = static_cast<size_t>(width < 0 ? -width : width);
    }
    if (directive.precisionPresence == Presence::FromArgument) {
        // The '*' values are pulled in the order they appear, before the value itself. Format
        // calls this before formatDirective reads that value.
        const int precision = va_arg(*args, int);
        if (precision < 0)
            directive.precisionPresence = Presence::None;
        else
            directive.precision = static_cast<size_t>(precision);
    }
    const bool hasPrecision = directive.precisionPresence != Presence::None;

    switch (directive.kind) {
    case Kind::Signed:
    case Kind::Binary:
    case Kind::Octal:
    case Kind::Hex:
    case Kind::Unsigned:
        // An explicit precision fixes the digit count, so padding uses spaces. Example: "%08.3d"
        // of 5 gives "     005".
        if (hasPrecision)
            directive.zeroPad = false;
        break;
    case Kind::Float:
        if (!hasPrecision) {
            directive.precisionPresence = Presence::Given;
            // formatFloat reads precision without checking whether it is present, so floats always
            // get one here.
            directive.precision = 6;
        }
        break;
    case Kind::String:
        directive.zeroPad = false;
        break;
    case Kind::Percent:
    case Kind::Character:
    case Kind::Count:
    case Kind::Pointer:
        // These kinds use no precision, so any given one is dropped.
        directive.precisionPresence = Presence::None;
        break;
    }
}

template <typename Char> const Char* SFormatDirective::Parse(const Char* text, SFormatDirective& directive) {
    return parseDirective(text, directive);
}

// Parse is defined only in this file, so these two character types are the only ones instantiated
// for other files to call.
template const char* SFormatDirective::Parse<char>(const char*, SFormatDirective&);
template const char16_t* SFormatDirective::Parse<char16_t>(const char16_t*, SFormatDirective&);

} // namespace Orv
