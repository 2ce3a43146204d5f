// The SVG document parser: markup, presentation properties, numbers and units, colours, transforms and the
// fit to the view box.
#include "tests/orvapp/SvgTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

namespace {

using namespace SvgTest;
using Orv::SSvgParser;

// Takes a number the way the parser does: scanNumber cuts the numeric prefix into a view, and
// readReal converts only that view.
float Real(const char* text) {
    std::string_view number;
    SSvgParser::scanNumber(text, number);
    return SSvgParser::readReal(number);
}

// scanNumber stops at the first character that cannot continue the number. For example, "2em"
// keeps only 2, because the e is not followed by a digit, while "7E-1x" takes the signed exponent.
TEST(SvgParser, ScansNumbersAndLeavesUnitsAfterThem) {
    struct Case {
        const char* text;
        const char* number; // the text scanNumber takes
    };
    const Case cases[] = {{"12.5px", "12.5"}, {"-3e2,", "-3e2"}, {"2em", "2"},      {"3ex", "3"},
                          {"1.5.5", "1.5"},   {"+.5 1", "+.5"},  {"7E-1x", "7E-1"}, {"abc", ""}};
    for (const Case& c : cases) {
        std::string_view number;
        const char* end = SSvgParser::scanNumber(c.text, number);
        EXPECT_EQ(number, c.number) << c.text;
        // The end pointer always equals the start plus the number's length, so no leading
        // characters are skipped in these cases. For "abc", the end stays at the start.
        EXPECT_EQ(end, c.text + number.size()) << c.text;
    }
}

TEST(SvgParser, ReadsRealsAndSaturatesInsteadOfOverflowing) {
    EXPECT_FLOAT_EQ(Real("2e3"), 2000.0f);
    EXPECT_FLOAT_EQ(Real("-0.25"), -0.25f);
    EXPECT_FLOAT_EQ(Real("+.5"), 0.5f);
    EXPECT_FLOAT_EQ(Real("1.5e-1"), 0.15f);
    // Text with a sign, an exponent or a dot but no digits reads as 0.
    EXPECT_EQ(Real("-"), 0.0f);
    EXPECT_EQ(Real("e5"), 0.0f);
    EXPECT_EQ(Real("."), 0.0f);
    // Past the 64-bit range the integer part stays at its maximum instead of wrapping to a negative value.
    const float huge = Real("99999999999999999999999999999999");
    EXPECT_GT(huge, 9.0e18f);
    EXPECT_TRUE(std::isfinite(huge));
    // A number longer than any buffer is read whole: its integer part saturates, its fraction digits past
    // the 18th are dropped.
    const std::string longNumber = "1" + std::string(300, '0') + "." + std::string(300, '7');
    // The integer part saturates to the same maximum as huge. At that size, the .777… fraction
    // cannot change the float, so the two values compare equal.
    EXPECT_FLOAT_EQ(Real(longNumber.c_str()), huge);
    const std::string longFraction = "0." + std::string(300, '5');
    // Only 18 fives of the fraction are kept, which rounds in float to 0.5555556.
    EXPECT_FLOAT_EQ(Real(longFraction.c_str()), 0.5555556f);
    // An overflowing exponent clamps to plus or minus FLT_MAX instead of giving infinity.
    EXPECT_EQ(Real("1e99999999"), FLT_MAX);
    EXPECT_EQ(Real("-1e99999999"), -FLT_MAX);
    EXPECT_EQ(Real("1e-99999999"), 0.0f);
    // A zero mantissa stays 0 however large the exponent is.
    EXPECT_EQ(Real("0e99999"), 0.0f);
    // 25 fraction digits read no differently from their first 18 once rounded to float.
    EXPECT_FLOAT_EQ(Real("0.1234567890123456789012345"), 0.12345679f);
}

TEST(SvgParser, ConvertsUnitsToPixelsAt96Dpi) {
    struct Case {
        const char* width;
        float pixels;
    };
    // At 96 pixels per inch, a point is 1/72 in, a pica 1/6 in, a millimetre 1/25.4 in and a
    // centimetre 1/2.54 in, so each of these cases comes to 96.
    const Case cases[] = {{"10", 10.0f},
                          {"10px", 10.0f},
                          {"1in", 96.0f},
                          {"72pt", 96.0f},
                          {"6pc", 96.0f},
                          {"25.4mm", 96.0f},
                          {"2.54cm", 96.0f},
                          // No font size, and a percentage of the root's zero reference: 0, which the
                          // fit then replaces with the view box's width.
                          {"2em", 1.0f},
                          {"50%", 1.0f}};
    for (const Case& c : cases) {
        // The view box of 0 0 1 1 gives the width of 1 used when the unit resolves to 0.
        const Document document =
            Parse(std::string("<svg width=\"") + c.width + "\" height=\"5\" viewBox=\"0 0 1 1\"/>");
        ASSERT_NE(document, nullptr);
        EXPECT_NEAR(document->m_width, c.pixels, 1e-3f) << c.width;
    }
    // em and ex follow the font size; a percentage follows the view box.
    const Document document = Parse("<svg viewBox=\"0 0 100 50\"><g font-size=\"4\">"
                                    "<rect x=\"10%\" y=\"10%\" width=\"2em\" height=\"1ex\"/></g></svg>");
    ASSERT_NE(document, nullptr);
    const Orv::SSvgShape& shape = *document->m_shapes;
    EXPECT_FLOAT_EQ(shape.m_bounds[0], 10.0f);
    EXPECT_FLOAT_EQ(shape.m_bounds[1], 5.0f);
    // 18 is x at 10 plus a width of 8.
    EXPECT_FLOAT_EQ(shape.m_bounds[2], 18.0f);
    EXPECT_NEAR(shape.m_bounds[3], 5.0f + 4.0f * 0.52f, 1e-5f);
}

TEST(SvgParser, ReadsColours) {
    struct Case {
        const char* text;
        uint32_t rgb;
    };
    // readColor returns red, green and blue with the alpha byte left at 0, which is why each
    // expected value passes 0. A malformed hex string such as five digits or a bare # gives 0.
    const Case cases[] = {
        {"#0f0", Rgba(0, 255, 0, 0)},
        {"#00ff00", Rgba(0, 255, 0, 0)},
        {"#f80", Rgba(255, 136, 0, 0)},
        {"#123456", Rgba(0x12, 0x34, 0x56, 0)},
        {"#abcde", 0},
        {"#", 0},
        {"  #fff", Rgba(255, 255, 255, 0)},
        {"red", Rgba(255, 0, 0, 0)},
        {"Red", Rgba(128, 128, 128, 0)},
        {"transparent", Rgba(128, 128, 128, 0)},
        {"green", Rgba(0, 128, 0, 0)},
        {"gray", Rgba(128, 128, 128, 0)},
        {"rgb(100%,0%,0%)", Rgba(255, 0, 0, 0)},
        {"rgb(1, 2, 3)", Rgba(1, 2, 3, 0)},
        {"rgb(18.039216%,20.392157%,21.176471%)", Rgba(0x2e, 0x34, 0x36, 0)}, // as drawing programs write them
        {"rgb(10.9, 0.5, 255.9)", Rgba(10, 0, 255, 0)},
        {"rgb(10)", Rgba(10, 0, 0, 0)},
        // Components are clamped: they never spill into the neighbouring byte.
        {"rgb(300,-5,20)", Rgba(255, 0, 20, 0)},
        {"rgb(0,256,0)", Rgba(0, 255, 0, 0)},
        {"rgb(200%,50%,-10%)", Rgba(255, 127, 0, 0)},
        {"rgb(99999999999999999999,0,0)", Rgba(255, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SSvgParser::readColor(c.text), c.rgb) << c.text;
    }
}

TEST(SvgParser, ReadsTransformLists) {
    struct Case {
        const char* text;
        Point in;
        Point out;
    };
    // The list composes so that its rightmost entry acts on the point first. For example, (1, 1)
    // is scaled to (2, 2) and then translated to (12, 2), and a single translate number leaves y
    // unchanged.
    const Case cases[] = {
        {"translate(10) scale(2)", {1, 1}, {12, 2}},
        {"rotate(90 5 5)", {5, 0}, {10, 5}},
        {"matrix(1 2 3)", {1, 1}, {1, 1}}, // a matrix needs six numbers
        {"matrix(1,0,0,1,3,4)", {1, 1}, {4, 5}},
        {"scale(2,3)", {1, 1}, {2, 3}},
        {"skewX(45)", {0, 1}, {1, 1}},
        {"skewY(45)", {1, 0}, {1, 1}},
        {"translate", {1, 1}, {1, 1}}, // no argument list
        {"scale()", {1, 1}, {1, 1}},   // no numbers
        {"bogus(3) translate(1 2)", {0, 0}, {1, 2}},
        {"translate(1 2 3 4 5 6 7 8)", {0, 0}, {1, 2}}, // surplus numbers are dropped
    };
    for (const Case& c : cases) {
        // m is not initialised here. The identity results for invalid lists show that
        // readTransformList writes all six entries even when it reads nothing.
        float m[6];
        SSvgParser::readTransformList(c.text, m);
        const Point p = Apply(m, c.in.x, c.in.y);
        EXPECT_NEAR(p.x, c.out.x, 1e-4f) << c.text;
        EXPECT_NEAR(p.y, c.out.y, 1e-4f) << c.text;
    }
}

// The width and view box are both 100, so no fit scaling applies. (1, 1) scaled by 2 becomes (2,
// 2), then the group adds 10 to give (12, 2), and (2, 1) ends at (14, 2).
TEST(SvgParser, ElementTransformAppliesBeforeTheGroupTransform) {
    const Document document = Parse("<svg width=\"100\" height=\"100\" viewBox=\"0 0 100 100\">"
                                    "<g transform=\"translate(10 0)\"><line x1=\"1\" y1=\"1\" x2=\"2\" y2=\"1\" "
                                    "transform=\"scale(2)\"/></g></svg>");
    ASSERT_NE(document, nullptr);
    const Orv::SSvgPath& path = *document->m_shapes->m_paths;
    EXPECT_FLOAT_EQ(PointAt(path, 0).x, 12.0f);
    EXPECT_FLOAT_EQ(PointAt(path, 0).y, 2.0f);
    EXPECT_FLOAT_EQ(LastPoint(path).x, 14.0f);
}

// Without a width, height or view box, the document takes its 10 × 10 size from the shape's
// bounds.
TEST(SvgParser, ARectWithOnlyASizeIsOneWhiteUnstrokedShape) {
    const Document document = Parse("<svg><rect width=\"10\" height=\"10\"/></svg>");
    ASSERT_NE(document, nullptr);
    const auto shapes = Shapes(*document);
    ASSERT_EQ(shapes.size(), 1u);
    const Orv::SSvgShape& shape = *shapes[0];
    EXPECT_EQ(shape.m_fill.m_type, Orv::ESvgPaintType::Color);
    EXPECT_EQ(shape.m_fill.m_color, Rgba(255, 255, 255));
    EXPECT_EQ(shape.m_stroke.m_type, Orv::ESvgPaintType::None);
    EXPECT_EQ(shape.m_flags & Orv::SSvgShape::VisibleFlag, 1);
    EXPECT_FLOAT_EQ(shape.m_stroke_width, 1.0f);
    EXPECT_FLOAT_EQ(shape.m_miter_limit, 4.0f);
    EXPECT_FLOAT_EQ(shape.m_opacity, 1.0f);
    EXPECT_EQ(shape.m_line_join, Orv::ESvgLineJoin::Miter);
    EXPECT_EQ(shape.m_line_cap, Orv::ESvgLineCap::Butt);
    EXPECT_EQ(shape.m_fill_rule, Orv::ESvgFillRule::NonZero);
    EXPECT_FLOAT_EQ(document->m_width, 10.0f);
    EXPECT_FLOAT_EQ(document->m_height, 10.0f);
}

TEST(SvgParser, ReadsPresentationPropertiesFromAttributesAndStyle) {
    // The style attribute tolerates spaces around names and values as well as empty declarations
    // such as ";;".
    const Document document = Parse(
        "<svg viewBox=\"0 0 10 10\"><rect id=\"box\" width=\"10\" height=\"10\" fill=\"#102030\" "
        "style=\" stroke : blue ; stroke-width:2;;stroke-linecap:round;stroke-linejoin:bevel;\" "
        "opacity=\"50%\" fill-opacity=\"0.5\" stroke-opacity=\"-1\" stroke-miterlimit=\"-3\" fill-rule=\"evenodd\"/>"
        "</svg>");
    ASSERT_NE(document, nullptr);
    const Orv::SSvgShape& shape = *document->m_shapes;
    EXPECT_STREQ(shape.m_id, "box");
    // A fill-opacity of 0.5 is folded into the fill colour's alpha byte as 127.
    EXPECT_EQ(shape.m_fill.m_color, Rgba(0x10, 0x20, 0x30, 127));
    EXPECT_EQ(shape.m_stroke.m_type, Orv::ESvgPaintType::Color);
    // A stroke-opacity of -1 clamps to an alpha of 0.
    EXPECT_EQ(shape.m_stroke.m_color, Rgba(0, 0, 255, 0));
    EXPECT_FLOAT_EQ(shape.m_stroke_width, 2.0f);
    EXPECT_EQ(shape.m_line_cap, Orv::ESvgLineCap::Round);
    EXPECT_EQ(shape.m_line_join, Orv::ESvgLineJoin::Bevel);
    EXPECT_FLOAT_EQ(shape.m_opacity, 1.0f); // "50%" reads as 50, clamped
    // A negative miter limit clamps to 0.
    EXPECT_FLOAT_EQ(shape.m_miter_limit, 0.0f);
    EXPECT_EQ(shape.m_fill_rule, Orv::ESvgFillRule::EvenOdd);
}

TEST(SvgParser, ReadsIdsOfAtMost63Characters) {
    const std::string id(100, 'x');
    const Document document = Parse("<svg><rect id=\"" + id + "\" width=\"1\" height=\"1\"/></svg>");
    ASSERT_NE(document, nullptr);
    // The 100-character id is cut to its first 63 characters.
    EXPECT_EQ(std::string(document->m_shapes->m_id), std::string(63, 'x'));

    // A shape without an id of its own has none, whatever its group is called.
    const Document grouped = Parse("<svg><g id=\"layer\"><rect width=\"1\" height=\"1\"/></g></svg>");
    ASSERT_NE(grouped, nullptr);
    // A shape with no id gets an empty string, not a null pointer, and does not take its group's
    // id.
    EXPECT_STREQ(grouped->m_shapes->m_id, "");
}

TEST(SvgParser, SkipsDeclarationsCommentsAndReadsBothQuotes) {
    const Document document = Parse("<?xml version=\"1.0\"?>\n<!DOCTYPE svg>\n<!-- a comment -->\n"
                                    "<svg viewBox='0 0 10 10'><rect width='4' height=\"5\" fill='red'/></svg>");
    ASSERT_NE(document, nullptr);
    ASSERT_NE(document->m_shapes, nullptr);
    EXPECT_EQ(document->m_shapes->m_fill.m_color, Rgba(255, 0, 0));
    // The maximum y of 5 confirms that the double-quoted height was read alongside the
    // single-quoted values.
    EXPECT_FLOAT_EQ(document->m_shapes->m_bounds[3], 5.0f);
}

TEST(SvgParser, ReadsOnlyThe127FirstAttributes) {
    std::string attributes;
    for (int i = 0; i < 125; ++i) {
        attributes += " data-" + std::to_string(i) + "=\"x\"";
    }
    // width, 125 others and height make 127 attributes; the 128th, fill, is not read.
    const Document document = Parse("<svg><rect width=\"3\"" + attributes + " height=\"4\" fill=\"red\"/></svg>");
    ASSERT_NE(document, nullptr);
    ASSERT_NE(document->m_shapes, nullptr);
    // The height is the 127th attribute and is still read, as the maximum y of 4 shows.
    EXPECT_FLOAT_EQ(document->m_shapes->m_bounds[3], 0.0f + 4.0f);
    // The dropped fill leaves the default white.
    EXPECT_EQ(document->m_shapes->m_fill.m_color, Rgba(255, 255, 255));
}

TEST(SvgParser, DisplayNoneHidesAGroupForGood) {
    // A child's display="inline" cannot undo its group's display="none".
    const Document document = Parse("<svg viewBox=\"0 0 10 10\"><g display=\"none\">"
                                    "<rect width=\"1\" height=\"1\" display=\"inline\"/></g>"
                                    "<rect width=\"2\" height=\"2\"/></svg>");
    ASSERT_NE(document, nullptr);
    const auto shapes = Shapes(*document);
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0]->m_flags & Orv::SSvgShape::VisibleFlag, 0); // stays in the list, hidden
    EXPECT_EQ(shapes[1]->m_flags & Orv::SSvgShape::VisibleFlag, 1);
}

