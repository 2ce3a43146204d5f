// The track panel of the 100,000-note song of tests/support/BigProject.h (16 tracks), beside the piano roll
// in the main window. Timed against each other in one run: an idle frame (nothing changed: the rows compare
// the edit track and ask for nothing; the note miniatures paint from their caches), a full rebuild of the
// rows with the frame that lays them out and paints them (BM_TrackPanelFrames), and the rebuild that a
// track change brings: a new arrangement as one command, through the project's tracks-changed callback,
// with its frame (BM_TrackPanelTrackChange). The counter note_walks tells how often a miniature read its
// track's notes during the timed frames: 0, since no notes changed. Goals: the idle frame at most 5 % of
// the rebuild frame, and a rebuild after a track change under 10 ms. Run it on an X server
// (xvfb-run build/rel/bin/bench_TrackPanelFrameBench); without DISPLAY it uses SDL's offscreen driver.
#include "app/editor/UIProjectEditor.h"
#include "app/editor/UITrackPanel.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/widgets/UIMidiThumbnail.h"
#include "bench/MainWindowBench.h"
#include "qvkeditor/commands/CMD_SetTrackConfig.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/project/Project.h"
#include "tests/support/BigProject.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

// The program with the big song open and its window settled.
Qvk::UITrackPanel* OpenBigSong(const MainWindowBench::Program& program) {
    Qvk::Application& app = program.app();
    TestSupport::FillBigProject(*app.getEditor());
    Qvk::UIMainWindow* window = app.getMainWindow();
    window->onProjectChanged();
    program.pump(60);
    return window->getProjectEditor()->getTrackPanel();
}

void BM_TrackPanelFrames(benchmark::State& state) {
    const MainWindowBench::Program program;
    if (!program.started()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    Qvk::Application& app = program.app();
    Qvk::UITrackPanel* panel = OpenBigSong(program);
    const uint64_t walks = Qvk::UIMidiThumbnail::GetNoteWalkCount();
    double idle = 0.0;
    double rebuild = 0.0;
    int64_t frames = 0;
    for (auto _ : state) {
        idle += MainWindowBench::MicrosecondsOf([&] { app.pump(); });
        rebuild += MainWindowBench::MicrosecondsOf([&] {
            panel->rebuildTracks();
            app.pump();
        });
        app.pump();
        ++frames;
    }
    if (frames > 0) {
        state.counters["idle_frame_us"] = idle / static_cast<double>(frames);
        state.counters["rebuild_frame_us"] = rebuild / static_cast<double>(frames);
        state.counters["idle_percent"] = rebuild > 0.0 ? 100.0 * idle / rebuild : 0.0;
        state.counters["note_walks"] = static_cast<double>(Qvk::UIMidiThumbnail::GetNoteWalkCount() - walks);
    }
}

void BM_TrackPanelTrackChange(benchmark::State& state) {
    const MainWindowBench::Program program;
    if (!program.started()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    Qvk::Application& app = program.app();
    OpenBigSong(program);
    Qvk::Editor* editor = app.getEditor();
    const uint64_t walks = Qvk::UIMidiThumbnail::GetNoteWalkCount();
    double changed = 0.0;
    int64_t frames = 0;
    for (auto _ : state) {
        // The first two tracks change places, back and forth.
        Orv::SArray<Qvk::Track*> tracks = editor->getProject()->getArrangedTracks();
        Orv::SArray<Qvk::CMD_SetTrackConfig::Info> infos;
        for (int i = 0; i < tracks.size(); ++i) {
            const int place = i == 0 ? 1 : (i == 1 ? 0 : i);
            infos.append(Qvk::CMD_SetTrackConfig::Info{tracks[static_cast<unsigned int>(i)], place});
        }
        changed += MainWindowBench::MicrosecondsOf([&] {
            editor->executeCommand(Qvk::CMD_SetTrackConfig(infos, Qvk::CMD_SetTrackConfig::ArrangeId), true);
            app.pump();
        });
        app.pump();
        ++frames;
    }
    if (frames > 0) {
        state.counters["track_change_frame_ms"] = changed / static_cast<double>(frames) / 1000.0;
        state.counters["note_walks"] = static_cast<double>(Qvk::UIMidiThumbnail::GetNoteWalkCount() - walks);
    }
}

} // namespace

BENCHMARK(BM_TrackPanelFrames)->Unit(benchmark::kMicrosecond)->Iterations(100);
BENCHMARK(BM_TrackPanelTrackChange)->Unit(benchmark::kMillisecond)->Iterations(50);
