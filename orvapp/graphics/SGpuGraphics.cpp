/*
 * Records one frame of 2D drawing as a list of draw-call records over a single shared batch mesh,
 * then replays them into the render context. begin() recycles the last frame's records, resets
 * scissor, effect and matrices, and empties both meshes. Each shape calls beginMesh, which extends
 * the current mesh record when its matrices, texture, parameters and dash flag match and otherwise
 * appends a new one; the shape then pushes vertices and mesh-local indices. State setters append
 * records of their own, which ends batching. end() refreshes the glyph and icon atlases, updates
 * the batch mesh, emits the records, pushing only changed matrices and blur, and recycles them
 * into per-kind spare lists. present() renders and times the frame.
 */
#include "orvapp/graphics/SGpuGraphics.h"

#include "orvapp/graphics/SBrush.h"
#include "orvapp/graphics/SPen.h"
#include "orvapp/graphics/STextureSynthesizer.h"
#include "orvapp/renderer/RenderLog.h"
#include "orvapp/renderer/SIndexBuffer.h"
#include "orvapp/renderer/SMesh.h"
#include "orvapp/renderer/SRenderCommand.h"
#include "orvapp/renderer/SRenderContext.h"
#include "orvapp/renderer/SRenderTarget.h"
#include "orvapp/renderer/SRenderer.h"
#include "orvapp/renderer/STexture.h"
#include "orvapp/renderer/SVertexBuffer.h"
#include "orvapp/svg/SSvgCache.h"
#include "orvapp/text/SGlyphCache.h"
#include "orvapp/text/SSvgAtlas.h"
#include "orvcore/math/SMath.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Orv {

namespace {

// push_index and push_indices log this when no mesh record is current.
constexpr char kNoMeshWarning[] = "SGpuGraphics::push_index() failed! the current state is not mesh rendering!";

// The batch arrays grow to 250 % when full: a frame's geometry settles after a few frames.
constexpr float kBatchGrowth = 2.5f;

// Triangles of the anti-aliased rectangle: the solid quad, then the four fringe bands.
constexpr unsigned kRectIndicesAA[30] = {0, 1, 2, 2, 3, 0, 4, 5, 1, 1, 0, 4, 5, 6, 2,
                                         2, 1, 5, 3, 2, 6, 6, 7, 3, 4, 0, 3, 3, 7, 4};
// Two triangles over local vertices 0..3, which fillRect, drawTexture and push_texture_quad push
// in the order top-left, top-right, bottom-right, bottom-left.
constexpr unsigned kQuadIndices[6] = {0, 1, 2, 2, 3, 0};

// Anti-aliased texture quad: the quad, its four fringe bands and its four corner triangles.
constexpr unsigned kTextureIndicesAA[42] = {0, 1, 2, 2, 3, 0,  4,  5,  1, 1, 0, 4, 3, 2, 6,  6, 7, 3, 0, 3, 9,
                                            9, 8, 0, 2, 1, 10, 10, 11, 2, 0, 8, 4, 1, 5, 10, 7, 9, 3, 6, 2, 11};

// Anti-aliased nine-slice: each slice's quad and the triangles to its fringe vertices (see drawTexture9Slice
// for the vertex numbering).
constexpr unsigned kNineSliceIndicesAA[138] = {
    // top-left
    0, 1, 2, 2, 3, 0, 1, 0, 4, 4, 5, 1, 0, 3, 7, 7, 6, 0, 0, 6, 4,
    // top-right
    8, 9, 10, 10, 11, 8, 12, 9, 8, 8, 13, 12, 10, 9, 14, 14, 15, 10, 9, 12, 14,
    // bottom-right
    16, 17, 18, 18, 19, 16, 18, 20, 21, 21, 19, 18, 22, 18, 17, 17, 23, 22, 18, 22, 20,
    // bottom-left
    24, 25, 26, 26, 27, 24, 27, 26, 29, 29, 28, 27, 24, 27, 30, 30, 31, 24, 27, 28, 30,
    // top
    32, 33, 34, 34, 35, 32, 33, 32, 36, 36, 37, 33,
    // bottom
    38, 39, 40, 40, 41, 38, 41, 40, 43, 43, 42, 41,
    // left
    44, 45, 46, 46, 47, 44, 44, 47, 49, 49, 48, 44,
    // right
    50, 51, 52, 52, 53, 50, 51, 54, 55, 55, 52, 51,
    // centre
    56, 57, 58, 58, 59, 56};

// Half a destination pixel of a source extent; zero for an empty destination, where it would divide by zero.
float HalfPixel(float sourceExtent, float destinationExtent) {
    // Example: 64 source texels drawn over 32 destination pixels give 0.5 * 64 / 32 = 1 texel.
    return destinationExtent != 0.0f ? 0.5f * sourceExtent / destinationExtent : 0.0f;
}

} // namespace

// When either mesh lacks a vertex or index buffer, destroy is called on the new object and null is
// returned, so callers only need to test the pointer.
SGpuGraphics* SGpuGraphics::Create(SAppWindow* window) {
    auto* graphics = new SGpuGraphics(window);
    if (!graphics->meshesReady()) {
        graphics->destroy();
        return nullptr;
    }
    return graphics;
}

SGpuGraphics* SGpuGraphics::Create(SRenderTarget* target) {
    auto* graphics = new SGpuGraphics(target);
    if (!graphics->meshesReady()) {
        graphics->destroy();
        return nullptr;
    }
    return graphics;
}

SGpuGraphics::SGpuGraphics(SAppWindow* window) : SGraphics(window) {
    initMeshes();
}

SGpuGraphics::SGpuGraphics(SRenderTarget* target) : SGraphics(target) {
    initMeshes();
}

// Recycling first moves every live record into the spare lists, so the loop below deletes them
// together with the earlier spares.
SGpuGraphics::~SGpuGraphics() {
    delete m_batch_mesh;
    delete m_synthesizer_mesh;
    delete m_texture_synthesizer;
    recycleDrawCalls();
    for (SArray<DrawCall*>& spare : m_spare_draw_calls) {
        for (DrawCall* call : spare) {
            delete call;
        }
    }
}

void SGpuGraphics::initMeshes() {
    // Doubling, so that an array holding one record gets room for a second and stops regrowing.
    m_draw_calls.setGrowth(200);
    for (SArray<DrawCall*>& spare : m_spare_draw_calls) {
        spare.setGrowth(200);
    }
    m_scratch_characters.setGrowth(200);
    // The mesh starts empty and its buffers grow as data is appended. The growth factor is set
    // only when both buffers exist; meshesReady reports it when they do not.
    m_batch_mesh = new SMesh(nullptr, 0, nullptr, 0);
    if (m_batch_mesh->getVertexBuffer() != nullptr && m_batch_mesh->getIndexBuffer() != nullptr) {
        m_batch_mesh->getVertexBuffer()->set_exp_multiple(kBatchGrowth);
        m_batch_mesh->getIndexBuffer()->set_exp_multiple(kBatchGrowth);
    }
    m_synthesizer_mesh = new SMesh(nullptr, 0, nullptr, 0);
    // The synthesizer is given the second mesh and this object.
    m_texture_synthesizer = new STextureSynthesizer(m_synthesizer_mesh, this);
}

