// Menus end to end on a private X server with openbox: popupMenu opens the menu window at the asked place,
// hovering a row with children opens its submenu to the right of the row, and an xdotool click on a leaf
// runs its delegate and closes every level. The open menu (icons, shortcuts, a badge, a dividing line and
// an open submenu) is written as PNG, from the menu windows' own frames and from the screen.

#include "orvapp/renderer/SRenderTarget.h"
#include "orvapp/window/SAppWindow.h"
#include "orvgui/controls/SMenuButton.h"
#include "orvgui/controls/SMenuDividingLine.h"
#include "orvgui/controls/SMenuWindow.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/controls/SWindow.h"
#include "orvgui/menu/SMenu.h"
#include "orvgui/resource/SEmbeddedResources.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/style/SMenuWindow_Style.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SGuiContext.h"
#include "tests/orvgui/GuiXServerFixture.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Orv;

namespace {

class MenuXServerTest : public GuiXServerFixture {
protected:
    MenuXServerTest() : GuiXServerFixture(GuiStart::Initialised, {"xmessage"}) {}

    void SetUp() override {
        GuiXServerFixture::SetUp();
        if (!started()) {
            return;
        }
        SWindow::ConstructArgs args = SWindow::MakeConstructArgs();
        args.title = U8String("Quavertonwick menu owner");
        args.position = SVec2(100.0f, 100.0f);
        args.size = SVec2(400.0f, 300.0f);
        m_owner = make<SWindow>(args);
        m_owner->show();
        m_owner_xid = xidOf(m_owner->getAppWindow());
        ASSERT_TRUE(pumpUntil([&] { return mapped(m_owner_xid); })) << "the owner window was never mapped";
        s_server->xdotool({"windowactivate", "--sync", m_owner_xid});
        ASSERT_TRUE(pumpUntil([&] { return m_owner->getAppWindow()->isActive(); })) << "the owner never got the focus";
        settleInput();
    }

    // The middle of a row, in its window's client coordinates.
    static SVec2 middle(SWidget* row) {
        const SGeometry& g = row->getGeometry();
        return g.getAbsolutePosition() + SVec2(g.getSize().x / 2.0f, g.getSize().y / 2.0f);
    }
    static SMenuButton* row(SMenuWindow* w, unsigned index) {
        return dynamic_cast<SMenuButton*>(w->getRowList()->getChild(index));
    }

