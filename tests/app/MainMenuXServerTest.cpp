// The main window's menus and the start panel's open menu in the running application on the private X
// server, each command chosen once with the X pointer on the real menus (xdotool), the file dialogs answered
// or cancelled by a stand-in zenity first on PATH; the program keeps running and what the file commands
// write is read back. And the keyboard shortcuts after an undo rebuilt the focused track row and after a
// window closed, typed with xdotool.

#include "app/dialogs/UIAppSettingWindow.h"
#include "app/dialogs/UIAudioExportWindow.h"
#include "app/dialogs/UIMessageWindow.h"
#include "app/dialogs/UIMidiExportWindow.h"
#include "app/dialogs/UIMidiImportWindow.h"
#include "app/editor/UIMidiPanel.h"
#include "app/editor/UIProjectEditor.h"
#include "app/mainwindow/UIInitPanel.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/mainwindow/UIOpenMenu.h"
#include "app/pianoroll/UIEditMidiView.h"
#include "app/shell/Application.h"
#include "app/tracks/UITrack.h"
#include "app/tracks/UITrackPanel.h"
#include "orvapp/window/SAppWindow.h"
#include "orvcore/error/SException.h"
#include "orvgui/controls/SButton.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SCheckBox.h"
#include "orvgui/controls/SMenuBar.h"
#include "orvgui/controls/SMenuBarButton.h"
#include "orvgui/controls/SMenuButton.h"
#include "orvgui/controls/SMenuWindow.h"
#include "orvgui/controls/STextEditBox.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/controls/SWindow.h"
#include "orvgui/menu/SMenu.h"
#include "qvkeditor/editor/CommandHistory.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/files/ProjectFileSaver.h"
#include "qvkeditor/instrument/GeneralInstrument.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_30Note.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"
#include "tests/app/ApplicationXServerFixture.h"
#include "tests/app/ProjectReadBack.h"
#include "tests/support/TestData.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Qvk::UIMainWindow;

// Stands in for zenity's file selection: notes each call, answers with the queued path once, else cancels
// (zenity's status 1).
const char* const StandInZenity = "#!/bin/sh\n"
                                  "dir=$(dirname \"$0\")\n"
                                  "echo \"$*\" >> \"$dir/calls\"\n"
                                  "if [ -s \"$dir/answer\" ]; then\n"
                                  "    cat \"$dir/answer\"\n"
                                  "    rm -f \"$dir/answer\"\n"
                                  "    exit 0\n"
                                  "fi\n"
                                  "exit 1\n";

// Reads at most `count` bytes from the start of the file at `path`, in binary, so the tests can
// check a format's leading magic bytes, such as "MThd" for the MIDI export.
std::string FileStart(const std::string& path, size_t count) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(count, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(count));
    // Trims the buffer to the bytes actually read. A 2-byte file asked for 4 gives a 2-character
    // string, and a file that cannot be opened gives "", rather than trailing '\0' padding that
    // could blur a comparison.
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

// Counts only events of type Note, over every track from getTracks(). The tests compare it before
// and after an import and against a project read back from disk.
int NoteCount(const Qvk::Project& project) {
    int count = 0;
    for (const Qvk::Track* track : project.getTracks()) {
        for (Qvk::Track::Event* event : track->getEvents()) {
            count += event->getType() == Qvk::Track::Event::Type::Note ? 1 : 0;
        }
    }
    return count;
}

// Drives the running application through its real menus with the X pointer. SetUp puts a scripted
// `zenity` ahead of PATH, so file dialogs are answered through files in m_dialog. choose() walks a
// menu path, and dismissAll() clears what a command left open before the next one runs.
class MainMenuXServerTest : public AppTest::ApplicationXServerFixture {
protected:
    // The {"import"} list goes to the base fixture, and choose() later runs `import` to capture
    // the root window.
    MainMenuXServerTest() : ApplicationXServerFixture({"import"}) {}

    // The base SetUp may not start the application; every later step needs a started program, so
    // it returns early.
    void SetUp() override {
        ApplicationXServerFixture::SetUp();
        if (!started()) {
            return;
        }
        m_dialog = std::make_unique<TestSupport::TempDir>();
        // Writes the script into its own temp dir. The script appends its arguments to "calls"
        // beside itself, prints and deletes "answer" when that file is non-empty, and otherwise
        // exits 1.
        const std::string script = m_dialog->file("zenity");
        std::ofstream(script) << StandInZenity;
        // The script must carry the execute bit; without it the program could not run it as
        // `zenity`.
        ASSERT_EQ(chmod(script.c_str(), 0755), 0);
        const char* path = std::getenv("PATH");
        // Prepends the script's dir so this `zenity` is found before any other. If PATH is unset,
        // "/usr/bin:/bin" keeps the usual tools reachable.
        m_environment.set("PATH", m_dialog->path().string() + ":" + (path != nullptr ? path : "/usr/bin:/bin"));
        m_work = m_home->path().string() + "/work";
        std::filesystem::create_directories(m_work);
    }

