/*
 * Holds the base drawing state that widgets set and read, and turns the position-and-size shape
 * calls into the rectangle calls that back ends implement. It also cuts scissors to a limit,
 * splits dashed lines into drawLine calls, and owns the render context. The free MakeGraphics
 * builds a render context and an SGpuGraphics for a window or a render target. The graphics is
 * released with destroy(), and its destructor destroys the context.
 */
#include "orvapp/graphics/SGraphics.h"

#include "orvapp/graphics/SGpuGraphics.h"
#include "orvapp/graphics/SPen.h"
#include "orvapp/renderer/RenderLog.h"
#include "orvapp/renderer/SRenderContext.h"
#include "orvapp/renderer/SRenderHost.h"
#include "orvapp/renderer/SRenderTarget.h"
#include "orvapp/renderer/SRenderer.h"

#include <algorithm>
#include <cmath>

namespace Orv {

namespace {

// The size is added to x and y, so a negative size gives a rectangle with its right left of its
// left.
SRectF RectOf(const SVec3& position, const SVec2& size) {
    return SRectF(position.x, position.y, position.x + size.x, position.y + size.y);
}

} // namespace

SGraphics::SGraphics(SAppWindow* window) : m_root_window(window) {}

SGraphics::SGraphics(SRenderTarget* target) : m_render_target(target) {}

// The context was handed over through setRenderContext, which makes the graphics its owner.
SGraphics::~SGraphics() {
    if (m_render_context != nullptr) {
        m_render_context->destroy();
    }
}

// The object is deleted here, so the caller must not touch it after this returns true.
bool SGraphics::destroy() {
    delete this;
    return true;
}

void SGraphics::setEffect(const SEffect& effect) {
    m_effect = effect;
}

void SGraphics::setScissor(const SRect& rect) {
    m_scissor = rect;
}

void SGraphics::setScissorLimit(const SRect& rect) {
    m_scissor_limit = rect;
}

// Either rectangle with right < left or bottom < top stands for "no clipping". An unset limit
// returns `rect` as it is, and an unclipped `rect` returns the limit.
SRect SGraphics::limitScissor(const SRect& rect) const {
    const SRect& limit = m_scissor_limit;
    if (limit.right < limit.left || limit.bottom < limit.top) {
        return rect;
    }
    if (rect.right < rect.left || rect.bottom < rect.top) {
        return limit;
    }
    // Example: rect (0, 0, 100, 100) and limit (50, 60, 200, 80) give (50, 60, 100, 80).
    SRect cut(std::max(rect.left, limit.left), std::max(rect.top, limit.top), std::min(rect.right, limit.right),
              std::min(rect.bottom, limit.bottom));
    // Disjoint rectangles would cross over and read as "no clipping". Rect (0, 0, 10, 10) and
    // limit (20, 20, 30, 30) cut to (20, 20, 10, 10), which is clamped to the empty (20, 20, 20,
    // 20).
    cut.right = std::max(cut.right, cut.left);
    cut.bottom = std::max(cut.bottom, cut.top);
    return cut;
}

void SGraphics::setMaskTexture(STexture* texture) {
    m_mask_texture = texture;
}

void SGraphics::setPositionOffset(const SVec3& offset) {
    m_position_offset = offset;
}

void SGraphics::setRenderTarget(SRenderTarget* target) {
    m_render_target = target;
}

void SGraphics::setModelMatrix(const SMatrix4x4& m) {
    m_model_matrix = m;
}

void SGraphics::setViewMatrix(const SMatrix4x4& m) {
    m_view_matrix = m;
}

void SGraphics::setProjectionMatrix(const SMatrix4x4& m) {
    m_projection_matrix = m;
}

void SGraphics::setScreenSpace(bool on) {
    m_screen_space = on;
}

void SGraphics::setAntiAliasing(bool on) {
    m_anti_aliasing = on;
}

void SGraphics::setAutoPixelAlignment(bool on) {
    m_auto_pixel_alignment = on;
}

void SGraphics::setDpi(float dpi) {
    m_dpi = dpi;
}

const SVec3& SGraphics::getPositionOffset() {
    return m_position_offset;
}

void SGraphics::copyTarget(SRenderTarget*, const SRect&, int32_t, int32_t) {}

void SGraphics::drawDashedLine(const SPen& pen, const SVec3& from, const SVec3& to, float dashLength, float gapLength,
                               float phase) {
    // A NaN dash fails this test too, so it draws nothing.
    if (!(dashLength > 0.0f)) {
        return;
    }
    // A NaN gap also falls through to a solid line.
    if (!(gapLength > 0.0f)) {
        drawLine(pen, from, to);
        return;
    }
    const SVec3 along = to - from;
    const float length = along.length();
    // A zero or NaN length has no direction to spread the dashes along.
    if (!(length > 0.0f)) {
        return;
    }
    const float period = dashLength + gapLength;
    // How far into the pattern the line starts, within one period.
    float into = std::isfinite(phase) ? std::fmod(phase, period) : 0.0f;
    // fmod keeps the sign of the phase. Example: dash 4, gap 2, phase -1 gives -1, wrapped to 5,
    // which is one unit before the next dash.
    if (into < 0.0f) {
        into += period;
    }
    // Counted, so that a pattern far too fine cannot stall the frame (NaN counts as too many).
    const float dashes = (length + into) / period;
    if (!(dashes <= MaxDashesPerCall)) {
        drawLine(pen, from, to);
        return;
    }
    // Example: length 10, dash 4, gap 2, phase 0 gives ceil(10 / 6) = 2 dashes, drawn at 0..4 and
    // 6..10 (the second is clipped to the length).
    const auto count = static_cast<int>(std::ceil(dashes));
    for (int k = 0; k < count; ++k) {
        // Each start from the index, not by adding periods up: no drift along a long line.
        const float start = static_cast<float>(k) * period - into;
        const float begin = std::max(start, 0.0f);
        const float end = std::min(start + dashLength, length);
        // The first dash can fall wholly before `from`. With phase 5 above, k = 0 starts at -5 and
        // ends at -1, so it is skipped, and k = 1 draws 1..5.
        if (begin < end) {
            drawLine(pen, from + along * (begin / length), from + along * (end / length));
        }
    }
}

void SGraphics::fillRect(const SBrush& brush, const SVec3& position, const SVec2& size) {
    fillRect(brush, RectOf(position, size));
}

void SGraphics::fillRoundRect(const SBrush& brush, const SVec3& position, const SVec2& size,
                              const SRectCornerF& radii) {
    fillRoundRect(brush, RectOf(position, size), radii);
}

void SGraphics::fillEllipse(const SBrush& brush, const SVec3& position, const SVec2& size, unsigned char segments) {
    fillEllipse(brush, RectOf(position, size), segments);
}

void SGraphics::drawRect(const SPen& pen, const SVec3& position, const SVec2& size, const SRectF& sides) {
    drawRect(pen, RectOf(position, size), sides);
}

void SGraphics::drawRoundRect(const SPen& pen, const SVec3& position, const SVec2& size, const SRectCornerF& radii,
                              const SRectF& sides) {
    drawRoundRect(pen, RectOf(position, size), radii, sides);
}

void SGraphics::drawEllipse(const SPen& pen, const SVec3& position, const SVec2& size, unsigned char segments) {
    drawEllipse(pen, RectOf(position, size), segments);
}

void SGraphics::drawTexture(STexture* texture, const SVec3& position, const SVec2& size, const SColorF& tint,
                            const SRectF& source, const STextureRenderParams& params) {
    drawTexture(texture, RectOf(position, size), tint, source, params);
}

void SGraphics::drawTexture9Slice(STexture* texture, const SVec3& position, const SVec2& size, const SColorF& tint,
                                  const SRectF& borders, const SRectF& source) {
    drawTexture9Slice(texture, RectOf(position, size), tint, borders, source);
}

void SGraphics::drawSvgIcon(SSvgImage* image, const SVec3& position, const SVec2& size, const SColorF& tint) {
    drawSvgIcon(image, RectOf(position, size), tint);
}

SSize SGraphics::getSize() const {
    // A set render target wins over the window, even when both are known.
    if (m_render_target != nullptr) {
        return SSize(static_cast<int32_t>(m_render_target->getWidth()),
                     static_cast<int32_t>(m_render_target->getHeight()));
    }
    if (m_root_window != nullptr) {
        return SRenderHost::ClientPixelSize(m_root_window);
    }
    return SSize(0, 0);
}

void SGraphics::setRenderContext(SRenderContext* context) {
    // Passing the current context again keeps it alive. Passing null destroys the current one and
    // leaves none.
    if (m_render_context != nullptr && m_render_context != context) {
        m_render_context->destroy();
    }
    m_render_context = context;
}

// The renderer declares these; they are defined here, with the graphics they make, so that the renderer
// needs nothing above it.
namespace {

template <typename Surface> SGraphics* MakeGraphics(Surface* surface) {
    // The context is made first; if the graphics then fails, that context is destroyed here so
    // nothing leaks. On success, ownership moves to the graphics.
    SRenderContext* const context = SRenderContext::Create(surface);
    if (context == nullptr) {
        RenderLog(ELogType::Error, "SRenderer::CreateGraphics() failed! because RenderContext create failed.");
        return nullptr;
    }
    SGpuGraphics* const graphics = SGpuGraphics::Create(surface);
    if (graphics == nullptr) {
        context->destroy();
        RenderLog(ELogType::Error, "SRenderer::CreateGraphics() failed! because RenderContext create failed.");
        return nullptr;
    }
    graphics->setRenderContext(context);
    return graphics;
}

} // namespace

// A null return means the context or the graphics could not be made, and the error has already
// been logged.
SGraphics* SRenderer::CreateGraphics(SAppWindow* window, SException*) {
    return MakeGraphics(window);
}

SGraphics* SRenderer::CreateGraphics(SRenderTarget* target, SException*) {
    return MakeGraphics(target);
}

} // namespace Orv
