/*
 * Checks how SGpuGraphics records a frame: fills and texture draws append to one shared batch mesh
 * and are grouped into draw-call records, state changes such as scissor, effect, clear and model
 * matrix end the current record, and end() replays the records into a RecordingContext whose dump
 * lists the calls made. Each fixture test starts with begin(), inspects the records through
 * kinds() and mesh(), then compares the replayed calls. Other tests cover default values of the
 * pen, brush, effect and polygon point, the state begin() resets, screen-space Y flipping, and
 * graphics without a target or render context.
 */
#include "orvapp/graphics/SBrush.h"
#include "orvapp/graphics/SGpuGraphics.h"
#include "orvapp/graphics/SPen.h"
#include "orvapp/graphics/SPolygonPoint.h"
#include "orvapp/renderer/SIndexBuffer.h"
#include "orvapp/renderer/SMesh.h"
#include "orvapp/renderer/SRenderTarget.h"
#include "orvapp/renderer/SRenderer.h"
#include "orvapp/renderer/SVertexBuffer.h"
#include "tests/orvapp/GraphicsSupport.h"
#include "tests/support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Orv;
using GraphicsTest::Owned;
using GraphicsTest::RecordingContext;
using Lines = std::vector<std::string>;

// Builds a 64 x 32 render target on a headless GL context and a graphics object drawing into it,
// with a RecordingContext installed so the calls end() makes can be read back as text lines.
class GraphicsFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every later step needs the GL context; its log says why creating it failed.
        ASSERT_TRUE(m_gl.ok()) << m_gl.log();
        m_target.reset(SRenderer::CreateRenderTarget(64, 32));
        ASSERT_NE(m_target, nullptr);
        m_graphics.reset(SGpuGraphics::Create(m_target.get()));
        ASSERT_NE(m_graphics, nullptr);
        m_context = new RecordingContext(m_target.get());
        m_graphics->setRenderContext(m_context);
    }
    void TearDown() override {
        // The graphics is released before the target it was created on.
        m_graphics.reset();
        m_target.reset();
    }

    // Kind of each pending draw-call record, in recording order.
    std::vector<int32_t> kinds() const {
        std::vector<int32_t> result;
        for (SGpuGraphics::DrawCall* call : m_graphics->getDrawCalls()) {
            result.push_back(call->m_kind);
        }
        return result;
    }
    // The record at position at as a mesh record; nullptr if it has another kind or at is past the
    // end.
    SGpuGraphics::DrawCall_MeshRender* mesh(size_t at) const {
        size_t i = 0;
        for (SGpuGraphics::DrawCall* call : m_graphics->getDrawCalls()) {
            if (i++ == at) {
                return call->m_kind == SGpuGraphics::MeshRender ? static_cast<SGpuGraphics::DrawCall_MeshRender*>(call)
                                                                : nullptr;
            }
        }
        return nullptr;
    }

    TestSupport::HeadlessGL m_gl;
    Owned<SRenderTarget> m_target;
    Owned<SGpuGraphics> m_graphics;
    RecordingContext* m_context = nullptr; // owned by the graphics
    const SBrush m_red = SBrush(SColorF(1.0f, 0.0f, 0.0f, 1.0f));
};

// Pen arguments go colour, thickness, stroke alignment, cap style; the default pen is 1 thick,
// centred, flat-capped, with a colour whose alpha is 0.
TEST(GraphicsValuesTest, DefaultsAndConstructorOrder) {
    const SPen pen(SColorF(1.0f, 0.0f, 0.0f, 1.0f), 3.0f, EStrokeAlign::Inside, ECapStyle::Round);
    EXPECT_EQ(pen.getThickness(), 3.0f);
    EXPECT_EQ(pen.getStrokeAlign(), EStrokeAlign::Inside);
    EXPECT_EQ(pen.getCapStyle(), ECapStyle::Round);
    const SPen plain;
    EXPECT_EQ(plain.getThickness(), 1.0f);
    EXPECT_EQ(plain.getStrokeAlign(), EStrokeAlign::Center);
    EXPECT_EQ(plain.getCapStyle(), ECapStyle::Flat);
    EXPECT_EQ(plain.getColor().a, 0.0f);
    const SBrush brush;
    EXPECT_EQ(brush.getTexture(), nullptr);
    const SEffect effect;
    EXPECT_EQ(effect.m_contrast, 1.0f);
    EXPECT_EQ(effect.m_overlay_color.a, 1.0f);
    const SPolygonPoint point;
    EXPECT_EQ(point.width0, 0.5f);
    EXPECT_EQ(point.color.r, 1.0f);
}

