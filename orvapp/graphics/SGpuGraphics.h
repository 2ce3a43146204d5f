#pragma once

#include "orvapp/graphics/SGraphics.h"
#include "orvcore/container/SArray.h"

#include <memory>
#include <utility>
#include <vector>

namespace Orv {

class SMesh;
class STextureSynthesizer;
struct SMappedSvgData;

// The GPU implementation of SGraphics. A frame records an ordered list of draw calls; every shape is
// tessellated into one shared batch mesh, and consecutive shapes with the same matrices, primitive type,
// texture and texture parameters extend the same mesh record, so a frame becomes a handful of indexed
// draws. SVG icons are recorded as entries and become quads only in `end`, once the icon cache has placed
// them in its pages. A recorded state switch (or clear) becomes the current record, so drawing after it
// never extends a call from before it. `end` turns the list into render-context commands, `present`
// executes them.
class SGpuGraphics : public SGraphics {
public:
    enum EDrawCallKind : int32_t {
        MeshRender = 0,
        ClearCommand = 1,
        SetRenderTarget = 2,
        SetScissor = 3,
        SvgIconsRender = 5,
        SetMaskTexture = 6,
        SetEffect = 7,
        CopyTarget = 8,
    };

    struct DrawCall {
        explicit DrawCall(int32_t kind) : m_kind(kind) {}
        virtual ~DrawCall() = default;
        int32_t m_kind;
    };
    struct DrawCall_Matrixs_Group {
        SMatrix4x4 m_model = SMatrix4x4::Identity();
        SMatrix4x4 m_view = SMatrix4x4::Identity();
        SMatrix4x4 m_projection = SMatrix4x4::Identity();
    };
    struct DrawCall_MeshRender : DrawCall, DrawCall_Matrixs_Group {
        DrawCall_MeshRender() : DrawCall(MeshRender) {}
        unsigned m_first_vertex = 0;
        unsigned m_first_index = 0;
        unsigned m_index_count = 0;
        SMesh* m_mesh = nullptr;
        int32_t m_triangles = 1; // 0: line list
        // A pointer, not a 32-bit handle: textures live anywhere in a 64-bit address space.
        STexture* m_texture = nullptr;
        STextureRenderParams m_params;
        // Untextured triangles whose texture coordinates hold dash patterns (SRenderCommand_SetLineDash).
        bool m_dashed = false;
        // A render target drawn pixel for pixel, alone in its record: the back end may copy m_copy_from to
        // (m_copy_x, m_copy_y) instead (SRenderCommand_CopyTarget).
        bool m_copy = false;
        SRect m_copy_from;
        int32_t m_copy_x = 0;
        int32_t m_copy_y = 0;
    };
    struct DrawCall_ClearCommand : DrawCall {
        explicit DrawCall_ClearCommand(const SColorF& color) : DrawCall(ClearCommand), m_color(color) {}
        SColorF m_color;
    };
    struct DrawCall_SetRenderTarget : DrawCall {
        explicit DrawCall_SetRenderTarget(SRenderTarget* target) : DrawCall(SetRenderTarget), m_target(target) {}
        SRenderTarget* m_target;
    };
    struct DrawCall_SetScissor : DrawCall {
        explicit DrawCall_SetScissor(const SRect& rect) : DrawCall(SetScissor), m_rect(rect) {}
        SRect m_rect;
    };
    struct DrawCall_SetMaskTexture : DrawCall {
        explicit DrawCall_SetMaskTexture(STexture* texture) : DrawCall(SetMaskTexture), m_texture(texture) {}
        STexture* m_texture;
    };
    struct DrawCall_CopyTarget : DrawCall {
        DrawCall_CopyTarget(SRenderTarget* source, const SRect& from, int32_t x, int32_t y)
            : DrawCall(CopyTarget), m_source(source), m_from(from), m_x(x), m_y(y) {}
        SRenderTarget* m_source;
        SRect m_from;
        int32_t m_x;
        int32_t m_y;
    };
    struct DrawCall_SetEffect : DrawCall {
        explicit DrawCall_SetEffect(const SEffect& effect) : DrawCall(SetEffect), m_effect(effect) {}
        SEffect m_effect;
    };
    struct DrawCall_SvgIconsRender : DrawCall, DrawCall_Matrixs_Group {
        // One icon: the cache entry (a reference held until the record is deleted), where it goes in
        // pixels, and its tint.
        struct Data {
            std::shared_ptr<SMappedSvgData> m_mapped;
            SRectF m_rect;
            SColorF m_tint;
        };
        DrawCall_SvgIconsRender() : DrawCall(SvgIconsRender) { m_entries.setGrowth(150); }
        SArray<Data> m_entries; // in drawing order
        SRect m_scissor;        // the graphics' scissor when the record was opened
    };

    // Null when the meshes cannot be made (no initialised render device).
    static SGpuGraphics* Create(SAppWindow* window);
    static SGpuGraphics* Create(SRenderTarget* target);

