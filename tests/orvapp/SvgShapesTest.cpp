// SVG path data, arcs, basic shapes, dash lists and gradients.
#include "tests/orvapp/SvgTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace SvgTest;

// A document of one path in a 100 × 100 view box (pixels equal user units).
Document PathDocument(const std::string& data, const std::string& attributes = "") {
    return Parse("<svg width=\"100\" height=\"100\" viewBox=\"0 0 100 100\"><path d=\"" + data + "\" " + attributes +
                 "/></svg>");
}

Document ElementDocument(const std::string& element) {
    return Parse("<svg width=\"100\" height=\"100\" viewBox=\"0 0 100 100\">" + element + "</svg>");
}

void ExpectPoint(Point actual, float x, float y, const std::string& what) {
    EXPECT_NEAR(actual.x, x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, y, 1e-3f) << what;
}

TEST(SvgPath, StoresEveryLineAsACubic) {
    const Document document = PathDocument("M0 0 L30 0");
    ASSERT_NE(document, nullptr);
    const Orv::SSvgPath& path = *document->m_shapes->m_paths;
    ASSERT_EQ(path.m_point_count, 4);
    EXPECT_EQ(path.m_closed, 0);
    ExpectPoint(PointAt(path, 1), 10, 0, "first control at a third");
    ExpectPoint(PointAt(path, 2), 20, 0, "second control at two thirds");
    ExpectPoint(PointAt(path, 3), 30, 0, "end");
}

TEST(SvgPath, ReadsCommandsWithImplicitRepeats) {
    struct Case {
        const char* data;
        int points;
        Point end;
    };
    const Case cases[] = {
        {"M10 10 20 20 30 10", 7, {30, 10}}, // the pairs after the first draw lines
        {"m10 10 10 0", 4, {20, 10}},        // relative, then relative lines
        {"M0 0 H5 V7 h1 v1", 13, {6, 8}},
        {"M0,0L1-2-3+4", 7, {-3, 4}}, // commas and signs separate numbers
        {"M0 0 C1 1 2 2 3 3 c1 1 2 2 3 3", 7, {6, 6}},
        {"M0 0 L1 2 3", 4, {1, 2}},      // an incomplete pair is dropped
        {"M0 0 X 5 5 L1 1", 4, {1, 1}},  // an unknown letter drops its numbers
        {"M0 0 L1 1 e L2 2", 7, {0, 2}}, // a lone e is the number 0, kept for the next L
    };
    for (const Case& c : cases) {
        const Document document = PathDocument(c.data);
        ASSERT_NE(document, nullptr) << c.data;
        ASSERT_NE(document->m_shapes, nullptr) << c.data;
        const Orv::SSvgPath& path = *document->m_shapes->m_paths;
        EXPECT_EQ(path.m_point_count, c.points) << c.data;
        ExpectPoint(LastPoint(path), c.end.x, c.end.y, c.data);
    }
}

TEST(SvgPath, ClosePathStartsTheNextSubpathAtTheFirstPoint) {
    const Document document = PathDocument("M0 0 L10 0 Z L10 10");
    ASSERT_NE(document, nullptr);
    const auto paths = Paths(*document->m_shapes);
    ASSERT_EQ(paths.size(), 2u);
    // Listed last first.
    const Orv::SSvgPath& second = *paths[0];
    const Orv::SSvgPath& first = *paths[1];
    EXPECT_EQ(first.m_closed, 1);
    ASSERT_EQ(first.m_point_count, 7); // the closing line back to (0, 0) is added
    ExpectPoint(LastPoint(first), 0, 0, "closed");
    EXPECT_EQ(second.m_closed, 0);
    ExpectPoint(PointAt(second, 0), 0, 0, "second start");
    ExpectPoint(LastPoint(second), 10, 10, "second end");
}