bool SGpuGraphics::meshesReady() const {
    for (const SMesh* mesh : {m_batch_mesh, m_synthesizer_mesh}) {
        if (mesh == nullptr || mesh->getVertexBuffer() == nullptr || mesh->getIndexBuffer() == nullptr) {
            return false;
        }
    }
    return true;
}

// Moves every record of the list into the spare list of its kind, where takeSpareDrawCall can hand
// it out again. A kind outside 0..KindCount-1 has no list, so that record is deleted.
void SGpuGraphics::recycleDrawCalls() {
    for (DrawCall* call : m_draw_calls) {
        if (call->m_kind == SvgIconsRender) {
            // The icon entries are released now, as deleting the record would.
            static_cast<DrawCall_SvgIconsRender*>(call)->m_entries.clear();
        }
        if (call->m_kind >= 0 && call->m_kind < KindCount) {
            m_spare_draw_calls[call->m_kind].append(call);
        } else {
            delete call;
        }
    }
    m_draw_calls.clear();
    // Clearing the current record keeps the next beginMesh from extending a record that has been
    // recycled.
    m_current_draw_call = nullptr;
}

// Returns the most recently spared record of the kind, or null when there is none. The kind
// indexes the array directly, so it must be in 0..KindCount-1.
SGpuGraphics::DrawCall* SGpuGraphics::takeSpareDrawCall(int32_t kind) {
    SArray<DrawCall*>& spare = m_spare_draw_calls[kind];
    if (spare.empty()) {
        return nullptr;
    }
    // Taking from the end lets erase remove one element without shifting the rest.
    DrawCall* const call = *(spare.end() - 1);
    spare.erase(spare.end() - 1, spare.end());
    return call;
}

// Every appended record becomes the current one. After a state record, the next beginMesh sees a
// kind other than MeshRender and starts a new mesh record.
void SGpuGraphics::appendDrawCall(DrawCall* call) {
    m_draw_calls.append(call);
    m_current_draw_call = call;
}

float SGpuGraphics::targetHeight() const {
    return static_cast<float>(getSize().height);
}

// The offset is added in units and the sum is then scaled by the DPI. Example: left 10 with offset
// 5 at DPI 1.5 becomes 22.5.
SRectF SGpuGraphics::toPixels(const SRectF& rect) const {
    SRectF r(rect.left + m_position_offset.x, rect.top + m_position_offset.y, rect.right + m_position_offset.x,
             rect.bottom + m_position_offset.y);
    if (m_dpi != 1.0f) {
        r = SRectF(r.left * m_dpi, r.top * m_dpi, r.right * m_dpi, r.bottom * m_dpi);
    }
    return r;
}

// ---- frame ----

void SGpuGraphics::clear(const SColorF& color) {
    appendDrawCall(makeDrawCall<DrawCall_ClearCommand>(ClearCommand, color));
}

// Resets every piece of per-frame state, so no record or vertex of the previous frame survives
// into this one.
void SGpuGraphics::begin() {
    recycleDrawCalls();
    m_scissor = SRect(0, 0, -1, -1);
    m_scissor_limit = SRect(0, 0, -1, -1);
    m_emitted_scissor = SRect(0, 0, -1, -1);
    m_effect = SEffect();
    m_current_draw_call = nullptr;
    const SSize size = getSize();
    m_model_matrix = SMatrix4x4::Identity();
    m_view_matrix = SMatrix4x4::Scale3D(SVec3(1.0f, -1.0f, 1.0f));
    m_projection_matrix = SMatrix4x4::OrthographicOffCenterLH(0.0f, 0.0f, static_cast<float>(size.width),
                                                              -static_cast<float>(size.height), 0.1f, 65536.0f);
    m_batch_mesh->getVertexBuffer()->clear();
    m_batch_mesh->getIndexBuffer()->clear();
    m_synthesizer_mesh->getVertexBuffer()->clear();
    m_synthesizer_mesh->getIndexBuffer()->clear();
    if (m_render_context != nullptr) {
        m_render_context->clearCommands();
        // clearCommands has emptied the command list, so the viewport is pushed again at the start
        // of every frame.
        m_render_context->pushViewport(0.0f, 0.0f, static_cast<float>(size.width), static_cast<float>(size.height));
    }
}

