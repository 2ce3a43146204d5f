// What the basic pieces of a view's frame cost on the headless OpenGL device (EGL, llvmpipe) at 1000 x 720,
// the strip preview's size: processor time of one frame recorded, executed and finished (glFinish), so that the
// rasteriser's threads count too. The argument picks what the frame draws after its clear:
//   0  nothing (the clear alone)
//   1  a whole render target of the same size, as a canvas pastes its picture into the window
//   2  one opaque rectangle over the whole target, as a page
//   3  2,000 short anti-aliased lines of 0.9 px, as a page's dashes
//   4  the rectangle and the lines under a mask texture and an effect (the complete shader)
//   5  a second clear under a scissor 5 pixels inside the target, as a clipped widget's mask is cleared
//   6  the rectangle under a mask of the target's size, as a clipped widget's background
// A software rasteriser's cost follows the pixels each fragment shader runs for and the primitives set up, so
// the counters give the frame's draws, primitives, program switches and bytes uploaded beside the time.

#include "orvapp/graphics/SBrush.h"
#include "orvapp/graphics/SEffect.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvapp/graphics/SPen.h"
#include "orvapp/renderer/SRenderStatistics.h"
#include "orvapp/renderer/SRenderTarget.h"
#include "orvapp/renderer/SRenderer.h"
#include "tests/support/HeadlessGL.h"

#include "bench/CpuTime.h"

#include <benchmark/benchmark.h>
#include <glad/gl.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

constexpr unsigned Width = 1000;
constexpr unsigned Height = 720;

void DrawLines(Orv::SGraphics& graphics) {
    const Orv::SPen pen(Orv::SColorF(0.0f, 0.0f, 0.0f, 1.0f), 0.9f);
    for (int i = 0; i < 2000; ++i) {
        const float x = static_cast<float>(i % 50) * 20.0f;
        const float y = static_cast<float>(i / 50) * 18.0f;
        graphics.drawLine(pen, Orv::SVec3(x, y, 0.0f), Orv::SVec3(x + 4.0f, y, 0.0f));
    }
}

void DrawFrame(Orv::SGraphics& graphics, Orv::SRenderTarget* picture, int what) {
    const Orv::SVec2 size(static_cast<float>(Width), static_cast<float>(Height));
    const Orv::SBrush white(Orv::SColorF(1.0f, 1.0f, 1.0f, 1.0f));
    graphics.begin();
    graphics.clear(Orv::SColorF(0.0f, 0.0f, 0.0f, 0.0f));
    switch (what) {
    case 1:
        graphics.setAutoPixelAlignment(false);
        graphics.drawTexture(picture, Orv::SVec3(0.0f, 0.0f, 0.0f), size, Orv::SColorF(1.0f, 1.0f, 1.0f, 1.0f),
                             Orv::SRectF(-1.0f, -1.0f, -1.0f, -1.0f), Orv::STextureRenderParams());
        graphics.setAutoPixelAlignment(true);
        break;
    case 2:
        graphics.fillRect(white, Orv::SVec3(0.0f, 0.0f, 0.0f), size);
        break;
    case 3:
        DrawLines(graphics);
        break;
    case 4: {
        Orv::SEffect effect;
        effect.m_saturation = 0.5f;
        graphics.setEffect(effect);
        graphics.setMaskTexture(picture);
        graphics.fillRect(white, Orv::SVec3(0.0f, 0.0f, 0.0f), size);
        DrawLines(graphics);
        graphics.setMaskTexture(nullptr);
        graphics.setEffect(Orv::SEffect());
        break;
    }
    case 5:
        graphics.setScissor(Orv::SRect(5, 5, static_cast<int32_t>(Width) - 5, static_cast<int32_t>(Height) - 5));
        graphics.clear(Orv::SColorF(0.0f, 0.0f, 0.0f, 1.0f));
        graphics.setScissor(Orv::SRect(0, 0, -1, -1));
        break;
    case 6:
        graphics.setMaskTexture(picture);
        graphics.fillRect(white, Orv::SVec3(0.0f, 0.0f, 0.0f), size);
        graphics.setMaskTexture(nullptr);
        break;
    default:
        break;
    }
    graphics.end();
    graphics.present();
    glFinish();
}

void BM_RenderPixelCost(benchmark::State& state) {
    TestSupport::HeadlessGL gl;
    if (!gl.ok()) {
        state.SkipWithError("no OpenGL device (EGL surfaceless or an SDL video driver is needed)");
        return;
    }
    Orv::SRenderTarget* const target = Orv::SRenderer::CreateRenderTarget(Width, Height);
    Orv::SRenderTarget* const picture = Orv::SRenderer::CreateRenderTarget(Width, Height);
    Orv::SGraphics* const graphics = target != nullptr ? Orv::SRenderer::CreateGraphics(target) : nullptr;
    if (graphics == nullptr || picture == nullptr) {
        state.SkipWithError("graphics or render targets could not be made");
        return;
    }
    const int what = static_cast<int>(state.range(0));
    DrawFrame(*graphics, picture, what); // compiles the shader variants the frame needs
    std::vector<double> times;
    for (auto _ : state) {
        const double start = BenchSupport::CpuSeconds();
        DrawFrame(*graphics, picture, what);
        times.push_back(BenchSupport::CpuSeconds() - start);
    }
    std::sort(times.begin(), times.end());
    const Orv::SRenderStatistics& frame = graphics->getFrameStatistics();
    state.counters["median_ms"] = times.empty() ? 0.0 : times[times.size() / 2] * 1e3;
    state.counters["draws"] = static_cast<double>(frame.drawCalls);
    state.counters["primitives"] = static_cast<double>(frame.primitives);
    state.counters["programs"] = static_cast<double>(frame.programSwitches);
    state.counters["upload_kb"] = static_cast<double>(frame.uploadedBytes) / 1024.0;
    graphics->destroy();
    picture->destroy();
    target->destroy();
}

} // namespace

BENCHMARK(BM_RenderPixelCost)->DenseRange(0, 6)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
