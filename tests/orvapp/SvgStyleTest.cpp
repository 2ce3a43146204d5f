// SVG class rules from style elements, the class attribute and the defs pre-pass.
#include "tests/orvapp/SvgTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace SvgTest;

const uint32_t Red = Rgba(255, 0, 0);
const uint32_t Blue = Rgba(0, 0, 255);
const uint32_t White = Rgba(255, 255, 255);
const uint32_t NoFill = 0xFFFFFFFF; // RectFill's answer for a fill that is not a colour

std::string Style(const std::string& rules) {
    return "<defs><style>" + rules + "</style></defs>";
}

TEST(SvgStyle, ClassRulesApplyWhereTheClassAttributeStands) {
    struct Case {
        const char* rules;
        const char* attributes;
        uint32_t fill;
    };
    const Case cases[] = {
        {".a{fill:red}", "class=\"a\"", Red},
        {".a{fill:red} .a{fill:blue}", "class=\"a\"", Red},  // all apply, newest first: the oldest stands
        {".a{fill:red}", "fill=\"blue\" class=\"a\"", Red},  // rules override what comes before
        {".a{fill:red}", "class=\"a\" fill=\"blue\"", Blue}, // and are overridden by what comes after
        {".a{fill:red}", "class=\"a\" style=\"fill:blue\"", Blue},
        {".a,.b{fill:red}", "class=\"b\"", Red}, // a selector list shares its block
        {".a .b{fill:red}", "class=\"a\"", Red}, // a descendant selector styles its first class
        {".a .b{fill:red}", "class=\"b\"", White},
        {".a{fill:red}", "class=\"a b\"", White}, // two classes match no rule
        {".a{fill:red}", "class=\"A\"", White},   // case matters
        {".a.b{fill:red}", "class=\"a\"", White}, // a compound selector is a name of its own
        {".a:hover{fill:red}", "class=\"a\"", White},
        {"rect{fill:red} #x{fill:red} *{fill:red}", "class=\"a\" id=\"x\"", White}, // other selectors do nothing
        {"/* c */ .a{fill:red}", "class=\"a\"", White}, // the comment swallows up to the first {
        {".a{fill:red", "class=\"a\"", White},          // a block never closed gives nothing
        {"\n\t.a\n{\n fill : red ;\n}\n", "class=\"a\"", Red},
        {".cls-2,.cls-3{fill:none;}.cls-3{fill:red}", "class=\"cls-3\"", NoFill}, // the older rule stands
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RectFill(c.attributes, Style(c.rules)), c.fill) << c.rules << " / " << c.attributes;
    }
    // A rule list such as .cls-2,.cls-3{fill:none} then .cls-3{stroke:..} gives cls-3 both rules.
    const Document document = Parse("<svg viewBox=\"0 0 10 10\">" +
                                    Style(".cls-2,.cls-3{fill:none;}.cls-3{stroke:#f7f8f8;stroke-miterlimit:10;}") +
                                    "<rect class=\"cls-3\" width=\"1\" height=\"1\"/></svg>");
    ASSERT_NE(document, nullptr);
    const Orv::SSvgShape& shape = *document->m_shapes;
    EXPECT_EQ(shape.m_fill.m_type, Orv::ESvgPaintType::None);
    EXPECT_EQ(shape.m_stroke.m_color, Rgba(0xf7, 0xf8, 0xf8));
    EXPECT_FLOAT_EQ(shape.m_miter_limit, 10.0f);
}

TEST(SvgStyle, DefsAreReadFirstWhereverTheyStand) {
    const std::string rect = "<rect class=\"a\" width=\"1\" height=\"1\" fill=\"url(#g)\" stroke=\"x\"/>";
    const std::string defs = "<defs><style>.a{stroke:red}</style>"
                             "<linearGradient id=\"g\"><stop stop-color=\"blue\"/></linearGradient></defs>";
    for (const std::string& body : {defs + rect, rect + defs}) {
        const Document document = Parse("<svg viewBox=\"0 0 10 10\">" + body + "</svg>");
        ASSERT_NE(document, nullptr);
        ASSERT_EQ(Shapes(*document).size(), 1u);
        const Orv::SSvgShape& shape = *document->m_shapes;
        EXPECT_EQ(shape.m_fill.m_type, Orv::ESvgPaintType::LinearGradient) << body;
        EXPECT_EQ(shape.m_stroke.m_color, Rgba(128, 128, 128)) << body; // the class came before stroke="x"
    }
}

TEST(SvgStyle, AStyleElementOutsideDefsStylesOnlyWhatFollows) {
    const Document document = Parse("<svg viewBox=\"0 0 10 10\"><rect class=\"a\" width=\"1\" height=\"1\"/>"
                                    "<style>.a{fill:red}</style><rect class=\"a\" width=\"1\" height=\"1\"/></svg>");
    ASSERT_NE(document, nullptr);
    const auto shapes = Shapes(*document);
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0]->m_fill.m_color, White);
    EXPECT_EQ(shapes[1]->m_fill.m_color, Red);
}

