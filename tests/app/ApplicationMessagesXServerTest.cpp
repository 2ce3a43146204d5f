// The application object in-process on a private X server with a fresh data folder: the messages of the
// launch sequence (first-use notice, obsoleted version), the volume warning, a failed preference write, and
// the dialogs the application opens. No sound device and no network.

#include "app/dialogs/UIMessageWindow.h"
#include "app/dialogs/UIProjectsWindow.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/shell/Application.h"
#include "orvapp/window/SAppWindow.h"
#include "orvgui/controls/SButton.h"
#include "orvgui/style/SWindow_Style.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_30Note.h"
#include "tests/app/ApplicationXServerFixture.h"
#include "tests/qvkeditor/PlayerTestAccess.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/TestFiles.h"
#include "tests/support/XServerTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

using Qvk::UIMessageWindow;

class ApplicationMessagesXServerTest : public AppTest::ApplicationXServerFixture {};

TEST_F(ApplicationMessagesXServerTest, TheObsoletedMessageKeepsTheMainWindowAwayAndItsButtonEnds) {
    start();
    m_app->setObsoleted(Orv::U8String("此版本已停止使用，请更新到最新版本。"));
    ASSERT_TRUE(acknowledgeFirstUse());
    const std::string id = waitForMessage("提示");
    ASSERT_FALSE(id.empty());
    EXPECT_STREQ(message()->getText().data(), "此版本已停止使用，请更新到最新版本。");
    EXPECT_EQ(message()->getIconKind(), 2);
    EXPECT_EQ(m_app->getMainWindow(), nullptr);
    EXPECT_FALSE(m_app->shouldQuit());
    key(id, "Return");
    EXPECT_TRUE(pumpUntil([&] { return m_app->shouldQuit(); }, 10.0));
    EXPECT_EQ(m_app->getMainWindow(), nullptr) << "the main window opened";
}

TEST_F(ApplicationMessagesXServerTest, ClosingTheObsoletedMessageAlsoEnds) {
    start();
    m_app->setObsoleted(Orv::U8String("停用"));
    ASSERT_TRUE(acknowledgeFirstUse());
    ASSERT_FALSE(waitForMessage("提示").empty());
    message()->requestClose();
    EXPECT_TRUE(pumpUntil([&] { return m_app->shouldQuit(); }, 10.0)) << "the program would run on without a window";
    EXPECT_EQ(m_app->getMainWindow(), nullptr);
}

TEST_F(ApplicationMessagesXServerTest, TheVolumeWarningShowsOnceAndClearsTheFlag) {
    start();
    ASSERT_TRUE(acknowledgeFirstUse());
    ASSERT_TRUE(pumpUntil([&] { return m_app->getMainWindow() != nullptr && m_app->getEditor() != nullptr; }));
    Qvk::Player* player = m_app->getEditor()->getPlayer();
    Qvk::PlayerTestAccess::RaiseVolumeProtection(*player);
    const std::string id = waitForMessage("音量警告!");
    ASSERT_FALSE(id.empty());
    EXPECT_FALSE(player->isVolumeProtectionTriggered());
    EXPECT_STREQ(message()->getText().data(), "音量异常！已触发音量保护自动静音！");
    EXPECT_EQ(message()->getIconKind(), 3);
    ASSERT_EQ(message()->getButtons().size(), 1);
    EXPECT_STREQ(message()->getButtons()[0]->getLabel()->getText().data(), "我知道了");
    // The player is looked at every frame: a few more must not bring the warning again.
    tickFrames(4);
    EXPECT_EQ(m_app->getMessageQueue().size(), 1) << "shown more than once";
    key(id, "Return");
    EXPECT_TRUE(pumpUntil([&] { return m_app->getMessageQueue().empty(); }));
}

TEST_F(ApplicationMessagesXServerTest, AFailedPreferenceWriteIsShownOncePerRun) {
    // A file where the data folder should be: the first launch's write of the preferences fails. (A folder
    // in Config.json's place is left alone without a write.)
    std::filesystem::create_directories(std::filesystem::path(dataFolder()).parent_path());
    std::ofstream(dataFolder()) << "not a folder";
    start();
    ASSERT_FALSE(m_app->getMessageQueue().empty());
    EXPECT_STREQ(m_app->getMessageQueue().front()->title.data(), "警告");
    EXPECT_FALSE(m_app->getUserConfig().save());
    EXPECT_FALSE(m_app->getUserConfig().save());
    EXPECT_EQ(m_app->getMessageQueue().size(), 1) << "a second failure was shown again";
    const std::string id = waitForMessage("警告");
    ASSERT_FALSE(id.empty());
    key(id, "Return");
    // The launch sequence goes on behind it.
    EXPECT_TRUE(acknowledgeFirstUse());
}

