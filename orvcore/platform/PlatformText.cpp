/*
 * Converts between UTF-16 units and UTF-8 bytes with plain arithmetic, without the locale.
 * Utf16ToUtf8 joins each surrogate pair into one code point and encodes every code point through
 * appendUtf8. Utf8ToUtf16 decodes a lead byte and its continuation bytes, checks the value, and
 * splits code points above U+FFFF back into a surrogate pair. Both clear `out` first and return
 * false at the first input they reject.
 */
#include "orvcore/platform/PlatformText.h"

#include <cstdint>

namespace Orv::Platform {

namespace {

// Picks the shortest form by range. For example, U+00E9 gives 0xC0|(0xE9>>6) = 0xC3, then
// 0x80|(0xE9&0x3F) = 0xA9. Callers here pass at most 0x10FFFF, so four bytes is the longest form.
void appendUtf8(uint32_t codePoint, std::string& out) {
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

bool isHighSurrogate(uint32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(uint32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

bool Utf16ToUtf8(const char16_t* units, size_t count, std::string& out, bool strict) {
    out.clear();
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t unit = units[i];
        // A pair needs its low unit inside `count`, so a high surrogate as the last unit is
        // treated as lone. For example, D83D DE00 gives 0x10000 + (0x3D<<10) + 0x200 = 0x1F600.
        if (isHighSurrogate(unit) && i + 1 < count && isLowSurrogate(units[i + 1])) {
            const uint32_t low = units[i + 1];
            appendUtf8(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), out);
            ++i;
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            if (strict) {
                return false;
            }
            appendUtf8(0xFFFD, out);
        } else {
            appendUtf8(unit, out);
        }
    }
    return true;
}

bool Utf8ToUtf16(const char* bytes, size_t size, std::u16string& out) {
    out.clear();
    out.reserve(size);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    size_t i = 0;
    while (i < size) {
        const unsigned lead = p[i];
        if (lead < 0x80) {
            out.push_back(static_cast<char16_t>(lead));
            ++i;
            continue;
        }
        size_t length = 0;
        uint32_t codePoint = 0;
        uint32_t minimum = 0;
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            codePoint = lead & 0x1F;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            codePoint = lead & 0x0F;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            codePoint = lead & 0x07;
            minimum = 0x10000;
        } else {
            // Stray continuation bytes (0x80–0xBF) and the bytes 0xF8–0xFF match none of the lead
            // patterns.
            return false;
        }
        // Written as a subtraction so it cannot overflow; a sequence cut off by the end of the
        // input fails.
        if (length > size - i) {
            return false;
        }
        for (size_t k = 1; k < length; ++k) {
            const unsigned next = p[i + k];
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // The minimum rejects overlong forms: C0 80 decodes to 0, which is below 0x80. F4 90 80 80
        // decodes to 0x110000 and ED A0 80 decodes to 0xD800, so both are rejected.
        if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
            return false;
        }
        // For example, U+1F600 minus 0x10000 is 0xF600. That gives the high unit 0xD800+0x3D =
        // 0xD83D and the low unit 0xDC00+0x200 = 0xDE00.
        if (codePoint >= 0x10000) {
            codePoint -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(codePoint));
        }
        i += length;
    }
    return true;
}

} // namespace Orv::Platform
