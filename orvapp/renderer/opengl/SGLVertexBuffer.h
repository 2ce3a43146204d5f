#pragma once

#include "orvapp/renderer/SVertexBuffer.h"

#include <cstdint>

namespace Orv {

// The CPU array of SVertexBuffer plus an OpenGL buffer. The GPU buffer grows by 2048 spare elements when the
// CPU array outgrows it and never shrinks. User-interface thread only.
class SGLVertexBuffer : public SVertexBuffer {
public:
    // Copies the data; a GPU buffer of exactly `count` elements holds it when data is given.
    SGLVertexBuffer(SVertexData* data, unsigned count);

    void update() override;
    virtual uint32_t getHandle() const { return m_handle; }
    // Elements the GPU buffer holds.
    uint32_t getGpuCapacity() const { return m_gpu_capacity; }
    // Elements the GPU copy holds valid data for (the CPU count at the last upload).
    uint32_t getUploadedCount() const { return m_uploaded_count; }

protected:
    ~SGLVertexBuffer() override;

private:
    uint32_t m_handle = 0;
    uint32_t m_gpu_capacity = 0;
    uint32_t m_uploaded_count = 0;
};

} // namespace Orv
