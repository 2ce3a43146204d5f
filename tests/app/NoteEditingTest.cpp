// The note editing view's rules without a display: the grid rule (metres, markers, Left Shift, the grid
// switch, hostile metres), the hit test (areas, note edges, pizzicato marks and their grab zone, marker flags
// over loop handles, the edit track's notes over others, notes with issues over all), the double-click test,
// the indexed hit test against a walk of every note at random points of the 100,000-note song, and the key
// row steps that moved groups use; a tick value held to the note range.

#include "tests/app/ProgramEditor.h"
#include "tests/app/ProgramWidgetTest.h"
#include "tests/support/BigProject.h"

#include "app/editor/UIMidiPanel.h"
#include "app/pianoroll/HitTest.h"
#include "app/pianoroll/KeyRowOffset.h"
#include "app/pianoroll/Snapping.h"
#include "app/pianoroll/UIEditMidiView.h"
#include "orvgui/widget/SKeyboardEvent.h"
#include "orvgui/widget/SPointerEvent.h"
#include "qvkeditor/commands/CMD_NoteSelectOperation.h"
#include "qvkeditor/commands/CMD_TrackSelectOperation.h"
#include "qvkeditor/editor/CommandHistory.h"
#include "qvkeditor/instrument/Instrument.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_30Note.h"
#include "qvkeditor/project/ENoteTriggerMode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

using AppTest::ProgramEditor;
using Orv::SVec2;
using Qvk::HitResult;

namespace {

// The view with the keys it reads held by the test.
class ProbeEditView : public Qvk::UIEditMidiView {
public:
    bool isKeyHeld(Orv::SKey key) const override { return held.count(key.getCode()) != 0; }
    void hold(Orv::SKey key) { held.insert(key.getCode()); }
    void release(Orv::SKey key) { held.erase(key.getCode()); }
    void refreshContentSizeForTest() { refreshContentSize(); }
    using UIEditMidiView::onKeyDown;
    using UIEditMidiView::onMouseDown;
    using UIEditMidiView::onMouseMove;
    using UIEditMidiView::onMouseUp;

    // Pointer events at a content point.
    Orv::SPointerEvent at(SVec2 content, Orv::EMouseButton button = Orv::EMouseButton::Left) {
        Orv::SPointerEvent event;
        event.m_button = button;
        event.m_position = mapToView(content);
        return event;
    }

    std::set<unsigned char> held;
};

class NoteEditing : public AppTest::ProgramWidgetTest {
protected:
    // A view with a panel (grid, tool) over a selected track that shows keys `lowest` to `highest`.
    ProbeEditView* viewOver(Qvk::Track* track, SVec2 size = SVec2(800.0f, 400.0f)) {
        select(track);
        panel = make<Qvk::UIMidiPanel>(SVec2(900.0f, 500.0f));
        auto* view = make<ProbeEditView>(size);
        view->midiPanel = panel;
        view->setOffset(SVec2(0.0f, 0.0f));
        return view;
    }
    void select(Qvk::Track* track) {
        program->editor->executeCommand(Qvk::CMD_TrackSelectOperation(track, Qvk::CMD_TrackSelectOperation::Select),
                                        true);
    }
    Qvk::Track::NoteEvent* noteAt(Qvk::Track* track, uint32_t tick, uint8_t key) {
        for (Qvk::Track::Event* event : track->getEvents()) {
            auto* note = static_cast<Qvk::Track::NoteEvent*>(event);
            if (note->getTick() == tick && note->getKey().number() == key) {
                return note;
            }
        }
        return nullptr;
    }
    // The content y of the middle of `key`'s row.
    static float RowMiddle(ProbeEditView* view, Qvk::Track* track, int key) {
        return Qvk::GetKeyRowOffset(Qvk::MidiKey(key), track->getChannel(), 17.0f, view->showsAllKeys()) + 8.5f;
    }

