/*
 * Holds an OpenGL 2D texture. The constructor makes the resource context current, creates the
 * handle with repeat wrapping and linear filtering, and uploads the data when some is given.
 * update redefines all of level 0 from new data. upload widens RGB and alpha-only pixels to RGBA
 * and adds the pixel count to the process statistics. The destructor deletes the handle.
 */
#include "orvapp/renderer/opengl/SGLTexture.h"

#include "orvapp/renderer/SRenderStatistics.h"
#include "orvapp/renderer/opengl/CheckGLError.h"
#include "orvapp/renderer/opengl/SGLRenderDevice.h"

#include <glad/gl.h>

#include <cstddef>
#include <vector>

namespace Orv {

SGLTexture::SGLTexture(unsigned width, unsigned height, void* data, const STextureDesc& desc)
    : STexture(width, height, data, desc) {
    SGLRenderDevice::MakeResourceContextCurrent();
    GLuint handle = 0;
    ORV_GL_CHECK(glGenTextures(1, &handle));
    m_handle = handle;
    ORV_GL_CHECK(glBindTexture(GL_TEXTURE_2D, m_handle));
    ORV_GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT));
    ORV_GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT));
    ORV_GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
    ORV_GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
    // Without data no glTexImage2D runs, so the texture has no storage yet.
    if (data != nullptr) {
        upload(data);
    }
    ORV_GL_CHECK(glBindTexture(GL_TEXTURE_2D, 0));
}

SGLTexture::~SGLTexture() {
    SGLRenderDevice::MakeResourceContextCurrent();
    const GLuint handle = m_handle;
    ORV_GL_CHECK(glDeleteTextures(1, &handle));
}

void SGLTexture::update(void* data) {
    // A null update is ignored and the previous contents stay.
    if (data == nullptr) {
        return;
    }
    SGLRenderDevice::MakeResourceContextCurrent();
    ORV_GL_CHECK(glBindTexture(GL_TEXTURE_2D, m_handle));
    upload(data);
    ORV_GL_CHECK(glBindTexture(GL_TEXTURE_2D, 0));
}

// Defines level 0 from caller data. RGB and alpha-only data are widened to RGBA here: that keeps the storage
// the same for every format, avoids the deprecated GL_ALPHA format and the 4-byte row alignment that
// 3-byte pixels would break.
void SGLTexture::upload(const void* data) {
    const auto* const source = static_cast<const unsigned char*>(data);
    // Multiplied in size_t so large sizes do not wrap in unsigned arithmetic.
    const size_t pixels = static_cast<size_t>(m_width) * m_height;
    std::vector<unsigned char> widened;
    // Any other format is passed through as it is and must already hold 4 bytes per pixel. For
    // example, RGB (10, 20, 30) becomes (10, 20, 30, 255), and alpha 128 becomes (0, 0, 0, 128).
    if (m_desc.format == STextureDesc::RGB || m_desc.format == STextureDesc::Alpha) {
        widened.resize(pixels * 4);
        for (size_t i = 0; i < pixels; ++i) {
            unsigned char* const out = &widened[i * 4];
            if (m_desc.format == STextureDesc::RGB) {
                out[0] = source[i * 3];
                out[1] = source[i * 3 + 1];
                out[2] = source[i * 3 + 2];
                out[3] = 255;
            } else {
                out[0] = 0;
                out[1] = 0;
                out[2] = 0;
                out[3] = source[i];
            }
        }
    }
    // widened is empty when no widening ran, or when the texture has zero pixels.
    const void* const rgba = widened.empty() ? data : widened.data();
    // Counts every upload, updates included.
    SRenderStatistics::Process().texturePixels += pixels;
    ORV_GL_CHECK(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(m_width), static_cast<GLsizei>(m_height),
                              0, GL_RGBA, GL_UNSIGNED_BYTE, rgba));
}

} // namespace Orv