TEST(SvgParser, GroupsPassTheirStateToTheirChildrenOnly) {
    // Each <g> pushes the current state and each </g> pops it. So the inner fill="none" reaches
    // only its own rect, the third rect is red again, and the last rect outside every group gets
    // the defaults.
    const Document document =
        Parse("<svg viewBox=\"0 0 10 10\"><g fill=\"red\" stroke=\"blue\">"
              "<rect width=\"1\" height=\"1\"/><g fill=\"none\"><rect width=\"1\" height=\"1\"/></g>"
              "<rect width=\"1\" height=\"1\"/></g><rect width=\"1\" height=\"1\"/></svg>");
    ASSERT_NE(document, nullptr);
    const auto shapes = Shapes(*document);
    ASSERT_EQ(shapes.size(), 4u);
    EXPECT_EQ(shapes[0]->m_fill.m_color, Rgba(255, 0, 0));
    // The group's blue stroke reaches its first child along with the fill.
    EXPECT_EQ(shapes[0]->m_stroke.m_type, Orv::ESvgPaintType::Color);
    EXPECT_EQ(shapes[1]->m_fill.m_type, Orv::ESvgPaintType::None);
    EXPECT_EQ(shapes[2]->m_fill.m_color, Rgba(255, 0, 0));
    EXPECT_EQ(shapes[3]->m_fill.m_color, Rgba(255, 255, 255));
    EXPECT_EQ(shapes[3]->m_stroke.m_type, Orv::ESvgPaintType::None);
}

