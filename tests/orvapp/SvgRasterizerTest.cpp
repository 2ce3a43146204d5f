// The SVG rasteriser: coverage, strokes, dashes, gradients and straight alpha on hand-made documents, the
// guards against hostile documents and targets, and a comparison of every fixture in tests/data/svg/raster
// with the reference renderer (rsvg-convert) at the same size.
#include "orvapp/svg/SSvgRasterizer.h"

#include "orvapp/svg/SSvgDocument.h"
#include "orvapp/svg/SSvgImage.h"
#include "orvcore/image/SBitmap.h"
#include "orvcore/string/U8String.h"
#include "tests/orvapp/SvgTestSupport.h"
#include "tests/support/TestData.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPng.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using SvgTest::Document;
using SvgTest::Parse;

const std::string RasterDir = std::string(QVK_TEST_DATA_DIR) + "/svg/raster/";

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    const uint8_t* at(int x, int y) const { return rgba.data() + (size_t(y) * size_t(width) + size_t(x)) * 4; }
    int alpha(int x, int y) const { return at(x, y)[3]; }
};

Picture Render(const Orv::SSvgDocument& document, int width, int height, float sx, float sy, float tx = 0.0f,
               float ty = 0.0f) {
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.rgba.assign(size_t(width) * size_t(height) * 4, 0xAB); // render must clear it
    Orv::SSvgRasterizer rasterizer;
    EXPECT_TRUE(rasterizer.render(document, tx, ty, sx, sy, picture.rgba.data(), width, height, width * 4));
    return picture;
}

// A document of one SVG text, drawn at its own size.
Picture RenderText(const std::string& svg, int width, int height, float scale = 1.0f) {
    const Document document = Parse(svg);
    EXPECT_NE(document, nullptr);
    return document != nullptr ? Render(*document, width, height, scale, scale) : Picture{};
}

std::string Svg(int width, int height, const std::string& body) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\"" +
           std::to_string(height) + "\">" + body + "</svg>";
}

// Which columns of row y a horizontal stroke covers (alpha above half), as a string of '#' and '.'.
std::string Row(const Picture& picture, int y) {
    std::string row;
    for (int x = 0; x < picture.width; ++x) {
        row += picture.alpha(x, y) > 127 ? '#' : '.';
    }
    return row;
}

bool AllZero(const Picture& picture) {
    return std::all_of(picture.rgba.begin(), picture.rgba.end(), [](uint8_t v) { return v == 0; });
}

void Save(const std::string& name, const Picture& picture) {
    EXPECT_FALSE(
        TestSupport::WritePng(name, unsigned(picture.width), unsigned(picture.height), picture.rgba.data()).empty())
        << name;
}

TEST(SvgRasterizerTest, NothingVisibleLeavesEveryPixelZero) {
    const Picture empty = RenderText(Svg(8, 8, ""), 8, 8);
    EXPECT_TRUE(AllZero(empty));
    const Picture hidden =
        RenderText(Svg(8, 8,
                       "<rect width=\"8\" height=\"8\" fill=\"red\" display=\"none\"/><g display=\"none\">"
                       "<rect width=\"8\" height=\"8\" fill=\"red\"/></g>"),
                   8, 8);
    EXPECT_TRUE(AllZero(hidden));
}

TEST(SvgRasterizerTest, FullAndPartialCoverageGiveStraightWhite) {
    const Picture full = RenderText(Svg(10, 10, "<rect width=\"10\" height=\"10\" fill=\"#ffffff\"/>"), 10, 10);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            ASSERT_EQ(full.alpha(x, y), 255) << x << "," << y;
            ASSERT_EQ(full.at(x, y)[0] + full.at(x, y)[1] + full.at(x, y)[2], 3 * 255) << x << "," << y;
        }
    }
    // Half a column and a quarter of a row covered: alpha below 255, colour still white once straight.
    const Picture partial =
        RenderText(Svg(10, 10, "<rect x=\"2.5\" y=\"2.75\" width=\"5\" height=\"5\" fill=\"#ffffff\"/>"), 10, 10);
    for (const auto& [x, y] : {std::pair{2, 5}, std::pair{5, 2}, std::pair{7, 7}}) {
        EXPECT_GT(partial.alpha(x, y), 0) << x << "," << y;
        EXPECT_LT(partial.alpha(x, y), 255) << x << "," << y;
        EXPECT_EQ(partial.at(x, y)[0], 255);
        EXPECT_EQ(partial.at(x, y)[1], 255);
        EXPECT_EQ(partial.at(x, y)[2], 255);
    }
    EXPECT_EQ(partial.alpha(5, 5), 255);
    EXPECT_NEAR(partial.alpha(2, 5), 128, 8);
    EXPECT_NEAR(partial.alpha(5, 2), 64, 14); // rows are sampled 5 times, so a quarter reads as 1/5 or 2/5
}

