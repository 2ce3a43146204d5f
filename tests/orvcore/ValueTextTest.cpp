/*
 * Exercises the text forms of the core value types. These are the flat comma-list parser
 * ParseValue2D with its name(args) groups, the bracketed list-of-lists parser ParseValue3D, their
 * Combo writers, and the toString and fromString of each geometry, math and color class built on
 * them. The tests pin exact syntax-error messages, what a failed parse leaves in the output, how
 * short inputs fill missing fields, and how float places follow the global FloatSerializeDecimals.
 * They also check that numbers ignore a comma-decimal locale and that each value class is
 * registered for reflection with its fields in order.
 */
#include "orvcore/error/SException.h"
#include "orvcore/geometry/SPoint2.h"
#include "orvcore/geometry/SPoint2F.h"
#include "orvcore/geometry/SRect.h"
#include "orvcore/geometry/SRectCornerF.h"
#include "orvcore/geometry/SRectF.h"
#include "orvcore/geometry/SSize.h"
#include "orvcore/geometry/SSizeF.h"
#include "orvcore/math/SColor.h"
#include "orvcore/math/SColorF.h"
#include "orvcore/math/SMatrix4x4.h"
#include "orvcore/math/SRotator.h"
#include "orvcore/math/SStringifyUtil.h"
#include "orvcore/math/SVec2.h"
#include "orvcore/math/SVec3.h"
#include "orvcore/math/SVec4.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvcore/reflect/SReflectSystem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace Orv;
using testing::HasSubstr;
using Value = SStringifyUtil::Value;

namespace {

// Items as text for comparison: plain "a", group "name(arg|arg)".
std::vector<std::string> Describe(const SArray<Value>& values) {
    // Group arguments are joined with '|' rather than ',', so they cannot be confused with
    // separate top-level items.
    std::vector<std::string> out;
    for (const Value& v : values) {
        // A plain item must carry exactly one string and no name.
        if (!v.group) {
            EXPECT_EQ(v.strings.size(), 1);
            EXPECT_TRUE(v.name.empty());
            out.emplace_back(v.strings[0].data());
            continue;
        }
        std::string s = std::string(v.name.data()) + "(";
        for (int i = 0; i < v.strings.size(); ++i)
            s += (i > 0 ? "|" : "") + std::string(v.strings[static_cast<unsigned>(i)].data());
        out.push_back(s + ")");
    }
    return out;
}

// Exact messages the flat parser records in an SException. The trailing space in MsgNotClosed is
// part of the text.
const char* const MsgRecurringOpen = "SStringifyUtil::ParseValue2D() Syntax error! recurring: \"(\"";
const char* const MsgAfterGroup =
    "SStringifyUtil::ParseValue2D() Syntax error! The end of the group can only be followed by a comma!";
const char* const MsgRecurringClose = "SStringifyUtil::ParseValue2D() Syntax error! recurring: \")\"";
const char* const MsgNotClosed = "SStringifyUtil::ParseValue2D() Syntax error! \")\" not close! ";

// Saves FloatSerializeDecimals when constructed and restores it when destroyed. A test that
// changes the setting cannot leak it into later tests, even if a failed ASSERT returns early.
struct DecimalsGuard {
    short saved = SDynamicValueObject::FloatSerializeDecimals;
    ~DecimalsGuard() { SDynamicValueObject::FloatSerializeDecimals = saved; }
};

} // namespace

