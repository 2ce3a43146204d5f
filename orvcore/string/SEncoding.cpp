/*
 * Converts text between UTF-8, UTF-16, wchar_t and the locale's multibyte form, and supplies the
 * single-character UTF-8 steps the converters are built on. The whole-text converters first bound
 * their input with TextLength or BoundedLength. They then make two passes: one counts output units
 * by the same rules the second uses to write them, so the result is allocated once at its exact
 * size plus a terminator. The UTF-8 decoders rely on U8CharSize to validate and on DecodeToUtf16
 * for the arithmetic, while the multibyte conversions pass straight to PlatformLocale.
 */
#include "orvcore/string/SEncoding.h"

#include "orvcore/platform/PlatformLocale.h"

namespace Orv {

namespace {

constexpr char16_t ReplacementCharacter = u'\uFFFD';

// Continuation bytes have the pattern 10xxxxxx. A zero byte never matches, so a walk that stops at
// a non-continuation byte also stops at a terminator.
bool IsContinuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// Number of units before the first zero, looking at no more than `limit` units.
template <typename T> size_t BoundedLength(const T* text, uint64_t limit) {
    size_t length = 0;
    // The limit is tested first, so text[limit] is never read. With WholeText as the limit, only
    // the zero ends the walk.
    while (length < limit && text[length] != T(0)) {
        ++length;
    }
    return length;
}

// Units of a buffer's text: up to its zero, and never past its size when it has one.
template <typename T> size_t TextLength(const SCharBuffer<T>& buffer) {
    if (buffer.data == nullptr) {
        return 0;
    }
    // A size of 0 means the size is unknown, so only the terminator bounds the walk.
    return BoundedLength(buffer.data, buffer.size != 0 ? buffer.size : SEncoding::WholeText);
}

// Decodes one valid UTF-8 character of `size` bytes into one or two UTF-16 units; returns the count.
unsigned DecodeToUtf16(const char* p, uint8_t size, char16_t units[2]) {
    // Bytes are widened through unsigned char, so a lead byte such as 0xE2 is not sign-extended
    // before it is shifted.
    const auto b = [p](int i) { return static_cast<unsigned>(static_cast<unsigned char>(p[i])); };
    switch (size) {
    case 1:
        units[0] = static_cast<char16_t>(b(0));
        return 1;
    case 2:
        units[0] = static_cast<char16_t>(((b(0) & 0x1F) << 6) | (b(1) & 0x3F));
        return 1;
    case 3:
        // The lead byte's marker bits are not masked off. They land above bit 15 and the final
        // mask drops them. Example: E2 82 AC gives 0xE2000 | 0x80 | 0x2C, which masks to 0x20AC.
        units[0] = static_cast<char16_t>(((b(0) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F)) & 0xFFFF);
        return 1;
    case 4: {
        const unsigned code = ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
        // A four-byte form can hold a value under 0x10000. Such a value is kept as one unit rather
        // than split into a pair.
        if (code < 0x10000) {
            units[0] = static_cast<char16_t>(code);
            return 1;
        }
        if (code <= 0x10FFFF) {
            // Example: U+1F600 minus 0x10000 is 0xF600. That gives the high unit 0xD800 + 0x3D =
            // 0xD83D and the low unit 0xDC00 + 0x200 = 0xDE00.
            units[0] = static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            units[1] = static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
            return 2;
        }
        units[0] = ReplacementCharacter;
        return 1;
    }
    default:
        // Five- and six-byte forms lie beyond Unicode.
        units[0] = ReplacementCharacter;
        return 1;
    }
}

} // namespace

void SEncoding::Init() {
    PlatformLocale::SetDefaultCTypeLocale();
}

uint8_t SEncoding::U8CharSize(const char* p, const char* end) {
    // A null p, or a p already at or past end, reads nothing.
    if (p == nullptr || (end != nullptr && p >= end)) {
        return 0;
    }
    const auto lead = static_cast<unsigned char>(*p);
    uint8_t size = 0;
    if (lead < 0x80) {
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        size = 2;
    } else if ((lead & 0xF0) == 0xE0) {
        size = 3;
    } else if ((lead & 0xF8) == 0xF0) {
        size = 4;
    } else if ((lead & 0xFC) == 0xF8) {
        size = 5;
    } else if ((lead & 0xFE) == 0xFC) {
        size = 6;
    } else {
        return 0;
    }
    // Each following byte is checked before the next is read, so a zero terminator (not a
    // continuation byte) stops the walk and nothing past it is touched.
    for (uint8_t i = 1; i < size; ++i) {
        // Byte i lies at p + i, so it exists only while end - p > i. Example: with two bytes left,
        // a three-byte lead is rejected at i = 2.
        if (end != nullptr && end - p <= i) {
            return 0;
        }
        if (!IsContinuation(p[i])) {
            return 0;
        }
    }
    return size;
}

uint8_t SEncoding::U8CharPreviousSize(const char* p, const char* begin) {
    if (p == nullptr) {
        return 0;
    }
    // Walks back one byte at a time. The first non-continuation byte found n bytes back is the
    // lead, so n is the character's size. Six continuation bytes in a row give 0.
    for (uint8_t n = 1; n <= 6; ++n) {
        // With begin given, p - n must not fall before begin.
        if (begin != nullptr && p - begin < n) {
            return 0;
        }
        if (!IsContinuation(*(p - n))) {
            return n;
        }
    }
    return 0;
}

uint8_t SEncoding::U8CharToU16Char(const char* p, uint8_t* size, char16_t* out) {
    // A caller that has already sized the character passes that size in and skips a second
    // validation. The size is used as given.
    const uint8_t bytes = size != nullptr ? *size : U8CharSize(p);
    switch (bytes) {
    // Size 0 is returned as it is, so the caller can see the sequence was rejected.
    case 0:
        break;
    case 1:
        // Sign-extended, so a stray byte 80-FF taken as one character keeps a recognisable value.
        *out = static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(*p)));
        break;
    case 2:
    case 3: {
        char16_t units[2];
        DecodeToUtf16(p, bytes, units);
        *out = units[0];
        break;
    }
    default:
        // One unit cannot hold a supplementary character.
        *out = ReplacementCharacter;
        break;
    }
    return bytes;
}

