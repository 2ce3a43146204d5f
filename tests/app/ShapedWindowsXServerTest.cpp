// The see-through windows that draw their own rounded panel (the launch window, the about card, the virtual
// crank) on a private X server without a compositor (Xvfb with openbox): each is cut to what it paints, so
// the root window's colour shows in its corners and margins instead of black. The root is set to a colour
// of its own for the test, since the X server's default root is black itself.

#include "tests/orvgui/GuiXServerFixture.h"

#include "app/dialogs/UIAboutWindow.h"
#include "app/dialogs/UIVirtualCrankWindow.h"
#include "app/launch/UILaunchWindow.h"
#include "app/services/ClassRegistration.h"
#include "orvcore/image/SBitmap.h"
#include "orvgui/style/SAbstractWindow_Style.h"
#include "orvgui/widget/SGuiContext.h"
#include "orvgui/xml/SWidgetRef.h"
#include "tests/app/ProgramFolder.h"
#include "tests/support/TestPng.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// The root's colour during the test: no window paints it.
constexpr int RootRed = 0x4a;
constexpr int RootGreen = 0x7c;
constexpr int RootBlue = 0x59;

class ShapedWindowsXServerTest : public GuiXServerFixture {
protected:
    ShapedWindowsXServerTest() : GuiXServerFixture(GuiStart::Initialised, {"import", "xsetroot"}) {}

    void SetUp() override {
        GuiXServerFixture::SetUp();
        Qvk::RegisterProgramClasses();
        if (!started()) {
            return;
        }
        s_server->run({"xsetroot", "-solid", "#4a7c59"});
    }

    void TearDown() override {
        for (Orv::SAbstractWindow* window :
             {static_cast<Orv::SAbstractWindow*>(Qvk::UIAboutWindow::GetOpened()),
              static_cast<Orv::SAbstractWindow*>(Qvk::UIVirtualCrankWindow::GetOpened()), m_launch.get()}) {
            if (window != nullptr && !window->isDestroyed()) {
                window->destroyAll(false);
            }
        }
        if (started()) {
            // Back to the X server's own black root for the tests after this one.
            s_server->run({"xsetroot", "-solid", "black"});
        }
        GuiXServerFixture::TearDown();
    }

    // Waits until `window` is mapped at its size and its entrance transitions are over, then photographs the
    // screen where it lies (what a person sees there, the root included).
    Orv::SBitmap photograph(Orv::SAbstractWindow* window, const std::string& name) {
        const std::string id = xidOf(window->getAppWindow());
        EXPECT_TRUE(pumpUntil(
            [&] {
                const TestSupport::XWindowRect rect = geometry(id);
                return mapped(id) && rect.width == static_cast<int>(window->getGeometry().getSize().x) &&
                       rect.height == static_cast<int>(window->getGeometry().getSize().y);
            },
            60.0));
        EXPECT_TRUE(pumpUntil(
            [&] {
                if (window->getStyle()->getOpacity() != 1.0f || window->isTransitioning()) {
                    return false;
                }
                for (const Orv::SGuiContext::WindgetInfo& part : window->getContext()->getWidgets()) {
                    if (part.widget->isTransitioning()) {
                        return false;
                    }
                }
                return true;
            },
            60.0));
        pumpFrames(3);
        return shoot(id, name);
    }
    // The screen where the window `id` lies now (the application draws nothing meanwhile).
    Orv::SBitmap shoot(const std::string& id, const std::string& name) {
        const TestSupport::XWindowRect rect = geometry(id);
        const std::string path = (TestSupport::TestOutputDir() / (name + ".png")).string();
        s_server->run({"import", "-window", "root", "-crop",
                       std::to_string(rect.width) + "x" + std::to_string(rect.height) + "+" + std::to_string(rect.x) +
                           "+" + std::to_string(rect.y),
                       "png32:" + path});
        Orv::SBitmap picture;
        EXPECT_TRUE(picture.loadFromFile(Orv::U8String(path.c_str()))) << path;
        return picture;
    }

    struct Point {
        unsigned x;
        unsigned y;
    };
    // Each point shows the root's colour, exactly.
    static void ExpectRootAt(const Orv::SBitmap& picture, const std::vector<Point>& points, const char* what) {
        for (const Point& point : points) {
            const unsigned char* p = picture.data() + picture.getPixelID(point.x, point.y);
            EXPECT_TRUE(p[0] == RootRed && p[1] == RootGreen && p[2] == RootBlue)
                << what << " at (" << point.x << ", " << point.y << "): " << int(p[0]) << "," << int(p[1]) << ","
                << int(p[2]) << " where the root shows";
        }
    }
    // Pixels near black in the picture.
    static int BlackPixels(const Orv::SBitmap& picture) {
        int black = 0;
        for (unsigned y = 0; y < picture.getHeight(); ++y) {
            for (unsigned x = 0; x < picture.getWidth(); ++x) {
                const unsigned char* p = picture.data() + picture.getPixelID(x, y);
                black += p[0] < 12 && p[1] < 12 && p[2] < 12 ? 1 : 0;
            }
        }
        return black;
    }
    static void ExpectColourAt(const Orv::SBitmap& picture, Point point, int r, int g, int b, const char* what) {
        const unsigned char* p = picture.data() + picture.getPixelID(point.x, point.y);
        EXPECT_NEAR(p[0], r, 4) << what;
        EXPECT_NEAR(p[1], g, 4) << what;
        EXPECT_NEAR(p[2], b, 4) << what;
    }

    AppTest::ScopedProgramFolder m_folder; // the windows' pictures are read from "resources/"
    Orv::SWidgetRef<Orv::SAbstractWindow> m_launch;
};

