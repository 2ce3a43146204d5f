// The start panel and its open menu in-process on the private X server, with the application object, a fresh
// data folder, no sound device and (unless a test sets one) no service address: the tiles, the recent list
// with its double click, clearing the history, the version line, the open menu with its badges and the
// footer's links.

#include "app/dialogs/UIProjectsWindow.h"
#include "app/mainwindow/UIInitPanel.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/mainwindow/UIOpenMenu.h"
#include "app/shell/Application.h"
#include "orvapp/window/SAppWindow.h"
#include "orvcore/error/SException.h"
#include "orvcore/image/SBitmap.h"
#include "orvcore/time/STime.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/controls/STextEditBox.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SWidget_Style.h"
#include "orvgui/widget/SLabel.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/files/ProjectFileSaver.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_30Note.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"
#include "qvkver/ApplicationVersion.h"
#include "tests/app/ApplicationXServerFixture.h"
#include "tests/app/HttpMockServer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPng.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Qvk::UIInitPanel;
using Qvk::UIOpenMenu;

const char* const OpenFailedText = "打开工程文件失败！请检查文件是否被其他程序占用，或位置已被移动。";

// Keeps what the program hands to the shell instead of starting a browser.
class ShellRecordingApplication : public Qvk::Application {
public:
    void shellExecute(const Orv::U8String& path) override { opened.emplace_back(path.data()); }
    std::vector<std::string> opened;
};

std::string VersionText() {
    return Qvk::ApplicationVersion::GetVersion().toString().data();
}

bool IsVisible(const Orv::SWidget* widget) {
    return widget->getStyle()->getVisibility() != Orv::EVisibility::Collapsed;
}

// The texts of every label below `widget`, in tree order.
void CollectLabels(Orv::SWidget* widget, std::vector<std::string>& texts) {
    if (auto* label = dynamic_cast<Orv::SLabel*>(widget)) {
        texts.emplace_back(label->getText().data());
    }
    for (Orv::SWidget* child : widget->getChildren()) {
        CollectLabels(child, texts);
    }
}

bool HasLabel(Orv::SWidget* widget, const std::string& text) {
    std::vector<std::string> texts;
    CollectLabels(widget, texts);
    for (const std::string& found : texts) {
        if (found == text) {
            return true;
        }
    }
    return false;
}

class StartPanelXServerTest : public AppTest::ApplicationXServerFixture {
protected:
    StartPanelXServerTest() : ApplicationXServerFixture({"import"}) {}

    // Starts the application (a first start answers the first-use notice) and waits for the main window.
    void start(bool firstStart = true) {
        m_app = std::make_unique<ShellRecordingApplication>();
        // As after the first start's welcome, which would lie over the panel.
        m_app->getUsageInfo().setFirstWelcome(false);
        if (firstStart) {
            ASSERT_TRUE(acknowledgeFirstUse());
        }
        openedMainWindow();
    }
    void openedMainWindow() {
        ASSERT_TRUE(pumpUntil([&] {
            Qvk::UIMainWindow* window = m_app->getMainWindow();
            return window != nullptr && window->getAppWindow() != nullptr && mapped(xidOf(window->getAppWindow()));
        }));
        ASSERT_TRUE(caughtUp(window()));
        // The splash fades out over the window once it has handed on.
        ASSERT_TRUE(pumpUntil([&] { return m_app->getLaunchWindow() == nullptr; }));
        m_xid = xidOf(window()->getAppWindow());
    }
    // Waits until no part of the window is in a transition, then lets it draw; whether it got there.
    bool atRest(Orv::SAbstractWindow* window) {
        // A transition starts at the tick after its state changed.
        tickFrames(2);
        const bool done = pumpUntil([&] {
            for (const Orv::SGuiContext::WindgetInfo& part : window->getContext()->getWidgets()) {
                if (part.widget->isTransitioning()) {
                    return false;
                }
            }
            return true;
        });
        tickFrames(2);
        return done;
    }
    void restart() {
        m_app.reset();
        start(false);
    }

    Qvk::UIMainWindow* window() const { return m_app->getMainWindow(); }
    ShellRecordingApplication& app() const { return static_cast<ShellRecordingApplication&>(*m_app); }
    UIInitPanel* panel() const {
        const Orv::SArray<Orv::SWidget*>& content = window()->getContentHost()->getChildren();
        for (Orv::SWidget* child : content) {
            if (auto* found = dynamic_cast<UIInitPanel*>(child); found != nullptr && !found->isDestroyed()) {
                return found;
            }
        }
        return nullptr;
    }
    UIOpenMenu* openMenu() const { return dynamic_cast<UIOpenMenu*>(m_app->getPopupedWindow()); }
    std::vector<std::string> recentIds() const {
        std::vector<std::string> ids;
        for (Orv::SWidget* entry : panel()->getRecentList()->getChildren()) {
            if (!entry->isDestroyed()) {
                ids.emplace_back(entry->getIDName().data());
            }
        }
        return ids;
    }

