// Dashed lines of the GPU graphics: one strip of triangles a line, the pattern worked out per pixel. The
// pictures are held to a reference: a pixel's coverage is the share of its one-pixel box along the line that lies
// on a dash and inside the line's extent, which runs half a pixel past each end as a solid line's does.

#include "orvapp/graphics/SGpuGraphics.h"
#include "orvapp/graphics/SPen.h"
#include "tests/orvapp/GraphicsSupport.h"
#include "tests/support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace Orv;
using TestSupport::Picture;

constexpr unsigned kDashWidth = 160;
constexpr unsigned kDashHeight = 100;
const SColorF kDashWhite(1.0f, 1.0f, 1.0f, 1.0f);

// Coverage of one pixel (alpha of opaque white on a transparent target).
float CoverageAt(const Picture& picture, unsigned x, unsigned y) {
    return static_cast<float>(picture.at(x, y).a) / 255.0f;
}

// Length of [low, high] that lies on dashes: dashes of `dash` begin at every multiple of `period` (the pattern's
// origin at 0).
float DashedLengthIn(float low, float high, float dash, float period) {
    if (!(high > low)) {
        return 0.0f;
    }
    // Dashed length from 0 to x.
    const auto total = [&](float x) {
        const float periods = std::floor(x / period);
        return periods * dash + std::min(x - periods * period, dash);
    };
    return total(high) - total(low);
}

// The reference coverage of the pixel whose centre lies `along` units from the line's start (on the line):
// the pixel's box [along - 0.5, along + 0.5], cut to the line's extent [-0.5, length + 0.5], on the pattern that
// is `phase` in at the start.
float ReferenceCoverage(float along, float length, float dash, float gap, float phase) {
    const float low = std::max(along - 0.5f, -0.5f);
    const float high = std::min(along + 0.5f, length + 0.5f);
    return DashedLengthIn(low + phase, high + phase, dash, dash + gap);
}

class GraphicsDashTest : public GraphicsTest::OffscreenGraphicsTest {
protected:
    GraphicsDashTest() : OffscreenGraphicsTest(kDashWidth, kDashHeight) {}
};

TEST_F(GraphicsDashTest, AxisAlignedPatternsMatchTheBoxFilteredReference) {
    struct Case {
        const char* name;
        bool vertical;
        float start, length; // along the line's axis; the line lies on the pixel centres of row or column 40
        float width, dash, gap, phase;
    };
    const Case cases[] = {
        // Dash edges on pixel centres: the edge pixels half covered, the rest whole.
        {"Whole", false, 8.0f, 106.0f, 3.0f, 10.0f, 6.0f, 0.0f},
        // Edges between centres: each edge pixel covered by its share.
        {"Fractional", false, 8.25f, 100.0f, 3.0f, 7.5f, 4.25f, 0.0f},
        // The pattern 5 in at the start: the first dash is cut to 5 and the line ends inside a dash.
        {"Phase", false, 8.0f, 120.0f, 3.0f, 10.0f, 6.0f, 5.0f},
        // A phase beyond a period, and a negative one, are taken modulo the period.
        {"LongPhase", false, 8.0f, 120.0f, 3.0f, 10.0f, 6.0f, 5.0f + 3.0f * 16.0f},
        {"NegativePhase", false, 8.0f, 120.0f, 3.0f, 10.0f, 6.0f, 5.0f - 16.0f},
        // A thin line, drawn as the pixels it covers.
        {"Thin", false, 8.5f, 108.0f, 1.0f, 5.0f, 3.0f, 1.5f},
        {"Vertical", true, 4.0f, 90.0f, 4.0f, 9.0f, 5.5f, 2.0f},
        // Shorter than one dash: one piece of the whole length.
        {"ShorterThanADash", false, 20.0f, 30.0f, 3.0f, 50.0f, 10.0f, 0.0f},
    };
    for (const Case& c : cases) {
        const Picture picture = paint(std::string("GraphicsDashTest_") + c.name, [&](SGpuGraphics& g) {
            const SVec3 from = c.vertical ? SVec3(40.0f, c.start, 0.0f) : SVec3(c.start, 40.0f, 0.0f);
            const SVec3 to =
                c.vertical ? SVec3(40.0f, c.start + c.length, 0.0f) : SVec3(c.start + c.length, 40.0f, 0.0f);
            // Ends where they are given, not snapped to whole pixels.
            g.setAutoPixelAlignment(false);
            g.drawDashedLine(SPen(kDashWhite, c.width), from, to, c.dash, c.gap, c.phase);
            g.setAutoPixelAlignment(true);
        });
        // One strip of triangles, however many dashes (a thin line along a pixel row: its pixels' strip).
        EXPECT_LE(vertexCount(), 12u) << c.name;
        float worst = 0.0f;
        unsigned worstAt = 0;
        const unsigned extent = c.vertical ? kDashHeight : kDashWidth;
        for (unsigned i = 0; i < extent; ++i) {
            const float along = static_cast<float>(i) - c.start;
            const float expected = ReferenceCoverage(along, c.length, c.dash, c.gap, c.phase);
            const float measured = c.vertical ? CoverageAt(picture, 40, i) : CoverageAt(picture, i, 40);
            if (std::fabs(measured - expected) > worst) {
                worst = std::fabs(measured - expected);
                worstAt = i;
            }
        }
        EXPECT_LT(worst, 0.03f) << c.name << " at " << worstAt;
        // Across the line: the pen's width, in the middle of the first whole dash.
        const float period = c.dash + c.gap;
        const float into = std::fmod(std::fmod(c.phase, period) + period, period);
        const float firstDash = into > 0.0f ? period - into : 0.0f;
        const auto middle =
            static_cast<unsigned>(std::lround(c.start + std::min(firstDash + c.dash * 0.5f, c.length * 0.5f)));
        float across = 0.0f;
        for (unsigned j = 20; j < 60; ++j) {
            across += c.vertical ? CoverageAt(picture, j, middle) : CoverageAt(picture, middle, j);
        }
        EXPECT_NEAR(across, c.width, 0.1f) << c.name;
    }
}

