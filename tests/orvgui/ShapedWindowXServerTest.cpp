// Windows with a see-through margin, rounded corners and a shadow on a private X server. Without a compositor
// a menu with its submenu, a combo list and a framed window show nothing but what lies below outside their
// panels (no black margin, no black corners). When xcompmgr starts, the open windows drop their shapes and
// the compositor blends them by their alpha, so the margin shows the shadow over what lies below; when it
// goes they are cut to their panels again. The checks are made on the screen's pixels, written as PNG.

#include "orvapp/platform/PlatformApplication.h"
#include "orvapp/window/SAppWindow.h"
#include "orvgui/controls/SComboBox.h"
#include "orvgui/controls/SComboMenuWindow.h"
#include "orvgui/controls/SMenuButton.h"
#include "orvgui/controls/SMenuWindow.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/controls/SWindow.h"
#include "orvgui/menu/SMenu.h"
#include "orvgui/style/SComboBox_Style.h"
#include "orvgui/style/SComboMenuWindow_Style.h"
#include "orvgui/style/SWindow_Style.h"
#include "tests/orvgui/GuiXServerFixture.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/TestFiles.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using namespace Orv;
using TestSupport::Rgba;

namespace {

constexpr Rgba kDesk{32, 96, 160, 255};  // the root window's colour
constexpr Rgba kOwner{60, 170, 90, 255}; // the owner window's background
constexpr int kTolerance = 10;

bool Looks(const Rgba& actual, const Rgba& expected) {
    return TestSupport::Near(Rgba{actual.r, actual.g, actual.b, 255}, expected, kTolerance);
}

std::string Describe(const Rgba& c) {
    std::ostringstream text;
    text << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
    return text.str();
}

// A panel on the screen: the window's background rectangle in screen pixels and its corner radius.
struct Panel {
    int left = 0;
    int top = 0;
    int right = 0; // excluded
    int bottom = 0;
    const char* name = "";
};

class ShapedWindowXServerTest : public GuiXServerFixture {
protected:
    ShapedWindowXServerTest() : GuiXServerFixture(GuiStart::Initialised) {}

    void SetUp() override {
        GuiXServerFixture::SetUp();
        if (!started()) {
            return;
        }
        m_display = XOpenDisplay(s_server->display().c_str());
        ASSERT_NE(m_display, nullptr);
        setDesk(kDesk);
    }

    void TearDown() override {
        closeWindows();
        stopCompositor();
        if (m_display != nullptr) {
            setDesk(Rgba{0, 0, 0, 255}); // as Xvfb starts, for the suites after this one
            XCloseDisplay(m_display);
        }
        stopApplication();
    }

    void setDesk(const Rgba& colour) {
        const Window root = DefaultRootWindow(m_display);
        XSetWindowBackground(m_display, root,
                             (static_cast<unsigned long>(colour.r) << 16) | (colour.g << 8) | colour.b);
        XClearWindow(m_display, root);
        XSync(m_display, False);
    }

    // The screen's pixels in a rectangle, written as <name>.png for the eye.
    TestSupport::Picture grab(const char* name, int x, int y, int width, int height) {
        TestSupport::Picture picture;
        XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), x, y, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (image == nullptr) {
            ADD_FAILURE() << "XGetImage failed";
            return picture;
        }
        picture.width = static_cast<unsigned>(width);
        picture.height = static_cast<unsigned>(height);
        picture.rgba.resize(picture.width * picture.height * 4);
        for (int row = 0; row < height; ++row) {
            for (int column = 0; column < width; ++column) {
                const unsigned long pixel = XGetPixel(image, column, row);
                uint8_t* out = &picture.rgba[(static_cast<size_t>(row) * picture.width + column) * 4];
                out[0] = static_cast<uint8_t>(pixel >> 16);
                out[1] = static_cast<uint8_t>(pixel >> 8);
                out[2] = static_cast<uint8_t>(pixel);
                out[3] = 255;
            }
        }
        XDestroyImage(image);
        EXPECT_FALSE(picture.writePng(name).empty());
        m_grab_x = x;
        m_grab_y = y;
        return picture;
    }
    // The grabbed pixel at screen point (x, y).
    Rgba screen(const TestSupport::Picture& picture, int x, int y) const {
        return picture.at(static_cast<unsigned>(x - m_grab_x), static_cast<unsigned>(y - m_grab_y));
    }

