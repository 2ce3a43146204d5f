/*
 * CPU-side vertex storage: callers append or push vertices into the array, and a back end's update
 * uploads it to the GPU.
 */
#include "orvapp/renderer/SVertexBuffer.h"

namespace Orv {

SVertexBuffer::SVertexBuffer(SVertexData* /*data*/, unsigned /*count*/) {}

bool SVertexBuffer::destroy() {
    delete this;
    return true;
}

unsigned SVertexBuffer::append(SVertexData* data, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        m_vertexs.append(data[i]);
    }
    // After a batch, size() - 1 is the index of the last vertex appended, not the first.
    return size() - 1;
}

unsigned SVertexBuffer::push(const SVertexData& vertex) {
    m_vertexs.append(vertex);
    return size() - 1;
}

void SVertexBuffer::set_exp_multiple(float multiple) {
    // The float is truncated to int32 and then narrowed to uint16.
    m_vertexs.setGrowth(static_cast<uint16_t>(static_cast<int32_t>(multiple * 100.0f)));
}

} // namespace Orv
