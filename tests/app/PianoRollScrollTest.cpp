// The piano roll keeps its picture in its own render target: a scroll by whole pixels moves the target's pixels
// and draws only what came into view and what stays put on the view (the band above the rows, the keyboard
// column, the selection count), a pointer move only around the edit line, and a change beside those draws it
// all. After every step the target is
// compared with the same view drawn afresh, and the target copied out into a window with the view painted
// straight there.

#include "tests/app/OffscreenViewTest.h"
#include "tests/app/ProgramEditor.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/TestFiles.h"

#include "app/pianoroll/UIStylizedMidiView.h"
#include "orvapp/renderer/SRenderStatistics.h"
#include "orvgui/widget/SPointerEvent.h"
#include "qvkeditor/commands/CMD_NewNote.h"
#include "qvkeditor/commands/CMD_NoteSelectOperation.h"
#include "qvkeditor/commands/CMD_TrackSelectOperation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using AppTest::ProgramEditor;
using Orv::SVec2;
using TestSupport::Picture;

namespace {

constexpr unsigned ScrollViewWidth = 640;
constexpr unsigned ScrollViewHeight = 400;

class ScrolledView : public Qvk::UIStylizedMidiView {
public:
    using Qvk::UICanvas::onArrange;
    using Qvk::UIStylizedMidiView::repaintChanged;
    void step() { onTick(1.0f / 60.0f); }
    void move(SVec2 at) {
        Orv::SPointerEvent event;
        event.m_position = at;
        onMouseMove(event);
    }
    void paint(Orv::SGraphics* graphics) { onPaint(graphics); }
    void wheel(float notches) {
        Orv::SPointerEvent event;
        event.m_position = SVec2(300.0f, 200.0f);
        event.m_wheel = SVec2(0.0f, notches);
        onMouseWheel(event);
    }
};

class RetainedPianoRoll : public AppTest::OffscreenViewTest {
protected:
    RetainedPianoRoll() : OffscreenViewTest(ScrollViewWidth, ScrollViewHeight, true) {}

    void SetUp() override {
        OffscreenViewTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        program = std::make_unique<ProgramEditor>();
        program->project->setPPQ(96);
        // Keys 40 to 90: 51 rows, taller than the view. Notes of every length on every row, many crossing the
        // view's edges whichever way it scrolls, some narrow enough to be merged, plucked ones with round heads.
        Qvk::Track* other = program->newTrack(40, 90);
        track = program->newTrack(40, 90);
        Orv::SArray<Qvk::Track::RawNoteData> notes;
        Orv::SArray<Qvk::Track::RawNoteData> dimmed;
        for (int key = 40; key <= 90; ++key) {
            for (uint32_t tick = static_cast<uint32_t>(key % 7) * 13; tick < 2400; tick += 97 + key % 5 * 31) {
                const uint32_t length =
                    (tick / 97 + static_cast<uint32_t>(key)) % 4 == 0 ? 0 : 20 + (tick * 7 + key) % 180;
                notes.append(ProgramEditor::Note(tick, length, static_cast<uint8_t>(key)));
            }
            dimmed.append(ProgramEditor::Note(static_cast<uint32_t>(key) * 11, 1, static_cast<uint8_t>(key)));
        }
        program->editor->executeCommand(Qvk::CMD_NewNote(track, notes), true);
        program->editor->executeCommand(Qvk::CMD_NewNote(other, dimmed), true);
        program->editor->executeCommand(Qvk::CMD_TrackSelectOperation(track, Qvk::CMD_TrackSelectOperation::Select),
                                        true);
        // Two notes selected: the selection count shows at the view's bottom.
        select(0);
        select(5);
        auto* comment = new Qvk::Project::CommentMarker();
        comment->setText(Orv::U8String("Theme"));
        comment->setTick(300);
        program->project->addTimeMaker(comment);
        auto* metre = new Qvk::Project::BPMAndTimeSignatureMarker();
        metre->setTimeSignature(3, Qvk::ENoteType::Quarter);
        metre->setTick(768);
        program->project->addTimeMaker(metre);
        program->project->reorder();
        program->player().setLoopArea(50, 600);
    }
    void TearDown() override {
        for (Orv::SWidget* widget : widgets) {
            widget->destroyAll(true);
        }
        OffscreenViewTest::TearDown();
    }

