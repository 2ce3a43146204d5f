#pragma once

#include "orvapp/image/SResourceObject.h"
#include "orvcore/image/SBitmap.h"

#include <cstdint>

namespace Orv {

class SReadStream;
class STexture;
class U8String;

// A bitmap image resource that keeps a GPU texture of its pixels. Fill or load the bitmap, then call
// updateTexture. User-interface thread only.
class SImage : public SResourceObject, public SBitmap {
    ORV_REFLECT_BODY(SImage);

public:
    // Empty bitmap, no texture.
    SImage() = default;
    // Copies the bitmap, then uploads it.
    explicit SImage(const SBitmap& bitmap);
    // Loads the image file (PNG, JPEG, BMP, GIF or TGA), then uploads it. A file that cannot be read or
    // decoded leaves the image empty, without a texture.
    explicit SImage(const U8String& path);
    // Copies width x height x 4 bytes of RGBA pixels (rows top to bottom), then uploads them.
    SImage(const unsigned char* pixels, const unsigned& width, const unsigned& height);
    // Decodes the stream's bytes from its current position, then uploads them; null gives an empty image.
    explicit SImage(SReadStream* stream);
    // Copies the flag and the pixels; the copy gets its own texture.
    SImage(const SImage& other);
    // Drops the own texture; takes the source's pixels when it has any (otherwise keeps its own pixels,
    // without a texture). The loaded-from-manager flag is not assigned.
    SImage& operator=(const SImage& other);
    // Releases the texture, then the bitmap.
    ~SImage() override;

    // Brings the texture up to date with the bitmap's pixels; call after changing them. The texture is
    // updated in place while the size is unchanged and replaced otherwise. Does nothing for an empty bitmap
    // or while no renderer exists (the texture then comes with the next call under a renderer).
    void updateTexture();
    // The texture, or null.
    STexture* getTexture() const { return m_texture; }

private:
    void releaseTexture();

    STexture* m_texture = nullptr; // owned
    uint32_t m_uploaded_width = 0; // bitmap size at the last upload; 0 without a texture
    uint32_t m_uploaded_height = 0;
};

} // namespace Orv