// At the stack's depth a shape used to push nothing but still pop, taking its group's entry with it and
// shifting every group after it. Now a pop follows only a push.
TEST(SvgParser, ShapesPastTheStackDepthLeaveTheirGroupsIntact) {
    const int depth = SSvgParser::MaxDepth - 1; // groups that fill the stack
    std::string text = "<svg viewBox=\"0 0 10 10\"><g fill=\"red\">";
    for (int i = 1; i < depth; ++i) {
        text += "<g>";
    }
    // Two groups past the depth get no entry; their closings must not pop either.
    text += "<g fill=\"green\"><g><rect width=\"1\" height=\"1\" fill=\"blue\"/></g></g>";
    text += "<rect width=\"2\" height=\"2\"/>";
    for (int i = 1; i < depth; ++i) {
        text += "</g>";
    }
    // After depth - 1 closings the outermost red group is current again. Its last closing returns
    // to the defaults for the final rect.
    text += "<rect width=\"3\" height=\"3\"/></g><rect width=\"4\" height=\"4\"/></svg>";
    const Document document = Parse(text);
    ASSERT_NE(document, nullptr);
    const auto shapes = Shapes(*document);
    ASSERT_EQ(shapes.size(), 4u);
    EXPECT_EQ(shapes[0]->m_fill.m_color, Rgba(0, 0, 255));     // the deep shape keeps its own fill
    EXPECT_EQ(shapes[1]->m_fill.m_color, Rgba(255, 0, 0));     // the deepest group is still red
    EXPECT_EQ(shapes[2]->m_fill.m_color, Rgba(255, 0, 0));     // so is the outermost
    EXPECT_EQ(shapes[3]->m_fill.m_color, Rgba(255, 255, 255)); // and outside it the defaults
}