TEST_F(GraphicsFrameTest, StateBeforeAndAfterBegin) {
    // Before begin() the matrices equal a default-constructed matrix, not Identity().
    EXPECT_EQ(m_graphics->getModelMatrix(), SMatrix4x4());
    EXPECT_EQ(m_graphics->getProjectionMatrix(), SMatrix4x4());
    EXPECT_EQ(m_graphics->getSize(), SSize(64, 32));
    EXPECT_TRUE(m_graphics->getAntiAliasing());
    EXPECT_TRUE(m_graphics->isAutoPixelAlignment());

    m_graphics->setDpi(2.0f);
    m_graphics->setPositionOffset(SVec3(1.0f, 2.0f, 3.0f));
    m_graphics->setScissor(SRect(1, 2, 3, 4));
    SEffect dim;
    dim.m_brightness = -0.5f;
    m_graphics->setEffect(dim);
    m_graphics->begin();
    // begin resets scissor, effect and matrices; DPI and offset stay.
    EXPECT_EQ(m_graphics->getScissor(), SRect(0, 0, -1, -1));
    EXPECT_EQ(m_graphics->getEffect().m_brightness, 0.0f);
    EXPECT_EQ(m_graphics->getModelMatrix(), SMatrix4x4::Identity());
    // The view matrix mirrors y.
    EXPECT_EQ(m_graphics->getViewMatrix(), SMatrix4x4::Scale3D(SVec3(1.0f, -1.0f, 1.0f)));
    EXPECT_EQ(m_graphics->getDpi(), 2.0f);
    EXPECT_EQ(m_graphics->getPositionOffset().z, 3.0f);
    EXPECT_TRUE(m_graphics->getDrawCalls().empty());
    // begin() itself issues only the viewport call.
    EXPECT_EQ(m_context->dump(), Lines({"Viewport"}));
}

TEST_F(GraphicsFrameTest, PositionAndSizeFormIgnoresZ) {
    m_graphics->setAntiAliasing(false);
    m_graphics->begin();
    // The size is added to the position: 10 + 30 = 40 and 20 + 40 = 60; the z of 5 is not kept.
    m_graphics->fillRect(m_red, SVec3(10.0f, 20.0f, 5.0f), SVec2(30.0f, 40.0f));
    SVertexData* vertices = m_graphics->getBatchMesh()->getVertexBuffer()->data();
    EXPECT_EQ(vertices[0].position.x, 10.0f);
    EXPECT_EQ(vertices[0].position.y, 20.0f);
    EXPECT_EQ(vertices[0].position.z, 0.0f);
    EXPECT_EQ(vertices[2].position.x, 40.0f);
    EXPECT_EQ(vertices[2].position.y, 60.0f);
}

TEST_F(GraphicsFrameTest, SameStateFillsMergeIntoOneIndexedDraw) {
    m_graphics->begin();
    m_graphics->fillRect(m_red, SRectF(0.0f, 0.0f, 10.0f, 10.0f));
    m_graphics->fillRect(m_red, SRectF(20.0f, 0.0f, 30.0f, 10.0f));
    ASSERT_EQ(kinds(), std::vector<int32_t>({SGpuGraphics::MeshRender}));
    // Each anti-aliased rectangle adds 30 indices: 2 x 30 = 60 in one record.
    EXPECT_EQ(mesh(0)->m_index_count, 60u);
    // The second rectangle's indices point at its own vertices in the shared buffer.
    EXPECT_EQ(m_graphics->getBatchMesh()->getIndexBuffer()->data()[30], 8u);
    m_graphics->end();
    // Matrices, texture and sampler are sent once before the single indexed draw; the last two
    // numbers are the first index and the index count.
    EXPECT_EQ(m_context->dump(),
              Lines({"Viewport", "Model", "View", "Projection", "Texture null", "Sampler", "DrawIndexed 2 0 60"}));
}

