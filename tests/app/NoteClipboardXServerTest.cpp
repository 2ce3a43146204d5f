// The note clipboard on the private X server, with the application in-process: a copy offers the notes'
// block under its own target to other programs (xclip lists and reads it byte for byte), blocks another
// program offers paste whole or not at all, and the note menu pops up over the view and gives the keyboard
// focus back when it closes.

#include "app/editor/UIMidiPanel.h"
#include "app/editor/UIProjectEditor.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/pianoroll/NoteClipboard.h"
#include "app/pianoroll/UIEditMidiView.h"
#include "orvapp/platform/PlatformClipboard.h"
#include "orvgui/controls/SMenuWindow.h"
#include "orvgui/menu/SMenu.h"
#include "qvkeditor/commands/CMD_NewNote.h"
#include "qvkeditor/commands/CMD_NoteSelectOperation.h"
#include "qvkeditor/editor/CommandHistory.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/instrument/FreeInstrument.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"
#include "tests/app/ApplicationXServerFixture.h"
#include "tests/app/QuietContext.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Qvk::Track;
namespace NoteClipboard = Qvk::NoteClipboard;
using Note = std::tuple<uint32_t, uint32_t, int>;

class NoteClipboardXServerTest : public AppTest::ApplicationXServerFixture {
protected:
    // The tests run xclip on the server to read the clipboard and to offer blocks to it.
    NoteClipboardXServerTest() : ApplicationXServerFixture({"xclip"}) {}

