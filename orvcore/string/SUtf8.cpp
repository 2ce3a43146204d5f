#include "orvcore/string/SUtf8.h"

namespace Orv {

namespace {

bool InRange(unsigned char byte, unsigned char low, unsigned char high) {
    return byte >= low && byte <= high;
}

// The decoder; *valid tells a well-formed character from a replaced subpart (U+FFFD may stand in the text).
char32_t DecodeChecked(const char* p, const char* end, uint8_t* size, bool* valid) {
    constexpr char32_t Replacement = SUtf8::Replacement;
    const auto* bytes = reinterpret_cast<const unsigned char*>(p);
    const size_t left = static_cast<size_t>(end - p);
    const unsigned char lead = bytes[0];
    *size = 1;
    *valid = false;
    if (lead < 0x80) {
        *valid = true;
        return lead;
    }
    // The well-formed byte sequences of RFC 3629 (the Unicode standard's table 3-7): the lead byte fixes
    // the length and the range the second byte must fall in; overlong forms and surrogates fall outside.
    unsigned length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    char32_t code = 0;
    if (InRange(lead, 0xC2, 0xDF)) {
        length = 2;
        code = lead & 0x1F;
    } else if (InRange(lead, 0xE0, 0xEF)) {
        length = 3;
        code = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (InRange(lead, 0xF0, 0xF4)) {
        length = 4;
        code = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return Replacement; // a continuation byte, C0, C1 or F5 to FF
    }
    for (unsigned i = 1; i < length; ++i) {
        if (i >= left) {
            return Replacement; // cut short: the prefix so far is one subpart
        }
        const unsigned char next = bytes[i];
        if (!InRange(next, i == 1 ? low : 0x80, i == 1 ? high : 0xBF)) {
            return Replacement;
        }
        code = (code << 6) | (next & 0x3F);
        *size = static_cast<uint8_t>(i + 1);
    }
    *valid = true;
    return code;
}

} // namespace

char32_t SUtf8::Decode(const char* p, const char* end, uint8_t* size) {
    bool valid = false;
    return DecodeChecked(p, end, size, &valid);
}

uint8_t SUtf8::Encode(char32_t code, char out[4]) {
    if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
        code = Replacement;
    }
    if (code < 0x80) {
        out[0] = static_cast<char>(code);
        return 1;
    }
    if (code < 0x800) {
        out[0] = static_cast<char>(0xC0 | (code >> 6));
        out[1] = static_cast<char>(0x80 | (code & 0x3F));
        return 2;
    }
    if (code < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (code >> 12));
        out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (code & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (code >> 18));
    out[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (code & 0x3F));
    return 4;
}

bool SUtf8::IsValid(const char* bytes, size_t count) {
    const char* end = bytes + count;
    for (const char* p = bytes; p < end;) {
        if (static_cast<unsigned char>(*p) < 0x80) {
            ++p;
            continue;
        }
        uint8_t size = 0;
        bool valid = false;
        DecodeChecked(p, end, &size, &valid);
        if (!valid) {
            return false;
        }
        p += size;
    }
    return true;
}

std::string SUtf8::MakeValid(const char* bytes, size_t count) {
    std::string out;
    out.reserve(count);
    const char* end = bytes + count;
    const char* run = bytes; // start of the well-formed bytes not yet copied
    for (const char* p = bytes; p < end;) {
        if (static_cast<unsigned char>(*p) < 0x80) {
            ++p;
            continue;
        }
        uint8_t size = 0;
        bool valid = false;
        DecodeChecked(p, end, &size, &valid);
        if (!valid) {
            out.append(run, p);
            out.append("\xEF\xBF\xBD");
            p += size;
            run = p;
            continue;
        }
        p += size;
    }
    out.append(run, end);
    return out;
}

} // namespace Orv