TEST_F(GraphicsFrameTest, ScissorBetweenFillsSplitsTheBatch) {
    m_graphics->begin();
    m_graphics->fillRect(m_red, SRectF(0.0f, 0.0f, 10.0f, 10.0f));
    m_graphics->setScissor(SRect(0, 0, -1, -1)); // unchanged: records nothing
    m_graphics->fillRect(m_red, SRectF(0.0f, 0.0f, 10.0f, 10.0f));
    EXPECT_EQ(kinds().size(), 1u);
    // A real change adds a SetScissor record, so the next fill opens a new mesh record.
    m_graphics->setScissor(SRect(2, 2, 20, 20));
    m_graphics->fillRect(m_red, SRectF(20.0f, 0.0f, 30.0f, 10.0f));
    ASSERT_EQ(kinds(),
              std::vector<int32_t>({SGpuGraphics::MeshRender, SGpuGraphics::SetScissor, SGpuGraphics::MeshRender}));
    // The third record starts after the first two fills' 60 indices.
    EXPECT_EQ(mesh(2)->m_first_index, 60u);
    m_graphics->end();
    // Matrices are not repeated for the second mesh record: they did not change.
    EXPECT_EQ(m_context->dump(),
              Lines({"Viewport", "Model", "View", "Projection", "Texture null", "Sampler", "DrawIndexed 2 0 60",
                     "Scissor 2 2 20 20", "Texture null", "Sampler", "DrawIndexed 2 60 30"}));
    // end() empties the draw-call list.
    EXPECT_TRUE(m_graphics->getDrawCalls().empty());
}

TEST_F(GraphicsFrameTest, StateChangesAndClearsEndTheBatch) {
    m_graphics->begin();
    m_graphics->fillRect(m_red, SRectF(0.0f, 0.0f, 10.0f, 10.0f));
    m_graphics->setEffect(SEffect()); // always recorded
    m_graphics->fillRect(m_red, SRectF(0.0f, 0.0f, 10.0f, 10.0f));
    // Clear gets its own record, so the next fill opens a new mesh record.
    m_graphics->clear(SColorF(0.0f, 0.0f, 0.0f, 0.0f));
    m_graphics->fillRect(m_red, SRectF(0.0f, 0.0f, 10.0f, 10.0f));
    m_graphics->setMaskTexture(nullptr);         // unchanged
    m_graphics->setRenderTarget(m_target.get()); // unchanged
    // No record kind appears for the model matrix, yet the next fill gets its own mesh record and
    // replay resends Model before it.
    m_graphics->setModelMatrix(SMatrix4x4::Translation3D(SVec3(1.0f, 0.0f, 0.0f)));
    m_graphics->fillRect(m_red, SRectF(0.0f, 0.0f, 10.0f, 10.0f));
    EXPECT_EQ(kinds(),
              std::vector<int32_t>({SGpuGraphics::MeshRender, SGpuGraphics::SetEffect, SGpuGraphics::MeshRender,
                                    SGpuGraphics::ClearCommand, SGpuGraphics::MeshRender, SGpuGraphics::MeshRender}));
    m_graphics->end();
    EXPECT_EQ(m_context->dump(),
              Lines({"Viewport", "Model", "View", "Projection", "Texture null", "Sampler", "DrawIndexed 2 0 30",
                     "Effect", "Texture null", "Sampler", "DrawIndexed 2 30 30", "Clear", "Texture null", "Sampler",
                     "DrawIndexed 2 60 30", "Model", "Texture null", "Sampler", "DrawIndexed 2 90 30"}));
}

