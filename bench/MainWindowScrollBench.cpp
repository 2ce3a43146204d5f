// A wheel notch over the piano roll of the main window, with a project of 100,000 notes open, drawn and presented
// on a real X window: the wheel goes in where the platform layer hands it to the window (the window's own
// handler, at the middle of the note view), then the program's frames run until the frame that shows the
// scrolled view has been handed to the window system. The draw calls run on the driver as in the program
// (on Xvfb: Mesa's llvmpipe through GLX), and presentation is part of the frame.
//
// BM_WelcomePanelFrame: a frame of the first start's welcome panel, see there.
//
// Run it on an X server of the size to measure:
//   xvfb-run -s "-screen 0 1920x1080x24" build/release/bin/bench_MainWindowScrollBench
// The program maximises its main window; under a window manager (bench/main-window-scroll.sh starts Xvfb with
// openbox) that is what is measured, without one the window is placed at the screen's corner and sized to the
// whole screen. Without DISPLAY it skips.
//
// BM_MainWindowPointerMove and BM_MainWindowSmallWidget measure the same way: a pointer move over the note view,
// and one small widget of the window repainted.
//
// QVK_FULL_REPAINT=1 in the environment makes every frame repaint and present the whole window (as before frames
// redrew only what changed), for a comparison.
//
// Counters per notch (medians, and the best one): ui_ms (processor time of the user-interface thread, the goal:
// under 16 ms at 1920 x 1080 on an idle machine), ui_best_ms, process_ms and process_best_ms (every thread, the
// rasteriser's workers included), wall_ms, frames (program frames until the present), and what the driver was handed
// for it: draws, clears, target_binds, texture_kpixels (texture pixels uploaded), upload_kb (vertex and index bytes);
// window_w and window_h are the window's client pixels, maximized 1 when the window manager maximised it.

#include "app/editor/UIMidiPanel.h"
#include "app/editor/UIProjectEditor.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/pianoroll/UIEditMidiView.h"
#include "orvapp/renderer/SRenderStatistics.h"
#include "orvapp/renderer/SRenderer.h"
#include "orvapp/window/SAppWindow.h"
#include "orvgui/widget/SGuiApplication.h"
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

// What one measured step does; see the benchmarks below.
enum class Action { WheelNotch, PointerMove, SmallWidget };

