// The velocity lane under the piano roll in the running application on the private X server, driven with
// xdotool: a press on the top row sets 1, on the bottom row 0, and a drag out of the lane clamps; a drag across
// chords sets each in turn, live, and its release is one note move that undo takes back, read back from the
// saved file; presses left of every note, over an unselected group while a selection exists, or with another
// button run no command; a drag ended by undo or a key puts the velocities back; keys the channel hides have
// no stem unless all keys are shown; a taller lane draws over its new height; a note drawn afterwards takes
// the last velocity set.

#include "app/editor/UIMidiPanel.h"
#include "app/editor/UIProjectEditor.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/pianoroll/UIEditMidiView.h"
#include "app/pianoroll/UIMidiExpressionsView.h"
#include "app/shell/Application.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/widget/SGuiContext.h"
#include "qvkeditor/commands/CMD_MoveNote.h"
#include "qvkeditor/commands/CMD_NewNote.h"
#include "qvkeditor/commands/CMD_NoteSelectOperation.h"
#include "qvkeditor/commands/CMD_UnselectAllNote.h"
#include "qvkeditor/editor/CommandHistory.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/instrument/GeneralInstrument.h"
#include "qvkeditor/instrument/Instrument.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"
#include "tests/app/ApplicationXServerFixture.h"
#include "tests/app/ProjectReadBack.h"
#include "tests/app/QuietContext.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPng.h"
#include "tests/support/XServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Orv::SVec2;
using Raw = Qvk::Track::RawNoteData;

class VelocityLaneXServerTest : public AppTest::ApplicationXServerFixture {
protected:
    VelocityLaneXServerTest() : ApplicationXServerFixture({"import"}) {}

    // The application with a new project of `instrument` whose first track shows keys 48 to 72.
    void open(Orv::SClass* instrument = Qvk::Instrument::StaticClass()) {
        ASSERT_TRUE(startToMainWindow());
        ASSERT_NE(m_app->getEditor()->newProjectFromInstrumnetClass(instrument), nullptr);
        ASSERT_TRUE(pumpUntil([&] { return editor() != nullptr && editor()->getMidiPanel() != nullptr; }));
        ASSERT_NE(track(), nullptr);
        ASSERT_NE(lane(), nullptr);
        int8_t range[128] = {};
        for (int key = 48; key <= 72; ++key) {
            range[key] = 1;
        }
        Qvk::Channel* channel = track()->getChannel();
        channel->setInheritRange(false);
        channel->setRange(range);
        m_path = m_home->file("lane.qvp");
        settle();
        view()->centerOnVisibleKeys();
        m_xid = xidOf(m_app->getMainWindow()->getAppWindow());
        s_server->xdotool({"windowactivate", "--sync", m_xid});
        ASSERT_TRUE(pumpUntil([&] { return TestSupport::HasKeyboardFocus(m_xid); })) << "the keys reach the window";
        settle();
        m_quarter = static_cast<uint32_t>(project()->getNoteTicks(Qvk::ENoteType::Quarter));
    }

    Qvk::UIProjectEditor* editor() const { return m_app->getMainWindow()->getProjectEditor(); }
    Qvk::UIMidiPanel* panel() const { return editor()->getMidiPanel(); }
    Qvk::UIEditMidiView* view() const { return panel()->getEditView(); }
    Qvk::UIMidiExpressionsView* lane() const { return panel()->getExpressionsView(); }
    Qvk::Editor* engine() const { return m_app->getEditor(); }
    Qvk::Project* project() const { return engine()->getProject(); }
    Qvk::Track* track() const { return engine()->getEditTrack(); }
    size_t undoSteps() const { return static_cast<size_t>(engine()->getHistory().getUndoList().size()); }
    float laneHeight() const { return lane()->getGeometry().getSize().y; }

    // The window point in the lane under `tick` as the roll above maps it, `y` pixels below the lane's top
    // edge (may lie outside the lane).
    SVec2 laneAt(float tick, float y) const {
        const float x = view()->getGeometry().getAbsolutePosition().x + view()->mapToView(SVec2(tick, 0.0f)).x;
        return SVec2(x, lane()->getGeometry().getAbsolutePosition().y + y);
    }
    // The same in the middle of a quarter after `tick`.
    SVec2 overChord(uint32_t tick, float y) const { return laneAt(static_cast<float>(tick + m_quarter / 2), y); }
    float bottomRow() const { return laneHeight() - 1.0f; }
    static float ValueAt(float y, float height) { return Qvk::UIMidiExpressionsView::YToVelocity(y, height); }