    // Starts the program up to its main window, drawn at its size, with the splash gone.
    void startProgram() {
        // Order matters: m_xid can only be read once the main window exists. Clicks go to that X
        // window, and waiting for the launch window to go keeps the splash from sitting over the
        // click targets.
        ASSERT_TRUE(startToMainWindow());
        m_xid = xidOf(window()->getAppWindow());
        ASSERT_TRUE(caughtUp(window()));
        ASSERT_TRUE(pumpUntil([&] { return m_app->getLaunchWindow() == nullptr; }));
    }

    // The stand-in's answer to the next dialog; without one it cancels.
    void answer(const std::string& path) { std::ofstream(m_dialog->file("answer")) << path << "\n"; }
    // Each script run adds one line to "calls", so the line count is the number of dialogs asked
    // for. A missing file reads as 0, and tests compare it before and after a command for +1.
    int dialogCalls() const {
        std::ifstream in(m_dialog->file("calls"));
        int lines = 0;
        for (std::string line; std::getline(in, line);) {
            ++lines;
        }
        return lines;
    }

    UIMainWindow* window() const { return m_app->getMainWindow(); }
    Qvk::Editor* engine() const { return m_app->getEditor(); }
    // Null both when there is no editor and when no project is open; the tests read null as
    // "nothing loaded".
    Qvk::Project* project() const { return engine() != nullptr ? engine()->getProject() : nullptr; }
    // Walks editor → MIDI panel → edit view and stops at the first null. The result stays null
    // until a project's editor has been built.
    Qvk::UIEditMidiView* view() const {
        Qvk::UIProjectEditor* editor = window()->getProjectEditor();
        Qvk::UIMidiPanel* panel = editor != nullptr ? editor->getMidiPanel() : nullptr;
        return panel != nullptr ? panel->getEditView() : nullptr;
    }
    // Returns the first UIInitPanel among the content host's children that is not being destroyed.
    // It is null while a project is open, so the close step waits for it to come back.
    Qvk::UIInitPanel* startPanel() const {
        for (Orv::SWidget* child : window()->getContentHost()->getChildren()) {
            if (auto* found = dynamic_cast<Qvk::UIInitPanel*>(child); found != nullptr && !found->isDestroyed()) {
                return found;
            }
        }
        return nullptr;
    }

    // A left click of the X pointer on the middle of `widget`, a widget of the window `xid`.
    void clickOn(Orv::SWidget* widget, const std::string& xid) {
        // The pointer is moved to the widget's middle on window `xid` first; settleInput() lets
        // the application take the click before the caller checks its effect.
        pointAt(widget, xid);
        s_server->xdotool({"click", "1"});
        settleInput();
    }
    // Waits until `window` is shown, has its size and has drawn; whether it got there.
    bool shown(Orv::SAbstractWindow* target) {
        // The && short-circuits, so caughtUp is only waited for once the window has an app window
        // mapped on the server.
        return pumpUntil([&] { return target->getAppWindow() != nullptr && mapped(xidOf(target->getAppWindow())); }) &&
               caughtUp(target);
    }
    // Null both when nothing is popped up and when the popup is not a menu window, such as the
    // start panel's UIOpenMenu.
    Orv::SMenuWindow* openMenuWindow() const { return dynamic_cast<Orv::SMenuWindow*>(m_app->getPopupedWindow()); }
    // Matches a row by its element's m_Name against the label and returns the first match, or
    // null. Rows without an element, or that are not SMenuButtons, are skipped.
    static Orv::SMenuButton* Row(Orv::SMenuWindow* menu, const std::string& label) {
        for (Orv::SWidget* child : menu->getRowList()->getChildren()) {
            auto* row = dynamic_cast<Orv::SMenuButton*>(child);
            if (row != nullptr && row->getElement() != nullptr && row->getElement()->m_Name == label.c_str()) {
                return row;
            }
        }
        return nullptr;
    }

