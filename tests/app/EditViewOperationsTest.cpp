// The note editing view's operations and context menus without a display: copy, cut, paste (whole blocks
// only, at the paste tick, selected), delete, quantize, scale, velocity, quick copy and move, the selections,
// moving notes to another track and sounding them; each one undo step. Then the three menus: the note
// menu's enabled items and "(全局)" marks for 0, 1 and 2 selected notes, the band and marker menus' actions.
// The clipboard is the layer's in-process store here.

#include "tests/app/ProgramEditor.h"
#include "tests/app/ProgramWidgetTest.h"

#include "app/editor/UIMidiPanel.h"
#include "app/pianoroll/NoteClipboard.h"
#include "app/pianoroll/UIEditMidiView.h"
#include "app/tracks/NoteVelocity.h"
#include "orvapp/platform/PlatformClipboard.h"
#include "orvgui/menu/SMenu.h"
#include "orvgui/widget/SPointerEvent.h"
#include "qvkeditor/commands/CMD_NoteSelectOperation.h"
#include "qvkeditor/commands/CMD_TrackSelectOperation.h"
#include "qvkeditor/commands/CMD_UnselectAllNote.h"
#include "qvkeditor/editor/CommandHistory.h"
#include "qvkeditor/project/ENoteTriggerMode.h"
#include "qvkeditor/project/TimeMarker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using AppTest::ProgramEditor;
using Orv::SVec2;
using Qvk::Track;
using Qvk::UIEditMidiView;

namespace {

// The view with its tips and pop-ups recorded.
class OperationsView : public UIEditMidiView {
public:
    // Records each tip's text and kind instead of showing it, so tests can compare the exact
    // messages.
    void showTip(const Orv::U8String& text, int32_t kind) override { tips.emplace_back(text.data(), kind); }
    // Keeps the menu that would pop up, so the right-click test can tell which menu was chosen.
    void popupMenuAt(Orv::SMenu& menu, SVec2) override { popped = &menu; }
    // No key ever counts as held, so no operation sees a modifier.
    bool isKeyHeld(Orv::SKey) const override { return false; }
    using UIEditMidiView::onMouseDown;
    using UIEditMidiView::onMouseUp;
    using UIEditMidiView::refreshContentSize;

    // Builds a pointer event at a content point, mapped into view coordinates as real input would
    // be.
    Orv::SPointerEvent at(SVec2 content, Orv::EMouseButton button) {
        Orv::SPointerEvent event;
        event.m_button = button;
        event.m_position = mapToView(content);
        return event;
    }
    // Presses and releases the right button at the same point.
    void rightClick(SVec2 content) {
        onMouseDown(at(content, Orv::EMouseButton::Right));
        onMouseUp(at(content, Orv::EMouseButton::Right));
    }

    std::vector<std::pair<std::string, int>> tips;
    Orv::SMenu* popped = nullptr;
};

using Note = std::tuple<uint32_t, uint32_t, int>; // tick, length, key

// Each test starts from a project with PPQ 96 and 4 quarter beats per bar, plus one selected track
// that serves as the edit track. The panel has an eighth-note grid, which is 48 ticks here, and
// shows all keys; the clipboard starts empty.
class EditViewOperations : public AppTest::ProgramWidgetTest {
protected:
    void SetUp() override {
        ProgramWidgetTest::SetUp();
        Qvk::Project& project = *program->project;
        project.setPPQ(96);
        project.setBeatsPerBar(4);
        project.setStepsPerBar(Qvk::ENoteType::Quarter);
        project.reorder();
        track = program->newTrack();
        ASSERT_NE(track, nullptr);
        // Selecting the track makes it the view's edit track.
        program->editor->executeCommand(Qvk::CMD_TrackSelectOperation(track, Qvk::CMD_TrackSelectOperation::Select),
                                        true);
        panel = make<Qvk::UIMidiPanel>(SVec2(900.0f, 500.0f));
        panel->gridNoteType = 8;
        panel->gridEnabled = true;
        panel->showAllKeys = true;
        view = make<OperationsView>(SVec2(800.0f, 400.0f));
        view->midiPanel = panel;
        view->setOffset(SVec2(0.0f, 0.0f));
        // Clears the clipboard so that no block from an earlier test can be pasted.
        Orv::PlatformClipboard::Get().write("", {});
    }