    // The recent list file as a start finds it.
    void writeRecentList(const std::vector<std::string>& paths) {
        std::filesystem::create_directories(dataFolder());
        std::ofstream out(dataFolder() + "/RecentProjects.list");
        for (const std::string& path : paths) {
            out << path << "\n";
        }
    }
    std::string readFile(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // A project of the 30-note box with one note.
    static void WriteProject(const std::string& path) {
        Qvk::Editor editor;
        Qvk::Project* project =
            editor.newProjectFromInstrumnetClass(Qvk::Instrument_Preset_PaperStripMusicBox_30Note::StaticClass());
        ASSERT_NE(project, nullptr);
        project->getArrangedTracks()[0]->addEvent(new Qvk::Track::NoteEvent(72, 0, 48));
        Orv::SException error;
        ASSERT_TRUE(Qvk::ProjectFileSaver::SaveProject(*project, Orv::U8String(path.c_str()),
                                                       Qvk::ProjectFileSaver::SaveKind::Normal, &error))
            << error.message();
    }
    std::string home() const { return m_home->path().string(); }

    void click(Orv::SWidget* widget, const std::string& xid) {
        pointAt(widget, xid);
        s_server->xdotool({"click", "1"});
        settleInput();
    }
    // `count` clicks `delayMs` apart where the pointer is, while the application keeps running frames.
    void clickRepeated(int count, int delayMs) {
        const pid_t pid = s_server->spawn(
            {"xdotool", "click", "--repeat", std::to_string(count), "--delay", std::to_string(delayMs), "1"});
        ASSERT_GT(pid, 0);
        int status = 0;
        ASSERT_TRUE(pumpUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }));
        settleInput();
    }
    std::string screenshot(const std::string& name) const {
        const std::string path = (TestSupport::TestOutputDir() / (name + ".png")).string();
        s_server->run({"import", "-window", "root", "png32:" + path});
        return path;
    }
    // Pops the open menu up with the drop-down button.
    UIOpenMenu* popUpOpenMenu() {
        click(panel()->getDropDownButton(), m_xid);
        UIOpenMenu* menu = nullptr;
        EXPECT_TRUE(pumpUntil([&] {
            menu = openMenu();
            return menu != nullptr && menu->getAppWindow() != nullptr && mapped(xidOf(menu->getAppWindow()));
        }));
        if (menu != nullptr) {
            EXPECT_TRUE(caughtUp(menu));
        }
        return menu;
    }

    // Closes the projects windows the open menu opened.
    void closeProjectsWindows() {
        for (Qvk::UIProjectsWindow* window : openWindows<Qvk::UIProjectsWindow>()) {
            window->destroyAll(false);
        }
        m_app->setMonopolyWindow(nullptr);
        // Destroyed windows are deleted at the end of a frame.
        tickFrames(2);
    }

    std::string m_xid;
};

TEST_F(StartPanelXServerTest, ShowsTheTilesTheRecentProjectsAndTheVersions) {
    writeRecentList({"/music/Waltz.qvp", "/music/中文曲.qvp", "/music/Old.viza"});
    start();
    UIInitPanel* shown = panel();
    ASSERT_NE(shown, nullptr) << "no start panel without a project";
    EXPECT_EQ(shown->getOwnerWindow(), window());
    for (const char* text : {"新建", "打开", "最近使用：", "清除历史记录", "官网", "更新日志"}) {
        EXPECT_TRUE(HasLabel(shown, text)) << text;
    }
    EXPECT_EQ(recentIds(), (std::vector<std::string>{"/music/Waltz.qvp", "/music/中文曲.qvp", "/music/Old.viza"}));
    EXPECT_TRUE(HasLabel(shown->getRecentList(), "/music/中文曲.qvp"));
    // No service address: nothing was asked, so there is no latest version to show.
    EXPECT_EQ(std::string(shown->getVersionLine()->getText().data()),
              "Quavertonwick  |  当前版本：" + VersionText() + "  |");
    // A fresh usage record: the open tile's badge shows.
    EXPECT_TRUE(IsVisible(shown->getOpenBadge()));

    // The tiles stand out light on the dark work area.
    EXPECT_TRUE(atRest(window()));
    const std::string path = screenshot("StartPanel_Tiles");
    Orv::SBitmap picture;
    ASSERT_TRUE(picture.loadFromFile(Orv::U8String(path.c_str()))) << path;
    const Orv::SRectF tile = shown->getNewTile()->getGeometry().getRect();
    const TestSupport::XWindowRect client = geometry(m_xid);
    const auto brightness = [&](float x, float y) {
        const unsigned char* p =
            picture.data() + picture.getPixelID(client.x + static_cast<int>(x), client.y + static_cast<int>(y));
        return p[0] + p[1] + p[2];
    };
    EXPECT_GT(brightness(tile.left + 6.0f, tile.top + 6.0f), brightness(tile.left - 6.0f, tile.top + 6.0f))
        << "the new tile is not lighter than around it";
}

