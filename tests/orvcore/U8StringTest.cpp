/*
 * Tests U8String, a zero-terminated UTF-8 byte string in which len counts characters, size counts
 * bytes plus the terminator, and capacity is the number of bytes allocated, which grows to
 * trunc(size × 1.1 + 1). The tests cover sizing and block reuse, one-character construction,
 * invalid UTF-8, character iterators and handles, comparison and hashing, editing by character
 * index, cut and split, number formatting and parsing, and Format. Text is checked through data(),
 * or through the bytes helper where len may not reflect the bytes.
 */
#include "orvcore/string/U8String.h"

#include "orvcore/container/SArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using Orv::ESearchDir;
using Orv::SArray;
using Orv::U8String;

namespace {

std::vector<std::string> texts(const SArray<U8String>& array) {
    std::vector<std::string> result;
    for (const U8String& s : array) {
        result.emplace_back(s.data());
    }
    return result;
}

// Takes size − 1 bytes, so the text is compared byte for byte without its terminator, even when
// len is 0 for invalid UTF-8.
std::string bytes(const U8String& s) {
    return std::string(s.data(), s.size() - 1);
}

} // namespace

TEST(U8String, SizesAndCapacities) {
    const U8String empty;
    EXPECT_EQ(empty.len(), 0u);
    EXPECT_EQ(empty.size(), 1u);
    // Capacity is trunc(size × 1.1 + 1): a 1-byte size gives 2, abc's 4 bytes give 5, and abcde's
    // 6 bytes give 7.
    EXPECT_EQ(empty.capacity(), 2u);
    EXPECT_TRUE(empty.empty());
    EXPECT_STREQ(empty.data(), "");

    const U8String fromNull(static_cast<const char*>(nullptr));
    EXPECT_EQ(fromNull.len(), 0u);
    EXPECT_EQ(fromNull.size(), 1u);
    EXPECT_EQ(fromNull.capacity(), 2u);

    U8String abc("abc");
    EXPECT_EQ(abc.capacity(), 5u);
    abc += U8String("de");
    EXPECT_EQ(abc.capacity(), 7u);
    EXPECT_STREQ(abc.data(), "abcde");
    EXPECT_EQ(abc.len(), 5u);

    const U8String mixed("a中b");
    EXPECT_EQ(mixed.len(), 3u);
    // len counts 3 characters, while size counts 1 + 3 + 1 bytes plus the terminator, which is 6,
    // so capacity is trunc(6.6 + 1) = 7.
    EXPECT_EQ(mixed.size(), 6u);
    EXPECT_EQ(mixed.capacity(), 7u);

    const U8String copy(mixed);
    EXPECT_EQ(copy.len(), 3u);
    EXPECT_EQ(copy.capacity(), 7u);
    EXPECT_NE(copy.data(), mixed.data());
}

TEST(U8String, AssignmentGrowsOnlyWhenNeeded) {
    U8String target("0123456789"); // capacity 13
    const char* const block = target.data();
    target = U8String("short");
    // The 6 bytes of short fit the 13-byte block, so assignment reuses it with the same pointer
    // and the same capacity.
    EXPECT_EQ(target.data(), block);
    EXPECT_EQ(target.capacity(), 13u);
    EXPECT_EQ(target.len(), 5u);

    target = U8String("a much longer text here"); // 24 bytes: grows to trunc(24 * 1.1 + 1) = 27
    EXPECT_EQ(target.capacity(), 27u);
    EXPECT_STREQ(target.data(), "a much longer text here");

    U8String& self = target;
    target = self;
    EXPECT_STREQ(target.data(), "a much longer text here");
    EXPECT_TRUE(target.fromString(U8String("x")));
    EXPECT_STREQ(target.toString().data(), "x");
}

