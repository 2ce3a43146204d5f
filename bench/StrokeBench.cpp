#include "orvapp/graphics/SGpuGraphics.h"
#include "orvapp/graphics/SPen.h"
#include "orvapp/graphics/SPolygonPoint.h"
#include "orvapp/renderer/SIndexBuffer.h"
#include "orvapp/renderer/SMesh.h"
#include "orvapp/renderer/SRenderTarget.h"
#include "orvapp/renderer/SRenderer.h"
#include "orvapp/renderer/SVertexBuffer.h"
#include "tests/support/HeadlessGL.h"

#include <benchmark/benchmark.h>
#include <glad/gl.h>

#include <array>

// One frame of 10,000 stroked shapes through the 2D drawing interface into a 512 x 512 render target on the
// headless OpenGL device: runs of 50 of a kind, cycling through flat and round-capped lines, hairlines,
// rectangles, rounded rectangles, ellipses (automatic segments) and five-point polylines, the way widgets
// draw borders, dividers, knobs and curves. The frame is recorded and converted (end); with execute:1 also
// executed (present) and finished (glFinish). Wall clock.
//
// BM_StrokeFrame draws all kinds, with anti-aliasing on (aa:1) or off (aa:0). BM_StrokeKind draws 10,000 of
// one kind (kind: 0 flat line, 1 round line, 2 hairline, 3 rectangle, 4 rounded rectangle, 5 ellipse,
// 6 polyline), recorded and converted only, to show what each kind costs. The counters give the batch mesh's
// vertices and indices per frame.

namespace {

constexpr unsigned kShapes = 10000;
constexpr unsigned kRun = 50;
constexpr unsigned kKinds = 7;

struct Counts {
    double vertices = 0;
    double indices = 0;
};

void DrawShape(Orv::SGpuGraphics& graphics, unsigned kind, unsigned i) {
    static const Orv::SPen flat(Orv::SColorF(0.2f, 0.6f, 0.9f, 0.8f), 2.0f);
    static const Orv::SPen round(Orv::SColorF(0.9f, 0.6f, 0.2f, 0.8f), 4.0f, Orv::EStrokeAlign::Center,
                                 Orv::ECapStyle::Round);
    static const Orv::SPen border(Orv::SColorF(0.3f, 0.9f, 0.3f, 0.8f), 1.0f, Orv::EStrokeAlign::Inside);
    static const Orv::SRectF uniform(1.0f, 1.0f, 1.0f, 1.0f);
    const float x = static_cast<float>((i * 13) % 480);
    const float y = static_cast<float>((i * 7) % 480);
    const Orv::SRectF rect(x, y, x + 24.0f, y + 16.0f);
    switch (kind) {
    case 0:
        graphics.drawLine(flat, Orv::SVec3(x, y, 0.0f), Orv::SVec3(x + 24.0f, y + 10.0f, 0.0f));
        break;
    case 1:
        graphics.drawLine(round, Orv::SVec3(x, y, 0.0f), Orv::SVec3(x + 24.0f, y + 10.0f, 0.0f));
        break;
    case 2:
        graphics.drawHairline(Orv::SVec3(x, y, 0.0f), Orv::SVec3(x + 24.0f, y, 0.0f), flat.getColor());
        break;
    case 3:
        graphics.drawRect(border, rect, uniform);
        break;
    case 4:
        graphics.drawRoundRect(border, rect, Orv::SRectCornerF(5.0f), uniform);
        break;
    case 5:
        graphics.drawEllipse(flat, rect, 0);
        break;
    default: {
        const Orv::SColorF white(1.0f, 1.0f, 1.0f, 1.0f);
        const std::array<Orv::SPolygonPoint, 5> points = {
            Orv::SPolygonPoint(Orv::SVec3(x, y + 8.0f, 0.0f), white, 0.5f, 0.5f),
            Orv::SPolygonPoint(Orv::SVec3(x + 6.0f, y, 0.0f), white, 0.5f, 0.5f),
            Orv::SPolygonPoint(Orv::SVec3(x + 12.0f, y + 16.0f, 0.0f), white, 0.5f, 0.5f),
            Orv::SPolygonPoint(Orv::SVec3(x + 18.0f, y, 0.0f), white, 0.5f, 0.5f),
            Orv::SPolygonPoint(Orv::SVec3(x + 24.0f, y + 8.0f, 0.0f), white, 0.5f, 0.5f)};
        graphics.drawPolyline(flat, points.data(), static_cast<unsigned>(points.size()), false);
        break;
    }
    }
}

// kind < kKinds draws only that kind; otherwise all kinds in runs.
Counts DrawFrame(Orv::SGpuGraphics& graphics, unsigned kind, bool execute) {
    graphics.begin();
    graphics.clear(Orv::SColorF(0.0f, 0.0f, 0.0f, 1.0f));
    for (unsigned i = 0; i < kShapes; ++i) {
        DrawShape(graphics, kind < kKinds ? kind : (i / kRun) % kKinds, i);
    }
    Counts counts;
    counts.vertices = static_cast<double>(graphics.getBatchMesh()->getVertexBuffer()->size());
    counts.indices = static_cast<double>(graphics.getBatchMesh()->getIndexBuffer()->size());
    graphics.end();
    if (execute) {
        graphics.present();
        glFinish();
    }
    return counts;
}

void RunFrames(benchmark::State& state, unsigned kind, bool antiAliasing, bool execute) {
    TestSupport::HeadlessGL gl;
    if (!gl.ok()) {
        state.SkipWithError("no OpenGL device (EGL surfaceless or an SDL video driver is needed)");
        return;
    }
    Orv::SRenderTarget* const target = Orv::SRenderer::CreateRenderTarget(512, 512);
    auto* const graphics = static_cast<Orv::SGpuGraphics*>(Orv::SRenderer::CreateGraphics(target));
    if (graphics == nullptr) {
        state.SkipWithError("graphics could not be made");
        return;
    }
    graphics->setAntiAliasing(antiAliasing);
    // The first frame warms the batch arrays and the driver.
    const Counts counts = DrawFrame(*graphics, kind, execute);
    for (auto _ : state) {
        DrawFrame(*graphics, kind, execute);
    }
    state.counters["vertices"] = counts.vertices;
    state.counters["indices"] = counts.indices;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kShapes);
    graphics->destroy();
    target->destroy();
}

void BM_StrokeFrame(benchmark::State& state) {
    RunFrames(state, kKinds, state.range(0) != 0, state.range(1) != 0);
}

void BM_StrokeKind(benchmark::State& state) {
    RunFrames(state, static_cast<unsigned>(state.range(0)), true, false);
}

} // namespace

BENCHMARK(BM_StrokeFrame)
    ->ArgNames({"aa", "execute"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_StrokeKind)->ArgName("kind")->DenseRange(0, kKinds - 1)->Unit(benchmark::kMillisecond)->UseRealTime();
