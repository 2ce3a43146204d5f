// The piano roll's arithmetic without a display: content heights, the canvas's offset clamp and wheel zoom,
// the view's wheel limits, the grid (metre changes, thinning, hostile metres), line culling, the scroll
// bar's thumb, and the note index against a walk of every note after random edits.

#include "tests/app/ProgramEditor.h"
#include "tests/app/ProgramWidgetTest.h"
#include "tests/support/BigProject.h"

#include "app/editor/UIMidiPanel.h"
#include "app/editor/UIMidiViewScrollBar.h"
#include "app/pianoroll/KeyRowOffset.h"
#include "app/pianoroll/NoteIndex.h"
#include "app/pianoroll/UICanvas.h"
#include "app/pianoroll/UIMidiView.h"
#include "orvgui/widget/SPointerEvent.h"
#include "qvkeditor/commands/CMD_MoveNote.h"
#include "qvkeditor/commands/CMD_RemoveNotes.h"
#include "qvkeditor/commands/CMD_TrackSelectOperation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

using AppTest::ProgramEditor;
using Orv::SVec2;

namespace {

// The protected hooks, reachable from the tests.
class ProbeCanvas : public Qvk::UICanvas {
public:
    using UICanvas::clampOffset;
    using UICanvas::onLayoutUpdated;
    using UICanvas::onMouseWheel;
    // The canvas's content size is whatever a test last stored in content; onLayoutUpdated has to
    // run after a change before the offset clamp sees it, as the short-content check below relies
    // on.
    Orv::SVec2 getContentSize() override { return content; }
    // Only a starting value; each test sets its own content before laying out.
    Orv::SVec2 content = Orv::SVec2(200.0f, 200.0f);
};

// Lifts the midi view's protected size, layout and wheel hooks to public so the tests can call
// them directly.
class ProbeView : public Qvk::UIMidiView {
public:
    using UIMidiView::getContentSize;
    using UIMidiView::onLayoutUpdated;
    using UIMidiView::onMouseWheel;
};

// Widget fixture whose helper builds the wheel events that the canvas and view tests feed in.
class PianoRoll : public AppTest::ProgramWidgetTest {
protected:
    // Only the position and the vertical wheel delta are set; one positive notch zooms a canvas in
    // by a tenth and, on the midi view, raises offset.y by fifty (-500 to -450).
    Orv::SPointerEvent wheel(SVec2 at, float notches) {
        Orv::SPointerEvent event;
        event.m_position = at;
        event.m_wheel = SVec2(0.0f, notches);
        return event;
    }
};

// Keys 60 to 84 inclusive give 25 rows for the track just selected, with the highest key at the
// top.
TEST_F(PianoRoll, ContentHeightCountsTheShownRows) {
    Qvk::Track* track = program->newTrack(60, 84);
    program->editor->executeCommand(Qvk::CMD_TrackSelectOperation(track, Qvk::CMD_TrackSelectOperation::Select), true);
    auto* view = make<ProbeView>(SVec2(400.0f, 300.0f));
    EXPECT_FLOAT_EQ(view->getContentSize().y, 425.0f) << "25 keys of 17 units";
    EXPECT_FLOAT_EQ(view->firstShownRowTop, 0.0f);
    EXPECT_FLOAT_EQ(view->lastShownRowBottom, 425.0f);

    Orv::SVec2 position;
    Orv::SVec2 size;
    Qvk::Track::NoteEvent lowest(60, 0, 96);
    ASSERT_TRUE(view->getNoteRect(track->getChannel(), &lowest, position, size, false));
    // Rows count down from key 84 at the top, so key 60 is the 25th row and its top lies 24 × 17 =
    // 408 units down.
    EXPECT_FLOAT_EQ(position.y, 408.0f) << "key 60 is the last row";
    Qvk::Track::NoteEvent hidden(20, 0, 96);
    // Key 20 falls outside 60 to 84, so there is no row to place it on and the call reports false.
    EXPECT_FALSE(view->getNoteRect(track->getChannel(), &hidden, position, size, false));
}

TEST_F(PianoRoll, ShowAllKeysGivesEveryRow) {
    Qvk::Track* track = program->newTrack(60, 84);
    program->editor->executeCommand(Qvk::CMD_TrackSelectOperation(track, Qvk::CMD_TrackSelectOperation::Select), true);
    auto* panel = make<Qvk::UIMidiPanel>(SVec2(600.0f, 400.0f));
    auto* view = make<ProbeView>(SVec2(400.0f, 300.0f));
    // The view reads showAllKeys through its midiPanel; with the flag still off the height stays
    // at the track's 25 rows.
    view->midiPanel = panel;
    EXPECT_FLOAT_EQ(view->getContentSize().y, 425.0f);
    panel->showAllKeys = true;
    // 128 × 17 = 2176.
    EXPECT_FLOAT_EQ(view->getContentSize().y, 2176.0f) << "128 rows";
    EXPECT_FLOAT_EQ(view->firstShownRowTop, 43.0f * 17.0f) << "key 84's row, below the 43 keys above it";
    Orv::SVec2 position;
    Orv::SVec2 size;
    Qvk::Track::NoteEvent hidden(20, 0, 96);
    ASSERT_TRUE(view->getNoteRect(track->getChannel(), &hidden, position, size, false));
    // Key 20 has the 107 keys 21 to 127 above it, so its row top is 107 × 17 = 1819; with every
    // row shown it now gets a rect.
    EXPECT_FLOAT_EQ(position.y, 107.0f * 17.0f);
}

// Canvas 300 by 100 over content 200 by 500: an x offset of 50 is pulled back to 0, x below zero
// is kept however far it goes, and y is held between -(500 - 100) and 0.
TEST_F(PianoRoll, SetOffsetClampsRightwardScrollAndKeepsLeftward) {
    auto* canvas = make<ProbeCanvas>(SVec2(300.0f, 100.0f));
    canvas->content = SVec2(200.0f, 500.0f);
    canvas->onLayoutUpdated();
    canvas->setOffset(SVec2(50.0f, 0.0f));
    EXPECT_EQ(canvas->offset, SVec2(0.0f, 0.0f));
    // An x of -100000 survives though the content is narrower than the canvas, so the leftward
    // side has no bound; -50 in y lies inside [-400, 0].
    canvas->setOffset(SVec2(-100000.0f, -50.0f));
    EXPECT_EQ(canvas->offset, SVec2(-100000.0f, -50.0f));
    canvas->setOffset(SVec2(0.0f, -1000.0f));
    // 500 - 100 = 400.
    EXPECT_EQ(canvas->offset.y, -400.0f) << "the content's bottom meets the widget's bottom";

    // With content 50 high the lowest y offset allowed is 0, so the layout update pulls the
    // earlier -400 back.
    canvas->content = SVec2(200.0f, 50.0f); // shorter than the widget
    canvas->onLayoutUpdated();
    EXPECT_EQ(canvas->offset.y, 0.0f) << "short content scrolls back to the top";
}

// The content point under the pointer is stored before the wheel and mapped back after it; landing
// within 1e-3 of the pointer means the offset was shifted to cancel the tenth of zoom at that
// spot.
TEST_F(PianoRoll, AWheelStepZoomsByATenthAboutThePointer) {
    auto* canvas = make<ProbeCanvas>(SVec2(400.0f, 400.0f));
    canvas->content = SVec2(1000.0f, 1000.0f);
    canvas->onLayoutUpdated();
    canvas->setOffset(SVec2(-30.0f, -20.0f));
    const SVec2 pointer(150.0f, 120.0f);
    const SVec2 under = canvas->mapFromView(pointer);
    canvas->onMouseWheel(wheel(pointer, 1.0f));
    EXPECT_FLOAT_EQ(canvas->zoom.x, 1.1f);
    EXPECT_FLOAT_EQ(canvas->zoom.y, 1.1f);
    const SVec2 back = canvas->mapToView(under);
    EXPECT_NEAR(back.x, pointer.x, 1e-3);
    EXPECT_NEAR(back.y, pointer.y, 1e-3);

    // Anchored at content x = 0 when the pointer lies left of it.
    auto* anchored = make<ProbeCanvas>(SVec2(400.0f, 400.0f));
    anchored->content = SVec2(1000.0f, 1000.0f);
    anchored->onLayoutUpdated();
    // With centerOffset 50, content x 0 sits at view x 50, so the pointer at x 10 lies left of it;
    // the flag makes the zoom pivot on content x 0 instead of the pointer.
    anchored->zoomAnchorNotLeftOfOrigin = true;
    anchored->centerOffset = SVec2(50.0f, 0.0f);
    anchored->onMouseWheel(wheel(SVec2(10.0f, 10.0f), 1.0f));
    EXPECT_NEAR(anchored->mapToView(SVec2(0.0f, 0.0f)).x, 50.0f, 1e-3) << "content x 0 stays where it was";
}

TEST_F(PianoRoll, WheelZoomLimits) {
    struct Case {
        SVec2 zoom;
        float delta;
        bool shift;
        bool control;
        bool zooms;
        SVec2 result;
    };
    const Case cases[] = {
        {SVec2(1.0f, 2.0f), 1.0f, true, false, true, SVec2(1.0f, 2.0f)},    // y at its upper limit
        {SVec2(1.0f, 0.1f), -1.0f, true, false, true, SVec2(1.0f, 0.1f)},   // and its lower one
        {SVec2(1.0f, 1.0f), 1.0f, true, true, true, SVec2(1.0f, 1.1f)},     // Shift wins over Control
        {SVec2(0.01f, 1.0f), -1.0f, false, true, true, SVec2(0.01f, 1.0f)}, // x at its lower limit
        {SVec2(10.0f, 1.0f), 1.0f, false, true, true, SVec2(10.0f, 1.0f)},  // and its upper one
        {SVec2(2.0f, 1.0f), -1.0f, false, true, true, SVec2(1.8f, 1.0f)},
        {SVec2(2.0f, 1.0f), 1.0f, false, false, false, SVec2(0.0f, 0.0f)}, // no modifier: scroll
    };
    for (const Case& c : cases) {
        SVec2 result;
        // A zoom already at a limit still returns true with the result equal to the input; only
        // the case without a modifier returns false, and its result is not checked.
        ASSERT_EQ(Qvk::UIMidiView::WheelZoom(c.zoom, c.delta, c.shift, c.control, result), c.zooms);
        if (c.zooms) {
            EXPECT_NEAR(result.x, c.result.x, 1e-5);
            EXPECT_NEAR(result.y, c.result.y, 1e-5);
        }
    }
}

// Keys 0 to 127 give 2176 units of content in a 300-high view, so an offset of -500 is well inside
// the clamp and the 50-pixel notch is not cut short.
TEST_F(PianoRoll, TheWheelWithoutModifiersScrollsFiftyPixelsANotch) {
    Qvk::Track* track = program->newTrack(0, 127);
    program->editor->executeCommand(Qvk::CMD_TrackSelectOperation(track, Qvk::CMD_TrackSelectOperation::Select), true);
    auto* view = make<ProbeView>(SVec2(400.0f, 300.0f));
    view->onLayoutUpdated();
    view->setOffset(SVec2(0.0f, -500.0f));
    view->onMouseWheel(wheel(SVec2(100.0f, 100.0f), 1.0f));
    EXPECT_FLOAT_EQ(view->offset.y, -450.0f);
    EXPECT_TRUE(view->wheelThisTick);
}

// Grid input over a project's markers (in tick order after reorder).
std::vector<Qvk::UIMidiView::Grid> Grid(const Qvk::Project& project, float zoomX, float width, int stepType = 4) {
    // Every field comes from the project except the origin, fixed at 0, and the step type, zoom
    // and width passed in; the beat note type is read from getStepsPerBar.
    Qvk::UIMidiView::GridInput input;
    input.ppq = project.getPPQ();
    input.beatsPerBar = project.getBeatsPerBar();
    input.beatNoteType = static_cast<int32_t>(project.getStepsPerBar());
    input.stepNoteType = stepType;
    input.zoomX = zoomX;
    input.originX = 0.0f;
    input.viewWidth = width;
    input.firstMarker = project.getSortedFirstTimeMarker();
    std::vector<Qvk::UIMidiView::Grid> lines;
    Qvk::UIMidiView::BuildGrid(input, lines);
    return lines;
}

std::vector<uint32_t> BarTicks(const std::vector<Qvk::UIMidiView::Grid>& lines) {
    std::vector<uint32_t> ticks;
    for (const auto& line : lines) {
        // Kind 0 is a bar line and kind 1 a beat line, as the beat checks further down read them;
        // the bar ticks keep the grid's order.
        if (line.kind == 0) {
            ticks.push_back(line.tick);
        }
    }
    return ticks;
}

// A change to 3/4 at `tick`, the markers then put in tick order.
void AddThreeFourAt(Qvk::Project& project, uint32_t tick) {
    auto* marker = new Qvk::Project::BPMAndTimeSignatureMarker();
    marker->setTimeSignature(3, Qvk::ENoteType::Quarter);
    marker->setTick(tick);
    project.addTimeMaker(marker);
    // Puts the new marker in tick order for getSortedFirstTimeMarker, which Grid reads.
    project.reorder();
}

// At 480 ticks a quarter the first 4/4 bar would end at 1920; the 3/4 marker at 1500 ends it
// early, and 3/4 bars of 3 × 480 = 1440 ticks follow: 2940, 4380. At zoom 0.1 the 800 pixels span
// 8000 ticks, enough for four bar lines.
TEST_F(PianoRoll, AMetreChangeCutsTheBarItFallsIn) {
    Qvk::Project& project = *program->project;
    project.setPPQ(480);
    AddThreeFourAt(project, 1500);
    const auto lines = Grid(project, 0.1f, 800.0f);
    const std::vector<uint32_t> bars = BarTicks(lines);
    ASSERT_GE(bars.size(), 4u);
    EXPECT_EQ(bars[0], 0u);
    EXPECT_EQ(bars[1], 1500u) << "the first bar ends at the marker instead of 1920";
    EXPECT_EQ(bars[2], 1500u + 1440u) << "then bars of 3/4";
    EXPECT_EQ(bars[3], 1500u + 2880u);
    // Beats of the cut bar still at the old beat, none at the cut itself.
    std::set<uint32_t> beats;
    for (const auto& line : lines) {
        if (line.kind == 1) {
            beats.insert(line.tick);
        }
    }
    // Beats at 480, 960 and 1440 keep the old quarter spacing; 1500 carries a bar line, not a beat
    // line.
    EXPECT_TRUE(beats.count(480) && beats.count(960) && beats.count(1440));
    EXPECT_FALSE(beats.count(1500));
}

// A marker at tick 0 leaves no 4/4 bar before it, so the second bar line falls at 3 × 96 = 288.
TEST_F(PianoRoll, AMetreChangeAtABarStartGivesThatBarTheNewMetre) {
    Qvk::Project& project = *program->project;
    project.setPPQ(96);
    AddThreeFourAt(project, 0);
    const auto lines = Grid(project, 1.0f, 1000.0f);
    const std::vector<uint32_t> bars = BarTicks(lines);
    ASSERT_GE(bars.size(), 3u);
    EXPECT_EQ(bars[0], 0u);
    EXPECT_EQ(bars[1], 288u) << "one bar line at 0, numbered 1, then 3/4 bars";
    EXPECT_EQ(lines.front().barNumber, 1);
}

// At 0.005 pixels a tick a bar of 4 × 96 = 384 ticks is under 2 pixels wide and 400 pixels span
// 80000 ticks; the grid then keeps only every eighth bar, 1, 9, 17, and no beats.
TEST_F(PianoRoll, SmallZoomThinsTheBarLines) {
    Qvk::Project& project = *program->project;
    project.setPPQ(96);
    const auto lines = Grid(project, 0.005f, 400.0f);
    std::vector<int32_t> numbers;
    for (const auto& line : lines) {
        EXPECT_EQ(line.kind, 0) << "no beats below 1/16";
        numbers.push_back(line.barNumber);
    }
    ASSERT_GE(numbers.size(), 3u);
    EXPECT_EQ(numbers[0], 1);
    EXPECT_EQ(numbers[1], 9);
    EXPECT_EQ(numbers[2], 17);
}

// Only ppq, zoom, origin and width are set here; the expectations take a bar as 384 ticks, so bar
// 1001 starts at tick 384000, which at zoom 1 and this origin lies 10 pixels left of the view.
TEST_F(PianoRoll, TheGridStartsAtTheFirstBarInView) {
    Qvk::Project& project = *program->project;
    project.setPPQ(96);
    Qvk::UIMidiView::GridInput input;
    input.ppq = 96;
    input.zoomX = 1.0f;
    input.originX = -384.0f * 1000.0f - 10.0f; // bar 1001 starts 10 pixels left of the view
    input.viewWidth = 800.0f;
    std::vector<Qvk::UIMidiView::Grid> lines;
    Qvk::UIMidiView::BuildGrid(input, lines);
    const std::vector<uint32_t> bars = BarTicks(lines);
    ASSERT_FALSE(bars.empty());
    // The first bar line may be that of bar 1000 or 1001 but not one back at tick 0: the grid
    // starts near the view instead of walking from the song's start.
    EXPECT_LE(bars.front(), 384u * 1000u);
    EXPECT_GE(bars.front(), 384u * 999u);
    EXPECT_LT(lines.size(), 200u) << "only what is in view";
    for (const auto& line : lines) {
        if (line.kind == 0) {
            EXPECT_EQ(static_cast<uint32_t>(line.barNumber - 1) * 384u, line.tick) << "numbers count from tick 0";
        }
    }
}

// Each metre here gives a zero, negative, sub-tick or over-16-bit step; the grid must still end
// with at least one line, at most MaxGridLines, and ticks that strictly rise, so no line repeats.
TEST_F(PianoRoll, HostileMetresNeitherHangNorOverflow) {
    struct Case {
        int32_t ppq;
        int32_t beats;
        int32_t stepType;
        const char* what;
    };
    const Case cases[] = {
        {96, 0, 4, "no beats per bar"},
        {1, 4, 64, "a step below one tick"},
        {30000, 16, 4, "a bar longer than 16 bits"},
        {96, -3, 4, "negative beats"},
    };
    for (const Case& c : cases) {
        Qvk::UIMidiView::GridInput input;
        input.ppq = c.ppq;
        input.beatsPerBar = c.beats;
        input.stepNoteType = c.stepType;
        input.zoomX = 8.0f;
        input.viewWidth = 4000.0f;
        std::vector<Qvk::UIMidiView::Grid> lines;
        Qvk::UIMidiView::BuildGrid(input, lines);
        EXPECT_LE(lines.size(), Qvk::UIMidiView::MaxGridLines) << c.what;
        EXPECT_FALSE(lines.empty()) << c.what;
        for (size_t i = 1; i < lines.size(); ++i) {
            EXPECT_GT(lines[i].tick, lines[i - 1].tick) << c.what;
        }
    }
    // 30000 × 16 = 480000 ticks a bar, past 16 bits; at zoom 0.0001 a bar is 48 pixels and the
    // grid keeps every eighth one, so the second bar line sits at 3840000 ticks.
    Qvk::UIMidiView::GridInput big;
    big.ppq = 30000;
    big.beatsPerBar = 16;
    big.zoomX = 0.0001f;
    big.viewWidth = 1000.0f;
    std::vector<Qvk::UIMidiView::Grid> lines;
    Qvk::UIMidiView::BuildGrid(big, lines);
    const std::vector<uint32_t> bars = BarTicks(lines);
    ASSERT_GE(bars.size(), 2u);
    EXPECT_EQ(bars[1], 30000u * 16u * 8u) << "32-bit bar length; every eighth bar at this zoom";
}

// The view is the box from (0, 0) to (100, 50); a segment counts as visible when any part of it
// crosses that box, even with both ends outside.
TEST_F(PianoRoll, LineCulling) {
    const SVec2 view(100.0f, 50.0f);
    struct Case {
        SVec2 a, b;
        bool visible;
    };
    const Case cases[] = {
        {SVec2(10.0f, 10.0f), SVec2(500.0f, 500.0f), true},     // one end inside
        {SVec2(-50.0f, -20.0f), SVec2(150.0f, 70.0f), true},    // crosses diagonally, both ends outside
        {SVec2(-10.0f, -5.0f), SVec2(110.0f, -5.0f), false},    // entirely above
        {SVec2(-10.0f, 60.0f), SVec2(110.0f, 60.0f), false},    // entirely below
        {SVec2(200.0f, -100.0f), SVec2(300.0f, 200.0f), false}, // right of it
        {SVec2(50.0f, -100.0f), SVec2(50.0f, 200.0f), true},    // a vertical line through it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Qvk::CanvasLineVisible(c.a, c.b, view), c.visible) << c.a.x << "," << c.a.y;
    }
}

// Thumb length follows view over content times bar: 500 / 1000 × 200 = 100, while a 1e6 content
// would give 0.1, raised to 10. The thumb must stay within the bar, so at the far end the 10-pixel
// thumb starts at 200 - 10 = 190.
TEST_F(PianoRoll, ScrollBarThumb) {
    struct Case {
        float content, view, offset, bar;
        float start, length;
        const char* what;
    };
    const Case cases[] = {
        {1000.0f, 500.0f, 0.0f, 200.0f, 0.0f, 100.0f, "half in view, at the start"},
        {1000.0f, 500.0f, -500.0f, 200.0f, 100.0f, 100.0f, "at the end"},
        {500.0f, 500.0f, 0.0f, 200.0f, 0.0f, 200.0f, "nothing hidden: the whole bar"},
        {300.0f, 500.0f, 0.0f, 200.0f, 0.0f, 200.0f, "narrower than the view"},
        {1.0e6f, 500.0f, 0.0f, 200.0f, 0.0f, 10.0f, "very long: 10 pixels"},
        {1.0e6f, 500.0f, -(1.0e6f - 500.0f), 200.0f, 190.0f, 10.0f, "very long, at the end"},
    };
    for (const Case& c : cases) {
        float start = -1.0f;
        float length = -1.0f;
        Qvk::UIMidiViewScrollBar::ComputeThumb(c.content, c.view, c.offset, c.bar, start, length);
        EXPECT_NEAR(start, c.start, 1e-3) << c.what;
        EXPECT_NEAR(length, c.length, 1e-3) << c.what;
        EXPECT_GE(length, 10.0f) << c.what;
        EXPECT_LE(start + length, c.bar + 1e-3) << c.what;
    }
}

// The notes a walk of every event finds in [from, to], in event order.
std::vector<Qvk::Track::NoteEvent*> Walk(const Qvk::Track& track, double from, double to) {
    std::vector<Qvk::Track::NoteEvent*> found;
    for (Qvk::Track::Event* event : track.getEvents()) {
        auto* note = static_cast<Qvk::Track::NoteEvent*>(event);
        const double start = note->getTick();
        if (start <= to && start + note->getLength() >= from) {
            found.push_back(note);
        }
    }
    return found;
}

// The fixed seed makes each run draw the same notes and queries. One note in five gets a length up
// to 20000 ticks, the rest under 400, so many ranges are crossed by notes that start far before
// them.
TEST_F(PianoRoll, TheNoteIndexFindsWhatAWalkFindsAfterRandomEdits) {
    Qvk::Track* track = program->newTrack();
    TestSupport::BigProjectRandom random(11);
    std::vector<Qvk::Track::RawNoteData> initial;
    for (int i = 0; i < 3000; ++i) {
        initial.push_back(ProgramEditor::Note(random.below(200000),
                                              random.below(5) == 0 ? random.below(20000) : random.below(400),
                                              static_cast<uint8_t>(random.below(128))));
    }
    Orv::SArray<Qvk::Track::RawNoteData> data;
    for (const auto& note : initial) {
        data.append(note);
    }
    program->editor->executeCommand(Qvk::CMD_NewNote(track, data), true);
    // One note across the whole song.
    program->addNotes(track, {ProgramEditor::Note(0, 250000, 60)});

    // One cache serves every check across all the edits, so each check also tests that it picks up
    // the change made since the last query.
    Qvk::NoteIndexCache cache;
    const auto check = [&](const char* after) {
        for (int q = 0; q < 40; ++q) {
            double from = random.below(210000);
            double to = from + random.below(5000);
            if (q % 8 == 0) {
                // Wide ranges, the whole song among them: most notes start inside.
                from = q == 0 ? 0.0 : random.below(100000);
                to = from + 150000.0;
            }
            std::vector<Qvk::Track::NoteEvent*> indexed;
            cache.get(*track).query(from, to, indexed);
            // ASSERT_EQ on vectors compares order as well, so the index must give the notes in
            // event order, not merely the same set.
            ASSERT_EQ(indexed, Walk(*track, from, to)) << after << " [" << from << ", " << to << "]";
        }
    };
    check("creation");
    for (int round = 0; round < 30; ++round) {
        // The event list is copied before the edit, so picks come from the notes as they stood at
        // the round's start.
        const Orv::SArray<Qvk::Track::Event*> events = track->getEvents();
        switch (round % 4) {
        case 0: { // move some notes
            Orv::SArray<Qvk::CMD_MoveNote::MoveInfo> moves;
            for (int i = 0; i < 20; ++i) {
                auto* note = static_cast<Qvk::Track::NoteEvent*>(events[random.below(events.size())]);
                Qvk::Track::RawNoteData raw = note->toRawData();
                raw.tick = random.below(200000);
                raw.length = random.below(3000);
                // A note drawn twice is moved only by its first draw, so the command never holds
                // two moves for one note.
                bool seen = false;
                for (const auto& move : moves) {
                    seen = seen || move.note == note;
                }
                if (!seen) {
                    moves.append(Qvk::CMD_MoveNote::MoveInfo{note, raw});
                }
            }
            program->editor->executeCommand(Qvk::CMD_MoveNote(moves), true);
            check("a move");
            break;
        }
        case 1: { // remove some
            Orv::SArray<Qvk::Track::NoteEvent*> gone;
            // The set keeps a note drawn twice from being listed twice for removal.
            std::set<Qvk::Track::Event*> picked;
            for (int i = 0; i < 15; ++i) {
                Qvk::Track::Event* event = events[random.below(events.size())];
                if (picked.insert(event).second) {
                    gone.append(static_cast<Qvk::Track::NoteEvent*>(event));
                }
            }
            program->editor->executeCommand(Qvk::CMD_RemoveNotes(gone), true);
            check("a removal");
            break;
        }
        case 2: // undo, then redo
            // The last command run is the previous round's removal, since the direct change in
            // rounds where round % 4 is 3 is no command; undo brings those notes back and redo
            // removes them again.
            program->editor->undo();
            check("an undo");
            program->editor->redo();
            check("a redo");
            break;
        default: { // a drag changes notes directly
            // setTick and setLength change the note without an editor command, so the index must
            // catch an edit that no command reported.
            auto* note = static_cast<Qvk::Track::NoteEvent*>(events[random.below(events.size())]);
            note->setTick(random.below(200000));
            note->setLength(random.below(8000));
            check("a direct change");
            break;
        }
        }
    }
}

TEST_F(PianoRoll, TheNoteIndexOfASongWrittenLeftToRightFindsWhatAWalkFinds) {
    // Ids ascending with the starts: the index takes the notes that start in range as one stretch.
    Qvk::Track* track = program->newTrack();
    TestSupport::BigProjectRandom random(5);
    Orv::SArray<Qvk::Track::RawNoteData> notes;
    // Each start is i × 48 plus under 48, so starts never fall as i grows; every 97th note is
    // long, up to 60000 ticks, so ranges later in the song still catch notes that began far
    // earlier.
    for (uint32_t i = 0; i < 2000; ++i) {
        const uint32_t length = i % 97 == 0 ? random.below(60000) : random.below(200);
        notes.append(ProgramEditor::Note(i * 48 + (i % 3 == 0 ? 0 : random.below(48)), length,
                                         static_cast<uint8_t>(random.below(128))));
    }
    program->editor->executeCommand(Qvk::CMD_NewNote(track, notes), true);
    Qvk::NoteIndexCache cache;
    for (int q = 0; q < 60; ++q) {
        const double from = q < 3 ? 0.0 : random.below(100000);
        // Query 0 spans the whole song, queries 1 and 2 the single tick 0, and the rest alternate
        // widths under 500 ticks for even q and under 40000 for odd q.
        const double to = q == 0 ? 200000.0 : (q < 3 ? 0.0 : from + random.below(q % 2 == 0 ? 500 : 40000));
        std::vector<Qvk::Track::NoteEvent*> indexed;
        cache.get(*track).query(from, to, indexed);
        ASSERT_EQ(indexed, Walk(*track, from, to)) << "[" << from << ", " << to << "]";
    }
}

// Adding a note to one track changes that track's times version while the other track's stays
// equal, though the command reorders the whole project.
TEST_F(PianoRoll, AnEditOfOneTrackLeavesTheOtherTracksTimesVersion) {
    Qvk::Track* edited = program->newTrack();
    Qvk::Track* other = program->newTrack();
    program->addNotes(other, {ProgramEditor::Note(0, 96, 60)});
    // Both versions are read after the other track's note is in, so only the later command can
    // move them.
    const uint64_t editedBefore = edited->getTimesVersion();
    const uint64_t otherBefore = other->getTimesVersion();
    // A command that reorders the whole project.
    program->addNotes(edited, {ProgramEditor::Note(96, 96, 62)});
    EXPECT_NE(edited->getTimesVersion(), editedBefore);
    EXPECT_EQ(other->getTimesVersion(), otherBefore) << "its index is not built again";
}

// The count FillBigProject returns must lie between 95000 and 105000, over 16 tracks with an edit
// track set and a last tick past 399 bars of 384 ticks.
TEST_F(PianoRoll, TheBigProjectHasItsShape) {
    const uint32_t made = TestSupport::FillBigProject(*program->editor);
    EXPECT_GT(made, 95000u);
    EXPECT_LT(made, 105000u);
    EXPECT_EQ(program->project->getTracks().size(), 16);
    EXPECT_NE(program->editor->getEditTrack(), nullptr);
    EXPECT_GT(program->project->getMaxTick(), 399u * 384u);
}

} // namespace
