// The track panel (180 x 800) over the 100,000-note song of tests/support/BigProject.h (16 tracks), alone in a
// window on the headless OpenGL device (SDL's offscreen driver). A frame is the GUI context's tick as the
// application runs it (pointer pass, every widget's tick, the update pass), with the GPU work finished
// (glFinish) inside the timed frame, then the deletion of the widgets destroyed in it. Timed in one run:
//
// - idle_us: a frame in which nothing changed: the rows only compare the edit track, nothing is painted;
// - repaint_us: a frame after the whole window was invalidated (the rows unchanged), for comparison;
// - rebuild_us and rebuild_frame_us: a full rebuild of the rows, and the frame that lays the new rows out
//   and paints them (the note miniatures draw from their caches, which a rebuild keeps);
// - track_change_ms and track_change_frame_ms: a new arrangement as one command, whose tracks-changed
//   callback rebuilds the rows, and the frame after it.
//
// idle_percent is the idle frame against the rebuild with its frame (goal: at most 5); track_change_ms has
// the goal of 10 ms. note_walks counts how often a miniature read its track's notes in the timed frames:
// 0, since no notes changed. On a software renderer the frames that paint are dominated by the rasteriser.
#include "app/services/AppHost.h"
#include "app/services/QvkColorChart.h"
#include "app/tracks/UITrackPanel.h"
#include "app/widgets/UIMidiThumbnail.h"
#include "orvapp/window/SAppWindow.h"
#include "orvcore/reflect/SReflectSystem.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SGuiContext.h"
#include "orvgui/widget/SWidget.h"
#include "qvkeditor/commands/CMD_SetTrackConfig.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/project/Project.h"
#include "tests/support/BigProject.h"
#include "tests/support/HeadlessGL.h"

#include <benchmark/benchmark.h>
#include <glad/gl.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace {

class BenchWindow : public Orv::SWidget {
public:
    BenchWindow() : m_context(std::make_unique<Orv::SGuiContext>(this)) {}
    Orv::SGuiContext& context() { return *m_context; }

protected:
    Orv::SGuiContext* getOwnContext() const override { return m_context.get(); }

private:
    std::unique_ptr<Orv::SGuiContext> m_context;
};

