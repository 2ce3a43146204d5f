#pragma once

#include "orvapp/renderer/SVertexBuffer.h"
#include "orvapp/renderer/opengl/SGLBuffer.h"

#include <cstdint>

namespace Orv {

// The CPU array of SVertexBuffer plus an OpenGL buffer (see SGLBuffer). User-interface thread only.
class SGLVertexBuffer : public SVertexBuffer {
public:
    // Copies the data; a GPU buffer of exactly `count` elements holds it when data is given.
    SGLVertexBuffer(SVertexData* data, unsigned count);

    void update() override;
    virtual uint32_t getHandle() const { return m_buffer.handle(); }
    // Elements the GPU buffer holds.
    uint32_t getGpuCapacity() const { return m_buffer.capacity(); }
    // Elements the GPU copy holds valid data for (the CPU count at the last upload).
    uint32_t getUploadedCount() const { return m_buffer.uploadedCount(); }

protected:
    ~SGLVertexBuffer() override = default;

private:
    SGLBuffer m_buffer;
};

} // namespace Orv
