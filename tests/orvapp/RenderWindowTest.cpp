#include "orvapp/platform/SNativeGL.h"
#include "orvapp/renderer/SIndexBuffer.h"
#include "orvapp/renderer/SRenderCommand.h"
#include "orvapp/renderer/SRenderContext.h"
#include "orvapp/renderer/SRenderTarget.h"
#include "orvapp/renderer/SRenderer.h"
#include "orvapp/renderer/SVertexBuffer.h"
#include "orvapp/renderer/opengl/SGLRenderDevice.h"
#include "orvapp/window/SAppWindow.h"
#include "orvcore/geometry/SPoint2F.h"
#include "orvcore/geometry/SRect.h"
#include "orvcore/geometry/SSizeF.h"
#include "orvcore/math/SMatrix4x4.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/TestFiles.h"

#include <SDL2/SDL.h>
#include <glad/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace Orv;
using TestSupport::Picture;
using TestSupport::Rgba;

const Rgba kWindowRed{255, 0, 0, 255};
const Rgba kWindowGreen{0, 255, 0, 255};
const Rgba kWindowBlue{0, 0, 255, 255};

// A native window of 160 x 48 pixels drawn through a window render context, on SDL's offscreen driver.
class RenderWindowTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_gl.ok()) << m_gl.log();
        if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
            QVK_SKIP_OR_FAIL("SDL's video did not start: no windows to draw into");
        }
        // SDL's offscreen driver sizes the drawing surface once, at creation: the window must not grow after,
        // so it is made above the default minimum size (150 x 35).
        m_window = SAppWindow::Create("render", SPoint2F(0.0f, 0.0f), SSizeF(160.0f, 48.0f), nullptr, nullptr, nullptr);
        ASSERT_NE(m_window->getNativeHandle(), nullptr);
        m_size = m_window->getClientPixelSize();
        ASSERT_GT(m_size.width, 0);
        ASSERT_GT(m_size.height, 0);
        m_context = SRenderContext::Create(m_window);
        ASSERT_NE(m_context, nullptr);
        EXPECT_EQ(m_context->getClientSize(), m_size);
        m_vertices = SRenderer::CreateVertexBuffer(nullptr, 0);
        m_indices = SRenderer::CreateIndexBuffer(nullptr, 0);
    }
    void TearDown() override {
        for (SHeapObject* object : std::vector<SHeapObject*>{m_vertices, m_indices, m_context, m_target, m_mask}) {
            if (object != nullptr) {
                object->destroy();
            }
        }
        if (m_window != nullptr) {
            m_window->destroy();
        }
    }

    // Pixel coordinates of the window, top-left origin, onto clip space.
    void pushPixelSpace(SRenderContext* context, float width, float height) {
        context->pushViewport(0.0f, 0.0f, width, height);
        context->pushProjectionMatrix(SMatrix4x4({{2.0f / width, 0.0f, 0.0f, -1.0f},
                                                  {0.0f, -2.0f / height, 0.0f, 1.0f},
                                                  {0.0f, 0.0f, 1.0f, 0.0f},
                                                  {0.0f, 0.0f, 0.0f, 1.0f}}));
    }
    // Quad i of the shared buffers: pixel corners, texture coordinates 0..1 from the top-left.
    unsigned addQuad(float left, float top, float right, float bottom, const SColorF& color) {
        SVertexData corners[] = {SVertexData(SVec3(left, top, 0.0f), SVec2(0.0f, 0.0f), color),
                                 SVertexData(SVec3(right, top, 0.0f), SVec2(1.0f, 0.0f), color),
                                 SVertexData(SVec3(right, bottom, 0.0f), SVec2(1.0f, 1.0f), color),
                                 SVertexData(SVec3(left, bottom, 0.0f), SVec2(0.0f, 1.0f), color)};
        const unsigned base = m_vertices->size();
        m_vertices->append(corners, 4);
        unsigned quad[] = {0, 1, 2, 0, 2, 3};
        m_indices->append(quad, 6, base);
        return base / 4;
    }
    void drawQuad(SRenderContext* context, unsigned quad) {
        context->pushDrawIndexed(SRenderCommand_DrawIndexed::TriangleList, m_vertices, m_indices, quad * 6, 6);
    }

    // The window's back buffer, top row first (OpenGL counts rows from the bottom), with its PNG.
    Picture readWindow(const std::string& name) {
        SNativeGL::MakeCurrent(m_window->getNativeHandle(), SGLRenderDevice::Get()->getContext());
        Picture picture;
        picture.width = static_cast<unsigned>(m_size.width);
        picture.height = static_cast<unsigned>(m_size.height);
        std::vector<uint8_t> bottomUp(picture.width * picture.height * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glReadPixels(0, 0, m_size.width, m_size.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        const size_t row = picture.width * 4;
        for (unsigned y = 0; y < picture.height; ++y) {
            const auto from = bottomUp.begin() + static_cast<std::ptrdiff_t>((picture.height - 1 - y) * row);
            picture.rgba.insert(picture.rgba.end(), from, from + static_cast<std::ptrdiff_t>(row));
        }
        EXPECT_FALSE(picture.writePng(name).empty());
        return picture;
    }

    TestSupport::HeadlessGL m_gl;
    SAppWindow* m_window = nullptr;
    SSize m_size;
    SRenderContext* m_context = nullptr;
    SVertexBuffer* m_vertices = nullptr;
    SIndexBuffer* m_indices = nullptr;
    SRenderTarget* m_target = nullptr;
    SRenderTarget* m_mask = nullptr;
};

TEST_F(RenderWindowTest, ScissorInAWindowCountsFromTheTopLeft) {
    m_context->pushClear(SColorF(0.0f, 0.0f, 1.0f, 1.0f));
    m_context->pushScissor(SRect(0, 0, 20, 10));
    m_context->pushClear(SColorF(1.0f, 0.0f, 0.0f, 1.0f));
    m_context->setSyncInterval(true);
    m_context->render();
    EXPECT_EQ(m_context->getCommandCount(), 0);
    const Picture picture = readWindow("RenderWindowTest_Scissor");
    EXPECT_EQ(picture.at(0, 0), kWindowRed);
    EXPECT_EQ(picture.at(19, 9), kWindowRed);
    EXPECT_EQ(picture.at(20, 0), kWindowBlue);
    EXPECT_EQ(picture.at(0, 10), kWindowBlue);
    EXPECT_EQ(picture.at(picture.width - 1, picture.height - 1), kWindowBlue);
}

TEST_F(RenderWindowTest, OffscreenTargetComposedIntoTheWindowKeepsItsOrientation) {
    const float width = static_cast<float>(m_size.width);
    const float height = static_cast<float>(m_size.height);
    m_target = SRenderer::CreateRenderTarget(static_cast<unsigned>(m_size.width), static_cast<unsigned>(m_size.height));
    const unsigned topHalf = addQuad(0.0f, 0.0f, width, height / 2.0f, SColorF(1.0f, 0.0f, 0.0f, 1.0f));
    const unsigned whole = addQuad(0.0f, 0.0f, width, height, SColorF(1.0f, 1.0f, 1.0f, 1.0f));
    m_vertices->update();
    m_indices->update();

    // As a GUI frame does: draw into the off-screen target, then compose it into the window, one list.
    pushPixelSpace(m_context, width, height);
    m_context->pushRenderTarget(m_target);
    m_context->pushClear(SColorF(0.0f, 0.0f, 0.0f, 0.0f));
    drawQuad(m_context, topHalf);
    m_context->pushRenderTarget(nullptr);
    m_context->pushClear(SColorF(0.0f, 0.0f, 1.0f, 1.0f));
    m_context->pushTexture(m_target);
    drawQuad(m_context, whole);
    m_context->render();

    const Picture picture = readWindow("RenderWindowTest_ComposedTarget");
    const unsigned middle = picture.height / 2;
    EXPECT_EQ(picture.at(4, 2), kWindowRed);
    EXPECT_EQ(picture.at(picture.width - 4, middle - 1), kWindowRed);
    EXPECT_EQ(picture.at(4, middle), kWindowBlue);
    EXPECT_EQ(picture.at(picture.width - 4, picture.height - 1), kWindowBlue);
}

TEST_F(RenderWindowTest, MaskTargetLinesUpWithTheWindow) {
    const float width = static_cast<float>(m_size.width);
    const float height = static_cast<float>(m_size.height);
    m_mask = SRenderer::CreateRenderTarget(static_cast<unsigned>(m_size.width), static_cast<unsigned>(m_size.height));
    SRenderContext* const maskContext = SRenderContext::Create(m_mask);
    maskContext->pushClear(SColorF(0.0f, 0.0f, 0.0f, 0.0f));
    maskContext->pushScissor(SRect(0, 0, m_size.width, m_size.height / 4)); // top quarter
    maskContext->pushClear(SColorF(1.0f, 1.0f, 1.0f, 1.0f));
    maskContext->render();
    maskContext->destroy();

    const unsigned whole = addQuad(0.0f, 0.0f, width, height, SColorF(0.0f, 1.0f, 0.0f, 1.0f));
    m_vertices->update();
    m_indices->update();
    pushPixelSpace(m_context, width, height);
    m_context->pushClear(SColorF(0.0f, 0.0f, 1.0f, 1.0f));
    m_context->pushMaskTexture(m_mask);
    drawQuad(m_context, whole);
    m_context->render();
    const Picture picture = readWindow("RenderWindowTest_Mask");
    EXPECT_EQ(picture.at(10, 1), kWindowGreen);
    EXPECT_EQ(picture.at(10, static_cast<unsigned>(m_size.height / 4 - 1)), kWindowGreen);
    EXPECT_EQ(picture.at(10, static_cast<unsigned>(m_size.height / 4)), kWindowBlue);
    EXPECT_EQ(picture.at(10, static_cast<unsigned>(m_size.height - 1)), kWindowBlue);
}

} // namespace
