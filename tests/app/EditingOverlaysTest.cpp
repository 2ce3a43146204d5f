// What the note editing view draws over the piano roll, painted without a display into a 640 x 400 render
// target and read at named pixels: the scale handle and the selection badge by the number of selected notes
// and the playback, the selection box from the keyboard, the band and the notes (red while an erase key is
// held), the toggle row under a transposed keyboard, and the records of deleted notes, which the plain
// editing view keeps for two seconds and does not draw.

#include "tests/app/OffscreenViewTest.h"
#include "tests/app/ProgramEditor.h"
#include "tests/qvkeditor/PlayerTestAccess.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/TestFiles.h"

#include "app/editor/UIMidiPanel.h"
#include "app/pianoroll/UIEditMidiView.h"
#include "app/services/UserConfig.h"
#include "orvgui/widget/SPointerEvent.h"
#include "qvkeditor/commands/CMD_NoteSelectOperation.h"
#include "qvkeditor/commands/CMD_TrackSelectOperation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using AppTest::ProgramEditor;
using Orv::SVec2;
using TestSupport::Picture;
using TestSupport::Rgba;

namespace {

// The size of the offscreen render target, also used for the badge rectangle and for the
// full-picture comparison in the deleted-note test.
constexpr unsigned Width = 640;
constexpr unsigned Height = 400;
constexpr float X0 = 57.0f; // tick 0
constexpr float Y0 = 98.0f; // key 71's row top (12 rows centred)

// Replaces the view's key state and preferences with fields the tests set directly, and exposes
// its frame step and mouse handlers so gestures and timing can be driven without a window.
class ProbeEditView : public Qvk::UIEditMidiView {
public:
    // Only codes placed in `held` count as pressed. Each selection-box case holds exactly one key
    // and clears it afterwards.
    bool isKeyHeld(Orv::SKey key) const override { return held.count(key.getCode()) != 0; }
    // Returns the fixture's own preferences, so a test can flip tonicNoteName between paints.
    const Qvk::UserConfig* getPreferences() const override { return &preferences; }
    // One frame of the view's time.
    void step(float seconds) { onTick(seconds); }
    using UIEditMidiView::onMouseDown;
    using UIEditMidiView::onMouseMove;

    // Builds a left-button event at a position already in view coordinates. Every other field
    // keeps its default.
    Orv::SPointerEvent atView(SVec2 position) const {
        Orv::SPointerEvent event;
        event.m_button = Orv::EMouseButton::Left;
        event.m_position = position;
        return event;
    }

    std::set<unsigned char> held;
    Qvk::UserConfig preferences;
};

class EditingOverlays : public AppTest::OffscreenViewTest {
public:
    // The view is sized to this target below, so view coordinates are read directly as picture
    // pixels.
    EditingOverlays() : OffscreenViewTest(Width, Height, true) {}

    void SetUp() override {
        OffscreenViewTest::SetUp();
        // Returns before building anything when the base fixture skipped or failed. TearDown's
        // null checks cover that case.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        program = std::make_unique<ProgramEditor>();
        // With 96 ticks per beat, the notes below are (start, length, key). For example, Note(96,
        // 96, 64) fills the second beat on key 64.
        program->project->setPPQ(96);
        track = program->newTrack(60, 71);
        program->addNotes(track, {ProgramEditor::Note(96, 96, 64), ProgramEditor::Note(240, 48, 67),
                                  ProgramEditor::Note(400, 96, 62)});
        program->editor->executeCommand(Qvk::CMD_TrackSelectOperation(track, Qvk::CMD_TrackSelectOperation::Select),
                                        true);
        // The view reads the panel's autoFollow, which the handle test toggles. Both the panel and
        // the view are raw pointers released by destroyAll in TearDown.
        panel = new Qvk::UIMidiPanel();
        Qvk::UIMidiPanel::ConstructArgs panelArgs = Qvk::UIMidiPanel::MakeConstructArgs();
        panel->construct(&panelArgs);
        panel->setSize(SVec2(900.0f, 500.0f));
        view = new ProbeEditView();
        Qvk::UIEditMidiView::ConstructArgs args = Qvk::UIEditMidiView::MakeConstructArgs();
        view->construct(&args);
        view->setSize(SVec2(static_cast<float>(Width), static_cast<float>(Height)));
        view->midiPanel = panel;
    }
    void TearDown() override {
        if (view != nullptr) {
            view->destroyAll(true);
        }
        if (panel != nullptr) {
            panel->destroyAll(true);
        }
        OffscreenViewTest::TearDown();
    }

