/*
 * Checks SEncoding's conversions between UTF-8, UTF-16, wide and locale-charset text, and the copy
 * and move rules of SCharBuffer, whose size always counts a trailing terminator slot. Units strips
 * that slot so results compare as plain vectors. ExactBlock puts bytes in a block with no spare
 * room, so AddressSanitizer reports any read past the data. The tests run from sizing and stepping
 * over single characters, through whole-text conversion and bounds on malformed buffers, to the
 * locale and wide forms and finally buffer ownership.
 */
#include "orvcore/platform/PlatformLocale.h"
#include "orvcore/string/SEncoding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Orv::SCharBuffer;
using Orv::SEncoding;

// Drops the last slot, which holds the terminator: a buffer of size 4 gives 3 units. A null or
// zero-sized buffer gives an empty vector, and so does a size of 1.
template <typename T> std::vector<T> Units(const SCharBuffer<T>& buffer) {
    if (buffer.data == nullptr || buffer.size == 0) {
        return {};
    }
    return std::vector<T>(buffer.data, buffer.data + buffer.size - 1);
}

// Widens each char to unsigned char, so bytes above 0x7F compare as positive values against the
// expected lists.
std::vector<unsigned char> BufferBytes(const SCharBuffer<char>& buffer) {
    std::vector<unsigned char> bytes;
    for (char c : Units(buffer)) {
        bytes.push_back(static_cast<unsigned char>(c));
    }
    return bytes;
}

// Copies `bytes` into a heap block of exactly that size, so that AddressSanitizer catches any read
// past the end.
struct ExactBlock {
    // The vector is sized to exactly the byte count, with no room for a terminator.
    explicit ExactBlock(const std::vector<unsigned char>& bytes) : data(bytes.size()) {
        // An empty input gives a zero-length block whose data() may be null, so memcpy is skipped.
        if (!bytes.empty()) {
            std::memcpy(data.data(), bytes.data(), bytes.size());
        }
    }
    const char* begin() const { return data.data(); }
    // One past the last byte. A converter given this as its end must stop before reading here.
    const char* end() const { return data.data() + data.size(); }
    std::vector<char> data;
};

TEST(EncodingTest, U8CharSizeFollowsTheLeadByteAndChecksContinuations) {
    struct Case {
        std::vector<unsigned char> bytes;
        bool limitToBytes;
        int expected;
    };
    // Each case holds the bytes, whether the block end is passed as a limit, and the size
    // expected. A result of 0 marks a rejected sequence: a bad lead, a non-continuation byte after
    // the lead, or fewer bytes than the lead asks for. Leads 0xF8 and 0xFC are still accepted, as
    // five- and six-byte lengths.
    const Case cases[] = {
        {{0xE4, 0xB8, 0xAD}, true, 3},
        {{0xE4, 0x41, 0xAD}, true, 0},
        {{0x80}, true, 0},
        {{0xFF}, true, 0},
        {{0xFE}, true, 0},
        {{0x41}, true, 1},
        {{0xC3, 0xA9}, true, 2},
        {{0xF0, 0x9F, 0x98, 0x80}, true, 4},
        {{0xF8, 0x88, 0x80, 0x80, 0x80}, true, 5},
        {{0xFC, 0x84, 0x80, 0x80, 0x80, 0x80}, true, 6},
        // Truncated sequences at the end of the block.
        {{0xE4, 0xB8}, true, 0},
        {{0xFC, 0x84, 0x80}, true, 0},
        // Without an end the terminator stops the walk.
        {{0xE4, 0xB8, 0x00}, false, 0},
        {{0xFC, 0x84, 0x80, 0x80, 0x00}, false, 0},
    };
    for (const Case& c : cases) {
        ExactBlock block(c.bytes);
        // When limitToBytes is false, nullptr means no end is given, so only the 0x00 placed where
        // a continuation is due stops the walk.
        EXPECT_EQ(SEncoding::U8CharSize(block.begin(), c.limitToBytes ? block.end() : nullptr), c.expected)
            << "first byte " << int(c.bytes[0]) << ", " << c.bytes.size() << " bytes";
    }

    const char accented[] = "\xC3\xA9";
    // The end cuts a valid two-byte sequence right after its lead, so the size is 0 rather than 2.
    EXPECT_EQ(SEncoding::U8CharSize(accented, accented + 1), 0) << "end at the A9";
    EXPECT_EQ(SEncoding::U8CharSize(accented, accented), 0) << "empty range";
}

