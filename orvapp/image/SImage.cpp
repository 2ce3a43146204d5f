/*
 * Keeps a renderer texture in step with the image's bitmap. Every constructor builds the bitmap
 * first and then calls updateTexture. The destructor and assignment release the texture first.
 * updateTexture reuses the texture while the uploaded size matches the bitmap, and otherwise
 * replaces it.
 */
#include "orvapp/image/SImage.h"

#include "orvapp/renderer/SRenderer.h"
#include "orvapp/renderer/STexture.h"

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

// The source's texture is not shared; the copy uploads its own.
SImage::SImage(const SImage& other) : SResourceObject(other), SBitmap(other) {
    updateTexture();
}

SImage& SImage::operator=(const SImage& other) {
    if (this == &other) {
        return *this;
    }
    releaseTexture();
    // An empty source leaves this image's pixels in place, now without a texture.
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
    if (m_texture != nullptr) {
        m_texture->destroy();
        m_texture = nullptr;
    }
    m_uploaded_width = 0;
    m_uploaded_height = 0;
}

void SImage::updateTexture() {
    if (data() == nullptr || size() == 0 || !SRenderer::IsInit()) {
        return;
    }
    // The size matches the last upload, so only the pixels are sent.
    if (m_texture != nullptr && m_uploaded_width == getWidth() && m_uploaded_height == getHeight()) {
        m_texture->update(data());
        return;
    }
    releaseTexture();
    // A failed creation is logged by the renderer; the next updateTexture tries again.
    m_texture = SRenderer::CreateTexture(getWidth(), getHeight(), data(), STextureDesc{STextureDesc::RGBA});
    // After a failure the recorded size stays 0, so the next call tries a new creation rather than
    // an update.
    if (m_texture != nullptr) {
        m_uploaded_width = getWidth();
        m_uploaded_height = getHeight();
    }
}

} // namespace Orv