TEST_F(StartPanelXServerTest, AnUnreachableServiceShowsErrorForTheLatestVersion) {
    const HttpTest::ClosedPort closed;
    m_app = std::make_unique<ShellRecordingApplication>();
    m_app->getUsageInfo().setFirstWelcome(false);
    Qvk::WebServiceSettings settings;
    settings.baseUrl = Orv::U8String(closed.address().c_str());
    m_app->setWebService(settings);
    ASSERT_TRUE(acknowledgeFirstUse());
    const std::string failure = waitForMessage("提示");
    ASSERT_FALSE(failure.empty());
    key(failure, "Return");
    openedMainWindow();
    ASSERT_NE(panel(), nullptr);
    EXPECT_EQ(std::string(panel()->getVersionLine()->getText().data()),
              "Quavertonwick  |  当前版本：" + VersionText() + "  |  最新版本：Error  |");
}

TEST_F(StartPanelXServerTest, TheVersionLineNamesTheLatestVersionOnlyWhenOneWasAsked) {
    const Qvk::Version own(1, 2, 3);
    EXPECT_EQ(std::string(UIInitPanel::VersionLine(own, Qvk::Version(0, 0, 0), false).data()),
              "Quavertonwick  |  当前版本：1.2.3  |");
    EXPECT_EQ(std::string(UIInitPanel::VersionLine(own, Qvk::Version(0, 0, 0), true).data()),
              "Quavertonwick  |  当前版本：1.2.3  |  最新版本：Error  |");
    EXPECT_EQ(std::string(UIInitPanel::VersionLine(own, Qvk::Version(1, 3, 0), true).data()),
              "Quavertonwick  |  当前版本：1.2.3  |  最新版本：1.3.0  |");
}

// The double-click rule on its own clock: two clicks on one entry under 0.2 s apart choose it, a third
// quick click starts a new pair, and clicks on two different entries are never a pair.
TEST_F(StartPanelXServerTest, ADoubleClickIsTwoClicksOnOneEntryUnderAFifthOfASecond) {
    start();
    struct Click {
        const char* path;
        int64_t at; // microseconds
        const char* chosen;
    };
    const struct {
        const char* name;
        std::vector<Click> clicks;
    } cases[] = {
        {"0.19 s apart", {{"/a.qvp", 1000000, ""}, {"/a.qvp", 1190000, "/a.qvp"}}},
        {"0.21 s apart", {{"/a.qvp", 1000000, ""}, {"/a.qvp", 1210000, ""}}},
        {"0.21 s, then 0.1 s", {{"/a.qvp", 1000000, ""}, {"/a.qvp", 1210000, ""}, {"/a.qvp", 1310000, "/a.qvp"}}},
        {"two entries", {{"/a.qvp", 1000000, ""}, {"/b.qvp", 1100000, ""}}},
        {"two entries, then the second again",
         {{"/a.qvp", 1000000, ""}, {"/b.qvp", 1100000, ""}, {"/b.qvp", 1200000, "/b.qvp"}}},
    };
    for (const auto& test : cases) {
        UIInitPanel::ConstructArgs args = UIInitPanel::MakeConstructArgs();
        auto* detached = Orv::ControlParts::Make<UIInitPanel>(args);
        for (const Click& click : test.clicks) {
            detached->recentEntryClicked(Orv::U8String(click.path), click.at);
            EXPECT_STREQ(detached->getPendingOpenPath().data(), click.chosen) << test.name << " at " << click.at;
        }
        detached->destroyAll(false);
    }
    // Three quick clicks choose once: the third finds the pair used up.
    UIInitPanel::ConstructArgs args = UIInitPanel::MakeConstructArgs();
    auto* detached = Orv::ControlParts::Make<UIInitPanel>(args);
    detached->recentEntryClicked(Orv::U8String("/a.qvp"), 1000000);
    detached->recentEntryClicked(Orv::U8String("/a.qvp"), 1050000);
    detached->recentEntryClicked(Orv::U8String("/b.qvp"), 1080000);
    detached->recentEntryClicked(Orv::U8String("/b.qvp"), 1100000);
    EXPECT_STREQ(detached->getPendingOpenPath().data(), "/b.qvp") << "a new pair after the used one";
    detached->destroyAll(false);
}