double MicrosecondsOf(const std::function<void()>& step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// The song open in the program's editor and the panel showing it, torn down in the right order.
class Scene {
public:
    Scene() {
        Orv::SColorChart::SetInUse(&m_chart);
        Orv::SReflectSystem::Init(false);
        m_application = std::make_unique<Orv::SGuiApplication>();
        if (!m_gl.ok()) {
            return;
        }
        m_editor = std::make_unique<Qvk::Editor>();
        engineHost.setEditor(m_editor.get());
        TestSupport::FillBigProject(*m_editor);

        m_window = new BenchWindow();
        Orv::SWidget::ConstructArgs windowArgs;
        m_window->construct(&windowArgs);
        Qvk::UITrackPanel::ConstructArgs args = Qvk::UITrackPanel::MakeConstructArgs();
        m_panel = Orv::ControlParts::Make<Qvk::UITrackPanel>(args);
        m_window->addWidget(m_panel);
        m_panel->setPosition(Orv::SVec2(0.0f, 0.0f));
        m_panel->setSize(Orv::SVec2(180.0f, 800.0f));
        // What the project editor does.
        m_editor->getProject()->setTracksChangedCallBack([panel = m_panel] { panel->rebuildTracks(); });
        m_panel->rebuildTracks();
        m_native = Orv::SAppWindow::Create("track panel", Orv::SPoint2F(0.0f, 0.0f), Orv::SSizeF(180.0f, 800.0f),
                                           nullptr, nullptr, &m_window->context());
        if (m_native->getNativeHandle() == nullptr) {
            return;
        }
        m_window->context().initGraphics();
        m_ok = m_window->context().getGraphics() != nullptr;
        for (int i = 0; i < 3; ++i) {
            frame(); // the first full frames fill the caches
        }
    }
    ~Scene() {
        if (m_editor != nullptr && m_editor->getProject() != nullptr) {
            m_editor->getProject()->setTracksChangedCallBack({});
        }
        if (m_native != nullptr) {
            m_native->destroy(); // destroys the tree; the application deletes it
        }
        m_application.reset();
        engineHost.setEditor(nullptr);
        m_editor.reset();
        Orv::SColorChart::SetInUse(nullptr);
    }
    bool ok() const { return m_ok; }
    // As the application's frame: the window's tick, then the deletion of the widgets destroyed in it.
    void frame() {
        m_window->context().onTick(1.0f / 60.0f);
        glFinish();
        m_application->cleanDeprecatedWidgets();
    }
    void invalidateAll() {
        m_window->context().markDirty(Orv::EInvalidFlag::Tree | Orv::EInvalidFlag::Layout | Orv::EInvalidFlag::Paint);
    }
    Qvk::UITrackPanel& panel() { return *m_panel; }
    Qvk::Editor& editor() { return *m_editor; }

private:
    Qvk::QvkColorChart m_chart;
    std::unique_ptr<Orv::SGuiApplication> m_application;
    TestSupport::HeadlessGL m_gl;
    Qvk::AppHost engineHost; // serves the editor below to the windows
    std::unique_ptr<Qvk::Editor> m_editor;
    BenchWindow* m_window = nullptr;
    Qvk::UITrackPanel* m_panel = nullptr;
    Orv::SAppWindow* m_native = nullptr;
    bool m_ok = false;
};

void BM_TrackPanelFrames(benchmark::State& state) {
    Scene scene;
    if (!scene.ok()) {
        state.SkipWithError("no OpenGL window (SDL's offscreen driver with EGL is needed)");
        return;
    }
    Qvk::Editor& editor = scene.editor();
    const uint64_t walks = Qvk::UIMidiThumbnail::GetNoteWalkCount();
    double idle = 0.0;
    double repaint = 0.0;
    double rebuild = 0.0;
    double rebuildFrame = 0.0;
    double change = 0.0;
    double changeFrame = 0.0;
    int64_t rounds = 0;
    for (auto _ : state) {
        idle += MicrosecondsOf([&] { scene.frame(); });
        repaint += MicrosecondsOf([&] {
            scene.invalidateAll();
            scene.frame();
        });
        rebuild += MicrosecondsOf([&] { scene.panel().rebuildTracks(); });
        rebuildFrame += MicrosecondsOf([&] { scene.frame(); });
        // The first two tracks change places, back and forth.
        const Orv::SArray<Qvk::Track*> tracks = editor.getProject()->getArrangedTracks();
        Orv::SArray<Qvk::CMD_SetTrackConfig::Info> infos;
        for (int i = 0; i < tracks.size(); ++i) {
            const int place = i == 0 ? 1 : (i == 1 ? 0 : i);
            infos.append(Qvk::CMD_SetTrackConfig::Info{tracks[static_cast<unsigned int>(i)], place});
        }
        change += MicrosecondsOf(
            [&] { editor.executeCommand(Qvk::CMD_SetTrackConfig(infos, Qvk::CMD_SetTrackConfig::ArrangeId), true); });
        changeFrame += MicrosecondsOf([&] { scene.frame(); });
        scene.frame();
        ++rounds;
    }
    if (rounds > 0) {
        const auto n = static_cast<double>(rounds);
        state.counters["idle_us"] = idle / n;
        state.counters["repaint_us"] = repaint / n;
        state.counters["rebuild_us"] = rebuild / n;
        state.counters["rebuild_frame_us"] = rebuildFrame / n;
        state.counters["idle_percent"] = rebuild > 0.0 ? 100.0 * idle / (rebuild + rebuildFrame) : 0.0;
        state.counters["track_change_ms"] = change / n / 1000.0;
        state.counters["track_change_frame_ms"] = changeFrame / n / 1000.0;
        state.counters["note_walks"] = static_cast<double>(Qvk::UIMidiThumbnail::GetNoteWalkCount() - walks);
    }
}

} // namespace

BENCHMARK(BM_TrackPanelFrames)->Unit(benchmark::kMillisecond)->Iterations(50);
