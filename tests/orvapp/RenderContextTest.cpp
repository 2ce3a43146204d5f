/*
 * Drives the OpenGL renderer through a headless GL context. Each test queues commands on an
 * SRenderContext (clear, scissor, texture, sampler, effect, indexed draw), calls render, reads the
 * target back, checks chosen pixels and writes the picture as a PNG. The fixture owns every
 * target, context and texture plus one shared Quads pair of buffers, and releases them in TearDown
 * while GL is still up. makeContext always queues a viewport and a pixel projection first, so
 * draws use pixel coordinates with the origin at the top-left. Later tests call lower-level pieces
 * directly: raw commands, GL error and shader logging, index buffer growth, meshes, resizing and
 * queue cleanup.
 */
#include "orvapp/renderer/SIndexBuffer.h"
#include "orvapp/renderer/SMesh.h"
#include "orvapp/renderer/SRenderCommand.h"
#include "orvapp/renderer/SRenderContext.h"
#include "orvapp/renderer/SRenderTarget.h"
#include "orvapp/renderer/SRenderer.h"
#include "orvapp/renderer/STexture.h"
#include "orvapp/renderer/SVertexBuffer.h"
#include "orvapp/renderer/opengl/CheckGLError.h"
#include "orvapp/renderer/opengl/SGLIndexBuffer.h"
#include "orvapp/renderer/opengl/SGLRenderDevice.h"
#include "orvapp/renderer/opengl/SOpenGLRenderContext.h"
#include "orvcore/geometry/SRect.h"
#include "orvcore/geometry/SSize.h"
#include "orvcore/math/SMatrix4x4.h"
#include "tests/orvapp/GraphicsSupport.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/TestFiles.h"

#include <glad/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Orv;
using TestSupport::Picture;
using TestSupport::Rgba;

// One deleter for renderer objects, shared with the graphics tests (a unity batch may hold both).
using GraphicsTest::Owned;

// Pixel coordinates of a w x h target (origin top-left, y down) onto clip space, for the shader's
// row-vector-times-stored-matrix convention.
SMatrix4x4 PixelProjection(float width, float height) {
    // For width 64, x = 0 gives 0·2/64 − 1 = −1, x = 64 gives 1 and x = 32 gives 0. The negative y
    // scale with its +1 offset sends y = 0 to +1 (top) and y = height to −1, which is why pixel
    // rows count downwards.
    return SMatrix4x4({{2.0f / width, 0.0f, 0.0f, -1.0f},
                       {0.0f, -2.0f / height, 0.0f, 1.0f},
                       {0.0f, 0.0f, 1.0f, 0.0f},
                       {0.0f, 0.0f, 0.0f, 1.0f}});
}

// Quads in one vertex and one index buffer, six indices each.
class Quads {
public:
    // Both buffers start empty and only grow through add; nothing is sent on until update.
    Quads()
        : m_vertices(SRenderer::CreateVertexBuffer(nullptr, 0)), m_indices(SRenderer::CreateIndexBuffer(nullptr, 0)) {}

    // Corners in pixels (or clip units with identity matrices), texture coordinates, one colour, depth z.
    void add(float left, float top, float right, float bottom, const SColorF& color, float u0 = 0.0f, float v0 = 0.0f,
             float u1 = 1.0f, float v1 = 1.0f, float z = 0.0f) {
        // Corners run top-left, top-right, bottom-right, bottom-left, so the index pattern below
        // forms the two triangles 0-1-2 and 0-2-3 that cover the rectangle.
        SVertexData corners[] = {
            SVertexData(SVec3(left, top, z), SVec2(u0, v0), color),
            SVertexData(SVec3(right, top, z), SVec2(u1, v0), color),
            SVertexData(SVec3(right, bottom, z), SVec2(u1, v1), color),
            SVertexData(SVec3(left, bottom, z), SVec2(u0, v1), color),
        };
        // base is the vertex count before this quad, e.g. 4 for the second quad, so append turns
        // its pattern into 4, 5, 6, 4, 6, 7.
        const unsigned base = m_vertices->size();
        m_vertices->append(corners, 4);
        unsigned indices[] = {0, 1, 2, 0, 2, 3};
        m_indices->append(indices, 6, base);
    }
    // Must run after the last add and before render, or the draw reads an upload with too few
    // indices, as the past-the-end test shows.
    void update() {
        m_vertices->update();
        m_indices->update();
    }
    // Pushes the draw of quads [first, first + count).
    void draw(SRenderContext* context, unsigned first, unsigned count) const {
        // Offsets and counts are in indices, not quads: quad 1 starts at index 6 and two quads
        // span 12 indices.
        context->pushDrawIndexed(SRenderCommand_DrawIndexed::TriangleList, m_vertices.get(), m_indices.get(), first * 6,
                                 count * 6);
    }
    SIndexBuffer* indices() const { return m_indices.get(); }

private:
    Owned<SVertexBuffer> m_vertices;
    Owned<SIndexBuffer> m_indices;
};

