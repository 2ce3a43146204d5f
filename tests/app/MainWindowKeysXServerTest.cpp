// The main window's keys in the running application on the private X server, typed with xdotool: transport,
// undo and redo, the edit keys with their results read back from the saved project, the once-per-press keys,
// the tool and cursor keys, Enter, and the computer keyboard as a virtual MIDI keyboard. Each key waits for
// the application's key state to show it went down and up again, so no step waits a fixed time.

#include "app/editor/UIMidiPanel.h"
#include "app/editor/UIProjectEditor.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/mainwindow/UITipBox.h"
#include "app/pianoroll/UIEditMidiView.h"
#include "app/services/UserConfig.h"
#include "app/shell/Application.h"
#include "app/tracks/UITrackPanel.h"
#include "orvcore/input/SKey.h"
#include "orvgui/controls/SVerticalBox.h"
#include "qvkeditor/commands/CMD_NewNote.h"
#include "qvkeditor/commands/CMD_NewTrack.h"
#include "qvkeditor/commands/CMD_NoteSelectOperation.h"
#include "qvkeditor/commands/CMD_TrackSelectOperation.h"
#include "qvkeditor/commands/CMD_UnselectAllNote.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/instrument/FreeInstrument.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/player/TimerClock.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"
#include "tests/app/ApplicationXServerFixture.h"
#include "tests/app/ProjectReadBack.h"
#include "tests/qvkeditor/PlayerTestAccess.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Orv::SKey;
using Note = std::tuple<uint32_t, int, uint32_t>; // tick, key, length

std::vector<Note> NotesOf(const Qvk::Track& track) {
    std::vector<Note> notes;
    for (Qvk::Track::Event* event : track.getEvents()) {
        if (event->getType() == Qvk::Track::Event::Type::Note) {
            const auto* note = static_cast<const Qvk::Track::NoteEvent*>(event);
            notes.emplace_back(note->getTick(), note->getKey().number(), note->getLength());
        }
    }
    std::sort(notes.begin(), notes.end());
    return notes;
}

std::vector<int> Numbers(const Orv::SArray<Qvk::MidiKey>& keys) {
    std::vector<int> numbers;
    for (const Qvk::MidiKey key : keys) {
        numbers.push_back(key.number());
    }
    return numbers;
}

class MainWindowKeysXServerTest : public AppTest::ApplicationXServerFixture {
protected:
    MainWindowKeysXServerTest() : ApplicationXServerFixture({"xset"}) {}
    void TearDown() override {
        if (started()) {
            s_server->run({"xset", "r", "on"});
        }
        ApplicationXServerFixture::TearDown();
    }

    // The application with a free project saved at work/keys.qvp: one track, notes (0, 60), (96, 62) and
    // (192, 64), each 48 ticks, none selected. `keyboard`: the virtual keyboard shown and playing.
    void open(bool keyboard = false) {
        start();
        m_app->setFileDialogRunner([](const Qvk::FileDialog::Request&) {
            Qvk::FileDialog::Result result;
            result.outcome = Qvk::FileDialog::Result::Outcome::Cancelled;
            return result;
        });
        ASSERT_TRUE(acknowledgeFirstUse()) << "no first-use notice";
        ASSERT_TRUE(pumpUntil([&] {
            Qvk::UIMainWindow* main = window();
            return main != nullptr && main->getAppWindow() != nullptr && mapped(xidOf(main->getAppWindow()));
        }));
        // No sound device here, and the tests move the playing position themselves: the clock that would move
        // it without a device stays off.
        player()->getTimerClock().setEnabled(false);
        m_app->getUserConfig().virtualKeyboardEnabled = keyboard;
        m_app->getUserConfig().virtualKeyboardOverlay = true;
        ASSERT_NE(editor()->newProjectFromInstrumnetClass(Qvk::FreeInstrument::StaticClass()), nullptr);
        ASSERT_TRUE(pumpUntil([&] { return view() != nullptr && view()->getGeometry().getSize().x > 0.0f; }));
        Orv::SArray<Qvk::Track::RawNoteData> notes;
        for (const auto& [tick, key] : {std::pair<uint32_t, uint8_t>{0, 60}, {96, 62}, {192, 64}}) {
            Qvk::Track::RawNoteData note;
            note.tick = tick;
            note.key = key;
            note.length = 48;
            note.velocity = 0.8f;
            notes.append(note);
        }
        editor()->executeCommand(Qvk::CMD_NewNote(track(), notes), true);
        m_path = (m_home->path() / "keys.qvp").string();
        ASSERT_TRUE(m_app->saveProject(Orv::U8String(m_path.c_str()), false));
        m_xid = xidOf(window()->getAppWindow());
        // A key held while the test waits for the program must not repeat: the tests send repeats themselves.
        s_server->run({"xset", "r", "off"});
        window()->focus(false);
        s_server->xdotool({"windowactivate", "--sync", m_xid});
        ASSERT_TRUE(pumpUntil([&] { return TestSupport::HasKeyboardFocus(m_xid); }));
        tickFrames(2);
    }