TEST(ValueTextTest, ParseValue2DAcceptsTheGrammar) {
    struct Case {
        const char* text;
        std::vector<std::string> items;
    };
    // Whitespace around items and parentheses is dropped, but whitespace inside an item stays ("x
    // y"), and a carriage return directly before a comma is kept ("a\r"). Only a trailing empty
    // item is dropped; leading and middle empties count as items.
    const Case cases[] = {
        {"", {}},
        {" \t\n ", {}},
        {"a,,b", {"a", "", "b"}},
        {"a,b,", {"a", "b"}},
        {",a", {"", "a"}},
        {" f ( 1 , 2 ) , 3", {"f(1|2)", "3"}},
        {"f()", {"f()"}},
        {"(1,2)", {"(1|2)"}},
        {"a\r,b", {"a\r", "b"}},
        {"a \t,b", {"a", "b"}},
        {"x y , z", {"x y", "z"}},
        {"f(1) \r\n, g(2)", {"f(1)", "g(2)"}},
        {"f(1)", {"f(1)"}},
        {"é,中(文)", {"é", "中(文)"}},
    };
    for (const Case& c : cases) {
        SArray<Value> values;
        SException error;
        EXPECT_TRUE(SStringifyUtil::ParseValue2D(c.text, values, &error)) << c.text;
        EXPECT_TRUE(error.success());
        EXPECT_EQ(Describe(values), c.items) << c.text;
    }
}

TEST(ValueTextTest, ParseValue2DReportsSyntaxErrors) {
    struct Case {
        const char* text;
        const char* message; // null: fails without a message
        std::vector<std::string> itemsBefore;
    };
    // Items read before the error stay. An unclosed group is still appended with what it read, so
    // "f(1" leaves f(1). A brace fails without recording any message.
    const Case cases[] = {
        {"f(1) g", MsgAfterGroup, {"f(1)"}},   {"f(1", MsgNotClosed, {"f(1)"}}, {"a)", MsgRecurringClose, {}},
        {"f((1))", MsgRecurringOpen, {"f()"}}, {"x,a{b", nullptr, {"x"}},       {"{", nullptr, {}},
    };
    for (const Case& c : cases) {
        SArray<Value> values;
        // The seeded item shows that ParseValue2D appends to the array instead of clearing it.
        values.append(Value("kept"));
        SException error;
        EXPECT_FALSE(SStringifyUtil::ParseValue2D(c.text, values, &error)) << c.text;
        std::vector<std::string> expected = {"kept"};
        expected.insert(expected.end(), c.itemsBefore.begin(), c.itemsBefore.end());
        EXPECT_EQ(Describe(values), expected) << c.text;
        if (c.message == nullptr) {
            EXPECT_TRUE(error.success()) << c.text;
            EXPECT_EQ(error.message(), nullptr);
        } else {
            EXPECT_FALSE(error.success()) << c.text; // a reported failure never reads as success
            EXPECT_STREQ(error.message(), c.message);
        }
    }
}

TEST(ValueTextTest, ParseErrorsGoToTheLogWithoutARecord) {
    SArray<Value> values;
    // Without an SException pointer, the message goes to stdout prefixed by "Error: ".
    testing::internal::CaptureStdout();
    EXPECT_FALSE(SStringifyUtil::ParseValue2D("f(1", values));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_THAT(log, HasSubstr(std::string("Error: ") + MsgNotClosed));
}

TEST(ValueTextTest, ParseValue3D) {
    SArray<SArray<Value>> lists;
    // The same lists array is reused below. Each call must replace its contents, since the second
    // parse still reports exactly two lists.
    ASSERT_TRUE(SStringifyUtil::ParseValue3D("[1,2],[3]", lists));
    ASSERT_EQ(lists.size(), 2);
    EXPECT_EQ(Describe(lists[0]), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(Describe(lists[1]), (std::vector<std::string>{"3"}));

    // Spaces and newlines may surround brackets and items, and "[ ]" reads as an empty list.
    ASSERT_TRUE(SStringifyUtil::ParseValue3D(" [f(1,2), x] ,\n[ ] ", lists));
    ASSERT_EQ(lists.size(), 2);
    EXPECT_EQ(Describe(lists[0]), (std::vector<std::string>{"f(1|2)", "x"}));
    EXPECT_TRUE(lists[1].empty());

    // Empty text gives one empty list, whereas ParseValue2D gives no items for empty text.
    ASSERT_TRUE(SStringifyUtil::ParseValue3D("", lists));
    ASSERT_EQ(lists.size(), 1);
    EXPECT_TRUE(lists[0].empty());

    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"[1],x", "SStringifyUtil::ParseValue3D() Syntax error! \"x\""},
        {"[1],中", "SStringifyUtil::ParseValue3D() Syntax error! \"中\""},
        {"[1", "SStringifyUtil::ParseValue3D() Syntax error! \"]\" not close! "},
        {"[[1]]", "SStringifyUtil::ParseValue3D() Syntax error! recurring: \"[\""},
        {" ]", "SStringifyUtil::ParseValue3D() Syntax error! recurring: \"]\""},
    };
    for (const Case& c : cases) {
        // A leftover list is appended first, so the check after the call shows that a
        // bracket-level error leaves the array empty.
        lists.append(SArray<Value>());
        SException error;
        EXPECT_FALSE(SStringifyUtil::ParseValue3D(c.text, lists, &error)) << c.text;
        EXPECT_STREQ(error.message(), c.message);
        EXPECT_TRUE(lists.empty()) << c.text;
    }

    // A failure inside a list is reported by the flat parser; lists read before stay.
    SException error;
    EXPECT_FALSE(SStringifyUtil::ParseValue3D("[1],[f(2]", lists, &error));
    EXPECT_STREQ(error.message(), MsgNotClosed);
    EXPECT_EQ(lists.size(), 1);
}