// Groups inside defs push no state, so their three closings must pop nothing. The red group is
// still current for the rect after defs.
TEST(SvgParser, GroupsInsideDefsPopNothingWhenTheyClose) {
    const Document document = Parse("<svg viewBox=\"0 0 10 10\"><g fill=\"red\"><defs><g><g></g></g></defs>"
                                    "<rect width=\"1\" height=\"1\"/></g></svg>");
    ASSERT_NE(document, nullptr);
    ASSERT_NE(document->m_shapes, nullptr);
    EXPECT_EQ(document->m_shapes->m_fill.m_color, Rgba(255, 0, 0));
}

TEST(SvgParser, FitsTheViewBoxToTheDocumentSize) {
    // Without preserveAspectRatio the axes stretch independently.
    Document document = Parse("<svg width=\"20\" height=\"10\" viewBox=\"0 0 10 10\">"
                              "<rect width=\"10\" height=\"10\" stroke=\"red\" stroke-width=\"2\"/></svg>");
    ASSERT_NE(document, nullptr);
    const Orv::SSvgShape* shape = document->m_shapes;
    EXPECT_FLOAT_EQ(shape->m_bounds[2], 20.0f);
    EXPECT_FLOAT_EQ(shape->m_bounds[3], 10.0f);
    // A stroke width of 2 times the mean scale of (2 + 1) / 2 gives 3.
    EXPECT_FLOAT_EQ(shape->m_stroke_width, 3.0f); // mean scale 1.5

    // meet: uniform scale, centred with xMid.
    document = Parse("<svg width=\"20\" height=\"10\" viewBox=\"0 0 10 10\" preserveAspectRatio=\"xMidYMid meet\">"
                     "<rect width=\"10\" height=\"10\"/></svg>");
    ASSERT_NE(document, nullptr);
    shape = document->m_shapes;
    // The uniform scale is min(2, 1) = 1, so the 10-wide drawing is centred in the 20-wide width
    // at (20 − 10) / 2 = 5.
    EXPECT_FLOAT_EQ(shape->m_bounds[0], 5.0f);
    EXPECT_FLOAT_EQ(shape->m_bounds[2], 15.0f);
    EXPECT_FLOAT_EQ(shape->m_bounds[3], 10.0f);

    // slice: the larger scale, aligned to the end with yMax.
    document = Parse("<svg width=\"20\" height=\"10\" viewBox=\"0 0 10 10\" preserveAspectRatio=\"xMinYMax slice\">"
                     "<rect width=\"10\" height=\"10\"/></svg>");
    ASSERT_NE(document, nullptr);
    shape = document->m_shapes;
    // The scale is max(2, 1) = 2, so the drawing is 20 × 20. xMin puts it at x 0, and yMax aligns
    // its bottom with 10, which puts its top at 10 − 20 = −10.
    EXPECT_FLOAT_EQ(shape->m_bounds[0], 0.0f);
    EXPECT_FLOAT_EQ(shape->m_bounds[1], -10.0f);
    EXPECT_FLOAT_EQ(shape->m_bounds[3], 10.0f);

    // A view box alone gives the size; its origin moves the drawing.
    document = Parse("<svg viewBox=\"5 5 10 20\"><rect x=\"5\" y=\"5\" width=\"10\" height=\"20\"/></svg>");
    ASSERT_NE(document, nullptr);
    EXPECT_FLOAT_EQ(document->m_width, 10.0f);
    EXPECT_FLOAT_EQ(document->m_height, 20.0f);
    // The view origin of (5, 5) is subtracted, so the rect at x 5 lands at 0.
    EXPECT_FLOAT_EQ(document->m_shapes->m_bounds[0], 0.0f);

    // Neither: the shapes' bounds, with the view origin at their minimum.
    document = Parse("<svg><rect x=\"3\" y=\"4\" width=\"5\" height=\"6\"/></svg>");
    ASSERT_NE(document, nullptr);
    // The rect spans x 3 to 8 and y 4 to 10, giving a 5 × 6 size. Its minimum is then moved to the
    // origin.
    EXPECT_FLOAT_EQ(document->m_width, 5.0f);
    EXPECT_FLOAT_EQ(document->m_height, 6.0f);
    EXPECT_FLOAT_EQ(document->m_shapes->m_bounds[0], 0.0f);
    EXPECT_FLOAT_EQ(document->m_shapes->m_bounds[1], 0.0f);

    // No shapes and no size: an empty 0 × 0 document.
    document = Parse("<svg></svg>");
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->m_shapes, nullptr);
    EXPECT_EQ(document->m_width, 0.0f);
}

