// Windows under a window manager (openbox on a private X server), driven with xdotool and read with xwininfo
// and xprop: title and size reach the manager, the caption drags the window, an edge drags its size within
// the limits, the title buttons maximize (frame without margin and corners), restore, minimize and close,
// and a pop-up opens on top without taking the focus or a taskbar entry. The title bar under the pointer is
// read back from the X server with ImageMagick's import.

#include "tests/orvgui/GuiXServerFixture.h"

#include "orvapp/window/SAppWindow.h"
#include "orvcore/image/SBitmap.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SPopupWindow.h"
#include "orvgui/controls/SWindow.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SWindow_Style.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace Orv;

namespace {

class WindowXServerTest : public GuiXServerFixture {
protected:
    WindowXServerTest() : GuiXServerFixture(GuiStart::Plain) {}

    void SetUp() override {
        GuiXServerFixture::SetUp();
        if (!started()) {
            return;
        }
        // The images an initialised application would make: shadow, glyphs and window icon.
        embedResources();
    }

    // A left drag by (dx, dy) from where the pointer is, on a caption or edge: the press goes to the window,
    // whose hit test hands the move or resize to the window manager, and the steps are made once the
    // manager holds the pointer.
    void drag(int dx, int dy) {
        s_server->xdotool({"mousedown", "1"});
        settleInput(); // the press has reached the window, whose hit test asked the manager to take over
        ASSERT_TRUE(TestSupport::WindowManagerRoundTrip(*s_server)) << "the window manager never answered";
        for (int step = 0; step < 2; ++step) {
            s_server->xdotool({"mousemove_relative", "--", std::to_string(dx / 2), std::to_string(dy / 2)});
        }
        s_server->xdotool({"mouseup", "1"});
        settleInput();
    }

    // How often the pop-up closed: a member, as the fixture may close a pop-up still open after the test.
    int m_closed = 0;
};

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
    EXPECT_EQ(TestSupport::ParseXwininfo(info).width, 400) << info;
    EXPECT_EQ(TestSupport::ParseXwininfo(info).height, 300) << info;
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
    // Inside the frame: without a compositor the margin is cut away and takes no pointer.
    pointAt(xid, 395, 150);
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

    settleInput(); // the restored frame laid out where the pointer goes next
    clickAt(xid, kMinimize, kTitleY);
    ASSERT_TRUE(pumpUntil([&] { return native->isMinimized(); })) << "the minimize button did not minimize";
    native->restore();
    ASSERT_TRUE(pumpUntil([&] { return !native->isMinimized() && mapped(xid); }));
    settleInput();

    clickAt(xid, kClose, kTitleY);
    EXPECT_TRUE(pumpUntil([&] { return window->getAppWindow() == nullptr; })) << "the close button did not close";
    EXPECT_FALSE(window->isDestroyed()) << "closing keeps the tree";
}

// A window whose close requests are counted, not obeyed (a window that asks for confirmation).
class AskingNativeWindow : public SWindow {
public:
    int closeRequests = 0;

protected:
    void onCloseButtonClick() override { ++closeRequests; }
};

TEST_F(WindowXServerTest, TheCloseButtonTurnsRedUnderThePointerAndReachesTheCloseHandler) {
    if (TestSupport::FindTool("import").empty()) {
        QVK_SKIP_OR_FAIL("ImageMagick's import is not installed (scripts/install-deps installs it)");
    }
    SWindow::ConstructArgs args = FramedArgs("Quavertonwick asking");
    AskingNativeWindow* window = make<AskingNativeWindow>(args);
    const std::string xid = showMapped(window);
    pointAt(xid, kClose, kTitleY);
    ASSERT_TRUE(pumpUntil([&] { return window->getCloseButton()->getCurrentState() == U8String("hover"); }));
    ASSERT_TRUE(pumpUntil([&] { return !window->getCloseButton()->isTransitioning(); })) << "the fade never ended";

    {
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
    }

    s_server->xdotool({"click", "1"});
    EXPECT_TRUE(pumpUntil([&] { return window->closeRequests == 1; })) << "the click never reached the handler";
    settleInput(); // the whole click handled, with frames after it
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
    EXPECT_EQ(TestSupport::ParseXwininfo(info).x, 180) << info;

    // A click on the pop-up does not take the focus from the opener. The press and the release reaching the
    // application say that the click was handled; the X server then names the window with the focus.
    pointAt(popupId, 40, 40);
    press();
    const std::string focus = s_server->run({"xdotool", "getwindowfocus"});
    EXPECT_EQ(std::strtoul(focus.c_str(), nullptr, 10), std::strtoul(openerId.c_str(), nullptr, 16))
        << "the X server gives the focus to " << focus;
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
    popupArgs.closeDelegate = SPopupWindow::CloseDelegate([this] { ++m_closed; });
    auto* popup = new SPopupWindow();
    popup->construct(&popupArgs);
    const SVec2 corner = opener->getPosition() + SVec2(80.0f, 60.0f);
    m_app->popupWindow(popup, corner, EWindowPopupOrigin::TopLeft);
    ASSERT_EQ(m_app->getPopupedWindow(), popup);
    const std::string popupId = xidOf(popup->getAppWindow());
    ASSERT_TRUE(pumpUntil([&] { return mapped(popupId); })) << "the pop-up never showed";

    // The pop-up decides inside or outside by its hover state, which a frame updates after the motion.
    const auto hovered = [&] { return popup->getPopupWidget()->getHoverTime() != 0.0f; };
    ASSERT_TRUE(s_server->xdotool({"mousemove", "--window", popupId, "30", "30"}));
    ASSERT_TRUE(pumpUntil(hovered)) << "the pointer never reached the pop-up";
    press();
    EXPECT_EQ(m_closed, 0) << "a press inside keeps it open";
    EXPECT_EQ(m_app->getPopupedWindow(), popup);

    ASSERT_TRUE(s_server->xdotool({"mousemove", "--window", openerId, "350", "250"}));
    ASSERT_TRUE(pumpUntil([&] { return !hovered(); })) << "the pointer never left the pop-up";
    press();
    EXPECT_TRUE(pumpUntil([&] { return m_app->getPopupedWindow() == nullptr; })) << "the outside press left it open";
    EXPECT_EQ(m_closed, 1);
    EXPECT_TRUE(pumpUntil([&] { return !mapped(popupId); })) << "its window is still on screen";
}

} // namespace