class RenderContextTest : public testing::Test {
protected:
    // A failing ASSERT in SetUp skips the test body, so no test runs without a GL context.
    void SetUp() override { ASSERT_TRUE(m_gl.ok()) << m_gl.log(); }

    // A target of the size with its context, the pixel projection pushed.
    SRenderTarget* makeTarget(unsigned width, unsigned height) {
        // The fixture keeps ownership; callers get a raw pointer that stays valid until TearDown.
        m_targets.emplace_back(SRenderer::CreateRenderTarget(width, height));
        return m_targets.back().get();
    }
    SRenderContext* makeContext(SRenderTarget* target) {
        m_contexts.emplace_back(SRenderContext::Create(target));
        SRenderContext* const context = m_contexts.back().get();
        // Viewport and projection are the context's first two queued commands, which is why a
        // single clear already brings the count to 3.
        context->pushViewport(0.0f, 0.0f, static_cast<float>(target->getWidth()),
                              static_cast<float>(target->getHeight()));
        context->pushProjectionMatrix(
            PixelProjection(static_cast<float>(target->getWidth()), static_cast<float>(target->getHeight())));
        return context;
    }
    // An empty pixel vector is passed as a null pointer, which creates a texture with no storage;
    // the pixels are cast to non-const to match the creator's parameter.
    STexture* makeTexture(unsigned width, unsigned height, const std::vector<uint8_t>& pixels, uint8_t format) {
        m_textures.emplace_back(SRenderer::CreateTexture(
            width, height, pixels.empty() ? nullptr : const_cast<uint8_t*>(pixels.data()), STextureDesc{format}));
        return m_textures.back().get();
    }
    // Reads the target back and writes its PNG.
    static Picture Shot(SRenderTarget* target, const std::string& name) {
        Picture picture = TestSupport::ReadBack(target);
        // An empty result from writePng fails the test but the picture is still returned, so the
        // pixel checks run anyway.
        EXPECT_FALSE(picture.writePng(name).empty()) << name;
        return picture;
    }

    TestSupport::HeadlessGL m_gl;
    std::vector<Owned<STexture>> m_textures;
    std::vector<Owned<SRenderTarget>> m_targets;
    std::vector<Owned<SRenderContext>> m_contexts;
    std::unique_ptr<Quads> m_quads;

    // Every renderer object is released here while m_gl still holds the GL context, with contexts
    // going before the targets they render into.
    void TearDown() override {
        m_quads.reset();
        m_contexts.clear();
        m_targets.clear();
        m_textures.clear();
    }

    // Built on first use, so tests that draw no quads create no buffers; every add in a test goes
    // into the same two buffers.
    Quads& quads() {
        if (!m_quads) {
            m_quads = std::make_unique<Quads>();
        }
        return *m_quads;
    }
};

const Rgba kRed{255, 0, 0, 255};
const Rgba kGreen{0, 255, 0, 255};
const Rgba kBlue{0, 0, 255, 255};
const Rgba kClear{0, 0, 0, 0};

TEST_F(RenderContextTest, ClearFillsTheWholeTargetAndEmptiesTheList) {
    SRenderTarget* const target = makeTarget(64, 32);
    SRenderContext* const context = makeContext(target);
    context->pushClear(SColorF(1.0f, 0.0f, 0.0f, 1.0f));
    // The viewport, the projection and the clear.
    EXPECT_EQ(context->getCommandCount(), 3);
    context->render();
    // render consumes the whole queue.
    EXPECT_EQ(context->getCommandCount(), 0);

    const Picture picture = Shot(target, "RenderContextTest_Clear");
    // The four corners and the centre.
    for (const auto& [x, y] : {std::pair{0u, 0u}, {63u, 0u}, {0u, 31u}, {63u, 31u}, {32u, 16u}}) {
        EXPECT_EQ(picture.at(x, y), kRed) << x << "," << y;
    }
}