// A view box needs four numbers. After one with only three, the parser stops reading the root
// element's remaining attributes.
TEST(SvgParser, AShortViewBoxStopsTheRootAttributes) {
    const Document document = Parse("<svg viewBox=\"0 0 10\" width=\"50\" height=\"40\">"
                                    "<rect width=\"10\" height=\"10\"/></svg>");
    ASSERT_NE(document, nullptr);
    // width and height after the short view box were not read: the view box's width and the bounds stand.
    EXPECT_FLOAT_EQ(document->m_width, 10.0f);
    EXPECT_FLOAT_EQ(document->m_height, 10.0f);
}

// Every text, however broken, must still give a document. Each kept path has at least 4 points and
// only finite coordinates, even when sizes of 1e40 overflow float.
TEST(SvgParser, ReadsAnyTextWithoutFailing) {
    const char* texts[] = {
        "",
        "plain text",
        "<",
        ">",
        "<svg",
        "<svg><rect width=\"1",
        "<svg><rect width=1 height=1/>",
        "</g></g></defs></style>",
        "<svg><path d=\"M\"/></svg>",
        "<!-- <rect width='1' height='1'/>",
        "<svg width=\"1e40\" height=\"-1e40\"><rect width=\"1e38\" height=\"1e38\" x=\"-1e38\"/></svg>"};
    for (const char* text : texts) {
        const Document document = Parse(text);
        ASSERT_NE(document, nullptr) << text;
        for (const Orv::SSvgShape* shape : Shapes(*document)) {
            for (const Orv::SSvgPath* path : Paths(*shape)) {
                EXPECT_GE(path->m_point_count, 4) << text;
                for (int i = 0; i < path->m_point_count * 2; ++i) {
                    EXPECT_TRUE(std::isfinite(path->m_points[i])) << text;
                }
            }
        }
        // The document width stays finite even when the root declares 1e40.
        EXPECT_TRUE(std::isfinite(document->m_width)) << text;
    }
}

} // namespace
