// SVG icons of the GPU graphics: recorded as cache entries while the frame is drawn, turned into textured
// quads of the icon pages in `end`, once the cache has placed them.
#include "orvapp/graphics/SGpuGraphics.h"

#include "orvapp/graphics/STextureSynthesizer.h"
#include "orvapp/renderer/SIndexBuffer.h"
#include "orvapp/renderer/SMesh.h"
#include "orvapp/renderer/SRenderCommand.h"
#include "orvapp/renderer/SRenderContext.h"
#include "orvapp/renderer/SVertexBuffer.h"
#include "orvapp/svg/SSvgCache.h"
#include "orvapp/text/SSvgAtlas.h"

#include <cmath>
#include <limits>

namespace Orv {

namespace {

// A pixel extent as the cache takes it: to an integer (saturated, NaN as 0), then to 16 bits.
uint16_t RequestSide(float pixels) {
    if (!(pixels == pixels)) {
        return 0;
    }
    const float low = static_cast<float>(std::numeric_limits<int32_t>::min());
    const float high = 2147483520.0f; // the largest float below 2^31
    return static_cast<uint16_t>(static_cast<int32_t>(std::fmin(std::fmax(pixels, low), high)));
}

} // namespace

SGpuGraphics::DrawCall_SvgIconsRender* SGpuGraphics::beginSvgIcons() {
    if (m_current_draw_call != nullptr && m_current_draw_call->m_kind == SvgIconsRender) {
        auto* current = static_cast<DrawCall_SvgIconsRender*>(m_current_draw_call);
        if (current->m_model == m_model_matrix && current->m_view == m_view_matrix &&
            current->m_projection == m_projection_matrix && current->m_scissor.left == m_scissor.left &&
            current->m_scissor.top == m_scissor.top && current->m_scissor.right == m_scissor.right &&
            current->m_scissor.bottom == m_scissor.bottom) {
            return current;
        }
    }
    // A spare record's entries were cleared when its frame ended; its array keeps the capacity.
    auto* record = static_cast<DrawCall_SvgIconsRender*>(takeSpareDrawCall(SvgIconsRender));
    if (record == nullptr) {
        record = new DrawCall_SvgIconsRender();
    }
    record->m_model = m_model_matrix;
    record->m_view = m_view_matrix;
    record->m_projection = m_projection_matrix;
    record->m_scissor = m_scissor;
    appendDrawCall(record);
    return record;
}

void SGpuGraphics::drawSvgIcon(SSvgImage* image, const SRectF& rect, const SColorF& tint) {
    SSvgCache* const cache = SSvgCache::Get();
    if (cache == nullptr) {
        return;
    }
    const SRectF r = toPixels(rect);
    float w = r.right - r.left;
    float h = r.bottom - r.top;
    if (m_auto_pixel_alignment) {
        w = std::roundf(w);
        h = std::roundf(h);
    }
    std::shared_ptr<SMappedSvgData> mapped = cache->getMappedSvgData(image, RequestSide(w), RequestSide(h));
    if (mapped == nullptr) {
        return;
    }
    beginSvgIcons()->m_entries.append(DrawCall_SvgIconsRender::Data{std::move(mapped), r, tint});
}

void SGpuGraphics::emitSvgIcons(const DrawCall_SvgIconsRender& call) {
    SSvgCache* const cache = SSvgCache::Get();
    m_texture_synthesizer->clearCalls();
    for (const DrawCall_SvgIconsRender::Data& entry : call.m_entries) {
        // An entry still without a page (the cache ran out of pages this frame) or without visible pixels
        // has nothing to show.
        if (entry.m_mapped == nullptr || entry.m_mapped->state != SMappedSvgData::Packed ||
            entry.m_mapped->rasterWidth <= 0 || entry.m_mapped->rasterHeight <= 0) {
            continue;
        }
        const SMappedSvgData& m = *entry.m_mapped;
        const float s = entry.m_rect.top > entry.m_rect.bottom ? -1.0f : 1.0f;
        float x = entry.m_rect.left, y = entry.m_rect.top;
        float w = entry.m_rect.right - entry.m_rect.left, h = entry.m_rect.bottom - entry.m_rect.top;
        if (m_auto_pixel_alignment) {
            x = std::roundf(x);
            y = std::roundf(y);
            w = std::roundf(w);
            h = std::roundf(h);
        }
        // The raster's margins inside the requested box, in whole pixels; drawn larger than the raster,
        // the quad keeps the left and top margins and the right and bottom ones stay as they were.
        const auto rightMargin = static_cast<int16_t>(m.width - m.cropX - m.rasterWidth);
        const auto bottomMargin = static_cast<int16_t>(m.height - m.cropY - m.rasterHeight);
        const SRectF destination(x + m.cropX, y + m.cropY * s, x + w - rightMargin, y + h - bottomMargin * s);
        const SRect source(m.pageX, m.pageY, m.pageX + m.rasterWidth, m.pageY + m.rasterHeight);
        SSvgAtlas* const page = cache != nullptr ? cache->getPage(m.pageIndex) : nullptr;
        STexture* const texture = page != nullptr ? page->getTexture() : nullptr;
        m_texture_synthesizer->addQuad(texture, &m_screen_space, &destination, m_position_offset.z, &source,
                                       &entry.m_tint);
    }
    SVertexBuffer* const vertices = m_synthesizer_mesh->getVertexBuffer();
    SIndexBuffer* const indices = m_synthesizer_mesh->getIndexBuffer();
    for (const STextureSynthesizer::Call& run : m_texture_synthesizer->getCalls()) {
        m_render_context->pushTexture(run.m_texture);
        m_render_context->pushDrawIndexed(SRenderCommand_DrawIndexed::TriangleList, vertices, indices,
                                          run.m_first_index, run.m_index_count);
    }
}

} // namespace Orv
