// A window's edges and corners resize it through real pointer drags under openbox, also when the window did
// not have the keyboard focus before the press (another window of the program had it), with and without a
// compositor: each edge and one corner are pressed 3 pixels inside the panel and dragged outward, then
// inward, and the size the window manager reports (xwininfo) follows within the window's limits. The rule
// behind it (the margin and the panel's outer 8 pixels, 4 along the top) is checked case by case.

#include "tests/orvgui/GuiXServerFixture.h"

#include "orvapp/platform/PlatformWindow.h"
#include "orvapp/window/SAppWindow.h"
#include "orvgui/controls/SWindow.h"
#include "orvgui/style/SWindow_Style.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace Orv;

namespace {

// The resized window: 760 x 420 at (260, 200), between 560 x 300 and 1000 x 640; its panel lies 4 pixels
// inside (the background margin), so a press 3 pixels inside the panel is 7 inside the window.
constexpr int kResizedLeft = 260;
constexpr int kResizedTop = 200;
constexpr int kResizedWidth = 760;
constexpr int kResizedHeight = 420;
constexpr int kPanelInset = 7;

struct ResizeEdgeDrag {
    const char* name;
    int x, y;   // press point in the window (negative: from the right or bottom)
    int dx, dy; // outward step
    int growW, growH;
};

class WindowEdgeResizeXServerTest : public GuiXServerFixture {
protected:
    WindowEdgeResizeXServerTest() : GuiXServerFixture(GuiStart::Plain) {}

    void SetUp() override {
        GuiXServerFixture::SetUp();
        if (!started()) {
            return;
        }
        embedResources();
        SWindow::ConstructArgs holderArgs = SWindow::MakeConstructArgs();
        holderArgs.title = U8String("Quavertonwick focus holder");
        holderArgs.position = SVec2(20.0f, 20.0f);
        holderArgs.size = SVec2(200.0f, 120.0f);
        m_holder = make<SWindow>(holderArgs);
        m_holder_xid = showMapped(m_holder);

        SWindow::ConstructArgs args = SWindow::MakeConstructArgs();
        args.title = U8String("Quavertonwick resized window");
        args.position = SVec2(static_cast<float>(kResizedLeft), static_cast<float>(kResizedTop));
        args.size = SVec2(static_cast<float>(kResizedWidth), static_cast<float>(kResizedHeight));
        auto* style = new SWindow_Style();
        style->MinWindowSize(SVec2(560.0f, 300.0f), true).MaxWindowSize(SVec2(1000.0f, 640.0f), true);
        args.style = SStyleAdaper(style);
        m_window = make<SWindow>(args);
        m_xid = showMapped(m_window);
    }

    void TearDown() override {
        stopCompositor();
        GuiXServerFixture::TearDown();
    }

    // Gives the keyboard focus to the other window, so that the resized one is pressed without it.
    void focusTheOtherWindow() {
        ASSERT_TRUE(s_server->xdotool({"windowactivate", "--sync", m_holder_xid}));
        ASSERT_TRUE(pumpUntil([&] {
            return m_holder->getAppWindow()->isActive() && !m_window->getAppWindow()->isActive();
        })) << "the other window never took the focus";
        settleInput();
    }

    // Puts the window back where and as large as it started, and waits until the manager has done so.
    void resetGeometry() {
        SAppWindow* native = m_window->getAppWindow();
        native->setSize(SSizeF(static_cast<float>(kResizedWidth), static_cast<float>(kResizedHeight)), true);
        native->setPosition(SPoint2F(static_cast<float>(kResizedLeft), static_cast<float>(kResizedTop)), true);
        ASSERT_TRUE(pumpUntil([&] {
            const TestSupport::XWindowRect r = geometry(m_xid);
            return r.width == kResizedWidth && r.height == kResizedHeight && r.x == kResizedLeft && r.y == kResizedTop;
        })) << s_server->run({"xwininfo", "-id", m_xid});
        settleInput();
    }

    // A press where the pointer is, moved by (dx, dy) in three steps, then released: as a hand drags it.
    void dragBy(int dx, int dy) {
        s_server->xdotool({"mousedown", "1"});
        settleInput(); // the press reaches the window, whose hit test hands the drag to the manager
        for (int step = 0; step < 3; ++step) {
            s_server->xdotool({"mousemove_relative", "--", std::to_string(dx / 3), std::to_string(dy / 3)});
            settleInput(1);
        }
        s_server->xdotool({"mouseup", "1"});
        settleInput();
    }

    // Presses at the case's point (given the window's current size) and drags by `times` outward steps.
    void dragEdge(const ResizeEdgeDrag& edge, int times) {
        const TestSupport::XWindowRect r = geometry(m_xid);
        const int x = edge.x < 0 ? r.width + edge.x : edge.x;
        const int y = edge.y < 0 ? r.height + edge.y : edge.y;
        pointAt(m_xid, x, y);
        dragBy(edge.dx * times, edge.dy * times);
    }

