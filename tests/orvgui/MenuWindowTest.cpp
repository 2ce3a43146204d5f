// Menu windows without a display: the rows a menu makes (buttons, dividing lines, nothing for unknown
// types), what a row shows, submenus opened and switched by the pointer, a leaf click that runs its
// delegate and closes the chain, and rows that keep indexes, so that a menu that grows or dies while it is
// open leaves nothing dangling.

#include "tests/orvgui/WindowFixture.h"

#include "orvgui/controls/SBox.h"
#include "orvgui/controls/SLabel.h"
#include "orvgui/controls/SMenuButton.h"
#include "orvgui/controls/SMenuDividingLine.h"
#include "orvgui/controls/SMenuWindow.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/menu/SMenu.h"
#include "orvgui/resource/SEmbeddedResources.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SMenuButton_Style.h"
#include "orvgui/style/SMenuWindow_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Orv;

namespace {

class MenuWindowTest : public GuiTest::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        resources = std::make_unique<SEmbeddedResources>();
    }
    void TearDown() override {
        WindowFixture::TearDown();
        resources.reset();
    }

    // A menu window over `menu`'s top level, as popupMenu builds it, not shown.
    SMenuWindow* window(SMenu& menu) {
        SMenuWindow::ConstructArgs args = SMenuWindow::MakeConstructArgs();
        args.elements = &menu.m_Children;
        args.menuAlive = menu.getAliveFlag();
        args.hasIcon = menu.m_HasIcon;
        args.elementHeight = menu.m_ElementHeight;
        static_cast<SMenuWindow_Style*>(args.style.get())->Width(menu.m_Width, true);
        return make<SMenuWindow>(args);
    }
    static SMenuButton* row(SMenuWindow* w, unsigned index) {
        return dynamic_cast<SMenuButton*>(w->getRowList()->getChild(index));
    }

    std::unique_ptr<SEmbeddedResources> resources;
};

TEST_F(MenuWindowTest, ButtonsAndDividingLinesBecomeRowsAndOtherTypesNone) {
    SMenu menu;
    SMenuElement unknown = SMenu::Button(U8String("unknown"));
    unknown.m_Type = static_cast<EMenuElementType>(7);
    menu.Append(SMenu::Button(U8String("Cut")))
        .Append(SMenu::DividingLine())
        .Append(unknown)
        .Append(SMenu::Button(U8String("Paste")).Disable(true));
    SMenuWindow* w = window(menu);
    ASSERT_EQ(w->getRowList()->getChildren().size(), 3);
    SMenuButton* cut = row(w, 0);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->getElement(), &menu.m_Children[0]);
    EXPECT_EQ(cut->getNameLabel()->getText(), U8String("Cut"));
    EXPECT_TRUE(cut->getStyle()->getEnabled());
    auto* line = dynamic_cast<SMenuDividingLine*>(w->getRowList()->getChild(1));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->getMenuWindow(), w);
    EXPECT_EQ(line->getStyle()->getHeight(), 6.0f);
    SMenuButton* paste = row(w, 2);
    ASSERT_NE(paste, nullptr);
    EXPECT_EQ(paste->getElementIndex(), 3) << "the index in the element list, past the left-out element";
    EXPECT_EQ(paste->getElement(), &menu.m_Children[3]);
    EXPECT_FALSE(paste->getStyle()->getEnabled()) << "a disabled element makes a disabled row";
}

} // namespace
