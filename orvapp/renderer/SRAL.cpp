/*
 * Keeps the single render layer in a file-level pointer: Create makes it and installs a device,
 * and Release deletes it, which destroys the device.
 */
#include "orvapp/renderer/SRAL.h"

#include "orvapp/renderer/RenderLog.h"
#include "orvapp/renderer/directx/SDXRenderDevice.h"
#include "orvapp/renderer/opengl/SGLRenderDevice.h"

namespace Orv {

namespace {
SRAL* g_ral = nullptr;
}

SRAL* SRAL::Get() {
    return g_ral;
}

void SRAL::Create(EDeviceChoice choice) {
    // A later Create is ignored, even with a different choice.
    if (g_ral != nullptr) {
        return;
    }
    // The layer is visible before any device is made: back ends reach their device through it.
    g_ral = new SRAL();
    switch (choice) {
    case EDeviceChoice::OpenGL:
        g_ral->install(SGLRenderDevice::Create());
        break;
    case EDeviceChoice::DirectX11:
        g_ral->install(SDXRenderDevice::Create());
        break;
    case EDeviceChoice::Auto:
        // install has already logged and dropped the failed Direct3D device, so OpenGL is tried on
        // a layer holding no device.
        if (!g_ral->install(SDXRenderDevice::Create())) {
            RenderLog(ELogType::Warning, "DirectX11 Create Failed, now try OpenGL...");
            g_ral->install(SGLRenderDevice::Create());
        }
        break;
    }
}

void SRAL::Release() {
    delete g_ral;
    g_ral = nullptr;
}

SRAL::~SRAL() {
    if (m_device != nullptr) {
        m_device->destroy();
        m_device = nullptr;
    }
}

bool SRAL::install(SRenderDevice* device) {
    m_device = device;
    if (m_device->initialize()) {
        return true;
    }
    RenderLog(ELogType::Error, "RenderDevice Create Failed!");
    // Destroyed through its own destroy; with no device kept, getDevice gives null until the layer
    // is released and made again.
    m_device->destroy();
    m_device = nullptr;
    return false;
}

} // namespace Orv
