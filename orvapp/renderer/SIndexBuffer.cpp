/*
 * CPU side of an index buffer: the constructor leaves the array empty, and append and push report
 * the last position.
 */
#include "orvapp/renderer/SIndexBuffer.h"

namespace Orv {

SIndexBuffer::SIndexBuffer(unsigned* /*data*/, unsigned /*count*/) {}

bool SIndexBuffer::destroy() {
    // The object deletes itself, so it must be heap-made and never touched afterwards.
    delete this;
    return true;
}

unsigned SIndexBuffer::append(unsigned* values, unsigned count, unsigned base) {
    for (unsigned i = 0; i < count; ++i) {
        m_indices.append(values[i] + base);
    }
    return size() - 1;
}

unsigned SIndexBuffer::push(unsigned value) {
    m_indices.append(value);
    return size() - 1;
}

void SIndexBuffer::set_exp_multiple(float multiple) {
    m_indices.setGrowth(static_cast<uint16_t>(static_cast<int32_t>(multiple * 100.0f)));
}

} // namespace Orv
