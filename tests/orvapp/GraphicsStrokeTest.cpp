#include "orvapp/graphics/SBrush.h"
#include "orvapp/graphics/SGpuGraphics.h"
#include "orvapp/graphics/SPen.h"
#include "orvapp/graphics/SPolygonPoint.h"
#include "orvapp/renderer/SIndexBuffer.h"
#include "orvapp/renderer/SMesh.h"
#include "orvapp/renderer/SVertexBuffer.h"
#include "tests/orvapp/GraphicsSupport.h"
#include "tests/support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace Orv;
using TestSupport::Rgba;

struct StrokePoint {
    float x, y;
    bool operator==(const StrokePoint&) const = default;
};
std::ostream& operator<<(std::ostream& out, const StrokePoint& p) {
    return out << '(' << p.x << ", " << p.y << ')';
}
float Distance(StrokePoint a, StrokePoint b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Half-transparent red: where one stroke covers a pixel fully it reads back as (128, 0, 0, 128) (targets
// hold premultiplied colour); a pixel covered twice would read about (191, 0, 0, 191).
const SColorF kHalfRed(1.0f, 0.0f, 0.0f, 0.5f);
const Rgba kSingle{128, 0, 0, 128};
const Rgba kClear{0, 0, 0, 0};

class GraphicsStrokeTest : public GraphicsTest::OffscreenGraphicsTest {
protected:
    GraphicsStrokeTest() : OffscreenGraphicsTest(64, 64) {}

    std::vector<StrokePoint> positions() const {
        std::vector<StrokePoint> result;
        SVertexBuffer* vertices = m_graphics->getBatchMesh()->getVertexBuffer();
        for (unsigned i = 0; i < vertices->size(); ++i) {
            result.push_back({vertices->data()[i].position.x, vertices->data()[i].position.y});
        }
        return result;
    }
    StrokePoint at(unsigned vertex) const {
        const SVertexData& data = m_graphics->getBatchMesh()->getVertexBuffer()->data()[vertex];
        return {data.position.x, data.position.y};
    }
    unsigned indexCount() const { return m_graphics->getBatchMesh()->getIndexBuffer()->size(); }
    void expectIndicesInRange() const {
        for (unsigned index : indices()) {
            ASSERT_LT(index, vertexCount());
        }
    }
    SGpuGraphics::DrawCall_MeshRender* onlyMesh() const {
        if (m_graphics->getDrawCalls().size() != 1) {
            return nullptr;
        }
        SGpuGraphics::DrawCall* call = *m_graphics->getDrawCalls().begin();
        return call->m_kind == SGpuGraphics::MeshRender ? static_cast<SGpuGraphics::DrawCall_MeshRender*>(call)
                                                        : nullptr;
    }
};

// ---- pictures: helpers ----

// No pixel is covered twice: nothing is more opaque than one half-transparent stroke.
void ExpectNoDoubleBlending(const TestSupport::Picture& picture) {
    unsigned worst = 0, wx = 0, wy = 0;
    for (unsigned y = 0; y < picture.height; ++y) {
        for (unsigned x = 0; x < picture.width; ++x) {
            if (picture.at(x, y).a > worst) {
                worst = picture.at(x, y).a;
                wx = x;
                wy = y;
            }
        }
    }
    EXPECT_LE(worst, 130u) << "pixel (" << wx << ", " << wy << ") is " << picture.at(wx, wy);
    EXPECT_GE(worst, 126u) << "nothing was drawn fully";
}

// The pixels under a path (given in pixels) are all covered: the outline has no gap.
void ExpectCovered(const TestSupport::Picture& picture, const std::vector<StrokePoint>& path, bool closed,
                   uint8_t minimum) {
    const size_t segments = closed ? path.size() : path.size() - 1;
    for (size_t i = 0; i < segments; ++i) {
        const StrokePoint a = path[i], b = path[(i + 1) % path.size()];
        const int steps = std::max(1, static_cast<int>(Distance(a, b) * 4.0f));
        for (int k = 0; k <= steps; ++k) {
            const float f = static_cast<float>(k) / static_cast<float>(steps);
            const unsigned x = static_cast<unsigned>(a.x + (b.x - a.x) * f);
            const unsigned y = static_cast<unsigned>(a.y + (b.y - a.y) * f);
            ASSERT_GE(picture.at(x, y).a, minimum) << "gap at pixel (" << x << ", " << y << ") on segment " << i;
        }
    }
}

std::vector<StrokePoint> Scaled(std::vector<StrokePoint> path, float dpi) {
    for (StrokePoint& p : path) {
        p = {p.x * dpi, p.y * dpi};
    }
    return path;
}

std::vector<StrokePoint> Box(float left, float top, float right, float bottom) {
    return {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
}

// A rounded rectangle's outline: corners of radius r inside the box.
std::vector<StrokePoint> RoundedBox(float left, float top, float right, float bottom, float r) {
    std::vector<StrokePoint> path;
    const StrokePoint centres[4] = {
        {left + r, top + r}, {right - r, top + r}, {right - r, bottom - r}, {left + r, bottom - r}};
    for (int corner = 0; corner < 4; ++corner) {
        for (int k = 0; k <= 8; ++k) {
            const float angle = (180.0f + 90.0f * static_cast<float>(corner) + 90.0f * static_cast<float>(k) / 8.0f) *
                                3.14159265f / 180.0f;
            path.push_back({centres[corner].x + r * std::cos(angle), centres[corner].y + r * std::sin(angle)});
        }
    }
    return path;
}

std::vector<StrokePoint> EllipsePath(float cx, float cy, float rx, float ry) {
    std::vector<StrokePoint> path;
    for (int k = 0; k < 96; ++k) {
        const float angle = static_cast<float>(k) * 6.2831853f / 96.0f;
        path.push_back({cx + rx * std::cos(angle), cy + ry * std::sin(angle)});
    }
    return path;
}

// ---- hairlines and lines ----

TEST_F(GraphicsStrokeTest, HairlineRunsThroughPixelCentres) {
    const SColorF green(0.0f, 1.0f, 0.0f, 1.0f);
    m_graphics->begin();
    m_graphics->drawHairline(SVec3(0.0f, 0.0f, 0.0f), SVec3(10.0f, 0.0f, 0.0f), green);
    EXPECT_EQ(positions(), (std::vector<StrokePoint>{{0.5f, 0.5f}, {10.5f, 0.5f}}));
    EXPECT_EQ(indices(), (std::vector<unsigned>{0, 1}));
    ASSERT_NE(onlyMesh(), nullptr);
    EXPECT_EQ(onlyMesh()->m_triangles, 0); // a line list
    EXPECT_EQ(vertex(1).color.g, 1.0f);

    // Scaled, then snapped, then shifted; the line's end is snapped before it is scaled.
    m_graphics->setDpi(2.0f);
    m_graphics->begin();
    m_graphics->drawHairline(SVec3(1.3f, 0.0f, 0.0f), SVec3(4.0f, 0.0f, 0.0f), green);
    EXPECT_EQ(at(0), (StrokePoint{3.5f, 0.5f}));
    m_graphics->begin();
    m_graphics->drawLine(SPen(kHalfRed, 2.0f, EStrokeAlign::Center, ECapStyle::Round), SVec3(1.3f, 0.0f, 0.0f),
                         SVec3(4.0f, 0.0f, 0.0f));
    EXPECT_EQ(at(0), (StrokePoint{3.0f, 1.0f})); // the round caps push A first, as it is

    // Screen space flips y against the target height.
    m_graphics->setDpi(1.0f);
    m_graphics->setScreenSpace(true);
    m_graphics->begin();
    m_graphics->drawHairline(SVec3(0.0f, 0.0f, 0.0f), SVec3(10.0f, 0.0f, 0.0f), green);
    EXPECT_EQ(at(0), (StrokePoint{0.5f, 63.5f}));
}

TEST_F(GraphicsStrokeTest, FlatLineGeometries) {
    const SVec3 from(0.0f, 0.0f, 0.0f), to(10.0f, 0.0f, 0.0f);
    m_graphics->begin();
    m_graphics->drawLine(SPen(kHalfRed, 3.0f), from, to);
    // A = (0.5, 0.5), B = (10.5, 0.5), h = 1.5: core at 1, fringe at 2, fades one pixel beyond the ends.
    EXPECT_EQ(positions(), (std::vector<StrokePoint>{{0.5f, -0.5f},
                                                     {0.5f, 1.5f},
                                                     {10.5f, -0.5f},
                                                     {10.5f, 1.5f},
                                                     {0.5f, -1.5f},
                                                     {0.5f, 2.5f},
                                                     {10.5f, -1.5f},
                                                     {10.5f, 2.5f},
                                                     {-0.5f, -0.5f},
                                                     {-0.5f, 1.5f},
                                                     {11.5f, -0.5f},
                                                     {11.5f, 1.5f}}));
    EXPECT_EQ(indices(), (std::vector<unsigned>{3, 1, 0, 0,  2, 3, 2, 0,  4,  4, 6, 2, 7, 5, 1, 1,  3, 7, 0, 1,  9,
                                                9, 8, 0, 11, 3, 2, 2, 10, 11, 1, 5, 9, 4, 0, 8, 11, 7, 3, 6, 10, 2}));
    EXPECT_EQ(alpha(3), 0.5f);
    EXPECT_EQ(alpha(4), 0.0f);
    EXPECT_EQ(alpha(11), 0.0f);

    // Thickness 1 takes the thin geometry (h = 0.5): spine A, B, sides and ends one pixel out.
    // (Along a pixel row or column a thin line is drawn as its pixels instead: a slanted one here.)
    const SVec3 slanted(6.0f, 8.0f, 0.0f);
    m_graphics->begin();
    m_graphics->drawLine(SPen(kHalfRed, 1.0f), from, slanted);
    const std::vector<StrokePoint> thin{{0.5f, 0.5f}, {6.5f, 8.5f}, {1.3f, -0.1f},  {-0.3f, 1.1f},
                                        {7.3f, 7.9f}, {5.7f, 9.1f}, {-0.1f, -0.3f}, {7.1f, 9.3f}};
    ASSERT_EQ(vertexCount(), thin.size());
    for (unsigned i = 0; i < thin.size(); ++i) {
        EXPECT_LT(Distance(at(i), thin[i]), 1e-5f) << "vertex " << i << " at " << at(i);
    }
    EXPECT_EQ(indices(),
              (std::vector<unsigned>{0, 2, 4, 4, 1, 0, 3, 0, 1, 1, 5, 3, 0, 6, 2, 0, 3, 6, 1, 4, 7, 7, 5, 1}));
    m_graphics->begin();
    m_graphics->drawLine(SPen(kHalfRed, 1.2f), from, to);
    EXPECT_EQ(vertexCount(), 12u);

    // Without anti-aliasing: half a pixel longer at each end, four solid corners.
    m_graphics->setAntiAliasing(false);
    m_graphics->begin();
    m_graphics->drawLine(SPen(kHalfRed, 2.0f), from, to);
    EXPECT_EQ(positions(), (std::vector<StrokePoint>{{0.0f, -0.5f}, {0.0f, 1.5f}, {11.0f, -0.5f}, {11.0f, 1.5f}}));
    EXPECT_EQ(indices(), (std::vector<unsigned>{3, 1, 0, 0, 2, 3}));

    // Inside lies left of the way from A to B (up on the screen for left to right), Outside right of it.
    struct Case {
        EStrokeAlign align;
        float top, bottom;
    };
    for (const Case& c : {Case{EStrokeAlign::Inside, -1.5f, 0.5f}, Case{EStrokeAlign::Center, -0.5f, 1.5f},
                          Case{EStrokeAlign::Outside, 0.5f, 2.5f}}) {
        SCOPED_TRACE(static_cast<int>(c.align));
        m_graphics->begin();
        m_graphics->drawLine(SPen(kHalfRed, 2.0f, c.align), from, to);
        EXPECT_EQ(at(0).y, c.top);
        EXPECT_EQ(at(1).y, c.bottom);
    }

    // A zero-length flat line has only degenerate triangles: every vertex on the point.
    m_graphics->setAntiAliasing(true);
    m_graphics->begin();
    m_graphics->drawLine(SPen(kHalfRed, 3.0f), from, from);
    for (const StrokePoint& p : positions()) {
        EXPECT_EQ(p, (StrokePoint{0.5f, 0.5f}));
    }

    // A cap style that does not exist draws nothing.
    m_graphics->begin();
    m_graphics->drawLine(SPen(kHalfRed, 3.0f, EStrokeAlign::Center, static_cast<ECapStyle>(7)), from, to);
    EXPECT_EQ(vertexCount(), 0u);
}

// A thin line along a pixel row or column is drawn as the pixels it covers: the same picture as its outline
// geometry gives (the reference: the same line a thousandth of a pixel off the axis), with two long triangles
// instead of four. Solid and dashed, both directions, on and between pixel centres, ends fading or (where a
// dash gap lies over them) not.
TEST_F(GraphicsStrokeTest, ThinLinesAlongPixelRowsAndColumnsAreTheirPixels) {
    makeTarget(48, 48);
    m_graphics->setAutoPixelAlignment(false);
    struct Case {
        const char* name;
        SVec3 from, to;
        float thickness;
        float alpha;
        float dash, gap, phase; // no dashes for dash 0
        SMatrix4x4 model = SMatrix4x4::Identity();
    };
    const Case cases[] = {
        {"ColumnOnCentres", {10.0f, 4.0f, 0.0f}, {10.0f, 40.0f, 0.0f}, 1.0f, 1.0f, 0, 0, 0},
        {"ColumnBetweenCentres", {10.3f, 4.2f, 0.0f}, {10.3f, 40.7f, 0.0f}, 0.45f, 1.0f, 0, 0, 0},
        {"ColumnUpwardsHalfAlpha", {20.8f, 40.4f, 0.0f}, {20.8f, 3.9f, 0.0f}, 0.8f, 0.5f, 0, 0, 0},
        {"RowBetweenCentres", {3.6f, 12.7f, 0.0f}, {41.2f, 12.7f, 0.0f}, 0.6f, 1.0f, 0, 0, 0},
        {"RowLeftwards", {41.2f, 30.1f, 0.0f}, {2.4f, 30.1f, 0.0f}, 0.3f, 1.0f, 0, 0, 0},
        {"ShortInsideOneRow", {5.2f, 20.1f, 0.0f}, {5.2f, 20.3f, 0.0f}, 0.9f, 1.0f, 0, 0, 0},
        {"ThinBetweenTwoCentres", {10.5f, 4.0f, 0.0f}, {10.5f, 40.0f, 0.0f}, 0.2f, 1.0f, 0, 0, 0},
        {"DashedRowFadingEnds", {3.3f, 20.6f, 0.0f}, {42.1f, 20.6f, 0.0f}, 0.45f, 1.0f, 3.0f, 2.0f, 1.2f},
        {"DashedColumnGapsOverBothEnds", {30.2f, 2.3f, 0.0f}, {30.2f, 39.3f, 0.0f}, 0.6f, 1.0f, 4.0f, 3.0f, 0.0f},
        {"DashedRowLeftwards", {40.7f, 8.4f, 0.0f}, {4.1f, 8.4f, 0.0f}, 0.9f, 0.5f, 2.5f, 1.5f, 3.3f},
        // Under a model transform the line is no longer where its pixels would be: drawn as an outline.
        {"ScaledColumn",
         {10.0f, 4.0f, 0.0f},
         {10.0f, 26.0f, 0.0f},
         0.8f,
         1.0f,
         0,
         0,
         0,
         SMatrix4x4::Scale3D(SVec3(1.5f, 1.5f, 1.0f))},
        {"TurnedRow", {4.0f, 20.0f, 0.0f}, {30.0f, 20.0f, 0.0f}, 0.8f, 1.0f, 0, 0, 0, SMatrix4x4::RotationZ(-20.0f)},
    };
    const auto draw = [](SGpuGraphics& g, const Case& c, const SVec3& to) {
        g.setModelMatrix(c.model);
        const SPen pen(SColorF(1.0f, 1.0f, 1.0f, c.alpha), c.thickness);
        if (c.dash > 0.0f) {
            g.drawDashedLine(pen, c.from, to, c.dash, c.gap, c.phase);
        } else {
            g.drawLine(pen, c.from, to);
        }
    };
    // Triangles with an edge longer than two pixels.
    const auto longTriangles = [&] {
        const std::vector<unsigned> list = indices();
        int count = 0;
        for (size_t i = 0; i + 2 < list.size(); i += 3) {
            const StrokePoint p[3] = {at(list[i]), at(list[i + 1]), at(list[i + 2])};
            if (Distance(p[0], p[1]) > 2.0f || Distance(p[1], p[2]) > 2.0f || Distance(p[2], p[0]) > 2.0f) {
                ++count;
            }
        }
        return count;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool vertical = c.from.x == c.to.x;
        const SVec3 off = c.to + (vertical ? SVec3(0.001f, 0.0f, 0.0f) : SVec3(0.0f, 0.001f, 0.0f));
        const std::string name = std::string("GraphicsStrokeTest_PixelLine_") + c.name;
        const TestSupport::Picture pixels = paint(name, [&](SGpuGraphics& g) { draw(g, c, c.to); });
        m_graphics->begin();
        draw(*m_graphics, c, c.to);
        if (c.model == SMatrix4x4::Identity()) {
            EXPECT_LE(longTriangles(), 2);
        }
        const TestSupport::Picture outline = paint(name + "_Reference", [&](SGpuGraphics& g) { draw(g, c, off); });
        m_graphics->begin();
        draw(*m_graphics, c, off);
        if (Distance({c.from.x, c.from.y}, {c.to.x, c.to.y}) > 4.0f) {
            EXPECT_GE(longTriangles(), c.dash > 0.0f ? 2 : 4) << "the reference is drawn as an outline";
        }
        int lit = 0;
        for (unsigned y = 0; y < pixels.height; ++y) {
            for (unsigned x = 0; x < pixels.width; ++x) {
                lit += pixels.at(x, y).a > 0 ? 1 : 0;
                ASSERT_TRUE(TestSupport::Near(pixels.at(x, y), outline.at(x, y), 1))
                    << "pixel (" << x << ", " << y << "): " << pixels.at(x, y) << " against " << outline.at(x, y);
            }
        }
        EXPECT_GT(lit, 0);
    }
}

// A line thinner than a pixel shows as much light as it covers wherever it falls between the pixel centres: the
// light summed across it, row by row, is its thickness (for a slanted line the width it cuts from a row; for a
// dashed one times the dash's share). Thicknesses from a tenth of a pixel to past one, eight positions an eighth
// of a pixel apart, along a column, along a row, slanted, dashed, and under a model transform.
TEST_F(GraphicsStrokeTest, ThinLinesKeepTheirCoverageAtEverySubPixelPosition) {
    constexpr unsigned Positions = 8;
    constexpr float Spacing = 12.0f;
    constexpr unsigned Length = 96; // rows the measured stretch spans
    struct Kind {
        const char* name;
        float slant;     // across per pixel along
        float dash, gap; // no dashes for dash 0
        bool row;        // along a pixel row (the picture's transpose is measured)
        bool model;      // moved by a model transform of half a pixel across
    };
    const Kind kinds[] = {
        {"Column", 0.0f, 0.0f, 0.0f, false, false},    {"Row", 0.0f, 0.0f, 0.0f, true, false},
        {"Slanted", 0.125f, 0.0f, 0.0f, false, false}, {"DashedColumn", 0.0f, 6.0f, 2.0f, false, false},
        {"DashedRow", 0.0f, 5.0f, 3.0f, true, false},  {"ColumnMoved", 0.0f, 0.0f, 0.0f, false, true},
    };
    const float thicknesses[] = {0.1f, 0.3f, 0.45f, 0.7f, 1.0f, 1.5f};
    for (const Kind& kind : kinds) {
        for (const float thickness : thicknesses) {
            SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(thickness));
            const unsigned wide = static_cast<unsigned>(Spacing) * Positions + 16;
            makeTarget(kind.row ? Length + 16 : wide, kind.row ? wide : Length + 16);
            m_graphics->setAutoPixelAlignment(false);
            const auto across = [&](unsigned i) { return 6.0f + (Spacing + 1.0f / Positions) * static_cast<float>(i); };
            const std::string name = std::string("GraphicsStrokeTest_ThinCoverage_") + kind.name + "_" +
                                     std::to_string(static_cast<int>(thickness * 100.0f));
            const TestSupport::Picture picture = paint(name, [&](SGpuGraphics& g) {
                g.setModelMatrix(
                    kind.model ? SMatrix4x4::Translation3D(SVec3(kind.row ? 0.0f : 0.5f, kind.row ? 0.5f : 0.0f, 0.0f))
                               : SMatrix4x4::Identity());
                for (unsigned i = 0; i < Positions; ++i) {
                    // From 4 to 4 + Length + 8 along: the measured rows 8 to 8 + Length lie well inside.
                    const float u0 = across(i), u1 = across(i) + kind.slant * (Length + 8.0f);
                    const SVec3 from = kind.row ? SVec3(4.0f, u0, 0.0f) : SVec3(u0, 4.0f, 0.0f);
                    const SVec3 to = kind.row ? SVec3(Length + 12.0f, u1, 0.0f) : SVec3(u1, Length + 12.0f, 0.0f);
                    const SPen pen(SColorF::White, thickness);
                    if (kind.dash > 0.0f) {
                        g.drawDashedLine(pen, from, to, kind.dash, kind.gap, 0.0f);
                    } else {
                        g.drawLine(pen, from, to);
                    }
                }
                g.setModelMatrix(SMatrix4x4::Identity());
            });
            const float share = kind.dash > 0.0f ? kind.dash / (kind.dash + kind.gap) : 1.0f;
            const float expected = thickness * std::sqrt(1.0f + kind.slant * kind.slant) * share;
            for (unsigned i = 0; i < Positions; ++i) {
                float sum = 0.0f;
                for (unsigned along = 8; along < 8 + Length; ++along) {
                    const float centre = across(i) + kind.slant * (static_cast<float>(along) - 3.5f);
                    const auto first = static_cast<unsigned>(centre) - 3;
                    for (unsigned k = first; k <= first + 7; ++k) {
                        sum += static_cast<float>(kind.row ? picture.at(along, k).r : picture.at(k, along).r) / 255.0f;
                    }
                }
                EXPECT_NEAR(sum / Length, expected, 0.06f * expected + 0.005f)
                    << "position " << i << " at " << across(i);
            }
        }
    }
}

TEST_F(GraphicsStrokeTest, RoundCapPointsAndDot) {
    struct Case {
        float thickness;
        unsigned perCap;
    };
    for (const Case& c : {Case{4.0f, 3}, Case{21.4f, 10}, Case{2000.0f, 256}}) {
        for (bool aa : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.thickness << " aa " << aa);
            m_graphics->setAntiAliasing(aa);
            m_graphics->begin();
            m_graphics->drawLine(SPen(kHalfRed, c.thickness, EStrokeAlign::Center, ECapStyle::Round),
                                 SVec3(5.0f, 5.0f, 0.0f), SVec3(40.0f, 20.0f, 0.0f));
            const unsigned m = c.perCap;
            EXPECT_EQ(vertexCount(), aa ? 4 * m + 2 : 2 * m + 2);
            EXPECT_EQ(indexCount(), aa ? 6 * (m - 1) + 6 + 12 * (m - 1) + 12 : 6 * (m - 1) + 6);
            expectIndicesInRange();
        }
    }

    // A zero-length line with round caps is a dot: both half discs make one circle of radius h - 0.5.
    m_graphics->setAntiAliasing(true);
    m_graphics->begin();
    m_graphics->drawLine(SPen(kHalfRed, 8.0f, EStrokeAlign::Center, ECapStyle::Round), SVec3(10.0f, 10.0f, 0.0f),
                         SVec3(10.0f, 10.0f, 0.0f));
    const unsigned m = 4; // h = 4
    const StrokePoint centre{10.5f, 10.5f};
    for (unsigned i = 0; i < m; ++i) {
        // The half circle around B is the one around A turned by 180 degrees: together one circle.
        const StrokePoint a = at(2 + i), b = at(m + 2 + i);
        EXPECT_NEAR(Distance(a, centre), 3.5f, 1e-4f);
        EXPECT_NEAR(a.x - centre.x, centre.x - b.x, 1e-4f);
        EXPECT_NEAR(a.y - centre.y, centre.y - b.y, 1e-4f);
        EXPECT_NEAR(Distance(at(2 * m + 2 + i), centre), 4.5f, 1e-4f);
        EXPECT_EQ(alpha(2 * m + 2 + i), 0.0f);
    }
    EXPECT_NEAR(at(2).y, centre.y - 3.5f, 1e-4f);     // from -90 degrees
    EXPECT_NEAR(at(m + 1).y, centre.y + 3.5f, 1e-4f); // to +90 degrees

    // Thinner than a pixel: the solid half discs shrink to the end points rather than turn inwards.
    m_graphics->begin();
    m_graphics->drawLine(SPen(kHalfRed, 0.8f, EStrokeAlign::Center, ECapStyle::Round), SVec3(0.0f, 0.0f, 0.0f),
                         SVec3(10.0f, 0.0f, 0.0f));
    EXPECT_EQ(at(2), (StrokePoint{0.5f, 0.5f}));
    EXPECT_EQ(at(m + 2), (StrokePoint{10.5f, 0.5f}));
}

TEST_F(GraphicsStrokeTest, LinesOnScreenAtDpi1And2) {
    for (float dpi : {1.0f, 2.0f}) {
        SCOPED_TRACE(dpi);
        makeTarget(static_cast<unsigned>(64 * dpi), static_cast<unsigned>(64 * dpi));
        m_graphics->setDpi(dpi);
        const std::string name = "GraphicsStrokeTest_Lines_Dpi" + std::to_string(static_cast<int>(dpi));
        const TestSupport::Picture picture = paint(name, [](SGpuGraphics& g) {
            g.drawLine(SPen(kHalfRed, 3.0f), SVec3(6, 6, 0), SVec3(58, 6, 0));
            g.drawLine(SPen(kHalfRed, 6.0f, EStrokeAlign::Center, ECapStyle::Round), SVec3(8, 16, 0), SVec3(56, 16, 0));
            g.drawLine(SPen(kHalfRed, 2.0f, EStrokeAlign::Inside), SVec3(6, 26, 0), SVec3(58, 26, 0));
            g.drawLine(SPen(kHalfRed, 2.0f, EStrokeAlign::Outside), SVec3(6, 32, 0), SVec3(58, 32, 0));
            g.drawLine(SPen(kHalfRed, 4.0f, EStrokeAlign::Center, ECapStyle::Round), SVec3(8, 42, 0), SVec3(56, 54, 0));
            g.drawLine(SPen(kHalfRed, 1.0f), SVec3(6, 58, 0), SVec3(30, 58, 0));
            g.drawHairline(SVec3(34, 58, 0), SVec3(58, 58, 0), kHalfRed);
        });
        ExpectNoDoubleBlending(picture);
        // Line ends are snapped and moved to the pixel centre before the DPI scale.
        ExpectCovered(picture, Scaled({{6.5f, 6.5f}, {58.4f, 6.5f}}, dpi), false, 120);
        ExpectCovered(picture, Scaled({{8.5f, 16.5f}, {56.5f, 16.5f}}, dpi), false, 120);
        ExpectCovered(picture, Scaled({{8.5f, 42.5f}, {56.5f, 54.5f}}, dpi), false, 100);
        // The hairline's ends are scaled first and then moved to the pixel centre; its last pixel is left out.
        ExpectCovered(picture, {{34 * dpi + 0.5f, 58 * dpi + 0.5f}, {58 * dpi - 0.5f, 58 * dpi + 0.5f}}, false, 120);
        if (dpi == 1.0f) {
            // Thickness 3 on the pixel row 6: rows 5 to 7 solid, from pixel 6 to 58; clear one pixel out.
            for (unsigned x = 6; x <= 58; ++x) {
                for (unsigned y = 5; y <= 7; ++y) {
                    ASSERT_TRUE(Near(picture.at(x, y), kSingle, 2)) << x << ", " << y << ": " << picture.at(x, y);
                }
                EXPECT_TRUE(Near(picture.at(x, 4), kClear)) << picture.at(x, 4);
                EXPECT_TRUE(Near(picture.at(x, 8), kClear)) << picture.at(x, 8);
            }
            EXPECT_TRUE(Near(picture.at(5, 6), kClear)) << picture.at(5, 6);
            EXPECT_TRUE(Near(picture.at(59, 6), kClear)) << picture.at(59, 6);
            // Thickness 2 about the pixel-centre line 26.5 covers 25.5 to 27.5; Inside moves it up by 1.
            EXPECT_TRUE(Near(picture.at(30, 25), kSingle, 2)) << picture.at(30, 25);
            EXPECT_TRUE(Near(picture.at(30, 24), Rgba{64, 0, 0, 64}, 3)) << picture.at(30, 24);
            EXPECT_TRUE(Near(picture.at(30, 26), Rgba{64, 0, 0, 64}, 3)) << picture.at(30, 26);
            EXPECT_TRUE(Near(picture.at(30, 27), kClear)) << picture.at(30, 27);
            // Outside moves it down by 1.
            EXPECT_TRUE(Near(picture.at(30, 33), kSingle, 2)) << picture.at(30, 33);
            EXPECT_TRUE(Near(picture.at(30, 31), kClear)) << picture.at(30, 31);
            // Round caps reach h beyond the end points: (8.5 - 3) and (56.5 + 3) on the row 16.
            EXPECT_GT(picture.at(6, 16).a, 100);
            EXPECT_TRUE(Near(picture.at(3, 16), kClear)) << picture.at(3, 16);
            EXPECT_GT(picture.at(58, 16).a, 100);
            EXPECT_TRUE(Near(picture.at(61, 16), kClear)) << picture.at(61, 16);
            // The hairline is exactly its pixels.
            EXPECT_TRUE(Near(picture.at(40, 58), kSingle, 2)) << picture.at(40, 58);
            EXPECT_TRUE(Near(picture.at(40, 57), kClear)) << picture.at(40, 57);
        }
    }
}

// ---- polylines ----

TEST_F(GraphicsStrokeTest, PolylineJoinsWidthsAndColours) {
    const SColorF white(1.0f, 1.0f, 1.0f, 1.0f);
    auto point = [](float x, float y, SColorF color = SColorF(1, 1, 1, 1), float w0 = 0.5f, float w1 = 0.5f) {
        return SPolygonPoint(SVec3(x, y, 0.0f), color, w0, w1);
    };
    m_graphics->setAntiAliasing(false);

    // Three points in a row, thickness 4: one band 4 wide; at the middle point both pairs coincide.
    const SPolygonPoint straight[3] = {point(0, 0), point(10, 0), point(20, 0)};
    m_graphics->begin();
    m_graphics->drawPolyline(SPen(white, 4.0f), straight, 3, false);
    ASSERT_EQ(vertexCount(), 12u);
    EXPECT_EQ(at(4), (StrokePoint{10.5f, 2.5f}));
    EXPECT_EQ(at(5), (StrokePoint{10.5f, -1.5f}));
    EXPECT_EQ(at(6), at(4));
    EXPECT_EQ(at(7), at(5));
    EXPECT_EQ(indices(), (std::vector<unsigned>{2, 3, 5, 5, 4, 2, 6, 7, 9, 9, 8, 6}));
    // The texture coordinate runs from 0 at the first point to 1 at the last.
    EXPECT_EQ(vertex(0).texcoord.u, 0.0f);
    EXPECT_NEAR(vertex(8).texcoord.u, 1.0f, 1e-6f);
    EXPECT_EQ(vertex(8).texcoord.v, 1.0f);
    EXPECT_EQ(vertex(9).texcoord.v, 0.0f);

    // A right angle is mitred: the body corner lies width / sin 45 degrees from the point, on the bisector.
    const SPolygonPoint corner[3] = {point(0, 0), point(10, 0), point(10, 10)};
    m_graphics->begin();
    m_graphics->drawPolyline(SPen(white, 4.0f), corner, 3, false);
    const StrokePoint c{10.5f, 0.5f};
    EXPECT_NEAR(Distance(at(4), c), 2.0f * std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(at(4).x, 8.5f, 1e-4f);
    EXPECT_NEAR(at(4).y, 2.5f, 1e-4f);
    EXPECT_NEAR(at(5).x, 12.5f, 1e-4f);
    EXPECT_NEAR(at(5).y, -1.5f, 1e-4f);
    EXPECT_EQ(at(6), at(4));

    // Turning back within about 2.9 degrees keeps the two segment normals: no miter spike.
    const SPolygonPoint back[3] = {point(0, 0), point(40, 0), point(0, 1)};
    m_graphics->begin();
    m_graphics->drawPolyline(SPen(white, 4.0f), back, 3, false);
    EXPECT_NE(at(4), at(6));
    EXPECT_NEAR(Distance(at(4), {40.5f, 0.5f}), 2.0f, 1e-4f);

    // Point colours multiply the pen; width0 0 and width1 1 lay the whole thickness on the +normal side.
    const SPolygonPoint coloured[2] = {point(0, 0, SColorF(0, 1, 0, 1), 0.0f, 1.0f),
                                       point(10, 0, SColorF(0, 0, 1, 0.5f), 0.0f, 1.0f)};
    m_graphics->begin();
    m_graphics->drawPolyline(SPen(white, 4.0f), coloured, 2, false);
    EXPECT_EQ(at(2), (StrokePoint{0.5f, 0.5f}));
    EXPECT_EQ(at(3), (StrokePoint{0.5f, -3.5f}));
    EXPECT_EQ(vertex(0).color.g, 1.0f);
    EXPECT_EQ(vertex(4).color.b, 1.0f);
    EXPECT_EQ(vertex(4).color.a, 0.5f);
}

TEST_F(GraphicsStrokeTest, PolylineOpenAndClosedWithFringe) {
    const SPen pen(SColorF(1.0f, 1.0f, 1.0f, 1.0f), 3.0f);
    const SPolygonPoint triangle[3] = {SPolygonPoint(SVec3(0, 0, 0), SColorF(1, 0, 0, 1), 0.5f, 0.5f),
                                       SPolygonPoint(SVec3(20, 0, 0), SColorF(0, 1, 0, 1), 0.5f, 0.5f),
                                       SPolygonPoint(SVec3(10, 15, 0), SColorF(0, 0, 1, 1), 0.5f, 0.5f)};
    m_graphics->begin();
    m_graphics->drawPolyline(pen, triangle, 3, true);
    EXPECT_EQ(vertexCount(), 24u);
    EXPECT_EQ(indexCount(), 3u * 18u); // three strips, no end fades
    expectIndicesInRange();

    m_graphics->begin();
    m_graphics->drawPolyline(pen, triangle, 3, false);
    EXPECT_EQ(vertexCount(), 28u);
    EXPECT_EQ(indexCount(), 12u + 2u * 18u + 12u); // start fade, two strips, end fade
    expectIndicesInRange();
    // The start fade: k2 and k3 of the first point moved one pixel away from the second point, transparent red.
    EXPECT_EQ(at(24), (StrokePoint{at(2).x - 1.0f, at(2).y}));
    EXPECT_EQ(at(25), (StrokePoint{at(3).x - 1.0f, at(3).y}));
    EXPECT_EQ(vertex(24).color.r, 1.0f);
    EXPECT_EQ(alpha(24), 0.0f);
    // Fringe half widths are the body's plus one pixel (thickness 3 less the pixel the fringe takes: 1 each).
    EXPECT_NEAR(Distance(at(6), at(2)), 1.0f, 1e-5f);
    const std::vector<unsigned> list = indices();
    EXPECT_EQ(std::vector<unsigned>(list.begin(), list.begin() + 12),
              (std::vector<unsigned>{2, 24, 25, 25, 3, 2, 7, 3, 25, 2, 6, 24}));
    // The end fade continues past the last point's body, away from the point before it.
    const StrokePoint before{10.5f, 15.5f};
    EXPECT_GT(Distance(at(26), before), Distance(at(16), before));
    EXPECT_EQ(std::vector<unsigned>(list.end() - 12, list.end()),
              (std::vector<unsigned>{26, 16, 17, 17, 27, 26, 16, 26, 20, 17, 21, 27}));

    // A very sharp join: the fringe reaches at most 100 pixels from the point.
    const SPolygonPoint spike[3] = {SPolygonPoint(SVec3(0, 0, 0), SColorF(1, 1, 1, 1), 0.5f, 0.5f),
                                    SPolygonPoint(SVec3(100, 0, 0), SColorF(1, 1, 1, 1), 0.5f, 0.5f),
                                    SPolygonPoint(SVec3(0, 10, 0), SColorF(1, 1, 1, 1), 0.5f, 0.5f)};
    m_graphics->begin();
    m_graphics->drawPolyline(SPen(SColorF(1, 1, 1, 1), 11.0f), spike, 3, false);
    const StrokePoint middle{100.5f, 0.5f};
    EXPECT_NEAR(Distance(at(12), middle), 100.0f, 1e-3f);
    EXPECT_GT(Distance(at(8), middle), 50.0f); // the body itself has no limit
}

TEST_F(GraphicsStrokeTest, PolylinesOnScreenAtDpi1And2) {
    for (float dpi : {1.0f, 2.0f}) {
        SCOPED_TRACE(dpi);
        makeTarget(static_cast<unsigned>(64 * dpi), static_cast<unsigned>(64 * dpi));
        m_graphics->setDpi(dpi);
        const std::vector<StrokePoint> square = {{8, 8}, {28, 8}, {28, 28}, {8, 28}};
        const std::vector<StrokePoint> zigzag = {{36, 26}, {42, 8}, {48, 26}, {54, 8}, {58, 20}};
        const std::vector<StrokePoint> triangle = {{8, 56}, {30, 36}, {56, 58}};
        auto points = [](const std::vector<StrokePoint>& path, bool rainbow) {
            std::vector<SPolygonPoint> result;
            const SColorF colours[3] = {SColorF(1, 0, 0, 1), SColorF(0, 1, 0, 1), SColorF(0, 0, 1, 1)};
            for (size_t i = 0; i < path.size(); ++i) {
                result.emplace_back(SVec3(path[i].x, path[i].y, 0.0f), rainbow ? colours[i % 3] : SColorF(1, 1, 1, 1),
                                    0.5f, 0.5f);
            }
            return result;
        };
        const std::string name = "GraphicsStrokeTest_Polylines_Dpi" + std::to_string(static_cast<int>(dpi));
        const TestSupport::Picture picture = paint(name, [&](SGpuGraphics& g) {
            const std::vector<SPolygonPoint> a = points(square, false), b = points(zigzag, false),
                                             c = points(triangle, true);
            g.drawPolyline(SPen(kHalfRed, 4.0f), a.data(), static_cast<unsigned>(a.size()), true);
            g.drawPolyline(SPen(kHalfRed, 3.0f), b.data(), static_cast<unsigned>(b.size()), false);
            g.drawPolyline(SPen(SColorF(1, 1, 1, 0.5f), 5.0f), c.data(), static_cast<unsigned>(c.size()), true);
        });
        ExpectNoDoubleBlending(picture);
        // Polyline points are scaled first, then snapped and moved to the pixel centre.
        auto shifted = [dpi](std::vector<StrokePoint> path) {
            for (StrokePoint& p : path) {
                p = {p.x * dpi + 0.5f, p.y * dpi + 0.5f};
            }
            return path;
        };
        ExpectCovered(picture, shifted(square), true, 120);
        ExpectCovered(picture, shifted(zigzag), false, 110);
        ExpectCovered(picture, shifted(triangle), true, 120);
        if (dpi == 1.0f) {
            // The mitred corner of the square is solid out to its corner pixel, the middle of the square clear.
            EXPECT_TRUE(Near(picture.at(7, 7), kSingle, 2)) << picture.at(7, 7);
            EXPECT_TRUE(Near(picture.at(29, 29), kSingle, 2)) << picture.at(29, 29);
            EXPECT_TRUE(Near(picture.at(18, 18), kClear)) << picture.at(18, 18);
            // The zigzag's open ends fade one pixel beyond the end points; nothing further.
            EXPECT_TRUE(Near(picture.at(58, 23), kClear)) << picture.at(58, 23);
        }
    }
}

// ---- rectangles ----

TEST_F(GraphicsStrokeTest, RectangleRings) {
    const SRectF square(0.0f, 0.0f, 10.0f, 10.0f);
    const SRectF uniform(1.0f, 1.0f, 1.0f, 1.0f);
    m_graphics->setAntiAliasing(false);
    m_graphics->begin();
    m_graphics->drawRect(SPen(kHalfRed, 1.0f), square, uniform);
    EXPECT_EQ(positions(),
              (std::vector<StrokePoint>{{1, 1}, {9, 1}, {9, 9}, {1, 9}, {0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    EXPECT_EQ(indices(),
              (std::vector<unsigned>{1, 0, 4, 4, 5, 1, 2, 1, 5, 5, 6, 2, 2, 6, 7, 7, 3, 2, 3, 7, 4, 4, 0, 3}));

    struct Case {
        EStrokeAlign align;
        float outer, inner; // left/top edges; the right/bottom ones mirror them about 5
    };
    for (const Case& c :
         {Case{EStrokeAlign::Inside, 0, 3}, Case{EStrokeAlign::Outside, -2, 1}, Case{EStrokeAlign::Center, -1, 2}}) {
        SCOPED_TRACE(static_cast<int>(c.align));
        m_graphics->begin();
        m_graphics->drawRect(SPen(kHalfRed, 3.0f, c.align), square, uniform);
        EXPECT_EQ(at(0), (StrokePoint{c.inner, c.inner}));
        EXPECT_EQ(at(2), (StrokePoint{10 - c.inner, 10 - c.inner}));
        EXPECT_EQ(at(4), (StrokePoint{c.outer, c.outer}));
        EXPECT_EQ(at(6), (StrokePoint{10 - c.outer, 10 - c.outer}));
    }

    // Anti-aliased: a body of no width on the pixel centres, fringes half a pixel either side... one pixel out.
    m_graphics->setAntiAliasing(true);
    m_graphics->begin();
    m_graphics->drawRect(SPen(kHalfRed, 1.0f), square, uniform);
    ASSERT_EQ(vertexCount(), 16u);
    EXPECT_EQ(at(0), (StrokePoint{0.5f, 0.5f}));
    EXPECT_EQ(at(4), (StrokePoint{0.5f, 0.5f}));
    EXPECT_EQ(at(6), (StrokePoint{9.5f, 9.5f}));
    EXPECT_EQ(at(8), (StrokePoint{-0.5f, -0.5f}));
    EXPECT_EQ(at(10), (StrokePoint{10.5f, 10.5f}));
    EXPECT_EQ(at(12), (StrokePoint{1.5f, 1.5f}));
    EXPECT_EQ(at(14), (StrokePoint{8.5f, 8.5f}));
    EXPECT_EQ(alpha(7), 0.5f);
    EXPECT_EQ(alpha(8), 0.0f);
    EXPECT_EQ(indexCount(), 72u);
    expectIndicesInRange();

    // Sides (0, 1, 0, 1): the left and right sides have no width but still fade over half a pixel.
    m_graphics->begin();
    m_graphics->drawRect(SPen(kHalfRed, 1.0f), square, SRectF(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(at(0).x, 0.5f);
    EXPECT_EQ(at(4).x, 0.5f);
    EXPECT_EQ(at(8).x, 0.0f);
    EXPECT_EQ(at(12).x, 1.0f);

    // DPI 1.5: the widths 1.5 are snapped to 2.
    m_graphics->setAntiAliasing(false);
    m_graphics->setDpi(1.5f);
    m_graphics->begin();
    m_graphics->drawRect(SPen(kHalfRed, 1.0f), square, uniform);
    EXPECT_EQ(at(4), (StrokePoint{-0.5f, -0.5f}));
    EXPECT_EQ(at(0), (StrokePoint{1.5f, 1.5f}));
    EXPECT_EQ(at(6), (StrokePoint{15.5f, 15.5f}));

    // Strokes wider than the rectangle: the inner ring closes up instead of crossing over.
    m_graphics->setDpi(1.0f);
    m_graphics->begin();
    m_graphics->drawRect(SPen(kHalfRed, 6.0f), SRectF(0, 0, 4, 4), uniform);
    EXPECT_EQ(at(0), at(2));
    EXPECT_EQ(at(0), (StrokePoint{0.5f, 0.5f}));
    EXPECT_EQ(at(4), (StrokePoint{-2.5f, -2.5f}));
    EXPECT_EQ(at(6), (StrokePoint{6.5f, 6.5f}));
    // Two pixels square with thickness 1: the bodies stay on the pixel centres and the inner fringes, which
    // would cross, end in the middle.
    m_graphics->setAntiAliasing(true);
    m_graphics->begin();
    m_graphics->drawRect(SPen(kHalfRed, 1.0f), SRectF(0, 0, 2, 2), uniform);
    EXPECT_EQ(at(0), (StrokePoint{0.5f, 0.5f}));
    EXPECT_EQ(at(2), (StrokePoint{1.5f, 1.5f}));
    EXPECT_EQ(at(12), (StrokePoint{1.0f, 1.0f}));
    EXPECT_EQ(at(14), (StrokePoint{1.0f, 1.0f}));
}

TEST_F(GraphicsStrokeTest, RectanglesOnScreenAtDpi1And2) {
    for (float dpi : {1.0f, 2.0f}) {
        SCOPED_TRACE(dpi);
        makeTarget(static_cast<unsigned>(64 * dpi), static_cast<unsigned>(64 * dpi));
        m_graphics->setDpi(dpi);
        const SRectF uniform(1, 1, 1, 1);
        const std::string name = "GraphicsStrokeTest_Rects_Dpi" + std::to_string(static_cast<int>(dpi));
        const TestSupport::Picture picture = paint(name, [&](SGpuGraphics& g) {
            g.drawRect(SPen(kHalfRed, 1.0f), SRectF(4, 4, 28, 20), uniform);
            g.drawRect(SPen(kHalfRed, 3.0f, EStrokeAlign::Inside), SRectF(34, 4, 60, 20), uniform);
            g.drawRect(SPen(kHalfRed, 3.0f, EStrokeAlign::Outside), SRectF(8, 28, 26, 42), uniform);
            g.drawRect(SPen(kHalfRed, 2.0f), SRectF(36, 28, 60, 44), SRectF(1, 2, 0, 1.5f));
            g.drawRect(SPen(kHalfRed, 6.0f), SRectF(8, 52, 12, 56), uniform); // wider than itself
            g.drawRect(SPen(kHalfRed, 1.0f), SRectF(20, 50, 40, 60), uniform);
        });
        ExpectNoDoubleBlending(picture);
        // Centre lines of the bands in pixels: Center on the edge pixels' centres, Inside and Outside half
        // the width in from the rectangle's edge, or out from its edge pixels' outer side.
        const float d = dpi, half = 1.5f * dpi;
        ExpectCovered(picture, Box(4 * d + 0.5f, 4 * d + 0.5f, 28 * d - 0.5f, 20 * d - 0.5f), true, 120);
        ExpectCovered(picture, Box(34 * d + half, 4 * d + half, 60 * d - half, 20 * d - half), true, 120);
        ExpectCovered(picture, Box(8 * d - half + 1, 28 * d - half + 1, 26 * d - 1 + half, 42 * d - 1 + half), true,
                      120);
        ExpectCovered(picture,
                      {{60 * d - 3, 28 * d + 0.5f},
                       {36 * d + 0.5f, 28 * d + 0.5f},
                       {36 * d + 0.5f, 44 * d - 0.5f},
                       {60 * d - 3, 44 * d - 0.5f}},
                      false, 120); // no right side
        ExpectCovered(picture, Box(8 * d + 0.5f, 52 * d + 0.5f, 12 * d - 0.5f, 56 * d - 0.5f), true, 120);
        if (dpi == 1.0f) {
            // A one-pixel frame on the edge pixels: corners once, like the sides; inside and outside clear.
            for (unsigned x = 4; x < 28; ++x) {
                ASSERT_TRUE(Near(picture.at(x, 4), kSingle, 2)) << x << ": " << picture.at(x, 4);
                ASSERT_TRUE(Near(picture.at(x, 19), kSingle, 2)) << x << ": " << picture.at(x, 19);
                ASSERT_TRUE(Near(picture.at(x, 5), x == 4 || x == 27 ? kSingle : kClear, 2))
                    << x << ": " << picture.at(x, 5);
                ASSERT_TRUE(Near(picture.at(x, 3), kClear)) << x << ": " << picture.at(x, 3);
            }
            // Thickness 3 inside (34, 4, 60, 20): pixels 34 to 36 and 57 to 59 on the sides.
            EXPECT_TRUE(Near(picture.at(36, 10), kSingle, 2)) << picture.at(36, 10);
            EXPECT_TRUE(Near(picture.at(37, 10), kClear)) << picture.at(37, 10);
            EXPECT_TRUE(Near(picture.at(33, 10), kClear)) << picture.at(33, 10);
            // Outside (8, 28, 26, 42): the edge pixel 8 and the two left of it.
            EXPECT_TRUE(Near(picture.at(6, 35), kSingle, 2)) << picture.at(6, 35);
            EXPECT_TRUE(Near(picture.at(8, 35), kSingle, 2)) << picture.at(8, 35);
            EXPECT_TRUE(Near(picture.at(5, 35), kClear)) << picture.at(5, 35);
            EXPECT_TRUE(Near(picture.at(9, 35), kClear)) << picture.at(9, 35);
            // The rectangle narrower than its stroke is one solid block.
            for (unsigned y = 50; y < 58; ++y) {
                for (unsigned x = 6; x < 14; ++x) {
                    ASSERT_TRUE(Near(picture.at(x, y), kSingle, 2)) << x << ", " << y << ": " << picture.at(x, y);
                }
            }
        }
    }
}

// ---- rounded rectangles ----

TEST_F(GraphicsStrokeTest, RoundRectangleRadiiAndRings) {
    const SRectF uniform(1, 1, 1, 1);
    m_graphics->setAntiAliasing(false);

    // Radii 0 still make arcs of radius 0.01 with 6 segments per corner: 7 points x 4 corners x 2.
    m_graphics->begin();
    m_graphics->drawRoundRect(SPen(kHalfRed, 1.0f), SRectF(0, 0, 10, 10), SRectCornerF(0.0f), uniform);
    ASSERT_EQ(vertexCount(), 56u);
    EXPECT_EQ(indexCount(), 28u * 6u);
    expectIndicesInRange();
    // Centre, thickness 1: the outer edge is the rectangle, the inner edge one pixel in.
    EXPECT_NEAR(at(0).x, 0.0f, 0.02f); // top-left outer at 180 degrees
    EXPECT_NEAR(at(0).y, 0.0f, 0.02f);
    EXPECT_NEAR(at(1).x, 1.0f, 0.02f); // its inner point
    EXPECT_NEAR(at(1).y, 1.0f, 0.02f);
    EXPECT_NEAR(at(4).x, 10.0f, 0.02f); // bottom-right outer
    EXPECT_NEAR(at(5).x, 9.0f, 0.02f);

    // Radii larger than the rectangle are fitted: an outer edge 20 wide with 15 and 15 on top gets 10 and 10.
    m_graphics->begin();
    m_graphics->drawRoundRect(SPen(kHalfRed, 1.0f), SRectF(0, 0, 20, 40), SRectCornerF(15.0f, 15.0f, 0.0f, 0.0f),
                              uniform);
    EXPECT_NEAR(at(0).x, 0.0f, 1e-4f); // top-left at 180 degrees: (X0, Y0 + 10)
    EXPECT_NEAR(at(0).y, 10.0f, 1e-4f);
    EXPECT_NEAR(at(2).x, 10.0f, 1e-4f); // top-right at -90 degrees: (X1 - 10, Y0)
    EXPECT_NEAR(at(2).y, 0.0f, 1e-4f);
    for (const StrokePoint& p : positions()) {
        EXPECT_TRUE(p.x >= -1e-3f && p.x <= 20.001f && p.y >= -1e-3f && p.y <= 40.001f) << p;
    }

    // Arc resolution: a radius of 40 gives 6 segments, 400 gives 64.
    for (auto [radius, segments] : {std::pair{40.0f, 6u}, std::pair{400.0f, 64u}}) {
        m_graphics->begin();
        m_graphics->drawRoundRect(SPen(kHalfRed, 1.0f), SRectF(0, 0, 1000, 1000), SRectCornerF(radius), uniform);
        EXPECT_EQ(vertexCount(), 8u * (segments + 1)) << radius;
    }

    // A corner radius smaller than the side widths: the inner corner is sharp.
    m_graphics->begin();
    m_graphics->drawRoundRect(SPen(kHalfRed, 4.0f, EStrokeAlign::Inside), SRectF(0, 0, 40, 40), SRectCornerF(2.0f),
                              uniform);
    for (unsigned j = 0; j <= 6; ++j) {
        EXPECT_EQ(at(8 * j + 1), (StrokePoint{4.0f, 4.0f})) << j;
    }

    // Strokes wider than the shape: both inner edges meet (no hole between them, no overlap).
    m_graphics->begin();
    m_graphics->drawRoundRect(SPen(kHalfRed, 8.0f, EStrokeAlign::Inside), SRectF(0, 0, 10, 40), SRectCornerF(1.0f),
                              uniform);
    EXPECT_NEAR(at(1).x, 2.0f, 1e-4f); // top-left inner
    EXPECT_NEAR(at(3).x, 2.0f, 1e-4f); // top-right inner

    // Anti-aliased: outer, inner, outer fringe one pixel further out, inner fringe one pixel further in.
    m_graphics->setAntiAliasing(true);
    m_graphics->begin();
    m_graphics->drawRoundRect(SPen(kHalfRed, 3.0f), SRectF(0, 0, 40, 40), SRectCornerF(10.0f), uniform);
    ASSERT_EQ(vertexCount(), 16u * 7u);
    EXPECT_EQ(indexCount(), 28u * 18u);
    expectIndicesInRange();
    // Top-left at 180 degrees: widths 3 - 1 = 2 centred on 0.5: the outer edge at -0.5, inner at 1.5.
    EXPECT_NEAR(at(0).x, -0.5f, 1e-4f);
    EXPECT_NEAR(at(1).x, 1.5f, 1e-4f);
    EXPECT_NEAR(at(2).x, -1.5f, 1e-4f);
    EXPECT_NEAR(at(3).x, 2.5f, 1e-4f);
    EXPECT_EQ(alpha(1), 0.5f);
    EXPECT_EQ(alpha(2), 0.0f);
}

TEST_F(GraphicsStrokeTest, RoundRectanglesOnScreenAtDpi1And2) {
    for (float dpi : {1.0f, 2.0f}) {
        SCOPED_TRACE(dpi);
        makeTarget(static_cast<unsigned>(64 * dpi), static_cast<unsigned>(64 * dpi));
        m_graphics->setDpi(dpi);
        const SRectF uniform(1, 1, 1, 1);
        const std::string name = "GraphicsStrokeTest_RoundRects_Dpi" + std::to_string(static_cast<int>(dpi));
        const TestSupport::Picture picture = paint(name, [&](SGpuGraphics& g) {
            g.drawRoundRect(SPen(kHalfRed, 1.0f), SRectF(4, 4, 28, 22), SRectCornerF(6.0f), uniform);
            g.drawRoundRect(SPen(kHalfRed, 3.0f, EStrokeAlign::Inside), SRectF(34, 4, 60, 22),
                            SRectCornerF(8.0f, 2.0f, 2.0f, 8.0f), uniform);
            g.drawRoundRect(SPen(kHalfRed, 3.0f, EStrokeAlign::Outside), SRectF(8, 30, 26, 44), SRectCornerF(4.0f),
                            uniform);
            g.drawRoundRect(SPen(kHalfRed, 2.0f), SRectF(36, 30, 60, 46), SRectCornerF(5.0f), SRectF(1, 2, 0.5f, 1));
            g.drawRoundRect(SPen(kHalfRed, 2.0f), SRectF(4, 50, 30, 60), SRectCornerF(40.0f), uniform); // too big
            g.drawRoundRect(SPen(kHalfRed, 8.0f, EStrokeAlign::Inside), SRectF(36, 50, 46, 62), SRectCornerF(2.0f),
                            uniform); // wider than itself
        });
        ExpectNoDoubleBlending(picture);
        if (dpi == 1.0f) {
            // Straight parts of the thin outline: one pixel, single coverage, clear inside.
            EXPECT_TRUE(Near(picture.at(16, 4), kSingle, 2)) << picture.at(16, 4);
            EXPECT_TRUE(Near(picture.at(16, 5), kClear, 2)) << picture.at(16, 5);
            EXPECT_TRUE(Near(picture.at(4, 13), kSingle, 2)) << picture.at(4, 13);
            EXPECT_TRUE(Near(picture.at(16, 3), kClear, 2)) << picture.at(16, 3);
            // The rounded corner leaves the corner pixel clear.
            EXPECT_TRUE(Near(picture.at(4, 4), kClear, 2)) << picture.at(4, 4);
            // The too-wide stroke fills its shape without a hole.
            for (unsigned y = 52; y < 60; ++y) {
                for (unsigned x = 37; x < 45; ++x) {
                    ASSERT_GT(picture.at(x, y).a, 120) << x << ", " << y << ": " << picture.at(x, y);
                }
            }
        }
        // Continuity all round the thin outline: its band (dpi - 1 wide, fringes aside) starts at the outer edge
        // l * dpi + 1 - dpi / 2; the arcs are centred a radius in from there.
        const float d = dpi, band = (dpi - 1.0f) * 0.5f, edge = 1.0f - dpi * 0.5f + band;
        ExpectCovered(picture, RoundedBox(4 * d + edge, 4 * d + edge, 28 * d - edge, 22 * d - edge, 6 * d - band), true,
                      60);
        ExpectCovered(picture, {{12 * d, 50 * d + 0.5f}, {22 * d, 50 * d + 0.5f}}, false, 120);
    }
}

// ---- ellipses ----

TEST_F(GraphicsStrokeTest, EllipseSegmentsAndBands) {
    struct Case {
        float width, height;
        unsigned char segments;
        unsigned expected;
    };
    for (const Case& c : {Case{100, 50, 0, 41}, Case{10, 10, 0, 12}, Case{1000, 1000, 0, 128}, Case{10, 10, 5, 5}}) {
        for (bool aa : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " aa " << aa);
            m_graphics->setAntiAliasing(aa);
            m_graphics->begin();
            m_graphics->drawEllipse(SPen(kHalfRed, 2.0f), SRectF(0, 0, c.width, c.height), c.segments);
            const unsigned n = c.expected;
            ASSERT_EQ(vertexCount(), (aa ? 4 : 2) * (n + 1));
            EXPECT_EQ(indexCount(), (aa ? 18 : 6) * n);
            expectIndicesInRange();
            // The ring closes: the last point falls on the first.
            const unsigned stride = aa ? 4 : 2;
            EXPECT_NEAR(at(stride * n).x, at(0).x, 1e-3f);
            EXPECT_NEAR(at(stride * n).y, at(0).y, 1e-3f);
        }
    }

    // (0, 0, 10, 10): centre (5, 5), radii 4 on the centre line. Centre, thickness 1, no anti-aliasing, many
    // segments: the band runs from about 3.5 to 4.5 from the centre.
    m_graphics->setAntiAliasing(false);
    m_graphics->begin();
    m_graphics->drawEllipse(SPen(kHalfRed, 1.0f), SRectF(0, 0, 10, 10), 128);
    const StrokePoint centre{5.0f, 5.0f};
    for (unsigned k = 0; k <= 128; ++k) {
        EXPECT_NEAR(Distance(at(2 * k), centre), 3.5f, 0.01f) << k;
        EXPECT_NEAR(Distance(at(2 * k + 1), centre), 4.5f, 0.01f) << k;
    }

    // Inside and Outside put the band on either side of the centre line.
    for (auto [align, inner, outer] :
         {std::tuple{EStrokeAlign::Inside, 4.0f - 1.5f, 4.5f}, std::tuple{EStrokeAlign::Outside, 3.5f, 4.0f + 1.5f}}) {
        m_graphics->begin();
        m_graphics->drawEllipse(SPen(kHalfRed, 2.0f, align), SRectF(0, 0, 10, 10), 128);
        EXPECT_NEAR(Distance(at(0), centre), inner, 0.01f);
        EXPECT_NEAR(Distance(at(1), centre), outer, 0.01f);
    }

    // Four segments on a square: a diamond whose corners stretch the width by 1 / sin 45 degrees.
    m_graphics->begin();
    m_graphics->drawEllipse(SPen(kHalfRed, 2.0f), SRectF(0, 0, 10, 10), 4);
    EXPECT_NEAR(at(1).x, 9.0f + std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(at(1).y, 5.0f, 1e-4f);
    EXPECT_NEAR(at(0).x, 9.0f - std::sqrt(2.0f), 1e-4f);

    // Anti-aliased fringes: one pixel (lengthened for the miter) beyond either edge of the band.
    m_graphics->setAntiAliasing(true);
    m_graphics->begin();
    m_graphics->drawEllipse(SPen(kHalfRed, 3.0f), SRectF(0, 0, 21, 21), 128);
    const StrokePoint middle{10.5f, 10.5f};
    EXPECT_NEAR(Distance(at(0), middle), 9.5f - 1.0f, 0.01f);
    EXPECT_NEAR(Distance(at(1), middle), 9.5f + 1.0f, 0.01f);
    EXPECT_NEAR(Distance(at(2), middle), 9.5f - 2.0f, 0.01f);
    EXPECT_NEAR(Distance(at(3), middle), 9.5f + 2.0f, 0.01f);
    EXPECT_EQ(alpha(1), 0.5f);
    EXPECT_EQ(alpha(3), 0.0f);
}

TEST_F(GraphicsStrokeTest, EllipsesOnScreenAtDpi1And2) {
    for (float dpi : {1.0f, 2.0f}) {
        SCOPED_TRACE(dpi);
        makeTarget(static_cast<unsigned>(64 * dpi), static_cast<unsigned>(64 * dpi));
        m_graphics->setDpi(dpi);
        const std::string name = "GraphicsStrokeTest_Ellipses_Dpi" + std::to_string(static_cast<int>(dpi));
        const TestSupport::Picture picture = paint(name, [&](SGpuGraphics& g) {
            g.drawEllipse(SPen(kHalfRed, 1.0f), SRectF(4, 4, 28, 28), 0);
            g.drawEllipse(SPen(kHalfRed, 3.0f, EStrokeAlign::Inside), SRectF(34, 4, 60, 24), 0);
            g.drawEllipse(SPen(kHalfRed, 3.0f, EStrokeAlign::Outside), SRectF(8, 36, 26, 56), 0);
            g.drawEllipse(SPen(kHalfRed, 2.0f), SRectF(36, 34, 60, 58), 6);
        });
        ExpectNoDoubleBlending(picture);
        // The centre line through the edge pixels' centres, then the band's middle moved in or out by half
        // the width less the fringe's pixel.
        auto centreLine = [dpi](float l, float t, float r, float b, float shift) {
            const float x0 = l * dpi + 0.5f, x1 = r * dpi - 0.5f, y0 = t * dpi + 0.5f, y1 = b * dpi - 0.5f;
            const float rx = (x1 - x0 - 1.0f) * 0.5f, ry = (y1 - y0 - 1.0f) * 0.5f;
            return EllipsePath(x0 + rx + 0.5f, y0 + ry + 0.5f, rx + shift, ry + shift);
        };
        const float wide = (3.0f * dpi - 1.0f) * 0.5f;
        ExpectCovered(picture, centreLine(4, 4, 28, 28, 0.0f), true, 30);
        ExpectCovered(picture, centreLine(34, 4, 60, 24, -wide), true, 90);
        ExpectCovered(picture, centreLine(8, 36, 26, 56, wide), true, 90);
        if (dpi == 1.0f) {
            EXPECT_TRUE(Near(picture.at(16, 16), kClear)) << picture.at(16, 16);
            EXPECT_TRUE(Near(picture.at(2, 16), kClear)) << picture.at(2, 16);
        }
    }
}

// ---- degenerate input ----

TEST_F(GraphicsStrokeTest, DegenerateInputDrawsNothing) {
    const SPolygonPoint one[1] = {SPolygonPoint(SVec3(1, 1, 0), SColorF(1, 1, 1, 1), 0.5f, 0.5f)};
    const SPolygonPoint two[2] = {one[0], SPolygonPoint(SVec3(9, 1, 0), SColorF(1, 1, 1, 1), 0.5f, 0.5f)};
    const SRectF uniform(1, 1, 1, 1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<void(SGpuGraphics&)> draw;
    };
    const std::vector<Case> cases = {
        {"polyline without points", [&](SGpuGraphics& g) { g.drawPolyline(SPen(kHalfRed, 2.0f), nullptr, 5, false); }},
        {"polyline of no point", [&](SGpuGraphics& g) { g.drawPolyline(SPen(kHalfRed, 2.0f), one, 0, true); }},
        {"polyline of one point", [&](SGpuGraphics& g) { g.drawPolyline(SPen(kHalfRed, 2.0f), one, 1, false); }},
        {"polyline of no width", [&](SGpuGraphics& g) { g.drawPolyline(SPen(kHalfRed, 0.0f), two, 2, false); }},
        {"polyline of negative width", [&](SGpuGraphics& g) { g.drawPolyline(SPen(kHalfRed, -3.0f), two, 2, true); }},
        {"line of no width", [&](SGpuGraphics& g) { g.drawLine(SPen(kHalfRed, 0.0f), SVec3(1, 1), SVec3(20, 9)); }},
        {"round line of negative width",
         [&](SGpuGraphics& g) {
             g.drawLine(SPen(kHalfRed, -2.0f, EStrokeAlign::Center, ECapStyle::Round), SVec3(1, 1), SVec3(20, 9));
         }},
        {"line of NaN width", [&](SGpuGraphics& g) { g.drawLine(SPen(kHalfRed, nan), SVec3(1, 1), SVec3(20, 9)); }},
        {"empty rectangle", [&](SGpuGraphics& g) { g.drawRect(SPen(kHalfRed, 2.0f), SRectF(5, 5, 5, 20), uniform); }},
        {"inverted rectangle",
         [&](SGpuGraphics& g) { g.drawRect(SPen(kHalfRed, 2.0f), SRectF(20, 5, 5, 20), uniform); }},
        {"rectangle of no width",
         [&](SGpuGraphics& g) { g.drawRect(SPen(kHalfRed, 0.0f), SRectF(1, 1, 9, 9), uniform); }},
        {"rectangle of negative sides",
         [&](SGpuGraphics& g) { g.drawRect(SPen(kHalfRed, 2.0f), SRectF(1, 1, 9, 9), SRectF(-1, 0, -2, 0)); }},
        {"rectangle of unknown alignment",
         [&](SGpuGraphics& g) {
             g.drawRect(SPen(kHalfRed, 2.0f, static_cast<EStrokeAlign>(9)), SRectF(1, 1, 9, 9), uniform);
         }},
        {"empty rounded rectangle",
         [&](SGpuGraphics& g) {
             g.drawRoundRect(SPen(kHalfRed, 2.0f), SRectF(5, 5, 30, 5), SRectCornerF(3.0f), uniform);
         }},
        {"rounded rectangle of negative width",
         [&](SGpuGraphics& g) {
             g.drawRoundRect(SPen(kHalfRed, -1.0f), SRectF(5, 5, 30, 30), SRectCornerF(3.0f), uniform);
         }},
        {"empty ellipse", [&](SGpuGraphics& g) { g.drawEllipse(SPen(kHalfRed, 2.0f), SRectF(5, 5, 5, 5), 0); }},
        {"ellipse of no width", [&](SGpuGraphics& g) { g.drawEllipse(SPen(kHalfRed, 0.0f), SRectF(5, 5, 30, 30), 0); }},
        {"ellipse of two segments",
         [&](SGpuGraphics& g) { g.drawEllipse(SPen(kHalfRed, 2.0f), SRectF(5, 5, 30, 30), 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_graphics->begin();
        c.draw(*m_graphics);
        EXPECT_EQ(vertexCount(), 0u);
        EXPECT_EQ(indexCount(), 0u);
        EXPECT_EQ(m_graphics->getDrawCalls().size(), 0);
        // The next shape is drawn as usual.
        m_graphics->fillRect(SBrush(kHalfRed), SRectF(0, 0, 4, 4));
        EXPECT_EQ(vertexCount(), 8u);
        m_graphics->end();
    }

    // Radii far larger than the rectangle, negative radii: fitted inside the outline, nothing outside it.
    for (const SRectCornerF& radii : {SRectCornerF(1000.0f), SRectCornerF(-5.0f, 1e6f, 0.0f, -1.0f)}) {
        for (bool aa : {false, true}) {
            m_graphics->setAntiAliasing(aa);
            m_graphics->begin();
            m_graphics->drawRoundRect(SPen(kHalfRed, 2.0f, EStrokeAlign::Inside), SRectF(2, 2, 12, 8), radii, uniform);
            ASSERT_GT(vertexCount(), 0u);
            expectIndicesInRange();
            for (const StrokePoint& p : positions()) {
                ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << p;
                ASSERT_TRUE(p.x >= 1.0f - 1e-3f && p.x <= 13.0f + 1e-3f && p.y >= 1.0f - 1e-3f && p.y <= 9.0f + 1e-3f)
                    << p;
            }
        }
    }
}

} // namespace
