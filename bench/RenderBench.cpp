#include "bench/CountingAllocator.h"
#include "orvapp/renderer/SIndexBuffer.h"
#include "orvapp/renderer/SRenderCommand.h"
#include "orvapp/renderer/SRenderContext.h"
#include "orvapp/renderer/SRenderTarget.h"
#include "orvapp/renderer/SRenderer.h"
#include "orvapp/renderer/STexture.h"
#include "orvapp/renderer/SVertexBuffer.h"
#include "orvcore/geometry/SRect.h"
#include "orvcore/math/SMatrix4x4.h"
#include "tests/support/HeadlessGL.h"

#include <benchmark/benchmark.h>
#include <glad/gl.h>

#include <vector>

// A frame of many small indexed draws into a 512 x 512 render target, on the headless OpenGL device (Mesa's
// llvmpipe on CI, so the figures include software rasterisation of tiny quads). Each draw is one 8 x 8 quad;
// every 16th draw switches the texture, the way a widget frame alternates shapes, glyphs and icons. The
// frame is recorded, executed and finished (glFinish); items per second is draws per second, and the
// "time_per_draw" counter is the whole frame's cost divided by its draws; "allocs_per_frame" counts the heap
// allocations of a frame (executed commands are kept for the next frame, so only the driver's remain).
static void BM_RenderFrameOfIndexedDraws(benchmark::State& state) {
    TestSupport::HeadlessGL gl;
    if (!gl.ok()) {
        state.SkipWithError("no OpenGL device (EGL surfaceless or an SDL video driver is needed)");
        return;
    }
    const unsigned draws = static_cast<unsigned>(state.range(0));
    constexpr float kSize = 512.0f;
    Orv::SRenderTarget* const target = Orv::SRenderer::CreateRenderTarget(512, 512);
    Orv::SRenderContext* const context = Orv::SRenderContext::Create(target);
    Orv::SVertexBuffer* const vertices = Orv::SRenderer::CreateVertexBuffer(nullptr, 0);
    Orv::SIndexBuffer* const indices = Orv::SRenderer::CreateIndexBuffer(nullptr, 0);
    std::vector<uint8_t> pixels(8 * 8 * 4, 200);
    Orv::STexture* const textures[2] = {
        Orv::SRenderer::CreateTexture(8, 8, pixels.data(), Orv::STextureDesc{}),
        Orv::SRenderer::CreateTexture(8, 8, pixels.data(), Orv::STextureDesc{}),
    };
    const Orv::SMatrix4x4 projection({{2.0f / kSize, 0.0f, 0.0f, -1.0f},
                                      {0.0f, -2.0f / kSize, 0.0f, 1.0f},
                                      {0.0f, 0.0f, 1.0f, 0.0f},
                                      {0.0f, 0.0f, 0.0f, 1.0f}});

    auto frame = [&] {
        // Geometry is refilled every frame, as the drawing interface does.
        vertices->clear();
        indices->clear();
        for (unsigned i = 0; i < draws; ++i) {
            const float x = static_cast<float>((i * 9) % 504);
            const float y = static_cast<float>((i * 9 / 504 * 9) % 504);
            const Orv::SColorF colour(1.0f, 0.5f, 0.25f, 0.75f);
            Orv::SVertexData corners[] = {
                Orv::SVertexData(Orv::SVec3(x, y, 0.0f), Orv::SVec2(0.0f, 0.0f), colour),
                Orv::SVertexData(Orv::SVec3(x + 8.0f, y, 0.0f), Orv::SVec2(1.0f, 0.0f), colour),
                Orv::SVertexData(Orv::SVec3(x + 8.0f, y + 8.0f, 0.0f), Orv::SVec2(1.0f, 1.0f), colour),
                Orv::SVertexData(Orv::SVec3(x, y + 8.0f, 0.0f), Orv::SVec2(0.0f, 1.0f), colour),
            };
            unsigned quad[] = {0, 1, 2, 0, 2, 3};
            indices->append(quad, 6, vertices->append(corners, 4) - 3);
        }
        vertices->update();
        indices->update();

        context->clearCommands();
        context->pushViewport(0.0f, 0.0f, kSize, kSize);
        context->pushProjectionMatrix(projection);
        context->pushClear(Orv::SColorF(0.0f, 0.0f, 0.0f, 0.0f));
        for (unsigned i = 0; i < draws; ++i) {
            if (i % 16 == 0) {
                context->pushTexture(textures[(i / 16) % 2]);
            }
            context->pushDrawIndexed(Orv::SRenderCommand_DrawIndexed::TriangleList, vertices, indices, i * 6, 6);
        }
        context->render();
        glFinish();
    };
    frame(); // grows the arrays and fills the command pool
    const uint64_t allocations = BenchAllocations::Count();
    for (auto _ : state) {
        frame();
    }
    BenchAllocations::ReportPerFrame(state, allocations);
    state.SetItemsProcessed(state.iterations() * draws);
    state.counters["time_per_draw"] = benchmark::Counter(static_cast<double>(state.iterations() * draws),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);

    textures[0]->destroy();
    textures[1]->destroy();
    indices->destroy();
    vertices->destroy();
    context->destroy();
    target->destroy();
}
// Wall-clock time: llvmpipe rasterises on its own threads.
BENCHMARK(BM_RenderFrameOfIndexedDraws)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Recording alone: the cost of the push operations and of clearing the list, without any GPU work.
static void BM_RenderRecordCommands(benchmark::State& state) {
    TestSupport::HeadlessGL gl;
    if (!gl.ok()) {
        state.SkipWithError("no OpenGL device (EGL surfaceless or an SDL video driver is needed)");
        return;
    }
    const unsigned draws = static_cast<unsigned>(state.range(0));
    Orv::SRenderTarget* const target = Orv::SRenderer::CreateRenderTarget(16, 16);
    Orv::SRenderContext* const context = Orv::SRenderContext::Create(target);
    for (auto _ : state) {
        for (unsigned i = 0; i < draws; ++i) {
            context->pushDrawIndexed(Orv::SRenderCommand_DrawIndexed::TriangleList, nullptr, nullptr, i * 6, 6);
        }
        context->clearCommands();
    }
    state.SetItemsProcessed(state.iterations() * draws);
    context->destroy();
    target->destroy();
}
BENCHMARK(BM_RenderRecordCommands)->Arg(1000);