TEST(ValueTextTest, ComboRoundTrips) {
    SArray<Value> values;
    values.append(Value("a"));
    Value group;
    group.group = true;
    group.name = "rgba8";
    group.strings.append("1");
    group.strings.append("2");
    values.append(group);
    values.append(Value(""));
    // Group arguments are written with commas, and the empty last item becomes nothing after a
    // trailing comma.
    const U8String text = SStringifyUtil::ComboValue2D(values);
    EXPECT_STREQ(text.data(), "a,rgba8(1,2),");
    SArray<Value> back;
    ASSERT_TRUE(SStringifyUtil::ParseValue2D(text, back));
    EXPECT_EQ(Describe(back), (std::vector<std::string>{"a", "rgba8(1|2)"})); // a trailing empty item drops

    SArray<SArray<Value>> lists;
    lists.append(values);
    lists.append(SArray<Value>());
    // Each list is bracketed and lists are joined by commas. An empty list is written as "[]".
    EXPECT_STREQ(SStringifyUtil::ComboValue3D(lists).data(), "[a,rgba8(1,2),],[]");
    EXPECT_STREQ(SStringifyUtil::ComboValue2D(SArray<Value>()).data(), "");
}

TEST(ValueTextTest, ValueClassesWriteTheirFields) {
    DecimalsGuard guard;
    // With 2 places, SPoint2F, SSizeF, SRectF, SRotator and SVec4 print fixed decimals, rounding
    // 0.126 to 0.13. SVec2 and SVec3 use a shortest form that switches to an exponent for 2500000
    // and keeps the sign of -0. Integer types ignore the setting.
    SDynamicValueObject::FloatSerializeDecimals = 2;
    EXPECT_STREQ(SRect(1, 2, 30, 40).toString().data(), "1,2,30,40");
    EXPECT_STREQ(SPoint2(-3, 4).toString().data(), "-3,4");
    EXPECT_STREQ(SSize(7, 8).toString().data(), "7,8");
    EXPECT_STREQ(SPoint2F(1.5f, 2).toString().data(), "1.50,2.00");
    EXPECT_STREQ(SSizeF(0.126f, -1).toString().data(), "0.13,-1.00");
    EXPECT_STREQ(SRectF(0.5f, 0, 1, 1).toString().data(), "0.50,0.00,1.00,1.00");
    EXPECT_STREQ(SRotator(90, 0, -45.5f).toString().data(), "90.00,0.00,-45.50");
    EXPECT_STREQ(SVec2(1.5f, 2).toString().data(), "1.5,2");
    EXPECT_STREQ(SVec3(0.1f, 2500000, -0.0f).toString().data(), "0.1,2.5e+06,-0");
    EXPECT_STREQ(SVec4(1, 2, 3, 4).toString().data(), "1.00,2.00,3.00,4.00");
    // Corners are written clockwise from the top left: the order in which four values are read.
    EXPECT_STREQ(SRectCornerF(1, 2, 3, 4).toString().data(), "1.00,2.00,4.00,3.00");

    // Zero places does not mean zero decimals: the fixed-point types switch to the shortest form,
    // so 4.25 stays 4.25.
    SDynamicValueObject::FloatSerializeDecimals = 0;
    EXPECT_STREQ(SRectF(0.5f, 0, 1, 1).toString().data(), "0.5,0,1,1");
    EXPECT_STREQ(SVec4(1, 2, 3, 4.25f).toString().data(), "1,2,3,4.25");
}