    Qvk::UIMidiPanel* panel = nullptr;
};

TEST_F(NoteEditing, SnapTickFollowsTheGridAndTheTimeSignatureMarkers) {
    Qvk::Project& project = *program->project;
    project.setPPQ(96);
    project.setBeatsPerBar(4);
    project.setStepsPerBar(Qvk::ENoteType::Quarter);
    project.reorder();
    struct Case {
        float tick;
        Qvk::SnapMode mode;
        int32_t grid;
        float expected;
    };
    // 4/4 at 96 per quarter, an eighth grid (48 ticks).
    for (const Case& c : {Case{100, Qvk::SnapMode::Round, 8, 96}, Case{100, Qvk::SnapMode::Up, 8, 144},
                          Case{100, Qvk::SnapMode::Down, 8, 96}, Case{120, Qvk::SnapMode::Round, 8, 144},
                          Case{0, Qvk::SnapMode::Up, 8, 0}, Case{383, Qvk::SnapMode::Up, 1, 384}}) {
        EXPECT_FLOAT_EQ(Qvk::SnapTickToGrid(project, c.tick, c.mode, c.grid), c.expected)
            << c.tick << " mode " << static_cast<int>(c.mode) << " grid " << c.grid;
    }

    // A 3/4 marker at 1000: bars of 288 from there; a grid of sixths of a whole note is 64 ticks.
    auto* threeFour = new Qvk::Project::BPMAndTimeSignatureMarker();
    threeFour->setTimeSignature(3, Qvk::ENoteType::Quarter);
    threeFour->setTick(1000);
    project.addTimeMaker(threeFour);
    project.reorder();
    for (const Case& c : {Case{1270, Qvk::SnapMode::Round, 6, 1256}, Case{1270, Qvk::SnapMode::Up, 6, 1288},
                          Case{1020, Qvk::SnapMode::Round, 6, 1000}, Case{1270, Qvk::SnapMode::Down, 6, 1256},
                          Case{990, Qvk::SnapMode::Round, 6, 960}}) {
        EXPECT_FLOAT_EQ(Qvk::SnapTickToGrid(project, c.tick, c.mode, c.grid), c.expected)
            << c.tick << " mode " << static_cast<int>(c.mode);
    }
    // The marker being dragged does not count.
    EXPECT_FLOAT_EQ(Qvk::SnapTickToGrid(project, 1270, Qvk::SnapMode::Round, 6, threeFour), 1280.0f);

    // Through the view: the panel's grid; Left Shift or the grid switch off leave the tick alone.
    Qvk::Track* track = program->newTrack(60, 71);
    ProbeEditView* view = viewOver(track);
    panel->gridNoteType = 8;
    panel->gridEnabled = true;
    EXPECT_FLOAT_EQ(view->snapTick(100.0f, 0), 96.0f);
    EXPECT_FLOAT_EQ(view->snapTick(100.0f, 1), 144.0f);
    view->hold(Orv::SKey::LeftShift);
    EXPECT_FLOAT_EQ(view->snapTick(100.0f, 0), 100.0f);
    view->release(Orv::SKey::LeftShift);
    panel->gridEnabled = false;
    EXPECT_FLOAT_EQ(view->snapTick(100.0f, 2), 100.0f);
}

TEST_F(NoteEditing, SnapTickHoldsBarsAndStepsAtOneTick) {
    Qvk::Project& project = *program->project;
    project.setPPQ(96);
    // No beats in a bar, and note values finer than a tick: a zero bar or step would divide by zero.
    project.setBeatsPerBar(0);
    project.reorder();
    for (int32_t grid : {8, 1000, 0, -4}) {
        for (Qvk::SnapMode mode : {Qvk::SnapMode::Round, Qvk::SnapMode::Up, Qvk::SnapMode::Down}) {
            const float snapped = Qvk::SnapTickToGrid(project, 100.5f, mode, grid);
            EXPECT_TRUE(std::isfinite(snapped)) << grid;
            EXPECT_GE(snapped, 100.0f) << grid;
            EXPECT_LE(snapped, 101.0f) << grid;
        }
    }
    project.setBeatsPerBar(4);
    auto* hostile = new Qvk::Project::BPMAndTimeSignatureMarker();
    hostile->setTimeSignature(4, static_cast<Qvk::ENoteType>(1000)); // a beat of 0 ticks
    hostile->setTick(500);
    project.addTimeMaker(hostile);
    project.reorder();
    EXPECT_TRUE(std::isfinite(Qvk::SnapTickToGrid(project, 777.0f, Qvk::SnapMode::Round, 8)));
    EXPECT_FLOAT_EQ(Qvk::SnapTickToGrid(project, 777.0f, Qvk::SnapMode::Round, 8), 776.0f)
        << "bars of four one-tick beats from the marker";
}

TEST(NoteEditingTicks, ToTickTruncatesAndHoldsToTheTickRange) {
    const struct {
        double value;
        uint32_t tick;
    } cases[] = {{0.0, 0u},
                 {-0.5, 0u},
                 {-1e12, 0u},
                 {std::nan(""), 0u},
                 {0.999, 0u},
                 {1.0, 1u},
                 {767.9, 767u},
                 {static_cast<double>(4294967040.0f), 4294967040u}, // the largest float below 2^32
                 {4294967294.5, 4294967294u},
                 {4294967295.0, 0xFFFFFFFFu},
                 {static_cast<double>(4294967296.0f), 0xFFFFFFFFu},
                 {1e30, 0xFFFFFFFFu},
                 {std::numeric_limits<double>::infinity(), 0xFFFFFFFFu}};
    for (const auto& c : cases) {
        EXPECT_EQ(Qvk::ToTick(c.value), c.tick) << c.value;
    }
}

TEST_F(NoteEditing, HitTestFindsTheFiveAreas) {
    Qvk::Track* track = program->newTrack(60, 71); // 12 rows: the rows fit, the band lies above them
    ProbeEditView* view = viewOver(track);
    view->refreshContentSizeForTest();
    ASSERT_FALSE(view->isVerticallyScrollable());
    const float keyboard = view->mapFromView(SVec2(10.0f, 0.0f)).x;
    const float y71 = RowMiddle(view, track, 71);

    HitResult notes = view->hitTest(SVec2(200.0f, y71));
    EXPECT_EQ(notes.area, HitResult::Notes);
    EXPECT_TRUE(notes.onRow);
    EXPECT_EQ(notes.key, 71);
    HitResult below = view->hitTest(SVec2(200.0f, 12.0f * 17.0f + 30.0f));
    EXPECT_EQ(below.area, HitResult::Notes);
    EXPECT_FALSE(below.onRow);

    HitResult keys = view->hitTest(SVec2(keyboard, RowMiddle(view, track, 60)));
    EXPECT_EQ(keys.area, HitResult::Keyboard);
    EXPECT_EQ(keys.key, 60);

    HitResult band = view->hitTest(SVec2(300.0f, -3.0f));
    EXPECT_EQ(band.area, HitResult::Band);
    EXPECT_EQ(band.bandPart, HitResult::None);

    // The toggle row under the keys exists while the channel is transposed.
    EXPECT_EQ(view->hitTest(SVec2(keyboard, 12.0f * 17.0f + 8.0f)).area, HitResult::Keyboard);
    track->getChannel()->setTranspose(2);
    EXPECT_EQ(view->hitTest(SVec2(keyboard, 12.0f * 17.0f + 8.0f)).area, HitResult::ToggleRow);

    // Without a selected track nothing is hit.
    program->editor->executeCommand(Qvk::CMD_TrackSelectOperation(track, Qvk::CMD_TrackSelectOperation::Unselect),
                                    true);
    EXPECT_EQ(view->hitTest(SVec2(200.0f, y71)).area, HitResult::Nothing);
}

TEST_F(NoteEditing, HitTestTellsNoteEdgesAndPizzicatoMarks) {
    Qvk::Track* track = program->newTrack(60, 71);
    program->addNotes(
        track, {ProgramEditor::Note(96, 96, 64), ProgramEditor::Note(600, 0, 65), ProgramEditor::Note(900, 10, 66)});
    ProbeEditView* view = viewOver(track);
    ASSERT_FLOAT_EQ(view->zoom.x, 1.0f) << "a quarter note of 96 pixels";
    Qvk::Track::NoteEvent* wide = noteAt(track, 96, 64);
    Qvk::Track::NoteEvent* mark = noteAt(track, 600, 65);
    Qvk::Track::NoteEvent* narrow = noteAt(track, 900, 66);
    struct Case {
        float x;
        int key;
        Qvk::Track::NoteEvent* note;
        int32_t part;
    };
    // Edges of min(length x zoom / 10, 20) pixels: 9.6 for a quarter, 1 for 10 ticks.
    for (const Case& c : {Case{96.0f, 64, wide, HitResult::StartEdge}, Case{105.0f, 64, wide, HitResult::StartEdge},
                          Case{106.0f, 64, wide, HitResult::Body}, Case{182.0f, 64, wide, HitResult::Body},
                          Case{183.0f, 64, wide, HitResult::EndEdge}, Case{192.0f, 64, wide, HitResult::EndEdge},
                          Case{193.0f, 64, nullptr, HitResult::Body}, Case{150.0f, 63, nullptr, HitResult::Body},
                          Case{905.0f, 66, narrow, HitResult::Body}, Case{909.5f, 66, narrow, HitResult::EndEdge},
                          // A 10-pixel mark centred on its tick; 5 more pixels right of it grab its end.
                          Case{595.0f, 65, mark, HitResult::Body}, Case{605.0f, 65, mark, HitResult::Body},
                          Case{609.0f, 65, mark, HitResult::EndEdge}, Case{610.0f, 65, mark, HitResult::EndEdge},
                          Case{611.0f, 65, nullptr, HitResult::Body}, Case{594.0f, 65, nullptr, HitResult::Body}}) {
        const HitResult hit = view->hitTest(SVec2(c.x, RowMiddle(view, track, c.key)));
        EXPECT_EQ(hit.note, c.note) << "x " << c.x << " key " << c.key;
        if (c.note != nullptr) {
            EXPECT_EQ(hit.notePart, c.part) << "x " << c.x;
        }
    }
    // On a pizzicato channel every note is a mark, and none can be lengthened from its right.
    track->getChannel()->setNoteTriggerMode(Qvk::ENoteTriggerMode::Pizzicato);
    EXPECT_EQ(view->hitTest(SVec2(608.0f, RowMiddle(view, track, 65))).note, nullptr);
    const HitResult body = view->hitTest(SVec2(100.0f, RowMiddle(view, track, 64)));
    EXPECT_EQ(body.note, wide) << "the mark around tick 96";
    EXPECT_EQ(view->hitTest(SVec2(150.0f, RowMiddle(view, track, 64))).note, nullptr)
        << "no span on a pizzicato channel";
}

TEST_F(NoteEditing, HitTestPrefersMarkerFlagsOverLoopHandlesAndFindsThePlayHead) {
    Qvk::Track* track = program->newTrack(60, 71);
    ProbeEditView* view = viewOver(track);
    program->player().setLoopArea(200, 600);
    // The loop start handle: 5 x 5 pixels right of the loop start, above the rows.
    HitResult loop = view->hitTest(SVec2(201.0f, -2.0f));
    EXPECT_EQ(loop.bandPart, HitResult::LoopStart);
    EXPECT_EQ(view->hitTest(SVec2(598.0f, -2.0f)).bandPart, HitResult::LoopEnd);
    // A comment marker at the loop start: its flag lies over the handle and wins.
    auto* comment = new Qvk::Project::CommentMarker();
    comment->setText(Orv::U8String("段落"));
    comment->setTick(200);
    program->project->addTimeMaker(comment);
    program->project->reorder();
    HitResult flag = view->hitTest(SVec2(201.0f, -2.0f));
    EXPECT_EQ(flag.bandPart, HitResult::MarkerFlag);
    EXPECT_EQ(flag.marker, comment);
    EXPECT_EQ(view->hitTest(SVec2(199.0f, -2.0f)).bandPart, HitResult::None);
    // The play head at the display tick, 10 x 20 pixels, ends the test first.
    program->player().setTick(600);
    EXPECT_EQ(view->hitTest(SVec2(600.0f, -2.0f)).bandPart, HitResult::PlayHead);
}

TEST_F(NoteEditing, HitTestPrefersTheEditTrackAndThenNotesWithIssues) {
    Qvk::Track* other = program->newTrack(60, 71);
    Qvk::Track* edit = program->newTrack(60, 71);
    program->addNotes(other, {ProgramEditor::Note(0, 384, 64)});
    program->addNotes(edit, {ProgramEditor::Note(0, 384, 64)});
    select(other);
    ProbeEditView* view = viewOver(edit); // selected last: the edit track
    ASSERT_EQ(program->editor->getEditTrack(), edit);
    const SVec2 at(150.0f, RowMiddle(view, edit, 64));
    EXPECT_EQ(view->hitTest(at).note, noteAt(edit, 0, 64));
    // With Left Control every track is tested in arrangement order, the edit track still last.
    view->hold(Orv::SKey::LeftControl);
    EXPECT_EQ(view->hitTest(at).note, noteAt(edit, 0, 64));
    view->release(Orv::SKey::LeftControl);
    // A note too close to another wins over all while the problem-note check is on.
    program->player().setNonVocalizableCheck(true);
    noteAt(other, 0, 64)->addIssueFlag(Qvk::Track::NoteEvent::Nearly);
    EXPECT_EQ(view->hitTest(at).note, noteAt(other, 0, 64));
    program->player().setNonVocalizableCheck(false);
    EXPECT_EQ(view->hitTest(at).note, noteAt(edit, 0, 64));
}

TEST_F(NoteEditing, DoubleClicksPairTwoQuickPressesOnce) {
    Qvk::ClickTracker tracker;
    const SVec2 at(40.0f, 40.0f);
    const SVec2 near(40.9f, 39.2f);
    const SVec2 far(42.5f, 40.0f);
    const int64_t t0 = 5000000;
    EXPECT_FALSE(tracker.isDoubleClick(&at, t0));
    EXPECT_TRUE(tracker.isDoubleClick(&near, t0 + 150000)) << "0.15 s and within a pixel";
    EXPECT_FALSE(tracker.isDoubleClick(&near, t0 + 190000)) << "a third quick press is a single press";
    EXPECT_TRUE(tracker.isDoubleClick(nullptr, t0 + 300000)) << "no position: any place pairs";
    EXPECT_FALSE(tracker.isDoubleClick(&at, t0 + 400000));
    EXPECT_FALSE(tracker.isDoubleClick(&far, t0 + 450000)) << "more than a pixel away";
    EXPECT_FALSE(tracker.isDoubleClick(&far, t0 + 650001)) << "0.2 s is too slow";
    EXPECT_TRUE(tracker.isDoubleClick(&far, t0 + 700000));
}

TEST_F(NoteEditing, IndexedHitTestAgreesWithAWalkOfEveryNote) {
    program.reset();
    program = std::make_unique<ProgramEditor>();
    TestSupport::FillBigProject(*program->editor);
    Qvk::Track* edit = program->editor->getEditTrack();
    ASSERT_NE(edit, nullptr);
    // A second selected track, so that two tracks compete.
    Qvk::Track* second = program->project->getArrangedTracks()[3];
    select(second);
    select(edit);
    program->player().setNonVocalizableCheck(true);
    ProbeEditView* view = viewOver(edit, SVec2(1600.0f, 900.0f));
    view->zoomAt(SVec2(0.3f, 1.0f), SVec2(0.0f, 0.0f));

    // The walk the index replaces: every note of every tested track, issues last.
    const auto walk = [&](SVec2 p, bool allTracks) {
        HitResult result = view->hitTest(p); // area and row
        result.note = nullptr;
        result.notePart = HitResult::Body;
        std::vector<Qvk::Track*> tracks;
        if (allTracks) {
            for (Qvk::Track* track : program->project->getArrangedTracks()) {
                tracks.push_back(track);
            }
        } else {
            for (Qvk::Track* track : program->editor->getSelectedTracks()) {
                tracks.push_back(track);
            }
        }
        tracks.erase(std::remove(tracks.begin(), tracks.end(), edit), tracks.end());
        tracks.push_back(edit);
        std::vector<Qvk::Track::NoteEvent*> later;
        for (Qvk::Track* track : tracks) {
            for (Qvk::Track::Event* event : track->getEvents()) {
                auto* note = static_cast<Qvk::Track::NoteEvent*>(event);
                if (note->isOverlapped() || note->isNearly()) {
                    later.push_back(note);
                } else {
                    view->hitTestNote(note, p, result);
                }
            }
        }
        for (Qvk::Track::NoteEvent* note : later) {
            view->hitTestNote(note, p, result);
        }
        return result;
    };
    view->refreshContentSizeForTest();
    TestSupport::BigProjectRandom random(11);
    const float end = static_cast<float>(program->project->getMaxTick());
    const float height = view->getContentSizeField().y;
    int hits = 0;
    for (int i = 0; i < 300; ++i) {
        const bool allTracks = i % 4 == 0;
        if (allTracks) {
            view->hold(Orv::SKey::LeftControl);
        } else {
            view->release(Orv::SKey::LeftControl);
        }
        // Right of the keyboard column and below the band.
        const SVec2 p(200.0f + static_cast<float>(random.unit()) * (end - 200.0f),
                      30.0f + static_cast<float>(random.unit()) * (height - 30.0f));
        const HitResult indexed = view->hitTest(p);
        ASSERT_EQ(indexed.area, HitResult::Notes);
        const HitResult walked = walk(p, allTracks);
        ASSERT_EQ(indexed.note, walked.note) << "at " << p.x << ", " << p.y;
        ASSERT_EQ(indexed.notePart, walked.notePart) << "at " << p.x << ", " << p.y;
        hits += indexed.note != nullptr ? 1 : 0;
    }
    EXPECT_GT(hits, 50) << "the points must hit notes often enough to compare winners";
}

TEST_F(NoteEditing, KeyRowStepsCountOnlyShownKeys) {
    Qvk::Track* track = program->newTrack(60, 71);
    int8_t range[128] = {};
    for (int key : {60, 62, 64, 65, 67}) {
        range[key] = 1;
    }
    track->getChannel()->setRange(range);
    const Qvk::Channel* channel = track->getChannel();
    EXPECT_EQ(Qvk::CountVisibleKeyRows(60, 65, channel, false), 3) << "60, 62 and 64";
    EXPECT_EQ(Qvk::CountVisibleKeyRows(65, 60, channel, false), -3) << "62, 64 and 65";
    EXPECT_EQ(Qvk::CountVisibleKeyRows(64, 64, channel, false), 0);
    EXPECT_EQ(Qvk::CountVisibleKeyRows(60, 65, channel, true), 5);
    EXPECT_EQ(Qvk::StepKeyByVisibleRows(60, 2, channel, false), 64);
    EXPECT_EQ(Qvk::StepKeyByVisibleRows(65, -2, channel, false), 62);
    EXPECT_EQ(Qvk::StepKeyByVisibleRows(64, 0, channel, false), 64);
    EXPECT_EQ(Qvk::StepKeyByVisibleRows(67, 2, channel, false), 69) << "past the last shown key: key by key";
    EXPECT_EQ(Qvk::StepKeyByVisibleRows(60, -3, channel, false), 57);
    EXPECT_EQ(Qvk::StepKeyByVisibleRows(126, 5, channel, true), 127);
    EXPECT_EQ(Qvk::StepKeyByVisibleRows(2, -5, channel, true), 0);
}

TEST_F(NoteEditing, KeyCommandsEndTheGestureBeforeTheyRun) {
    Qvk::Track* track = program->newTrack(60, 71);
    ProbeEditView* view = viewOver(track);
    program->addNotes(track, {ProgramEditor::Note(96, 96, 64)});
    Qvk::Track::NoteEvent* note = noteAt(track, 96, 64);
    // Selected without an undo step, so that the press adds none and an undo takes the note away.
    program->editor->executeCommand(Qvk::CMD_NoteSelectOperation(&note, 1, Qvk::CMD_NoteSelectOperation::Select),
                                    false);
    const Qvk::Track::RawNoteData before = note->toRawData();
    const float y = RowMiddle(view, track, 64);
    view->onMouseMove(view->at(SVec2(140.0f, y)));
    view->onMouseDown(view->at(SVec2(140.0f, y)));
    view->onMouseMove(view->at(SVec2(340.0f, RowMiddle(view, track, 66))));
    ASSERT_TRUE(view->queryEditFlag());
    EXPECT_EQ(note->getTick(), 288u) << "moved live";
    EXPECT_EQ(note->getKey().number(), 66);
    const size_t steps = static_cast<size_t>(program->editor->getHistory().getUndoList().size());

    // Modifier keys leave the drag alone; any other key ends it first, the note back where it was pressed.
    Orv::SKeyboardEvent key;
    key.m_key = Orv::SKey::LeftControl;
    view->onKeyDown(key);
    EXPECT_TRUE(view->queryEditFlag());
    key.m_key = Orv::SKey::Z;
    view->onKeyDown(key);
    EXPECT_FALSE(view->isGestureActive());
    EXPECT_EQ(note->getTick(), before.tick);
    EXPECT_EQ(note->getKey().number(), before.key);
    // The undo that the key runs removes the note; the release then touches nothing.
    ASSERT_TRUE(program->editor->undo());
    EXPECT_EQ(track->getEventsCount(), 0u);
    view->onMouseMove(view->at(SVec2(400.0f, y)));
    view->onMouseUp(view->at(SVec2(400.0f, y)));
    EXPECT_EQ(static_cast<size_t>(program->editor->getHistory().getUndoList().size()), steps - 1);
    EXPECT_EQ(static_cast<size_t>(program->editor->getHistory().getRedoList().size()), 1u);
}

// What Project::reorder derives, for comparing two runs.
struct OrderSnapshot {
    std::vector<std::vector<int32_t>> chains;             // per track, the event ids along the tick chain
    std::vector<std::tuple<int32_t, int, uint8_t>> notes; // id, layer and issue flags, by track then id
    uint32_t noteCount = 0;
    uint32_t validNoteCount = 0;
    uint32_t maxTick = 0;
    uint32_t lastNoteTick = 0;
    int issues = 0;

