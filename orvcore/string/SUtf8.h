#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Orv {

// The one strict UTF-8 decoder for text that reaches the toolkit from outside (typed text, the clipboard,
// widget and rich-text XML). Only well-formed UTF-8 (RFC 3629) decodes: a stray continuation byte, a lead
// byte without all of its continuation bytes, an overlong form, an encoded surrogate (ED A0 80 to ED BF BF),
// a value past U+10FFFF and the old five- and six-byte forms are ill-formed, and each maximal ill-formed
// subpart becomes one U+FFFD (the Unicode standard's recommended practice, chapter 3.9). Thread-safe.
class SUtf8 {
public:
    SUtf8() = delete;

    static constexpr char32_t Replacement = 0xFFFD;

    // The code point of the character at p (p < end); *size receives the bytes it took (1 to 4, never 0).
    // Ill-formed bytes give U+FFFD.
    static char32_t Decode(const char* p, const char* end, uint8_t* size);

    // The UTF-8 bytes of a code point into out (room for 4); surrogates and values past U+10FFFF are
    // written as U+FFFD. Returns the byte count.
    static uint8_t Encode(char32_t code, char out[4]);

    // Whether the bytes are well-formed UTF-8 throughout.
    static bool IsValid(const char* bytes, size_t count);

    // The bytes with every ill-formed subpart replaced by U+FFFD; valid text comes back unchanged.
    static std::string MakeValid(const char* bytes, size_t count);
    static std::string MakeValid(const std::string& text) { return MakeValid(text.data(), text.size()); }
};

} // namespace Orv