TEST(U8String, OneCharacterConstructors) {
    const U8String text("中");
    // Built from a character handle, the string holds that single 3-byte character: len 1, size 4.
    const U8String fromChar(*text.begin());
    EXPECT_EQ(fromChar.len(), 1u);
    EXPECT_EQ(fromChar.size(), 4u);
    EXPECT_STREQ(fromChar.data(), "中");

    // A UTF-16 unit is encoded to UTF-8, which takes 2 bytes here.
    const U8String fromUnit(u'\u00E9');
    EXPECT_EQ(fromUnit.len(), 1u);
    EXPECT_STREQ(fromUnit.data(), "\xC3\xA9");

    // A lone surrogate unit is encoded on its own, as three bytes.
    const U8String surrogate(static_cast<char16_t>(0xD83D));
    EXPECT_EQ(bytes(surrogate), "\xED\xA0\xBD");
    EXPECT_EQ(surrogate.len(), 1u);

    EXPECT_TRUE(U8String(static_cast<char16_t>(0)).empty());

    // The next append reallocates.
    U8String grown(u'x');
    grown += U8String("yz");
    EXPECT_STREQ(grown.data(), "xyz");
    EXPECT_EQ(grown.len(), 3u);
}

TEST(U8String, InvalidUtf8KeepsBytesWithLengthZero) {
    const U8String invalid("a\xFF"
                           "b");
    // Invalid UTF-8 keeps all 3 bytes, so size is 4, but len reports 0.
    EXPECT_EQ(invalid.len(), 0u);
    EXPECT_EQ(invalid.size(), 4u);
    int visited = 0;
    // The iterator still steps through the invalid text, one byte per character.
    for (auto it = invalid.begin(); it != invalid.end(); ++it) {
        EXPECT_EQ((*it).size, 1);
        ++visited;
    }
    EXPECT_EQ(visited, 3);
    // Equality compares bytes, so two invalid strings with the same bytes are equal.
    EXPECT_EQ(invalid, U8String("a\xFF"
                                "b"));

    // Stray continuation bytes at the start are walked one by one backwards, never before the block.
    const U8String stray("\x80\x80x");
    std::string reversed;
    // Walking backwards, each continuation byte without a lead becomes its own one-byte character,
    // and the walk stops at the start of the block.
    for (auto it = stray.rbegin(); it != stray.rend(); ++it) {
        reversed.append((*it).ptr, (*it).size);
    }
    EXPECT_EQ(reversed, "x\x80\x80");
    EXPECT_EQ(bytes(stray.reverse()), "x\x80\x80");
}

TEST(U8String, IteratorsStepByCharacter) {
    const U8String text("a中é");
    std::vector<int> sizes;
    for (auto it = text.begin(); it != text.end(); ++it) {
        sizes.push_back((*it).size);
    }
    // Character sizes in bytes are 1 for a, 3 for the CJK character and 2 for é; reverse iteration
    // gives them in the opposite order.
    EXPECT_EQ(sizes, (std::vector<int>{1, 3, 2}));

    sizes.clear();
    for (auto it = text.rbegin(); it != text.rend(); ++it) {
        sizes.push_back((*it).size);
    }
    EXPECT_EQ(sizes, (std::vector<int>{2, 3, 1}));

    const U8String empty;
    EXPECT_EQ(empty.begin(), empty.end());
    EXPECT_EQ(empty.rbegin(), empty.rend());

    auto it = text.begin();
    ++it;
    EXPECT_EQ((*it).to_char16(), u'中');
    // substring also accepts iterators, here running from the second character to the end.
    EXPECT_STREQ(text.substring(it, text.end()).data(), "中é");
}

TEST(U8String, CharacterHandleEquality) {
    const U8String text("éxé");
    auto first = text.begin();
    auto third = first;
    ++third;
    ++third;
    // Handles at different positions compare equal when their bytes match, while é and è differ.
    EXPECT_TRUE(*first == *third);
    const U8String other("è");
    EXPECT_TRUE(*first != *other.begin());
    // An invalid lead byte alone is not the whole character it begins elsewhere.
    const U8String lead("\xC3");
    // The lone lead byte forms a one-byte handle and é a two-byte one, so they differ even though
    // their first bytes match.
    EXPECT_FALSE(*lead.begin() == *first);
}