TEST_F(GraphicsDashTest, SlantedLinesKeepPatternAndArea) {
    // Dash and gap midpoints along lines at several angles: lit in a dash, dark in a gap; the lit area is the
    // width times the dashes' length.
    const float dash = 9.0f, gap = 7.0f, width = 3.0f, length = 100.0f;
    for (const float degrees : {15.0f, 30.0f, 45.0f, 60.0f, 135.0f, 200.0f}) {
        const float radians = degrees * 3.14159265f / 180.0f;
        const SVec3 direction(std::cos(radians), std::sin(radians), 0.0f);
        const SVec3 centre(80.0f, 50.0f, 0.0f);
        const SVec3 from = centre - direction * (length * 0.5f);
        const SVec3 to = centre + direction * (length * 0.5f);
        const std::string name = "GraphicsDashTest_Slanted" + std::to_string(static_cast<int>(degrees));
        const Picture picture = paint(name, [&](SGpuGraphics& g) {
            g.setAutoPixelAlignment(false);
            g.drawDashedLine(SPen(kDashWhite, width), from, to, dash, gap, 0.0f);
            g.setAutoPixelAlignment(true);
        });
        const auto sample = [&](float along) {
            const SVec3 p = from + direction * along;
            return CoverageAt(picture, static_cast<unsigned>(std::lround(p.x)),
                              static_cast<unsigned>(std::lround(p.y)));
        };
        float dashes = 0.0f;
        for (float s = 0.0f; s < length; s += dash + gap) {
            EXPECT_GT(sample(s + std::min(dash, length - s) * 0.5f), 0.6f) << degrees << " dash at " << s;
            if (s + dash + gap * 0.5f < length) {
                EXPECT_LT(sample(s + dash + gap * 0.5f), 0.05f) << degrees << " gap after " << s;
            }
            dashes += std::min(dash, length - s);
        }
        float area = 0.0f;
        for (unsigned y = 0; y < kDashHeight; ++y) {
            for (unsigned x = 0; x < kDashWidth; ++x) {
                area += CoverageAt(picture, x, y);
            }
        }
        // The line's last piece runs half a pixel past its end, as a solid line's does.
        EXPECT_NEAR(area, width * dashes, width * 1.0f) << degrees;
    }
}