    // Pumps until `note` holds `value` (within 1e-4); whether it did. The lane reads the pointer once a frame,
    // so a step of a drag is waited for before the next: steps that came within one frame would skip the
    // chords between them.
    bool reaches(Qvk::Track::NoteEvent* note, float value) {
        return pumpUntil([&] { return std::abs(note->getVelocity() - value) <= 1e-4f; });
    }
    void moveTo(SVec2 point) { sendPointerTo(m_xid, point); }
    void button(const char* action, const char* which = "1") { sendButton(action, which); }
    void click(SVec2 point, const char* which = "1") {
        moveTo(point);
        button("click", which);
    }
    void drag(SVec2 from, SVec2 to) {
        moveTo(from);
        button("mousedown");
        moveTo((from + to) * 0.5f);
        moveTo(to);
        button("mouseup");
    }
    // Notes of the edit track as one undo step; their pointers in the order given.
    std::vector<Qvk::Track::NoteEvent*> addNotes(std::initializer_list<Raw> notes) {
        Orv::SArray<Raw> data;
        for (const Raw& note : notes) {
            data.append(note);
        }
        const std::vector<Qvk::Track::Event*> before = events();
        engine()->executeCommand(Qvk::CMD_NewNote(track(), data), true);
        settle();
        std::vector<Qvk::Track::NoteEvent*> added;
        for (Qvk::Track::Event* event : events()) {
            if (std::find(before.begin(), before.end(), event) == before.end()) {
                added.push_back(static_cast<Qvk::Track::NoteEvent*>(event));
            }
        }
        EXPECT_EQ(added.size(), data.size());
        return added;
    }
    std::vector<Qvk::Track::Event*> events() const {
        std::vector<Qvk::Track::Event*> list;
        for (Qvk::Track::Event* event : track()->getEvents()) {
            list.push_back(event);
        }
        return list;
    }
    Raw note(uint32_t tick, uint8_t key, float velocity = 0.5f) const {
        Raw data{};
        data.tick = tick;
        data.length = m_quarter;
        data.key = key;
        data.velocity = velocity;
        return data;
    }
    void select(const std::vector<Qvk::Track::NoteEvent*>& notes) {
        engine()->executeCommand(Qvk::CMD_UnselectAllNote(), true);
        std::vector<Qvk::Track::NoteEvent*> list = notes;
        engine()->executeCommand(Qvk::CMD_NoteSelectOperation(list.data(), static_cast<int>(list.size()),
                                                              Qvk::CMD_NoteSelectOperation::Select),
                                 true);
        settle();
    }
    // The file keeps a velocity in 8 bits.
    static constexpr float FileStep = 1.0f / 255.0f;
    // The edit track's velocities by (tick, key), read back from the saved file.
    std::map<std::pair<uint32_t, int>, float> saved() {
        EXPECT_TRUE(m_app->saveProject(Orv::U8String(m_path.c_str()), false));
        const std::unique_ptr<Qvk::Editor> reader = AppTest::ReadProjectBack(m_path);
        std::map<std::pair<uint32_t, int>, float> notes;
        Qvk::Project* loaded = reader->getProject();
        Qvk::Track* first = loaded != nullptr ? loaded->getTrack(track()->getId()) : nullptr;
        EXPECT_NE(first, nullptr);
        if (first != nullptr) {
            for (Qvk::Track::Event* event : first->getEvents()) {
                const auto* note = static_cast<Qvk::Track::NoteEvent*>(event);
                notes[{note->getTick(), note->getKey().number()}] = note->getVelocity();
            }
        }
        return notes;
    }
    TestSupport::Picture picture(const std::string& name) {
        settle();
        TestSupport::Picture shot = TestSupport::ReadBack(m_app->getMainWindow()->getContext()->getMainTarget());
        shot.writePng(name);
        return shot;
    }
    // Whether the window pixel at the lane point differs from the lane's background "#1c1d21" (grid lines
    // are at most 30 % white over it, stems are track colours at 70 %).
    static bool Inked(const TestSupport::Picture& shot, SVec2 point) {
        const TestSupport::Rgba pixel = shot.at(static_cast<unsigned>(point.x), static_cast<unsigned>(point.y));
        return !TestSupport::Near(pixel, TestSupport::Rgba{0x1c, 0x1d, 0x21, 255}, 24);
    }