    // Each picture is passed to paintView under a name prefixed with "overlays_".
    Picture paint(const std::string& name) { return paintView(view, "overlays_" + name); }
    void selectNotes(size_t count) {
        // The first `count` notes; those selected already are left alone (the editor lists a note once per
        // selection).
        std::vector<Qvk::Track::NoteEvent*> notes;
        size_t taken = 0;
        // Every event counts toward `count`, selected or not. So selectNotes(3) after
        // selectNotes(2) submits only the third note.
        for (Qvk::Track::Event* event : track->getEvents()) {
            // Every event in this track is treated as a note; the fixture adds nothing else.
            auto* note = static_cast<Qvk::Track::NoteEvent*>(event);
            if (taken++ < count && !note->isSelected()) {
                notes.push_back(note);
            }
        }
        // An empty selection command is never issued, for instance when the first `count` notes
        // are already selected.
        if (!notes.empty()) {
            program->editor->executeCommand(Qvk::CMD_NoteSelectOperation(notes.data(), static_cast<int>(notes.size()),
                                                                         Qvk::CMD_NoteSelectOperation::Select),
                                            true);
        }
    }
    // Pixels in a view rectangle that `test` accepts.
    static int Count(const Picture& picture, unsigned x0, unsigned y0, unsigned x1, unsigned y1,
                     const std::function<bool(Rgba)>& test) {
        int count = 0;
        for (unsigned y = y0; y < y1; ++y) {
            for (unsigned x = x0; x < x1; ++x) {
                count += test(picture.at(x, y)) ? 1 : 0;
            }
        }
        return count;
    }
    // A pixel counts as light only when all three channels exceed 200.
    static bool Light(Rgba pixel) { return pixel.r > 200 && pixel.g > 200 && pixel.b > 200; }

