// Pop-up menus of the program on the private X server, driven by real clicks: the start panel's "打开 ▾" menu
// and a menu of the main window's menu bar close once an entry is chosen, and on a quick click outside them
// (press and release over before the program handles either).

#include "app/dialogs/UIProjectsWindow.h"
#include "app/mainwindow/UIInitPanel.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/mainwindow/UIOpenMenu.h"
#include "app/shell/Application.h"
#include "orvapp/window/SAppWindow.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SMenuBar.h"
#include "orvgui/controls/SMenuWindow.h"
#include "orvgui/controls/SVerticalBox.h"
#include "tests/app/ApplicationXServerFixture.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Qvk::UIInitPanel;
using Qvk::UIOpenMenu;

class PopupClosingXServerTest : public AppTest::ApplicationXServerFixture {
protected:
    PopupClosingXServerTest() : ApplicationXServerFixture({"import"}) {}

    void SetUp() override {
        ApplicationXServerFixture::SetUp();
        if (!started()) {
            return;
        }
        ASSERT_TRUE(startToMainWindow());
        ASSERT_TRUE(caughtUp(window()));
        ASSERT_TRUE(pumpUntil([&] { return m_app->getLaunchWindow() == nullptr; }));
        m_xid = xidOf(window()->getAppWindow());
    }

    Qvk::UIMainWindow* window() const { return m_app->getMainWindow(); }
    UIInitPanel* panel() const {
        for (Orv::SWidget* child : window()->getContentHost()->getChildren()) {
            if (auto* found = dynamic_cast<UIInitPanel*>(child); found != nullptr && !found->isDestroyed()) {
                return found;
            }
        }
        return nullptr;
    }
    UIOpenMenu* openMenu() const { return dynamic_cast<UIOpenMenu*>(m_app->getPopupedWindow()); }
    Orv::SMenuWindow* menuWindow() const { return dynamic_cast<Orv::SMenuWindow*>(m_app->getPopupedWindow()); }

    void clickOn(Orv::SWidget* widget, const std::string& xid) {
        pointAt(widget, xid);
        s_server->xdotool({"click", "1"});
        settleInput();
    }
    // The pop-up's window once it is on screen; "" when it never came.
    std::string shownPopup() {
        std::string xid;
        pumpUntil([&] {
            Orv::SAbstractPopup* popup = m_app->getPopupedWindow();
            auto* window = popup != nullptr ? dynamic_cast<Orv::SAbstractWindow*>(popup->getPopupWidget()) : nullptr;
            if (window == nullptr || window->getAppWindow() == nullptr) {
                return false;
            }
            xid = xidOf(window->getAppWindow());
            return mapped(xid);
        });
        if (!xid.empty()) {
            settleInput();
        }
        return xid;
    }
    // Whether the pop-up shown as `xid` has closed and its window left the screen.
    bool closed(const std::string& xid) {
        return pumpUntil([&] { return m_app->getPopupedWindow() == nullptr && !mapped(xid); });
    }
    // A click outside the pop-up, on an empty part of the main window: the pointer goes there (and the pop-up
    // hears it leave), then one quick click that is over on the server before the program takes its events.
    void quickClickOutside() {
        const TestSupport::XWindowRect main = geometry(m_xid);
        s_server->xdotool(
            {"mousemove", "--window", m_xid, std::to_string(main.width - 40), std::to_string(main.height / 2)});
        settleInput();
        s_server->xdotool({"click", "1"});
        settleInput();
    }
    std::string screenshot(const std::string& name) const {
        const std::string path = (TestSupport::TestOutputDir() / (name + ".png")).string();
        s_server->run({"import", "-window", "root", "png32:" + path});
        return path;
    }
    void closeProjectsWindows() {
        for (Qvk::UIProjectsWindow* projects : openWindows<Qvk::UIProjectsWindow>()) {
            projects->destroyAll(false);
        }
        m_app->setMonopolyWindow(nullptr);
        tickFrames(2);
    }
    // The menu bar's title button of menu `index` (0 文件, 1 编辑, 2 帮助).
    Orv::SWidget* menuTitle(unsigned index) const { return window()->getMenuBar()->getCBox()->getChild(index); }

    std::string m_xid;
};

TEST_F(PopupClosingXServerTest, TheOpenMenuClosesOnceAnEntryIsChosenAndOnAQuickClickOutside) {
    ASSERT_NE(panel(), nullptr);
    clickOn(panel()->getDropDownButton(), m_xid);
    std::string menuId = shownPopup();
    ASSERT_FALSE(menuId.empty()) << "the drop-down never opened its menu";
    ASSERT_NE(openMenu(), nullptr);
    clickOn(openMenu()->getExamplesButton(), menuId);
    EXPECT_TRUE(pumpUntil([&] { return mappedCount("示例工程") == 1; })) << "the examples window never came";
    EXPECT_TRUE(closed(menuId)) << "the menu stayed open over the window its entry opened";
    screenshot("PopupClosing_ExamplesOverStartPanel");
    closeProjectsWindows();

    clickOn(panel()->getDropDownButton(), m_xid);
    menuId = shownPopup();
    ASSERT_FALSE(menuId.empty()) << "the drop-down never opened its menu again";
    quickClickOutside();
    EXPECT_TRUE(closed(menuId)) << "a quick click outside left the menu open";
    screenshot("PopupClosing_StartPanelAfterClickOutside");
}

TEST_F(PopupClosingXServerTest, AMenuOfTheMenuBarClosesOnAQuickClickOutsideAndOnceAnItemIsChosen) {
    clickOn(menuTitle(2), m_xid);
    std::string menuId = shownPopup();
    ASSERT_FALSE(menuId.empty()) << "帮助 never opened its menu";
    ASSERT_NE(menuWindow(), nullptr);
    quickClickOutside();
    EXPECT_TRUE(closed(menuId)) << "a quick click outside left the menu open";

    clickOn(menuTitle(2), m_xid);
    menuId = shownPopup();
    ASSERT_FALSE(menuId.empty()) << "帮助 never opened its menu again";
    ASSERT_NE(menuWindow(), nullptr);
    Orv::SWidget* examples = menuWindow()->getRowList()->getChild(3);
    clickOn(examples, menuId);
    EXPECT_TRUE(pumpUntil([&] { return mappedCount("示例工程") == 1; })) << "示例工程... opened nothing";
    EXPECT_TRUE(closed(menuId)) << "the menu stayed open over the window its item opened";
    closeProjectsWindows();
}

} // namespace
