#pragma once

#include <cstdarg>
#include <cstddef>

namespace Orv {

// One printf directive: the text between a '%' and its conversion letter, parsed once by the one parser that
// both formatters use (SFormatter for UTF-8 text, U16String::Format for UTF-16 text). The grammar is the one
// SFormatter describes: flags "-+ #0", width and precision as digits or '*', length modifiers
// hh h l ll j z t L, conversions % c s d i u o x X b B p n f F e E g G a A.
struct SFormatDirective {
    enum class Presence { None, Given, FromArgument };
    enum class Length { None, Char, Short, Long, LongLong, IntMax, Size, PtrDiff, LongDouble };
    enum class Kind { Percent, Character, String, Signed, Binary, Octal, Hex, Unsigned, Pointer, Count, Float };

    char sign = 0; // 0, ' ' or '+'
    bool alternate = false;
    bool left = false;
    bool zeroPad = false; // cleared by '-'
    Presence widthPresence = Presence::None;
    size_t width = 0; // written widths saturate at INT_MAX
    Presence precisionPresence = Presence::None;
    size_t precision = 0;
    Length length = Length::None;
    Kind kind = Kind::Percent;
    char letter = 0;     // the conversion letter as written
    int caseOffset = 32; // added to an upper-case letter: 32 for lower-case conversions, 0 for upper-case ones

    // Parses the text after a '%' (Char: char or char16_t). Returns the position after the conversion
    // letter, or null when the text is not a valid directive (an unknown letter, or the format's end).
    // Never reads past the format's terminating zero.
    template <typename Char> static const Char* Parse(const Char* text, SFormatDirective& directive);

    // Reads a '*' width and precision from args, in that order, then settles the rules that depend on the
    // final values (a negative width left-justifies, a negative precision counts as none; a precision turns
    // off zero padding of integers; floats default to 6 digits).
    void complete(va_list* args);
};

} // namespace Orv
