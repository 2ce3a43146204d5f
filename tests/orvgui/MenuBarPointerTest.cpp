// The menu bar under the pointer, in shown windows without a display: a press on a title opens its menu
// under it and pins the title as pressed; with a menu open, entering another title switches menus; a press
// on the open title, on the bar's empty area or a click on an entry closes the menu; the focus going
// elsewhere closes it too. The pointer is driven through the windows' GUI contexts.

#include "tests/orvgui/WindowFixture.h"

#include "orvgui/controls/SMenuBar.h"
#include "orvgui/controls/SMenuButton.h"
#include "orvgui/controls/SMenuWindow.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/controls/SWindow.h"
#include "orvgui/style/SMenuBar_Style.h"
#include "orvgui/style/SMenuWindow_Style.h"
#include "orvgui/widget/SAbstractPopup.h"
#include "orvgui/widget/SGuiContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Orv;

namespace {

// A bar that records onMenuPopup.
class RecordingBar : public SMenuBar {
public:
    // Points at the fixture's own log so the hook's entries land in the same sequence as the
    // delegate and click entries. It starts null and onMenuPopup dereferences it, so it must be
    // set before any menu opens.
    std::vector<std::string>* log = nullptr;

protected:
    // Appends "hook <menu name>". The first test expects "opened Edit" before "hook Edit", so the
    // log order shows the popup delegate runs before this override.
    void onMenuPopup(SMenu* menu) override { log->push_back(std::string("hook ") + menu->m_Name.data()); }
};

// One shown window at (60, 50), 420 by 300, holding a RecordingBar with the menus File, Edit and
// Help. `titles` caches the bar's title buttons in menu order. Every pointer event goes through a
// window's SGuiContext and is followed by ticks, and the tests read state only after those ticks.
class MenuBarPointer : public GuiTest::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // When the base fixture skipped the test (no headless window available) or failed fatally,
        // nothing is built and the fixture pointers stay null.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        SWindow::ConstructArgs windowArgs = SWindow::MakeConstructArgs();
        windowArgs.position = SVec2(60.0f, 50.0f);
        windowArgs.size = SVec2(420.0f, 300.0f);
        window = make<SWindow>(windowArgs);