TEST(SvgPath, DrawsNothingBeforeAStartPoint) {
    // Lines and curves need a start point; without M they add nothing, so no path ever holds a point
    // count other than 1 + 3 × segments.
    for (const char* data :
         {"L10 10 L20 0", "C1 1 2 2 3 3 C4 4 5 5 6 6", "Q1 1 2 2 T5 5", "A5 5 0 0 1 10 0 A5 5 0 0 1 0 0"}) {
        const Document document = PathDocument(data);
        ASSERT_NE(document, nullptr) << data;
        EXPECT_EQ(document->m_shapes, nullptr) << data;
    }
    // After Z the current point is a start point.
    const Document document = PathDocument("L10 10 Z L20 10");
    ASSERT_NE(document, nullptr);
    ASSERT_NE(document->m_shapes, nullptr);
    ExpectPoint(PointAt(*document->m_shapes->m_paths, 0), 10, 10, "start after Z");
}

TEST(SvgPath, SmoothCurvesReflectTheLastControlPoint) {
    // S after Q reflects the quadratic control point (10, 10) about (20, 0).
    Document document = PathDocument("M0 0 Q10 10 20 0 S40 0 40 0");
    ASSERT_NE(document, nullptr);
    const Orv::SSvgPath* path = document->m_shapes->m_paths;
    ExpectPoint(PointAt(*path, 4), 30, -10, "S after Q");
    // S after L: the first control is the current point.
    document = PathDocument("M0 0 L10 0 S20 10 30 0");
    ASSERT_NE(document, nullptr);
    path = document->m_shapes->m_paths;
    ExpectPoint(PointAt(*path, 4), 10, 0, "S after L");
    // T after C reflects the cubic's second control point (15, 10) about (20, 0) to (25, -10).
    document = PathDocument("M0 0 C5 10 15 10 20 0 T40 0");
    ASSERT_NE(document, nullptr);
    path = document->m_shapes->m_paths;
    ExpectPoint(PointAt(*path, 4), 20 + (25 - 20) * 0.6666667f, -10 * 0.6666667f, "T after C");
    // Q becomes a cubic with controls two thirds of the way to the quadratic control.
    document = PathDocument("M0 0 Q15 30 30 0");
    ASSERT_NE(document, nullptr);
    path = document->m_shapes->m_paths;
    ExpectPoint(PointAt(*path, 1), 10, 20, "Q first control");
    ExpectPoint(PointAt(*path, 2), 20, 20, "Q second control");
}

TEST(SvgPath, TurnsArcsIntoCubics) {
    // A half circle of radius 5 from (0, 0) to (10, 0), sweeping through positive y.
    Document document = PathDocument("M0 0 A5 5 0 0 1 10 0");
    ASSERT_NE(document, nullptr);
    const Orv::SSvgPath* path = document->m_shapes->m_paths;
    ASSERT_EQ(path->m_point_count, 10); // trunc(π / (π/2) + 1) = 3 segments
    ExpectPoint(PointAt(*path, 0), 0, 0, "start");
    ExpectPoint(LastPoint(*path), 10, 0, "end");
    EXPECT_NEAR(path->m_bounds[1], -5.0f, 1e-3f);
    EXPECT_NEAR(path->m_bounds[3], 0.0f, 1e-3f);
    for (int i = 0; i < path->m_point_count; i += 3) {
        const Point p = PointAt(*path, i);
        EXPECT_NEAR(std::hypot(p.x - 5.0f, p.y), 5.0f, 1e-3f) << "segment ends lie on the circle";
    }

    // Radii too small for the end points are scaled up to a half circle.
    document = PathDocument("M0 0 A1 1 0 0 0 10 0");
    ASSERT_NE(document, nullptr);
    path = document->m_shapes->m_paths;
    EXPECT_NEAR(path->m_bounds[3], 5.0f, 1e-3f); // sweep 0 passes through positive y
    EXPECT_NEAR(path->m_bounds[1], 0.0f, 1e-3f);

    // Large arc: three quarters of a circle of radius 5 around (5, 5).
    document = PathDocument("M0 5 A5 5 0 1 1 5 10");
    ASSERT_NE(document, nullptr);
    path = document->m_shapes->m_paths;
    EXPECT_EQ(path->m_point_count, 13);
    EXPECT_NEAR(path->m_bounds[0], 0.0f, 1e-3f);
    EXPECT_NEAR(path->m_bounds[2], 10.0f, 1e-3f);
    EXPECT_NEAR(path->m_bounds[1], 0.0f, 1e-3f);

    // A zero radius is a straight line.
    document = PathDocument("M0 0 A0 5 0 0 1 10 0");
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->m_shapes->m_paths->m_point_count, 4);
    // An arc ending where it starts is a line of zero length: nothing to see.
    document = PathDocument("M3 3 a5 5 0 0 1 0 0");
    ASSERT_NE(document, nullptr);
    path = document->m_shapes->m_paths;
    ASSERT_EQ(path->m_point_count, 4);
    EXPECT_EQ(path->m_bounds[0], path->m_bounds[2]);
    EXPECT_EQ(path->m_bounds[1], path->m_bounds[3]);

    // Overflowing radii fall back to the chord instead of producing non-finite points.
    document = PathDocument("M0 0 A1e38 1e38 45 1 1 3e38 -3e38");
    ASSERT_NE(document, nullptr);
    ASSERT_NE(document->m_shapes, nullptr);
    path = document->m_shapes->m_paths;
    for (int i = 0; i < path->m_point_count * 2; ++i) {
        EXPECT_TRUE(std::isfinite(path->m_points[i]));
    }
}