uint8_t SEncoding::U16CharToU8Char(const char16_t* unit, uint8_t* unused, char* out) {
    (void)unused;
    // Each unit is encoded on its own. A surrogate (D800-DFFF) takes the three-byte branch like
    // any other unit of 0x800 and above.
    const unsigned value = *unit;
    if (value < 0x80) {
        out[0] = static_cast<char>(value);
        return 1;
    }
    if (value < 0x800) {
        out[0] = static_cast<char>(0xC0 | (value >> 6));
        out[1] = static_cast<char>(0x80 | (value & 0x3F));
        return 2;
    }
    out[0] = static_cast<char>(0xE0 | (value >> 12));
    out[1] = static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (value & 0x3F));
    return 3;
}

uint32_t SEncoding::U8StrLen(const char* text, bool* invalid) {
    if (invalid != nullptr) {
        *invalid = false;
    }
    if (text == nullptr) {
        return 0;
    }
    uint32_t count = 0;
    // count rises once per character, not per byte. The first invalid character throws away the
    // whole count.
    for (const char* p = text; *p != '\0'; ++count) {
        const uint8_t size = U8CharSize(p);
        if (size == 0) {
            if (invalid != nullptr) {
                *invalid = true;
            }
            return 0;
        }
        p += size;
    }
    return count;
}

SCharBuffer<char16_t> SEncoding::U8StrToU16Str(const SCharBuffer<char>& text) {
    PlatformLocale::EnsureCTypeLocale();
    const char* const begin = text.data;
    // end comes from the bounded length, so neither pass reads past the buffer's zero or its size.
    const char* const end = begin + TextLength(text);
    char16_t units[2];

    // First pass counts, second writes: the result is allocated once at its exact size.
    size_t count = 0;
    for (const char* p = begin; p < end;) {
        const uint8_t size = U8CharSize(p, end);
        if (size == 0) {
            break;
        }
        count += DecodeToUtf16(p, size, units);
        p += size;
    }

    auto* const block = static_cast<char16_t*>(SMemory::Malloc((count + 1) * sizeof(char16_t)));
    if (block == nullptr) {
        return {};
    }
    size_t written = 0;
    // The written < count bound stops this pass exactly where the first pass met an invalid
    // character. A size of 0 therefore never reaches DecodeToUtf16 here.
    for (const char* p = begin; p < end && written < count;) {
        const uint8_t size = U8CharSize(p, end);
        const unsigned produced = DecodeToUtf16(p, size, units);
        for (unsigned i = 0; i < produced; ++i) {
            block[written++] = units[i];
        }
        p += size;
    }
    block[count] = u'\0';
    // The size handed over counts the terminator.
    return SCharBuffer<char16_t>::Adopt(block, static_cast<uint32_t>(count + 1));
}

