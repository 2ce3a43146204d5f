#include "orvapp/renderer/opengl/SGLIndexBuffer.h"

#include "orvapp/renderer/opengl/CheckGLError.h"
#include "orvapp/renderer/opengl/SGLRenderDevice.h"

#include <glad/gl.h>

namespace Orv {

SGLIndexBuffer::SGLIndexBuffer(unsigned* data, unsigned count) : SIndexBuffer(data, count) {
    if (data != nullptr) {
        for (unsigned i = 0; i < count; ++i) {
            m_indices.append(data[i]);
        }
    }
    SGLRenderDevice::MakeResourceContextCurrent();
    GLuint handle = 0;
    ORV_GL_CHECK(glGenBuffers(1, &handle));
    m_handle = handle;
    ORV_GL_CHECK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_handle));
    if (data != nullptr) {
        ORV_GL_CHECK(glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(count) * sizeof(uint32_t), data,
                                  GL_DYNAMIC_DRAW));
        m_gpu_capacity = count;
        m_uploaded_count = count;
    }
    ORV_GL_CHECK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0));
}

SGLIndexBuffer::~SGLIndexBuffer() {
    SGLRenderDevice::MakeResourceContextCurrent();
    const GLuint handle = m_handle;
    ORV_GL_CHECK(glDeleteBuffers(1, &handle));
}

void SGLIndexBuffer::update() {
    SGLRenderDevice::MakeResourceContextCurrent();
    const unsigned count = size();
    ORV_GL_CHECK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_handle));
    if (m_gpu_capacity < count) {
        m_gpu_capacity = count + 2048;
        ORV_GL_CHECK(glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_gpu_capacity) * sizeof(uint32_t),
                                  nullptr, GL_DYNAMIC_DRAW));
    }
    m_uploaded_count = count;
    if (count > 0) {
        ORV_GL_CHECK(
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count) * sizeof(uint32_t), data()));
    }
    ORV_GL_CHECK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0));
}

} // namespace Orv
