#pragma once

#include "orvcore/container/SArray.h"
#include "orvgui/controls/SPopupWindow.h"

#include <memory>

namespace Orv {

class SClass;
class SMenuButton;
class SMenuElement;
class SMenuWindow_Style;
class SScrollBox;
class SVerticalBox;

// The pop-up window of one level of a menu: a row per element, top to bottom, in a vertical list inside a
// scroll box. Button elements become SMenuButton rows (or rows of the class the arguments name), dividing
// lines SMenuDividingLine widgets; elements of other types are left out. Moving the pointer onto a row
// whose element has children opens the next level at once, beside the row, as this window's sub-pop-up.
// The first window of a menu comes from SGuiApplication::popupMenu, the deeper ones from here.
//
// The window reaches its elements through the menu's top-level list and the indexes that lead from it to
// this level, never through pointers into the menu's arrays, which move when they grow. While the menu
// lives the top-level list must stay where it is; when the arguments carry the menu's alive flag, a
// window whose menu is gone finds no elements and its rows do nothing. GUI thread only.
class SMenuWindow : public SPopupWindow {
    ORV_REFLECT_BODY(SMenuWindow);

public:
    class ConstructArgs;

    SMenuWindow();
    ~SMenuWindow() override;
    // Default arguments: a default SMenuWindow_Style, no frame, not resizable, not focusable, the
    // "non-init" fade-in state, rows 18 high without icons, rows of class SMenuButton, no elements.
    static ConstructArgs MakeConstructArgs();

    // The element list this window shows, looked up now; null when the menu is gone or no longer has this
    // level. Valid until the menu's arrays next change.
    SArray<SMenuElement>* getElements() const;
    // The element at `index` of that list, or null.
    SMenuElement* getElement(int index) const;
    // The indexes from the menu's top-level list to this level's list (empty for the top level).
    const SArray<int>& getElementPath() const { return m_element_path; }

    bool hasIcon() const { return m_has_icon; }
    float getElementHeight() const { return m_element_height; } // layout units
    SClass* getButtonClass() const { return m_button_class; }
    // The row last entered, whose submenu may be open; null at first.
    SMenuButton* getCurrentRow() const { return m_current_row; }
    // The open submenu, or null.
    SMenuWindow* getSubmenu() const;
    // The window at the top of this menu chain (this window for the first level).
    SMenuWindow* getTopMenuWindow();

    SScrollBox* getScrollBox() const { return w_scroll_box; }
    // The vertical list of rows inside the scroll box.
    SVerticalBox* getRowList() const { return m_row_list; }
    // The scroll box's position in the window; the submenu placement subtracts it so that a submenu's first
    // row is level with the row that opened it.
    SVec2 getContentOffset() const;

    SMenuWindow_Style* getStyle() const;
    SMenuWindow_Style* getState(const U8String& name);

    SAbstractConstructArgs* newConstructArgs() override;

protected:
    friend class SMenuButton;

    // The pop-up window's construction, then the scroll box with the row list and one row per element.
    void onConstruct(SAbstractConstructArgs* args) override;
    // Gives no focus back: closing a menu leaves the focus where the click put it.
    void onDestruct() override;
    // Destroys the submenus, then this window.
    void onLostFocus() override;
    // Opens or switches the submenu for `row` (called by the row on pointer entry): the current row's
    // submenu closes, and a row with children opens its own to its right, its first row level with `row`.
    void popupSubmenu(SMenuButton* row);

private:
    SStyle* newStyle(SStyle* source) override;

    SArray<SMenuElement>* m_elements = nullptr; // not owned: the menu's top-level list
    SArray<int> m_element_path;
    std::shared_ptr<const bool> m_menu_alive; // null: not watched
    SScrollBox* w_scroll_box = nullptr;       // child
    SVerticalBox* m_row_list = nullptr;       // child of the scroll box
    bool m_has_icon = false;
    float m_element_height = 18.0f;
    SClass* m_button_class = nullptr;
    SMenuButton* m_current_row = nullptr; // a row of this window
};

class SMenuWindow::ConstructArgs : public SPopupWindow::ConstructArgs {
public:
    // The main style is a default SMenuWindow_Style.
    ConstructArgs();
    // The pop-up window's hook, then no frame and the "non-init" state.
    void construct() override;

    // The menu's top-level list (not owned; it must stay where it is while the menu lives).
    SArray<SMenuElement>* elements = nullptr;
    // The indexes from `elements` to the list shown: each takes that element's children. Empty: `elements`.
    SArray<int> elementPath;
    // The menu's alive flag (SMenu::getAliveFlag): once it reads false the window finds no elements.
    std::shared_ptr<const bool> menuAlive;
    float elementHeight = 18.0f; // layout units
    bool hasIcon = false;
    SClass* buttonClass = nullptr; // null: SMenuButton
};

} // namespace Orv
