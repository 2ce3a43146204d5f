/*
 * Tests U16String, a zero-terminated string of UTF-16 code units in which len counts units, size
 * adds the terminator and capacity is the number of units allocated. The tests cover sizing and
 * growth, in-place editing, derived strings, iteration, comparison and hashing, search, replace,
 * cut and split, number formatting and parsing, UTF-8 conversion, and printf-style Format. Results
 * are compared as std::u16string through helpers that copy exactly len units. Surrogate units are
 * handled as ordinary units throughout, and none of the checks pairs or validates them.
 */
#include "orvcore/string/U16String.h"

#include "orvcore/container/SArray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using Orv::ESearchDir;
using Orv::SArray;
using Orv::U16String;
using Orv::U8String;

namespace {

// Copies exactly len units, so spare capacity and the terminator never enter a comparison.
std::u16string units(const U16String& s) {
    return std::u16string(s.data(), s.len());
}

std::vector<std::u16string> texts(const SArray<U16String>& array) {
    std::vector<std::u16string> result;
    for (const U16String& s : array) {
        result.push_back(units(s));
    }
    return result;
}

} // namespace

TEST(U16String, SizesAndCapacities) {
    const U16String empty;
    EXPECT_EQ(empty.len(), 0u);
    EXPECT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty.capacity(), 1u);
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(U16String(static_cast<const char16_t*>(nullptr)).capacity(), 1u);

    U16String abc(u"abc");
    // Construction allocates exactly len + 1 units, 3 + 1 = 4, and appending de grows the block to
    // exactly 5 + 1 = 6.
    EXPECT_EQ(abc.capacity(), 4u);
    abc += U16String(u"de");
    EXPECT_EQ(abc.capacity(), 6u);
    EXPECT_EQ(units(abc), u"abcde");

    EXPECT_EQ(U16String(u'x').len(), 1u);
    EXPECT_TRUE(U16String(static_cast<char16_t>(0)).empty());
    EXPECT_EQ(U16String(abc).capacity(), 6u);

    U16String target(u"0123456789"); // capacity 11
    target = U16String(u"short");
    // Assigning a shorter text keeps the existing 11-unit block.
    EXPECT_EQ(target.capacity(), 11u);
    target = U16String(u"a text of nineteen."); // 19 units >= 11: trunc(19 * 1.1 + 1) = 21
    EXPECT_EQ(target.capacity(), 21u);
    EXPECT_EQ(units(target), u"a text of nineteen.");
}

TEST(U16String, Editing) {
    U16String s(u"ab");
    s += s; // appending a string to itself doubles it
    EXPECT_EQ(units(s), u"abab");
    s += u'中';
    EXPECT_EQ(units(s), u"abab中");
    s.insert(2, U16String(u"XY"));
    EXPECT_EQ(units(s), u"abXYab中");
    // Inserting a string into itself must read the source before shifting it, so the 7 units end
    // up duplicated in front.
    s.insert(0, s);
    EXPECT_EQ(units(s), u"abXYab中abXYab中");
    // An index past the end appends, so the length grows from 14 to 15.
    s.insert(100, U16String(u"!"));
    EXPECT_EQ(s.len(), 15u);
    // remove takes a start and an exclusive end, so units 2 and 3, XY, are removed.
    s.remove(2, 4);
    EXPECT_EQ(units(s), u"abab中abXYab中!");
    // An end past the length is clamped, which keeps the first 5 units.
    s.remove(5, 1000);
    EXPECT_EQ(units(s), u"abab中");
    s.remove(3, 2); // reversed range: nothing
    EXPECT_EQ(units(s), u"abab中");

    const uint32_t capacity = s.capacity();
    s.clear();
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(s.capacity(), capacity);
    s = U16String(u"xyz");
    s.reserve(50);
    // reserve(50) allocates trunc(50 × 1.1 + 1) = 56 units, and shrink later cuts this back to len
    // + 1 = 4.
    EXPECT_EQ(s.capacity(), 56u);
    s.shrink();
    EXPECT_EQ(s.capacity(), 4u);
    EXPECT_EQ(units(s), u"xyz");
}

