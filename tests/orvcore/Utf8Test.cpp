/*
 * Checks the UTF-8 helpers against known byte sequences. MakeValid must replace each ill-formed
 * subpart with one U+FFFD and leave well-formed text untouched, and IsValid must agree with that
 * result. Decode and Encode must round-trip scalar values, while surrogates and values past
 * U+10FFFF come out as U+FFFD. Expected repairs are built from the replacement sequence, so a
 * count passed to Replaced is the number of bad subparts the repair should find.
 */
#include "orvcore/string/SUtf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Orv::SUtf8;

// UTF-8 form of U+FFFD. Every ill-formed subpart is expected to become this, and Encode writes it
// for values it refuses.
constexpr char Fffd[] = "\xEF\xBF\xBD";

// Builds the expected repair for count bad subparts. A count of zero or below gives an empty
// string.
std::string Replaced(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += Fffd;
    }
    return out;
}

// Decodes the whole text into code points.
std::vector<char32_t> CodePoints(const std::string& text) {
    std::vector<char32_t> codes;
    const char* end = text.data() + text.size();
    // Decode must consume at least one byte per call, or p never advances toward end.
    for (const char* p = text.data(); p < end;) {
        uint8_t size = 0;
        codes.push_back(SUtf8::Decode(p, end, &size));
        EXPECT_GE(size, 1u);
        p += size;
    }
    return codes;
}

TEST(Utf8, IllFormedSubpartsBecomeOneReplacementEach) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string valid; // what MakeValid gives
    };
    // A sequence cut short counts as one subpart however many bytes it had. Surrogates, overlongs
    // and out-of-range forms are replaced byte by byte. In "lead then another lead" the second
    // lead starts a fresh, valid sequence.
    const Case cases[] = {
        {"ASCII", "abc", "abc"},
        {"two, three and four bytes", "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"},
        {"the replacement character itself", Fffd, Fffd},
        {"largest scalar value", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {"last before the surrogates", "\xED\x9F\xBF", "\xED\x9F\xBF"},
        {"first after the surrogates", "\xEE\x80\x80", "\xEE\x80\x80"},
        {"encoded high surrogate", "\xED\xA0\x80", Replaced(3)},
        {"encoded low surrogate", "\xED\xBF\xBF", Replaced(3)},
        {"surrogate pair as two sequences", "\xED\xA0\xBD\xED\xB8\x80", Replaced(6)},
        {"overlong slash", "\xC0\xAF", Replaced(2)},
        {"overlong NUL", "\xC0\x80", Replaced(2)},
        {"overlong three-byte", "\xE0\x80\xAF", Replaced(3)},
        {"overlong four-byte", "\xF0\x80\x80\xAF", Replaced(4)},
        {"past U+10FFFF", "\xF4\x90\x80\x80", Replaced(4)},
        {"five-byte form", "\xF8\x88\x80\x80\x80", Replaced(5)},
        {"stray continuation",
         "a\x80"
         "b",
         "a" + Replaced(1) + "b"},
        {"bytes that never occur", "\xFE\xFF", Replaced(2)},
        {"cut short at the end", "x\xE4\xB8", "x" + Replaced(1)},
        {"cut short before ASCII",
         "\xF0\x9F\x98"
         "a",
         Replaced(1) + "a"},
        {"lead then another lead", "\xE4\xC3\xA9", Replaced(1) + "\xC3\xA9"},
    };
    for (const Case& c : cases) {
        const std::string made = SUtf8::MakeValid(c.bytes);
        EXPECT_EQ(made, c.valid) << c.name;
        EXPECT_TRUE(SUtf8::IsValid(made.data(), made.size())) << c.name;
        // IsValid on the raw bytes must be true exactly when MakeValid left them unchanged.
        EXPECT_EQ(SUtf8::IsValid(c.bytes.data(), c.bytes.size()), c.bytes == c.valid) << c.name;
    }
}

TEST(Utf8, DecodesAndEncodesScalarValues) {
    EXPECT_EQ(CodePoints("a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"),
              (std::vector<char32_t>{U'a', 0xE9, 0x4E2D, 0x1F600}));
    // Decode agrees with MakeValid: an encoded surrogate yields one replacement per byte, three in
    // all.
    EXPECT_EQ(CodePoints("\xED\xA0\x80"), (std::vector<char32_t>{0xFFFD, 0xFFFD, 0xFFFD}));

    for (const char32_t code : {char32_t(0x41), char32_t(0x7FF), char32_t(0xFFFF), char32_t(0x10FFFF)}) {
        // Four bytes is the longest form Encode writes, and its return value is how many of them
        // were used.
        char bytes[4] = {};
        const uint8_t size = SUtf8::Encode(code, bytes);
        EXPECT_EQ(CodePoints(std::string(bytes, size)), std::vector<char32_t>{code});
    }
    // A surrogate or a value past Unicode is never written as such.
    for (const char32_t code : {char32_t(0xD800), char32_t(0xDFFF), char32_t(0x110000)}) {
        char bytes[4] = {};
        EXPECT_EQ(std::string(bytes, SUtf8::Encode(code, bytes)), Fffd);
    }
}

} // namespace
