// Scrolling the strip page preview, two ways.
//
// BM_StripPreviewWindowNotch is what a user's wheel notch costs: the program with its main window and the
// generator window ("生成", 1000 x 720) on the display, over a generated three-minute piece on the 30-note strip
// (eighth notes at 120 BPM climbing through its keys), a notch handed to the preview's wheel handler,
// then the program's own frames (the application's pump: every window's tick, layout, paint and presentation)
// until the frame that shows the scrolled pages has been presented. Processor time of the
// whole process (all threads, the software rasteriser's included) per notch at zoom 3 and at zoom 1 (the argument is
// the zoom times 10; at 0.5 the whole strip fits the view and a notch scrolls nothing). Run it as the program runs, on
// the X display: `xvfb-run -s "-screen 0 1280x800x24" build/rel/bin/bench_StripPreviewBench` (without DISPLAY SDL's
// offscreen driver presents nothing). Counters: median_ms and best_ms (the median and the cheapest notch), frames (the
// program's frames of the median notch), draws, clears, binds and copies (draw calls, target clears, render target
// bindings and copies between targets of a notch, all windows; the median: two copies move the rows, a third is the
// view copied out into the window), redrawn_px (the pixels the generator window's frame redrew, its whole area when
// it redrew the whole window; the median), view_w and view_h (the preview's size in pixels).
//
// BM_StripPreviewScroll is the preview's own paint on the headless OpenGL device (EGL, llvmpipe) at the window's
// size, 1000 x 720: one frame is one wheel notch down through the whole strip, wrapping at the end: the offset,
// the view's tick (where its own target follows) and the paint of a target of that size, finished (glFinish); no
// window, no presentation.
// Processor time per frame at zoom 3 and at zoom 0.5. Goal: median under 8 ms at zoom 3, under 16 ms at 0.5.
//
// Counters: median_ms (processor time of the median frame), repaint_ms (a frame in which nothing changed, after the
// scrolling), vertices and triangles (what the median frame handed to the rasteriser through the window's graphics: a
// frame shown from the view's own target counts only the copy there), draws, clears and copies (draw calls, target
// clears and copies between targets of the median frame, the view's own included), frames (notches through the
// strip), pages, and
// frame_per_pdf: the median frame over the time of writing the same pages to a PDF file in the same run.

#include "app/editor/UIProjectEditor.h"
#include "app/generator/UIDrawingGeneratorPanel.h"
#include "app/generator/UIDrawingGeneratorWindow.h"
#include "app/generator/UIPDFDrawingView.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/services/AppHost.h"
#include "orvapp/graphics/SGpuGraphics.h"
#include "orvapp/renderer/SIndexBuffer.h"
#include "orvapp/renderer/SMesh.h"
#include "orvapp/renderer/SRenderStatistics.h"
#include "orvapp/renderer/SRenderTarget.h"
#include "orvapp/renderer/SRenderer.h"
#include "orvapp/renderer/SVertexBuffer.h"
#include "orvapp/window/SGlobalTickObject.h"
#include "orvcore/reflect/SReflectSystem.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SGuiContext.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/generator/DrawingGenerator.h"
#include "qvkeditor/generator/Generator_PDFProgram.h"
#include "qvkeditor/instrument/FixedInstrument.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_30Note.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"
#include "tests/support/HeadlessGL.h"

#include "bench/CpuTime.h"
#include "bench/MainWindowBench.h"

#include <benchmark/benchmark.h>
#include <glad/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr unsigned Width = 1000;
constexpr unsigned Height = 720;

// The view with its layout step in reach.
class View : public Qvk::UIPDFDrawingView {
public:
    using UIPDFDrawingView::onArrange;
    using UIPDFDrawingView::onPaint;
    using UIPDFDrawingView::onTick;
};

// Three minutes of eighth notes at 120 BPM (four a second), one key of the box after the other.
void FillPiece(Qvk::Project& project) {
    auto* box = dynamic_cast<Qvk::FixedInstrument*>(project.getInstrument());
    std::vector<uint32_t> keys;
    for (int key = 0; key < 128; ++key) {
        if (box != nullptr && box->getRange().get(key) != 0) {
            keys.push_back(static_cast<uint32_t>(key));
        }
    }
    Qvk::Track* track = project.getArrangedTracks()[0];
    const int eighth = project.getPPQ() / 2;
    for (int i = 0; i < 3 * 60 * 4 && !keys.empty(); ++i) {
        track->addEvent(new Qvk::Track::NoteEvent(keys[static_cast<size_t>(i) % keys.size()], i * eighth, 0));
    }
    project.reorder();
}

