/*
 * Implements U16String, a growable string of UTF-16 units whose block comes from SMemory and
 * always holds one unit past m_length for a terminating zero, so capacity stays above length.
 * In-place edits reuse the block through check_capacity and reallocate, which grow it to about 1.1
 * times the needed size; operator+, replace and replaceFirst size their result once. Search,
 * replace, cut and split all rely on matchesAt, whose case folding covers ASCII letters only.
 * Encoding goes through SEncoding, with the Borrowed wrappers passing the string's own memory as
 * converter input. Format parses directives here and hands numeric ones to SFormatter; too-long
 * text throws std::length_error and failed allocation throws std::bad_alloc.
 */
#include "orvcore/string/U16String.h"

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
#include <string>

namespace Orv {

namespace {

constexpr uint32_t MaxUnits = 0x7FFFFFFEu; // keeps every unit count and byte size inside 32 bits

uint32_t checkedUnits(uint64_t units) {
    if (units > MaxUnits) {
        // Callers check every derived count here before it is used as a size, so an overflowing
        // sum fails with an exception instead of wrapping.
        throw std::length_error("U16String: text too long");
    }
    return static_cast<uint32_t>(units);
}

// Capacity for `units` units: trunc(units * 1.1 + 1), computed in double precision.
uint32_t grownCapacity(uint64_t units) {
    // The input is checked before the multiplication and the result after it. For example, 100
    // units gives 100 * 1.1 + 1, truncated to 111.
    return checkedUnits(static_cast<uint64_t>(static_cast<double>(checkedUnits(units)) * 1.1 + 1.0));
}

char16_t* allocateUnits(uint32_t units) {
    // Multiplying in size_t cannot overflow, because units is at most MaxUnits.
    void* const block = SMemory::Malloc(static_cast<size_t>(units) * sizeof(char16_t));
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return static_cast<char16_t*>(block);
}

void copyUnits(char16_t* target, const char16_t* source, uint32_t count) {
    if (count != 0) {
        // memmove, not memcpy, because insert and remove shift units within one block.
        std::memmove(target, source, static_cast<size_t>(count) * sizeof(char16_t));
    }
}

uint32_t unitLength(const char16_t* text) {
    uint64_t length = 0;
    // The scan stops only at a zero unit; its count is then checked, so text longer than MaxUnits
    // throws.
    while (text[length] != 0) {
        ++length;
    }
    return checkedUnits(length);
}

char16_t lowerUnit(char16_t unit) {
    // Folds ASCII letters only; every other unit, including accented Latin letters, compares
    // exactly.
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 32) : unit;
}
char16_t upperUnit(char16_t unit) {
    return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - 32) : unit;
}

bool unitsEqual(char16_t a, char16_t b, bool ignoreCase) {
    return a == b || (ignoreCase && lowerUnit(a) == lowerUnit(b));
}

// Whether [sub, sub + subLength) matches the text at position (the whole match lying inside the text).
bool matchesAt(const char16_t* text, uint32_t textLength, uint32_t position, const char16_t* sub, uint32_t subLength,
               bool ignoreCase) {
    // This is written as a subtraction so it cannot overflow. For a text of 5 units and a sub of
    // 3, start positions 0 to 2 pass and 3 is rejected.
    if (subLength > textLength || position > textLength - subLength) {
        return false;
    }
    for (uint32_t i = 0; i < subLength; ++i) {
        if (!unitsEqual(text[position + i], sub[i], ignoreCase)) {
            return false;
        }
    }
    return true;
}

// Borrows a string's units as the input of an SEncoding converter without copying them.
class BorrowedUnits {
public:
    // Wraps the units with Adopt and calls release in the destructor. The units must outlive the
    // wrapper, and the converter only reads them.
    BorrowedUnits(const char16_t* units, uint32_t size)
        : m_buffer(SCharBuffer<char16_t>::Adopt(const_cast<char16_t*>(units), size)) {}
    ~BorrowedUnits() { m_buffer.release(); }
    BorrowedUnits(const BorrowedUnits&) = delete;
    BorrowedUnits& operator=(const BorrowedUnits&) = delete;
    const SCharBuffer<char16_t>& buffer() const { return m_buffer; }

private:
    SCharBuffer<char16_t> m_buffer;
};

