// Menu windows without a display: the rows a menu makes (buttons, dividing lines, nothing for unknown
// types), what a row shows, submenus opened and switched by the pointer, a leaf click that runs its
// delegate and closes the chain, and rows that keep indexes, so that a menu that grows or dies while it is
// open leaves nothing dangling.

#include "tests/orvgui/RecordingGraphics.h"
#include "tests/orvgui/WindowFixture.h"

#include "orvapp/text/SFontCollection.h"
#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvcore/reflect/SField.h"
#include "orvgui/controls/SMenuButton.h"
#include "orvgui/controls/SMenuDividingLine.h"
#include "orvgui/controls/SMenuWindow.h"
#include "orvgui/controls/SScrollBox.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/controls/SWindow.h"
#include "orvgui/menu/SMenu.h"
#include "orvgui/resource/SEmbeddedResources.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SMenuButton_Style.h"
#include "orvgui/style/SMenuWindow_Style.h"
#include "orvgui/style/SScrollBox_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/widget/SBox.h"
#include "orvgui/widget/SLabel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Orv;

namespace {

// The embedded images (`resources`) come from the window fixture.
class MenuWindowTest : public GuiTest::WindowFixture {
protected:
    // A menu window over `menu`'s top level, as popupMenu builds it, not shown.
    SMenuWindow* window(SMenu& menu) {
        // The window only borrows the menu: it keeps a pointer to the element array and the menu's
        // alive flag. Later tests rely on that to show that rows follow a growing array and go
        // inert once the menu is gone.
        SMenuWindow::ConstructArgs args = SMenuWindow::MakeConstructArgs();
        args.elements = &menu.m_Children;
        args.menuAlive = menu.getAliveFlag();
        args.hasIcon = menu.m_HasIcon;
        args.elementHeight = menu.m_ElementHeight;
        // MakeConstructArgs supplies a style object, which is cast to the menu window style so
        // that the menu's width is on it before construction.
        static_cast<SMenuWindow_Style*>(args.style.get())->Width(menu.m_Width, true);
        // The window is built but not shown and has had no frame yet. Tests that need a drawn
        // badge or laid-out rows call show and tick themselves.
        return make<SMenuWindow>(args);
    }
    static SMenuButton* row(SMenuWindow* w, unsigned index) {
        // The cast gives nullptr when the child at that index is a dividing line, so callers that
        // expect a button assert on the result first.
        return dynamic_cast<SMenuButton*>(w->getRowList()->getChild(index));
    }

    // An owner window and a menu popped up from it by the application; the menu's first window.
    SMenuWindow* popup(SMenu& menu) {
        // The owner is made on the first popup of a test and reused by every later popup in the
        // same test, such as the loops over class names and icon settings or the second popup in
        // the focus test.
        if (owner == nullptr) {
            SWindow::ConstructArgs args = SWindow::MakeConstructArgs();
            args.position = SVec2(40.0f, 40.0f);
            args.size = SVec2(300.0f, 200.0f);
            owner = make<SWindow>(args);
            // Showing the owner lets it hold the focus. The leaf-click test checks that the owner
            // has the focus when the delegate runs.
            owner->show();
        }
        // This is the same call an application makes: screen point (100, 100), no extra offset,
        // opening below and to the left, with no widgets passed in the array.
        application().popupMenu(SVec2(100.0f, 100.0f), &menu, owner, SVec2(0.0f, 0.0f),
                                EWindowPopupDirection::BelowLeft, SArray<SControlWidget*>());
        // The cast yields nullptr if nothing or something other than a menu window was popped up,
        // so every caller asserts on the result.
        auto* w = dynamic_cast<SMenuWindow*>(application().getPopupedWindow());
        if (w != nullptr) {
            // One frame before returning lays out the rows, so hover and click can take positions
            // from row geometry.
            tick(w);
        }
        return w;
    }
    // One frame of the window's context.
    static void tick(SMenuWindow* w) { w->getContext()->onTick(0.016f); }
    // The pointer moves onto the middle of the row, as a pointer pass of the row's window delivers it.
    static void hover(SMenuButton* r) {
        SMenuWindow* w = r->getMenuWindow();
        // The geometry is in the window's client coordinates, so the middle is the absolute
        // position plus half the size. A row at (4, 10) sized 142 by 20 gives the point (75, 20).
        const SGeometry& geometry = r->getGeometry();
        const SVec2 at =
            geometry.getAbsolutePosition() + SVec2(geometry.getSize().x / 2.0f, geometry.getSize().y / 2.0f);
        SGuiContext* context = w->getContext();
        // The context sees an enter, a move one unit left of the middle, then a move onto the
        // middle, with a frame after each move. The pointer position therefore changes inside the
        // row, as in a real pass, rather than just appearing there. In the example the moves go to
        // (74, 20) and then (75, 20).
        context->onMouseEnter(at);
        context->onMouseMove(at - SVec2(1.0f, 0.0f));
        context->onTick(0.016f);
        context->onMouseMove(at);
        context->onTick(0.016f);
    }
    static void leftClick(SMenuButton* r) {
        // Hovering first makes the row the window's current row, and for a row with children it
        // opens the submenu before the press arrives.
        hover(r);
        const SGeometry& geometry = r->getGeometry();
        const SVec2 at =
            geometry.getAbsolutePosition() + SVec2(geometry.getSize().x / 2.0f, geometry.getSize().y / 2.0f);
        SGuiContext* context = r->getMenuWindow()->getContext();
        // The press and release land on the same point, with one frame between them.
        context->onMouseDown(EMouseButton::Left, at);
        context->onTick(0.016f);
        // No frame follows the release. The tests read the recorded clicks, the popped-up window
        // and the destroyed windows right after this call returns.
        context->onMouseUp(EMouseButton::Left, at);
    }

