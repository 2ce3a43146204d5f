// Windows under a window manager (openbox on a private X server), driven with xdotool and read with xwininfo
// and xprop: title and size reach the manager, the caption drags the window, an edge drags its size within
// the limits, the title buttons maximize (frame without margin and corners), restore, minimize and close,
// and a pop-up opens on top without taking the focus or a taskbar entry. The title bar under the pointer is
// read back from the X server with ImageMagick's import.

#include "orvapp/application/SApplication.h"
#include "orvapp/platform/PlatformApplication.h"
#include "orvapp/window/SAppWindow.h"
#include "orvcore/image/SBitmap.h"
#include "orvcore/reflect/SReflectSystem.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SPopupWindow.h"
#include "orvgui/controls/SWindow.h"
#include "orvgui/resource/SEmbeddedResources.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/style/SWindow_Style.h"
#include "orvgui/widget/SGuiApplication.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPng.h"
#include "tests/support/XServer.h"
#include "tests/support/XWindowProbe.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Orv;
using TestSupport::XServer;

namespace {

class WindowXServerTest : public testing::Test {
protected:
    static void SetUpTestSuite() { s_server = new XServer(); }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
    }

    void SetUp() override {
        QVK_SKIP_WITHOUT_X(*s_server);
        TestSupport::KeepGLDriverLoaded();
        m_environment.set("DISPLAY", s_server->display());
        m_environment.set("SDL_VIDEODRIVER", "x11");
        m_gui = std::make_unique<SGuiApplication>();
        ASSERT_TRUE(PlatformApplication::Get()->hasVideo()) << SDL_GetError();
        m_gl = std::make_unique<TestSupport::HeadlessGL>();
        ASSERT_TRUE(m_gl->ok()) << m_gl->log();
        SColorChart::SetInUse(&m_chart);
        SReflectSystem::Init(false);
        // The images an initialised application would make: shadow, glyphs and window icon.
        m_resources = std::make_unique<SEmbeddedResources>();
    }
    void TearDown() override {
        for (SAbstractWindow* window : m_windows) {
            if (!window->isDestroyed()) {
                window->close();
                window->destroyAll(false);
            }
        }
        if (m_gui != nullptr) {
            m_gui->cleanDeprecatedWidgets();
        }
        m_gui.reset();
        m_resources.reset();
        SColorChart::SetInUse(nullptr);
        m_gl.reset();
    }

    template <typename W, typename A> W* make(A& args) {
        auto* window = new W();
        window->construct(&args);
        m_windows.push_back(window);
        return window;
    }

    // Shows the window and waits until the manager has mapped it; its X id.
    std::string showMapped(SAbstractWindow* window, EWindowShowMode mode = EWindowShowMode::Normal) {
        window->show(mode);
        const std::string id = xidOf(window->getAppWindow());
        EXPECT_TRUE(pumpUntil([&] { return mapped(id); })) << s_server->run({"xwininfo", "-id", id});
        pumpUntil([] { return false; }, 0.3);
        return id;
    }

    static std::string xidOf(SAppWindow* window) { return TestSupport::XidOf(window); }
    static bool mapped(const std::string& xid) { return TestSupport::IsMapped(*s_server, xid); }
    bool pumpUntil(const std::function<bool()>& done, double seconds = 10.0) {
        return TestSupport::PumpUntil(*m_gui, done, seconds);
    }
    // Moves the pointer onto a window point, with a step before it so the window's controls hear a move.
    void pointAt(const std::string& xid, int x, int y) {
        s_server->xdotool({"mousemove", "--window", xid, std::to_string(x - 2), std::to_string(y)});
        pumpUntil([] { return false; }, 0.15);
        s_server->xdotool({"mousemove", "--window", xid, std::to_string(x), std::to_string(y)});
        pumpUntil([] { return false; }, 0.15);
    }
    void clickAt(const std::string& xid, int x, int y) {
        pointAt(xid, x, y);
        s_server->xdotool({"click", "1"});
        pumpUntil([] { return false; }, 0.2);
    }
    void drag(int dx, int dy) {
        s_server->xdotool({"mousedown", "1"});
        pumpUntil([] { return false; }, 0.2);
        for (int step = 0; step < 2; ++step) {
            s_server->xdotool({"mousemove_relative", "--", std::to_string(dx / 2), std::to_string(dy / 2)});
            pumpUntil([] { return false; }, 0.2);
        }
        s_server->xdotool({"mouseup", "1"});
        pumpUntil([] { return false; }, 0.2);
    }

