// The projects window in the running application on a private X server: the auto-saves of the data folder
// listed newest first with the note, one opened by a real click on "打开" (the window goes, the project is a
// copy outside the recent list, the recovery notice follows), a gone or broken auto-save reported without the
// notice, the examples of the shipped package opened as examples without it, and an empty list without a
// folder.
// The auto-save list goes to the test-output folder as a screen shot. Also the running tutorial the
// application holds: its step's time runs with the frames and user actions reach it.

#include "app/dialogs/UIMessageWindow.h"
#include "app/dialogs/UIProjectsWindow.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/services/Tutorial.h"
#include "app/shell/Application.h"
#include "orvapp/window/SAppWindow.h"
#include "orvcore/image/SBitmap.h"
#include "orvgui/widget/SLabel.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/project/Project.h"
#include "tests/app/ApplicationXServerFixture.h"
#include "tests/support/TestData.h"
#include "tests/support/TestFiles.h"
#include "tests/support/XWindowProbe.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Qvk::UIProjectsWindow;
using Qvk::UIProjectsWindow_ProjectItem;

// The notice the application queues after an auto-save is opened; `Has` matches message bodies
// against it exactly, so any change to the application's wording breaks these checks.
const char* const RecoveryNotice = "当前工程为自动备份工程，目前处于临时恢复状态，请及时保存！";
// The failure text expected when an auto-save cannot be opened, either because the file is gone or
// because it is not a project.
const char* const kOpenFailedText = "打开工程文件失败！请检查文件是否被其他程序占用，或位置已被移动。";
// Fixed base for the auto-saves' file times. The tests offset from it by whole minutes, so the
// expected newest-first order is known in advance.
constexpr int64_t kBaseTime = 1767322800; // 2026-01-02 03:00:00 UTC

