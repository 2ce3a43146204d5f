// The velocity lane's paint over the 100,000-note song of tests/support/BigProject.h, in the program's main
// window at 1920 x 1080: the frame's draw calls recorded and converted (begin, the lane's painting, end), without
// execution. Processor time per frame. The lane finds the notes in view through the note index, so the cost
// follows the notes in view, not the song: BM_VelocityLaneStart and BM_VelocityLaneEnd (the initial zoom at the
// song's start and at its end) must cost alike; BM_VelocityLaneWholeSong has every note of the edit track in
// view. Counters: the stems drawn and the edit track's notes. Run it on an X server whose screen holds the
// window (xvfb-run -s '-screen 0 1920x1080x24' build/rel/bin/bench_VelocityLaneBench); without DISPLAY it uses
// SDL's offscreen driver.

#include "app/editor/UIMidiPanel.h"
#include "app/editor/UIProjectEditor.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/pianoroll/UIMidiExpressionsView.h"
#include "app/pianoroll/UIMidiView.h"
#include "bench/MainWindowBench.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvapp/renderer/SRenderTarget.h"
#include "orvapp/renderer/SRenderer.h"
#include "qvkeditor/commands/CMD_TrackSelectOperation.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"
#include "tests/support/BigProject.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

enum class Place { Start, End, WholeSong };

void RunFrames(benchmark::State& state, Place place) {
    const MainWindowBench::Program program;
    if (!program.started()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    Qvk::Application& app = program.app();
    Qvk::Editor& editor = *app.getEditor();
    TestSupport::FillBigProject(editor);
    Qvk::UIMainWindow* window = app.getMainWindow();
    window->setSize(Orv::SVec2(1920.0f, 1080.0f));
    window->onProjectChanged();
    program.pump(4);
    // The edit track: the fullest one (the project the program starts with has a short track of its own).
    Qvk::Track* fullest = nullptr;
    for (Qvk::Track* track : editor.getProject()->getArrangedTracks()) {
        if (fullest == nullptr || track->getEventsCount() > fullest->getEventsCount()) {
            fullest = track;
        }
    }
    if (fullest != nullptr) {
        editor.executeCommand(Qvk::CMD_TrackSelectOperation(fullest, Qvk::CMD_TrackSelectOperation::Select), false);
    }
    program.pump(3);
    Qvk::UIProjectEditor* projectEditor = window->getProjectEditor();
    Qvk::UIMidiPanel* panel = projectEditor != nullptr ? projectEditor->getMidiPanel() : nullptr;
    Qvk::UIMidiExpressionsView* lane = panel != nullptr ? panel->getExpressionsView() : nullptr;
    Qvk::UIMidiView* view = panel != nullptr ? panel->getMidiView() : nullptr;
    if (lane == nullptr || view == nullptr) {
        state.SkipWithError("no MIDI panel");
        return;
    }
    // A lane of no width measures nothing: wait until the window manager's size has been laid out.
    if (!program.pumpUntil([&] { return lane->getViewSize().x >= 1000.0f && view->getViewSize().x >= 1000.0f; })) {
        state.SkipWithError(
            "the lane was not laid out at the window's size (is the X screen smaller than 1920 x 1080?)");
        return;
    }
    const auto endTick = static_cast<float>(editor.getProject()->getMaxTick());
    const float width = view->getViewSize().x;
    if (place == Place::End) {
        // The song's last tick at the right edge: as much song in view as at the start.
        view->setOffset(Orv::SVec2(-(endTick * view->zoom.x - (width - view->centerOffset.x)), view->offset.y));
    } else if (place == Place::WholeSong) {
        view->zoomAt(Orv::SVec2((width - 80.0f) / endTick, view->zoom.y), Orv::SVec2(0.0f, 0.0f));
    }
    program.pump(3);

    const Orv::SVec2 size = lane->getViewSize();
    Orv::SRenderTarget* const target = Orv::SRenderer::CreateRenderTarget(
        static_cast<unsigned>(std::max(8.0f, size.x)), static_cast<unsigned>(std::max(8.0f, size.y)));
    Orv::SGraphics* const graphics = target != nullptr ? Orv::SRenderer::CreateGraphics(target) : nullptr;
    if (graphics == nullptr) {
        state.SkipWithError("no render target");
        return;
    }
    const auto frame = [&] {
        graphics->begin();
        graphics->clear(Orv::SColorF(0.0f, 0.0f, 0.0f, 1.0f));
        lane->paintInto(graphics);
        graphics->end();
    };
    frame(); // builds the note index
    for (auto _ : state) {
        frame();
    }
    state.counters["stems"] = static_cast<double>(lane->getLastStems());
    const Qvk::Track* track = panel->getEditTrack();
    state.counters["track_notes"] = track != nullptr ? static_cast<double>(track->getEventsCount()) : 0.0;
    state.counters["lane_width"] = size.x;
    state.counters["zoom_x"] = view->zoom.x;
    graphics->destroy();
    target->destroy();
}

void BM_VelocityLaneStart(benchmark::State& state) {
    RunFrames(state, Place::Start);
}

void BM_VelocityLaneEnd(benchmark::State& state) {
    RunFrames(state, Place::End);
}

void BM_VelocityLaneWholeSong(benchmark::State& state) {
    RunFrames(state, Place::WholeSong);
}

} // namespace

BENCHMARK(BM_VelocityLaneStart)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VelocityLaneEnd)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VelocityLaneWholeSong)->Unit(benchmark::kMicrosecond);