        // Bound to every entry. It keeps the element pointer in `clicked`, so a test can compare
        // it with the bar's own element, and adds a "click <name>" line to the shared log.
        auto record = [this](SMenuElement* element) {
            clicked.push_back(element);
            log.push_back(std::string("click ") + element->m_Name.data());
        };
        SMenuBar::ConstructArgs args = SMenuBar::MakeConstructArgs();
        // File has a dividing line between Save and Quit. Quit, Undo and About carry no ID, so
        // tests find rows by name rather than by ID.
        args.menus.append(SMenu(U8String("File"))
                              .ID("file")
                              .Append(SMenu::Button("Open").ID("open").Bind_Click(record))
                              .Append(SMenu::Button("Save").ID("save").Bind_Click(record))
                              .Append(SMenu::DividingLine())
                              .Append(SMenu::Button("Quit").Bind_Click(record)));
        args.menus.append(SMenu(U8String("Edit")).ID("edit").Append(SMenu::Button("Undo").Bind_Click(record)));
        args.menus.append(SMenu(U8String("Help")).ID("help").Append(SMenu::Button("About").Bind_Click(record)));
        // The delegate logs "opened <name>"; together with the hook this gives two log entries for
        // every menu that opens.
        args.popupDelegate = [this](SMenu* menu) { log.push_back(std::string("opened ") + menu->m_Name.data()); };
        // Keeps the bar at the window's top. The second argument marks the property as set, as
        // MenuButtonRadius(…, true) is shown to do in MenuBarTest.
        static_cast<SMenuBar_Style*>(args.style.get())->VAlign(EVAlign::Top, true);
        // Allocated with new and handed to the window by addWidget; the fixture never deletes it
        // itself.
        bar = new RecordingBar();
        bar->log = &log;
        bar->construct(&args);
        window->addWidget(bar);
        window->show();
        // Pumps events, then runs two frames so the bar is laid out; the assertion below checks
        // that the titles got a height before any pointer point is computed from them.
        pump();
        frame(window);
        frame(window);
        // Title buttons are the children of the bar's content box, in menu order. A child that
        // isn't an SMenuBarButton would be stored as null, and the size check does not catch that.
        for (SWidget* child : bar->getCBox()->getChildren()) {
            titles.push_back(dynamic_cast<SMenuBarButton*>(child));
        }
        ASSERT_EQ(titles.size(), 3u);
        ASSERT_GT(titles[0]->getGeometry().getSize().y, 0.0f) << "the bar was never laid out";
    }
    void TearDown() override {
        // Closes any menu still popped up and cleans deprecated widgets before the base tears down
        // the window, so no popup outlives it.
        application().closePopupWindow();
        application().cleanDeprecatedWidgets();
        WindowFixture::TearDown();
    }

    // One 1/60 s tick on the target's context.
    static void frame(SAbstractWindow* target) { target->getContext()->onTick(1.0f / 60.0f); }
    // The pointer comes to `at` (window units) and rests there for two frames; `from` loses it first.
    void moveTo(SAbstractWindow* target, SVec2 at) {
        // The previous window gets a leave only if it is a different window that still exists and
        // still has a context. After a click inside a menu that then closed, the destroyed menu
        // window is skipped.
        if (m_pointer_window != nullptr && m_pointer_window != target && !m_pointer_window->isDestroyed() &&
            m_pointer_window->getContext() != nullptr) {
            m_pointer_window->getContext()->onMouseLeave();
            frame(m_pointer_window);
        }
        m_pointer_window = target;
        SGuiContext* context = target->getContext();
        context->onMouseEnter(at);
        // Moving first to one unit left of `at` and then onto it makes a real move into the point.
        // Handlers that react to movement see the pointer arrive, not just appear there.
        context->onMouseMove(at - SVec2(1.0f, 0.0f));
        frame(target);
        context->onMouseMove(at);
        frame(target);
        frame(target);
    }
    // Moves first, so the widget under `at` is already hovered when the button goes down.
    void press(SAbstractWindow* target, SVec2 at) {
        moveTo(target, at);
        target->getContext()->onMouseDown(EMouseButton::Left, at);
        frame(target);
    }
    // Sends no move: it assumes the pointer already rests at `at` on `target`, as press leaves it.
    void release(SAbstractWindow* target, SVec2 at) {
        target->getContext()->onMouseUp(EMouseButton::Left, at);
        frame(target);
    }
    void click(SAbstractWindow* target, SVec2 at) {
        press(target, at);
        release(target, at);
    }
    // Geometry rects are in window units, the same units the pointer events use. A rect with left
    // 45, right 90, top 0 and bottom 20 gives (67.5, 10).
    static SVec2 Centre(const SWidget* widget) {
        const SRectF r = widget->getGeometry().getRect();
        return SVec2((r.left + r.right) * 0.5f, (r.top + r.bottom) * 0.5f);
    }
    SVec2 title(int index) const { return Centre(titles[index]); }
    // A point on the bar right of the last title.
    SVec2 emptyArea() const {
        // With the default 45-unit titles, the last title ends near x 135, so the point lies near
        // 195, still inside the 420-wide window and the bar.
        const SRectF last = titles.back()->getGeometry().getRect();
        return SVec2(last.right + 60.0f, (last.top + last.bottom) * 0.5f);
    }

    // Null when nothing is popped up or when the popped-up window is not a menu window.
    SMenuWindow* openMenu() { return dynamic_cast<SMenuWindow*>(application().getPopupedWindow()); }
    // The title's current state name; the tests compare it with "normal", "hover" and "press".
    std::string state(int index) { return titles[index]->getCurrentState().data(); }
    // The row of `menu` showing the element named `name`.
    static SMenuButton* Row(SMenuWindow* menu, const char* name) {
        // Matches rows by the element's m_Name. Rows that aren't SMenuButtons, or that have no
        // element, are skipped.
        for (SWidget* child : menu->getRowList()->getChildren()) {
            auto* row = dynamic_cast<SMenuButton*>(child);
            if (row != nullptr && row->getElement() != nullptr && row->getElement()->m_Name == U8String(name)) {
                return row;
            }
        }
        return nullptr;
    }

    SWindow* window = nullptr;
    RecordingBar* bar = nullptr; // a child of the window
    std::vector<SMenuBarButton*> titles;
    std::vector<std::string> log;
    std::vector<SMenuElement*> clicked;

private:
    // The window that last received the pointer; moveTo sends it a leave when the pointer moves to
    // another window.
    SAbstractWindow* m_pointer_window = nullptr;
};