// Minified icons write arc flags without separators ("a7 7 0 100 14"), which SVG 1.1's path grammar allows:
// the flags are single digits, the numbers around them ordinary numbers.
TEST(SvgPath, ReadsArcFlagsWrittenWithoutSeparators) {
    const Document spaced = PathDocument("M8 1a7 7 0 1 0 0 14A7 7 0 0 0 8 1z");
    ASSERT_NE(spaced, nullptr);
    const Orv::SSvgPath& expected = *spaced->m_shapes->m_paths;
    for (const char* data : {"M8 1a7 7 0 100 14A7 7 0 008 1z", "M8 1a7,7,0,1,0,0,14A7 7 0 0,0 8 1z",
                             "M8 1a7 7 0 1 0 0 14A7 7 0 00 8 1z"}) {
        const Document compact = PathDocument(data);
        ASSERT_NE(compact, nullptr) << data;
        const Orv::SSvgPath& path = *compact->m_shapes->m_paths;
        ASSERT_EQ(path.m_point_count, expected.m_point_count) << data;
        for (int i = 0; i < path.m_point_count; ++i) {
            ExpectPoint(PointAt(path, i), PointAt(expected, i).x, PointAt(expected, i).y, data);
        }
    }
    // Elsewhere a 0 or 1 starts an ordinary number.
    const Document document = PathDocument("M0 0 A10 10 0 1 1 100 0");
    ASSERT_NE(document, nullptr);
    ExpectPoint(LastPoint(*document->m_shapes->m_paths), 100, 0, "end point 100");
}

TEST(SvgPath, BoundsFollowTheCurveExtrema) {
    // The curve's controls stick out to y = 30; its extreme is at 3/4 of that.
    const Document document = PathDocument("M0 0 C0 30 30 30 30 0");
    ASSERT_NE(document, nullptr);
    const Orv::SSvgPath& path = *document->m_shapes->m_paths;
    EXPECT_NEAR(path.m_bounds[3], 22.5f, 1e-4f);
    EXPECT_NEAR(path.m_bounds[0], 0.0f, 1e-4f);
    EXPECT_NEAR(path.m_bounds[2], 30.0f, 1e-4f);
}

TEST(SvgPath, PresentationAttributesApplyWhateverTheirOrder) {
    const Document document = PathDocument("M0 0 L10 0", "transform=\"translate(5 5)\" fill=\"red\"");
    ASSERT_NE(document, nullptr);
    ExpectPoint(PointAt(*document->m_shapes->m_paths, 0), 5, 5, "transformed");
    EXPECT_EQ(document->m_shapes->m_fill.m_color, Rgba(255, 0, 0));
    // A path without d still styles nothing and adds nothing.
    const Document empty = ElementDocument("<path fill=\"red\"/>");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->m_shapes, nullptr);
}

