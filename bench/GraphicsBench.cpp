#include "bench/CountingAllocator.h"
#include "orvapp/graphics/SBrush.h"
#include "orvapp/graphics/SGpuGraphics.h"
#include "orvapp/renderer/SRenderTarget.h"
#include "orvapp/renderer/SRenderer.h"
#include "orvapp/renderer/STexture.h"
#include "tests/support/HeadlessGL.h"

#include <benchmark/benchmark.h>
#include <glad/gl.h>

#include <vector>

// One frame of 10,000 shapes through the 2D drawing interface into a 512 x 512 render target on the headless
// OpenGL device: runs of 50 of a kind, cycling through filled rectangles, rounded rectangles, ellipses and
// textured rectangles, the way a widget tree paints panels, buttons, knobs and images. The frame is
// recorded and converted (end); with execute:1 also executed (present) and finished (glFinish). Wall clock.
//
// BM_GraphicsFrameBatched lets consecutive compatible shapes share one indexed draw. BM_GraphicsFrameOneDrawEach
// draws the same shapes but ends every batch after each shape by switching between two scissor rectangles
// that both cover the whole target, so each shape becomes its own indexed draw (plus one scissor change).
// The ratio of the two is what batching buys; the "draws" counter gives the indexed draws per frame, and
// "allocs_per_frame" the heap allocations of a steady frame (the recorded calls and the render commands are
// kept across frames, so 0 without execution; with it, whatever the GL driver allocates).

namespace {

constexpr unsigned kShapes = 10000;
constexpr unsigned kRun = 50;

// Returns the frame's mesh records: its indexed draws.
int64_t DrawFrame(Orv::SGpuGraphics& graphics, Orv::STexture* texture, bool oneDrawEach, bool execute) {
    const Orv::SBrush brush(Orv::SColorF(0.2f, 0.6f, 0.9f, 0.8f));
    const Orv::SColorF white(1.0f, 1.0f, 1.0f, 1.0f);
    const Orv::SRectF whole(-1.0f, -1.0f, -1.0f, -1.0f);
    const Orv::STextureRenderParams params;
    graphics.begin();
    graphics.clear(Orv::SColorF(0.0f, 0.0f, 0.0f, 1.0f));
    for (unsigned i = 0; i < kShapes; ++i) {
        const float x = static_cast<float>((i * 13) % 496);
        const float y = static_cast<float>((i * 7) % 496);
        const Orv::SRectF rect(x, y, x + 16.0f, y + 12.0f);
        switch ((i / kRun) % 4) {
        case 0:
            graphics.fillRect(brush, rect);
            break;
        case 1:
            graphics.fillRoundRect(brush, rect, Orv::SRectCornerF(4.0f));
            break;
        case 2:
            graphics.fillEllipse(brush, rect, 0);
            break;
        default:
            graphics.drawTexture(texture, rect, white, whole, params);
            break;
        }
        if (oneDrawEach) {
            graphics.setScissor(i % 2 == 0 ? Orv::SRect(0, 0, 512, 512) : Orv::SRect(0, 0, 513, 513));
        }
    }
    int64_t draws = 0;
    for (const Orv::SGpuGraphics::DrawCall* call : graphics.getDrawCalls()) {
        draws += call->m_kind == Orv::SGpuGraphics::MeshRender ? 1 : 0;
    }
    graphics.end();
    if (execute) {
        graphics.present();
        glFinish();
    }
    return draws;
}

void RunFrames(benchmark::State& state, bool oneDrawEach) {
    const bool execute = state.range(0) != 0;
    TestSupport::HeadlessGL gl;
    if (!gl.ok()) {
        state.SkipWithError("no OpenGL device (EGL surfaceless or an SDL video driver is needed)");
        return;
    }
    Orv::SRenderTarget* const target = Orv::SRenderer::CreateRenderTarget(512, 512);
    auto* const graphics = static_cast<Orv::SGpuGraphics*>(Orv::SRenderer::CreateGraphics(target));
    std::vector<uint8_t> pixels(16 * 16 * 4, 200);
    Orv::STexture* const texture = Orv::SRenderer::CreateTexture(16, 16, pixels.data(), Orv::STextureDesc{});
    if (graphics == nullptr || texture == nullptr) {
        state.SkipWithError("graphics or texture could not be made");
        return;
    }
    // The first frame warms the batch arrays and the driver.
    const int64_t draws = DrawFrame(*graphics, texture, oneDrawEach, execute);
    DrawFrame(*graphics, texture, oneDrawEach, execute); // and the second reuses the first one's records
    const uint64_t allocations = BenchAllocations::Count();
    for (auto _ : state) {
        DrawFrame(*graphics, texture, oneDrawEach, execute);
    }
    BenchAllocations::ReportPerFrame(state, allocations);
    state.counters["draws"] = static_cast<double>(draws);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kShapes);
    texture->destroy();
    graphics->destroy();
    target->destroy();
}

void BM_GraphicsFrameBatched(benchmark::State& state) {
    RunFrames(state, false);
}

void BM_GraphicsFrameOneDrawEach(benchmark::State& state) {
    RunFrames(state, true);
}

} // namespace

BENCHMARK(BM_GraphicsFrameBatched)->ArgName("execute")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GraphicsFrameOneDrawEach)
    ->ArgName("execute")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
