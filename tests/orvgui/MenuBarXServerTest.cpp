// The menu bar end to end on a private X server (Xvfb with openbox), driven with xdotool and read with
// xwininfo and ImageMagick's import: a click on a title opens its menu flush under the title, moving onto
// another title switches menus without a press, and a click on an entry three levels deep runs its delegate
// and closes every level. The screen with the window, its bar and its open menu is written as a PNG.

#include "orvapp/window/SAppWindow.h"
#include "orvcore/image/SBitmap.h"
#include "orvgui/controls/SMenuBar.h"
#include "orvgui/controls/SMenuButton.h"
#include "orvgui/controls/SMenuWindow.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/controls/SWindow.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SMenuBar_Style.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SLabel.h"
#include "tests/orvgui/GuiXServerFixture.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPng.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Orv;

namespace {

class MenuBarXServerTest : public GuiXServerFixture {
protected:
    // Renderer, colour chart, embedded icons and the system's fonts, as the program starts them; import
    // takes the screen shot.
    MenuBarXServerTest() : GuiXServerFixture(GuiStart::Initialised, {"import", "xmessage"}) {}

    // The pointer onto the middle of a widget of the window `xid`.
    void pointAtMiddle(const std::string& xid, const SWidget* widget) {
        const SRectF r = widget->getGeometry().getRect();
        pointAt(xid, static_cast<int>((r.left + r.right) * 0.5f), static_cast<int>((r.top + r.bottom) * 0.5f));
    }
    static std::string Xid(SAbstractWindow* window) { return xidOf(window->getAppWindow()); }
    SMenuWindow* openMenu() const { return dynamic_cast<SMenuWindow*>(m_app->getPopupedWindow()); }
    // The row of `menu` showing the element named `name`, once the menu has been laid out.
    SMenuButton* row(SMenuWindow* menu, const char* name) {
        SMenuButton* found = nullptr;
        pumpUntil([&] {
            for (SWidget* child : menu->getRowList()->getChildren()) {
                auto* candidate = dynamic_cast<SMenuButton*>(child);
                if (candidate != nullptr && candidate->getElement() != nullptr &&
                    candidate->getElement()->m_Name == U8String(name) && candidate->getGeometry().getSize().y > 0.0f) {
                    found = candidate;
                }
            }
            return found != nullptr;
        });
        return found;
    }

    // The test's window, holding `content`, shown and mapped; its X id.
    std::string showWindowWith(SWidget* content) {
        SWindow::ConstructArgs windowArgs = SWindow::MakeConstructArgs();
        windowArgs.title = U8String("Quavertonwick menu bar");
        windowArgs.position = SVec2(100.0f, 100.0f);
        windowArgs.size = SVec2(420.0f, 280.0f);
        m_window = make<SWindow>(windowArgs);
        m_window->addWidget(content);
        const std::string xid = showMapped(m_window);
        EXPECT_TRUE(mapped(xid)) << "the window was never mapped";
        return xid;
    }

