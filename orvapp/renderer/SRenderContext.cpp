#include "orvapp/renderer/SRenderContext.h"

#include "orvapp/renderer/RenderLog.h"
#include "orvapp/renderer/SRAL.h"
#include "orvapp/renderer/SRenderCommand.h"
#include "orvapp/renderer/SRenderDevice.h"
#include "orvapp/renderer/SRenderHost.h"

namespace Orv {

namespace {

SRenderDevice* ContextDevice() {
    SRAL* const ral = SRAL::Get();
    if (ral == nullptr || ral->getDevice() == nullptr) {
        RenderLog(ELogType::Error, "SRenderContext::Create() failed! RAL is not initialized! ");
        return nullptr;
    }
    return ral->getDevice();
}

} // namespace

SRenderContext* SRenderContext::Create(SAppWindow* window) {
    SRenderDevice* const device = ContextDevice();
    return device != nullptr ? device->createRenderContext(window) : nullptr;
}

SRenderContext* SRenderContext::Create(SRenderTarget* target) {
    SRenderDevice* const device = ContextDevice();
    return device != nullptr ? device->createRenderContext(target) : nullptr;
}

SRenderContext::SRenderContext(SAppWindow* window)
    : m_window(window), m_client_size(SRenderHost::ClientPixelSize(window)) {}

SRenderContext::SRenderContext(SRenderTarget* target) : m_render_target(target) {}

SRenderContext::~SRenderContext() {
    clearCommands();
}

bool SRenderContext::destroy() {
    delete this;
    return true;
}

void SRenderContext::deleteCommand(SRenderCommand* command) {
    delete command;
}

void SRenderContext::execute() {
    if (m_window == nullptr) {
        return;
    }
    const SSize size = SRenderHost::ClientPixelSize(m_window);
    if (size != m_client_size) {
        onResize();
    }
    m_client_size = size;
}

void SRenderContext::pushClear(const SColorF& color) {
    m_commands.append(new SRenderCommand_Clear(color));
}

void SRenderContext::pushViewport(float x, float y, float width, float height) {
    m_commands.append(new SRenderCommand_SetViewport(x, y, width, height));
}

void SRenderContext::pushProjectionMatrix(const SMatrix4x4& matrix) {
    m_commands.append(new SRenderCommand_SetMatrix(SRenderCommand_SetMatrix::Projection, matrix));
}

void SRenderContext::pushViewMatrix(const SMatrix4x4& matrix) {
    m_commands.append(new SRenderCommand_SetMatrix(SRenderCommand_SetMatrix::View, matrix));
}

void SRenderContext::pushModelMatrix(const SMatrix4x4& matrix) {
    m_commands.append(new SRenderCommand_SetMatrix(SRenderCommand_SetMatrix::Model, matrix));
}

void SRenderContext::pushDrawIndexed(int32_t topology, SVertexBuffer* vertexBuffer, SIndexBuffer* indexBuffer,
                                     uint32_t offset, uint32_t count) {
    m_commands.append(new SRenderCommand_DrawIndexed(topology, vertexBuffer, indexBuffer, offset, count));
}

void SRenderContext::pushTexture(STexture* texture) {
    m_commands.append(new SRenderCommand_SetTexture(texture));
}

void SRenderContext::pushSamplerState(const STextureRenderParams::Sampler& sampler) {
    m_commands.append(new SRenderCommand_SetTextureSamplerState(sampler));
}

void SRenderContext::pushRenderTarget(SRenderTarget* target) {
    m_commands.append(new SRenderCommand_SetRenderTarget(target));
}

void SRenderContext::pushEffect(float brightness, float contrast, float saturation, float gamma,
                                const SColorF& overlayColor) {
    m_commands.append(new SRenderCommand_SetEffect(
        SRenderCommand_SetEffect::Effect{brightness, contrast, saturation, gamma, overlayColor}));
}

void SRenderContext::pushScissor(const SRect& rect) {
    m_commands.append(new SRenderCommand_SetScissor(rect));
}

void SRenderContext::pushPostProcessing(const STextureRenderParams::PostProcessing& postProcessing) {
    m_commands.append(new SRenderCommand_SetTexturePostProcessing(postProcessing));
}

void SRenderContext::pushMaskTexture(STexture* texture) {
    m_commands.append(new SRenderCommand_SetMaskTexture(texture));
}

void SRenderContext::clearCommands() {
    for (SRenderCommand* command : m_commands) {
        deleteCommand(command);
    }
    m_commands.clear();
}

void SRenderContext::render() {
    if (m_window != nullptr && SRenderHost::IsMinimized(m_window)) {
        return;
    }
    execute();
}

} // namespace Orv
