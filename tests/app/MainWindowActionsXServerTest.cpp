// The main window's file actions, menus and transport in-process on the private X server, with the
// application object, a fresh data folder, no sound device and file dialogs answered by the test: the save
// prompt, saving, the exports, the generator, the help request against a scripted peer, the menus' enabling
// and badges, and the transport's controls.

#include "app/dialogs/UIMessageWindow.h"
#include "app/dialogs/UINetworkInfo.h"
#include "app/editor/UIMidiPanel.h"
#include "app/editor/UIProjectEditor.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/mainwindow/UITipBox.h"
#include "app/pianoroll/UIEditMidiView.h"
#include "app/services/AppResourceManager.h"
#include "app/services/ExampleProjectsPkgReader.h"
#include "app/shell/Application.h"
#include "app/ui/UiParts.h"
#include "app/widgets/UITimeSignature.h"
#include "orvapp/window/SAppWindow.h"
#include "orvcore/error/SException.h"
#include "orvcore/io/SFileReadStream.h"
#include "orvgui/controls/SButton.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SComboBox.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SMenuBar.h"
#include "orvgui/controls/SSilder.h"
#include "orvgui/controls/SSpinBox.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/controls/STextEditBox.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/menu/SMenu.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/widget/SGuiContext.h"
#include "orvgui/widget/SLabel.h"
#include "qvkeditor/editor/CommandHistory.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/files/ProjectFileSaver.h"
#include "qvkeditor/files/QvpProjectFile.h"
#include "qvkeditor/files/VizaProjectFile.h"
#include "qvkeditor/instrument/FreeInstrument.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_15Note.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_20Note.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_30Note.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"
#include "tests/app/ApplicationXServerFixture.h"
#include "tests/app/HttpMockServer.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <vector>

