// The menu bar without a display: its style and argument defaults, the reflected records, one title per
// menu with the template's looks, the title widths, the wrapping and the single row, menus read from widget
// XML, getMenu, the badge of a menu with a badge deep inside, and titles that find their menu by index so
// that menus added or removed after construction leave nothing dangling.

#include "tests/orvgui/GuiTestEnvironment.h"
#include "tests/orvgui/HeadlessWindowTest.h"

#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvcore/reflect/SField.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SMenuBar.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/controls/SWarpBox.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SMenuBar_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/widget/SLabel.h"
#include "orvgui/xml/SWidgetBuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace Orv;

namespace {

// A one-entry menu named "Item". The default empty ID gives menus that only match getMenu("").
SMenu Menu(const char* name, const char* id = "") {
    return SMenu(U8String(name)).ID(U8String(id)).Append(SMenu::Button("Item"));
}

// A window built without a display. Every widget a test makes is kept in m_made and destroyed in
// TearDown.
class MenuBarTest : public GuiTest::GuiEnvironment {
protected:
    void SetUp() override {
        GuiEnvironment::SetUp();
        m_window = std::make_unique<GuiTest::TestWindow>();
        GuiTest::Construct(m_window.get());
    }
    void TearDown() override {
        // Made widgets are destroyed and cleaned up before the window is reset, including bars
        // that layout added to the window.
        for (SWidget* widget : m_made) {
            widget->destroyAll(false);
        }
        application().cleanDeprecatedWidgets();
        m_window.reset();
        GuiEnvironment::TearDown();
    }

    // Takes the arguments by value and constructs from a pointer to that copy, so the caller's
    // arguments are left untouched.
    SMenuBar* bar(SMenuBar::ConstructArgs args) {
        auto* made = new SMenuBar();
        made->construct(&args);
        m_made.push_back(made);
        return made;
    }
    // The defaults of 45 and wrap match MakeConstructArgs, as the first test asserts.
    SMenuBar* bar(std::vector<SMenu> menus, float itemWidth = 45.0f, bool wrap = true) {
        SMenuBar::ConstructArgs args = SMenuBar::MakeConstructArgs();
        for (const SMenu& menu : menus) {
            args.menus.append(menu);
        }
        args.itemWidth = itemWidth;
        args.wrap = wrap;
        return bar(args);
    }
    SMenuBar* parse(const char* text) {
        // Parses with no parent. The root is tracked only when non-null, and a root that isn't a
        // menu bar comes back as null, so callers assert on it.
        SWidget* root = SWidgetBuilder::Parse(U8String(text), nullptr);
        if (root != nullptr) {
            m_made.push_back(root);
        }
        return dynamic_cast<SMenuBar*>(root);
    }