// Transparent pixels take the mean colour of their painted neighbours (left, right, up, down); alpha stays 0.
TEST(SvgRasterizerTest, TransparentPixelsTakeTheirNeighboursColour) {
    const Picture picture = RenderText(Svg(6, 6,
                                           "<rect x=\"0\" y=\"0\" width=\"1\" height=\"6\" fill=\"#ff0000\"/>"
                                           "<rect x=\"2\" y=\"0\" width=\"1\" height=\"6\" fill=\"#0000ff\"/>"),
                                       6, 6);
    // Column 1 lies between red (column 0) and blue (column 2): the mean of both, with alpha 0.
    EXPECT_EQ(picture.alpha(1, 3), 0);
    EXPECT_EQ(picture.at(1, 3)[0], 127);
    EXPECT_EQ(picture.at(1, 3)[2], 127);
    // Column 3 sees only blue; column 4 has no painted neighbour and stays 0.
    EXPECT_EQ(picture.at(3, 3)[2], 255);
    EXPECT_EQ(picture.at(3, 3)[3], 0);
    EXPECT_EQ(picture.at(4, 3)[0] + picture.at(4, 3)[1] + picture.at(4, 3)[2], 0);
}

TEST(SvgRasterizerTest, EvenOddLeavesTheInnerSquareEmptyNonZeroFillsIt) {
    for (const auto& [rule, inner] : {std::pair{"evenodd", 0}, std::pair{"nonzero", 255}}) {
        const Picture picture = RenderText(
            Svg(20, 20,
                std::string("<path d=\"M0 0H20V20H0Z M5 5H15V15H5Z\" fill=\"#000000\" fill-rule=\"") + rule + "\"/>"),
            20, 20);
        EXPECT_EQ(picture.alpha(10, 10), inner) << rule;
        EXPECT_EQ(picture.alpha(2, 2), 255) << rule;
    }
}

TEST(SvgRasterizerTest, HairlineStrokeIsSkippedButTheFillDrawn) {
    // 0.004 × the mean scale 2 = 0.008 pixels: not stroked. The stroke would be red and 5 wide otherwise.
    const std::string svg = Svg(10, 10,
                                "<rect x=\"2\" y=\"2\" width=\"6\" height=\"6\" fill=\"#0000ff\" stroke=\"#ff0000\" "
                                "stroke-width=\"0.004\"/>");
    const Picture picture = RenderText(svg, 20, 20, 2.0f);
    EXPECT_EQ(picture.alpha(10, 10), 255);
    EXPECT_EQ(picture.at(10, 10)[2], 255);
    EXPECT_EQ(picture.at(4, 10)[0], 0); // the left edge: blue, no red
    EXPECT_EQ(picture.alpha(2, 10), 0);
}

// Dash patterns along a 20-pixel line (butt caps, so the dashes show their exact extent).
TEST(SvgRasterizerTest, DashPatterns) {
    const struct {
        const char* attributes;
        const char* row;
    } cases[] = {
        {"stroke-dasharray=\"4 2\"", "####..####..####..##"},
        {"stroke-dasharray=\"3\"", "###...###...###...##"},
        // An offset of 5 skips the first dash and starts 1 pixel into the gap.
        {"stroke-dasharray=\"4 2\" stroke-dashoffset=\"5\"", ".####..####..####..#"},
        {"stroke-dasharray=\"4 2\" stroke-dashoffset=\"-1\"", ".####..####..####..#"},
        {"stroke-dasharray=\"2 1 1\"", "##.#..#.##.#..#.##.#"},
    };
    for (const auto& c : cases) {
        const Picture picture = RenderText(
            Svg(20, 6,
                std::string("<line x1=\"0\" y1=\"3\" x2=\"20\" y2=\"3\" stroke=\"#000\" stroke-width=\"2\" ") +
                    c.attributes + "/>"),
            20, 6);
        EXPECT_EQ(Row(picture, 3), c.row) << c.attributes;
        EXPECT_EQ(Row(picture, 0), std::string(20, '.')) << c.attributes;
    }
    // The last, partial dash has the same caps as the others: square caps stretch every dash by 1 at
    // either end, the final one included.
    const Picture square = RenderText(Svg(24, 6,
                                          "<line x1=\"2\" y1=\"3\" x2=\"20\" y2=\"3\" stroke=\"#000\" "
                                          "stroke-width=\"2\" stroke-linecap=\"square\" stroke-dasharray=\"4 4\"/>"),
                                      24, 6);
    EXPECT_EQ(Row(square, 3), ".######..######..####...");
}