namespace {

using Qvk::UIMainWindow;
using Outcome = Qvk::FileDialog::Result::Outcome;

// Builds a minimal HTTP/1.1 200 reply for the scripted peer. Content-Length is the body's size in
// bytes, not characters, so a body holding Chinese text still gets the right length; "ab" gives
// "Content-Length: 2".
std::string Reply(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The fixture drives the real application on the private X server. start() brings up a fresh
// Application and waits until its main window is mapped, maximised and free of the splash. The
// helpers then act on that window and read its state, while the file dialog runner records every
// request and answers it from a queue the test fills beforehand.
class MainWindowActionsXServerTest : public AppTest::ApplicationXServerFixture {
protected:
    // Starts the application (answering the first-use notice when it comes) and waits for the main window.
    void start() {
        // start() may run more than once in one test, after m_app.reset(), so a later start opens
        // in the same data folder.
        m_app = std::make_unique<Qvk::Application>();
        // As a start after the first one: no welcome over the window under test.
        m_app->getUsageInfo().setFirstWelcome(false);
        // Every file dialog the application opens lands here instead of on screen. The request is
        // appended to m_dialogs, and the answer is the oldest queued one. With an empty queue the
        // dialog counts as cancelled, so an unexpected dialog never blocks and still shows up in
        // m_dialogs.
        m_app->setFileDialogRunner([this](const Qvk::FileDialog::Request& request) {
            m_dialogs.push_back(request);
            Qvk::FileDialog::Result result;
            if (m_dialog_answers.empty()) {
                result.outcome = Outcome::Cancelled;
            } else {
                result = m_dialog_answers.front();
                // Taking from the front keeps answers in the order answerDialog queued them.
                m_dialog_answers.erase(m_dialog_answers.begin());
            }
            return result;
        });
        // A later start in the same data folder has no first-use notice.
        ASSERT_TRUE(pumpUntil([&] {
            // On every pump the first-use notice, matched by its title, gets a Return key once its
            // window is mapped. The predicate itself only holds once the main window is mapped, so
            // the notice never ends the wait.
            if (message() != nullptr && message()->getTitle() == Orv::U8String("警告：初次使用-开启前详阅") &&
                message()->getAppWindow() != nullptr && mapped(xidOf(message()->getAppWindow()))) {
                key(xidOf(message()->getAppWindow()), "Return");
            }
            UIMainWindow* main = window();
            return main != nullptr && main->getAppWindow() != nullptr && mapped(xidOf(main->getAppWindow()));
        }));
        // The X id is kept for the geometry check below.
        m_xid = xidOf(window()->getAppWindow());
        // Shown maximised: the window has taken the manager's size and drawn it.
        ASSERT_TRUE(pumpUntil([&] {
            // The X geometry and the window's own size must agree in whole pixels; the float size
            // is truncated to int before comparing.
            const TestSupport::XWindowRect rect = geometry(m_xid);
            const Orv::SVec2 size = window()->getGeometry().getSize();
            return window()->getAppWindow()->isMaximized() && rect.width == static_cast<int>(size.x) &&
                   rect.height == static_cast<int>(size.y);
        }));
        // The splash fades out over the window once it has handed on.
        ASSERT_TRUE(pumpUntil([&] { return m_app->getLaunchWindow() == nullptr; }));
        // Two more frames run once the splash is gone, before any test acts on the window.
        tickFrames(2);
    }

    UIMainWindow* window() const { return m_app->getMainWindow(); }
    Qvk::Editor* editor() const { return m_app->getEditor(); }
    Qvk::Project* project() const { return editor()->getProject(); }
    Qvk::Player* player() const { return editor()->getPlayer(); }
    // Creates the work folder on every call; create_directories does nothing when it already
    // exists, so callers may call work() freely.
    std::string work() const {
        const std::string folder = m_home->path().string() + "/work";
        std::filesystem::create_directories(folder);
        return folder;
    }
    // The next file dialog picks `path` ("" cancels it).
    void answerDialog(const std::string& path) {
        Qvk::FileDialog::Result result;
        // An empty path is the only way to queue a cancel; any other string is a chosen file,
        // whether it exists or not.
        result.outcome = path.empty() ? Outcome::Cancelled : Outcome::Chosen;
        result.path = path;
        m_dialog_answers.push_back(result);
    }
    // The text of the message on screen (waiting for one), or "".
    std::string shownMessage() {
        // The wait's result is ignored on purpose. If no message appears within the limit, ""
        // comes back, and the caller's expectation reports the mismatch.
        pumpUntil(
            [&] {
                return message() != nullptr && message()->getAppWindow() != nullptr &&
                       mapped(xidOf(message()->getAppWindow()));
            },
            30.0);
        return message() != nullptr ? message()->getText().data() : "";
    }
    void press(int index) {
        // Two frames follow the press, so whatever the button triggers has frames to run in before
        // the next check.
        ASSERT_TRUE(pressMessageButton(index)) << "the message did not take the press";
        pumpFrames(2);
    }
    // Writes a project of `instrument` (the 30-note box when null) with one note.
    static void WriteProject(const std::string& path, Orv::SClass* instrument = nullptr) {
        // A scratch Editor, separate from the application's, writes the file, so the running app
        // is left alone. The note is key 72 at tick 0, 48 ticks long; the NoteEvent argument order
        // is key, tick, length, as the edit-menu test's readback shows.
        Qvk::Editor scratch;
        Qvk::Project* made = scratch.newProjectFromInstrumnetClass(
            instrument != nullptr ? instrument : Qvk::Instrument_Preset_PaperStripMusicBox_30Note::StaticClass());
        ASSERT_NE(made, nullptr);
        made->getArrangedTracks()[0]->addEvent(new Qvk::Track::NoteEvent(72, 0, 48));
        Orv::SException error;
        // A Normal save; on failure the exception's message is streamed into the assertion.
        ASSERT_TRUE(Qvk::ProjectFileSaver::SaveProject(*made, Orv::U8String(path.c_str()),
                                                       Qvk::ProjectFileSaver::SaveKind::Normal, &error))
            << error.message();
    }
    void openFile(const std::string& path) {
        // The call returns before the editor is built; the wait below makes sure the project
        // editor exists first.
        m_app->openProject(Orv::U8String(path.c_str()), false);
        ASSERT_TRUE(pumpUntil([&] { return window()->getProjectEditor() != nullptr; }));
        pumpFrames(2);
    }
    // A new project of the 30-note box that was never saved.
    void newProject(Orv::SClass* instrument = nullptr) {
        // This closes through the application, not through the window's closeProject. The
        // save-prompt test shows that the window's path can ask a question first.
        m_app->closeProject();
        ASSERT_NE(
            editor()->newProjectFromInstrumnetClass(
                instrument != nullptr ? instrument : Qvk::Instrument_Preset_PaperStripMusicBox_30Note::StaticClass()),
            nullptr);
        // With the path cleared the project counts as never saved, which is what makes the prompt
        // ask whether to save at all.
        m_app->setCurrentProjectPath(Orv::U8String());
        pumpFrames(2);
    }
    void openExample() {
        // The example package is found next to the running test binary, through /proc/self/exe,
        // under resources/examples.pkg.
        const std::string package =
            (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "resources" / "examples.pkg").string();
        Qvk::ExampleProjectsPkgReader reader{Orv::U8String(package.c_str())};
        // A missing "welcome-demo" entry fails with the package path, to show where it looked.
        const Qvk::ExampleProjectsPkgReader::File* entry = reader.findFile(Orv::U8String("welcome-demo"));
        ASSERT_NE(entry, nullptr) << package;
        m_app->openExampleProject(*entry);
        ASSERT_NE(project(), nullptr);
        ASSERT_TRUE(project()->isExampleProject());
        pumpFrames(2);
    }
    // The tips now in the tip area: text and kind.
    std::vector<std::pair<std::string, int>> tips() const {
        std::vector<std::pair<std::string, int>> found;
        for (Orv::SWidget* child : window()->getTipArea()->getChildren()) {
            // Tips already destroyed may still sit among the children, so they are skipped. Each
            // result pairs the tip's text with its kind number; the tests compare kinds 0 and 1
            // without naming them.
            if (auto* tip = dynamic_cast<Qvk::UITipBox*>(child); tip != nullptr && !tip->isDestroyed()) {
                found.emplace_back(tip->getText().data(), tip->getKind());
            }
        }
        return found;
    }
    void clearTips() {
        // The loop ends only because destroyAll(true) takes child 0 out of getChildren() right
        // away.
        while (!window()->getTipArea()->getChildren().empty()) {
            window()->getTipArea()->getChild(0)->destroyAll(true);
        }
    }
    // Finds a menu element by its shown label, depth-first through submenus. The first match wins,
    // and null comes back when the menu or the label is missing.
    Orv::SMenuElement* menuItem(const char* menu, const char* label) {
        Orv::SMenu* found = window()->getMenuBar()->getMenu(Orv::U8String(menu));
        if (found == nullptr) {
            return nullptr;
        }
        // A std::function holds the lambda because it calls itself for each element's children.
        std::function<Orv::SMenuElement*(Orv::SArray<Orv::SMenuElement>&)> walk =
            [&](Orv::SArray<Orv::SMenuElement>& elements) -> Orv::SMenuElement* {
            for (Orv::SMenuElement& element : elements) {
                if (element.m_Name == Orv::U8String(label)) {
                    return &element;
                }
                if (Orv::SMenuElement* inner = walk(element.m_Children)) {
                    return inner;
                }
            }
            return nullptr;
        };
        return walk(found->m_Children);
    }
    // The bound handler is called directly with the element. No menu is opened and m_Disable is
    // never looked at, so this path runs even items the menu shows as disabled.
    void clickItem(const char* menu, const char* label) {
        Orv::SMenuElement* item = menuItem(menu, label);
        ASSERT_NE(item, nullptr) << label;
        ASSERT_TRUE(item->m_OnClick.isBound()) << label;
        item->m_OnClick(item);
    }

    // A left click in the middle of `widget`, through the main window's own GUI context, frame by frame.
    void click(const Orv::SWidget* widget) {
        // The target is the widget's centre in absolute coordinates: its position plus half its
        // size.
        const Orv::SVec2 at = widget->getGeometry().getAbsolutePosition() + widget->getGeometry().getSize() * 0.5f;
        Orv::SGuiContext* context = window()->getContext();
        // The pointer first moves to one pixel above the centre and then onto it, each with a
        // frame. The widget thus sees the pointer arrive before the button goes down.
        context->onMouseMove(at - Orv::SVec2(0.0f, 1.0f));
        pumpFrames(1);
        context->onMouseMove(at);
        pumpFrames(1);
        context->onMouseDown(Orv::EMouseButton::Left, at);
        pumpFrames(1);
        context->onMouseUp(Orv::EMouseButton::Left, at);
        pumpFrames(2);
    }
    Qvk::UIMidiPanel* midiPanel() const { return window()->getProjectEditor()->getMidiPanel(); }
    Qvk::UIEditMidiView* editingView() const { return midiPanel()->getEditView(); }
    // Where the play cursor is in the note editing view, in view pixels from its left edge.
    float playCursorX() const {
        // The display tick goes in as the x of a point with y 0, and only the mapped x is used.
        return editingView()->mapToView(Orv::SVec2(static_cast<float>(player()->getDisplayTick()), 0.0f)).x;
    }
    // Plays through the player's audio tick, as the sound device would call it (none is open), until `done`
    // holds, for at most 2000 blocks; whether it came to hold.
    bool playUntil(const std::function<bool()>& done) {
        // The buffer holds 2048 floats. The byte count given to audioTick is size × 4, so 8192
        // bytes, which assumes a 4-byte float.
        std::vector<float> buffer(2 * 1024, 0.0f);
        // done() is checked before each block, so a condition that already holds plays nothing.
        // The final done() reports whether 2000 blocks were enough.
        for (int block = 0; block < 2000 && !done(); ++block) {
            player()->audioTick(reinterpret_cast<uint8_t*>(buffer.data()), static_cast<unsigned>(buffer.size() * 4));
        }
        return done();
    }

    // Every dialog request in the order asked; tests clear it before the action whose dialogs they
    // count.
    std::vector<Qvk::FileDialog::Request> m_dialogs;
    // Answers waiting for the next dialogs, oldest first.
    std::vector<Qvk::FileDialog::Result> m_dialog_answers;
    // The main window's X id as the fixture's helpers expect it.
    std::string m_xid;
};

// ---------------------------------------------------------------------------------------------------------
// The save prompt

TEST_F(MainWindowActionsXServerTest, SavePromptAsksOnlyForUnsavedChangesAndCancellingTheSaveKeepsTheProject) {
    ASSERT_NO_FATAL_FAILURE(start());
    const std::string saved = work() + "/Song.qvp";
    ASSERT_NO_FATAL_FAILURE(WriteProject(saved));
    // The bytes of Song.qvp are kept so that every case can prove the file was never rewritten.
    const std::string savedBytes = TestSupport::ReadWholeFile(saved);

    enum class Setup { NewModified, SavedModified, SavedClean, ExampleModified };
    struct Case {
        const char* name;
        Setup setup;
        const char* prompt;     // null: no question
        int button;             // the answer to the prompt
        const char* dialogPath; // the save dialog's answer ("" cancels), when one comes
        bool closed;            // the close action ran
    };
    const std::string chosen = work() + "/Chosen.qvp";
    // Buttons 0, 1 and 2 answer save, don't save and cancel, as the case names say. The first two
    // cases differ only in the save dialog's answer: a cancelled dialog leaves the project open,
    // while a chosen file saves and closes.
    const Case cases[] = {
        {"never saved, save, dialog cancelled", Setup::NewModified, "当前工程还未保存，要保存吗？", 0, "", false},
        {"never saved, save to a file", Setup::NewModified, "当前工程还未保存，要保存吗？", 0, chosen.c_str(), true},
        {"never saved, cancel", Setup::NewModified, "当前工程还未保存，要保存吗？", 2, nullptr, false},
        {"saved, don't save", Setup::SavedModified, "是否保存更改到 Song.qvp?", 1, nullptr, true},
        {"saved, cancel", Setup::SavedModified, "是否保存更改到 Song.qvp?", 2, nullptr, false},
        {"no changes", Setup::SavedClean, nullptr, 0, nullptr, true},
        {"a changed example", Setup::ExampleModified, nullptr, 0, nullptr, true},
    };
    // Each case builds its own state; newProject closes whatever the previous case left open, and
    // openFile and openExample replace it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        switch (c.setup) {
        case Setup::NewModified:
            ASSERT_NO_FATAL_FAILURE(newProject());
            project()->markModified();
            break;
        case Setup::SavedModified:
        case Setup::SavedClean:
            ASSERT_NO_FATAL_FAILURE(openFile(saved));
            if (c.setup == Setup::SavedModified) {
                project()->markModified();
            }
            break;
        case Setup::ExampleModified:
            ASSERT_NO_FATAL_FAILURE(openExample());
            project()->markModified();
            break;
        }
        // Cleared per case, so the count checked below covers only this close.
        m_dialogs.clear();
        // With no path, nothing is queued; a dialog that came anyway would be cancelled and still
        // counted, failing the check below.
        if (c.dialogPath != nullptr) {
            answerDialog(c.dialogPath);
        }
        // The window's close is the one that asks; the test expects no question for a clean
        // project or a changed example.
        window()->closeProject();
        if (c.prompt != nullptr) {
            EXPECT_EQ(shownMessage(), c.prompt);
            // The prompt's button set, icon kind and first-button frame are pinned by number, as
            // the window sets them.
            EXPECT_EQ(message()->getButtonSet(), 5);
            EXPECT_EQ(message()->getIconKind(), 1);
            EXPECT_EQ(message()->getFramedButton(), message()->getButtons()[0]);
            ASSERT_NO_FATAL_FAILURE(press(c.button));
        }
        pumpFrames(2);
        // After the answer, no second question may follow.
        EXPECT_EQ(message(), nullptr) << "a further question";
        // A dialog is expected exactly when the case queued an answer for one.
        EXPECT_EQ(m_dialogs.size(), c.dialogPath != nullptr ? 1u : 0u);
        EXPECT_EQ(project() == nullptr, c.closed);
        EXPECT_EQ(window()->getProjectEditor() == nullptr, c.closed);
        // The opened file stays untouched in every case, "don't save" and "cancel" included.
        EXPECT_EQ(TestSupport::ReadWholeFile(saved), savedBytes) << "the saved file changed";
    }
    // The project saved from the prompt went to the chosen file whole.
    Orv::SFileReadStream stream;
    // Only the "save to a file" case wrote Chosen.qvp; reading it back as a qvp project checks it
    // was written whole.
    ASSERT_TRUE(stream.open(Orv::U8String(chosen.c_str())));
    Qvk::QvpProjectFile file;
    Orv::SException error;
    EXPECT_TRUE(file.read(&stream, &error)) << error.message();
}

