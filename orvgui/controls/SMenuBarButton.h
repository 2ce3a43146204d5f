#pragma once

#include "orvgui/controls/SButtonBox.h"
#include "orvgui/xml/SWidgetRef.h"

namespace Orv {

class SMenu;
class SMenuBar;
class SSvgIcon;

// One title of a menu bar: the menu's name, centred, with a red badge dot at its top right while anything in
// the menu carries a badge. A press opens the menu under the title; while the bar holds the focus, entering
// the title switches to its menu. It knows its menu by its place in the bar's list, not by address, so
// menus added to or removed from that list later never leave it pointing at freed memory; a title whose
// place is gone opens nothing. GUI thread only.
class SMenuBarButton : public SButtonBox {
    ORV_REFLECT_BODY(SMenuBarButton);

public:
    class ConstructArgs;

    SMenuBarButton();
    // Default arguments: a default SButtonBox_Style, focusable, no menu and no bar.
    static ConstructArgs MakeConstructArgs();
    ~SMenuBarButton() override;

    // The bar's menu at the title's index, or null when the bar is gone or has no menu there any more.
    SMenu* getMenu() const;
    int getMenuIndex() const { return m_menu_index; }
    SMenuBar* getMenuBar() const { return m_bar.get(); }
    SSvgIcon* getBadgeIcon() const { return m_badge_icon; }

    SAbstractConstructArgs* newConstructArgs() override;

protected:
    // Takes the menu index and the bar and builds the caption and the badge. The button box's and control's
    // own construction is left out on purpose: a title takes no focus (a press on it focuses the bar
    // behind it), binds no delegates and carries no class names or id.
    void onConstruct(SAbstractConstructArgs* args) override;
    // Shows the badge while any top-level element of the menu reports a badge below it. No tool tip.
    void onTick(float seconds) override;
    // While the bar holds the focus, entering another title than the current one opens its menu.
    void onMouseEnter() override;
    // Any button: closes the bar's open menu, if any, and opens this title's menu unless that menu was
    // this title's own; captures the pointer.
    SEventReply onMouseDown(const SPointerEvent& event) override;

private:
    friend class SMenuBar;

    // Whether any top-level element of the menu reports a badge at or below it.
    bool menuHasBadge() const;
    // Focuses the bar, pins this title as pressed and pops its menu up flush under it.
    void popup();

    SSvgIcon* m_badge_icon = nullptr; // a child
    int m_menu_index = -1;
    SWidgetRef<SMenuBar> m_bar; // weak: the bar may go before its orphaned titles do
};

class SMenuBarButton::ConstructArgs : public SButtonBox::ConstructArgs {
public:
    ConstructArgs() = default;

    // The menu's place in the bar's menu list; -1 for none.
    int menuIndex = -1;
    SMenuBar* menuBar = nullptr;
};

} // namespace Orv