// A dash pattern far finer than the float spacing of the coordinates it walks: the split point rounds back
// onto the point before it. The walk must still move on and end; what follows is drawn.
TEST(SvgRasterizerTest, DashWalkEndsWhenSplitsRoundBackOntoTheCurrentPoint) {
    const Orv::SSvgImage image(Orv::U8String((RasterDir + "dash_stall.svg").c_str()));
    const auto* stalled = static_cast<const Orv::SSvgDocument*>(image.getData());
    ASSERT_NE(stalled, nullptr);
    const Picture picture = Render(*stalled, 64, 16, 1.0f, 1.0f, -1000.0f, 0.0f);
    // The dashed line (rows 3..4) cannot show; the plain line below it (rows 11..12) is drawn in full.
    EXPECT_EQ(Row(picture, 11), std::string(64, '#'));
    EXPECT_EQ(Row(picture, 7), std::string(64, '.'));
    Save("SvgRasterizer_DashStall", picture);
}

// A gradient's colour table: one stop paints everywhere; stops at 0.25 and 0.75 give the first colour
// below entry 63 and the last from entry 191 on. The hand-made paint maps pixel column x to entry x.
TEST(SvgRasterizerTest, GradientTable) {
    Orv::SSvgGradientStop stops[2] = {{0xFF0000FFu, 0.25f}, {0xFFFF0000u, 0.75f}};
    Orv::SSvgGradient gradient;
    gradient.m_transform[0] = 0.0f;
    gradient.m_transform[1] = 1.0f / 255.0f; // linear: the second coordinate runs along x
    gradient.m_transform[3] = 0.0f;
    gradient.m_transform[5] = 0.5f / 255.0f;
    gradient.m_stops = stops;
    gradient.m_stop_count = 2;
    float points[] = {0, 0, 0, 0, 256, 0, 256, 0, 256, 0, 256, 2, 256, 2, 256, 2, 0, 2, 0, 2, 0, 2, 0, 0, 0, 0};
    Orv::SSvgPath path;
    path.m_points = points;
    path.m_point_count = 13;
    path.m_closed = 1;
    Orv::SSvgShape shape;
    shape.m_flags = Orv::SSvgShape::VisibleFlag;
    shape.m_fill.m_type = Orv::ESvgPaintType::LinearGradient;
    shape.m_fill.m_gradient = &gradient;
    shape.m_paths = &path;
    Orv::SSvgDocument document;
    document.m_shapes = &shape;

    const Picture two = Render(document, 256, 2, 1.0f, 1.0f);
    for (int x = 0; x < 63; ++x) {
        ASSERT_EQ(two.at(x, 0)[0], 255) << x;
        ASSERT_EQ(two.at(x, 0)[2], 0) << x;
    }
    for (int x = 191; x < 256; ++x) {
        ASSERT_EQ(two.at(x, 0)[0], 0) << x;
        ASSERT_EQ(two.at(x, 0)[2], 255) << x;
    }
    EXPECT_NEAR(two.at(127, 0)[0], 128, 3);
    EXPECT_NEAR(two.at(127, 0)[2], 128, 3);

    gradient.m_stop_count = 1;
    const Picture one = Render(document, 256, 2, 1.0f, 1.0f);
    for (int x = 0; x < 256; ++x) {
        ASSERT_EQ(one.at(x, 1)[0], 255) << x;
        ASSERT_EQ(one.at(x, 1)[3], 255) << x;
    }
    // No stops: nothing visible. A gradient paint without its gradient: likewise, and no crash.
    gradient.m_stop_count = 0;
    EXPECT_TRUE(AllZero(Render(document, 256, 2, 1.0f, 1.0f)));
    shape.m_fill.m_gradient = nullptr;
    EXPECT_TRUE(AllZero(Render(document, 256, 2, 1.0f, 1.0f)));
}

// sx 2, sy 1 stretches horizontally; strokes are widened by the mean scale 1.5.
TEST(SvgRasterizerTest, NonUniformScale) {
    const Document document =
        Parse(Svg(20, 20,
                  "<rect x=\"2\" y=\"2\" width=\"4\" height=\"4\" fill=\"#000\"/>"
                  "<line x1=\"0\" y1=\"12\" x2=\"20\" y2=\"12\" stroke=\"#000\" stroke-width=\"2\"/>"
                  "<line x1=\"0\" y1=\"17\" x2=\"20\" y2=\"17\" stroke=\"#000\" stroke-dasharray=\"4 2\"/>"));
    ASSERT_NE(document, nullptr);
    const Picture picture = Render(*document, 40, 20, 2.0f, 1.0f);
    // Dashes 4 × 1.5 = 6 long with gaps of 3, along a line stretched to 40 pixels.
    EXPECT_EQ(Row(picture, 17), "######...######...######...######...####");
    EXPECT_EQ(Row(picture, 4).substr(0, 14), "....########..");
    // The stroke spans y 10.5 .. 13.5: rows 11 and 12 full, 10 and 13 half.
    EXPECT_EQ(picture.alpha(20, 11), 255);
    EXPECT_EQ(picture.alpha(20, 12), 255);
    EXPECT_NEAR(picture.alpha(20, 10), 128, 30);
    EXPECT_NEAR(picture.alpha(20, 13), 128, 30);
    EXPECT_EQ(picture.alpha(20, 9), 0);
    EXPECT_EQ(picture.alpha(20, 14), 0);
}