void SGpuGraphics::end() {
    // Glyph quads of this frame sample the atlases: bring their textures up to date first.
    if (SGlyphCache* const glyphs = SGlyphCache::Get()) {
        glyphs->updateAtlasTextures();
    }
    // Icon records refer to entries that get their page places only now.
    SSvgCache* const icons = SSvgCache::Get();
    if (icons != nullptr) {
        icons->packPendingIcons();
    }
    // The debug overlay darkens the frame, draws one diagonal line, and then draws each icon atlas
    // page at its own size from the origin. It leaves the DPI at 1 and screen space off for the
    // rest of the frame.
    if (m_debug_overlay) {
        fillRect(SBrush(SColorF(0.0f, 0.0f, 0.0f, 0.5f)), SRectF(0.0f, 0.0f, 10000.0f, 10000.0f));
        drawLine(SPen(SColorF(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, EStrokeAlign::Center, ECapStyle::Flat),
                 SVec3(0.0f, 0.0f, 0.0f), SVec3(10000.0f, 10000.0f, 10000.0f));
        setDpi(1.0f);
        setScreenSpace(false);
        for (size_t i = 0; icons != nullptr && i < icons->getPageCount(); ++i) {
            STexture* const page = icons->getPage(i)->getTexture();
            if (page != nullptr) {
                drawTexture(
                    page,
                    SRectF(0.0f, 0.0f, static_cast<float>(page->getWidth()), static_cast<float>(page->getHeight())),
                    SColorF(1.0f, 1.0f, 1.0f, 1.0f), SRectF(-1.0f, -1.0f, -1.0f, -1.0f), STextureRenderParams());
            }
        }
    }
    // From here on, nothing drawn can extend a record of this frame.
    m_current_draw_call = nullptr;
    m_frame_start = SRenderStatistics::Process();
    // The batch mesh is updated once, after every record of the frame has appended to it and
    // before the replay indexes it.
    m_batch_mesh->update();
    // Without a render context, the records are only recycled and the frame emits nothing.
    if (m_render_context == nullptr) {
        recycleDrawCalls();
        m_synthesizer_mesh->update();
        return;
    }
    // The sync interval is pushed every frame, so a change takes effect at the next end().
    m_render_context->setSyncInterval(m_sync_interval);

    // What was last emitted: matrices and blur are only pushed when they change.
    SMatrix4x4 model, view, projection;
    // The remembered state starts at the defaults, so the first record with default blur pushes no
    // post-processing.
    STextureRenderParams::PostProcessing post;
    bool dashed = false;
    SVertexBuffer* vertices = m_batch_mesh->getVertexBuffer();
    SIndexBuffer* indices = m_batch_mesh->getIndexBuffer();
    for (DrawCall* call : m_draw_calls) {
        switch (call->m_kind) {
        case MeshRender: {
            const auto* mesh = static_cast<const DrawCall_MeshRender*>(call);
            const STextureRenderParams::PostProcessing& wanted = mesh->m_params.m_post_processing;
            if (wanted != post) {
                m_render_context->pushPostProcessing(wanted);
                post.m_blur_radius = wanted.m_blur_radius;
                post.m_blur_dir = wanted.m_blur_dir;
                post.m_blur_sigma = wanted.m_blur_sigma;
            }
            // The locals start default-constructed. A record's matrix is pushed when it differs
            // from the last one pushed or, before any push, from that default.
            if (!(mesh->m_model == model)) {
                m_render_context->pushModelMatrix(mesh->m_model);
                model = mesh->m_model;
            }
            if (!(mesh->m_view == view)) {
                m_render_context->pushViewMatrix(mesh->m_view);
                view = mesh->m_view;
            }
            if (!(mesh->m_projection == projection)) {
                m_render_context->pushProjectionMatrix(mesh->m_projection);
                projection = mesh->m_projection;
            }
            if (mesh->m_dashed != dashed) {
                m_render_context->pushLineDash(mesh->m_dashed);
                dashed = mesh->m_dashed;
            }
            // Texture and sampler are pushed for every mesh record, whether or not they changed.
            m_render_context->pushTexture(mesh->m_texture);
            m_render_context->pushSamplerState(mesh->m_params.m_sampler);
            // For a record marked by drawTexture, the render target is copied into its pixels
            // through this record's index range, and nothing is drawn with triangles.
            if (mesh->m_copy) {
                m_render_context->pushCopyTarget(static_cast<SRenderTarget*>(mesh->m_texture), mesh->m_copy_from,
                                                 mesh->m_copy_x, mesh->m_copy_y, vertices, indices, mesh->m_first_index,
                                                 mesh->m_index_count);
                break;
            }
            // A record with m_triangles 0 holds line segments, two indices for each segment.
            m_render_context->pushDrawIndexed(mesh->m_triangles != 0 ? SRenderCommand_DrawIndexed::TriangleList
                                                                     : SRenderCommand_DrawIndexed::LineList,
                                              vertices, indices, mesh->m_first_index, mesh->m_index_count);
            break;
        }
        case ClearCommand:
            m_render_context->pushClear(static_cast<const DrawCall_ClearCommand*>(call)->m_color);
            break;
        case SetRenderTarget:
            m_render_context->pushRenderTarget(static_cast<const DrawCall_SetRenderTarget*>(call)->m_target);
            break;
        case SetScissor:
            m_render_context->pushScissor(static_cast<const DrawCall_SetScissor*>(call)->m_rect);
            break;
        case CopyTarget: {
            const auto* copy = static_cast<const DrawCall_CopyTarget*>(call);
            m_render_context->pushCopyTarget(copy->m_source, copy->m_from, copy->m_x, copy->m_y);
            break;
        }
        case SetMaskTexture:
            m_render_context->pushMaskTexture(static_cast<const DrawCall_SetMaskTexture*>(call)->m_texture);
            break;
        case SetEffect: {
            const SEffect& effect = static_cast<const DrawCall_SetEffect*>(call)->m_effect;
            m_render_context->pushEffect(effect.m_brightness, effect.m_contrast, effect.m_saturation, effect.m_gamma,
                                         effect.m_overlay_color);
            break;
        }
        // Icons are emitted with dashing off. Their matrices are pushed unconditionally and then
        // become the last-emitted ones, so the next mesh record is compared against them.
        case SvgIconsRender: {
            const auto* record = static_cast<const DrawCall_SvgIconsRender*>(call);
            if (dashed) {
                m_render_context->pushLineDash(false);
                dashed = false;
            }
            m_render_context->pushModelMatrix(record->m_model);
            m_render_context->pushViewMatrix(record->m_view);
            m_render_context->pushProjectionMatrix(record->m_projection);
            model = record->m_model;
            view = record->m_view;
            projection = record->m_projection;
            emitSvgIcons(*record);
            break;
        }
        default:
            break;
        }
    }
    // The list is emptied and the records go to the spare lists, so the next begin() starts from
    // nothing.
    recycleDrawCalls();
    m_synthesizer_mesh->update();
}

void SGpuGraphics::present() {
    if (m_render_context != nullptr) {
        m_render_context->render();
    }
    // This measures from the replay in end() to the end of render, then restarts the clock.
    m_frame_statistics = SRenderStatistics::Process() - m_frame_start;
    m_frame_start = SRenderStatistics::Process();
}

// ---- state ----

void SGpuGraphics::setEffect(const SEffect& effect) {
    // Kept because pixelCopyOf allows a pixel copy only while every field still equals the SEffect
    // defaults.
    m_effect = effect;
    appendDrawCall(makeDrawCall<DrawCall_SetEffect>(SetEffect, effect));
}

void SGpuGraphics::setScissor(const SRect& rect) {
    m_scissor = rect;
    emitScissor();
}

void SGpuGraphics::setScissorLimit(const SRect& rect) {
    m_scissor_limit = rect;
    emitScissor();
}

// A record is appended only when the limited rectangle differs from the last one recorded, so
// repeated equal calls add nothing and do not break mesh batching.
void SGpuGraphics::emitScissor() {
    const SRect rect = limitScissor(m_scissor);
    if (rect == m_emitted_scissor) {
        return;
    }
    m_emitted_scissor = rect;
    appendDrawCall(makeDrawCall<DrawCall_SetScissor>(SetScissor, rect));
}

void SGpuGraphics::setMaskTexture(STexture* texture) {
    // With the same texture, no record is appended and the current mesh record can still be
    // extended.
    if (texture == m_mask_texture) {
        return;
    }
    m_mask_texture = texture;
    appendDrawCall(makeDrawCall<DrawCall_SetMaskTexture>(SetMaskTexture, texture));
}

void SGpuGraphics::copyTarget(SRenderTarget* source, const SRect& from, int32_t x, int32_t y) {
    // A null source is ignored.
    if (source == nullptr) {
        return;
    }
    appendDrawCall(makeDrawCall<DrawCall_CopyTarget>(CopyTarget, source, from, x, y));
}

void SGpuGraphics::setRenderTarget(SRenderTarget* target) {
    // With the same target, no record is appended and batching continues.
    if (target == m_render_target) {
        return;
    }
    m_render_target = target;
    appendDrawCall(makeDrawCall<DrawCall_SetRenderTarget>(SetRenderTarget, target));
}

// ---- mesh building ----

void SGpuGraphics::beginMesh(bool triangles, STexture* texture, STextureRenderParams params, bool dashed) {
    // This is the current record when it is a mesh record, and null otherwise.
    auto* current = m_current_draw_call != nullptr && m_current_draw_call->m_kind == MeshRender
                        ? static_cast<DrawCall_MeshRender*>(m_current_draw_call)
                        : nullptr;
    // Dashed triangles keep records of their own: the dash program could draw plain ones too, but on a software
    // rasteriser its work on every pixel of them costs more than the extra draws.
    const bool reuse = current != nullptr && current->m_model == m_model_matrix && current->m_view == m_view_matrix &&
                       current->m_projection == m_projection_matrix && (current->m_triangles != 0) == triangles &&
                       current->m_texture == texture && current->m_params == params && current->m_dashed == dashed &&
                       !current->m_copy;
    // On any mismatch, a record is started at the current ends of the vertex and index buffers.
    if (!reuse) {
        auto* record = makeDrawCall<DrawCall_MeshRender>(MeshRender);
        record->m_model = m_model_matrix;
        record->m_view = m_view_matrix;
        record->m_projection = m_projection_matrix;
        record->m_first_vertex = m_batch_mesh->getVertexBuffer()->size();
        record->m_first_index = m_batch_mesh->getIndexBuffer()->size();
        record->m_mesh = m_batch_mesh;
        record->m_triangles = triangles ? 1 : 0;
        record->m_texture = texture;
        record->m_params = params;
        record->m_dashed = dashed;
        appendDrawCall(record);
    }
    // This is set even when the record is reused: push_index adds it to local indices, so each
    // shape numbers its own vertices from 0.
    m_vertex_base = m_batch_mesh->getVertexBuffer()->size();
}

unsigned SGpuGraphics::push_vertex(const SVec3& position, const SVec2& uv) {
    // In screen-space mode y is mirrored against the target height: y 10 on a 600-pixel target
    // becomes 590. Only z receives the position offset here; x and y arrive already in pixels from
    // toPixels.
    const float y = m_screen_space ? targetHeight() - position.y : position.y;
    SVertexBuffer* vertices = m_batch_mesh->getVertexBuffer();
    vertices->push(SVertexData(SVec3(position.x, y, position.z + m_position_offset.z), uv, m_current_color));
    // Returns the vertex's index relative to m_vertex_base, so the first vertex after beginMesh is
    // 0.
    return vertices->size() - m_vertex_base - 1;
}

void SGpuGraphics::push_vertices(const SVec3* positions, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        push_vertex(positions[i], SVec2(0.0f, 0.0f));
    }
}

