// A full repaint of the piano roll at 1920 x 1080 on the headless OpenGL device, over the 100,000-note song
// of tests/support/BigProject.h: the frame's draw calls recorded and converted (begin, the view's painting,
// end), without execution. Processor time per frame.
//
// BM_PianoRollStart / BM_PianoRollEnd: the initial zoom (a quarter note 96 pixels wide) at the song's start and
// at its end: the cost must not grow with the scroll position. BM_PianoRollWholeSong: the whole song in view
// (zoom x about 0.012). BM_PianoRollWholeSongEachNote: the same with every note drawn on its own, for
// comparison. Counters: notes in view and the rectangles sent for them. Compare with
// bench_GraphicsBench's BM_GraphicsFrameBatched/execute:0 (10,000 shapes) in the same run.
//
// BM_StylizedRollStart / End / WholeSong: the stylised view the program shows, as it runs during playback with
// auto-follow: each frame the play position moves on, the view ticks (following it) and repaints, with no
// render target of its own. Goals: under 4 ms at the initial zoom, under 16 ms with the whole song in view,
// and the end within 20 % of the start.

#include "app/editor/UIMidiPanel.h"
#include "app/pianoroll/UIMidiView.h"
#include "app/pianoroll/UIStylizedMidiView.h"
#include "app/services/AppHost.h"
#include "app/services/QvkColorChart.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvapp/renderer/SRenderTarget.h"
#include "orvapp/renderer/SRenderer.h"
#include "orvcore/reflect/SReflectSystem.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/widget/SGuiApplication.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/project/Project.h"
#include "tests/qvkeditor/PlayerTestAccess.h"
#include "tests/support/BigProject.h"
#include "tests/support/HeadlessGL.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

constexpr unsigned Width = 1920;
constexpr unsigned Height = 1080;

enum class Place { Start, End, WholeSong };

// The stylised view with its frame step reachable.
class SteppedStylizedView : public Qvk::UIStylizedMidiView {
public:
    void step(float seconds) { onTick(seconds); }
};

void RunFrames(benchmark::State& state, Place place, bool merge) {
    Orv::SColorChart chart;
    Orv::SColorChart::SetInUse(&chart);
    Orv::SReflectSystem::Init(false);
    auto application = std::make_unique<Orv::SGuiApplication>();
    {
        TestSupport::HeadlessGL gl;
        if (!gl.ok()) {
            state.SkipWithError("no OpenGL device (EGL surfaceless or an SDL video driver is needed)");
            return;
        }
        auto editor = std::make_unique<Qvk::Editor>();
        Qvk::AppHost engineHost;
        engineHost.setEditor(editor.get());
        TestSupport::FillBigProject(*editor);
        Orv::SRenderTarget* const target = Orv::SRenderer::CreateRenderTarget(Width, Height);
        Orv::SGraphics* const graphics = Orv::SRenderer::CreateGraphics(target);
        auto* view = new Qvk::UIMidiView();
        Qvk::UIMidiView::ConstructArgs args = Qvk::UIMidiView::MakeConstructArgs();
        view->construct(&args);
        view->setSize(Orv::SVec2(static_cast<float>(Width), static_cast<float>(Height)));
        view->setMergeNarrowNotes(merge);
        const auto endTick = static_cast<float>(editor->getProject()->getMaxTick());
        if (place == Place::End) {
            // The song's last tick at the right edge: as much song in view as at the start.
            const float keyboard = std::min(45.0f * view->zoom.y, 70.0f) + view->keyboardGap;
            const float visible = static_cast<float>(Width) - keyboard;
            view->setOffset(Orv::SVec2(-(endTick * view->zoom.x - visible), 0.0f));
        } else if (place == Place::WholeSong) {
            view->zoomAt(Orv::SVec2((static_cast<float>(Width) - 80.0f) / endTick, 1.0f), Orv::SVec2(0.0f, 0.0f));
        }
        const auto frame = [&] {
            graphics->begin();
            graphics->clear(Orv::SColorF(0.0f, 0.0f, 0.0f, 1.0f));
            view->paintInto(graphics);
            graphics->end();
        };
        frame(); // builds the note indexes and warms the text blocks and batch arrays
        frame();
        for (auto _ : state) {
            frame();
        }
        state.counters["notes_in_view"] = static_cast<double>(view->getLastNotesInView());
        state.counters["note_shapes"] = static_cast<double>(view->getLastNoteShapes());
        state.counters["zoom_x"] = view->zoom.x;
        view->destroyAll(true);
        graphics->destroy();
        target->destroy();
        engineHost.setEditor(nullptr);
        editor.reset();
    }
    application.reset();
    Orv::SColorChart::SetInUse(nullptr);
}