TEST(ValueTextTest, ShortFormsFillTheFields) {
    // r starts with every field at 9. Each case below reassigns all four fields, so no 9 survives.
    SRect r(9);
    struct RectCase {
        const char* text;
        SRect expected;
    };
    // One value fills all four fields. Two fill left and top and repeat into right and bottom.
    // Three take bottom from top. Values past four are ignored. A group contributes its first
    // argument. Text after digits is ignored ("12abc" gives 12), and a non-numeric item reads as
    // 0.
    const RectCase rects[] = {
        {"5", SRect(5, 5, 5, 5)},
        {"1,2", SRect(1, 2, 1, 2)},
        {"1,2,3", SRect(1, 2, 3, 2)},
        {"1,2,3,4", SRect(1, 2, 3, 4)},
        {"1,2,3,4,5", SRect(1, 2, 3, 4)},
        {"f(7,8),2", SRect(7, 2, 7, 2)},
        {" 12abc , x", SRect(12, 0, 12, 0)},
    };
    for (const RectCase& c : rects) {
        EXPECT_TRUE(r.fromString(c.text)) << c.text;
        EXPECT_EQ(r, c.expected) << c.text;
    }
    SRectF rf;
    EXPECT_TRUE(rf.fromString("1.5,2"));
    EXPECT_EQ(rf, SRectF(1.5f, 2, 1.5f, 2));

    struct CornerCase {
        const char* text;
        SRectCornerF expected; // top_left, top_right, bottom_left, bottom_right
    };
    // Two values give top_left and bottom_right the first and the other corners the second. Three
    // give bottom_right the third. Four are read clockwise from the top left, so the fourth lands
    // in bottom_left: "1,2,3,4" gives (1,2,4,3).
    const CornerCase corners[] = {
        {"3", SRectCornerF(3, 3, 3, 3)},
        {"1,2", SRectCornerF(1, 2, 2, 1)},
        {"1,2,3", SRectCornerF(1, 2, 2, 3)},
        {"1,2,3,4", SRectCornerF(1, 2, 4, 3)},
    };
    for (const CornerCase& c : corners) {
        SRectCornerF corner;
        EXPECT_TRUE(corner.fromString(c.text)) << c.text;
        EXPECT_EQ(corner, c.expected) << c.text;
    }

    // SVec4 and SRotator repeat a single value into every field. With two or three values, the
    // fields left out become 0 rather than repeating.
    SVec4 v4;
    EXPECT_TRUE(v4.fromString("1,2"));
    EXPECT_EQ(v4, SVec4(1, 2, 0, 0));
    EXPECT_TRUE(v4.fromString("1,2,3"));
    EXPECT_EQ(v4, SVec4(1, 2, 3, 0));
    EXPECT_TRUE(v4.fromString("6"));
    EXPECT_EQ(v4, SVec4(6, 6, 6, 6));
    SRotator rot;
    EXPECT_TRUE(rot.fromString("7"));
    EXPECT_EQ(rot, SRotator(7, 7, 7));
    EXPECT_TRUE(rot.fromString("7,8"));
    EXPECT_EQ(rot, SRotator(7, 8, 0));
    SVec3 v3;
    EXPECT_TRUE(v3.fromString("1,2"));
    EXPECT_EQ(v3, SVec3(1, 2, 0));
    SPoint2 p;
    EXPECT_TRUE(p.fromString("f(3),4"));
    EXPECT_EQ(p, SPoint2(3, 4));
    SSizeF s;
    EXPECT_TRUE(s.fromString("2.5"));
    EXPECT_EQ(s, SSizeF(2.5f, 2.5f));
    SVec2 v2(1, 1);
    EXPECT_TRUE(v2.fromString("-2,1e3"));
    EXPECT_EQ(v2, SVec2(-2, 1000));
}