// Builds an item's expected date with `localtime_r` and the same "%Y-%m-%d %H:%M:%S" pattern, so
// the comparison holds in whatever time zone the test machine uses.
std::string LocalText(int64_t seconds) {
    const time_t time = static_cast<time_t>(seconds);
    std::tm local{};
    localtime_r(&time, &local);
    // The pattern yields 19 characters for a four-digit year, which fits in 32 bytes with the
    // terminating zero.
    char text[32] = {};
    std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

class ProjectsWindowXServerTest : public AppTest::ApplicationXServerFixture {
protected:
    // Names xdotool for the fixture because the first test moves the pointer and clicks through
    // `s_server->xdotool`.
    ProjectsWindowXServerTest() : ApplicationXServerFixture({"xdotool"}) {}

    std::string autoSaved() const { return dataFolder() + "/AutoSaved"; }
    // A copy of the fixture project in the AutoSaved folder, last written at `seconds`.
    std::string saveCopy(const std::string& name, int64_t seconds) {
        // The folder may not exist yet in a fresh data folder, so it is created before the first
        // copy.
        std::filesystem::create_directories(autoSaved());
        const std::string path = autoSaved() + "/" + name;
        std::filesystem::copy_file(std::string(QVK_TEST_DATA_DIR) + "/projects/format0_paperstrip30.qvp", path,
                                   std::filesystem::copy_options::overwrite_existing);
        // Sets both the access time and the modification time to `seconds`. The list's order and
        // each item's date are checked against these times. An EXPECT is used so a failed call is
        // reported without stopping the test.
        struct timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
        EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        return path;
    }
    // The order matters: start, answer the first-use prompt, then wait for the main window, the
    // editor and the app window before waiting for the main window to catch up. Failures here only
    // return from `launch`, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void launch() {
        start();
        ASSERT_TRUE(acknowledgeFirstUse());
        ASSERT_TRUE(pumpUntil([&] {
            return m_app->getMainWindow() != nullptr && m_app->getEditor() != nullptr &&
                   m_app->getMainWindow()->getAppWindow() != nullptr;
        }));
        ASSERT_TRUE(caughtUp(m_app->getMainWindow()));
    }
    // Opens the window through the application's opener; the window once it is mapped, or null.
    UIProjectsWindow* openWindow(void (Qvk::Application::*opener)(), const char* title) {
        (m_app.get()->*opener)();
        // Exactly one mapped window with the title is required; a second one would also fail this
        // wait.
        if (!pumpUntil([&] { return mappedCount(title) == 1; })) {
            return nullptr;
        }
        // The monopoly window is checked for both its type and its title, so another modal window
        // never passes as this one.
        auto* window = dynamic_cast<UIProjectsWindow*>(m_app->getMonopolyWindow());
        if (window == nullptr || window->getTitle() != Orv::U8String(title)) {
            return nullptr;
        }
        EXPECT_TRUE(caughtUp(window));
        return window;
    }
    // Answers every queued message in turn; their titles and texts.
    std::vector<std::pair<std::string, std::string>> drainMessages() {
        std::vector<std::pair<std::string, std::string>> seen;
        // Stops after ten rounds, so a queue that never shrinks cannot hold the test forever.
        for (int i = 0; i < 10 && !m_app->getMessageQueue().empty(); ++i) {
            const int before = m_app->getMessageQueue().size();
            const Qvk::MessageInfo* front = m_app->getMessageQueue().front();
            // The title and text are taken from the queue's front before its window appears. An
            // entry whose window never shows is still recorded, and the loop then breaks.
            seen.emplace_back(front->title.data(), front->text.data());
            if (!pumpUntil([&] { return message() != nullptr && message()->getAppWindow() != nullptr; })) {
                break;
            }
            message()->requestClose();
            // Waiting for the queue to fall below `before` makes the next round read the following
            // entry rather than the one just closed.
            pumpUntil([&] { return m_app->getMessageQueue().size() < before; });
        }
        return seen;
    }
    // Compares bodies only, and whole strings: a text that merely contains `text` does not count.
    static bool Has(const std::vector<std::pair<std::string, std::string>>& messages, const char* text) {
        for (const auto& [title, body] : messages) {
            if (body == text) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(ProjectsWindowXServerTest, AnAutoSaveOpensByItsButtonWithTheRecoveryNotice) {
    // Waltz is the oldest auto-save (base − 120), Untitled is next (base − 60) and Minuet is the
    // newest (base).
    saveCopy("AutoSaved-Waltz.qvp", kBaseTime - 120);
    const std::string newest = saveCopy("AutoSaved-Minuet.qvp", kBaseTime);
    saveCopy("AutoSaved-untitled.qvp", kBaseTime - 60);
    // Song is newer than every auto-save but lacks the "AutoSaved-" prefix. The list must still
    // hold three items, so this file has to be left out.
    saveCopy("Song.qvp", kBaseTime + 60); // not an auto-save
    ASSERT_NO_FATAL_FAILURE(launch());
    // Snapshot of the recent list, used later to show that opening the auto-save added nothing to
    // it.
    const Orv::SArray<Orv::U8String> recentBefore = m_app->getRecentProjects();

    UIProjectsWindow* window = openWindow(&Qvk::Application::showAutoSavedProjectsWindow, "自动备份");
    ASSERT_NE(window, nullptr);
    // Held as a widget reference so the test can later tell that the window was destroyed; a raw
    // pointer could not show that.
    Orv::SWidgetRef<UIProjectsWindow> kept(window);
    // Mode 0 is the auto-save list; the example test expects mode 1.
    EXPECT_EQ(window->getMode(), 0);
    EXPECT_STREQ(window->getNote()->getText().data(), "*自动备份最多储存10个工程\n意外退出未保存的工程可以在此处找回");
    const auto& items = window->getItems();
    ASSERT_EQ(items.size(), 3);
    const char* const titles[] = {"AutoSaved-Minuet", "AutoSaved-untitled", "AutoSaved-Waltz"};
    const int64_t times[] = {kBaseTime, kBaseTime - 60, kBaseTime - 120};
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_STREQ(items[i]->getTitle().data(), titles[i]);
        EXPECT_EQ(items[i]->getDate(), Orv::U8String(LocalText(times[i]).c_str()));
        EXPECT_EQ(items[i]->getWindow(), window);
        EXPECT_TRUE(items[i]->getExampleName().empty());
    }
    // Compared as paths, element by element, so the string spellings of the two paths need not
    // match.
    EXPECT_EQ(std::filesystem::path(items[0]->getPath().data()), std::filesystem::path(newest));

    // As the screen shows it.
    const std::string xid = xidOf(window->getAppWindow());
    const TestSupport::XWindowRect shown = geometry(xid);
    // The screen shot is taken only when the `import` tool is found; otherwise this part is
    // skipped.
    if (!TestSupport::FindTool("import").empty()) {
        const std::string shot = (TestSupport::TestOutputDir() / "ProjectsWindow_AutoSaved.png").string();
        // Crops the root window to the window's rectangle as "WxH+X+Y"; for example, a 350×400
        // window at 10,20 gives "350x400+10+20". `+repage` drops the leftover page offset from the
        // saved PNG.
        s_server->run({"import", "-window", "root", "-crop",
                       std::to_string(shown.width) + "x" + std::to_string(shown.height) + "+" +
                           std::to_string(shown.x) + "+" + std::to_string(shown.y),
                       "+repage", "png24:" + shot});
        Orv::SBitmap picture{Orv::U8String(shot.c_str())};
        EXPECT_EQ(picture.getWidth(), 350u) << "no screen shot at " << shot;
    }

    // A real click on the first item's "打开".
    Orv::SBorder* button = items[0]->getOpenButton();
    // Activation is synced, then the test waits up to 10 s for keyboard focus so the click reaches
    // this window. The wait's result is not checked.
    s_server->xdotool({"windowactivate", "--sync", xid});
    pumpUntil([&] { return TestSupport::HasKeyboardFocus(xid); }, 10.0);
    pointAt(button, xid);
    s_server->xdotool({"click", "1"});
    // The click must close the window: the reference either clears or reports that the window is
    // destroyed.
    ASSERT_TRUE(pumpUntil([&] { return kept.get() == nullptr || kept->isDestroyed(); })) << "the window stayed";
    // The current path is the auto-save's own file.
    EXPECT_EQ(m_app->getCurrentProjectPath(), Orv::U8String(newest.c_str()));
    Qvk::Project* project = m_app->getEditor()->getProject();
    ASSERT_NE(project, nullptr);
    EXPECT_TRUE(project->isDisableSelfSave()) << "a recovered copy is never saved over itself";
    EXPECT_EQ(m_app->getRecentProjects().size(), recentBefore.size()) << "the copy joined the recent list";
    const auto messages = drainMessages();
    EXPECT_TRUE(Has(messages, RecoveryNotice));
    EXPECT_FALSE(Has(messages, kOpenFailedText));
    EXPECT_EQ(mappedCount("自动备份"), 0);
}

TEST_F(ProjectsWindowXServerTest, ALongNameStaysOnItsRowWithAnEllipsis) {
    // The name is "AutoSaved-" plus 200 x's, 210 characters in all, far wider than a row.
    const std::string longName = "AutoSaved-" + std::string(200, 'x');
    saveCopy(longName + ".qvp", kBaseTime);
    saveCopy("AutoSaved-Short.qvp", kBaseTime - 60);
    ASSERT_NO_FATAL_FAILURE(launch());
    UIProjectsWindow* window = openWindow(&Qvk::Application::showAutoSavedProjectsWindow, "自动备份");
    ASSERT_NE(window, nullptr);
    const auto& items = window->getItems();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(std::string(items[0]->getTitle().data()), longName) << "the entry keeps the whole name";
    Orv::SLabel* title = items[0]->getTitleLabel();
    ASSERT_NE(title, nullptr);
    // One line inside the row, left of the open button, as tall as a short name's, and the row too.
    const auto& label = title->getGeometry();
    // Equal heights with the short name's label mean the long title stays on one line.
    EXPECT_FLOAT_EQ(label.getSize().y, items[1]->getTitleLabel()->getGeometry().getSize().y);
    const auto& button = items[0]->getOpenButton()->getGeometry();
    // A 0.5-pixel slack allows for rounding at the label's right edge.
    EXPECT_LE(label.getAbsolutePosition().x + label.getSize().x, button.getAbsolutePosition().x + 0.5f);
    EXPECT_FLOAT_EQ(items[0]->getGeometry().getSize().y, items[1]->getGeometry().getSize().y);
}

TEST_F(ProjectsWindowXServerTest, AGoneOrBrokenAutoSaveIsReportedWithoutTheRecoveryNotice) {
    // The file is removed only after the window has listed it, so the item points at a missing
    // file.
    const std::string path = saveCopy("AutoSaved-Gone.qvp", kBaseTime);
    ASSERT_NO_FATAL_FAILURE(launch());
    const Orv::U8String pathBefore = m_app->getCurrentProjectPath();
    Qvk::Project* before = m_app->getEditor()->getProject();
    UIProjectsWindow* window = openWindow(&Qvk::Application::showAutoSavedProjectsWindow, "自动备份");
    ASSERT_NE(window, nullptr);
    Orv::SWidgetRef<UIProjectsWindow> kept(window);
    ASSERT_EQ(window->getItems().size(), 1);
    std::filesystem::remove(path);
    // The item is opened by a direct call here, not by a click.
    window->getItems()[0]->open();
    // The window closes even though the open fails.
    EXPECT_TRUE(kept.get() == nullptr || kept->isDestroyed());
    const auto messages = drainMessages();
    EXPECT_TRUE(Has(messages, kOpenFailedText));
    EXPECT_FALSE(Has(messages, RecoveryNotice)) << "a notice of a recovery that did not happen";
    // The project and path from before the window opened must both be unchanged.
    EXPECT_EQ(m_app->getEditor()->getProject(), before);
    EXPECT_EQ(m_app->getCurrentProjectPath(), pathBefore);

    // One that is there but is no project: the reader's error, and no notice either.
    std::ofstream(autoSaved() + "/AutoSaved-Broken.qvp", std::ios::binary) << "not a project file";
    window = openWindow(&Qvk::Application::showAutoSavedProjectsWindow, "自动备份");
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->getItems().size(), 1);
    window->getItems()[0]->open();
    const auto broken = drainMessages();
    ASSERT_FALSE(broken.empty());
    EXPECT_EQ(broken[0].first, "错误");
    EXPECT_FALSE(Has(broken, RecoveryNotice));
    EXPECT_EQ(m_app->getEditor()->getProject(), before);
}

TEST_F(ProjectsWindowXServerTest, WithoutAnAutoSavedFolderTheListIsEmptyWithTheNote) {
    ASSERT_NO_FATAL_FAILURE(launch());
    // The folder is removed after launch, so it is absent when the window lists its contents.
    std::filesystem::remove_all(autoSaved());
    UIProjectsWindow* window = openWindow(&Qvk::Application::showAutoSavedProjectsWindow, "自动备份");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->getItems().empty());
    EXPECT_FALSE(window->getNote()->getText().empty());
    // No item was opened, so the window is closed by the test itself.
    window->destroyAll(false);
}