    // This stays null in tests that only use window(), since those never pop up a menu.
    SWindow* owner = nullptr;
};

// File, with Recent (two levels below it) and a leaf; the menu as a context menu of a tune window has it.
SMenu NestedMenu(std::vector<std::string>* clicks) {
    // The callback records the name plus the clicked element's ID, so a click on the Waltz element
    // with ID waltz records "waltz waltz". A null element would record only the name.
    const auto record = [clicks](const char* name) {
        return SMenuElement::ClickCallback([clicks, name](SMenuElement* element) {
            clicks->push_back(std::string(name) + (element != nullptr ? " " + std::string(element->m_ID.data()) : ""));
        });
    };
    SMenu menu;
    menu.Width(150.0f);
    // Top level: Recent (index 0, with Tunes, which holds Waltz, then Clear), Save (index 1, with
    // a description) and Export (index 2, next-level width 220, one child MIDI with no ID or
    // delegate). Waltz is therefore three levels down and Clear two.
    menu.Append(
            SMenu::Button(U8String("Recent"))
                .ID(U8String("recent"))
                .Append(SMenu::Button(U8String("Tunes"))
                            .ID(U8String("tunes"))
                            .Append(SMenu::Button(U8String("Waltz")).ID(U8String("waltz")).Bind_Click(record("waltz"))))
                .Append(SMenu::Button(U8String("Clear")).ID(U8String("clear")).Bind_Click(record("clear"))))
        .Append(SMenu::Button(U8String("Save"))
                    .ID(U8String("save"))
                    .Description(U8String("Ctrl+S"))
                    .Bind_Click(record("save")))
        .Append(SMenu::Button(U8String("Export"))
                    .ID(U8String("export"))
                    .NextLevelWidth(220.0f)
                    .Append(SMenu::Button(U8String("MIDI"))));
    // The menu is returned by value, so the windows that tests pop up point into the test's own
    // copy and its arrays.
    return menu;
}

TEST_F(MenuWindowTest, ARowShowsItsElementIconColumnDescriptionArrowAndBadge) {
    SMenu menu;
    menu.Append(SMenu::Button(U8String("Open")).Description(U8String("Ctrl+O")))
        .Append(SMenu::Button(U8String("More"))
                    .Append(SMenu::Button(U8String("Deeper")).Append(SMenu::Button(U8String("Dot")).Badge(true))));
    // No HasIcon call is made, so these rows are built for a menu without icons.
    SMenuWindow* plain = window(menu);
    SMenuButton* open = row(plain, 0);
    EXPECT_EQ(open->getIconColumn()->getStyle()->getVisibility(), EVisibility::Collapsed) << "a menu without icons";
    EXPECT_EQ(open->getDescriptionLabel()->getText(), U8String("Ctrl+O"));
    ASSERT_EQ(open->getDescriptionLabel()->getStyleClasses().size(), 1);
    EXPECT_EQ(open->getDescriptionLabel()->getStyleClasses()[0], U8String("menu-button-description-text"));
    // The description is drawn two points smaller than the default font and in the chart's
    // secondary text colour.
    EXPECT_EQ(open->getDescriptionLabel()->getStyle()->getFontSize(), SFontCollection::GetDefautFontSize() - 2);
    EXPECT_EQ(open->getDescriptionLabel()->getStyle()->getColor(), GuiTest::Chart().m_SecondaryText);
    // Every row keeps an arrow slot, even a leaf. A hidden arrow still takes its width, so
    // descriptions of rows with and without children end at the same x.
    EXPECT_EQ(open->getSubmenuArrow()->getStyle()->getVisibility(), EVisibility::Hidden)
        << "hidden, not collapsed: the descriptions stay aligned";
    EXPECT_EQ(open->getSubmenuArrow()->getStyle()->getSvg(), resources->m_SubmenuIcon);
    EXPECT_EQ(open->getBadgeIcon()->getStyle()->getSvg(), resources->m_BadgeIcon);
    EXPECT_EQ(open->getBadgeIcon()->getStyle()->getColor(), SColorF::Red);
    EXPECT_FALSE(open->isFocusable());
    // The padding is 10 on the left, 1 at the top, 5 on the right and 1 at the bottom. The
    // text-position test below measures the name at 10 and the arrow's end 5 units from the right.
    EXPECT_EQ(open->getStyle()->getPadding(), SRectF(10.0f, 1.0f, 5.0f, 1.0f));
    EXPECT_EQ(open->getChild(0)->getStyle()->getHeight(), 18.0f) << "the row's content is the element height";

    SMenuButton* more = row(plain, 1);
    // More has a child, so its arrow shows.
    EXPECT_EQ(more->getSubmenuArrow()->getStyle()->getVisibility(), EVisibility::Visible);
    EXPECT_EQ(more->getBadgeIcon()->getStyle()->getVisibility(), EVisibility::Collapsed) << "its own flag is off";
    // Before the first frame the badge follows only the row's own element. A frame after showing
    // lets it reflect Dot, two levels down, which has its badge set.
    plain->show(EWindowShowMode::NoActivate);
    tick(plain);
    EXPECT_EQ(more->getBadgeIcon()->getStyle()->getVisibility(), EVisibility::Visible)
        << "a grandchild's badge shows from the first frame on";
    // Turning the grandchild's flag off hides the badge at the next frame, so the badge is worked
    // out from the descendants again on each frame.
    menu.m_Children[1].m_Children[0].m_Children[0].Badge(false);
    tick(plain);
    EXPECT_EQ(more->getBadgeIcon()->getStyle()->getVisibility(), EVisibility::Collapsed);

    // The icon setting is read when a window is built, so a second window is needed to see the
    // icon column.
    menu.HasIcon(true);
    SMenuWindow* withIcons = window(menu);
    EXPECT_EQ(row(withIcons, 0)->getIconColumn()->getStyle()->getVisibility(), EVisibility::Visible);
}

TEST_F(MenuWindowTest, PopupMenuBuildsTheWindowFromTheMenu) {
    SMenu menu;
    // Width, element height, icon column and auto-close are all set on the menu; the assertions
    // below find each of them on the window popupMenu builds.
    menu.Width(170.0f).ElementHeight(24.0f).HasIcon(true).TopPopup(1.0f).AutoClose(false);
    int closed = 0;
    menu.BindClose(SMenu::CloseCallback([&] { ++closed; }));
    menu.Append(SMenu::Button(U8String("One")));
    SMenuWindow* w = popup(menu);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->getParentWindow(), owner);
    EXPECT_TRUE(w->hasIcon());
    EXPECT_EQ(w->getElementHeight(), 24.0f);
    EXPECT_FALSE(w->isAutoClose());
    EXPECT_EQ(w->getStyle()->getWidth(), 170.0f);
    // The top margin is zero, while left, right and bottom get 4, so the window sits flush under
    // the point it opens from.
    EXPECT_EQ(w->getStyle()->getBackgroundMargin(), SRectF(4.0f, 0.0f, 4.0f, 4.0f)) << "flush under its opener";
    EXPECT_EQ(w->getStyle()->getVisibility(), EVisibility::Visible);
    EXPECT_EQ(row(w, 0)->getChild(0)->getStyle()->getHeight(), 24.0f);
    EXPECT_FALSE(w->isFocusable());
    EXPECT_EQ(w->getStyle()->getFrame(), EWindowFrameType::NoFrame);
    // Closing the popup runs the menu's close callback exactly once and destroys the window.
    application().closePopupWindow();
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(w->isDestroyed());
}