class BorrowedBytes {
public:
    // The same wrapper for bytes. Callers pass sizes that include the terminating zero, e.g.
    // strlen + 1.
    BorrowedBytes(const char* bytes, uint32_t size)
        : m_buffer(SCharBuffer<char>::Adopt(const_cast<char*>(bytes), size)) {}
    ~BorrowedBytes() { m_buffer.release(); }
    BorrowedBytes(const BorrowedBytes&) = delete;
    BorrowedBytes& operator=(const BorrowedBytes&) = delete;
    const SCharBuffer<char>& buffer() const { return m_buffer; }

private:
    SCharBuffer<char> m_buffer;
};

// Units of a converter's result, without its terminating zero.
uint32_t unitsOf(const SCharBuffer<char16_t>& buffer) {
    // Converter results count their terminating zero, so a size of 6 gives 5 units. A null or
    // empty buffer gives 0.
    return buffer.data != nullptr && buffer.size != 0 ? buffer.size - 1 : 0;
}

template <typename T> T toSignedUnits(const char16_t* p) {
    bool negative = false;
    // No leading space is skipped, so " 5" reads as 0. Only one sign is taken.
    if (*p == u'+' || *p == u'-') {
        negative = *p == u'-';
        ++p;
    }
    constexpr uint64_t limit = std::numeric_limits<uint64_t>::max();
    uint64_t magnitude = 0;
    bool found = false;
    for (; *p >= u'0' && *p <= u'9'; ++p) {
        found = true;
        const auto digit = static_cast<uint64_t>(*p - u'0');
        // Saturates at the uint64_t maximum instead of wrapping, so any run of digits stays above
        // every T's range.
        magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
    }
    if (!found) {
        // Returns 0 when there are no digits at all. Digits followed by other text keep their
        // value, e.g. "12x" gives 12.
        return 0;
    }
    const auto max = static_cast<uint64_t>(std::numeric_limits<T>::max());
    if (negative) {
        // Clamps to T's range. For int16_t, "40000" gives 32767 and "-40000" gives -32768;
        // "-32768" itself has magnitude 32768 > 32767 and takes the min branch, giving -32768.
        return magnitude > max ? std::numeric_limits<T>::min() : static_cast<T>(-static_cast<T>(magnitude));
    }
    return magnitude > max ? std::numeric_limits<T>::max() : static_cast<T>(magnitude);
}

