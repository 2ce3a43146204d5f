#pragma once

#include "orvcore/reflect/SDynamicValueObject.h"
#include "orvcore/reflect/SReflectBody.h"

#include <cstdint>

namespace Orv {

template <typename T> class SArray;

// Which end a search starts from.
enum class ESearchDir : uint8_t {
    Forward = 0,  // first occurrence
    Backward = 1, // last occurrence
};

// One UTF-8 character inside a text: its first byte and its byte count (1 to 6; an invalid byte counts as 1).
struct u8char_ptr {
    const char* ptr = nullptr;
    uint8_t size = 0;

    u8char_ptr() = default;
    u8char_ptr(const char* first, uint8_t byteCount) : ptr(first), size(byteCount) {}

    // Same byte count and same bytes.
    bool operator==(const u8char_ptr& other) const;
    bool operator!=(const u8char_ptr& other) const { return !(*this == other); }
    // The character as one UTF-16 unit (characters beyond the BMP do not fit one unit).
    char16_t to_char16() const;
};

// Character cursor over a U8String. Direction 0 steps forward (begin/end), 1 steps backward (rbegin/rend).
// A byte that does not start a valid sequence is stepped over as a one-byte character.
template <int Direction> struct _u8_iterator {
    const char* current = nullptr; // first byte of the current character; null once a reverse walk passed the start
    uint8_t size = 0;              // byte count of the current character
    const char* first = nullptr;   // the text's first byte
    const char* last = nullptr;    // the text's terminating zero

    u8char_ptr operator*() const { return {current, size}; }
    _u8_iterator& operator++();
    _u8_iterator operator++(int) {
        _u8_iterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const _u8_iterator& other) const { return current == other.current; }
    bool operator!=(const _u8_iterator& other) const { return current != other.current; }
};

extern template struct _u8_iterator<0>;
extern template struct _u8_iterator<1>;

// UTF-8 text on the shared heap (SMemory), so a string made in one library can be freed in another.
// Keeps the character (code point) count beside the byte size; character-indexed operations count code
// points while data() stays a zero-terminated C string. Text that is not valid UTF-8 is kept as it is,
// with len() 0, and is stepped through byte by byte.
// Capacities grow to trunc(needed bytes * 1.1 + 1). Not thread-safe: one thread at a time.
class U8String : public SDynamicValueObject {
    ORV_REFLECT_BODY(U8String);

public:
    using iterator = _u8_iterator<0>;
    using reverse_iterator = _u8_iterator<1>;

    U8String();
    U8String(const char* text); // zero-terminated UTF-8; null gives the empty string
    U8String(const U8String& other);
    explicit U8String(const u8char_ptr& character);
    explicit U8String(char16_t unit); // UTF-8 of one UTF-16 unit (a lone surrogate gives 3 bytes); 0 gives ""
    ~U8String() override;

    U8String& operator=(const U8String& other);

    uint32_t len() const { return m_length; }        // characters
    uint32_t size() const { return m_size; }         // bytes, terminating zero included
    uint32_t capacity() const { return m_capacity; } // bytes of the block
    const char* data() const { return m_data; }
    bool empty() const { return m_data[0] == '\0'; }

    iterator begin() const;
    iterator end() const;
    reverse_iterator rbegin() const;
    reverse_iterator rend() const;

    // Byte-wise equality of the zero-terminated texts.
    bool operator==(const U8String& other) const;
    bool operator!=(const U8String& other) const { return !(*this == other); }
    // With ignoreCase, ASCII letters compare without case; other characters must be equal.
    bool equals(const U8String& other, bool ignoreCase = false) const;
    // h = h * 5 + byte (as signed 8-bit), over the bytes before the zero.
    uint64_t getHash() const;

    U8String& operator+=(const U8String& other);
    U8String& append(const U8String& other);
    U8String& operator+=(const u8char_ptr& character);
    U8String& operator+=(char byte); // one byte, counted as one character
    U8String operator+(const U8String& other) const;