    Qvk::Track* track = nullptr;
    Qvk::UIMidiPanel* panel = nullptr;
    ProbeEditView* view = nullptr;
};

TEST_F(EditingOverlays, ScaleHandleAndBadgeNeedTwoSelectedNotes) {
    struct Case {
        const char* name;
        size_t selected;
        bool followingPlayback;
        bool handle;
        bool badge;
    };
    // With two notes selected (96..192 and 240..288) the handle sits 10 pixels right of tick 288.
    const SVec2 twoNotesHandle = view->mapToView(SVec2(298.0f, (4.0f * 17.0f + 8.0f * 17.0f) * 0.5f));
    // The cases share one fixture and the selection only grows, so notes are added only when a
    // case asks for more than are already selected.
    size_t selectedSoFar = 0;
    for (const Case& c : {Case{"none", 0, false, false, false}, Case{"one", 1, false, false, false},
                          Case{"two", 2, false, true, true}, Case{"three_following", 3, true, true, false}}) {
        SCOPED_TRACE(c.name);
        if (c.selected > selectedSoFar) {
            selectNotes(c.selected);
            selectedSoFar = c.selected;
        }
        // Following playback means both autoFollow and a playing player. Under that state, three
        // selected notes should still show the handle but not the badge.
        panel->autoFollow = c.followingPlayback;
        Qvk::PlayerTestAccess::SetPlaying(program->player(), c.followingPlayback);
        ASSERT_EQ(program->editor->getSelectedNotes().size(), c.selected);
        const Picture picture = paint(std::string("handle_") + c.name);
        // Playback is stopped right after painting, so the next case starts from a stopped player.
        Qvk::PlayerTestAccess::SetPlaying(program->player(), false);
        const SVec2 handle = c.selected >= 2 ? view->mapToView(view->getScaleHandlePosition()) : twoNotesHandle;
        // A 15 by 10 box around the handle centre. More than four light pixels counts as a drawn
        // handle.
        const int handlePixels =
            Count(picture, static_cast<unsigned>(handle.x - 7.0f), static_cast<unsigned>(handle.y - 5.0f),
                  static_cast<unsigned>(handle.x + 8.0f), static_cast<unsigned>(handle.y + 5.0f), Light);
        // A 140 by 22 strip, centred horizontally and 30 to 52 pixels above the bottom edge: x
        // 250..390, y 348..370.
        const int badgePixels = Count(picture, Width / 2 - 70, Height - 52, Width / 2 + 70, Height - 30, Light);
        EXPECT_EQ(handlePixels > 4, c.handle) << handlePixels;
        EXPECT_EQ(badgePixels > 10, c.badge) << badgePixels;
    }
}

TEST_F(EditingOverlays, SelectionBoxSpansTheViewOrTheRowsAndTurnsRedForErasing) {
    // Aqua means blue and green each exceed red by 30. Red means red exceeds both by 30. Plain
    // means red and blue within 2, i.e. untinted.
    const auto aqua = [](Rgba p) { return p.b > p.r + 30 && p.g > p.r + 30; };
    const auto red = [](Rgba p) { return p.r > p.b + 30 && p.r > p.g + 30; };
    const auto plain = [](Rgba p) { return std::abs(p.r - p.b) <= 2; };
    const auto rowMiddle = [](float row) { return Y0 + row * 17.0f + 8.5f; };
    struct Point {
        float x;
        float y;
        std::function<bool(Rgba)> test;
    };
    struct Case {
        const char* name;
        Orv::SKey key;
        SVec2 press;
        SVec2 release;
        std::vector<Point> points;
    };
    // Pressing on the keyboard at x 20 gives a box across the full width over the pressed rows, so
    // both x 630 and X0 + 20 are aqua in row 8 and row 3 stays plain. Pressing in the band above
    // Y0 gives a box over all twelve rows between the two x positions. Backspace, Delete and D
    // each give a red box, with x 477 outside it.
    const Case cases[] = {
        {"keyboard_column",
         Orv::SKey::LeftShift,
         SVec2(20.0f, rowMiddle(7.0f)),
         SVec2(20.0f, rowMiddle(9.0f)),
         {{630.0f, rowMiddle(8.0f), aqua}, {X0 + 20.0f, rowMiddle(8.0f), aqua}, {630.0f, rowMiddle(3.0f), plain}}},
        {"band",
         Orv::SKey::LeftShift,
         SVec2(X0 + 200.0f, Y0 - 5.0f),
         SVec2(X0 + 300.0f, Y0 - 5.0f),
         {{X0 + 250.0f, rowMiddle(0.0f), aqua},
          {X0 + 250.0f, rowMiddle(11.0f), aqua},
          {X0 + 350.0f, rowMiddle(5.0f), plain}}},
        {"erasing_backspace",
         Orv::SKey::Backspace,
         SVec2(X0 + 150.0f, rowMiddle(2.0f)),
         SVec2(X0 + 350.0f, rowMiddle(10.0f)),
         {{X0 + 320.0f, rowMiddle(6.0f), red}, {X0 + 420.0f, rowMiddle(6.0f), plain}}},
        {"erasing_delete",
         Orv::SKey::Delete,
         SVec2(X0 + 150.0f, rowMiddle(2.0f)),
         SVec2(X0 + 350.0f, rowMiddle(10.0f)),
         {{X0 + 320.0f, rowMiddle(6.0f), red}, {X0 + 420.0f, rowMiddle(6.0f), plain}}},
        {"erasing_d",
         Orv::SKey::D,
         SVec2(X0 + 150.0f, rowMiddle(2.0f)),
         SVec2(X0 + 350.0f, rowMiddle(10.0f)),
         {{X0 + 320.0f, rowMiddle(6.0f), red}, {X0 + 420.0f, rowMiddle(6.0f), plain}}},
    };
    paint("box_before"); // lays the view out, as the frames before a press do
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This replaces the whole set, so exactly the case's key is held while the press and move
        // happen.
        view->held = {c.key.getCode()};
        view->onMouseDown(view->atView(c.press));
        view->onMouseMove(view->atView(c.release));
        // Without an active gesture the picture could show no box at all, so the case stops here.
        ASSERT_TRUE(view->isGestureActive());
        const Picture picture = paint(std::string("box_") + c.name);
        for (const Point& point : c.points) {
            const Rgba pixel = picture.at(static_cast<unsigned>(point.x), static_cast<unsigned>(point.y));
            EXPECT_TRUE(point.test(pixel)) << "at " << point.x << ", " << point.y << ": " << pixel;
        }
        // The cases share one view, so the gesture and the key are cleared before the next case
        // presses.
        view->cancelGesture();
        view->held.clear();
    }
}

