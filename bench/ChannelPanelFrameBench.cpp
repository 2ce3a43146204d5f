// The channel panel of a project with 16 channels, each with a full effect chain (reverb, equalizer,
// compressor, limiter), shown under the MIDI panel of the main window. Three frames are timed against each
// other: an idle frame while stopped (nothing changed: the strips and boxes ask for nothing), a frame after
// the whole panel was invalidated (layout and paint), and a playback frame, where the audio side raised the
// channels' output levels and only the meters ask for a repaint. Reports each cost in microseconds and the
// idle frame as a percentage of the full one (the goal: at most 5 %). Run it on an X server
// (xvfb-run build/rel/bin/bench_ChannelPanelFrameBench); without DISPLAY it uses SDL's offscreen driver.
#include "app/editor/UIChannelPanel.h"
#include "app/editor/UIProjectEditor.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/shell/Application.h"
#include "orvgui/controls/SAbstractWindow.h"
#include "orvgui/style/EInvalidFlag.h"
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

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <unistd.h>

namespace {

constexpr int ChannelCount = 16;

double MicrosecondsOf(const std::function<void()>& step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

void BM_ChannelPanelFrames(benchmark::State& state) {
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
        if (Orv::SAbstractWindow* launch = app->getLaunchWindow()) {
            launch->destroyAll(false);
        }
        app->setupEditor();
        app->openMainWindow();
        app->getUserConfig().channelPanelEnabled = true;
        Qvk::Project* project = app->getEditor()->newProjectFromInstrumnetClass(Qvk::GeneralInstrument::StaticClass());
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
        Qvk::UIMainWindow* window = app->getMainWindow();
        window->onProjectChanged();
        Qvk::UIChannelPanel* panel = window->getProjectEditor()->getChannelPanel();
        panel->setSelectedChannel(shown);
        panel->updateSelection();
        for (int i = 0; i < 60; ++i) {
            app->pump();
        }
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
        double idle = 0.0;
        double full = 0.0;
        int64_t frames = 0;
        for (auto _ : state) {
            idle += MicrosecondsOf([&] { app->pump(); });
            panel->invalidate(Orv::EInvalidFlag::Paint | Orv::EInvalidFlag::Layout | Orv::EInvalidFlag::Tree);
            full += MicrosecondsOf([&] { app->pump(); });
            app->pump(); // settles what the invalidated frame started
            ++frames;
        }
        // Playback afterwards, so that the moving meters never reach the idle frames above.
        double playing = 0.0;
        for (int64_t i = 0; i < frames; ++i) {
            raiseLevels();
            playing += MicrosecondsOf([&] { app->pump(); });
        }
        if (frames > 0) {
            state.counters["idle_frame_us"] = idle / static_cast<double>(frames);
            state.counters["full_panel_frame_us"] = full / static_cast<double>(frames);
            state.counters["meter_frame_us"] = playing / static_cast<double>(frames);
            state.counters["idle_percent"] = full > 0.0 ? 100.0 * idle / full : 0.0;
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

} // namespace

BENCHMARK(BM_ChannelPanelFrames)->Unit(benchmark::kMicrosecond)->Iterations(200);