    static XServer* s_server;
    TestSupport::ScopedEnvironment m_environment;
    std::unique_ptr<TestSupport::HeadlessGL> m_gl;
    std::unique_ptr<SEmbeddedResources> m_resources;
    SColorChart m_chart;
    std::unique_ptr<SGuiApplication> m_gui;
    std::vector<SAbstractWindow*> m_windows;
};

XServer* WindowXServerTest::s_server = nullptr;

// A 400 x 300 window: background margin 4 and border 1.1, so the title bar runs from y 5 to 30 and its
// buttons, 44 wide each, end at x 395: close around 373, maximize 329, minimize 285.
constexpr int kTitleY = 17;
constexpr int kClose = 373;
constexpr int kMaximize = 329;
constexpr int kMinimize = 285;

SWindow::ConstructArgs FramedArgs(const char* title) {
    SWindow::ConstructArgs args = SWindow::MakeConstructArgs();
    args.title = U8String(title);
    args.position = SVec2(100.0f, 100.0f);
    args.size = SVec2(400.0f, 300.0f);
    return args;
}

TEST_F(WindowXServerTest, OpensWithTitleAndSizeAndTheCaptionDragsIt) {
    SWindow::ConstructArgs args = FramedArgs("Quavertonwick tune window");
    SWindow* window = make<SWindow>(args);
    const std::string xid = showMapped(window);
    ASSERT_FALSE(xid.empty());
    const std::string info = s_server->run({"xwininfo", "-id", xid});
    EXPECT_NE(info.find("Width: 400"), std::string::npos) << info;
    EXPECT_NE(info.find("Height: 300"), std::string::npos) << info;
    const std::string name = s_server->run({"xprop", "-id", xid, "_NET_WM_NAME"});
    EXPECT_NE(name.find("\"Quavertonwick tune window\""), std::string::npos) << name;

    SAppWindow* native = window->getAppWindow();
    const SPoint2F before = native->getPosition(true);
    pointAt(xid, 120, kTitleY);
    ASSERT_TRUE(pumpUntil([&] { return native->getHitArea() == SAppWindow::HitArea::Caption; }))
        << "hit area " << static_cast<int>(native->getHitArea());
    drag(80, 60);
    EXPECT_TRUE(pumpUntil([&] { return native->getPosition(true).x > before.x + 40.0f; }))
        << before.x << " -> " << native->getPosition(true).x;
    EXPECT_GT(window->getPosition().y, before.y + 20.0f);
}

TEST_F(WindowXServerTest, AnEdgeDragResizesWithinTheLimits) {
    SWindow::ConstructArgs args = FramedArgs("Quavertonwick resize");
    auto* style = new SWindow_Style();
    style->MaxWindowSize(SVec2(440.0f, 0.0f), true);
    args.style = SStyleAdaper(style);
    SWindow* window = make<SWindow>(args);
    const std::string xid = showMapped(window);
    SAppWindow* native = window->getAppWindow();
    pointAt(xid, 397, 150);
    ASSERT_TRUE(pumpUntil([&] { return native->getHitArea() == SAppWindow::HitArea::Right; }))
        << "hit area " << static_cast<int>(native->getHitArea());
    drag(120, 0);
    EXPECT_TRUE(pumpUntil([&] { return native->getSize(true).width > 420.0f; })) << native->getSize(true).width;
    EXPECT_LE(native->getSize(true).width, 440.0f) << "the maximum holds";
    EXPECT_TRUE(pumpUntil([&] { return window->getGeometry().getSize().x == native->getSize(true).width; }))
        << "the widget follows the native size";
}

