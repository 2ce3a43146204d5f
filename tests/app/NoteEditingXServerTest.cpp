// Note editing on the piano roll of the running application on the private X server, driven with xdotool;
// every result is read back from the saved project file with the engine's reader: the pen draws a note at the
// snapped tick and undo removes it, a right click goes back to the select tool; a body drag is one note move
// and a drag back to the start none; an Alt drag copies as one undo step that redo repeats; resizing a group
// by one end; a moved group stops at tick 0 and at the shown rows and keeps its keys with Left Control; box
// selection inside the loop area and erasing with Delete held; double clicks delete; loop handles.

#include "app/editor/UIMidiPanel.h"
#include "app/editor/UIProjectEditor.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/pianoroll/KeyRowOffset.h"
#include "app/pianoroll/UIEditMidiView.h"
#include "app/shell/Application.h"
#include "orvcore/error/SException.h"
#include "orvcore/io/SFileReadStream.h"
#include "qvkeditor/commands/CMD_MoveNote.h"
#include "qvkeditor/commands/CMD_NewNote.h"
#include "qvkeditor/commands/CMD_NoteSelectOperation.h"
#include "qvkeditor/commands/CMD_UnselectAllNote.h"
#include "qvkeditor/editor/CommandHistory.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/files/QvpProjectFile.h"
#include "qvkeditor/instrument/GeneralInstrument.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"
#include "tests/app/ApplicationXServerFixture.h"
#include "tests/app/ProjectReadBack.h"
#include "tests/app/QuietContext.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Orv::SVec2;
using Raw = Qvk::Track::RawNoteData;

class NoteEditingXServerTest : public AppTest::ApplicationXServerFixture {
protected:
    NoteEditingXServerTest() : ApplicationXServerFixture({"import"}) {}

    // The application with a new General MIDI project whose first track shows keys 48 to 72.
    void open() {
        ASSERT_TRUE(startToMainWindow());
        ASSERT_NE(m_app->getEditor()->newProjectFromInstrumnetClass(Qvk::GeneralInstrument::StaticClass()), nullptr);
        ASSERT_TRUE(pumpUntil([&] { return editor() != nullptr && editor()->getMidiPanel() != nullptr; }));
        ASSERT_NE(engine()->getEditTrack(), nullptr);
        int8_t range[128] = {};
        for (int key = 48; key <= 72; ++key) {
            range[key] = 1;
        }
        Qvk::Channel* channel = engine()->getEditTrack()->getChannel();
        channel->setInheritRange(false);
        channel->setRange(range);
        m_path = m_home->file("edited.qvp");
        settle();
        view()->centerOnVisibleKeys();
        m_xid = xidOf(m_app->getMainWindow()->getAppWindow());
        s_server->xdotool({"windowactivate", "--sync", m_xid});
        ASSERT_TRUE(pumpUntil([&] { return TestSupport::HasKeyboardFocus(m_xid); })) << "the keys reach the window";
        settle();
    }

    Qvk::UIProjectEditor* editor() const { return m_app->getMainWindow()->getProjectEditor(); }
    Qvk::UIMidiPanel* panel() const { return editor()->getMidiPanel(); }
    Qvk::UIEditMidiView* view() const { return panel()->getEditView(); }
    Qvk::Editor* engine() const { return m_app->getEditor(); }
    Qvk::Project* project() const { return engine()->getProject(); }
    Qvk::Track* track() const { return engine()->getEditTrack(); }
    size_t undoSteps() const { return static_cast<size_t>(engine()->getHistory().getUndoList().size()); }