TEST_F(MainWindowActionsXServerTest, QuittingAsksOnceAndDiscardingExitsAtOnce) {
    ASSERT_NO_FATAL_FAILURE(start());
    const std::string saved = work() + "/Song.qvp";
    ASSERT_NO_FATAL_FAILURE(WriteProject(saved));
    ASSERT_NO_FATAL_FAILURE(openFile(saved));

    // No changes: "确定退出？" with Cancel highlighted; Cancel keeps the program.
    window()->exitApplication();
    EXPECT_EQ(shownMessage(), "确定退出？");
    EXPECT_EQ(message()->getButtonSet(), 1);
    // The button at index 1 is the highlighted one, and pressing it keeps the program running.
    EXPECT_EQ(message()->getFramedButton(), message()->getButtons()[1]);
    ASSERT_NO_FATAL_FAILURE(press(1));
    EXPECT_FALSE(m_app->shouldQuit());

    // Changes given up: the program ends without the second question.
    project()->markModified();
    // With changes, the save question comes first; button 1, "don't save" as in the prompt test,
    // ends the program without the confirmation.
    window()->exitApplication();
    EXPECT_EQ(shownMessage(), "是否保存更改到 Song.qvp?");
    ASSERT_NO_FATAL_FAILURE(press(1));
    EXPECT_TRUE(m_app->shouldQuit());
    // No confirmation follows the discard.
    EXPECT_EQ(message(), nullptr);
}

// ---------------------------------------------------------------------------------------------------------
// Saving

TEST_F(MainWindowActionsXServerTest, SaveWritesInPlaceOnlyForItsOwnQvpFile) {
    ASSERT_NO_FATAL_FAILURE(start());
    // The extension is in capitals; the window still treats it as its own qvp file and saves in
    // place.
    const std::string capitals = work() + "/Capital.QVP";
    ASSERT_NO_FATAL_FAILURE(WriteProject(capitals));
    ASSERT_NO_FATAL_FAILURE(openFile(capitals));

    // 保存 of a ".QVP" file: in place, no dialog, the tip, and the file reads back with the new title.
    project()->setTitle(Orv::U8String("就地保存"));
    clearTips();
    // A successful in-place save returns true, asks nothing, clears the modified mark and leaves
    // one tip of kind 0.
    EXPECT_TRUE(window()->save(false));
    EXPECT_TRUE(m_dialogs.empty());
    EXPECT_FALSE(project()->isModified());
    ASSERT_EQ(tips().size(), 1u);
    EXPECT_EQ(tips()[0], std::make_pair(std::string("保存成功！"), 0));
    {
        Orv::SFileReadStream stream;
        ASSERT_TRUE(stream.open(Orv::U8String(capitals.c_str())));
        Qvk::QvpProjectFile file;
        Orv::SException error;
        ASSERT_TRUE(file.read(&stream, &error)) << error.message();
        Qvk::Editor reader;
        ASSERT_NE(reader.loadProject(&file, nullptr, nullptr), nullptr);
        EXPECT_STREQ(reader.getProject()->getTitle().data(), "就地保存");
    }

    // 另存为: the dialog with its filter, extension and the project's name; cancelling writes nothing.
    answerDialog("");
    EXPECT_FALSE(window()->save(true));
    ASSERT_EQ(m_dialogs.size(), 1u);
    EXPECT_EQ(m_dialogs[0].kind, Qvk::FileDialog::Request::Kind::Save);
    EXPECT_EQ(m_dialogs[0].title, "保存");
    EXPECT_EQ(m_dialogs[0].defaultExtension, "qvp");
    // The default name is "Capital", the file's name without its extension, even though the title
    // was just set to something else.
    EXPECT_EQ(m_dialogs[0].defaultName, "Capital");
    ASSERT_EQ(m_dialogs[0].filters.size(), 1u);
    // The dialog offers one filter, for *.qvp files only.
    EXPECT_EQ(m_dialogs[0].filters[0].pattern, "*.qvp");

    // A copy that must not overwrite its file (an auto-save copy): 保存 asks; after a save under a new name
    // the next 保存 writes in place.
    project()->setDisableSelfSave(true);
    m_dialogs.clear();
    const std::string renamed = work() + "/Renamed.qvp";
    answerDialog(renamed);
    EXPECT_TRUE(window()->save(false));
    EXPECT_EQ(m_dialogs.size(), 1u);
    EXPECT_FALSE(project()->isDisableSelfSave());
    EXPECT_STREQ(m_app->getCurrentProjectPath().data(), renamed.c_str());
    pumpFrames(2);
    EXPECT_STREQ(window()->getTitle().data(), "Renamed.qvp - Quavertonwick");
    project()->markModified();
    // The queue is empty here, so a dialog would cancel and the save would fail; the unchanged
    // count proves the save went in place.
    EXPECT_TRUE(window()->save(false));
    EXPECT_EQ(m_dialogs.size(), 1u) << "asked again after saving under a new name";

    // An old-format project is saved through the dialog even with 保存.
    const std::string viza = work() + "/Old.viza";
    Orv::SException error;
    // The current project is written out in the old format, then opened from that file.
    ASSERT_TRUE(Qvk::ProjectFileSaver::ExportViza(*project(), Orv::U8String(viza.c_str()), &error)) << error.message();
    m_app->openProject(Orv::U8String(viza.c_str()), false);
    // Loading an old-format file may raise messages, queued or shown. Each one is answered with
    // button 0 until none is shown and none waits in the queue.
    while (message() != nullptr || !m_app->getMessageQueue().empty()) {
        shownMessage();
        ASSERT_NO_FATAL_FAILURE(press(0));
    }
    ASSERT_STREQ(m_app->getCurrentProjectPath().data(), viza.c_str());
    m_dialogs.clear();
    // No answer is queued, so the forced dialog cancels and the save returns false.
    EXPECT_FALSE(window()->save(false));
    EXPECT_EQ(m_dialogs.size(), 1u);
}