locale_t cLocale() {
    // Created once on first use and shared by every later call. It makes number reading
    // independent of the process locale's decimal separator.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// The units as narrow text for the C number reader: a unit above U+00FF (whose low byte could read as a
// digit or a sign) becomes a byte that ends any number.
std::string narrowForNumber(const char16_t* units, uint32_t length) {
    std::string text(length, '\0');
    for (uint32_t i = 0; i < length; ++i) {
        // For example, U+0131 would narrow to 0x31, the digit '1', so it is mapped to 0x7F
        // instead.
        text[i] = units[i] <= 0xFF ? static_cast<char>(units[i]) : '\x7F';
    }
    return text;
}

U16String widenAscii(const char* text, size_t length);

template <typename T> U16String integerUnits(T value) {
    char digits[24];
    // 24 chars hold the longest 64-bit value, which is 20 chars with its sign. No terminator is
    // written; the length comes from result.ptr.
    const std::to_chars_result result = std::to_chars(digits, digits + sizeof(digits), value);
    return widenAscii(digits, static_cast<size_t>(result.ptr - digits));
}

U16String generalUnits(double value, int significantDigits) {
    char text[40];
    // General format at the given significant digits, in the way of printf's "%.*g": trailing
    // zeros are dropped, and large or small magnitudes take an exponent.
    const std::to_chars_result result =
        std::to_chars(text, text + sizeof(text), value, std::chars_format::general, significantDigits);
    return widenAscii(text, static_cast<size_t>(result.ptr - text));
}

// ---- Format ----

// Receives the (ASCII) output of the toolkit's formatter.
void appendUnit(char c, void* context) {
    // The formatter produces ASCII here, and each byte is widened to one unit through unsigned
    // char so no high byte sign-extends.
    static_cast<std::u16string*>(context)->push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
}

using Directive = SFormatDirective;

// 1 << 20 is 1048576 units. Without the clamp, a large '*' width could demand an enormous padding
// append.
constexpr size_t FieldLimit = 1 << 20; // widths and precisions beyond this are clamped

void appendPadded(std::u16string& out, const Directive& directive, const char16_t* units, size_t count) {
    // A text wider than the width gets no padding and is never cut. A '-' flag moves the padding
    // to the right.
    const size_t padding = directive.width > count ? directive.width - count : 0;
    if (!directive.left) {
        out.append(padding, u' ');
    }
    out.append(units, count);
    if (directive.left) {
        out.append(padding, u' ');
    }
}

// The directives are parsed by the toolkit's one directive parser; numbers are formatted by its formatter,
// characters, texts and counts here, in UTF-16 units.
void formatUnits(std::u16string& out, const char16_t* format, va_list args) {
    va_list local;
    // The copy lets the caller still va_end its own list. Every directive, including '*' widths
    // filled in by complete, reads from local.
    va_copy(local, args);
    for (const char16_t* p = format; *p != 0;) {
        if (*p != u'%') {
            out.push_back(*p++);
            continue;
        }
        Directive directive;
        // Parse gets the text after the '%' and returns the position past the directive, or null
        // when no conversion follows.
        const char16_t* const next = Directive::Parse(p + 1, directive);
        if (next == nullptr) {
            // Not a conversion: the '%' is ordinary text and so is what follows it.
            out.push_back(u'%');
            // Only the '%' is consumed, so "%q" is output as "%q" and the scan goes on at 'q'.
            ++p;
            continue;
        }
        p = next;
        directive.complete(&local);
        directive.width = directive.width > FieldLimit ? FieldLimit : directive.width;
        directive.precision = directive.precision > FieldLimit ? FieldLimit : directive.precision;
        switch (directive.kind) {
        case Directive::Kind::Character: {
            const int value = va_arg(local, int);
            // With the Short length (h) the value is cut to its low byte, e.g. 0x141 becomes 0x41.
            // Otherwise the full 16-bit unit is kept.
            const char16_t unit = directive.length == Directive::Length::Short
                                      ? static_cast<char16_t>(static_cast<unsigned char>(value))
                                      : static_cast<char16_t>(value);
            if (directive.zeroPad) {
                // As in the toolkit's formatter, zero-pad suppresses the padding of a character.
                out.push_back(unit);
            } else {
                appendPadded(out, directive, &unit, 1);
            }
            break;
        }
        case Directive::Kind::String: {
            std::u16string converted;
            const char16_t* units = u"(null)";
            // With Short, the argument is narrow UTF-8 text, converted to UTF-16 first; otherwise
            // it is char16_t text. A null pointer of either kind prints "(null)".
            if (directive.length == Directive::Length::Short) {
                if (const char* const text = va_arg(local, const char*)) {
                    const BorrowedBytes bytes(text, static_cast<uint32_t>(std::strlen(text)) + 1);
                    const SCharBuffer<char16_t> wide = SEncoding::U8StrToU16Str(bytes.buffer());
                    converted.assign(wide.data != nullptr ? wide.data : u"", unitsOf(wide));
                    units = converted.c_str();
                }
            } else if (const char16_t* const text = va_arg(local, const char16_t*)) {
                units = text;
            }
            size_t count = 0;
            // Precision counts UTF-16 units of the result. Without a precision the text runs to
            // its zero.
            const size_t limit =
                directive.precisionPresence != Directive::Presence::None ? directive.precision : SIZE_MAX;
            while (count < limit && units[count] != 0) {
                ++count;
            }
            appendPadded(out, directive, units, count);
            break;
        }
        case Directive::Kind::Count: {
            void* const target = va_arg(local, void*);
            // A null target is skipped, and nothing is output.
            if (target == nullptr) {
                break;
            }
            // The count of units produced so far by this call. out starts empty in Format, so
            // earlier text in the caller is not counted.
            const size_t produced = out.size();
            switch (directive.length) {
            case Directive::Length::Char:
                *static_cast<signed char*>(target) = static_cast<signed char>(produced);
                break;
            case Directive::Length::Short:
                *static_cast<short*>(target) = static_cast<short>(produced);
                break;
            case Directive::Length::LongLong:
            case Directive::Length::IntMax:
                *static_cast<long long*>(target) = static_cast<long long>(produced);
                break;
            default:
                *static_cast<int*>(target) = static_cast<int>(produced);
                break;
            }
            break;
        }
        default:
            // Numeric and other conversions are written by the shared formatter, which reads their
            // argument from local and moves it on.
            SFormatter::FormatOne(&appendUnit, &out, directive, &local);
            break;
        }
    }
    va_end(local);
}

// Whether object is one of the array's elements.
bool holdsElement(const SArray<U16String>& array, const U16String* object) {
    // The array's storage is compared by address, so this is true only for an element itself, not
    // for a copy that is equal to one.
    const auto address = reinterpret_cast<uintptr_t>(object);
    return address >= reinterpret_cast<uintptr_t>(array.begin()) && address < reinterpret_cast<uintptr_t>(array.end());
}

U16String widenAscii(const char* text, size_t length) {
    char16_t units[48];
    // The callers' buffers are 24 and 40 chars, below the 47 units that fit before the terminator.
    for (size_t i = 0; i < length && i < 48; ++i) {
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(text[i]));
    }
    units[length < 47 ? length : 47] = 0;
    return U16String(units);
}

} // namespace

