/*
 * Checks SFormatter, a printf engine that hands each output character to a callback sink. The
 * `format` helper packs its arguments into a `va_list`, and `formatV` runs SFormatter with a
 * lambda that appends to a `std::string` passed as the context pointer. `libc` runs `vsnprintf` on
 * the same arguments as the reference for integers, star widths and pointers. Where the formatter
 * differs on purpose, the tests compare against fixed strings instead: floats go through single
 * precision and are truncated, bad sequences print literally, and `%b` prints binary. `exactCopy`
 * places a format at the very end of a heap block, so a read past its terminator leaves the
 * allocation.
 */
#include "orvcore/string/SFormatter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using Orv::SFormatter;

namespace {

// Formats through the sink, collecting every character, and checks the count matches what was collected.
std::string formatV(const char* format, va_list args) {
    std::string text;
    // The lambda captures nothing; the target string reaches it through the context pointer, which
    // the sink receives with every character.
    const size_t count = SFormatter::Format(
        [](char c, void* context) { static_cast<std::string*>(context)->push_back(c); }, &text, format, args);
    // The returned count must equal the number of sink calls, so a formatter that miscounts fails
    // here even when the text is right.
    EXPECT_EQ(count, text.size()) << format;
    return text;
}

// No format attribute on purpose: tests use %b, non-standard sequences and deliberately bad formats.
std::string format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = formatV(format, args);
    va_end(args);
    return text;
}

std::string libc(const char* format, ...) {
    va_list args;
    va_start(args, format);
    char buffer[512];
    // vsnprintf returns the length it would have written; the check below makes sure the 512-byte
    // buffer held all of it, so the comparison never uses a cut reference.
    const int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    EXPECT_GE(n, 0);
    EXPECT_LT(n, static_cast<int>(sizeof(buffer)));
    return std::string(buffer, static_cast<size_t>(n));
}

// A heap copy of exactly the format's bytes, so AddressSanitizer sees any read past its end.
std::unique_ptr<char[]> exactCopy(const std::string& text) {
    // The size plus one covers the terminator and nothing more, so the first byte past the
    // terminator is outside the allocation.
    auto copy = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(copy.get(), text.c_str(), text.size() + 1);
    return copy;
}

TEST(SFormatter, ExamplesOfTheToolkit) {
    // Zero padding goes after the sign: -42 in width 5 becomes "-0042", not "00-42".
    EXPECT_EQ(format("%d|%5d|%-5d|%05d", 42, 42, 42, -42), "42|   42|42   |-0042");
    EXPECT_EQ(format("%x %X %#x %#o %#b", 255, 255, 255, 8, 5), "ff FF 0xff 010 0b101");
    EXPECT_EQ(format("%.2f", 3.14159), "3.14");
    EXPECT_EQ(format("%.2f", 0.5), "0.50");
    EXPECT_EQ(format("%f", 1.0), "1.000000");
    // These show truncation rather than rounding: 2.7 with %.0f gives "2", 0.05 with %.1f gives
    // "0.0", and -1.25 with %5.1f gives " -1.2".
    EXPECT_EQ(format("%.0f", 2.7), "2");
    EXPECT_EQ(format("%.1f", 0.05), "0.0");
    EXPECT_EQ(format("%.2f", 2.675), "2.67");
    EXPECT_EQ(format("%5.1f", -1.25), " -1.2");
    EXPECT_EQ(format("%s|%.2s", "abc", "abc"), "abc|ab");
    // An unknown conversion letter is printed as written, and it takes no argument.
    EXPECT_EQ(format("%q"), "%q");
    EXPECT_EQ(format("%+d % d", 5, 5), "+5  5");
    EXPECT_EQ(format("FreeType Error! %d\n", -3), "FreeType Error! -3\n");
    EXPECT_EQ(format("%.1fx (%d)", 1.5, 2), "1.5x (2)");
    EXPECT_EQ(format("[Reflect] class: <%s> registered. ", "Track"), "[Reflect] class: <Track> registered. ");
}