    void clear(const SColorF& color) override;
    void begin() override;
    void end() override;
    void present() override;
    void drawLine(const SPen& pen, const SVec3& from, const SVec3& to) override;
    void drawPolyline(const SPen& pen, const SPolygonPoint* points, unsigned count, const bool& closed) override;
    void drawHairline(const SVec3& from, const SVec3& to, const SColorF& color) override;
    void fillRect(const SBrush& brush, const SRectF& rect) override;
    void drawRect(const SPen& pen, const SRectF& rect, const SRectF& sides) override;
    void fillRoundRect(const SBrush& brush, const SRectF& rect, const SRectCornerF& radii) override;
    void drawRoundRect(const SPen& pen, const SRectF& rect, const SRectCornerF& radii, const SRectF& sides) override;
    void fillEllipse(const SBrush& brush, const SRectF& rect, unsigned char segments) override;
    void drawEllipse(const SPen& pen, const SRectF& rect, unsigned char segments) override;
    void drawVertices(const SVertexData* vertices, unsigned vertexCount, const unsigned* indices,
                      unsigned indexCount) override;
    void drawTexture(STexture* texture, const SRectF& rect, const SColorF& tint, const SRectF& source,
                     const STextureRenderParams& params) override;
    void drawTexture9Slice(STexture* texture, const SRectF& rect, const SColorF& tint, const SRectF& borders,
                           const SRectF& source) override;
    void reserved(void*, void*, void*, void*) override {}
    void drawTextBlock(STextBlock* block, const SVec3& position, bool showSelection) override;
    void drawSvgIcon(SSvgImage* image, const SRectF& rect, const SColorF& tint) override;
    // One strip of triangles for the whole line, as drawLine would stroke it, with the pattern worked out per
    // pixel from the place along the line. Round caps and drawing without anti-aliasing take the dash-by-dash way.
    void drawDashedLine(const SPen& pen, const SVec3& from, const SVec3& to, float dashLength, float gapLength,
                        float phase) override;
    void copyTarget(SRenderTarget* source, const SRect& from, int32_t x, int32_t y) override;

    void setEffect(const SEffect& effect) override;
    void setScissor(const SRect& rect) override;
    void setScissorLimit(const SRect& rect) override;
    void setMaskTexture(STexture* texture) override;
    void setRenderTarget(SRenderTarget* target) override;

    // The icon record to append to: the current one when its matrices and scissor equal the graphics'
    // current ones, else a new one that becomes current.
    DrawCall_SvgIconsRender* beginSvgIcons();

    using SGraphics::drawEllipse;
    using SGraphics::drawRect;
    using SGraphics::drawRoundRect;
    using SGraphics::drawSvgIcon;
    using SGraphics::drawTexture;
    using SGraphics::drawTexture9Slice;
    using SGraphics::fillEllipse;
    using SGraphics::fillRect;
    using SGraphics::fillRoundRect;

    // Mesh building for the shapes. Local vertex numbers count from the vertex base. `dashed`: the triangles'
    // texture coordinates are dash patterns (untextured triangles only).
    void beginMesh(bool triangles, STexture* texture, STextureRenderParams params, bool dashed = false);
    unsigned push_vertex(const SVec3& position, const SVec2& uv);
    void push_vertices(const SVec3* positions, unsigned count);
    void push_vertex_data(const SVertexData* vertices, unsigned count);
    void push_quad(const SRectF& rect, const SRectF& uv, const float& z);
    void push_index(unsigned local);
    void push_indices(const unsigned* locals, const unsigned& count, const unsigned& base);
    void setColor(const SColorF& color, const bool& transparent);
    float autoAlignPixel(float v) const;
    // The edges of a rectangle's solid part in pixels (left, top, right, bottom), aligned as the flags say.
    struct Edges {
        float left, top, right, bottom;
    };
    Edges solidEdges(const SRectF& pixels) const;
    // One quad of an atlas texture (source in atlas pixels of a 1024 x 1024 atlas) in the given colour.
    void push_texture_quad(STexture* texture, const SRectF& rect, float z, const SRect& source, const SColorF& color);

    // The frame as recorded so far, and the batch mesh it points into.
    const SArray<DrawCall*>& getDrawCalls() const { return m_draw_calls; }
    DrawCall* getCurrentDrawCall() const { return m_current_draw_call; }
    SMesh* getBatchMesh() const { return m_batch_mesh; }
    // Where `end` builds the SVG icon quads.
    SMesh* getSynthesizerMesh() const { return m_synthesizer_mesh; }

protected:
    explicit SGpuGraphics(SAppWindow* window);
    explicit SGpuGraphics(SRenderTarget* target);
    ~SGpuGraphics() override;

