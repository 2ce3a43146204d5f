// The piano roll of the main window with a project of 100,000 notes open, drawn and presented on a real X window
// (on Xvfb: Mesa's llvmpipe through GLX), as bench_MainWindowScrollBench measures it: input goes in where the platform
// layer hands it to the window, then the program's frames run.
//
// BM_PianoRollWheelNotch: a wheel notch over the note view's middle, then the program's frames until one was
// presented, three at most (frames run unpaced: the first handles the wheel). Argument 0: the song's own keys, which
// fit the view, so that a notch scrolls nothing; 1: all 128 keys shown, scrolled 50 pixels a notch. Counters per
// notch (medians, and the best): ui_ms, ui_best_ms (the user-interface thread), process_ms, process_best_ms (every
// thread, the rasteriser's workers included), wall_ms, frames, and what the driver was handed: draws, clears,
// target_binds, texture_kpixels, upload_kb, presents (frames presented); scrolled, the share of notches that moved the
// view.
//
// BM_PianoRollPointerWalk: the pointer steps 3 pixels right (and back after 100 steps) over the note view's middle,
// crossing notes of the dense song as a user's pointer would, two frames after each step. Counters per move: ui_ms,
// process_ms (medians) and their best, process_mean_ms (the mean, which the moves that change what lies under the
// pointer weigh in), presents (per move, on average); painted (the share of moves whose frames painted the window:
// those that moved the edit line), painted_process_ms and painted_ui_ms (the medians of those moves) and redrawn_kpx
// (the thousands of pixels their frames redrew, on average; the whole window for a whole frame).
//
// Run it through bench/main-window-scroll.sh with BENCH=bench_PianoRollWindowBench; without DISPLAY it skips.

#include "app/editor/UIMidiPanel.h"
#include "app/editor/UIProjectEditor.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/pianoroll/UIEditMidiView.h"
#include "orvapp/renderer/SRenderStatistics.h"
#include "orvapp/renderer/SRenderer.h"
#include "orvapp/window/SAppWindow.h"
#include "orvgui/widget/SGuiContext.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_30Note.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"

#include "bench/CpuTime.h"
#include "bench/MainWindowBench.h"

#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr int NoteCount = 100000;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The main window maximised over the screen with the 100,000-note project open, and the middle of its piano roll.
struct RollWindow {
    Qvk::UIMainWindow* window = nullptr;
    Qvk::UIEditMidiView* view = nullptr;
    Orv::SAppWindow* native = nullptr;
    Orv::SGuiContext* context = nullptr;
    Orv::SVec2 middle;
    const char* error = nullptr;

    explicit RollWindow(const MainWindowBench::Program& program) {
        if (!program.started()) {
            error = "no temporary folder";
            return;
        }
        Qvk::Application& app = program.app();
        Qvk::Project* project = MainWindowBench::NewDenseStripProject(app, NoteCount);
        window = app.getMainWindow();
        if (project == nullptr || window == nullptr || window->getAppWindow() == nullptr) {
            error = "the program did not start";
            return;
        }
        window->onProjectChanged();
        // The whole screen, as the program's maximised main window covers it.
        SDL_Rect screen{0, 0, 1920, 1080};
        SDL_GetDisplayBounds(0, &screen);
        native = window->getAppWindow();
        const auto fullScreen = [&] {
            const Orv::SSize pixels = native->getClientPixelSize();
            return pixels.width == screen.w && pixels.height == screen.h;
        };
        // The program shows the window maximised; without a window manager to do that it is placed and sized here.
        if (!program.pumpUntil(fullScreen, 200)) {
            native->setPosition(Orv::SPoint2F(0.0f, 0.0f), false);
            native->setSize(Orv::SSizeF(static_cast<float>(screen.w), static_cast<float>(screen.h)), false);
        }
        Qvk::UIMidiPanel* panel =
            window->getProjectEditor() != nullptr ? window->getProjectEditor()->getMidiPanel() : nullptr;
        view = panel != nullptr ? panel->getEditView() : nullptr;
        const bool laidOut = program.pumpUntil(
            [&] { return view != nullptr && fullScreen() && view->getGeometry().getSize().x > 200.0f; });
        if (!laidOut) {
            error = "the main window did not take the screen's size";
            return;
        }
        program.pump(30);
        context = window->getContext();
        const Orv::SRectF rect = view->getGeometry().getRect();
        middle = Orv::SVec2((rect.left + rect.right) * 0.5f, (rect.top + rect.bottom) * 0.5f);
        context->onMouseEnter(middle);
        context->onMouseMove(middle);
        program.pump(4);
    }
};

