#include "orvapp/graphics/SGpuGraphics.h"
#include "orvapp/renderer/SRenderer.h"
#include "orvapp/renderer/STexture.h"
#include "tests/orvapp/GraphicsSupport.h"
#include "tests/support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using namespace Orv;
using GraphicsTest::Owned;
using TestSupport::Rgba;

const SColorF kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const SRectF kWholeTexture(-1.0f, -1.0f, -1.0f, -1.0f);
const SRectF kWholeSlice(0.0f, 0.0f, 0.0f, 0.0f);

class GraphicsTextureTest : public GraphicsTest::OffscreenGraphicsTest {
protected:
    GraphicsTextureTest() : OffscreenGraphicsTest(128, 96) {}

    void TearDown() override {
        m_graphics.reset();
        m_textures.clear();
        OffscreenGraphicsTest::TearDown();
    }

    STexture* makeTexture(unsigned width, unsigned height, std::vector<uint32_t> pixels = {}) {
        if (pixels.empty()) {
            pixels.assign(static_cast<size_t>(width) * height, 0xffffffffu);
        }
        m_textures.emplace_back(SRenderer::CreateTexture(width, height, pixels.data(), STextureDesc()));
        return m_textures.back().get();
    }

    std::vector<Owned<STexture>> m_textures;
};

TEST_F(GraphicsTextureTest, TextureQuadInsetsSourceByHalfAPixel) {
    STexture* texture = makeTexture(64, 32);
    m_graphics->begin();
    m_graphics->drawTexture(texture, SRectF(0, 0, 64, 32), kWhite, kWholeTexture, STextureRenderParams());
    ASSERT_EQ(vertexCount(), 12u);
    EXPECT_EQ(vertex(0).position.x, 0.5f);
    EXPECT_EQ(vertex(2).position.x, 63.5f);
    EXPECT_EQ(vertex(2).position.y, 31.5f);
    EXPECT_FLOAT_EQ(vertex(0).texcoord.u, 0.5f * 64.0f / 63.0f / 64.0f);
    EXPECT_FLOAT_EQ(vertex(0).texcoord.v, 0.5f * 32.0f / 31.0f / 32.0f);
    EXPECT_FLOAT_EQ(vertex(2).texcoord.u, (64.0f - 0.5f * 64.0f / 63.0f) / 64.0f);
    // Fringe: -0.5 and 64.5 across, -0.5 and 32.5 down, transparent, same coordinates as its corner.
    EXPECT_EQ(vertex(4).position.y, -0.5f);
    EXPECT_EQ(vertex(6).position.y, 32.5f);
    EXPECT_EQ(vertex(8).position.x, -0.5f);
    EXPECT_EQ(vertex(11).position.x, 64.5f);
    EXPECT_EQ(vertex(8).color.a, 0.0f);
    EXPECT_EQ(vertex(0).color.a, 1.0f);
    EXPECT_EQ(vertex(11).texcoord.u, vertex(2).texcoord.u);
    EXPECT_EQ(indices(), (std::vector<unsigned>{0, 1, 2, 2, 3, 0,  4,  5,  1, 1, 0, 4, 3, 2, 6,  6, 7, 3, 0, 3, 9,
                                                9, 8, 0, 2, 1, 10, 10, 11, 2, 0, 8, 4, 1, 5, 10, 7, 9, 3, 6, 2, 11}));
}

