/*
 * Stores UTF-8 text in a heap block from SMemory, tracking the bytes used including the
 * terminating zero (m_size), the character count (m_length) and the block size (m_capacity). The
 * helpers in the anonymous namespace walk the text one character at a time, counting an invalid
 * byte as a one-byte character, and they walk backward in a way that agrees with the forward walk.
 * Every edit funnels through appendBytes, construction, check_capacity and reallocate, which grow
 * a block to trunc(n * 1.1 + 1) bytes. Searching in cut and split is built on matchAt and
 * matchEndingAt. Numbers are written with std::to_chars and read by a saturating decimal scanner,
 * or by strtod_l in the C locale.
 */
#include "orvcore/string/U8String.h"

#include "orvcore/container/SArray.h"
#include "orvcore/memory/SMemory.h"
#include "orvcore/string/SEncoding.h"
#include "orvcore/string/SFormatter.h"

#include <charconv>
#include <clocale>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <memory>
#include <new>
#include <stdexcept>

namespace Orv {

namespace {

// Byte count of the character at p, an invalid byte counting as one. p <= last; last holds the zero.
uint8_t charSizeAt(const char* p, const char* last) {
    const uint8_t size = SEncoding::U8CharSize(p, last);
    return size == 0 ? 1 : size;
}

// Byte count of the character that ends just before p (p > first), never reading before first. A run of
// continuation bytes whose lead byte does not announce exactly that length steps back one byte, so
// invalid text is walked the same way in both directions.
uint8_t previousSizeAt(const char* p, const char* first) {
    const uint8_t size = SEncoding::U8CharPreviousSize(p, first);
    if (size <= 1) {
        return 1;
    }
    return SEncoding::U8CharSize(p - size, p) == size ? size : 1;
}

bool isAsciiUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
char asciiLower(char c) {
    return isAsciiUpper(c) ? static_cast<char>(c + 32) : c;
}

bool charsEqual(const char* a, uint8_t aSize, const char* b, uint8_t bSize, bool ignoreCase) {
    if (aSize != bSize) {
        return false;
    }
    // Only one-byte characters fold case; multi-byte characters must match byte for byte, so é
    // never equals É here.
    if (aSize == 1 && ignoreCase) {
        return asciiLower(*a) == asciiLower(*b);
    }
    return std::memcmp(a, b, aSize) == 0;
}

// When the separator [sep, sepLast) matches character by character at text position p, returns the text
// position just after the match; else null. An empty separator matches everywhere.
const char* matchAt(const char* p, const char* textLast, const char* sep, const char* sepLast, bool ignoreCase) {
    while (sep < sepLast) {
        // The text ended before the separator did, so no match is possible at this position.
        if (p >= textLast) {
            return nullptr;
        }
        const uint8_t textSize = charSizeAt(p, textLast);
        const uint8_t sepSize = charSizeAt(sep, sepLast);
        if (!charsEqual(p, textSize, sep, sepSize, ignoreCase)) {
            return nullptr;
        }
        p += textSize;
        sep += sepSize;
    }
    // An empty separator leaves the loop at once and returns p unchanged, which makes it match at
    // any position.
    return p;
}

// When the separator [sepFirst, sepLast) matches with its last character ending at end, returns the text
// position where the match starts; else null.
const char* matchEndingAt(const char* textFirst, const char* end, const char* sepFirst, const char* sepLast,
                          bool ignoreCase) {
    while (sepLast > sepFirst) {
        if (end <= textFirst) {
            return nullptr;
        }
        const uint8_t textSize = previousSizeAt(end, textFirst);
        const uint8_t sepSize = previousSizeAt(sepLast, sepFirst);
        if (!charsEqual(end - textSize, textSize, sepLast - sepSize, sepSize, ignoreCase)) {
            return nullptr;
        }
        end -= textSize;
        sepLast -= sepSize;
    }
    return end;
}

// Capacity for a block that must hold `bytes`: trunc(bytes * 1.1 + 1), computed in double precision.
uint32_t grownByteCapacity(uint64_t bytes) {
    // Example: an empty string needs 1 byte and gets 1 * 1.1 + 1 = 2.1, so 2; a need of 10 bytes
    // gives 12.000…, so 12.
    const double capacity = static_cast<double>(bytes) * 1.1 + 1.0;
    if (capacity >= 4294967295.0) {
        throw std::length_error("U8String: text longer than 4 GiB");
    }
    return static_cast<uint32_t>(capacity);
}

char* allocateBytes(uint32_t bytes) {
    void* const block = SMemory::Malloc(bytes);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return static_cast<char*>(block);
}

uint32_t checkedSize(uint64_t bytes) {
    // Rejecting 0xFFFFFFFF and above keeps byteCount + 1, the size with the zero, from wrapping a
    // uint32_t.
    if (bytes >= 0xFFFFFFFFu) {
        throw std::length_error("U8String: text longer than 4 GiB");
    }
    return static_cast<uint32_t>(bytes);
}

// Byte position of character `index`, or of the terminating zero when the text has fewer characters.
const char* charPosition(const char* first, const char* last, uint32_t index) {
    const char* p = first;
    // The walk stops at last, so an index past the text yields the zero's position instead of
    // running off the block.
    for (uint32_t i = 0; i < index && p < last; ++i) {
        p += charSizeAt(p, last);
    }
    return p;
}

// C-locale number scanning, independent of whatever locale the program sets.
locale_t cByteLocale() {
    // The function-local static is created on the first call and reused afterwards, so the locale
    // is built only once.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

bool isCSpace(char c) {
    // The range '\t'..'\r' covers tab, line feed, vertical tab, form feed and carriage return.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

struct ScannedInteger {
    bool found = false;
    bool negative = false;
    uint64_t magnitude = 0; // saturates at 2^64 - 1
};

// Leading white space, an optional sign, then decimal digits up to the first other character.
ScannedInteger scanInteger(const char* p) {
    ScannedInteger result;
    while (isCSpace(*p)) {
        ++p;
    }
    if (*p == '+' || *p == '-') {
        result.negative = *p == '-';
        ++p;
    }
    constexpr uint64_t limit = std::numeric_limits<uint64_t>::max();
    for (; *p >= '0' && *p <= '9'; ++p) {
        result.found = true;
        const auto digit = static_cast<uint64_t>(*p - '0');
        // Once the next digit would overflow, the magnitude pins at 2^64 - 1, and later digits
        // keep it there.
        if (result.magnitude > (limit - digit) / 10) {
            result.magnitude = limit;
        } else {
            result.magnitude = result.magnitude * 10 + digit;
        }
    }
    return result;
}

template <typename T> T toSigned(const char* text) {
    const ScannedInteger scanned = scanInteger(text);
    if (!scanned.found) {
        return 0;
    }
    const auto max = static_cast<uint64_t>(std::numeric_limits<T>::max());
    if (scanned.negative) {
        // For int16_t, "-32768" has magnitude 32768 > 32767 and returns the minimum, which is its
        // exact value; "-40000" saturates to that same minimum.
        if (scanned.magnitude > max) {
            return std::numeric_limits<T>::min();
        }
        return static_cast<T>(-static_cast<T>(scanned.magnitude));
    }
    return scanned.magnitude > max ? std::numeric_limits<T>::max() : static_cast<T>(scanned.magnitude);
}

template <typename T> T toUnsigned(const char* text) {
    const ScannedInteger scanned = scanInteger(text);
    if (!scanned.found) {
        return 0;
    }
    const auto max = static_cast<uint64_t>(std::numeric_limits<T>::max());
    if (scanned.magnitude > max) {
        return std::numeric_limits<T>::max();
    }
    const auto value = static_cast<T>(scanned.magnitude);
    // A minus sign negates modulo the type's range: "-1" read as uint16_t gives 65535.
    return scanned.negative ? static_cast<T>(0 - value) : value;
}

template <typename T> U8String integerText(T value) {
    // 24 bytes hold the longest 64-bit value (20 digits and a sign) plus the zero written after
    // it.
    char digits[24];
    const std::to_chars_result result = std::to_chars(digits, digits + sizeof(digits), value);
    *result.ptr = '\0';
    return U8String(digits);
}

// printf's "%g" (precision 0) or "%.<precision>f", always with '.' as the point.
U8String floatText(double value, short precision) {
    if (precision <= 0) {
        char text[32];
        const std::to_chars_result result =
            std::to_chars(text, text + sizeof(text) - 1, value, std::chars_format::general, 6);
        *result.ptr = '\0';
        return U8String(text);
    }
    // Up to 309 integer digits, the sign, the point and the decimals.
    const size_t room = 320 + static_cast<size_t>(precision);
    // The buffer is on the heap because the precision can make the text arbitrarily long.
    const std::unique_ptr<char[]> text(new char[room]);
    const std::to_chars_result result =
        std::to_chars(text.get(), text.get() + room - 1, value, std::chars_format::fixed, precision);
    *result.ptr = '\0';
    return U8String(text.get());
}

// Whether object is one of the array's elements.
bool holdsElement(const SArray<U8String>& array, const U8String* object) {
    // The addresses are compared as integers, because comparing pointers that may point into
    // different blocks is not defined.
    const auto address = reinterpret_cast<uintptr_t>(object);
    return address >= reinterpret_cast<uintptr_t>(array.begin()) && address < reinterpret_cast<uintptr_t>(array.end());
}

} // namespace

// ---- u8char_ptr ----

bool u8char_ptr::operator==(const u8char_ptr& other) const {
    if (size != other.size) {
        return false;
    }
    // With a size of 0 the pointers are never read, so two empty characters compare equal.
    return size == 0 || SMemory::Memcmp(ptr, other.ptr, size) == 0;
}

char16_t u8char_ptr::to_char16() const {
    char16_t unit = 0;
    if (ptr == nullptr || size == 0) {
        return unit;
    }
    uint8_t byteCount = size;
    // The conversion yields a single unit, which is 0 for a null or empty character.
    SEncoding::U8CharToU16Char(ptr, &byteCount, &unit);
    return unit;
}

// ---- _u8_iterator ----

template <int Direction> _u8_iterator<Direction>& _u8_iterator<Direction>::operator++() {
    if constexpr (Direction == 0) {
        // A step from the final character lands on last, which is end(); a further step goes to
        // last + 1 with size 1 and reads nothing there.
        if (current < last) {
            current += size;
            size = charSizeAt(current, last);
        } else {
            current = last + 1;
            size = 1;
        }
    } else {
        // Stepping back from the first character gives the null position that rend() returns.
        if (current != nullptr && current > first) {
            size = previousSizeAt(current, first);
            current -= size;
        } else {
            // Past the first character: the position before the text, the same for every further step.
            current = nullptr;
            size = 1;
        }
    }
    return *this;
}

// These explicit instantiations emit operator++ in this file for both directions.
template struct _u8_iterator<0>;
template struct _u8_iterator<1>;

// ---- construction ----

U8String::U8String() : U8String(static_cast<const char*>(nullptr)) {}

U8String::U8String(const char* text) {
    // A null pointer yields the empty string.
    const uint32_t byteCount = text != nullptr ? checkedSize(std::strlen(text)) : 0;
    // Example: "abc" has 3 bytes, needs 4 with the zero, and gets a capacity of trunc(5.4) = 5.
    m_capacity = grownByteCapacity(byteCount + 1);
    m_data = allocateBytes(m_capacity);
    if (byteCount != 0) {
        SMemory::Memcpy(m_data, text, byteCount);
    }
    m_data[byteCount] = '\0';
    m_size = byteCount + 1;
    // m_length counts characters, while m_size counts bytes with the zero: "é" has m_size 3 and
    // m_length 1.
    m_length = byteCount != 0 ? SEncoding::U8StrLen(m_data) : 0;
}

U8String::U8String(const char* bytes, uint32_t byteCount) {
    m_capacity = grownByteCapacity(static_cast<uint64_t>(byteCount) + 1);
    m_data = allocateBytes(m_capacity);
    if (byteCount != 0) {
        SMemory::Memcpy(m_data, bytes, byteCount);
    }
    m_data[byteCount] = '\0';
    m_size = byteCount + 1;
    m_length = byteCount != 0 ? SEncoding::U8StrLen(m_data) : 0;
}

// The copy recounts the characters and gets a capacity with margin, not the other string's
// capacity.
U8String::U8String(const U8String& other) : U8String(other.m_data, other.m_size - 1) {}

U8String::U8String(const u8char_ptr& character) {
    if (character.ptr == nullptr || character.size == 0) {
        m_capacity = grownByteCapacity(1);
        m_data = allocateBytes(m_capacity);
        m_data[0] = '\0';
        return;
    }
    m_size = static_cast<uint32_t>(character.size) + 1;
    // A single character gets a block of exactly its size, with no growth margin.
    m_capacity = m_size;
    m_data = allocateBytes(m_capacity);
    SMemory::Memcpy(m_data, character.ptr, character.size);
    m_data[character.size] = '\0';
    m_length = 1;
}

U8String::U8String(char16_t unit) {
    if (unit == 0) {
        m_capacity = grownByteCapacity(1);
        m_data = allocateBytes(m_capacity);
        m_data[0] = '\0';
        return;
    }
    char bytes[4] = {};
    // The byte count written by the conversion sets the size; the result always counts as one
    // character.
    const uint8_t byteCount = SEncoding::U16CharToU8Char(&unit, nullptr, bytes);
    m_size = static_cast<uint32_t>(byteCount) + 1;
    m_capacity = m_size;
    m_data = allocateBytes(m_capacity);
    SMemory::Memcpy(m_data, bytes, byteCount);
    m_data[byteCount] = '\0';
    m_length = 1;
}

U8String::~U8String() {
    SMemory::Free(m_data);
}

U8String& U8String::operator=(const U8String& other) {
    if (this != &other) {
        // Self-assignment is skipped; otherwise construction keeps the current block whenever the
        // text fits.
        construction(other.m_data, other.m_size - 1);
    }
    return *this;
}

void U8String::construction(const char* bytes, uint32_t byteCount) {
    const uint32_t needed = byteCount + 1;
    // As in check_capacity, a need equal to the capacity still takes a new block, so an exact fit
    // reallocates.
    if (needed >= m_capacity) {
        // The bytes may lie in the old block: copy before freeing it.
        const uint32_t capacity = grownByteCapacity(needed);
        char* const block = allocateBytes(capacity);
        SMemory::Memcpy(block, bytes, byteCount);
        SMemory::Free(m_data);
        m_data = block;
        m_capacity = capacity;
    } else {
        // memmove is used because the bytes may lie inside this same block.
        std::memmove(m_data, bytes, byteCount);
    }
    m_data[byteCount] = '\0';
    m_size = needed;
    // The characters are recounted because the byte source gives only a length.
    m_length = SEncoding::U8StrLen(m_data);
}

void U8String::check_capacity(uint32_t bytes, bool discard) {
    // A request equal to the capacity still grows the block.
    if (bytes >= m_capacity) {
        reallocate(grownByteCapacity(bytes), discard);
    }
}

void U8String::reallocate(uint32_t bytes, bool discard) {
    char* const block = allocateBytes(bytes);
    if (!discard) {
        // At most the new block's size is copied; shrink relies on this when it passes m_size.
        SMemory::Memcpy(block, m_data, m_size < bytes ? m_size : bytes);
    }
    SMemory::Free(m_data);
    m_data = block;
    m_capacity = bytes;
}

void U8String::appendBytes(const char* bytes, uint32_t byteCount, uint32_t characters) {
    if (byteCount == 0) {
        return;
    }
    // The bytes may be part of this string (s += s, s += *s.begin()): keep their offset across a regrowth.
    const bool inside = bytes >= m_data && bytes < m_data + m_capacity;
    const size_t offset = inside ? static_cast<size_t>(bytes - m_data) : 0;
    const uint32_t needed = checkedSize(static_cast<uint64_t>(m_size) + byteCount);
    // Example: "ab" has size 3 and capacity 4; appending "cd" needs 5, and 5 >= 4 regrows the
    // block to trunc(6.5) = 6.
    check_capacity(needed, false);
    const char* const source = inside ? m_data + offset : bytes;
    // The copy starts on the old zero's slot, and the new zero is written after it.
    std::memmove(m_data + m_size - 1, source, byteCount);
    m_size = needed;
    m_data[m_size - 1] = '\0';
    m_length += characters;
}

// ---- accessors ----

U8String::iterator U8String::begin() const {
    const char* const last = m_data + m_size - 1;
    return {m_data, charSizeAt(m_data, last), m_data, last};
}

U8String::iterator U8String::end() const {
    const char* const last = m_data + m_size - 1;
    // end() sits on the terminating zero with size 1, and forward iteration stops there.
    return {last, 1, m_data, last};
}

U8String::reverse_iterator U8String::rbegin() const {
    const char* const last = m_data + m_size - 1;
    // Empty text has no last character, so rbegin equals rend.
    if (last == m_data) {
        return rend();
    }
    const uint8_t size = previousSizeAt(last, m_data);
    return {last - size, size, m_data, last};
}

U8String::reverse_iterator U8String::rend() const {
    // A null current marks the position before the text.
    return {nullptr, 1, m_data, m_data + m_size - 1};
}

// ---- comparison ----

bool U8String::operator==(const U8String& other) const {
    // The comparison is byte-wise and ignores the stored lengths.
    return std::strcmp(m_data, other.m_data) == 0;
}

bool U8String::equals(const U8String& other, bool ignoreCase) const {
    if (!ignoreCase) {
        return *this == other;
    }
    const char* a = m_data;
    const char* b = other.m_data;
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (asciiLower(*a) != asciiLower(*b)) {
            return false;
        }
    }
    // The strings are equal only when both reach their zero together, so a proper prefix is
    // unequal.
    return *a == *b;
}

uint64_t U8String::getHash() const {
    uint64_t hash = 0;
    for (const char* p = m_data; *p != '\0'; ++p) {
        // Each byte is sign-extended first: 0xC3 adds -61 modulo 2^64. Example: "ab" hashes to 97
        // * 5 + 98 = 583.
        const auto byte = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int8_t>(*p)));
        hash = hash * 5 + byte;
    }
    return hash;
}