TEST_F(MainWindowActionsXServerTest, AFailedSaveWarnsAndKeepsTheOldFileAndTheChanges) {
    ASSERT_NO_FATAL_FAILURE(start());
    // A read-only folder holding a read-only older file (the file's mark also stops a save run as root).
    const std::string locked = work() + "/locked";
    std::filesystem::create_directories(locked);
    const std::string old = locked + "/Song.qvp";
    ASSERT_NO_FATAL_FAILURE(WriteProject(old));
    const std::string oldBytes = TestSupport::ReadWholeFile(old);
    ASSERT_EQ(chmod(old.c_str(), 0444), 0);
    ASSERT_EQ(chmod(locked.c_str(), 0555), 0);

    ASSERT_NO_FATAL_FAILURE(newProject());
    project()->markModified();
    clearTips();
    // The save dialog is answered with the existing locked file as the target.
    answerDialog(old);
    EXPECT_FALSE(window()->save(false));
    // The warning tip at once (it lives two seconds of frames, less than a loaded machine may take to show
    // the message), and the shell's own message about the write.
    ASSERT_EQ(tips().size(), 1u);
    EXPECT_EQ(tips()[0], std::make_pair(std::string("保存失败！"), 1));
    EXPECT_FALSE(shownMessage().empty());
    ASSERT_NO_FATAL_FAILURE(press(0));
    // The failure keeps the changes marked, and the never-saved project keeps an empty path.
    EXPECT_TRUE(project()->isModified());
    EXPECT_TRUE(m_app->getCurrentProjectPath().empty());
    EXPECT_EQ(TestSupport::ReadWholeFile(old), oldBytes);
    // Exactly one entry, the old file, shows that no temporary file was left behind in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(locked), std::filesystem::directory_iterator()), 1)
        << "a temporary file stayed behind";
    // Write permission returns to the folder after the checks, since removing the folder's entries
    // needs it; the file keeps 0444.
    chmod(locked.c_str(), 0755);
}

TEST_F(MainWindowActionsXServerTest, ExamplesAreNeitherSavedNorExportedToMidiOrViza) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(openExample());
    struct Case {
        const char* name;
        std::function<void()> action;
        const char* text;
    };
    // Each action is refused with a message before any file dialog opens. Both saves share one
    // text, and both exports share another.
    const Case cases[] = {
        {"保存", [&] { EXPECT_FALSE(window()->save(false)); }, "抱歉，示例工程仅可参考学习使用，不可修改，无法保存"},
        {"另存为", [&] { EXPECT_FALSE(window()->save(true)); }, "抱歉，示例工程仅可参考学习使用，不可修改，无法保存"},
        {"mid", [&] { window()->exportMidi(); }, "抱歉，示例工程仅可参考学习使用，不可导出"},
        {"旧版本viza", [&] { window()->exportViza(); }, "抱歉，示例工程仅可参考学习使用，不可导出"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_dialogs.clear();
        c.action();
        EXPECT_EQ(shownMessage(), c.text);
        // The refusal has icon kind 0 and button set 0, and button 0 dismisses it.
        EXPECT_EQ(message()->getIconKind(), 0);
        EXPECT_EQ(message()->getButtonSet(), 0);
        ASSERT_NO_FATAL_FAILURE(press(0));
        EXPECT_TRUE(m_dialogs.empty()) << "a dialog followed the refusal";
    }

    // MP3 and WAV export an example too, and stop playback first.
    for (const int32_t format : {1, 0}) {
        SCOPED_TRACE(format);
        player()->play();
        ASSERT_TRUE(player()->isPlaying());
        m_dialogs.clear();
        answerDialog(work() + (format == 1 ? "/demo.mp3" : "/demo.wav"));
        // Audio export is allowed for an example: it stops playback, asks for the file and opens
        // the export window.
        window()->exportAudio(format);
        ASSERT_EQ(m_dialogs.size(), 1u);
        EXPECT_EQ(m_dialogs[0].defaultExtension, format == 1 ? "mp3" : "wav");
        EXPECT_FALSE(player()->isPlaying());
        auto* exporting = dynamic_cast<Orv::SAbstractWindow*>(m_app->getMonopolyWindow());
        ASSERT_NE(exporting, nullptr) << "no export window";
        EXPECT_STREQ(exporting->getTitle().data(), "音频导出");
        // The export itself starts from the window's own button; it is the window's business.
        exporting->destroyAll(false);
        m_app->setMonopolyWindow(nullptr);
        pumpFrames(2);
    }
}

// ---------------------------------------------------------------------------------------------------------
// The old format, the generator