TEST(SvgShapes, Rectangles) {
    // Rounded: rx alone gives ry. Four lines, four corners and the closing line: 1 + 9 × 3 points.
    Document document = ElementDocument("<rect width=\"20\" height=\"10\" rx=\"5\"/>");
    ASSERT_NE(document, nullptr);
    const Orv::SSvgPath* path = document->m_shapes->m_paths;
    EXPECT_EQ(path->m_point_count, 28);
    EXPECT_EQ(path->m_closed, 1);
    ExpectPoint(PointAt(*path, 0), 5, 0, "starts after the corner");
    ExpectPoint(PointAt(*path, 6), 20, 5, "ry = rx");

    // rx past half the width is limited to it.
    document = ElementDocument("<rect width=\"10\" height=\"40\" rx=\"8\" ry=\"2\"/>");
    ASSERT_NE(document, nullptr);
    ExpectPoint(PointAt(*document->m_shapes->m_paths, 0), 5, 0, "rx limited to 5");

    // A tiny rx (below 0.00001) with a real ry draws square corners: four lines and the closing line.
    document = ElementDocument("<rect width=\"10\" height=\"10\" rx=\"0.000005\" ry=\"5\"/>");
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->m_shapes->m_paths->m_point_count, 13);

    // Zero width or height: nothing. Negative sizes draw with that size.
    document = ElementDocument("<rect width=\"0\" height=\"10\"/><rect width=\"10\"/>");
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->m_shapes, nullptr);
    document = ElementDocument("<rect x=\"10\" width=\"-5\" height=\"5\"/>");
    ASSERT_NE(document, nullptr);
    ASSERT_NE(document->m_shapes, nullptr);
    EXPECT_FLOAT_EQ(document->m_shapes->m_bounds[0], 5.0f);
}

TEST(SvgShapes, CirclesAndEllipses) {
    Document document = ElementDocument("<circle cx=\"50\" cy=\"50\" r=\"10\"/>");
    ASSERT_NE(document, nullptr);
    const Orv::SSvgPath* path = document->m_shapes->m_paths;
    ASSERT_EQ(path->m_point_count, 16); // four quarters and the closing line
    ExpectPoint(PointAt(*path, 0), 60, 50, "rightmost point first");
    EXPECT_GT(PointAt(*path, 1).y, 50.0f); // towards increasing y
    ExpectPoint(PointAt(*path, 3), 50, 60, "then the bottom");
    EXPECT_FLOAT_EQ(path->m_bounds[0], 40.0f);
    EXPECT_FLOAT_EQ(path->m_bounds[3], 60.0f);

    document = ElementDocument("<ellipse cx=\"10\" cy=\"10\" rx=\"8\" ry=\"-4\"/>");
    ASSERT_NE(document, nullptr);
    path = document->m_shapes->m_paths;
    ExpectPoint(PointAt(*path, 0), 18, 10, "ellipse start");
    ExpectPoint(PointAt(*path, 3), 10, 14, "ry taken as its absolute value");

    document = ElementDocument("<circle r=\"0\"/><ellipse rx=\"3\"/><circle cx=\"4\" r=\"-2\"/>");
    ASSERT_NE(document, nullptr);
    const auto shapes = Shapes(*document);
    ASSERT_EQ(shapes.size(), 1u); // only the circle of radius |−2|
    EXPECT_FLOAT_EQ(shapes[0]->m_bounds[2], 6.0f);
}

TEST(SvgShapes, LinesPolylinesAndPolygons) {
    Document document = ElementDocument("<line x1=\"1\" y1=\"2\" x2=\"1\" y2=\"2\"/>");
    ASSERT_NE(document, nullptr);
    ASSERT_NE(document->m_shapes, nullptr); // a line of zero length still makes a shape
    EXPECT_EQ(document->m_shapes->m_paths->m_point_count, 4);

    document = ElementDocument("<polyline points=\"0,0 10,0 10,10 7\"/>");
    ASSERT_NE(document, nullptr);
    const Orv::SSvgPath* path = document->m_shapes->m_paths;
    EXPECT_EQ(path->m_point_count, 7); // the odd last number is dropped
    EXPECT_EQ(path->m_closed, 0);

    document = ElementDocument("<polygon points=\"0 0 10 0 10 10\"/>");
    ASSERT_NE(document, nullptr);
    path = document->m_shapes->m_paths;
    EXPECT_EQ(path->m_point_count, 10);
    EXPECT_EQ(path->m_closed, 1);
    ExpectPoint(LastPoint(*path), 0, 0, "closed back to the start");

    // A letter counts as the number 0.
    document = ElementDocument("<polyline points=\"5 5 x 9\"/>");
    ASSERT_NE(document, nullptr);
    ExpectPoint(LastPoint(*document->m_shapes->m_paths), 0, 9, "letter as 0");

    // One point adds nothing.
    document = ElementDocument("<polyline points=\"5 5\"/><polygon/>");
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->m_shapes, nullptr);
}