    static OrderSnapshot Of(const Qvk::Project& project) {
        OrderSnapshot snapshot;
        for (Qvk::Track* track : project.getTracks()) {
            std::vector<int32_t> chain;
            for (Qvk::Track::Event* event = track->getSortedFirstEvent(); event != nullptr;
                 event = event->getNextEvent()) {
                chain.push_back(event->getId());
            }
            snapshot.chains.push_back(chain);
            for (Qvk::Track::Event* event : track->getEvents()) {
                const auto* note = static_cast<const Qvk::Track::NoteEvent*>(event);
                snapshot.notes.emplace_back(note->getId(), note->getDuplicateID(), note->getIssueFlags());
            }
        }
        snapshot.noteCount = project.getNoteCount();
        snapshot.validNoteCount = project.getValidNoteCount();
        snapshot.maxTick = project.getMaxTick();
        snapshot.lastNoteTick = project.getEndTick(true);
        snapshot.issues = project.getInstrument()->getIssues().size();
        return snapshot;
    }
    bool operator==(const OrderSnapshot&) const = default;
};

TEST_F(NoteEditing, ReorderAfterDragStepsMatchesAFullReorder) {
    program->project->setInstrumentClass(Qvk::Instrument_Preset_PaperStripMusicBox_30Note::StaticClass());
    TestSupport::BigProjectShape shape;
    shape.tracks = 5;
    shape.bars = 60;
    TestSupport::FillBigProject(*program->editor, 5, shape);
    Qvk::Project& project = *program->project;
    std::vector<Qvk::Track::NoteEvent*> all;
    for (Qvk::Track* track : project.getTracks()) {
        for (Qvk::Track::Event* event : track->getEvents()) {
            all.push_back(static_cast<Qvk::Track::NoteEvent*>(event));
        }
    }
    ASSERT_GT(all.size(), 1000u);
    TestSupport::BigProjectRandom random(23);
    for (int round = 0; round < 25; ++round) {
        // A drag step: a group of notes of one track moved in time and key, some resized; some rounds move
        // notes of two tracks, or onto one another (overlaps, notes too close).
        const size_t first = random.below(static_cast<uint32_t>(all.size() - 40));
        const int shift = static_cast<int>(random.below(97)) - 48;
        const int rows = static_cast<int>(random.below(5)) - 2;
        for (size_t i = first; i < first + 1 + random.below(30); ++i) {
            Qvk::Track::NoteEvent* note = all[i];
            note->setTick(static_cast<uint32_t>(std::max<int64_t>(0, static_cast<int64_t>(note->getTick()) + shift)));
            note->setKey(Qvk::MidiKey(std::clamp(note->getKey().number() + rows, 30, 100)));
            note->getTrack()->markTimesChanged();
            if (random.below(4) == 0) {
                note->setLength(random.below(200));
            }
        }
        if (round % 5 == 4) {
            Qvk::Track::NoteEvent* onto = all[random.below(static_cast<uint32_t>(all.size()))];
            all[first]->setTick(onto->getTick());
            all[first]->setKey(onto->getKey());
        }
        project.reorder();
        const OrderSnapshot incremental = OrderSnapshot::Of(project);
        for (Qvk::Track* track : project.getTracks()) {
            track->markTimesChanged(); // every chain built anew
        }
        project.reorder();
        const OrderSnapshot full = OrderSnapshot::Of(project);
        ASSERT_TRUE(incremental == full) << "round " << round;
    }
}

} // namespace