TEST_F(MainWindowActionsXServerTest, VizaExportReplacesTheTargetOnlyWhenWrittenWhole) {
    ASSERT_NO_FATAL_FAILURE(start());
    const std::string source = work() + "/Song.qvp";
    ASSERT_NO_FATAL_FAILURE(WriteProject(source));
    ASSERT_NO_FATAL_FAILURE(openFile(source));

    // A target that can be written: the old text format, read back by the engine's reader, no message.
    const std::string target = work() + "/Song.viza";
    // The first target can be written, so the export leaves no message and the file reads back
    // through the engine's viza reader.
    answerDialog(target);
    window()->exportViza();
    pumpFrames(2);
    EXPECT_EQ(message(), nullptr);
    ASSERT_EQ(m_dialogs.size(), 1u);
    EXPECT_EQ(m_dialogs[0].title, "导出");
    EXPECT_EQ(m_dialogs[0].defaultExtension, "viza");
    {
        Orv::SFileReadStream stream;
        ASSERT_TRUE(stream.open(Orv::U8String(target.c_str())));
        Qvk::VizaProjectFile file;
        Orv::SException error;
        EXPECT_TRUE(file.read(&stream, &error)) << error.message();
    }

    // Targets that cannot be written: the message, and an earlier file stays as it was.
    const std::string earlier = work() + "/Earlier.viza";
    // An earlier export with known text, made read-only, must survive a failed export over it.
    std::ofstream(earlier) << "earlier export";
    ASSERT_EQ(chmod(earlier.c_str(), 0444), 0);
    // A folder named like a viza file cannot be written as a file.
    std::filesystem::create_directories(work() + "/AFolder.viza");
    // The three targets are a read-only file, a path inside a missing folder and a folder. Each
    // one gives the same error message with icon kind 2.
    for (const std::string& path : {earlier, work() + "/missing/Song.viza", work() + "/AFolder.viza"}) {
        SCOPED_TRACE(path);
        answerDialog(path);
        window()->exportViza();
        EXPECT_EQ(shownMessage(), "写入文件失败！请检查文件是否被占用。");
        EXPECT_STREQ(message()->getTitle().data(), "错误");
        EXPECT_EQ(message()->getIconKind(), 2);
        ASSERT_NO_FATAL_FAILURE(press(0));
    }
    EXPECT_EQ(TestSupport::ReadWholeFile(earlier), "earlier export");
    // The failed export did not create the missing folder.
    EXPECT_FALSE(std::filesystem::exists(work() + "/missing"));
}

TEST_F(MainWindowActionsXServerTest, GenerateAutoSavesAndOpensTheGenerator) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(newProject());
    project()->markModified();
    // The auto-save path is read before the click, so it is the one the generator's auto-save
    // writes into.
    const std::string autoSaved = m_app->getAutoSavedPath().data();
    clickItem("file", "生成...");
    pumpFrames(2);
    EXPECT_NE(window()->getProjectEditor()->getDrawingGeneratorWindow(), nullptr);
    // The auto-save path is a folder, and it must hold exactly one entry after the click.
    ASSERT_TRUE(std::filesystem::is_directory(autoSaved));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(autoSaved), std::filesystem::directory_iterator()), 1)
        << "no auto-saved copy";
    // The auto-saved copy does not count as a save, so the project stays modified.
    EXPECT_TRUE(project()->isModified()) << "an auto-save copy is no save";
}

// ---------------------------------------------------------------------------------------------------------
// Help

