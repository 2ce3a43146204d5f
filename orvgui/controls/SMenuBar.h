#pragma once

#include "orvcore/container/SArray.h"
#include "orvgui/controls/SMenuBarButton.h"
#include "orvgui/menu/SMenu.h"
#include "orvgui/widget/SBorder.h"
#include "orvgui/widget/SDelegate.h"
#include "orvgui/xml/SWidgetRef.h"

namespace Orv {

class SMenuBar_Style;

// The strip of menu titles at the top of a window: one SMenuBarButton per menu of its list, in a wrapping
// row (or a single row). A press on a title opens that menu flush under it; while a menu of the bar is open
// the bar holds the keyboard focus, and moving the pointer onto another title switches menus. A press on the
// open menu's title or on the bar's empty area, a click on a menu entry or the focus going elsewhere closes
// it. The menus may come from widget XML: the bar's child elements are read as SMenu records into its list.
// The titles are built once, at construction; changes inside the menus show the next time a menu opens.
// GUI thread only.
class SMenuBar : public SBorder {
    ORV_REFLECT_BODY(SMenuBar);

public:
    class ConstructArgs;
    using PopupDelegate = SDelegate<void(SMenu*)>;

    SMenuBar();
    // Default arguments: a default SMenuBar_Style, focusable, titles 45 wide in a wrapping row, no menus.
    static ConstructArgs MakeConstructArgs();
    ~SMenuBar() override;

    SMenuBar_Style* getStyle() const;
    SMenuBar_Style* getState(const U8String& name);

    // The first menu whose id is `id` (exact comparison), or null.
    SMenu* getMenu(const U8String& id);
    // The menus. Changes inside them are seen at the next opening; titles are not added or removed when
    // menus are, and a title whose menu index is gone opens nothing.
    SArray<SMenu>& getMenus() { return m_menus; }
    // The row that holds the titles: an SWarpBox, or an SHorizontalBox when the bar does not wrap.
    SWidget* getCBox() const { return m_cbox; }
    float getItemWidth() const { return m_item_width; }
    // The title whose menu was opened last by pointer entry or press; null while the bar is idle.
    SMenuBarButton* getCurrentButton() const { return m_current_button.get(); }
    // Called with the menu each time a menu of the bar opens.
    void setPopupDelegate(const PopupDelegate& delegate) { m_popup_delegate = delegate; }

    SAbstractConstructArgs* newConstructArgs() override;

protected:
    // The border's construction, then the arguments' menus, item width, title template and pop-up
    // delegate; makes the title row as the bar's last child.
    void onConstruct(SAbstractConstructArgs* args) override;
    // The given children first, then one title per menu into the title row.
    void onConstruct_SetupChildren(SArray<SConstructProxyWidget>& children) override;
    // A press beside the titles: every title back to normal and the open menu closed; the bar keeps the
    // focus the press gave it, so entering a title afterwards opens its menu.
    SEventReply onMouseDown(const SPointerEvent& event) override;
    // Every title back to normal, no current title, and the open menu closed.
    void onLostFocus() override;
    // Called after the pop-up delegate each time a menu of the bar opens; nothing here.
    virtual void onMenuPopup(SMenu* menu);

private:
    friend class SMenuBarButton;

    SStyle* newStyle(SStyle* source) override;
    // The XML child elements of a bar are menus of m_menus.
    XMLVirtualElement isEnableXMLVirtualElement() override;

    // Releases every title's pinned state, back to "normal".
    void releaseTitles();
    // The titles in the title row, in order.
    SArray<SMenuBarButton*> titles() const;

    SMenuBarButton::ConstructArgs m_button_template;
    float m_item_width = 45.0f;
    SWidget* m_cbox = nullptr; // the only child, made at construction
    SArray<SMenu> m_menus;
    SWidgetRef<SMenuBarButton> m_current_button;
    PopupDelegate m_popup_delegate;
};

class SMenuBar::ConstructArgs : public SBorder::ConstructArgs {
public:
    // The main style is a default SMenuBar_Style; the title template is a focusable button box with
    // padding (4, 1, 4, 1) and the chart's menu-bar colours in its "hover" and "press" states.
    ConstructArgs();
    // Focusable.
    void construct() override;

    float itemWidth = 45.0f; // every title's width; 0: each title as wide as its caption
    bool wrap = true;        // titles wrap onto further rows when the bar is too narrow
    PopupDelegate popupDelegate;
    SMenuBarButton::ConstructArgs buttonTemplate;
    SArray<SMenu> menus;
};

} // namespace Orv