void RunMainWindowSteps(benchmark::State& state, Action action) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("needs an X display (xvfb-run -s \"-screen 0 1920x1080x24\")");
        return;
    }
    const MainWindowBench::Program program;
    if (!program.started()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    Qvk::Application& app = program.app();
    Qvk::Project* project = MainWindowBench::NewDenseStripProject(app, NoteCount);
    Qvk::UIMainWindow* window = app.getMainWindow();
    if (project == nullptr || window == nullptr || window->getAppWindow() == nullptr) {
        state.SkipWithError("the program did not start");
        return;
    }
    window->onProjectChanged();

    // The whole screen, as the program's maximised main window covers it.
    SDL_Rect screen{0, 0, 1920, 1080};
    SDL_GetDisplayBounds(0, &screen);
    Orv::SAppWindow* native = window->getAppWindow();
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
    Qvk::UIEditMidiView* view = panel != nullptr ? panel->getEditView() : nullptr;
    const bool laidOut =
        program.pumpUntil([&] { return view != nullptr && fullScreen() && view->getGeometry().getSize().x > 200.0f; });
    if (!laidOut) {
        state.SkipWithError("the main window did not take the screen's size");
        return;
    }
    program.pump(30);

    Orv::SGuiContext* const context = window->getContext();
    // QVK_FULL_REPAINT=1: every frame repaints and presents the whole window, for a comparison.
    const char* const fullRepaint = std::getenv("QVK_FULL_REPAINT");
    if (Orv::SGuiApplication* gui = Orv::SGuiApplication::Get()) {
        gui->getDebugConfig().repaintWholeWindow = fullRepaint != nullptr && fullRepaint[0] == '1';
    }
    const Orv::SRectF rect = view->getGeometry().getRect();
    const Orv::SVec2 middle((rect.left + rect.right) * 0.5f, (rect.top + rect.bottom) * 0.5f);
    context->onMouseEnter(middle);
    context->onMouseMove(middle);
    program.pump(4);

    float step = -1.0f;
    std::vector<double> ui;
    std::vector<double> process;
    std::vector<double> wall;
    std::vector<double> frames;
    Orv::SRenderStatistics sent;
    int64_t notches = 0;
    // The smallest widget drawn in the window that is still a few pixels in size (a label, an icon).
    Orv::SWidget* small = nullptr;
    float smallArea = 0.0f;
    for (Orv::SWidget* widget : context->getPaintList()) {
        const Orv::SRectF box = widget->getGeometry().getBoundBox();
        const float area = (box.right - box.left) * (box.bottom - box.top);
        if (area >= 100.0f && (small == nullptr || area < smallArea)) {
            small = widget;
            smallArea = area;
        }
    }
    int moves = 0;
    // One step: the input, then the program's frames until one was presented (a pointer move, which may
    // present nothing, runs two frames).
    const auto notch = [&]() -> bool {
        const Orv::SVec2 before = view->offset;
        const Orv::SRenderStatistics counted = Orv::SRenderer::GetStatistics();
        const double uiStart = BenchSupport::ThreadCpuSeconds();
        const double processStart = BenchSupport::CpuSeconds();
        const auto wallStart = std::chrono::steady_clock::now();
        int pumped = 0;
        if (action == Action::PointerMove) {
            ++moves;
            context->onMouseMove(middle + Orv::SVec2(static_cast<float>(moves % 7), static_cast<float>(moves % 5)));
            app.pump();
            app.pump();
            pumped = 2;
        } else {
            if (action == Action::WheelNotch) {
                context->onMouseWheel(step, middle);
            } else if (small != nullptr) {
                small->invalidate(Orv::EInvalidFlag::Paint);
            }
            while (Orv::SRenderer::GetStatistics().presents == counted.presents && pumped < 1000) {
                app.pump();
                ++pumped;
            }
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
        ++notches;
        if (action == Action::WheelNotch && view->offset == before) {
            // At an end of the keys: the wheel goes back the other way.
            step = -step;
        }
        return frame.presents > 0 || action == Action::PointerMove;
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
    for (auto _ : state) {
        if (!notch()) {
            state.SkipWithError("no frame was presented after the step");
            return;
        }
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
    const Orv::SSize pixels = native->getClientPixelSize();
    state.counters["window_w"] = pixels.width;
    state.counters["window_h"] = pixels.height;
    state.counters["maximized"] = native->isMaximized() ? 1.0 : 0.0;
}

// A wheel notch over the note view.
void BM_MainWindowWheelScroll(benchmark::State& state) {
    RunMainWindowSteps(state, Action::WheelNotch);
}

// The pointer moved by a few pixels over the note view, and the two frames after it.
void BM_MainWindowPointerMove(benchmark::State& state) {
    RunMainWindowSteps(state, Action::PointerMove);
}

// One small widget of the window asks for a repaint (as a clock, a meter or a lit key does while playing), and
// the frames until it was presented.
void BM_MainWindowSmallWidget(benchmark::State& state) {
    RunMainWindowSteps(state, Action::SmallWidget);
}

// The first start's welcome panel over the maximised main window, as it plays: its field of grass and lights
// moves on every frame. Frames run unpaced, one after the other, after the first three seconds (the panel fades
// in); per presented frame: ui_ms and process_ms as above, and at the program's pace of 80 frames a second
// (config.ini's max_fps), cores_at_80fps: the share of a core that the frames would take.
void BM_WelcomePanelFrame(benchmark::State& state) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("needs an X display (xvfb-run -s \"-screen 0 1920x1080x24\")");
        return;
    }
    const MainWindowBench::Program program(MainWindowBench::Program::Start::First);
    if (!program.started() || program.app().getMainWindow() == nullptr) {
        state.SkipWithError("the program did not start");
        return;
    }
    Qvk::Application& app = program.app();
    Orv::SAppWindow* native = app.getMainWindow()->getAppWindow();
    SDL_Rect screen{0, 0, 1920, 1080};
    SDL_GetDisplayBounds(0, &screen);
    const auto fullScreen = [&] {
        const Orv::SSize pixels = native->getClientPixelSize();
        return pixels.width == screen.w && pixels.height == screen.h;
    };
    if (!program.pumpUntil(fullScreen, 200)) {
        native->setPosition(Orv::SPoint2F(0.0f, 0.0f), false);
        native->setSize(Orv::SSizeF(static_cast<float>(screen.w), static_cast<float>(screen.h)), false);
    }
    const auto settled = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < settled) {
        app.pump();
    }
    std::vector<double> ui;
    std::vector<double> process;
    for (auto _ : state) {
        const uint64_t presents = Orv::SRenderer::GetStatistics().presents;
        const double uiStart = BenchSupport::ThreadCpuSeconds();
        const double processStart = BenchSupport::CpuSeconds();
        int pumped = 0;
        while (Orv::SRenderer::GetStatistics().presents == presents && pumped < 1000) {
            app.pump();
            ++pumped;
        }
        ui.push_back(BenchSupport::ThreadCpuSeconds() - uiStart);
        process.push_back(BenchSupport::CpuSeconds() - processStart);
    }
    state.counters["ui_ms"] = Median(ui) * 1e3;
    state.counters["process_ms"] = Median(process) * 1e3;
    state.counters["cores_at_80fps"] = Median(process) * 80.0;
    state.counters["maximized"] = native->isMaximized() ? 1.0 : 0.0;
}

} // namespace

BENCHMARK(BM_WelcomePanelFrame)->Iterations(120)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MainWindowWheelScroll)->Iterations(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MainWindowPointerMove)->Iterations(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MainWindowSmallWidget)->Iterations(60)->Unit(benchmark::kMillisecond);