TEST_F(MenuWindowTest, PopupMenuTakesANamedMenuWindowClassAndWarnsOfAnyOther) {
    struct Case {
        const char* name;
        bool valid;
    };
    // The cases are the real menu window class, a registered class that is no menu window, and a
    // name no class has. All three still open a menu window, and only the last two print the
    // warning.
    for (const Case& c : {Case{"SMenuWindow", true}, Case{"SBox", false}, Case{"NoSuchWindow", false}}) {
        SMenu menu;
        menu.m_MenuWindowClassName = U8String(c.name);
        menu.Append(SMenu::Button(U8String("One")));
        // The warning goes to standard output, so it is captured around each popup and searched
        // for the exact text.
        testing::internal::CaptureStdout();
        SMenuWindow* w = popup(menu);
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_NE(w, nullptr) << c.name << ": the menu opens all the same";
        // Whatever name is given, the menu's resolved class ends up as the menu window class.
        EXPECT_EQ(menu.m_MenuWindowClass, SMenuWindow::StaticClass());
        const std::string warning =
            std::string("SGuiApplication::popupMenu: \"") + c.name + "\" is not a valid menu window class!";
        EXPECT_EQ(out.find(warning) != std::string::npos, !c.valid) << c.name << ": " << out;
        application().closePopupWindow();
    }
}

