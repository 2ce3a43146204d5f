#pragma once

#include "orvcore/reflect/SObject.h"

namespace Orv {

class SVertexBuffer;
class SIndexBuffer;
struct SVertexData;

// A vertex buffer and an index buffer owned together. A copy shares the two buffers (member-wise), so only
// one of the two meshes may be destroyed.
class SMesh : public SObject {
public:
    // Creates both buffers through the renderer (either is null when no renderer is initialised).
    SMesh(SVertexData* vertices, unsigned vertexCount, unsigned* indices, unsigned indexCount);
    // Adopts the two buffers.
    SMesh(SVertexBuffer* vertices, SIndexBuffer* indices);
    SMesh(const SMesh&) = default;
    SMesh& operator=(const SMesh&) = default;
    // Destroys both buffers (a missing one is skipped).
    ~SMesh() override;

    // Uploads the vertex buffer, then the index buffer.
    void update();
    SVertexBuffer* getVertexBuffer() const { return m_vertex_buffer; }
    SIndexBuffer* getIndexBuffer() const { return m_index_buffer; }

private:
    SVertexBuffer* m_vertex_buffer = nullptr;
    SIndexBuffer* m_index_buffer = nullptr;
};

} // namespace Orv
