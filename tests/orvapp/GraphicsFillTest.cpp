/*
 * Checks the geometry that SGpuGraphics puts into its batch mesh for filled rectangles, rounded
 * rectangles, ellipses and raw vertex lists, by reading the vertex and index buffers right after
 * each fill. A last test checks one anti-aliased rectangle in pixels read back from the 32 x 32
 * offscreen target. Each check calls begin() first, which empties the batch mesh, so the buffers
 * hold only the shape under test. With anti-aliasing on, shapes gain a ring of fringe vertices one
 * pixel outside the solid edge whose alpha is 0. The tests pin down vertex order, index order,
 * alpha, the offset-then-DPI transform and pixel alignment.
 */
#include "orvapp/graphics/SBrush.h"
#include "orvapp/graphics/SGpuGraphics.h"
#include "orvapp/renderer/SMesh.h"
#include "orvapp/renderer/SRenderer.h"
#include "orvapp/renderer/SVertexBuffer.h"
#include "tests/orvapp/GraphicsSupport.h"
#include "tests/support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace Orv;
using GraphicsTest::Owned;
using TestSupport::Rgba;

// Compared with exact float equality through the defaulted ==, so expected positions must be exact
// results such as 9.5; operator<< lets gtest print a mismatching point.
struct Point {
    float x, y;
    bool operator==(const Point&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Point& p) {
    return out << '(' << p.x << ", " << p.y << ')';
}

class GraphicsFillTest : public GraphicsTest::OffscreenGraphicsTest {
protected:
    GraphicsFillTest() : OffscreenGraphicsTest(32, 32) {}

    // Copies x and y of every batch vertex in buffer order; since begin() empties the mesh, the
    // list holds only what was drawn after the last begin().
    std::vector<Point> positions() const {
        std::vector<Point> result;
        SVertexBuffer* vertices = m_graphics->getBatchMesh()->getVertexBuffer();
        for (unsigned i = 0; i < vertices->size(); ++i) {
            result.push_back({vertices->data()[i].position.x, vertices->data()[i].position.y});
        }
        return result;
    }