    // Where the window's background lies on the screen.
    Panel panelOf(SWindow* window, const char* name) {
        const TestSupport::XWindowRect rect = geometry(xidOf(window->getAppWindow()));
        const SRectF pixels = window->getBackground()->getGeometry().getPixelRect();
        return Panel{rect.x + static_cast<int>(std::lround(pixels.left)),
                     rect.y + static_cast<int>(std::lround(pixels.top)),
                     rect.x + static_cast<int>(std::lround(pixels.right)),
                     rect.y + static_cast<int>(std::lround(pixels.bottom)), name};
    }

    // Outside the panel, beside each corner (the corner pixel of its bounding box lies outside the round)
    // and one and `margin` pixels beyond the middle of each edge, the screen shows `below`, except where one
    // of the `others` panels lies; just inside each edge it shows the panel.
    void expectOnlyBelowAround(const TestSupport::Picture& picture, const Panel& p, const Rgba& below, int margin,
                               const std::vector<Panel>& others = {}) {
        const int midX = (p.left + p.right) / 2;
        const int midY = (p.top + p.bottom) / 2;
        struct Spot {
            int x, y;
            const char* where;
        };
        std::vector<Spot> outside = {
            {p.left, p.top, "top-left corner"},
            {p.right - 1, p.top, "top-right corner"},
            {p.left, p.bottom - 1, "bottom-left corner"},
            {p.right - 1, p.bottom - 1, "bottom-right corner"},
        };
        for (int distance : {1, margin}) {
            outside.push_back({midX, p.top - distance, "above the top edge"});
            outside.push_back({midX, p.bottom - 1 + distance, "below the bottom edge"});
            outside.push_back({p.left - distance, midY, "left of the left edge"});
            outside.push_back({p.right - 1 + distance, midY, "right of the right edge"});
            outside.push_back({p.left - distance, p.top - distance, "diagonally off the top-left corner"});
            outside.push_back(
                {p.right - 1 + distance, p.bottom - 1 + distance, "diagonally off the bottom-right corner"});
        }
        for (const Spot& spot : outside) {
            const bool covered = std::any_of(others.begin(), others.end(), [&](const Panel& o) {
                return spot.x >= o.left - 1 && spot.x <= o.right && spot.y >= o.top - 1 && spot.y <= o.bottom;
            });
            if (covered) {
                continue;
            }
            const Rgba seen = screen(picture, spot.x, spot.y);
            EXPECT_TRUE(Looks(seen, below)) << p.name << ", " << spot.where << " (" << spot.x << ", " << spot.y
                                            << "): " << Describe(seen) << " instead of " << Describe(below);
        }
        const Spot inside[] = {{midX, p.top + 2, "inside the top edge"},
                               {midX, p.bottom - 3, "inside the bottom edge"},
                               {p.left + 2, midY, "inside the left edge"},
                               {p.right - 3, midY, "inside the right edge"}};
        for (const Spot& spot : inside) {
            const Rgba seen = screen(picture, spot.x, spot.y);
            EXPECT_FALSE(Looks(seen, below)) << p.name << ", " << spot.where << ": the panel is not drawn";
            EXPECT_GT(seen.r + seen.g + seen.b, 150) << p.name << ", " << spot.where << ": " << Describe(seen);
        }
    }

