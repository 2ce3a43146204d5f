#pragma once

#include "orvapp/graphics/SEffect.h"
#include "orvapp/renderer/SRenderStatistics.h"
#include "orvapp/renderer/STextureRenderParams.h"
#include "orvcore/geometry/SRect.h"
#include "orvcore/geometry/SRectCornerF.h"
#include "orvcore/geometry/SRectF.h"
#include "orvcore/geometry/SSize.h"
#include "orvcore/math/SColorF.h"
#include "orvcore/math/SMatrix4x4.h"
#include "orvcore/math/SVec2.h"
#include "orvcore/math/SVec3.h"
#include "orvcore/reflect/SHeapObject.h"

namespace Orv {

class SAppWindow;
class SBrush;
class SPen;
class SRenderContext;
class SRenderTarget;
class SSvgImage;
class STextBlock;
class STexture;
struct SPolygonPoint;
struct SVertexData;

// Immediate-mode 2D drawing onto a window or a render target, plus the state widgets change while they
// paint. Shapes take logical units: the position offset is added, then the DPI scale applied. Made by
// SRenderer::CreateGraphics, released with destroy(). User-interface thread only.
class SGraphics : public SHeapObject {
public:
    ~SGraphics() override;
    bool destroy() override;

    virtual void clear(const SColorF& color) = 0;
    virtual void begin() = 0;
    virtual void end() = 0;
    virtual void present() = 0;
    virtual void drawLine(const SPen& pen, const SVec3& from, const SVec3& to) = 0;
    virtual void drawPolyline(const SPen& pen, const SPolygonPoint* points, unsigned count, const bool& closed) = 0;
    virtual void drawHairline(const SVec3& from, const SVec3& to, const SColorF& color) = 0;
    virtual void fillRect(const SBrush& brush, const SRectF& rect) = 0;
    virtual void drawRect(const SPen& pen, const SRectF& rect, const SRectF& sides) = 0;
    virtual void fillRoundRect(const SBrush& brush, const SRectF& rect, const SRectCornerF& radii) = 0;
    virtual void drawRoundRect(const SPen& pen, const SRectF& rect, const SRectCornerF& radii, const SRectF& sides) = 0;
    // 0 segments: as many as the size needs.
    virtual void fillEllipse(const SBrush& brush, const SRectF& rect, unsigned char segments) = 0;
    virtual void drawEllipse(const SPen& pen, const SRectF& rect, unsigned char segments) = 0;
    // Indices count from the first of the given vertices.
    virtual void drawVertices(const SVertexData* vertices, unsigned vertexCount, const unsigned* indices,
                              unsigned indexCount) = 0;
    // Source in texels; (-1, -1, -1, -1) is the whole texture.
    virtual void drawTexture(STexture* texture, const SRectF& rect, const SColorF& tint, const SRectF& source,
                             const STextureRenderParams& params) = 0;
    // Borders and source in texels; a source of (0, 0, 0, 0) is the whole texture.
    virtual void drawTexture9Slice(STexture* texture, const SRectF& rect, const SColorF& tint, const SRectF& borders,
                                   const SRectF& source) = 0;
    // Kept empty so that the slots after it stay where they are.
    virtual void reserved(void*, void*, void*, void*) = 0;
    virtual void drawTextBlock(STextBlock* block, const SVec3& position, bool showSelection) = 0;
    virtual void drawSvgIcon(SSvgImage* image, const SRectF& rect, const SColorF& tint) = 0;

    virtual void setEffect(const SEffect& effect);
    // Pixels; (0, 0, -1, -1) means no clipping.
    virtual void setScissor(const SRect& rect);
    // Every scissor is cut to this rectangle (pixels, top-left origin) until the limit is lifted with
    // (0, 0, -1, -1): a frame that redraws only a part of a target draws nothing outside it. getScissor keeps
    // answering the scissor as set, so that code saving and restoring it is not affected.
    virtual void setScissorLimit(const SRect& rect);
    const SRect& getScissorLimit() const { return m_scissor_limit; }
    // `rect` cut to the limit; an empty cut admits nothing (its right and bottom at its left and top).
    SRect limitScissor(const SRect& rect) const;
    virtual void setMaskTexture(STexture* texture);
    virtual void setPositionOffset(const SVec3& offset);
    // Null: the window's back buffer.
    virtual void setRenderTarget(SRenderTarget* target);
    virtual void setModelMatrix(const SMatrix4x4& m);
    virtual void setViewMatrix(const SMatrix4x4& m);
    virtual void setProjectionMatrix(const SMatrix4x4& m);
    // Every pushed vertex gets y = target height - y.
    virtual void setScreenSpace(bool on);
    virtual void setAntiAliasing(bool on);
    virtual void setAutoPixelAlignment(bool on);
    virtual void setDpi(float dpi);
    virtual const SVec3& getPositionOffset();
    // A dashed line from `from` to `to`: dashes `dashLength` long after gaps `gapLength` long (logical units),
    // the pattern `phase` units in at `from` (0: a whole dash first), dashes cut at both ends. Without a dash
    // nothing is drawn; without a gap the line is solid. This one draws each dash with drawLine, and a pattern of
    // more than MaxDashesPerCall dashes solid; a back end may draw the line in one piece.
    virtual void drawDashedLine(const SPen& pen, const SVec3& from, const SVec3& to, float dashLength, float gapLength,
                                float phase);
    // The pixels of `from` (source pixels, top-left origin, right and bottom exclusive) onto the render target drawn
    // on, their top-left corner at pixel (x, y), replacing what is there: no offset, DPI scale, matrix, effect, mask
    // or blending; the scissor applies. The source is another render target. This one does nothing.
    virtual void copyTarget(SRenderTarget* source, const SRect& from, int32_t x, int32_t y);