    std::string m_xid;
    std::string m_path;
    uint32_t m_quarter = 96;
};

TEST_F(VelocityLaneXServerTest, PressesClampAndADragIsOneMove) {
    ASSERT_NO_FATAL_FAILURE(open());
    const uint32_t q = m_quarter;
    // Off the grid lines, so that a pixel above a stem shows the background.
    const uint32_t ta = q * 2 + q / 4;
    const uint32_t tb = q * 4 + q / 4;
    const std::vector<Qvk::Track::NoteEvent*> a = addNotes({note(ta, 60), note(ta, 64)});
    const std::vector<Qvk::Track::NoteEvent*> b = addNotes({note(tb, 62), note(tb, 67)});
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    const float h = laneHeight();
    ASSERT_GT(h, 20.0f);
    EXPECT_FLOAT_EQ(lane()->getDrawingVelocity(), 0.8f);

    // Each press or drag over chord A is one step that sets both of its notes and nothing else.
    struct Case {
        const char* what;
        float pressY;
        float releaseY;
        float expected;
    };
    const Case cases[] = {
        {"a press on the top row", 0.0f, 0.0f, 1.0f},
        {"a press on the bottom row", h - 1.0f, h - 1.0f, 0.0f},
        {"a press in the middle", (h - 1.0f) * 0.25f, (h - 1.0f) * 0.25f, 0.75f},
        {"a drag far above the lane", h * 0.5f, -40.0f, 1.0f},
        {"a drag far below the lane", h * 0.5f, h + 40.0f, 0.0f},
    };
    for (const Case& c : cases) {
        const size_t steps = undoSteps();
        if (c.pressY == c.releaseY) {
            click(overChord(ta, c.pressY));
        } else {
            drag(overChord(ta, c.pressY), overChord(ta, c.releaseY));
        }
        EXPECT_EQ(undoSteps(), steps + 1) << c.what;
        for (Qvk::Track::NoteEvent* n : a) {
            EXPECT_NEAR(n->getVelocity(), c.expected, 0.03f) << c.what;
        }
        for (Qvk::Track::NoteEvent* n : b) {
            EXPECT_FLOAT_EQ(n->getVelocity(), 0.5f) << c.what << ": the next chord stays";
        }
        EXPECT_NEAR(lane()->getDrawingVelocity(), c.expected, 0.03f) << c.what;
    }

    // A drag across both chords: A follows the pointer until it moves on to B, which then follows it. The
    // notes change live; the release is one note move holding all four notes.
    const float ya = 10.0f;
    const float yb = h - 11.0f;
    const float yc = 20.0f;
    const size_t steps = undoSteps();
    const float before = a[0]->getVelocity();
    moveTo(overChord(ta, 30.0f));
    button("mousedown");
    // Each step waits until the lane has taken it (see reaches()).
    moveTo(overChord(ta, ya));
    EXPECT_TRUE(reaches(a[0], ValueAt(ya, h))) << "live";
    EXPECT_EQ(undoSteps(), steps) << "no command before the release";
    moveTo(overChord(tb, yb));
    EXPECT_TRUE(reaches(b[0], ValueAt(yb, h)));
    moveTo(overChord(tb, yc));
    EXPECT_TRUE(reaches(b[0], ValueAt(yc, h)));
    picture("VelocityLaneXServerTest_Dragging");
    button("mouseup");
    ASSERT_EQ(undoSteps(), steps + 1);
    auto* move = dynamic_cast<Qvk::CMD_MoveNote*>(engine()->getHistory().getUndoList()[static_cast<unsigned>(steps)]);
    EXPECT_NE(move, nullptr) << "one note move";
    EXPECT_EQ(lane()->getDragEdits().size(), 0u);
    const float va = ValueAt(ya, h);
    const float vc = ValueAt(yc, h);
    std::map<std::pair<uint32_t, int>, float> expected{{{ta, 60}, va}, {{ta, 64}, va}, {{tb, 62}, vc}, {{tb, 67}, vc}};
    std::map<std::pair<uint32_t, int>, float> written = saved();
    ASSERT_EQ(written.size(), expected.size());
    for (const auto& [at, value] : expected) {
        EXPECT_NEAR(written[at], value, FileStep) << "tick " << at.first << " key " << at.second;
    }
    EXPECT_FLOAT_EQ(lane()->getDrawingVelocity(), vc);

    // The stems: chord B's reaches from the bottom up to its velocity, the line of the note runs to its end.
    const TestSupport::Picture shot = picture("VelocityLaneXServerTest_Dragged");
    const float top = Qvk::UIMidiExpressionsView::VelocityToY(vc, h);
    EXPECT_TRUE(Inked(shot, laneAt(static_cast<float>(tb), h - 3.0f))) << "stem foot";
    EXPECT_TRUE(Inked(shot, laneAt(static_cast<float>(tb), top + 2.0f))) << "stem head";
    EXPECT_FALSE(Inked(shot, laneAt(static_cast<float>(tb), top - 4.0f))) << "above the stem";
    EXPECT_TRUE(Inked(shot, laneAt(static_cast<float>(tb + q * 3 / 4), top))) << "the note's line";
    EXPECT_FALSE(Inked(shot, laneAt(static_cast<float>(tb + q * 3 / 4), top + 6.0f))) << "under the line";

    // Undo brings back the values from before the drag, in the file too; redo the drag's.
    ASSERT_TRUE(engine()->undo());
    settle();
    written = saved();
    EXPECT_NEAR(written[std::make_pair(ta, 60)], before, FileStep);
    EXPECT_NEAR(written[std::make_pair(tb, 62)], 0.5f, FileStep);
    EXPECT_NEAR(written[std::make_pair(tb, 67)], 0.5f, FileStep);
    ASSERT_TRUE(engine()->redo());
    settle();
    EXPECT_NEAR(saved()[std::make_pair(tb, 67)], vc, FileStep);
}

