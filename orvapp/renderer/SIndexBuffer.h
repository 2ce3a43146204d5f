#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/reflect/SHeapObject.h"
#include "orvcore/string/U16String.h"

#include <cstdint>

namespace Orv {

// 32-bit indices that callers fill on the CPU, plus a GPU copy that the back end keeps and `update`
// refreshes. `clear` keeps the storage. User-interface thread only.
class SIndexBuffer : public SHeapObject {
public:
    bool destroy() override;
    // Uploads the whole CPU array to the GPU buffer.
    virtual void update() = 0;

    // Appends values[i] + base for every i in order (base: where the shape's vertices start); returns
    // size - 1 (the largest unsigned value when still empty).
    unsigned append(unsigned* values, unsigned count, unsigned base);
    // Appends one index; returns its position.
    unsigned push(unsigned value);
    void clear() { m_indices.clear(); }
    unsigned size() const { return static_cast<unsigned>(m_indices.size()); }
    uint32_t* data() { return m_indices.data(); }
    _Iterator<uint32_t> begin() { return {m_indices.begin()}; }
    _Iterator<uint32_t> end() { return {m_indices.end()}; }
    // Growth of the CPU array: trunc(multiple x 100) percent (1.5 gives 150).
    void set_exp_multiple(float multiple);
    unsigned capacity() const { return m_indices.capacity(); }

protected:
    // Sets up the empty array only; the back end copies the data in.
    SIndexBuffer(unsigned* data, unsigned count);
    ~SIndexBuffer() override = default;

    SArray<uint32_t> m_indices;
};

} // namespace Orv