    // Chooses the item at `path` (the menu's title first, then the item, through its submenus) with the X
    // pointer: a click on the title, the pointer onto each submenu's row, a click on the item. `picture`: the
    // screen, with the pointer on the item, is written as <picture>.png first.
    void choose(const std::vector<std::string>& path, const std::string& picture = "") {
        // A path needs at least a title and one item.
        ASSERT_GE(path.size(), 2u);
        Orv::SMenuBarButton* title = nullptr;
        // No break, so if two titles had the same name the last one would be used.
        for (Orv::SWidget* child : window()->getMenuBar()->getCBox()->getChildren()) {
            auto* button = dynamic_cast<Orv::SMenuBarButton*>(child);
            if (button != nullptr && button->getMenu() != nullptr && button->getMenu()->m_Name == path[0].c_str()) {
                title = button;
            }
        }
        ASSERT_NE(title, nullptr) << "no menu " << path[0];
        clickOn(title, m_xid);
        Orv::SMenuWindow* menu = nullptr;
        // The lambda assigns `menu` as it polls, so after the wait `menu` holds the opened window.
        ASSERT_TRUE(pumpUntil([&] { return (menu = openMenuWindow()) != nullptr; })) << "the menu did not open";
        ASSERT_TRUE(shown(menu));
        for (size_t i = 1; i < path.size(); ++i) {
            Orv::SMenuButton* row = Row(menu, path[i]);
            ASSERT_NE(row, nullptr) << "no item " << path[i];
            // A disabled row would ignore the click and the later wait for the popup to close
            // would be the only sign, so this fails early with the item's name.
            ASSERT_FALSE(row->getElement()->m_Disable) << path[i] << " is disabled";
            const std::string menuXid = xidOf(menu->getAppWindow());
            // Last element of the path: this row is clicked, not hovered.
            if (i + 1 == path.size()) {
                if (!picture.empty()) {
                    // Hover plus two frames lets the highlighted row be drawn before `import`
                    // captures the whole root window into the test output dir.
                    pointAt(row, menuXid);
                    tickFrames(2);
                    s_server->run({"import", "-window", "root",
                                   "png32:" + (TestSupport::TestOutputDir() / (picture + ".png")).string()});
                }
                clickOn(row, menuXid);
                break;
            }
            // Hovering a row with a submenu opens that submenu.
            pointAt(row, menuXid);
            Orv::SMenuWindow* sub = nullptr;
            // Waits until the subwindow holds the next label, not just until a subwindow exists,
            // because a submenu opened for another row would lack it.
            ASSERT_TRUE(pumpUntil([&] {
                sub = dynamic_cast<Orv::SMenuWindow*>(menu->getSubwindow());
                return sub != nullptr && !sub->isDestroyed() && Row(sub, path[i + 1]) != nullptr;
            })) << "the submenu of "
                << path[i] << " did not open";
            ASSERT_TRUE(shown(sub));
            // Descends, so the next row is looked up in the submenu and clicked through its own X
            // window.
            menu = sub;
        }
        // A click on a final item should close every popup; the program must also not have been
        // asked to quit by any command.
        EXPECT_TRUE(pumpUntil([&] { return m_app->getPopupedWindow() == nullptr; })) << "the menu stayed open";
        EXPECT_FALSE(m_app->shouldQuit());
    }

    // The windows other than the main window, not being destroyed.
    std::vector<Orv::SAbstractWindow*> otherWindows() const {
        // Menu windows are left out so that an open menu does not count as a window a command
        // opened.
        std::vector<Orv::SAbstractWindow*> found;
        for (Orv::SAbstractWindow* open : openWindows<Orv::SAbstractWindow>()) {
            if (open != window() && dynamic_cast<Orv::SMenuWindow*>(open) == nullptr) {
                found.push_back(open);
            }
        }
        return found;
    }
    // Waits for a window other than the main one; its title, or "" when none came.
    std::string waitForWindow() {
        // Looks at the newest window and requires it mapped before reading its title. pumpUntil's
        // result is not checked, so a timeout simply leaves title "".
        std::string title;
        pumpUntil([&] {
            const std::vector<Orv::SAbstractWindow*> open = otherWindows();
            if (open.empty() || open.back()->getAppWindow() == nullptr || !mapped(xidOf(open.back()->getAppWindow()))) {
                return false;
            }
            title = open.back()->getTitle().data();
            return true;
        });
        return title;
    }
    // Closes what a command left open: messages with their last button, other windows as destroyed.
    void dismissAll() {
        // Up to 10 rounds, because pressing a message's button or destroying a window can raise
        // another one. A message is answered first and the loop restarts to look again.
        for (int round = 0; round < 10; ++round) {
            if (Qvk::UIMessageWindow* shownMessage = message()) {
                // The last button is the one pressed, e.g. index 1 of a two-button message.
                ASSERT_TRUE(pressMessageButton(shownMessage->getButtons().size() - 1));
                continue;
            }
            const std::vector<Orv::SAbstractWindow*> open = otherWindows();
            if (open.empty()) {
                break;
            }
            for (Orv::SAbstractWindow* other : open) {
                other->destroyAll(false);
            }
            // Destroyed dialogs may have held the application's monopoly window; clearing it lets
            // the main window take the next clicks.
            m_app->setMonopolyWindow(nullptr);
            tickFrames(2);
        }
        // Also closes any popup left over, then expects nothing but the main window.
        m_app->closePopupWindow();
        tickFrames(2);
        EXPECT_TRUE(otherWindows().empty());
    }
    // Clicks `button` of the dialog `dialog` with the X pointer once it is shown.
    void press(Orv::SAbstractWindow* dialog, Orv::SWidget* button) {
        // Clicking before the dialog is mapped and drawn would land on whatever lies beneath it.
        ASSERT_TRUE(shown(dialog));
        clickOn(button, xidOf(dialog->getAppWindow()));
    }
    // Returns the most recently opened window of type W, or null if none came before pumpUntil
    // gave up.
    template <typename W> W* waitForDialog() {
        W* found = nullptr;
        pumpUntil([&] {
            const std::vector<W*> open = openWindows<W>();
            found = open.empty() ? nullptr : open.back();
            return found != nullptr;
        });
        return found;
    }