    // Waits for the manager's size of the window; whether it came to (width, height).
    bool sizeBecomes(int width, int height) {
        return pumpUntil([&] {
            const TestSupport::XWindowRect r = geometry(m_xid);
            return r.width == width && r.height == height;
        });
    }

    void startCompositor() {
        if (TestSupport::FindTool("xcompmgr").empty()) {
            QVK_SKIP_OR_FAIL("xcompmgr is not installed (scripts/install-deps installs it)");
        }
        m_compositor = TestSupport::SpawnTiedServer({"env", "DISPLAY=" + s_server->display(), "xcompmgr"});
        ASSERT_GT(m_compositor, 0);
        ASSERT_TRUE(pumpUntil([] { return PlatformApplication::Get()->x11().compositorRunning(); }))
            << "xcompmgr never took the compositor selection";
        settleInput();
    }
    void stopCompositor() {
        if (m_compositor > 0) {
            kill(m_compositor, SIGTERM);
            TestSupport::WaitExit(m_compositor);
            m_compositor = -1;
            pumpUntil([] { return !PlatformApplication::Get()->x11().compositorRunning(); });
        }
    }

    // Each edge and one corner: dragged 120 pixels outward, then 120 inward, pressed without the focus.
    void dragEveryEdgeOutAndIn() {
        static constexpr ResizeEdgeDrag kEdges[] = {
            {"right", -kPanelInset, kResizedHeight / 2, 40, 0, 1, 0},
            {"left", kPanelInset, kResizedHeight / 2, -40, 0, 1, 0},
            {"bottom", kResizedWidth / 2, -kPanelInset, 0, 40, 0, 1},
            {"top", kResizedWidth / 2, kPanelInset, 0, -40, 0, 1},
            {"bottom-right", -kPanelInset, -kPanelInset, 40, 40, 1, 1},
        };
        for (const ResizeEdgeDrag& edge : kEdges) {
            SCOPED_TRACE(edge.name);
            resetGeometry();
            focusTheOtherWindow();
            dragEdge(edge, 3);
            EXPECT_TRUE(sizeBecomes(kResizedWidth + 120 * edge.growW, kResizedHeight + 120 * edge.growH))
                << "outward: " << s_server->run({"xwininfo", "-id", m_xid});
            focusTheOtherWindow();
            dragEdge(edge, -3);
            EXPECT_TRUE(sizeBecomes(kResizedWidth, kResizedHeight))
                << "inward: " << s_server->run({"xwininfo", "-id", m_xid});
        }
    }