TEST_F(EditingOverlays, ToggleRowShowsUnderATransposedKeyboardAndLightsOnlyWithBothSwitches) {
    struct Case {
        const char* name;
        int transpose;
        bool preference;
        bool globalTranspose;
        bool shown;
        bool cyan;
    };
    // Twelve 17-pixel rows end at Y0 + 204, so rowY = 98 + 209 = 307 lies 5 pixels into the strip
    // under the keyboard.
    const unsigned rowY = static_cast<unsigned>(Y0 + 204.0f + 5.0f);
    for (const Case& c :
         {Case{"not_transposed", 0, true, true, false, false}, Case{"preference_off", 2, false, true, true, false},
          Case{"both_on", 2, true, true, true, true}, Case{"global_transpose_off", 2, true, false, true, false}}) {
        SCOPED_TRACE(c.name);
        // Only a non-zero transpose should bring up the row; the first case keeps it at 0 with
        // both switches on.
        track->getChannel()->setTranspose(c.transpose);
        view->preferences.tonicNoteName = c.preference;
        program->player().setGlobalTransposeEnabled(c.globalTranspose);
        const Picture picture = paint(std::string("toggle_row_") + c.name);
        const Rgba row = picture.at(10, rowY);
        const Rgba below = picture.at(10, rowY + 30);
        // The row is judged as shown when its red channel exceeds that of the pixel 30 lower by
        // more than 20.
        EXPECT_EQ(row.r > below.r + 20, c.shown) << row << " over " << below;
        // Cyan pixels are counted in x 0..45, y 295..321. Only both_on, with the preference and
        // global transpose both enabled, should light the toggle.
        const int cyan =
            Count(picture, 0, rowY - 12, 45, rowY + 14, [](Rgba p) { return p.g > p.r + 40 && p.b > p.r + 40; });
        EXPECT_EQ(cyan > 5, c.cyan) << cyan;
    }
    program->player().setGlobalTransposeEnabled(true);
}

TEST_F(EditingOverlays, DeletedNoteRecordsLastTwoSecondsAndThePlainViewDrawsNone) {
    // This is the reference picture for the pixel-by-pixel comparison after the record is made.
    const Picture before = paint("deleted_before");
    Qvk::Track::NoteEvent* note = nullptr;
    for (Qvk::Track::Event* event : track->getEvents()) {
        // Keeps the first event: once `note` is set, later iterations leave it unchanged.
        note = note != nullptr ? note : static_cast<Qvk::Track::NoteEvent*>(event);
    }
    // Only the record is created; the note stays in the track. An identical picture therefore
    // shows that the record itself draws nothing.
    view->startDeleteAnimation({note});
    ASSERT_EQ(view->getDeleteAnims().size(), 1u);
    const Picture during = paint("deleted_during");
    for (unsigned y = 0; y < Height; ++y) {
        for (unsigned x = 0; x < Width; ++x) {
            // ASSERT stops at the first differing pixel rather than reporting every one of the
            // 256000.
            ASSERT_EQ(during.at(x, y), before.at(x, y)) << "at " << x << ", " << y;
        }
    }
    // Quarter seconds add up exactly: the record is kept up to 2 s and dropped at the frame after.
    for (int frame = 1; frame <= 8; ++frame) {
        // A quarter second is exact in float, so after frame 8 the elapsed time is exactly 2.0 s
        // and the record must still exist.
        view->step(0.25f);
        ASSERT_EQ(view->getDeleteAnims().size(), 1u) << "after " << frame * 0.25f << " s";
    }
    // Two more steps bring the time to 2.5 s; by then the record must be gone.
    view->step(0.25f);
    view->step(0.25f);
    EXPECT_TRUE(view->getDeleteAnims().empty());
}

} // namespace
