#include "orvapp/renderer/opengl/SOpenGLRenderContext.h"

#include "orvapp/platform/SNativeGL.h"
#include "orvapp/renderer/RenderLog.h"
#include "orvapp/renderer/SRenderCommand.h"
#include "orvapp/renderer/SRenderHost.h"
#include "orvapp/renderer/SRenderStatistics.h"
#include "orvapp/renderer/opengl/CheckGLError.h"
#include "orvapp/renderer/opengl/SGLIndexBuffer.h"
#include "orvapp/renderer/opengl/SGLRenderDevice.h"
#include "orvapp/renderer/opengl/SGLRenderTarget.h"
#include "orvapp/renderer/opengl/SGLTexture.h"
#include "orvapp/renderer/opengl/SGLVertexBuffer.h"
#include "orvcore/math/SVec3.h"

#include <glad/gl.h>

#include <algorithm>
#include <cstring>

namespace Orv {

namespace {

using Sampler = STextureRenderParams::Sampler;

GLint WrapMode(int32_t mode) {
    switch (mode) {
    case Sampler::Repeat:
        return GL_REPEAT;
    case Sampler::Mirror:
        return GL_MIRRORED_REPEAT;
    default:
        // Clamp, ClampColor (the shader substitutes the colour outside (0, 1)) and unknown values.
        return GL_CLAMP_TO_EDGE;
    }
}

GLenum Primitive(int32_t topology) {
    switch (topology) {
    case SRenderCommand_DrawIndexed::LineList:
        return GL_LINES;
    case SRenderCommand_DrawIndexed::LineStrip:
        return GL_LINE_STRIP;
    default:
        return GL_TRIANGLES;
    }
}

// One execution of a command list: the bound target and the device it draws with. The shader's uniforms
// are kept here and sent only when a draw needs them changed, to the program that draw takes (see
// SGLRenderDevice::EProgram); bindings that would not change are skipped too. Each call into the driver can
// make a software rasteriser validate its state again.
class Execution {
public:
    Execution(SGLRenderDevice* device, SAppWindow* window, SRenderTarget* contextTarget, SSize clientSize)
        : m_device(device), m_window(window), m_context_target(contextTarget), m_client_size(clientSize) {}

    void begin() {
        ORV_GL_CHECK(glEnable(GL_SCISSOR_TEST));
        ORV_GL_CHECK(glEnable(GL_BLEND));
        // Premultiplied output composited over the target: colour and alpha alike.
        ORV_GL_CHECK(glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA));
        ORV_GL_CHECK(glDisable(GL_DEPTH_TEST));
        // No near/far clipping, as with Direct3D's depth clip off: 2D geometry lies at z 0, in front of the
        // near plane of the default pixel projection.
        ORV_GL_CHECK(glEnable(GL_DEPTH_CLAMP));
        ORV_GL_CHECK(glDisable(GL_CULL_FACE));
        ORV_GL_CHECK(glBindVertexArray(m_device->getVertexArray()));
        for (GLuint attrib = 0; attrib < SGLRenderDevice::AttribCount; ++attrib) {
            ORV_GL_CHECK(glEnableVertexAttribArray(attrib));
        }
        m_white = m_device->getDefaultWhiteTexture()->getHandle();
        ORV_GL_CHECK(glActiveTexture(GL_TEXTURE1));
        ORV_GL_CHECK(glBindTexture(GL_TEXTURE_2D, m_white));
        ORV_GL_CHECK(glActiveTexture(GL_TEXTURE0));
        ORV_GL_CHECK(glBindTexture(GL_TEXTURE_2D, m_white));
        m_bound[0] = m_white;
        m_bound[1] = m_white;
        m_active_unit = 0;

        bindTarget(m_context_target);
        const SSize size = m_target_size;
        ORV_GL_CHECK(glScissor(0, 0, size.width, size.height));
        glViewport(0, 0, size.width, size.height);
        m_scissor = SRect(0, 0, -1, -1);
        m_viewport = SRect(0, 0, size.width, size.height);