    SWindow* m_window = nullptr; // closed by the fixture
};

TEST_F(MenuBarXServerTest, TitlesOpenTheirMenusUnderThemHoverSwitchesAndADeepEntryClickClosesAll) {
    std::vector<std::string> clicks;
    const auto record = [&clicks](SMenuElement* element) { clicks.push_back(element->m_Name.data()); };
    SMenuBar::ConstructArgs barArgs = SMenuBar::MakeConstructArgs();
    barArgs.menus.append(
        SMenu(U8String("File"))
            .ID("file")
            .Width(160)
            .Append(SMenu::Button("Open").Description("Ctrl+O").Bind_Click(record))
            .Append(SMenu::Button("Save").Description("Ctrl+S").Bind_Click(record))
            .Append(SMenu::DividingLine())
            .Append(SMenu::Button("Recent")
                        .Append(SMenu::Button("waltz.qvp").Bind_Click(record))
                        .Append(SMenu::Button("More").Append(SMenu::Button("deep.qvp").Badge(true).Bind_Click(record))))
            .Append(SMenu::Button("Quit").Bind_Click(record)));
    barArgs.menus.append(SMenu(U8String("Edit"))
                             .ID("edit")
                             .Append(SMenu::Button("Undo").Description("Ctrl+Z").Bind_Click(record))
                             .Append(SMenu::Button("Redo").Description("Ctrl+Y").Bind_Click(record)));
    barArgs.menus.append(SMenu(U8String("Help")).ID("help").Append(SMenu::Button("About").Bind_Click(record)));
    static_cast<SMenuBar_Style*>(barArgs.style.get())->VAlign(EVAlign::Top, true);
    auto* bar = new SMenuBar();
    bar->construct(&barArgs);

    SLabel::ConstructArgs textArgs = SLabel::MakeConstructArgs();
    textArgs.Text(U8String("Quavertonwick: a tune for the music box"));
    static_cast<SLabel_Style*>(textArgs.style.get())->Margin(SRectF(12.0f, 12.0f, 12.0f, 12.0f), true);
    auto* text = new SLabel();
    text->construct(&textArgs);
    SStackBox::ConstructArgs columnArgs = SVerticalBox::MakeConstructArgs();
    columnArgs.PushChild(0)[bar].PushChild(0)[text];
    auto* column = new SVerticalBox();
    column->construct(&columnArgs);

    const std::string windowXid = showWindowWith(column);
    std::vector<SMenuBarButton*> titles;
    for (SWidget* child : bar->getCBox()->getChildren()) {
        titles.push_back(dynamic_cast<SMenuBarButton*>(child));
    }
    ASSERT_EQ(titles.size(), 3u);

    // A click on "File": its menu hangs flush under the title, its background's left edge on the title's.
    pointAtMiddle(windowXid, titles[0]);
    press();
    SMenuWindow* file = openMenu();
    ASSERT_NE(file, nullptr) << "the click opened no menu";
    const std::string fileXid = Xid(file);
    ASSERT_TRUE(pumpUntil([&] { return mapped(fileXid); })) << "the menu never showed";
    const SRectF fileTitle = titles[0]->getGeometry().getRect();
    const TestSupport::XWindowRect windowCorner = geometry(windowXid);
    const TestSupport::XWindowRect menuCorner = geometry(fileXid);
    EXPECT_NEAR(menuCorner.x, windowCorner.x + fileTitle.left - 4.0f, 1.0f);
    EXPECT_NEAR(menuCorner.y, windowCorner.y + fileTitle.bottom, 1.0f);
    EXPECT_EQ(titles[0]->getCurrentState(), U8String("press"));

    // The window with its bar and the open menu, as the screen shows them: the menu's background is light
    // right under the title, and the pressed title is darker than the idle one beside it.
    ASSERT_TRUE(pumpUntil([&] { return !file->isTransitioning(); }, 5.0)) << "the menu never faded in";
    // Nothing in the owner changes now: what it shows after the pop-ups opened comes from its repaint on
    // exposure (X keeps no copy of covered pixels).
    settleInput();
    const int left = windowCorner.x - 10;
    const int top = windowCorner.y - 10;
    const std::string shot = (TestSupport::TestOutputDir() / "MenuBarXServer_OpenMenu.png").string();
    s_server->run({"import", "-window", "root", "-crop", "440x300+" + std::to_string(left) + "+" + std::to_string(top),
                   "+repage", "png24:" + shot});
    SBitmap picture{U8String(shot.c_str())};
    ASSERT_EQ(picture.getWidth(), 440u) << "no screen shot at " << shot;
    const auto luma = [&](float x, float y) {
        const unsigned char* pixel = picture.getPixelPtr(static_cast<int>(x) + 10, static_cast<int>(y) + 10);
        return (pixel[0] + pixel[1] + pixel[2]) / 3;
    };
    EXPECT_GT(luma(fileTitle.left + 6.0f, fileTitle.bottom + 30.0f), 230) << "the menu's background under File";
    const SRectF editTitle = titles[1]->getGeometry().getRect();
    EXPECT_LT(luma(fileTitle.left + 2.0f, fileTitle.top + 3.0f), luma(editTitle.left + 2.0f, editTitle.top + 3.0f))
        << "the pressed title is shaded";

    // Onto "Edit" without a press: the menus switch.
    pointAtMiddle(windowXid, titles[1]);
    ASSERT_TRUE(pumpUntil([&] { return openMenu() != nullptr && openMenu() != file; })) << "no switch on entering";
    SMenuWindow* edit = openMenu();
    const std::string editXid = Xid(edit);
    ASSERT_TRUE(pumpUntil([&] { return mapped(editXid) && !mapped(fileXid); }));
    EXPECT_NEAR(geometry(editXid).x, windowCorner.x + titles[1]->getGeometry().getRect().left - 4.0f, 1.0f);
    EXPECT_EQ(titles[0]->getCurrentState(), U8String("normal"));
    EXPECT_EQ(titles[1]->getCurrentState(), U8String("press"));
    EXPECT_TRUE(clicks.empty());

    // Back onto "File", then down the menu into the submenus, to the entry three levels deep.
    pointAtMiddle(windowXid, titles[0]);
    ASSERT_TRUE(pumpUntil([&] { return openMenu() != nullptr && openMenu() != edit; }));
    file = openMenu();
    const std::string fileAgainXid = Xid(file);
    SMenuButton* recent = row(file, "Recent");
    ASSERT_NE(recent, nullptr);
    pointAtMiddle(Xid(file), recent);
    ASSERT_TRUE(pumpUntil([&] { return file->getSubmenu() != nullptr; })) << "Recent opened no submenu";
    SMenuWindow* second = file->getSubmenu();

    SMenuButton* more = row(second, "More");
    ASSERT_NE(more, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return mapped(Xid(second)); }));
    pointAtMiddle(Xid(second), more);
    ASSERT_TRUE(pumpUntil([&] { return second->getSubmenu() != nullptr; })) << "More opened no submenu";
    SMenuWindow* third = second->getSubmenu();
    SMenuButton* deep = row(third, "deep.qvp");
    ASSERT_NE(deep, nullptr);
    const std::string thirdXid = Xid(third);
    ASSERT_TRUE(pumpUntil([&] { return mapped(thirdXid); }));
    pointAtMiddle(thirdXid, deep);
    const std::vector<std::string> levels = {fileAgainXid, Xid(second), thirdXid};
    press();
    EXPECT_EQ(clicks, (std::vector<std::string>{"deep.qvp"}));
    EXPECT_TRUE(pumpUntil([&] { return m_app->getPopupedWindow() == nullptr; })) << "the menu stayed open";
    for (const std::string& level : levels) {
        EXPECT_TRUE(pumpUntil([&] { return !mapped(level); })) << "a menu level is still on screen";
    }
    for (SMenuBarButton* title : titles) {
        EXPECT_EQ(title->getCurrentState(), U8String("normal"));
    }
    EXPECT_FALSE(bar->hasFocused());

    // Out of menu mode: moving along the bar opens nothing.
    pointAtMiddle(windowXid, titles[2]);
    ASSERT_TRUE(pumpUntil([&] { return titles[2]->isMouseEnter(); })) << "the pointer never reached the title";
    EXPECT_EQ(m_app->getPopupedWindow(), nullptr);
}