TEST(SvgShapes, DashLists) {
    struct Case {
        const char* value;
        int count;
        float first;
    };
    const Case cases[] = {{"none", 0, 0},  {"0,0", 0, 0}, {"4 2", 2, 4}, {"1 2 3 4 5 6 7 8 9", 8, 1},
                          {"-3, 1", 2, 3}, {"  3", 1, 3}};
    for (const Case& c : cases) {
        const Document document = ElementDocument(std::string("<line x2=\"10\" stroke=\"red\" stroke-dashoffset=\"1\" "
                                                              "stroke-dasharray=\"") +
                                                  c.value + "\"/>");
        ASSERT_NE(document, nullptr) << c.value;
        const Orv::SSvgShape& shape = *document->m_shapes;
        EXPECT_EQ(shape.m_dash_count, c.count) << c.value;
        if (c.count > 0) {
            EXPECT_FLOAT_EQ(shape.m_dash_array[0], c.first) << c.value;
        }
        EXPECT_FLOAT_EQ(shape.m_dash_offset, 1.0f) << c.value;
    }
    // Dash lengths, the offset and the stroke width follow the element's scale.
    const Document document =
        ElementDocument("<line x2=\"10\" stroke=\"red\" stroke-width=\"2\" stroke-dasharray=\"4 2\" "
                        "stroke-dashoffset=\"1\" transform=\"scale(3)\"/>");
    ASSERT_NE(document, nullptr);
    const Orv::SSvgShape& shape = *document->m_shapes;
    EXPECT_FLOAT_EQ(shape.m_stroke_width, 6.0f);
    EXPECT_FLOAT_EQ(shape.m_dash_array[0], 12.0f);
    EXPECT_FLOAT_EQ(shape.m_dash_array[1], 6.0f);
    EXPECT_FLOAT_EQ(shape.m_dash_offset, 3.0f);
}

// Gradient-space position of a pixel: the second coordinate for a linear gradient, the distance from the
// origin for a radial one.
float LinearAt(const Orv::SSvgGradient& gradient, float x, float y) {
    return Apply(gradient.m_transform, x, y).y;
}

float RadialAt(const Orv::SSvgGradient& gradient, float x, float y) {
    const Point p = Apply(gradient.m_transform, x, y);
    return std::sqrt(p.x * p.x + p.y * p.y);
}

TEST(SvgGradients, LinearGradientInObjectBoundingBoxUnits) {
    const Document document = ElementDocument(
        "<linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"red\"/>"
        "<stop offset=\"100%\" stop-color=\"blue\" stop-opacity=\"0.5\"/></linearGradient>"
        "<rect x=\"10\" y=\"10\" width=\"20\" height=\"10\" fill=\"url(#g)\" stroke=\"url( #missing)\"/>");
    ASSERT_NE(document, nullptr);
    const Orv::SSvgShape& shape = *document->m_shapes;
    ASSERT_EQ(shape.m_fill.m_type, Orv::ESvgPaintType::LinearGradient);
    EXPECT_EQ(shape.m_stroke.m_type, Orv::ESvgPaintType::None); // unresolved: not painted
    const Orv::SSvgGradient& gradient = *shape.m_fill.m_gradient;
    EXPECT_NEAR(LinearAt(gradient, 10, 15), 0.0f, 1e-5f);
    EXPECT_NEAR(LinearAt(gradient, 20, 12), 0.5f, 1e-5f);
    EXPECT_NEAR(LinearAt(gradient, 30, 19), 1.0f, 1e-5f);
    ASSERT_EQ(gradient.m_stop_count, 2);
    EXPECT_EQ(gradient.m_stops[0].m_color, Rgba(255, 0, 0));
    EXPECT_EQ(gradient.m_stops[1].m_color, Rgba(0, 0, 255, 127));
    EXPECT_FLOAT_EQ(gradient.m_stops[1].m_offset, 1.0f);
    EXPECT_EQ(gradient.m_spread, Orv::ESvgSpread::Pad);
}

