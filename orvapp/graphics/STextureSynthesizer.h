#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/reflect/SObject.h"

namespace Orv {

class SGpuGraphics;
class SMesh;
class SColorF;
class STexture;
class SRect;
class SRectF;

// Builds textured quads into one mesh and groups them into runs of equal texture, so that the SVG icons of
// a record become one indexed draw per run of equal atlas pages. The mesh is not owned; the graphics gives
// the target height for the screen-space flip. User-interface thread only.
class STextureSynthesizer : public SObject {
public:
    // One run of quads with the same texture: its range in the mesh's index buffer.
    struct Call {
        unsigned m_first_vertex = 0;
        unsigned m_first_index = 0;
        unsigned m_index_count = 0;
        STexture* m_texture = nullptr;
    };

    STextureSynthesizer(SMesh* mesh, SGpuGraphics* graphics);

    // Appends one quad: source in pixels of a 1024 x 1024 atlas ((0, 0, 0, 0) is the whole texture), y flipped
    // to (target height - y) when *screenSpace is true. Extends the last run when its texture is the same.
    void addQuad(STexture* texture, const bool* screenSpace, const SRectF* rect, float z, const SRect* source,
                 const SColorF* color);
    // Forgets the runs; the mesh keeps its vertices and indices.
    void clearCalls() { m_calls.clear(); }
    const SArray<Call>& getCalls() const { return m_calls; }
    SMesh* getMesh() const { return m_mesh; }

private:
    unsigned m_vertex_base = 0;
    SMesh* m_mesh = nullptr;
    SGpuGraphics* m_graphics = nullptr;
    SArray<Call> m_calls;
};

} // namespace Orv