void BM_PianoRollWheelNotch(benchmark::State& state) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("needs an X display (xvfb-run -s \"-screen 0 1920x1080x24\")");
        return;
    }
    const MainWindowBench::Program program;
    const RollWindow roll(program);
    if (roll.error != nullptr) {
        state.SkipWithError(roll.error);
        return;
    }
    Qvk::Application& app = program.app();
    Qvk::UIEditMidiView* const view = roll.view;
    Orv::SGuiContext* const context = roll.context;
    Orv::SAppWindow* const native = roll.native;
    const Orv::SVec2 middle = roll.middle;
    // Argument 1: the panel shows all 128 keys, taller than the view, and a notch scrolls them; 0: the song's own
    // keys, which fit the view, and a notch scrolls nothing.
    if (state.range(0) != 0) {
        Qvk::UIMidiPanel* panel = roll.window->getProjectEditor()->getMidiPanel();
        panel->setShowAllKeys(true);
        program.pump(10);
    }

    float step = -1.0f;
    std::vector<double> ui;
    std::vector<double> process;
    std::vector<double> wall;
    std::vector<double> frames;
    Orv::SRenderStatistics sent;
    int64_t notches = 0;
    int64_t scrolled = 0;
    // One notch: the wheel, then the program's frames until one was presented, three at most (frames run unpaced:
    // the first one handles the wheel).
    const auto notch = [&] {
        const Orv::SVec2 before = view->offset;
        const Orv::SRenderStatistics counted = Orv::SRenderer::GetStatistics();
        const double uiStart = BenchSupport::ThreadCpuSeconds();
        const double processStart = BenchSupport::CpuSeconds();
        const auto wallStart = std::chrono::steady_clock::now();
        context->onMouseWheel(step, middle);
        int pumped = 0;
        while (Orv::SRenderer::GetStatistics().presents == counted.presents && pumped < 3) {
            app.pump();
            ++pumped;
        }
        ui.push_back(BenchSupport::ThreadCpuSeconds() - uiStart);
        process.push_back(BenchSupport::CpuSeconds() - processStart);
        wall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count());
        frames.push_back(static_cast<double>(pumped));
        const Orv::SRenderStatistics frame = Orv::SRenderer::GetStatistics() - counted;
        sent.drawCalls += frame.drawCalls;
        sent.clears += frame.clears;
        sent.targetBinds += frame.targetBinds;
        sent.texturePixels += frame.texturePixels;
        sent.uploadedBytes += frame.uploadedBytes;
        sent.presents += frame.presents;
        ++notches;
        if (view->offset == before) {
            // At an end of the keys: the wheel goes back the other way.
            step = -step;
        } else {
            ++scrolled;
        }
    };
    // The first notches build what scrolling keeps (caches, targets); they are not counted.
    for (int i = 0; i < 3; ++i) {
        notch();
    }
    ui.clear();
    process.clear();
    wall.clear();
    frames.clear();
    sent = Orv::SRenderStatistics();
    notches = 0;
    scrolled = 0;
    for (auto _ : state) {
        notch();
    }
    const double count = static_cast<double>(std::max<int64_t>(notches, 1));
    state.counters["ui_ms"] = Median(ui) * 1e3;
    state.counters["ui_best_ms"] = ui.empty() ? 0.0 : *std::min_element(ui.begin(), ui.end()) * 1e3;
    state.counters["process_ms"] = Median(process) * 1e3;
    state.counters["process_best_ms"] = process.empty() ? 0.0 : *std::min_element(process.begin(), process.end()) * 1e3;
    state.counters["wall_ms"] = Median(wall) * 1e3;
    state.counters["frames"] = Median(frames);
    state.counters["draws"] = static_cast<double>(sent.drawCalls) / count;
    state.counters["clears"] = static_cast<double>(sent.clears) / count;
    state.counters["target_binds"] = static_cast<double>(sent.targetBinds) / count;
    state.counters["texture_kpixels"] = static_cast<double>(sent.texturePixels) / count / 1000.0;
    state.counters["upload_kb"] = static_cast<double>(sent.uploadedBytes) / count / 1024.0;
    state.counters["presents"] = static_cast<double>(sent.presents) / count;
    state.counters["scrolled"] = static_cast<double>(scrolled) / count;
    const Orv::SSize pixels = native->getClientPixelSize();
    state.counters["window_w"] = pixels.width;
    state.counters["window_h"] = pixels.height;
    state.counters["maximized"] = native->isMaximized() ? 1.0 : 0.0;
}