TEST_F(ProjectsWindowXServerTest, AnExampleOpensAsAnExampleWithoutTheRecoveryNotice) {
    ASSERT_NO_FATAL_FAILURE(launch());
    // Clears messages from start-up, so the later checks see only those that follow opening the
    // example.
    drainMessages();
    UIProjectsWindow* window = openWindow(&Qvk::Application::showExampleProjectsWindow, "示例工程");
    ASSERT_NE(window, nullptr);
    Orv::SWidgetRef<UIProjectsWindow> kept(window);
    EXPECT_EQ(window->getMode(), 1);
    EXPECT_EQ(window->getNote()->getText().data()[0], 'T');
    // The package is located beside the running test program, via /proc/self/exe.
    const Orv::U8String package = Orv::U8String(
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "resources/examples.pkg").c_str());
    // The window's items must match this listing one to one, in the same order.
    const Orv::SArray<UIProjectsWindow::Entry> entries = UIProjectsWindow::ListExamples(package);
    ASSERT_GE(entries.size(), 1) << "the build ships examples";
    const auto& items = window->getItems();
    ASSERT_EQ(items.size(), entries.size());
    for (int i = 0; i < items.size(); ++i) {
        const unsigned at = static_cast<unsigned>(i);
        EXPECT_EQ(items[at]->getTitle(), entries[at].title);
        EXPECT_EQ(items[at]->getExampleName(), entries[at].exampleName);
        EXPECT_TRUE(items[at]->getDate().empty());
        EXPECT_TRUE(items[at]->getPath().empty());
    }
    const Orv::U8String name = items[0]->getExampleName();
    items[0]->open();
    EXPECT_TRUE(kept.get() == nullptr || kept->isDestroyed());
    // Opening an example may finish over later frames; two more frames run after the project
    // appears, before the checks.
    pumpUntil([&] { return m_app->getEditor()->getProject() != nullptr; });
    tickFrames(2);
    Qvk::Project* project = m_app->getEditor()->getProject();
    ASSERT_NE(project, nullptr);
    EXPECT_TRUE(project->isExampleProject());
    // For example, an example named "Foo" gives "examples:/Foo.qvp".
    EXPECT_EQ(m_app->getCurrentProjectPath(), Orv::U8String("examples:/") + name + Orv::U8String(".qvp"));
    const auto messages = drainMessages();
    EXPECT_FALSE(Has(messages, RecoveryNotice));
    EXPECT_FALSE(Has(messages, kOpenFailedText));
}