TEST_F(GraphicsFrameTest, TexturesAndBlurSplitMeshRecords) {
    uint32_t white = 0xffffffffu;
    Owned<STexture> texture(SRenderer::CreateTexture(1, 1, &white, STextureDesc()));
    ASSERT_NE(texture, nullptr);
    STextureRenderParams blurred;
    blurred.m_post_processing.m_blur_enable = true;
    blurred.m_post_processing.m_blur_radius = 3;
    const SRectF whole(-1.0f, -1.0f, -1.0f, -1.0f);
    m_graphics->begin();
    m_graphics->drawTexture(texture.get(), SRectF(0.0f, 0.0f, 8.0f, 8.0f), SColorF(1, 1, 1, 1), whole, {});
    m_graphics->drawTexture(texture.get(), SRectF(8.0f, 0.0f, 16.0f, 8.0f), SColorF(1, 1, 1, 1), whole, {});
    // Blur settings differ from the earlier draws, so this draw opens a second record.
    m_graphics->drawTexture(texture.get(), SRectF(0.0f, 8.0f, 8.0f, 16.0f), SColorF(1, 1, 1, 1), whole, blurred);
    // With a null texture nothing is added: the next record starts at 84 + 42 = 126 and holds only
    // the fill's 30 indices.
    m_graphics->drawTexture(nullptr, SRectF(0.0f, 8.0f, 8.0f, 16.0f), SColorF(1, 1, 1, 1), whole, {});
    m_graphics->fillRect(m_red, SRectF(0.0f, 0.0f, 10.0f, 10.0f));
    ASSERT_EQ(kinds().size(), 3u);
    // The record keeps the texture as a full pointer.
    EXPECT_EQ(mesh(0)->m_texture, texture.get());
    // Two draws with the same texture and no post-processing share one record: 2 x 42 = 84
    // indices.
    EXPECT_EQ(mesh(0)->m_index_count, 84u);
    m_graphics->end();
    // PostProcessing is replayed before the blurred draw and again before the fill that follows
    // it.
    EXPECT_EQ(m_context->dump(),
              Lines({"Viewport", "Model", "View", "Projection", "Texture", "Sampler", "DrawIndexed 2 0 84",
                     "PostProcessing", "Texture", "Sampler", "DrawIndexed 2 84 42", "PostProcessing", "Texture null",
                     "Sampler", "DrawIndexed 2 126 30"}));
    m_graphics->begin(); // a new frame starts from an empty mesh
    EXPECT_EQ(m_graphics->getBatchMesh()->getVertexBuffer()->size(), 0u);
}

TEST_F(GraphicsFrameTest, IndicesWithoutAMeshRecordAreRefused) {
    m_graphics->begin();
    // No mesh record is open yet, so these indices are dropped.
    m_graphics->push_index(0);
    const unsigned locals[] = {0, 1, 2};
    m_graphics->push_indices(locals, 3, 0);
    EXPECT_EQ(m_graphics->getBatchMesh()->getIndexBuffer()->size(), 0u);
    m_graphics->end();
    // Nothing reaches the context but the viewport: end() found no records.
    EXPECT_EQ(m_context->dump(), Lines({"Viewport"}));
}

TEST_F(GraphicsFrameTest, ScreenSpaceFlipsY) {
    m_graphics->setAntiAliasing(false);
    m_graphics->setScreenSpace(true);
    m_graphics->begin();
    m_graphics->fillRect(m_red, SRectF(0.0f, 2.0f, 10.0f, 10.0f));
    // Y is mirrored against the target height: 32 - 2 = 30.
    EXPECT_EQ(m_graphics->getBatchMesh()->getVertexBuffer()->data()[0].position.y, 30.0f);
}

TEST(GraphicsCreateTest, CreateGraphicsNeedsADevice) {
    // A null target yields no graphics; this runs before any GL context exists.
    EXPECT_EQ(SRenderer::CreateGraphics(static_cast<SRenderTarget*>(nullptr)), nullptr);
    TestSupport::HeadlessGL gl;
    ASSERT_TRUE(gl.ok()) << gl.log();
    Owned<SRenderTarget> target(SRenderer::CreateRenderTarget(8, 8));
    SGraphics* graphics = SRenderer::CreateGraphics(target.get());
    ASSERT_NE(graphics, nullptr);
    EXPECT_NE(graphics->getRenderContext(), nullptr);
    EXPECT_EQ(graphics->getRenderTarget(), target.get());
    // destroy() reports success.
    EXPECT_TRUE(graphics->destroy());
    // Neither a window nor a target: nothing to draw on.
    Owned<SGpuGraphics> bare(SGpuGraphics::Create(static_cast<SRenderTarget*>(nullptr)));
    ASSERT_NE(bare, nullptr);
    // With no target the size is 0 x 0.
    EXPECT_EQ(bare->getSize(), SSize(0, 0));
    bare->begin();
    bare->fillRect(SBrush(SColorF(1, 0, 0, 1)), SRectF(0, 0, 4, 4));
    bare->end(); // without a render context the frame is dropped
    // The fill recorded in that frame is discarded as well.
    EXPECT_TRUE(bare->getDrawCalls().empty());
}

} // namespace