TEST_F(MenuWindowTest, ButtonsAndDividingLinesBecomeRowsAndOtherTypesNone) {
    SMenu menu;
    SMenuElement unknown = SMenu::Button(U8String("unknown"));
    // An element type outside buttons and dividing lines gets no row, so four elements give three
    // rows.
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
    // A dividing-line row is 6 units tall. The paint test below draws its line at half that, y =
    // 3.
    EXPECT_EQ(line->getStyle()->getHeight(), 6.0f);
    SMenuButton* paste = row(w, 2);
    ASSERT_NE(paste, nullptr);
    // Rows keep the element's index in the full list. Paste stays at 3 though it is the third row,
    // because the unknown element was left out.
    EXPECT_EQ(paste->getElementIndex(), 3) << "the index in the element list, past the left-out element";
    EXPECT_EQ(paste->getElement(), &menu.m_Children[3]);
    EXPECT_FALSE(paste->getStyle()->getEnabled()) << "a disabled element makes a disabled row";
}

TEST_F(MenuWindowTest, HoveringARowWithChildrenOpensItsSubmenuToTheRightLevelWithTheRow) {
    std::vector<std::string> clicks;
    SMenu menu = NestedMenu(&clicks);
    SMenuWindow* top = popup(menu);
    ASSERT_NE(top, nullptr);
    SMenuButton* recent = row(top, 0);
    hover(recent);
    // The submenu opens on the first entry into the row, with no delay to wait out.
    SMenuWindow* sub = top->getSubmenu();
    ASSERT_NE(sub, nullptr) << "the first entry into the row opens the submenu";
    EXPECT_EQ(top->getCurrentRow(), recent);
    EXPECT_EQ(sub->getParentWindow(), top);
    EXPECT_EQ(sub->getElements(), &menu.m_Children[0].m_Children);
    // Recent sets no next-level width, so the submenu takes the top window's 150.
    EXPECT_EQ(sub->getStyle()->getWidth(), 150.0f) << "no next-level width: the top window's width";
    EXPECT_EQ(sub->getStyle()->getVisibility(), EVisibility::Visible);
    EXPECT_EQ(recent->getCurrentState(), U8String("hover"));
    // The submenu's window is placed so that its content starts at the row's top-right corner. The
    // expected point is the top window's position plus the row's position plus the row width,
    // minus the submenu's content offset, because the submenu's rows sit below and to the right of
    // its margin.
    const SVec2 expected = top->getPosition() + recent->getGeometry().getAbsolutePosition() +
                           SVec2(recent->getGeometry().getSize().x, 0.0f) - sub->getContentOffset();
    EXPECT_NEAR(sub->getPosition().x, expected.x, 1.0f);
    EXPECT_NEAR(sub->getPosition().y, expected.y, 1.0f);
    EXPECT_GT(sub->getContentOffset().y, 0.0f) << "the rows start below the window's margin";
    // The two windows' start states slide in differently: the submenu starts 5 units to the left,
    // the top window 5 units up.
    ASSERT_TRUE(sub->isStateExist(U8String("non-init")));
    EXPECT_EQ(sub->getState(U8String("non-init"))->getRenderTransform().m_translation, SVec3(-5.0f, 0.0f, 0.0f))
        << "a submenu slides in from the left";
    EXPECT_EQ(top->getState(U8String("non-init"))->getRenderTransform().m_translation, SVec3(0.0f, -5.0f, 0.0f));

    // The third level takes the top window's width too.
    tick(sub);
    hover(row(sub, 0));
    SMenuWindow* third = sub->getSubmenu();
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->getStyle()->getWidth(), 150.0f);
    EXPECT_EQ(third->getTopMenuWindow(), top);
    EXPECT_EQ(row(third, 0)->getElement(), &menu.m_Children[0].m_Children[0].m_Children[0]);

    // Re-entering the open row changes nothing.
    hover(recent);
    EXPECT_EQ(top->getSubmenu(), sub);
    EXPECT_FALSE(sub->isDestroyed());
    application().closePopupWindow();
}