TEST_F(VelocityLaneXServerTest, PressesThatRunNoCommand) {
    ASSERT_NO_FATAL_FAILURE(open());
    const uint32_t q = m_quarter;
    const std::vector<Qvk::Track::NoteEvent*> a = addNotes({note(q * 2, 60), note(q * 2, 64)});
    const std::vector<Qvk::Track::NoteEvent*> b = addNotes({note(q * 4, 62), note(q * 4, 67)});
    const float h = laneHeight();
    const auto velocities = [&] {
        std::vector<float> list;
        for (const auto* group : {&a, &b}) {
            for (const Qvk::Track::NoteEvent* n : *group) {
                list.push_back(n->getVelocity());
            }
        }
        return list;
    };
    const std::vector<float> untouched(4, 0.5f);

    // Left of every note.
    size_t steps = undoSteps();
    drag(laneAt(static_cast<float>(q), 5.0f), laneAt(static_cast<float>(q + q / 2), 8.0f));
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(velocities(), untouched);

    // With one note of B selected, chord A is out of reach and only that note of B changes.
    select({b[1]});
    steps = undoSteps();
    click(overChord(q * 2, 5.0f));
    EXPECT_EQ(undoSteps(), steps) << "over an unselected group";
    EXPECT_EQ(velocities(), untouched);
    click(overChord(q * 4, 0.0f));
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(velocities(), (std::vector<float>{0.5f, 0.5f, 0.5f, 1.0f}));
    select({});

    // Another button's press and release after a drag repeat nothing.
    steps = undoSteps();
    click(overChord(q * 4, h - 1.0f), "3");
    click(overChord(q * 4, h - 1.0f), "2");
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_FLOAT_EQ(b[1]->getVelocity(), 1.0f);

    // A key pressed during a drag ends it: the notes get their values back and the release runs nothing.
    steps = undoSteps();
    moveTo(overChord(q * 2, h - 1.0f));
    button("mousedown");
    EXPECT_TRUE(reaches(a[0], 0.0f)) << "live";
    s_server->pressKeys({"Delete"});
    takeInput();
    EXPECT_FALSE(lane()->isDragging());
    EXPECT_FLOAT_EQ(a[0]->getVelocity(), 0.5f);
    moveTo(overChord(q * 4, 0.0f));
    button("mouseup");
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_FLOAT_EQ(b[0]->getVelocity(), 0.5f);

    // An undo during a drag (the edit menu ends the roll's gestures first) removes notes the drag touched:
    // the drag ends before, and its release writes nothing to them.
    const std::vector<Qvk::Track::NoteEvent*> c = addNotes({note(q * 6, 60), note(q * 6, 65)});
    steps = undoSteps();
    moveTo(overChord(q * 6, 0.0f));
    button("mousedown");
    EXPECT_TRUE(reaches(c[0], 1.0f)) << "live";
    view()->cancelGesture();
    ASSERT_TRUE(engine()->undo());
    settle();
    EXPECT_EQ(track()->getEventsCount(), 4u);
    moveTo(overChord(q * 6, 10.0f));
    button("mouseup");
    EXPECT_EQ(undoSteps(), steps - 1) << "nothing added after the undo";
    EXPECT_EQ(saved().size(), 4u);

    // Notes removed during a drag by a path that does not end it are left out of the release's command;
    // the notes still there are written.
    addNotes({note(q * 6, 60), note(q * 6, 65)});
    steps = undoSteps();
    moveTo(overChord(q * 6, 0.0f));
    button("mousedown");
    ASSERT_TRUE(engine()->undo());
    settle();
    moveTo(overChord(q * 4, h - 1.0f));
    button("mouseup");
    ASSERT_EQ(undoSteps(), steps) << "the undone step, then one note move";
    EXPECT_NE(dynamic_cast<Qvk::CMD_MoveNote*>(engine()->getHistory().getUndoList()[static_cast<unsigned>(steps - 1)]),
              nullptr);
    EXPECT_FLOAT_EQ(b[0]->getVelocity(), 0.0f);
    EXPECT_EQ(saved().size(), 4u);
}