    // Puts the bar into the window at (0, 0) with `size` and runs one layout pass.
    void layout(SWidget* top, SVec2 size) {
        // The widget is added only once, so a repeated call only moves and resizes it. clearDirty
        // and the probe then run exactly one layout pass without a tick.
        if (top->getParent() == nullptr) {
            m_window->addWidget(top);
        }
        top->setPosition(SVec2(0.0f, 0.0f));
        top->setSize(size);
        m_window->context().clearDirty();
        SGuiContextProbe::layout(m_window->context());
    }

public:
    // The content box's children in order; a child that isn't a title becomes null.
    static std::vector<SMenuBarButton*> Titles(SMenuBar* bar) {
        std::vector<SMenuBarButton*> found;
        for (SWidget* child : bar->getCBox()->getChildren()) {
            found.push_back(dynamic_cast<SMenuBarButton*>(child));
        }
        return found;
    }
    // The caption label is taken as the first child of the title's first child; the tests depend
    // on this nesting.
    static SLabel* Caption(SMenuBarButton* title) { return dynamic_cast<SLabel*>(title->getChild(0)->getChild(0)); }
    // Relative to the parent, which for a title is the bar's content box.
    static SVec2 Local(const SWidget* widget) { return widget->getGeometry().getLocalPosition(); }
    static SVec2 Size(const SWidget* widget) { return widget->getGeometry().getSize(); }

protected:
    std::unique_ptr<GuiTest::TestWindow> m_window;
    std::vector<SWidget*> m_made;
};

TEST_F(MenuBarTest, StyleAndArgumentsHoldTheirDefaults) {
    SMenuBar_Style style;
    EXPECT_EQ(style.getMenuButtonRadius(), SRectCornerF(0.0f));
    EXPECT_EQ(style.getBorder(), SRectF(0.0f));
    EXPECT_EQ(style.getBackgroundColor(), GuiTest::Chart().m_MenuBarBackground);
    EXPECT_TRUE(SColorChart::IsReference(style.getBackgroundColor()));
    // Defaults are not marked: style sheets may still set them.
    EXPECT_FALSE(style.isPropertyModified("m_BackgroundColor", false).modified);
    EXPECT_FALSE(style.isPropertyModified("m_Border", false).modified);
    // The second argument marks the property as modified, as the next check shows.
    style.MenuButtonRadius(SRectCornerF(3.0f), true);
    EXPECT_EQ(style.getMenuButtonRadius(), SRectCornerF(3.0f));
    EXPECT_TRUE(style.isPropertyModified("m_MenuButtonRadius", false).modified);

    SMenuBar::ConstructArgs args = SMenuBar::MakeConstructArgs();
    EXPECT_NE(dynamic_cast<SMenuBar_Style*>(args.style.get()), nullptr);
    EXPECT_TRUE(args.focusable);
    EXPECT_EQ(args.itemWidth, 45.0f);
    EXPECT_TRUE(args.wrap);
    EXPECT_TRUE(args.menus.empty());
    EXPECT_TRUE(args.popupDelegate.isEmpty());
    const SMenuBarButton::ConstructArgs& title = args.buttonTemplate;
    EXPECT_TRUE(title.focusable);
    auto* normal = dynamic_cast<SButtonBox_Style*>(title.style.get());
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(normal->getPadding(), SRectF(4.0f, 1.0f, 4.0f, 1.0f));
    EXPECT_FALSE(normal->isPropertyModified("m_Padding", false).modified);
    ASSERT_EQ(title.states.size(), 2);
    for (const SAbstractConstructArgs::State& state : title.states) {
        auto* look = dynamic_cast<SButtonBox_Style*>(state.style);
        ASSERT_NE(look, nullptr);
        // The colour is picked before the name is checked. A state named neither "hover" nor
        // "press" gets the press colour here and fails the name check on the next line.
        const SColorF expected = state.name == U8String("hover") ? GuiTest::Chart().m_MenuBarHoverButton
                                                                 : GuiTest::Chart().m_MenuBarPressButton;
        EXPECT_TRUE(state.name == U8String("hover") || state.name == U8String("press")) << state.name.data();
        EXPECT_EQ(look->getBackgroundColor(), expected) << state.name.data();
        EXPECT_FALSE(look->isPropertyModified("m_BackgroundColor", false).modified);
    }
    // The template carries no index and no bar; the bar fills both in for each title, as the next
    // test checks with index i.
    EXPECT_EQ(title.menuIndex, -1);
    EXPECT_EQ(title.menuBar, nullptr);
}

TEST_F(MenuBarTest, ClassesAndFieldsAreReflected) {
    struct Case {
        const char* name;
        const char* parent;
    } const classes[] = {
        {"SMenuBar", "SBorder"},
        {"SMenuBarButton", "SButtonBox"},
        {"SMenuBar_Style", "SBorder_Style"},
    };
    for (const Case& c : classes) {
        SClass* found = nullptr;
        ASSERT_TRUE(SClassFactory::IsClassExist(c.name, &found)) << c.name;
        ASSERT_NE(found->getParent(), nullptr) << c.name;
        EXPECT_STREQ(found->getParent()->getName(), c.parent) << c.name;
    }
    const SArray<SField*> fields = SMenuBar::StaticClass()->getFields();
    std::vector<std::string> own;
    for (SField* field : fields) {
        // Keeps only fields declared by SMenuBar itself, leaving inherited ones out, in the order
        // getFields returns them.
        if (field->getOwner() == SMenuBar::StaticClass()) {
            own.push_back(field->getName());
        }
    }
    EXPECT_EQ(own, (std::vector<std::string>{"m_item_width", "m_menus"}));
    SField* radius = SMenuBar_Style::StaticClass()->getField("m_MenuButtonRadius");
    ASSERT_NE(radius, nullptr);
    // These aliases are the attribute names XML uses; item-width is used that way in the XML test
    // below.
    EXPECT_STREQ(radius->getAliasName(0), "menu-button-radius");
    EXPECT_STREQ(SMenuBar::StaticClass()->getField("m_item_width")->getAliasName(0), "item-width");
}

TEST_F(MenuBarTest, OneTitlePerMenuCaptionedWithItsName) {
    SMenuBar::ConstructArgs args = SMenuBar::MakeConstructArgs();
    args.menus.append(Menu("File", "file"));
    args.menus.append(Menu("Edit", "edit"));
    args.menus.append(Menu("Help", "help"));
    // The title's own construction leaves these out: titles take no focus, ids, classes or delegates.
    args.buttonTemplate.idName = U8String("title");
    args.buttonTemplate.className = U8String("menu-title");
    args.buttonTemplate.toolTip = U8String("tip");
    // The bar's menu-button radius becomes each title's border radius and is marked as set. The
    // 45-unit width reaches the titles unmarked.
    static_cast<SMenuBar_Style*>(args.style.get())->MenuButtonRadius(SRectCornerF(3.0f), true);
    SMenuBar* made = bar(args);

    EXPECT_TRUE(made->isFocusable());
    // The bar's only child is its content box, which is an SWarpBox while wrap is on.
    ASSERT_EQ(made->getChildren().size(), 1);
    EXPECT_EQ(made->getChild(0), made->getCBox());
    EXPECT_NE(dynamic_cast<SWarpBox*>(made->getCBox()), nullptr);
    const std::vector<SMenuBarButton*> titles = Titles(made);
    ASSERT_EQ(titles.size(), 3u);
    const char* names[] = {"File", "Edit", "Help"};
    for (int i = 0; i < 3; ++i) {
        SMenuBarButton* title = titles[i];
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->getMenuBar(), made);
        EXPECT_EQ(title->getMenuIndex(), i);
        EXPECT_EQ(title->getMenu(), &made->getMenus()[i]);
        ASSERT_NE(Caption(title), nullptr);
        EXPECT_STREQ(Caption(title)->getText().data(), names[i]);
        EXPECT_FALSE(title->isFocusable());
        EXPECT_TRUE(title->getIDName().empty());
        EXPECT_TRUE(title->getStyleClasses().empty());
        EXPECT_TRUE(title->getToolTip().empty());
        SButtonBox_Style* style = title->getStyle();
        EXPECT_EQ(style->getBorderRadius(), SRectCornerF(3.0f));
        EXPECT_TRUE(style->isPropertyModified("m_BorderRadius", false).modified);
        EXPECT_EQ(style->getWidth(), 45.0f);
        EXPECT_FALSE(style->isPropertyModified("m_Width", false).modified);
        EXPECT_TRUE(title->isStateExist(U8String("hover")));
        EXPECT_TRUE(title->isStateExist(U8String("press")));
    }
    EXPECT_EQ(made->getCurrentButton(), nullptr);
}