TEST_F(WindowXServerTest, TitleButtonsMaximizeRestoreMinimizeAndClose) {
    SWindow::ConstructArgs args = FramedArgs("Quavertonwick buttons");
    SWindow* window = make<SWindow>(args);
    const std::string xid = showMapped(window);
    SAppWindow* native = window->getAppWindow();
    SBorder_Style* background = window->getBackground()->getStyle();

    clickAt(xid, kMaximize, kTitleY);
    ASSERT_TRUE(pumpUntil([&] { return native->isMaximized(); })) << "the maximize button did not maximize";
    EXPECT_TRUE(pumpUntil([&] { return background->getMargin() == SRectF(0.0f); }));
    EXPECT_EQ(background->getBorderRadius(), SRectCornerF(0.0f));
    EXPECT_EQ(window->getResizeLayer()->getStyle()->getVisibility(), EVisibility::Collapsed);
    EXPECT_EQ(window->getOuterBox()->getStyle()->getPadding(), SRectF(0.0f)) << "no overflow on X11";

    // Maximized, the title bar is 23 high with the buttons at the window's right edge.
    const SSizeF full = native->getSize(true);
    clickAt(xid, static_cast<int>(full.width) - 22 - 44, 11);
    ASSERT_TRUE(pumpUntil([&] { return !native->isMaximized(); })) << "the restore button did not restore";
    EXPECT_TRUE(pumpUntil([&] { return background->getMargin() == SRectF(4.0f); }));
    EXPECT_EQ(background->getBorderRadius(), SRectCornerF(5.0f));
    EXPECT_EQ(window->getResizeLayer()->getStyle()->getVisibility(), EVisibility::Visible);

    pumpUntil([] { return false; }, 0.3);
    clickAt(xid, kMinimize, kTitleY);
    ASSERT_TRUE(pumpUntil([&] { return native->isMinimized(); })) << "the minimize button did not minimize";
    native->restore();
    ASSERT_TRUE(pumpUntil([&] { return !native->isMinimized() && mapped(xid); }));
    pumpUntil([] { return false; }, 0.3);

    clickAt(xid, kClose, kTitleY);
    EXPECT_TRUE(pumpUntil([&] { return window->getAppWindow() == nullptr; })) << "the close button did not close";
    EXPECT_FALSE(window->isDestroyed()) << "closing keeps the tree";
}

// A window whose close requests are counted, not obeyed (a window that asks for confirmation).
class AskingWindow : public SWindow {
public:
    int closeRequests = 0;

protected:
    void onCloseButtonClick() override { ++closeRequests; }
};

TEST_F(WindowXServerTest, TheCloseButtonTurnsRedUnderThePointerAndReachesTheCloseHandler) {
    SWindow::ConstructArgs args = FramedArgs("Quavertonwick asking");
    AskingWindow* window = make<AskingWindow>(args);
    const std::string xid = showMapped(window);
    pointAt(xid, kClose, kTitleY);
    ASSERT_TRUE(pumpUntil([&] { return window->getCloseButton()->getCurrentState() == U8String("hover"); }));
    ASSERT_TRUE(pumpUntil([&] { return !window->getCloseButton()->isTransitioning(); })) << "the fade never ended";

    if (!TestSupport::FindTool("import").empty()) {
        const std::string path = (TestSupport::TestOutputDir() / "WindowXServerTest_TitleButtons.png").string();
        // The screen may lag the last frame on a busy machine: look again until the red shows (bounded).
        std::unique_ptr<SBitmap> shot;
        const auto closeIsRed = [&] {
            s_server->run({"import", "-window", xid, "png32:" + path});
            shot = std::make_unique<SBitmap>(U8String(path.c_str()));
            return shot->getWidth() == 400u && shot->getPixelPtr(kClose + 15, 9)[0] > 235;
        };
        pumpUntil(closeIsRed, 5.0);
        ASSERT_EQ(shot->getWidth(), 400u) << path;
        // Away from the glyph: the chart's red at 0.3 over the window background.
        const unsigned char* red = shot->getPixelPtr(kClose + 15, 9);
        EXPECT_GT(red[0], 235) << int(red[0]) << "," << int(red[1]) << "," << int(red[2]);
        EXPECT_LT(red[1], 200);
        const unsigned char* flat = shot->getPixelPtr(kMaximize + 15, 9);
        EXPECT_NEAR(flat[0], flat[1], 3) << "the maximize button stays flat";
    } else if (std::getenv("CI") != nullptr) {
        ADD_FAILURE() << "CI must have ImageMagick's import";
    }

    s_server->xdotool({"click", "1"});
    EXPECT_TRUE(pumpUntil([&] { return window->closeRequests == 1; })) << "the click never reached the handler";
    pumpUntil([] { return false; }, 0.2);
    EXPECT_EQ(window->closeRequests, 1);
    EXPECT_NE(window->getAppWindow(), nullptr) << "an override that does not close keeps the window";
    EXPECT_TRUE(mapped(xid));
}