// Unlike push_vertex, this applies neither the current colour nor the z offset. Only the
// screen-space flip changes the data.
void SGpuGraphics::push_vertex_data(const SVertexData* vertices, unsigned count) {
    if (count == 0) {
        return;
    }
    // Appended first and flipped in the batch, so the caller's array stays as it was.
    SVertexBuffer* const buffer = m_batch_mesh->getVertexBuffer();
    const unsigned first = buffer->size();
    buffer->append(const_cast<SVertexData*>(vertices), count);
    if (m_screen_space) {
        const float height = targetHeight();
        SVertexData* const appended = buffer->data() + first;
        for (unsigned i = 0; i < count; ++i) {
            appended[i].position.y = height - appended[i].position.y;
        }
    }
}

void SGpuGraphics::push_quad(const SRectF& rect, const SRectF& uv, const float& z) {
    // drawTexture9Slice reads this back to give fringe vertices the texture corners of the quad
    // just pushed. No indices are pushed here.
    m_last_quad_uv = uv;
    push_vertex(SVec3(rect.left, rect.top, z), SVec2(uv.left, uv.top));
    push_vertex(SVec3(rect.right, rect.top, z), SVec2(uv.right, uv.top));
    push_vertex(SVec3(rect.right, rect.bottom, z), SVec2(uv.right, uv.bottom));
    push_vertex(SVec3(rect.left, rect.bottom, z), SVec2(uv.left, uv.bottom));
}

void SGpuGraphics::push_index(unsigned local) {
    // Indices need a mesh record to count them. After a state record, or after end(), the index is
    // dropped and a warning is logged.
    if (m_current_draw_call == nullptr || m_current_draw_call->m_kind != MeshRender) {
        RenderLog(ELogType::Warning, kNoMeshWarning);
        return;
    }
    m_batch_mesh->getIndexBuffer()->push(m_vertex_base + local);
    static_cast<DrawCall_MeshRender*>(m_current_draw_call)->m_index_count += 1;
}

// base shifts every local index, which lets one table serve several quads: drawTexture9Slice
// passes 4*k for its k-th slice.
void SGpuGraphics::push_indices(const unsigned* locals, const unsigned& count, const unsigned& base) {
    if (m_current_draw_call == nullptr || m_current_draw_call->m_kind != MeshRender) {
        RenderLog(ELogType::Warning, kNoMeshWarning);
        return;
    }
    SIndexBuffer* indices = m_batch_mesh->getIndexBuffer();
    for (unsigned i = 0; i < count; ++i) {
        indices->push(locals[i] + m_vertex_base + base);
    }
    static_cast<DrawCall_MeshRender*>(m_current_draw_call)->m_index_count += count;
}

void SGpuGraphics::setColor(const SColorF& color, const bool& transparent) {
    // The transparent variant keeps the colour's RGB and sets alpha to 0. Fringe vertices
    // therefore share the hue, and only the opacity fades across the fringe.
    m_current_color = transparent ? SColorF(color.r, color.g, color.b, 0.0f) : color;
}

float SGpuGraphics::autoAlignPixel(float v) const {
    // Rounds to whole pixels only while auto pixel alignment is on: 10.4 becomes 10 and 10.6
    // becomes 11.
    return m_auto_pixel_alignment ? std::roundf(v) : v;
}

void SGpuGraphics::push_texture_quad(STexture* texture, const SRectF& rect, float z, const SRect& source,
                                     const SColorF& color) {
    // Always uses default render parameters, so the record is shared only with other
    // default-parameter draws of the same texture.
    beginMesh(true, texture, STextureRenderParams());
    SRectF uv(0.0f, 0.0f, 1.0f, 1.0f);
    // An all-zero source selects the whole texture.
    if (source.left != 0 || source.top != 0 || source.right != 0 || source.bottom != 0) {
        uv = SRectF(source.left / 1024.0f, source.top / 1024.0f, source.right / 1024.0f, source.bottom / 1024.0f);
    }
    const SColorF saved = m_current_color;
    m_current_color = color;
    push_vertex(SVec3(rect.left, rect.top, z), SVec2(uv.left, uv.top));
    push_vertex(SVec3(rect.right, rect.top, z), SVec2(uv.right, uv.top));
    push_vertex(SVec3(rect.right, rect.bottom, z), SVec2(uv.right, uv.bottom));
    push_vertex(SVec3(rect.left, rect.bottom, z), SVec2(uv.left, uv.bottom));
    // The colour is restored, so the quad's colour does not leak into later vertices.
    m_current_color = saved;
    for (unsigned index : kQuadIndices) {
        push_index(index);
    }
}

