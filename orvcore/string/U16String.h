#pragma once

#include "orvcore/string/U8String.h"

#include "orvcore/reflect/SDynamicValueObject.h"
#include "orvcore/reflect/SReflectBody.h"

#include <cstdint>

namespace Orv {

template <typename T> class SArray;

// Forward iterator over contiguous elements: one element pointer.
template <typename T> struct _Iterator {
    T* ptr = nullptr;

    T& operator*() const { return *ptr; }
    _Iterator& operator++() {
        ++ptr;
        return *this;
    }
    _Iterator operator++(int) {
        _Iterator before = *this;
        ++ptr;
        return before;
    }
    bool operator==(const _Iterator& other) const { return ptr == other.ptr; }
    bool operator!=(const _Iterator& other) const { return ptr != other.ptr; }
};

// Reverse iterator over contiguous elements. It holds the position just after the element it designates,
// so rbegin holds the end of the text and rend its start.
template <typename T> struct _Reverse_Iterator {
    T* ptr = nullptr;

    T& operator*() const { return *(ptr - 1); }
    _Reverse_Iterator& operator++() {
        --ptr;
        return *this;
    }
    _Reverse_Iterator operator++(int) {
        _Reverse_Iterator before = *this;
        --ptr;
        return before;
    }
    bool operator==(const _Reverse_Iterator& other) const { return ptr == other.ptr; }
    bool operator!=(const _Reverse_Iterator& other) const { return ptr != other.ptr; }
};

// UTF-16 text (char16_t code units) on the shared heap (SMemory), for names handed to the platform layer:
// paths, window titles, clipboard text. Every index and length counts code units; a surrogate pair is two
// units and is never joined. Capacities count units including the terminating zero's slot; a block grows
// to trunc(needed units * 1.1 + 1). Not thread-safe: one thread at a time.
class U16String : public SDynamicValueObject {
    ORV_REFLECT_BODY(U16String);

public:
    U16String();
    U16String(const char16_t* text);   // zero-terminated; null gives the empty string
    explicit U16String(char16_t unit); // one unit; the unit 0 gives the empty string
    U16String(const U16String& other);
    ~U16String() override;

    U16String& operator=(const U16String& other);

    // The UTF-16 form of text in the locale's multibyte form; null gives the empty string.
    static U16String FromANSI(const char* text);

    uint32_t len() const { return m_length; }        // units before the zero
    uint32_t size() const { return m_length + 1; }   // units including the zero
    uint32_t capacity() const { return m_capacity; } // units of the block
    const char16_t* data() const { return m_data; }
    bool empty() const { return m_length == 0; }
    char16_t& operator[](uint32_t index) { return m_data[index]; }             // index <= len()
    const char16_t& operator[](uint32_t index) const { return m_data[index]; } // index <= len()

    _Iterator<char16_t> begin() { return {m_data}; }
    _Iterator<char16_t> end() { return {m_data + m_length}; }
    _Iterator<const char16_t> begin() const { return {m_data}; }
    _Iterator<const char16_t> end() const { return {m_data + m_length}; }
    _Reverse_Iterator<char16_t> rbegin() { return {m_data + m_length}; }
    _Reverse_Iterator<char16_t> rend() { return {m_data}; }
    _Reverse_Iterator<const char16_t> rbegin() const { return {m_data + m_length}; }
    _Reverse_Iterator<const char16_t> rend() const { return {m_data}; }

    bool operator==(const U16String& other) const;
    bool operator!=(const U16String& other) const { return !(*this == other); }
    // Lexicographic by unsigned unit value; a proper prefix is less.
    bool operator<(const U16String& other) const;
    bool operator>(const U16String& other) const { return other < *this; }
    // With ignoreCase, A-Z and a-z compare equal; other units must be equal.
    bool equals(const U16String& other, bool ignoreCase = false) const;
    // h = h * 5 + unit over the units.
    uint64_t getHash() const;

    U16String& operator+=(const U16String& other);
    U16String& append(const U16String& other);
    U16String& operator+=(const char16_t& unit);
    // Inserts text before the unit at position; a position at or past len() appends.
    U16String& insert(const uint32_t& position, const U16String& text);
    // Removes the units first <= i < last; indexes past the text stop at its end.
    void remove(uint32_t first, uint32_t last);
    void clear();                 // empty text, the block stays
    void reserve(uint32_t units); // grows the block when units >= capacity()
    void shrink();                // block of exactly len() + 1 units