// Targets render refuses without touching a byte, and the one it accepts but draws nothing into.
TEST(SvgRasterizerTest, UnusableTargetsAreRefused) {
    const Document document = Parse(Svg(8, 8, "<rect width=\"8\" height=\"8\" fill=\"#fff\"/>"));
    ASSERT_NE(document, nullptr);
    std::vector<uint8_t> buffer(64 * 4, 0xAB);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* what;
        uint8_t* pixels;
        int width, height, stride;
        float tx, sx, sy;
    } cases[] = {
        {"null pixels", nullptr, 8, 8, 32, 0, 1, 1},
        {"zero width", buffer.data(), 0, 8, 32, 0, 1, 1},
        {"negative height", buffer.data(), 8, -1, 32, 0, 1, 1},
        {"short stride", buffer.data(), 8, 8, 31, 0, 1, 1},
        {"negative stride", buffer.data(), 8, 8, -32, 0, 1, 1},
        {"huge width", buffer.data(), Orv::SSvgRasterizer::MaxSize + 1, 1, 1 << 30, 0, 1, 1},
        {"NaN scale", buffer.data(), 8, 8, 32, 0, nan, 1},
        {"infinite scale", buffer.data(), 8, 8, 32, 0, 1, inf},
        {"NaN offset", buffer.data(), 8, 8, 32, nan, 1, 1},
    };
    Orv::SSvgRasterizer rasterizer;
    for (const auto& c : cases) {
        EXPECT_FALSE(rasterizer.render(*document, c.tx, 0.0f, c.sx, c.sy, c.pixels, c.width, c.height, c.stride))
            << c.what;
        EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint8_t v) { return v == 0xAB; })) << c.what;
    }
    // A zero scale collapses everything: the target is cleared and nothing drawn.
    EXPECT_TRUE(rasterizer.render(*document, 0.0f, 0.0f, 0.0f, 1.0f, buffer.data(), 8, 8, 32));
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint8_t v) { return v == 0; }));
}

// Edges far outside the target: parts above, below and right of it change nothing, parts left of it only
// set the winding every sample line starts with. A fill reaching from far left, one covering everything
// from outside, and even-odd rings around the target draw as their visible parts say.
TEST(SvgRasterizerTest, EdgesOutsideTheTargetCountOnlyByTheirWinding) {
    struct Case {
        const char* name;
        const char* body;
        int coveredLeft; // alpha 255 from x 0 to this column (exclusive)
        int clearFrom;   // alpha 0 from this column to the right edge
    };
    const Case cases[] = {
        {"from far left to the middle", "<path d=\"M-1e8-1e8H10V1e8H-1e8Z\"/>", 10, 10},
        {"around the whole target", "<rect x=\"-1e8\" y=\"-1e8\" width=\"2e8\" height=\"2e8\"/>", 20, 20},
        {"even-odd ring around it",
         "<path fill-rule=\"evenodd\" d=\"M-1e8-1e8H1e8V1e8H-1e8Z M-1e7-1e7H1e7V1e7H-1e7Z\"/>", 0, 0},
        {"even-odd ring reaching in", "<path fill-rule=\"evenodd\" d=\"M-1e8-1e8H1e8V1e8H-1e8Z M5-1e7H1e7V1e7H5Z\"/>",
         5, 5},
        {"nothing visible", "<path d=\"M-1e8-1e8H-1e7V1e8H-1e8Z\"/>", 0, 0},
    };
    for (const Case& c : cases) {
        const Picture picture = RenderText(std::string("<svg width=\"20\" height=\"10\">") + c.body + "</svg>", 20, 10);
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 20; ++x) {
                if (x < c.coveredLeft) {
                    ASSERT_EQ(picture.alpha(x, y), 255) << c.name << " at " << x << ", " << y;
                } else if (x >= c.clearFrom) {
                    ASSERT_EQ(picture.alpha(x, y), 0) << c.name << " at " << x << ", " << y;
                }
            }
        }
    }
}

