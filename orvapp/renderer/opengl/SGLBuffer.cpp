/*
 * Wraps one OpenGL buffer object. The constructor creates it and may fill it, upload rewrites it
 * from offset 0 and reallocates only when the count outgrows capacity, and the destructor deletes
 * it. Each step binds the buffer and unbinds it afterwards.
 */
#include "orvapp/renderer/opengl/SGLBuffer.h"

#include "orvapp/renderer/SRenderStatistics.h"
#include "orvapp/renderer/opengl/CheckGLError.h"
#include "orvapp/renderer/opengl/SGLRenderDevice.h"

#include <glad/gl.h>

namespace Orv {

SGLBuffer::SGLBuffer(uint32_t target, size_t elementSize, const void* data, unsigned count)
    : m_target(target), m_element_size(elementSize) {
    // Buffer names belong to the resource context, so that context must be current before a name
    // is generated or deleted.
    SGLRenderDevice::MakeResourceContextCurrent();
    GLuint handle = 0;
    ORV_GL_CHECK(glGenBuffers(1, &handle));
    m_handle = handle;
    ORV_GL_CHECK(glBindBuffer(m_target, m_handle));
    // Without data the buffer has no storage yet, and the first upload allocates it.
    if (data != nullptr) {
        ORV_GL_CHECK(glBufferData(m_target, static_cast<GLsizeiptr>(count * m_element_size), data, GL_DYNAMIC_DRAW));
        m_capacity = count;
        m_uploaded_count = count;
    }
    ORV_GL_CHECK(glBindBuffer(m_target, 0));
}

SGLBuffer::~SGLBuffer() {
    SGLRenderDevice::MakeResourceContextCurrent();
    const GLuint handle = m_handle;
    ORV_GL_CHECK(glDeleteBuffers(1, &handle));
}

void SGLBuffer::upload(const void* data, unsigned count) {
    SGLRenderDevice::MakeResourceContextCurrent();
    ORV_GL_CHECK(glBindBuffer(m_target, m_handle));
    if (m_capacity < count) {
        // For example, a capacity of 100 and an upload of 150 give a capacity of 2198; the old
        // contents are dropped because they are rewritten straight after.
        m_capacity = count + 2048;
        ORV_GL_CHECK(
            glBufferData(m_target, static_cast<GLsizeiptr>(m_capacity * m_element_size), nullptr, GL_DYNAMIC_DRAW));
    }
    m_uploaded_count = count;
    // An empty upload only records 0 valid elements: nothing is sent and the statistics do not
    // change.
    if (count > 0) {
        ORV_GL_CHECK(glBufferSubData(m_target, 0, static_cast<GLsizeiptr>(count * m_element_size), data));
        SRenderStatistics& statistics = SRenderStatistics::Process();
        ++statistics.bufferUploads;
        statistics.uploadedBytes += count * m_element_size;
    }
    ORV_GL_CHECK(glBindBuffer(m_target, 0));
}

} // namespace Orv