    // A framed window in the owner colour, with a combo box; shown and mapped.
    SWindow* openOwner(SComboBox** combo = nullptr, SVec2 position = SVec2(100.0f, 100.0f),
                       SVec2 size = SVec2(480.0f, 320.0f)) {
        SWindow::ConstructArgs args = SWindow::MakeConstructArgs();
        args.title = U8String("Quavertonwick shaped owner");
        args.position = position;
        args.size = size;
        auto* style = new SWindow_Style();
        style->BackgroundColor(SColorF(kOwner.r / 255.0f, kOwner.g / 255.0f, kOwner.b / 255.0f, 1.0f), true);
        args.style = SStyleAdaper(style);
        SWindow* window = make<SWindow>(args);
        if (combo != nullptr) {
            SComboBox::ConstructArgs comboArgs = SComboBox::MakeConstructArgs();
            for (const char* name : {"Music box", "Celesta", "Glockenspiel"}) {
                comboArgs.m_options.append(SComboBoxOption(U8String(name), U8String(), false));
            }
            if (auto* comboStyle = dynamic_cast<SComboBox_Style*>(comboArgs.style.get())) {
                comboStyle->Width(150.0f, true).Height(24.0f, true).HAlign(EHAlign::Left, true);
                comboStyle->VAlign(EVAlign::Top, true).Margin(SRectF(40.0f, 60.0f, 0.0f, 0.0f), true);
            }
            *combo = new SComboBox();
            (*combo)->construct(&comboArgs);
            window->addWidget(*combo);
        }
        const std::string xid = showMapped(window);
        s_server->xdotool({"windowactivate", "--sync", xid});
        EXPECT_TRUE(pumpUntil([&] { return window->getAppWindow()->isActive(); })) << "the owner never got the focus";
        settleInput();
        return window;
    }

    // Opens a menu at (60, 40) of the owner and its submenu; both faded in.
    std::pair<SMenuWindow*, SMenuWindow*> openMenu(SWindow* owner, SMenu& menu) {
        menu.Width(200.0f).ElementHeight(24.0f);
        menu.Append(SMenu::Button(U8String("Open tune")))
            .Append(SMenu::Button(U8String("Export"))
                        .NextLevelWidth(150.0f)
                        .Append(SMenu::Button(U8String("MIDI file")))
                        .Append(SMenu::Button(U8String("Paper strip"))))
            .Append(SMenu::Button(U8String("Close")));
        const SPoint2F origin = owner->getAppWindow()->getPosition(true);
        m_app->popupMenu(SVec2(origin.x + 60.0f, origin.y + 40.0f), &menu, owner, SVec2(0.0f, 0.0f),
                         EWindowPopupDirection::BelowLeft, SArray<SControlWidget*>());
        auto* top = dynamic_cast<SMenuWindow*>(m_app->getPopupedWindow());
        EXPECT_NE(top, nullptr);
        if (top == nullptr) {
            return {nullptr, nullptr};
        }
        const std::string topXid = xidOf(top->getAppWindow());
        EXPECT_TRUE(pumpUntil([&] { return mapped(topXid); })) << "the menu never showed";
        auto* exportRow = dynamic_cast<SMenuButton*>(top->getRowList()->getChild(1));
        const SRectF row = exportRow->getGeometry().getPixelRect();
        pointAt(topXid, static_cast<int>((row.left + row.right) / 2.0f),
                static_cast<int>((row.top + row.bottom) / 2.0f));
        EXPECT_TRUE(pumpUntil([&] { return top->getSubmenu() != nullptr; })) << "hovering Export opened nothing";
        SMenuWindow* sub = top->getSubmenu();
        if (sub == nullptr) {
            return {top, nullptr};
        }
        const std::string subXid = xidOf(sub->getAppWindow());
        EXPECT_TRUE(pumpUntil([&] { return mapped(subXid); })) << "the submenu never showed";
        EXPECT_TRUE(pumpUntil([&] { return !top->isTransitioning() && !sub->isTransitioning(); }, 3.0));
        settleInput(); // the faded-in frames on the screen
        return {top, sub};
    }