// ---- building and editing ----

U8String& U8String::operator+=(const U8String& other) {
    // The other string's character count is added as is, so nothing is recounted.
    appendBytes(other.m_data, other.m_size - 1, other.m_length);
    return *this;
}

U8String& U8String::append(const U8String& other) {
    return *this += other;
}

U8String& U8String::operator+=(const u8char_ptr& character) {
    // A null character pointer appends nothing.
    if (character.ptr != nullptr) {
        appendBytes(character.ptr, character.size, 1);
    }
    return *this;
}

U8String& U8String::operator+=(char byte) {
    const char bytes[1] = {byte};
    appendBytes(bytes, 1, 1);
    return *this;
}

U8String U8String::operator+(const U8String& other) const {
    U8String result(*this);
    result += other;
    return result;
}

void U8String::clear() {
    // The block stays allocated; only the zero is moved to the start.
    m_length = 0;
    m_size = 1;
    m_data[0] = '\0';
}

void U8String::reserve(uint32_t bytes) {
    if (bytes >= m_capacity) {
        reallocate(grownByteCapacity(bytes), false);
    }
}

void U8String::shrink() {
    // The block becomes exactly m_size bytes, with no margin left.
    reallocate(m_size, false);
}

bool U8String::remove(uint32_t first, uint32_t last) {
    // The indexes count characters, and last may equal m_length; anything else leaves the text
    // unchanged and returns false.
    if (last < first || last > m_length) {
        return false;
    }
    const char* const end = m_data + m_size - 1;
    char* const from = const_cast<char*>(charPosition(m_data, end, first));
    const char* const to = charPosition(from, end, last - first);
    const auto removed = static_cast<uint32_t>(to - from);
    // The tail is moved together with its zero. Example: "abcd" with remove(1, 3) removes 2 bytes,
    // leaving "ad" with m_size 3 and m_length 2.
    std::memmove(from, to, static_cast<size_t>(end - to) + 1);
    m_size -= removed;
    m_length -= last - first;
    return true;
}