TEST_F(MenuWindowTest, EnteringAnotherRowClosesTheOpenSubmenuAndReturningOpensAFreshOne) {
    std::vector<std::string> clicks;
    SMenu menu = NestedMenu(&clicks);
    SMenuWindow* top = popup(menu);
    ASSERT_NE(top, nullptr);
    SMenuButton* recent = row(top, 0);
    SMenuButton* save = row(top, 1);
    hover(recent);
    SMenuWindow* first = top->getSubmenu();
    ASSERT_NE(first, nullptr);
    tick(first);
    hover(row(first, 0));
    SMenuWindow* deeper = first->getSubmenu();
    ASSERT_NE(deeper, nullptr);

    // Entering a row without children destroys the whole open chain, two levels here. It also
    // releases the highlight that kept Recent in the hover state while its submenu was open.
    hover(save);
    EXPECT_EQ(top->getSubmenu(), nullptr);
    EXPECT_TRUE(first->isDestroyed());
    EXPECT_TRUE(deeper->isDestroyed()) << "the whole chain below closes";
    EXPECT_EQ(recent->getCurrentState(), U8String("normal")) << "the pinned highlight is released";
    EXPECT_EQ(save->getCurrentState(), U8String("hover"));
    EXPECT_EQ(top->getCurrentRow(), save);

    // Returning to Recent builds a new submenu window; the destroyed one is not reused.
    hover(recent);
    ASSERT_NE(top->getSubmenu(), nullptr);
    EXPECT_NE(top->getSubmenu(), first) << "a fresh window";

    // A next-level width of its own.
    hover(row(top, 2));
    ASSERT_NE(top->getSubmenu(), nullptr);
    EXPECT_EQ(top->getSubmenu()->getStyle()->getWidth(), 220.0f);
    application().closePopupWindow();
}

TEST_F(MenuWindowTest, ALeafClickThreeLevelsDownFocusesTheOwnerRunsTheDelegateAndClosesEveryLevel) {
    std::vector<std::string> clicks;
    SMenu menu = NestedMenu(&clicks);
    SMenuWindow* top = popup(menu);
    ASSERT_NE(top, nullptr);
    hover(row(top, 0));
    SMenuWindow* second = top->getSubmenu();
    ASSERT_NE(second, nullptr);
    tick(second);
    hover(row(second, 0));
    SMenuWindow* third = second->getSubmenu();
    ASSERT_NE(third, nullptr);
    tick(third);

    SMenuElement* waltz = &menu.m_Children[0].m_Children[0].m_Children[0];
    SMenuElement* seen = nullptr;
    // The test keeps the original delegate and wraps it. The wrapper records whether the owner has
    // the focus, then forwards the click, so the order of entries shows the focus was handed back
    // before the delegate ran.
    const SMenuElement::ClickCallback record = waltz->m_OnClick;
    waltz->Bind_Click(SMenuElement::ClickCallback([&](SMenuElement* element) {
        seen = element;
        clicks.push_back(owner->hasFocused() ? "owner focused" : "owner not focused");
        record(element);
    }));
    leftClick(row(third, 0));
    EXPECT_EQ(seen, waltz) << "the delegate gets the menu's own element";
    // One entry from the wrapper and one from the original recorder, which logs name plus ID.
    EXPECT_EQ(clicks, (std::vector<std::string>{"owner focused", "waltz waltz"}));
    // The click closes every level and the application no longer reports a popped-up window.
    EXPECT_EQ(application().getPopupedWindow(), nullptr);
    for (SMenuWindow* w : {top, second, third}) {
        EXPECT_TRUE(w->isDestroyed());
    }
}

TEST_F(MenuWindowTest, ClickingARowWithChildrenDoesNothing) {
    std::vector<std::string> clicks;
    SMenu menu = NestedMenu(&clicks);
    SMenuWindow* top = popup(menu);
    ASSERT_NE(top, nullptr);
    // Hovering inside leftClick opens Recent's submenu. The click itself runs no delegate and
    // closes nothing, so the submenu is still open afterwards.
    leftClick(row(top, 0));
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(application().getPopupedWindow(), top);
    EXPECT_FALSE(top->isDestroyed());
    EXPECT_NE(top->getSubmenu(), nullptr);
    application().closePopupWindow();
}

