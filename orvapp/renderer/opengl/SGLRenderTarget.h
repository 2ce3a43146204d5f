#pragma once

#include "orvapp/renderer/SRenderTarget.h"

#include <cstdint>

namespace Orv {

// An OpenGL framebuffer with an RGBA colour texture and a 16-bit depth renderbuffer. It is drawn upside down
// (the back end flips y), so its rows lie top row first in memory, like an uploaded texture: sampled with
// v = 0 at the top, read back top row first. User-interface thread only.
class SGLRenderTarget : public SRenderTarget {
public:
    SGLRenderTarget(unsigned width, unsigned height);

    // Recreates the storage at the new size; the contents are lost.
    void resize(const SSize& size) override;
    void readPixels(void* pixels) override;

    uint32_t getFrameBuffer() const { return m_frame_buffer; }
    uint32_t getTextureBuffer() const { return m_texture_buffer; }

protected:
    ~SGLRenderTarget() override;

private:
    void create();
    void release();

    uint32_t m_frame_buffer = 0;
    uint32_t m_texture_buffer = 0;
    uint32_t m_depth_buffer = 0;
};

} // namespace Orv