U8String& U8String::insert(const uint32_t& position, const U8String& text) {
    // Any position at or past the character count appends.
    if (position >= m_length) {
        return *this += text;
    }
    // Regrowing or shifting would move the bytes being inserted when they are this string's own,
    // so a copy is inserted instead.
    if (&text == this) {
        const U8String copy(text);
        return insert(position, copy);
    }
    const uint32_t byteCount = text.m_size - 1;
    if (byteCount == 0) {
        return *this;
    }
    // This converts the character position to a byte offset.
    const size_t offset = static_cast<size_t>(charPosition(m_data, m_data + m_size - 1, position) - m_data);
    const uint32_t needed = checkedSize(static_cast<uint64_t>(m_size) + byteCount);
    check_capacity(needed, false);
    // The shifted tail includes the zero. Example: inserting "X" into "ab" at 1 moves "b\0" one
    // byte right and then writes X, giving "aXb".
    std::memmove(m_data + offset + byteCount, m_data + offset, m_size - offset);
    SMemory::Memcpy(m_data + offset, text.m_data, byteCount);
    m_size = needed;
    m_length += text.m_length;
    return *this;
}

U8String U8String::substring(uint32_t first, uint32_t last) const {
    // Character indexes; last <= first gives the empty string.
    if (last <= first) {
        return U8String();
    }
    const char* const end = m_data + m_size - 1;
    const char* const from = charPosition(m_data, end, first);
    // Indexes past the text clamp at the zero through charPosition.
    const char* const to = charPosition(from, end, last - first);
    return U8String(from, static_cast<uint32_t>(to - from));
}