    bool boundingShaped(SAppWindow* window) {
        Bool bounding = False, clip = False;
        int x = 0, y = 0, cx = 0, cy = 0;
        unsigned w = 0, h = 0, cw = 0, ch = 0;
        const Window xid = std::strtoul(xidOf(window).c_str(), nullptr, 16);
        XShapeQueryExtents(m_display, xid, &bounding, &x, &y, &w, &h, &clip, &cx, &cy, &cw, &ch);
        return bounding != False;
    }
    int depthOf(SAppWindow* window) {
        return TestSupport::XwininfoField(s_server->run({"xwininfo", "-id", xidOf(window)}), "Depth:");
    }

    // Starts xcompmgr and waits until the application sees it own the compositor selection.
    void startCompositor() {
        if (TestSupport::FindTool("xcompmgr").empty()) {
            QVK_SKIP_OR_FAIL("xcompmgr is not installed (scripts/install-deps installs it)");
        }
        // Tied to this program, so that a test that dies leaves no compositor on the shared server.
        m_compositor = TestSupport::SpawnTiedServer({"env", "DISPLAY=" + s_server->display(), "xcompmgr"});
        ASSERT_GT(m_compositor, 0);
        ASSERT_TRUE(pumpUntil([] { return PlatformApplication::Get()->x11().compositorRunning(); }))
            << "xcompmgr never took the compositor selection";
    }
    void stopCompositor() {
        if (m_compositor > 0) {
            kill(m_compositor, SIGTERM);
            TestSupport::WaitExit(m_compositor);
            m_compositor = -1;
        }
    }

    Display* m_display = nullptr;
    pid_t m_compositor = -1;
    int m_grab_x = 0;
    int m_grab_y = 0;
};

TEST_F(ShapedWindowXServerTest, WithoutACompositorOnlyWhatLiesBelowShowsOutsideEachPanel) {
    ASSERT_FALSE(PlatformApplication::Get()->x11().compositorRunning()) << "a compositor runs on the test server";
    SComboBox* combo = nullptr;
    SWindow* owner = openOwner(&combo);
    ASSERT_TRUE(boundingShaped(owner->getAppWindow()));

    // The framed window over the desk: margin and rounded corners cut away.
    const Panel ownerPanel = panelOf(owner, "window");
    {
        const TestSupport::Picture picture =
            grab("ShapedWindowXServer_Window", ownerPanel.left - 10, ownerPanel.top - 10,
                 ownerPanel.right - ownerPanel.left + 20, ownerPanel.bottom - ownerPanel.top + 20);
        expectOnlyBelowAround(picture, ownerPanel, kDesk, 4);
    }

    // A menu and its submenu over the owner.
    SMenu menu;
    const auto [top, sub] = openMenu(owner, menu);
    ASSERT_NE(top, nullptr);
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(boundingShaped(top->getAppWindow()));
    EXPECT_TRUE(boundingShaped(sub->getAppWindow()));
    {
        const Panel topPanel = panelOf(top, "menu");
        const Panel subPanel = panelOf(sub, "submenu");
        const TestSupport::Picture picture = grab("ShapedWindowXServer_Menu", topPanel.left - 10, topPanel.top - 10,
                                                  subPanel.right - topPanel.left + 20, 260);
        expectOnlyBelowAround(picture, topPanel, kOwner, 4, {subPanel});
        expectOnlyBelowAround(picture, subPanel, kOwner, 4, {topPanel});
    }
    const std::string topXid = xidOf(top->getAppWindow());
    const std::string subXid = xidOf(sub->getAppWindow());
    m_app->closePopupWindow();
    ASSERT_TRUE(pumpUntil([&] { return m_app->getPopupedWindow() == nullptr; }));
    ASSERT_TRUE(pumpUntil([&] { return !mapped(topXid) && !mapped(subXid); })) << "a menu stayed on screen";
    settleInput(); // the owner drawn again where the menus were

    // The combo list: no margin, corners of radius 2.
    const std::string ownerXid = xidOf(owner->getAppWindow());
    const SRectF box = combo->getGeometry().getRect();
    ASSERT_TRUE(pointAt(ownerXid, static_cast<int>(box.left) + 40, static_cast<int>(box.top) + 12,
                        [&] { return combo->isMouseEnter(); }));
    ASSERT_TRUE(s_server->xdotool({"click", "1"}));
    SComboMenuWindow* list = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        list = dynamic_cast<SComboMenuWindow*>(m_app->getPopupedWindow());
        return list != nullptr && list->getAppWindow() != nullptr;
    })) << "the click opened no list";
    const std::string listXid = xidOf(list->getAppWindow());
    ASSERT_TRUE(pumpUntil([&] { return mapped(listXid); }));
    ASSERT_TRUE(pumpUntil([&] { return list->getStyle()->getOpacity() == 1.0f; })) << "the list never faded in";
    settleInput();
    EXPECT_TRUE(boundingShaped(list->getAppWindow()));
    const Panel listPanel = panelOf(list, "combo list");
    const TestSupport::Picture picture =
        grab("ShapedWindowXServer_ComboList", listPanel.left - 10, listPanel.top - 10,
             listPanel.right - listPanel.left + 20, listPanel.bottom - listPanel.top + 20);
    const TestSupport::XWindowRect ownerRect = geometry(ownerXid);
    const SRectF boxPixels = combo->getGeometry().getPixelRect();
    const Panel boxPanel{ownerRect.x + static_cast<int>(boxPixels.left), ownerRect.y + static_cast<int>(boxPixels.top),
                         ownerRect.x + static_cast<int>(boxPixels.right),
                         ownerRect.y + static_cast<int>(boxPixels.bottom), "combo box"};
    expectOnlyBelowAround(picture, listPanel, kOwner, 2, {boxPanel});
}