TEST_F(RenderContextTest, ScissorCountsFromTheTopLeftAndAnInvertedOneMeansEverything) {
    SRenderTarget* const target = makeTarget(64, 32);
    SRenderContext* const context = makeContext(target);
    context->pushClear(SColorF(0.0f, 0.0f, 1.0f, 1.0f));
    // The rectangle is left, top, right, bottom, with right and bottom excluded and y counted from
    // the top row: (29, 19) turns red, but (30, 19) and (29, 20) stay blue.
    context->pushScissor(SRect(10, 5, 30, 20));
    context->pushClear(SColorF(1.0f, 0.0f, 0.0f, 1.0f));
    context->render();
    const Picture picture = Shot(target, "RenderContextTest_ScissoredClear");
    EXPECT_EQ(picture.at(10, 5), kRed);
    EXPECT_EQ(picture.at(29, 19), kRed);
    EXPECT_EQ(picture.at(9, 5), kBlue);
    EXPECT_EQ(picture.at(10, 4), kBlue);
    EXPECT_EQ(picture.at(30, 19), kBlue);
    EXPECT_EQ(picture.at(29, 20), kBlue);

    // This scissor replaces the earlier one, and with right < left the clear reaches the whole
    // target, including (0, 0), which lies outside the first rectangle.
    context->pushScissor(SRect(10, 10, 5, 40)); // right < left
    context->pushClear(SColorF(0.0f, 1.0f, 0.0f, 1.0f));
    context->render();
    const Picture whole = Shot(target, "RenderContextTest_InvertedScissor");
    EXPECT_EQ(whole.at(0, 0), kGreen);
    EXPECT_EQ(whole.at(63, 31), kGreen);
}

TEST_F(RenderContextTest, IndexedColouredQuadsDrawFromTheirOffset) {
    SRenderTarget* const target = makeTarget(64, 32);
    SRenderContext* const context = makeContext(target);
    // Quad 0 covers everything in red; starting the draw at quad 1 shows that the index offset
    // skips it.
    quads().add(0.0f, 0.0f, 64.0f, 32.0f, SColorF(1.0f, 0.0f, 0.0f, 1.0f)); // not drawn
    quads().add(8.0f, 4.0f, 24.0f, 20.0f, SColorF(0.0f, 1.0f, 0.0f, 1.0f));
    quads().add(40.0f, 10.0f, 56.0f, 30.0f, SColorF(0.0f, 0.0f, 1.0f, 1.0f));
    quads().update();
    context->pushClear(SColorF(1.0f, 1.0f, 1.0f, 1.0f));
    quads().draw(context, 1, 2);
    context->render();

    const Picture picture = Shot(target, "RenderContextTest_IndexedQuads");
    const Rgba white{255, 255, 255, 255};
    EXPECT_EQ(picture.at(8, 4), kGreen);
    EXPECT_EQ(picture.at(23, 19), kGreen);
    // Right and bottom edges are excluded: x = 24 is the first pixel past the 8..24 quad.
    EXPECT_EQ(picture.at(24, 19), white);
    EXPECT_EQ(picture.at(7, 4), white);
    EXPECT_EQ(picture.at(8, 3), white);
    EXPECT_EQ(picture.at(40, 10), kBlue);
    EXPECT_EQ(picture.at(55, 29), kBlue);
    EXPECT_EQ(picture.at(0, 0), white);
    EXPECT_EQ(picture.at(63, 31), white);
}

TEST_F(RenderContextTest, TexturedQuadCompositesPremultipliedOverTheBackground) {
    // 2 x 2 straight RGBA: opaque red, half-transparent green / transparent, quarter-opaque white.
    const std::vector<uint8_t> pixels = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 0, 0, 255, 255, 255, 64};
    STexture* const texture = makeTexture(2, 2, pixels, STextureDesc::RGBA);
    STextureRenderParams::Sampler nearest;
    nearest.m_filter = STextureRenderParams::Sampler::Nearest;
    // On the 16 x 16 target each texel covers an 8 x 8 block, and the checked pixels (4, 4), (12,
    // 4), (4, 12), (12, 12) sit in the middle of each block.
    quads().add(0.0f, 0.0f, 16.0f, 16.0f, SColorF(1.0f, 1.0f, 1.0f, 1.0f));
    quads().update();

    struct Case {
        const char* name;
        SColorF background;
        Rgba topLeft, topRight, bottomLeft, bottomRight;
    };
    // Over opaque blue, half-transparent green gives 255·128/255 = 128 green and 255·(1 − 128/255)
    // = 127 blue. Quarter-opaque white gives 64 per channel plus 191 of background blue, so (64,
    // 64, 255). The fully transparent texel leaves the background as it is.
    const Case cases[] = {
        {"RenderContextTest_TexturedOverBlue", SColorF(0.0f, 0.0f, 1.0f, 1.0f), kRed, Rgba{0, 128, 127, 255}, kBlue,
         Rgba{64, 64, 255, 255}},
        // Over transparent black the target keeps premultiplied colour.
        {"RenderContextTest_TexturedOverTransparent", SColorF(0.0f, 0.0f, 0.0f, 0.0f), kRed, Rgba{0, 128, 0, 128},
         kClear, Rgba{64, 64, 64, 64}},
    };
    for (const Case& c : cases) {
        SRenderTarget* const target = makeTarget(16, 16);
        SRenderContext* const context = makeContext(target);
        context->pushClear(c.background);
        context->pushTexture(texture);
        context->pushSamplerState(nearest);
        quads().draw(context, 0, 1);
        context->render();
        const Picture picture = Shot(target, c.name);
        EXPECT_TRUE(TestSupport::Near(picture.at(4, 4), c.topLeft)) << c.name << picture.at(4, 4);
        EXPECT_TRUE(TestSupport::Near(picture.at(12, 4), c.topRight)) << c.name << picture.at(12, 4);
        EXPECT_TRUE(TestSupport::Near(picture.at(4, 12), c.bottomLeft)) << c.name << picture.at(4, 12);
        EXPECT_TRUE(TestSupport::Near(picture.at(12, 12), c.bottomRight)) << c.name << picture.at(12, 12);
    }
}