TEST(U8String, ComparisonAndHash) {
    EXPECT_EQ(U8String("abc"), U8String("abc"));
    EXPECT_NE(U8String("abc"), U8String("abd"));
    EXPECT_TRUE(U8String("Hello").equals(U8String("hELLO"), true));
    EXPECT_FALSE(U8String("Hello").equals(U8String("hELLO"), false));
    // Case-insensitive equality folds only ASCII letters, so É and é stay different, and strings
    // of different lengths never match.
    EXPECT_FALSE(U8String("É").equals(U8String("é"), true));
    EXPECT_FALSE(U8String("ab").equals(U8String("abc"), true));

    EXPECT_EQ(U8String("a").getHash(), 97u);
    // Each byte is added to five times the previous hash: 97 × 5 + 98 = 583.
    EXPECT_EQ(U8String("ab").getHash(), 583u);
    // Bytes are taken as signed chars, so é's two bytes count as -61 and -87, and -61 × 5 − 87 =
    // -392 wraps modulo 2^64.
    EXPECT_EQ(U8String("é").getHash(), ~uint64_t(0) - 391u); // 2^64 - 392
    EXPECT_EQ(U8String().getHash(), 0u);
}

TEST(U8String, AppendForms) {
    U8String s("ab");
    // Appending a string to itself must copy its 2 bytes before the block grows.
    s += s;
    EXPECT_STREQ(s.data(), "abab");
    EXPECT_EQ(s.len(), 4u);
    s.append(U8String("中"));
    EXPECT_EQ(s.len(), 5u);
    s += 'x';
    EXPECT_EQ(s.len(), 6u);
    EXPECT_STREQ(s.data(), "abab中x");

    // Appending one of its own characters while the block must grow.
    U8String t("中");
    // After shrink there is no spare room, so appending a handle that points into the string's own
    // block forces a reallocation, and the handle's bytes must be read before the old block is
    // freed.
    t.shrink();
    t += *t.begin();
    EXPECT_STREQ(t.data(), "中中");
    EXPECT_EQ(t.len(), 2u);

    const U8String joined = U8String("a") + U8String("中") + U8String("b");
    EXPECT_STREQ(joined.data(), "a中b");
    EXPECT_EQ(joined.len(), 3u);
}

TEST(U8String, ClearReserveShrink) {
    U8String s("hello");
    const uint32_t capacity = s.capacity();
    s.clear();
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(s.len(), 0u);
    EXPECT_EQ(s.size(), 1u);
    EXPECT_EQ(s.capacity(), capacity);

    s = U8String("abc");
    s.reserve(3); // below the capacity: nothing
    EXPECT_EQ(s.capacity(), capacity);
    s.reserve(100);
    // reserve(100) allocates trunc(100 × 1.1 + 1) = 111 bytes and keeps the text.
    EXPECT_EQ(s.capacity(), 111u);
    EXPECT_STREQ(s.data(), "abc");
    s.shrink();
    // shrink reduces the block to size, which is 4 bytes for abc.
    EXPECT_EQ(s.capacity(), 4u);
    EXPECT_STREQ(s.data(), "abc");
}

TEST(U8String, SubstringRemoveInsertCountCharacters) {
    U8String s("a中b");
    // Indices count characters, not bytes, so character 1 is the whole 3-byte CJK character.
    EXPECT_STREQ(s.substring(1, 2).data(), "中");
    EXPECT_EQ(s.substring(1, 2).len(), 1u);
    EXPECT_STREQ(s.substring(0, 3).data(), "a中b");
    EXPECT_STREQ(s.substring(2, 2).data(), "");
    EXPECT_STREQ(s.substring(1, 99).data(), "中b"); // past the end stops at the end
    EXPECT_STREQ(s.substring(50, 99).data(), "");

    // remove fails and changes nothing when the range is reversed or its end lies past the 3
    // characters.
    EXPECT_FALSE(s.remove(2, 1));
    EXPECT_FALSE(s.remove(0, 4));
    EXPECT_STREQ(s.data(), "a中b");
    // Removing character 0 drops a, leaving the 3-byte character and b, so size becomes 5.
    EXPECT_TRUE(s.remove(0, 1));
    EXPECT_STREQ(s.data(), "中b");
    EXPECT_EQ(s.len(), 2u);
    EXPECT_EQ(s.size(), 5u);

    s.insert(1, U8String("é"));
    EXPECT_STREQ(s.data(), "中éb");
    EXPECT_EQ(s.len(), 3u);
    // Inserting the string into itself doubles it, and an index past the end appends.
    s.insert(0, s);
    EXPECT_STREQ(s.data(), "中éb中éb");
    s.insert(99, U8String("!"));
    EXPECT_STREQ(s.data(), "中éb中éb!");
    EXPECT_EQ(s.len(), 7u);
}

