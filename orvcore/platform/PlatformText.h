#pragma once

#include <cstddef>
#include <string>

namespace Orv::Platform {

// Strict UTF-16 <-> UTF-8 conversion for the names the operating system sees (paths, listed entries,
// console and log bytes). Surrogate pairs become one 4-byte sequence and back, so a name survives the
// round trip unchanged.

// Lone surrogates have no UTF-8 form: with `strict` the conversion fails (false, `out` unspecified);
// otherwise each one becomes U+FFFD. `count` is in units.
bool Utf16ToUtf8(const char16_t* units, size_t count, std::string& out, bool strict);

// Fails (false) on bytes that are not well-formed UTF-8 (RFC 3629: no overlong forms, no surrogates,
// nothing above U+10FFFF). `size` is in bytes.
bool Utf8ToUtf16(const char* bytes, size_t size, std::u16string& out);

} // namespace Orv::Platform
