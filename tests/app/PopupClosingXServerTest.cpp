// Pop-up menus of the program on the private X server, driven by real clicks: the start panel's "打开 ▾" menu
// and a menu of the main window's menu bar close once an entry is chosen, and on a quick click outside them
// (press and release over before the program handles either); context menus close on a press outside them also
// after the pointer went through them.

#include "app/dialogs/UIProjectsWindow.h"
#include "app/editor/UIProjectEditor.h"
#include "app/mainwindow/UIInitPanel.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/mainwindow/UIOpenMenu.h"
#include "app/mixer/UIChannel.h"
#include "app/mixer/UIChannelPanel.h"
#include "app/mixer/UIEffectBox.h"
#include "app/shell/Application.h"
#include "app/tracks/UITrack.h"
#include "app/tracks/UITrackPanel.h"
#include "orvapp/window/SAppWindow.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SMenuBar.h"
#include "orvgui/controls/SMenuWindow.h"
#include "orvgui/controls/SVerticalBox.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/instrument/GeneralInstrument.h"
#include "tests/app/ApplicationXServerFixture.h"
#include "tests/app/QuietContext.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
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
    // A new General MIDI project, shown with the channel panel open.
    void openProject() {
        ASSERT_NE(m_app->getEditor()->newProjectFromInstrumnetClass(Qvk::GeneralInstrument::StaticClass()), nullptr);
        ASSERT_TRUE(
            pumpUntil([&] { return editor() != nullptr && editor()->getTrackPanel()->getTrackItem(0) != nullptr; }));
        editor()->setChannelPanelVisible(true);
        ASSERT_TRUE(pumpUntil([&] {
            const Orv::SArray<Qvk::UIChannel*> strips = editor()->getChannelPanel()->getStrips();
            return strips.size() > 1 && strips[1]->getGeometry().getSize().x > 0.0f;
        })) << "the channel panel shows a channel besides the master";
        AppTest::FrameCounter frames;
        EXPECT_TRUE(frames.pumpUntil(*m_app, 1, [&] { return AppTest::IsQuiet(window()->getContext()); }));
    }
    Qvk::UIProjectEditor* editor() const { return window()->getProjectEditor(); }
    // Moves the X pointer to `at` of the main window.
    void moveTo(Orv::SVec2 at) {
        s_server->xdotool({"mousemove", "--window", m_xid, std::to_string(static_cast<int>(std::lround(at.x))),
                           std::to_string(static_cast<int>(std::lround(at.y)))});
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

TEST_F(PopupClosingXServerTest, AContextMenuClosesOnAPressOutsideAfterThePointerWentThroughIt) {
    ASSERT_NO_FATAL_FAILURE(openProject());
    Qvk::UITrackPanel* tracks = editor()->getTrackPanel();
    Qvk::UIChannelPanel* mixer = editor()->getChannelPanel();
    const auto effectBox = [&]() -> Orv::SWidget* {
        for (Orv::SWidget* child : mixer->getEffectsRow()->getChildren()) {
            if (dynamic_cast<Qvk::UIEffectBox*>(child) != nullptr && !child->isDestroyed()) {
                return child;
            }
        }
        return nullptr;
    };
    ASSERT_NE(effectBox(), nullptr) << "a new project's master chain has an effect";
    // Below the last track: the track panel with nothing on it.
    const Orv::SWidget* lastRow = tracks->getTrackItem(tracks->getTrackItemCount() - 1);
    const float rowsEnd = lastRow->getGeometry().getAbsolutePosition().y + lastRow->getGeometry().getSize().y;
    const float panelEnd = tracks->getGeometry().getAbsolutePosition().y + tracks->getGeometry().getSize().y;
    ASSERT_GT(panelEnd - rowsEnd, 20.0f) << "the track panel has room below its tracks";
    const Orv::SVec2 empty(lastRow->getGeometry().getAbsolutePosition().x + lastRow->getGeometry().getSize().x * 0.5f,
                           (rowsEnd + panelEnd) * 0.5f);

    struct Opener {
        const char* name;
        std::function<Orv::SWidget*()> widget;
    };
    const Opener openers[] = {
        {"an effect box's menu", effectBox},
        {"a track's menu", [&] { return tracks->getTrackItem(0); }},
        {"a channel strip's menu", [&] { return mixer->getStrips()[1]; }},
    };
    for (const Opener& opener : openers) {
        // The press comes after the move out has been handled, or in the same batch of events as the move.
        for (const bool atOnce : {false, true}) {
            SCOPED_TRACE(std::string(opener.name) + (atOnce ? ", press right after the move out" : ""));
            Orv::SWidget* target = opener.widget();
            ASSERT_NE(target, nullptr);
            pointAt(target, m_xid);
            s_server->xdotool({"click", "3"});
            settleInput();
            const std::string menuId = shownPopup();
            ASSERT_FALSE(menuId.empty()) << "the right click opened no menu";
            ASSERT_NE(menuWindow(), nullptr);
            // Into the menu, until the menu counts the pointer as inside it.
            pointAt(menuWindow(), menuId);
            ASSERT_TRUE(pumpUntil([&] { return menuWindow() != nullptr && menuWindow()->getHoverTime() != 0.0f; }))
                << "the menu never took the pointer";
            if (atOnce) {
                s_server->xdotool({"mousemove", "--window", m_xid, std::to_string(static_cast<int>(empty.x)),
                                   std::to_string(static_cast<int>(empty.y)), "click", "1"});
                settleInput();
            } else {
                moveTo(empty);
                settleInput();
                s_server->xdotool({"click", "1"});
                settleInput();
            }
            EXPECT_TRUE(closed(menuId)) << "the menu stayed open after a press on the empty track panel";
            if (m_app->getPopupedWindow() != nullptr) {
                screenshot("PopupClosing_ContextMenuLeftOpen");
                m_app->closePopupWindow();
                tickFrames(2);
            }
        }
    }
}

} // namespace