// ---- construction ----

U16String::U16String() : U16String(static_cast<const char16_t*>(nullptr)) {}

// A null text gives an empty string that still owns a one-unit block. That keeps m_data non-null,
// so clear and the readers never test it.
U16String::U16String(const char16_t* text) : U16String(text, text != nullptr ? unitLength(text) : 0) {}

U16String::U16String(const char16_t* text, uint32_t count) {
    // Sized exactly, with one unit for the zero and no growth margin.
    m_capacity = checkedUnits(static_cast<uint64_t>(count) + 1);
    m_data = allocateUnits(m_capacity);
    copyUnits(m_data, text, count);
    m_data[count] = 0;
    m_length = count;
}

// A zero unit gives an empty string, not a one-unit string holding zero.
U16String::U16String(char16_t unit) : U16String(&unit, unit != 0 ? 1 : 0) {}

U16String::U16String(const U16String& other) : U16String(other.m_data, other.m_length) {}

U16String::~U16String() {
    SMemory::Free(m_data);
}

U16String& U16String::operator=(const U16String& other) {
    if (this == &other) {
        return *this;
    }
    // The block grows only when the source plus its zero does not fit. discard is true because
    // every old unit is overwritten.
    if (other.m_length >= m_capacity) {
        reallocate(grownCapacity(other.m_length), true);
    }
    copyUnits(m_data, other.m_data, other.m_length);
    m_data[other.m_length] = 0;
    m_length = other.m_length;
    return *this;
}

U16String U16String::FromANSI(const char* text) {
    if (text == nullptr) {
        return U16String();
    }
    const BorrowedBytes bytes(text, static_cast<uint32_t>(std::strlen(text)) + 1);
    const SCharBuffer<char16_t> wide = SEncoding::AnsiToU16Str(bytes.buffer());
    return U16String(wide.data, unitsOf(wide));
}

