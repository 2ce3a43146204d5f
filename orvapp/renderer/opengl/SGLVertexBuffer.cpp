/*
 * Keeps a CPU copy of the vertices and an SGLBuffer created from them. update uploads the current
 * CPU array.
 */
#include "orvapp/renderer/opengl/SGLVertexBuffer.h"

#include <glad/gl.h>

namespace Orv {

SGLVertexBuffer::SGLVertexBuffer(SVertexData* data, unsigned count)
    : SVertexBuffer(data, count), m_buffer(GL_ARRAY_BUFFER, sizeof(SVertexData), data, count) {
    // Null data leaves the CPU array empty.
    if (data != nullptr) {
        for (unsigned i = 0; i < count; ++i) {
            m_vertexs.append(data[i]);
        }
    }
}

void SGLVertexBuffer::update() {
    m_buffer.upload(data(), size());
}

} // namespace Orv