    void select(size_t index) {
        Qvk::Track::NoteEvent* note = static_cast<Qvk::Track::NoteEvent*>(track->getEvents()[index]);
        program->editor->executeCommand(Qvk::CMD_NoteSelectOperation(&note, 1, Qvk::CMD_NoteSelectOperation::Select),
                                        true);
    }
    ScrolledView* makeView(bool ownTarget) {
        auto* view = new ScrolledView();
        Qvk::UIStylizedMidiView::ConstructArgs args = Qvk::UIStylizedMidiView::MakeConstructArgs();
        args.useRenderTarget = ownTarget;
        view->construct(&args);
        view->setSize(SVec2(static_cast<float>(ScrollViewWidth), static_cast<float>(ScrollViewHeight)));
        Orv::SArray<Orv::SWidget*> children;
        view->onArrange(children);
        widgets.push_back(view);
        return view;
    }
    // `fresh` drawn whole onto `under`, at the offset and zoom of `like`.
    Picture drawAfresh(ScrolledView* fresh, const ScrolledView* like, const Orv::SColorF& under) {
        fresh->zoom = like->zoom;
        fresh->playTick = like->playTick;
        fresh->setOffset(like->offset);
        EXPECT_EQ(fresh->offset, like->offset);
        graphics->begin();
        graphics->clear(under);
        fresh->paintInto(graphics);
        graphics->end();
        graphics->present();
        return TestSupport::ReadBack(target);
    }

