#include "orvapp/image/SImage.h"

#include "orvcore/string/U8String.h"

namespace Orv {

ORV_REFLECT_CLASS(SImage, SResourceObject)
ORV_REFLECT_FIELDS(SImage) {}

SImage::SImage(const SBitmap& bitmap) : SBitmap(bitmap) {
    updateTexture();
}

SImage::SImage(const U8String& path) : SBitmap(path) {
    updateTexture();
}

SImage::SImage(const unsigned char* pixels, const unsigned& width, const unsigned& height)
    : SBitmap(pixels, width, height) {
    updateTexture();
}

SImage::SImage(SReadStream* stream) : SBitmap(stream) {
    updateTexture();
}

SImage::SImage(const SImage& other) : SResourceObject(other), SBitmap(other) {
    updateTexture();
}

SImage& SImage::operator=(const SImage& other) {
    if (this == &other) {
        return *this;
    }
    releaseTexture();
    if (other.data() != nullptr && other.size() > 0) {
        resize(other.getWidth(), other.getHeight());
        setData(other.data());
        updateTexture();
    }
    return *this;
}

SImage::~SImage() {
    releaseTexture();
}

void SImage::releaseTexture() {
    // FIXME: destroy the texture through its own destroy operation once the renderer exists; until then
    // no texture is ever made.
    m_texture = nullptr;
    m_uploadedWidth = 0;
    m_uploadedHeight = 0;
}

void SImage::updateTexture() {
    if (data() == nullptr || size() == 0) {
        return;
    }
    // FIXME: when the renderer is initialised, update the texture in place when the size is unchanged,
    // else replace it with SRenderer::CreateTexture (RGBA) and record the uploaded size. No renderer
    // exists yet, so there is nothing to upload to and the image keeps no texture.
}

} // namespace Orv
