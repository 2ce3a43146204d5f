/*
 * Static rendering entry point over the RAL singleton. Init creates the RAL with the remembered
 * device choice and then the caches, and Close tears them down in reverse. Each Create call looks
 * up the RAL's device and forwards to it.
 */
#include "orvapp/renderer/SRenderer.h"

#include "orvapp/renderer/RenderLog.h"
#include "orvapp/renderer/SRAL.h"
#include "orvapp/renderer/SRenderContext.h"
#include "orvapp/renderer/SRenderDevice.h"
#include "orvapp/renderer/SRenderHost.h"
#include "orvapp/renderer/SRenderStatistics.h"
#include "orvcore/image/SBitmap.h"

namespace Orv {

namespace {

// The device choice of the next layer creation.
SRenderer::EGraphicalDevice g_selector = SRenderer::Auto;

// Same check as context creation, but the caller passes the log line so each failure names its own
// operation.
SRenderDevice* ReadyDevice(const char* failure) {
    SRAL* const ral = SRAL::Get();
    if (ral == nullptr || ral->getDevice() == nullptr) {
        RenderLog(ELogType::Error, failure);
        return nullptr;
    }
    return ral->getDevice();
}

} // namespace

bool SRenderer::Init(EGraphicalDevice device) {
    if (!SRenderHost::ApplicationExists()) {
        RenderLog(ELogType::Error, "SRenderer::Init() failed! The application does not exist yet.");
        return false;
    }
    // A RAL already exists, so a repeated Init returns true without touching the choice or the
    // caches.
    if (SRAL::Get() != nullptr) {
        return true;
    }
    // Any other value keeps the previous choice. For example, Init(OpenGL), Close, Init(Auto)
    // creates OpenGL again, because g_selector outlives Close.
    if (device == OpenGL || device == DirectX11) {
        g_selector = device;
    }
    SRAL::Create(g_selector == OpenGL      ? SRAL::EDeviceChoice::OpenGL
                 : g_selector == DirectX11 ? SRAL::EDeviceChoice::DirectX11
                                           : SRAL::EDeviceChoice::Auto);
    // The caches are made after SRAL::Create, whether or not it produced a device.
    SRenderHost::InitCaches();
    return true;
}

void SRenderer::Close() {
    // The caches go before the RAL, the reverse of Init.
    SRenderHost::CloseCaches();
    SRAL::Release();
}

bool SRenderer::IsInit() {
    return SRAL::Get() != nullptr;
}

SRenderStatistics& SRenderStatistics::Process() {
    static SRenderStatistics counters;
    return counters;
}

SRenderStatistics SRenderer::GetStatistics() {
    // Returns a copy, so two reads taken a frame apart can be subtracted.
    return SRenderStatistics::Process();
}

SRenderer::DebugData SRenderer::GetDebugData() {
    return DebugData{SRenderHost::GlyphAtlases()};
}

STexture* SRenderer::CreateTexture(const unsigned& width, const unsigned& height, void* data,
                                   const STextureDesc& desc) {
    SRenderDevice* const device = ReadyDevice("SRenderer::CreateTexture() failed! RAL is not initialized! ");
    return device != nullptr ? device->createTexture(width, height, data, desc) : nullptr;
}

STexture* SRenderer::CreateTexture(const SBitmap& bitmap) {
    // The bitmap's pixels go in as RGBA; the const_cast only fits the void* parameter of the
    // general overload.
    return CreateTexture(bitmap.getWidth(), bitmap.getHeight(), const_cast<unsigned char*>(bitmap.data()),
                         STextureDesc{STextureDesc::RGBA});
}

SRenderTarget* SRenderer::CreateRenderTarget(const unsigned& width, const unsigned& height) {
    SRenderDevice* const device = ReadyDevice("SRenderer::CreateRenderTarget() failed! RAL is not initialized! ");
    return device != nullptr ? device->createRenderTarget(width, height) : nullptr;
}

SVertexBuffer* SRenderer::CreateVertexBuffer(SVertexData* data, unsigned count) {
    SRenderDevice* const device = ReadyDevice("SRenderer::CreateVertexBuffer() failed! RAL is not initialized! ");
    return device != nullptr ? device->createVertexBuffer(data, count) : nullptr;
}

SIndexBuffer* SRenderer::CreateIndexBuffer(unsigned* data, unsigned count) {
    SRenderDevice* const device = ReadyDevice("SRenderer::CreateIndexBuffer() failed! RAL is not initialized! ");
    return device != nullptr ? device->createIndexBuffer(data, count) : nullptr;
}

} // namespace Orv