void RunStylizedFrames(benchmark::State& state, Place place) {
    Qvk::QvkColorChart chart;
    Orv::SColorChart::SetInUse(&chart);
    Orv::SReflectSystem::Init(false);
    auto application = std::make_unique<Orv::SGuiApplication>();
    {
        TestSupport::HeadlessGL gl;
        if (!gl.ok()) {
            state.SkipWithError("no OpenGL device (EGL surfaceless or an SDL video driver is needed)");
            return;
        }
        auto editor = std::make_unique<Qvk::Editor>();
        Qvk::AppHost engineHost;
        engineHost.setEditor(editor.get());
        TestSupport::FillBigProject(*editor);
        Orv::SRenderTarget* const target = Orv::SRenderer::CreateRenderTarget(Width, Height);
        Orv::SGraphics* const graphics = Orv::SRenderer::CreateGraphics(target);
        // The panel holds the auto-follow switch the view reads.
        auto* panel = new Qvk::UIMidiPanel();
        Qvk::UIMidiPanel::ConstructArgs panelArgs = Qvk::UIMidiPanel::MakeConstructArgs();
        panel->construct(&panelArgs);
        panel->autoFollow = true;
        auto* view = new SteppedStylizedView();
        Qvk::UIStylizedMidiView::ConstructArgs args = Qvk::UIStylizedMidiView::MakeConstructArgs();
        view->construct(&args);
        view->setSize(Orv::SVec2(static_cast<float>(Width), static_cast<float>(Height)));
        view->midiPanel = panel;
        const auto endTick = static_cast<float>(editor->getProject()->getMaxTick());
        // Auto-follow keeps the play position a quarter of the width from the left.
        double start = 0.0;
        if (place == Place::End) {
            const float keyboard = std::min(45.0f * view->zoom.y, 70.0f) + view->keyboardGap;
            const float visible = static_cast<float>(Width) - keyboard;
            start = endTick - visible * 0.75f / view->zoom.x - 240.0f;
        } else if (place == Place::WholeSong) {
            view->zoomAt(Orv::SVec2((static_cast<float>(Width) * 0.75f - 80.0f) / endTick, 1.0f),
                         Orv::SVec2(0.0f, 0.0f));
        }
        Qvk::Player& player = *editor->getPlayer();
        Qvk::PlayerTestAccess::SetPlaying(player, true);
        int frames = 0;
        const auto frame = [&] {
            // About 120 beats a minute at 96 ticks a quarter and 60 frames a second, over the same two seconds
            // again and again: the place measured stays where it was put.
            const double tick = start + 2.0 * (frames++ % 120);
            Qvk::PlayerTestAccess::SetDisplayTick(player, tick);
            view->step(1.0f / 60.0f);
            graphics->begin();
            graphics->clear(Orv::SColorF(0.0f, 0.0f, 0.0f, 1.0f));
            view->paintInto(graphics);
            graphics->end();
        };
        // The follow eases in over half a second; the note indexes and text blocks are built meanwhile.
        for (int i = 0; i < 40; ++i) {
            frame();
        }
        for (auto _ : state) {
            frame();
        }
        Qvk::PlayerTestAccess::SetPlaying(player, false);
        state.counters["notes_in_view"] = static_cast<double>(view->getLastNotesInView());
        state.counters["note_shapes"] = static_cast<double>(view->getLastNoteShapes());
        state.counters["zoom_x"] = view->zoom.x;
        view->destroyAll(true);
        panel->destroyAll(true);
        graphics->destroy();
        target->destroy();
        engineHost.setEditor(nullptr);
        editor.reset();
    }
    application.reset();
    Orv::SColorChart::SetInUse(nullptr);
}

void BM_StylizedRollStart(benchmark::State& state) {
    RunStylizedFrames(state, Place::Start);
}

void BM_StylizedRollEnd(benchmark::State& state) {
    RunStylizedFrames(state, Place::End);
}

void BM_StylizedRollWholeSong(benchmark::State& state) {
    RunStylizedFrames(state, Place::WholeSong);
}

void BM_PianoRollStart(benchmark::State& state) {
    RunFrames(state, Place::Start, true);
}

void BM_PianoRollEnd(benchmark::State& state) {
    RunFrames(state, Place::End, true);
}

void BM_PianoRollWholeSong(benchmark::State& state) {
    RunFrames(state, Place::WholeSong, true);
}

void BM_PianoRollWholeSongEachNote(benchmark::State& state) {
    RunFrames(state, Place::WholeSong, false);
}

} // namespace

BENCHMARK(BM_PianoRollStart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PianoRollEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PianoRollWholeSong)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PianoRollWholeSongEachNote)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StylizedRollStart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StylizedRollEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StylizedRollWholeSong)->Unit(benchmark::kMillisecond);
