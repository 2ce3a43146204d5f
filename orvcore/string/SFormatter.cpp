/*
 * Implements a printf-style formatter that writes its output one character at a time into a
 * caller-supplied sink. Format walks the format text and copies plain characters. For each '%',
 * SFormatDirective parses and completes the directive, and formatDirective then dispatches on its
 * kind to a per-kind routine. Each routine reads its argument, builds a Field (prefix, zeros,
 * body, zeros) and hands it to emitField, which applies width, justification and zero padding.
 * Output counts every character it passes on; that count is both the return value and what %n
 * stores. FormatBuffer adds a bounded, terminated buffer on top.
 */
#include "orvcore/string/SFormatter.h"
#include "orvcore/string/SUtf8.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cwchar>
#include <sys/types.h>

namespace Orv {

namespace {

using Directive = SFormatDirective;
using Presence = SFormatDirective::Presence;
using Length = SFormatDirective::Length;
using Kind = SFormatDirective::Kind;

// Counts every character sent, whether or not the sink keeps it.
class Output {
public:
    Output(SFormatter::CharSink sink, void* context) : m_sink(sink), m_context(context) {}

    void put(char c) {
        m_sink(c, m_context);
        ++m_count;
    }
    void fill(char c, size_t n) {
        for (; n > 0; --n)
            put(c);
    }
    void text(const char* s, size_t n) {
        for (size_t i = 0; i < n; ++i)
            put(s[i]);
    }
    size_t count() const { return m_count; }

private:
    SFormatter::CharSink m_sink;
    void* m_context;
    size_t m_count = 0;
};

// One converted field before padding: prefix (sign and/or radix prefix), zeros, body, zeros.
struct Field {
    // Callers add at most two characters: a sign, or '0' followed by 'x' or 'b'.
    char prefix[3] = {};
    size_t prefixLength = 0;
    size_t leadingZeros = 0;
    const char* body = nullptr;
    size_t bodyLength = 0;
    size_t trailingZeros = 0;
    // Cleared where zeros in place of the padding would be wrong, such as the special float words;
    // the field is then padded with spaces.
    bool zeroPadAllowed = true;