// The menu bar keeps its menu open while the pointer moves between titles, so its menus do not close on a
// press outside by themselves: a click on another program closes the menu and lets the title go all the same.
TEST_F(MenuBarXServerTest, AClickOnAnotherProgramClosesTheBarsMenu) {
    const std::string otherXid = showOtherProgram("Quavertonwick other program", 640, 120);
    ASSERT_FALSE(otherXid.empty()) << "the other program's window never showed";
    SMenuBar::ConstructArgs barArgs = SMenuBar::MakeConstructArgs();
    barArgs.menus.append(SMenu(U8String("File")).ID("file").Width(160).Append(SMenu::Button("Open")));
    static_cast<SMenuBar_Style*>(barArgs.style.get())->VAlign(EVAlign::Top, true);
    auto* bar = new SMenuBar();
    bar->construct(&barArgs);
    const std::string windowXid = showWindowWith(bar);
    s_server->xdotool({"windowactivate", "--sync", windowXid});
    ASSERT_TRUE(pumpUntil([&] { return m_window->getAppWindow()->isActive(); })) << "the window never got the focus";
    auto* title = dynamic_cast<SMenuBarButton*>(bar->getCBox()->getChild(0));
    ASSERT_NE(title, nullptr);

    pointAtMiddle(windowXid, title);
    press();
    SMenuWindow* file = openMenu();
    ASSERT_NE(file, nullptr) << "the click opened no menu";
    const std::string fileXid = Xid(file);
    ASSERT_TRUE(pumpUntil([&] { return mapped(fileXid); })) << "the menu never showed";
    settleInput();
    ASSERT_EQ(openMenu(), file) << "the menu closed before the click";

    const TestSupport::XWindowRect other = geometry(otherXid);
    clickAt(otherXid, other.width / 2, other.height / 3);
    EXPECT_TRUE(pumpUntil([&] { return openMenu() == nullptr; }))
        << "the menu stayed open after a click on another program";
    EXPECT_TRUE(pumpUntil([&] { return !mapped(fileXid); })) << "the menu stayed on screen";
    EXPECT_TRUE(pumpUntil([&] { return title->getCurrentState() != U8String("press"); })) << "the title stayed pressed";
    // Back over the bar without a click: nothing opens.
    pointAtMiddle(windowXid, title);
    tickFrames(3);
    EXPECT_EQ(openMenu(), nullptr) << "passing over the title opened its menu";
}

} // namespace