TEST_F(StartPanelXServerTest, ADoubleClickOnARecentEntryOpensItsProjectOnTheNextTick) {
    const std::string waltz = home() + "/Waltz.qvp";
    const std::string minuet = home() + "/Minuet.qvp";
    WriteProject(waltz);
    WriteProject(minuet);
    writeRecentList({waltz, minuet, home() + "/Moved.qvp"});
    start();
    ASSERT_NE(panel(), nullptr);
    ASSERT_EQ(recentIds().size(), 3u);

    // Two clicks further apart than a double click are two single clicks. The program times a click when it
    // takes it, so the second is sent only once its own clock is well past the pair's fifth of a second.
    pointAt(panel()->getRecentList()->getChildren()[1], m_xid);
    clickRepeated(1, 0);
    const int64_t tookFirst = Orv::STime::Now().asMicroseconds();
    ASSERT_TRUE(pumpUntil([&] { return Orv::STime::Now().asMicroseconds() - tookFirst > 400000; }));
    clickRepeated(1, 0);
    EXPECT_EQ(m_app->getEditor()->getProject(), nullptr);
    ASSERT_NE(panel(), nullptr);

    // Two clicks 0.1 s apart on one entry open it, and the panel gives way to the editor.
    clickRepeated(2, 100);
    EXPECT_TRUE(pumpUntil([&] { return m_app->getCurrentProjectPath() == minuet.c_str(); }));
    EXPECT_NE(m_app->getEditor()->getProject(), nullptr);
    EXPECT_TRUE(pumpUntil([&] { return panel() == nullptr && window()->getProjectEditor() != nullptr; }));
    // Opened projects go to the top of the list.
    EXPECT_EQ(readFile(dataFolder() + "/RecentProjects.list"), minuet + "\n" + waltz + "\n" + home() + "/Moved.qvp\n");
}

TEST_F(StartPanelXServerTest, ARecentEntryWhoseFileMovedGivesTheOpenFailure) {
    const std::string moved = home() + "/Moved.qvp";
    writeRecentList({moved});
    start();
    ASSERT_NE(panel(), nullptr);
    pointAt(panel()->getRecentList()->getChildren()[0], m_xid);
    clickRepeated(2, 100);
    ASSERT_TRUE(pumpUntil([&] { return message() != nullptr; }));
    EXPECT_EQ(std::string(message()->getText().data()), OpenFailedText);
    EXPECT_EQ(m_app->getEditor()->getProject(), nullptr);
    EXPECT_NE(panel(), nullptr) << "the panel stays while no project is open";
}

TEST_F(StartPanelXServerTest, ClearingTheHistoryEmptiesTheListAndItsFileAtOnce) {
    writeRecentList({"/music/Waltz.qvp", "/music/Minuet.qvp"});
    start();
    ASSERT_EQ(recentIds().size(), 2u);
    click(panel()->getClearHistoryButton(), m_xid);
    EXPECT_TRUE(recentIds().empty());
    EXPECT_EQ(readFile(dataFolder() + "/RecentProjects.list"), "");
    // The next panel reads the list afresh.
    window()->onProjectChanged();
    ASSERT_NE(panel(), nullptr);
    EXPECT_TRUE(recentIds().empty());
}