TEST(U16String, NewStrings) {
    const U16String s(u"Hello, World");
    EXPECT_EQ(units(s + U16String(u"!")), u"Hello, World!");
    // substring uses an exclusive end, so units 7 to 11 give World; equal bounds give an empty
    // string, and an end past the length is clamped.
    EXPECT_EQ(units(s.substring(7, 12)), u"World");
    EXPECT_EQ(units(s.substring(3, 3)), u"");
    EXPECT_EQ(units(s.substring(7, 99)), u"World");
    EXPECT_EQ(units(s.toLower()), u"hello, world");
    EXPECT_EQ(units(s.toUpper()), u"HELLO, WORLD");
    // Surrogate pairs are units like any other: reversing reverses them too.
    const char16_t pair[] = {u'a', 0xD83D, 0xDE00, 0};
    const char16_t reversed[] = {0xDE00, 0xD83D, u'a', 0};
    EXPECT_EQ(units(U16String(pair).reverse()), std::u16string(reversed));
}

TEST(U16String, IteratorsVisitUnits) {
    U16String s(u"abc");
    std::u16string forward;
    for (char16_t unit : s) {
        forward.push_back(unit);
    }
    EXPECT_EQ(forward, u"abc");
    std::u16string backward;
    for (auto it = s.rbegin(); it != s.rend(); ++it) {
        backward.push_back(*it);
    }
    EXPECT_EQ(backward, u"cba");
    *s.begin() = u'z';
    // Writing through begin() changes the first unit in place.
    EXPECT_EQ(units(s), u"zbc");
}

TEST(U16String, ComparisonAndHash) {
    // Comparison is lexicographic by unit: a proper prefix sorts first, and the first differing
    // unit decides, so b sorts after abc.
    EXPECT_TRUE(U16String(u"ab") < U16String(u"abc"));
    EXPECT_FALSE(U16String(u"b") < U16String(u"abc"));
    EXPECT_TRUE(U16String(u"b") > U16String(u"abc"));
    EXPECT_FALSE(U16String(u"ab") < U16String(u"ab"));
    const char16_t high[] = {0xE000, 0};
    EXPECT_TRUE(U16String(u"z") < U16String(high)); // units compare unsigned
    EXPECT_EQ(U16String(u"abc"), U16String(u"abc"));
    EXPECT_NE(U16String(u"abc"), U16String(u"ab"));
    EXPECT_TRUE(U16String(u"MiXeD").equals(U16String(u"mixed"), true));
    EXPECT_FALSE(U16String(u"MiXeD").equals(U16String(u"mixed"), false));
    // The hash of a single unit is its value, 233 for é; each further unit is added to five times
    // the previous hash, so ab gives 97 × 5 + 98.
    EXPECT_EQ(U16String(u"\u00E9").getHash(), 233u);
    EXPECT_EQ(U16String(u"ab").getHash(), 97u * 5 + 98);
}

TEST(U16String, SearchReplace) {
    const U16String aaaa(u"aaaa");
    // The third argument selects non-overlapping counting: aa occurs in aaaa at 0, 1 and 2, giving
    // 3 with overlaps and 2 without.
    EXPECT_EQ(aaaa.contains(U16String(u"aa"), false, false), 3u);
    EXPECT_EQ(aaaa.contains(U16String(u"aa"), false, true), 2u);
    // The second argument ignores case, so AA matches; without it the count is 0, and an empty
    // needle also counts 0.
    EXPECT_EQ(aaaa.contains(U16String(u"AA"), true, true), 2u);
    EXPECT_EQ(aaaa.contains(U16String(u"AA"), false, true), 0u);
    EXPECT_EQ(aaaa.contains(U16String(), false, true), 0u);

    const U16String replaced = U16String(u"abcab").replace(U16String(u"ab"), U16String(u"x"));
    EXPECT_EQ(units(replaced), u"xcx");
    // The replaced string is allocated exactly: the 3 units of xcx plus the terminator make 4.
    EXPECT_EQ(replaced.capacity(), 4u);
    EXPECT_EQ(units(U16String(u"aXa").replace(U16String(u"x"), U16String(u"yyy"), true)), u"ayyya");
    // Matches are taken left to right without overlap, so the aa at 0 becomes b and the last a
    // stays.
    EXPECT_EQ(units(U16String(u"aaa").replace(U16String(u"aa"), U16String(u"b"))), u"ba");
    EXPECT_EQ(units(U16String(u"abc").replace(U16String(), U16String(u"z"))), u"abc");

    const U16String path(u"a.b.c");
    EXPECT_EQ(units(path.replaceFirst(U16String(u"."), U16String(u"::"))), u"a::b.c");
    // ESearchDir::Backward replaces the last match instead of the first, and a text with no match
    // comes back unchanged.
    EXPECT_EQ(units(path.replaceFirst(U16String(u"."), U16String(u"::"), false, ESearchDir::Backward)), u"a.b::c");
    EXPECT_EQ(units(path.replaceFirst(U16String(u"/"), U16String(u"::"))), u"a.b.c");
}