    U16String operator+(const U16String& other) const;
    // The units first <= i < last (last is an end index); indexes past the text stop at its end.
    U16String substring(const uint32_t& first, const uint32_t& last) const;
    U16String reverse() const; // units in reverse order (a surrogate pair is reversed too)
    U16String toLower() const; // A-Z to a-z only
    U16String toUpper() const; // a-z to A-Z only
    // Every occurrence of from, found left to right without overlap, replaced by to. An empty from changes
    // nothing.
    U16String replace(const U16String& from, const U16String& to, const bool& ignoreCase = false) const;
    // The first (Forward) or last (Backward) occurrence of from replaced by to; a copy when from is absent.
    U16String replaceFirst(const U16String& from, const U16String& to, const bool& ignoreCase = false,
                           const ESearchDir& direction = ESearchDir::Forward) const;

    // Number of positions at which sub occurs; with skipMatched the scan goes on after each occurrence
    // (no overlap), else at the next unit. An empty sub occurs nowhere.
    uint32_t contains(const U16String& sub, const bool& ignoreCase = false, const bool& skipMatched = false) const;
    // Finds the first (Forward) or last (Backward) occurrence of separator; when found, the outputs that are
    // not null receive the units before and after it and the result is true; when absent the result is
    // false and the outputs are left alone. An empty separator is found at the start (Forward) or the end.
    bool cut(const U16String& separator, U16String* before, U16String* after, const bool& ignoreCase = false,
             const ESearchDir& direction = ESearchDir::Forward) const;
    bool cut(char16_t separator, U16String* before, U16String* after, const bool& ignoreCase = false,
             const ESearchDir& direction = ESearchDir::Forward) const;
    // Appends the non-empty pieces between separators to pieces (its content stays) and returns the number
    // of pieces appended. An empty separator finds nothing.
    int split(SArray<U16String>& pieces, const U16String& separator, const bool& ignoreCase = false) const;

    static U16String FromBool(bool value); // "true" / "false"
    static U16String FromInt16(int16_t value);
    static U16String FromInt32(int32_t value);
    static U16String FromInt64(int64_t value);
    static U16String FromUInt16(uint16_t value);
    static U16String FromUInt32(uint32_t value);
    static U16String FromUInt64(uint64_t value);
    static U16String FromDouble(double value); // "%.16g", '.' as the point whatever the locale
    static U16String FromFloat(float value);   // "%.8g"

    // printf-style formatting with a UTF-16 format, as the wide printf of the original platform: %s and %ls
    // take const char16_t* text, %hs const char* UTF-8 text, %c and %lc one UTF-16 unit (passed as int);
    // width and precision of s and c count units. Numbers are converted by the toolkit's formatter
    // (SFormatter: l, ll, j, z, t read 64-bit values; floats truncated, not rounded). The format must be
    // a literal of the program, never outside text.
    static U16String Format(const char16_t* format, ...);

    // An optional '+' or '-' and decimal digits up to the first other unit; no white space is skipped;
    // 0 when no digit follows. Values beyond the type's range saturate.
    int16_t toInt16() const;
    int32_t toInt32() const;
    int64_t toInt64() const;
    // Leading white space skipped, then a C decimal (or hexadecimal) floating number with '.' as the point;
    // 0 when none. Units above U+00FF end the number.
    float toFloat() const;
    double toDouble() const;

    // Text form of the value class: the UTF-8 form, unit by unit (a surrogate unit gives three bytes).
    U8String toString() const override;
    // Assigns the UTF-16 form of a UTF-8 text (up to its first invalid byte); always true.
    bool fromString(const U8String& text) override;

private:
    // A string of `count` units of text (no zero among them needed), in a block of exactly count + 1.
    U16String(const char16_t* text, uint32_t count);

    void check_capacity(uint32_t units, bool discard);
    void reallocate(uint32_t units, bool discard);
    void construction(const char16_t* text);
    void substring_aux(U16String& target, uint32_t first, uint32_t count) const;
    // Start of the first (Forward) or last (Backward) match of [sub, sub + subLength), or -1.
    int64_t find(const char16_t* sub, uint32_t subLength, bool ignoreCase, ESearchDir direction) const;

    char16_t* m_data = nullptr; // the block; never null once constructed
    uint32_t m_capacity = 0;    // units of the block, the zero's slot included
    uint32_t m_length = 0;      // units before the zero
};

} // namespace Orv