TEST(SvgStyle, OnlyTheFirstDefsIsRead) {
    const Document document =
        Parse("<svg viewBox=\"0 0 10 10\"><defs><style>.a{fill:red}</style></defs>"
              "<defs><style>.b{fill:blue}</style><linearGradient id=\"g\"><stop/></linearGradient>"
              "<rect width=\"1\" height=\"1\"/></defs>"
              "<rect class=\"b\" width=\"1\" height=\"1\" stroke=\"url(#g)\"/><rect class=\"a\" width=\"1\" "
              "height=\"1\"/></svg>");
    ASSERT_NE(document, nullptr);
    const auto shapes = Shapes(*document);
    ASSERT_EQ(shapes.size(), 2u); // the rect inside defs is not drawn
    EXPECT_EQ(shapes[0]->m_fill.m_color, White);
    EXPECT_EQ(shapes[0]->m_stroke.m_type, Orv::ESvgPaintType::None);
    EXPECT_EQ(shapes[1]->m_fill.m_color, Red);
}

TEST(SvgStyle, CDataSectionsAreNotRead) {
    EXPECT_EQ(RectFill("class=\"a\"", Style("<![CDATA[ .a{fill:red} ]]>")), White);
}

TEST(SvgStyle, RulesStyleStopsGroupsAndTheirOwnProperties) {
    const Document document =
        Parse("<svg viewBox=\"0 0 10 10\">" +
              Style(".s1{stop-color:red;offset:0.25} .g{fill:blue;transform:translate(5 0)} .hidden{display:none}") +
              "<linearGradient id=\"g\"><stop class=\"s1\"/></linearGradient>"
              "<g class=\"g\"><rect width=\"1\" height=\"1\" stroke=\"url(#g)\"/></g>"
              "<rect class=\"hidden\" id=\"h\" width=\"1\" height=\"1\"/></svg>");
    ASSERT_NE(document, nullptr);
    const auto shapes = Shapes(*document);
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0]->m_fill.m_color, Blue);
    EXPECT_FLOAT_EQ(shapes[0]->m_bounds[2] - shapes[0]->m_bounds[0], 1.0f);
    ASSERT_NE(shapes[0]->m_stroke.m_gradient, nullptr);
    EXPECT_EQ(shapes[0]->m_stroke.m_gradient->m_stops[0].m_color, Red);
    EXPECT_FLOAT_EQ(shapes[0]->m_stroke.m_gradient->m_stops[0].m_offset, 0.25f);
    EXPECT_EQ(shapes[1]->m_flags & Orv::SSvgShape::VisibleFlag, 0);
}

// A rule that names its own class, directly or through other rules, used to apply itself for ever. Now
// every rule applies at most once per class attribute.
TEST(SvgStyle, RulesThatApplyThemselvesStop) {
    struct Case {
        const char* rules;
        uint32_t fill;
    };
    const Case cases[] = {
        {".a{class:a;fill:red}", Red},
        {".a{fill:red;class:b} .b{class:a;fill:blue}", Blue},
        {".a{class:a} .a{fill:red;class:a}", Red},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RectFill("class=\"a\"", Style(c.rules)), c.fill) << c.rules;
    }
    // Rules naming the same classes more than once, or many rules of one name naming it again, apply each
    // rule once per class attribute instead of doubling the work at every level.
    std::string doubling;
    for (int i = 0; i < 30; ++i) {
        const std::string next = "d" + std::to_string(i + 1);
        doubling += ".d" + std::to_string(i) + "{class:" + next + ";class:" + next + ";class:" + next + "}";
    }
    EXPECT_EQ(RectFill("class=\"d0\"", Style(doubling + ".d30{fill:red}")), Red);
    std::string sameName;
    for (int i = 0; i < 200; ++i) {
        sameName += ".a{class:a;class:a}";
    }
    EXPECT_EQ(RectFill("class=\"a\"", Style(sameName + ".a{fill:blue}")), Blue);
    // A long chain of distinct rules ends at the nesting limit instead of exhausting the stack.
    std::string chain;
    for (int i = 0; i < 5000; ++i) {
        chain += ".c" + std::to_string(i) + "{class:c" + std::to_string(i + 1) + "}";
    }
    chain += ".c5000{fill:red}";
    EXPECT_EQ(RectFill("class=\"c0\"", Style(chain)), White);
    EXPECT_EQ(RectFill("class=\"c4990\"", Style(chain)), Red);
}

TEST(SvgStyle, AnUnclosedDefsLeavesItsStateToTheMainPass) {
    // The pre-pass reads to the end; the main pass then starts inside defs with the rules already read.
    const Document document = Parse(
        "<svg viewBox=\"0 0 10 10\"><rect class=\"a\" width=\"1\" height=\"1\"/><defs><style>.a{fill:red}</style>");
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->m_shapes, nullptr); // everything is inside the unclosed defs from the start
}

} // namespace