TEST(U16String, Cut) {
    struct Case {
        const char16_t* text;
        const char16_t* separator;
        bool ignoreCase;
        ESearchDir direction;
        bool found;
        const char16_t* before;
        const char16_t* after;
    };
    // When the separator is missing, both outputs keep the value they held before the call.
    const Case cases[] = {
        {u"a.b.c", u".", false, ESearchDir::Forward, true, u"a", u"b.c"},
        {u"a.b.c", u".", false, ESearchDir::Backward, true, u"a.b", u"c"},
        {u".ab", u".", false, ESearchDir::Backward, true, u"", u"ab"},
        {u"ab.", u".", false, ESearchDir::Forward, true, u"ab", u""},
        {u"KeyVALUE", u"v", true, ESearchDir::Forward, true, u"Key", u"ALUE"},
        {u"abc", u"/", false, ESearchDir::Forward, false, u"untouched", u"untouched"},
        {u"ab", u"abc", false, ESearchDir::Backward, false, u"untouched", u"untouched"},
        {u"x::y::z", u"::", false, ESearchDir::Backward, true, u"x::y", u"z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U16String(c.text).toString().data());
        U16String before(u"untouched");
        U16String after(u"untouched");
        EXPECT_EQ(U16String(c.text).cut(U16String(c.separator), &before, &after, c.ignoreCase, c.direction), c.found);
        EXPECT_EQ(units(before), c.before);
        EXPECT_EQ(units(after), c.after);
        // The one-unit form agrees wherever the separator is one unit.
        if (c.separator[0] != 0 && c.separator[1] == 0) {
            U16String before1(u"untouched");
            U16String after1(u"untouched");
            // Passing the single unit must give the same return and outputs as passing a one-unit
            // string.
            EXPECT_EQ(U16String(c.text).cut(c.separator[0], &before1, &after1, c.ignoreCase, c.direction), c.found);
            EXPECT_EQ(units(before1), c.before);
            EXPECT_EQ(units(after1), c.after);
        }
    }

    U16String name(u"folder/file.txt");
    // before may be null and after may be the string being cut, so the part after the slash
    // replaces the whole text.
    EXPECT_TRUE(name.cut(u'/', nullptr, &name));
    EXPECT_EQ(units(name), u"file.txt");
}

TEST(U16String, SplitCountsPieces) {
    struct Case {
        const char16_t* text;
        const char16_t* separator;
        std::vector<std::u16string> pieces;
    };
    // Empty pieces are dropped, and the return value is the number of pieces added; a:::b split by
    // :: breaks at the first pair, which leaves :b.
    const Case cases[] = {
        {u"a::b", u":", {u"a", u"b"}},
        {u"a:::b", u"::", {u"a", u":b"}},
        {u",a,,b,", u",", {u"a", u"b"}},
        {u"abc", u",", {u"abc"}},
        {u"", u",", {}},
        {u"aXbxc", u"x", {u"aXb", u"c"}},
    };
    for (const Case& c : cases) {
        SArray<U16String> pieces;
        EXPECT_EQ(U16String(c.text).split(pieces, U16String(c.separator)), static_cast<int>(c.pieces.size()));
        EXPECT_EQ(texts(pieces), c.pieces);
    }
    SArray<U16String> pieces;
    pieces.append(U16String(u"kept"));
    // split appends after existing elements; with ignoreCase both x and X separate, giving 3
    // pieces.
    EXPECT_EQ(U16String(u"1x2X3").split(pieces, U16String(u"X"), true), 3);
    EXPECT_EQ(texts(pieces), (std::vector<std::u16string>{u"kept", u"1", u"2", u"3"}));

    // The text being split may be an element of the array that grows.
    SArray<U16String> own;
    own.append(U16String(u"x;y;z"));
    own.append(U16String(u";"));
    // own[0] and own[1] belong to the array that split appends to, so the split must not depend on
    // them staying in place while the array grows.
    EXPECT_EQ(own[0].split(own, own[1]), 3);
    EXPECT_EQ(texts(own), (std::vector<std::u16string>{u"x;y;z", u";", u"x", u"y", u"z"}));
}

TEST(U16String, NumbersToText) {
    EXPECT_EQ(units(U16String::FromBool(true)), u"true");
    EXPECT_EQ(units(U16String::FromBool(false)), u"false");
    EXPECT_EQ(units(U16String::FromInt16(-32768)), u"-32768");
    EXPECT_EQ(units(U16String::FromInt32(INT32_MIN)), u"-2147483648");
    EXPECT_EQ(units(U16String::FromInt64(INT64_MIN)), u"-9223372036854775808");
    EXPECT_EQ(units(U16String::FromUInt16(65535)), u"65535");
    EXPECT_EQ(units(U16String::FromUInt32(4294967295u)), u"4294967295");
    EXPECT_EQ(units(U16String::FromUInt64(UINT64_MAX)), u"18446744073709551615");
    // Doubles print the shortest text that reads back to the same value, so 0.1 stays 0.1 and 1/3
    // gets 16 digits; large values switch to exponent form.
    EXPECT_EQ(units(U16String::FromDouble(0.1)), u"0.1");
    EXPECT_EQ(units(U16String::FromDouble(1e20)), u"1e+20");
    EXPECT_EQ(units(U16String::FromDouble(1.0 / 3)), u"0.3333333333333333");
    EXPECT_EQ(units(U16String::FromFloat(0.1f)), u"0.1");
    // Floats use the shortest form for float precision, so 1/3 prints 8 significant digits.
    EXPECT_EQ(units(U16String::FromFloat(1.0f / 3)), u"0.33333334");
}

TEST(U16String, TextToNumbers) {
    EXPECT_EQ(U16String(u"-12x").toInt32(), -12);
    // The integer readers do not skip leading spaces, so a space before 5 gives 0; parsing stops
    // at the first non-digit.
    EXPECT_EQ(U16String(u" 5").toInt32(), 0);
    EXPECT_EQ(U16String(u"+7").toInt32(), 7);
    EXPECT_EQ(U16String(u"-").toInt32(), 0);
    EXPECT_EQ(U16String(u"").toInt64(), 0);
    // Values out of range saturate to the type's limit instead of wrapping.
    EXPECT_EQ(U16String(u"99999").toInt16(), 32767);
    EXPECT_EQ(U16String(u"-99999999999").toInt32(), INT32_MIN);
    EXPECT_EQ(U16String(u"-9223372036854775808").toInt64(), INT64_MIN);
    EXPECT_EQ(U16String(u"١٢").toInt32(), 0); // only ASCII digits

    EXPECT_DOUBLE_EQ(U16String(u"2.5e3").toDouble(), 2500.0);
    EXPECT_DOUBLE_EQ(U16String(u"  1.5").toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(U16String(u"abc").toDouble(), 0.0);
    EXPECT_FLOAT_EQ(U16String(u"0.25").toFloat(), 0.25f);
    // A unit whose low byte is a digit or a sign must not read as one.
    EXPECT_DOUBLE_EQ(U16String(u"\u4E2D5").toDouble(), 0.0);  // 中 is 4E2D, low byte '-'
    EXPECT_DOUBLE_EQ(U16String(u"1\u01312").toDouble(), 1.0); // 0131: low byte '1'
}

TEST(U16String, Utf8TextForm) {
    const U16String text(u"a\u00E9\u4E2D");
    // toString encodes to UTF-8, and len of the result counts 3 characters even though the text
    // takes 6 bytes.
    const U8String utf8 = text.toString();
    EXPECT_STREQ(utf8.data(), "a\xC3\xA9\xE4\xB8\xAD");
    EXPECT_EQ(utf8.len(), 3u);

    U16String back;
    // fromString decodes the UTF-8 into units, returns true and allocates exactly 3 + 1 units.
    EXPECT_TRUE(back.fromString(U8String("a\xC3\xA9\xE4\xB8\xAD")));
    EXPECT_EQ(back, text);
    EXPECT_EQ(back.capacity(), 4u);

    // Surrogate units are encoded one by one (three bytes each) and read back unit by unit.
    const char16_t pair[] = {0xD83D, 0xDE00, 0};
    const U8String pairUtf8 = U16String(pair).toString();
    EXPECT_STREQ(pairUtf8.data(), "\xED\xA0\xBD\xED\xB8\x80");
    U16String pairBack;
    pairBack.fromString(pairUtf8);
    EXPECT_EQ(pairBack, U16String(pair));

    EXPECT_TRUE(back.fromString(U8String()));
    EXPECT_TRUE(back.empty());

    EXPECT_TRUE(U16String::FromANSI(nullptr).empty());
    EXPECT_EQ(units(U16String::FromANSI("plain ascii")), u"plain ascii");
}

TEST(U16String, Format) {
    // Integer conversions follow printf flags: a width pads on the left, - pads on the right, and
    // 0 pads with zeros after the sign.
    EXPECT_EQ(units(U16String::Format(u"%d|%5d|%-5d|%05d", 42, 42, 42, -42)), u"42|   42|42   |-0042");
    EXPECT_EQ(units(U16String::Format(u"%x %#x %u %lld", 255, 255, 7u, -5LL)), u"ff 0xff 7 -5");
    EXPECT_EQ(units(U16String::Format(u"%ld|%zu", 1L << 40, static_cast<size_t>(1) << 33)),
              u"1099511627776|8589934592");
    // A * width is taken from the next argument, before the value it applies to.
    EXPECT_EQ(units(U16String::Format(u"%.2f|%*d|%-*d|", 3.14159, 4, 7, 3, 8)), u"3.14|   7|8  |");
    // %% gives a single percent sign, and an unknown conversion such as %q is copied literally.
    EXPECT_EQ(units(U16String::Format(u"100%% %q")), u"100% %q");
    // %s and %ls take UTF-16 text, %hs UTF-8 text; width and precision count units.
    EXPECT_EQ(units(U16String::Format(u"[%s|%ls|%hs]", u"中文", u"x", "\xC3\xA9")), u"[中文|x|\u00E9]");
    EXPECT_EQ(units(U16String::Format(u"[%4s|%-4s|%.1s]", u"中文", u"ab", u"中文")), u"[  中文|ab  |中]");
    EXPECT_EQ(units(U16String::Format(u"[%c%3c%-2c]", u'中', u'a', u'b')), u"[中  ab ]");
    EXPECT_EQ(units(U16String::Format(u"%s", static_cast<const char16_t*>(nullptr))), u"(null)");
    // Literal text keeps its units, surrogate pairs included.
    const char16_t pairFormat[] = {0xD83D, 0xDE00, u'%', u'd', 0};
    const char16_t pairResult[] = {0xD83D, 0xDE00, u'9', 0};
    EXPECT_EQ(units(U16String::Format(pairFormat, 9)), std::u16string(pairResult));

    int written = -1;
    // %n stores the number of units written so far, 2, and prints nothing.
    EXPECT_EQ(units(U16String::Format(u"中文%n!", &written)), u"中文!");
    EXPECT_EQ(written, 2);

    const std::u16string longText(700, u'w');
    // Texts longer than any small first buffer, such as 700 units here and a 600-unit field width
    // below, must come out whole; a null format gives an empty string.
    EXPECT_EQ(units(U16String::Format(u"%s.", longText.c_str())), longText + u".");
    EXPECT_EQ(U16String::Format(u"%600d", 1).len(), 600u);
    EXPECT_TRUE(U16String::Format(nullptr).empty());
}
