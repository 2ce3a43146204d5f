/*
 * Base render target: an RGBA texture whose resize only records new dimensions and drops the
 * opaque flag.
 */
#include "orvapp/renderer/SRenderTarget.h"

#include "orvcore/geometry/SSize.h"

namespace Orv {

SRenderTarget::SRenderTarget(const unsigned& width, const unsigned& height)
    : STexture(width, height, nullptr, STextureDesc{STextureDesc::RGBA}) {}

void SRenderTarget::update(void* /*data*/) {}

void SRenderTarget::resize(const SSize& size) {
    // Negative sizes clamp to zero, so (-3, 10) records 0 x 10 instead of wrapping to a huge
    // unsigned value.
    m_width = static_cast<uint32_t>(size.width < 0 ? 0 : size.width);
    m_height = static_cast<uint32_t>(size.height < 0 ? 0 : size.height);
    m_opaque = false;
}

} // namespace Orv