void U16String::construction(const char16_t* text) {
    const uint32_t count = text != nullptr ? unitLength(text) : 0;
    // The new block is filled before the old one is freed, so text may point into this string's
    // own units.
    char16_t* const block = allocateUnits(count + 1);
    copyUnits(block, text, count);
    block[count] = 0;
    SMemory::Free(m_data);
    m_data = block;
    m_capacity = count + 1;
    m_length = count;
}

void U16String::check_capacity(uint32_t units, bool discard) {
    // units is a length, so equality also grows: a length equal to the capacity would leave no
    // room for the zero.
    if (units >= m_capacity) {
        reallocate(grownCapacity(units), discard);
    }
}

void U16String::reallocate(uint32_t units, bool discard) {
    char16_t* const block = allocateUnits(units);
    if (!discard) {
        // Keeps the units and zero that fit. With shrink's units of m_length + 1, that is the
        // whole text. m_length is left unchanged, and a caller that discards sets it afterwards.
        const uint32_t keep = m_length + 1 < units ? m_length + 1 : units;
        copyUnits(block, m_data, keep);
    }
    SMemory::Free(m_data);
    m_data = block;
    m_capacity = units;
}

void U16String::substring_aux(U16String& target, uint32_t first, uint32_t count) const {
    // Grows with discard, so target's old text is lost. target's zero and length are set from
    // count.
    target.check_capacity(count, true);
    copyUnits(target.m_data, m_data + first, count);
    target.m_data[count] = 0;
    target.m_length = count;
}

// ---- comparison ----

bool U16String::operator==(const U16String& other) const {
    // Compares length first, then the raw units bytewise. An empty string equals any other empty
    // string whatever its capacity.
    return m_length == other.m_length &&
           (m_length == 0 || std::memcmp(m_data, other.m_data, static_cast<size_t>(m_length) * 2) == 0);
}

bool U16String::operator<(const U16String& other) const {
    const uint32_t common = m_length < other.m_length ? m_length : other.m_length;
    for (uint32_t i = 0; i < common; ++i) {
        if (m_data[i] != other.m_data[i]) {
            // Orders by unit value, not by code point or locale.
            return m_data[i] < other.m_data[i];
        }
    }
    // With a common prefix the shorter string is first, e.g. "ab" < "abc".
    return m_length < other.m_length;
}

bool U16String::equals(const U16String& other, bool ignoreCase) const {
    if (m_length != other.m_length) {
        return false;
    }
    for (uint32_t i = 0; i < m_length; ++i) {
        if (!unitsEqual(m_data[i], other.m_data[i], ignoreCase)) {
            return false;
        }
    }
    return true;
}

uint64_t U16String::getHash() const {
    // For example, "AB" gives 65 * 5 + 66 = 391. Strings that equal each other always hash alike,
    // but equals with ignoreCase does not share this hash.
    uint64_t hash = 0;
    for (uint32_t i = 0; i < m_length; ++i) {
        hash = hash * 5 + m_data[i];
    }
    return hash;
}

// ---- editing ----

U16String& U16String::operator+=(const U16String& other) {
    const uint32_t count = other.m_length; // read first: other may be this string
    const uint32_t needed = checkedUnits(static_cast<uint64_t>(m_length) + count);
    check_capacity(needed, false);
    copyUnits(m_data + m_length, other.m_data, count);
    m_length = needed;
    m_data[m_length] = 0;
    return *this;
}

U16String& U16String::append(const U16String& other) {
    return *this += other;
}

U16String& U16String::operator+=(const char16_t& unit) {
    const char16_t value = unit; // may be one of this string's units
    // The copy above is needed because check_capacity may free the block that unit refers into.
    check_capacity(checkedUnits(static_cast<uint64_t>(m_length) + 1), false);
    m_data[m_length++] = value;
    m_data[m_length] = 0;
    return *this;
}

