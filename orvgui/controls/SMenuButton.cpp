/*
 * Builds one row of a menu window and reacts to the pointer on it. Construction reads the element
 * index and the owning window from the arguments and resolves the element through that window. It
 * then builds a horizontal row: an icon column, a stretching group with the name and badge, a gap
 * and the description, and a submenu arrow. Afterwards the row looks its element up again through
 * getElement on each tick, style update and click, so the badge and icon colour follow the element
 * as it is now. Entering hands the row to the window's popupSubmenu. A click on a row without
 * children focuses the first non-menu window up the parent chain, fires the element's delegate and
 * closes the pop-up.
 */
#include "orvgui/controls/SMenuButton.h"

#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SMenuWindow.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/menu/SMenuElement.h"
#include "orvgui/resource/SEmbeddedResources.h"
#include "orvgui/style/SBox_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SMenuButton_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/style/StyleDefaults.h"
#include "orvgui/widget/SBox.h"
#include "orvgui/widget/SConstructArgsDefaults.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SLabel.h"

#include <cassert>
#include <climits>

namespace Orv {

// The icon is reached from style sheets and field paths through the row.
ORV_REFLECT_CLASS(SMenuButton, SButtonBox);
ORV_REFLECT_FIELDS(SMenuButton) {
    ORV_FIELD(m_icon, 0, nullptr, "w-icon");
}

namespace {

// The icon column has this fixed width whenever the window shows icons; otherwise the column
// collapses.
constexpr float kIconColumnWidth = 20.0f;

using ControlParts::Make;

// Reads one image member of the embedded resources in use. When there are none it returns null,
// and the icon is built without an image.
SSvgImage* EmbeddedIcon(SSvgImage* SEmbeddedResources::*member) {
    const SEmbeddedResources* resources = SEmbeddedResources::GetInUse();
    return resources != nullptr ? resources->*member : nullptr;
}

// The main style of construction arguments, as style class S.
template <typename S = SWidget_Style> S& MainStyleOf(SAbstractConstructArgs& args) {
    // The default S is SWidget_Style, which is enough for the shared setters; a narrower class is
    // asked for only where its own setters are needed.
    auto* style = dynamic_cast<S*>(args.style.get());
    assert(style != nullptr && "the arguments' main style is of the class asked for");
    return *style;
}

// Only the image and the colour are set here; callers chain any further setters onto the main
// style of the returned arguments.
SSvgIcon::ConstructArgs IconArgs(SSvgImage* image, const SColorF& color) {
    SSvgIcon::ConstructArgs args;
    MainStyleOf<SSvgIcon_Style>(args).Svg(image, false).Color(color, false);
    return args;
}

} // namespace

// The style is set before construct, so the inherited hook and setupDefaultStyle both fill this
// subclass style.
SMenuButton::ConstructArgs::ConstructArgs() {
    style = SStyleAdaper(new SMenuButton_Style());
}

void SMenuButton::ConstructArgs::construct() {
    SButtonBox::ConstructArgs::construct();
    setupDefaultStyle();
}

// This runs after the button box's hook, so these defaults override whatever that hook set,
// focusability included.
void SMenuButton::ConstructArgs::setupDefaultStyle() {
    focusable = false;
    SConstructArgsDefaults::SetupMenuButton(*this);
}

SMenuButton::SMenuButton() = default;

SMenuButton::~SMenuButton() = default;

SMenuButton::ConstructArgs SMenuButton::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

// Null when the main style is not an SMenuButton_Style.
SMenuButton_Style* SMenuButton::getStyle() const {
    return dynamic_cast<SMenuButton_Style*>(getStyleRaw());
}

SMenuButton_Style* SMenuButton::getState(const U8String& name) {
    return dynamic_cast<SMenuButton_Style*>(getStateRaw(name));
}

SStyle* SMenuButton::newStyle(SStyle* source) {
    assert((source == nullptr || dynamic_cast<const SMenuButton_Style*>(source) != nullptr) &&
           "the source style is of the widget's style class");
    return makeOwnStyle<SMenuButton_Style>(source);
}

SAbstractConstructArgs* SMenuButton::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

// The window walks its element path again on each call, so this returns null as soon as the menu
// is gone or the index has fallen outside the list.
SMenuElement* SMenuButton::getElement() const {
    return m_menu_window != nullptr ? m_menu_window->getElement(m_element_index) : nullptr;
}

void SMenuButton::onConstruct(SAbstractConstructArgs* args) {
    SButtonBox::onConstruct(args);
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        m_element_index = own->elementIndex;
        m_menu_window = own->menuWindow;
    }
    const SMenuElement* element = getElement();
    // Used only while the parts are built here; a row whose element is missing gets blank fields
    // from it.
    const SMenuElement empty;
    if (element == nullptr) {
        element = &empty; // a row without an element still gets its parts, all blank
    }
    const bool hasIcon = m_menu_window != nullptr && m_menu_window->hasIcon();
    // Without a window the row height falls back to 18.
    const float height = m_menu_window != nullptr ? m_menu_window->getElementHeight() : 18.0f;

    SStackBox::ConstructArgs rowArgs = SHorizontalBox::MakeConstructArgs();
    MainStyleOf(rowArgs).Height(height, false);
    auto* row = Make<SHorizontalBox>(rowArgs);

    SBox::ConstructArgs columnArgs = SBox::MakeConstructArgs();
    MainStyleOf(columnArgs)
        .Width(kIconColumnWidth, false)
        .Margin(SRectF(-6.0f, 0.0f, 3.0f, 0.0f), false)
        .Visibility(hasIcon ? EVisibility::Visible : EVisibility::Collapsed, true);
    m_icon_column = Make<SBox>(columnArgs);
    SSvgIcon::ConstructArgs iconArgs = IconArgs(element->m_SvgIcon, element->m_IconColor);
    m_icon = Make<SSvgIcon>(iconArgs);
    m_icon_column->addWidget(m_icon);
    row->addWidget(m_icon_column);