TEST_F(MainWindowActionsXServerTest, HelpOpensTheServicesPageOrSaysWhyNot) {
    HttpTest::MockServer server;
    ASSERT_NO_FATAL_FAILURE(start());
    Qvk::WebServiceSettings settings;
    // The service address points at the mock server, so each help request meets the queued script.
    settings.baseUrl = Orv::U8String(server.address().c_str());
    settings.contactAddress = Orv::U8String("team@example.org");
    settings.webSite = Orv::U8String("https://www.example.org/");
    m_app->setWebService(settings);
    // With a contact address and a site set, the failure message carries both sentences before
    // "错误信息："; the next test shows the text without them.
    const std::string prefix = "请求帮助信息失败！请检查网络状态，也可能是服务器已停机或网络延迟等情况，可向开发者发送"
                               "邮件(team@example.org)寻求帮助\n官网：https://www.example.org/\n错误信息：";

    struct Case {
        const char* name;
        HttpTest::Script script;
        const char* error; // the end of the message; null: any reason
    };
    // A refusal appends the service's own msg. A non-JSON body and a help_url with a javascript:
    // scheme both fail with some reason, and no window opens.
    const Case cases[] = {
        {"a refusal", {Reply(R"({"code":3,"msg":"维护中"})")}, "维护中"},
        {"not JSON", {Reply("<html>busy</html>")}, nullptr},
        {"a script link", {Reply(R"json({"code":0,"data":{"help_url":"javascript:alert(1)"}})json")}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.expect(c.script);
        window()->showHelp();
        const std::string text = shownMessage();
        // rfind(prefix, 0) == 0 is a starts-with check.
        EXPECT_EQ(text.rfind(prefix, 0), 0u) << text;
        if (c.error != nullptr) {
            EXPECT_EQ(text.substr(prefix.size()), c.error);
        } else {
            EXPECT_GT(text.size(), prefix.size()) << "no reason given";
        }
        EXPECT_EQ(message()->getIconKind(), 2);
        // Each request must start with the help API's GET line, followed at once by a "v: "
        // header.
        const std::string request = server.record().request;
        EXPECT_EQ(request.rfind("GET /api/app/help HTTP/1.1\r\nv: ", 0), 0u) << request;
        ASSERT_NO_FATAL_FAILURE(press(0));
        // A failed request keeps no help address and opens no help window.
        EXPECT_TRUE(m_app->getHelpUrl().empty());
        EXPECT_EQ(window()->getHelpWindow(), nullptr);
    }

    // A service that never answers: the message after the time-out.
    server.expect({"", false, true});
    window()->showHelp();
    const std::string timedOut = shownMessage();
    EXPECT_EQ(timedOut.rfind(prefix, 0), 0u) << timedOut;
    EXPECT_GT(timedOut.size(), prefix.size());
    // record() returns exchanges in order; this takes the timed-out one, so later calls see the
    // next requests.
    server.record();
    ASSERT_NO_FATAL_FAILURE(press(0));

    // Code 0: the help window on the address (its page fetched from it), the badge off from then on.
    const std::string page = server.address("http", "/help-page");
    Orv::SMenuElement* doc = menuItem("help", "查看帮助...");
    ASSERT_NE(doc, nullptr);
    // Two scripts are queued in order: the API answer with code 0 and the page's address, then the
    // page itself.
    server.expect({Reply(R"({"code":0,"data":{"help_url":")" + page + R"("}})")});
    server.expect({Reply("<p>帮助</p>")});
    window()->showHelp();
    EXPECT_STREQ(m_app->getHelpUrl().data(), page.c_str());
    Qvk::UINetworkInfo* help = window()->getHelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_STREQ(help->getTitle().data(), "帮助");
    // The first recorded exchange is the API call; the second must be the page fetch.
    server.record();
    EXPECT_EQ(server.record().request.rfind("GET /help-page HTTP/1.1", 0), 0u);
    // The page's address is marked read in the usage record, which turns the help item's badge
    // off.
    EXPECT_TRUE(m_app->getUsageInfo().isMarkedAsRead(Orv::U8String(page.c_str())));
    EXPECT_FALSE(doc->m_Badge);
    ASSERT_TRUE(pumpUntil([&] { return help->getAppWindow() != nullptr && mapped(xidOf(help->getAppWindow())); }));
    // Again: the held address, no second request; the open window is replaced.
    server.expect({Reply("<p>帮助</p>")});
    window()->showHelp();
    EXPECT_EQ(server.record().request.rfind("GET /help-page HTTP/1.1", 0), 0u);
    pumpFrames(2);
    EXPECT_NE(window()->getHelpWindow(), help);
}

TEST_F(MainWindowActionsXServerTest, HelpWithoutAServiceAddressStaysOffTheNetwork) {
    ASSERT_NO_FATAL_FAILURE(start());
    // The start ran with the shipped config.ini, which must have no service address.
    ASSERT_FALSE(m_app->getWebService().getSettings().isOnline()) << "the shipped config.ini has an address";
    // No contact address and no site either: their sentences are left out.
    m_app->setWebService(Qvk::WebServiceSettings());
    clickItem("help", "查看帮助...");
    const std::string text = shownMessage();
    // Without an address, the reason is given in English and no request is made.
    EXPECT_EQ(text, "请求帮助信息失败！请检查网络状态，也可能是服务器已停机或网络延迟等情况\n错误信息：No web service "
                    "address is set");
    EXPECT_EQ(text.find("官网"), std::string::npos);
    EXPECT_EQ(text.find("邮件"), std::string::npos);
    ASSERT_NO_FATAL_FAILURE(press(0));
    EXPECT_EQ(window()->getHelpWindow(), nullptr);
}

// ---------------------------------------------------------------------------------------------------------
// Menus

TEST_F(MainWindowActionsXServerTest, MenuItemsFollowTheOpenProjectAndTheBadgesTheUsageRecord) {
    ASSERT_NO_FATAL_FAILURE(start());
    // At start no project is open; every item in this list must exist and be disabled.
    const char* const projectItems[][2] = {
        {"file", "关闭"},    {"file", "保存"},     {"file", "另存为..."}, {"file", "生成..."},  {"file", "导入"},
        {"file", "导出..."}, {"edit", "撤消"},     {"edit", "重做"},      {"edit", "选择"},     {"edit", "移调"},
        {"edit", "缩放"},    {"edit", "固定力度"}, {"edit", "量化"},      {"edit", "工程设置"},
    };
    // These items stay enabled without a project.
    const char* const alwaysItems[][2] = {
        {"file", "新建"},        {"file", "打开..."},     {"edit", "首选项"},      {"help", "关于"},
        {"help", "查看帮助..."}, {"help", "示例工程..."}, {"help", "自动备份..."}, {"help", "更新日志..."},
        {"help", "辅助功能"},    {"help", "虚拟摇杆"},
    };
    for (const auto& item : projectItems) {
        SCOPED_TRACE(item[1]);
        ASSERT_NE(menuItem(item[0], item[1]), nullptr);
        EXPECT_TRUE(menuItem(item[0], item[1])->m_Disable);
    }
    for (const auto& item : alwaysItems) {
        SCOPED_TRACE(item[1]);
        ASSERT_NE(menuItem(item[0], item[1]), nullptr);
        EXPECT_FALSE(menuItem(item[0], item[1])->m_Disable);
    }

    // With a project every item comes on, the note operations with them.
    ASSERT_NO_FATAL_FAILURE(newProject());
    for (const auto& item : projectItems) {
        SCOPED_TRACE(item[1]);
        EXPECT_FALSE(menuItem(item[0], item[1])->m_Disable);
    }

    // "旧版本viza" only for the 30-note strip, set when the menu opens.
    struct Instrument {
        const char* name;
        Orv::SClass* cls;
        bool viza;
    };
    const Instrument instruments[] = {
        {"15 notes", Qvk::Instrument_Preset_PaperStripMusicBox_15Note::StaticClass(), false},
        {"20 notes", Qvk::Instrument_Preset_PaperStripMusicBox_20Note::StaticClass(), false},
        {"free", Qvk::FreeInstrument::StaticClass(), false},
        {"30 notes", Qvk::Instrument_Preset_PaperStripMusicBox_30Note::StaticClass(), true},
    };
    Orv::SMenu* file = window()->getMenuBar()->getMenu(Orv::U8String("file"));
    for (const Instrument& instrument : instruments) {
        SCOPED_TRACE(instrument.name);
        ASSERT_NO_FATAL_FAILURE(newProject(instrument.cls));
        window()->onMenuPopup(file);
        EXPECT_EQ(file->getElementById(Orv::U8String("export_viza"))->m_Disable, !instrument.viza);
    }

    // Undo through the menu.
    const float bpm = project()->getBpm();
    window()->onTempoChanged(static_cast<int32_t>(bpm) + 10);
    clickItem("edit", "撤消");
    EXPECT_FLOAT_EQ(project()->getBpm(), bpm);
    clickItem("edit", "重做");
    EXPECT_FLOAT_EQ(project()->getBpm(), bpm + 10.0f);

    // A fresh usage record: the three badges show, the help one not (no address known).
    EXPECT_FALSE(menuItem("help", "查看帮助...")->m_Badge);
    EXPECT_TRUE(menuItem("help", "示例工程...")->m_Badge);
    EXPECT_TRUE(menuItem("help", "自动备份...")->m_Badge);
    EXPECT_TRUE(menuItem("help", "更新日志...")->m_Badge);
    // Opening the example projects turns its badge off and marks the usage key, spelled as the
    // code has it.
    clickItem("help", "示例工程...");
    pumpFrames(2);
    EXPECT_FALSE(menuItem("help", "示例工程...")->m_Badge);
    EXPECT_TRUE(m_app->getUsageInfo().isMarkedAsRead(Orv::U8String("help-menu-examlpe-projects")));

    // A later start keeps it off.
    m_app.reset();
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_FALSE(menuItem("help", "示例工程...")->m_Badge);
    EXPECT_TRUE(menuItem("help", "自动备份...")->m_Badge);
}

TEST_F(MainWindowActionsXServerTest, EditMenuRunsTheNoteOperationsAndMarksThemForTheSelection) {
    ASSERT_NO_FATAL_FAILURE(start());
    // The free instrument takes the two notes used below.
    ASSERT_NO_FATAL_FAILURE(newProject(Qvk::FreeInstrument::StaticClass()));
    ASSERT_TRUE(pumpUntil([&] { return window()->getProjectEditor() != nullptr; }));
    Qvk::Track* track = editor()->getEditTrack();
    ASSERT_NE(track, nullptr);
    // Key 60 at tick 100, 10 long, and key 62 at tick 300, 40 long.
    track->addEvent(new Qvk::Track::NoteEvent(60, 100, 10));
    track->addEvent(new Qvk::Track::NoteEvent(62, 300, 40));
    project()->reorder();
    // A sorted snapshot of (tick, length, key, velocity) for every event. The static_cast holds
    // only because the track has nothing but notes.
    const auto notes = [&] {
        std::vector<std::tuple<uint32_t, uint32_t, int, float>> out;
        for (Qvk::Track::Event* event : track->getEvents()) {
            const auto* note = static_cast<Qvk::Track::NoteEvent*>(event);
            out.emplace_back(note->getTick(), note->getLength(), note->getKey().number(), note->getVelocity());
        }
        std::sort(out.begin(), out.end());
        return out;
    };

    // The marks follow the selection each time the menu opens.
    Orv::SMenu* edit = window()->getMenuBar()->getMenu(Orv::U8String("edit"));
    ASSERT_NE(edit, nullptr);
    // Each popup refreshes the items' descriptions from the current selection.
    const auto check = [&](const char* scale, const char* others) {
        window()->onMenuPopup(edit);
        EXPECT_STREQ(menuItem("edit", "缩放")->m_Description.data(), scale);
        for (const char* label : {"移调", "固定力度", "量化"}) {
            EXPECT_STREQ(menuItem("edit", label)->m_Description.data(), others) << label;
        }
    };
    {
        SCOPED_TRACE("nothing selected");
        // With no selection the descriptions read "(全局)" followed by two spaces, and all four
        // agree.
        check("(全局)  ", "(全局)  ");
    }
    clickItem("edit", "全选");
    // Select-all through the menu selects both notes, and the descriptions go empty.
    EXPECT_EQ(editor()->getSelectedNotes().size(), 2);
    {
        SCOPED_TRACE("two selected");
        check("", "");
    }

    // The items act on the note editing view, one undo step each.
    const int before = static_cast<int>(editor()->getHistory().getUndoList().size());
    // Quantise, one semitone up, scale ×2.0 and velocity 50% each add one undo step. Only keys and
    // velocities are checked afterwards: 60 and 62 become 61 and 63, and both velocities become
    // 0.5.
    clickItem("edit", "量化");
    clickItem("edit", "上移一个半音");
    clickItem("edit", "2.0倍");
    clickItem("edit", "50%");
    using N = std::tuple<uint32_t, uint32_t, int, float>;
    EXPECT_EQ(static_cast<int>(editor()->getHistory().getUndoList().size()), before + 4);
    const std::vector<N> after = notes();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(std::get<2>(after[0]), 61);
    EXPECT_EQ(std::get<2>(after[1]), 63);
    EXPECT_FLOAT_EQ(std::get<3>(after[0]), 0.5f);
    EXPECT_FLOAT_EQ(std::get<3>(after[1]), 0.5f);
    // Four undos bring back the exact ticks, lengths, keys and full velocity of the start.
    for (int i = 0; i < 4; ++i) {
        editor()->undo();
    }
    EXPECT_EQ(notes(), (std::vector<N>{{100, 10, 60, 1.0f}, {300, 40, 62, 1.0f}}));
}

// ---------------------------------------------------------------------------------------------------------
// Transport

TEST_F(MainWindowActionsXServerTest, TransportControlsDriveThePlayerAndShowItsState) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(newProject());
    EXPECT_STREQ(window()->getStopButton()->getIDName().data(), "button-stop");
    EXPECT_STREQ(window()->getPlayButton()->getIDName().data(), "button-play-and-pause");
    EXPECT_STREQ(window()->getRecordButton()->getIDName().data(), "button-record");
    Orv::SSvgIcon* playIcon = window()->getPlayIcon();
    // The play icon's SVG is compared with the loaded resource to tell play from pause.
    const auto showing = [&](const char* file) { return playIcon->getStyle()->getSvg() == Qvk::LoadResourceSvg(file); };
    EXPECT_TRUE(showing("resources/icon_sequencer_play.svg"));

    // Record arming while stopped shows on the button; play and pause swap the icon.
    window()->onRecordClick();
    EXPECT_TRUE(player()->isRecordEnabled());
    EXPECT_STREQ(window()->getRecordButton()->getCurrentState().data(), "recording_enable");
    window()->onPlayPauseClick();
    EXPECT_TRUE(player()->isPlaying());
    pumpFrames(2);
    EXPECT_TRUE(showing("resources/icon_sequencer_pause.svg"));
    EXPECT_STREQ(playIcon->getCurrentState().data(), "playing");

    // A 4-beat count-in: the labels 1 to 4 over the window while counting in.
    ASSERT_EQ(project()->getBeatsPerBar(), 4);
    const Orv::SArray<Orv::SWidget*>& labels = window()->getCountInLabels()->getChildren();
    ASSERT_EQ(labels.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(static_cast<Orv::SLabel*>(labels[static_cast<unsigned>(i)])->getText().data(),
                     std::to_string(i + 1).c_str());
    }
    // While playing armed, the count-in overlay is shown and takes no hits.
    EXPECT_EQ(window()->getCountInOverlay()->getStyle()->getVisibility(), Orv::EVisibility::HitTestInvisible);
    tickFrames(2);
    const std::string shot = (TestSupport::TestOutputDir() / "MainWindowActionsXServerTest_CountIn.png").string();
    // A screenshot of the root window goes to the test output folder.
    s_server->run({"import", "-window", "root", "png32:" + shot});

    // Clicking record while playing leaves the arming as it is.
    window()->onRecordClick();
    EXPECT_TRUE(player()->isRecordEnabled());
    window()->onPlayPauseClick();
    EXPECT_FALSE(player()->isPlaying());
    pumpFrames(2);
    EXPECT_TRUE(showing("resources/icon_sequencer_play.svg"));
    // Pausing collapses the count-in overlay.
    EXPECT_EQ(window()->getCountInOverlay()->getStyle()->getVisibility(), Orv::EVisibility::Collapsed);
    // Play and then stop: the icon returns to play with state "normal". Only the record click
    // after that, while stopped, disarms.
    window()->onPlayPauseClick();
    window()->onStopClick();
    EXPECT_FALSE(player()->isPlaying());
    pumpFrames(2);
    EXPECT_TRUE(showing("resources/icon_sequencer_play.svg"));
    EXPECT_STREQ(playIcon->getCurrentState().data(), "normal");
    window()->onRecordClick();
    EXPECT_FALSE(player()->isRecordEnabled());
    EXPECT_STREQ(window()->getRecordButton()->getCurrentState().data(), "normal");

    // Loop and metronome: the player, the icon's colour and the preferences.
    const bool loop = player()->isLoopEnabled();
    window()->onLoopClick();
    EXPECT_EQ(player()->isLoopEnabled(), !loop);
    EXPECT_EQ(m_app->getUserConfig().loopEnabled, !loop);
    // The icon's colour follows the new state: if loop was off before the click it is now on and
    // shows ThemeColor, otherwise Icon.
    EXPECT_EQ(window()->getLoopIcon()->getStyle()->getColor(), Qvk::UiParts::ChartColor(loop ? "Icon" : "ThemeColor"));
    const bool metronome = player()->isMetronomeEnabled();
    window()->onMetronomeClick();
    EXPECT_EQ(player()->isMetronomeEnabled(), !metronome);
    EXPECT_EQ(m_app->getUserConfig().metronomeEnabled, !metronome);
}