U16String& U16String::insert(const uint32_t& position, const U16String& text) {
    if (position >= m_length) {
        return *this += text;
    }
    // With text as this string, the shift below would also move the units being inserted, so a
    // copy is inserted instead.
    if (&text == this) {
        const U16String copy(text);
        return insert(position, copy);
    }
    const uint32_t at = position; // may refer into something that the regrowth moves
    const uint32_t needed = checkedUnits(static_cast<uint64_t>(m_length) + text.m_length);
    check_capacity(needed, false);
    // Moves the tail with its zero right by the inserted length. For example, "abc" with "XY" at 1
    // becomes "aXYbc".
    copyUnits(m_data + at + text.m_length, m_data + at, m_length - at + 1);
    copyUnits(m_data + at, text.m_data, text.m_length);
    m_length = needed;
    return *this;
}

void U16String::remove(uint32_t first, uint32_t last) {
    // The range is [first, last), with last clamped to the length. For example, "abcdef" with
    // remove(1, 3) gives "adef", and an empty or inverted range does nothing.
    if (last > m_length) {
        last = m_length;
    }
    if (first >= last) {
        return;
    }
    copyUnits(m_data + first, m_data + last, m_length - last + 1);
    m_length -= last - first;
}

void U16String::clear() {
    // Keeps the block and its capacity for later reuse.
    m_length = 0;
    m_data[0] = 0;
}

void U16String::reserve(uint32_t units) {
    // Afterwards, units units plus the zero fit without another reallocation.
    if (units >= m_capacity) {
        reallocate(grownCapacity(units), false);
    }
}

void U16String::shrink() {
    // Trims the capacity to exactly the text plus its zero.
    reallocate(m_length + 1, false);
}

// ---- new strings ----

U16String U16String::operator+(const U16String& other) const {
    U16String result;
    // The result gets one exact allocation, so concatenation leaves no growth margin.
    result.reallocate(checkedUnits(static_cast<uint64_t>(m_length) + other.m_length + 1), true);
    copyUnits(result.m_data, m_data, m_length);
    copyUnits(result.m_data + m_length, other.m_data, other.m_length);
    result.m_length = m_length + other.m_length;
    result.m_data[result.m_length] = 0;
    return result;
}

U16String U16String::substring(const uint32_t& first, const uint32_t& last) const {
    // A half-open range with last clamped. A start at or past the end gives an empty string.
    const uint32_t end = last < m_length ? last : m_length;
    if (first >= end) {
        return U16String();
    }
    return U16String(m_data + first, end - first);
}

U16String U16String::reverse() const {
    U16String result(*this);
    for (uint32_t i = 0; i < m_length; ++i) {
        // Reads from the source, not from result, so the swap never sees a unit it already moved.
        // Units are reversed one by one.
        result.m_data[i] = m_data[m_length - 1 - i];
    }
    return result;
}

U16String U16String::toLower() const {
    U16String result(*this);
    for (uint32_t i = 0; i < m_length; ++i) {
        result.m_data[i] = lowerUnit(result.m_data[i]);
    }
    return result;
}

U16String U16String::toUpper() const {
    U16String result(*this);
    for (uint32_t i = 0; i < m_length; ++i) {
        result.m_data[i] = upperUnit(result.m_data[i]);
    }
    return result;
}

U16String U16String::replace(const U16String& from, const U16String& to, const bool& ignoreCase) const {
    if (from.m_length == 0) {
        return *this;
    }
    // contains with skipMatched runs the same non-overlapping left-to-right scan as the loop
    // below, so the result is exactly length units. For example, "aaa" with "aa" to "b" counts 1,
    // gives 3 + (1 - 2) = 2, and builds "ba".
    const uint32_t count = contains(from, ignoreCase, true);
    const int64_t growth = (static_cast<int64_t>(to.m_length) - from.m_length) * count;
    const uint32_t length = checkedUnits(static_cast<uint64_t>(static_cast<int64_t>(m_length) + growth));
    U16String result;
    result.reallocate(length + 1, true);
    uint32_t out = 0;
    for (uint32_t i = 0; i < m_length;) {
        if (matchesAt(m_data, m_length, i, from.m_data, from.m_length, ignoreCase)) {
            copyUnits(result.m_data + out, to.m_data, to.m_length);
            out += to.m_length;
            i += from.m_length;
        } else {
            result.m_data[out++] = m_data[i++];
        }
    }
    result.m_data[out] = 0;
    result.m_length = out;
    return result;
}