TEST(EncodingTest, U8StrLenCountsCharactersOrReportsInvalidText) {
    // invalid starts out true, so each valid case proves the call writes false rather than leaving
    // the flag alone.
    bool invalid = true;
    EXPECT_EQ(SEncoding::U8StrLen("a\xC3\xA9\xE4\xB8\xAD", &invalid), 3u);
    EXPECT_FALSE(invalid);
    EXPECT_EQ(SEncoding::U8StrLen("", &invalid), 0u);
    EXPECT_FALSE(invalid);
    // The literal is split so that 'A' is not read as another hex digit of the escape. 0xC3
    // followed by 'A' is broken, so the count is 0 and invalid is set.
    EXPECT_EQ(SEncoding::U8StrLen("a\xC3"
                                  "A",
                                  &invalid),
              0u);
    EXPECT_TRUE(invalid);
    EXPECT_EQ(SEncoding::U8StrLen("ab\xE4\xB8", &invalid), 0u) << "truncated before the terminator";
    EXPECT_TRUE(invalid);
    // A null string counts as empty text, not as invalid.
    EXPECT_EQ(SEncoding::U8StrLen(nullptr, &invalid), 0u);
    EXPECT_FALSE(invalid);
    // The flag pointer is optional.
    EXPECT_EQ(SEncoding::U8StrLen("abc"), 3u);
}

TEST(EncodingTest, U8CharPreviousSizeStepsBackOverContinuationBytes) {
    const char text[] = "a\xC3\xA9";
    // From text + 3, the terminator, the step covers the two-byte sequence. From text + 1 it
    // covers just 'a'.
    EXPECT_EQ(SEncoding::U8CharPreviousSize(text + 3), 2);
    EXPECT_EQ(SEncoding::U8CharPreviousSize(text + 1), 1);

    const char sevenContinuations[] = "\x80\x80\x80\x80\x80\x80\x80";
    // No lead byte is found among the continuation bytes before this point, so the result is 0.
    EXPECT_EQ(SEncoding::U8CharPreviousSize(sevenContinuations + 7), 0);

    // Malformed text made only of continuation bytes: with its start given, nothing before it is read.
    ExactBlock stray({0x80, 0x80});
    EXPECT_EQ(SEncoding::U8CharPreviousSize(stray.end(), stray.begin()), 0);
    ExactBlock valid({0x61, 0xE4, 0xB8, 0xAD});
    // From the end of 'a' plus a three-byte character the step is 3. At the start itself there is
    // nothing before, so 0.
    EXPECT_EQ(SEncoding::U8CharPreviousSize(valid.end(), valid.begin()), 3);
    EXPECT_EQ(SEncoding::U8CharPreviousSize(valid.begin(), valid.begin()), 0);
}