// ---- filled shapes ----

SGpuGraphics::Edges SGpuGraphics::solidEdges(const SRectF& r) const {
    // Example with anti-aliasing: left 10 and right 20 give solid edges at 10.5 and 19.5, and the
    // fringe edges at 9.5 and 20.5.
    if (m_anti_aliasing) {
        // Solid edges on pixel centres; the fringe one pixel further out fades to transparent.
        return {autoAlignPixel(r.left) + 0.5f, autoAlignPixel(r.top) + 0.5f, autoAlignPixel(r.right - 1.0f) + 0.5f,
                autoAlignPixel(r.bottom - 1.0f) + 0.5f};
    }
    // Without anti-aliasing, the edges are the aligned rectangle itself.
    return {autoAlignPixel(r.left), autoAlignPixel(r.top), autoAlignPixel(r.right), autoAlignPixel(r.bottom)};
}

void SGpuGraphics::fillRect(const SBrush& brush, const SRectF& rect) {
    const SRectF r = toPixels(rect);
    const auto [left, top, right, bottom] = solidEdges(r);
    beginMesh(true, nullptr, STextureRenderParams());
    setColor(brush.getColor(), false);
    push_vertex(SVec3(left, top, 0.0f), SVec2(0.0f, 0.0f));
    push_vertex(SVec3(right, top, 0.0f), SVec2(0.0f, 0.0f));
    push_vertex(SVec3(right, bottom, 0.0f), SVec2(0.0f, 0.0f));
    push_vertex(SVec3(left, bottom, 0.0f), SVec2(0.0f, 0.0f));
    // Without anti-aliasing, only the four solid vertices (local 0..3) are indexed.
    if (!m_anti_aliasing) {
        push_indices(kQuadIndices, 6, 0);
        return;
    }
    // Fringe vertices 4..7 lie one pixel outside the solid corners with alpha 0, and the table
    // joins each solid edge to its fringe edge.
    setColor(brush.getColor(), true);
    push_vertex(SVec3(left - 1.0f, top - 1.0f, 0.0f), SVec2(0.0f, 0.0f));
    push_vertex(SVec3(right + 1.0f, top - 1.0f, 0.0f), SVec2(0.0f, 0.0f));
    push_vertex(SVec3(right + 1.0f, bottom + 1.0f, 0.0f), SVec2(0.0f, 0.0f));
    push_vertex(SVec3(left - 1.0f, bottom + 1.0f, 0.0f), SVec2(0.0f, 0.0f));
    push_indices(kRectIndicesAA, 30, 0);
}

void SGpuGraphics::fillRoundRect(const SBrush& brush, const SRectF& rect, const SRectCornerF& radii) {
    const SRectF r = toPixels(rect);
    float tl = radii.top_left, tr = radii.top_right, bl = radii.bottom_left, br = radii.bottom_right;
    if (m_dpi != 1.0f) {
        tl *= m_dpi;
        tr *= m_dpi;
        bl *= m_dpi;
        br *= m_dpi;
    }
    const float x0 = autoAlignPixel(r.left), y0 = autoAlignPixel(r.top);
    const float x1 = autoAlignPixel(r.right), y1 = autoAlignPixel(r.bottom);
    // Radii that do not fit are shared out in proportion, each step using what the one before left.
    const float w = x1 - x0, h = y1 - y0;
    // Example: a width of 40 with top radii 30 and 20 gives tl = 40 * 30 / 50 = 24 and tr = 40 -
    // 24 = 16.
    if (w - (tl + tr) < 0.0f) {
        tl = w * tl / (tl + tr);
        tr = w - tl;
    }
    if (w - (bl + br) < 0.0f) {
        bl = w * bl / (bl + br);
        br = w - bl;
    }
    if (h - (bl + tl) < 0.0f) {
        bl = h * bl / (bl + tl);
        tl = h - bl;
    }
    if (h - (br + tr) < 0.0f) {
        br = h * br / (br + tr);
        tr = h - br;
    }
    // Radii of 0.5 or below become 0.5, so every corner keeps an arc. The negated comparison also
    // catches NaN from a 0 / 0 share.
    for (float* radius : {&tl, &tr, &bl, &br}) {
        if (!(*radius > 0.5f)) {
            *radius = 0.5f;
        }
    }
    beginMesh(true, nullptr, STextureRenderParams());
    const bool aa = m_anti_aliasing;
    // With anti-aliasing, u moves the solid rim half a pixel inside the radius and the fringe half
    // a pixel outside it.
    const float u = aa ? 0.5f : 0.0f;
    // One segment per 6 pixels of the largest radius, clamped to 6..64: a largest radius of 120
    // gives 20 segments, and one of 20 gives 6.
    unsigned segments = static_cast<unsigned>(std::fabs(std::max(std::max(tl, tr), std::max(bl, br)))) / 6;
    segments = std::clamp(segments, 6u, 64u);

    struct Corner {
        float cx, cy, radius, degrees;
    };
    // Each corner's arc centre and starting angle. Over 90 degrees the arcs run 180→270 (TL),
    // -90→0 (TR), 0→90 (BR) and 90→180 (BL).
    const Corner corners[4] = {{x0 + tl, y0 + tl, tl, 180.0f},
                               {x1 - tr, y0 + tr, tr, -90.0f},
                               {x1 - br, y1 - br, br, 0.0f},
                               {x0 + bl, y1 - bl, bl, 90.0f}};
    const SColorF color = brush.getColor();
    // Vertices are pushed step by step. Each step pushes one vertex per corner in TL, TR, BR, BL
    // order, or two with anti-aliasing: the solid one, then its fringe.
    for (unsigned i = 0; i <= segments; ++i) {
        const float a = static_cast<float>(i) / static_cast<float>(segments) * 90.0f;
        for (const Corner& corner : corners) {
            // 0.017453292 is pi / 180, which converts degrees to radians.
            const float radians = (a + corner.degrees) * 0.017453292f;
            const float c = std::cos(radians), s = std::sin(radians);
            setColor(color, false);
            push_vertex(SVec3(corner.cx + c * (corner.radius - u), corner.cy + s * (corner.radius - u), 0.0f),
                        SVec2(0.0f, 0.0f));
            if (aa) {
                setColor(color, true);
                push_vertex(SVec3(corner.cx + c * (corner.radius + u), corner.cy + s * (corner.radius + u), 0.0f),
                            SVec2(0.0f, 0.0f));
            }
        }
    }
    // The rim walks TL, TR, BR, BL, each corner from step 0 to S; vertices were pushed step by step.
    const unsigned perCorner = segments + 1;
    const unsigned rimCount = 4 * perCorner;
    const unsigned stride = aa ? 2 : 1;
    // Maps rim position k (corner k / perCorner, step k % perCorner) to its vertex index. With 7
    // steps per corner and anti-aliasing, k = 9 (TR, step 2) gives (2 * 4 + 1) * 2 = 18, and its
    // fringe twin is 19.
    auto rim = [&](unsigned k) { return ((k % perCorner) * 4 + k / perCorner) * stride; };
    std::vector<unsigned>& indices = m_scratch_indices;
    indices.clear();
    // A fan from rim vertex 0 fills the interior.
    if (!aa) {
        for (unsigned k = 0; k + 1 < rimCount; ++k) {
            indices.insert(indices.end(), {rim(0), rim(k), rim(k + 1)});
        }
    } else {
        for (unsigned k = 1; k + 1 < rimCount; ++k) {
            indices.insert(indices.end(), {rim(0), rim(k), rim(k + 1)});
        }
        // With anti-aliasing, each rim edge gets a quad to its fringe twins at index + 1. The last
        // rim vertex wraps back to the first.
        for (unsigned k = 0; k < rimCount; ++k) {
            const unsigned j = k + 1 < rimCount ? k + 1 : 0;
            indices.insert(indices.end(), {rim(k), rim(k) + 1, rim(j) + 1, rim(j) + 1, rim(j), rim(k)});
        }
    }
    push_indices(indices.data(), static_cast<unsigned>(indices.size()), 0);
}