U16String U16String::replaceFirst(const U16String& from, const U16String& to, const bool& ignoreCase,
                                  const ESearchDir& direction) const {
    // An empty from matches at 0 forward and at the end backward, so to is inserted there.
    const int64_t position = find(from.m_data, from.m_length, ignoreCase, direction);
    if (position < 0) {
        return *this;
    }
    const auto at = static_cast<uint32_t>(position);
    // A match found by find lies inside the text, so after is at most m_length.
    const uint32_t after = at + from.m_length;
    U16String result;
    result.reallocate(checkedUnits(static_cast<uint64_t>(m_length) - from.m_length + to.m_length + 1), true);
    copyUnits(result.m_data, m_data, at);
    copyUnits(result.m_data + at, to.m_data, to.m_length);
    copyUnits(result.m_data + at + to.m_length, m_data + after, m_length - after);
    result.m_length = m_length - from.m_length + to.m_length;
    result.m_data[result.m_length] = 0;
    return result;
}

// ---- searching ----

int64_t U16String::find(const char16_t* sub, uint32_t subLength, bool ignoreCase, ESearchDir direction) const {
    if (subLength > m_length) {
        return -1;
    }
    // With a text of 5 units and a sub of 2, start positions 0 to 3 are tried.
    const uint32_t lastStart = m_length - subLength;
    if (direction == ESearchDir::Forward) {
        for (uint32_t i = 0; i <= lastStart; ++i) {
            if (matchesAt(m_data, m_length, i, sub, subLength, ignoreCase)) {
                return i;
            }
        }
    } else {
        // Counts down from lastStart to 0. The post-decrement test ends the loop without wrapping
        // the unsigned index.
        for (uint32_t i = lastStart + 1; i-- > 0;) {
            if (matchesAt(m_data, m_length, i, sub, subLength, ignoreCase)) {
                return i;
            }
        }
    }
    return -1;
}

uint32_t U16String::contains(const U16String& sub, const bool& ignoreCase, const bool& skipMatched) const {
    if (sub.m_length == 0) {
        // An empty sub counts 0, which is what makes replace return the text unchanged.
        return 0;
    }
    uint32_t count = 0;
    for (uint32_t i = 0; i < m_length;) {
        if (matchesAt(m_data, m_length, i, sub.m_data, sub.m_length, ignoreCase)) {
            ++count;
            // Without skipMatched, matches may overlap: "aa" is found twice in "aaa", or once when
            // skipping.
            i += skipMatched ? sub.m_length : 1;
        } else {
            ++i;
        }
    }
    return count;
}

bool U16String::cut(const U16String& separator, U16String* before, U16String* after, const bool& ignoreCase,
                    const ESearchDir& direction) const {
    const int64_t position = find(separator.m_data, separator.m_length, ignoreCase, direction);
    if (position < 0) {
        // On failure, neither output is touched.
        return false;
    }
    const auto at = static_cast<uint32_t>(position);
    // Built before assigning: an output may be this string or the separator.
    U16String head = substring(0, at);
    U16String tail = substring(at + separator.m_length, m_length);
    if (before != nullptr) {
        *before = head;
    }
    if (after != nullptr) {
        *after = tail;
    }
    return true;
}

bool U16String::cut(char16_t separator, U16String* before, U16String* after, const bool& ignoreCase,
                    const ESearchDir& direction) const {
    const char16_t unit = separator;
    // The unit is compared like a one-unit text, so ignoreCase still folds ASCII letters.
    return cut(U16String(&unit, 1), before, after, ignoreCase, direction);
}