TEST(EncodingTest, CharacterConversionsFollowTheUnitRules) {
    char16_t unit = u'x';
    // one is passed as the byte count, so 0xE9 is taken as a whole character on its own rather
    // than as a lead.
    uint8_t one = 1;
    EXPECT_EQ(SEncoding::U8CharToU16Char("\xE9", &one, &unit), 1);
    EXPECT_EQ(unit, char16_t(0xFFE9)) << "a stray byte taken as one character is sign-extended";

    // With a null count the lead byte sets the length: two bytes give 0x00E9 and three give
    // 0x4E2D.
    EXPECT_EQ(SEncoding::U8CharToU16Char("\xC3\xA9", nullptr, &unit), 2);
    EXPECT_EQ(unit, char16_t(0x00E9));
    EXPECT_EQ(SEncoding::U8CharToU16Char("\xE4\xB8\xAD", nullptr, &unit), 3);
    EXPECT_EQ(unit, char16_t(0x4E2D));
    // A four-byte character does not fit one UTF-16 unit. The single-unit form writes 0xFFFD but
    // still reports all 4 bytes consumed.
    EXPECT_EQ(SEncoding::U8CharToU16Char("\xF0\x9F\x98\x80", nullptr, &unit), 4);
    EXPECT_EQ(unit, char16_t(0xFFFD));

    unit = u'x';
    EXPECT_EQ(SEncoding::U8CharToU16Char("\x80", nullptr, &unit), 0);
    EXPECT_EQ(unit, u'x') << "an invalid sequence leaves the output alone";

    struct Case {
        char16_t unit;
        std::vector<unsigned char> bytes;
    };
    // Boundary units for each output length: 0x7F and 0x80 split one byte from two, and 0x07FF and
    // 0x0800 split two from three. 0xD83D shows that a lone surrogate is encoded as its own
    // three-byte form rather than rejected.
    const Case cases[] = {
        {0x0041, {0x41}},
        {0x007F, {0x7F}},
        {0x0080, {0xC2, 0x80}},
        {0x07FF, {0xDF, 0xBF}},
        {0x0800, {0xE0, 0xA0, 0x80}},
        {0x20AC, {0xE2, 0x82, 0xAC}},
        {0xD83D, {0xED, 0xA0, 0xBD}},
        {0xFFFF, {0xEF, 0xBF, 0xBF}},
    };
    for (const Case& c : cases) {
        // Three bytes is the longest form a single unit takes. size then says how many bytes were
        // written.
        char out[3] = {};
        const uint8_t size = SEncoding::U16CharToU8Char(&c.unit, nullptr, out);
        EXPECT_EQ(std::vector<unsigned char>(out, out + size), c.bytes) << "unit " << int(c.unit);
        char16_t back = 0;
        // Decoding must consume exactly the bytes written and return the same unit, so the two
        // directions agree for each case.
        EXPECT_EQ(SEncoding::U8CharToU16Char(out, nullptr, &back), size);
        EXPECT_EQ(back, c.unit);
    }
}

TEST(EncodingTest, U8StrToU16StrConvertsUntilTheFirstInvalidCharacter) {
    // Three characters give size 4, because the last slot holds the terminator.
    const auto text = SEncoding::U8StrToU16Str(SCharBuffer<char>("a\xC3\xA9\xE4\xB8\xAD"));
    EXPECT_EQ(text.size, 4u);
    EXPECT_EQ(Units(text), (std::vector<char16_t>{0x61, 0xE9, 0x4E2D}));
    EXPECT_EQ(text.data[3], u'\0');

    // 'c' is valid but is dropped, because conversion stops at 0xFF. The split literal keeps 'c'
    // out of the escape.
    EXPECT_EQ(Units(SEncoding::U8StrToU16Str(SCharBuffer<char>("ab\xFF"
                                                               "c"))),
              (std::vector<char16_t>{u'a', u'b'}));

    // Empty text still gives allocated data with one slot holding only the terminator, unlike a
    // default buffer.
    const auto empty = SEncoding::U8StrToU16Str(SCharBuffer<char>(""));
    ASSERT_NE(empty.data, nullptr);
    EXPECT_EQ(empty.size, 1u);
    EXPECT_EQ(empty.data[0], u'\0');

    // A four-byte character becomes a surrogate pair; the pair's three-byte forms convert back to it.
    EXPECT_EQ(Units(SEncoding::U8StrToU16Str(SCharBuffer<char>("\xF0\x9F\x98\x80"))),
              (std::vector<char16_t>{0xD83D, 0xDE00}));
    EXPECT_EQ(Units(SEncoding::U8StrToU16Str(SCharBuffer<char>("\xED\xA0\xBD\xED\xB8\x80"))),
              (std::vector<char16_t>{0xD83D, 0xDE00}));
    // Beyond Unicode: one replacement character per sequence.
    EXPECT_EQ(Units(SEncoding::U8StrToU16Str(SCharBuffer<char>("\xF8\x88\x80\x80\x80x"))),
              (std::vector<char16_t>{0xFFFD, u'x'}));
}