// Strokes wide beyond any target, from the fuzz corpus: a polyline 1e30 wide with a miter limit of 1e30
// (its miter spikes once put sample rows far outside the int range), eight dashed polylines 3e38 wide with
// round caps (their edges once all crossed every sample line), and the same with dashes of a thousandth of
// a unit. Each renders (under the sanitizers, without undefined behaviour) and covers the target as its
// geometry says, as it did before the sweep clipped and folded edges.
TEST(SvgRasterizerTest, StrokesWiderThanAnyTargetRender) {
    const std::string corpus = std::string(QVK_TEST_DATA_DIR) + "/../../fuzz/corpus/SvgRaster/";
    const Orv::SSvgImage miterImage(Orv::U8String((corpus + "wide_miter_polyline.svg").c_str()));
    ASSERT_NE(miterImage.getData(), nullptr);
    const Picture miter = Render(*static_cast<const Orv::SSvgDocument*>(miterImage.getData()), 24, 20, 1.0f, 1.0f);
    Save("SvgRasterizer_WideMiter", miter);
    // Its outline folds over itself along the left edge, where the windings cancel; the rest is covered.
    for (const auto& [x, y] : {std::pair{2, 0}, std::pair{12, 10}, std::pair{23, 19}}) {
        EXPECT_EQ(miter.alpha(x, y), 255) << x << ", " << y;
    }
    EXPECT_EQ(miter.at(12, 10)[0], 0x20);
    EXPECT_EQ(miter.at(12, 10)[2], 0x80);

    for (const char* name : {"wide_dashes.svg", "wide_fine_dashes.svg"}) {
        const Orv::SSvgImage image(Orv::U8String((corpus + name).c_str()));
        ASSERT_NE(image.getData(), nullptr) << name;
        for (const int size : {24, 96}) {
            const float scale = float(size) / 24.0f;
            const Picture dashes =
                Render(*static_cast<const Orv::SSvgDocument*>(image.getData()), size, size * 20 / 24, scale, scale);
            Save("SvgRasterizer_" + std::string(name).substr(0, std::string(name).size() - 4) + "_" +
                     std::to_string(size),
                 dashes);
            int painted = 0;
            for (int y = 0; y < dashes.height; ++y) {
                for (int x = 0; x < dashes.width; ++x) {
                    painted += dashes.alpha(x, y) != 0 ? 1 : 0;
                }
            }
            // The fine dashes' outlines cancel out wherever they cross the target: nothing shows.
            if (std::string(name) == "wide_dashes.svg") {
                EXPECT_EQ(painted, dashes.width * dashes.height) << name << " at " << size;
            } else {
                EXPECT_EQ(painted, 0) << name << " at " << size;
            }
        }
    }
}