    SWindow* m_owner = nullptr; // deleted by the application
    std::string m_owner_xid;
};

TEST_F(MenuXServerTest, AMenuOpensWhereAskedItsSubmenuBesideTheRowAndALeafClickRunsAndClosesAll) {
    SEmbeddedResources* icons = m_app->getEmbeddedResuouces();
    ASSERT_NE(icons, nullptr);
    std::vector<std::string> clicks;
    const auto record = [&clicks](const char* name) {
        return SMenuElement::ClickCallback([&clicks, name](SMenuElement*) { clicks.push_back(name); });
    };
    SMenu menu;
    menu.Width(220.0f).ElementHeight(24.0f).HasIcon(true);
    menu.Append(SMenu::Button(U8String("Open tune")).Icon(icons->m_WindowDefaultIcon).Description(U8String("Ctrl+O")))
        .Append(
            SMenu::Button(U8String("Save")).Icon(icons->m_DownArrowIcon).Description(U8String("Ctrl+S")).Badge(true))
        .Append(SMenu::DividingLine())
        .Append(
            SMenu::Button(U8String("Export"))
                .Icon(icons->m_UpButtonIcon)
                .NextLevelWidth(160.0f)
                .Append(SMenu::Button(U8String("MIDI file")).Description(U8String("Ctrl+M")).Bind_Click(record("midi")))
                .Append(SMenu::Button(U8String("Paper strip")).Bind_Click(record("strip"))))
        .Append(SMenu::Button(U8String("Close")).Icon(icons->m_WindowCloseIcon).Disable(true));

    const SPoint2F origin = m_owner->getAppWindow()->getPosition(true);
    const SVec2 at(origin.x + 60.0f, origin.y + 50.0f);
    m_app->popupMenu(at, &menu, m_owner, SVec2(0.0f, 0.0f), EWindowPopupDirection::BelowLeft,
                     SArray<SControlWidget*>());
    auto* top = dynamic_cast<SMenuWindow*>(m_app->getPopupedWindow());
    ASSERT_NE(top, nullptr);
    const std::string topXid = xidOf(top->getAppWindow());
    ASSERT_TRUE(pumpUntil([&] { return mapped(topXid); })) << "the menu never showed";
    const TestSupport::XWindowRect topRect = geometry(topXid);
    EXPECT_EQ(topRect.x, static_cast<int>(at.x));
    EXPECT_EQ(topRect.y, static_cast<int>(at.y));
    EXPECT_EQ(topRect.width, 220);
    EXPECT_GT(topRect.height, 4 * 24 + 6) << "as tall as its rows";
    EXPECT_NE(s_server->run({"xwininfo", "-id", topXid}).find("Override Redirect State: yes"), std::string::npos);

    // Hovering Export opens its submenu at once, its left edge on the row's right edge, its first row level.
    SMenuButton* exportRow = row(top, 3);
    ASSERT_NE(exportRow, nullptr);
    const SVec2 exportMiddle = middle(exportRow);
    pointAt(topXid, static_cast<int>(exportMiddle.x), static_cast<int>(exportMiddle.y));
    ASSERT_TRUE(pumpUntil([&] { return top->getSubmenu() != nullptr; })) << "hovering Export opened nothing";
    SMenuWindow* sub = top->getSubmenu();
    const std::string subXid = xidOf(sub->getAppWindow());
    ASSERT_TRUE(pumpUntil([&] { return mapped(subXid); })) << "the submenu never showed";
    const TestSupport::XWindowRect subRect = geometry(subXid);
    const SGeometry& exportGeometry = exportRow->getGeometry();
    EXPECT_NEAR(subRect.x + sub->getContentOffset().x,
                topRect.x + exportGeometry.getAbsolutePosition().x + exportGeometry.getSize().x, 1.0)
        << "the submenu's rows begin at the row's right edge";
    EXPECT_NEAR(subRect.y + sub->getContentOffset().y, topRect.y + exportGeometry.getAbsolutePosition().y, 1.0);
    EXPECT_EQ(subRect.width, 160);

    // Both faded in: the windows' frames, then the screen.
    ASSERT_TRUE(pumpUntil([&] { return !top->isTransitioning() && !sub->isTransitioning(); }, 3.0));
    settleInput();
    TestSupport::Picture picture = TestSupport::ReadBack(top->getContext()->getMainTarget());
    EXPECT_FALSE(picture.writePng("MenuXServer_Menu").empty());
    TestSupport::Picture subPicture = TestSupport::ReadBack(sub->getContext()->getMainTarget());
    EXPECT_FALSE(subPicture.writePng("MenuXServer_Submenu").empty());
    if (!TestSupport::FindTool("import").empty()) {
        const std::string shot = (TestSupport::TestOutputDir() / "MenuXServer_Screen.png").string();
        s_server->run({"import", "-window", "root", "-crop", "460x260+140+130", shot});
    }

    // The dividing line: grey through its middle, white above and below.
    auto* line = dynamic_cast<SMenuDividingLine*>(top->getRowList()->getChild(2));
    ASSERT_NE(line, nullptr);
    const SGeometry& lineGeometry = line->getGeometry();
    EXPECT_EQ(lineGeometry.getSize().y, 6.0f);
    const unsigned lineX =
        static_cast<unsigned>(lineGeometry.getAbsolutePosition().x + lineGeometry.getSize().x / 2.0f);
    const unsigned lineY = static_cast<unsigned>(lineGeometry.getAbsolutePosition().y + 3.0f);
    const TestSupport::Rgba grey = picture.at(lineX, lineY);
    EXPECT_NEAR(grey.r, 204, 30) << "the line in MenuWindow.DividingLine";
    EXPECT_GT(picture.at(lineX, lineY - 3).r, 245) << "the background above the line";
    // The badge dot: red pixels at the right end of "Save".
    SMenuButton* save = row(top, 1);
    const SGeometry& badge = save->getBadgeIcon()->getGeometry();
    int red = 0;
    for (int y = 0; y < static_cast<int>(badge.getSize().y); ++y) {
        for (int x = 0; x < static_cast<int>(badge.getSize().x); ++x) {
            const TestSupport::Rgba p = picture.at(static_cast<unsigned>(badge.getAbsolutePosition().x + x),
                                                   static_cast<unsigned>(badge.getAbsolutePosition().y + y));
            red += p.r > 200 && p.g < 90 && p.b < 90;
        }
    }
    EXPECT_GT(red, 3) << "no red badge dot beside Save";

    // Into the submenu and a click on its first row.
    SMenuButton* midi = row(sub, 0);
    ASSERT_NE(midi, nullptr);
    const SVec2 midiMiddle = middle(midi);
    pointAt(subXid, static_cast<int>(midiMiddle.x), static_cast<int>(midiMiddle.y));
    ASSERT_TRUE(pumpUntil([&] { return midi->isMouseEnter(); })) << "the pointer never reached the submenu's row";
    EXPECT_EQ(top->getSubmenu(), sub) << "the submenu stays while the pointer is in it";
    EXPECT_EQ(exportRow->getCurrentState(), U8String("hover")) << "its row stays highlighted";
    ASSERT_TRUE(s_server->xdotool({"click", "1"}));
    EXPECT_TRUE(pumpUntil([&] { return !clicks.empty(); })) << "the click never reached the delegate";
    EXPECT_EQ(clicks, std::vector<std::string>{"midi"});
    EXPECT_EQ(m_app->getPopupedWindow(), nullptr);
    EXPECT_TRUE(pumpUntil([&] { return !mapped(topXid) && !mapped(subXid); })) << "a menu level stayed on screen";
}

// A click on another program's window closes an open menu, as in every desktop program: the press lands
// outside all of this program's windows and may be over before a frame asks for the buttons, but the window
// manager hands that program the focus.
TEST_F(MenuXServerTest, AClickOnAnotherProgramClosesTheOpenMenu) {
    const std::string otherXid = showOtherProgram("Quavertonwick other program", 640, 120);
    ASSERT_FALSE(otherXid.empty()) << "the other program's window never showed";
    s_server->xdotool({"windowactivate", "--sync", m_owner_xid});
    ASSERT_TRUE(pumpUntil([&] { return m_owner->getAppWindow()->isActive(); })) << "the owner never got the focus back";

    SMenu menu;
    menu.Width(200.0f)
        .ElementHeight(24.0f)
        .Append(SMenu::Button(U8String("Open tune")))
        .Append(SMenu::Button(U8String("Save")));
    const SPoint2F origin = m_owner->getAppWindow()->getPosition(true);
    m_app->popupMenu(SVec2(origin.x + 40.0f, origin.y + 40.0f), &menu, m_owner, SVec2(0.0f, 0.0f),
                     EWindowPopupDirection::BelowLeft, SArray<SControlWidget*>());
    auto* open = dynamic_cast<SMenuWindow*>(m_app->getPopupedWindow());
    ASSERT_NE(open, nullptr);
    const std::string menuXid = xidOf(open->getAppWindow());
    ASSERT_TRUE(pumpUntil([&] { return mapped(menuXid); })) << "the menu never showed";
    settleInput();
    ASSERT_EQ(m_app->getPopupedWindow(), open) << "the menu closed before the click";

    const TestSupport::XWindowRect other = geometry(otherXid);
    clickAt(otherXid, other.width / 2, other.height / 3);
    EXPECT_TRUE(pumpUntil([&] { return m_app->getPopupedWindow() == nullptr; }))
        << "the menu stayed open after a click on another program";
    EXPECT_TRUE(pumpUntil([&] { return !mapped(menuXid); })) << "the menu stayed on screen";
}

} // namespace