TEST_F(VelocityLaneXServerTest, HiddenKeysAndTheNextDrawnNote) {
    ASSERT_NO_FATAL_FAILURE(open());
    const uint32_t q = m_quarter;
    const uint32_t ta = q * 2 + q / 4;
    const uint32_t tb = q * 4 + q / 4;
    // Key 40 lies below the channel's range; key 60 inside it.
    addNotes({note(ta, 40, 0.9f), note(tb, 60, 0.9f)});
    const float h = laneHeight();
    const float top = Qvk::UIMidiExpressionsView::VelocityToY(0.9f, h);

    struct Case {
        bool allKeys;
        size_t stems;
        bool hiddenKeyInked;
    };
    for (const Case c : {Case{false, 1, false}, Case{true, 2, true}}) {
        panel()->setShowAllKeys(c.allKeys);
        const TestSupport::Picture shot =
            picture(c.allKeys ? "VelocityLaneXServerTest_AllKeys" : "VelocityLaneXServerTest_ShownKeys");
        EXPECT_EQ(lane()->getLastStems(), c.stems) << "all keys " << c.allKeys;
        EXPECT_EQ(Inked(shot, laneAt(static_cast<float>(ta), top + 3.0f)), c.hiddenKeyInked)
            << "all keys " << c.allKeys;
        EXPECT_TRUE(Inked(shot, laneAt(static_cast<float>(tb), top + 3.0f))) << "all keys " << c.allKeys;
    }
    panel()->setShowAllKeys(false);

    // A taller lane (its handle dragged up) draws the stems over its whole new height.
    const SVec2 handle = panel()->getLaneHandle()->getGeometry().getAbsolutePosition() +
                         panel()->getLaneHandle()->getGeometry().getSize() * 0.5f;
    drag(handle, handle - SVec2(0.0f, 50.0f));
    ASSERT_TRUE(pumpUntil([&] { return laneHeight() == h + 50.0f; }, 5.0)) << laneHeight();
    const TestSupport::Picture taller = picture("VelocityLaneXServerTest_Taller");
    const float tallerTop = Qvk::UIMidiExpressionsView::VelocityToY(0.9f, h + 50.0f);
    EXPECT_TRUE(Inked(taller, laneAt(static_cast<float>(tb), tallerTop + 2.0f))) << "stem head";
    EXPECT_FALSE(Inked(taller, laneAt(static_cast<float>(tb), tallerTop - 4.0f))) << "above the stem";
    EXPECT_TRUE(Inked(taller, laneAt(static_cast<float>(tb), h + 50.0f - 3.0f))) << "stem foot";
    drag(handle - SVec2(0.0f, 50.0f), handle);
    ASSERT_TRUE(pumpUntil([&] { return laneHeight() == h; }, 5.0)) << laneHeight();

    // The last value set in the lane is the velocity of the next note the pen draws.
    click(overChord(tb, (h - 1.0f) * 0.7f));
    const float set = lane()->getDrawingVelocity();
    EXPECT_NEAR(set, 0.3f, 0.03f);
    panel()->tool = 1;
    panel()->gridNoteType = 8;
    panel()->gridEnabled = true;
    panel()->updateToolButtons();
    // The row of key 66 in the roll, found by the roll's own hit test.
    SVec2 point;
    bool found = false;
    for (float y = 0.0f; y < view()->getGeometry().getSize().y && !found; y += 2.0f) {
        const SVec2 local(view()->mapToView(SVec2(static_cast<float>(q * 8 + 10), 0.0f)).x, y);
        const Qvk::HitResult hit = view()->hitTest(view()->mapFromView(local));
        if (hit.onRow && hit.key == 66) {
            point = view()->getGeometry().getAbsolutePosition() + local + SVec2(0.0f, 4.0f);
            found = true;
        }
    }
    ASSERT_TRUE(found) << "key 66 has a row";
    click(point);
    picture("VelocityLaneXServerTest_Drawn");
    std::map<std::pair<uint32_t, int>, float> written = saved();
    ASSERT_EQ(written.size(), 3u);
    EXPECT_NEAR(written[std::make_pair(q * 8, 66)], set, FileStep);
}

