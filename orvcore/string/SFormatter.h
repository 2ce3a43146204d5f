#pragma once

#include "orvcore/string/SFormatDirective.h"

#include <cstdarg>
#include <cstddef>

namespace Orv {

// The toolkit's own printf-style formatter, used by U8String::Format for log lines, messages and labels.
//
// It follows the printf grammar (flags "-+ #0", width and precision as digits or '*', length modifiers
// hh h l ll j z t L, conversions % c s d i u o x X b B p n f F e E g G a A) with two choices of its own:
//  - floating-point arguments are converted to single precision first and their fraction is truncated,
//    never rounded ("%.2f" of 2.675 gives "2.67"); values of 2^64 or more print "oor";
//  - e, E, g, G, a and A print the same fixed-point text as f (no exponent).
// Integer conversions print what the C library's printf prints. l, ll, j, z and t read 64-bit values;
// h and hh narrow to short and char. %ls and %lc take wchar_t (UTF-32 here) text and write it as UTF-8;
// their precision counts output bytes and never splits a character.
// A sequence with an unknown conversion letter (or cut off by the end of the format) is printed as text.
//
// SECURITY: %n writes through a pointer argument. The format text must always be a literal of the program;
// never pass text from a file, the user or any other outside source as the format. Format such text
// with "%s" instead.
class SFormatter {
public:
    // Receives every produced character in order. context is the pointer given to Format.
    using CharSink = void (*)(char c, void* context);

    // Formats into the sink and returns the number of characters produced (all of them are passed to the
    // sink). No terminating zero is produced. Reads args through a copy; as with vprintf, the caller must
    // va_copy before passing a list it wants to format again, and still calls va_end on it.
    static size_t Format(CharSink sink, void* context, const char* format, va_list args);
    // Formats one directive (parsed with SFormatDirective::Parse and completed), taking its value from args,
    // which moves on past it. Returns the number of characters produced.
    static size_t FormatOne(CharSink sink, void* context, const SFormatDirective& directive, va_list* args);

    // Formats into buffer (length bytes; a null buffer with length 0 only counts) and returns the full length
    // of the text without its terminating zero. The buffer always ends up terminated when length > 0: a text
    // that does not fit is cut to length - 1 characters. The text is complete exactly when result < length.
    static size_t FormatBuffer(char* buffer, size_t length, const char* format, va_list args);
    static size_t FormatBuffer(char* buffer, size_t length, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
};

} // namespace Orv
