#pragma once

// Shared pieces of the 2D drawing tests: a render context that only records (its command list can be
// dumped as text) and owning handles for renderer objects.

#include "orvapp/graphics/SGpuGraphics.h"
#include "orvapp/renderer/SRenderCommand.h"
#include "orvapp/renderer/SRenderContext.h"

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