void SGpuGraphics::fillEllipse(const SBrush& brush, const SRectF& rect, unsigned char segments) {
    const SRectF r = toPixels(rect);
    // Adding 0.5 puts the bounds on pixel centres, with or without anti-aliasing.
    const float x0 = autoAlignPixel(r.left) + 0.5f, y0 = autoAlignPixel(r.top) + 0.5f;
    const float x1 = autoAlignPixel(r.right) + 0.5f, y1 = autoAlignPixel(r.bottom) + 0.5f;
    beginMesh(true, nullptr, STextureRenderParams());
    unsigned n = segments;
    if (n == 0) {
        // The width counts fully, the height by half.
        n = static_cast<unsigned>(std::trunc(std::fabs(r.right - r.left) + std::fabs(r.bottom - r.top) * 0.5f)) / 3;
        // Example: a 90 by 60 rect gives (90 + 30) / 3 = 40 segments; the clamp keeps the count
        // within 12..128.
        n = std::clamp(n, 12u, 128u);
    }
    // A 21-pixel-high span gives ry = (21 - 1) / 2 = 10 and cy = y0 + 10.
    const float ry = (y1 - y0 - 1.0f) * 0.5f, cy = y0 + ry;
    const float rx = (x1 - x0 - 1.0f) * 0.5f, cx = x0 + rx;
    auto rimPoint = [&](int t) {
        const float angle =
            static_cast<float>(static_cast<double>(static_cast<float>(t) / static_cast<float>(n)) * 6.283185307179586);
        return SVec3(std::cos(angle) * rx + cx, std::sin(angle) * ry + cy, 0.0f);
    };
    const SColorF color = brush.getColor();
    const bool aa = m_anti_aliasing;
    // There are n + 1 rim points, and the last repeats the first angle, so the ring closes without
    // wrap-around indexing.
    for (unsigned t = 0; t <= n; ++t) {
        const SVec3 point = rimPoint(static_cast<int>(t));
        setColor(color, false);
        push_vertex(point, SVec2(0.0f, 0.0f));
        if (aa) {
            SVec3 normal = SMath::AngleBisector(point, rimPoint(static_cast<int>(t) - 1),
                                                rimPoint(static_cast<int>(t) + 1), 10.0f, nullptr);
            // The fringe goes outside the rim whichever way the bisector came out.
            if (normal.x * (point.x - cx) + normal.y * (point.y - cy) < 0.0f) {
                normal = SVec3(-normal.x, -normal.y, -normal.z);
            }
            setColor(color, true);
            push_vertex(SVec3(point.x + normal.x, point.y + normal.y, 0.0f), SVec2(0.0f, 0.0f));
        }
    }
    std::vector<unsigned>& indices = m_scratch_indices;
    indices.clear();
    if (!aa) {
        // A fan (0, k, k + 1) over the solid vertices, up to k + 1 = n.
        for (unsigned k = 1; k + 1 <= n; ++k) {
            indices.insert(indices.end(), {0u, k, k + 1});
        }
    } else {
        // Solid vertices are even (2k) and fringe vertices odd. The fan from vertex 0 fills the
        // interior, and each step adds a quad from rim edge k..k+1 to its fringe.
        for (unsigned k = 0; k < n; ++k) {
            if (k + 2 <= n) {
                indices.insert(indices.end(), {0u, 2 * k + 2, 2 * k + 4});
            }
            indices.insert(indices.end(), {2 * k, 2 * k + 1, 2 * k + 3, 2 * k + 3, 2 * k + 2, 2 * k});
        }
    }
    push_indices(indices.data(), static_cast<unsigned>(indices.size()), 0);
}

void SGpuGraphics::drawVertices(const SVertexData* vertices, unsigned vertexCount, const unsigned* indices,
                                unsigned indexCount) {
    // The caller's indices are taken as local to this mesh's vertex base, so they number the given
    // vertices from 0.
    beginMesh(true, nullptr, STextureRenderParams());
    std::vector<SVertexData>& copy = m_scratch_vertices;
    // The vertices go into a scratch vector that keeps its capacity between calls. Each
    // coordinate, z included, is offset and then scaled by the DPI.
    copy.assign(vertices, vertices + vertexCount);
    for (SVertexData& vertex : copy) {
        vertex.position.x = (vertex.position.x + m_position_offset.x) * m_dpi;
        vertex.position.y = (vertex.position.y + m_position_offset.y) * m_dpi;
        vertex.position.z = (vertex.position.z + m_position_offset.z) * m_dpi;
    }
    push_vertex_data(copy.data(), vertexCount);
    push_indices(indices, indexCount, 0);
}

// ---- textures ----

