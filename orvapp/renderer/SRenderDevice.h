#pragma once

#include "orvcore/reflect/SHeapObject.h"

namespace Orv {

class SAppWindow;
class SIndexBuffer;
class SRenderContext;
class SRenderTarget;
class STexture;
class SVertexBuffer;
struct STextureDesc;
struct SVertexData;

// The factory of GPU resources behind one graphics API. The factories always return a new object; when the
// native object behind it cannot be made, the back end logs why and the object stays without it.
// User-interface thread only.
class SRenderDevice : public SHeapObject {
public:
    bool destroy() override;
    // True when the device is usable.
    virtual bool initialize() = 0;
    // A context drawing into the window's back buffer (Direct3D 11: null, the device never initialises here).
    virtual SRenderContext* createRenderContext(SAppWindow* window) = 0;
    // A context drawing into the target.
    virtual SRenderContext* createRenderContext(SRenderTarget* target) = 0;
    // `data` (width x height pixels in desc's format, top row first) may be null: no initial contents.
    virtual STexture* createTexture(unsigned width, unsigned height, void* data, const STextureDesc& desc) = 0;
    virtual SRenderTarget* createRenderTarget(unsigned width, unsigned height) = 0;
    // The buffers hold a copy of the data.
    virtual SVertexBuffer* createVertexBuffer(SVertexData* data, unsigned count) = 0;
    virtual SIndexBuffer* createIndexBuffer(unsigned* data, unsigned count) = 0;

protected:
    SRenderDevice() = default;
    // Releases every native object the device made for itself.
    ~SRenderDevice() override = default;
};

} // namespace Orv