    // A 30-note paper-strip project with three notes, saved at `path`.
    static void WriteProject(const std::string& path) {
        // Uses a separate Editor, not the application's, so the file exists on disk before the
        // program opens it.
        Qvk::Editor editor;
        Qvk::Project* made =
            editor.newProjectFromInstrumnetClass(Qvk::Instrument_Preset_PaperStripMusicBox_30Note::StaticClass());
        ASSERT_NE(made, nullptr);
        // Three notes at ticks 0, 96 and 192 with keys 60, 64 and 67, each 48 long. NoteEvent
        // takes the key before the tick. The later read-back expects a count of 3.
        for (const auto& [tick, key] : {std::pair<uint32_t, int>{0, 60}, {96, 64}, {192, 67}}) {
            made->getArrangedTracks()[0]->addEvent(new Qvk::Track::NoteEvent(key, tick, 48));
        }
        // Reordered before saving, as the notes were appended directly.
        made->reorder();
        Orv::SException error;
        ASSERT_TRUE(Qvk::ProjectFileSaver::SaveProject(*made, Orv::U8String(path.c_str()),
                                                       Qvk::ProjectFileSaver::SaveKind::Normal, &error))
            << error.message();
    }
    // Sets the file's time back, so that a write shows as a change.
    static std::filesystem::file_time_type Aged(const std::string& path) {
        // Moving the time 10 s back means any later write gives a different time, even one within
        // the file system's time resolution. Saved at T, aged to T−10, a save lands at about T, so
        // != holds.
        std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) - std::chrono::seconds(10));
        return std::filesystem::last_write_time(path);
    }

    // Holds the `zenity` script with its "answer" and "calls" files.
    std::unique_ptr<TestSupport::TempDir> m_dialog;
    // Directory under the fixture's home where every project and export file of a test is written.
    std::string m_work;
    // X window id of the main window, as a string, for clicks on its widgets.
    std::string m_xid;
};