    void add(Track* to, std::initializer_list<Note> notes) {
        Orv::SArray<Track::RawNoteData> data;
        for (const auto& [tick, length, key] : notes) {
            data.append(ProgramEditor::Note(tick, length, static_cast<uint8_t>(key)));
        }
        // All the notes go in through one CMD_NewNote, so adding them is a single undo step.
        program->editor->executeCommand(Qvk::CMD_NewNote(to, data), true);
    }
    static std::vector<Track::NoteEvent*> NotesOf(Track* of) {
        std::vector<Track::NoteEvent*> all;
        for (Track::Event* event : of->getEvents()) {
            all.push_back(static_cast<Track::NoteEvent*>(event));
        }
        return all;
    }
    // The notes of a track, sorted.
    static std::vector<Note> Shape(Track* of) {
        std::vector<Note> shape;
        for (const Track::NoteEvent* note : NotesOf(of)) {
            shape.emplace_back(note->getTick(), note->getLength(), note->getKey().number());
        }
        std::sort(shape.begin(), shape.end());
        return shape;
    }
    std::vector<Note> selectedShape() const {
        std::vector<Note> shape;
        for (const Track::NoteEvent* note : program->editor->getSelectedNotes()) {
            shape.emplace_back(note->getTick(), note->getLength(), note->getKey().number());
        }
        std::sort(shape.begin(), shape.end());
        return shape;
    }
    // Selects, in one command, the notes of the given track (or of the edit track when none is
    // given) that pass the filter.
    void selectWhere(const std::function<bool(const Track::NoteEvent*)>& take, Track* of = nullptr) {
        std::vector<Track::NoteEvent*> chosen;
        for (Track::NoteEvent* note : NotesOf(of != nullptr ? of : track)) {
            if (take(note)) {
                chosen.push_back(note);
            }
        }
        program->editor->executeCommand(Qvk::CMD_NoteSelectOperation(chosen.data(), static_cast<int>(chosen.size()),
                                                                     Qvk::CMD_NoteSelectOperation::Select),
                                        true);
    }
    void selectAll() {
        selectWhere([](const Track::NoteEvent*) { return true; });
    }
    int undoCount() const { return program->editor->getHistory().getUndoList().size(); }
    // Puts a raw block under the note clipboard's format, with no text beside it.
    void putBlock(const std::vector<uint8_t>& block) {
        Orv::PlatformClipboard::Get().write("", {{Qvk::NoteClipboard::FormatName, block}});
    }