TEST(ValueTextTest, EmptyTextKeepsAndSyntaxErrorZeroes) {
    // Blank text succeeds and keeps the fields. A syntax error fails and zeroes them, and only
    // parenthesis errors print a message.
    SPoint2 p(5, 6);
    EXPECT_TRUE(p.fromString(""));
    EXPECT_TRUE(p.fromString("  "));
    EXPECT_EQ(p, SPoint2(5, 6));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(p.fromString("1,(2"));
    EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr(MsgNotClosed));
    EXPECT_EQ(p, SPoint2(0, 0));
    SRectCornerF c(1);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(c.fromString("a{"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), ""); // a brace fails silently
    EXPECT_EQ(c, SRectCornerF(0));
}

TEST(ValueTextTest, TextFormsRoundTrip) {
    DecimalsGuard guard;
    // Values exact in two decimals survive the fixed-point forms; the shortest form keeps six digits.
    SDynamicValueObject::FloatSerializeDecimals = 2;
    // Parses toString's output into a fresh default-constructed object of the same type and
    // requires it to equal the original.
    const auto check = [](const auto& value) {
        std::decay_t<decltype(value)> back;
        EXPECT_TRUE(back.fromString(value.toString())) << value.toString().data();
        EXPECT_EQ(back, value) << value.toString().data();
    };
    // The int extremes show that integer types print every digit, whatever the place setting.
    check(SPoint2(-2147483647 - 1, 2147483647));
    check(SSize(0, -5));
    check(SRect(-1, 2, -3, 4));
    check(SPoint2F(-0.25f, 1e6f));
    check(SSizeF(3.5f, 0));
    check(SRectF(1.25f, -2.5f, 3.75f, 4));
    check(SRectCornerF(1, 2, 3, 4));
    check(SRectCornerF(0.5f, 0, 0, 8));
    check(SRotator(0, 90.5f, -180));
    check(SVec2(0.1f, -123456));
    check(SVec3(1e-5f, 3.25f, -7));
    check(SVec4(1, 2.5f, -3.75f, 0));
    check(SColor(1, 2, 3, 4));
    check(SColor(178, 0, 0, 255));
    check(SColorF(0.25f, 0.5f, 0.75f, 1));
    check(SColorF(0.7f, 0.7f, 0, 1));
    check(SMatrix4x4({{1, 2, 3, 4}, {0.5f, -0.25f, 1e-3f, 2.5e6f}, {0, 0, 1, 0}, {-1, 0, 0, 1}}));

    // 0.123457 already has six significant digits, so it survives the shortest form unchanged, as
    // do 123.456 and 0.999.
    SDynamicValueObject::FloatSerializeDecimals = 0;
    check(SRectF(0.1f, 123.456f, -7.5f, 1e-3f));
    check(SColorF(0.123457f, 0.5f, 0, 0.999f));
}

