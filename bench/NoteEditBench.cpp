// The note editing view on the 100,000-note song of tests/support/BigProject.h, each case beside the same
// case on a song of about 1,000 notes (16 tracks of 4 bars) in the same run.
//
// BM_HoverHitTest: the hit test every pointer move runs, at random points of the note area (goal: under
// 50 us, and within 3 times the small song's figure). BM_DragStep: one step of a drag of 100 selected notes,
// as a pointer move delivers it: hit test, snapping, the notes written, the project put in order and the
// repaint asked for (goal: under 8 ms).

#include "app/pianoroll/KeyRowOffset.h"
#include "app/pianoroll/UIEditMidiView.h"
#include "app/services/AppHost.h"
#include "orvcore/reflect/SReflectSystem.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SPointerEvent.h"
#include "qvkeditor/commands/CMD_NoteSelectOperation.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/project/Project.h"
#include "tests/support/BigProject.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

class BenchView : public Qvk::UIEditMidiView {
public:
    using UIEditMidiView::onMouseDown;
    using UIEditMidiView::onMouseMove;
    using UIEditMidiView::onMouseUp;
    bool isKeyHeld(Orv::SKey) const override { return false; }
};

struct Song {
    Song(bool big) {
        Orv::SColorChart::SetInUse(&chart);
        Orv::SReflectSystem::Init(false);
        application = std::make_unique<Orv::SGuiApplication>();
        editor = std::make_unique<Qvk::Editor>();
        engineHost.setEditor(editor.get());
        TestSupport::BigProjectShape shape;
        if (!big) {
            shape.bars = 4;
        }
        notes = TestSupport::FillBigProject(*editor, 7, shape);
        view = new BenchView();
        BenchView::ConstructArgs args = BenchView::MakeConstructArgs();
        view->construct(&args);
        view->setSize(Orv::SVec2(1920.0f, 1080.0f));
    }
    ~Song() {
        view->destroyAll(true);
        engineHost.setEditor(nullptr);
        editor.reset();
        application.reset();
    }
    Orv::SColorChart chart;
    std::unique_ptr<Orv::SGuiApplication> application;
    Qvk::AppHost engineHost; // serves the editor below to the windows
    std::unique_ptr<Qvk::Editor> editor;
    BenchView* view = nullptr;
    uint32_t notes = 0;
};

void BM_HoverHitTest(benchmark::State& state) {
    Song song(state.range(0) != 0);
    BenchView& view = *song.view;
    const float end = static_cast<float>(song.editor->getProject()->getMaxTick());
    TestSupport::BigProjectRandom random(3);
    std::vector<Orv::SVec2> points;
    for (int i = 0; i < 1024; ++i) {
        points.emplace_back(200.0f + static_cast<float>(random.unit()) * (end - 200.0f),
                            30.0f + static_cast<float>(random.unit()) * 1000.0f);
    }
    view.hitTest(points[0]); // builds the key indexes
    size_t i = 0;
    size_t hits = 0;
    for (auto _ : state) {
        const Qvk::HitResult hit = view.hitTest(points[i++ & 1023]);
        hits += hit.note != nullptr ? 1 : 0;
        benchmark::DoNotOptimize(hit);
    }
    state.counters["notes"] = song.notes;
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HoverHitTest)->Arg(0)->Arg(1)->ArgName("big")->Unit(benchmark::kMicrosecond);

void BM_DragStep(benchmark::State& state) {
    Song song(state.range(0) != 0);
    BenchView& view = *song.view;
    Qvk::Editor& editor = *song.editor;
    Qvk::Track* track = editor.getEditTrack();
    // 100 notes of the edit track in the song's middle, selected; the drag grabs the first.
    std::vector<Qvk::Track::NoteEvent*> notes;
    for (Qvk::Track::Event* event : track->getEvents()) {
        notes.push_back(static_cast<Qvk::Track::NoteEvent*>(event));
    }
    const size_t first = notes.size() > 200 ? notes.size() / 2 : 0;
    std::vector<Qvk::Track::NoteEvent*> selected;
    for (size_t i = first; i < notes.size() && selected.size() < 100; ++i) {
        // Long enough to be grabbed by the body, and right of the keyboard column.
        if (notes[i]->getLength() >= 48 && notes[i]->getTick() >= 400) {
            selected.push_back(notes[i]);
        }
    }
    editor.executeCommand(Qvk::CMD_NoteSelectOperation(selected.data(), static_cast<int>(selected.size()),
                                                       Qvk::CMD_NoteSelectOperation::Select),
                          true);
    Qvk::Track::NoteEvent* grabbed = selected.front();
    const float rowTop = Qvk::GetKeyRowOffset(grabbed->getKey(), track->getChannel(), 17.0f, false);
    // The grabbed note's middle in view pixels, with the view scrolled to it.
    view.setOffset(
        Orv::SVec2(-static_cast<float>(grabbed->getTick()) * view.zoom.x + 400.0f, -rowTop * view.zoom.y + 400.0f));
    view.hitTest(Orv::SVec2(0.0f, 0.0f));
    const Orv::SVec2 at = view.mapToView(Orv::SVec2(static_cast<float>(grabbed->getTick()) + 24.0f, rowTop + 8.5f));
    Orv::SPointerEvent event;
    event.m_button = Orv::EMouseButton::Left;
    event.m_position = at;
    view.onMouseMove(event);
    view.onMouseDown(event);
    if (!view.queryEditFlag()) {
        state.SkipWithError("the press grabbed no note");
        return;
    }
    const float step = 48.0f * view.zoom.x; // one eighth
    int i = 0;
    for (auto _ : state) {
        event.m_position = at + Orv::SVec2((i++ & 1) != 0 ? step : 0.0f, 0.0f);
        view.onMouseMove(event);
    }
    view.onMouseUp(event);
    state.counters["notes"] = song.notes;
    state.counters["dragged"] = static_cast<double>(selected.size());
}
BENCHMARK(BM_DragStep)->Arg(0)->Arg(1)->ArgName("big")->Unit(benchmark::kMillisecond);

} // namespace