TEST_F(GraphicsDashTest, WithoutAGapSolidWithoutADashNothing) {
    const SPen pen(kDashWhite, 2.5f);
    const SVec3 from(10.3f, 20.0f, 0.0f), to(140.0f, 77.7f, 0.0f);
    const Picture solid = paint("GraphicsDashTest_Solid", [&](SGpuGraphics& g) { g.drawLine(pen, from, to); });
    for (const float gap : {0.0f, -3.0f}) {
        const Picture noGap = paint(gap == 0.0f ? "GraphicsDashTest_NoGap" : "GraphicsDashTest_NegativeGap",
                                    [&](SGpuGraphics& g) { g.drawDashedLine(pen, from, to, 6.0f, gap, 2.0f); });
        EXPECT_TRUE(noGap.rgba == solid.rgba) << gap;
    }
    for (const float dash : {0.0f, -2.0f, std::nanf("")}) {
        paint("GraphicsDashTest_NoDash", [&](SGpuGraphics& g) { g.drawDashedLine(pen, from, to, dash, 4.0f, 0.0f); });
        EXPECT_EQ(vertexCount(), 0u) << dash;
    }
    // A line of no length has nothing to dash.
    paint("GraphicsDashTest_NoLength", [&](SGpuGraphics& g) { g.drawDashedLine(pen, from, from, 4.0f, 4.0f, 0.0f); });
    EXPECT_EQ(vertexCount(), 0u);
}

TEST_F(GraphicsDashTest, TextureCoordinatesCountPeriodsFromTheStart) {
    // At DPI 2 the pattern scales with the line: the places in periods stay those of the logical lengths.
    paint("GraphicsDashTest_Coordinates", [](SGpuGraphics& g) {
        g.setDpi(2.0f);
        g.drawDashedLine(SPen(kDashWhite, 4.0f), SVec3(5.0f, 10.0f, 0.0f), SVec3(65.0f, 10.0f, 0.0f), 3.0f, 1.0f, 1.0f);
        g.setDpi(1.0f);
    });
    ASSERT_EQ(vertexCount(), 12u);
    // Vertices 0, 1 at the start, 2, 3 at the end (core); the end fades 8 to 11 a pixel beyond.
    EXPECT_NEAR(vertex(0).texcoord.u, 0.25f, 1e-5f);
    EXPECT_NEAR(vertex(1).texcoord.u, 0.25f, 1e-5f);
    EXPECT_NEAR(vertex(2).texcoord.u, 0.25f + 15.0f, 1e-4f);
    EXPECT_NEAR(vertex(8).texcoord.u, 0.25f - 1.0f / 8.0f, 1e-5f);
    for (unsigned i = 0; i < 12; ++i) {
        EXPECT_FLOAT_EQ(vertex(i).texcoord.v, 0.25f) << i;
    }
}

TEST_F(GraphicsDashTest, WithoutAntiAliasingOrWithRoundCapsDashByDash) {
    // The base class's way: each dash a line of its own, the pattern as on the one-piece way.
    for (const bool round : {false, true}) {
        const Picture picture =
            paint(round ? "GraphicsDashTest_RoundCaps" : "GraphicsDashTest_Aliased", [round](SGpuGraphics& g) {
                g.setAntiAliasing(round);
                g.drawDashedLine(
                    SPen(kDashWhite, 3.0f, EStrokeAlign::Center, round ? ECapStyle::Round : ECapStyle::Flat),
                    SVec3(10.0f, 30.0f, 0.0f), SVec3(150.0f, 30.0f, 0.0f), 12.0f, 8.0f, 4.0f);
                g.setAntiAliasing(true);
            });
        // Dashes 10..18, 26..38, ... : 7 pieces, the first cut to 8.
        for (const float middle : {14.0f, 32.0f, 52.0f, 132.0f}) {
            EXPECT_GT(CoverageAt(picture, static_cast<unsigned>(middle), 30), 0.9f) << round << ' ' << middle;
        }
        for (const float middle : {22.0f, 42.0f, 142.0f}) {
            EXPECT_LT(CoverageAt(picture, static_cast<unsigned>(middle), 30), 0.05f) << round << ' ' << middle;
        }
    }
}

TEST_F(GraphicsDashTest, APatternOfTooManyDashesIsDrawnSolid) {
    // A hundred thousand dashes would stall the dash-by-dash way and blur in single precision: one solid line.
    const SPen pen(kDashWhite, 3.0f);
    const SVec3 from(10.0f, 30.0f, 0.0f), to(150.0f, 30.0f, 0.0f);
    const Picture solid = paint("GraphicsDashTest_FineSolid", [&](SGpuGraphics& g) { g.drawLine(pen, from, to); });
    for (const bool aa : {true, false}) {
        const Picture fine = paint("GraphicsDashTest_Fine", [&](SGpuGraphics& g) {
            g.setAntiAliasing(aa);
            g.drawDashedLine(pen, from, to, 0.0007f, 0.0007f, 0.0f);
            g.setAntiAliasing(true);
        });
        if (aa) {
            EXPECT_TRUE(fine.rgba == solid.rgba);
        } else {
            EXPECT_GT(CoverageAt(fine, 80, 30), 0.9f);
        }
    }
}

} // namespace