U8String U8String::substring(const iterator& from, const iterator& to) const {
    const char* const end = m_data + m_size - 1;
    // A null iterator position (rend) clamps to the start, and any position past the zero clamps
    // to the zero.
    auto clamp = [&](const char* p) { return p == nullptr || p < m_data ? m_data : (p > end ? end : p); };
    const char* const a = clamp(from.current);
    const char* const b = clamp(to.current);
    if (b <= a) {
        return U8String();
    }
    return U8String(a, static_cast<uint32_t>(b - a));
}

U8String U8String::reverse() const {
    U8String result;
    // The old content of the empty result is not needed, so it is discarded, not copied.
    result.reallocate(m_size, true);
    const char* const last = m_data + m_size - 1;
    char* out = result.m_data;
    // The characters are reversed, but each multi-byte character keeps its own byte order.
    for (const char* p = last; p > m_data;) {
        const uint8_t size = previousSizeAt(p, m_data);
        p -= size;
        std::memcpy(out, p, size);
        out += size;
    }
    *out = '\0';
    result.m_size = m_size;
    // The character count is recounted rather than copied from the source.
    result.m_length = SEncoding::U8StrLen(result.m_data);
    return result;
}

// A multi-byte UTF-8 character never holds an ASCII byte, so changing the ASCII letters byte by byte
// changes exactly the one-byte characters.
U8String U8String::toLower() const {
    U8String result(*this);
    for (uint32_t i = 0; i + 1 < result.m_size; ++i) {
        result.m_data[i] = asciiLower(result.m_data[i]);
    }
    return result;
}