TEST_F(MainWindowActionsXServerTest, TransportButtonsHandTheKeyboardToTheNoteEditingView) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(newProject());
    ASSERT_NE(editingView(), nullptr);
    Orv::STextEditBox* bpmText = window()->getBpmSpinBox()->getTextEdit();
    // Each click comes while the BPM box holds the keys, as right after typing a tempo.
    struct Click {
        const char* what;
        Orv::SButtonBox* button;
        bool playing;
        bool armed;
    };
    // Play toggles playing and record toggles arming; stop ends playback but leaves the arming on.
    const Click clicks[] = {
        {"record", window()->getRecordButton(), false, true}, {"play", window()->getPlayButton(), true, true},
        {"pause", window()->getPlayButton(), false, true},    {"play again", window()->getPlayButton(), true, true},
        {"stop", window()->getStopButton(), false, true},     {"record off", window()->getRecordButton(), false, false},
    };
    for (const Click& c : clicks) {
        SCOPED_TRACE(c.what);
        // The BPM box takes the keys before each click, so a move of focus to the editing view is
        // the click's doing.
        bpmText->focus(false);
        pumpFrames(1);
        ASSERT_NE(m_app->getFocusedWidget(), nullptr);
        ASSERT_NE(m_app->getFocusedWidget(), editingView());
        // A real pointer click through the GUI context, not a direct call of the handler.
        click(c.button);
        EXPECT_EQ(player()->isPlaying(), c.playing);
        EXPECT_EQ(player()->isRecordEnabled(), c.armed);
        EXPECT_EQ(m_app->getFocusedWidget(), editingView());
    }

    // The time signature and the scale hand the keys to the window itself.
    bpmText->focus(false);
    // Changing the time signature or choosing a scale gives the keys to the main window, not to
    // the editing view.
    window()->onTimeSignatureChanged(3, Qvk::ENoteType::Quarter);
    EXPECT_EQ(m_app->getFocusedWidget(), window());
    bpmText->focus(false);
    window()->onScaleSelected(2);
    EXPECT_EQ(m_app->getFocusedWidget(), window());
}

