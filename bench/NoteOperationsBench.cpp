// The piano roll's menu and key operations on the 100,000-note song of tests/support/BigProject.h, every
// track selected: select all, copy, paste at the song's end, delete, quantize, and the undo of each, one
// after the other (goal: each under 1 s). Each step's time shows as a counter in seconds. The clipboard is
// the layer's in-process store (no display).

#include "app/pianoroll/UIEditMidiView.h"
#include "app/services/AppHost.h"
#include "orvcore/reflect/SReflectSystem.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/widget/SGuiApplication.h"
#include "qvkeditor/commands/CMD_TrackSelectOperation.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/project/Project.h"
#include "tests/support/BigProject.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace {

// BenchView reports no key as held and drops every tip, so the view's operations run with no
// keyboard state and show nothing.
class BenchView : public Qvk::UIEditMidiView {
public:
    bool isKeyHeld(Orv::SKey) const override { return false; }
    void showTip(const Orv::U8String&, int32_t) override {}
};

void BM_NoteOperations(benchmark::State& state) {
    Orv::SColorChart chart;
    Orv::SColorChart::SetInUse(&chart);
    Orv::SReflectSystem::Init(false);
    auto application = std::make_unique<Orv::SGuiApplication>();
    auto editor = std::make_unique<Qvk::Editor>();
    Qvk::AppHost engineHost;
    engineHost.setEditor(editor.get());
    // The note count returned here becomes the "notes" counter at the end.
    const uint32_t notes = TestSupport::FillBigProject(*editor, 7, TestSupport::BigProjectShape());
    // Selects each track not yet selected, so the note operations below cover every track of the
    // song.
    for (Qvk::Track* track : editor->getProject()->getTracks()) {
        if (!track->isSelected()) {
            editor->executeCommand(Qvk::CMD_TrackSelectOperation(track, Qvk::CMD_TrackSelectOperation::Select), false);
        }
    }
    auto* view = new BenchView();
    BenchView::ConstructArgs args = BenchView::MakeConstructArgs();
    view->construct(&args);
    view->setSize(Orv::SVec2(1920.0f, 1080.0f));
    // Taken once before the timed loop, so each iteration's paste lands at the same tick.
    const uint32_t end = editor->getProject()->getMaxTick();

    // seconds adds up over all iterations and is divided by their number afterwards.
    struct Step {
        const char* name;
        std::function<void()> run;
        double seconds = 0.0;
    };
    // Each undo runs right after the operation it is named for, and the last one follows the first
    // step, so the order of this list matters.
    Step steps[] = {
        {"select_all", [&] { view->selectNotes(0, 0); }},
        {"copy", [&] { view->copy(); }},
        {"paste", [&] { view->paste(end); }},
        {"undo_paste", [&] { editor->undo(); }},
        {"delete", [&] { view->deleteSelectedNotes(); }},
        {"undo_delete", [&] { editor->undo(); }},
        {"quantize", [&] { view->quantizeNotes(); }},
        {"undo_quantize", [&] { editor->undo(); }},
        {"undo_select_all", [&] { editor->undo(); }},
    };
    for (auto _ : state) {
        for (Step& step : steps) {
            // Each step is timed on its own; the benchmark's time covers all nine together.
            const auto start = std::chrono::steady_clock::now();
            step.run();
            step.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    }
    // The mean per iteration: with two iterations taking 0.8 s and 0.6 s, a counter reads 0.7.
    const double runs = static_cast<double>(state.iterations());
    for (const Step& step : steps) {
        state.counters[step.name] = step.seconds / runs;
    }
    state.counters["notes"] = notes;
    state.counters["selected_after"] = editor->getSelectedNotes().size();

    // Taken down in the reverse order of construction: the view first, then the editor unhooked
    // from the host before it is freed.
    view->destroyAll(true);
    engineHost.setEditor(nullptr);
    editor.reset();
    application.reset();
}
// Two fixed iterations, reported in seconds like the step counters.
BENCHMARK(BM_NoteOperations)->Iterations(2)->Unit(benchmark::kSecond);

} // namespace
