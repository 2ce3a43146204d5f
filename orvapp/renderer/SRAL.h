#pragma once

#include "orvcore/reflect/NonCopyable.h"

namespace Orv {

class SRenderDevice;

// The render abstraction layer: the process-wide holder of the one render device. Made by SRenderer::Init,
// deleted by SRenderer::Close. User-interface thread only.
class SRAL : public NonCopyable {
public:
    // Which device the next creation of the layer makes.
    enum class EDeviceChoice { Auto, OpenGL, DirectX11 };

    // The layer, or null before SRenderer::Init and after SRenderer::Close.
    static SRAL* Get();
    // Makes the layer and its device unless the layer exists. `Auto` tries Direct3D 11, then OpenGL.
    static void Create(EDeviceChoice choice);
    // Deletes the layer (and with it the device); the layer is forgotten.
    static void Release();

    // The device in use, or null when none could be initialised.
    SRenderDevice* getDevice() const { return m_device; }

    // Destroys the device.
    ~SRAL() override;

private:
    SRAL() = default;

    // Stores the device and initialises it; on failure logs, deletes it and keeps no device. True on success.
    bool install(SRenderDevice* device);

    SRenderDevice* m_device = nullptr;
};

} // namespace Orv
