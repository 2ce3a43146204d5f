#pragma once

#include "orvapp/renderer/SRenderDevice.h"

namespace Orv {

// The Direct3D 11 render device. Direct3D 11 (d3d11.dll, D3DCompiler_47.dll) does not exist on Linux, so
// initialisation always fails the way it fails on a machine without the runtime, and the renderer's `Auto`
// choice falls through to OpenGL. Never installed, so its factories are never reached; they make nothing.
class SDXRenderDevice : public SRenderDevice {
public:
    static SDXRenderDevice* Create();

    // Logs "d3d11.dll load failed!" and returns false.
    bool initialize() override;
    SRenderContext* createRenderContext(SAppWindow* window) override;
    SRenderContext* createRenderContext(SRenderTarget* target) override;
    STexture* createTexture(unsigned width, unsigned height, void* data, const STextureDesc& desc) override;
    SRenderTarget* createRenderTarget(unsigned width, unsigned height) override;
    SVertexBuffer* createVertexBuffer(SVertexData* data, unsigned count) override;
    SIndexBuffer* createIndexBuffer(unsigned* data, unsigned count) override;

protected:
    SDXRenderDevice() = default;
    ~SDXRenderDevice() override = default;
};

} // namespace Orv
