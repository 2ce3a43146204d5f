#pragma once

#include "orvapp/renderer/STextureRenderParams.h"
#include "orvcore/geometry/SRect.h"
#include "orvcore/math/SColorF.h"
#include "orvcore/math/SMatrix4x4.h"

#include <cstdint>

namespace Orv {

class SIndexBuffer;
class SRenderTarget;
class STexture;
class SVertexBuffer;

// One recorded render command. The kinds below are plain records, kept together because they only make
// sense as a family; a command never owns the textures, targets or buffers it points to.
class SRenderCommand {
public:
    enum EType : int32_t {
        Clear = 0,
        SetViewport = 1,
        SetMatrix = 2,
        DrawIndexed = 3,
        SetTexture = 4,
        SetTextureSamplerState = 5,
        SetRenderTarget = 6,
        SetEffect = 7,
        SetScissor = 8,
        SetTexturePostProcessing = 9,
        SetMaskTexture = 10,
        SetLineDash = 11,
        CopyTarget = 12,
    };

    explicit SRenderCommand(int32_t type) : m_type(type) {}
    virtual ~SRenderCommand() = default;

    int32_t m_type;
};

class SRenderCommand_Clear : public SRenderCommand {
public:
    explicit SRenderCommand_Clear(const SColorF& color) : SRenderCommand(Clear), m_clear_color(color) {}
    SColorF m_clear_color;
};

// Pixels of the current target, origin at its top-left corner.
class SRenderCommand_SetViewport : public SRenderCommand {
public:
    SRenderCommand_SetViewport(float x_, float y_, float width_, float height_)
        : SRenderCommand(SetViewport), x(x_), y(y_), width(width_), height(height_) {}
    float x;
    float y;
    float width;
    float height;
};

class SRenderCommand_SetMatrix : public SRenderCommand {
public:
    enum EMatrixType : int32_t { Projection = 0, View = 1, Model = 2 };

    SRenderCommand_SetMatrix(int32_t matrixType, const SMatrix4x4& matrix)
        : SRenderCommand(SetMatrix), m_matrix_type(matrixType), m_matrix(matrix) {}
    int32_t m_matrix_type;
    SMatrix4x4 m_matrix;
};

class SRenderCommand_DrawIndexed : public SRenderCommand {
public:
    enum ETopology : int32_t { LineList = 0, LineStrip = 1, TriangleList = 2 };

    SRenderCommand_DrawIndexed(int32_t topology, SVertexBuffer* vertexBuffer, SIndexBuffer* indexBuffer,
                               uint32_t offset, uint32_t count)
        : SRenderCommand(DrawIndexed), m_topology(topology), m_vertex_buffer(vertexBuffer), m_index_buffer(indexBuffer),
          m_offset(offset), m_count(count) {}
    int32_t m_topology;
    SVertexBuffer* m_vertex_buffer;
    SIndexBuffer* m_index_buffer;
    uint32_t m_offset; // first index
    uint32_t m_count;  // number of indices
};

class SRenderCommand_SetTexture : public SRenderCommand {
public:
    explicit SRenderCommand_SetTexture(STexture* texture) : SRenderCommand(SetTexture), m_texture(texture) {}
    STexture* m_texture; // null: the default white texture
};

class SRenderCommand_SetTextureSamplerState : public SRenderCommand {
public:
    explicit SRenderCommand_SetTextureSamplerState(const STextureRenderParams::Sampler& sampler)
        : SRenderCommand(SetTextureSamplerState), m_sampler(sampler) {}
    STextureRenderParams::Sampler m_sampler;
};

class SRenderCommand_SetRenderTarget : public SRenderCommand {
public:
    explicit SRenderCommand_SetRenderTarget(SRenderTarget* target)
        : SRenderCommand(SetRenderTarget), m_render_target(target) {}
    SRenderTarget* m_render_target; // null: the context's window
};

class SRenderCommand_SetEffect : public SRenderCommand {
public:
    struct Effect {
        float m_brightness = 0.0f;
        float m_contrast = 1.0f;
        float m_saturation = 1.0f;
        float m_gamma = 1.0f;
        SColorF m_overlay_color = SColorF(1.0f, 1.0f, 1.0f, 1.0f);
    };

    explicit SRenderCommand_SetEffect(const Effect& effect) : SRenderCommand(SetEffect), m_effect(effect) {}
    Effect m_effect;
};

// Pixels of the current target, origin at its top-left corner, right and bottom exclusive.
class SRenderCommand_SetScissor : public SRenderCommand {
public:
    explicit SRenderCommand_SetScissor(const SRect& rect) : SRenderCommand(SetScissor), m_rect(rect) {}
    SRect m_rect;
};

class SRenderCommand_SetTexturePostProcessing : public SRenderCommand {
public:
    explicit SRenderCommand_SetTexturePostProcessing(const STextureRenderParams::PostProcessing& postProcessing)
        : SRenderCommand(SetTexturePostProcessing), m_post_processing(postProcessing) {}
    STextureRenderParams::PostProcessing m_post_processing;
};

class SRenderCommand_SetMaskTexture : public SRenderCommand {
public:
    explicit SRenderCommand_SetMaskTexture(STexture* texture) : SRenderCommand(SetMaskTexture), m_texture(texture) {}
    STexture* m_texture; // null: no mask
};

// Whether the draws that follow read their texture coordinate as a dash pattern instead of a texel: u is the
// place along the line in pattern periods (a dash begins at every whole number), v the gap's share of a period.
// A vertex with v = 0 is solid.
class SRenderCommand_SetLineDash : public SRenderCommand {
public:
    explicit SRenderCommand_SetLineDash(bool dashed) : SRenderCommand(SetLineDash), m_dashed(dashed) {}
    bool m_dashed;
};

// The pixels of `from` (source pixels, top-left origin, right and bottom exclusive) onto the current target with
// their top-left corner at (x, y), replacing what is there; the scissor applies, matrices and effects do not.
// With a draw (m_count > 0) the command stands for that draw of the source as a texture, pixel for pixel: the back
// end copies only where the copy gives the draw's pixels (an opaque source, no mask, no effect, the plain pixel
// mapping), and otherwise makes the draw.
class SRenderCommand_CopyTarget : public SRenderCommand {
public:
    SRenderCommand_CopyTarget(SRenderTarget* source, const SRect& from, int32_t x, int32_t y,
                              SVertexBuffer* vertexBuffer, SIndexBuffer* indexBuffer, uint32_t offset, uint32_t count)
        : SRenderCommand(CopyTarget), m_source(source), m_from(from), m_x(x), m_y(y), m_vertex_buffer(vertexBuffer),
          m_index_buffer(indexBuffer), m_offset(offset), m_count(count) {}
    SRenderTarget* m_source;
    SRect m_from;
    int32_t m_x;
    int32_t m_y;
    SVertexBuffer* m_vertex_buffer; // the draw's triangles, when m_count > 0
    SIndexBuffer* m_index_buffer;
    uint32_t m_offset;
    uint32_t m_count;
};

} // namespace Orv