    Track* track = nullptr;
    Qvk::UIMidiPanel* panel = nullptr;
    OperationsView* view = nullptr;
};

TEST_F(EditViewOperations, CopyAndPasteRecreateTheNotesAtThePasteTickSelectedAsOneStep) {
    add(track, {{960, 48, 72}, {1000, 96, 74}, {1096, 10, 76}, {3000, 48, 60}});
    // Copies the notes at 960, 1000 and 1096. Relative to the earliest they sit at 0, 40 and 136,
    // so a paste at 2000 puts them at 2000, 2040 and 2136, and the returned end is 2136 + 10.
    selectWhere([](const Track::NoteEvent* note) { return note->getTick() < 2000; });
    view->copy();

    const int before = undoCount();
    EXPECT_EQ(view->paste(2000), 2136u + 10u) << "the greatest end of the pasted notes";
    EXPECT_EQ(undoCount(), before + 1);
    EXPECT_EQ(selectedShape(), (std::vector<Note>{{2000, 48, 72}, {2040, 96, 74}, {2136, 10, 76}}));
    EXPECT_EQ(Shape(track).size(), 7u);
    // Undo takes the three pasted notes back out, leaving the four originals.
    program->editor->undo();
    EXPECT_EQ(Shape(track).size(), 4u);

    // On a pizzicato channel the notes count as 0 long for the end; the menu's paste keeps the cursor there.
    track->getChannel()->setNoteTriggerMode(Qvk::ENoteTriggerMode::Pizzicato);
    EXPECT_EQ(view->paste(2000), 2136u);
    program->player().setTick(500);
    // Pastes at the player's tick 500. With Pizzicato the cursor stays at 500; with Sustain it
    // moves to 500 + 136 + 10 = 646.
    view->pasteAtPlayTick();
    EXPECT_EQ(program->player().getTick(), 500u);
    track->getChannel()->setNoteTriggerMode(Qvk::ENoteTriggerMode::Sustain);
    view->pasteAtPlayTick();
    EXPECT_EQ(program->player().getTick(), 500u + 136u + 10u) << "the cursor jumps to the end of the notes";

    // An empty selection copies an empty block, which pastes as nothing.
    program->editor->executeCommand(Qvk::CMD_UnselectAllNote(), true);
    view->copy();
    // Even with no notes the block is 18 bytes long. Pasting it adds nothing and no undo step.
    EXPECT_EQ(Orv::PlatformClipboard::Get().readFormat(Qvk::NoteClipboard::FormatName)->size(), 18u);
    const int after = undoCount();
    EXPECT_EQ(view->paste(2000), 0u);
    EXPECT_EQ(undoCount(), after);
}

TEST_F(EditViewOperations, BadBlocksPasteNothingAndDisablePaste) {
    add(track, {{0, 48, 60}});
    // Encodes one 48-tick note as a block with the example flag off; each case below spoils a copy
    // of it.
    const auto record = [](uint32_t tick, uint8_t key, float velocity) {
        Track::RawNoteData data = ProgramEditor::Note(tick, 48, key);
        data.velocity = velocity;
        return Qvk::NoteClipboard::EncodeBlock(&data, 1, false);
    };
    std::vector<uint8_t> shortBlock = record(0, 60, 0.5f);
    shortBlock.pop_back();
    std::vector<uint8_t> longBlock = record(0, 60, 0.5f);
    longBlock.push_back(0);
    std::vector<uint8_t> hugeCount = record(0, 60, 0.5f);
    hugeCount[14] = hugeCount[15] = hugeCount[16] = hugeCount[17] = 0xFF;
    std::vector<uint8_t> foreign = record(0, 60, 0.5f);
    foreign[3] = 'X';
    struct Case {
        const char* name;
        std::vector<uint8_t> block;
        uint32_t at;
    };
    const Case cases[] = {
        {"short", shortBlock, 2000},
        {"long", longBlock, 2000},
        {"huge count", hugeCount, 2000},
        {"foreign tag", foreign, 2000},
        {"key 128", record(0, 128, 0.5f), 2000},
        {"NaN velocity", record(0, 60, std::numeric_limits<float>::quiet_NaN()), 2000},
        {"velocity 2", record(0, 60, 2.0f), 2000},
        {"past the last tick at the paste tick", record(0x7FFFFF00u, 60, 0.5f), 2000},
        {"example notes in a plain project", Qvk::NoteClipboard::EncodeBlock(nullptr, 0, true), 0},
        {"other data only", {}, 0},
    };
    // Each bad block, and a clipboard holding only text, must paste nothing and leave both the
    // notes and the undo count unchanged. Each must also leave the menu's paste item disabled.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.block.empty()) {
            Orv::PlatformClipboard::Get().write("some text", {});
        } else {
            putBlock(c.block);
        }
        const std::vector<Note> shape = Shape(track);
        const int steps = undoCount();
        EXPECT_EQ(view->paste(c.at), 0u);
        EXPECT_EQ(Shape(track), shape);
        EXPECT_EQ(undoCount(), steps);
        // The play tick is set to the case's paste tick before the menu is updated, so the check
        // covers the tick the menu would paste at.
        program->player().setTick(c.at);
        view->updateEditMenu(&view->getNoteMenu());
        EXPECT_TRUE(view->getNoteMenu().getElementById(Orv::U8String("paste"))->m_Disable);
    }
    // A well-formed block enables paste again, which shows that the disabled item above came from
    // the bad data.
    putBlock(record(0, 60, 0.5f));
    view->updateEditMenu(&view->getNoteMenu());
    EXPECT_FALSE(view->getNoteMenu().getElementById(Orv::U8String("paste"))->m_Disable);
}

TEST_F(EditViewOperations, ExampleNotesPasteOnlyIntoExampleProjects) {
    add(track, {{0, 48, 60}});
    selectAll();
    // In an example project the copied block begins with the 14 characters QVK_NOTEP_DATA. It
    // pastes there: one 48-tick note at 500 ends at 548. Once the flag is cleared, the same block
    // no longer pastes.
    program->project->setExampleProject(true);
    view->copy();
    EXPECT_EQ(std::memcmp(Orv::PlatformClipboard::Get().readFormat(Qvk::NoteClipboard::FormatName)->data(),
                          "QVK_NOTEP_DATA", 14),
              0);
    EXPECT_EQ(view->paste(500), 548u);
    program->project->setExampleProject(false);
    EXPECT_EQ(view->paste(1000), 0u);
    // Two notes: the original and the one pasted at 500.
    EXPECT_EQ(Shape(track).size(), 2u);
}

