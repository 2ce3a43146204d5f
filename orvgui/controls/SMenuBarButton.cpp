/*
 * Builds and drives one title of a menu bar. Construction reads a menu index and a weak reference
 * to the bar from the arguments, then puts a centred caption and a badge icon into one box. The
 * title never holds its menu directly: getMenu reads the bar's list by index on every call, so the
 * caption, the per-tick badge check and popup each see the list as it is at that moment. popup
 * focuses the bar, releases the other titles, pins this one as pressed and asks the application to
 * open the menu under the title. onMouseEnter and onMouseDown are the two ways into popup, and
 * both leave this title recorded as the bar's current one.
 */
#include "orvgui/controls/SMenuBarButton.h"

#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SAbstractWindow.h"
#include "orvgui/controls/SMenuBar.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/resource/SEmbeddedResources.h"
#include "orvgui/style/SBox_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/widget/SAbstractPopup.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SLabel.h"

#include <cassert>

namespace Orv {

ORV_REFLECT_CLASS(SMenuBarButton, SButtonBox);
ORV_REFLECT_FIELDS(SMenuBarButton) {}

namespace {

using ControlParts::Make;
using ControlParts::StyleOf;

} // namespace

SMenuBarButton::SMenuBarButton() = default;

// construct runs the inherited hooks that fill in the defaults; a ConstructArgs that is only
// default-built does not get them.
SMenuBarButton::ConstructArgs SMenuBarButton::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

SMenuBarButton::~SMenuBarButton() = default;

// Filled the same way as MakeConstructArgs, but allocated on the heap for the caller.
SAbstractConstructArgs* SMenuBarButton::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

SMenu* SMenuBarButton::getMenu() const {
    SMenuBar* bar = m_bar.get();
    // The index is checked against the list's size at call time. Example: with index 3 and a list
    // now holding 2 menus, the title yields null instead of reading past the end.
    if (bar == nullptr || m_menu_index < 0 || m_menu_index >= bar->getMenus().size()) {
        return nullptr;
    }
    return &bar->getMenus()[m_menu_index];
}

void SMenuBarButton::onConstruct(SAbstractConstructArgs* args) {
    // Arguments of another class leave index -1 and no bar, so getMenu returns null and the
    // caption is empty.
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        m_menu_index = own->menuIndex;
        m_bar = own->menuBar;
    }
    // Read only once, here: the caption does not follow later renames of the menu, while the badge
    // is refreshed on every tick.
    const SMenu* menu = getMenu();

    SLabel::ConstructArgs labelArgs = SLabel::MakeConstructArgs();
    labelArgs.m_text = menu != nullptr ? menu->m_Name : U8String();
    StyleOf<SLabel_Style>(labelArgs).VAlign(EVAlign::Center, false);
    auto* label = Make<SLabel>(labelArgs);

    SSvgIcon::ConstructArgs badgeArgs = SSvgIcon::MakeConstructArgs();
    const SGuiApplication* application = SGuiApplication::Get();
    // The application or its resources may be absent; the badge is still built, with no image, so
    // that onTick always has an icon to toggle.
    const SEmbeddedResources* resources = application != nullptr ? application->getEmbeddedResuouces() : nullptr;
    StyleOf<SSvgIcon_Style>(badgeArgs)
        .Svg(resources != nullptr ? resources->m_BadgeIcon : nullptr, false)
        .Color(SColorF::Red, false)
        .HAlign(EHAlign::Right, false)
        .VAlign(EVAlign::Top, false)
        .Margin(SRectF(0.0f, 1.0f, -4.0f, 0.0f), false)
        .Visibility(menuHasBadge() ? EVisibility::Visible : EVisibility::Collapsed, false);
    m_badge_icon = Make<SSvgIcon>(badgeArgs);

    SBox::ConstructArgs boxArgs;
    StyleOf<SBox_Style>(boxArgs).HAlign(EHAlign::Center, false);
    // The label and the badge share one box, with the badge aligned to the box's top right corner.
    boxArgs.PushChild(0)[label].PushChild(0)[m_badge_icon];
    addWidget(Make<SBox>(boxArgs), INT32_MAX, 0);
}

// Only the menu's direct children are walked; each element's hasBadge answers for the levels below
// it. A missing menu counts as no badge.
bool SMenuBarButton::menuHasBadge() const {
    const SMenu* menu = getMenu();
    if (menu == nullptr) {
        return false;
    }
    for (const SMenuElement& element : menu->m_Children) {
        if (element.hasBadge()) {
            return true;
        }
    }
    return false;
}