TEST_F(MenuBarTest, GetMenuFindsTheFirstMenuWithTheIdExactly) {
    // Two menus share the ID "edit", so the first one, at index 1, must win. "Blank" has the empty
    // ID.
    SMenuBar* made = bar({Menu("File", "file"), Menu("Edit", "edit"), Menu("Again", "edit"), Menu("Blank")});
    EXPECT_EQ(made->getMenu(U8String("file")), &made->getMenus()[0]);
    EXPECT_EQ(made->getMenu(U8String("edit")), &made->getMenus()[1]);
    EXPECT_EQ(made->getMenu(U8String("Edit")), nullptr) << "case counts";
    EXPECT_EQ(made->getMenu(U8String("view")), nullptr);
    EXPECT_EQ(made->getMenu(U8String("")), &made->getMenus()[3]) << "a menu without id matches the empty id";
    // getMenus returns the same list each call, not a copy.
    EXPECT_EQ(&made->getMenus(), &made->getMenus());
}

TEST_F(MenuBarTest, NarrowBarsWrapTheTitlesUnlessTheyAreSetToOneRow) {
    const std::vector<SMenu> menus = {Menu("File"), Menu("Edit"), Menu("View"), Menu("Help")};
    SMenuBar* wrapping = bar(menus);
    // 45-unit titles in a 100-wide bar: two fit in a row (90 ≤ 100), and a third would need 135,
    // so it starts a new row at x 0.
    layout(wrapping, SVec2(100.0f, 80.0f));
    std::vector<SMenuBarButton*> titles = Titles(wrapping);
    ASSERT_EQ(titles.size(), 4u);
    EXPECT_FLOAT_EQ(Local(titles[1]).y, Local(titles[0]).y);
    EXPECT_FLOAT_EQ(Local(titles[1]).x, 45.0f);
    EXPECT_GT(Local(titles[2]).y, Local(titles[0]).y) << "the third title starts a new row";
    EXPECT_FLOAT_EQ(Local(titles[2]).x, 0.0f);

    // With wrap off, the content box is a horizontal box and all four titles share one row at x 0,
    // 45, 90 and 135; the last runs past the 100-unit width.
    SMenuBar* row = bar(menus, 45.0f, false);
    EXPECT_NE(dynamic_cast<SHorizontalBox*>(row->getCBox()), nullptr);
    layout(row, SVec2(100.0f, 80.0f));
    titles = Titles(row);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(Local(titles[i]).y, Local(titles[0]).y) << i;
        EXPECT_FLOAT_EQ(Local(titles[i]).x, 45.0f * static_cast<float>(i)) << i;
    }
}