TEST_F(MainWindowActionsXServerTest, StoppingScrollsBackToThePlayCursorOnlyWithAutoFollow) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(newProject());
    // A note far out, so that the roll scrolls well past where playback starts.
    project()->getArrangedTracks()[0]->addEvent(new Qvk::Track::NoteEvent(72, 96 * 400, 96));
    project()->reorder();
    // Page flipping is off, so only auto-follow can move the view.
    m_app->getUserConfig().autoFlipPage = false;
    pumpFrames(3);
    Qvk::UIEditMidiView* view = editingView();
    ASSERT_NE(view, nullptr);
    const float width = view->getViewSize().x;
    ASSERT_GT(width, 100.0f);
    // Playback starts out of sight right of the view's left end (two pixels a tick).
    const float startTick = 96.0f * 50.0f;
    view->zoomAt(Orv::SVec2(2.0f, view->zoom.y), Orv::SVec2(0.0f, 0.0f));
    const auto startX = [&] { return view->mapToView(Orv::SVec2(startTick, 0.0f)).x; };

    struct Case {
        bool autoFollow;
        bool scrolledBack;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.autoFollow ? "auto-follow on" : "auto-follow off");
        m_app->getUserConfig().autoFollow = c.autoFollow;
        // The preference, the panel's flag and its button are all set, so the panel acts on the
        // case's setting.
        midiPanel()->autoFollow = c.autoFollow;
        midiPanel()->updateAutoFollowButton();
        player()->setTick(static_cast<uint32_t>(startTick));
        // Each round starts from offset x 0, with the play line at the start tick.
        view->setOffset(Orv::SVec2(0.0f, view->offset.y));
        pumpFrames(2);
        ASSERT_GT(startX(), width);

        click(window()->getPlayButton());
        ASSERT_TRUE(player()->isPlaying());
        if (c.autoFollow) {
            // The roll follows the play line until the start is out of sight on the left.
            int blocks = 0;
            // One frame is pumped every 8 audio blocks so the view can follow. Playing stops once
            // the start lies more than a view width left of the view.
            ASSERT_TRUE(playUntil([&] {
                if (++blocks % 8 == 0) {
                    pumpFrames(1);
                }
                return startX() < -width;
            }));
        }
        const float before = startX();
        // Without auto-follow the view never moved, so the start is still out of sight on the
        // right.
        ASSERT_TRUE(before < 0.0f || before > width) << "the start is out of sight before the stop";

        click(window()->getStopButton());
        ASSERT_FALSE(player()->isPlaying());
        // Stopping returns the play line to the tick playback started from.
        EXPECT_EQ(player()->getDisplayTick(), static_cast<double>(startTick)) << "the play line returns to its start";
        // The scroll animation must end within the limit before positions are compared.
        ASSERT_TRUE(pumpUntil([&] { return !view->isScrollAnimActive(); }, 10.0));
        pumpFrames(2);
        if (c.scrolledBack) {
            // A quarter of the view right of where the notes begin (past the keyboard), as while following.
            EXPECT_NEAR(playCursorX(), view->centerOffset.x + 0.25f * width, 3.0f);
        } else {
            // Without auto-follow, stopping leaves the view's scroll untouched.
            EXPECT_FLOAT_EQ(startX(), before) << "the view stays where it was";
        }
        const std::string shot = (TestSupport::TestOutputDir() / (std::string("MainWindowActionsXServerTest_Stop") +
                                                                  (c.autoFollow ? "Following" : "Still") + ".png"))
                                     .string();
        s_server->run({"import", "-window", "root", "png32:" + shot});
    }
}

TEST_F(MainWindowActionsXServerTest, TempoScaleAndVolume) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(newProject());
    const Orv::SArray<Qvk::Command*>& undo = editor()->getHistory().getUndoList();
    Orv::SSpinBox* bpmBox = window()->getBpmSpinBox();
    // The BPM box allows 1 to 960.
    EXPECT_EQ(bpmBox->getMinimumValue(), 1);
    EXPECT_EQ(bpmBox->getMaximumValue(), 960);

    // The current value runs nothing; a new one runs one undoable command and reports a tempo issue again.
    const int32_t bpm = static_cast<int32_t>(project()->getBpm());
    const int before = undo.size();
    // Setting the current tempo adds no undo step.
    window()->onTempoChanged(bpm);
    EXPECT_EQ(undo.size(), before);
    // An ignored tempo issue is cleared by a real tempo change, so it is reported again.
    project()->addIgnoreIssue(Orv::U8String("issue-bpm"));
    window()->onTempoChanged(bpm + 30);
    EXPECT_EQ(undo.size(), before + 1);
    EXPECT_FLOAT_EQ(project()->getBpm(), static_cast<float>(bpm + 30));
    EXPECT_FALSE(project()->hasIgnoreIssues(Orv::U8String("issue-bpm")));
    EXPECT_TRUE(pumpUntil([&] { return bpmBox->getValue() == bpm + 30; }, 5.0));
    ASSERT_TRUE(editor()->undo());
    // The box follows the undo back to the old value.
    EXPECT_TRUE(pumpUntil([&] { return bpmBox->getValue() == bpm; }, 5.0)) << "the box does not follow the undo";
    // After the undo, the old tempo is current again, so setting it adds nothing and the undo list
    // is back at its old size.
    window()->onTempoChanged(bpm);
    EXPECT_EQ(undo.size(), before);

    // Time signature: written directly, no undo step.
    window()->onTimeSignatureChanged(3, Qvk::ENoteType::Eighth);
    EXPECT_EQ(project()->getBeatsPerBar(), 3);
    EXPECT_EQ(project()->getStepsPerBar(), Qvk::ENoteType::Eighth);
    EXPECT_EQ(undo.size(), before);

    // Scale: "1x" sets 100000 also from a custom scale.
    struct Scale {
        uint32_t item;
        int32_t scale;
    };
    // Items 0, 2, 3 and 7 give 50000, 150000, 200000 and 100000.
    for (const Scale& s : {Scale{0, 50000}, Scale{2, 150000}, Scale{3, 200000}, Scale{7, 100000}}) {
        window()->onScaleSelected(s.item);
        EXPECT_EQ(project()->getScale(), s.scale) << s.item;
    }
    // A custom 125000 shows as "1.25x", being 125000 / 100000. Item 1 then resets it to 100000.
    project()->setScale(125000);
    pumpFrames(2);
    EXPECT_STREQ(window()->getScaleComboBox()->getText()->getText().data(), "1.25x");
    window()->onScaleSelected(1);
    EXPECT_EQ(project()->getScale(), 100000);

    // Volume: the player, the preference and the icon's layers.
    struct Volume {
        float volume;
        float mute;
        float low;
        float high;
    };
    // Each row gives the volume and the mute, low and high icon opacities it should produce. For
    // example, 0.005 shows only mute, at 1, with low at 0.5, while 0.75 shows low at 1 and high at
    // 0.66; opacities are compared within 0.01.
    for (const Volume& v : {Volume{0.005f, 1.0f, 0.5f, 0.0f}, Volume{0.3f, 0.0f, 0.5f, 0.0f},
                            Volume{0.5f, 0.0f, 0.66f, 0.0f}, Volume{0.75f, 0.0f, 1.0f, 0.66f}}) {
        SCOPED_TRACE(v.volume);
        window()->onVolumeChanged(v.volume);
        EXPECT_FLOAT_EQ(player()->getVolume(), v.volume);
        EXPECT_FLOAT_EQ(m_app->getUserConfig().mainVolume, v.volume);
        EXPECT_NEAR(window()->getVolumeMuteIcon()->getStyle()->getOpacity(), v.mute, 0.01);
        EXPECT_NEAR(window()->getVolumeLowIcon()->getStyle()->getOpacity(), v.low, 0.01);
        EXPECT_NEAR(window()->getVolumeHighIcon()->getStyle()->getOpacity(), v.high, 0.01);
    }
    tickFrames(2);
    const std::string shot = (TestSupport::TestOutputDir() / "MainWindowActionsXServerTest_Transport.png").string();
    // A final screenshot of the transport after the volume changes.
    s_server->run({"import", "-window", "root", "png32:" + shot});
}

} // namespace