// Every integer conversion must print exactly what glibc prints, over flags, widths, precisions and lengths.
TEST(SFormatter, IntegersMatchTheCLibrary) {
    // The "-0" and "0-" pairs check that '-' cancels '0' whatever their order; together with the
    // precision list, they also check that a precision turns off zero padding for integers.
    const char* const flagSets[] = {"", "-", "+", " ", "#", "0", "-0", "0-", "+0", " 0", "#0", "+ ", " +", "-+#0"};
    const char* const widths[] = {"", "1", "5", "12", "25"};
    const char* const precisions[] = {"", ".", ".0", ".1", ".3", ".10", ".22"};
    const char* const conversions[] = {"d", "i", "u", "o", "x", "X", "b", "B"};
    struct LengthCase {
        const char* modifier;
        bool wide; // reads a 64-bit argument
    };
    // Lengths marked wide get the value as long long; the others get it cast to int, which matches
    // how a short or char argument is promoted through `...`.
    const LengthCase lengths[] = {{"hh", false}, {"h", false}, {"", false}, {"l", true},
                                  {"ll", true},  {"j", true},  {"z", true}, {"t", true}};
    // Values beyond int range reach the narrow lengths through the int cast, so the h and hh cases
    // see those bits cut down again by the formatter.
    const long long values[] = {
        0,    1,     -1,     7,       8,       42,       -42,    255,       256,       300,
        -129, 70000, -70000, INT_MAX, INT_MIN, UINT_MAX, 0x8000, INT64_MAX, INT64_MIN, -1000000000000LL};

    size_t failures = 0;
    size_t cases = 0;
    for (const char* flags : flagSets)
        for (const char* width : widths)
            for (const char* precision : precisions)
                for (const LengthCase& length : lengths)
                    for (const char* conversion : conversions) {
                        const std::string formatText =
                            std::string("<%") + flags + width + precision + length.modifier + conversion + ">";
                        for (const long long value : values) {
                            ++cases;
                            const std::string mine = length.wide ? format(formatText.c_str(), value)
                                                                 : format(formatText.c_str(), static_cast<int>(value));
                            const std::string theirs = length.wide ? libc(formatText.c_str(), value)
                                                                   : libc(formatText.c_str(), static_cast<int>(value));
                            // Every mismatch is counted, but only the first 20 are reported, so
                            // one broken rule cannot flood the log; the final check gives the
                            // total.
                            if (mine != theirs && ++failures <= 20)
                                ADD_FAILURE() << formatText << " of " << value << ": got \"" << mine << "\", libc \""
                                              << theirs << "\"";
                        }
                    }
    EXPECT_EQ(failures, 0u) << "of " << cases << " cases";
}

TEST(SFormatter, StarWidthAndPrecisionMatchTheCLibrary) {
    // A negative star width means left-justify with its absolute value, and a negative star
    // precision means no precision, so -7 under %*d turns 5 into "5      ".
    const char* const directives[] = {"%*d",   "%-*d",  "%0*d",  "%*x",    "%#*o",   "%.*d",
                                      "%0.*d", "%#.*x", "%*.*d", "%-*.*d", "%0*.*d", "%+0*.*i"};
    const int widths[] = {-12, -7, -1, 0, 3, 9};
    const int precisions[] = {-5, -1, 0, 2, 6};
    const int values[] = {0, 5, -5, 123456, INT_MIN};
    for (const char* formatText : directives) {
        // The two-star test must come first in the branches below, because any "*.*" directive
        // also contains ".*".
        const bool twoStars = std::strstr(formatText, "*.*") != nullptr;
        const bool precisionStar = std::strstr(formatText, ".*") != nullptr;
        for (const int width : widths)
            for (const int precision : precisions)
                for (const int value : values) {
                    if (twoStars)
                        EXPECT_EQ(format(formatText, width, precision, value),
                                  libc(formatText, width, precision, value))
                            << formatText << " " << width << " " << precision << " " << value;
                    else if (precisionStar)
                        EXPECT_EQ(format(formatText, precision, value), libc(formatText, precision, value))
                            << formatText << " " << precision << " " << value;
                    else
                        EXPECT_EQ(format(formatText, width, value), libc(formatText, width, value))
                            << formatText << " " << width << " " << value;
                }
    }
}