TEST_F(ProjectsWindowXServerTest, TheApplicationHoldsTheRunningTutorial) {
    ASSERT_NO_FATAL_FAILURE(launch());
    EXPECT_EQ(Qvk::GTutorial, nullptr) << "the program starts no tutorial";
    // With no tutorial running, this call must do nothing at all.
    m_app->notifyTutorialAction(Orv::U8String("sequencer-play")); // nothing runs: nothing happens
    auto tutorial = std::make_unique<Qvk::Tutorial>();
    // One default step, so `steps[0]` exists and its elapsed time can be watched.
    tutorial->steps.append(Qvk::Tutorial::Step());
    std::vector<std::string> actions;
    tutorial->actionHandler = [&](const Orv::U8String& action) { actions.emplace_back(action.data()); };
    // The raw pointer is taken before the move, because the unique_ptr is empty afterwards.
    Qvk::Tutorial* running = tutorial.get();
    m_app->setTutorial(std::move(tutorial));
    EXPECT_EQ(Qvk::GTutorial, running);
    // The step's time reaches 0.2 s only if the application's frames advance it.
    EXPECT_TRUE(pumpUntil([&] { return running->steps[0].elapsedTime > 0.2f; })) << "the step's time stands still";
    m_app->notifyTutorialAction(Orv::U8String("sequencer-play"));
    EXPECT_EQ(actions, std::vector<std::string>{"sequencer-play"});
    // Clears the global and drops the tutorial before `actions`, which its handler captures by
    // reference, goes out of scope.
    m_app->setTutorial(nullptr);
    EXPECT_EQ(Qvk::GTutorial, nullptr);
}

} // namespace