    void addPrefix(char c) { prefix[prefixLength++] = c; }
};

void emitField(Output& out, const Directive& directive, const Field& field) {
    const size_t length = field.prefixLength + field.leadingZeros + field.bodyLength + field.trailingZeros;
    // pad is how far the field falls short of the width. A field already wider than the width is
    // printed whole and never cut.
    const size_t pad = directive.width > length ? directive.width - length : 0;
    if (directive.left) {
        out.text(field.prefix, field.prefixLength);
        out.fill('0', field.leadingZeros);
        out.text(field.body, field.bodyLength);
        out.fill('0', field.trailingZeros);
        out.fill(' ', pad);
        return;
    }
    // Zero padding goes after the prefix, so the sign and radix prefix stay in front. Example:
    // width 6 with zeroPad turns -42 into "-00042".
    const bool zeros = directive.zeroPad && field.zeroPadAllowed;
    if (!zeros)
        out.fill(' ', pad);
    out.text(field.prefix, field.prefixLength);
    out.fill('0', field.leadingZeros + (zeros ? pad : 0));
    out.text(field.body, field.bodyLength);
    out.fill('0', field.trailingZeros);
}

long long readSigned(const Directive& directive, va_list* args) {
    switch (directive.length) {
    case Length::Char:
        // Arguments narrower than int arrive promoted to int, so they are read as int and cut back
        // to their own width.
        return static_cast<signed char>(va_arg(*args, int));
    case Length::Short:
        return static_cast<short>(va_arg(*args, int));
    case Length::Long:
        return va_arg(*args, long);
    case Length::LongLong:
    case Length::LongDouble:
        // 'L' on an integer conversion reads a long long.
        return va_arg(*args, long long);
    case Length::IntMax:
        return va_arg(*args, intmax_t);
    case Length::Size:
        return va_arg(*args, ssize_t);
    case Length::PtrDiff:
        return va_arg(*args, ptrdiff_t);
    case Length::None:
        break;
    }
    return va_arg(*args, int);
}

unsigned long long readUnsigned(const Directive& directive, va_list* args) {
    switch (directive.length) {
    case Length::Char:
        return static_cast<unsigned char>(va_arg(*args, unsigned int));
    case Length::Short:
        return static_cast<unsigned short>(va_arg(*args, unsigned int));
    case Length::Long:
        return va_arg(*args, unsigned long);
    case Length::LongLong:
    case Length::LongDouble:
        return va_arg(*args, unsigned long long);
    case Length::IntMax:
        return va_arg(*args, uintmax_t);
    case Length::Size:
        return va_arg(*args, size_t);
    case Length::PtrDiff:
        // A ptrdiff_t argument is read as signed and reinterpreted as unsigned.
        return static_cast<unsigned long long>(va_arg(*args, ptrdiff_t));
    case Length::None:
        break;
    }
    return va_arg(*args, unsigned int);
}

// Writes the digits of value in base into the end of buffer; returns the first digit.
char* digitsOf(unsigned long long value, unsigned base, int caseOffset, char* end) {
    char* p = end;
    // Digits are written least significant first, backwards from end. A zero value writes nothing
    // and returns end. Example: 255 in base 16 with caseOffset 32 gives "ff".
    while (value != 0) {
        const unsigned digit = static_cast<unsigned>(value % base);
        value /= base;
        *--p = digit < 10 ? static_cast<char>('0' + digit) : static_cast<char>('A' + (digit - 10) + caseOffset);
    }
    return p;
}

void formatInteger(Output& out, const Directive& directive, va_list* args) {
    unsigned long long magnitude = 0;
    bool negative = false;
    if (directive.kind == Kind::Signed) {
        const long long value = readSigned(directive, args);
        negative = value < 0;
        // Negating in unsigned arithmetic gives the magnitude of LLONG_MIN, 2^63, without
        // overflow.
        magnitude = negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    } else {
        magnitude = readUnsigned(directive, args);
    }

    unsigned base = 10;
    if (directive.kind == Kind::Binary)
        base = 2;
    else if (directive.kind == Kind::Octal)
        base = 8;
    else if (directive.kind == Kind::Hex)
        base = 16;

    // 64 bytes hold the longest result, a 64-bit value in base 2.
    char buffer[64];
    char* const end = buffer + sizeof(buffer);
    const char* digits = digitsOf(magnitude, base, directive.caseOffset, end);
    size_t digitCount = static_cast<size_t>(end - digits);
    // When a precision is present, zero's digits come from leadingZeros instead. Example: zero
    // under "%.3d" gives "000".
    if (digitCount == 0 && directive.precisionPresence == Presence::None) {
        // Zero prints one digit unless a precision of 0 asks for none.
        digits = "0";
        digitCount = 1;
    }

    Field field;
    field.body = digits;
    field.bodyLength = digitCount;
    if (directive.precisionPresence != Presence::None && directive.precision > digitCount)
        field.leadingZeros = directive.precision - digitCount;

    // Only signed conversions take a sign; '+' and ' ' are ignored for u, o, x and b.
    if (directive.kind == Kind::Signed) {
        if (negative)
            field.addPrefix('-');
        else if (directive.sign != 0)
            field.addPrefix(directive.sign);
    }
    if (directive.alternate) {
        if (directive.kind == Kind::Octal) {
            // The first digit must be a zero; a precision may already have put one there.
            if (field.leadingZeros == 0 && (digitCount == 0 || digits[0] != '0'))
                field.leadingZeros = 1;
        } else if ((directive.kind == Kind::Hex || directive.kind == Kind::Binary) && magnitude != 0) {
            field.addPrefix('0');
            field.addPrefix(static_cast<char>((directive.kind == Kind::Hex ? 'X' : 'B') + directive.caseOffset));
        }
    }
    emitField(out, directive, field);
}

void formatPointer(Output& out, const Directive& directive, va_list* args) {
    const auto value = reinterpret_cast<uintptr_t>(va_arg(*args, void*));
    char buffer[32];
    char* const end = buffer + sizeof(buffer);
    // Pointers always print as lower-case hex with a "0x" prefix, whatever the letter's case. A
    // null pointer prints "0x0".
    const char* digits = digitsOf(value, 16, 32, end);
    Field field;
    field.addPrefix('0');
    field.addPrefix('x');
    field.body = value == 0 ? "0" : digits;
    field.bodyLength = value == 0 ? 1 : static_cast<size_t>(end - digits);
    emitField(out, directive, field);
}

// Anything that is not a Unicode scalar value becomes U+FFFD.
size_t encodeUtf8(wchar_t wide, char* out) {
    return SUtf8::Encode(static_cast<char32_t>(static_cast<uint32_t>(wide)), out);
}

void formatCharacter(Output& out, const Directive& directive, va_list* args) {
    char bytes[4];
    size_t count = 1;
    // %lc reads a wint_t and encodes it as UTF-8. Otherwise the int is cut to its low byte.
    if (directive.length == Length::Long)
        count = encodeUtf8(static_cast<wchar_t>(va_arg(*args, wint_t)), bytes);
    else
        bytes[0] = static_cast<char>(va_arg(*args, int));
    Field field;
    field.body = bytes;
    field.bodyLength = count;
    Directive unpadded = directive;
    if (directive.zeroPad)
        unpadded.width = 0; // zero-pad on a character drops the padding altogether
    emitField(out, unpadded, field);
}

// UTF-8 length of a wide text, stopping before a character that would pass limit bytes.
size_t wideTextLength(const wchar_t* text, size_t limit) {
    size_t length = 0;
    char bytes[4];
    // The limit is in bytes, and a character that would cross it is left out whole rather than
    // split. Example: limit 4 over "aé€" takes a (1 byte) and é (2), then stops, since € needs 3
    // with only 1 left.
    for (; length < limit && *text != 0; ++text) {
        const size_t n = encodeUtf8(*text, bytes);
        if (n > limit - length)
            break;
        length += n;
    }
    return length;
}

void formatString(Output& out, const Directive& directive, va_list* args) {
    // The precision limits bytes, not characters, for both narrow and wide text.
    const size_t limit = directive.precisionPresence != Presence::None ? directive.precision : SIZE_MAX;
    if (directive.length == Length::Long) {
        const wchar_t* text = va_arg(*args, const wchar_t*);
        if (text == nullptr)
            text = L"(null)";
        const size_t length = wideTextLength(text, limit);
        const size_t pad = directive.width > length ? directive.width - length : 0;
        // Wide text is padded here directly rather than through a Field, so the '0' flag has no
        // effect. complete has already cleared it for strings.
        if (!directive.left)
            out.fill(' ', pad);
        char bytes[4];
        // Stops on the byte count and re-encodes each character exactly as wideTextLength did, so
        // exactly length bytes are written.
        for (size_t written = 0; written < length; ++text) {
            const size_t n = encodeUtf8(*text, bytes);
            out.text(bytes, n);
            written += n;
        }
        if (directive.left)
            out.fill(' ', pad);
        return;
    }

    const char* text = va_arg(*args, const char*);
    if (text == nullptr)
        text = "(null)";
    size_t length = 0;
    // The precision is checked before the zero, so a narrow text is read no further than precision
    // bytes.
    while (length < limit && text[length] != 0)
        ++length;
    Field field;
    field.body = text;
    field.bodyLength = length;
    emitField(out, directive, field);
}

void formatCount(const Output& out, const Directive& directive, va_list* args) {
    // The number stored is the count of characters emitted so far, narrowed to the type the length
    // modifier names.
    const size_t count = out.count();
    void* target = va_arg(*args, void*);
    // A null target still consumes its argument.
    if (target == nullptr)
        return;
    switch (directive.length) {
    case Length::Char:
        *static_cast<signed char*>(target) = static_cast<signed char>(count);
        break;
    case Length::Short:
        *static_cast<short*>(target) = static_cast<short>(count);
        break;
    case Length::Long:
        *static_cast<long*>(target) = static_cast<long>(count);
        break;
    case Length::LongLong:
        *static_cast<long long*>(target) = static_cast<long long>(count);
        break;
    case Length::IntMax:
        *static_cast<intmax_t*>(target) = static_cast<intmax_t>(count);
        break;
    case Length::Size:
        *static_cast<size_t*>(target) = count;
        break;
    case Length::PtrDiff:
        *static_cast<ptrdiff_t*>(target) = static_cast<ptrdiff_t>(count);
        break;
    case Length::None:
    case Length::LongDouble:
        *static_cast<int*>(target) = static_cast<int>(count);
        break;
    }
}

// The fixed-point text of a float's magnitude: integer digits, '.', then the fraction as its leading zero
// digits and up to 8 further digits, cut off rather than rounded.
constexpr int kFractionBits = 60; // 2^-37 times the 2^-23 of a float's mantissa: the smallest bit kept
constexpr size_t kMaxSignificantFractionDigits = 8;

size_t fixedPointText(float magnitude, char* out, size_t& pointIndex) {
    // formatFloat handles 2^64 and above before calling this, so the integer part fits.
    const auto integerPart = static_cast<unsigned long long>(magnitude);
    char buffer[24];
    char* const end = buffer + sizeof(buffer);
    const char* digits = integerPart == 0 ? "0" : digitsOf(integerPart, 10, 32, end);
    const size_t digitCount = integerPart == 0 ? 1 : static_cast<size_t>(end - digits);
    size_t length = 0;
    for (size_t i = 0; i < digitCount; ++i)
        out[length++] = digits[i];
    pointIndex = length;
    out[length++] = '.';

    // Magnitudes below 2^-37 get no fraction digits, so the text ends at the point, as in "0.".
    if (magnitude < std::ldexp(1.0f, -37))
        return length;
    // Exact: the fraction of a float is a float whose lowest bit is at least 2^-60 here.
    const double fraction = static_cast<double>(magnitude) - static_cast<double>(integerPart);
    // fixed holds the fraction in 60-bit fixed point, below 2^60, so fixed * 10 stays below 2^64
    // and the bits above bit 60 form the next decimal digit. Example: 0.5 becomes 2^59. Times 10
    // that is 5 * 2^60, which gives digit 5 and remainder 0, so the text is "0.5".
    auto fixed = static_cast<uint64_t>(std::ldexp(fraction, kFractionBits));
    constexpr uint64_t mask = (uint64_t{1} << kFractionBits) - 1;
    size_t significant = 0;
    while (fixed != 0 && significant < kMaxSignificantFractionDigits) {
        fixed *= 10;
        const auto digit = static_cast<char>('0' + (fixed >> kFractionBits));
        fixed &= mask;
        out[length++] = digit;
        // Zeros right after the point don't count toward the 8 digits, so small fractions keep
        // their significant digits.
        if (significant > 0 || digit != '0')
            ++significant;
    }
    return length;
}

void formatFloat(Output& out, const Directive& directive, va_list* args) {
    // Every value is narrowed to float before formatting, long double included.
    const float value = directive.length == Length::LongDouble ? static_cast<float>(va_arg(*args, long double))
                                                               : static_cast<float>(va_arg(*args, double));
    Field field;
    if (value < 0)
        field.addPrefix('-');
    else if (directive.sign != 0)
        field.addPrefix(directive.sign);

    const float magnitude = std::fabs(value);
    const char* special = nullptr;
    // Magnitudes of 2^64 and above print as OOR, because their integer part would not fit in
    // unsigned long long.
    if (std::isnan(value))
        special = "NAN";
    else if (std::isinf(value))
        special = "INF";
    else if (magnitude >= 18446744073709551616.0f)
        special = "OOR";
    if (special != nullptr) {
        char word[3];
        // caseOffset turns these upper-case words into lower case for lower-case letters, so "%f"
        // of infinity gives "inf".
        for (size_t i = 0; i < 3; ++i)
            word[i] = static_cast<char>(special[i] + directive.caseOffset);
        field.body = word;
        field.bodyLength = 3;
        field.zeroPadAllowed = false;
        emitField(out, directive, field);
        return;
    }

    // 20 integer digits, the point, at most 11 leading zeros (2^-37 > 1e-12) and 8 digits.
    char text[48];
    size_t pointIndex = 0;
    const size_t textLength = fixedPointText(magnitude, text, pointIndex);
    const size_t fractionLength = textLength - pointIndex - 1;
    field.body = text;
    // The text is cut to the precision, not rounded. Example: 1.5 under "%.3f" has one fraction
    // digit, so the body is "1.5" and two trailing zeros make "1.500".
    if (directive.precision == 0) {
        // With precision 0 the point is dropped unless '#' keeps it.
        field.bodyLength = directive.alternate ? pointIndex + 1 : pointIndex;
        if (value == 0)
            field.zeroPadAllowed = false;
    } else if (directive.precision <= fractionLength) {
        field.bodyLength = pointIndex + 1 + directive.precision;
    } else {
        field.bodyLength = textLength;
        field.trailingZeros = directive.precision - fractionLength;
    }
    emitField(out, directive, field);
}

struct BufferSink {
    char* buffer;
    size_t length;
    size_t count;
};

void storeInBuffer(char c, void* context) {
    auto* sink = static_cast<BufferSink*>(context);
    // Characters beyond the buffer are counted but not stored, so the count reports the full
    // length.
    if (sink->count < sink->length)
        sink->buffer[sink->count] = c;
    ++sink->count;
}

} // namespace

namespace {

void formatDirective(Output& out, const Directive& directive, va_list* args) {
    switch (directive.kind) {
    case Kind::Percent: {
        Directive unpadded = directive;
        // '%' with the 0 flag drops its width, as characters do.
        if (directive.zeroPad)
            unpadded.width = 0;
        Field field;
        field.body = "%";
        field.bodyLength = 1;
        emitField(out, unpadded, field);
        break;
    }
    case Kind::Character:
        formatCharacter(out, directive, args);
        break;
    case Kind::String:
        formatString(out, directive, args);
        break;
    case Kind::Signed:
    case Kind::Binary:
    case Kind::Octal:
    case Kind::Hex:
    case Kind::Unsigned:
        formatInteger(out, directive, args);
        break;
    case Kind::Pointer:
        formatPointer(out, directive, args);
        break;
    case Kind::Count:
        formatCount(out, directive, args);
        break;
    case Kind::Float:
        formatFloat(out, directive, args);
        break;
    }
}

} // namespace

size_t SFormatter::Format(CharSink sink, void* context, const char* format, va_list args) {
    Output out(sink, context);
    va_list local;
    // Works on a copy, so the caller's va_list stays where it was; only the copy is ended.
    va_copy(local, args);
    const char* p = format;
    while (*p != 0) {
        if (*p != '%') {
            out.put(*p++);
            continue;
        }
        Directive directive;
        // Parse starts after the '%'.
        const char* next = SFormatDirective::Parse(p + 1, directive);
        if (next == nullptr) {
            // Not a conversion: the '%' is plain text and so is what follows it.
            out.put(*p++);
            continue;
        }
        p = next;
        // '*' arguments come before the value in the list, so complete must run before
        // formatDirective reads that value.
        directive.complete(&local);
        formatDirective(out, directive, &local);
    }
    va_end(local);
    return out.count();
}

size_t SFormatter::FormatOne(CharSink sink, void* context, const SFormatDirective& directive, va_list* args) {
    Output out(sink, context);
    // Reads no '*' arguments, so the directive must already be completed. args advances in place,
    // so a caller can format directives one by one from one list.
    formatDirective(out, directive, args);
    return out.count();
}

size_t SFormatter::FormatBuffer(char* buffer, size_t length, const char* format, va_list args) {
    BufferSink sink{buffer, length, 0};
    const size_t count = Format(&storeInBuffer, &sink, format, args);
    // Stores the terminator at position count when it fits, without counting it.
    storeInBuffer('\0', &sink);
    // A text cut short is still terminated, so the buffer is always a valid C string.
    if (count >= length && length > 0)
        buffer[length - 1] = '\0';
    // Example: length 4 and "hello" store "hell". count is 5, which is at least 4, so buffer[3]
    // becomes zero and the buffer holds "hel". The return is 5, the full length without the
    // terminator.
    return count;
}

size_t SFormatter::FormatBuffer(char* buffer, size_t length, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The variadic form forwards to the va_list overload.
    const size_t count = FormatBuffer(buffer, length, format, args);
    va_end(args);
    return count;
}

} // namespace Orv
