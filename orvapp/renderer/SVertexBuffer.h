#pragma once

#include "orvapp/renderer/SVertexData.h"
#include "orvcore/container/SArray.h"
#include "orvcore/reflect/SHeapObject.h"
#include "orvcore/string/U16String.h"

namespace Orv {

// Vertices that callers fill on the CPU, plus a GPU copy that the back end keeps and `update` refreshes.
// `clear` keeps the storage, so a steady scene stops allocating. User-interface thread only.
class SVertexBuffer : public SHeapObject {
public:
    bool destroy() override;
    // Uploads the whole CPU array to the GPU buffer.
    virtual void update() = 0;

    // Appends `count` vertices in order; returns size - 1 (the largest unsigned value when still empty).
    unsigned append(SVertexData* data, unsigned count);
    // Appends one vertex; returns its position.
    unsigned push(const SVertexData& vertex);
    void clear() { m_vertexs.clear(); }
    unsigned size() const { return static_cast<unsigned>(m_vertexs.size()); }
    SVertexData* data() { return m_vertexs.data(); }
    _Iterator<SVertexData> begin() { return {m_vertexs.begin()}; }
    _Iterator<SVertexData> end() { return {m_vertexs.end()}; }
    // Growth of the CPU array: trunc(multiple x 100) percent (1.5 gives 150).
    void set_exp_multiple(float multiple);
    unsigned capacity() const { return m_vertexs.capacity(); }

protected:
    // Sets up the empty array only; the back end copies the data in.
    SVertexBuffer(SVertexData* data, unsigned count);
    ~SVertexBuffer() override = default;

    SArray<SVertexData> m_vertexs;
};

} // namespace Orv
