// The main window's idle frame against a frame after the whole window was invalidated, with a project of
// 100,000 notes open: the per-frame refresh compares the project's and the player's state with what it
// last applied and touches nothing when nothing changed. Reports both frame costs in microseconds and the
// idle frame as a percentage of the invalidated one (the goal: at most 5 %). Run it on an X server
// (xvfb-run build/rel/bin/bench_MainWindowFrameBench); without DISPLAY it uses SDL's offscreen driver.
#include "app/mainwindow/UIMainWindow.h"
#include "app/shell/Application.h"
#include "orvgui/controls/SAbstractWindow.h"
#include "orvgui/style/EInvalidFlag.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_30Note.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int NoteCount = 100000;

double MicrosecondsOf(const std::function<void()>& step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

void BM_IdleFrameAgainstInvalidatedFrame(benchmark::State& state) {
    if (std::getenv("DISPLAY") == nullptr) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    }
    // A data folder of its own, so that the user's files stay untouched.
    char folder[] = "/tmp/qvk-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    setenv("XDG_DATA_HOME", folder, 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    {
        auto app = std::make_unique<Qvk::Application>();
        app->setMaximumFrameRate(0);
        // Straight to the main window: the launch window (and the first-use notice after it) would paint
        // every frame.
        if (Orv::SAbstractWindow* launch = app->getLaunchWindow()) {
            launch->destroyAll(false);
        }
        app->setupEditor();
        app->openMainWindow();
        Qvk::Editor* editor = app->getEditor();
        Qvk::Project* project =
            editor->newProjectFromInstrumnetClass(Qvk::Instrument_Preset_PaperStripMusicBox_30Note::StaticClass());
        Qvk::Track* track = project->getArrangedTracks()[0];
        for (int i = 0; i < NoteCount; ++i) {
            track->addEvent(new Qvk::Track::NoteEvent(static_cast<uint32_t>(60 + i % 24), i * 24, 24));
        }
        project->reorder();
        Qvk::UIMainWindow* window = app->getMainWindow();
        window->onProjectChanged();
        for (int i = 0; i < 60; ++i) {
            app->pump();
        }

        double idle = 0.0;
        double full = 0.0;
        int64_t frames = 0;
        for (auto _ : state) {
            idle += MicrosecondsOf([&] { app->pump(); });
            window->invalidate(Orv::EInvalidFlag::Paint | Orv::EInvalidFlag::Layout | Orv::EInvalidFlag::Tree);
            full += MicrosecondsOf([&] { app->pump(); });
            app->pump(); // settles what the invalidated frame started
            ++frames;
        }
        if (frames > 0) {
            state.counters["idle_frame_us"] = idle / static_cast<double>(frames);
            state.counters["invalidated_frame_us"] = full / static_cast<double>(frames);
            state.counters["idle_percent"] = full > 0.0 ? 100.0 * idle / full : 0.0;
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

} // namespace

BENCHMARK(BM_IdleFrameAgainstInvalidatedFrame)->Unit(benchmark::kMicrosecond)->Iterations(200);