TEST(EncodingTest, U16StrToU8StrEncodesUnitByUnit) {
    // Each unit is encoded on its own: 1 + 2 + 3 bytes plus the terminator give size 7.
    const char16_t units[] = {0x41, 0xE9, 0x20AC, 0};
    const auto text = SEncoding::U16StrToU8Str(SCharBuffer<char16_t>(units));
    EXPECT_EQ(text.size, 7u);
    EXPECT_EQ(BufferBytes(text), (std::vector<unsigned char>{0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC}));

    // The pair is not joined. Each half becomes its own three-byte form, six bytes in all, which
    // U8StrToU16Str above joins back.
    const char16_t pair[] = {0xD83D, 0xDE00, 0};
    EXPECT_EQ(BufferBytes(SEncoding::U16StrToU8Str(SCharBuffer<char16_t>(pair))),
              (std::vector<unsigned char>{0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}));

    const auto empty = SEncoding::U16StrToU8Str(SCharBuffer<char16_t>(u""));
    ASSERT_NE(empty.data, nullptr);
    EXPECT_EQ(empty.size, 1u);

    // Round trip of the basic plane.
    const char16_t mixed[] = u"Spieluhr \u97f3\u4e50\u76d2 \u00e9\u00df";
    const auto there = SEncoding::U16StrToU8Str(SCharBuffer<char16_t>(mixed));
    // Units leaves out both terminators, so the comparison covers only the characters.
    EXPECT_EQ(Units(SEncoding::U8StrToU16Str(there)), Units(SCharBuffer<char16_t>(mixed)));
}

TEST(EncodingTest, WholeTextConvertersNeverReadPastTheBuffer) {
    // Buffers whose size ends before any terminator: the conversion stops at the size. Each block is
    // exactly as large as its size, so AddressSanitizer reports a read past it.
    const std::vector<std::vector<unsigned char>> malformedUtf8 = {
        {0xE4, 0xB8},             // truncated three-byte character
        {0x61, 0xFC, 0x80, 0x80}, // truncated six-byte character
        {0x61, 0x62, 0x63},       // no terminator at all
        {0xC3},                   // lone lead byte
        {0x80, 0x80, 0x80},       // only continuation bytes
    };
    for (const auto& bytes : malformedUtf8) {
        // The block holds no terminator and is passed to Adopt with its byte count, so the
        // buffer's size ends exactly where the block does.
        auto* block = static_cast<char*>(Orv::SMemory::Malloc(bytes.size()));
        std::memcpy(block, bytes.data(), bytes.size());
        const auto buffer = SCharBuffer<char>::Adopt(block, static_cast<uint32_t>(bytes.size()));
        const auto converted = SEncoding::U8StrToU16Str(buffer);
        ASSERT_NE(converted.data, nullptr);
        // Whatever stops the conversion, the result ends in a terminator. The ASSERT before it
        // keeps a null result from being indexed.
        EXPECT_EQ(converted.data[converted.size - 1], u'\0');
        const auto ansi = SEncoding::AnsiToU16Str(buffer);
        ASSERT_NE(ansi.data, nullptr);
        EXPECT_EQ(ansi.data[ansi.size - 1], u'\0');
    }
    // Three plain bytes with no terminator convert in full, because the size, not a terminator,
    // ends the text.
    EXPECT_EQ(Units(SEncoding::U8StrToU16Str(SCharBuffer<char>::Adopt(
                  [] {
                      auto* b = static_cast<char*>(Orv::SMemory::Malloc(3));
                      std::memcpy(b, "abc", 3);
                      return b;
                  }(),
                  3))),
              (std::vector<char16_t>{u'a', u'b', u'c'}));

    const std::vector<std::vector<char16_t>> malformedUtf16 = {
        {0xD83D},               // high surrogate at the very end
        {0x61, 0xDE00},         // lone low surrogate
        {0xD83D, 0x61, 0xD83D}, // unpaired high surrogates
    };
    for (const auto& units : malformedUtf16) {
        // The allocation is the unit count times sizeof(char16_t), while Adopt receives the unit
        // count.
        auto* block = static_cast<char16_t*>(Orv::SMemory::Malloc(units.size() * sizeof(char16_t)));
        std::memcpy(block, units.data(), units.size() * sizeof(char16_t));
        const auto buffer = SCharBuffer<char16_t>::Adopt(block, static_cast<uint32_t>(units.size()));
        const auto utf8 = SEncoding::U16StrToU8Str(buffer);
        ASSERT_NE(utf8.data, nullptr);
        EXPECT_EQ(utf8.data[utf8.size - 1], '\0');
        const auto ansi = SEncoding::U16StrToAnsi(buffer);
        ASSERT_NE(ansi.data, nullptr);
        EXPECT_EQ(ansi.data[ansi.size - 1], '\0');
        // C16StrToWStr takes a pointer and an explicit count, here every unit with no terminator
        // among them.
        const auto wide = SEncoding::C16StrToWStr(block, units.size());
        ASSERT_NE(wide.data, nullptr);
        EXPECT_EQ(wide.data[wide.size - 1], L'\0');
    }
}

