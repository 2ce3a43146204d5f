/*
 * Wraps an OpenGL framebuffer that has an RGBA colour texture and a 16-bit depth renderbuffer. The
 * constructor, resize and destructor each make the device's resource context current before create
 * or release touch GL objects. release deletes all three objects and zeroes their handles, so a
 * following create starts clean. readPixels binds the framebuffer and reads its colour back into
 * caller memory.
 */
#include "orvapp/renderer/opengl/SGLRenderTarget.h"

#include "orvapp/renderer/RenderLog.h"
#include "orvapp/renderer/opengl/CheckGLError.h"
#include "orvapp/renderer/opengl/SGLRenderDevice.h"

#include <glad/gl.h>

namespace Orv {

SGLRenderTarget::SGLRenderTarget(unsigned width, unsigned height) : SRenderTarget(width, height) {
    SGLRenderDevice::MakeResourceContextCurrent();
    create();
}

SGLRenderTarget::~SGLRenderTarget() {
    SGLRenderDevice::MakeResourceContextCurrent();
    release();
}

void SGLRenderTarget::resize(const SSize& size) {
    SRenderTarget::resize(size);
    SGLRenderDevice::MakeResourceContextCurrent();
    release();
    create();
}

void SGLRenderTarget::release() {
    // Copied into GLuint locals because glDelete* take GLuint pointers. OpenGL ignores name 0, so
    // releasing an already released target does nothing.
    const GLuint texture = m_texture_buffer;
    const GLuint depth = m_depth_buffer;
    const GLuint frame = m_frame_buffer;
    ORV_GL_CHECK(glDeleteTextures(1, &texture));
    ORV_GL_CHECK(glDeleteRenderbuffers(1, &depth));
    ORV_GL_CHECK(glDeleteFramebuffers(1, &frame));
    m_texture_buffer = 0;
    m_depth_buffer = 0;
    m_frame_buffer = 0;
}

void SGLRenderTarget::create() {
    // Saved and restored at the end, so building a target leaves the caller's framebuffer binding
    // as it was.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    const auto width = static_cast<GLsizei>(m_width);
    const auto height = static_cast<GLsizei>(m_height);

    GLuint frame = 0;
    ORV_GL_CHECK(glGenFramebuffers(1, &frame));
    m_frame_buffer = frame;
    ORV_GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, m_frame_buffer));

    GLuint texture = 0;
    ORV_GL_CHECK(glGenTextures(1, &texture));
    m_texture_buffer = texture;
    ORV_GL_CHECK(glBindTexture(GL_TEXTURE_2D, m_texture_buffer));
    // A null pointer allocates the storage with undefined contents. Clamp-to-edge below keeps edge
    // samples from wrapping to the opposite side.
    ORV_GL_CHECK(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr));
    ORV_GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
    ORV_GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
    ORV_GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
    ORV_GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
    ORV_GL_CHECK(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture_buffer, 0));
    ORV_GL_CHECK(glBindTexture(GL_TEXTURE_2D, 0));

    GLuint depth = 0;
    ORV_GL_CHECK(glGenRenderbuffers(1, &depth));
    m_depth_buffer = depth;
    ORV_GL_CHECK(glBindRenderbuffer(GL_RENDERBUFFER, m_depth_buffer));
    ORV_GL_CHECK(glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height));
    ORV_GL_CHECK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth_buffer));
    ORV_GL_CHECK(glBindRenderbuffer(GL_RENDERBUFFER, 0));

    // An incomplete framebuffer is only logged. Its handles stay set, and draws into it fail in
    // the driver.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        RenderLog(ELogType::Error, "ERROR::FRAMEBUFFER:: Framebuffer is not complete!");
    }
    ORV_GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous)));
}

void SGLRenderTarget::readPixels(void* pixels) {
    if (pixels == nullptr) {
        return;
    }
    SGLRenderDevice::MakeResourceContextCurrent();
    ORV_GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, m_frame_buffer));
    // RGBA rows are width × 4 bytes, always a multiple of 4, so they carry no padding. A 3×2
    // target needs a 24-byte buffer.
    ORV_GL_CHECK(glPixelStorei(GL_PACK_ALIGNMENT, 4));
    // Rows come out top row first because the target is drawn flipped.
    ORV_GL_CHECK(glReadPixels(0, 0, static_cast<GLsizei>(m_width), static_cast<GLsizei>(m_height), GL_RGBA,
                              GL_UNSIGNED_BYTE, pixels));
    // Binds framebuffer 0 afterwards rather than the binding that was there before.
    ORV_GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, 0));
}

} // namespace Orv