// Counts the program's frames: one a turn of every window's tick, layout and paint.
class FrameCount : public Orv::SGlobalTickObject {
public:
    int frames() const { return m_frames; }
    void onEndTick() override { ++m_frames; }

private:
    int m_frames = 0;
};

// Pumps the program until `done` holds, at most `seconds` of wall time; whether it did.
bool PumpUntil(Qvk::Application& app, const std::function<bool()>& done, double seconds = 30.0) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        app.pump();
    }
    return true;
}

void BM_StripPreviewWindowNotch(benchmark::State& state) {
    const float zoom = static_cast<float>(state.range(0)) / 10.0f;
    MainWindowBench::Program program;
    if (!program.started()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    Qvk::Application& app = program.app();
    Qvk::Project* project =
        app.getEditor()->newProjectFromInstrumnetClass(Qvk::Instrument_Preset_PaperStripMusicBox_30Note::StaticClass());
    Qvk::UIMainWindow* main = app.getMainWindow();
    if (project == nullptr || main == nullptr) {
        state.SkipWithError("the program did not start");
        return;
    }
    FillPiece(*project);
    program.pump(4);
    main->generate();
    Qvk::UIDrawingGeneratorWindow* window = nullptr;
    Qvk::UIPDFDrawingView* view = nullptr;
    const bool shown = PumpUntil(app, [&] {
        Qvk::UIProjectEditor* editor = main->getProjectEditor();
        window = editor != nullptr ? editor->getDrawingGeneratorWindow() : nullptr;
        view = window != nullptr ? window->getPanel()->getPreviewView() : nullptr;
        return view != nullptr && view->getGeometry().getSize().x > 100.0f && view->getRenderTarget() != nullptr;
    });
    if (!shown) {
        state.SkipWithError("the generator window did not open");
        return;
    }
    // The window turns in as it opens (once it has been drawn): the notches start when it has been still for a
    // while, neither animating nor drawn.
    const Orv::SGuiContext* context = window->getContext();
    auto still = std::chrono::steady_clock::now();
    const bool settled = PumpUntil(app, [&] {
        const uint64_t painted = context->getPaintedFrames();
        app.pump();
        const auto now = std::chrono::steady_clock::now();
        if (window->isTransitioning() || context->getPaintedFrames() != painted) {
            still = now;
        }
        return now - still > std::chrono::milliseconds(800);
    });
    if (!settled) {
        state.SkipWithError("the generator window kept moving");
        return;
    }
    view->zoom = Orv::SVec2(zoom, zoom);
    view->setOffset(Orv::SVec2(0.0f, 0.0f));
    program.pump(10);
    const float range = std::max(0.0f, view->getScrollRange().y);

    FrameCount count;
    std::vector<double> times;
    std::vector<double> frames;
    std::vector<double> draws;
    std::vector<double> clears;
    std::vector<double> binds;
    std::vector<double> copies;
    std::vector<double> pixels;
    // One notch: the wheel, then the program's frame that shows it.
    const auto notch = [&] {
        if (view->offset.y - 100.0f < -range - 99.0f) {
            view->setOffset(Orv::SVec2(view->offset.x, 0.0f));
            program.pump(4);
        }
        const int before = count.frames();
        const float from = view->offset.y;
        const double start = BenchSupport::CpuSeconds();
        const Orv::SRenderStatistics statsBefore = Orv::SRenderer::GetStatistics();
        // What the view's wheel handler does with a notch (the window's own pointer state is the display's, which
        // a benchmark does not steer).
        view->turnWheel(-1.0f, view->getGeometry().getSize() * 0.5f, false);
        // The frame whose tick brings the view's own target up to date and whose paint shows it.
        const bool caught = PumpUntil(
            app, [&] { return count.frames() >= before + 1 && !view->isDirty() && !view->isTargetStale(); }, 10.0);
        times.push_back(BenchSupport::CpuSeconds() - start);
        const Orv::SRenderStatistics spent = Orv::SRenderer::GetStatistics() - statsBefore;
        draws.push_back(static_cast<double>(spent.drawCalls));
        clears.push_back(static_cast<double>(spent.clears));
        binds.push_back(static_cast<double>(spent.targetBinds));
        copies.push_back(static_cast<double>(spent.copies));
        frames.push_back(static_cast<double>(count.frames() - before));
        // The pixels the generator window's frame redrew: its region, or the whole window.
        double redrawn = 0.0;
        for (const Orv::SRect& rect : context->getLastPaintRegion()) {
            redrawn += static_cast<double>(rect.right - rect.left) * static_cast<double>(rect.bottom - rect.top);
        }
        if (context->getLastPaintRegion().empty() && context->getMainTarget() != nullptr) {
            redrawn = static_cast<double>(context->getMainTarget()->getWidth()) *
                      static_cast<double>(context->getMainTarget()->getHeight());
        }
        pixels.push_back(redrawn);
        return caught && view->offset.y != from;
    };
    if (!notch()) {
        state.SkipWithError("the preview did not scroll");
        return;
    }
    times.clear();
    frames.clear();
    draws.clear();
    clears.clear();
    binds.clear();
    copies.clear();
    pixels.clear();
    for (auto _ : state) {
        if (!notch()) {
            state.SkipWithError("the preview did not scroll");
            return;
        }
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0.0 : values[values.size() / 2];
    };
    state.counters["median_ms"] = median(times) * 1e3;
    state.counters["best_ms"] = times.empty() ? 0.0 : *std::min_element(times.begin(), times.end()) * 1e3;
    state.counters["frames"] = median(frames);
    state.counters["draws"] = median(draws);
    state.counters["clears"] = median(clears);
    state.counters["binds"] = median(binds);
    state.counters["copies"] = median(copies);
    state.counters["redrawn_px"] = median(pixels);
    const float scale = view->getGeometry().getLayoutScale();
    state.counters["view_w"] = view->getGeometry().getSize().x * scale;
    state.counters["view_h"] = view->getGeometry().getSize().y * scale;
}

void BM_StripPreviewScroll(benchmark::State& state) {
    const float zoom = static_cast<float>(state.range(0)) / 10.0f;
    Orv::SColorChart chart;
    Orv::SColorChart::SetInUse(&chart);
    Orv::SReflectSystem::Init(false);
    auto application = std::make_unique<Orv::SGuiApplication>();
    {
        TestSupport::HeadlessGL gl;
        if (!gl.ok()) {
            state.SkipWithError("no OpenGL device (EGL surfaceless or an SDL video driver is needed)");
            return;
        }
        auto editor = std::make_unique<Qvk::Editor>();
        Qvk::AppHost engineHost;
        engineHost.setEditor(editor.get());
        Qvk::Project* project =
            editor->newProjectFromInstrumnetClass(Qvk::Instrument_Preset_PaperStripMusicBox_30Note::StaticClass());
        FillPiece(*project);
        Qvk::DrawingGenerator* generator = project->getInstrument()->getDrawingGenerator();
        generator->generator();

        // The PDF of the same pages, timed once.
        const std::string pdf = "/tmp/qvk_bench_preview_" + std::to_string(getpid()) + ".pdf";
        const double pdfStart = BenchSupport::CpuSeconds();
        const bool written = generator->save(Orv::U8String(pdf.c_str()));
        const double pdfSeconds = BenchSupport::CpuSeconds() - pdfStart;
        std::remove(pdf.c_str());
        if (!written) {
            state.SkipWithError("the PDF was not written");
        }

        Orv::SRenderTarget* const target = Orv::SRenderer::CreateRenderTarget(Width, Height);
        Orv::SGraphics* const graphics = Orv::SRenderer::CreateGraphics(target);
        auto* view = new View();
        View::ConstructArgs args = View::MakeConstructArgs();
        view->construct(&args);
        view->setSize(Orv::SVec2(static_cast<float>(Width), static_cast<float>(Height)));
        Orv::SArray<Orv::SWidget*> children;
        view->onArrange(children); // sizes the view's own target and draws it once
        view->zoom = Orv::SVec2(zoom, zoom);
        view->setOffset(Orv::SVec2(0.0f, 0.0f));
        const float range = std::max(0.0f, view->getScrollRange().y);

        // The window's batch: what one frame handed to the rasteriser.
        const Orv::SMesh* const batch = dynamic_cast<Orv::SGpuGraphics*>(graphics) != nullptr
                                            ? static_cast<Orv::SGpuGraphics*>(graphics)->getBatchMesh()
                                            : nullptr;

        std::vector<double> times;
        std::vector<double> vertices;
        std::vector<double> triangles;
        times.reserve(4096);
        vertices.reserve(4096);
        triangles.reserve(4096);
        // One frame of the program: the tick (where the view catches up with changes), then the window's paint.
        const auto paint = [&] {
            view->onTick(1.0f / 60.0f);
            graphics->begin();
            graphics->clear(Orv::SColorF(0.0f, 0.0f, 0.0f, 1.0f));
            view->onPaint(graphics);
            graphics->end();
            graphics->present();
            // The rasteriser may keep work queued until something reads the result: every frame waits for its own.
            glFinish();
            if (batch != nullptr) {
                vertices.push_back(static_cast<double>(batch->getVertexBuffer()->size()));
                triangles.push_back(static_cast<double>(batch->getIndexBuffer()->size() / 3));
            }
        };
        std::vector<double> draws;
        std::vector<double> clears;
        std::vector<double> copies;
        draws.reserve(4096);
        clears.reserve(4096);
        copies.reserve(4096);
        const auto frame = [&] {
            const double start = BenchSupport::CpuSeconds();
            const Orv::SRenderStatistics before = Orv::SRenderer::GetStatistics();
            const float next = view->offset.y - 100.0f;
            view->setOffset(Orv::SVec2(view->offset.x, next < -range - 99.0f ? 0.0f : next));
            paint();
            times.push_back(BenchSupport::CpuSeconds() - start);
            const Orv::SRenderStatistics spent = Orv::SRenderer::GetStatistics() - before;
            draws.push_back(static_cast<double>(spent.drawCalls));
            clears.push_back(static_cast<double>(spent.clears));
            copies.push_back(static_cast<double>(spent.copies));
        };
        frame();
        times.clear();
        vertices.clear();
        triangles.clear();
        draws.clear();
        clears.clear();
        copies.clear();
        for (auto _ : state) {
            frame();
        }
        const auto median = [](std::vector<double>& values) {
            std::sort(values.begin(), values.end());
            return values.empty() ? 0.0 : values[values.size() / 2];
        };
        const double frameMedian = median(times);
        state.counters["median_ms"] = frameMedian * 1e3;
        state.counters["vertices"] = median(vertices);
        state.counters["triangles"] = median(triangles);
        state.counters["draws"] = median(draws);
        state.counters["clears"] = median(clears);
        state.counters["copies"] = median(copies);

        // Frames with nothing changed, once the view has caught up.
        paint();
        std::vector<double> repaints;
        for (int i = 0; i < 15; ++i) {
            const double start = BenchSupport::CpuSeconds();
            paint();
            repaints.push_back(BenchSupport::CpuSeconds() - start);
        }
        state.counters["repaint_ms"] = median(repaints) * 1e3;
        state.counters["frames"] = std::ceil(range / 100.0f) + 1.0f;
        state.counters["pages"] = static_cast<double>(
            dynamic_cast<Qvk::Generator_PDFProgram*>(generator->getCurrentProgram())->getPages().size());
        state.counters["frame_per_pdf"] = pdfSeconds > 0.0 ? frameMedian / pdfSeconds : 0.0;
        view->destroyAll(true);
        graphics->destroy();
        target->destroy();
        engineHost.setEditor(nullptr);
        editor.reset();
    }
    application.reset();
    Orv::SColorChart::SetInUse(nullptr);
}

} // namespace

BENCHMARK(BM_StripPreviewWindowNotch)
    ->Arg(30)
    ->Arg(10)
    ->Iterations(20)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StripPreviewScroll)->Arg(30)->Arg(5)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
