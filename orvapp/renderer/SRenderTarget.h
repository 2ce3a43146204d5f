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

    // Whether every pixel is known to have alpha 1: set by the back end when a clear of an opaque colour covers
    // the whole target, kept by draws (blending over alpha 1 leaves alpha 1), lost by a clear or a copy that may
    // leave a pixel less than opaque, and by a resize. A copy of an opaque target replaces pixels exactly as its
    // blended draw would.
    bool isOpaque() const { return m_opaque; }
    void setOpaque(bool opaque) { m_opaque = opaque; }

protected:
    SRenderTarget(const unsigned& width, const unsigned& height);
    ~SRenderTarget() override = default;

private:
    bool m_opaque = false;
};

} // namespace Orv
