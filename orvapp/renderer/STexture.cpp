/*
 * Records a texture's size and format, leaving the upload to the back end; destroy deletes the
 * object itself.
 */
#include "orvapp/renderer/STexture.h"

namespace Orv {

STexture::STexture(const unsigned& width, const unsigned& height, void* /*data*/, const STextureDesc& desc)
    : m_width(width), m_height(height), m_desc(desc) {}

bool STexture::destroy() {
    delete this;
    return true;
}

} // namespace Orv