int U16String::split(SArray<U16String>& pieces, const U16String& separator, const bool& ignoreCase) const {
    // The recursive call runs on copies that are not elements, so it takes the direct path below.
    if (holdsElement(pieces, this) || holdsElement(pieces, &separator)) {
        // Appending may move the array's elements, this string or the separator among them.
        const U16String text(*this);
        const U16String separatorCopy(separator);
        return text.split(pieces, separatorCopy, ignoreCase);
    }
    // pieces is not cleared. Empty pieces, such as those around doubled, leading or trailing
    // separators, are not appended: "a,,b" with "," appends "a" and "b" and returns 2.
    int appended = 0;
    uint32_t pieceStart = 0;
    // An empty separator never matches, so a non-empty text becomes one piece, and an empty text
    // yields none.
    if (separator.m_length != 0) {
        for (uint32_t i = 0; i < m_length;) {
            if (matchesAt(m_data, m_length, i, separator.m_data, separator.m_length, ignoreCase)) {
                if (i > pieceStart) {
                    pieces.append(U16String(m_data + pieceStart, i - pieceStart));
                    ++appended;
                }
                i += separator.m_length;
                pieceStart = i;
            } else {
                ++i;
            }
        }
    }
    if (m_length > pieceStart) {
        pieces.append(U16String(m_data + pieceStart, m_length - pieceStart));
        ++appended;
    }
    return appended;
}

// ---- numbers and text ----

U16String U16String::FromBool(bool value) {
    return U16String(value ? u"true" : u"false");
}
U16String U16String::FromInt16(int16_t value) {
    return integerUnits(value);
}
U16String U16String::FromInt32(int32_t value) {
    return integerUnits(value);
}
U16String U16String::FromInt64(int64_t value) {
    return integerUnits(value);
}
U16String U16String::FromUInt16(uint16_t value) {
    return integerUnits(value);
}
U16String U16String::FromUInt32(uint32_t value) {
    return integerUnits(value);
}
U16String U16String::FromUInt64(uint64_t value) {
    return integerUnits(value);
}
U16String U16String::FromDouble(double value) {
    // 16 significant digits for a double and 8 for a float.
    return generalUnits(value, 16);
}
U16String U16String::FromFloat(float value) {
    return generalUnits(static_cast<double>(value), 8);
}

U16String U16String::Format(const char16_t* format, ...) {
    if (format == nullptr) {
        // A null format gives an empty string, and no arguments are read.
        return U16String();
    }
    std::u16string text;
    va_list args;
    va_start(args, format);
    formatUnits(text, format, args);
    va_end(args);
    // The built text is checked against MaxUnits before it becomes a U16String.
    return U16String(text.data(), checkedUnits(text.size()));
}

int16_t U16String::toInt16() const {
    // Reads up to the terminating zero, which m_data always holds.
    return toSignedUnits<int16_t>(m_data);
}
int32_t U16String::toInt32() const {
    return toSignedUnits<int32_t>(m_data);
}
int64_t U16String::toInt64() const {
    return toSignedUnits<int64_t>(m_data);
}

float U16String::toFloat() const {
    const std::string text = narrowForNumber(m_data, m_length);
    char* end = nullptr;
    const float value = strtof_l(text.c_str(), &end, cLocale());
    // If no number is read, the result is 0. A unit above U+00FF ends the number, so "1" followed
    // by such a unit gives 1.
    return end == text.c_str() ? 0.0f : value;
}

double U16String::toDouble() const {
    const std::string text = narrowForNumber(m_data, m_length);
    char* end = nullptr;
    const double value = strtod_l(text.c_str(), &end, cLocale());
    return end == text.c_str() ? 0.0 : value;
}

U8String U16String::toString() const {
    // The count includes the terminating zero, matching the other converter inputs here.
    const BorrowedUnits units(m_data, m_length + 1);
    const SCharBuffer<char> bytes = SEncoding::U16StrToU8Str(units.buffer());
    return U8String(bytes.data);
}

bool U16String::fromString(const U8String& text) {
    const BorrowedBytes bytes(text.data(), text.size());
    const SCharBuffer<char16_t> units = SEncoding::U8StrToU16Str(bytes.buffer());
    // construction copies the converted units and frees the old block. A null result gives an
    // empty string, and the result is always true.
    construction(units.data);
    return true;
}

} // namespace Orv