TEST(ValueTextTest, NumbersIgnoreTheUserLocale) {
    // A locale whose decimal separator is a comma would break the list grammar if it reached the numbers.
    const char* const name = "de_DE.UTF-8";
    // If the locale is not installed, it is compiled with localedef into a temporary folder and
    // found through LOCPATH. When neither works, the test is skipped rather than failed.
    if (std::setlocale(LC_NUMERIC, name) == nullptr) {
        const std::filesystem::path dir = std::filesystem::temp_directory_path() / "orv_value_text_locale";
        std::filesystem::create_directories(dir);
        const std::string command = "localedef -i de_DE -f UTF-8 '" + (dir / name).string() + "' >/dev/null 2>&1";
        // Built once per machine into the temporary folder; later runs reuse it.
        if (std::filesystem::exists(dir / name) || std::system(command.c_str()) == 0) {
            setenv("LOCPATH", dir.c_str(), 1);
            std::setlocale(LC_NUMERIC, name);
        }
    }
    if (std::setlocale(LC_NUMERIC, nullptr) == std::string("C"))
        GTEST_SKIP() << "no locale with a decimal comma available";
    // Confirms the C library really formats with a decimal comma before checking that the value
    // classes still write and read points.
    ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");

    DecimalsGuard guard;
    SDynamicValueObject::FloatSerializeDecimals = 2;
    EXPECT_STREQ(SPoint2F(1.5f, 2).toString().data(), "1.50,2.00");
    EXPECT_STREQ(SVec2(1.5f, 2).toString().data(), "1.5,2");
    EXPECT_STREQ(SColorF(0.5f, 0.25f, 0, 1).toString().data(), "rgba32(0.50,0.25,0.00,1.00)");
    SVec3 v;
    EXPECT_TRUE(v.fromString("1.5,2.25,3"));
    EXPECT_EQ(v, SVec3(1.5f, 2.25f, 3));
    // Restores the C numeric locale so later tests format numbers as usual.
    std::setlocale(LC_NUMERIC, "C");
}

TEST(ValueTextTest, ColorText) {
    DecimalsGuard guard;
    SDynamicValueObject::FloatSerializeDecimals = 2;
    // Colors equal to a named constant are written by name. Others use rgba8 for byte colors, and
    // rgba32 with FloatSerializeDecimals places for float colors.
    EXPECT_STREQ(SColor(255, 0, 0, 255).toString().data(), "Red");
    EXPECT_STREQ(SColor::DarkGray.toString().data(), "DarkGray");
    EXPECT_STREQ(SColor(0, 0, 0, 0).toString().data(), "rgba8(0,0,0,0)");
    EXPECT_STREQ(SColor(1, 2, 3, 255).toString().data(), "rgba8(1,2,3,255)");
    EXPECT_STREQ(SColorF(0.5f, 0.25f, 0, 1).toString().data(), "rgba32(0.50,0.25,0.00,1.00)");
    EXPECT_STREQ(SColorF::Gold.toString().data(), "Gold");
    EXPECT_STREQ(SColorF(0.7000001f, 0, 0, 1).toString().data(), "rgba32(0.70,0.00,0.00,1.00)");
    SDynamicValueObject::FloatSerializeDecimals = 0;
    EXPECT_STREQ(SColorF(0.5f, 0.25f, 0, 1).toString().data(), "rgba32(0.5,0.25,0,1)");

    struct Case {
        const char* text;
        bool ok;
        SColor color;
        SColorF colorF;
    };
    const float half = 128 / 255.0f;
    // Names match in any case, including the function names, and only the item before the first
    // comma is read. "#RRGGBB" parses, while "#F80" returns true but gives the default value. The
    // rgb8 and rgb32 forms need three values and rgba8 and rgba32 need four, with extras ignored;
    // a bare "rgb" is refused. Byte conversion wraps, so 300 gives 44 (300 minus 256), while the
    // float form clamps it to 1. rgba32 into bytes truncates: 0.5 gives 127 and 0.25 gives 63.
    // Unlike the geometry types, empty text fails.
    const Case cases[] = {
        {"#FF8000", true, SColor(255, 128, 0, 255), SColorF(1, half, 0, 1)},
        {"#F80", true, SColor(), SColorF()},
        {"red", true, SColor::Red, SColorF::Red},
        {"RED", true, SColor::Red, SColorF::Red},
        {"darkgray", true, SColor::DarkGray, SColorF::DarkGray},
        {"Transparent", false, SColor(), SColorF()},
        {"", false, SColor(), SColorF()},
        {"rgba8(255, 0, 0, 128)", true, SColor(255, 0, 0, 128), SColorF(1, 0, 0, half)},
        {"rgb8(300,0,0)", true, SColor(44, 0, 0, 255), SColorF(1, 0, 0, 1)},
        {"rgb8(-1,0,0)", true, SColor(255, 0, 0, 255), SColorF(0, 0, 0, 1)},
        {"rgba32(0.5,0.25,1.5,1)", true, SColor(127, 63, 255, 255), SColorF(0.5f, 0.25f, 1.5f, 1)},
        {"RGB32(1,0,0,0,0)", true, SColor::Red, SColorF::Red},
        {"rgba8(1,2,3)", false, SColor(), SColorF()},
        {"rgb(1,2,3)", false, SColor(), SColorF()},
        {"rgba32(nan,0,0,1)", true, SColor(255, 0, 0, 255), SColorF(NAN, 0, 0, 1)},
        {"1,2,3", false, SColor(), SColorF()},
        {"rgb8(1,2,3), Red", true, SColor(1, 2, 3, 255), SColorF(1 / 255.0f, 2 / 255.0f, 3 / 255.0f, 1)},
    };
    for (const Case& c : cases) {
        // Both colors start at 9s, so the failing cases show that fromString resets to the default
        // value instead of keeping the old one.
        SColor color(9, 9, 9, 9);
        EXPECT_EQ(color.fromString(c.text), c.ok) << c.text;
        EXPECT_EQ(color, c.color) << c.text;
        SColorF colorF(9, 9, 9, 9);
        EXPECT_EQ(colorF.fromString(c.text), c.ok) << c.text;
        // NaN never compares equal, so the NaN case only checks that red stayed NaN.
        if (std::isnan(c.colorF.r))
            EXPECT_TRUE(std::isnan(colorF.r)) << c.text;
        else
            EXPECT_TRUE(colorF == c.colorF) << c.text << " -> " << colorF.toString().data();
    }
    SColor color(1, 1, 1, 1);
    testing::internal::CaptureStdout();
    // An unclosed group logs the flat parser's message and resets the color.
    EXPECT_FALSE(color.fromString("rgb8(1,2"));
    EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr(MsgNotClosed));
    EXPECT_EQ(color, SColor());
}