TEST_F(RenderContextTest, RenderTargetDrawnIntoAnotherKeepsItsOrientationAndAlpha) {
    SRenderTarget* const source = makeTarget(32, 32);
    SRenderContext* const sourceContext = makeContext(source);
    // Quads 0 and 1 go into the 32 x 32 source.
    quads().add(0.0f, 0.0f, 32.0f, 16.0f, SColorF(1.0f, 0.0f, 0.0f, 1.0f));  // top half red
    quads().add(0.0f, 16.0f, 16.0f, 32.0f, SColorF(1.0f, 1.0f, 1.0f, 0.5f)); // bottom-left 50 % white
    // Quad 2 is drawn only into the 64 x 64 destination, stretching the source by two in each
    // direction.
    quads().add(0.0f, 0.0f, 64.0f, 64.0f, SColorF(1.0f, 1.0f, 1.0f, 1.0f));  // the whole destination
    quads().update();
    sourceContext->pushClear(SColorF(0.0f, 0.0f, 0.0f, 0.0f));
    quads().draw(sourceContext, 0, 2);
    sourceContext->render();
    const Picture sourcePicture = Shot(source, "RenderContextTest_SourceTarget");
    EXPECT_EQ(sourcePicture.at(16, 4), kRed);
    // Half-transparent white over transparent black is stored premultiplied, 255·0.5 ≈ 128 in
    // every channel.
    EXPECT_TRUE(TestSupport::Near(sourcePicture.at(4, 28), Rgba{128, 128, 128, 128})) << sourcePicture.at(4, 28);

    SRenderTarget* const destination = makeTarget(64, 64);
    SRenderContext* const context = makeContext(destination);
    context->pushClear(SColorF(0.0f, 0.0f, 0.0f, 0.0f));
    // A render target is pushed as a texture, so the draw samples what the source context just
    // rendered.
    context->pushTexture(source);
    quads().draw(context, 2, 1);
    context->render();
    const Picture picture = Shot(destination, "RenderContextTest_TargetIntoTarget");
    // Destination (32, 8) and (63, 0) map to source rows 4 and 0, in the red top half, so the copy
    // is not flipped vertically.
    EXPECT_EQ(picture.at(32, 8), kRed);
    EXPECT_EQ(picture.at(63, 0), kRed);
    // 50 % white stays 50 % (the source's premultiplied colour is divided back first), not 25 %.
    EXPECT_TRUE(TestSupport::Near(picture.at(8, 56), Rgba{128, 128, 128, 128})) << picture.at(8, 56);
    // (56, 56) maps to source (28, 28), which only the transparent clear touched.
    EXPECT_EQ(picture.at(56, 56), kClear);
}

TEST_F(RenderContextTest, MaskTargetLinesUpWithTheScreen) {
    SRenderTarget* const mask = makeTarget(32, 32);
    SRenderContext* const maskContext = makeContext(mask);
    maskContext->pushClear(SColorF(0.0f, 0.0f, 0.0f, 0.0f));
    // Rows 0 to 7 of the mask become opaque white, and the rest stays transparent.
    maskContext->pushScissor(SRect(0, 0, 32, 8)); // top quarter
    maskContext->pushClear(SColorF(1.0f, 1.0f, 1.0f, 1.0f));
    maskContext->render();

    quads().add(0.0f, 0.0f, 32.0f, 32.0f, SColorF(0.0f, 1.0f, 0.0f, 1.0f));
    quads().update();
    SRenderTarget* const target = makeTarget(32, 32);
    SRenderContext* const context = makeContext(target);
    context->pushClear(SColorF(0.0f, 0.0f, 1.0f, 1.0f));
    context->pushMaskTexture(mask);
    quads().draw(context, 0, 1);
    context->render();
    const Picture picture = Shot(target, "RenderContextTest_Mask");
    // Green appears only in rows 0 to 7, where the mask is opaque, so mask rows and screen rows
    // line up; elsewhere the blue clear shows.
    EXPECT_EQ(picture.at(16, 2), kGreen);
    EXPECT_EQ(picture.at(16, 7), kGreen);
    EXPECT_EQ(picture.at(16, 8), kBlue);
    EXPECT_EQ(picture.at(16, 30), kBlue);
}