    // The window point over `tick` in the middle of `key`'s row.
    SVec2 at(float tick, int key) const {
        const float top = Qvk::GetKeyRowOffset(Qvk::MidiKey(key), track()->getChannel(), 17.0f, false);
        return view()->getGeometry().getAbsolutePosition() + view()->mapToView(SVec2(tick, top + 8.5f));
    }
    // The window point `y` pixels below the view's top edge over `tick` (the band above the rows).
    SVec2 band(float tick, float y) const {
        return view()->getGeometry().getAbsolutePosition() + SVec2(view()->mapToView(SVec2(tick, 0.0f)).x, y);
    }
    void moveTo(SVec2 point) {
        m_pointer = point;
        sendPointerTo(m_xid, point);
    }
    void button(const char* action, const char* which = "1") {
        const bool press = std::string(which) == "1" && std::string(action) != "mouseup";
        if (press) {
            separateFromLastPress();
        }
        sendButton(action, which);
        if (press) {
            pressed();
        }
    }
    // The view pairs two left presses on one spot less than 0.2 s apart (by its clock as it takes them) into
    // a double click. A press meant as a gesture of its own on the spot of the last one waits until that
    // one can no longer pair.
    void separateFromLastPress() {
        if (m_last_press_at.has_value() && std::abs(m_pointer.x - m_last_press_at->x) <= 2.0f &&
            std::abs(m_pointer.y - m_last_press_at->y) <= 2.0f) {
            pumpUntil(
                [&] { return std::chrono::steady_clock::now() - m_last_press_time > std::chrono::milliseconds(250); });
        }
    }
    // Notes a left press that the application has taken.
    void pressed() {
        m_last_press_at = m_pointer;
        m_last_press_time = std::chrono::steady_clock::now();
    }
    void keyDown(const char* name) {
        s_server->xdotool({"keydown", name});
        takeInput();
    }
    void keyUp(const char* name) {
        s_server->xdotool({"keyup", name});
        takeInput();
    }
    void drag(SVec2 from, SVec2 to, int steps = 5) {
        moveTo(from);
        button("mousedown");
        for (int i = 1; i <= steps; ++i) {
            moveTo(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
        }
        button("mouseup");
    }
    // Two left clicks 1 ms apart. The view tells a double click by the time between the presses as it takes
    // them: both are in the queue before the first is taken (the tool has finished and a round trip brought
    // its events in), so a slow frame cannot come between them.
    void doubleClick() {
        separateFromLastPress();
        s_server->xdotool({"click", "--repeat", "2", "--delay", "1", "1"});
        takeInput();
        pressed();
    }
    void click(SVec2 point, const char* which = "1") {
        moveTo(point);
        button("click", which);
    }
    void addNotes(std::initializer_list<Raw> notes) {
        Orv::SArray<Raw> data;
        for (const Raw& note : notes) {
            data.append(note);
        }
        engine()->executeCommand(Qvk::CMD_NewNote(track(), data), true);
        settle();
    }
    static Raw Note(uint32_t tick, uint32_t length, uint8_t key) {
        Raw data{};
        data.tick = tick;
        data.length = length;
        data.key = key;
        data.velocity = 0.5f;
        return data;
    }
    void selectAll() {
        engine()->executeCommand(Qvk::CMD_UnselectAllNote(), true);
        std::vector<Qvk::Track::NoteEvent*> notes;
        for (Qvk::Track::Event* event : track()->getEvents()) {
            notes.push_back(static_cast<Qvk::Track::NoteEvent*>(event));
        }
        engine()->executeCommand(Qvk::CMD_NoteSelectOperation(notes.data(), static_cast<int>(notes.size()),
                                                              Qvk::CMD_NoteSelectOperation::Select),
                                 true);
        settle();
    }
    // The edit track's notes as (tick, length, key), read back from the saved file.
    std::vector<std::tuple<uint32_t, uint32_t, int>> saved() {
        EXPECT_TRUE(m_app->saveProject(Orv::U8String(m_path.c_str()), false));
        const std::unique_ptr<Qvk::Editor> reader = AppTest::ReadProjectBack(m_path);
        std::vector<std::tuple<uint32_t, uint32_t, int>> notes;
        Qvk::Project* loaded = reader->getProject();
        if (loaded == nullptr) {
            return notes;
        }
        Qvk::Track* first = loaded->getTrack(track()->getId());
        EXPECT_NE(first, nullptr);
        if (first != nullptr) {
            for (Qvk::Track::Event* event : first->getEvents()) {
                const auto* note = static_cast<Qvk::Track::NoteEvent*>(event);
                notes.emplace_back(note->getTick(), note->getLength(), note->getKey().number());
            }
        }
        std::sort(notes.begin(), notes.end());
        return notes;
    }
    using Notes = std::vector<std::tuple<uint32_t, uint32_t, int>>;
    void screenshot(const std::string& name) const {
        s_server->run(
            {"import", "-window", "root", "png32:" + (TestSupport::TestOutputDir() / (name + ".png")).string()});
    }

    std::string m_xid;
    std::string m_path;
    SVec2 m_pointer;
    std::optional<SVec2> m_last_press_at;
    std::chrono::steady_clock::time_point m_last_press_time;
};

TEST_F(NoteEditingXServerTest, DrawMoveCopyAndResize) {
    ASSERT_NO_FATAL_FAILURE(open());
    const uint32_t quarter = static_cast<uint32_t>(project()->getNoteTicks(Qvk::ENoteType::Quarter));
    const uint32_t eighth = quarter / 2;
    panel()->gridNoteType = 8;
    panel()->gridEnabled = true;

    // The pen: a note at the grid line nearest the pointer, a quarter long, on the row under it.
    panel()->tool = 1;
    panel()->updateToolButtons();
    const size_t before = undoSteps();
    click(at(static_cast<float>(quarter) + 10.0f, 60));
    screenshot("NoteEditingXServerTest_Drawn");
    EXPECT_EQ(saved(), (Notes{{quarter, quarter, 60}}));
    EXPECT_EQ(undoSteps(), before + 1) << "the note, the unselection and its selection are one step";
    EXPECT_TRUE(engine()->undo());
    settle();
    EXPECT_EQ(saved(), Notes{});
    // A right click with the pen goes back to the select tool.
    click(at(static_cast<float>(quarter) * 6.0f, 62), "3");
    EXPECT_EQ(panel()->tool, 0);

    // A body drag: one note move; a drag back to where it started adds nothing.
    addNotes({Note(quarter * 2, quarter, 60)});
    selectAll(); // the press then changes no selection
    size_t steps = undoSteps();
    drag(at(static_cast<float>(quarter * 2 + quarter / 2), 60),
         at(static_cast<float>(quarter * 2 + quarter / 2 + quarter), 62));
    EXPECT_EQ(saved(), (Notes{{quarter * 3, quarter, 62}}));
    ASSERT_EQ(undoSteps(), steps + 1);
    EXPECT_NE(dynamic_cast<Qvk::CMD_MoveNote*>(engine()->getHistory().getUndoList()[static_cast<unsigned>(steps)]),
              nullptr)
        << "the move is one note move command";
    steps = undoSteps();
    const SVec2 grab = at(static_cast<float>(quarter * 3 + quarter / 2), 62);
    moveTo(grab);
    button("mousedown");
    moveTo(grab + SVec2(60.0f, -40.0f));
    moveTo(grab);
    button("mouseup");
    EXPECT_EQ(undoSteps(), steps) << "a drag back to its start changes nothing";
    EXPECT_EQ(saved(), (Notes{{quarter * 3, quarter, 62}}));

    // An Alt drag copies the selection: the originals stay, the copies land where dropped, as one step.
    addNotes({Note(quarter * 5, quarter, 64)});
    selectAll();
    steps = undoSteps();
    keyDown("Alt_L");
    drag(at(static_cast<float>(quarter * 3 + quarter / 2), 62),
         at(static_cast<float>(quarter * 3 + quarter / 2 + quarter * 4), 62));
    keyUp("Alt_L");
    const Notes copied{
        {quarter * 3, quarter, 62}, {quarter * 5, quarter, 64}, {quarter * 7, quarter, 62}, {quarter * 9, quarter, 64}};
    EXPECT_EQ(saved(), copied);
    EXPECT_EQ(undoSteps(), steps + 1) << "the copies and their selection are one step";
    EXPECT_EQ(engine()->getSelectedNotes().size(), 2) << "the copies end up selected";
    EXPECT_TRUE(engine()->undo());
    EXPECT_EQ(saved(), (Notes{{quarter * 3, quarter, 62}, {quarter * 5, quarter, 64}}));
    EXPECT_TRUE(engine()->redo());
    EXPECT_EQ(saved(), copied) << "redo puts the copies where they were dropped";

    // Resizing one note of the selection by its end changes every selected length alike, never below 0.
    selectAll();
    const SVec2 end = at(static_cast<float>(quarter * 4) - 2.0f, 62);
    drag(end, end + SVec2(static_cast<float>(eighth) * view()->zoom.x, 0.0f));
    EXPECT_EQ(saved(), (Notes{{quarter * 3, quarter + eighth, 62},
                              {quarter * 5, quarter + eighth, 64},
                              {quarter * 7, quarter + eighth, 62},
                              {quarter * 9, quarter + eighth, 64}}));
    const SVec2 end2 = at(static_cast<float>(quarter * 4 + eighth) - 2.0f, 62);
    drag(end2, end2 - SVec2(static_cast<float>(quarter * 3) * view()->zoom.x, 0.0f));
    for (const auto& [tick, length, key] : saved()) {
        EXPECT_EQ(length, 0u) << "at " << tick << ": held at 0";
    }
    screenshot("NoteEditingXServerTest_Resized");
}

TEST_F(NoteEditingXServerTest, GroupLimitsBoxesLoopsAndDoubleClicks) {
    ASSERT_NO_FATAL_FAILURE(open());
    const uint32_t quarter = static_cast<uint32_t>(project()->getNoteTicks(Qvk::ENoteType::Quarter));
    panel()->gridNoteType = 8;
    panel()->gridEnabled = true;
    panel()->tool = 0;

    // A group stops at tick 0 and where its highest note reaches the last shown row (72).
    addNotes({Note(quarter, quarter, 60), Note(quarter * 3, quarter, 70)});
    selectAll();
    drag(at(static_cast<float>(quarter + quarter / 2), 60), at(8.0f, 69), 6);
    EXPECT_EQ(saved(), (Notes{{0, quarter, 62}, {quarter * 2, quarter, 72}}));
    // With Left Control the keys stay.
    selectAll();
    keyDown("Control_L");
    drag(at(static_cast<float>(quarter / 2), 62), at(static_cast<float>(quarter / 2 + quarter), 50));
    keyUp("Control_L");
    EXPECT_EQ(saved(), (Notes{{quarter, quarter, 62}, {quarter * 3, quarter, 72}}));

    // With a loop area, a box catches only the notes that start inside it; Delete held at the release
    // erases them.
    addNotes({Note(quarter * 8, quarter, 55), Note(quarter * 12, quarter, 56)});
    engine()->getPlayer()->setLoopArea(quarter * 7, quarter * 10);
    settle();
    drag(at(static_cast<float>(quarter * 6), 58), at(static_cast<float>(quarter * 14), 53));
    ASSERT_EQ(engine()->getSelectedNotes().size(), 1);
    EXPECT_EQ(engine()->getSelectedNotes()[0]->getTick(), quarter * 8);
    moveTo(at(static_cast<float>(quarter * 6), 58));
    button("mousedown");
    moveTo(at(static_cast<float>(quarter * 14), 53));
    keyDown("Delete");
    button("mouseup");
    keyUp("Delete");
    EXPECT_EQ(saved(), (Notes{{quarter, quarter, 62}, {quarter * 3, quarter, 72}, {quarter * 12, quarter, 56}}));

    // Loop handles: the start cannot pass the end; Alt in the band starts a new area at the snapped tick.
    // The band: the view's top margin while the rows overflow, else the strip above the first row.
    const float bandBottom =
        view()->isVerticallyScrollable() ? view()->getVerticalMargin() : view()->mapToView(SVec2(0.0f, 0.0f)).y;
    const float handleY = bandBottom - 2.0f;
    drag(band(static_cast<float>(quarter * 7) + 1.0f, handleY), band(static_cast<float>(quarter * 13), handleY));
    EXPECT_EQ(engine()->getPlayer()->getLoopArea().start, engine()->getPlayer()->getLoopArea().end);
    keyDown("Alt_L");
    drag(band(static_cast<float>(quarter * 2) + 10.0f, bandBottom - 12.0f),
         band(static_cast<float>(quarter * 4) + 5.0f, bandBottom - 12.0f));
    keyUp("Alt_L");
    EXPECT_EQ(engine()->getPlayer()->getLoopArea().start, quarter * 2);
    EXPECT_EQ(engine()->getPlayer()->getLoopArea().end, quarter * 4);
    engine()->getPlayer()->setLoopArea(0, 0);

    // A double click deletes a note.
    addNotes({Note(quarter * 5, quarter, 57)});
    moveTo(at(static_cast<float>(quarter * 5 + quarter / 2), 57));
    // The view pairs the presses by its own clock as it takes them: a machine too loaded to take both within
    // 0.2 s gets another try (two single clicks leave the note where it is).
    for (int attempt = 0; attempt < 3 && saved().size() != 3u; ++attempt) {
        doubleClick();
    }
    EXPECT_EQ(saved(), (Notes{{quarter, quarter, 62}, {quarter * 3, quarter, 72}, {quarter * 12, quarter, 56}}));
    // Unless the preference says so.
    m_app->getUserConfig().disableDoubleClickDeleteNote = true;
    moveTo(at(static_cast<float>(quarter + quarter / 2), 62));
    doubleClick();
    EXPECT_EQ(saved().size(), 3u);
    m_app->getUserConfig().disableDoubleClickDeleteNote = false;
    screenshot("NoteEditingXServerTest_Limits");
}

} // namespace
