// A dialog of the program (the examples window) resizes from its edges through real pointer drags on the
// private X server while the main window holds the keyboard focus: pressed 3 pixels inside its panel's
// right edge and dragged outward, then inside its bottom-left corner and dragged inward, the size the window
// manager reports follows.

#include "app/dialogs/UIProjectsWindow.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/shell/Application.h"
#include "orvapp/window/SAppWindow.h"
#include "tests/app/ApplicationXServerFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class DialogEdgeResizeXServerTest : public AppTest::ApplicationXServerFixture {
protected:
    // Moves the pointer to (x, y) of window `xid` in two steps, then presses, drags by (dx, dy) in three steps
    // and releases, letting the program and the window manager take each step.
    void dragFrom(const std::string& xid, int x, int y, int dx, int dy) {
        s_server->xdotool({"mousemove", "--window", xid, std::to_string(x - 2), std::to_string(y)});
        settleInput();
        s_server->xdotool({"mousemove", "--window", xid, std::to_string(x), std::to_string(y)});
        settleInput();
        s_server->xdotool({"mousedown", "1"});
        settleInput();
        for (int step = 0; step < 3; ++step) {
            s_server->xdotool({"mousemove_relative", "--", std::to_string(dx / 3), std::to_string(dy / 3)});
            settleInput();
        }
        s_server->xdotool({"mouseup", "1"});
        settleInput();
    }
    void focusMainWindow(Orv::SAbstractWindow* dialog) {
        const std::string mainId = xidOf(m_app->getMainWindow()->getAppWindow());
        ASSERT_TRUE(s_server->xdotool({"windowactivate", "--sync", mainId}));
        ASSERT_TRUE(pumpUntil([&] {
            return m_app->getMainWindow()->getAppWindow()->isActive() && !dialog->getAppWindow()->isActive();
        })) << "the main window never took the focus";
        settleInput();
    }
};

TEST_F(DialogEdgeResizeXServerTest, TheExamplesWindowResizesFromItsEdgesWithoutTheFocus) {
    ASSERT_TRUE(startToMainWindow());
    ASSERT_TRUE(pumpUntil([&] { return m_app->getLaunchWindow() == nullptr; }));
    m_app->showExampleProjectsWindow();
    Qvk::UIProjectsWindow* dialog = nullptr;
    std::string xid;
    ASSERT_TRUE(pumpUntil([&] {
        const std::vector<Qvk::UIProjectsWindow*> open = openWindows<Qvk::UIProjectsWindow>();
        dialog = open.empty() ? nullptr : open.front();
        if (dialog == nullptr || dialog->getAppWindow() == nullptr) {
            return false;
        }
        xid = xidOf(dialog->getAppWindow());
        return mapped(xid);
    }));
    ASSERT_TRUE(caughtUp(dialog));
    const TestSupport::XWindowRect before = geometry(xid);

    // The panel lies 4 pixels inside the window (its margin): 7 pixels in is 3 into the panel.
    focusMainWindow(dialog);
    dragFrom(xid, before.width - 7, before.height / 2, 120, 0);
    EXPECT_TRUE(pumpUntil([&] { return geometry(xid).width == before.width + 120; }))
        << s_server->run({"xwininfo", "-id", xid});
    EXPECT_EQ(geometry(xid).height, before.height);

    focusMainWindow(dialog);
    const TestSupport::XWindowRect wider = geometry(xid);
    dragFrom(xid, 7, wider.height - 7, 60, -60);
    EXPECT_TRUE(pumpUntil([&] {
        const TestSupport::XWindowRect now = geometry(xid);
        return now.width == wider.width - 60 && now.height == wider.height - 60;
    })) << s_server->run({"xwininfo", "-id", xid});

    dialog->destroyAll(false);
    m_app->setMonopolyWindow(nullptr);
    tickFrames(2);
}

} // namespace