TEST(EncodingTest, AnsiFormIsTheLocaleCharsetWithCTakenAsUtf8) {
    // Init is called before the charset is read, so the check below sees its effect.
    SEncoding::Init();
    const std::string charset = Orv::PlatformLocale::MultibyteCharset();
    // The charset must differ from ANSI_X3.4-1968. The remaining checks are written as UTF-8
    // bytes, so any other charset skips them.
    EXPECT_NE(charset, "ANSI_X3.4-1968");
    if (charset != "UTF-8") {
        GTEST_SKIP() << "locale charset is " << charset;
    }
    const char* chinese = "\xE9\x9F\xB3\xE4\xB9\x90\xE7\x9B\x92 music box";
    const auto wide = SEncoding::AnsiToU16Str(SCharBuffer<char>(chinese));
    EXPECT_EQ(Units(wide), Units(SCharBuffer<char16_t>(u"\u97f3\u4e50\u76d2 music box")));
    const auto back = SEncoding::U16StrToAnsi(wide);
    // The round trip returns the same bytes, and the size is strlen + 1 because it counts the
    // terminator.
    EXPECT_STREQ(back.data, chinese);
    EXPECT_EQ(back.size, std::strlen(chinese) + 1);

    // Supplementary characters travel as a proper four-byte sequence, not as two halves.
    const char16_t pair[] = {0xD83D, 0xDE00, 0};
    EXPECT_EQ(BufferBytes(SEncoding::U16StrToAnsi(SCharBuffer<char16_t>(pair))),
              (std::vector<unsigned char>{0xF0, 0x9F, 0x98, 0x80}));

    // What the charset cannot take is replaced, and the rest survives.
    EXPECT_EQ(Units(SEncoding::AnsiToU16Str(SCharBuffer<char>("a\xFF"
                                                              "b"))),
              (std::vector<char16_t>{u'a', 0xFFFD, u'b'}));
    // A lone low surrogate has no form in the charset, so U16StrToAnsi writes '?' where
    // AnsiToU16Str above wrote 0xFFFD. AnsiToU16Str also, unlike U8StrToU16Str, continues past a
    // bad byte.
    const char16_t lone[] = {u'a', 0xDC00, u'b', 0};
    EXPECT_STREQ(SEncoding::U16StrToAnsi(SCharBuffer<char16_t>(lone)).data, "a?b");

    // A default buffer has no data, and both conversions return no data for it. Empty text still
    // gives a one-slot result.
    EXPECT_EQ(SEncoding::AnsiToU16Str(SCharBuffer<char>()).data, nullptr);
    EXPECT_EQ(SEncoding::U16StrToAnsi(SCharBuffer<char16_t>()).data, nullptr);
    const auto empty = SEncoding::AnsiToU16Str(SCharBuffer<char>(""));
    ASSERT_NE(empty.data, nullptr);
    EXPECT_EQ(empty.size, 1u);
}