TEST_F(GraphicsTextureTest, SourceMarkersAndUvOffset) {
    STexture* texture = makeTexture(64, 32);
    STextureRenderParams shifted;
    shifted.m_uv_offset = SVec2(0.5f, 0.0f);
    m_graphics->begin();
    // (0, 0, 0, 0) is a point, not the whole texture, for drawTexture.
    m_graphics->drawTexture(texture, SRectF(0, 0, 64, 32), kWhite, SRectF(0, 0, 0, 0), shifted);
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(vertex(i).texcoord.u, 0.5f);
        EXPECT_EQ(vertex(i).texcoord.v, 0.0f);
    }
    EXPECT_EQ(vertex(4).texcoord.u, 0.0f); // the fringe keeps the unshifted coordinates
    // The offset is baked into the vertices, so it does not split the batch.
    m_graphics->drawTexture(texture, SRectF(0, 0, 64, 32), kWhite, kWholeTexture, STextureRenderParams());
    EXPECT_EQ(m_graphics->getDrawCalls().size(), 1);
    m_graphics->setAntiAliasing(false);
    m_graphics->begin();
    m_graphics->drawTexture(texture, SRectF(0, 0, 64, 32), kWhite, kWholeTexture, shifted);
    EXPECT_EQ(vertexCount(), 4u);
    EXPECT_EQ(vertex(0).texcoord.u, 0.5f);
    EXPECT_EQ(vertex(2).texcoord.u, 1.5f);
    EXPECT_EQ(indices(), (std::vector<unsigned>{0, 1, 2, 2, 3, 0}));
    m_graphics->drawTexture(nullptr, SRectF(0, 0, 64, 32), kWhite, kWholeTexture, shifted);
    m_graphics->drawTexture9Slice(nullptr, SRectF(0, 0, 64, 32), kWhite, SRectF(4), kWholeSlice);
    EXPECT_EQ(vertexCount(), 4u);
}

TEST_F(GraphicsTextureTest, NineSliceBordersShrinkInProportion) {
    STexture* texture = makeTexture(40, 40);
    m_graphics->setAntiAliasing(false);
    m_graphics->begin();
    m_graphics->drawTexture9Slice(texture, SRectF(0, 0, 20, 60), kWhite, SRectF(10, 0, 30, 0), kWholeSlice);
    ASSERT_EQ(vertexCount(), 36u);
    // Top-left slice: 5 pixels wide but still 10 texels of source.
    EXPECT_EQ(vertex(0).position.x, 0.0f);
    EXPECT_EQ(vertex(1).position.x, 5.0f);
    EXPECT_EQ(vertex(1).texcoord.u, 10.0f / 40.0f);
    // Top-right slice starts 15 pixels from the right and samples the last 30 texels.
    EXPECT_EQ(vertex(4).position.x, 5.0f);
    EXPECT_EQ(vertex(4).texcoord.u, 10.0f / 40.0f);
    const std::vector<unsigned> list = indices();
    ASSERT_EQ(list.size(), 54u);
    EXPECT_EQ(std::vector<unsigned>(list.end() - 6, list.end()), (std::vector<unsigned>{32, 33, 34, 34, 35, 32}));

    // Zero borders: the centre slice covers the whole destination.
    m_graphics->begin();
    m_graphics->drawTexture9Slice(texture, SRectF(3, 4, 23, 14), kWhite, SRectF(0), kWholeSlice);
    EXPECT_EQ(vertex(32).position.x, 3.0f);
    EXPECT_EQ(vertex(32).position.y, 4.0f);
    EXPECT_EQ(vertex(34).position.x, 23.0f);
    EXPECT_EQ(vertex(34).position.y, 14.0f);
    EXPECT_EQ(vertex(34).texcoord.u, 1.0f);
}

TEST_F(GraphicsTextureTest, NineSliceFringeTable) {
    STexture* texture = makeTexture(24, 24);
    m_graphics->begin();
    m_graphics->drawTexture9Slice(texture, SRectF(0, 0, 48, 32), kWhite, SRectF(8), kWholeSlice);
    ASSERT_EQ(vertexCount(), 60u);
    const std::vector<unsigned> list = indices();
    ASSERT_EQ(list.size(), 138u);
    EXPECT_LT(*std::max_element(list.begin(), list.end()), 60u);
    // Top-left quad starts at the half-pixel inset, its fringe half a pixel outside the edge.
    EXPECT_EQ(vertex(0).position.x, 0.5f);
    EXPECT_EQ(vertex(4).position.y, -0.5f);
    EXPECT_EQ(vertex(4).color.a, 0.0f);
    EXPECT_EQ(vertex(8).color.a, 1.0f); // the next slice is back to the tint
    // Source pulled in by half a destination pixel of the 8-pixel border: 0.5 x 8 / 8 texel.
    EXPECT_FLOAT_EQ(vertex(0).texcoord.u, 0.5f / 24.0f);
    EXPECT_EQ(vertex(4).texcoord.u, vertex(0).texcoord.u);
    // The centre has no fringe and no pull.
    EXPECT_EQ(vertex(56).texcoord.u, 8.0f / 24.0f);
    EXPECT_EQ(std::vector<unsigned>(list.begin(), list.begin() + 21),
              (std::vector<unsigned>{0, 1, 2, 2, 3, 0, 1, 0, 4, 4, 5, 1, 0, 3, 7, 7, 6, 0, 0, 6, 4}));
}

