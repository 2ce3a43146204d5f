// The about card on a private X server (Xvfb with openbox), opened as the help menu opens it: twice leaves
// one window, 565 x 260, centred over the main window, without a frame from the window manager; the
// version at the right of the credit row is the program's version constant; dragging the card anywhere
// outside its two buttons moves the window, also over the logo and the picture; the close button removes
// the window; "官网" hands the project page to the shell. The card is photographed after its swing.

#include "tests/orvgui/GuiXServerFixture.h"

#include "app/dialogs/UIAboutWindow.h"
#include "app/services/ClassRegistration.h"
#include "app/services/ProjectTexts.h"
#include "app/ui/UIQvLogo.h"
#include "orvcore/image/SBitmap.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SWindow.h"
#include "orvgui/style/SAbstractWindow_Style.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/widget/SGuiContext.h"
#include "orvgui/widget/SLabel.h"
#include "orvgui/xml/SWidgetRef.h"
#include "qvkver/ApplicationVersion.h"
#include "tests/app/ProgramFolder.h"
#include "tests/support/TestPng.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Orv;
using Qvk::UIAboutWindow;

namespace {

// Keeps what the program hands to the shell instead of starting a browser.
class ShellRecordingApplication : public SGuiApplication {
public:
    void shellExecute(const U8String& path) override { opened.emplace_back(path.data()); }
    std::vector<std::string> opened;
};

class AboutWindowXServerTest : public GuiXServerFixture {
protected:
    AboutWindowXServerTest() : GuiXServerFixture(GuiStart::Initialised, {"import"}) {}

    std::unique_ptr<SGuiApplication> makeApplication() override {
        return std::make_unique<ShellRecordingApplication>();
    }

    void SetUp() override {
        GuiXServerFixture::SetUp();
        Qvk::RegisterProgramClasses();
        if (!started()) {
            return;
        }
        SWindow::ConstructArgs mainArgs = SWindow::MakeConstructArgs();
        mainArgs.title = U8String("Quavertonwick about main");
        mainArgs.position = SVec2(100.0f, 80.0f);
        mainArgs.size = SVec2(800.0f, 600.0f);
        mainWindow = make<SWindow>(mainArgs);
        showMapped(mainWindow);
    }

    void TearDown() override {
        if (UIAboutWindow* window = UIAboutWindow::GetOpened(); window != nullptr && !window->isDestroyed()) {
            window->destroyAll(false);
        }
        GuiXServerFixture::TearDown();
    }

    UIAboutWindow* open() {
        UIAboutWindow* window = UIAboutWindow::Open(mainWindow);
        EXPECT_NE(window, nullptr);
        if (window == nullptr) {
            return nullptr;
        }
        xid = xidOf(window->getAppWindow());
        // Placed by the manager before it maps the card; then the card's first frames.
        EXPECT_TRUE(pumpUntil([&] {
            const TestSupport::XWindowRect rect = geometry(xid);
            return mapped(xid) && rect.width == static_cast<int>(window->getGeometry().getSize().x) &&
                   rect.height == static_cast<int>(window->getGeometry().getSize().y);
        }));
        pumpFrames(2);
        return window;
    }
    // Until the swing and the parts' entrances are over.
    void settle(UIAboutWindow* window) {
        EXPECT_TRUE(pumpUntil([&] {
            if (window->getStyle()->getOpacity() != 1.0f || window->isTransitioning() ||
                window->getLogo()->getStyle()->getMargin().top != 40.0f) {
                return false;
            }
            for (const SGuiContext::WindgetInfo& part : window->getContext()->getWidgets()) {
                if (part.widget->isTransitioning()) {
                    return false;
                }
            }
            return true;
        }));
        pumpFrames(2);
    }
    // Moves the pointer to (x, y) of the card until the card hears it there.
    bool pointerAt(UIAboutWindow* window, int x, int y) { return pointUntilHeard(window->getContext(), xid, x, y); }
    // The mapped windows titled as the card ("Window", the toolkit's title), read from the window tree
    // (xdotool's name search misses titles set as UTF-8 only).
    int mappedAboutWindows() const { return static_cast<int>(TestSupport::MappedWindows(*s_server, "Window").size()); }
    void drag(int dx, int dy) {
        const TestSupport::XWindowRect start = geometry(xid);
        pressToDragWindow(xid);
        for (int step = 1; step <= 2; ++step) {
            s_server->xdotool({"mousemove_relative", "--", std::to_string(dx / 2), std::to_string(dy / 2)});
            EXPECT_TRUE(pumpUntil([&] { return std::abs(geometry(xid).x - (start.x + step * (dx / 2))) <= 1; }))
                << step;
        }
        s_server->xdotool({"mouseup", "1"});
    }
    ShellRecordingApplication& shell() { return static_cast<ShellRecordingApplication&>(*m_app); }

