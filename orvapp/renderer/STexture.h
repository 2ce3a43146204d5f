#pragma once

#include "orvapp/renderer/STextureDesc.h"
#include "orvcore/reflect/SHeapObject.h"

#include <cstdint>

namespace Orv {

// A GPU image. Made only by the render device (SRenderer::CreateTexture) and released by its owner with
// destroy(). User-interface thread only.
class STexture : public SHeapObject {
public:
    bool destroy() override;
    // Replaces the whole image with width x height pixels in the texture's format (rows packed, top row first).
    virtual void update(void* data) = 0;

    unsigned getWidth() const { return m_width; }   // pixels
    unsigned getHeight() const { return m_height; } // pixels
    STextureDesc getDesc() const { return m_desc; }

protected:
    STexture() = default;
    // Records the size and format; the back end uploads `data`.
    STexture(const unsigned& width, const unsigned& height, void* data, const STextureDesc& desc);
    STexture(const STexture&) = default;
    STexture& operator=(const STexture&) = default;
    ~STexture() override = default;

    uint32_t m_width = 0;
    uint32_t m_height = 0;
    STextureDesc m_desc;
};

} // namespace Orv
