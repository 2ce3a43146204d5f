#pragma once

#include "orvcore/string/SCharBuffer.h"

#include <cstddef>
#include <string>

// The character-type locale and conversion between the locale's multibyte charset and UTF-16.
namespace Orv::PlatformLocale {

// setlocale(LC_CTYPE, "") and re-reads the charset. A C/POSIX locale (charset ANSI_X3.4-1968) is
// taken as UTF-8, so non-ASCII text survives in minimal environments. Not thread-safe (setlocale).
void SetDefaultCTypeLocale();

// Calls SetDefaultCTypeLocale once per process; the conversions below call it themselves.
void EnsureCTypeLocale();

// The charset the conversions use, as an iconv name ("UTF-8", "ISO-8859-1", ...).
std::string MultibyteCharset();

// `length` bytes of multibyte text (no terminator needed) to terminated UTF-16 units; bytes that the
// charset cannot read become U+FFFD.
SCharBuffer<char16_t> MultibyteToUtf16(const char* text, size_t length);

// `length` UTF-16 units to terminated multibyte text; characters that the charset cannot represent
// (and lone surrogates) become '?'.
SCharBuffer<char> Utf16ToMultibyte(const char16_t* text, size_t length);

} // namespace Orv::PlatformLocale