TEST_F(MenuWindowTest, RowsFollowTheirElementWhenTheMenusArraysGrowWhileOpen) {
    std::vector<std::string> clicks;
    SMenu menu = NestedMenu(&clicks);
    SMenuWindow* top = popup(menu);
    ASSERT_NE(top, nullptr);
    hover(row(top, 0));
    SMenuWindow* sub = top->getSubmenu();
    ASSERT_NE(sub, nullptr);
    tick(sub);
    SMenuElement* before = &menu.m_Children[1];
    // Enough appends at both levels to move every element to new storage.
    for (int i = 0; i < 40; ++i) {
        menu.Append(SMenu::Button(U8String("more")));
        menu.m_Children[0].Append(SMenu::Button(U8String("more")));
    }
    ASSERT_NE(&menu.m_Children[1], before) << "the array moved its elements";
    // Row 1 still resolves to the element now at index 1, so rows look elements up by index rather
    // than keeping an address.
    EXPECT_EQ(row(top, 1)->getElement(), &menu.m_Children[1]);
    EXPECT_EQ(sub->getElements(), &menu.m_Children[0].m_Children);
    tick(top);
    tick(sub);
    // Row 1 of the submenu is Clear (Tunes is row 0), whose recorder logs "clear clear".
    leftClick(row(sub, 1));
    EXPECT_EQ(clicks, (std::vector<std::string>{"clear clear"}));
}

TEST_F(MenuWindowTest, AMenuThatDiesWhileOpenLeavesItsRowsInert) {
    std::vector<std::string> clicks;
    // The menu is held on the heap so that reset can end its life while its windows stay open.
    auto menu = std::make_unique<SMenu>(NestedMenu(&clicks));
    SMenuWindow* top = popup(*menu);
    ASSERT_NE(top, nullptr);
    hover(row(top, 0));
    SMenuWindow* sub = top->getSubmenu();
    ASSERT_NE(sub, nullptr);
    menu.reset();
    // With the menu gone, both windows report no element array and rows report no element.
    EXPECT_EQ(top->getElements(), nullptr);
    EXPECT_EQ(sub->getElements(), nullptr);
    EXPECT_EQ(row(top, 1)->getElement(), nullptr);
    // Frames, hovering and clicking read nothing of the dead menu (AddressSanitizer would see it).
    tick(top);
    tick(sub);
    // Row 2 is Export, which had a child, but with the menu gone entering it opens nothing.
    hover(row(top, 2));
    EXPECT_EQ(top->getSubmenu(), nullptr);
    // Row 1 was Save, whose recorder would have logged a click; with the menu gone nothing is
    // recorded.
    leftClick(row(top, 1));
    EXPECT_TRUE(clicks.empty());
    application().closePopupWindow();
}

TEST_F(MenuWindowTest, LostFocusClosesTheWindowAndItsSubmenus) {
    std::vector<std::string> clicks;
    SMenu menu = NestedMenu(&clicks);
    SMenuWindow* top = popup(menu);
    ASSERT_NE(top, nullptr);
    hover(row(top, 0));
    SMenuWindow* sub = top->getSubmenu();
    ASSERT_NE(sub, nullptr);
    // A focusable control inside the owner gives the focus somewhere to go when the menu windows
    // lose it.
    SControlWidget::ConstructArgs focusArgs = SControlWidget::MakeConstructArgs();
    focusArgs.focusable = true;
    auto* field = new SControlWidget();
    field->construct(&focusArgs);
    owner->addWidget(field);
    // A submenu that loses the focus unlinks itself from its parent.
    sub->focus(true);
    ASSERT_TRUE(sub->hasFocused());
    field->focus(false);
    EXPECT_TRUE(sub->isDestroyed());
    EXPECT_EQ(top->getSubmenu(), nullptr);
    EXPECT_EQ(top->getCurrentRow(), nullptr);
    EXPECT_FALSE(top->isDestroyed());

    int closed = 0;
    // The close callback is bound before the second popup, so the count below covers only this
    // menu's close.
    menu.BindClose(SMenu::CloseCallback([&] { ++closed; }));
    top = popup(menu);
    ASSERT_NE(top, nullptr);
    // When the top window loses the focus, it closes itself, the application forgets it and the
    // close callback runs once.
    top->focus(true);
    field->focus(false);
    EXPECT_TRUE(top->isDestroyed());
    EXPECT_EQ(application().getPopupedWindow(), nullptr) << "the application forgets the menu it showed";
    EXPECT_EQ(closed, 1);
}