TEST_F(EditViewOperations, CutAndDeleteRemoveTheSelectionAsOneStep) {
    add(track, {{0, 48, 60}, {96, 48, 62}, {192, 48, 64}});
    // Cuts the notes at 0 and 192. The note at 96 stays, the selection empties and two delete
    // animations start. The block then pastes at 1000 as notes at 1000 and 1192, ending at 1192 +
    // 48 = 1240.
    selectWhere([](const Track::NoteEvent* note) { return note->getTick() != 96; });
    const int before = undoCount();
    view->cut();
    EXPECT_EQ(Shape(track), (std::vector<Note>{{96, 48, 62}}));
    EXPECT_EQ(undoCount(), before + 1);
    EXPECT_TRUE(program->editor->getSelectedNotes().size() == 0);
    EXPECT_EQ(view->getDeleteAnims().size(), 2u);
    EXPECT_EQ(view->paste(1000), 1000u + 192u + 48u);

    // Two undos restore the three notes; the last three steps are then a delete of all and two
    // calls that add nothing.
    program->editor->undo(); // the paste
    program->editor->undo(); // the cut
    EXPECT_EQ(Shape(track).size(), 3u);
    selectAll();
    view->deleteSelectedNotes();
    EXPECT_TRUE(Shape(track).empty());
    // Nothing selected: nothing happens, no step.
    const int steps = undoCount();
    view->deleteSelectedNotes();
    view->cut();
    EXPECT_EQ(undoCount(), steps);
}

TEST_F(EditViewOperations, QuantizeScaleAndVelocityFollowTheirRules) {
    // Quantize on the eighth grid (48 ticks): 100/10 meets itself, so the end goes up to 144.
    add(track, {{100, 10, 60}, {130, 40, 62}, {50, 0, 64}});
    int before = undoCount();
    view->quantizeNotes(); // nothing selected: every note
    EXPECT_EQ(Shape(track), (std::vector<Note>{{48, 48, 64}, {96, 48, 60}, {144, 48, 62}}));
    EXPECT_EQ(undoCount(), before + 1);
    program->editor->undo();

    // Scale 2.0 of 400 and 500 (lengths 50); one note selected still scales every note.
    Track* other = program->newTrack();
    add(other, {{400, 50, 60}, {500, 50, 62}});
    selectWhere([](const Track::NoteEvent*) { return true; }, other);
    before = undoCount();
    // Factor 2 about the earliest note at 400: 500 becomes 400 + 2 × 100 = 600, and each length of
    // 50 becomes 100.
    view->scaleNotes(2.0f);
    EXPECT_EQ(Shape(other), (std::vector<Note>{{400, 100, 60}, {600, 100, 62}}));
    EXPECT_EQ(undoCount(), before + 1);
    program->editor->undo();
    program->editor->executeCommand(Qvk::CMD_UnselectAllNote(), true);
    selectWhere([](const Track::NoteEvent* note) { return note->getTick() == 400; }, other);
    // Factor 0.5 with one note selected scales every note of both tracks about the earliest, 50.
    // So 400 becomes 50 + 350/2 = 225, 500 becomes 275, 100 becomes 75 and 130 becomes 90, and
    // every length is halved.
    view->scaleNotes(0.5f);
    EXPECT_EQ(Shape(other), (std::vector<Note>{{225, 25, 60}, {275, 25, 62}}));
    EXPECT_EQ(Shape(track), (std::vector<Note>{{50, 0, 64}, {75, 5, 60}, {90, 20, 62}}))
        << "scaled about the earliest note of all, at 50";
    // A factor of 0 or less is refused with a tip and changes nothing.
    for (float factor : {0.0f, -1.0f}) {
        const std::vector<Note> shape = Shape(other);
        before = undoCount();
        view->tips.clear();
        view->scaleNotes(factor);
        EXPECT_EQ(Shape(other), shape);
        EXPECT_EQ(undoCount(), before);
        EXPECT_EQ(view->tips.size(), 1u) << factor;
    }

    // Velocity: a random range gives each note its own value in it, a fixed one the same to all; bounds
    // outside 0..1 are held to it.
    program->editor->executeCommand(Qvk::CMD_UnselectAllNote(), true);
    // Six new notes. Nothing is selected, so the range is applied to all nine notes of the track.
    add(track, {{1000, 1, 70}, {1001, 1, 70}, {1002, 1, 70}, {1003, 1, 70}, {1004, 1, 70}, {1005, 1, 70}});
    before = undoCount();
    view->setNotesVelocity(0.65f, 0.7f);
    EXPECT_EQ(undoCount(), before + 1);
    std::set<float> values;
    for (const Track::NoteEvent* note : NotesOf(track)) {
        EXPECT_GE(note->getVelocity(), 0.65f);
        EXPECT_LE(note->getVelocity(), 0.7f);
        values.insert(note->getVelocity());
    }
    // More than one distinct value shows that the range draws a separate value for each note.
    EXPECT_GT(values.size(), 1u);
    selectWhere([](const Track::NoteEvent* note) { return note->getTick() >= 1000; });
    // FixedMarker as the second bound means a single fixed value. Only the selected notes from
    // tick 1000 get 0.3; the older notes keep the value drawn above, and any other value fails the
    // check.
    view->setNotesVelocity(0.3f, Qvk::NoteVelocity::FixedMarker);
    for (const Track::NoteEvent* note : NotesOf(track)) {
        EXPECT_FLOAT_EQ(note->getVelocity(), note->getTick() >= 1000             ? 0.3f
                                             : values.count(note->getVelocity()) ? note->getVelocity()
                                                                                 : -1.0f);
    }
    // 1.5 is held to 1.0 for the selected notes.
    view->setNotesVelocity(1.5f, Qvk::NoteVelocity::FixedMarker);
    for (const Track::NoteEvent* note : NotesOf(track)) {
        if (note->getTick() >= 1000) {
            EXPECT_FLOAT_EQ(note->getVelocity(), 1.0f);
        }
    }
}