// The visibility is written only when it differs, so the style is left untouched on ticks where
// nothing changed.
void SMenuBarButton::onTick(float) {
    if (m_badge_icon == nullptr) {
        return;
    }
    const EVisibility wanted = menuHasBadge() ? EVisibility::Visible : EVisibility::Collapsed;
    if (m_badge_icon->getStyle()->getVisibility() != wanted) {
        m_badge_icon->getStyle()->setVisibility(wanted);
    }
}

// Hovering switches menus only while the bar has the focus, which popup gives it; an idle bar
// ignores hovering. Entering the current title again does not reopen its menu.
void SMenuBarButton::onMouseEnter() {
    SMenuBar* bar = m_bar.get();
    if (bar == nullptr || !bar->hasFocused()) {
        return;
    }
    if (bar->getCurrentButton() != this) {
        popup();
    }
    // Set here as well as in popup, so a title whose menu is gone still becomes current and
    // entering it again does not retry.
    bar->m_current_button = this;
}

SEventReply SMenuBarButton::onMouseDown(const SPointerEvent&) {
    SGuiApplication* application = SGuiApplication::Get();
    SAbstractPopup* open = application != nullptr ? application->getPopupedWindow() : nullptr;
    if (open == nullptr) {
        popup();
    } else {
        // Whether the open pop-up is another title's menu (or anything else), noted before it goes.
        const SArray<SControlWidget*>& ignored = open->getIgnoreOutOfFocusWidgets();
        // popup puts the opening title first in the ignore list, so a first entry equal to this
        // means the open menu is this title's own. Example: with A's menu open, a press on B finds
        // A first, so B's menu opens after A's closes; a second press on A only closes.
        const bool openedElsewhere = ignored.empty() || ignored[0] != this;
        application->closePopupWindow();
        // When the press only closes the menu the bar is left without focus, so hovering the other
        // titles opens nothing until the next press.
        application->setFocus(nullptr, false);
        // The pointer is on the title, so it shows hover; popup pins it as pressed again if
        // another menu opens.
        setState(U8String("hover"), false, false);
        if (openedElsewhere) {
            popup();
        }
    }
    // Both branches return the same reply: the press is handled and the pointer is captured by
    // this title.
    SEventReply reply;
    reply.m_capture = this;
    reply.m_handled = true;
    return reply;
}

void SMenuBarButton::popup() {
    SMenuBar* bar = m_bar.get();
    SGuiApplication* application = SGuiApplication::Get();
    if (bar == nullptr || application == nullptr) {
        return;
    }
    // Focusing the bar first is what lets onMouseEnter on the other titles switch menus later.
    bar->focus(false);
    // Unpins every title, this one included, before this one is pinned again below.
    bar->releaseTitles();
    SMenu* menu = getMenu();
    if (menu == nullptr) {
        // The bar has no menu at this index any more: the other title's menu closes and nothing opens.
        application->closePopupWindow();
        return;
    }
    // Pinned as pressed, so the title keeps its pressed look while the pointer moves over the open
    // menu.
    setState(U8String("press"), true, false);
    // popupMenu turns m_TopPopup into one background margin of 0, which is what lets the menu
    // window sit flush under the title.
    menu->m_AutoClose = false;
    menu->m_TopPopup = true;
    // The delegate and the hook may change the bar's menu list: the menu is looked up again after each.
    if (bar->m_popup_delegate.isBound()) {
        FireDelegate(bar->m_popup_delegate, menu);
        menu = getMenu();
    }
    if (menu != nullptr) {
        bar->onMenuPopup(menu);
        menu = getMenu();
    }
    // If the delegate or the hook emptied this slot, the pin is dropped again and no menu opens.
    if (menu == nullptr) {
        bar->releaseTitles();
        return;
    }

    // The title and the bar are widgets the pop-up ignores when focus moves to them. This title
    // goes first, because onMouseDown reads the first entry to tell whose menu is open.
    SArray<SControlWidget*> ignored;
    ignored.append(this);
    ignored.append(bar);
    SAbstractWindow* window = getRootWindow();
    // The menu window's background starts 4 units into it: this lines it up with the title's left edge.
    const SVec2 position = (window != nullptr ? window->getPosition() : SVec2(0.0f, 0.0f)) +
                           getGeometry().getAbsolutePosition() - SVec2(4.0f, 0.0f);
    // The title's size is passed as the anchor with the BelowLeft direction, so the menu opens
    // below the title.
    application->popupMenu(position, menu, window, getGeometry().getSize(), EWindowPopupDirection::BelowLeft, ignored);
    // Opened by a press or by entering: either way this is the title whose menu was opened last.
    bar->m_current_button = this;
}

} // namespace Orv