TEST_F(MenuBarPointer, APressOnATitleOpensItsMenuFlushUnderItAndPinsTheTitle) {
    press(window, title(1));
    SMenuWindow* menu = openMenu();
    ASSERT_NE(menu, nullptr) << "no menu opened";
    SMenu& edit = bar->getMenus()[1];
    // Compared by address: the menu window shows the bar's own element list.
    EXPECT_EQ(menu->getElements(), &edit.m_Children);
    EXPECT_FALSE(edit.m_AutoClose) << "the bar closes its menus itself";
    EXPECT_TRUE(edit.m_TopPopup);
    EXPECT_FALSE(menu->isAutoClose());
    EXPECT_EQ(log, (std::vector<std::string>{"opened Edit", "hook Edit"})) << "the delegate, then the hook";
    EXPECT_TRUE(bar->hasFocused());
    EXPECT_EQ(state(1), "press");
    EXPECT_EQ(state(0), "normal");
    // Checked in order: the pressed title first, then the bar.
    ASSERT_EQ(menu->getIgnoreOutOfFocusWidgets().size(), 2);
    EXPECT_EQ(menu->getIgnoreOutOfFocusWidgets()[0], titles[1]);
    EXPECT_EQ(menu->getIgnoreOutOfFocusWidgets()[1], bar);
    EXPECT_EQ(menu->getStyle()->getBackgroundMargin(), SRectF(4.0f, 0.0f, 4.0f, 4.0f));

    // The menu's left background edge is the title's, its top the title's bottom.
    const SRectF rect = titles[1]->getGeometry().getRect();
    // The menu window starts 4 units left of the title, the left background margin checked above,
    // so its background edge lines up with the title. With the window at (60, 50) and a title from
    // x 45 to 90 with its bottom at 20, the expected position is (101, 70).
    const SVec2 expected = window->getPosition() + SVec2(rect.left - 4.0f, rect.bottom);
    EXPECT_NEAR(menu->getPosition().x, expected.x, 1.0f);
    EXPECT_NEAR(menu->getPosition().y, expected.y, 1.0f);

    release(window, title(1));
    EXPECT_EQ(openMenu(), menu) << "the release of the opening press keeps it";
    EXPECT_EQ(state(1), "press") << "pinned while its menu is open";
}

TEST_F(MenuBarPointer, WithAMenuOpenEnteringAnotherTitleSwitchesMenus) {
    click(window, title(0));
    SMenuWindow* file = openMenu();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(bar->getCurrentButton(), titles[0]);
    // moveTo jumps straight to the Help title without crossing Edit, so only Help opens and the
    // log gains two entries.
    moveTo(window, title(2));
    SMenuWindow* help = openMenu();
    ASSERT_NE(help, nullptr) << "moving onto the next title opened nothing";
    EXPECT_NE(help, file);
    EXPECT_TRUE(file->isDestroyed()) << "the first menu closed";
    EXPECT_EQ(help->getElements(), &bar->getMenus()[2].m_Children);
    EXPECT_EQ(state(0), "normal");
    EXPECT_EQ(state(2), "press");
    EXPECT_EQ(bar->getCurrentButton(), titles[2]);
    EXPECT_TRUE(bar->hasFocused());
    EXPECT_EQ(log, (std::vector<std::string>{"opened File", "hook File", "opened Help", "hook Help"}));

    // Back onto the first title, passing the middle one: each title entered opens its menu.
    moveTo(window, title(1));
    moveTo(window, title(0));
    ASSERT_NE(openMenu(), nullptr);
    EXPECT_EQ(openMenu()->getElements(), &bar->getMenus()[0].m_Children);
    EXPECT_EQ(log.size(), 8u);
}

TEST_F(MenuBarPointer, APressOnTheOpenTitleOnlyClosesItsMenu) {
    click(window, title(1));
    ASSERT_NE(openMenu(), nullptr);
    // The pointer is still over the title after the press, so it falls back to "hover". Clearing
    // the focus and the current button is what ends menu mode.
    press(window, title(1));
    EXPECT_EQ(openMenu(), nullptr) << "the second press closed nothing";
    EXPECT_EQ(state(1), "hover");
    EXPECT_FALSE(bar->hasFocused());
    EXPECT_EQ(bar->getCurrentButton(), nullptr);
    release(window, title(1));
    EXPECT_EQ(openMenu(), nullptr);

    // Out of menu mode: entering titles opens nothing.
    moveTo(window, title(0));
    moveTo(window, title(2));
    EXPECT_EQ(openMenu(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"opened Edit", "hook Edit"}));
}

TEST_F(MenuBarPointer, APressBesideTheTitlesClosesTheMenuButKeepsMenuMode) {
    click(window, title(0));
    ASSERT_NE(openMenu(), nullptr);
    // The empty-area click closes the menu, but the bar keeps the focus and keeps File as its
    // current button.
    click(window, emptyArea());
    EXPECT_EQ(openMenu(), nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(state(i), "normal") << i;
    }
    EXPECT_TRUE(bar->hasFocused());
    EXPECT_EQ(bar->getCurrentButton(), titles[0]);

    // Entering the current title does not reopen it, while entering any other title does.
    moveTo(window, title(0));
    EXPECT_EQ(openMenu(), nullptr) << "the current title does not open again by entering it";
    moveTo(window, title(1));
    ASSERT_NE(openMenu(), nullptr) << "another title opens its menu";
    EXPECT_EQ(openMenu()->getElements(), &bar->getMenus()[1].m_Children);
}