TEST_F(MenuWindowTest, TheRowsLieInAScrollBoxThatFieldPathsReach) {
    SMenu menu;
    menu.Append(SMenu::Button(U8String("One")));
    SMenuWindow* w = window(menu);
    SScrollBox* scroll = w->getScrollBox();
    ASSERT_NE(scroll, nullptr);
    // The scroll box has a margin of 2 above and below the rows and none at the sides.
    EXPECT_EQ(scroll->getStyle()->getMargin(), SRectF(0.0f, 2.0f, 0.0f, 2.0f));
    bool inside = false;
    // The row list may sit several widgets below the scroll box, so the loop walks every parent up
    // to the root.
    for (SWidget* up = w->getRowList(); up != nullptr; up = up->getParent()) {
        inside = inside || up == scroll;
    }
    EXPECT_TRUE(inside) << "the row list is the scroll box's content";

    // Each entry names a reflected field and the widget it should hold. The field's address inside
    // the object is read as a widget pointer and compared.
    const struct {
        SDynamicObject* owner;
        const char* name;
        SWidget* widget;
    } paths[] = {{w, "w-scroll-box", scroll}, {row(w, 0), "w-icon", row(w, 0)->getIcon()}};
    for (const auto& path : paths) {
        SCOPED_TRACE(path.name);
        SField* field = path.owner->getClass()->getField(path.name);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(*static_cast<SWidget**>(field->getAddr(path.owner)), path.widget);
    }
    // Each class can be made by name through the factory and released again.
    for (const char* name : {"SMenuWindow", "SMenuButton", "SMenuDividingLine"}) {
        SClass* record = SClassFactory::GetClass(name);
        ASSERT_NE(record, nullptr) << name;
        SDynamicObject* made = record->newInstance();
        EXPECT_NE(made, nullptr) << name;
        record->release(made);
    }
}

class PaintableLine : public SMenuDividingLine {
public:
    // This exposes the protected paint so the test can call it with a recording graphics object.
    void paint(SGraphics* graphics) { onPaint(graphics); }
};

TEST_F(MenuWindowTest, ADividingLineDrawsOneUnitThroughItsMiddleInItsWindowsLineColour) {
    SMenu menu;
    menu.Append(SMenu::DividingLine());
    SMenuWindow* w = window(menu);
    SMenuDividingLine::ConstructArgs args = SMenuDividingLine::MakeConstructArgs();
    args.menuWindow = w;
    auto* line = new PaintableLine();
    line->construct(&args);
    // A line outside a window's row list gets no layout, so its size is set by hand: 100 wide and
    // its style's 6 tall.
    line->setSize(SVec2(100.0f, line->getStyle()->getHeight()));
    ControlsTest::RecordingGraphics graphics;
    line->paint(&graphics);
    ASSERT_EQ(graphics.drawn.size(), 1u);
    const ControlsTest::Drawn& drawn = graphics.drawn[0];
    EXPECT_EQ(drawn.op, "drawLine");
    // With height 6 the line runs from (0, 3) to (100, 3), one unit thick, centred on that row of
    // pixels.
    EXPECT_EQ(drawn.rect, SRectF(0.0f, 3.0f, 100.0f, 3.0f)) << "from (0, h / 2) to (w, h / 2)";
    EXPECT_EQ(drawn.color, SColorChart::DeRef(GuiTest::Chart().m_MenuWindowDividingLine));
    EXPECT_EQ(drawn.thickness, 1.0f);
    EXPECT_EQ(drawn.align, EStrokeAlign::Center);

    // No window: nothing to take the colour from, nothing drawn.
    SMenuDividingLine::ConstructArgs orphanArgs = SMenuDividingLine::MakeConstructArgs();
    auto* orphan = new PaintableLine();
    orphan->construct(&orphanArgs);
    ControlsTest::RecordingGraphics none;
    orphan->paint(&none);
    EXPECT_TRUE(none.drawn.empty());
    // Both lines were made with new and never given a parent, so the test destroys them itself.
    line->destroy();
    orphan->destroy();
}