        // Every uniform goes to each program before its first draw.
        const SMatrix4x4 identity = SMatrix4x4::Identity();
        m_values.matrices[0] = identity;
        m_values.matrices[1] = identity;
        m_values.matrices[2] = identity;
        m_values.renderTargetDraw = 0;
        m_values.effect = SRenderCommand_SetEffect::Effect();
        m_values.dashed = 0;
        for (uint32_t& dirty : m_dirty) {
            dirty = AllDirty;
        }
    }

    void run(SRenderCommand* command) {
        switch (command->m_type) {
        case SRenderCommand::Clear:
            clear(static_cast<SRenderCommand_Clear*>(command)->m_clear_color);
            break;
        case SRenderCommand::SetViewport:
            viewport(*static_cast<SRenderCommand_SetViewport*>(command));
            break;
        case SRenderCommand::SetMatrix:
            matrix(*static_cast<SRenderCommand_SetMatrix*>(command));
            break;
        case SRenderCommand::DrawIndexed:
            draw(*static_cast<SRenderCommand_DrawIndexed*>(command));
            break;
        case SRenderCommand::SetTexture:
            texture(static_cast<SRenderCommand_SetTexture*>(command)->m_texture);
            break;
        case SRenderCommand::SetTextureSamplerState:
            sampler(static_cast<SRenderCommand_SetTextureSamplerState*>(command)->m_sampler);
            break;
        case SRenderCommand::SetRenderTarget:
            renderTarget(static_cast<SRenderCommand_SetRenderTarget*>(command)->m_render_target);
            break;
        case SRenderCommand::SetEffect:
            setEffect(static_cast<SRenderCommand_SetEffect*>(command)->m_effect);
            break;
        case SRenderCommand::SetScissor:
            scissor(static_cast<SRenderCommand_SetScissor*>(command)->m_rect);
            break;
        case SRenderCommand::SetTexturePostProcessing:
            postProcessing(static_cast<SRenderCommand_SetTexturePostProcessing*>(command)->m_post_processing);
            break;
        case SRenderCommand::SetMaskTexture:
            mask(static_cast<SRenderCommand_SetMaskTexture*>(command)->m_texture);
            break;
        case SRenderCommand::SetLineDash:
            lineDash(static_cast<SRenderCommand_SetLineDash*>(command)->m_dashed);
            break;
        case SRenderCommand::CopyTarget:
            copyTarget(*static_cast<SRenderCommand_CopyTarget*>(command));
            break;
        default:
            break;
        }
    }

    // True when the window's back buffer is bound at the end.
    bool onWindow() const { return m_current_target == nullptr; }

private:
    using Program = SGLRenderDevice::EProgram;

    // Groups of uniforms, one dirty bit each per program.
    enum Group : uint32_t {
        ModelGroup = 1u << 0,
        ViewGroup = 1u << 1,
        ProjectionGroup = 1u << 2,
        TargetGroup = 1u << 3, // flip and viewport size
        RenderTargetDrawGroup = 1u << 4,
        BlurGroup = 1u << 5,
        EffectGroup = 1u << 6,
        ClampGroup = 1u << 7,
        DashGroup = 1u << 8,
        AllDirty = (1u << 9) - 1,
    };

    struct Values {
        SMatrix4x4 matrices[3]; // model, view, projection
        int32_t flip = 0;
        SSize viewportSize;
        int32_t renderTargetDraw = 0;
        STextureRenderParams::PostProcessing blur;
        SRenderCommand_SetEffect::Effect effect;
        int32_t clampX = 0;
        int32_t clampY = 0;
        SColorF clampColor;
        int32_t dashed = 0;
    };

    GLint uniform(SGLRenderDevice::EUniform which) const { return m_device->getUniform(m_program, which); }

    void changed(uint32_t group) {
        for (uint32_t& dirty : m_dirty) {
            dirty |= group;
        }
    }