TEST(SFormatter, LengthModifiersReadTheirOwnSize) {
    // A 64-bit argument followed by a marker: reading the wrong size would shift the marker.
    EXPECT_EQ(format("%ld|%d", INT64_MIN, 7), "-9223372036854775808|7");
    EXPECT_EQ(format("%lu|%d", static_cast<unsigned long>(UINT64_MAX), 7), "18446744073709551615|7");
    EXPECT_EQ(format("%zu|%d", static_cast<size_t>(1) << 40, 7), "1099511627776|7");
    EXPECT_EQ(format("%zd|%d", static_cast<ssize_t>(-5), 7), "-5|7");
    EXPECT_EQ(format("%td|%d", static_cast<ptrdiff_t>(-1) << 35, 7), "-34359738368|7");
    EXPECT_EQ(format("%jd|%d", static_cast<intmax_t>(1) << 62, 7), "4611686018427387904|7");
    EXPECT_EQ(format("%lld|%llx", INT64_MIN, 0xFEDCBA9876543210ULL), "-9223372036854775808|fedcba9876543210");
    // The h and hh lengths cut the promoted int down: 70000 - 65536 = 4464, 200 read as a signed
    // char is -56, and 0x1234 under %hhx keeps "34".
    EXPECT_EQ(format("%hd|%hu|%hhd|%hhu|%hhx", 70000, -1, 200, -1, 0x1234), "4464|65535|-56|255|34");
}