    const SBrush m_red = SBrush(SColorF(1.0f, 0.0f, 0.0f, 1.0f));
};

TEST_F(GraphicsFillTest, RectangleWithAndWithoutFringe) {
    m_graphics->begin();
    m_graphics->fillRect(m_red, SRectF(0.0f, 0.0f, 10.0f, 10.0f));
    // Inner corners sit half a pixel inside the 0..10 square and fringe corners half a pixel
    // outside, one pixel apart; vertices 0-3 are the inner quad in top-left, top-right,
    // bottom-right, bottom-left order and 4-7 the fringe in the same order.
    EXPECT_EQ(positions(), (std::vector<Point>{{0.5f, 0.5f},
                                               {9.5f, 0.5f},
                                               {9.5f, 9.5f},
                                               {0.5f, 9.5f},
                                               {-0.5f, -0.5f},
                                               {10.5f, -0.5f},
                                               {10.5f, 10.5f},
                                               {-0.5f, 10.5f}}));
    // 30 indices: two triangles for the inner quad, then two per side for four fringe quads, each
    // joining two fringe vertices to the matching inner ones (top side: 4, 5, 1 and 1, 0, 4).
    EXPECT_EQ(indices(), (std::vector<unsigned>{0, 1, 2, 2, 3, 0, 4, 5, 1, 1, 0, 4, 5, 6, 2,
                                                2, 1, 5, 3, 2, 6, 6, 7, 3, 4, 0, 3, 3, 7, 4}));
    // Inner vertices are opaque and fringe vertices fully transparent, so the edge fades over one
    // pixel.
    EXPECT_EQ(alpha(3), 1.0f);
    EXPECT_EQ(alpha(4), 0.0f);

    // Without anti-aliasing the exact corners are used and no fringe is added: 4 vertices, 6
    // indices.
    m_graphics->setAntiAliasing(false);
    m_graphics->begin();
    m_graphics->fillRect(m_red, SRectF(0.0f, 0.0f, 10.0f, 10.0f));
    EXPECT_EQ(positions(), (std::vector<Point>{{0.0f, 0.0f}, {10.0f, 0.0f}, {10.0f, 10.0f}, {0.0f, 10.0f}}));
    EXPECT_EQ(indices(), (std::vector<unsigned>{0, 1, 2, 2, 3, 0}));
}

TEST_F(GraphicsFillTest, OffsetThenDpiScale) {
    m_graphics->setAntiAliasing(false);
    m_graphics->setDpi(2.0f);
    m_graphics->setPositionOffset(SVec3(5.0f, 5.0f, 0.0f));
    m_graphics->begin();
    m_graphics->fillRect(m_red, SRectF(0.0f, 0.0f, 10.0f, 10.0f));
    // The offset is added before the DPI scale: corner (0, 0) becomes (0 + 5) * 2 = 10 and (10,
    // 10) becomes (10 + 5) * 2 = 30.
    EXPECT_EQ(positions()[0], (Point{10.0f, 10.0f}));
    EXPECT_EQ(positions()[2], (Point{30.0f, 30.0f}));
    // Alignment rounds what the scale produced; without it the fraction stays.
    m_graphics->setPositionOffset(SVec3(0.0f, 0.0f, 0.0f));
    m_graphics->setDpi(1.25f);
    m_graphics->begin();
    m_graphics->fillRect(m_red, SRectF(1.0f, 1.0f, 3.0f, 3.0f));
    // 1 * 1.25 = 1.25 is rounded to 1 while automatic pixel alignment is on.
    EXPECT_EQ(positions()[0], (Point{1.0f, 1.0f}));
    m_graphics->setAutoPixelAlignment(false);
    m_graphics->begin();
    m_graphics->fillRect(m_red, SRectF(1.0f, 1.0f, 3.0f, 3.0f));
    EXPECT_EQ(positions()[0], (Point{1.25f, 1.25f}));
}

TEST_F(GraphicsFillTest, RoundRectRadiiFitAndRim) {
    m_graphics->begin();
    // 20 x 10 with radii 8: the height halves them to 5; 7 steps per corner.
    m_graphics->fillRoundRect(m_red, SRectF(0.0f, 0.0f, 20.0f, 10.0f), SRectCornerF(8.0f));
    // Both radii on the 10-high side need 16, so they scale by 10/16 to 5. 4 corners x 7 steps
    // give 28 rim points, each an inner and a fringe vertex: 56. Storage is step-major with the
    // four corners side by side, so rim point k (corner-major around the shape) for corner c and
    // step s sits at vertex 2 * (4 * s + c), inner before outer.
    ASSERT_EQ(vertexCount(), 56u);
    const std::vector<Point> points = positions();
    // Step 0 of each corner: TL at 180 degrees, TR at -90, BR at 0, BL at 90 (inner = radius - 0.5).
    EXPECT_NEAR(points[0].x, 0.5f, 1e-4f);
    // TL centre is (5, 5); at 180 degrees with inner radius 5 - 0.5 = 4.5 that gives x = 0.5, y =
    // 5.
    EXPECT_NEAR(points[0].y, 5.0f, 1e-4f);
    EXPECT_NEAR(points[1].x, -0.5f, 1e-4f); // its outer vertex
    // TR centre (15, 5) at -90 degrees: y = 5 - 4.5 = 0.5.
    EXPECT_NEAR(points[2].x, 15.0f, 1e-4f);
    EXPECT_NEAR(points[2].y, 0.5f, 1e-4f);
    // BR centre (15, 5) at 0 degrees: x = 15 + 4.5 = 19.5.
    EXPECT_NEAR(points[4].x, 19.5f, 1e-4f);
    EXPECT_NEAR(points[4].y, 5.0f, 1e-4f);
    // BL centre (5, 5) at 90 degrees: y = 5 + 4.5 = 9.5.
    EXPECT_NEAR(points[6].x, 5.0f, 1e-4f);
    EXPECT_NEAR(points[6].y, 9.5f, 1e-4f);
    EXPECT_EQ(alpha(1), 0.0f);
    // Fan over the rim without its degenerate first triangle, then the ring.
    const std::vector<unsigned> list = indices();
    // 26 fan triangles for 28 rim points plus two ring triangles per rim point: 82 triangles, 246
    // indices.
    ASSERT_EQ(list.size(), (26u + 2u * 28u) * 3u);
    // The fan starts at rim(0) = vertex 0 with rim(1) = 8 and rim(2) = 16.
    EXPECT_EQ(std::vector<unsigned>(list.begin(), list.begin() + 3), (std::vector<unsigned>{0, 8, 16}));
    // Ring triangles of k = 0: inner 0, outer 1, outer of rim(1) = vertex 9; then (9, 8, 0).
    EXPECT_EQ(std::vector<unsigned>(list.begin() + 78, list.begin() + 84), (std::vector<unsigned>{0, 1, 9, 9, 8, 0}));
    // The last ring pair closes onto rim(0).
    EXPECT_EQ(std::vector<unsigned>(list.end() - 6, list.end()), (std::vector<unsigned>{54, 55, 1, 1, 0, 54}));

    m_graphics->setAntiAliasing(false);
    m_graphics->begin();
    m_graphics->fillRoundRect(m_red, SRectF(0.0f, 0.0f, 20.0f, 10.0f), SRectCornerF(0.0f));
    // Without anti-aliasing only the 28 rim points are stored, so rim point k for corner c and
    // step s sits at vertex 4 * s + c.
    EXPECT_EQ(vertexCount(), 28u); // radii 0 become 0.5; still 6 segments per corner
    const std::vector<unsigned> plain = indices();
    // 27 triangles: this fan keeps the degenerate first triangle (0, 0, 4) that the anti-aliased
    // fan leaves out.
    EXPECT_EQ(plain.size(), 27u * 3u);
    EXPECT_EQ(std::vector<unsigned>(plain.begin(), plain.begin() + 6), (std::vector<unsigned>{0, 0, 4, 0, 4, 8}));
}

TEST_F(GraphicsFillTest, EllipseSegmentsAndIndexBounds) {
    struct Case {
        float width, height;
        // 0 lets fillEllipse pick the segment count, pinned here per size; 200 is used as given.
        unsigned char segments;
        unsigned expected;
    };
    for (const Case& c : {Case{100, 100, 0, 50}, Case{10, 10, 0, 12}, Case{1000, 1000, 0, 128}, Case{100, 40, 0, 40},
                          Case{10, 10, 200, 200}}) {
        for (bool aa : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " aa " << aa);
            m_graphics->setAntiAliasing(aa);
            m_graphics->begin();
            m_graphics->fillEllipse(m_red, SRectF(0.0f, 0.0f, c.width, c.height), c.segments);
            const unsigned n = c.expected;
            // Without anti-aliasing n + 1 vertices; with it each of the n + 1 rim points gets a
            // fringe partner, 2n + 2 (n = 50: 102).
            ASSERT_EQ(vertexCount(), aa ? 2 * n + 2 : n + 1);
            const std::vector<unsigned> list = indices();
            // n - 1 fan triangles plus, with anti-aliasing, two ring triangles per segment: n = 50
            // gives 147 + 300 = 447 indices.
            EXPECT_EQ(list.size(), aa ? (n - 1) * 3 + n * 6 : (n - 1) * 3);
            // Every index must address a stored vertex, for each count and both modes.
            for (unsigned index : list) {
                ASSERT_LT(index, vertexCount());
            }
            if (aa) {
                // Every fringe vertex lies one pixel outside its rim point, away from the centre.
                const std::vector<Point> points = positions();
                // 0.5 + (w - 1) / 2 equals w / 2, the middle of the box (50 for a width of 100).
                const float cx = 0.5f + (c.width - 1.0f) * 0.5f, cy = 0.5f + (c.height - 1.0f) * 0.5f;
                for (unsigned t = 0; t <= n; ++t) {
                    // Even vertices are rim points and odd ones their fringe partners.
                    const Point rim = points[2 * t], outer = points[2 * t + 1];
                    EXPECT_NEAR(std::hypot(outer.x - rim.x, outer.y - rim.y), 1.0f, 1e-3f);
                    EXPECT_GT(std::hypot(outer.x - cx, outer.y - cy), std::hypot(rim.x - cx, rim.y - cy));
                }
            }
        }
    }
}