TEST_F(EditViewOperations, QuickCopyAndQuickMoveAreAllOrNothing) {
    // Up an octave, key 120 would reach 132, past 127, so the whole copy is refused with a tip and
    // no undo step. Down an octave, copies at 108 and 48 are added beside the originals.
    add(track, {{0, 48, 120}, {96, 48, 60}});
    selectAll();
    int before = undoCount();
    view->quickCopy(UIEditMidiView::Up);
    EXPECT_EQ(Shape(track), (std::vector<Note>{{0, 48, 120}, {96, 48, 60}}));
    EXPECT_EQ(undoCount(), before);
    ASSERT_EQ(view->tips.size(), 1u);
    EXPECT_EQ(view->tips[0].first, "快速复制失败！移动后含有超出音域范围的音符\n 请在全键编辑模式下操作");

    view->quickCopy(UIEditMidiView::Down);
    EXPECT_EQ(Shape(track), (std::vector<Note>{{0, 48, 108}, {0, 48, 120}, {96, 48, 48}, {96, 48, 60}}));
    EXPECT_EQ(selectedShape(), (std::vector<Note>{{0, 48, 108}, {96, 48, 48}})) << "the copies end up selected";
    EXPECT_EQ(undoCount(), before + 1);
    program->editor->undo();

    // Moves. With the keys 55..79 shown: down an octave from 60 leaves them, unless all keys are shown.
    Track* shown = program->newTrack(55, 79);
    program->editor->executeCommand(Qvk::CMD_TrackSelectOperation(shown, Qvk::CMD_TrackSelectOperation::Select), true);
    ASSERT_EQ(view->getEditTrack(), shown);
    add(shown, {{100, 48, 60}, {200, 48, 70}});
    program->editor->executeCommand(Qvk::CMD_UnselectAllNote(), true);
    selectWhere([](const Track::NoteEvent*) { return true; }, shown);
    // With only the track's keys shown, 60 down 12 gives 48, which is below 55, so the move is
    // refused. With all keys shown, the same move gives 48 and 58 in one step.
    panel->showAllKeys = false;
    view->tips.clear();
    before = undoCount();
    view->quickMove(UIEditMidiView::Down, 12);
    EXPECT_EQ(Shape(shown), (std::vector<Note>{{100, 48, 60}, {200, 48, 70}}));
    ASSERT_EQ(view->tips.size(), 1u);
    EXPECT_EQ(view->tips[0].first, "快速移动失败！移动后含有超出音域范围的音符\n 请在全键编辑模式下操作");
    panel->showAllKeys = true;
    view->quickMove(UIEditMidiView::Down, 12);
    EXPECT_EQ(Shape(shown), (std::vector<Note>{{100, 48, 48}, {200, 48, 58}}));
    EXPECT_EQ(undoCount(), before + 1);

    struct TimeCase {
        const char* name;
        UIEditMidiView::TransposeDir dir;
        int32_t amount;
        std::vector<Note> expected;
    };
    // The cases run in order on the same notes. A move that would put any note before 0 or past
    // the last tick leaves every note where it was.
    const TimeCase times[] = {
        {"earlier by 100", UIEditMidiView::Earlier, 100, {{0, 48, 48}, {100, 48, 58}}},
        {"earlier past 0: dropped", UIEditMidiView::Earlier, 1, {{0, 48, 48}, {100, 48, 58}}},
        {"later by 5", UIEditMidiView::Later, 5, {{5, 48, 48}, {105, 48, 58}}},
        {"later past the last tick: dropped", UIEditMidiView::Later, 0x7FFFFFFF, {{5, 48, 48}, {105, 48, 58}}},
    };
    view->tips.clear();
    for (const TimeCase& c : times) {
        SCOPED_TRACE(c.name);
        view->quickMove(c.dir, c.amount);
        EXPECT_EQ(Shape(shown), c.expected);
    }
    EXPECT_TRUE(view->tips.empty()) << "time moves are dropped without a word";

    // Nothing selected: every note of every track, keys limited to 0..127 only.
    program->editor->executeCommand(Qvk::CMD_UnselectAllNote(), true);
    panel->showAllKeys = false;
    // With nothing selected every note of every track moves up by 1. This holds even though the
    // shown track's notes lie outside 55..79: 48 becomes 49, and 120 becomes 121.
    view->quickMove(UIEditMidiView::Up, 1);
    EXPECT_EQ(Shape(shown), (std::vector<Note>{{5, 48, 49}, {105, 48, 59}}));
    EXPECT_EQ(Shape(track), (std::vector<Note>{{0, 48, 121}, {96, 48, 61}}));
}