    // Any failed step stops the test through ASSERT_NO_FATAL_FAILURE at the call site. The later
    // steps need a view, a settled window and an edit track.
    void startWithProject() {
        ASSERT_TRUE(startToMainWindow());
        ASSERT_NE(editor()->newProjectFromInstrumnetClass(Qvk::FreeInstrument::StaticClass()), nullptr);
        ASSERT_TRUE(pumpUntil([&] { return view() != nullptr; }));
        ASSERT_TRUE(pumpUntil([&] { return AppTest::IsQuiet(m_app->getMainWindow()->getContext()); }))
            << "the window settles";
        ASSERT_NE(editor()->getEditTrack(), nullptr);
        // Every test here is about the X11 clipboard path, so a clipboard that does not use X11
        // stops the run.
        ASSERT_TRUE(Orv::PlatformClipboard::Get().usesX11());
    }
    Qvk::Editor* editor() const { return m_app->getEditor(); }
    Track* track() const { return editor()->getEditTrack(); }
    // Follows main window → project editor → MIDI panel → edit view and gives null at the first
    // missing link. That lets pumpUntil poll it before the window is built.
    Qvk::UIEditMidiView* view() const {
        Qvk::UIMainWindow* main = m_app->getMainWindow();
        Qvk::UIProjectEditor* projectEditor = main != nullptr ? main->getProjectEditor() : nullptr;
        Qvk::UIMidiPanel* panel = projectEditor != nullptr ? projectEditor->getMidiPanel() : nullptr;
        return panel != nullptr ? panel->getEditView() : nullptr;
    }
    // All the notes go in through one CMD_NewNote, each with velocity 0.5.
    void add(std::initializer_list<Note> notes) {
        Orv::SArray<Track::RawNoteData> data;
        for (const auto& [tick, length, key] : notes) {
            Track::RawNoteData record{};
            record.tick = tick;
            record.length = length;
            record.key = static_cast<uint8_t>(key);
            record.velocity = 0.5f;
            data.append(record);
        }
        editor()->executeCommand(Qvk::CMD_NewNote(track(), data), true);
    }
    // Casts every event to a note; the tracks built here hold nothing else.
    void selectAll() {
        std::vector<Track::NoteEvent*> notes;
        for (Track::Event* event : track()->getEvents()) {
            notes.push_back(static_cast<Track::NoteEvent*>(event));
        }
        editor()->executeCommand(Qvk::CMD_NoteSelectOperation(notes.data(), static_cast<int>(notes.size()),
                                                              Qvk::CMD_NoteSelectOperation::Select),
                                 true);
    }
    // Sorted tuples, so comparisons ignore the order of events in the track.
    std::vector<Note> shape() const {
        std::vector<Note> out;
        for (Track::Event* event : track()->getEvents()) {
            const auto* note = static_cast<Track::NoteEvent*>(event);
            out.emplace_back(note->getTick(), note->getLength(), note->getKey().number());
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // Sorted in the same way, because the selection order is not checked.
    std::vector<Note> selected() const {
        std::vector<Note> out;
        for (const Track::NoteEvent* note : editor()->getSelectedNotes()) {
            out.emplace_back(note->getTick(), note->getLength(), note->getKey().number());
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // The length of the undo list. A paste must add exactly one step, and a refused paste none.
    int undoCount() const { return editor()->getHistory().getUndoList().size(); }

    // Runs xclip on the server to read the clipboard selection under `target` and returns its
    // output.
    static std::string xclipOut(const char* target) {
        return s_server->run({"xclip", "-o", "-selection", "clipboard", "-t", target});
    }
    // Another program offers `bytes` under the notes' target.
    void offer(const std::string& bytes) {
        // The bytes go to a scratch file in binary mode, because a block can hold zero bytes and
        // arbitrary values.
        const std::string file = m_scratch.file("block.bin");
        std::ofstream(file, std::ios::binary) << bytes;
        int status = -1;
        s_server->run({"xclip", "-i", "-selection", "clipboard", "-t", NoteClipboard::FormatName, file}, &status);
        ASSERT_EQ(status, 0);
        // The wait ends only once the clipboard, read back under the notes' target, returns
        // exactly `bytes`. Until then a paste could still see the previous owner's data.
        ASSERT_TRUE(TestSupport::WaitUntil([&] { return xclipOut(NoteClipboard::FormatName) == bytes; }))
            << "xclip never served";
    }
    static std::string Bytes(const std::vector<uint8_t>& block) { return std::string(block.begin(), block.end()); }
    static std::string Block(std::initializer_list<Track::RawNoteData> records) {
        const std::vector<Track::RawNoteData> list(records);
        // Built with the encoder's flag off; the cases below then change these bytes by hand.
        return Bytes(NoteClipboard::EncodeBlock(list.data(), list.size(), false));
    }
    static Track::RawNoteData Record(uint32_t tick, uint32_t length, uint8_t key, float velocity) {
        // Value-initialised, so the spare and padding bytes are zero.
        Track::RawNoteData record{};
        record.tick = tick;
        record.length = length;
        record.key = key;
        record.velocity = velocity;
        return record;
    }

    // Holds the files that are handed to xclip -i.
    TestSupport::TempDir m_scratch;
};

TEST_F(NoteClipboardXServerTest, CopiedNotesAreAnX11TargetAndPasteBackAsOneStep) {
    ASSERT_NO_FATAL_FAILURE(startWithProject());
    add({{960, 48, 72}, {1000, 96, 74}, {1096, 10, 76}});
    selectAll();
    view()->copy();

    // TARGETS lists one target name per line, so the name is matched with its newline.
    const std::string targets = xclipOut("TARGETS");
    EXPECT_NE(targets.find("application/x-quavertonwick-notes\n"), std::string::npos) << targets;
    const std::string block = xclipOut(NoteClipboard::FormatName);
    // Three selected notes: 18 + 20 × 3 = 78 bytes.
    ASSERT_EQ(block.size(), 18u + 20u * 3u);
    EXPECT_EQ(block.substr(0, 14), "QVK_NOTES_DATA");
    // Records in selection order; compare them as a set of relative notes.
    std::vector<Note> stored;
    for (size_t i = 0; i < 3; ++i) {
        // Record i starts at byte 18 + 20·i. Byte 8 is the key, bytes 9–11 and 17–19 are padding,
        // 12–15 hold the velocity and 16 the spare byte.
        const auto* at = reinterpret_cast<const uint8_t*>(block.data()) + 18 + 20 * i;
        uint32_t tick = 0;
        uint32_t length = 0;
        std::memcpy(&tick, at, 4);
        std::memcpy(&length, at + 4, 4);
        stored.emplace_back(tick, length, at[8]);
        EXPECT_EQ(at[9] | at[10] | at[11] | at[17] | at[18] | at[19], 0) << "padding is zero";
    }
    std::sort(stored.begin(), stored.end());
    // The earliest note, at 960, becomes 0, so 1000 and 1096 become 40 and 136.
    EXPECT_EQ(stored, (std::vector<Note>{{0, 48, 72}, {40, 96, 74}, {136, 10, 76}}));

    const int before = undoCount();
    // The pasted notes end at 2136 + 10 = 2146, and that end is the value returned.
    EXPECT_EQ(view()->paste(2000), 2146u);
    // The whole paste is one undo step.
    EXPECT_EQ(undoCount(), before + 1);
    // The pasted notes end up selected, and only they.
    EXPECT_EQ(selected(), (std::vector<Note>{{2000, 48, 72}, {2040, 96, 74}, {2136, 10, 76}}));

    // Notes another program offers paste as well (a second instance offers them the same way).
    ASSERT_NO_FATAL_FAILURE(offer(Block({Record(0, 24, 60, 0.75f), Record(12, 24, 64, 0.25f)})));
    editor()->getPlayer()->setTick(3000);
    // Pastes at the play head, at tick 3000.
    view()->pasteAtPlayTick();
    EXPECT_EQ(selected(), (std::vector<Note>{{3000, 24, 60}, {3012, 24, 64}}));
    // The play head moves to the end of the pasted notes: 3012 + 24 = 3036.
    EXPECT_EQ(editor()->getPlayer()->getTick(), 3036u);
}

TEST_F(NoteClipboardXServerTest, BlocksOfOtherProgramsPasteWholeOrNotAtAll) {
    ASSERT_NO_FATAL_FAILURE(startWithProject());
    // One existing note, so an unchanged `shape()` shows that nothing was added or dropped.
    add({{0, 48, 60}});
    const std::string good = Block({Record(0, 48, 60, 0.5f)});
    std::string hugeCount = good;
    // Bytes 14–17 hold the count.
    hugeCount.replace(14, 4, "\xff\xff\xff\xff");
    std::string example = good;
    // Byte 8 of the tag is changed. The last paste below, made with an example project open,
    // accepts the result.
    example[8] = 'P';
    struct Case {
        const char* name;
        std::string block;
    };
    const Case cases[] = {
        {"one byte short", good.substr(0, good.size() - 1)},
        {"one byte long", good + std::string(1, '\0')},
        {"a huge count", hugeCount},
        {"a foreign tag", "QVK_OTHER_DATA" + good.substr(14)},
        {"key 128", Block({Record(0, 48, 128, 0.5f)})},
        {"NaN velocity", Block({Record(0, 48, 60, std::numeric_limits<float>::quiet_NaN())})},
        {"velocity above 1", Block({Record(0, 48, 60, 1.5f)})},
        {"past the last tick at 2000", Block({Record(0x7FFFFF00u, 48, 60, 0.5f)})},
        {"example notes in a plain project", example},
    };
    // For each case the block is offered by another program and the paste must refuse it whole.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(offer(c.block));
        const std::vector<Note> before = shape();
        const int steps = undoCount();
        // A refused paste returns 0, leaves the notes as they were and adds no undo step.
        EXPECT_EQ(view()->paste(2000), 0u);
        EXPECT_EQ(shape(), before);
        EXPECT_EQ(undoCount(), steps);
        // With the play head at 2000, the paste entry of the note menu is checked at the same tick
        // as the paste above.
        editor()->getPlayer()->setTick(2000);
        view()->updateEditMenu(&view()->getNoteMenu());
        EXPECT_TRUE(view()->getNoteMenu().getElementById(Orv::U8String("paste"))->m_Disable);
    }
    // Plain text only: nothing to paste either.
    const std::string file = m_scratch.file("text.txt");
    std::ofstream(file) << "text";
    // Without -t, xclip offers the text as a plain string, and the notes' target is no longer
    // offered.
    s_server->run({"xclip", "-i", "-selection", "clipboard", file});
    ASSERT_TRUE(TestSupport::WaitUntil([&] { return xclipOut("UTF8_STRING") == "text"; }));
    view()->updateEditMenu(&view()->getNoteMenu());
    EXPECT_TRUE(view()->getNoteMenu().getElementById(Orv::U8String("paste"))->m_Disable);
    // With nothing to paste, the paste returns 0 as it does for a refused block.
    EXPECT_EQ(view()->paste(0), 0u);

    // Example notes paste while an example project is open.
    ASSERT_NO_FATAL_FAILURE(offer(example));
    editor()->getProject()->setExampleProject(true);
    // 100 + 48 = 148, the end of the one pasted note.
    EXPECT_EQ(view()->paste(100), 148u);
}

TEST_F(NoteClipboardXServerTest, NoteMenuPopsUpOverTheViewAndGivesTheFocusBack) {
    ASSERT_NO_FATAL_FAILURE(startWithProject());
    add({{0, 96, 60}});
    Qvk::UIEditMidiView* edit = view();
    Orv::SAbstractWindow* root = edit->getRootWindow();
    ASSERT_NE(root, nullptr);
    Orv::SGuiContext* context = root->getContext();
    // The middle of the view, in absolute coordinates, where the pointer events are sent.
    const Orv::SVec2 at = edit->getGeometry().getAbsolutePosition() + edit->getGeometry().getSize() * 0.5f;
    // The focus is cleared first, so the view holding it at the end shows that closing the menu
    // handed it back.
    m_app->setFocus(nullptr, true);
    ASSERT_FALSE(m_app->hasFocused(edit));

    // Enter and move come before the press, with a pump between each step, so the context knows
    // the pointer is over the view when the right button goes down and up.
    context->onMouseEnter(at);
    context->onMouseMove(at);
    m_app->pump();
    context->onMouseDown(Orv::EMouseButton::Right, at);
    m_app->pump();
    context->onMouseUp(Orv::EMouseButton::Right, at);
    ASSERT_TRUE(pumpUntil([&] { return dynamic_cast<Orv::SMenuWindow*>(m_app->getPopupedWindow()) != nullptr; }, 10.0))
        << "no menu came up";
    auto* menu = dynamic_cast<Orv::SMenuWindow*>(m_app->getPopupedWindow());
    // The menu's window must also be mapped on the X server, not only known to the application.
    EXPECT_TRUE(pumpUntil([&] { return mapped(xidOf(menu->getAppWindow())); }));
    // The note menu, refreshed for no selection.
    EXPECT_TRUE(edit->getNoteMenu().getElementById(Orv::U8String("copy"))->m_Disable);

    // Closing the menu must clear the popup and give the focus back to the view.
    m_app->closePopupWindow();
    EXPECT_TRUE(pumpUntil([&] { return m_app->getPopupedWindow() == nullptr && m_app->hasFocused(edit); }, 10.0))
        << "the view did not take the focus back";
}

} // namespace