U8String U8String::toUpper() const {
    U8String result(*this);
    for (uint32_t i = 0; i + 1 < result.m_size; ++i) {
        const char c = result.m_data[i];
        if (c >= 'a' && c <= 'z') {
            result.m_data[i] = static_cast<char>(c - 32);
        }
    }
    return result;
}

bool U8String::cut(const U8String& separator, U8String* before, U8String* after, const bool& ignoreCase,
                   const ESearchDir& direction) const {
    const char* const last = m_data + m_size - 1;
    const char* const sep = separator.m_data;
    const char* const sepLast = sep + separator.m_size - 1;
    const char* matchStart = nullptr;
    const char* matchEnd = nullptr;

    if (direction == ESearchDir::Forward) {
        // The position last is tried too, so the loop always ends; an empty separator already
        // matches at the first position.
        for (const char* p = m_data;; p += charSizeAt(p, last)) {
            if (const char* const end = matchAt(p, last, sep, sepLast, ignoreCase)) {
                matchStart = p;
                matchEnd = end;
                break;
            }
            if (p >= last) {
                break;
            }
        }
    } else if (sep == sepLast) {
        // Searching backward, an empty separator is found at the end.
        matchStart = matchEnd = last;
    } else {
        // Each character end from last down to the first character's end is tried as the end of
        // the match.
        for (const char* end = last; end > m_data; end -= previousSizeAt(end, m_data)) {
            if (const char* const start = matchEndingAt(m_data, end, sep, sepLast, ignoreCase)) {
                matchStart = start;
                matchEnd = end;
                break;
            }
        }
    }

    const bool found = matchStart != nullptr;
    if (!found) {
        // When the separator is absent, Forward splits at the end and Backward splits at the
        // start.
        matchStart = matchEnd = direction == ESearchDir::Forward ? last : m_data;
    }
    // Built before assigning: before or after may be this string or the separator.
    U8String head(m_data, static_cast<uint32_t>(matchStart - m_data));
    U8String tail(matchEnd, static_cast<uint32_t>(last - matchEnd));
    // The outputs are assigned even when the separator is absent: Forward gives before the whole
    // text and after the empty string, and Backward the reverse.
    if (before != nullptr) {
        *before = head;
    }
    if (after != nullptr) {
        *after = tail;
    }
    return found;
}