    AppTest::ScopedProgramFolder m_folder; // the card's pictures are read from "resources/"
    SWindow* mainWindow = nullptr;
    std::string xid;
};

TEST_F(AboutWindowXServerTest, TwiceLeavesOneFramelessCardCentredOverTheMainWindow) {
    UIAboutWindow* first = open();
    ASSERT_NE(first, nullptr);
    SWidgetRef<UIAboutWindow> firstRef = first;
    const std::string firstXid = xid;
    UIAboutWindow* window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_NE(window, first);
    m_app->cleanDeprecatedWidgets();
    EXPECT_EQ(firstRef.get(), nullptr) << "the first card went";
    EXPECT_TRUE(pumpUntil([&] { return !mapped(firstXid); }));
    EXPECT_EQ(mappedAboutWindows(), 1);

    EXPECT_STREQ(window->getClass()->getName(), "UIAboutWindow");
    EXPECT_EQ(SClassFactory::GetClass("UIAboutWindow"), UIAboutWindow::StaticClass());
    EXPECT_TRUE(window->isFocusable());
    EXPECT_EQ(window->getParentWindow(), mainWindow);
    const SWindowStyle native = window->makeNativeWindowStyle();
    EXPECT_FALSE(native.has_frame());
    EXPECT_FALSE(native.resizable);
    EXPECT_FALSE(native.topmost);
    EXPECT_TRUE(native.taskbar);

    const TestSupport::XWindowRect rect = geometry(xid);
    EXPECT_EQ(rect.width, 565);
    EXPECT_EQ(rect.height, 260);
    const SVec2 mainAt = mainWindow->getPosition();
    EXPECT_NEAR(rect.x, mainAt.x + (800.0f - 565.0f) / 2.0f, 1.0f);
    EXPECT_NEAR(rect.y, mainAt.y + (600.0f - 260.0f) / 2.0f, 1.0f);
    const std::string frame = s_server->run({"xprop", "-id", xid, "_NET_FRAME_EXTENTS"});
    EXPECT_TRUE(frame.find("= 0, 0, 0, 0") != std::string::npos || frame.find("not found") != std::string::npos)
        << "no frame from the window manager: " << frame;

    // The version label reads the program's version constant.
    const Qvk::Version version = Qvk::ApplicationVersion::GetVersion();
    char expected[32];
    std::snprintf(expected, sizeof(expected), "%d.%d.%d", version.major, version.minor, version.patch);
    ASSERT_NE(window->getVersionLabel(), nullptr);
    EXPECT_STREQ(window->getVersionLabel()->getText().data(), expected);
    // At the right end of the credit row: its right edge is the column's, 34 + 20 + 10 units from the window's.
    const SRectF label = window->getVersionLabel()->getGeometry().getPixelRect();
    EXPECT_NEAR(label.right, 565.0f - 20.0f - 34.0f - 10.0f, 1.0f);

    settle(window);
    const std::string path = (TestSupport::TestOutputDir() / "AboutWindow_Card.png").string();
    s_server->run({"import", "-window", "root", "-crop",
                   "565x260+" + std::to_string(rect.x) + "+" + std::to_string(rect.y), "png32:" + path});
    SBitmap picture;
    ASSERT_TRUE(picture.loadFromFile(U8String(path.c_str()))) << path;
    const auto count = [&](unsigned x0, unsigned y0, unsigned x1, unsigned y1, auto&& match) {
        int n = 0;
        for (unsigned y = y0; y < y1; ++y) {
            for (unsigned x = x0; x < x1; ++x) {
                const unsigned char* p = picture.data() + picture.getPixelID(x, y);
                n += match(p[0], p[1], p[2]) ? 1 : 0;
            }
        }
        return n;
    };
    // The card's dark blue near its right edge, away from the glow and the close button.
    const unsigned char* card = picture.data() + picture.getPixelID(530, 200);
    EXPECT_NEAR(card[0], 0x1d, 4);
    EXPECT_NEAR(card[1], 0x24, 4);
    EXPECT_NEAR(card[2], 0x2d, 4);
    // The logo's cyan ring on the left of the card.
    EXPECT_GT(count(20, 70, 200, 240, [](int r, int g, int b) { return r < 60 && g > 160 && b > 200; }), 200);
    // The picture's pale yellow comb, in the text column.
    EXPECT_GT(count(180, 110, 530, 240, [](int r, int g, int b) { return r > 200 && g > 180 && b < 170; }), 200);
}

TEST_F(AboutWindowXServerTest, DraggingTheCardAnywhereOutsideItsButtonsMovesTheWindow) {
    UIAboutWindow* window = open();
    ASSERT_NE(window, nullptr);
    settle(window);
    SAppWindow* native = window->getAppWindow();
    const SRectF logo = window->getLogo()->getGeometry().getPixelRect();
    struct Spot {
        const char* what;
        int x;
        int y;
    };
    const Spot spots[] = {
        {"the bare card", 520, 200},
        {"the logo", static_cast<int>((logo.left + logo.right) / 2.0f), static_cast<int>(logo.top + 50.0f)},
        {"the picture", 300, 140},
        {"the credit line", 215, 0}, // y from the label below
    };
    for (Spot spot : spots) {
        if (spot.y == 0) {
            const SRectF version = window->getVersionLabel()->getGeometry().getPixelRect();
            spot.y = static_cast<int>((version.top + version.bottom) / 2.0f);
        }
        const TestSupport::XWindowRect before = geometry(xid);
        ASSERT_TRUE(pointerAt(window, spot.x, spot.y)) << spot.what;
        ASSERT_TRUE(pumpUntil([&] { return native->getHitArea() == SAppWindow::HitArea::Caption; }))
            << spot.what << ": hit area " << static_cast<int>(native->getHitArea());
        drag(30, 20);
        EXPECT_TRUE(pumpUntil([&] { return geometry(xid).x >= before.x + 20; }))
            << spot.what << ": the window did not move";
        EXPECT_GE(geometry(xid).y, before.y + 10) << spot.what;
    }

    // The two buttons are buttons, not drag area; under the pointer the close button turns pale red and the
    // link aqua.
    const std::pair<SButtonBox*, SColorF> buttons[] = {{window->getCloseButton(), SColorF("#ff9c9c")},
                                                       {window->getLinkButton(), SColorF::Aqua}};
    for (const auto& [button, hover] : buttons) {
        const SRectF rect = button->getGeometry().getPixelRect();
        ASSERT_TRUE(pointerAt(window, static_cast<int>((rect.left + rect.right) / 2.0f),
                              static_cast<int>((rect.top + rect.bottom) / 2.0f)));
        EXPECT_TRUE(pumpUntil([&] { return native->getHitArea() == SAppWindow::HitArea::Client; }))
            << "hit area " << static_cast<int>(native->getHitArea());
        EXPECT_TRUE(
            pumpUntil([&, button = button, hover = hover] { return button->getStyle()->getOverlayColor() == hover; }));
    }
}

TEST_F(AboutWindowXServerTest, TheLinkOpensTheProjectPageAndTheCloseButtonRemovesTheWindow) {
    UIAboutWindow* window = open();
    ASSERT_NE(window, nullptr);
    settle(window);
    const std::string page = Qvk::ProjectTexts::ProjectPage().data();
    ASSERT_FALSE(page.empty()) << "config.ini names the project page";
    const SRectF link = window->getLinkButton()->getGeometry().getPixelRect();
    clickAt(xid, static_cast<int>((link.left + link.right) / 2.0f), static_cast<int>((link.top + link.bottom) / 2.0f));
    EXPECT_TRUE(pumpUntil([&] { return !shell().opened.empty(); }));
    EXPECT_EQ(shell().opened, std::vector<std::string>{page});

    SWidgetRef<UIAboutWindow> ref = window;
    const SRectF close = window->getCloseButton()->getGeometry().getPixelRect();
    clickAt(xid, static_cast<int>((close.left + close.right) / 2.0f),
            static_cast<int>((close.top + close.bottom) / 2.0f));
    EXPECT_TRUE(pumpUntil([&] { return ref.get() == nullptr || ref.get()->isDestroyed(); }))
        << "the close button did not destroy the card";
    m_app->cleanDeprecatedWidgets();
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_EQ(UIAboutWindow::GetOpened(), nullptr);
    EXPECT_TRUE(pumpUntil([&] { return !mapped(xid); }));
}

} // namespace