void SGpuGraphics::drawTexture(STexture* texture, const SRectF& rect, const SColorF& tint, const SRectF& source,
                               const STextureRenderParams& params) {
    if (texture == nullptr) {
        return;
    }
    const SRectF r = toPixels(rect);
    const bool aa = m_anti_aliasing;
    const auto [left, top, right, bottom] = solidEdges(r);
    const float width = static_cast<float>(texture->getWidth());
    const float height = static_cast<float>(texture->getHeight());
    SRectF s = source;
    // An all -1 source means the whole texture: 0, 0, 256, 128 for a 256x128 texture.
    if (s.left == -1.0f && s.top == -1.0f && s.right == -1.0f && s.bottom == -1.0f) {
        s = SRectF(0.0f, 0.0f, width, height);
    }
    if (aa) {
        // Half a destination pixel in: the edge texels do not bleed across the fringe.
        const float du = HalfPixel(s.right - s.left, right - left);
        const float dv = HalfPixel(s.bottom - s.top, bottom - top);
        s = SRectF(s.left + du, s.top + dv, s.right - du, s.bottom - dv);
    }
    // Texture coordinates are normalised: a 256-texel-wide texture with a source from 64 to 192
    // gives u from 0.25 to 0.75.
    const float uL = s.left / width, uR = s.right / width, vT = s.top / height, vB = s.bottom / height;
    SRect copyFrom;
    // pixelCopyOf gets the pixel rect and the unshrunk source.
    const bool copy = pixelCopyOf(texture, r, tint, source, params, copyFrom);
    if (copy) {
        // A record of its own, which nothing after it extends.
        m_current_draw_call = nullptr;
    }
    beginMesh(true, texture, params);
    // The record that beginMesh just made is marked here, and end() issues a copy with its index
    // range instead of a draw.
    if (copy) {
        auto* const record = static_cast<DrawCall_MeshRender*>(m_current_draw_call);
        record->m_copy = true;
        record->m_copy_from = copyFrom;
        // The copy lands at the aligned top-left pixel of the rect.
        record->m_copy_x = static_cast<int32_t>(autoAlignPixel(r.left));
        record->m_copy_y = static_cast<int32_t>(autoAlignPixel(r.top));
    }
    setColor(tint, false);
    const float ou = params.m_uv_offset.x, ov = params.m_uv_offset.y;
    push_vertex(SVec3(left, top, 0.0f), SVec2(uL + ou, vT + ov));
    push_vertex(SVec3(right, top, 0.0f), SVec2(uR + ou, vT + ov));
    push_vertex(SVec3(right, bottom, 0.0f), SVec2(uR + ou, vB + ov));
    push_vertex(SVec3(left, bottom, 0.0f), SVec2(uL + ou, vB + ov));
    if (!aa) {
        push_indices(kQuadIndices, 6, 0);
        return;
    }
    // Eight fringe vertices, 4..11: two above, two below, two left and two right. Each lies one
    // pixel out and carries the texture coordinates of its edge.
    setColor(tint, true);
    push_vertex(SVec3(left, top - 1.0f, 0.0f), SVec2(uL, vT));
    push_vertex(SVec3(right, top - 1.0f, 0.0f), SVec2(uR, vT));
    push_vertex(SVec3(right, bottom + 1.0f, 0.0f), SVec2(uR, vB));
    push_vertex(SVec3(left, bottom + 1.0f, 0.0f), SVec2(uL, vB));
    push_vertex(SVec3(left - 1.0f, top, 0.0f), SVec2(uL, vT));
    push_vertex(SVec3(left - 1.0f, bottom, 0.0f), SVec2(uL, vB));
    push_vertex(SVec3(right + 1.0f, top, 0.0f), SVec2(uR, vT));
    push_vertex(SVec3(right + 1.0f, bottom, 0.0f), SVec2(uR, vB));
    push_indices(kTextureIndicesAA, 42, 0);
}

// Decides whether a draw can become a straight pixel copy. The texture must be a render target
// drawn untinted, unmasked, untransformed, without blur, with nearest sampling, no clamp-to-colour
// addressing, no uv offset and the default effect. The pixel area it covers must have whole-number
// edges and match the source size one to one.
bool SGpuGraphics::pixelCopyOf(STexture* texture, const SRectF& pixels, const SColorF& tint, const SRectF& source,
                               const STextureRenderParams& params, SRect& from) const {
    if (dynamic_cast<SRenderTarget*>(texture) == nullptr || !(tint == SColorF(1.0f, 1.0f, 1.0f, 1.0f)) ||
        m_mask_texture != nullptr || m_screen_space || !(m_model_matrix == SMatrix4x4::Identity()) ||
        params.m_post_processing.m_blur_enable || params.m_sampler.m_filter != STextureRenderParams::Sampler::Nearest ||
        params.m_sampler.m_x_address_mode == STextureRenderParams::Sampler::ClampColor ||
        params.m_sampler.m_y_address_mode == STextureRenderParams::Sampler::ClampColor ||
        params.m_uv_offset.x != 0.0f || params.m_uv_offset.y != 0.0f) {
        return false;
    }
    const SEffect plain;
    if (m_effect.m_brightness != plain.m_brightness || m_effect.m_contrast != plain.m_contrast ||
        m_effect.m_saturation != plain.m_saturation || m_effect.m_gamma != plain.m_gamma ||
        !(m_effect.m_overlay_color == plain.m_overlay_color)) {
        return false;
    }
    // The pixels the quad covers (its solid part and, anti-aliased, the pixels its edges run through).
    const float left = autoAlignPixel(pixels.left);
    const float top = autoAlignPixel(pixels.top);
    // With anti-aliasing, the right edge is the aligned right - 1 plus one: right 30 gives 30, so
    // it covers the same pixels as the fringe.
    const float right = m_anti_aliasing ? autoAlignPixel(pixels.right - 1.0f) + 1.0f : autoAlignPixel(pixels.right);
    const float bottom = m_anti_aliasing ? autoAlignPixel(pixels.bottom - 1.0f) + 1.0f : autoAlignPixel(pixels.bottom);
    SRectF s = source;
    if (s.left == -1.0f && s.top == -1.0f && s.right == -1.0f && s.bottom == -1.0f) {
        s = SRectF(0.0f, 0.0f, static_cast<float>(texture->getWidth()), static_cast<float>(texture->getHeight()));
    }
    // whole rejects fractions, NaN, infinities and magnitudes of 1e7 or more.
    const auto whole = [](float v) { return std::fabs(v) < 1e7f && std::floor(v) == v; };
    if (!whole(left) || !whole(top) || !whole(right) || !whole(bottom) || !whole(s.left) || !whole(s.top) ||
        !whole(s.right) || !whole(s.bottom) || s.left < 0.0f || s.top < 0.0f ||
        s.right > static_cast<float>(texture->getWidth()) || s.bottom > static_cast<float>(texture->getHeight()) ||
        right - left != s.right - s.left || bottom - top != s.bottom - s.top || !(right > left) || !(bottom > top)) {
        return false;
    }
    // from is written only when the copy is allowed.
    from = SRect(static_cast<int32_t>(s.left), static_cast<int32_t>(s.top), static_cast<int32_t>(s.right),
                 static_cast<int32_t>(s.bottom));
    return true;
}