TEST_F(ApplicationMessagesXServerTest, TheDialogLaunchersOpenTheirWindowsOverTheMainWindow) {
    ASSERT_TRUE(startToMainWindow());
    // The project settings window opens only over an open project.
    ASSERT_NE(m_app->getEditor()->newProjectFromInstrumnetClass(
                  Qvk::Instrument_Preset_PaperStripMusicBox_30Note::StaticClass()),
              nullptr);
    // Shown maximised: the window has taken the manager's size.
    const std::string mainId = xidOf(m_app->getMainWindow()->getAppWindow());
    ASSERT_TRUE(pumpUntil([&] {
        const TestSupport::XWindowRect rect = geometry(mainId);
        const Orv::SVec2 size = m_app->getMainWindow()->getGeometry().getSize();
        return m_app->getMainWindow()->getAppWindow()->isMaximized() && rect.width == static_cast<int>(size.x) &&
               rect.height == static_cast<int>(size.y);
    }));
    tickFrames(2);
    const TestSupport::XWindowRect main = geometry(mainId);

    struct Case {
        const char* title;
        int width;
        int height;
        bool monopoly;
        void (Qvk::Application::*open)();
    };
    const Case cases[] = {
        {"首选项", 550, 500, true, &Qvk::Application::showAppSettingWindow},
        {"新建工程", 600, 400, true, &Qvk::Application::showNewProjectWindow},
        {"工程设置", 450, 300, false, &Qvk::Application::showProjectSettingWindow},
        {"自动备份", 350, 500, true, &Qvk::Application::showAutoSavedProjectsWindow},
        {"示例工程", 500, 600, true, &Qvk::Application::showExampleProjectsWindow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Orv::SWidget* monopolyBefore = m_app->getMonopolyWindow();
        (m_app.get()->*c.open)();
        ASSERT_TRUE(pumpUntil([&] { return mappedCount(c.title) == 1; }));
        tickFrames(2);
        const std::string id = TestSupport::FindMappedWindow(*s_server, c.title);
        const TestSupport::XWindowRect rect = geometry(id);
        EXPECT_EQ(rect.width, c.width);
        EXPECT_EQ(rect.height, c.height);
        EXPECT_NEAR(rect.x + rect.width / 2.0, main.x + main.width / 2.0, 2.0);
        EXPECT_NEAR(rect.y + rect.height / 2.0, main.y + main.height / 2.0, 2.0);
        auto* window = dynamic_cast<Orv::SAbstractWindow*>(m_app->getMonopolyWindow());
        if (c.monopoly) {
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(window->getTitle(), Orv::U8String(c.title));
        } else {
            EXPECT_EQ(m_app->getMonopolyWindow(), monopolyBefore);
        }
    }

    // Opening the preferences again replaces the open one.
    Orv::SAbstractWindow* first = m_app->getAppSettingWindow();
    ASSERT_NE(first, nullptr);
    m_app->showAppSettingWindow();
    EXPECT_TRUE(pumpUntil([&] {
        // The window now open is on screen, and the one before has gone from it.
        Orv::SAbstractWindow* shown = m_app->getAppSettingWindow();
        return shown != nullptr && shown->getAppWindow() != nullptr && mapped(xidOf(shown->getAppWindow())) &&
               mappedCount("首选项") == 1;
    }));
    EXPECT_EQ(mappedCount("首选项"), 1);
    EXPECT_NE(m_app->getAppSettingWindow(), nullptr);

    ASSERT_NE(m_app->getProjectSettingWindow(), nullptr);
    m_app->closeProjectSettingWindow();
    EXPECT_TRUE(pumpUntil([&] { return mappedCount("工程设置") == 0; }));
    EXPECT_EQ(m_app->getProjectSettingWindow(), nullptr);
}

} // namespace