    // The cheapest program that gives the complete shader's pixels under the current state.
    Program programForDraw() const {
        const SRenderCommand_SetEffect::Effect& effect = m_values.effect;
        // Every program multiplies by the overlay colour (a widget's opacity and tint); the rest of the effect
        // only the complete one has.
        const bool neutralEffect = effect.m_brightness == 0.0f && effect.m_contrast == 1.0f &&
                                   effect.m_saturation == 1.0f && effect.m_gamma == 1.0f;
        // The clamp colour replaces even the white texel (untextured shapes have uv (0, 0)).
        if (m_values.blur.m_blur_enable || !neutralEffect || m_values.clampX != 0 || m_values.clampY != 0) {
            return SGLRenderDevice::FullProgram;
        }
        if (m_bound[1] != m_white) {
            // A clipped widget's mask has the target's size; any other needs the filtered lookup.
            if (m_values.dashed != 0 || m_mask_size != m_target_size) {
                return SGLRenderDevice::FullProgram;
            }
            return m_bound[0] == m_white && m_values.renderTargetDraw == 0 ? SGLRenderDevice::MaskedPlainProgram
                                                                           : SGLRenderDevice::MaskedTexturedProgram;
        }
        // A dashed draw samples no texture.
        if (m_values.dashed != 0) {
            return SGLRenderDevice::DashProgram;
        }
        if (m_values.renderTargetDraw != 0 && m_untinted && effect.m_overlay_color == SColorF(1.0f, 1.0f, 1.0f, 1.0f)) {
            return SGLRenderDevice::TargetCopyProgram;
        }
        return m_bound[0] == m_white && m_values.renderTargetDraw == 0 ? SGLRenderDevice::PlainProgram
                                                                       : SGLRenderDevice::TexturedProgram;
    }

    // Whether every vertex of a short draw (a quad or a few) is opaque white, as when a render target is copied.
    static bool Untinted(SGLVertexBuffer* vertices, SGLIndexBuffer* indices, uint32_t offset, uint32_t count) {
        constexpr uint32_t Longest = 96;
        if (count > Longest || static_cast<uint64_t>(offset) + count > indices->size()) {
            return false;
        }
        const uint32_t* const index = indices->data() + offset;
        const SVertexData* const vertex = vertices->data();
        const unsigned size = vertices->size();
        for (uint32_t i = 0; i < count; ++i) {
            if (index[i] >= size) {
                return false;
            }
            const SVertexData::Color& colour = vertex[index[i]].color;
            if (colour.r != 1.0f || colour.g != 1.0f || colour.b != 1.0f || colour.a != 1.0f) {
                return false;
            }
        }
        return true;
    }

    // Selects the draw's program and sends it the uniforms it has not seen yet.
    void prepareProgram() {
        const Program wanted = programForDraw();
        if (!m_program_bound || wanted != m_program) {
            m_program = wanted;
            m_program_bound = true;
            ORV_GL_CHECK(glUseProgram(m_device->getProgram(wanted)));
            ++SRenderStatistics::Process().programSwitches;
        }
        uint32_t& dirty = m_dirty[m_program];
        if (dirty == 0) {
            return;
        }
        static constexpr SGLRenderDevice::EUniform kMatrices[3] = {
            SGLRenderDevice::ModelMatrix, SGLRenderDevice::ViewMatrix, SGLRenderDevice::ProjectionMatrix};
        for (int i = 0; i < 3; ++i) {
            if ((dirty & (ModelGroup << i)) != 0) {
                // Handed over as stored (row after row), untransposed: the shader multiplies a row vector.
                ORV_GL_CHECK(glUniformMatrix4fv(uniform(kMatrices[i]), 1, GL_FALSE, &m_values.matrices[i][0][0]));
            }
        }
        if ((dirty & TargetGroup) != 0) {
            ORV_GL_CHECK(glUniform1i(uniform(SGLRenderDevice::Flip), m_values.flip));
            ORV_GL_CHECK(glUniform2f(uniform(SGLRenderDevice::ViewportSize),
                                     static_cast<float>(m_values.viewportSize.width),
                                     static_cast<float>(m_values.viewportSize.height)));
        }
        if ((dirty & RenderTargetDrawGroup) != 0) {
            ORV_GL_CHECK(glUniform1i(uniform(SGLRenderDevice::IsRenderTargetDraw), m_values.renderTargetDraw));
        }
        if ((dirty & BlurGroup) != 0) {
            const STextureRenderParams::PostProcessing& post = m_values.blur;
            ORV_GL_CHECK(glUniform1i(uniform(SGLRenderDevice::TextureBlurEnable), post.m_blur_enable ? 1 : 0));
            ORV_GL_CHECK(glUniform1i(uniform(SGLRenderDevice::TextureBlurRadius), post.m_blur_radius));
            ORV_GL_CHECK(glUniform1i(uniform(SGLRenderDevice::TextureBlurDir), post.m_blur_dir));
            ORV_GL_CHECK(glUniform1f(uniform(SGLRenderDevice::TextureBlurSigma), post.m_blur_sigma));
        }
        if ((dirty & EffectGroup) != 0) {
            const SRenderCommand_SetEffect::Effect& effect = m_values.effect;
            ORV_GL_CHECK(glUniform1f(uniform(SGLRenderDevice::EffectBrightness), effect.m_brightness));
            ORV_GL_CHECK(glUniform1f(uniform(SGLRenderDevice::EffectContrast), effect.m_contrast));
            ORV_GL_CHECK(glUniform1f(uniform(SGLRenderDevice::EffectSaturation), effect.m_saturation));
            ORV_GL_CHECK(glUniform1f(uniform(SGLRenderDevice::EffectGamma), effect.m_gamma));
            const SColorF& overlay = effect.m_overlay_color;
            ORV_GL_CHECK(
                glUniform4f(uniform(SGLRenderDevice::EffectOverlayColor), overlay.r, overlay.g, overlay.b, overlay.a));
        }
        if ((dirty & ClampGroup) != 0) {
            ORV_GL_CHECK(glUniform1i(uniform(SGLRenderDevice::ClampXColor), m_values.clampX));
            ORV_GL_CHECK(glUniform1i(uniform(SGLRenderDevice::ClampYColor), m_values.clampY));
            const SColorF& color = m_values.clampColor;
            ORV_GL_CHECK(glUniform4f(uniform(SGLRenderDevice::ClampColor), color.r, color.g, color.b, color.a));
        }
        if ((dirty & DashGroup) != 0) {
            ORV_GL_CHECK(glUniform1i(uniform(SGLRenderDevice::DashPattern), m_values.dashed));
        }
        dirty = 0;
    }

