#pragma once

// Shared pieces of the 2D drawing tests: a render context that only records (its command list can be
// dumped as text), owning handles for renderer objects, and a fixture that draws off screen.

#include "orvapp/graphics/SGpuGraphics.h"
#include "orvapp/renderer/SIndexBuffer.h"
#include "orvapp/renderer/SMesh.h"
#include "orvapp/renderer/SRenderCommand.h"
#include "orvapp/renderer/SRenderContext.h"
#include "orvapp/renderer/SRenderTarget.h"
#include "orvapp/renderer/SRenderer.h"
#include "orvapp/renderer/SVertexBuffer.h"
#include "tests/support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace GraphicsTest {

struct Destroy {
    template <typename T> void operator()(T* object) const {
        if (object != nullptr) {
            object->destroy();
        }
    }
};
template <typename T> using Owned = std::unique_ptr<T, Destroy>;

// GPU graphics over a render target of their own on headless OpenGL. A fixture with renderer objects of its
// own releases them in its TearDown after m_graphics and before calling this one, which drops the target.
class OffscreenGraphicsTest : public ::testing::Test {
protected:
    OffscreenGraphicsTest(unsigned width, unsigned height) : m_width(width), m_height(height) {}

    void SetUp() override {
        ASSERT_TRUE(m_gl.ok()) << m_gl.log();
        makeTarget(m_width, m_height);
    }
    void TearDown() override {
        m_graphics.reset();
        m_target.reset();
    }

    // Replaces the target by one of this size, with new graphics over it.
    void makeTarget(unsigned width, unsigned height) {
        m_graphics.reset();
        m_target.reset(Orv::SRenderer::CreateRenderTarget(width, height));
        ASSERT_NE(m_target, nullptr);
        m_graphics.reset(static_cast<Orv::SGpuGraphics*>(Orv::SRenderer::CreateGraphics(m_target.get())));
        ASSERT_NE(m_graphics, nullptr);
    }

    // Draws with `draw` on the target cleared to transparent and reads the picture back; also writes it as PNG.
    TestSupport::Picture paint(const std::string& name, const std::function<void(Orv::SGpuGraphics&)>& draw) {
        m_graphics->begin();
        m_graphics->clear(Orv::SColorF(0.0f, 0.0f, 0.0f, 0.0f));
        draw(*m_graphics);
        m_graphics->end();
        m_graphics->present();
        TestSupport::Picture picture = TestSupport::ReadBack(m_target.get());
        EXPECT_FALSE(picture.writePng(name).empty());
        return picture;
    }

    // The batch mesh as the last draws left it.
    unsigned vertexCount() const { return m_graphics->getBatchMesh()->getVertexBuffer()->size(); }
    const Orv::SVertexData& vertex(unsigned i) const {
        return m_graphics->getBatchMesh()->getVertexBuffer()->data()[i];
    }
    float alpha(unsigned i) const { return vertex(i).color.a; }
    std::vector<unsigned> indices() const {
        Orv::SIndexBuffer* buffer = m_graphics->getBatchMesh()->getIndexBuffer();
        return std::vector<unsigned>(buffer->data(), buffer->data() + buffer->size());
    }

    TestSupport::HeadlessGL m_gl;
    Owned<Orv::SRenderTarget> m_target;
    Owned<Orv::SGpuGraphics> m_graphics;

private:
    unsigned m_width;
    unsigned m_height;
};

// Records commands like a back end would receive them, and never executes them.
class RecordingContext : public Orv::SRenderContext {
public:
    explicit RecordingContext(Orv::SRenderTarget* target) : SRenderContext(target) {}
    void onResize() override {}

    // One line per command, e.g. "DrawIndexed 2 0 12" (topology, first index, count).
    std::vector<std::string> dump() const {
        using namespace Orv;
        std::vector<std::string> lines;
        for (SRenderCommand* command : m_commands) {
            std::ostringstream line;
            switch (command->m_type) {
            case SRenderCommand::Clear:
                line << "Clear";
                break;
            case SRenderCommand::SetViewport:
                line << "Viewport";
                break;
            case SRenderCommand::SetMatrix: {
                const int32_t type = static_cast<SRenderCommand_SetMatrix*>(command)->m_matrix_type;
                line << (type == SRenderCommand_SetMatrix::Model  ? "Model"
                         : type == SRenderCommand_SetMatrix::View ? "View"
                                                                  : "Projection");
                break;
            }
            case SRenderCommand::DrawIndexed: {
                const auto* draw = static_cast<SRenderCommand_DrawIndexed*>(command);
                line << "DrawIndexed " << draw->m_topology << ' ' << draw->m_offset << ' ' << draw->m_count;
                break;
            }
            case SRenderCommand::SetTexture:
                line << (static_cast<SRenderCommand_SetTexture*>(command)->m_texture != nullptr ? "Texture"
                                                                                                : "Texture null");
                break;
            case SRenderCommand::SetTextureSamplerState:
                line << "Sampler";
                break;
            case SRenderCommand::SetRenderTarget:
                line << "RenderTarget";
                break;
            case SRenderCommand::SetEffect:
                line << "Effect";
                break;
            case SRenderCommand::SetScissor: {
                const SRect& rect = static_cast<SRenderCommand_SetScissor*>(command)->m_rect;
                line << "Scissor " << rect.left << ' ' << rect.top << ' ' << rect.right << ' ' << rect.bottom;
                break;
            }
            case SRenderCommand::SetTexturePostProcessing:
                line << "PostProcessing";
                break;
            case SRenderCommand::SetMaskTexture:
                line << "Mask";
                break;
            default:
                line << "?";
            }
            lines.push_back(line.str());
        }
        return lines;
    }
};

} // namespace GraphicsTest