    SStackBox::ConstructArgs textsArgs = SHorizontalBox::MakeConstructArgs();
    // Fill lets this group take the width left between the icon column and the arrow.
    MainStyleOf(textsArgs).Fill(true, false);
    auto* texts = Make<SHorizontalBox>(textsArgs);

    SBox::ConstructArgs nameBoxArgs = SBox::MakeConstructArgs();
    auto* nameBox = Make<SBox>(nameBoxArgs);
    SLabel::ConstructArgs nameArgs = SLabel::MakeConstructArgs();
    nameArgs.m_text = element->m_Name;
    MainStyleOf(nameArgs).VAlign(EVAlign::Center, false);
    m_name_label = Make<SLabel>(nameArgs);
    nameBox->addWidget(m_name_label);
    SSvgIcon::ConstructArgs badgeArgs = IconArgs(EmbeddedIcon(&SEmbeddedResources::m_BadgeIcon), SColorF::Red);
    MainStyleOf(badgeArgs)
        .HAlign(EHAlign::Right, false)
        .VAlign(EVAlign::Top, false)
        .Margin(SRectF(0.0f, 1.0f, -4.0f, 0.0f), false)
        .Visibility(element->m_Badge ? EVisibility::Visible : EVisibility::Collapsed, false);
    m_badge_icon = Make<SSvgIcon>(badgeArgs);
    nameBox->addWidget(m_badge_icon);
    texts->addWidget(nameBox);

    SBox::ConstructArgs gapArgs = SBox::MakeConstructArgs();
    MainStyleOf(gapArgs).Fill(true, false);
    // A filling gap between name and description pushes the description to the right end of the
    // group.
    texts->addWidget(Make<SBox>(gapArgs));

    SLabel::ConstructArgs descriptionArgs = SLabel::MakeConstructArgs();
    descriptionArgs.className = U8String("menu-button-description-text");
    descriptionArgs.m_text = element->m_Description;
    MainStyleOf(descriptionArgs).VAlign(EVAlign::Center, false);
    MainStyleOf<SLabel_Style>(descriptionArgs)
        .FontSize(static_cast<uint16_t>(DefaultFontSize() - 2), false)
        .Color(ChartRef(&SColorChart::m_SecondaryText), false);
    m_description_label = Make<SLabel>(descriptionArgs);
    texts->addWidget(m_description_label);
    row->addWidget(texts);

    // Hidden, not collapsed: the arrow keeps its place so that the descriptions line up.
    SSvgIcon::ConstructArgs arrowArgs =
        IconArgs(EmbeddedIcon(&SEmbeddedResources::m_SubmenuIcon), ChartRef(&SColorChart::m_Icon));
    MainStyleOf(arrowArgs).Visibility(element->m_Children.empty() ? EVisibility::Hidden : EVisibility::Visible, true);
    m_submenu_arrow = Make<SSvgIcon>(arrowArgs);
    row->addWidget(m_submenu_arrow);

    addWidget(row, INT_MAX);
}

// The badge follows hasBadge on every tick, which covers the element and the elements below it. A
// row whose element is gone keeps whatever state it last showed.
void SMenuButton::onTick(float) {
    const SMenuElement* element = getElement();
    if (element == nullptr || m_badge_icon == nullptr) {
        return;
    }
    m_badge_icon->getStyle()->setVisibility(element->hasBadge() ? EVisibility::Visible : EVisibility::Collapsed);
}

// This runs after the button box's own update, so the element's icon colour is what stays on the
// icon.
void SMenuButton::onStyleUpdate() {
    SButtonBox::onStyleUpdate();
    const SMenuElement* element = getElement();
    if (element != nullptr && m_icon != nullptr) {
        m_icon->getStyle()->setColor(element->m_IconColor);
    }
}

// Every entry goes to the window, leaf rows included: popupSubmenu closes any open submenu and
// opens a new one only for rows with children.
void SMenuButton::onMouseEnter() {
    SButtonBox::onMouseEnter();
    if (m_menu_window != nullptr) {
        m_menu_window->popupSubmenu(this);
    }
}

// The click is reported as handled in every case. Rows with children, and rows whose element is
// gone, stop here, since entering the row already opened its submenu.
SEventReply SMenuButton::onMouseClick(const SPointerEvent&) {
    SEventReply reply;
    reply.m_handled = true;
    SMenuElement* element = getElement();
    if (element == nullptr || !element->m_Children.empty()) {
        return reply;
    }
    // Climbs from the row's window through its parent windows and focuses the first one that is
    // not a menu window. If every window up the chain is a menu window, nothing gets the focus.
    for (SAbstractWindow* window = m_menu_window; window != nullptr; window = window->getParentWindow()) {
        if (dynamic_cast<SMenuWindow*>(window) == nullptr) {
            window->focus(false);
            break;
        }
    }
    SGuiApplication* application = SGuiApplication::Get();
    // Read before the delegate runs, so that a pop-up opened by the delegate can be told apart
    // from the chain that was already open.
    SAbstractPopup* open = application != nullptr ? application->getPopupedWindow() : nullptr;
    // The delegate may change the menu, and with it the element that holds the delegate.
    FireDelegate(element->m_OnClick, element);
    // The delegate may have opened a pop-up of its own (which already closed this chain): that one stays.
    if (application != nullptr && application->getPopupedWindow() == open) {
        application->closePopupWindow();
    }
    return reply;
}

} // namespace Orv
