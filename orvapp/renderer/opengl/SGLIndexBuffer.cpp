/*
 * Keeps the indices both in m_indices on the CPU and in a 32-bit GPU element buffer; update
 * re-uploads data() and size() to that buffer.
 */
#include "orvapp/renderer/opengl/SGLIndexBuffer.h"

#include <glad/gl.h>

namespace Orv {

SGLIndexBuffer::SGLIndexBuffer(unsigned* data, unsigned count)
    : SIndexBuffer(data, count), m_buffer(GL_ELEMENT_ARRAY_BUFFER, sizeof(uint32_t), data, count) {
    if (data != nullptr) {
        for (unsigned i = 0; i < count; ++i) {
            m_indices.append(data[i]);
        }
    }
}

void SGLIndexBuffer::update() {
    m_buffer.upload(data(), size());
}

} // namespace Orv
