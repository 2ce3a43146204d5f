// The one printf directive parser behind UTF-8 and UTF-16 formatting.
#include "orvcore/string/SFormatDirective.h"
#include "orvcore/string/U16String.h"
#include "orvcore/string/U8String.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Orv::SFormatDirective;

std::u16string widened(const char* text) {
    std::u16string units;
    for (; *text != 0; ++text) {
        units.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
    }
    return units;
}

// Narrow and wide directives parse alike, and a text that is no directive is refused in both.
TEST(FormatDirective, NarrowAndWideTextParseAlike) {
    const char* const texts[] = {"d",   "-08.3f", "+ #x", "*.*s", "hhd", "lld", "zu",   "Lf", "%", "10.-3d",
                                 "05c", "hs",     "B",    "p",    "ln",  "q",   "5.2k", "",   "l", "99999999999d"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        SFormatDirective narrow;
        SFormatDirective wide;
        const char* const narrowEnd = SFormatDirective::Parse(text, narrow);
        const std::u16string units = widened(text);
        const char16_t* const wideEnd = SFormatDirective::Parse(units.c_str(), wide);
        ASSERT_EQ(narrowEnd == nullptr, wideEnd == nullptr);
        if (narrowEnd == nullptr) {
            continue;
        }
        EXPECT_EQ(narrowEnd - text, wideEnd - units.c_str());
        EXPECT_EQ(narrow.kind, wide.kind);
        EXPECT_EQ(narrow.letter, wide.letter);
        EXPECT_EQ(narrow.length, wide.length);
        EXPECT_EQ(narrow.width, wide.width);
        EXPECT_EQ(narrow.precision, wide.precision);
        EXPECT_EQ(narrow.widthPresence, wide.widthPresence);
        EXPECT_EQ(narrow.precisionPresence, wide.precisionPresence);
        EXPECT_EQ(narrow.left, wide.left);
        EXPECT_EQ(narrow.zeroPad, wide.zeroPad);
        EXPECT_EQ(narrow.sign, wide.sign);
        EXPECT_EQ(narrow.alternate, wide.alternate);
    }
}

// Numbers come out of UTF-16 formatting exactly as out of UTF-8 formatting.
TEST(FormatDirective, UnitsAndBytesFormatNumbersAlike) {
    EXPECT_EQ(
        std::u16string(Orv::U16String::Format(u"%-6d|%+05i|%#x|%.3u|%lld", 42, 7, 255u, 5u, -9000000000LL).data()),
        widened(Orv::U8String::Format("%-6d|%+05i|%#x|%.3u|%lld", 42, 7, 255u, 5u, -9000000000LL).data()));
    // %b is no printf directive: both widths must treat it alike.
    const char* withUnknown = "%*.*f|%8.2e|%%|%b"; // not const: the compilers would check it as a literal
    const char16_t* withUnknown16 = u"%*.*f|%8.2e|%%|%b";
    EXPECT_EQ(std::u16string(Orv::U16String::Format(withUnknown16, -9, 2, 2.675, 1.5, 5u).data()),
              widened(Orv::U8String::Format(withUnknown, -9, 2, 2.675, 1.5, 5u).data()));
}

} // namespace
