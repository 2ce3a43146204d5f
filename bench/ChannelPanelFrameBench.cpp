// The channel panel of a project with 16 channels, each with a full effect chain (reverb, equalizer,
// compressor, limiter), shown under the MIDI panel of the main window, so that the current channel's
// chain has every effect panel open.
// BM_ChannelPanelFrames times three frames against each other: an idle frame while stopped (nothing
// changed: the strips, boxes and panels ask for nothing), a frame after the whole panel was invalidated
// (layout and paint), and a playback frame, where the audio side raised the channels' output levels and
// only the meters ask for a repaint. Reports each cost in microseconds and the idle frame as a percentage
// of the full one (the goal: at most 5 %).
// BM_IdleFrame times the idle frame alone, with the mixer collapsed (the unchanged main window: what a
// frame costs when nothing asks for anything) and with the mixer and every panel open: an idle mixer
// should cost nothing beyond that. Compare the two in one run (the figures of a loaded machine drift):
//   xvfb-run build/rel/bin/bench_ChannelPanelFrameBench --benchmark_repetitions=5
//       --benchmark_enable_random_interleaving=true   (one command line)
// Without DISPLAY it uses SDL's offscreen driver.
#include "app/editor/UIProjectEditor.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/mixer/UIChannelPanel.h"
#include "bench/MainWindowBench.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/effect/Effect_Compressor.h"
#include "qvkeditor/effect/Effect_Equalizer.h"
#include "qvkeditor/effect/Effect_Limiter.h"
#include "qvkeditor/effect/Effect_Reverb.h"
#include "qvkeditor/instrument/GeneralInstrument.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/util/PeakLevel.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

constexpr int ChannelCount = 16;

// The project above, opened in the program's main window with the last channel's chain in the effect row.
Qvk::Project* OpenMixer(const MainWindowBench::Program& program, Qvk::UIChannelPanel*& shownPanel) {
    Qvk::Application& app = program.app();
    app.getUserConfig().channelPanelEnabled = true;
    Qvk::Project* project = app.getEditor()->newProjectFromInstrumnetClass(Qvk::GeneralInstrument::StaticClass());
    while (project->getChannelsCount() < ChannelCount) {
        project->addChannel(new Qvk::Channel());
    }
    Qvk::Channel* shown = nullptr;
    for (Qvk::Channel* channel : project->getChannels()) {
        channel->addEffect(new Qvk::Effect_Reverb());
        channel->addEffect(new Qvk::Effect_Equalizer());
        channel->addEffect(new Qvk::Effect_Compressor());
        channel->addEffect(new Qvk::Effect_Limiter());
        shown = channel;
    }
    Qvk::UIMainWindow* window = app.getMainWindow();
    window->onProjectChanged();
    shownPanel = window->getProjectEditor()->getChannelPanel();
    shownPanel->setSelectedChannel(shown);
    shownPanel->updateSelection();
    program.pump(60);
    return project;
}

void BM_ChannelPanelFrames(benchmark::State& state) {
    const MainWindowBench::Program program;
    if (!program.started()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    Qvk::Application& app = program.app();
    Qvk::UIChannelPanel* panel = nullptr;
    Qvk::Project* project = OpenMixer(program, panel);
    const auto raiseLevels = [&] {
        float level = 0.3f;
        for (Qvk::Channel* channel : project->getChannels()) {
            Qvk::RaisePeakLevel(channel->getRealtimeInfo().left, level);
            Qvk::RaisePeakLevel(channel->getRealtimeInfo().right, level * 0.9f);
            level = level < 1.2f ? level + 0.05f : 0.3f;
        }
        Qvk::RaisePeakLevel(project->getMainChannel()->getRealtimeInfo().left, 0.8f);
        Qvk::RaisePeakLevel(project->getMainChannel()->getRealtimeInfo().right, 0.7f);
    };
    const MainWindowBench::FrameTimes times = MainWindowBench::IdleAgainstInvalidated(state, program, *panel);
    // Playback afterwards, so that the moving meters never reach the idle frames above.
    double playing = 0.0;
    for (int64_t i = 0; i < times.frames; ++i) {
        raiseLevels();
        playing += MainWindowBench::MicrosecondsOf([&] { app.pump(); });
    }
    if (times.frames > 0) {
        state.counters["idle_frame_us"] = times.idle / static_cast<double>(times.frames);
        state.counters["full_panel_frame_us"] = times.invalidated / static_cast<double>(times.frames);
        state.counters["meter_frame_us"] = playing / static_cast<double>(times.frames);
        state.counters["idle_percent"] = times.invalidated > 0.0 ? 100.0 * times.idle / times.invalidated : 0.0;
    }
}

// state.range(0): 0 the mixer collapsed, 1 the mixer shown with every panel of the current chain open.
void BM_IdleFrame(benchmark::State& state) {
    const MainWindowBench::Program program;
    if (!program.started()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    Qvk::UIChannelPanel* panel = nullptr;
    OpenMixer(program, panel);
    const bool mixer = state.range(0) != 0;
    program.app().getMainWindow()->getProjectEditor()->setChannelPanelVisible(mixer);
    program.pump(60);
    state.SetLabel(mixer ? "mixer with every effect panel open" : "mixer collapsed (unchanged frame)");
    for (auto _ : state) {
        program.app().pump();
    }
}

} // namespace

BENCHMARK(BM_ChannelPanelFrames)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_IdleFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(500);