TEST_F(MenuBarTest, MenusAreReadFromWidgetXml) {
    // item-width 60 sets every title's width. The nested "Recent" button holds a child entry of
    // its own.
    SMenuBar* made = parse("<SMenuBar item-width=\"60\">"
                           "<Menu name=\"File\" id=\"file\" width=\"200\">"
                           "<Button name=\"Open\" id=\"open\" description=\"Ctrl+O\"/>"
                           "<DividingLine/>"
                           "<Button name=\"Recent\"><Button name=\"a.qvp\" id=\"recent-a\"/></Button>"
                           "</Menu>"
                           "<Menu name=\"Edit\" id=\"edit\"/>"
                           "</SMenuBar>");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getItemWidth(), 60.0f);
    ASSERT_EQ(made->getMenus().size(), 2);
    SMenu* file = made->getMenu(U8String("file"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->m_Width, 200.0f);
    // Only the three direct children are counted, but getElementById still finds "recent-a" one
    // level down, so the search descends into children.
    ASSERT_EQ(file->m_Children.size(), 3);
    EXPECT_EQ(file->m_Children[1].m_Type, EMenuElementType::DividingLine);
    ASSERT_NE(file->getElementById(U8String("recent-a")), nullptr);
    EXPECT_STREQ(file->getElementById(U8String("open"))->m_Description.data(), "Ctrl+O");

    // The records are menus of the bar, not child widgets: the titles are built from them.
    ASSERT_EQ(made->getChildren().size(), 1);
    const std::vector<SMenuBarButton*> titles = Titles(made);
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_STREQ(Caption(titles[0])->getText().data(), "File");
    EXPECT_STREQ(Caption(titles[1])->getText().data(), "Edit");
    EXPECT_EQ(titles[1]->getStyle()->getWidth(), 60.0f);
    EXPECT_TRUE(made->isConstructed());
}

TEST_F(MenuBarTest, ABadgeAnywhereInTheMenuShowsOnItsTitleFromTheNextFrame) {
    SMenu deep = SMenu(U8String("Deep"))
                     .Append(SMenu::Button("Plain"))
                     .Append(SMenu::Button("One").Append(
                         SMenu::Button("Two").Append(SMenu::Button("Three").ID("three").Badge(true))));
    SMenuBar* made = bar({Menu("Plain"), deep});
    layout(made, SVec2(300.0f, 30.0f));
    const std::vector<SMenuBarButton*> titles = Titles(made);
    // Every title has a badge icon, even when its menu has no badge.
    SSvgIcon* plainBadge = titles[0]->getBadgeIcon();
    SSvgIcon* deepBadge = titles[1]->getBadgeIcon();
    ASSERT_NE(plainBadge, nullptr);
    ASSERT_NE(deepBadge, nullptr);
    EXPECT_EQ(deepBadge->getStyle()->getColor(), SColorF::Red);
    EXPECT_EQ(deepBadge->getStyle()->getHAlign(), EHAlign::Right);
    EXPECT_EQ(deepBadge->getStyle()->getVAlign(), EVAlign::Top);
    EXPECT_EQ(deepBadge->getStyle()->getMargin(), SRectF(0.0f, 1.0f, -4.0f, 0.0f));

    // Visibility is read after a tick: collapsed for the plain menu, and visible for the menu
    // whose badge sits three levels down.
    m_window->context().onTick(1.0f / 60.0f);
    EXPECT_EQ(plainBadge->getStyle()->getVisibility(), EVisibility::Collapsed);
    EXPECT_EQ(deepBadge->getStyle()->getVisibility(), EVisibility::Visible);

    // Changes inside the menus show at the next frame.
    made->getMenus()[1].getElementById(U8String("three"))->Badge(false);
    made->getMenus()[0].m_Children[0].Badge(true);
    m_window->context().onTick(1.0f / 60.0f);
    EXPECT_EQ(plainBadge->getStyle()->getVisibility(), EVisibility::Visible);
    EXPECT_EQ(deepBadge->getStyle()->getVisibility(), EVisibility::Collapsed);
}

