#include "orvapp/renderer/opengl/SOpenGLRenderContext.h"

#include "orvapp/platform/SNativeGL.h"
#include "orvapp/renderer/RenderLog.h"
#include "orvapp/renderer/SRenderCommand.h"
#include "orvapp/renderer/SRenderHost.h"
#include "orvapp/renderer/opengl/CheckGLError.h"
#include "orvapp/renderer/opengl/SGLIndexBuffer.h"
#include "orvapp/renderer/opengl/SGLRenderDevice.h"
#include "orvapp/renderer/opengl/SGLRenderTarget.h"
#include "orvapp/renderer/opengl/SGLTexture.h"
#include "orvapp/renderer/opengl/SGLVertexBuffer.h"

#include <glad/gl.h>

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

// One execution of a command list: the bound target and the device it draws with.
class Execution {
public:
    Execution(SGLRenderDevice* device, SAppWindow* window, SRenderTarget* contextTarget, SSize clientSize,
              bool syncInterval)
        : m_device(device), m_window(window), m_context_target(contextTarget), m_client_size(clientSize),
          m_sync_interval(syncInterval) {}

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
        ORV_GL_CHECK(glUseProgram(m_device->getProgram()));
        ORV_GL_CHECK(glBindVertexArray(m_device->getVertexArray()));
        ORV_GL_CHECK(glUniform1i(uniform(SGLRenderDevice::Texture), 0));
        ORV_GL_CHECK(glUniform1i(uniform(SGLRenderDevice::MaskTexture), 1));
        const GLuint white = m_device->getDefaultWhiteTexture()->getHandle();
        ORV_GL_CHECK(glActiveTexture(GL_TEXTURE1));
        ORV_GL_CHECK(glBindTexture(GL_TEXTURE_2D, white));
        ORV_GL_CHECK(glActiveTexture(GL_TEXTURE0));
        ORV_GL_CHECK(glBindTexture(GL_TEXTURE_2D, white));

        bindTarget(m_context_target);
        const SSize size = m_target_size;
        ORV_GL_CHECK(glScissor(0, 0, size.width, size.height));
        glViewport(0, 0, size.width, size.height);

        ORV_GL_CHECK(glUniform1i(uniform(SGLRenderDevice::IsRenderTargetDraw), 0));
        const SMatrix4x4 identity = SMatrix4x4::Identity();
        setMatrix(SGLRenderDevice::ModelMatrix, identity);
        setMatrix(SGLRenderDevice::ViewMatrix, identity);
        setMatrix(SGLRenderDevice::ProjectionMatrix, identity);
        setEffect(SRenderCommand_SetEffect::Effect());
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
        default:
            break;
        }
    }

    // True when the window's back buffer is bound at the end.
    bool onWindow() const { return m_current_target == nullptr; }