    Qvk::UIMainWindow* window() const { return m_app->getMainWindow(); }
    Qvk::Editor* editor() const { return m_app->getEditor(); }
    Qvk::Player* player() const { return editor()->getPlayer(); }
    Qvk::Track* track() const { return editor()->getProject()->getArrangedTracks()[0]; }
    Qvk::UIMidiPanel* panel() const {
        Qvk::UIProjectEditor* projectEditor = window() != nullptr ? window()->getProjectEditor() : nullptr;
        return projectEditor != nullptr ? projectEditor->getMidiPanel() : nullptr;
    }
    Qvk::UIEditMidiView* view() const { return panel() != nullptr ? panel()->getEditView() : nullptr; }
    bool isDown(SKey key) const { return m_app->isKeydown(key); }

    // Presses the xdotool key combination `keys` (main key `key`, as the program numbers it) and waits until
    // the program has seen it go down.
    void down(const std::string& keys, SKey key) {
        ASSERT_TRUE(s_server->xdotool({"keydown", keys}));
        ASSERT_TRUE(pumpUntil([&] { return isDown(key); }, 10.0)) << keys;
        m_app->pump();
    }
    void up(const std::string& keys, SKey key) {
        ASSERT_TRUE(s_server->xdotool({"keyup", keys}));
        ASSERT_TRUE(pumpUntil([&] { return !isDown(key); }, 10.0)) << keys;
        m_app->pump();
    }
    void tap(const std::string& keys, SKey key) {
        down(keys, key);
        up(keys, key);
    }
    // A second press of a key still held, as the keyboard's auto-repeat sends it.
    void repeat(const std::string& keys, SKey key) {
        ASSERT_TRUE(s_server->xdotool({"keydown", keys}));
        // The repeat leaves the key down: the tap of a harmless key after it shows it was handled.
        tap("Shift_R", SKey::RightShift);
        EXPECT_TRUE(isDown(key));
    }
    void selectAll(bool selected) {
        std::vector<Qvk::Track::NoteEvent*> notes;
        for (Qvk::Track::Event* event : track()->getEvents()) {
            notes.push_back(static_cast<Qvk::Track::NoteEvent*>(event));
        }
        editor()->executeCommand(Qvk::CMD_NoteSelectOperation(notes.data(), static_cast<int>(notes.size()),
                                                              selected ? Qvk::CMD_NoteSelectOperation::Select
                                                                       : Qvk::CMD_NoteSelectOperation::Unselect),
                                 false);
    }
    void selectNote(uint32_t tick) {
        for (Qvk::Track::Event* event : track()->getEvents()) {
            if (event->getTick() == tick) {
                auto* note = static_cast<Qvk::Track::NoteEvent*>(event);
                editor()->executeCommand(Qvk::CMD_NoteSelectOperation(&note, 1, Qvk::CMD_NoteSelectOperation::Select),
                                         false);
            }
        }
    }
    int selectedCount() const {
        int count = 0;
        for (Qvk::Track::Event* event : track()->getEvents()) {
            count += static_cast<Qvk::Track::NoteEvent*>(event)->isSelected() ? 1 : 0;
        }
        return count;
    }
    void clearTips() {
        while (!window()->getTipArea()->getChildren().empty()) {
            window()->getTipArea()->getChild(0)->destroyAll(true);
        }
    }
    std::vector<std::string> tips() const {
        std::vector<std::string> found;
        for (Orv::SWidget* child : window()->getTipArea()->getChildren()) {
            if (auto* tip = dynamic_cast<Qvk::UITipBox*>(child); tip != nullptr && !tip->isDestroyed()) {
                found.emplace_back(tip->getText().data());
            }
        }
        return found;
    }
    // Ctrl+S, then the notes of the file as the engine reads it back.
    std::vector<Note> savedNotes() {
        const auto written = std::filesystem::last_write_time(m_path);
        std::filesystem::last_write_time(m_path, written - std::chrono::seconds(10));
        const auto before = std::filesystem::last_write_time(m_path);
        tap("ctrl+s", SKey::S);
        EXPECT_TRUE(pumpUntil([&] { return std::filesystem::last_write_time(m_path) != before; }, 10.0));
        std::unique_ptr<Qvk::Editor> read = AppTest::ReadProjectBack(m_path);
        if (read->getProject() == nullptr) {
            return {};
        }
        return NotesOf(*read->getProject()->getArrangedTracks()[0]);
    }