TEST_F(EditViewOperations, SelectionsTakeTheShownNotesOfTheSelectedTracks) {
    add(track, {{0, 48, 60}, {480, 48, 62}, {960, 48, 64}, {961, 48, 65}, {2000, 48, 67}});
    // The play line is at 960, and the note at 960 counts as both left and right of it.
    program->player().setTick(960);
    struct Case {
        const char* name;
        int32_t type;
        std::vector<uint32_t> ticks;
    };
    // The inverse case runs right after the right case, so it selects the notes that case left
    // out. Every selection is one undo step.
    const Case cases[] = {
        {"all", 0, {0, 480, 960, 961, 2000}},
        {"left of the play line", 2, {0, 480, 960}},
        {"right of it", 3, {960, 961, 2000}},
        {"inverse of the right", 1, {0, 480}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = undoCount();
        EXPECT_EQ(view->selectNotes(c.type, 0), c.ticks.size());
        std::vector<uint32_t> ticks;
        for (const Track::NoteEvent* note : program->editor->getSelectedNotes()) {
            ticks.push_back(note->getTick());
        }
        std::sort(ticks.begin(), ticks.end());
        EXPECT_EQ(ticks, c.ticks);
        EXPECT_EQ(undoCount(), before + 1);
    }
    // A loop area limits the candidates.
    program->player().setLoopArea(400, 960);
    // Only the notes from 400 to 960 are candidates, 480 and 960, so the count is 2.
    EXPECT_EQ(view->selectNotes(0, 0), 2u);
    program->player().setLoopArea(0, 0);

    // Issue kinds: a tip with the count, or the tip that none were found.
    NotesOf(track)[1]->addIssueFlag(Track::NoteEvent::Overlapped);
    NotesOf(track)[2]->addIssueFlag(Track::NoteEvent::Overlapped);
    view->tips.clear();
    EXPECT_EQ(view->selectNotes(4, 1), 2u);
    EXPECT_EQ(view->selectNotes(4, 2), 0u);
    panel->showAllKeys = false;
    EXPECT_EQ(view->selectNotes(4, 4), 0u);
    const std::vector<std::pair<std::string, int>> tips = {
        {"已选中当前轨道2个重叠音符", 0},
        {"当前选中的轨道中未发现过近连音\n（过近连音还可能位于音域外，请切换至全键编辑模式或其他轨道检查）", 0},
        {"请在全键编辑模式下操作！", 0},
    };
    EXPECT_EQ(view->tips, tips);
}

TEST_F(EditViewOperations, MovingNotesToAnotherTrackTellsTheCountAndTheName) {
    Track* target = program->newTrack();
    target->getName() = Orv::U8String("旋律");
    add(track, {{0, 48, 60}, {96, 48, 62}, {192, 48, 64}});
    selectWhere([](const Track::NoteEvent* note) { return note->getTick() < 150; });
    const int before = undoCount();
    // Moves the notes at 0 and 96 in one step; the tip carries the count and the target's name.
    view->moveSelectedNotesToTrack(target, false);
    EXPECT_EQ(Shape(target), (std::vector<Note>{{0, 48, 60}, {96, 48, 62}}));
    EXPECT_EQ(Shape(track), (std::vector<Note>{{192, 48, 64}}));
    EXPECT_EQ(undoCount(), before + 1);
    ASSERT_EQ(view->tips.size(), 1u);
    EXPECT_EQ(view->tips[0].first, "已经将2个音符交换到轨道：旋律");

    // An unnamed track; a selected target or no selection does nothing.
    Track* unnamed = program->newTrack();
    unnamed->getName() = Orv::U8String();
    selectWhere([](const Track::NoteEvent*) { return true; }, target);
    // The two notes now selected on the target move to the unnamed track, whose tip shows a fixed
    // word in place of the empty name.
    view->moveSelectedNotesToTrack(unnamed, false);
    EXPECT_EQ(view->tips.back().first, "已经将2个音符交换到轨道：未命名");
    const int steps = undoCount();
    view->moveSelectedNotesToTrack(track, false); // the edit track is selected
    view->moveSelectedNotesToTrack(nullptr, false);
    EXPECT_EQ(undoCount(), steps);
}

TEST_F(EditViewOperations, SelectedKeysSoundOnceEachAndAllAreReleased) {
    add(track, {{0, 48, 64}, {96, 48, 60}, {192, 48, 64}});
    selectAll();
    // Keys 64, 60 and 64 sound as 60 and 64, each once, in rising order.
    view->pressSelectedKeys();
    const Orv::SArray<Qvk::MidiKey> held = program->player().getPressedNotes();
    ASSERT_EQ(held.size(), 2);
    EXPECT_EQ(held[0].number(), 60);
    EXPECT_EQ(held[1].number(), 64);
    view->releaseAllKeys();
    EXPECT_EQ(program->player().getPressedNotes().size(), 0);
}

// ---------------------------------------------------------------------------------------------------------
// Menus

std::vector<std::string> Labels(const Orv::SArray<Orv::SMenuElement>& elements) {
    // Dividing lines become an em dash so that a menu's whole layout compares as a single list.
    std::vector<std::string> labels;
    for (const Orv::SMenuElement& element : elements) {
        labels.push_back(element.m_Type == Orv::EMenuElementType::DividingLine ? "—" : element.m_Name.data());
    }
    return labels;
}

TEST_F(EditViewOperations, NoteMenuEnablesAndMarksItsItemsForTheSelection) {
    Orv::SMenu& menu = view->getNoteMenu();
    EXPECT_EQ(Labels(menu.m_Children), (std::vector<std::string>{"复制", "剪切", "粘贴", "删除", "—", "选择", "—",
                                                                 "移调", "缩放", "固定力度", "量化"}));
    EXPECT_EQ(menu.m_Width, 150.0f);
    add(track, {{0, 48, 60}, {96, 48, 62}});
    const auto description = [&](const char* label) {
        for (const Orv::SMenuElement& element : menu.m_Children) {
            if (element.m_Name == Orv::U8String(label)) {
                return std::string(element.m_Description.data());
            }
        }
        return std::string("<missing>");
    };
    struct Case {
        int selected;
        bool clipboardItems;
        const char* scale;
        const char* others;
    };
    // With 0 notes selected, copy, cut and delete are off and every listed item carries the (全局)
    // mark. With 1 selected, scaling alone keeps the mark; with 2, no item does.
    for (const Case& c :
         {Case{0, false, "(全局)  ", "(全局)  "}, Case{1, true, "(全局)  ", ""}, Case{2, true, "", ""}}) {
        SCOPED_TRACE(c.selected);
        program->editor->executeCommand(Qvk::CMD_UnselectAllNote(), true);
        int taken = 0;
        // taken counts the calls, so the filter selects the first c.selected notes in event order.
        selectWhere([&](const Track::NoteEvent*) { return taken++ < c.selected; });
        view->updateEditMenu(&menu);
        for (const char* id : {"copy", "cut", "delete"}) {
            EXPECT_EQ(menu.getElementById(Orv::U8String(id))->m_Disable, !c.clipboardItems) << id;
        }
        EXPECT_EQ(description("缩放"), c.scale);
        for (const char* label : {"移调", "固定力度", "量化"}) {
            EXPECT_EQ(description(label), c.others) << label;
        }
    }
    // The descriptions of the shortcuts stay where they are.
    EXPECT_STREQ(menu.getElementById(Orv::U8String("copy"))->m_Description.data(), "Ctrl+C");

    // The items run the operations: 量化 on every note, a velocity from the sub-menu.
    menu.getElementById(Orv::U8String("selectall"))->m_OnClick(nullptr);
    EXPECT_EQ(program->editor->getSelectedNotes().size(), 2);
    for (Orv::SMenuElement& element : menu.m_Children) {
        if (element.m_Name == Orv::U8String("固定力度")) {
            EXPECT_EQ(Labels(element.m_Children), (std::vector<std::string>{"10%", "30%", "50%", "70%", "80%", "—",
                                                                            "65 ~ 70%", "75 ~ 80%", "—", "自定义"}));
            element.m_Children[1].m_OnClick(nullptr);
        }
    }
    for (const Track::NoteEvent* note : NotesOf(track)) {
        EXPECT_FLOAT_EQ(note->getVelocity(), 0.3f);
    }
}

TEST_F(EditViewOperations, RightClicksOpenTheMenuOfWhatLiesUnderThePointer) {
    add(track, {{0, 48, 60}});
    view->refreshContentSize();

    // The note area: the note menu, updated for the selection.
    view->rightClick(SVec2(500.0f, 17.0f * 67.0f + 8.0f));
    EXPECT_EQ(view->popped, &view->getNoteMenu());
    EXPECT_TRUE(view->getNoteMenu().getElementById(Orv::U8String("copy"))->m_Disable);

    // The band: the band menu; its end marker item puts the end on the grid line nearest the pointer.
    view->popped = nullptr;
    // A view point 2 pixels from the top lies in the band; it is mapped back to content
    // coordinates for the click.
    const SVec2 inBand = view->mapFromView(SVec2(300.0f, 2.0f));
    view->rightClick(inBand);
    EXPECT_EQ(view->popped, &view->getBandMenu());
    const int before = undoCount();
    // The third item of the band menu's first sub-menu sets the end marker, in one undo step, at
    // the pointer's tick snapped to a 48-tick grid line.
    view->getBandMenu().m_Children[0].m_Children[2].m_OnClick(nullptr);
    EXPECT_EQ(undoCount(), before + 1);
    const auto snapped = static_cast<uint32_t>(view->snapTick(inBand.x, 0));
    EXPECT_EQ(snapped % 48, 0u);
    std::vector<uint32_t> ends;
    for (const Qvk::Project::TimeMarker* marker : program->project->getTimeMakers()) {
        if (marker->getType() == Qvk::Project::TimeMarker::Type::End) {
            ends.push_back(marker->getTick());
        }
    }
    EXPECT_EQ(ends, std::vector<uint32_t>{snapped});

    // A marker flag: the marker menu, "设置" off for a marker without settings; "删除" removes that marker.
    view->popped = nullptr;
    // A point 3 pixels above the vertical margin and 2 pixels right of the end marker's tick lands
    // on its flag.
    const float flagY = view->getVerticalMargin() - 3.0f;
    const SVec2 onFlag =
        view->mapFromView(SVec2(view->mapToView(SVec2(static_cast<float>(snapped), 0.0f)).x + 2.0f, flagY));
    view->rightClick(onFlag);
    ASSERT_EQ(view->popped, &view->getMarkerMenu());
    Orv::SMenuElement* setting = view->getMarkerMenu().getElementById(Orv::U8String("setting"));
    ASSERT_NE(setting, nullptr);
    EXPECT_TRUE(setting->m_Disable);
    // The second item deletes the marker; after the undo the end marker is back as the project's
    // only marker.
    view->getMarkerMenu().m_Children[1].m_OnClick(nullptr);
    for (const Qvk::Project::TimeMarker* marker : program->project->getTimeMakers()) {
        EXPECT_NE(marker->getType(), Qvk::Project::TimeMarker::Type::End);
    }
    program->editor->undo();
    EXPECT_EQ(program->project->getTimeMakers().size(), 1);
}

} // namespace