TEST_F(MenuWindowTest, TheTextStartsAtThePaddingWithoutIconsAndTheIconColumnFourUnitsInWithThem) {
    for (const bool icons : {false, true}) {
        SCOPED_TRACE(icons ? "with icons" : "without icons");
        SMenu menu;
        menu.HasIcon(icons).Append(SMenu::Button(U8String("Row")).Description(U8String("Ctrl+R")));
        SMenuWindow* w = popup(menu);
        ASSERT_NE(w, nullptr);
        SMenuButton* r = row(w, 0);
        const float left = r->getGeometry().getAbsolutePosition().x;
        if (icons) {
            // With icons, the 20-unit column starts 4 units in and ends at 24. The name starts at
            // 27, three units after it.
            EXPECT_FLOAT_EQ(r->getIconColumn()->getGeometry().getAbsolutePosition().x - left, 4.0f);
            EXPECT_FLOAT_EQ(r->getIconColumn()->getGeometry().getSize().x, 20.0f);
            EXPECT_FLOAT_EQ(r->getNameLabel()->getGeometry().getAbsolutePosition().x - left, 27.0f);
        } else {
            // Without icons the column is collapsed and the name starts at the 10-unit left
            // padding.
            EXPECT_FLOAT_EQ(r->getNameLabel()->getGeometry().getAbsolutePosition().x - left, 10.0f);
        }
        // The description ends at the arrow's place, which ends at the right padding.
        const SGeometry& arrow = r->getSubmenuArrow()->getGeometry();
        // The arrow slot, even though hidden, ends 5 units short of the row's right edge, which is
        // the right padding.
        EXPECT_NEAR(arrow.getAbsolutePosition().x + arrow.getSize().x, left + r->getGeometry().getSize().x - 5.0f,
                    0.01f);
        const SGeometry& description = r->getDescriptionLabel()->getGeometry();
        // The description ends exactly where the arrow slot begins.
        EXPECT_NEAR(description.getAbsolutePosition().x + description.getSize().x, arrow.getAbsolutePosition().x,
                    0.01f);
        application().closePopupWindow();
    }
}

TEST_F(MenuWindowTest, AnIconColourChangedInTheMenuReachesTheShownRowAtItsNextStyleUpdate) {
    SMenu menu;
    menu.Append(SMenu::Button(U8String("Tinted")).IconColor(SColorF(0.0f, 0.0f, 1.0f, 1.0f)));
    SMenuWindow* w = popup(menu);
    ASSERT_NE(w, nullptr);
    SMenuButton* r = row(w, 0);
    EXPECT_EQ(r->getIcon()->getStyle()->getColor(), SColorF(0.0f, 0.0f, 1.0f, 1.0f));
    menu.m_Children[0].IconColor(SColorF(0.0f, 1.0f, 0.0f, 1.0f));
    // Changing the element does not reach a row that is already shown until the row's style is
    // updated again.
    EXPECT_EQ(r->getIcon()->getStyle()->getColor(), SColorF(0.0f, 0.0f, 1.0f, 1.0f)) << "not before the update";
    // Setting any style sheet triggers that update. This one only sets the row's opacity to 1, so
    // the icon colour is read again from the element.
    r->setStyleSheet(U8String("SMenuButton { opacity: 1; }"));
    EXPECT_EQ(r->getIcon()->getStyle()->getColor(), SColorF(0.0f, 1.0f, 0.0f, 1.0f));
    application().closePopupWindow();
}

TEST_F(MenuWindowTest, AMenuOpenedByALeafDelegateStaysOpen) {
    SMenu second;
    second.Append(SMenu::Button(U8String("Second")));
    SMenu first;
    // The leaf's delegate pops up a second menu on the same owner while the first menu's click is
    // still being handled.
    first.Append(SMenu::Button(U8String("Open another")).Bind_Click(SMenuElement::ClickCallback([&](SMenuElement*) {
        application().popupMenu(SVec2(200.0f, 200.0f), &second, owner, SVec2(0.0f, 0.0f),
                                EWindowPopupDirection::BelowLeft, SArray<SControlWidget*>());
    })));
    SMenuWindow* top = popup(first);
    ASSERT_NE(top, nullptr);
    leftClick(row(top, 0));
    // Popping up the second menu closed the first one, and the click's own closing afterwards must
    // leave the second menu in place.
    EXPECT_TRUE(top->isDestroyed()) << "opening the new menu closed the old one";
    auto* opened = dynamic_cast<SMenuWindow*>(application().getPopupedWindow());
    ASSERT_NE(opened, nullptr) << "the click's own closing must not close the menu its delegate opened";
    // The popped-up window is built over the second menu's elements.
    EXPECT_EQ(opened->getElements(), &second.m_Children);
    application().closePopupWindow();
}
} // namespace