    // Position-and-size forms: the rectangle (x, y, x + width, y + height); the position's z is not used.
    void fillRect(const SBrush& brush, const SVec3& position, const SVec2& size);
    void fillRoundRect(const SBrush& brush, const SVec3& position, const SVec2& size, const SRectCornerF& radii);
    void fillEllipse(const SBrush& brush, const SVec3& position, const SVec2& size, unsigned char segments);
    void drawRect(const SPen& pen, const SVec3& position, const SVec2& size, const SRectF& sides);
    void drawRoundRect(const SPen& pen, const SVec3& position, const SVec2& size, const SRectCornerF& radii,
                       const SRectF& sides);
    void drawEllipse(const SPen& pen, const SVec3& position, const SVec2& size, unsigned char segments);
    void drawTexture(STexture* texture, const SVec3& position, const SVec2& size, const SColorF& tint,
                     const SRectF& source, const STextureRenderParams& params);
    void drawTexture9Slice(STexture* texture, const SVec3& position, const SVec2& size, const SColorF& tint,
                           const SRectF& borders, const SRectF& source);
    void drawSvgIcon(SSvgImage* image, const SVec3& position, const SVec2& size, const SColorF& tint);

    static constexpr float MaxDashesPerCall = 65536.0f;

    bool getAntiAliasing() const { return m_anti_aliasing; }
    bool isAutoPixelAlignment() const { return m_auto_pixel_alignment; }
    float getDpi() const { return m_dpi; }
    SEffect& getEffect() { return m_effect; }
    STexture* getMaskTexture() const { return m_mask_texture; }
    const SMatrix4x4& getModelMatrix() const { return m_model_matrix; }
    const SMatrix4x4& getViewMatrix() const { return m_view_matrix; }
    const SMatrix4x4& getProjectionMatrix() const { return m_projection_matrix; }
    const SRect& getScissor() const { return m_scissor; }
    SRenderTarget* getRenderTarget() const { return m_render_target; }
    SAppWindow* getRootWindow() const { return m_root_window; }
    // Pixels of the surface drawn on: the render target's, else the window's client area, else (0, 0).
    SSize getSize() const;
    bool getScreenSpace() const { return m_screen_space; }
    void setSyncInterval(bool on) { m_sync_interval = on; }
    bool getSyncInterval() const { return m_sync_interval; }
    // What the last present sent to the driver: draw calls, state changes, uploads (the end's buffer
    // uploads count with the present that follows).
    const SRenderStatistics& getFrameStatistics() const { return m_frame_statistics; }

    // Takes ownership of the context (the previous one is destroyed).
    void setRenderContext(SRenderContext* context);
    SRenderContext* getRenderContext() const { return m_render_context; }

    SGraphics(const SGraphics&) = delete;
    SGraphics& operator=(const SGraphics&) = delete;

protected:
    explicit SGraphics(SAppWindow* window);
    explicit SGraphics(SRenderTarget* target);

    bool m_debug_overlay = false;
    float m_dpi = 1.0f;
    SVec3 m_position_offset = SVec3(0.0f, 0.0f, 0.0f);
    SAppWindow* m_root_window = nullptr;
    SRenderTarget* m_render_target = nullptr;
    SRenderContext* m_render_context = nullptr;
    SEffect m_effect;
    STexture* m_mask_texture = nullptr;
    SMatrix4x4 m_model_matrix;
    SMatrix4x4 m_view_matrix;
    SMatrix4x4 m_projection_matrix;
    SRect m_scissor = SRect(0, 0, -1, -1);
    SRect m_scissor_limit = SRect(0, 0, -1, -1);
    bool m_sync_interval = true;
    bool m_screen_space = false;
    bool m_anti_aliasing = true;
    bool m_auto_pixel_alignment = true;
    SRenderStatistics m_frame_statistics;
};

} // namespace Orv