TEST(ValueTextTest, MatrixText) {
    EXPECT_STREQ(SMatrix4x4::Identity().toString().data(), "[1,0,0,0],[0,1,0,0],[0,0,1,0],[0,0,0,1]");
    // Entries use the shortest form, one bracketed row of four per matrix row, and rows not given
    // in the initializer print as zeros.
    EXPECT_STREQ(SMatrix4x4({{0.1f, 2500000, -0.0f, 1.5f}}).toString().data(),
                 "[0.1,2.5e+06,-0,1.5],[0,0,0,0],[0,0,0,0],[0,0,0,0]");

    SMatrix4x4 m;
    EXPECT_TRUE(m.fromString(SMatrix4x4::Identity().toString()));
    EXPECT_EQ(m, SMatrix4x4::Identity());

    const SMatrix4x4 before = SMatrix4x4::Scale3D(SVec3(2, 3, 4));
    m = before;
    // Fewer than four rows, or a syntax error, fail and leave the matrix as it was, whereas the
    // vector types zero on a syntax error.
    EXPECT_FALSE(m.fromString("[1,2,3,4],[1,2,3,4],[1,2,3,4]"));
    EXPECT_EQ(m, before);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(m.fromString("[1,2,3,4"));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(m, before);

    // A fifth row and fifth entries are ignored. A row with fewer than four entries is skipped,
    // keeping that row from before, so row 1 stays the scale's 0,3,0,0.
    EXPECT_TRUE(m.fromString("[1,2,3,4,99],[5,6,7],[9,10,11,12],[13,14,15,16],[0,0,0,0]"));
    EXPECT_EQ(m, SMatrix4x4({{1, 2, 3, 4}, {0, 3, 0, 0}, {9, 10, 11, 12}, {13, 14, 15, 16}}));
}