    // Modifies the project, types `keys` and expects the save prompt; cancels it.
    void expectSavePrompt(const char* keys) {
        selectNote(0);
        tap("Delete", SKey::Delete);
        ASSERT_TRUE(editor()->getProject()->isModified());
        // The question takes the focus, so the key's release goes to it.
        ASSERT_TRUE(s_server->pressKeys({keys}));
        ASSERT_TRUE(pumpUntil([&] { return message() != nullptr; }, 20.0));
        EXPECT_EQ(std::string(message()->getText().data()), "是否保存更改到 keys.qvp?");
        ASSERT_TRUE(pressMessageButton(2)); // cancel
        EXPECT_NE(editor()->getProject(), nullptr);
        EXPECT_TRUE(editor()->getProject()->isModified());
    }

    std::string m_xid;
    std::string m_path;
};

TEST_F(MainWindowKeysXServerTest, SpacePlaysAndStopsAndUndoRedoSayWhenThereIsNothingLeft) {
    ASSERT_NO_FATAL_FAILURE(open());
    player()->setTick(96);
    tap("space", SKey::SpaceBar);
    EXPECT_TRUE(player()->isPlaying());
    // No sound device here: the test moves the playing position itself.
    Qvk::PlayerTestAccess::SetAudioTick(*player(), 300.0);
    tap("space", SKey::SpaceBar);
    EXPECT_FALSE(player()->isPlaying());
    EXPECT_EQ(player()->getTick(), 96u) << "stopped, not paused: back where playing began";

    struct Case {
        const char* keys;
        SKey key;
        std::vector<Note> notes;
        const char* tip; // shown when nothing is left, else ""
    };
    const std::vector<Note> all = {{0, 60, 48}, {96, 62, 48}, {192, 64, 48}};
    const Case cases[] = {
        {"ctrl+y", SKey::Y, all, "没有更多还原步骤了"},
        {"ctrl+z", SKey::Z, {}, ""},
        {"ctrl+z", SKey::Z, {}, "没有更多撤消步骤了"},
        {"ctrl+y", SKey::Y, all, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        clearTips();
        tap(c.keys, c.key);
        EXPECT_EQ(NotesOf(*track()), c.notes);
        // A tip lives two seconds: more than a key takes here.
        EXPECT_EQ(tips(), *c.tip != '\0' ? std::vector<std::string>{c.tip} : std::vector<std::string>{});
    }
    EXPECT_EQ(savedNotes(), all);
}

TEST_F(MainWindowKeysXServerTest, EditKeysChangeTheSavedNotes) {
    ASSERT_NO_FATAL_FAILURE(open());
    const uint32_t eighth = static_cast<uint32_t>(editor()->getProject()->getNoteTicks(Qvk::ENoteType::Eighth));
    ASSERT_EQ(panel()->gridNoteType, 8);
    ASSERT_TRUE(panel()->gridEnabled);
    struct Case {
        const char* keys;
        SKey key;
        std::vector<Note> notes;
    };
    const Case cases[] = {
        {"ctrl+a", SKey::A, {{0, 60, 48}, {96, 62, 48}, {192, 64, 48}}},
        {"shift+Up", SKey::Up, {{0, 61, 48}, {96, 63, 48}, {192, 65, 48}}},
        {"ctrl+Down", SKey::Down, {{0, 49, 48}, {96, 51, 48}, {192, 53, 48}}},
        {"ctrl+Right", SKey::Right, {{eighth, 49, 48}, {96 + eighth, 51, 48}, {192 + eighth, 53, 48}}},
        {"shift+Left", SKey::Left, {{0, 49, 48}, {96, 51, 48}, {192, 53, 48}}},
        {"ctrl+alt+Up", SKey::Up, {{0, 49, 48}, {0, 61, 48}, {96, 51, 48}, {96, 63, 48}, {192, 53, 48}, {192, 65, 48}}},
        {"ctrl+x", SKey::X, {{0, 49, 48}, {96, 51, 48}, {192, 53, 48}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        tap(c.keys, c.key);
        EXPECT_EQ(NotesOf(*track()), c.notes);
    }
    // Paste at the play cursor; the cursor then follows the pasted notes.
    player()->setTick(384);
    tap("ctrl+v", SKey::V);
    EXPECT_EQ(
        NotesOf(*track()),
        (std::vector<Note>{{0, 49, 48}, {96, 51, 48}, {192, 53, 48}, {384, 61, 48}, {480, 63, 48}, {576, 65, 48}}));
    EXPECT_EQ(player()->getTick(), 624u);
    // On a pizzicato channel the cursor stays.
    track()->getChannel()->setNoteTriggerMode(Qvk::ENoteTriggerMode::Pizzicato);
    player()->setTick(1000);
    tap("ctrl+v", SKey::V);
    EXPECT_EQ(player()->getTick(), 1000u);
    EXPECT_EQ(NotesOf(*track()).size(), 9u);
    tap("ctrl+c", SKey::C);
    EXPECT_EQ(savedNotes().size(), 9u);
}

TEST_F(MainWindowKeysXServerTest, DeleteKeysActOncePerPressEvenWhenTheKeyRepeats) {
    ASSERT_NO_FATAL_FAILURE(open());
    struct Case {
        const char* keys;
        SKey key;
    };
    const Case cases[] = {{"Delete", SKey::Delete}, {"BackSpace", SKey::Backspace}, {"d", SKey::D}};
    uint32_t tick = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        const size_t before = NotesOf(*track()).size();
        selectNote(tick);
        down(c.keys, c.key);
        EXPECT_EQ(NotesOf(*track()).size(), before - 1);
        // The next note is selected while the key is still down: the repeat leaves it.
        selectNote(tick + 96);
        repeat(c.keys, c.key);
        EXPECT_EQ(NotesOf(*track()).size(), before - 1);
        up(c.keys, c.key);
        editor()->executeCommand(Qvk::CMD_UnselectAllNote(), false);
        tick += 96;
    }
    EXPECT_TRUE(savedNotes().empty());
}

TEST_F(MainWindowKeysXServerTest, ToolCursorAndTrackKeys) {
    ASSERT_NO_FATAL_FAILURE(open());
    const uint32_t eighth = static_cast<uint32_t>(editor()->getProject()->getNoteTicks(Qvk::ENoteType::Eighth));
    // V and F: full-range mode and the pen.
    const bool allKeys = panel()->showAllKeys;
    tap("v", SKey::V);
    EXPECT_NE(panel()->showAllKeys, allKeys);
    panel()->tool = 0;
    tap("f", SKey::F);
    EXPECT_EQ(panel()->tool, 1);
    // Comma and full stop step the note length through the grid list.
    const uint16_t grid = panel()->gridNoteType;
    tap("period", SKey(190));
    EXPECT_NE(panel()->gridNoteType, grid);
    tap("comma", SKey(188));
    EXPECT_EQ(panel()->gridNoteType, grid);
    // Arrows step the play cursor on the grid by the note length, not below 0.
    player()->setTick(100);
    tap("Right", SKey::Right);
    EXPECT_EQ(player()->getTick(), 96 + eighth);
    tap("Left", SKey::Left);
    tap("Left", SKey::Left);
    EXPECT_EQ(player()->getTick(), 96 - eighth);
    for (int i = 0; i < 4; ++i) {
        tap("Left", SKey::Left);
    }
    EXPECT_EQ(player()->getTick(), 0u);
    // T sounds the selection while held.
    selectNote(96);
    down("t", SKey::T);
    EXPECT_EQ(Numbers(player()->getPressedNotes()), std::vector<int>{62});
    up("t", SKey::T);
    EXPECT_TRUE(player()->getPressedNotes().empty());

    // Enter with nothing held: notes under the cursor on the selected tracks toggle; others stay.
    editor()->executeCommand(Qvk::CMD_NewTrack(), false);
    ASSERT_TRUE(pumpUntil([&] { return window()->getProjectEditor()->getTrackPanel()->getTrackItemCount() == 2; }));
    Qvk::Track* second = editor()->getProject()->getArrangedTracks()[1];
    Orv::SArray<Qvk::Track::RawNoteData> other;
    Qvk::Track::RawNoteData note;
    note.tick = 90;
    note.length = 48;
    note.key = 70;
    other.append(note);
    editor()->executeCommand(Qvk::CMD_NewNote(second, other), false);
    // The digit keys select one track of the track panel.
    tap("1", SKey::One);
    ASSERT_EQ(editor()->getSelectedTracks().size(), 1u);
    ASSERT_EQ(editor()->getEditTrack(), track());
    player()->setTick(100);
    // Note 96 is selected: the first Enter deselects it, the second selects it again.
    for (const int expected : {0, 1}) {
        tap("Return", SKey::Enter);
        EXPECT_EQ(selectedCount(), expected) << testing::PrintToString(NotesOf(*track()));
        EXPECT_FALSE(static_cast<Qvk::Track::NoteEvent*>(second->getEvents()[0])->isSelected());
    }
    tap("2", SKey::Two);
    EXPECT_EQ(editor()->getEditTrack(), second);
    tap("1", SKey::One);
    EXPECT_EQ(editor()->getEditTrack(), track());
    tap("c", SKey::C); // scrolls to the cursor; nothing else changes
    EXPECT_EQ(NotesOf(*track()).size(), 3u);
}

TEST_F(MainWindowKeysXServerTest, CScrollsTheViewToThePlayCursor) {
    ASSERT_NO_FATAL_FAILURE(open());
    Qvk::UIEditMidiView* shown = view();
    const float width = shown->getViewSize().x;
    ASSERT_GT(width, 100.0f);
    // The cursor's x in the view; the key column covers the view's left up to centerOffset.x.
    const auto cursorX = [&] { return shown->mapToView(Orv::SVec2(static_cast<float>(player()->getTick()), 0.0f)).x; };
    // Each case puts the cursor out of sight on one side; C brings it back, a quarter of the view's width
    // right of the key column.
    struct Case {
        const char* name;
        float offset; // of the view, in view widths
        uint32_t tick;
    };
    const uint32_t far = static_cast<uint32_t>(std::ceil(3.0f * width / shown->zoom.x));
    const Case cases[] = {
        {"cursor right of the view", 0.0f, far},
        {"cursor left of the view", -6.0f, far / 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shown->setOffset(Orv::SVec2(c.offset * width, shown->offset.y));
        player()->setTick(c.tick);
        pumpUntil([&] { return !shown->isScrollAnimActive(); }, 10.0);
        const float before = cursorX();
        ASSERT_TRUE(before < shown->centerOffset.x || before > width) << before;
        const float row = shown->offset.y;
        tap("c", SKey::C);
        EXPECT_TRUE(pumpUntil([&] { return !shown->isScrollAnimActive(); }, 10.0));
        EXPECT_NEAR(cursorX() - shown->centerOffset.x, 0.25f * width, 2.5f) << "offset " << shown->offset.x;
        EXPECT_EQ(shown->offset.y, row) << "only the time scrolls";
        EXPECT_EQ(player()->getTick(), c.tick) << "the cursor stays";
    }
    EXPECT_EQ(NotesOf(*track()).size(), 3u);
}

TEST_F(MainWindowKeysXServerTest, BoundKeysPlayOncePerPressAndOtherKeysKeepWorking) {
    ASSERT_NO_FATAL_FAILURE(open(true));
    Qvk::UserConfig& preferences = m_app->getUserConfig();
    preferences.virtualMidiKeys.append(Qvk::UserConfig::VirtualMidiKey{90, Qvk::MidiKey(67)}); // Z: C4 and G4
    // Z sounds both of its notes, once however often the key repeats.
    down("z", SKey::Z);
    EXPECT_EQ(Numbers(player()->getPressedNotes()), (std::vector<int>{60, 67}));
    EXPECT_EQ(window()->getHeldVirtualKeys().size(), 2u);
    repeat("z", SKey::Z);
    EXPECT_EQ(window()->getHeldVirtualKeys().size(), 2u);
    // Enter writes the held keys at the cursor as notes of the current note length.
    player()->setTick(384);
    tap("Return", SKey::Enter);
    const std::vector<Note> notes = NotesOf(*track());
    EXPECT_NE(std::find(notes.begin(), notes.end(), Note{384, 60, 48}), notes.end());
    EXPECT_NE(std::find(notes.begin(), notes.end(), Note{384, 67, 48}), notes.end());
    // The transpose changed while Z is held: the release still stops the notes that sounded.
    preferences.virtualKeyboardTranspose = 5;
    up("z", SKey::Z);
    EXPECT_TRUE(player()->getPressedNotes().empty());
    EXPECT_TRUE(window()->getHeldVirtualKeys().empty());
    preferences.virtualKeyboardTranspose = 0;

    // V plays (it is bound to F4) instead of switching the full-range mode; Space still plays and stops.
    const bool allKeys = panel()->showAllKeys;
    down("v", SKey::V);
    EXPECT_EQ(Numbers(player()->getPressedNotes()), std::vector<int>{65});
    up("v", SKey::V);
    EXPECT_EQ(panel()->showAllKeys, allKeys);
    tap("space", SKey::SpaceBar);
    EXPECT_TRUE(player()->isPlaying());
    // A key held when playback stops is released with it.
    down("x", SKey::X);
    EXPECT_EQ(Numbers(player()->getPressedNotes()), std::vector<int>{62});
    tap("space", SKey::SpaceBar);
    EXPECT_FALSE(player()->isPlaying());
    EXPECT_TRUE(player()->getPressedNotes().empty());
    up("x", SKey::X);
    // Ctrl combinations keep their meaning.
    selectNote(0);
    tap("ctrl+Up", SKey::Up);
    EXPECT_EQ(std::get<1>(NotesOf(*track())[0]), 72);
}

// Ctrl+N and Ctrl+O ask before a modified project is dropped, as the menu items do.
TEST_F(MainWindowKeysXServerTest, CtrlNAsksBeforeDroppingAModifiedProject) {
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(expectSavePrompt("ctrl+n"));
}

TEST_F(MainWindowKeysXServerTest, CtrlOAsksBeforeDroppingAModifiedProject) {
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(expectSavePrompt("ctrl+o"));
}

} // namespace
