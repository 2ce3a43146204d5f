// The main window's idle frame against a frame after the whole window was invalidated, with a project of
// 100,000 notes open: the per-frame refresh compares the project's and the player's state with what it
// last applied and touches nothing when nothing changed. Reports both frame costs in microseconds and the
// idle frame as a percentage of the invalidated one (the goal: at most 5 %). Run it on an X server
// (xvfb-run build/rel/bin/bench_MainWindowFrameBench); without DISPLAY it uses SDL's offscreen driver.
#include "app/mainwindow/UIMainWindow.h"
#include "bench/MainWindowBench.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_30Note.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

constexpr int NoteCount = 100000;

void BM_IdleFrameAgainstInvalidatedFrame(benchmark::State& state) {
    const MainWindowBench::Program program;
    if (!program.started()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    Qvk::Application& app = program.app();
    MainWindowBench::NewDenseStripProject(app, NoteCount);
    Qvk::UIMainWindow* window = app.getMainWindow();
    window->onProjectChanged();
    program.pump(60);

    const MainWindowBench::FrameTimes times = MainWindowBench::IdleAgainstInvalidated(state, program, *window);
    if (times.frames > 0) {
        state.counters["idle_frame_us"] = times.idle / static_cast<double>(times.frames);
        state.counters["invalidated_frame_us"] = times.invalidated / static_cast<double>(times.frames);
        state.counters["idle_percent"] = times.invalidated > 0.0 ? 100.0 * times.idle / times.invalidated : 0.0;
    }
}

} // namespace

BENCHMARK(BM_IdleFrameAgainstInvalidatedFrame)->Unit(benchmark::kMicrosecond)->Iterations(200);
