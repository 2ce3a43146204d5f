/*
 * Holds a vertex and an index buffer, either made through SRenderer's factories or adopted,
 * destroying both in its destructor and uploading both in update.
 */
#include "orvapp/renderer/SMesh.h"

#include "orvapp/renderer/SIndexBuffer.h"
#include "orvapp/renderer/SRenderer.h"
#include "orvapp/renderer/SVertexBuffer.h"

namespace Orv {

SMesh::SMesh(SVertexData* vertices, unsigned vertexCount, unsigned* indices, unsigned indexCount)
    : m_vertex_buffer(SRenderer::CreateVertexBuffer(vertices, vertexCount)),
      m_index_buffer(SRenderer::CreateIndexBuffer(indices, indexCount)) {}

SMesh::SMesh(SVertexBuffer* vertices, SIndexBuffer* indices) : m_vertex_buffer(vertices), m_index_buffer(indices) {}

SMesh::~SMesh() {
    if (m_vertex_buffer != nullptr) {
        // Buffers are released through their own destroy rather than delete.
        m_vertex_buffer->destroy();
    }
    if (m_index_buffer != nullptr) {
        m_index_buffer->destroy();
    }
}

void SMesh::update() {
    // Null buffers are skipped, as for a mesh made while no renderer was initialised.
    if (m_vertex_buffer != nullptr) {
        m_vertex_buffer->update();
    }
    if (m_index_buffer != nullptr) {
        m_index_buffer->update();
    }
}

} // namespace Orv