TEST(SvgGradients, CoordinatesAndUnits) {
    // User space: measured against the view box; a plain number in bounding-box units is in user units.
    const Document document = ElementDocument(
        "<linearGradient id=\"user\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" x2=\"50%\" spreadMethod=\"reflect\">"
        "<stop offset=\"0\"/></linearGradient>"
        "<linearGradient id=\"box\" x2=\"1\"><stop offset=\"0\"/></linearGradient>"
        "<rect x=\"10\" width=\"10\" height=\"10\" fill=\"url(#user)\" stroke=\"url(#box)\"/>");
    ASSERT_NE(document, nullptr);
    const Orv::SSvgShape& shape = *document->m_shapes;
    ASSERT_NE(shape.m_fill.m_gradient, nullptr);
    ASSERT_NE(shape.m_stroke.m_gradient, nullptr);
    EXPECT_NEAR(LinearAt(*shape.m_fill.m_gradient, 25, 0), 0.5f, 1e-5f);
    EXPECT_EQ(shape.m_fill.m_gradient->m_spread, Orv::ESvgSpread::Reflect);
    EXPECT_NEAR(LinearAt(*shape.m_stroke.m_gradient, 5.5f, 0), 0.5f, 1e-5f); // from x1 = 10 (0%) to x2 = 1
}

TEST(SvgGradients, RadialGradientsAndGradientTransforms) {
    Document document = ElementDocument("<radialGradient id=\"r\"><stop offset=\"0\"/></radialGradient>"
                                        "<circle cx=\"50\" cy=\"50\" r=\"20\" fill=\"url(#r)\"/>");
    ASSERT_NE(document, nullptr);
    const Orv::SSvgGradient* gradient = document->m_shapes->m_fill.m_gradient;
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(document->m_shapes->m_fill.m_type, Orv::ESvgPaintType::RadialGradient);
    EXPECT_NEAR(RadialAt(*gradient, 50, 50), 0.0f, 1e-5f);
    EXPECT_NEAR(RadialAt(*gradient, 70, 50), 1.0f, 1e-5f); // r 50% of the box's diagonal length 40/√2·√2
    EXPECT_NEAR(RadialAt(*gradient, 50, 30), 1.0f, 1e-5f);

    // The gradient transform applies in gradient units, then the element's transform, then the fit.
    document = Parse("<svg width=\"200\" height=\"200\" viewBox=\"0 0 100 100\">"
                     "<radialGradient id=\"r\" gradientUnits=\"userSpaceOnUse\" cx=\"0\" cy=\"0\" r=\"10\" "
                     "gradientTransform=\"translate(20 0)\"><stop offset=\"0\"/></radialGradient>"
                     "<rect width=\"50\" height=\"50\" fill=\"url(#r)\" transform=\"translate(0 10)\"/></svg>");
    ASSERT_NE(document, nullptr);
    gradient = document->m_shapes->m_fill.m_gradient;
    ASSERT_NE(gradient, nullptr);
    EXPECT_NEAR(RadialAt(*gradient, 40, 20), 0.0f, 1e-4f); // (20, 10) in user units, doubled
    EXPECT_NEAR(RadialAt(*gradient, 60, 20), 1.0f, 1e-4f);
}