TEST_F(ShapedWindowXServerTest, WhenACompositorComesTheMarginShowsTheShadowAndWhenItGoesTheWindowsAreCut) {
    SWindow* owner = openOwner();
    SMenu menu;
    const std::pair<SMenuWindow*, SMenuWindow*> menus = openMenu(owner, menu);
    SMenuWindow* const top = menus.first;
    SMenuWindow* const sub = menus.second;
    ASSERT_NE(top, nullptr);
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(boundingShaped(top->getAppWindow()));

    // The compositor comes while the menus are open: they keep their margins, blended by their alpha.
    startCompositor();
    if (!started()) {
        return;
    }
    EXPECT_EQ(depthOf(top->getAppWindow()), 32) << "the menu has an alpha visual";
    EXPECT_TRUE(pumpUntil([&] {
        return !boundingShaped(top->getAppWindow()) && !boundingShaped(sub->getAppWindow()) &&
               !boundingShaped(owner->getAppWindow());
    })) << "the open windows stayed cut under the compositor";

    // The margin beside the panel: the owner darkened by the shadow, nowhere black. The compositor draws the
    // screen in its own time: look until the shadows show (bounded).
    const Panel topPanel = panelOf(top, "menu");
    const Panel subPanel = panelOf(sub, "submenu");
    {
        const auto grabComposited = [&] {
            return grab("ShapedWindowXServer_MenuComposited", topPanel.left - 10, topPanel.top - 10,
                        subPanel.right - topPanel.left + 20, 260);
        };
        // Until the whole picture holds: a frame the compositor has not painted yet is black, darker still.
        TestSupport::Picture picture;
        pumpUntil([&] {
            picture = grabComposited();
            for (const Panel& p : {topPanel, subPanel}) {
                const Rgba shadow = screen(picture, (p.left + p.right) / 2, p.bottom + 1);
                const Rgba corner = screen(picture, p.left, p.top);
                const Rgba far = screen(picture, p.right + 3, (p.top + p.bottom) / 2);
                if (shadow.g >= kOwner.g - 8 || shadow.g <= kOwner.g / 2 || corner.r + corner.g + corner.b <= 3 * 40 ||
                    far.g <= kOwner.g / 2) {
                    return false;
                }
            }
            return true;
        });
        for (const Panel& p : {topPanel, subPanel}) {
            const int midX = (p.left + p.right) / 2;
            const Rgba shadow = screen(picture, midX, p.bottom + 1);
            EXPECT_LT(shadow.g, kOwner.g - 8) << p.name << ": no shadow below the panel, " << Describe(shadow);
            EXPECT_GT(shadow.g, kOwner.g / 2) << p.name << ": a dark margin below the panel, " << Describe(shadow);
            const Rgba corner = screen(picture, p.left, p.top);
            EXPECT_GT(corner.r + corner.g + corner.b, 3 * 40) << p.name << ": a black corner, " << Describe(corner);
            const Rgba far = screen(picture, p.right + 3, (p.top + p.bottom) / 2);
            EXPECT_GT(far.g, kOwner.g / 2) << p.name << ": a black margin, " << Describe(far);
        }
    }

    // The compositor goes: the open windows are cut to their panels.
    stopCompositor();
    EXPECT_TRUE(pumpUntil([&] { return boundingShaped(top->getAppWindow()) && boundingShaped(sub->getAppWindow()); }))
        << "the open menus were not cut when the compositor went";
    EXPECT_TRUE(boundingShaped(owner->getAppWindow()));
    settleInput(); // the windows drawn again on their own
    const TestSupport::Picture picture = grab("ShapedWindowXServer_MenuAfterCompositor", topPanel.left - 10,
                                              topPanel.top - 10, subPanel.right - topPanel.left + 20, 260);
    expectOnlyBelowAround(picture, topPanel, kOwner, 4, {subPanel});
    expectOnlyBelowAround(picture, subPanel, kOwner, 4, {topPanel});
}

