#pragma once

#include "orvgui/controls/SButtonBox.h"

namespace Orv {

class SBox;
class SLabel;
class SMenuButton_Style;
class SMenuElement;
class SMenuWindow;
class SSvgIcon;

// One button row of a menu window: icon column, name with its badge dot, the description (a shortcut text)
// at the right end and the submenu arrow. Entering the row opens its submenu; clicking a row without
// children gives the focus back to the owner window, calls the element's click delegate and closes the
// whole menu chain.
//
// The row keeps the index of its element in its window's element list, never a pointer into it: the
// menu's arrays may grow (moving their elements) while the menu is open. getElement looks the element up
// again on every use, and a row whose element is gone does nothing. GUI thread only.
class SMenuButton : public SButtonBox {
    ORV_REFLECT_BODY(SMenuButton);

public:
    class ConstructArgs;

    SMenuButton();
    ~SMenuButton() override;
    // Default arguments: a default SMenuButton_Style with the row's states, not focusable, no element.
    static ConstructArgs MakeConstructArgs();

    // The element shown, looked up now in the window's list; null when that list no longer holds it (the
    // menu changed or is gone). Valid until the menu's arrays next change.
    SMenuElement* getElement() const;
    // The element's index in the window's element list; -1 for none.
    int getElementIndex() const { return m_element_index; }
    SMenuWindow* getMenuWindow() const { return m_menu_window; }

    // The parts of the row, built by construction (null before).
    SSvgIcon* getIcon() const { return m_icon; }
    SSvgIcon* getBadgeIcon() const { return m_badge_icon; }
    SSvgIcon* getSubmenuArrow() const { return m_submenu_arrow; }
    SBox* getIconColumn() const { return m_icon_column; }
    SLabel* getNameLabel() const { return m_name_label; }
    SLabel* getDescriptionLabel() const { return m_description_label; }

    SMenuButton_Style* getStyle() const;
    SMenuButton_Style* getState(const U8String& name);

    SAbstractConstructArgs* newConstructArgs() override;

protected:
    // The button box's construction, then the row's child tree from the element.
    void onConstruct(SAbstractConstructArgs* args) override;
    // Shows the badge dot while the element or one below it has a badge. Replaces the control's tick, so
    // rows show no tool tip.
    void onTick(float seconds) override;
    // The icon takes the element's current icon colour.
    void onStyleUpdate() override;
    // Opens (or closes) the submenu through the window.
    void onMouseEnter() override;
    // A row without children: focus to the owner window, the click delegate, then the menu chain closes.
    SEventReply onMouseClick(const SPointerEvent& event) override;

private:
    SStyle* newStyle(SStyle* source) override;

    int m_element_index = -1;
    SMenuWindow* m_menu_window = nullptr; // not owned: the window holding the row outlives it
    SSvgIcon* m_icon = nullptr;           // children of the row
    SSvgIcon* m_badge_icon = nullptr;
    SSvgIcon* m_submenu_arrow = nullptr;
    SBox* m_icon_column = nullptr;
    SLabel* m_name_label = nullptr;
    SLabel* m_description_label = nullptr;
};

class SMenuButton::ConstructArgs : public SButtonBox::ConstructArgs {
public:
    // The main style is a default SMenuButton_Style.
    ConstructArgs();
    // The button box's hook, then setupDefaultStyle.
    void construct() override;
    // Not focusable; the row backgrounds and padding, "hover" and "press" without border.
    void setupDefaultStyle();

    int elementIndex = -1;             // the element's index in the window's element list
    SMenuWindow* menuWindow = nullptr; // the window that holds the row
};

} // namespace Orv