// A document with values no parser should produce: coordinates at the float limit, a huge stroke, dash
// lists with tiny, huge and too many entries, paths with no or too few points, gradients without stops.
// Rendering must end and write only inside the rows' width × 4 bytes.
TEST(SvgRasterizerTest, HostileDocumentsStayInsideTheTarget) {
    const float big = 3.0e38f;
    std::vector<float> wild = {-big, -big, big, -big, big, big, -big, big, 1e-30f, 5, 5, 5, 9, 9, 5e3f, -7e3f, 4, 4};
    float line[] = {1, 1, 1, 1, 30, 30, 30, 30};
    Orv::SSvgPath paths[4];
    paths[0].m_points = wild.data();
    paths[0].m_point_count = 6; // one stray point beyond the last whole segment is ignored
    paths[1].m_points = line;
    paths[1].m_point_count = 4;
    paths[2].m_points = nullptr;
    paths[2].m_point_count = 4;
    paths[3].m_points = line;
    paths[3].m_point_count = -5;
    for (int i = 0; i < 3; ++i) {
        paths[i].m_next = &paths[i + 1];
    }
    Orv::SSvgGradient empty;
    empty.m_stop_count = 1000; // with no stops array
    Orv::SSvgGradientStop stop{0xFF00FF00u, 0.5f};
    Orv::SSvgGradient wildGradient;
    wildGradient.m_transform[0] = big;
    wildGradient.m_transform[3] = -big;
    wildGradient.m_stops = &stop;
    wildGradient.m_stop_count = 1;

    std::vector<Orv::SSvgShape> shapes(6);
    for (Orv::SSvgShape& shape : shapes) {
        shape.m_flags = Orv::SSvgShape::VisibleFlag;
        shape.m_paths = &paths[0];
        shape.m_fill.m_type = Orv::ESvgPaintType::Color;
        shape.m_fill.m_color = 0xFF808080u;
        shape.m_stroke.m_type = Orv::ESvgPaintType::Color;
        shape.m_stroke.m_color = 0xFF0000FFu;
        shape.m_stroke_width = 2.0f;
    }
    shapes[0].m_stroke_width = big;
    shapes[0].m_line_join = Orv::ESvgLineJoin::Round;
    shapes[0].m_line_cap = Orv::ESvgLineCap::Round;
    shapes[1].m_dash_count = 2;
    shapes[1].m_dash_array[0] = 1e-30f;
    shapes[1].m_dash_array[1] = 1e-30f;
    shapes[2].m_dash_count = 200;
    std::fill(std::begin(shapes[2].m_dash_array), std::end(shapes[2].m_dash_array), 0.5f);
    shapes[2].m_dash_offset = -big;
    shapes[3].m_dash_count = 3;
    shapes[3].m_dash_array[0] = big;
    shapes[3].m_dash_array[1] = -1.0f;
    shapes[3].m_opacity = std::numeric_limits<float>::quiet_NaN();
    shapes[3].m_miter_limit = std::numeric_limits<float>::quiet_NaN();
    shapes[4].m_fill.m_type = Orv::ESvgPaintType::RadialGradient;
    shapes[4].m_fill.m_gradient = &wildGradient;
    shapes[4].m_stroke.m_type = Orv::ESvgPaintType::LinearGradient;
    shapes[4].m_stroke.m_gradient = &empty;
    shapes[5].m_line_join = static_cast<Orv::ESvgLineJoin>(77);
    shapes[5].m_line_cap = static_cast<Orv::ESvgLineCap>(99);
    shapes[5].m_fill_rule = static_cast<Orv::ESvgFillRule>(5);
    for (size_t i = 0; i + 1 < shapes.size(); ++i) {
        shapes[i].m_next = &shapes[i + 1];
    }
    Orv::SSvgDocument document;
    document.m_shapes = shapes.data();

    // Rows of 16 pixels, 80 bytes apart, with 16 guard bytes after each row and 64 after the last.
    constexpr int Width = 16, Height = 12, Stride = Width * 4 + 16;
    const std::tuple<float, float, float, float> placements[] = {
        {0.0f, 0.0f, 1.0f, 1.0f},     {-5.0f, 0.0f, 1e30f, 1e-30f}, {1e30f, 0.0f, -3.0f, 0.5f},
        {0.0f, 0.0f, 1e-38f, 1e-38f}, {0.0f, big, 1.0f, 1.0f},      {-big, -big, 1e20f, 1e20f},
    };
    for (const auto& [tx, ty, sx, sy] : placements) {
        std::vector<uint8_t> buffer(size_t(Stride) * Height + 64, 0xCD);
        Orv::SSvgRasterizer rasterizer;
        EXPECT_TRUE(rasterizer.render(document, tx, ty, sx, sy, buffer.data(), Width, Height, Stride));
        for (int y = 0; y < Height; ++y) {
            for (int i = Width * 4; i < Stride; ++i) {
                ASSERT_EQ(buffer[size_t(y) * Stride + size_t(i)], 0xCD) << "row " << y << " sx " << sx;
            }
        }
        for (size_t i = size_t(Stride) * Height; i < buffer.size(); ++i) {
            ASSERT_EQ(buffer[i], 0xCD) << "after the target, sx " << sx;
        }
    }
}