    // Creates the batch mesh (both arrays growing to 250 %), the synthesizer mesh and the texture synthesizer.
    void initMeshes();

private:
    // A dash pattern along a line in pixels; defined with the strokes.
    struct LinePattern;
    // drawLine's stroke, with the pattern's texture coordinates when one is given (flat caps, anti-aliased).
    void strokeLine(const SPen& pen, const SVec3& from, const SVec3& to, const LinePattern* pattern);
    // A thin anti-aliased stroke (half thickness h, at most half a pixel) along a pixel row or column between the
    // placed ends a and b, drawn as the pixels it covers; false, and nothing drawn, for any other line.
    bool strokePixelLine(const SColorF& color, const SVec3& a, const SVec3& b, float h, bool fadeStart, bool fadeEnd,
                         const LinePattern* pattern);
    // strokeLine's parts. An end given in logical units, offset, snapped and scaled to pixels.
    SVec3 placeLineEnd(const SVec3& p) const;
    // The points with the placed pattern's texture coordinates, or (0, 0) without a pattern.
    void putLinePoints(const SVec3* points, unsigned count, const LinePattern* placed);
    // Flat caps between the placed ends a and b, half thickness h in pixels.
    void strokeSolidLine(const SColorF& color, SVec3 a, SVec3 b, float h);
    void strokeWideLine(const SColorF& color, const SVec3& a, const SVec3& b, float h, bool fadeStart, bool fadeEnd,
                        const LinePattern* placed);
    void strokeThinLine(const SColorF& color, const SVec3& a, const SVec3& b, float h, bool fadeStart, bool fadeEnd,
                        const LinePattern* placed);
    void strokeRoundCapLine(const SColorF& color, const SVec3& a, const SVec3& b, float h);
    // m points of a half circle starting at startDegrees from the angle a0 (radians).
    void pushHalfCircle(const SVec3& centre, float radius, float startDegrees, float a0, unsigned m);
    void pushRoundCapIndices(unsigned m, bool aa);
    // drawRoundRect's parts. The outline's widths and radii in pixels; false when no side has a width.
    struct RoundOutline;
    bool roundOutlineWidths(float thickness, const SRectF& sides, const SRectCornerF& radii,
                            RoundOutline& outline) const;
    // The box of the outer edge for the pen's alignment, and how it changes the radii; false for no such alignment or
    // nothing left to outline.
    bool alignRoundOutline(const SPen& pen, const SRectF& R, RoundOutline& outline, float& radiusChange) const;
    // The g + 1 points of each corner's arc, the corners interleaved, and the quads between them.
    void pushRoundOutlineRing(const SColorF& color, const RoundOutline& outline, unsigned g);
    void pushRoundOutlineIndices(unsigned g);
    // For drawTexture: the pixel rectangle and source (texels) when they make the texture, a render target, land
    // texel for pixel under the current state, untinted and unmasked; false otherwise.
    bool pixelCopyOf(STexture* texture, const SRectF& pixels, const SColorF& tint, const SRectF& source,
                     const STextureRenderParams& params, SRect& from) const;
    // Whether initMeshes got both meshes with their buffers.
    bool meshesReady() const;
    void appendDrawCall(DrawCall* call);
    // Records the scissor cut to the limit, unless that is what the target has already.
    void emitScissor();
    // A record of a kind ended by an earlier frame, or null when there is none; the caller sets every field.
    DrawCall* takeSpareDrawCall(int32_t kind);
    // A record of the kind made from the arguments: a spare one assigned afresh, else a new one.
    template <typename Record, typename... Args> Record* makeDrawCall(int32_t kind, Args&&... args) {
        if (DrawCall* spare = takeSpareDrawCall(kind)) {
            auto* record = static_cast<Record*>(spare);
            *record = Record(std::forward<Args>(args)...);
            return record;
        }
        return new Record(std::forward<Args>(args)...);
    }
    // The quads of one icon record, into the synthesizer mesh, and their draws.
    void emitSvgIcons(const DrawCall_SvgIconsRender& call);
    // Ends the frame's records: they go to the spare lists (SVG icon records drop their cache references).
    void recycleDrawCalls();
    // The shape rectangle in pixels: offset added, DPI scale applied unless it is exactly 1.
    SRectF toPixels(const SRectF& rect) const;
    float targetHeight() const;

    SColorF m_current_color;
    SRect m_emitted_scissor = SRect(0, 0, -1, -1); // the last scissor recorded for the target
    SRectF m_last_quad_uv;
    SRenderStatistics m_frame_start; // the counters when this frame's uploads began
    unsigned m_vertex_base = 0;
    SMesh* m_batch_mesh = nullptr;
    SArray<DrawCall*> m_draw_calls; // this frame's, in order; owned
    // Records of earlier frames by kind, kept so that a steady frame allocates none; owned.
    static constexpr int32_t KindCount = CopyTarget + 1;
    SArray<DrawCall*> m_spare_draw_calls[KindCount];
    // Scratch of one shape or call, kept so that a steady frame allocates nothing: a shape's indices, the
    // vertices drawVertices moves, the characters drawTextBlock draws.
    std::vector<unsigned> m_scratch_indices;
    std::vector<SVertexData> m_scratch_vertices;
    SArray<unsigned> m_scratch_characters;
    DrawCall* m_current_draw_call = nullptr;
    SMesh* m_synthesizer_mesh = nullptr;
    STextureSynthesizer* m_texture_synthesizer = nullptr;
};

} // namespace Orv