TEST_F(MainMenuXServerTest, EveryMenuCommandRunsFromARealClickAndTheProgramKeepsRunning) {
    // The project is written after startup, and nothing opens it until 文件 > 打开... is answered.
    ASSERT_NO_FATAL_FAILURE(startProgram());
    const std::string tune = m_work + "/Tune.qvp";
    ASSERT_NO_FATAL_FAILURE(WriteProject(tune));

    // ---- the start panel's open menu ----
    const auto openMenuItem = [&](Orv::SButtonBox* (Qvk::UIOpenMenu::*item)() const) {
        ASSERT_NE(startPanel(), nullptr);
        clickOn(startPanel()->getDropDownButton(), m_xid);
        Qvk::UIOpenMenu* menu = nullptr;
        ASSERT_TRUE(pumpUntil([&] { return (menu = dynamic_cast<Qvk::UIOpenMenu*>(m_app->getPopupedWindow())); }));
        ASSERT_TRUE(shown(menu));
        clickOn((menu->*item)(), xidOf(menu->getAppWindow()));
    };
    {
        SCOPED_TRACE("我的工程, cancelled");
        // No answer is queued, so the script exits 1; exactly one dialog call and still no project
        // are expected.
        const int calls = dialogCalls();
        ASSERT_NO_FATAL_FAILURE(openMenuItem(&Qvk::UIOpenMenu::getMyProjectsButton));
        EXPECT_TRUE(pumpUntil([&] { return dialogCalls() == calls + 1; }));
        EXPECT_EQ(project(), nullptr);
        ASSERT_NO_FATAL_FAILURE(dismissAll());
    }
    // These two items open a window of their own, found by its title on the server rather than
    // through a dialog.
    for (const auto& [item, windowTitle] : {std::pair{&Qvk::UIOpenMenu::getExamplesButton, "示例工程"},
                                            std::pair{&Qvk::UIOpenMenu::getAutoSavedButton, "自动备份"}}) {
        const std::string title = windowTitle;
        SCOPED_TRACE(title);
        ASSERT_NO_FATAL_FAILURE(openMenuItem(item));
        EXPECT_TRUE(pumpUntil([&] { return mappedCount(title) == 1; }));
        ASSERT_NO_FATAL_FAILURE(dismissAll());
    }

    // ---- 文件 > 打开..., cancelled, then answered ----
    int calls = dialogCalls();
    // Still no answer queued, so this first open is cancelled; the one dialog call is checked.
    ASSERT_NO_FATAL_FAILURE(choose({"文件", "打开..."}));
    EXPECT_EQ(dialogCalls(), calls + 1);
    EXPECT_EQ(project(), nullptr);
    // The next dialog gets `tune`; the script deletes the answer after one use.
    answer(tune);
    ASSERT_NO_FATAL_FAILURE(choose({"文件", "打开..."}));
    ASSERT_TRUE(pumpUntil([&] { return project() != nullptr && view() != nullptr; }));
    EXPECT_EQ(std::string(m_app->getCurrentProjectPath().data()), tune);
    // Edits below act on the view, so it must be laid out first.
    ASSERT_TRUE(pumpUntil([&] { return view()->getGeometry().getSize().x > 0.0f; }));
    tickFrames(2);

    // ---- 编辑 ----
    const auto selected = [&] {
        int count = 0;
        for (Qvk::Track::Event* event : project()->getArrangedTracks()[0]->getEvents()) {
            count += static_cast<Qvk::Track::NoteEvent*>(event)->isSelected() ? 1 : 0;
        }
        return count;
    };
    ASSERT_NO_FATAL_FAILURE(choose({"编辑", "选择", "全选"}));
    EXPECT_EQ(selected(), 3);
    // These selection items only have to run without leaving the program stuck; dismissAll clears
    // any message one raises.
    for (const char* item : {"反选", "时间线左侧音符", "时间线右侧音符", "过近连音", "重叠音符", "域外音符"}) {
        SCOPED_TRACE(item);
        ASSERT_NO_FATAL_FAILURE(choose({"编辑", "选择", item}));
        ASSERT_NO_FATAL_FAILURE(dismissAll());
    }
    // Selects all again, since 反选 and the filters above changed the selection, and the velocity
    // check covers every note.
    ASSERT_NO_FATAL_FAILURE(choose({"编辑", "选择", "全选"}));
    // 30% sets each selected note's velocity to 0.3.
    ASSERT_NO_FATAL_FAILURE(choose({"编辑", "固定力度", "30%"}));
    for (Qvk::Track::Event* event : project()->getArrangedTracks()[0]->getEvents()) {
        EXPECT_FLOAT_EQ(static_cast<Qvk::Track::NoteEvent*>(event)->getVelocity(), 0.3f);
    }
    // Undo must remove exactly one history step and bring back a velocity other than 0.3; redo
    // must restore the count.
    const int undoSteps = engine()->getHistory().getUndoList().size();
    ASSERT_NO_FATAL_FAILURE(choose({"编辑", "撤消"}));
    EXPECT_EQ(engine()->getHistory().getUndoList().size(), undoSteps - 1);
    EXPECT_NE(static_cast<Qvk::Track::NoteEvent*>(project()->getArrangedTracks()[0]->getEvents()[0])->getVelocity(),
              0.3f);
    ASSERT_NO_FATAL_FAILURE(choose({"编辑", "重做"}));
    EXPECT_EQ(engine()->getHistory().getUndoList().size(), undoSteps);
    const std::vector<std::vector<std::string>> edits = {
        {"编辑", "移调", "上移一个半音"}, {"编辑", "移调", "下移一个半音"}, {"编辑", "移调", "上移一个八度"},
        {"编辑", "移调", "下移一个八度"}, {"编辑", "缩放", "0.5倍"},        {"编辑", "缩放", "1.5倍"},
        {"编辑", "缩放", "2.0倍"},        {"编辑", "固定力度", "10%"},      {"编辑", "固定力度", "50%"},
        {"编辑", "固定力度", "70%"},      {"编辑", "固定力度", "80%"},      {"编辑", "量化"},
    };
    // Each edit just has to run; what it changed is not checked here.
    for (const std::vector<std::string>& path : edits) {
        SCOPED_TRACE(path.back());
        ASSERT_NO_FATAL_FAILURE(choose(path));
        ASSERT_NO_FATAL_FAILURE(dismissAll());
    }
    // The items that open a window of their own.
    const std::vector<std::vector<std::string>> windows = {
        {"编辑", "缩放", "自定义"}, {"编辑", "固定力度", "自定义"},
        {"编辑", "首选项"},         {"编辑", "工程设置"},
        {"帮助", "关于"},           {"帮助", "示例工程..."},
        {"帮助", "自动备份..."},    {"帮助", "辅助功能", "虚拟摇杆"},
    };
    // Each of these must open a mapped window other than the main window and menus within the
    // wait.
    for (const std::vector<std::string>& path : windows) {
        SCOPED_TRACE(path.back());
        ASSERT_NO_FATAL_FAILURE(choose(path));
        EXPECT_NE(waitForWindow(), "") << "no window opened";
        ASSERT_NO_FATAL_FAILURE(dismissAll());
    }
    // Without a service address the help and the update log can only say they are not to be had.
    for (const char* item : {"查看帮助...", "更新日志..."}) {
        SCOPED_TRACE(item);
        ASSERT_NO_FATAL_FAILURE(choose({"帮助", item}));
        // Either a message or some other window counts.
        EXPECT_TRUE(pumpUntil([&] { return message() != nullptr || !otherWindows().empty(); }));
        ASSERT_NO_FATAL_FAILURE(dismissAll());
    }

    // ---- 文件: saving ----
    std::filesystem::file_time_type before = Aged(tune);
    ASSERT_NO_FATAL_FAILURE(choose({"文件", "保存"}));
    EXPECT_TRUE(pumpUntil([&] { return std::filesystem::last_write_time(tune) != before; })) << "保存 wrote nothing";
    EXPECT_FALSE(project()->isModified());

    const std::string savedAs = m_work + "/Saved As.qvp";
    // The first 另存为... is cancelled: one dialog call and no file. The second is answered with a
    // path containing a space.
    calls = dialogCalls();
    ASSERT_NO_FATAL_FAILURE(choose({"文件", "另存为..."}));
    EXPECT_EQ(dialogCalls(), calls + 1);
    EXPECT_FALSE(std::filesystem::exists(savedAs));
    answer(savedAs);
    ASSERT_NO_FATAL_FAILURE(choose({"文件", "另存为..."}));
    ASSERT_TRUE(std::filesystem::exists(savedAs)) << "另存为 wrote nothing";
    // After saving as, the program's current path is the new file, which the later 保存 depends on.
    EXPECT_EQ(std::string(m_app->getCurrentProjectPath().data()), savedAs);
    {
        // Reads the file back through a fresh editor to check the three notes survived.
        const std::unique_ptr<Qvk::Editor> read = AppTest::ReadProjectBack(savedAs);
        ASSERT_NE(read->getProject(), nullptr);
        EXPECT_EQ(NoteCount(*read->getProject()), 3);
    }

    // ---- 文件 > 导出...: each cancelled, then answered ----
    const std::string midi = m_work + "/Exported.mid";
    // Each cancelled export must stop at the dialog, leaving no export window behind.
    for (const char* item : {"mid", "mp3", "wav", "旧版本viza"}) {
        SCOPED_TRACE(std::string("cancelled ") + item);
        calls = dialogCalls();
        ASSERT_NO_FATAL_FAILURE(choose({"文件", "导出...", item}));
        EXPECT_EQ(dialogCalls(), calls + 1);
        EXPECT_TRUE(otherWindows().empty()) << "a cancelled dialog led on";
        ASSERT_NO_FATAL_FAILURE(dismissAll());
    }
    answer(midi);
    ASSERT_NO_FATAL_FAILURE(choose({"文件", "导出...", "mid"}));
    // The answered MIDI export opens a settings window first; the file only appears after its
    // export button is pressed.
    Qvk::UIMidiExportWindow* midiExport = waitForDialog<Qvk::UIMidiExportWindow>();
    ASSERT_NE(midiExport, nullptr) << "no MIDI export window";
    ASSERT_NO_FATAL_FAILURE(press(midiExport, midiExport->getExportButton()));
    // Waits for both the file and the window closing, so the header is read from a finished file.
    ASSERT_TRUE(
        pumpUntil([&] { return std::filesystem::exists(midi) && openWindows<Qvk::UIMidiExportWindow>().empty(); }));
    EXPECT_EQ(FileStart(midi, 4), "MThd");
    ASSERT_NO_FATAL_FAILURE(dismissAll());

    // The magic "" marks mp3, which is checked by its start instead.
    for (const auto& [item, magic] : {std::pair<std::string, std::string>{"wav", "RIFF"}, {"mp3", ""}}) {
        SCOPED_TRACE(item);
        const std::string target = m_work + "/Exported." + item;
        answer(target);
        // The screen with the pointer on the wav row is captured as MainMenu_ExportWav.png.
        ASSERT_NO_FATAL_FAILURE(choose({"文件", "导出...", item}, item == "wav" ? "MainMenu_ExportWav" : ""));
        Qvk::UIAudioExportWindow* audioExport = waitForDialog<Qvk::UIAudioExportWindow>();
        ASSERT_NE(audioExport, nullptr) << "no audio export window";
        ASSERT_NO_FATAL_FAILURE(press(audioExport, audioExport->getStartButton()));
        // Audio rendering can be slow, so the wait for the completion message is raised to 120 s.
        ASSERT_TRUE(pumpUntil(
            [&] {
                return message() != nullptr &&
                       std::string(message()->getText().data()).find("导出完成") != std::string::npos;
            },
            120.0))
            << "the export did not finish";
        ASSERT_NO_FATAL_FAILURE(dismissAll());
        ASSERT_TRUE(std::filesystem::exists(target));
        // Over 1000 bytes guarantees enough bytes for the header checks below.
        EXPECT_GT(std::filesystem::file_size(target), 1000u);
        if (!magic.empty()) {
            EXPECT_EQ(FileStart(target, 4), magic);
            // A WAV file has "RIFF" at bytes 0–3 and "WAVE" at 8–11.
            EXPECT_EQ(FileStart(target, 12).substr(8), "WAVE");
        } else {
            // An MP3 starts either with an ID3 tag or with a frame sync: byte 0 is 0xFF and the
            // top three bits of byte 1 are set. For example, 0xFB & 0xE0 = 0xE0.
            const std::string start = FileStart(target, 3);
            EXPECT_TRUE(start == "ID3" || (static_cast<unsigned char>(start[0]) == 0xFF &&
                                           (static_cast<unsigned char>(start[1]) & 0xE0) == 0xE0))
                << "not an MP3 stream";
        }
    }

    const std::string viza = m_work + "/Exported.viza";
    answer(viza);
    ASSERT_NO_FATAL_FAILURE(choose({"文件", "导出...", "旧版本viza"}));
    // The viza export writes with no window of its own, so only the file is awaited.
    EXPECT_TRUE(pumpUntil([&] { return std::filesystem::exists(viza); }));
    EXPECT_GT(std::filesystem::file_size(viza), 0u);
    ASSERT_NO_FATAL_FAILURE(dismissAll());

    // ---- 文件 > 导入 > mid: cancelled, then answered, imported and saved ----
    calls = dialogCalls();
    ASSERT_NO_FATAL_FAILURE(choose({"文件", "导入", "mid"}));
    EXPECT_EQ(dialogCalls(), calls + 1);
    EXPECT_TRUE(otherWindows().empty());
    // Imports the MIDI file exported above from this same project.
    answer(midi);
    ASSERT_NO_FATAL_FAILURE(choose({"文件", "导入", "mid"}));
    Qvk::UIMidiImportWindow* import = waitForDialog<Qvk::UIMidiImportWindow>();
    ASSERT_NE(import, nullptr) << "no MIDI import window";
    const int notesBefore = NoteCount(*project());
    // Added to the notes there are, so that the import shows.
    ASSERT_NO_FATAL_FAILURE(press(import, import->getOverwriteBox()->getButton()));
    ASSERT_FALSE(import->getOverwriteBox()->isChecked());
    ASSERT_NO_FATAL_FAILURE(press(import, import->getImportButton()));
    ASSERT_TRUE(pumpUntil([&] { return NoteCount(*project()) > notesBefore; })) << "nothing was imported";
    ASSERT_NO_FATAL_FAILURE(dismissAll());
    // Taken after the import settled, and the file must hold exactly this count after 保存.
    const int notesImported = NoteCount(*project());
    // 另存为 made savedAs the current path, so 保存 must now change that file and not `tune`.
    before = Aged(savedAs);
    ASSERT_NO_FATAL_FAILURE(choose({"文件", "保存"}));
    EXPECT_TRUE(pumpUntil([&] { return std::filesystem::last_write_time(savedAs) != before; }));
    {
        const std::unique_ptr<Qvk::Editor> read = AppTest::ReadProjectBack(savedAs);
        ASSERT_NE(read->getProject(), nullptr);
        EXPECT_EQ(NoteCount(*read->getProject()), notesImported);
    }

    // ---- 文件: the generator, a new project, closing ----
    ASSERT_NO_FATAL_FAILURE(choose({"文件", "生成..."}));
    EXPECT_NE(waitForWindow(), "") << "no generator window";
    ASSERT_NO_FATAL_FAILURE(dismissAll());
    // 新建 only opens a window here; dismissAll closes it, so the imported project stays open until
    // 关闭.
    ASSERT_NO_FATAL_FAILURE(choose({"文件", "新建"}));
    EXPECT_NE(waitForWindow(), "") << "no new-project window";
    ASSERT_NO_FATAL_FAILURE(dismissAll());
    ASSERT_NO_FATAL_FAILURE(choose({"文件", "关闭"}));
    // Closing returns to the start panel, and the program keeps running.
    EXPECT_TRUE(pumpUntil([&] { return project() == nullptr && startPanel() != nullptr; }));
    EXPECT_FALSE(m_app->shouldQuit());
}