TEST(SvgGradients, StopsAreSortedAndKeepDocumentOrderOnTies) {
    const Document document = ElementDocument(
        "<linearGradient id=\"g\"><stop offset=\"0.5\" stop-color=\"red\"/><stop offset=\"0\" stop-color=\"blue\"/>"
        "<stop offset=\"0.5\" style=\"stop-color:#00ff00;stop-opacity:0\"/></linearGradient>"
        "<rect width=\"1\" height=\"1\" fill=\"url(#g)\"/>");
    ASSERT_NE(document, nullptr);
    const Orv::SSvgGradient& gradient = *document->m_shapes->m_fill.m_gradient;
    ASSERT_EQ(gradient.m_stop_count, 3);
    EXPECT_EQ(gradient.m_stops[0].m_color, Rgba(0, 0, 255));
    EXPECT_EQ(gradient.m_stops[1].m_color, Rgba(255, 0, 0));
    EXPECT_EQ(gradient.m_stops[2].m_color, Rgba(0, 255, 0, 0));
    EXPECT_FLOAT_EQ(gradient.m_stops[2].m_offset, 0.5f);
}

TEST(SvgGradients, ReferencesTakeStopsButKeepTheirOwnCoordinates) {
    const Document document =
        ElementDocument("<linearGradient id=\"base\"><stop offset=\"0\" stop-color=\"red\"/></linearGradient>"
                        "<linearGradient id=\"middle\" xlink:href=\"#base\" x1=\"100%\" x2=\"0%\"/>"
                        "<linearGradient id=\"top\" xlink:href=\"#middle\" y2=\"100%\" x2=\"0%\"/>"
                        "<rect width=\"10\" height=\"10\" fill=\"url(#top)\"/>");
    ASSERT_NE(document, nullptr);
    const Orv::SSvgGradient& gradient = *document->m_shapes->m_fill.m_gradient;
    ASSERT_EQ(gradient.m_stop_count, 1);
    EXPECT_EQ(gradient.m_stops[0].m_color, Rgba(255, 0, 0));
    EXPECT_NEAR(LinearAt(gradient, 0, 5), 0.5f, 1e-5f); // top's own vertical direction
}

// A reference chain that returns to a definition already visited used to be followed for ever. It now
// ends as a chain without stops does: no paint.
TEST(SvgGradients, ReferenceCyclesEndWithoutStops) {
    const char* cases[] = {
        "<linearGradient id=\"a\" xlink:href=\"#a\"/>",
        "<linearGradient id=\"a\" xlink:href=\"#b\"/><linearGradient id=\"b\" xlink:href=\"#a\"/>",
        ("<linearGradient id=\"a\" xlink:href=\"#b\"/><linearGradient id=\"b\" xlink:href=\"#c\"/>"
         "<radialGradient id=\"c\" xlink:href=\"#b\"/>"),
        "<linearGradient id=\"a\" xlink:href=\"#\"/><linearGradient><stop/></linearGradient>", // empty ids match
                                                                                               // nothing
        "<linearGradient id=\"a\" xlink:href=\"#nowhere\"/>",
    };
    for (const char* definitions : cases) {
        const Document document = ElementDocument(
            std::string(definitions) + "<rect width=\"1\" height=\"1\" fill=\"url(#a)\" stroke=\"url(#a)\"/>");
        ASSERT_NE(document, nullptr) << definitions;
        ASSERT_NE(document->m_shapes, nullptr) << definitions;
        EXPECT_EQ(document->m_shapes->m_fill.m_type, Orv::ESvgPaintType::None) << definitions;
        EXPECT_EQ(document->m_shapes->m_fill.m_gradient, nullptr) << definitions;
        EXPECT_EQ(document->m_shapes->m_stroke.m_type, Orv::ESvgPaintType::None) << definitions;
    }
}

TEST(SvgGradients, TheNewestDefinitionOfAnIdWinsAndStopsGoToTheNewest) {
    const Document document = ElementDocument("<linearGradient id=\"g\"><stop stop-color=\"red\"/></linearGradient>"
                                              "<radialGradient id=\"g\"/><stop stop-color=\"blue\"/>"
                                              "<rect width=\"1\" height=\"1\" fill=\"url(#g)\"/>");
    ASSERT_NE(document, nullptr);
    const Orv::SSvgShape& shape = *document->m_shapes;
    EXPECT_EQ(shape.m_fill.m_type, Orv::ESvgPaintType::RadialGradient);
    ASSERT_EQ(shape.m_fill.m_gradient->m_stop_count, 1);
    EXPECT_EQ(shape.m_fill.m_gradient->m_stops[0].m_color, Rgba(0, 0, 255));
}

} // namespace
