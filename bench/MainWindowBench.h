#pragma once

// What the benchmarks of the program's main window share: the program started straight into its main
// window on a data folder of its own, and the timing of an idle frame against a frame after a widget was
// invalidated whole. Without DISPLAY they use SDL's offscreen driver.

#include "app/shell/Application.h"
#include "orvapp/window/SGlobalTickObject.h"
#include "orvgui/controls/SAbstractWindow.h"
#include "orvgui/style/EInvalidFlag.h"
#include "orvgui/widget/SWidget.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_30Note.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

namespace MainWindowBench {

inline double MicrosecondsOf(const std::function<void()>& step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// Keeps the frames coming while it lives: a pump that finds no message ticks a frame rather than waiting
// for input, so that a benchmark times frames, not waits.
class KeepFrames : public Orv::SGlobalTickObject {
public:
    bool wantsFrames() const override { return true; }
};

// The application with its editor set up and the main window open, on a data folder of its own (so that
// the user's files stay untouched), removed again with the program. Frames are not paced, and every pump
// without a message ticks one.
class Program {
public:
    // The first start shows the welcome panel over the whole window, with its moving backdrop; any later start
    // opens the window without it.
    enum class Start { Later, First };

    explicit Program(Start start = Start::Later) {
        if (std::getenv("DISPLAY") == nullptr) {
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
        }
        char folder[] = "/tmp/qvk-bench-XXXXXX";
        if (mkdtemp(folder) == nullptr) {
            return;
        }
        m_folder = folder;
        setenv("XDG_DATA_HOME", folder, 1);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        m_app = std::make_unique<Qvk::Application>();
        m_frames = std::make_unique<KeepFrames>();
        m_app->setMaximumFrameRate(0);
        // Straight to the main window: the launch window (and the first-use notice after it) would paint
        // every frame.
        if (Orv::SAbstractWindow* launch = m_app->getLaunchWindow()) {
            launch->destroyAll(false);
        }
        // As on any start after the first: the first start's welcome would lie over the whole window, and its
        // moving backdrop repaints every frame.
        m_app->getUsageInfo().setFirstWelcome(start == Start::First);
        m_app->setupEditor();
        m_app->openMainWindow();
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    ~Program() {
        m_frames.reset();
        m_app.reset();
        if (!m_folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_folder, ignored);
        }
    }

    // False when no temporary folder could be made: nothing runs then.
    bool started() const { return m_app != nullptr; }
    Qvk::Application& app() const { return *m_app; }
    void pump(int frames) const {
        for (int i = 0; i < frames; ++i) {
            m_app->pump();
        }
    }
    // Pumps until `done` holds, at most `frames` times: on an X server a new window size arrives with the
    // window manager's answer, some frames later. Returns whether it held.
    bool pumpUntil(const std::function<bool()>& done, int frames = 2000) const {
        for (int i = 0; i < frames; ++i) {
            if (done()) {
                return true;
            }
            m_app->pump();
        }
        return done();
    }

private:
    std::string m_folder;
    std::unique_ptr<Qvk::Application> m_app;
    std::unique_ptr<KeepFrames> m_frames;
};

// Microseconds summed over the frames timed.
struct FrameTimes {
    double idle = 0.0;
    double invalidated = 0.0;
    int64_t frames = 0;
};

// Per iteration of `state`: an idle frame, then a frame after `widget` was invalidated whole (tree, layout
// and paint), then one untimed frame that settles what the invalidated frame started.
inline FrameTimes IdleAgainstInvalidated(benchmark::State& state, const Program& program, Orv::SWidget& widget) {
    FrameTimes times;
    Qvk::Application& app = program.app();
    for (auto _ : state) {
        times.idle += MicrosecondsOf([&] { app.pump(); });
        widget.invalidate(Orv::EInvalidFlag::Paint | Orv::EInvalidFlag::Layout | Orv::EInvalidFlag::Tree);
        times.invalidated += MicrosecondsOf([&] { app.pump(); });
        app.pump();
        ++times.frames;
    }
    return times;
}

// A new 30-note strip project holding `notes` quarter notes climbing through two octaves, reordered; null when
// the program made none.
inline Qvk::Project* NewDenseStripProject(Qvk::Application& app, int notes) {
    Qvk::Project* project =
        app.getEditor()->newProjectFromInstrumnetClass(Qvk::Instrument_Preset_PaperStripMusicBox_30Note::StaticClass());
    if (project == nullptr) {
        return nullptr;
    }
    Qvk::Track* track = project->getArrangedTracks()[0];
    for (int i = 0; i < notes; ++i) {
        track->addEvent(new Qvk::Track::NoteEvent(static_cast<uint32_t>(60 + i % 24), i * 24, 24));
    }
    project->reorder();
    return project;
}

} // namespace MainWindowBench