TEST_F(StartPanelXServerTest, TheOpenMenuSitsUnderItsButtonAndItsBadgesGoOnceUsed) {
    start();
    Orv::SButtonBox* dropDown = panel()->getDropDownButton();
    UIOpenMenu* menu = popUpOpenMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(HasLabel(menu, "我的工程"));
    EXPECT_TRUE(IsVisible(menu->getExamplesBadge()));
    EXPECT_TRUE(IsVisible(menu->getAutoSavedBadge()));
    EXPECT_TRUE(IsVisible(panel()->getOpenBadge()));

    // Flush under the button, its visible part as wide as the button (4 units of margin either side).
    const std::string menuId = xidOf(menu->getAppWindow());
    const TestSupport::XWindowRect client = geometry(m_xid);
    const TestSupport::XWindowRect popup = geometry(menuId);
    const Orv::SRectF button = dropDown->getGeometry().getRect();
    // Half units round to the next pixel, as the window's position does.
    EXPECT_EQ(popup.x + 4, client.x + std::lround(button.left));
    EXPECT_EQ(popup.y, client.y + std::lround(button.bottom));
    EXPECT_EQ(popup.width - 8, static_cast<int>(button.right - button.left));
    const std::string shape = s_server->run({"xwininfo", "-shape", "-id", menuId});
    EXPECT_NE(shape.find("Window shape extents:  " + std::to_string(popup.width - 8) + "x"), std::string::npos)
        << shape;
    EXPECT_NE(shape.find("+4+0\n"), std::string::npos) << shape;
    screenshot("StartPanel_OpenMenu");

    // The examples entry opens the examples window, closes the menu and loses its badge; the tile's stays.
    click(menu->getExamplesButton(), menuId);
    EXPECT_TRUE(pumpUntil([&] { return mappedCount("示例工程") == 1; }));
    EXPECT_TRUE(pumpUntil([&] { return openMenu() == nullptr; }));
    EXPECT_TRUE(IsVisible(panel()->getOpenBadge()));
    EXPECT_NE(readFile(dataFolder() + "/UsageData.dat").find("init-panel-open-examples"), std::string::npos);

    // The auto-save entry as well (once the examples window, which takes all input, is closed): now the
    // tile's badge goes too.
    closeProjectsWindows();
    menu = popUpOpenMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(IsVisible(menu->getExamplesBadge()));
    EXPECT_TRUE(IsVisible(menu->getAutoSavedBadge()));
    click(menu->getAutoSavedButton(), xidOf(menu->getAppWindow()));
    EXPECT_TRUE(pumpUntil([&] { return mappedCount("自动备份") == 1; }));
    EXPECT_FALSE(IsVisible(panel()->getOpenBadge()));
    EXPECT_NE(readFile(dataFolder() + "/UsageData.dat").find("init-panel-open-autosave"), std::string::npos);

    // A hidden badge never comes back.
    restart();
    ASSERT_NE(panel(), nullptr);
    EXPECT_FALSE(IsVisible(panel()->getOpenBadge()));
    menu = popUpOpenMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(IsVisible(menu->getExamplesBadge()));
    EXPECT_FALSE(IsVisible(menu->getAutoSavedBadge()));
}

TEST_F(StartPanelXServerTest, TilesAndLinks) {
    // The file dialog is a stand-in on PATH that answers with a project.
    const std::string waltz = home() + "/Waltz.qvp";
    WriteProject(waltz);
    TestSupport::TempDir dialogFolder;
    const std::string zenity = dialogFolder.file("zenity");
    std::ofstream(zenity) << "#!/bin/sh\necho '" << waltz << "'\n";
    chmod(zenity.c_str(), 0755);
    const char* path = std::getenv("PATH");
    m_environment.set("PATH", dialogFolder.path().string() + ":" + (path != nullptr ? path : "/usr/bin:/bin"));

    start();
    Qvk::WebServiceSettings settings;
    settings.webSite = Orv::U8String("https://www.example.org/");
    m_app->setWebService(settings);

    click(panel()->getWebSiteLink(), m_xid);
    EXPECT_EQ(app().opened, std::vector<std::string>{"https://www.example.org/"});
    // Without an address setting the link has nowhere to go.
    m_app->setWebService(Qvk::WebServiceSettings());
    click(panel()->getWebSiteLink(), m_xid);
    EXPECT_EQ(app().opened.size(), 1u);

    // The update log needs the service: without it, the message that it cannot be had.
    click(panel()->getUpdateLogLink(), m_xid);
    const std::string failure = waitForMessage("提示");
    ASSERT_FALSE(failure.empty());
    EXPECT_EQ(std::string(message()->getText().data()).rfind("日志加载失败", 0), 0u);
    key(failure, "Return");
    ASSERT_TRUE(pumpUntil([&] { return message() == nullptr; }));

    click(panel()->getNewTile(), m_xid);
    ASSERT_TRUE(pumpUntil([&] { return m_app->getNewProjectWindow() != nullptr; }));
    EXPECT_EQ(std::string(m_app->getNewProjectWindow()->getTitle().data()), "新建工程");
    m_app->getNewProjectWindow()->destroyAll(false);
    m_app->setMonopolyWindow(nullptr);
    tickFrames(2);

    click(panel()->getOpenTileButton(), m_xid);
    EXPECT_TRUE(pumpUntil([&] { return m_app->getCurrentProjectPath() == waltz.c_str(); }));
    EXPECT_TRUE(pumpUntil([&] { return panel() == nullptr && window()->getProjectEditor() != nullptr; }));
}

} // namespace