void BM_PianoRollPointerWalk(benchmark::State& state) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("needs an X display (xvfb-run -s \"-screen 0 1920x1080x24\")");
        return;
    }
    const MainWindowBench::Program program;
    const RollWindow roll(program);
    if (roll.error != nullptr) {
        state.SkipWithError(roll.error);
        return;
    }
    Qvk::Application& app = program.app();
    Orv::SGuiContext* const context = roll.context;
    std::vector<double> ui;
    std::vector<double> process;
    std::vector<double> paintedProcess; // the moves whose frames painted
    std::vector<double> paintedUi;
    double redrawn = 0.0; // pixels, over the painted moves
    uint64_t presents = 0;
    int64_t moves = 0;
    float dx = 3.0f;
    Orv::SVec2 at = roll.middle;
    // The pixels the window's last frame redrew: its region, or the whole window.
    const auto lastRedrawn = [&] {
        double pixels = 0.0;
        for (const Orv::SRect& rect : context->getLastPaintRegion()) {
            pixels += static_cast<double>(rect.right - rect.left) * static_cast<double>(rect.bottom - rect.top);
        }
        if (context->getLastPaintRegion().empty()) {
            const Orv::SSize window = roll.native->getClientPixelSize();
            pixels = static_cast<double>(window.width) * static_cast<double>(window.height);
        }
        return pixels;
    };
    const auto move = [&] {
        if (moves % 100 == 99) {
            dx = -dx;
        }
        at.x += dx;
        const uint64_t presented = Orv::SRenderer::GetStatistics().presents;
        const uint64_t painted = context->getPaintedFrames();
        const double uiStart = BenchSupport::ThreadCpuSeconds();
        const double processStart = BenchSupport::CpuSeconds();
        context->onMouseMove(at);
        double pixels = 0.0;
        for (int frame = 0; frame < 2; ++frame) {
            const uint64_t before = context->getPaintedFrames();
            app.pump();
            pixels += context->getPaintedFrames() != before ? lastRedrawn() : 0.0;
        }
        ui.push_back(BenchSupport::ThreadCpuSeconds() - uiStart);
        process.push_back(BenchSupport::CpuSeconds() - processStart);
        presents += Orv::SRenderer::GetStatistics().presents - presented;
        if (context->getPaintedFrames() != painted) {
            paintedProcess.push_back(process.back());
            paintedUi.push_back(ui.back());
            redrawn += pixels;
        }
        ++moves;
    };
    for (int i = 0; i < 10; ++i) {
        move();
    }
    ui.clear();
    process.clear();
    paintedProcess.clear();
    paintedUi.clear();
    redrawn = 0.0;
    presents = 0;
    moves = 0;
    for (auto _ : state) {
        move();
    }
    state.counters["ui_ms"] = Median(ui) * 1e3;
    state.counters["ui_best_ms"] = ui.empty() ? 0.0 : *std::min_element(ui.begin(), ui.end()) * 1e3;
    state.counters["process_ms"] = Median(process) * 1e3;
    state.counters["process_best_ms"] = process.empty() ? 0.0 : *std::min_element(process.begin(), process.end()) * 1e3;
    state.counters["presents"] = static_cast<double>(presents) / static_cast<double>(std::max<int64_t>(moves, 1));
    double total = 0.0;
    for (const double each : process) {
        total += each;
    }
    state.counters["process_mean_ms"] = total / static_cast<double>(std::max<size_t>(process.size(), 1)) * 1e3;
    const auto painted = static_cast<double>(std::max<size_t>(paintedProcess.size(), 1));
    state.counters["painted"] =
        static_cast<double>(paintedProcess.size()) / static_cast<double>(std::max<int64_t>(moves, 1));
    state.counters["painted_process_ms"] = Median(paintedProcess) * 1e3;
    state.counters["painted_ui_ms"] = Median(paintedUi) * 1e3;
    state.counters["redrawn_kpx"] = redrawn / painted / 1000.0;
}

} // namespace

BENCHMARK(BM_PianoRollWheelNotch)->Arg(0)->Arg(1)->Iterations(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PianoRollPointerWalk)->Iterations(300)->Unit(benchmark::kMillisecond);