TEST_F(ShapedWindowsXServerTest, PanelsAreCutOutWithoutACompositor) {
    ASSERT_EQ(s_server->run({"xprop", "-root", "_NET_WM_CM_S0"}).find("_NET_WM_CM_S0(ATOM)"), std::string::npos)
        << "no compositor runs here";

    // The launch window, 565 x 240: the panel sits 20 in from the sides and the bottom and 70 from the top, its
    // corners rounded by 25.
    {
        Qvk::UILaunchWindow::ConstructArgs args = Qvk::UILaunchWindow::MakeConstructArgs();
        args.size = Orv::SVec2(565.0f, 240.0f);
        args.position = Orv::SVec2(100.0f, 80.0f);
        auto* window = new Qvk::UILaunchWindow();
        window->construct(&args);
        m_launch = window;
        window->show(Orv::EWindowShowMode::NoActivate);
        const Orv::SBitmap picture = photograph(window, "ShapedWindows_Launch");
        ASSERT_EQ(picture.getWidth(), 565u);
        ExpectRootAt(picture, {{0, 0}, {564, 0}, {0, 239}, {564, 239}, {10, 120}, {554, 120}, {280, 35}, {280, 230}},
                     "launch window margin");
        ExpectRootAt(picture, {{21, 71}, {543, 71}, {21, 218}, {543, 218}}, "launch panel's rounded corner");
        ExpectColourAt(picture, {280, 100}, 0x1d, 0x24, 0x2d, "launch panel");
        EXPECT_LT(BlackPixels(picture), 200);
        window->destroyAll(false);
    }

    // The about card, 565 x 260: the card with the same margins, its corners rounded by 15.
    {
        Qvk::UIAboutWindow* window = Qvk::UIAboutWindow::Open(nullptr);
        ASSERT_NE(window, nullptr);
        const Orv::SBitmap picture = photograph(window, "ShapedWindows_About");
        ASSERT_EQ(picture.getWidth(), 565u);
        ExpectRootAt(picture, {{0, 0}, {564, 0}, {0, 259}, {564, 259}, {10, 150}, {554, 150}, {280, 35}, {280, 250}},
                     "about card margin");
        ExpectRootAt(picture, {{21, 71}, {543, 71}, {21, 238}, {543, 238}}, "about card's rounded corner");
        ExpectColourAt(picture, {530, 200}, 0x1d, 0x24, 0x2d, "about card");
        EXPECT_LT(BlackPixels(picture), 200);
        window->destroyAll(false);
    }

    // The crank, 150 x 150: cut to the disc its knob sweeps, so the corners show the root.
    {
        Qvk::UIVirtualCrankWindow* window = Qvk::UIVirtualCrankWindow::Open(nullptr);
        ASSERT_NE(window, nullptr);
        const Orv::SBitmap picture = photograph(window, "ShapedWindows_Crank");
        ASSERT_EQ(picture.getWidth(), 150u);
        ExpectRootAt(picture, {{0, 0}, {149, 0}, {0, 149}, {149, 149}, {12, 12}, {137, 12}, {12, 137}, {137, 137}},
                     "crank window corner");
        // The hub stays, grey.
        ExpectColourAt(picture, {75, 60}, 153, 153, 153, "crank hub");
        // The black left is the backdrop's inside the disc (its 20 % black has nothing below it to darken);
        // the window's 22,500 pixels were black but for the crank before.
        EXPECT_LT(BlackPixels(picture), 150 * 150 - 4 * 1000);
        window->destroyAll(false);
    }
}

// The launch window's opening (a flip up and a fade in) would show black inside its cut-out panel without a
// compositor: the window shows at rest instead, its whole panel from the first frames, while the parts on the
// panel still fade in. The screen is taken 50 ms after the window is mapped.
TEST_F(ShapedWindowsXServerTest, TheLaunchWindowShowsItsWholePanelFromItsFirstFrames) {
    Qvk::UILaunchWindow::ConstructArgs args = Qvk::UILaunchWindow::MakeConstructArgs();
    args.size = Orv::SVec2(565.0f, 240.0f);
    args.position = Orv::SVec2(100.0f, 80.0f);
    auto* window = new Qvk::UILaunchWindow();
    window->construct(&args);
    m_launch = window;
    window->show(Orv::EWindowShowMode::NoActivate);
    const std::string id = xidOf(window->getAppWindow());
    ASSERT_TRUE(pumpUntil([&] { return mapped(id); }, 60.0));
    // The moment of the picture, not a wait for something: the frames of the window's first 50 ms.
    const auto mappedAt = std::chrono::steady_clock::now();
    pumpUntil([&] { return std::chrono::steady_clock::now() - mappedAt >= std::chrono::milliseconds(50); });
    const Orv::SBitmap picture = shoot(id, "ShapedWindows_LaunchAt50ms");
    ASSERT_EQ(picture.getWidth(), 565u);
    // The panel (margins 20, 70, 20, 20, corners rounded by 25) in its colour near each corner and across its
    // top, where nothing lies on it yet; the margins show the root.
    for (const Point point : std::vector<Point>{{40, 90}, {280, 80}, {525, 90}, {40, 205}, {525, 205}, {280, 212}}) {
        ExpectColourAt(picture, point, 0x1d, 0x24, 0x2d, "launch panel");
    }
    ExpectRootAt(picture, {{0, 0}, {564, 0}, {0, 239}, {564, 239}, {280, 35}}, "launch window margin");
    EXPECT_LT(BlackPixels(picture), 200);
}

} // namespace
