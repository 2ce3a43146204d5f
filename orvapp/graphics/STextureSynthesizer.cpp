/*
 * Appends textured quads to a mesh it does not own and records each run of consecutive quads with
 * the same texture as one Call. Each addQuad pushes four vertices and six indices. A new Call
 * opens only when the texture differs from the last call's, so alternating textures give one call
 * per quad.
 */
#include "orvapp/graphics/STextureSynthesizer.h"

#include "orvapp/graphics/SGpuGraphics.h"
#include "orvapp/renderer/SIndexBuffer.h"
#include "orvapp/renderer/SMesh.h"
#include "orvapp/renderer/SVertexBuffer.h"
#include "orvapp/renderer/SVertexData.h"
#include "orvcore/geometry/SRect.h"
#include "orvcore/geometry/SRectF.h"
#include "orvcore/math/SColorF.h"

namespace Orv {

STextureSynthesizer::STextureSynthesizer(SMesh* mesh, SGpuGraphics* graphics) : m_mesh(mesh), m_graphics(graphics) {
    m_calls.setGrowth(150);
}

void STextureSynthesizer::addQuad(STexture* texture, const bool* screenSpace, const SRectF* rect, float z,
                                  const SRect* source, const SColorF* color) {
    SVertexBuffer* const vertices = m_mesh->getVertexBuffer();
    SIndexBuffer* const indices = m_mesh->getIndexBuffer();
    if (m_calls.size() == 0 || m_calls[static_cast<unsigned>(m_calls.size() - 1)].m_texture != texture) {
        m_calls.append(Call{vertices->size(), indices->size(), 0, texture});
    }
    // Indices are absolute in the mesh: each quad adds this base to its local 0 to 3.
    m_vertex_base = vertices->size();

    float uL = 0.0f, vT = 0.0f, uR = 1.0f, vB = 1.0f;
    // An all-zero source means the whole texture; otherwise pixels become UV by dividing by 1024,
    // so left 256 gives u 0.25.
    if (source->left != 0 || source->top != 0 || source->right != 0 || source->bottom != 0) {
        uL = static_cast<float>(source->left) / 1024.0f;
        vT = static_cast<float>(source->top) / 1024.0f;
        uR = static_cast<float>(source->right) / 1024.0f;
        vB = static_cast<float>(source->bottom) / 1024.0f;
    }
    // In screen space y is mirrored against the target height: with height 600, top 100 becomes
    // 500.
    const float height = *screenSpace ? static_cast<float>(m_graphics->getSize().height) : 0.0f;
    const auto flip = [&](float y) { return *screenSpace ? height - y : y; };
    vertices->push(SVertexData(SVec3(rect->left, flip(rect->top), z), SVec2(uL, vT), *color));
    vertices->push(SVertexData(SVec3(rect->right, flip(rect->top), z), SVec2(uR, vT), *color));
    vertices->push(SVertexData(SVec3(rect->right, flip(rect->bottom), z), SVec2(uR, vB), *color));
    vertices->push(SVertexData(SVec3(rect->left, flip(rect->bottom), z), SVec2(uL, vB), *color));
    // Two triangles, 0-1-2 and 2-3-0, over top-left, top-right, bottom-right and bottom-left.
    for (unsigned local : {0u, 1u, 2u, 2u, 3u, 0u}) {
        indices->push(m_vertex_base + local);
    }
    // The last call is the current run, whether it was just opened or extended.
    m_calls[static_cast<unsigned>(m_calls.size() - 1)].m_index_count += 6;
}

} // namespace Orv