TEST_F(GraphicsFillTest, VertexListsAndTexturedBrushes) {
    m_graphics->setDpi(2.0f);
    m_graphics->setPositionOffset(SVec3(1.0f, 2.0f, 0.5f));
    m_graphics->begin();
    m_graphics->drawVertices(nullptr, 0, nullptr, 0); // still opens a mesh record
    EXPECT_EQ(m_graphics->getDrawCalls().size(), 1);
    SVertexData triangle[] = {SVertexData(SVec3(0, 0, 0)), SVertexData(SVec3(4, 0, 0)), SVertexData(SVec3(0, 4, 1))};
    const unsigned order[] = {0, 1, 2};
    m_graphics->drawVertices(triangle, 3, order, 3);
    // Offset then scale, as for fills: (0 + 1) * 2 = 2, (0 + 2) * 2 = 4, (4 + 1) * 2 = 10, (4 + 2)
    // * 2 = 12.
    EXPECT_EQ(positions(), (std::vector<Point>{{2, 4}, {10, 4}, {2, 12}}));
    // z is transformed too: (1 + 0.5) * 2 = 3.
    EXPECT_EQ(m_graphics->getBatchMesh()->getVertexBuffer()->data()[2].position.z, 3.0f);
    EXPECT_EQ(triangle[0].position.x, 0.0f); // the caller's array is left alone
    // The local indices land unchanged because the empty first call pushed no vertices, so the
    // triangle starts at 0.
    EXPECT_EQ(indices(), (std::vector<unsigned>{0, 1, 2}));

    uint32_t white = 0xffffffffu;
    Owned<STexture> texture(SRenderer::CreateTexture(1, 1, &white, STextureDesc()));
    m_graphics->fillRect(SBrush(SColorF(0, 1, 0, 1), texture.get()), SRectF(0, 0, 4, 4));
    EXPECT_EQ(m_graphics->getDrawCalls().size(), 1); // no texture: merges with the vertex list
    m_graphics->end();
}