TEST_F(MenuBarPointer, APressBesideTheTitlesOfAnIdleBarStartsMenuMode) {
    // An idle bar takes the focus from a press on its empty area, and that focus alone is enough
    // for entering a title to open its menu.
    click(window, emptyArea());
    EXPECT_EQ(openMenu(), nullptr) << "nothing opens";
    EXPECT_TRUE(bar->hasFocused()) << "the bar takes the focus of the press";
    moveTo(window, title(2));
    ASSERT_NE(openMenu(), nullptr);
    EXPECT_EQ(openMenu()->getElements(), &bar->getMenus()[2].m_Children);
    EXPECT_EQ(state(2), "press");
}

TEST_F(MenuBarPointer, AClickOnAnEntryRunsItsDelegateAndClosesEverything) {
    click(window, title(0));
    SMenuWindow* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    // Pumps and ticks the menu window until its layout gives it a height, up to 30 times. Row
    // geometry is meaningless before that.
    for (int i = 0; i < 30 && menu->getGeometry().getSize().y <= 0.0f; ++i) {
        pump();
        frame(menu);
    }
    SMenuButton* save = Row(menu, "Save");
    ASSERT_NE(save, nullptr);
    frame(menu);
    // The click is in the menu window's units; moveTo first sends a leave to the main window.
    click(menu, Centre(save));
    ASSERT_EQ(clicked.size(), 1u);
    // The element reached through the bar's own menu by ID, so the delegate received the original
    // element rather than another object.
    EXPECT_EQ(clicked[0], bar->getMenus()[0].getElementById(U8String("save"))) << "the menu's own element";
    EXPECT_EQ(openMenu(), nullptr);
    EXPECT_TRUE(menu->isDestroyed());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(state(i), "normal") << i;
    }
    EXPECT_FALSE(bar->hasFocused()) << "the click gave the focus to the window";
    EXPECT_EQ(bar->getCurrentButton(), nullptr);
}

TEST_F(MenuBarPointer, TheFocusGoingElsewhereClosesTheMenu) {
    click(window, title(1));
    ASSERT_NE(openMenu(), nullptr);
    // Taking the focus from the window is enough to close the menu and clear the bar's current
    // button.
    window->focus(false);
    EXPECT_EQ(openMenu(), nullptr);
    EXPECT_EQ(state(1), "normal");
    EXPECT_EQ(bar->getCurrentButton(), nullptr);
    moveTo(window, title(0));
    EXPECT_EQ(openMenu(), nullptr) << "the bar is idle again";
}

TEST_F(MenuBarPointer, ATitleWhoseMenuIsGoneOpensNothing) {
    SArray<SMenu>& menus = bar->getMenus();
    // Leaves menus 0 and 1, so the third title has no menu left at its index.
    menus.erase(menus.begin() + 2, menus.end());
    click(window, title(2));
    EXPECT_EQ(openMenu(), nullptr);
    // An extra tick, so the empty log below also covers anything that would only show on the
    // following frame.
    frame(window);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(bar->getCurrentButton(), nullptr);
    // The press focused the bar: the titles before it still open theirs on entering.
    moveTo(window, title(0));
    ASSERT_NE(openMenu(), nullptr);
    EXPECT_EQ(openMenu()->getElements(), &bar->getMenus()[0].m_Children);
    // Entering the menuless title closes File's menu and opens nothing in its place.
    moveTo(window, title(2));
    EXPECT_EQ(openMenu(), nullptr) << "entering it closes the other menu and opens nothing";
}

TEST_F(MenuBarPointer, APopupDelegateThatTakesTheMenusAwayLeavesNothingOpenOrPressed) {
    // The delegate empties the bar's menus while the first one is being opened. The bar then opens
    // nothing, skips the hook, and leaves the title un-pinned.
    bar->setPopupDelegate([this](SMenu*) { bar->getMenus().clear(); });
    click(window, title(0));
    EXPECT_EQ(openMenu(), nullptr);
    EXPECT_EQ(state(0), "hover") << "under the pointer, not pinned as pressed";
    EXPECT_TRUE(log.empty()) << "the hook is not called for a menu that is gone";
    moveTo(window, emptyArea());
    EXPECT_EQ(state(0), "normal");
}

} // namespace