TEST_F(VelocityLaneXServerTest, InstrumentsOfTheirOwnDrawAtTheFixedVelocity) {
    ASSERT_NO_FATAL_FAILURE(open(Qvk::GeneralInstrument::StaticClass()));
    const uint32_t q = m_quarter;
    addNotes({note(q * 2, 60)});
    click(overChord(q * 2, 0.0f));
    EXPECT_FLOAT_EQ(lane()->getDrawingVelocity(), 1.0f);
    EXPECT_FLOAT_EQ(view()->getDrawingVelocity(), 0.8f);
}

// A frame repaints only the widgets that ask: the lane, which draws what the roll above maps, follows a time zoom
// over the roll and a note added there, and shows what a whole repaint of the window shows.
TEST_F(VelocityLaneXServerTest, TheLaneFollowsTheRollsZoomAndNotesWithoutAWholeRepaint) {
    ASSERT_NO_FATAL_FAILURE(open());
    const uint32_t q = m_quarter;
    addNotes({note(q * 2, 60, 0.9f), note(q * 5, 64, 0.3f), note(q * 9, 67, 0.6f)});
    settle();
    Orv::SGuiContext& context = *m_app->getMainWindow()->getContext();
    const auto sameAsWholeRepaint = [&](const std::string& name) {
        settle();
        const std::string path = (TestSupport::TestOutputDir() / ("VelocityLane_" + name)).string();
        s_server->run({"import", "-window", m_xid, "png32:" + path + "_Partial.png"});
        context.markDirty(Orv::EInvalidFlag::Paint);
        tickFrames(2);
        s_server->run({"import", "-window", m_xid, "png32:" + path + "_Whole.png"});
        return s_server->run({"convert", path + "_Partial.png", path + "_Whole.png", "-compose", "difference",
                              "-composite", "-separate", "-evaluate-sequence", "max", "-threshold", "0", "-format",
                              "%[fx:round(mean*w*h)]", "info:-"});
    };
    ASSERT_EQ(sameAsWholeRepaint("Start"), "0");

    // Ctrl + wheel over the roll zooms the time axis: the stems move with the notes.
    const float zoomBefore = view()->zoom.x;
    const SVec2 roll = view()->getGeometry().getAbsolutePosition() + view()->getGeometry().getSize() * 0.5f;
    moveTo(roll);
    {
        TestSupport::XServer::HeldKeys held(*s_server, {"ctrl"});
        takeInput();
        s_server->xdotool({"click", "4"});
        takeInput();
        ASSERT_TRUE(pumpUntil([&] { return view()->zoom.x != zoomBefore; })) << "the wheel did not zoom";
    }
    EXPECT_EQ(sameAsWholeRepaint("Zoomed"), "0") << "the lane kept stems where the notes were";

    // A note added to the roll gets its stem.
    addNotes({note(q * 3, 62, 1.0f)});
    EXPECT_EQ(sameAsWholeRepaint("NoteAdded"), "0") << "the lane did not show the new note";
}

} // namespace