TEST_F(MainMenuXServerTest, ShortcutsStillWorkAfterAnUndoRebuiltTheFocusedTrackRow) {
    const std::string path = m_work + "/Two tracks.qvp";
    {
        // Written with its own Editor before startup, like WriteProject, but with a
        // GeneralInstrument and two tracks.
        Qvk::Editor writer;
        Qvk::Project* made = writer.newProjectFromInstrumnetClass(Qvk::GeneralInstrument::StaticClass());
        ASSERT_NE(made, nullptr);
        // Adds tracks until there are two, binding each to the first channel when one exists.
        while (made->getTracksCount() < 2) {
            auto* track = new Qvk::Track();
            made->addTrack(track);
            if (Qvk::Channel* first = made->getFirstChannel()) {
                track->setChannelID(first->getId());
            }
        }
        // One note per track at tick 0, 96 long, with keys counting up from 60.
        int key = 60;
        for (Qvk::Track* track : made->getTracks()) {
            track->addEvent(new Qvk::Track::NoteEvent(key++, 0, 96));
        }
        made->reorder();
        Orv::SException error;
        ASSERT_TRUE(Qvk::ProjectFileSaver::SaveProject(*made, Orv::U8String(path.c_str()),
                                                       Qvk::ProjectFileSaver::SaveKind::Normal, &error))
            << error.message();
    }
    ASSERT_NO_FATAL_FAILURE(startProgram());
    answer(path);
    ASSERT_NO_FATAL_FAILURE(choose({"文件", "打开..."}));
    ASSERT_TRUE(pumpUntil([&] { return project() != nullptr && view() != nullptr; }));
    ASSERT_EQ(project()->getTracksCount(), 2u);
    Qvk::UITrackPanel* tracks = window()->getProjectEditor()->getTrackPanel();
    // Waits until the second row has a height, so clicks into the track list land on laid-out
    // rows.
    ASSERT_TRUE(pumpUntil(
        [&] { return tracks->getTrackItemCount() == 2 && tracks->getTrackItem(1)->getGeometry().getSize().y > 0.0f; }));
    tickFrames(2);

    // Adding a third track is the step the second Ctrl+Z undoes, rebuilding the rows.
    clickOn(tracks->getAddButton(), m_xid);
    ASSERT_TRUE(pumpUntil([&] { return project()->getTracksCount() == 3 && tracks->getTrackItemCount() == 3; }));
    tickFrames(2);
    // The row is taken after the add, and its mute button must be laid out before the click.
    Qvk::UITrack* row = tracks->getTrackItem(1);
    ASSERT_TRUE(pumpUntil([&] { return row->getMuteButton()->getGeometry().getSize().x > 0.0f; }));
    clickOn(row->getMuteButton(), m_xid);
    ASSERT_TRUE(pumpUntil([&] { return project()->getArrangedTracks()[1]->isMute(); })) << "the mute click was lost";
    // Keys from xdotool reach the focused X window, so the main window must have the keyboard
    // focus first.
    ASSERT_TRUE(pumpUntil([&] { return TestSupport::HasKeyboardFocus(m_xid); }, 10.0));

    // The keys go to whatever X window has the focus: the main window, which the clicks left active.
    const auto type = [&](const char* keys) {
        ASSERT_TRUE(pressKeys({keys}));
        settleInput();
    };
    // The first Ctrl+Z undoes the mute, and the second undoes the added track.
    type("ctrl+z");
    ASSERT_TRUE(pumpUntil([&] { return !project()->getArrangedTracks()[1]->isMute(); })) << "the first Ctrl+Z";
    type("ctrl+z");
    ASSERT_TRUE(pumpUntil([&] { return project()->getTracksCount() == 2; })) << "the second Ctrl+Z";
    // After undoing back to the loaded state, the project still counts as modified and the file
    // name box shows '*'.
    ASSERT_TRUE(project()->isModified());
    ASSERT_TRUE(pumpUntil(
        [&] { return std::string(window()->getFileNameBox()->getText().data()).find('*') != std::string::npos; }));

    // Aged so a write by Ctrl+S shows as a change; the '*' must then go.
    const std::filesystem::file_time_type before = Aged(path);
    type("ctrl+s");
    EXPECT_TRUE(pumpUntil([&] { return std::filesystem::last_write_time(path) != before; }, 10.0))
        << "Ctrl+S wrote nothing";
    EXPECT_TRUE(pumpUntil([&] {
        return std::string(window()->getFileNameBox()->getText().data()).find('*') == std::string::npos;
    })) << "the title keeps its *";

    // Space starts playback and a second Space stops it, checked through the editor's player.
    type("space");
    EXPECT_TRUE(pumpUntil([&] { return engine()->getPlayer()->isPlaying(); }, 10.0)) << "Space did not play";
    type("space");
    EXPECT_TRUE(pumpUntil([&] { return !engine()->getPlayer()->isPlaying(); }, 10.0)) << "Space did not stop";

    // A window that took the focus, closed with its own button: the keys come back too.
    ASSERT_NO_FATAL_FAILURE(choose({"编辑", "首选项"}));
    // Read through the application's getter, then cast, so a different window type fails the
    // ASSERT_NE.
    auto* preferences = dynamic_cast<Qvk::UIAppSettingWindow*>(m_app->getAppSettingWindow());
    ASSERT_NE(preferences, nullptr);
    ASSERT_TRUE(shown(preferences));
    // The first page's entry in the page list: the page that shows already.
    ASSERT_FALSE(preferences->getPageList()->getChildren().empty());
    // Clicking the entry of the page already shown moves focus into the preferences window without
    // changing what it shows.
    clickOn(preferences->getPageList()->getChildren()[0], xidOf(preferences->getAppWindow()));
    // Walks up the parent chain from the focused widget; true if it reaches `root`, false at null.
    const auto focusIn = [](const Orv::SWidget* focused, const Orv::SWidget* root) {
        for (; focused != nullptr; focused = focused->getParent()) {
            if (focused == root) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(focusIn(m_app->getFocusedWidget(), preferences)) << "the preferences took no focus";
    // Closed with its own button rather than dismissAll, so the focus has to come back the way a
    // user would get it.
    clickOn(preferences->getCloseButton(), xidOf(preferences->getAppWindow()));
    ASSERT_TRUE(pumpUntil(
        [&] { return m_app->getAppSettingWindow() == nullptr || m_app->getAppSettingWindow()->isDestroyed(); }));
    ASSERT_TRUE(pumpUntil([&] { return TestSupport::HasKeyboardFocus(m_xid); }));
    // Ctrl+Y redoes the track addition, bringing the count back to 3.
    type("ctrl+y");
    EXPECT_TRUE(pumpUntil([&] { return project()->getTracksCount() == 3; }, 10.0)) << "Ctrl+Y after the close";
}

} // namespace