    void clear();                 // empty text, the block stays
    void reserve(uint32_t bytes); // grows the block when bytes >= capacity()
    void shrink();                // block of exactly size() bytes

    // Removes the characters first <= i < last; false (nothing changed) when last < first or last > len().
    bool remove(uint32_t first, uint32_t last);
    // Inserts text before the character at position (a position at or past len() appends).
    U8String& insert(const uint32_t& position, const U8String& text);

    // The characters first <= i < last (last is an end index); indexes past the text stop at its end.
    U8String substring(uint32_t first, uint32_t last) const;
    // The characters from `from` up to, not including, `to` (forward iterators of this string).
    U8String substring(const iterator& from, const iterator& to) const;
    U8String reverse() const; // characters in reverse order
    U8String toLower() const; // A-Z to a-z only
    U8String toUpper() const; // a-z to A-Z only

    // Splits at the first (Forward) or last (Backward) occurrence of separator. The outputs that are not null
    // always receive a text: when the separator is absent, Forward gives the whole text before and ""
    // after, Backward "" before and the whole text after. True when the separator was found.
    // An empty separator is found at the start (Forward) or at the end (Backward).
    bool cut(const U8String& separator, U8String* before, U8String* after, const bool& ignoreCase = false,
             const ESearchDir& direction = ESearchDir::Forward) const;
    // Appends the non-empty pieces between separators to pieces (its content stays) and returns the number
    // of separators found, not of pieces ("a,b" by "," appends two and returns 1). An empty separator
    // finds nothing.
    int split(SArray<U8String>& pieces, const U8String& separator, const bool& ignoreCase = false) const;

    static U8String FromBool(bool value); // "true" / "false"
    static U8String FromInt16(int16_t value);
    static U8String FromInt32(int32_t value);
    static U8String FromInt64(int64_t value);
    static U8String FromUInt16(uint16_t value);
    static U8String FromUInt32(uint32_t value);
    static U8String FromUInt64(uint64_t value);
    // precision 0: the shortest "%g" form (6 significant digits); otherwise that many decimals, rounded.
    // A negative precision counts as 0. Always with '.' whatever the locale.
    static U8String FromDouble(double value, short precision);
    static U8String FromFloat(float value, short precision);

    // Formats with the toolkit's formatter (SFormatter: floats truncated, not rounded). The format must be
    // a literal of the program, never outside text.
    static U8String Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

    bool toBool() const; // exactly "true"
    // Leading white space skipped, then an optional sign and decimal digits up to the first other character;
    // 0 when no number starts there. Values beyond the type's range saturate; for the unsigned forms a
    // '-' negates modulo 2^N as strtoul does.
    int16_t toInt16() const;
    int32_t toInt32() const;
    int64_t toInt64() const;
    uint16_t toUInt16() const;
    uint32_t toUInt32() const;
    uint64_t toUInt64() const;
    // Decimal (or C hexadecimal) floating text after leading white space, '.' as the point whatever the
    // locale; 0 when no number starts there.
    float toFloat() const;
    double toDouble() const;

    // Text form of the value class: the text itself.
    U8String toString() const override { return *this; }
    bool fromString(const U8String& text) override {
        *this = text;
        return true;
    }

private:
    // A string of the given bytes (no zero among them needed); the characters are counted.
    U8String(const char* bytes, uint32_t byteCount);

    void check_capacity(uint32_t bytes, bool discard);
    void reallocate(uint32_t bytes, bool discard);
    void construction(const char* bytes, uint32_t byteCount);
    void appendBytes(const char* bytes, uint32_t byteCount, uint32_t characters);

    uint32_t m_length = 0;   // characters before the zero; 0 for text that is not valid UTF-8
    uint32_t m_size = 1;     // bytes including the terminating zero
    uint32_t m_capacity = 0; // bytes of the block
    char* m_data = nullptr;  // the block; never null once constructed
};

} // namespace Orv