// The fringe on screen: the 10 x 10 square is solid to its edge pixels; one pixel further out is the
// transparent end of the fringe. Without pixel alignment a quarter-pixel shift shows the fade.
TEST_F(GraphicsFillTest, TenByTenRectangleOnScreen) {
    m_graphics->begin();
    m_graphics->clear(SColorF(0.0f, 0.0f, 0.0f, 0.0f));
    // Aligned: inner edge 5.5..14.5 and fringe edge 4.5..15.5, so pixel centres 5.5 to 14.5 are
    // solid and centres 4.5 and 15.5 fall on the transparent end.
    m_graphics->fillRect(m_red, SRectF(5.0f, 5.0f, 15.0f, 15.0f));
    m_graphics->setAutoPixelAlignment(false);
    // Unaligned: inner edge 20.75..29.75 and fringe edge 19.75..30.75.
    m_graphics->fillRect(m_red, SRectF(20.25f, 5.0f, 30.25f, 15.0f));
    m_graphics->end();
    m_graphics->present();
    const TestSupport::Picture picture = TestSupport::ReadBack(m_target.get());
    // Writes the read-back picture under this name so the frame can be looked at.
    picture.writePng("GraphicsFillTest_TenByTen");
    const Rgba red{255, 0, 0, 255}, clear{0, 0, 0, 0};
    for (unsigned y = 5; y < 15; ++y) {
        for (unsigned x = 5; x < 15; ++x) {
            ASSERT_TRUE(TestSupport::Near(picture.at(x, y), red)) << x << ", " << y << ": " << picture.at(x, y);
        }
    }
    // The ring of pixels just outside the square, rows and columns 4 and 15, must be transparent.
    for (unsigned i = 4; i < 16; ++i) {
        EXPECT_TRUE(TestSupport::Near(picture.at(4, i), clear)) << picture.at(4, i);
        EXPECT_TRUE(TestSupport::Near(picture.at(15, i), clear)) << picture.at(15, i);
        EXPECT_TRUE(TestSupport::Near(picture.at(i, 4), clear)) << picture.at(i, 4);
        EXPECT_TRUE(TestSupport::Near(picture.at(i, 15), clear)) << picture.at(i, 15);
    }
    // Shifted square: solid edge at x 20.75, fringe from 19.75; the centre of pixel 20 is 3/4 into the fade.
    EXPECT_TRUE(TestSupport::Near(picture.at(20, 10), Rgba{191, 0, 0, 191}, 3)) << picture.at(20, 10);
    EXPECT_TRUE(TestSupport::Near(picture.at(21, 10), red)) << picture.at(21, 10);
    // Pixel 30's centre 30.5 is 0.25 before the fringe end 30.75: 0.25 * 255 = 64.
    EXPECT_TRUE(TestSupport::Near(picture.at(30, 10), Rgba{64, 0, 0, 64}, 3)) << picture.at(30, 10);
    // Centre 19.5 lies outside the fringe start 19.75, so nothing is drawn there.
    EXPECT_TRUE(TestSupport::Near(picture.at(19, 10), clear)) << picture.at(19, 10);
}

} // namespace