TEST(ValueTextTest, ReflectionRecords) {
    // Both reflection tests call Init, so it runs more than once in one process.
    SReflectSystem::Init(false);
    struct Case {
        const char* name;
        SClass* record;
        std::vector<std::string> fields;
        unsigned char typeId;
    };
    // SMatrix4x4 declares no fields, so its type id is never compared.
    const Case cases[] = {
        {"SPoint2", SPoint2::StaticClass(), {"x", "y"}, EFieldType::Int},
        {"SPoint2F", SPoint2F::StaticClass(), {"x", "y"}, EFieldType::Float},
        {"SSize", SSize::StaticClass(), {"width", "height"}, EFieldType::Int},
        {"SSizeF", SSizeF::StaticClass(), {"width", "height"}, EFieldType::Float},
        {"SRect", SRect::StaticClass(), {"left", "top", "right", "bottom"}, EFieldType::Int},
        {"SRectF", SRectF::StaticClass(), {"left", "top", "right", "bottom"}, EFieldType::Float},
        {"SRectCornerF",
         SRectCornerF::StaticClass(),
         {"top_left", "top_right", "bottom_left", "bottom_right"},
         EFieldType::Float},
        {"SRotator", SRotator::StaticClass(), {"roll", "pitch", "yaw"}, EFieldType::Float},
        {"SVec2", SVec2::StaticClass(), {"x", "y"}, EFieldType::Float},
        {"SVec3", SVec3::StaticClass(), {"x", "y", "z"}, EFieldType::Float},
        {"SVec4", SVec4::StaticClass(), {"x", "y", "z", "w"}, EFieldType::Float},
        {"SColor", SColor::StaticClass(), {"r", "g", "b", "a"}, EFieldType::UChar},
        {"SColorF", SColorF::StaticClass(), {"r", "g", "b", "a"}, EFieldType::Float},
        {"SMatrix4x4", SMatrix4x4::StaticClass(), {}, 0},
    };
    for (const Case& c : cases) {
        SClass* record = nullptr;
        ASSERT_TRUE(SClassFactory::IsClassExist(c.name, &record)) << c.name;
        EXPECT_EQ(record, c.record);
        EXPECT_STREQ(record->getName(), c.name);
        // Every value class must be recorded as an SValueClass whose parent is SDynamicObject
        // itself.
        EXPECT_NE(dynamic_cast<SValueClass*>(record), nullptr) << c.name;
        EXPECT_EQ(record->getParent(), SDynamicObject::StaticClass());
        const SArray<SField*>& fields = record->getDeclaredFields();
        ASSERT_EQ(fields.size(), static_cast<int>(c.fields.size())) << c.name;
        SDynamicObject* object = record->newInstance();
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->getClass(), record);
        auto* value = dynamic_cast<SDynamicValueObject*>(object);
        ASSERT_NE(value, nullptr);
        // A new instance's own text must parse back, so the default value always has a readable
        // form.
        EXPECT_TRUE(value->fromString(value->toString())) << c.name;
        for (unsigned i = 0; i < c.fields.size(); ++i) {
            SField* field = fields[i];
            EXPECT_STREQ(field->getName(), c.fields[i].c_str());
            EXPECT_EQ(field->getIndex(), i);
            EXPECT_EQ(field->getType().type_id(), c.typeId) << c.name << "." << c.fields[i];
            EXPECT_EQ(field->getFlags(), 0u);
            EXPECT_NE(field->getAddr(object), nullptr);
        }
        // Asking for the index one past the last field must return null, which bounds any lookup
        // by index.
        EXPECT_EQ(record->getFunctions().m_field_addr_function(object, static_cast<unsigned short>(c.fields.size())),
                  nullptr);
        EXPECT_TRUE(record->release(object));
    }
}

TEST(ValueTextTest, FieldAddressesReachTheMembers) {
    SReflectSystem::Init(false);
    SRectCornerF corner(1, 2, 3, 4);
    SField* field = SRectCornerF::StaticClass()->getField("bottom_left");
    ASSERT_NE(field, nullptr);
    // getAddr must point at the real member, so writing through it changes the object. The SColor
    // field is a UChar, hence the byte write below.
    EXPECT_EQ(field->getAddr(&corner), &corner.bottom_left);
    SColor color(1, 2, 3, 4);
    *static_cast<uint8_t*>(SColor::StaticClass()->getField("b")->getAddr(&color)) = 99;
    EXPECT_EQ(color.b, 99);
}