    // Binds `target`, or the window's back buffer for null.
    void bindTarget(SRenderTarget* target) {
        auto* const glTarget = static_cast<SGLRenderTarget*>(target);
        m_current_target = glTarget;
        ++SRenderStatistics::Process().targetBinds;
        if (glTarget != nullptr) {
            ORV_GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, glTarget->getFrameBuffer()));
            m_target_size =
                SSize(static_cast<int32_t>(glTarget->getWidth()), static_cast<int32_t>(glTarget->getHeight()));
        } else {
            ORV_GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, 0));
            m_target_size = m_client_size;
        }
        const int32_t flip = glTarget != nullptr ? 1 : 0;
        if (flip != m_values.flip || m_target_size != m_values.viewportSize) {
            m_values.flip = flip;
            m_values.viewportSize = m_target_size;
            changed(TargetGroup);
        }
    }

    void setEffect(const SRenderCommand_SetEffect::Effect& effect) {
        const SRenderCommand_SetEffect::Effect& now = m_values.effect;
        if (effect.m_brightness == now.m_brightness && effect.m_contrast == now.m_contrast &&
            effect.m_saturation == now.m_saturation && effect.m_gamma == now.m_gamma &&
            effect.m_overlay_color == now.m_overlay_color) {
            return;
        }
        m_values.effect = effect;
        changed(EffectGroup);
    }

    void clear(const SColorF& color) {
        ORV_GL_CHECK(glClearColor(color.r, color.g, color.b, color.a));
        // The scissor limits the clear. Nothing tests depth, so only colour is cleared.
        ORV_GL_CHECK(glClear(GL_COLOR_BUFFER_BIT));
        ++SRenderStatistics::Process().clears;
        if (m_current_target != nullptr) {
            if (!(color.a >= 1.0f)) {
                m_current_target->setOpaque(false);
            } else if (scissorBounds() == SRect(0, 0, m_target_size.width, m_target_size.height)) {
                m_current_target->setOpaque(true);
            }
        }
    }

    // The current target's pixels that the scissor lets through (top-left origin, right and bottom exclusive).
    SRect scissorBounds() const {
        SRect bounds(0, 0, m_target_size.width, m_target_size.height);
        if (m_scissor.right >= m_scissor.left && m_scissor.bottom >= m_scissor.top) {
            bounds = SRect(std::max(bounds.left, m_scissor.left), std::max(bounds.top, m_scissor.top),
                           std::min(bounds.right, m_scissor.right), std::min(bounds.bottom, m_scissor.bottom));
        }
        return bounds;
    }

    // Whether the current state draws vertex positions as target pixels: the graphics layer's pixel projection
    // over the whole target, no model transform.
    bool pixelMapping() const {
        const SMatrix4x4 model = SMatrix4x4::Identity();
        const SMatrix4x4 view = SMatrix4x4::Scale3D(SVec3(1.0f, -1.0f, 1.0f));
        const SMatrix4x4 projection =
            SMatrix4x4::OrthographicOffCenterLH(0.0f, 0.0f, static_cast<float>(m_target_size.width),
                                                -static_cast<float>(m_target_size.height), 0.1f, 65536.0f);
        const auto same = [](const SMatrix4x4& a, const SMatrix4x4& b) {
            return std::memcmp(static_cast<const void*>(&a), static_cast<const void*>(&b), sizeof(SMatrix4x4)) == 0;
        };
        return m_viewport == SRect(0, 0, m_target_size.width, m_target_size.height) &&
               same(m_values.matrices[0], model) && same(m_values.matrices[1], view) &&
               same(m_values.matrices[2], projection);
    }

    // Whether a draw of the source as a texture, pixel for pixel, gives what a copy gives: the source is opaque
    // (blending it replaces the pixels) and nothing but the texel reaches the pixel.
    bool copyGivesDraw(const SGLRenderTarget* source) const {
        const SRenderCommand_SetEffect::Effect& effect = m_values.effect;
        const bool plainEffect = effect.m_brightness == 0.0f && effect.m_contrast == 1.0f &&
                                 effect.m_saturation == 1.0f && effect.m_gamma == 1.0f &&
                                 effect.m_overlay_color == SColorF(1.0f, 1.0f, 1.0f, 1.0f);
        return source != nullptr && source->isOpaque() && m_current_target != nullptr && source != m_current_target &&
               m_bound[0] == source->getTextureBuffer() && m_bound[1] == m_white && plainEffect &&
               !m_values.blur.m_blur_enable && m_values.clampX == 0 && m_values.clampY == 0 && m_values.dashed == 0 &&
               pixelMapping();
    }

    // Onto render targets only: a window's surface may be multisampled or of another format.
    void copyTarget(const SRenderCommand_CopyTarget& command) {
        auto* const source = static_cast<SGLRenderTarget*>(command.m_source);
        if (command.m_count > 0 && !copyGivesDraw(source)) {
            const SRenderCommand_DrawIndexed fallback(SRenderCommand_DrawIndexed::TriangleList, command.m_vertex_buffer,
                                                      command.m_index_buffer, command.m_offset, command.m_count);
            draw(fallback);
            return;
        }
        if (source == nullptr || m_current_target == nullptr || source == m_current_target) {
            RenderLog(ELogType::Error, "CopyTarget needs another render target as its source and a target to copy to!");
            return;
        }
        // The source rectangle held to the source, the destination moving with it, then held to the scissor.
        SRect from = command.m_from;
        int32_t x = command.m_x;
        int32_t y = command.m_y;
        const auto sourceWidth = static_cast<int32_t>(source->getWidth());
        const auto sourceHeight = static_cast<int32_t>(source->getHeight());
        const auto trim = [&](int32_t& low, int32_t& high, int32_t& at, int32_t lowest, int32_t highest) {
            if (low < lowest) {
                at += lowest - low;
                low = lowest;
            }
            high = std::min(high, highest);
        };
        trim(from.left, from.right, x, 0, sourceWidth);
        trim(from.top, from.bottom, y, 0, sourceHeight);
        const SRect bounds = scissorBounds();
        SRect to(x, y, x + (from.right - from.left), y + (from.bottom - from.top));
        from.left += std::max(0, bounds.left - to.left);
        from.top += std::max(0, bounds.top - to.top);
        from.right -= std::max(0, to.right - bounds.right);
        from.bottom -= std::max(0, to.bottom - bounds.bottom);
        to = SRect(std::max(to.left, bounds.left), std::max(to.top, bounds.top), std::min(to.right, bounds.right),
                   std::min(to.bottom, bounds.bottom));
        if (to.right <= to.left || to.bottom <= to.top) {
            return;
        }
        // Both are drawn flipped, rows top row first: no flip between them. Held to the scissor already, the copy
        // runs without it, which keeps a software rasteriser on its plain memory copy.
        ORV_GL_CHECK(glDisable(GL_SCISSOR_TEST));
        ORV_GL_CHECK(glBindFramebuffer(GL_READ_FRAMEBUFFER, source->getFrameBuffer()));
        ORV_GL_CHECK(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_current_target->getFrameBuffer()));
        ORV_GL_CHECK(glBlitFramebuffer(from.left, from.top, from.right, from.bottom, to.left, to.top, to.right,
                                       to.bottom, GL_COLOR_BUFFER_BIT, GL_NEAREST));
        ORV_GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, m_current_target->getFrameBuffer()));
        ORV_GL_CHECK(glEnable(GL_SCISSOR_TEST));
        if (!source->isOpaque()) {
            m_current_target->setOpaque(false);
        }
        ++SRenderStatistics::Process().copies;
    }

    void viewport(const SRenderCommand_SetViewport& command) {
        const auto x = static_cast<GLint>(command.x);
        const auto y = static_cast<GLint>(command.y);
        const auto width = static_cast<GLsizei>(command.width);
        const auto height = static_cast<GLsizei>(command.height);
        // The window counts rows from the bottom; a render target is drawn flipped and counts from the top.
        glViewport(x, onWindow() ? m_target_size.height - y - height : y, width, height);
        m_viewport = SRect(x, y, x + width, y + height);
    }

    void matrix(const SRenderCommand_SetMatrix& command) {
        int index = -1;
        switch (command.m_matrix_type) {
        case SRenderCommand_SetMatrix::Projection:
            index = 2;
            break;
        case SRenderCommand_SetMatrix::View:
            index = 1;
            break;
        case SRenderCommand_SetMatrix::Model:
            index = 0;
            break;
        default:
            break;
        }
        if (index < 0) {
            RenderLog(ELogType::Error, "Unkonw matrix type");
            return;
        }
        SMatrix4x4& stored = m_values.matrices[index];
        if (std::memcmp(static_cast<const void*>(&stored), static_cast<const void*>(&command.m_matrix),
                        sizeof(SMatrix4x4)) != 0) {
            stored = command.m_matrix;
            changed(ModelGroup << index);
        }
    }

    void draw(const SRenderCommand_DrawIndexed& command) {
        auto* const vertices = static_cast<SGLVertexBuffer*>(command.m_vertex_buffer);
        auto* const indices = static_cast<SGLIndexBuffer*>(command.m_index_buffer);
        if (vertices == nullptr || indices == nullptr) {
            RenderLog(ELogType::Error, "DrawIndexed without a vertex or index buffer!");
            return;
        }
        // Indices past what was uploaded are garbage that may point anywhere: refuse the draw.
        if (static_cast<uint64_t>(command.m_offset) + command.m_count > indices->getUploadedCount()) {
            RenderLog(ELogType::Error, "DrawIndexed past the end of the index buffer's GPU copy!");
            return;
        }
        m_untinted = m_values.renderTargetDraw != 0 && Untinted(vertices, indices, command.m_offset, command.m_count);
        // Under an overlay of alpha 0 (a widget faded out) the programs other than the complete one give
        // (0, 0, 0, 0), which leaves the target as it is: the rasteriser is spared the pixels.
        if (m_values.effect.m_overlay_color.a == 0.0f && programForDraw() != SGLRenderDevice::FullProgram) {
            return;
        }
        prepareProgram();
        if (vertices->getHandle() != m_vertex_buffer) {
            m_vertex_buffer = vertices->getHandle();
            ORV_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, m_vertex_buffer));
            const GLsizei stride = sizeof(SVertexData);
            const GLuint position = static_cast<GLuint>(m_device->getAttrib(SGLRenderDevice::Position));
            const GLuint color = static_cast<GLuint>(m_device->getAttrib(SGLRenderDevice::Color));
            const GLuint uv = static_cast<GLuint>(m_device->getAttrib(SGLRenderDevice::UV));
            ORV_GL_CHECK(glVertexAttribPointer(position, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0)));
            ORV_GL_CHECK(glVertexAttribPointer(color, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(20)));
            ORV_GL_CHECK(glVertexAttribPointer(uv, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12)));
        }
        if (indices->getHandle() != m_index_buffer) {
            m_index_buffer = indices->getHandle();
            ORV_GL_CHECK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_index_buffer));
        }
        const GLenum primitive = Primitive(command.m_topology);
        ORV_GL_CHECK(glDrawElements(primitive, static_cast<GLsizei>(command.m_count), GL_UNSIGNED_INT,
                                    reinterpret_cast<void*>(static_cast<uintptr_t>(command.m_offset) * 4)));
        SRenderStatistics& statistics = SRenderStatistics::Process();
        ++statistics.drawCalls;
        statistics.primitives += primitive == GL_TRIANGLES ? command.m_count / 3
                                 : primitive == GL_LINES   ? command.m_count / 2
                                                           : (command.m_count > 0 ? command.m_count - 1 : 0);
    }

    void activate(int unit) {
        if (unit != m_active_unit) {
            ORV_GL_CHECK(glActiveTexture(unit == 0 ? GL_TEXTURE0 : GL_TEXTURE1));
            m_active_unit = unit;
        }
    }

    void bind(int unit, GLuint handle) {
        if (m_bound[unit] != handle) {
            ORV_GL_CHECK(glBindTexture(GL_TEXTURE_2D, handle));
            m_bound[unit] = handle;
            ++SRenderStatistics::Process().textureBinds;
        }
    }

    void texture(STexture* texture) {
        activate(0);
        int32_t renderTargetDraw = 0;
        GLuint handle = m_white;
        if (auto* const target = dynamic_cast<SGLRenderTarget*>(texture)) {
            renderTargetDraw = 1;
            handle = target->getTextureBuffer();
        } else if (auto* const plain = dynamic_cast<SGLTexture*>(texture)) {
            handle = plain->getHandle();
        }
        bind(0, handle);
        if (renderTargetDraw != m_values.renderTargetDraw) {
            m_values.renderTargetDraw = renderTargetDraw;
            changed(RenderTargetDrawGroup);
        }
    }

    // Texture parameters belong to the texture bound on the selected unit (after a mask, the mask's).
    void sampler(const Sampler& sampler) {
        ORV_GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, WrapMode(sampler.m_x_address_mode)));
        ORV_GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, WrapMode(sampler.m_y_address_mode)));
        const GLint filter = sampler.m_filter == Sampler::Nearest ? GL_NEAREST : GL_LINEAR;
        ORV_GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter));
        ORV_GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter));
        const int32_t clampX = sampler.m_x_address_mode == Sampler::ClampColor ? 1 : 0;
        const int32_t clampY = sampler.m_y_address_mode == Sampler::ClampColor ? 1 : 0;
        if (clampX != m_values.clampX || clampY != m_values.clampY || !(sampler.m_clamp_color == m_values.clampColor)) {
            m_values.clampX = clampX;
            m_values.clampY = clampY;
            m_values.clampColor = sampler.m_clamp_color;
            changed(ClampGroup);
        }
    }

    void renderTarget(SRenderTarget* target) {
        // A target context has no window to fall back to: "none" means its own target there.
        bindTarget(target != nullptr || m_window != nullptr ? target : m_context_target);
    }

    void scissor(const SRect& rect) {
        m_scissor = rect;
        if (rect.right < rect.left || rect.bottom < rect.top) {
            ORV_GL_CHECK(glScissor(0, 0, m_target_size.width, m_target_size.height));
            return;
        }
        const GLint y = onWindow() ? m_target_size.height - rect.bottom : rect.top;
        ORV_GL_CHECK(glScissor(rect.left, y, rect.right - rect.left, rect.bottom - rect.top));
    }

    void postProcessing(const STextureRenderParams::PostProcessing& post) {
        const STextureRenderParams::PostProcessing& now = m_values.blur;
        if (post.m_blur_enable == now.m_blur_enable && post.m_blur_radius == now.m_blur_radius &&
            post.m_blur_dir == now.m_blur_dir && post.m_blur_sigma == now.m_blur_sigma) {
            return;
        }
        m_values.blur = post;
        changed(BlurGroup);
    }

    void lineDash(bool dashed) {
        const int32_t value = dashed ? 1 : 0;
        if (value != m_values.dashed) {
            m_values.dashed = value;
            changed(DashGroup);
        }
    }

    // Leaves unit 1 selected, so a following sampler command changes the mask.
    void mask(STexture* texture) {
        activate(1);
        GLuint handle = m_white;
        if (auto* const target = dynamic_cast<SGLRenderTarget*>(texture)) {
            handle = target->getTextureBuffer();
        } else if (auto* const plain = dynamic_cast<SGLTexture*>(texture)) {
            handle = plain->getHandle();
        }
        bind(1, handle);
        m_mask_size = handle != m_white
                          ? SSize(static_cast<int32_t>(texture->getWidth()), static_cast<int32_t>(texture->getHeight()))
                          : SSize();
    }

    SGLRenderDevice* m_device;
    SAppWindow* m_window;
    SRenderTarget* m_context_target;
    SSize m_client_size;
    SGLRenderTarget* m_current_target = nullptr;
    SSize m_target_size;

    Values m_values;
    uint32_t m_dirty[SGLRenderDevice::ProgramCount] = {};
    Program m_program = SGLRenderDevice::FullProgram;
    bool m_program_bound = false;
    GLuint m_white = 0;
    GLuint m_bound[2] = {};  // textures on units 0 and 1
    bool m_untinted = false; // the draw's vertices are all opaque white
    SSize m_mask_size;       // of the texture on unit 1 unless that is the white one
    int m_active_unit = 0;
    GLuint m_vertex_buffer = 0; // bound with its attribute pointers
    GLuint m_index_buffer = 0;
    SRect m_scissor = SRect(0, 0, -1, -1); // as last set, top-left origin; inverted: none
    SRect m_viewport;                      // top-left origin
};

} // namespace

