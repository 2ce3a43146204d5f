#pragma once

#include "orvcore/string/SCharBuffer.h"

#include <cstdint>

namespace Orv {

// Conversions between UTF-8, UTF-16, the locale's multibyte ("ANSI") form and wchar_t (UTF-32 here),
// and the character-level UTF-8 steps the UTF-8 string walks with. UTF-8 is read in the original
// six-byte scheme (1 to 6 bytes per character; overlong forms and surrogates are not rejected).
// Whole-text converters read their input up to its terminating zero, and never past its size.
// Thread-safe except Init, which changes the process locale.
class SEncoding {
public:
    SEncoding() = delete;

    // Sets LC_CTYPE from the environment (locale name ""); a C/POSIX locale is read as UTF-8.
    static void Init();

    // Byte count (1-6) of the UTF-8 character starting at p; 0 when p does not start a valid sequence
    // or, when end is given, the sequence does not end before end.
    static uint8_t U8CharSize(const char* p, const char* end = nullptr);

    // Byte count (1-6) of the character ending just before p: the distance back to the nearest
    // non-continuation byte among the 6 before p; 0 when there is none. When begin is given, no byte
    // before begin is read (0 when the walk would need one).
    static uint8_t U8CharPreviousSize(const char* p, const char* begin = nullptr);

    // Decodes the character at p into one UTF-16 unit. Uses *size when size is given, else
    // U8CharSize(p). One byte: the byte sign-extended (80-FF become FF80-FFFF); 4 to 6 bytes give
    // U+FFFD; an invalid sequence (size 0) leaves *out unchanged. Returns the size used.
    static uint8_t U8CharToU16Char(const char* p, uint8_t* size, char16_t* out);

    // Encodes one UTF-16 unit as 1-3 bytes at out (room for 3 needed); a surrogate unit is encoded on
    // its own. `unused` is not read. Returns the byte count.
    static uint8_t U16CharToU8Char(const char16_t* unit, uint8_t* unused, char* out);

    // Number of characters before the terminating zero; 0 for invalid UTF-8, with *invalid set true
    // (*invalid is set false first).
    static uint32_t U8StrLen(const char* text, bool* invalid = nullptr);

    // UTF-8 to UTF-16, terminated. Four-byte characters become surrogate pairs. An invalid character
    // ends the conversion: the result holds what came before it.
    static SCharBuffer<char16_t> U8StrToU16Str(const SCharBuffer<char>& text);
    // UTF-16 to UTF-8, terminated; unit by unit, so a surrogate pair becomes two three-byte sequences.
    static SCharBuffer<char> U16StrToU8Str(const SCharBuffer<char16_t>& text);

    // The locale's multibyte text to UTF-16; absent in, absent out. Bytes the locale cannot read
    // become U+FFFD.
    static SCharBuffer<char16_t> AnsiToU16Str(const SCharBuffer<char>& text);
    // UTF-16 to the locale's multibyte form; absent in, absent out. Characters the locale cannot
    // represent (and lone surrogates) become '?'.
    static SCharBuffer<char> U16StrToAnsi(const SCharBuffer<char16_t>& text);

    // Length marker for the two copies below: take the whole text, terminator included.
    static constexpr uint64_t WholeText = ~uint64_t(0);

    // UTF-16 to wchar_t text of at most `count` units including the terminator (WholeText: the whole
    // text). wchar_t is UTF-32 here, so surrogate pairs become one character; a lone surrogate is
    // kept as its unit. The result is always terminated; null or count 0 gives an absent buffer.
    static SCharBuffer<wchar_t> C16StrToWStr(const char16_t* text, const uint64_t count);
    // The reverse: characters above U+FFFF become surrogate pairs, values above U+10FFFF U+FFFD.
    static SCharBuffer<char16_t> WStrToC16Str(const wchar_t* text, const uint64_t count);
};

} // namespace Orv
