#pragma once

#include "orvapp/renderer/STexture.h"

#include <cstdint>

namespace Orv {

// An OpenGL texture, stored as 8-bit RGBA whatever the caller's format. Rows are uploaded top row first, so
// texture coordinate v = 0 is the top of the image. User-interface thread only.
class SGLTexture : public STexture {
public:
    // `data` may be null: no storage until the first update (sampled as incomplete, black).
    SGLTexture(unsigned width, unsigned height, void* data, const STextureDesc& desc);

    void update(void* data) override;
    virtual uint32_t getHandle() const { return m_handle; }

protected:
    ~SGLTexture() override;

private:
    void upload(const void* data);

    uint32_t m_handle = 0;
};

} // namespace Orv