int U8String::split(SArray<U8String>& pieces, const U8String& separator, const bool& ignoreCase) const {
    const char* const last = m_data + m_size - 1;
    const char* const sep = separator.m_data;
    const char* const sepLast = sep + separator.m_size - 1;
    if (holdsElement(pieces, this) || holdsElement(pieces, &separator)) {
        // Appending may move the array's elements, this string or the separator among them.
        const U8String text(*this);
        const U8String separatorCopy(separator);
        return text.split(pieces, separatorCopy, ignoreCase);
    }
    // An empty separator appends the whole text, when it is not empty, and reports zero
    // separators.
    if (sep == sepLast) {
        if (!empty()) {
            pieces.append(*this);
        }
        return 0;
    }
    // The result counts separators found, not pieces appended.
    int separators = 0;
    const char* pieceStart = m_data;
    for (const char* p = m_data; p < last;) {
        if (const char* const end = matchAt(p, last, sep, sepLast, ignoreCase)) {
            ++separators;
            // Empty pieces are skipped. Example: "a,,b," split at "," appends "a" and "b" and
            // returns 3.
            if (p > pieceStart) {
                pieces.append(U8String(pieceStart, static_cast<uint32_t>(p - pieceStart)));
            }
            p = pieceStart = end;
        } else {
            p += charSizeAt(p, last);
        }
    }
    // The text after the final separator becomes the last piece when it is not empty.
    if (last > pieceStart) {
        pieces.append(U8String(pieceStart, static_cast<uint32_t>(last - pieceStart)));
    }
    return separators;
}