private:
    GLint uniform(SGLRenderDevice::EUniform which) const { return m_device->getUniform(which); }

    // Binds `target`, or the window's back buffer for null.
    void bindTarget(SRenderTarget* target) {
        auto* const glTarget = static_cast<SGLRenderTarget*>(target);
        m_current_target = glTarget;
        if (glTarget != nullptr) {
            ORV_GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, glTarget->getFrameBuffer()));
            ORV_GL_CHECK(glUniform1i(uniform(SGLRenderDevice::Flip), 1));
            m_target_size =
                SSize(static_cast<int32_t>(glTarget->getWidth()), static_cast<int32_t>(glTarget->getHeight()));
            SNativeGL::SetSwapInterval(false);
        } else {
            ORV_GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, 0));
            ORV_GL_CHECK(glUniform1i(uniform(SGLRenderDevice::Flip), 0));
            m_target_size = m_client_size;
            SNativeGL::SetSwapInterval(m_sync_interval);
        }
        ORV_GL_CHECK(glUniform2f(uniform(SGLRenderDevice::ViewportSize), static_cast<float>(m_target_size.width),
                                 static_cast<float>(m_target_size.height)));
    }

    void setMatrix(SGLRenderDevice::EUniform which, const SMatrix4x4& value) {
        // Handed over as stored (row after row), untransposed: the shader multiplies a row vector.
        ORV_GL_CHECK(glUniformMatrix4fv(uniform(which), 1, GL_FALSE, &value[0][0]));
    }

    void setEffect(const SRenderCommand_SetEffect::Effect& effect) {
        ORV_GL_CHECK(glUniform1f(uniform(SGLRenderDevice::EffectBrightness), effect.m_brightness));
        ORV_GL_CHECK(glUniform1f(uniform(SGLRenderDevice::EffectContrast), effect.m_contrast));
        ORV_GL_CHECK(glUniform1f(uniform(SGLRenderDevice::EffectSaturation), effect.m_saturation));
        ORV_GL_CHECK(glUniform1f(uniform(SGLRenderDevice::EffectGamma), effect.m_gamma));
        const SColorF& overlay = effect.m_overlay_color;
        ORV_GL_CHECK(
            glUniform4f(uniform(SGLRenderDevice::EffectOverlayColor), overlay.r, overlay.g, overlay.b, overlay.a));
    }

    void clear(const SColorF& color) {
        ORV_GL_CHECK(glClearColor(color.r, color.g, color.b, color.a));
        // The scissor limits the clear.
        ORV_GL_CHECK(glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
    }

    void viewport(const SRenderCommand_SetViewport& command) {
        const auto x = static_cast<GLint>(command.x);
        const auto y = static_cast<GLint>(command.y);
        const auto width = static_cast<GLsizei>(command.width);
        const auto height = static_cast<GLsizei>(command.height);
        // The window counts rows from the bottom; a render target is drawn flipped and counts from the top.
        glViewport(x, onWindow() ? m_target_size.height - y - height : y, width, height);
    }

    void matrix(const SRenderCommand_SetMatrix& command) {
        SGLRenderDevice::EUniform which = SGLRenderDevice::UniformCount;
        switch (command.m_matrix_type) {
        case SRenderCommand_SetMatrix::Projection:
            which = SGLRenderDevice::ProjectionMatrix;
            break;
        case SRenderCommand_SetMatrix::View:
            which = SGLRenderDevice::ViewMatrix;
            break;
        case SRenderCommand_SetMatrix::Model:
            which = SGLRenderDevice::ModelMatrix;
            break;
        default:
            break;
        }
        if (which == SGLRenderDevice::UniformCount || uniform(which) == -1) {
            RenderLog(ELogType::Error, "Unkonw matrix type");
            return;
        }
        setMatrix(which, command.m_matrix);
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
        ORV_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, vertices->getHandle()));
        const GLsizei stride = sizeof(SVertexData);
        const GLuint position = static_cast<GLuint>(m_device->getAttrib(SGLRenderDevice::Position));
        const GLuint color = static_cast<GLuint>(m_device->getAttrib(SGLRenderDevice::Color));
        const GLuint uv = static_cast<GLuint>(m_device->getAttrib(SGLRenderDevice::UV));
        ORV_GL_CHECK(glEnableVertexAttribArray(0));
        ORV_GL_CHECK(glEnableVertexAttribArray(1));
        ORV_GL_CHECK(glEnableVertexAttribArray(2));
        ORV_GL_CHECK(glVertexAttribPointer(position, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0)));
        ORV_GL_CHECK(glVertexAttribPointer(color, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(20)));
        ORV_GL_CHECK(glVertexAttribPointer(uv, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12)));
        ORV_GL_CHECK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices->getHandle()));
        ORV_GL_CHECK(glDrawElements(Primitive(command.m_topology), static_cast<GLsizei>(command.m_count),
                                    GL_UNSIGNED_INT,
                                    reinterpret_cast<void*>(static_cast<uintptr_t>(command.m_offset) * 4)));
    }

    void texture(STexture* texture) {
        ORV_GL_CHECK(glActiveTexture(GL_TEXTURE0));
        if (auto* const target = dynamic_cast<SGLRenderTarget*>(texture)) {
            ORV_GL_CHECK(glUniform1i(uniform(SGLRenderDevice::IsRenderTargetDraw), 1));
            ORV_GL_CHECK(glBindTexture(GL_TEXTURE_2D, target->getTextureBuffer()));
        } else if (auto* const plain = dynamic_cast<SGLTexture*>(texture)) {
            ORV_GL_CHECK(glUniform1i(uniform(SGLRenderDevice::IsRenderTargetDraw), 0));
            ORV_GL_CHECK(glBindTexture(GL_TEXTURE_2D, plain->getHandle()));
        } else {
            ORV_GL_CHECK(glUniform1i(uniform(SGLRenderDevice::IsRenderTargetDraw), 0));
            ORV_GL_CHECK(glBindTexture(GL_TEXTURE_2D, m_device->getDefaultWhiteTexture()->getHandle()));
        }
    }

    // Texture parameters belong to the texture bound on the selected unit (after a mask, the mask's).
    void sampler(const Sampler& sampler) {
        ORV_GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, WrapMode(sampler.m_x_address_mode)));
        ORV_GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, WrapMode(sampler.m_y_address_mode)));
        const GLint filter = sampler.m_filter == Sampler::Nearest ? GL_NEAREST : GL_LINEAR;
        ORV_GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter));
        ORV_GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter));
        ORV_GL_CHECK(glUniform1i(uniform(SGLRenderDevice::ClampXColor),
                                 sampler.m_x_address_mode == Sampler::ClampColor ? 1 : 0));
        ORV_GL_CHECK(glUniform1i(uniform(SGLRenderDevice::ClampYColor),
                                 sampler.m_y_address_mode == Sampler::ClampColor ? 1 : 0));
        const SColorF& color = sampler.m_clamp_color;
        ORV_GL_CHECK(glUniform4f(uniform(SGLRenderDevice::ClampColor), color.r, color.g, color.b, color.a));
    }

    void renderTarget(SRenderTarget* target) {
        // A target context has no window to fall back to: "none" means its own target there.
        bindTarget(target != nullptr || m_window != nullptr ? target : m_context_target);
    }

    void scissor(const SRect& rect) {
        if (rect.right < rect.left || rect.bottom < rect.top) {
            ORV_GL_CHECK(glScissor(0, 0, m_target_size.width, m_target_size.height));
            return;
        }
        const GLint y = onWindow() ? m_target_size.height - rect.bottom : rect.top;
        ORV_GL_CHECK(glScissor(rect.left, y, rect.right - rect.left, rect.bottom - rect.top));
    }

    void postProcessing(const STextureRenderParams::PostProcessing& post) {
        ORV_GL_CHECK(glUniform1i(uniform(SGLRenderDevice::TextureBlurEnable), post.m_blur_enable ? 1 : 0));
        ORV_GL_CHECK(glUniform1i(uniform(SGLRenderDevice::TextureBlurRadius), post.m_blur_radius));
        ORV_GL_CHECK(glUniform1i(uniform(SGLRenderDevice::TextureBlurDir), post.m_blur_dir));
        ORV_GL_CHECK(glUniform1f(uniform(SGLRenderDevice::TextureBlurSigma), post.m_blur_sigma));
    }

    // Leaves unit 1 selected, so a following sampler command changes the mask.
    void mask(STexture* texture) {
        ORV_GL_CHECK(glActiveTexture(GL_TEXTURE1));
        GLuint handle = m_device->getDefaultWhiteTexture()->getHandle();
        if (auto* const target = dynamic_cast<SGLRenderTarget*>(texture)) {
            handle = target->getTextureBuffer();
        } else if (auto* const plain = dynamic_cast<SGLTexture*>(texture)) {
            handle = plain->getHandle();
        }
        ORV_GL_CHECK(glBindTexture(GL_TEXTURE_2D, handle));
    }

    SGLRenderDevice* m_device;
    SAppWindow* m_window;
    SRenderTarget* m_context_target;
    SSize m_client_size;
    bool m_sync_interval;
    SGLRenderTarget* m_current_target = nullptr;
    SSize m_target_size;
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
    SNativeGL::MakeCurrent(nativeWindow, device->getContext());
    SNativeGL::SetSwapInterval(m_sync_interval);

    Execution execution(device, m_window, m_render_target, m_client_size, m_sync_interval);
    execution.begin();
    drainCommands([&execution](SRenderCommand* command) { execution.run(command); });

    if (execution.onWindow() && nativeWindow != nullptr) {
        SNativeGL::SwapBuffers(nativeWindow);
    }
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