TEST(EncodingTest, WideConversionsPairSurrogatesBecauseWcharIs32Bits) {
    // WholeText converts up to and including the terminator, so "abc" gives size 4.
    const auto abc = SEncoding::C16StrToWStr(u"abc", SEncoding::WholeText);
    EXPECT_EQ(abc.size, 4u);
    EXPECT_EQ(std::wstring(abc.data), L"abc");

    const auto two = SEncoding::C16StrToWStr(u"abc", 3);
    EXPECT_EQ(std::wstring(two.data), L"ab") << "the count includes the terminator";
    // A count of 0, like a null pointer, gives no data at all.
    EXPECT_EQ(SEncoding::C16StrToWStr(u"abc", 0).data, nullptr);
    EXPECT_EQ(SEncoding::C16StrToWStr(nullptr, SEncoding::WholeText).data, nullptr);

    // The valid pair joins into the single wide character 0x1F600. Five units therefore become
    // four characters plus the terminator, size 5, and the lone 0xDC00 passes through unchanged.
    const char16_t text[] = {u'x', 0xD83D, 0xDE00, 0x4E2D, 0xDC00, 0};
    const auto wide = SEncoding::C16StrToWStr(text, SEncoding::WholeText);
    ASSERT_EQ(wide.size, 5u);
    EXPECT_EQ(wide.data[1], wchar_t(0x1F600));
    EXPECT_EQ(wide.data[2], wchar_t(0x4E2D));
    EXPECT_EQ(wide.data[3], wchar_t(0xDC00));

    // Going back splits 0x1F600 into the pair again, so all five units of text return.
    const auto back = SEncoding::WStrToC16Str(wide.data, SEncoding::WholeText);
    EXPECT_EQ(Units(back), std::vector<char16_t>(text, text + 5));

    // A pair cut by the count is not joined with what lies beyond it.
    const auto cut = SEncoding::C16StrToWStr(text, 3);
    // A count of 3 keeps 'x' and 0xD83D and turns the third slot into the terminator, so the high
    // surrogate stays single.
    EXPECT_EQ(cut.size, 3u);
    EXPECT_EQ(cut.data[1], wchar_t(0xD83D));

    // A value above 0x10FFFF and a negative value each become 0xFFFD, while 'z' survives.
    const wchar_t outOfRange[] = {wchar_t(0x110000), wchar_t(-1), L'z', 0};
    EXPECT_EQ(Units(SEncoding::WStrToC16Str(outOfRange, SEncoding::WholeText)),
              (std::vector<char16_t>{0xFFFD, 0xFFFD, u'z'}));
}

TEST(EncodingTest, CharBufferOwnsACopy) {
    SCharBuffer<char> a("hello");
    // Five letters plus the terminator give size 6.
    EXPECT_EQ(a.size, 6u);
    SCharBuffer<char> b(a);
    // The copy owns separate storage rather than sharing the source's.
    EXPECT_NE(a.data, b.data);
    EXPECT_STREQ(b.data, "hello");
    SCharBuffer<char> c;
    c = b;
    EXPECT_STREQ(c.data, "hello");
    SCharBuffer<char> d(std::move(c));
    // Moving leaves the source with no data.
    EXPECT_EQ(c.data, nullptr);
    EXPECT_STREQ(d.data, "hello");

    SCharBuffer<char> cut("hello", 3);
    // A size of 3 takes two characters and puts the terminator in the third slot.
    EXPECT_STREQ(cut.data, "he") << "the last slot is the terminator";
    // A null source gives a buffer with no data.
    EXPECT_EQ(SCharBuffer<char>(nullptr).data, nullptr);
}

} // namespace