// ---- numbers and text ----

U8String U8String::FromBool(bool value) {
    return U8String(value ? "true" : "false");
}
U8String U8String::FromInt16(int16_t value) {
    return integerText(value);
}
U8String U8String::FromInt32(int32_t value) {
    return integerText(value);
}
U8String U8String::FromInt64(int64_t value) {
    return integerText(value);
}
U8String U8String::FromUInt16(uint16_t value) {
    return integerText(value);
}
U8String U8String::FromUInt32(uint32_t value) {
    return integerText(value);
}
U8String U8String::FromUInt64(uint64_t value) {
    return integerText(value);
}
// A precision of 0 or less gives "%g" style; a positive one gives that many fixed decimals.
U8String U8String::FromDouble(double value, short precision) {
    return floatText(value, precision);
}
U8String U8String::FromFloat(float value, short precision) {
    return floatText(static_cast<double>(value), precision);
}

U8String U8String::Format(const char* format, ...) {
    if (format == nullptr) {
        return U8String();
    }
    // Most results fit this stack buffer, so only long text needs a heap pass.
    char buffer[512];
    va_list args;
    va_start(args, format);
    va_list again;
    // The first pass consumes args, so a copy is kept for a possible second pass.
    va_copy(again, args);
    const size_t length = SFormatter::FormatBuffer(buffer, sizeof(buffer), format, args);
    va_end(args);
    // A length under 512 means the text and its zero both fit.
    if (length < sizeof(buffer)) {
        va_end(again);
        return U8String(buffer, checkedSize(length));
    }
    // Too long for the first buffer: the formatter told the full length, so one exact pass finishes it.
    const uint32_t byteCount = checkedSize(length);
    const std::unique_ptr<char[]> text(new char[static_cast<size_t>(byteCount) + 1]);
    SFormatter::FormatBuffer(text.get(), static_cast<size_t>(byteCount) + 1, format, again);
    va_end(again);
    return U8String(text.get(), byteCount);
}

bool U8String::toBool() const {
    // Only the exact, case-sensitive text "true" is true.
    return std::strcmp(m_data, "true") == 0;
}
int16_t U8String::toInt16() const {
    // Unlike the UTF-16 readers, these readers skip leading white space before the sign.
    return toSigned<int16_t>(m_data);
}
int32_t U8String::toInt32() const {
    return toSigned<int32_t>(m_data);
}
int64_t U8String::toInt64() const {
    return toSigned<int64_t>(m_data);
}
uint16_t U8String::toUInt16() const {
    return toUnsigned<uint16_t>(m_data);
}
uint32_t U8String::toUInt32() const {
    return toUnsigned<uint32_t>(m_data);
}
uint64_t U8String::toUInt64() const {
    return toUnsigned<uint64_t>(m_data);
}

float U8String::toFloat() const {
    char* end = nullptr;
    // The C locale makes '.' the decimal point whatever locale the program has set.
    const float value = strtof_l(m_data, &end, cByteLocale());
    // When no number is read, end stays at the start and the result is 0.
    return end == m_data ? 0.0f : value;
}

double U8String::toDouble() const {
    char* end = nullptr;
    const double value = strtod_l(m_data, &end, cByteLocale());
    return end == m_data ? 0.0 : value;
}

} // namespace Orv