TEST(U8String, ReverseAndCase) {
    // Reversal moves whole characters, so multi-byte ones keep their internal byte order.
    EXPECT_STREQ(U8String("a中b").reverse().data(), "b中a");
    EXPECT_STREQ(U8String("").reverse().data(), "");
    // Case mapping changes only ASCII letters and leaves é and É as they are.
    EXPECT_STREQ(U8String("aé").toUpper().data(), "Aé");
    EXPECT_STREQ(U8String("AbÉ-Z").toLower().data(), "abÉ-z");
}

TEST(U8String, Cut) {
    struct Case {
        const char* text;
        const char* separator;
        bool ignoreCase;
        ESearchDir direction;
        bool found;
        const char* before;
        const char* after;
    };
    // On failure, a forward search puts the whole text in before and empties after, and a backward
    // search does the reverse; an empty separator matches at the start going forward and at the
    // end going backward.
    const Case cases[] = {
        {"key=value", "=", false, ESearchDir::Forward, true, "key", "value"},
        {"a/b/c", "/", false, ESearchDir::Backward, true, "a/b", "c"},
        {"a/b/c", "/", false, ESearchDir::Forward, true, "a", "b/c"},
        {"abc", "/", false, ESearchDir::Forward, false, "abc", ""},
        {"abc", "/", false, ESearchDir::Backward, false, "", "abc"},
        {"Name", "A", true, ESearchDir::Forward, true, "N", "me"},
        {"Name", "A", false, ESearchDir::Forward, false, "Name", ""},
        {"中文::名字::尾", "::", false, ESearchDir::Forward, true, "中文", "名字::尾"},
        {"中文::名字::尾", "::", false, ESearchDir::Backward, true, "中文::名字", "尾"},
        {"x中y中z", "中", true, ESearchDir::Backward, true, "x中y", "z"},
        {"abab", "ab", false, ESearchDir::Backward, true, "ab", ""},
        {"abc", "", false, ESearchDir::Forward, true, "", "abc"},
        {"abc", "", false, ESearchDir::Backward, true, "abc", ""},
        {"ab", "abc", false, ESearchDir::Forward, false, "ab", ""},
        {"ab", "abc", false, ESearchDir::Backward, false, "", "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + c.separator);
        U8String before("untouched");
        U8String after("untouched");
        EXPECT_EQ(U8String(c.text).cut(U8String(c.separator), &before, &after, c.ignoreCase, c.direction), c.found);
        EXPECT_STREQ(before.data(), c.before);
        EXPECT_STREQ(after.data(), c.after);
    }

    // Outputs may be null or the string itself.
    U8String path("dir/file.txt");
    // before may be null and after may be the string itself; the backward search finds the last
    // dot.
    EXPECT_TRUE(path.cut(U8String("."), nullptr, &path, false, ESearchDir::Backward));
    EXPECT_STREQ(path.data(), "txt");
}

TEST(U8String, SplitCountsSeparators) {
    struct Case {
        const char* text;
        const char* separator;
        int separators;
        std::vector<std::string> pieces;
    };
    // split returns the number of separators found, not pieces; empty pieces are dropped, so
    // ,a,,b, has 4 separators and 2 pieces, and an empty separator leaves the text whole.
    const Case cases[] = {
        {",a,,b,", ",", 4, {"a", "b"}},  {"a,b", ",", 1, {"a", "b"}},
        {"abc", ",", 0, {"abc"}},        {"", ",", 0, {}},
        {"a:::b", "::", 1, {"a", ":b"}}, {"甲、乙、丙", "、", 2, {"甲", "乙", "丙"}},
        {"abc", "", 0, {"abc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " by " + c.separator);
        SArray<U8String> pieces;
        EXPECT_EQ(U8String(c.text).split(pieces, U8String(c.separator)), c.separators);
        EXPECT_EQ(texts(pieces), c.pieces);
    }

    SArray<U8String> pieces;
    pieces.append(U8String("kept"));
    // With ignoreCase, x also matches X, and the pieces are appended after the kept element.
    EXPECT_EQ(U8String("1XaX2").split(pieces, U8String("x"), true), 2);
    EXPECT_EQ(texts(pieces), (std::vector<std::string>{"kept", "1", "a", "2"}));

    // The text being split may be an element of the array that grows.
    SArray<U8String> own;
    own.append(U8String("x;y;z"));
    own.append(U8String(";"));
    // own[0] and own[1] belong to the array receiving the pieces, so the split must not depend on
    // them staying in place; 2 separators give 3 pieces.
    EXPECT_EQ(own[0].split(own, own[1]), 2);
    EXPECT_EQ(texts(own), (std::vector<std::string>{"x;y;z", ";", "x", "y", "z"}));
}

TEST(U8String, NumbersToText) {
    EXPECT_STREQ(U8String::FromBool(true).data(), "true");
    EXPECT_STREQ(U8String::FromBool(false).data(), "false");
    EXPECT_STREQ(U8String::FromInt16(-32768).data(), "-32768");
    EXPECT_STREQ(U8String::FromInt32(-2147483647 - 1).data(), "-2147483648");
    EXPECT_STREQ(U8String::FromInt64(INT64_MIN).data(), "-9223372036854775808");
    EXPECT_STREQ(U8String::FromUInt16(65535).data(), "65535");
    EXPECT_STREQ(U8String::FromUInt32(4294967295u).data(), "4294967295");
    EXPECT_STREQ(U8String::FromUInt64(UINT64_MAX).data(), "18446744073709551615");

    // The second argument is the number of decimals; 0 selects a general form that drops trailing
    // zeros and switches to exponent form with 6 significant digits, as in 1.23457e+06.
    EXPECT_STREQ(U8String::FromDouble(3.14159, 2).data(), "3.14");
    EXPECT_STREQ(U8String::FromDouble(0.5, 0).data(), "0.5");
    EXPECT_STREQ(U8String::FromDouble(1e20, 0).data(), "1e+20");
    EXPECT_STREQ(U8String::FromDouble(1234567.0, 0).data(), "1.23457e+06");
    EXPECT_STREQ(U8String::FromDouble(0.0001, 0).data(), "0.0001");
    EXPECT_STREQ(U8String::FromDouble(2.5, 3).data(), "2.500");
    EXPECT_STREQ(U8String::FromDouble(-0.125, 2).data(), "-0.12"); // round half to even, as printf
    EXPECT_STREQ(U8String::FromFloat(2.5f, 1).data(), "2.5");
    EXPECT_STREQ(U8String::FromFloat(0.1f, 0).data(), "0.1");
    EXPECT_STREQ(U8String::FromFloat(1.5f, 2).data(), "1.50");
    // 1e300 has 301 integer digits, followed by the point and 300 decimals, so the text must
    // exceed any small fixed buffer.
    EXPECT_EQ(std::strlen(U8String::FromDouble(1e300, 300).data()), 301u + 1 + 300);
}

TEST(U8String, TextToNumbers) {
    // Integer parsing skips leading whitespace, including tab and newline, and stops at the first
    // non-digit.
    EXPECT_EQ(U8String(" 42abc").toInt32(), 42);
    EXPECT_EQ(U8String("abc").toInt32(), 0);
    EXPECT_EQ(U8String("").toInt32(), 0);
    EXPECT_EQ(U8String("-").toInt32(), 0);
    EXPECT_EQ(U8String("+7").toInt32(), 7);
    EXPECT_EQ(U8String("\t\n-12x").toInt32(), -12);
    EXPECT_EQ(U8String("-2147483648").toInt32(), INT32_MIN);
    // Values out of range saturate to the type's limits.
    EXPECT_EQ(U8String("99999999999").toInt32(), INT32_MAX);
    EXPECT_EQ(U8String("-99999999999").toInt32(), INT32_MIN);
    EXPECT_EQ(U8String("40000").toInt16(), 32767);
    EXPECT_EQ(U8String("-9223372036854775808").toInt64(), INT64_MIN);
    EXPECT_EQ(U8String("123456789012345678901234567890").toInt64(), INT64_MAX);
    EXPECT_EQ(U8String("18446744073709551615").toUInt64(), UINT64_MAX);
    // toUInt32 accepts a minus sign and wraps -1 to the maximum, while toUInt16 saturates 70000 to
    // 65535.
    EXPECT_EQ(U8String("-1").toUInt32(), 4294967295u);
    EXPECT_EQ(U8String("70000").toUInt16(), 65535u);
    EXPECT_EQ(U8String("12").toUInt16(), 12u);

    EXPECT_DOUBLE_EQ(U8String("").toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(U8String("2.5e3").toDouble(), 2500.0);
    EXPECT_DOUBLE_EQ(U8String("  -0.25xyz").toDouble(), -0.25);
    EXPECT_DOUBLE_EQ(U8String("x1").toDouble(), 0.0);
    EXPECT_FLOAT_EQ(U8String("1.5").toFloat(), 1.5f);
    EXPECT_TRUE(std::isinf(U8String("1e999").toDouble()));

    // toBool is true only for the exact lowercase text true, with nothing after it.
    EXPECT_TRUE(U8String("true").toBool());
    EXPECT_FALSE(U8String("True").toBool());
    EXPECT_FALSE(U8String("true ").toBool());
}

TEST(U8String, NumberReadingStopsAtTheTerminator) {
    // Digits filling the block up to the terminator: the reader must stop at the zero.
    U8String digits("12345");
    // shrink makes the block end right at the terminator, so any read past the zero would go
    // outside the block.
    digits.shrink();
    EXPECT_EQ(digits.toInt32(), 12345);
    EXPECT_DOUBLE_EQ(digits.toDouble(), 12345.0);
    U8String spaces("   ");
    spaces.shrink();
    EXPECT_EQ(spaces.toInt64(), 0);
    EXPECT_DOUBLE_EQ(spaces.toDouble(), 0.0);
}

TEST(U8String, FormatUsesTheToolkitFormatter) {
    EXPECT_STREQ(U8String::Format("%d|%5d|%-5d|%05d", 42, 42, 42, -42).data(), "42|   42|42   |-0042");
    EXPECT_STREQ(U8String::Format("%.2f", 2.675).data(), "2.67"); // truncated, not rounded
    EXPECT_STREQ(U8String::Format("%s=%d", "中", 3).data(), "中=3");
    // len counts characters, and the CJK character, = and 3 make 3.
    EXPECT_EQ(U8String::Format("%s=%d", "中", 3).len(), 3u);

    const std::string longText(600, 'x');
    const U8String formatted = U8String::Format("<%s>", longText.c_str());
    // The 600 bytes, the two angle brackets and the terminator give a size of 603.
    EXPECT_EQ(formatted.size(), 603u);
    EXPECT_EQ(std::string(formatted.data()), "<" + longText + ">");

    const std::string exact(511, 'y'); // text plus zero exactly fill the first buffer
    EXPECT_EQ(std::string(U8String::Format("%s", exact.c_str()).data()), exact);
    const std::string over(512, 'z');
    // One byte more than the exact fit no longer fits the first buffer, and the whole text must
    // still come out.
    EXPECT_EQ(std::string(U8String::Format("%s", over.c_str()).data()), over);
}