// A 24 x 24 skin with 8-texel borders: red corners, green edges, blue centre. At DPI 2 the corners are 16
// pixels on screen while the centre stretches.
TEST_F(GraphicsTextureTest, NineSliceKeepsCornerPixelsAtDpi2) {
    const uint32_t red = 0xff0000ffu, green = 0xff00ff00u, blue = 0xffff0000u; // bytes R, G, B, A
    std::vector<uint32_t> pixels(24 * 24);
    for (unsigned y = 0; y < 24; ++y) {
        for (unsigned x = 0; x < 24; ++x) {
            const bool edgeX = x < 8 || x >= 16, edgeY = y < 8 || y >= 16;
            pixels[y * 24 + x] = edgeX && edgeY ? red : edgeX || edgeY ? green : blue;
        }
    }
    STexture* texture = makeTexture(24, 24, pixels);
    m_graphics->setDpi(2.0f);
    m_graphics->begin();
    m_graphics->clear(SColorF(0, 0, 0, 0));
    m_graphics->drawTexture9Slice(texture, SVec3(4, 4, 0), SVec2(56, 40), kWhite, SRectF(8), kWholeSlice);
    m_graphics->end();
    m_graphics->present();
    const TestSupport::Picture picture = TestSupport::ReadBack(m_target.get());
    picture.writePng("GraphicsTextureTest_NineSliceDpi2");
    // Destination (8, 8)-(120, 88) in pixels: corners 16 x 16 at each end.
    const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};
    for (unsigned at : {9u, 14u, 22u}) {
        EXPECT_TRUE(TestSupport::Near(picture.at(at, at), kRed, 2)) << at << ": " << picture.at(at, at);
        EXPECT_TRUE(TestSupport::Near(picture.at(127 - at, at), kRed, 2)) << picture.at(127 - at, at);
        EXPECT_TRUE(TestSupport::Near(picture.at(at, 95 - at), kRed, 2)) << picture.at(at, 95 - at);
    }
    EXPECT_TRUE(TestSupport::Near(picture.at(40, 12), kGreen, 2)) << picture.at(40, 12);
    EXPECT_TRUE(TestSupport::Near(picture.at(64, 12), kGreen, 2)) << picture.at(64, 12);
    EXPECT_TRUE(TestSupport::Near(picture.at(12, 48), kGreen, 2)) << picture.at(12, 48);
    EXPECT_TRUE(TestSupport::Near(picture.at(64, 48), kBlue, 2)) << picture.at(64, 48);
    EXPECT_TRUE(TestSupport::Near(picture.at(36, 36), kBlue, 2)) << picture.at(36, 36);
    EXPECT_EQ(picture.at(6, 48), (Rgba{0, 0, 0, 0}));
    // The red run along row 14 is the 16-pixel corner (plus at most a blended pixel at its inner end).
    unsigned redRun = 0;
    for (unsigned x = 0; x < 64; ++x) {
        const Rgba pixel = picture.at(x, 14);
        redRun += pixel.r > 200 && pixel.g < 60 ? 1 : 0;
    }
    EXPECT_GE(redRun, 15u);
    EXPECT_LE(redRun, 16u);
}

} // namespace