SOpenGLRenderContext::SOpenGLRenderContext(SAppWindow* window) : SRenderContext(window) {}

SOpenGLRenderContext::SOpenGLRenderContext(SRenderTarget* target) : SRenderContext(target) {}

void SOpenGLRenderContext::execute() {
    SRenderContext::execute();
    SGLRenderDevice* const device = SGLRenderDevice::Get();
    if (device == nullptr) {
        clearCommands();
        return;
    }
    void* const nativeWindow = m_window != nullptr ? SRenderHost::NativeWindow(m_window) : nullptr;
    if (m_window != nullptr) {
        SNativeGL::MakeCurrent(nativeWindow, device->getContext());
        // The interval belongs to the window's drawable and counts only at its swap: set once per execution, not
        // again at every change of target.
        SNativeGL::SetSwapInterval(m_sync_interval);
    } else {
        // A target's commands draw into its frame buffer whatever drawable is bound: leaving a window's bound
        // spares the window system a switch away from it and back for the next window frame.
        SNativeGL::EnsureCurrent(device->getContext());
    }

    Execution execution(device, m_window, m_render_target, m_client_size);
    execution.begin();
    drainCommands([&execution](SRenderCommand* command) { execution.run(command); });

    if (execution.onWindow() && nativeWindow != nullptr) {
        if (!m_present_region.empty() &&
            SNativeGL::PresentRegion(nativeWindow, m_present_region.begin(), m_present_region.size())) {
            m_back_buffer_kept = true;
        } else {
            SNativeGL::SwapBuffers(nativeWindow);
            m_back_buffer_kept = false;
        }
        ++SRenderStatistics::Process().presents;
    }
    m_present_region.clear();
}

bool SOpenGLRenderContext::canPresentRegion() const {
    return m_window != nullptr && SGLRenderDevice::Get() != nullptr &&
           SNativeGL::CanPresentRegion(SRenderHost::NativeWindow(m_window));
}

void SOpenGLRenderContext::onResize() {
    SGLRenderDevice* const device = SGLRenderDevice::Get();
    if (device == nullptr || m_window == nullptr) {
        return;
    }
    void* const nativeWindow = SRenderHost::NativeWindow(m_window);
    SNativeGL::MakeCurrent(nativeWindow, device->getResizeContext());
    SNativeGL::MakeCurrent(nativeWindow, device->getContext());
}

} // namespace Orv