TEST_F(ShapedWindowXServerTest, TheShapeFollowsThePanelAtTheWindowsScale) {
    m_app->setDpiMultiplier(2.0f);
    SWindow* owner = openOwner(nullptr, SVec2(20.0f, 20.0f), SVec2(440.0f, 300.0f));
    ASSERT_EQ(owner->getAppWindow()->getClientPixelSize().width, 880);
    SMenu menu;
    const auto [top, sub] = openMenu(owner, menu);
    ASSERT_NE(top, nullptr);
    ASSERT_NE(sub, nullptr);
    // Margins of 8 pixels, corners of radius 8 and more.
    const Panel ownerPanel = panelOf(owner, "window at scale 2");
    const Panel topPanel = panelOf(top, "menu at scale 2");
    const Panel subPanel = panelOf(sub, "submenu at scale 2");
    EXPECT_EQ(topPanel.left - geometry(xidOf(top->getAppWindow())).x, 8);
    const TestSupport::Picture picture =
        grab("ShapedWindowXServer_Scale2", ownerPanel.left - 10, ownerPanel.top - 10,
             ownerPanel.right - ownerPanel.left + 20, ownerPanel.bottom - ownerPanel.top + 20);
    expectOnlyBelowAround(picture, ownerPanel, kDesk, 8, {topPanel, subPanel});
    expectOnlyBelowAround(picture, topPanel, kOwner, 8, {subPanel});
    expectOnlyBelowAround(picture, subPanel, kOwner, 8, {topPanel});
    // Two pixels in along the diagonal of a corner of radius 8 still lie outside the round.
    for (const Panel& p : {topPanel, subPanel}) {
        const Rgba seen = screen(picture, p.left + 1, p.bottom - 2);
        EXPECT_TRUE(Looks(seen, kOwner)) << p.name << ": " << Describe(seen);
    }
}

} // namespace