SCharBuffer<char> SEncoding::U16StrToU8Str(const SCharBuffer<char16_t>& text) {
    PlatformLocale::EnsureCTypeLocale();
    const size_t length = TextLength(text);
    size_t bytes = 0;
    for (size_t i = 0; i < length; ++i) {
        const char16_t unit = text.data[i];
        // These thresholds must match the three branches of U16CharToU8Char. If they differ, the
        // write pass overruns or underfills the block.
        bytes += unit < 0x80 ? 1 : (unit < 0x800 ? 2 : 3);
    }
    auto* const block = static_cast<char*>(SMemory::Malloc(bytes + 1));
    if (block == nullptr) {
        return {};
    }
    char* out = block;
    for (size_t i = 0; i < length; ++i) {
        out += U16CharToU8Char(&text.data[i], nullptr, out);
    }
    *out = '\0';
    return SCharBuffer<char>::Adopt(block, static_cast<uint32_t>(bytes + 1));
}

SCharBuffer<char16_t> SEncoding::AnsiToU16Str(const SCharBuffer<char>& text) {
    if (text.data == nullptr) {
        return {};
    }
    return PlatformLocale::MultibyteToUtf16(text.data, TextLength(text));
}

SCharBuffer<char> SEncoding::U16StrToAnsi(const SCharBuffer<char16_t>& text) {
    if (text.data == nullptr) {
        return {};
    }
    return PlatformLocale::Utf16ToMultibyte(text.data, TextLength(text));
}

SCharBuffer<wchar_t> SEncoding::C16StrToWStr(const char16_t* text, const uint64_t count) {
    if (text == nullptr || count == 0) {
        return {};
    }
    // count includes the terminator, so at most count - 1 units are read. WholeText is passed
    // through unchanged rather than reduced by one.
    const size_t length = BoundedLength(text, count == WholeText ? WholeText : count - 1);
    static_assert(sizeof(wchar_t) == 4 || sizeof(wchar_t) == 2);

    auto isPair = [text, length](size_t i) {
        // With a two-byte wchar_t no pair is joined, and every unit is copied as it stands. The
        // counting and writing loops share this test, so they always agree.
        return sizeof(wchar_t) == 4 && i + 1 < length && text[i] >= 0xD800 && text[i] <= 0xDBFF &&
               text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
    };
    size_t units = 0;
    for (size_t i = 0; i < length; ++i, ++units) {
        if (isPair(i)) {
            ++i;
        }
    }
    auto* const block = static_cast<wchar_t*>(SMemory::Malloc((units + 1) * sizeof(wchar_t)));
    if (block == nullptr) {
        return {};
    }
    size_t written = 0;
    for (size_t i = 0; i < length; ++i) {
        if (isPair(i)) {
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            const unsigned code = 0x10000 + ((unsigned(text[i]) - 0xD800) << 10) + (unsigned(text[i + 1]) - 0xDC00);
            block[written++] = static_cast<wchar_t>(code);
            ++i;
        } else {
            // A lone surrogate is kept as its unit so the text converts back unchanged.
            block[written++] = static_cast<wchar_t>(text[i]);
        }
    }
    block[units] = L'\0';
    return SCharBuffer<wchar_t>::Adopt(block, static_cast<uint32_t>(units + 1));
}

SCharBuffer<char16_t> SEncoding::WStrToC16Str(const wchar_t* text, const uint64_t count) {
    if (text == nullptr || count == 0) {
        return {};
    }
    const size_t length = BoundedLength(text, count == WholeText ? WholeText : count - 1);

    // Values are read through uint32_t, so a negative 32-bit wchar_t compares above 0x10FFFF and
    // becomes U+FFFD.
    auto code = [text](size_t i) { return static_cast<uint32_t>(text[i]); };
    size_t units = 0;
    for (size_t i = 0; i < length; ++i) {
        // Two units are counted only for the range the writing loop splits into a pair. A value
        // above 0x10FFFF counts one unit, for its U+FFFD.
        units += code(i) > 0xFFFF && code(i) <= 0x10FFFF ? 2 : 1;
    }
    auto* const block = static_cast<char16_t*>(SMemory::Malloc((units + 1) * sizeof(char16_t)));
    if (block == nullptr) {
        return {};
    }
    size_t written = 0;
    for (size_t i = 0; i < length; ++i) {
        const uint32_t value = code(i);
        if (value <= 0xFFFF) {
            block[written++] = static_cast<char16_t>(value);
        } else if (value <= 0x10FFFF) {
            block[written++] = static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10));
            block[written++] = static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF));
        } else {
            block[written++] = ReplacementCharacter;
        }
    }
    block[units] = u'\0';
    return SCharBuffer<char16_t>::Adopt(block, static_cast<uint32_t>(units + 1));
}

} // namespace Orv