TEST(SFormatter, FloatsGoThroughSinglePrecisionAndTruncate) {
    struct Case {
        const char* format;
        double value;
        const char* expected;
    };
    // The expected texts show the rules: a value is narrowed to float first, so 16777217 prints as
    // 16777216, and 1e20, which is past what the integer part can hold, prints "oor". The e, g and
    // a letters print in the fixed %f form.
    const Case cases[] = {
        {"%f", 0.0, "0.000000"},
        {"%f", -0.0, "0.000000"},
        {"%f", 1e19, "9999999980506447872.000000"},
        {"%f", 1e20, "oor"},
        {"%F", -1e20, "-OOR"},
        {"%f", 1e39, "inf"},            // beyond single precision
        {"%.10f", 0.1, "0.1000000000"}, // 8 significant digits, then zeros
        {"%.12f", 1.0 / 3.0, "0.333333340000"},
        {"%.20f", 1e-11, "0.00000000000999999990"},
        {"%.20f", 1e-12, "0.00000000000000000000"}, // below 2^-37: no fraction digits
        {"%.3f", -0.0005, "-0.000"},
        {"%f", 123.456, "123.456001"},
        {"%.1f", 99.99, "99.9"},
        {"%.0f", -0.9, "-0"},
        {"%#.0f", 3.0, "3."},
        {"%+.2f", 1.5, "+1.50"},
        {"% .2f", 1.5, " 1.50"},
        {"%08.2f", -1.5, "-0001.50"},
        {"%-8.2f|", 1.5, "1.50    |"},
        {"%8.2f", 1.5, "    1.50"},
        {"%05.0f", 0.0, "    0"}, // zero with precision 0 pads with spaces even under zero-pad
        {"%05.0f", 1.0, "00001"},
        {"%e", 2.5, "2.500000"},
        {"%.2E", 2.5, "2.50"},
        {"%g", 1e19, "9999999980506447872.000000"},
        {"%G", 1e20, "OOR"},
        {"%a", 0.5, "0.500000"},
        {"%A", 0.5, "0.500000"},
        {"%6f", 16777217.0, "16777216.000000"},
        {"%.30f", 0.75, "0.750000000000000000000000000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(format(c.format, c.value), c.expected) << c.format << " of " << c.value;

    // Zero padding does not apply to inf, so %05f of infinity pads with spaces, and '+' still
    // shows its sign.
    EXPECT_EQ(format("%f|%F|%+f|%5f|%05f", NAN, NAN, INFINITY, -INFINITY, INFINITY), "nan|NAN|+inf| -inf|  inf");
    // L reads a long double, so the arguments after it stay in place.
    EXPECT_EQ(format("%.2Lf|%d", static_cast<long double>(2.5), 9), "2.50|9");
}

TEST(SFormatter, StringsAndCharacters) {
    // The '0' flag is ignored for strings, so %05s pads with spaces, and %.0s prints nothing.
    EXPECT_EQ(format("[%5s|%-5s|%05s|%.0s|%.9s]", "ab", "ab", "ab", "ab", "ab"), "[   ab|ab   |   ab||ab]");
    // Only the low byte of a %c argument is printed, so 0x141 comes out as 0x41, 'A'; zero padding
    // is ignored here as well.
    EXPECT_EQ(format("[%c|%3c|%-3c|%03c|%c]", 'a', 'b', 'c', 'd', 0x141), "[a|  b|c  |d|A]");
    // "%%" with a width is padded like a one-character string.
    EXPECT_EQ(format("[%%|%3%|%-3%|%03%]"), "[%|  %|%  |%]");
    // A null string pointer prints "(null)" instead of being read.
    EXPECT_EQ(format("%s", static_cast<const char*>(nullptr)), "(null)");

    // The precision bounds the read: the buffer has no terminating zero.
    const char unterminated[3] = {'x', 'y', 'z'};
    auto heap = std::make_unique<char[]>(3);
    std::memcpy(heap.get(), unterminated, 3);
    // The heap block holds exactly three bytes, so reading even one byte past the precision would
    // be caught by AddressSanitizer.
    EXPECT_EQ(format("%.3s|%.*s", heap.get(), 2, heap.get()), "xyz|xy");
}

TEST(SFormatter, WideTextBecomesUtf8) {
    // The four code points need one, two, three and four UTF-8 bytes.
    const wchar_t text[] = {L'h', 0xE9, 0x20AC, 0x1D11E, 0};
    EXPECT_EQ(format("%ls", text), "h\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E");
    // Precision and width count bytes; a character that does not fit whole is left out.
    EXPECT_EQ(format("[%.2ls|%.3ls|%.5ls|%8ls|%-4ls]", text, text, text, L"\u00e9", L"ab"),
              "[h|h\xC3\xA9|h\xC3\xA9|      \xC3\xA9|ab  ]");
    // A lone surrogate comes out as the same three-byte sequence used for every code point that
    // cannot be encoded.
    EXPECT_EQ(format("%lc%lc%lc", static_cast<wint_t>(0x20AC), static_cast<wint_t>('z'), static_cast<wint_t>(0xD800)),
              "\xE2\x82\xAC"
              "z"
              "\xEF\xBF\xBD");
    // Both values lie outside the Unicode range (-1 either as a large unsigned value or as a
    // negative one), so each is replaced by that sequence.
    const wchar_t invalid[] = {static_cast<wchar_t>(0x110000), static_cast<wchar_t>(-1), 0};
    EXPECT_EQ(format("%ls", invalid), "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(format("%ls", static_cast<const wchar_t*>(nullptr)), "(null)");
}

TEST(SFormatter, Pointers) {
    int object = 0;
    EXPECT_EQ(format("%p", static_cast<void*>(&object)), libc("%p", static_cast<void*>(&object)));
    // A null pointer prints "0x0"; width pads it, and precision has no effect.
    EXPECT_EQ(format("%p|%6p|%-6p|%.9p", nullptr, nullptr, nullptr, nullptr), "0x0|   0x0|0x0   |0x0");
    // Zero padding goes after the "0x" prefix and fills the width of 8.
    EXPECT_EQ(format("%08p", reinterpret_cast<void*>(0xABC)), "0x000abc");
}

TEST(SFormatter, CountWriteBack) {
    int asInt = -1;
    short asShort = -1;
    signed char asChar = -1;
    long long asLongLong = -1;
    long asLong = -1;
    size_t asSize = SIZE_MAX;
    // Each %n writes the count so far through a pointer of its own length: 3 after "abc", then 5
    // after "de".
    EXPECT_EQ(format("abc%n%hn%hhnde%lln%ln%znf", &asInt, &asShort, &asChar, &asLongLong, &asLong, &asSize), "abcdef");
    EXPECT_EQ(asInt, 3);
    EXPECT_EQ(asShort, 3);
    EXPECT_EQ(asChar, 3);
    EXPECT_EQ(asLongLong, 5);
    EXPECT_EQ(asLong, 5); // all 64 bits written, not only the low half
    EXPECT_EQ(asSize, 5u);
    // A null %n target is skipped, but its argument is still taken, so %d reads 4.
    EXPECT_EQ(format("x%n%d", static_cast<int*>(nullptr), 4), "x4");
}

TEST(SFormatter, BadSequencesPrintAsTextWithoutConsumingArguments) {
    struct Case {
        const char* format;
        const char* expected;
    };
    // A bad sequence is copied from its '%' up to where parsing stopped, and takes no argument
    // even when it holds a '*': "%5q|%d" gives "%5q|1" because %d still gets the first argument.
    const Case cases[] = {
        {"%", "%"},         {"abc%", "abc%"},    {"%5", "%5"},        {"%-", "%-"},
        {"%.", "%."},       {"%.*", "%.*"},      {"%l", "%l"},        {"%ll", "%ll"},
        {"%hh", "%hh"},     {"%5q|%d", "%5q|1"}, {"%*q|%d", "%*q|1"}, {"%-5.3lq%d", "%-5.3lq1"},
        {"%y%%%d", "%y%1"}, {"%k%", "%k%"},      {"% #", "% #"},
    };
    for (const Case& c : cases) {
        // Each format is copied with exactCopy, so a trailing '%' or a cut directive that reads on
        // past the end is reported.
        const auto copy = exactCopy(c.format);
        EXPECT_EQ(format(copy.get(), 1, 2, 3), c.expected) << c.format;
    }
}

// Every prefix of these formats, cut anywhere (in the middle of a conversion too), is formatted from an
// allocation of exactly its size: AddressSanitizer reports any read past the end.
TEST(SFormatter, TruncatedFormatsNeverReadPastTheEnd) {
    // Each string mixes flags, stars, lengths, "%%" and unusual precisions, so a prefix can end
    // after any single part of a directive.
    const std::string formats[] = {"a%-+ #012.*hhd|%*.*x%%%c%.-3i%", "%0*.5o%B%#lld", "%-08.3ls"};
    for (const std::string& full : formats)
        for (size_t length = 0; length <= full.size(); ++length) {
            const auto copy = exactCopy(full.substr(0, length));
            // Eight zero arguments cover every conversion any prefix can hold; the 64-character
            // bound only checks that the output stays small.
            const std::string text = format(copy.get(), 0, 0, 0, 0, 0, 0, 0, 0);
            EXPECT_LE(text.size(), 64u);
        }
}

TEST(SFormatter, PrecisionGivenAsMinusIsAbsent) {
    // A precision written as ".-3" counts as no precision, so the '0' flag still pads 7 to
    // "00007".
    EXPECT_EQ(format("%.-3d|%05.-2d", 7, 7), "7|00007");
}

TEST(SFormatter, FormatBufferStoresWhatFitsAndCountsAll) {
    char buffer[8];
    std::memset(buffer, '#', sizeof(buffer));
    // The return value is the full length without the terminator; a buffer large enough gets the
    // text and its terminator.
    EXPECT_EQ(SFormatter::FormatBuffer(buffer, sizeof(buffer), "%s-%d", "ab", 12), 5u);
    EXPECT_STREQ(buffer, "ab-12");

    std::memset(buffer, '#', sizeof(buffer));
    // Size 4 stores three characters plus a terminator, still returns the full 5, and leaves
    // buffer[4] untouched.
    EXPECT_EQ(SFormatter::FormatBuffer(buffer, 4, "%s", "hello"), 5u);
    EXPECT_STREQ(buffer, "hel"); // cut short, still terminated
    EXPECT_EQ(buffer[4], '#');

    std::memset(buffer, '#', sizeof(buffer));
    EXPECT_EQ(SFormatter::FormatBuffer(buffer, 4, "abc"), 3u);
    EXPECT_STREQ(buffer, "abc");

    // A null buffer of size 0 only counts, which is how a caller can ask for the size first.
    EXPECT_EQ(SFormatter::FormatBuffer(nullptr, 0, "%d", 12345), 5u);

    // A long text is counted whole so the caller can enlarge its buffer once.
    const std::string longText(600, 'x');
    std::vector<char> small(512);
    // Two passes: the first call reports 600 although only 512 bytes fit, and the second call,
    // with a buffer of that size plus one, gets the whole text.
    const size_t needed = SFormatter::FormatBuffer(small.data(), small.size(), "%s", longText.c_str());
    ASSERT_EQ(needed, 600u);
    std::vector<char> large(needed + 1);
    EXPECT_EQ(SFormatter::FormatBuffer(large.data(), large.size(), "%s", longText.c_str()), 600u);
    EXPECT_EQ(std::string(large.data()), longText);
}

} // namespace
