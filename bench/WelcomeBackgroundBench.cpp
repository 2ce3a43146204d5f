// One frame of the welcome panel's moving field on the headless OpenGL device: a tick of the scene and its paint
// into a 1280 x 720 render target, with the population of five simulated minutes (the scene was ticked and
// drawn at 60 frames a second for 300 s first, so the grass lies behind the viewer and the lights are as many
// as arrive and go). The goal: a frame under a tenth of a 60 fps frame (1.7 ms).
//
// execute:0 times the tick, the frame's quads and the recording of the draws (begin .. end); execute:1 also
// executes them (present) and waits for the GPU (glFinish). The "lights" counter gives the population,
// "allocs_per_frame" the heap allocations of a steady frame. BM_WelcomeFieldFirstFrame does the same with the
// scene as it starts, grass in front; BM_WelcomeFieldClearOnly is the same frame without the field, and
// BM_WelcomeFieldTickAndQuads the scene's own share without any graphics. Run it from the build's bin folder or
// anywhere: it finds resources/ beside itself.

#include "app/welcome/SFWBk.h"
#include "bench/CountingAllocator.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvapp/renderer/SRenderTarget.h"
#include "orvapp/renderer/SRenderer.h"
#include "orvcore/reflect/SReflectSystem.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/widget/SGuiApplication.h"
#include "tests/support/HeadlessGL.h"

#include <benchmark/benchmark.h>
#include <glad/gl.h>

#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace {

constexpr float Frame = 1.0f / 60.0f;
const Orv::SVec2 Size(1280.0f, 720.0f);

class BenchField : public Qvk::SFWBk {
public:
    void paint(Orv::SGraphics* graphics) { onPaint(graphics); }
};

enum class Draw { Field, ClearOnly };

void RunFrames(benchmark::State& state, float simulatedSeconds, Draw draw = Draw::Field) {
    const bool execute = state.range(0) != 0;
    std::error_code error;
    std::filesystem::current_path(std::filesystem::read_symlink("/proc/self/exe").parent_path(), error);
    static Orv::SColorChart chart;
    Orv::SColorChart::SetInUse(&chart);
    Orv::SReflectSystem::Init(false);
    auto application = std::make_unique<Orv::SGuiApplication>();
    {
        TestSupport::HeadlessGL gl;
        if (!gl.ok()) {
            state.SkipWithError("no OpenGL device (EGL surfaceless or an SDL video driver is needed)");
            return;
        }
        Orv::SRenderTarget* const target = Orv::SRenderer::CreateRenderTarget(1280, 720);
        Orv::SGraphics* const graphics = Orv::SRenderer::CreateGraphics(target);
        Qvk::SFWBk::ConstructArgs args = Qvk::SFWBk::MakeConstructArgs();
        args.seed = 11u;
        auto field = std::make_unique<BenchField>();
        field->construct(&args);
        field->setSize(Size);

        std::vector<Qvk::SFWBk::Quad> quads;
        for (float t = 0.0f; t < simulatedSeconds; t += Frame) {
            field->advance(Frame, Orv::SVec2(0.0f));
            field->buildFrame(Size, quads);
        }
        const auto frame = [&] {
            field->advance(Frame, Orv::SVec2(0.0f));
            graphics->begin();
            graphics->clear(Orv::SColorF("#141822"));
            if (draw == Draw::Field) {
                field->paint(graphics);
            }
            graphics->end();
            if (execute) {
                graphics->present();
                glFinish();
            }
        };
        frame(); // loads the textures and warms the draw records
        frame();
        const uint64_t allocations = BenchAllocations::Count();
        for (auto _ : state) {
            frame();
        }
        BenchAllocations::ReportPerFrame(state, allocations);
        state.counters["lights"] = static_cast<double>(field->getLights().size());
        field.reset();
        graphics->destroy();
        target->destroy();
        // The textures go with the resource manager, before the renderer closes.
        application.reset();
    }
    Orv::SColorChart::SetInUse(nullptr);
}

void BM_WelcomeFieldAfterFiveMinutes(benchmark::State& state) {
    RunFrames(state, 300.0f);
}

void BM_WelcomeFieldFirstFrame(benchmark::State& state) {
    RunFrames(state, 0.0f);
}

// The same frame without the field: the clear, the recording and the execution of an empty frame, for
// comparison.
void BM_WelcomeFieldClearOnly(benchmark::State& state) {
    RunFrames(state, 0.0f, Draw::ClearOnly);
}

// The scene's own work of a frame, without any graphics: the tick and the frame's quads.
void BM_WelcomeFieldTickAndQuads(benchmark::State& state) {
    static Orv::SColorChart chart;
    Orv::SColorChart::SetInUse(&chart);
    Orv::SReflectSystem::Init(false);
    auto application = std::make_unique<Orv::SGuiApplication>();
    Qvk::SFWBk::ConstructArgs args = Qvk::SFWBk::MakeConstructArgs();
    args.seed = 11u;
    auto field = std::make_unique<Qvk::SFWBk>();
    field->construct(&args);
    std::vector<Qvk::SFWBk::Quad> quads;
    for (float t = 0.0f; t < 300.0f; t += Frame) {
        field->advance(Frame, Orv::SVec2(0.0f));
        field->buildFrame(Size, quads);
    }
    const uint64_t allocations = BenchAllocations::Count();
    for (auto _ : state) {
        field->advance(Frame, Orv::SVec2(0.0f));
        field->buildFrame(Size, quads);
        benchmark::DoNotOptimize(quads.data());
    }
    BenchAllocations::ReportPerFrame(state, allocations);
    state.counters["lights"] = static_cast<double>(field->getLights().size());
    field.reset();
    application.reset();
    Orv::SColorChart::SetInUse(nullptr);
}

} // namespace

BENCHMARK(BM_WelcomeFieldAfterFiveMinutes)
    ->ArgName("execute")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_WelcomeFieldFirstFrame)->ArgName("execute")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WelcomeFieldClearOnly)->ArgName("execute")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WelcomeFieldTickAndQuads)->Unit(benchmark::kMicrosecond);