    Qvk::Track* track = nullptr;
    std::vector<Orv::SWidget*> widgets;
};

using ScrollUpdate = Qvk::UIMidiView::TargetUpdate;

// Pixels farther apart than `tolerance` in any channel, and pixels not the same. With differing pixels `name` is
// written: `a` with those pixels magenta.
std::pair<int, int> ComparePictures(const Picture& a, const Picture& b, int tolerance, const std::string& name) {
    int differing = 0;
    int unlike = 0;
    Picture marked = a;
    for (unsigned y = 0; y < a.height; ++y) {
        for (unsigned x = 0; x < a.width; ++x) {
            const bool near = TestSupport::Near(a.at(x, y), b.at(x, y), tolerance);
            differing += near ? 0 : 1;
            unlike += a.at(x, y) == b.at(x, y) ? 0 : 1;
            if (!near) {
                const size_t at = (static_cast<size_t>(y) * a.width + x) * 4;
                marked.rgba[at] = 255;
                marked.rgba[at + 1] = 0;
                marked.rgba[at + 2] = 255;
                marked.rgba[at + 3] = 255;
            }
        }
    }
    if (differing > 0) {
        marked.writePng(name);
    }
    return {differing, unlike};
}

TEST_F(RetainedPianoRoll, AScrollMovesTheTargetAndDrawsTheRestAsADrawingAfreshWould) {
    ScrolledView* view = makeView(true);
    ScrolledView* fresh = makeView(false);
    drawAfresh(fresh, view, Orv::SColorF(0.0f, 0.0f, 0.0f, 0.0f)); // lays it out
    ASSERT_TRUE(view->usesRenderTarget());
    ASSERT_EQ(view->getRenderTarget()->getWidth(), ScrollViewWidth);
    EXPECT_EQ(view->getLastTargetUpdate(), ScrollUpdate::Whole) << "drawn whole at its first size";
    view->step();

    struct Step {
        const char* name;
        std::function<void(ScrolledView&)> change;
        ScrollUpdate update;
    };
    const auto by = [](float x, float y) { return [x, y](ScrolledView& v) { v.setOffset(v.offset + SVec2(x, y)); }; };
    const Step steps[] = {
        {"NotchDown", [](ScrolledView& v) { v.wheel(-1.0f); }, ScrollUpdate::Moved},
        {"NotchDownAgain", [](ScrolledView& v) { v.wheel(-1.0f); }, ScrollUpdate::Moved},
        {"NotchUp", [](ScrolledView& v) { v.wheel(1.0f); }, ScrollUpdate::Moved},
        {"SevenPixelsUp", by(0.0f, 7.0f), ScrollUpdate::Moved},
        {"Later", by(-40.0f, 0.0f), ScrollUpdate::Moved},
        {"Earlier", by(25.0f, 0.0f), ScrollUpdate::Moved},
        {"Diagonally", by(-13.0f, -21.0f), ScrollUpdate::Moved},
        {"FarDown", by(0.0f, -450.0f), ScrollUpdate::Whole},
        {"HalfAPixel", by(0.0f, 0.5f), ScrollUpdate::Whole},
        {"NotchWithANoteSelected",
         [this](ScrolledView& v) {
             select(9);
             v.wheel(1.0f);
         },
         ScrollUpdate::Whole},
        {"NotchUpAgain", [](ScrolledView& v) { v.wheel(1.0f); }, ScrollUpdate::Moved},
        {"RowsZoomed", [](ScrolledView& v) { v.zoomAt(SVec2(v.zoom.x, v.zoom.y * 1.1f), SVec2(300.0f, 200.0f)); },
         ScrollUpdate::Whole},
        {"NotchDownZoomed", [](ScrolledView& v) { v.wheel(-1.0f); }, ScrollUpdate::Moved},
        {"ToTheEnd", by(0.0f, -1e6f), ScrollUpdate::Whole},
        {"NotchPastTheEnd", [](ScrolledView& v) { v.wheel(-1.0f); }, ScrollUpdate::None},
    };
    const Orv::SColorF transparent(0.0f, 0.0f, 0.0f, 0.0f);
    for (const Step& step : steps) {
        step.change(*view);
        ASSERT_TRUE(view->isDirty()) << step.name;
        const Orv::SRenderStatistics before = Orv::SRenderer::GetStatistics();
        view->step();
        const Orv::SRenderStatistics spent = Orv::SRenderer::GetStatistics() - before;
        EXPECT_EQ(view->getLastTargetUpdate(), step.update) << step.name;
        if (step.update == ScrollUpdate::None) {
            EXPECT_EQ(spent.drawCalls + spent.clears + spent.copies, 0u) << step.name << ": the target stays";
        }
        const Picture kept = TestSupport::ReadBack(view->getRenderTarget());
        const Picture drawn = drawAfresh(fresh, view, transparent);
        ASSERT_EQ(kept.width, drawn.width);
        ASSERT_EQ(kept.height, drawn.height);
        const auto [differing, unlike] =
            ComparePictures(kept, drawn, 2, std::string("PianoRollScroll_Differing") + step.name);
        EXPECT_EQ(differing, 0) << step.name << ": pixels unlike the drawing afresh";
        // Shapes moved by whole pixels land a rounding step apart here and there.
        EXPECT_LT(unlike, static_cast<int>(ScrollViewWidth * ScrollViewHeight / 100))
            << step.name << ": pixels a step off";
        EXPECT_FALSE(kept.writePng(std::string("PianoRollScroll_Kept") + step.name).empty());
        if (differing > 0) {
            drawn.writePng(std::string("PianoRollScroll_Fresh") + step.name);
        }
    }
}

TEST_F(RetainedPianoRoll, TheWindowShowsWhatPaintingStraightThereShowsAndAChangeAfterTheTickIsDrawn) {
    ScrolledView* view = makeView(true);
    ScrolledView* fresh = makeView(false);
    const Orv::SColorF under("#25262b");
    drawAfresh(fresh, view, under);
    const auto compareOut = [&](const std::string& name, ScrollUpdate update) {
        graphics->begin();
        graphics->clear(under);
        view->paint(graphics);
        graphics->end();
        graphics->present();
        EXPECT_EQ(view->getLastTargetUpdate(), update) << name;
        const Picture copied = TestSupport::ReadBack(target);
        EXPECT_FALSE(copied.writePng("PianoRollScroll_Window" + name).empty());
        const Picture direct = drawAfresh(fresh, view, under);
        const auto [differing, unlike] = ComparePictures(copied, direct, 2, "PianoRollScroll_WindowDiffering" + name);
        EXPECT_EQ(differing, 0) << name << ": pixels where the copied view differs from the view painted straight";
        if (differing > 0) {
            direct.writePng("PianoRollScroll_Straight" + name);
        }
    };
    view->step();
    compareOut("", ScrollUpdate::None);
    // A paint that no tick of its frame prepared draws everything: what changed is not known.
    compareOut("Again", ScrollUpdate::Whole);
    view->wheel(-1.0f);
    view->step();
    ASSERT_EQ(view->getLastTargetUpdate(), ScrollUpdate::Moved);
    compareOut("AfterANotch", ScrollUpdate::None);
    // A notch between the frame's tick and its paint is drawn by the paint.
    view->step();
    view->wheel(-1.0f);
    compareOut("NotchBeforeThePaint", ScrollUpdate::Moved);
    // The pointer moved over the rows: the paint the view asks for draws only around the edit line's old and new
    // places.
    view->step();
    for (ScrolledView* each : {view, fresh}) {
        each->move(SVec2(333.0f, 210.0f));
    }
    view->step();
    view->repaintChanged();
    compareOut("PointerMoved", ScrollUpdate::Marks);
    // A selection changed after the tick that moved the pixels: the paint draws it all.
    view->wheel(1.0f);
    view->step();
    ASSERT_EQ(view->getLastTargetUpdate(), ScrollUpdate::Moved);
    select(12);
    compareOut("SelectedAfterTheTick", ScrollUpdate::Whole);
    // While the song plays every frame goes straight into the window.
    program->player().play();
    view->step();
    compareOut("Playing", ScrollUpdate::Live);
    program->player().stop();
}

} // namespace