TEST_F(RenderContextTest, ClampColorSamplerReturnsTheColourOutsideTheOpenInterval) {
    const std::vector<uint8_t> white(4 * 4 * 4, 255);
    STexture* const texture = makeTexture(4, 4, white, STextureDesc::RGBA);
    STextureRenderParams::Sampler clamp;
    // Only the x address mode changes; v stays inside 0..1 in this test anyway.
    clamp.m_x_address_mode = STextureRenderParams::Sampler::ClampColor;
    clamp.m_clamp_color = SColorF(0.0f, 0.0f, 0.0f, 0.0f);
    // u runs from −0.5 to 1.5 across 32 pixels, u = −0.5 + 2·(x + 0.5)/32: pixel 2 samples u ≈
    // −0.34, pixel 16 u ≈ 0.53 and pixel 29 u ≈ 1.34.
    quads().add(0.0f, 0.0f, 32.0f, 8.0f, SColorF(1.0f, 1.0f, 1.0f, 1.0f), -0.5f, 0.0f, 1.5f, 1.0f);
    quads().update();
    SRenderTarget* const target = makeTarget(32, 8);
    SRenderContext* const context = makeContext(target);
    context->pushClear(SColorF(0.0f, 0.0f, 1.0f, 1.0f));
    context->pushTexture(texture);
    context->pushSamplerState(clamp);
    quads().draw(context, 0, 1);
    context->render();
    const Picture picture = Shot(target, "RenderContextTest_ClampColor");
    EXPECT_EQ(picture.at(2, 4), kBlue); // u < 0: transparent over blue
    EXPECT_EQ(picture.at(16, 4), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(picture.at(29, 4), kBlue); // u > 1
}

TEST_F(RenderContextTest, BlurSpreadsAnEdgeAlongItsAxisOnly) {
    // 8 x 1: four opaque black texels, then four opaque white ones.
    std::vector<uint8_t> edge;
    for (int i = 0; i < 8; ++i) {
        const uint8_t value = i < 4 ? 0 : 255;
        edge.insert(edge.end(), {value, value, value, 255});
    }
    STexture* const texture = makeTexture(8, 1, edge, STextureDesc::RGBA);
    STextureRenderParams::Sampler nearest;
    nearest.m_filter = STextureRenderParams::Sampler::Nearest;
    // Each texel maps onto exactly one pixel of the 8 x 1 target.
    quads().add(0.0f, 0.0f, 8.0f, 1.0f, SColorF(1.0f, 1.0f, 1.0f, 1.0f));
    quads().update();

    struct Case {
        const char* name;
        int32_t radius;
        uint8_t direction;
        bool blurred;
    };
    // Radius 2 reaches two texels on each side, so pixels 3 and 4 mix black and white. Pixels 0
    // and 7 are four texels from the edge and keep their colour in every case.
    const Case cases[] = {
        {"RenderContextTest_BlurX", 2, 0, true},
        {"RenderContextTest_BlurRadius0", 0, 0, false},
        {"RenderContextTest_BlurY", 2, 1, false}, // one texel high: along y the edge does not move
    };
    for (const Case& c : cases) {
        SRenderTarget* const target = makeTarget(8, 1);
        SRenderContext* const context = makeContext(target);
        STextureRenderParams::PostProcessing blur;
        blur.m_blur_enable = true;
        blur.m_blur_radius = c.radius;
        blur.m_blur_dir = c.direction;
        blur.m_blur_sigma = 1.0f;
        // An opaque texture over an opaque clear means the blur alone, not blending, decides each
        // pixel.
        context->pushClear(SColorF(0.0f, 0.0f, 0.0f, 1.0f));
        context->pushTexture(texture);
        context->pushSamplerState(nearest);
        context->pushPostProcessing(blur);
        quads().draw(context, 0, 1);
        context->render();
        const Picture picture = Shot(target, c.name);
        EXPECT_EQ(picture.at(0, 0), (Rgba{0, 0, 0, 255})) << c.name;
        EXPECT_EQ(picture.at(7, 0), (Rgba{255, 255, 255, 255})) << c.name;
        // Only red is compared; the texels are grey, with r = g = b.
        const uint8_t lastBlack = picture.at(3, 0).r;
        const uint8_t firstWhite = picture.at(4, 0).r;
        if (c.blurred) {
            EXPECT_GT(lastBlack, 0) << c.name;
            EXPECT_LT(firstWhite, 255) << c.name;
        } else {
            EXPECT_EQ(lastBlack, 0) << c.name;
            EXPECT_EQ(firstWhite, 255) << c.name;
        }
    }
}

TEST_F(RenderContextTest, TextureFormatsAndAnEmptyTexture) {
    // 3 x 1 RGB: rows of 9 bytes, not a multiple of 4.
    STexture* const rgb = makeTexture(3, 1, {255, 0, 0, 0, 255, 0, 0, 0, 255}, STextureDesc::RGB);
    STexture* const alpha = makeTexture(1, 1, {128}, STextureDesc::Alpha);
    STexture* const empty = makeTexture(2, 2, {}, STextureDesc::RGBA);
    STextureRenderParams::Sampler nearest;
    nearest.m_filter = STextureRenderParams::Sampler::Nearest;
    // Three 12 x 4 strips, one per texture. In the top strip each RGB texel covers 4 pixels, so x
    // = 1, 5 and 10 fall in the red, green and blue texels.
    quads().add(0.0f, 0.0f, 12.0f, 4.0f, SColorF(1.0f, 1.0f, 1.0f, 1.0f));
    quads().add(0.0f, 4.0f, 12.0f, 8.0f, SColorF(1.0f, 1.0f, 1.0f, 1.0f));
    quads().add(0.0f, 8.0f, 12.0f, 12.0f, SColorF(1.0f, 1.0f, 1.0f, 1.0f));
    quads().update();
    SRenderTarget* const target = makeTarget(12, 12);
    SRenderContext* const context = makeContext(target);
    context->pushClear(SColorF(1.0f, 1.0f, 1.0f, 1.0f));
    context->pushTexture(rgb);
    context->pushSamplerState(nearest);
    quads().draw(context, 0, 1);
    context->pushTexture(alpha);
    // Each pushTexture applies to the draws queued after it, so every strip samples its own
    // texture.
    quads().draw(context, 1, 1);
    context->pushTexture(empty);
    quads().draw(context, 2, 1);
    context->render();
    const Picture picture = Shot(target, "RenderContextTest_TextureFormats");
    EXPECT_EQ(picture.at(1, 1), kRed);
    EXPECT_EQ(picture.at(5, 1), kGreen);
    EXPECT_EQ(picture.at(10, 1), kBlue);
    // Alpha only: black at that alpha over white.
    EXPECT_TRUE(TestSupport::Near(picture.at(5, 6), Rgba{127, 127, 127, 255})) << picture.at(5, 6);
    // Without storage the texture is incomplete and samples as opaque black.
    EXPECT_EQ(picture.at(5, 10), (Rgba{0, 0, 0, 255}));
}

TEST_F(RenderContextTest, DepthOutsideTheClipRangeIsNotClipped) {
    SRenderTarget* const target = makeTarget(16, 16);
    // makeContext is not used, so no viewport or pixel projection is queued and the quad corners
    // below are read directly as clip coordinates.
    m_contexts.emplace_back(SRenderContext::Create(target));
    SRenderContext* const context = m_contexts.back().get();
    // Identity matrices: positions are clip coordinates. Left half at z = 0.5, right half at z = -0.5, in
    // front of the near plane: depth clipping is off, as in the Direct3D rasterizer state, so both are drawn.
    quads().add(-1.0f, 1.0f, 0.0f, -1.0f, SColorF(0.0f, 1.0f, 0.0f, 1.0f), 0.0f, 0.0f, 1.0f, 1.0f, 0.5f);
    quads().add(0.0f, 1.0f, 1.0f, -1.0f, SColorF(0.0f, 1.0f, 0.0f, 1.0f), 0.0f, 0.0f, 1.0f, 1.0f, -0.5f);
    quads().update();
    context->pushClear(SColorF(0.0f, 0.0f, 1.0f, 1.0f));
    quads().draw(context, 0, 2);
    context->render();
    const Picture picture = Shot(target, "RenderContextTest_DepthRange");
    EXPECT_EQ(picture.at(4, 8), kGreen);
    EXPECT_EQ(picture.at(12, 8), kGreen);
}

TEST_F(RenderContextTest, EffectsChangeTheColourAndTheDefaultsDoNot) {
    quads().add(0.0f, 0.0f, 8.0f, 8.0f, SColorF(1.0f, 0.0f, 0.0f, 1.0f));
    quads().update();
    struct Case {
        const char* name;
        float brightness, contrast, saturation, gamma;
        Rgba expected;
    };
    // Saturation 0 spreads red's luminance weight, 0.3086·255 ≈ 79, over all three channels.
    // Brightness 0.5 adds 128 to the zero green and blue, while red stays at 255.
    const Case cases[] = {
        {"RenderContextTest_EffectDefaults", 0.0f, 1.0f, 1.0f, 1.0f, kRed},
        {"RenderContextTest_EffectGrey", 0.0f, 1.0f, 0.0f, 1.0f, Rgba{79, 79, 79, 255}}, // 0.3086 x 255
        {"RenderContextTest_EffectBrightness", 0.5f, 1.0f, 1.0f, 1.0f, Rgba{255, 128, 128, 255}},
    };
    for (const Case& c : cases) {
        SRenderTarget* const target = makeTarget(8, 8);
        SRenderContext* const context = makeContext(target);
        context->pushClear(SColorF(0.0f, 0.0f, 0.0f, 1.0f));
        // The first case passes brightness 0 with contrast, saturation and gamma 1, and expects
        // pure red to come out unchanged.
        context->pushEffect(c.brightness, c.contrast, c.saturation, c.gamma, SColorF(1.0f, 1.0f, 1.0f, 1.0f));
        quads().draw(context, 0, 1);
        context->render();
        const Picture picture = Shot(target, c.name);
        EXPECT_TRUE(TestSupport::Near(picture.at(4, 4), c.expected)) << c.name << picture.at(4, 4);
    }
}

// Queues commands that the push operations never make.
class RawCommandContext : public SOpenGLRenderContext {
public:
    // m_commands is the queue the push methods fill; appending to it directly lets a test queue
    // kinds that no push method creates.
    explicit RawCommandContext(SRenderTarget* target) : SOpenGLRenderContext(target) {}
    void queue(SRenderCommand* command) { m_commands.append(command); }
};

TEST_F(RenderContextTest, UnknownMatrixTypesAndCommandKindsChangeNothing) {
    quads().add(0.0f, 0.0f, 4.0f, 4.0f, SColorF(0.0f, 1.0f, 0.0f, 1.0f));
    quads().update();
    SRenderTarget* const target = makeTarget(4, 4);
    Owned<RawCommandContext> context(new RawCommandContext(target));
    context->pushViewport(0.0f, 0.0f, 4.0f, 4.0f);
    context->pushProjectionMatrix(PixelProjection(4.0f, 4.0f));
    context->pushClear(SColorF(0.0f, 0.0f, 1.0f, 1.0f));
    // Matrix type 7 must be logged as unknown, and the pixel projection queued earlier must stay
    // in force.
    context->queue(new SRenderCommand_SetMatrix(7, SMatrix4x4())); // a zero matrix would hide the quad
    // An unknown command kind must be passed over while the draw queued after it still runs.
    context->queue(new SRenderCommand(99));
    quads().draw(context.get(), 0, 1);
    const std::string log = TestSupport::CapturedLog([&] { context->render(); });
    EXPECT_NE(log.find("Error: Unkonw matrix type"), std::string::npos) << log;
    // Unknown commands are removed along with the rest of the queue.
    EXPECT_EQ(context->getCommandCount(), 0);
    EXPECT_EQ(Shot(target, "RenderContextTest_UnknownCommands").at(2, 2), kGreen);
}

TEST_F(RenderContextTest, GLErrorsAreLoggedWithFileLineAndCall) {
    // The context is current after initialisation.
    glEnable(0xFFFF);
    unsigned code = 0;
    const std::string log =
        TestSupport::CapturedLog([&] { code = CheckGLError("/some/folder/Drawing.cpp", 42, "glEnable(0xFFFF)"); });
    EXPECT_EQ(code, static_cast<unsigned>(GL_INVALID_ENUM));
    // Only the file name appears in the log; the folder in front of it is dropped.
    EXPECT_NE(log.find("Error: An internal OpenGL call failed in Drawing.cpp(42).\nExpression:\n   glEnable(0xFFFF)\n"
                       "Error description:\n   GL_INVALID_ENUM\n   An unacceptable value has been specified for an "
                       "enumerated argument."),
              std::string::npos)
        << log;
    // Reading the error cleared it, so a second check finds none and returns 0.
    EXPECT_EQ(CheckGLError("File.cpp", 1, "nothing"), 0u);
}

TEST_F(RenderContextTest, ShaderCompileFailureLogsTheCompilerOutput) {
    const GLuint shader = glCreateShader(GL_VERTEX_SHADER);
    const char* const source = "#version 130\nvoid main() { this is not GLSL; }\n";
    glShaderSource(shader, 1, &source, nullptr);
    bool compiled = true;
    const std::string log = TestSupport::CapturedLog([&] {
        // CompileShader must return false and log the given header as an error, followed by the
        // compiler's own output.
        compiled = SGLRenderDevice::CompileShader(shader, "OpenGL Failed to compile m_swap_vertex_shader: \n");
    });
    glDeleteShader(shader);
    EXPECT_FALSE(compiled);
    const size_t at = log.find("Error: OpenGL Failed to compile m_swap_vertex_shader: \n");
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_NE(log.find("error", at + 40), std::string::npos) << log; // the compiler's own message follows
}

TEST_F(RenderContextTest, IndexBufferGpuCopyGrowsWithSpareRoom) {
    unsigned ten[10] = {};
    // Ten indices are uploaded at creation, so the GPU copy starts exactly 10 long.
    Owned<SIndexBuffer> buffer(SRenderer::CreateIndexBuffer(ten, 10));
    auto* const gl = static_cast<SGLIndexBuffer*>(buffer.get());
    EXPECT_EQ(gl->getGpuCapacity(), 10u);
    for (unsigned i = 10; i < 3000; ++i) {
        buffer->push(i);
    }
    buffer->update();
    // 3000 indices need a larger GPU copy; 5048 leaves 2048 spare over those 3000.
    EXPECT_EQ(gl->getGpuCapacity(), 5048u);
    for (unsigned i = 3000; i < 5000; ++i) {
        buffer->push(i);
    }
    buffer->update();
    // 5000 indices still fit in 5048, so this upload keeps the same capacity.
    EXPECT_EQ(gl->getGpuCapacity(), 5048u);
}

TEST_F(RenderContextTest, MeshOwnsItsBuffersAndUploadsBoth) {
    SVertexData vertices[] = {SVertexData(SVec3(0.0f, 0.0f, 0.0f)), SVertexData(SVec3(4.0f, 0.0f, 0.0f)),
                              SVertexData(SVec3(4.0f, 4.0f, 0.0f))};
    unsigned indices[] = {0, 1, 2};
    {
        // The mesh builds both buffers from the arrays and owns them.
        SMesh mesh(vertices, 3, indices, 3);
        ASSERT_NE(mesh.getVertexBuffer(), nullptr);
        ASSERT_NE(mesh.getIndexBuffer(), nullptr);
        EXPECT_EQ(mesh.getVertexBuffer()->size(), 3u);
        EXPECT_EQ(mesh.getIndexBuffer()->size(), 3u);
        mesh.getIndexBuffer()->push(0);
        mesh.update();
        // update also uploads the pushed fourth index.
        EXPECT_EQ(static_cast<SGLIndexBuffer*>(mesh.getIndexBuffer())->getUploadedCount(), 4u);
    } // the destructor destroys both buffers (ASan reports a leak otherwise)
    // This mesh takes a vertex buffer built elsewhere and has no index buffer at all.
    SMesh adopted(SRenderer::CreateVertexBuffer(nullptr, 0), nullptr);
    adopted.update(); // a missing buffer is skipped
    EXPECT_EQ(adopted.getVertexBuffer()->size(), 0u);
}

TEST_F(RenderContextTest, DrawPastTheGpuCopyIsRefused) {
    quads().add(0.0f, 0.0f, 4.0f, 4.0f, SColorF(0.0f, 1.0f, 0.0f, 1.0f));
    quads().update();
    SRenderTarget* const target = makeTarget(4, 4);
    SRenderContext* const context = makeContext(target);
    context->pushClear(SColorF(0.0f, 0.0f, 1.0f, 1.0f));
    // Quad 1 was never added, so half of the requested indices lie beyond the upload.
    quads().draw(context, 0, 2); // 12 indices, 6 uploaded
    const std::string log = TestSupport::CapturedLog([&] { context->render(); });
    EXPECT_NE(log.find("past the end"), std::string::npos) << log;
    // The refused draw leaves only the blue clear on the target.
    EXPECT_EQ(TestSupport::ReadBack(target).at(1, 1), kBlue);
}

TEST_F(RenderContextTest, ResizedTargetHasTheNewSize) {
    SRenderTarget* const target = makeTarget(8, 8);
    // The new size can be read back at once after resize.
    target->resize(SSize(20, 10));
    EXPECT_EQ(target->getWidth(), 20u);
    EXPECT_EQ(target->getHeight(), 10u);
    // The context is made after the resize, so its viewport and projection use 20 x 10, and (19,
    // 9) is the last pixel.
    SRenderContext* const context = makeContext(target);
    context->pushClear(SColorF(0.0f, 1.0f, 0.0f, 1.0f));
    context->render();
    const Picture picture = Shot(target, "RenderContextTest_Resized");
    EXPECT_EQ(picture.at(19, 9), kGreen);
}

TEST_F(RenderContextTest, QueuedCommandsAreFreedWithTheContextAndByClear) {
    SRenderTarget* const target = makeTarget(4, 4);
    SRenderContext* const context = makeContext(target);
    context->pushClear(SColorF(1.0f, 0.0f, 0.0f, 1.0f));
    // Null pointers are queued like any other command; the queue is cleared before any render, so
    // none of them is executed.
    context->pushTexture(nullptr);
    context->pushMaskTexture(nullptr);
    context->pushPostProcessing(STextureRenderParams::PostProcessing());
    context->pushRenderTarget(nullptr);
    // Viewport, projection, clear, texture, mask, post processing and render target.
    EXPECT_EQ(context->getCommandCount(), 7);
    context->clearCommands();
    EXPECT_EQ(context->getCommandCount(), 0);
    context->pushClear(SColorF(1.0f, 0.0f, 0.0f, 1.0f)); // left queued: the context's destructor frees it
}

} // namespace
