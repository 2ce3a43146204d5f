#pragma once

#include "orvapp/renderer/STexture.h"

namespace Orv {

class SSize;

// A texture that render commands can draw into. It holds premultiplied colour. Pixel (0, 0) is the top-left
// corner, whichever API is behind it. User-interface thread only.
class SRenderTarget : public STexture {
public:
    // Does nothing: a render target is filled by drawing.
    void update(void* data) override;
    // Records the new size in pixels; back ends then recreate their storage (the contents are lost).
    virtual void resize(const SSize& size);
    // Copies width x height x 4 bytes (R, G, B, A, premultiplied) into `pixels`, top row first.
    virtual void readPixels(void* pixels) = 0;

protected:
    SRenderTarget(const unsigned& width, const unsigned& height);
    ~SRenderTarget() override = default;
};

} // namespace Orv