void SGpuGraphics::drawTexture9Slice(STexture* texture, const SRectF& rect, const SColorF& tint, const SRectF& borders,
                                     const SRectF& source) {
    if (texture == nullptr) {
        return;
    }
    const SRectF r = toPixels(rect);
    const float x0 = autoAlignPixel(r.left), y0 = autoAlignPixel(r.top);
    const float x1 = autoAlignPixel(r.right), y1 = autoAlignPixel(r.bottom);
    const float width = static_cast<float>(texture->getWidth());
    const float height = static_cast<float>(texture->getHeight());
    SRectF s = source;
    // Here an all-zero source selects the whole texture, not an all -1 source as in drawTexture.
    if (s.left == 0.0f && s.top == 0.0f && s.right == 0.0f && s.bottom == 0.0f) {
        s = SRectF(0.0f, 0.0f, width, height);
    }
    // Source borders stay in texels; the destination borders follow the DPI scale.
    const float l = borders.left, t = borders.top, rb = borders.right, b = borders.bottom;
    float dl = l, dt = t, dr = rb, db = b;
    if (m_dpi != 1.0f) {
        dl *= m_dpi;
        dt *= m_dpi;
        dr *= m_dpi;
        db *= m_dpi;
    }
    // Borders that do not fit share the size in proportion: borders 8 and 8 on a 10-pixel width
    // become 5 and 5.
    if ((x1 - x0) - (dl + dr) < 0.0f) {
        dl = (x1 - x0) * dl / (dl + dr);
        dr = (x1 - x0) - dl;
    }
    if ((y1 - y0) - (dt + db) < 0.0f) {
        dt = (y1 - y0) * dt / (dt + db);
        db = (y1 - y0) - dt;
    }
    beginMesh(true, texture, STextureRenderParams());
    const bool aa = m_anti_aliasing;
    const float u = aa ? 0.5f : 0.0f;
    setColor(tint, false);

    // The pull flags mark the sides of a slice that lie on the outer edge. With anti-aliasing,
    // their texture coordinates move half a destination pixel inward there.
    enum Pull { PullNone = 0, PullLeft = 1, PullTop = 2, PullRight = 4, PullBottom = 8 };
    struct Slice {
        SRectF source;
        SRectF destination;
        int pull;
    };
    // Slices run TL, TR, BR, BL corners, then top, bottom, left, right edges and the centre. Each
    // corner pushes 4 quad and 4 fringe vertices, each edge 4 and 2, and the centre 4. Vertex
    // numbers therefore run 0..59, as kNineSliceIndicesAA expects.
    const Slice slices[9] = {
        {{s.left, s.top, s.left + l, s.top + t}, {x0 + u, y0 + u, x0 + dl, y0 + dt}, PullLeft | PullTop},
        {{s.right - rb, s.top, s.right, s.top + t}, {x1 - dr, y0 + u, x1 - u, y0 + dt}, PullRight | PullTop},
        {{s.right - rb, s.bottom - b, s.right, s.bottom}, {x1 - dr, y1 - db, x1 - u, y1 - u}, PullRight | PullBottom},
        {{s.left, s.bottom - b, s.left + l, s.bottom}, {x0 + u, y1 - db, x0 + dl, y1 - u}, PullLeft | PullBottom},
        {{s.left + l, s.top, s.right - rb, s.top + t}, {x0 + dl, y0 + u, x1 - dr, y0 + dt}, PullTop},
        {{s.left + l, s.bottom - b, s.right - rb, s.bottom}, {x0 + dl, y1 - db, x1 - dr, y1 - u}, PullBottom},
        {{s.left, s.top + t, s.left + l, s.bottom - b}, {x0 + u, y0 + dt, x0 + dl, y1 - db}, PullLeft},
        {{s.right - rb, s.top + t, s.right, s.bottom - b}, {x1 - dr, y0 + dt, x1 - u, y1 - db}, PullRight},
        {{s.left + l, s.top + t, s.right - rb, s.bottom - b}, {x0 + dl, y0 + dt, x1 - dr, y1 - db}, PullNone},
    };
    // Fringe vertices of each outer slice: 0.5 outside its outer edges.
    struct Fringe {
        SVec3 points[4];
        unsigned count;
    };
    const Fringe fringes[8] = {
        {{{x0 + 0.5f, y0 - 0.5f}, {x0 + dl, y0 - 0.5f}, {x0 - 0.5f, y0 + 0.5f}, {x0 - 0.5f, y0 + dt}}, 4},
        {{{x1 - 0.5f, y0 - 0.5f}, {x1 - dr, y0 - 0.5f}, {x1 + 0.5f, y0 + 0.5f}, {x1 + 0.5f, y0 + dt}}, 4},
        {{{x1 - 0.5f, y1 + 0.5f}, {x1 - dr, y1 + 0.5f}, {x1 + 0.5f, y1 - 0.5f}, {x1 + 0.5f, y1 - db}}, 4},
        {{{x0 + 0.5f, y1 + 0.5f}, {x0 + dl, y1 + 0.5f}, {x0 - 0.5f, y1 - 0.5f}, {x0 - 0.5f, y1 - db}}, 4},
        {{{x0 + dl, y0 - 0.5f}, {x1 - dr, y0 - 0.5f}}, 2},
        {{{x0 + dl, y1 + 0.5f}, {x1 - dr, y1 + 0.5f}}, 2},
        {{{x0 - 0.5f, y0 + dt}, {x0 - 0.5f, y1 - db}}, 2},
        {{{x1 + 0.5f, y0 + dt}, {x1 + 0.5f, y1 - db}}, 2},
    };
    // Which corner of the quad's texture rectangle each fringe vertex extends.
    enum UvCorner { LT, RT, RB, LB };
    const UvCorner fringeUv[8][4] = {{LT, RT, LT, LB}, {RT, LT, RT, RB}, {RB, LB, RB, RT}, {LB, RB, LB, LT},
                                     {LT, RT},         {LB, RB},         {LT, LB},         {RT, RB}};
    for (int k = 0; k < 9; ++k) {
        const Slice& slice = slices[k];
        SRectF src = slice.source;
        if (aa) {
            const float sx = src.right - src.left, sy = src.bottom - src.top;
            // Example: a 4-texel corner drawn 8 pixels wide moves its left coordinate in by 0.5 *
            // 4 / 8 = 0.25 texel.
            if (slice.pull & PullLeft) {
                src.left += HalfPixel(sx, dl);
            }
            if (slice.pull & PullRight) {
                src.right -= HalfPixel(sx, dr);
            }
            if (slice.pull & PullTop) {
                src.top += HalfPixel(sy, dt);
            }
            if (slice.pull & PullBottom) {
                src.bottom -= HalfPixel(sy, db);
            }
        }
        // Texel coordinates become normalised here. push_quad stores them in m_last_quad_uv, which
        // the fringe loop then reads.
        push_quad(slice.destination, SRectF(src.left / width, src.top / height, src.right / width, src.bottom / height),
                  0.0f);
        // The centre slice (k = 8) touches no outer edge and gets no fringe.
        if (aa && k < 8) {
            setColor(tint, true);
            const SRectF& uv = m_last_quad_uv;
            for (unsigned i = 0; i < fringes[k].count; ++i) {
                const UvCorner corner = fringeUv[k][i];
                const SVec2 coordinate(corner == LT || corner == LB ? uv.left : uv.right,
                                       corner == LT || corner == RT ? uv.top : uv.bottom);
                push_vertex(fringes[k].points[i], coordinate);
            }
            // The opaque tint is restored for the next slice's quad.
            setColor(tint, false);
        }
    }
    // Without anti-aliasing, each slice has only its 4 vertices, so slice k's quad uses base 4k.
    if (!aa) {
        for (unsigned k = 0; k < 9; ++k) {
            push_indices(kQuadIndices, 6, 4 * k);
        }
        return;
    }
    push_indices(kNineSliceIndicesAA, 138, 0);
}

} // namespace Orv
