#pragma once

#include <cstddef>
#include <cstdint>

namespace Orv {

// One OpenGL buffer object of a fixed target (GL_ARRAY_BUFFER, GL_ELEMENT_ARRAY_BUFFER): the GPU side the
// vertex and index buffers share. It grows by 2048 spare elements when the data outgrows it and never
// shrinks. Every call makes the resource context current. User-interface thread only.
class SGLBuffer {
public:
    // A buffer of exactly `count` elements holding `data` when data is given; empty otherwise.
    SGLBuffer(uint32_t target, size_t elementSize, const void* data, unsigned count);
    SGLBuffer(const SGLBuffer&) = delete;
    SGLBuffer& operator=(const SGLBuffer&) = delete;
    ~SGLBuffer();

    // Uploads `count` elements, growing the buffer first when they do not fit.
    void upload(const void* data, unsigned count);

    uint32_t handle() const { return m_handle; }
    // Elements the buffer holds.
    uint32_t capacity() const { return m_capacity; }
    // Elements holding valid data (the count of the last upload).
    uint32_t uploadedCount() const { return m_uploaded_count; }

private:
    uint32_t m_target;
    size_t m_element_size;
    uint32_t m_handle = 0;
    uint32_t m_capacity = 0;
    uint32_t m_uploaded_count = 0;
};

} // namespace Orv