// Titles used to keep the address of their menu inside the bar's list; a list that grew moved the menus and
// a list that shrank freed them, and the next frame's badge check read freed memory.
TEST_F(MenuBarTest, TitlesFollowTheirMenuByIndexWhenTheListGrowsOrShrinks) {
    SMenuBar* made = bar({Menu("File", "file"), Menu("Edit", "edit")});
    layout(made, SVec2(300.0f, 30.0f));
    const std::vector<SMenuBarButton*> titles = Titles(made);
    // The forty appends grow the list after the titles were built.
    for (int i = 0; i < 40; ++i) {
        made->getMenus().append(Menu("More"));
    }
    made->getMenus()[1].m_Children[0].Badge(true);
    m_window->context().onTick(1.0f / 60.0f);
    // Title 1 still resolves to "edit" through its index.
    EXPECT_EQ(titles[1]->getMenu(), made->getMenu(U8String("edit")));
    EXPECT_EQ(titles[1]->getBadgeIcon()->getStyle()->getVisibility(), EVisibility::Visible);
    EXPECT_EQ(Titles(made).size(), 2u) << "titles are built once";

    // With the list empty, both titles resolve to no menu, and the next tick collapses the badge
    // instead of reading a removed menu.
    made->getMenus().clear();
    m_window->context().onTick(1.0f / 60.0f);
    EXPECT_EQ(titles[0]->getMenu(), nullptr);
    EXPECT_EQ(titles[1]->getMenu(), nullptr);
    EXPECT_EQ(titles[1]->getBadgeIcon()->getStyle()->getVisibility(), EVisibility::Collapsed);
}

// Captions measured with a real face, which needs the glyph cache of a renderer: a window without a display.
class MenuBarLayout : public GuiTest::HeadlessWindowTest {
protected:
    // Each test is skipped when no window can be made; otherwise a real font is loaded so captions
    // have measured widths.
    void SetUp() override {
        HeadlessWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        useTextFont("to measure captions");
    }

    // The bar fills the full test width at 40 high, then gets one layout pass before the titles
    // are measured.
    SMenuBar* bar(std::vector<SMenu> menus, float itemWidth) {
        SMenuBar::ConstructArgs args = SMenuBar::MakeConstructArgs();
        for (const SMenu& menu : menus) {
            args.menus.append(menu);
        }
        args.itemWidth = itemWidth;
        auto* made = new SMenuBar();
        made->construct(&args);
        place(window, made, SRectF(0.0f, 0.0f, kWidth, 40.0f));
        SGuiContextProbe::layout(context());
        return made;
    }
};

TEST_F(MenuBarLayout, TitlesAreTheItemWidthOrTheirCaptionPlusPadding) {
    SMenuBar* fixed = bar({Menu("F"), Menu("A longer caption")}, 45.0f);
    for (SMenuBarButton* title : MenuBarTest::Titles(fixed)) {
        EXPECT_FLOAT_EQ(MenuBarTest::Size(title).x, 45.0f) << MenuBarTest::Caption(title)->getText().data();
    }

    // An item width of 0 leaves the title width unset. Each title is then its caption plus 8, the
    // 4-unit left and right padding of the default template. Titles sit edge to edge, so each x is
    // the sum of the widths before it.
    SMenuBar* measured = bar({Menu("F"), Menu("A longer caption")}, 0.0f);
    const std::vector<SMenuBarButton*> titles = MenuBarTest::Titles(measured);
    float x = 0.0f;
    for (SMenuBarButton* title : titles) {
        EXPECT_EQ(title->getStyle()->getWidth(), SWidget_Style::SizeNotSet);
        const float caption = MenuBarTest::Caption(title)->getDesiredSize().x;
        EXPECT_GT(caption, 0.0f);
        EXPECT_FLOAT_EQ(MenuBarTest::Size(title).x, caption + 8.0f) << MenuBarTest::Caption(title)->getText().data();
        EXPECT_FLOAT_EQ(MenuBarTest::Local(title).x, x);
        x += MenuBarTest::Size(title).x;
    }
    EXPECT_LT(MenuBarTest::Size(titles[0]).x, MenuBarTest::Size(titles[1]).x);
}

} // namespace