TEST_F(WindowXServerTest, APopupOpensOnTopWithoutFocusOrTaskbarEntry) {
    SWindow::ConstructArgs args = FramedArgs("Quavertonwick opener");
    SWindow* opener = make<SWindow>(args);
    const std::string openerId = showMapped(opener);
    s_server->xdotool({"windowactivate", "--sync", openerId});
    ASSERT_TRUE(pumpUntil([&] { return opener->getAppWindow()->isActive(); }));

    SPopupWindow::ConstructArgs popupArgs = SPopupWindow::MakeConstructArgs();
    popupArgs.position = SVec2(180.0f, 160.0f);
    popupArgs.size = SVec2(150.0f, 90.0f);
    SPopupWindow* popup = make<SPopupWindow>(popupArgs);
    const std::string popupId = showMapped(popup, EWindowShowMode::NoActivate);
    const std::string info = s_server->run({"xwininfo", "-id", popupId});
    EXPECT_NE(info.find("Override Redirect State: yes"), std::string::npos) << info;
    EXPECT_NE(info.find("Absolute upper-left X:  180"), std::string::npos) << info;

    // A click on the pop-up does not take the focus from the opener.
    clickAt(popupId, 40, 40);
    pumpUntil([] { return false; }, 0.3);
    EXPECT_TRUE(opener->getAppWindow()->isActive()) << "the opener lost the focus to its pop-up";
    EXPECT_FALSE(popup->getAppWindow()->isActive());
    const std::string clients = s_server->run({"xprop", "-root", "_NET_CLIENT_LIST"});
    EXPECT_EQ(clients.find(popupId), std::string::npos) << "not a managed client, so no taskbar entry: " << clients;
}

} // namespace

namespace {

TEST_F(WindowXServerTest, APopupOpenedByTheApplicationClosesOnAPressOutsideOnly) {
    SWindow::ConstructArgs args = FramedArgs("Quavertonwick opener");
    SWindow* opener = make<SWindow>(args);
    const std::string openerId = showMapped(opener);
    s_server->xdotool({"windowactivate", "--sync", openerId});
    ASSERT_TRUE(pumpUntil([&] { return opener->getAppWindow()->isActive(); }));

    // Not tracked by the fixture: the application deletes it at the end of the frame that closes it.
    SPopupWindow::ConstructArgs popupArgs = SPopupWindow::MakeConstructArgs();
    popupArgs.size = SVec2(150.0f, 90.0f);
    int closed = 0;
    popupArgs.closeDelegate = SPopupWindow::CloseDelegate([&] { ++closed; });
    auto* popup = new SPopupWindow();
    popup->construct(&popupArgs);
    const SVec2 corner = opener->getPosition() + SVec2(80.0f, 60.0f);
    m_gui->popupWindow(popup, corner, EWindowPopupOrigin::TopLeft);
    ASSERT_EQ(m_gui->getPopupedWindow(), popup);
    const std::string popupId = xidOf(popup->getAppWindow());
    ASSERT_TRUE(pumpUntil([&] { return mapped(popupId); })) << "the pop-up never showed";

    const auto press = [&] { ASSERT_TRUE(TestSupport::HoldLeftPress(*s_server, *m_gui)); };
    ASSERT_TRUE(s_server->xdotool({"mousemove", "--window", popupId, "30", "30"}));
    pumpUntil([] { return false; }, 0.2);
    press();
    EXPECT_EQ(closed, 0) << "a press inside keeps it open";
    EXPECT_EQ(m_gui->getPopupedWindow(), popup);

    ASSERT_TRUE(s_server->xdotool({"mousemove", "--window", openerId, "350", "250"}));
    pumpUntil([] { return false; }, 0.2);
    press();
    EXPECT_TRUE(pumpUntil([&] { return m_gui->getPopupedWindow() == nullptr; })) << "the outside press left it open";
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(pumpUntil([&] { return !mapped(popupId); })) << "its window is still on screen";
}

} // namespace