// The same rasteriser renders several documents and sizes in turn with the same results as fresh ones.
TEST(SvgRasterizerTest, ReusedRasterizerMatchesFreshOnes) {
    const Document a = Parse(Svg(16, 16, "<circle cx=\"8\" cy=\"8\" r=\"6\" fill=\"#c04020\" stroke=\"#000\"/>"));
    const Document b = Parse(Svg(16, 16,
                                 "<path d=\"M2 2L14 8L2 14\" fill=\"none\" stroke=\"#2040c0\" "
                                 "stroke-width=\"3\" stroke-dasharray=\"3 1\"/>"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    Orv::SSvgRasterizer shared;
    for (const auto& [document, size] :
         {std::pair{a.get(), 40}, std::pair{b.get(), 16}, std::pair{a.get(), 16}, std::pair{b.get(), 64}}) {
        std::vector<uint8_t> reused(size_t(size) * size * 4);
        const float scale = float(size) / 16.0f;
        ASSERT_TRUE(shared.render(*document, 0, 0, scale, scale, reused.data(), size, size, size * 4));
        EXPECT_EQ(reused, Render(*document, size, size, scale, scale).rgba) << size;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Against the reference renderer

struct Comparison {
    double badShare = 1.0; // share of pixels that differ by more than a quarter of the range
    double meanDifference = 255.0;
};

// Compares premultiplied values, so that the colour the edge bleed gives transparent pixels does not count
// (the reference leaves them black).
Comparison Compare(const Picture& ours, const Orv::SBitmap& reference) {
    Comparison result;
    if (reference.getWidth() != unsigned(ours.width) || reference.getHeight() != unsigned(ours.height)) {
        return result;
    }
    size_t bad = 0;
    double sum = 0.0;
    for (size_t i = 0; i < ours.rgba.size(); i += 4) {
        int worst = 0;
        const int a0 = ours.rgba[i + 3];
        const int a1 = reference.data()[i + 3];
        for (size_t c = 0; c < 4; ++c) {
            const int v0 = c == 3 ? a0 : ours.rgba[i + c] * a0 / 255;
            const int v1 = c == 3 ? a1 : reference.data()[i + c] * a1 / 255;
            worst = std::max(worst, std::abs(v0 - v1));
            sum += std::abs(v0 - v1);
        }
        bad += worst > 64 ? 1 : 0;
    }
    result.badShare = double(bad) / double(ours.rgba.size() / 4);
    result.meanDifference = sum / double(ours.rgba.size());
    return result;
}

// Ours and the reference side by side over a grey checkerboard, magnified 4 times, for looking at.
void SaveSideBySide(const std::string& name, const Picture& ours, const Orv::SBitmap& reference) {
    constexpr int Zoom = 4;
    const int w = ours.width * Zoom;
    const int h = ours.height * Zoom;
    Picture sheet;
    sheet.width = w * 2 + 8;
    sheet.height = h;
    sheet.rgba.assign(size_t(sheet.width) * size_t(h) * 4, 255);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int grey = ((x / 8 + y / 8) % 2) != 0 ? 200 : 150;
            for (int side = 0; side < 2; ++side) {
                const uint8_t* p =
                    side == 0 ? ours.at(x / Zoom, y / Zoom)
                              : reference.data() + (size_t(y / Zoom) * size_t(ours.width) + size_t(x / Zoom)) * 4;
                uint8_t* q = sheet.rgba.data() + (size_t(y) * size_t(sheet.width) + size_t(x + side * (w + 8))) * 4;
                for (int c = 0; c < 3; ++c) {
                    q[c] = uint8_t((p[c] * p[3] + grey * (255 - p[3])) / 255);
                }
                q[3] = 255;
            }
        }
    }
    Save(name, sheet);
}

class SvgRasterizerReference : public ::testing::Test {
protected:
    void SetUp() override {
        m_rsvg = TestSupport::FindTool("rsvg-convert");
        if (m_rsvg.empty()) {
            QVK_SKIP_OR_FAIL("rsvg-convert is missing (scripts/install-deps installs librsvg2-bin): no reference "
                             "renderer to compare with");
        }
    }

    // rsvg-convert's picture of `svg` stretched to width × height.
    Orv::SBitmap reference(const std::string& svg, int width, int height) {
        const std::string png = m_dir.file("reference.png");
        std::filesystem::remove(png);
        const int status =
            TestSupport::RunTool({m_rsvg, "-w", std::to_string(width), "-h", std::to_string(height), "-o", png, svg});
        EXPECT_EQ(status, 0) << "rsvg-convert failed on " << svg;
        return Orv::SBitmap(Orv::U8String(png.c_str()));
    }

    static Picture ours(const std::string& svg, int width, int height) {
        const Orv::SSvgImage image(Orv::U8String(svg.c_str()));
        const auto* document = static_cast<const Orv::SSvgDocument*>(image.getData());
        if (document == nullptr || image.getWidth() <= 0.0f || image.getHeight() <= 0.0f) {
            ADD_FAILURE() << "cannot read " << svg;
            return {};
        }
        return Render(*document, width, height, float(width) / image.getWidth(), float(height) / image.getHeight());
    }

    std::string m_rsvg;
    TestSupport::TempDir m_dir;
};

TEST_F(SvgRasterizerReference, FixturesMatchTheReferenceRenderer) {
    // Tolerances per fixture: the share of pixels that may differ by more than 64 in some premultiplied
    // channel, and the mean difference per channel. The two renderers anti-alias differently (5 rows of
    // samples and 1/1024 columns here, exact area coverage there), flatten curves differently and sample
    // gradients at pixel corners here and centres there, so edges and gradients differ a little everywhere.
    const struct {
        const char* file;
        int width, height;
        double badShare;
        double meanDifference;
    } fixtures[] = {
        {"fills.svg", 64, 64, 0.005, 1.0},     {"fill_rules.svg", 64, 64, 0.005, 1.0},
        {"joins.svg", 64, 64, 0.005, 1.5},     {"caps.svg", 64, 64, 0.01, 1.0},
        {"dashes.svg", 64, 64, 0.005, 1.5},    {"curves.svg", 64, 64, 0.005, 1.0},
        {"gradients.svg", 64, 64, 0.005, 4.0}, {"alpha_edges.svg", 64, 64, 0.005, 1.5},
        {"fills.svg", 32, 32, 0.005, 2.0},     {"dashes.svg", 96, 96, 0.015, 1.5},
    };
    for (const auto& f : fixtures) {
        const std::string svg = RasterDir + f.file;
        const Picture picture = ours(svg, f.width, f.height);
        const Orv::SBitmap expected = reference(svg, f.width, f.height);
        const std::string name = std::string("SvgRasterizer_") + std::filesystem::path(f.file).stem().string() + "_" +
                                 std::to_string(f.width);
        SaveSideBySide(name, picture, expected);
        const Comparison c = Compare(picture, expected);
        EXPECT_LE(c.badShare, f.badShare) << f.file << " at " << f.width;
        EXPECT_LE(c.meanDifference, f.meanDifference) << f.file << " at " << f.width;
    }
}

// Spread modes are not applied: past its ends a gradient keeps its end colours. The picture matches the
// reference's picture of the same document with "pad" spreads, and differs clearly from the original.
TEST_F(SvgRasterizerReference, GradientsPadWhateverTheirSpread) {
    const std::string svg = RasterDir + "spread.svg";
    std::ifstream in(svg);
    std::stringstream text;
    text << in.rdbuf();
    const std::string padded = m_dir.file("spread_pad.svg");
    std::ofstream(padded) << std::regex_replace(text.str(), std::regex("spreadMethod=\"[a-z]+\""),
                                                "spreadMethod=\"pad\"");
    const Picture picture = ours(svg, 64, 64);
    const Orv::SBitmap pad = reference(padded, 64, 64);
    const Orv::SBitmap spread = reference(svg, 64, 64);
    SaveSideBySide("SvgRasterizer_spread_pad", picture, pad);
    SaveSideBySide("SvgRasterizer_spread_reflect_repeat", picture, spread);
    const Comparison withPad = Compare(picture, pad);
    EXPECT_LE(withPad.badShare, 0.01);
    EXPECT_LE(withPad.meanDifference, 3.0);
    EXPECT_GT(Compare(picture, spread).badShare, 0.2);
}

// Stretched to a different aspect: fills follow x and y independently as the reference's do; a stroke is
// widened by the mean of the two scales (the reference draws it with an elliptic pen), so the stroked
// fixture gets a wider tolerance.
TEST_F(SvgRasterizerReference, IndependentStretchInXAndY) {
    const struct {
        const char* file;
        int width, height;
        double badShare;
        double meanDifference;
    } fixtures[] = {
        {"stretch.svg", 96, 32, 0.005, 1.0},
        {"stretch.svg", 24, 72, 0.005, 2.0},
        {"joins.svg", 96, 48, 0.1, 8.0},
    };
    for (const auto& f : fixtures) {
        const std::string svg = RasterDir + f.file;
        const Picture picture = ours(svg, f.width, f.height);
        const Orv::SBitmap expected = reference(svg, f.width, f.height);
        SaveSideBySide(std::string("SvgRasterizer_stretch_") + std::filesystem::path(f.file).stem().string() + "_" +
                           std::to_string(f.width) + "x" + std::to_string(f.height),
                       picture, expected);
        const Comparison c = Compare(picture, expected);
        EXPECT_LE(c.badShare, f.badShare) << f.file << " at " << f.width << "x" << f.height;
        EXPECT_LE(c.meanDifference, f.meanDifference) << f.file << " at " << f.width << "x" << f.height;
    }
}

// Straight alpha: where both pictures are clearly painted their straight colours agree; a transparent pixel
// beside a painted one takes that neighbour's colour here, where the reference leaves it black.
TEST_F(SvgRasterizerReference, StraightAlphaWithEdgeBleed) {
    const std::string svg = RasterDir + "alpha_edges.svg";
    const Picture picture = ours(svg, 64, 64);
    const Orv::SBitmap expected = reference(svg, 64, 64);
    ASSERT_EQ(expected.getWidth(), 64u);
    int painted = 0;
    int bled = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const uint8_t* p = picture.at(x, y);
            const uint8_t* q = expected.data() + (size_t(y) * 64 + size_t(x)) * 4;
            if (p[3] >= 96 && q[3] >= 96) {
                ++painted;
                for (int c = 0; c < 3; ++c) {
                    ASSERT_NEAR(p[c], q[c], 12) << x << "," << y;
                }
            }
            const bool besideOrange = x + 1 < 64 && picture.at(x + 1, y)[3] != 0 && y < 20 && x < 10;
            if (p[3] == 0 && q[3] == 0 && besideOrange) {
                ++bled;
                EXPECT_EQ(q[0] + q[1] + q[2], 0) << x << "," << y;
                // Orange (#ff8000) as far as the faint edge pixels' straight colours go.
                EXPECT_GT(p[0], 200) << x << "," << y;
                EXPECT_LT(p[2], 40) << x << "," << y;
            }
        }
    }
    EXPECT_GT(painted, 1500);
    EXPECT_GT(bled, 5);
}

} // namespace
