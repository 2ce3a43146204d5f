/*
 * Records render commands into a per-context queue and recycles them. Each push takes a retired
 * command of its kind from a per-type spare list, assigns it afresh and appends it. clearCommands,
 * drainCommands and the destructor hand commands back through retireCommand. For a window context,
 * execute tracks the client pixel size and lets the back end resize first; render skips execution
 * while the window is minimised.
 */
#include "orvapp/renderer/SRenderContext.h"

#include "orvapp/renderer/RenderLog.h"
#include "orvapp/renderer/SRAL.h"
#include "orvapp/renderer/SRenderCommand.h"
#include "orvapp/renderer/SRenderDevice.h"
#include "orvapp/renderer/SRenderHost.h"

namespace Orv {

namespace {

// Shared by both Create overloads: it logs and returns null when the RAL or its device is missing,
// so the callers dereference neither.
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

// Takes the window's size up front, so the first execute calls onResize only if the size changed
// after construction.
SRenderContext::SRenderContext(SAppWindow* window)
    : m_window(window), m_client_size(SRenderHost::ClientPixelSize(window)) {
    growByDoubling();
}

// m_client_size stays default-constructed, and execute returns before reading it because m_window
// is null.
SRenderContext::SRenderContext(SRenderTarget* target) : m_render_target(target) {
    growByDoubling();
}

void SRenderContext::growByDoubling() {
    // An array holding one command gets room for a second and stops regrowing every frame.
    m_commands.setGrowth(200);
    for (SArray<SRenderCommand*>& spare : m_spare_commands) {
        spare.setGrowth(200);
    }
}

// clearCommands first moves queued commands into the spare lists, so this loop deletes queued and
// retired commands alike, each once.
SRenderContext::~SRenderContext() {
    clearCommands();
    for (SArray<SRenderCommand*>& spare : m_spare_commands) {
        for (SRenderCommand* command : spare) {
            delete command;
        }
    }
}

// The destructor is protected, so this is how a context is released; the object must not be
// touched after the call.
bool SRenderContext::destroy() {
    delete this;
    return true;
}

void SRenderContext::retireCommand(SRenderCommand* command) {
    // A type outside the enum's range has no spare list and is deleted. List t only receives
    // commands of type t, which queueCommand relies on when it casts the popped pointer.
    if (command->m_type >= 0 && command->m_type < CommandTypeCount) {
        m_spare_commands[command->m_type].append(command);
    } else {
        delete command;
    }
}

template <typename Command, typename... Args> void SRenderContext::queueCommand(int32_t type, Args&&... args) {
    // Example: a frame that pushed three textures retires three commands into m_spare_commands[4],
    // and the next frame's three pushTexture calls reuse them without allocating.
    SArray<SRenderCommand*>& spare = m_spare_commands[type];
    if (spare.empty()) {
        m_commands.append(new Command(std::forward<Args>(args)...));
        return;
    }
    auto* const command = static_cast<Command*>(*(spare.end() - 1));
    spare.erase(spare.end() - 1, spare.end());
    *command = Command(std::forward<Args>(args)...);
    m_commands.append(command);
}

void SRenderContext::execute() {
    // Target contexts have no client size to track.
    if (m_window == nullptr) {
        return;
    }
    const SSize size = SRenderHost::ClientPixelSize(m_window);
    if (size != m_client_size) {
        // The drawing was made for the old size: the new buffer is shown whole.
        m_back_buffer_kept = false;
        m_present_region.clear();
        // onResize runs while m_client_size still holds the old size; the new size is stored only
        // after it returns.
        onResize();
    }
    m_client_size = size;
}

void SRenderContext::pushClear(const SColorF& color) {
    queueCommand<SRenderCommand_Clear>(SRenderCommand::Clear, color);
}

void SRenderContext::pushViewport(float x, float y, float width, float height) {
    queueCommand<SRenderCommand_SetViewport>(SRenderCommand::SetViewport, x, y, width, height);
}

void SRenderContext::pushProjectionMatrix(const SMatrix4x4& matrix) {
    // Projection, view and model pushes share the SetMatrix kind and its spare list; only
    // m_matrix_type, overwritten on reuse, tells them apart.
    queueCommand<SRenderCommand_SetMatrix>(SRenderCommand::SetMatrix, SRenderCommand_SetMatrix::Projection, matrix);
}

void SRenderContext::pushViewMatrix(const SMatrix4x4& matrix) {
    queueCommand<SRenderCommand_SetMatrix>(SRenderCommand::SetMatrix, SRenderCommand_SetMatrix::View, matrix);
}

void SRenderContext::pushModelMatrix(const SMatrix4x4& matrix) {
    queueCommand<SRenderCommand_SetMatrix>(SRenderCommand::SetMatrix, SRenderCommand_SetMatrix::Model, matrix);
}

void SRenderContext::pushDrawIndexed(int32_t topology, SVertexBuffer* vertexBuffer, SIndexBuffer* indexBuffer,
                                     uint32_t offset, uint32_t count) {
    queueCommand<SRenderCommand_DrawIndexed>(SRenderCommand::DrawIndexed, topology, vertexBuffer, indexBuffer, offset,
                                             count);
}

void SRenderContext::pushTexture(STexture* texture) {
    queueCommand<SRenderCommand_SetTexture>(SRenderCommand::SetTexture, texture);
}

void SRenderContext::pushSamplerState(const STextureRenderParams::Sampler& sampler) {
    queueCommand<SRenderCommand_SetTextureSamplerState>(SRenderCommand::SetTextureSamplerState, sampler);
}

void SRenderContext::pushRenderTarget(SRenderTarget* target) {
    queueCommand<SRenderCommand_SetRenderTarget>(SRenderCommand::SetRenderTarget, target);
}

void SRenderContext::pushEffect(float brightness, float contrast, float saturation, float gamma,
                                const SColorF& overlayColor) {
    queueCommand<SRenderCommand_SetEffect>(
        SRenderCommand::SetEffect,
        SRenderCommand_SetEffect::Effect{brightness, contrast, saturation, gamma, overlayColor});
}

void SRenderContext::pushScissor(const SRect& rect) {
    queueCommand<SRenderCommand_SetScissor>(SRenderCommand::SetScissor, rect);
}

void SRenderContext::pushPostProcessing(const STextureRenderParams::PostProcessing& postProcessing) {
    queueCommand<SRenderCommand_SetTexturePostProcessing>(SRenderCommand::SetTexturePostProcessing, postProcessing);
}

void SRenderContext::pushMaskTexture(STexture* texture) {
    queueCommand<SRenderCommand_SetMaskTexture>(SRenderCommand::SetMaskTexture, texture);
}

void SRenderContext::pushLineDash(bool dashed) {
    queueCommand<SRenderCommand_SetLineDash>(SRenderCommand::SetLineDash, dashed);
}

void SRenderContext::pushCopyTarget(SRenderTarget* source, const SRect& from, int32_t x, int32_t y,
                                    SVertexBuffer* vertexBuffer, SIndexBuffer* indexBuffer, uint32_t offset,
                                    uint32_t count) {
    // With the default arguments (null buffers, count 0), this records a plain copy.
    queueCommand<SRenderCommand_CopyTarget>(SRenderCommand::CopyTarget, source, from, x, y, vertexBuffer, indexBuffer,
                                            offset, count);
}

void SRenderContext::clearCommands() {
    // Retiring moves each pointer into a spare list, so clearing the queue afterwards drops no
    // object.
    for (SRenderCommand* command : m_commands) {
        retireCommand(command);
    }
    m_commands.clear();
}

void SRenderContext::render() {
    // Pushes made while the window is minimised append behind the untouched queue.
    if (m_window != nullptr && SRenderHost::IsMinimized(m_window)) {
        return;
    }
    // execute is virtual, so this reaches the back end's override.
    execute();
}

} // namespace Orv