    SWindow* m_holder = nullptr;
    SWindow* m_window = nullptr;
    std::string m_holder_xid;
    std::string m_xid;
    pid_t m_compositor = -1;
};

TEST_F(WindowEdgeResizeXServerTest, EveryEdgeAndACornerResizeAWindowPressedWithoutTheFocus) {
    ASSERT_FALSE(PlatformApplication::Get()->x11().compositorRunning()) << "a compositor runs on the test server";
    dragEveryEdgeOutAndIn();
}

TEST_F(WindowEdgeResizeXServerTest, EveryEdgeAndACornerResizeUnderACompositor) {
    startCompositor();
    if (!started()) {
        return;
    }
    dragEveryEdgeOutAndIn();
}

TEST_F(WindowEdgeResizeXServerTest, TheLimitsHoldWhenAnEdgeIsDraggedPastThem) {
    const ResizeEdgeDrag right{"right", -kPanelInset, kResizedHeight / 2, 40, 0, 1, 0};
    focusTheOtherWindow();
    dragEdge(right, 9); // 360 outward: past the maximum of 1000
    EXPECT_TRUE(sizeBecomes(1000, kResizedHeight)) << s_server->run({"xwininfo", "-id", m_xid});
    focusTheOtherWindow();
    dragEdge(right, -15); // 600 inward: past the minimum of 560
    EXPECT_TRUE(sizeBecomes(560, kResizedHeight)) << s_server->run({"xwininfo", "-id", m_xid});
    EXPECT_TRUE(pumpUntil([&] { return m_window->getGeometry().getSize().x == 560.0f; }))
        << "the widget follows the native size: " << m_window->getGeometry().getSize().x;
}

// The pointer over the border the window resizes from shows which way a drag there resizes it (no widget lies
// there to set the cursor), and the arrow again inside: over the panel's outer pixels, and under a compositor
// in the margin too.
TEST_F(WindowEdgeResizeXServerTest, ThePointerOverAResizeEdgeShowsWhichWayItResizes) {
    SAppWindow* native = m_window->getAppWindow();
    const int middleX = kResizedWidth / 2;
    const int middleY = kResizedHeight / 2;
    pointAt(m_xid, middleX, middleY);
    // How each cursor looks on this server, shown where no edge is: left-right, up-down, the two diagonals, arrow.
    std::map<int, std::string> looks;
    for (const int kind : {3, 2, 4, 5, 0}) {
        native->setCursor(kind);
        settleInput();
        looks[kind] = TestSupport::PointerCursor(*s_server);
    }
    ASSERT_FALSE(looks[0].empty()) << "the server has no XFixes";
    ASSERT_NE(looks[3], looks[0]);
    struct Point {
        const char* name;
        int x, y;
        int kind;
    };
    const auto check = [&](const std::vector<Point>& points) {
        for (const Point& point : points) {
            SCOPED_TRACE(point.name);
            pointAt(m_xid, point.x, point.y);
            std::string shown;
            EXPECT_TRUE(pumpUntil([&] { return (shown = TestSupport::PointerCursor(*s_server)) == looks[point.kind]; }))
                << "shown: " << shown << ", arrow: " << looks[0];
        }
    };
    // The panel lies 4 pixels inside; its band is 8 pixels wide, 4 along the top.
    check({
        {"left", kPanelInset, middleY, 3},
        {"right", kResizedWidth - kPanelInset, middleY, 3},
        {"top", middleX, 6, 2},
        {"bottom", middleX, kResizedHeight - kPanelInset, 2},
        {"top-left", kPanelInset, 6, 4},
        {"bottom-right", kResizedWidth - kPanelInset, kResizedHeight - kPanelInset, 4},
        {"top-right", kResizedWidth - kPanelInset, 6, 5},
        {"bottom-left", kPanelInset, kResizedHeight - kPanelInset, 5},
        {"inside", middleX, middleY, 0},
    });
    // A window the pointer is not over (one it just left, whose widgets may still ask for a cursor in their next
    // frame) does not change the pointer's cursor.
    pointAt(m_xid, kPanelInset, middleY);
    m_holder->getAppWindow()->setCursor(1);
    settleInput();
    EXPECT_EQ(TestSupport::PointerCursor(*s_server), looks[3]) << "the other window took the edge's cursor";
    startCompositor();
    check({
        {"left margin", 2, middleY, 3},
        {"top-left margin", 2, 2, 4},
        {"inside, under a compositor", middleX, middleY, 0},
    });
}

// The rule behind the drags: a 400 x 300 window with its panel 4 pixels inside.
TEST(PanelBorderHitTest, TheMarginAndThePanelsOuterPixelsResizeAFramelessResizableWindow) {
    using H = SAppWindow::HitArea;
    SOpaqueArea panel;
    panel.rect = SRect(4, 4, 396, 296);
    SWindowStyle frameless;
    frameless.native_frame = false;
    SWindowStyle popup = frameless;
    popup.type = 1;
    SWindowStyle fixed = frameless;
    fixed.resizable = false;
    const SWindowStyle framed;
    struct Case {
        const char* name;
        const SWindowStyle* style;
        H marked;
        bool maximized;
        float x, y;
        std::optional<H> expected;
    };
    const Case cases[] = {
        {"margin, left", &frameless, H::Client, false, 1.0f, 150.0f, H::Left},
        {"panel, 8 in from the right", &frameless, H::Client, false, 388.0f, 150.0f, H::Right},
        {"panel, 9 in from the right", &frameless, H::Client, false, 387.0f, 150.0f, std::nullopt},
        {"top over the caption", &frameless, H::Caption, false, 200.0f, 8.0f, H::Top},
        {"the caption below the top's 4 pixels", &frameless, H::Caption, false, 200.0f, 9.0f, std::nullopt},
        {"top-right corner", &frameless, H::Client, false, 389.0f, 7.0f, H::TopRight},
        {"bottom", &frameless, H::Auto, false, 200.0f, 290.0f, H::Bottom},
        {"bottom-right corner", &frameless, H::Client, false, 392.0f, 292.0f, H::BottomRight},
        {"top-left corner in the margin", &frameless, H::Client, false, 2.0f, 2.0f, H::TopLeft},
        {"an edge the GUI marked is kept", &frameless, H::Right, false, 1.0f, 150.0f, std::nullopt},
        {"maximized", &frameless, H::Client, true, 1.0f, 150.0f, std::nullopt},
        {"pop-up", &popup, H::Client, false, 1.0f, 150.0f, std::nullopt},
        {"not resizable", &fixed, H::Client, false, 1.0f, 150.0f, std::nullopt},
        {"system frame", &framed, H::Client, false, 1.0f, 150.0f, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlatformWindow::PanelBorderHitTest(panel, *c.style, c.marked, c.maximized, c.x, c.y), c.expected);
    }
    EXPECT_EQ(PlatformWindow::PanelBorderHitTest(SOpaqueArea{}, frameless, H::Client, false, 1.0f, 150.0f),
              std::nullopt)
        << "no panel: the window's own border rule decides";
}

} // namespace
