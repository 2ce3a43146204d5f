#include "orvapp/renderer/directx/SDXRenderDevice.h"

#include "orvapp/renderer/RenderLog.h"

namespace Orv {

SDXRenderDevice* SDXRenderDevice::Create() {
    return new SDXRenderDevice();
}

bool SDXRenderDevice::initialize() {
    // No Direct3D runtime here, and none is looked for: loading a library by a bare name would run whatever
    // the library search path offers under that name.
    RenderLog(ELogType::Error, "d3d11.dll load failed!");
    return false;
}

SRenderContext* SDXRenderDevice::createRenderContext(SAppWindow* /*window*/) {
    return nullptr;
}

SRenderContext* SDXRenderDevice::createRenderContext(SRenderTarget* /*target*/) {
    return nullptr;
}

STexture* SDXRenderDevice::createTexture(unsigned /*width*/, unsigned /*height*/, void* /*data*/,
                                         const STextureDesc& /*desc*/) {
    return nullptr;
}

SRenderTarget* SDXRenderDevice::createRenderTarget(unsigned /*width*/, unsigned /*height*/) {
    return nullptr;
}

SVertexBuffer* SDXRenderDevice::createVertexBuffer(SVertexData* /*data*/, unsigned /*count*/) {
    return nullptr;
}

SIndexBuffer* SDXRenderDevice::createIndexBuffer(unsigned* /*data*/, unsigned /*count*/) {
    return nullptr;
}

} // namespace Orv
