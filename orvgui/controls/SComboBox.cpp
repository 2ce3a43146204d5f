/*
 * Runs the drop-down selector. onConstruct copies the options and pop-up settings from the
 * arguments and builds a row of a filling label and the down-arrow icon. The selection is an
 * index, m_selected_id, and after each change updateSelect brings the options' selected flags and
 * the label text in line with it. A left press goes to onMouseDown, which either closes this box's
 * open list or opens a new one through popup; chooseOption selects a row and fires the selection
 * delegate. The box puts itself first in the list's ignored out-of-focus widgets, and onMouseDown
 * and onDestruct use that entry to tell its own list from other pop-ups.
 */
#include "orvgui/controls/SComboBox.h"

#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SComboMenuWindow.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/resource/SEmbeddedResources.h"
#include "orvgui/style/SComboBox_Style.h"
#include "orvgui/style/SComboMenuWindow_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SStackBox_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/style/STransitionProperty.h"
#include "orvgui/style/StyleDefaults.h"
#include "orvgui/widget/SPointerEvent.h"
#include "orvgui/xml/SWidgetRef.h"

#include <cassert>
#include <climits>

namespace Orv {

ORV_REFLECT_CLASS(SComboBox, SBorder);
ORV_REFLECT_FIELDS(SComboBox) {
    ORV_FIELD(m_options);
}

namespace {

using ControlParts::Make;
using ControlParts::StyleOf;

// The widget library's embedded down arrow, or null while there are no embedded resources.
SSvgImage* DownArrow() {
    // Prefers the running application's embedded resources and falls back to
    // SEmbeddedResources::GetInUse when there is no application or it has none.
    const SGuiApplication* application = SGuiApplication::Get();
    const SEmbeddedResources* resources = application != nullptr && application->getEmbeddedResuouces() != nullptr
                                              ? application->getEmbeddedResuouces()
                                              : SEmbeddedResources::GetInUse();
    return resources != nullptr ? resources->m_DownArrowIcon : nullptr;
}

// How far the list slides into place: down for lists that open below or beside, up for those above or
// beside to the right.
SVec2 SlideOffset(EWindowPopupDirection direction) {
    switch (direction) {
    case EWindowPopupDirection::BelowLeft:
    case EWindowPopupDirection::BelowCenter:
    case EWindowPopupDirection::BelowRight:
    case EWindowPopupDirection::LeftTop:
    case EWindowPopupDirection::LeftCenter:
    case EWindowPopupDirection::LeftBottom:
        return SVec2(0.0f, -5.0f);
    case EWindowPopupDirection::AboveLeft:
    case EWindowPopupDirection::AboveCenter:
    case EWindowPopupDirection::AboveRight:
    case EWindowPopupDirection::RightTop:
    case EWindowPopupDirection::RightCenter:
    case EWindowPopupDirection::RightBottom:
        return SVec2(0.0f, 5.0f);
    }
    // Reached only for values outside the listed directions: no slide.
    return SVec2(0.0f, 0.0f);
}

} // namespace

// Does not call construct(); MakeConstructArgs and newConstructArgs do. Arguments made directly
// therefore lack the focusable flag and the hover look until construct() runs.
SComboBox::ConstructArgs::ConstructArgs() {
    style = SStyleAdaper(new SComboBox_Style());
    // The label fills the row's height, which the arrow icon sets: its text is centred in it.
    StyleOf<SLabel_Style>(m_text_args).Margin(SRectF(0.0f, 0.0f, 4.0f, 0.0f), false);
    StyleOf<SLabel_Style>(m_text_args).TextVAlign(ETextVAlign::Center, false);
    StyleOf<SSvgIcon_Style>(m_svg_icon_args).Margin(SRectF(4.0f), false);
}

void SComboBox::ConstructArgs::construct() {
    SBorder::ConstructArgs::construct();
    setupDefaultStyle();
}

void SComboBox::ConstructArgs::setupDefaultStyle() {
    focusable = true;
    // The hover look is set only when the state comes back as an SComboBox_Style.
    if (auto* hover = dynamic_cast<SComboBox_Style*>(getState(U8String("hover")))) {
        SArray<STransitionProperty> fade;
        fade.append(STransitionProperty(U8String("background-color"), 0.2f, 0.0f, EEasingFunction::EaseOutCubic, 1.0f));
        hover->Border(SRectF(1.0f), false)
            .BackgroundColor(ChartRef(&SColorChart::m_ComboBoxHoverBackground), false)
            .BorderColor(ChartRef(&SColorChart::m_ComboBoxHoverBorder), false)
            .Transition(fade, false);
    }
}

SComboBox::SComboBox() = default;

SComboBox::ConstructArgs SComboBox::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

SComboBox::~SComboBox() = default;

SComboBox_Style* SComboBox::getStyle() const {
    return dynamic_cast<SComboBox_Style*>(getStyleRaw());
}

SComboBox_Style* SComboBox::getState(const U8String& name) {
    return dynamic_cast<SComboBox_Style*>(getStateRaw(name));
}

SStyle* SComboBox::newStyle(SStyle* source) {
    assert((source == nullptr || dynamic_cast<const SComboBox_Style*>(source) != nullptr) &&
           "the source style is of the widget's style class");
    return makeOwnStyle<SComboBox_Style>(source);
}

SAbstractConstructArgs* SComboBox::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void SComboBox::onConstruct(SAbstractConstructArgs* args) {
    SBorder::onConstruct(args);
    const auto* given = dynamic_cast<const ConstructArgs*>(args);
    // Constructed only when the arguments are not SComboBox::ConstructArgs, giving the same
    // defaults as MakeConstructArgs.
    ConstructArgs fallback;
    if (given == nullptr) {
        fallback.construct();
    }
    const ConstructArgs& own = given != nullptr ? *given : fallback;
    m_options = own.m_options;
    m_popup_width = own.m_popup_width;
    m_popup_max_height = own.m_popup_max_height;
    m_popup_direction = own.m_popup_direction;
    // An empty delegate is not installed, so m_selected stays null until a delegate is set.
    if (!own.m_selected.isEmpty()) {
        setSelected(own.m_selected);
    }

    SSvgIcon::ConstructArgs iconArgs = own.m_svg_icon_args;
    StyleOf<SSvgIcon_Style>(iconArgs).Svg(DownArrow(), false);
    m_svg_icon = Make<SSvgIcon>(iconArgs);

    SLabel::ConstructArgs textArgs = own.m_text_args;
    // Starts empty; updateSelect below writes the selected option's name.
    textArgs.m_text = U8String("");
    StyleOf<SLabel_Style>(textArgs).Fill(true, false);
    m_text = Make<SLabel>(textArgs);

    SStackBox::ConstructArgs rowArgs = SHorizontalBox::MakeConstructArgs();
    rowArgs.PushChild(0)[m_text].PushChild(0)[m_svg_icon];
    addWidget(Make<SHorizontalBox>(rowArgs), INT_MAX);

    // A selected flag in the options overrides the current index. With flags [false, true, true]
    // the index becomes 2; with no flag it stays 0. updateSelect then clears every flag but that
    // one.
    m_selected_id = lastFlagged(m_selected_id);
    updateSelect();
}

void SComboBox::onDestruct() {
    // The open list names this box as the control it ignores presses on: it must not outlive it.
    if (SGuiApplication* application = SGuiApplication::Get()) {
        if (SAbstractPopup* open = application->getPopupedWindow()) {
            const SArray<SControlWidget*>& ignored = open->getIgnoreOutOfFocusWidgets();
            // Pop-ups of other owners are left open.
            if (!ignored.empty() && ignored[0] == this) {
                application->closePopupWindow();
            }
        }
    }
    SBorder::onDestruct();
}

SWidget::XMLVirtualElement SComboBox::isEnableXMLVirtualElement() {
    return {"m_options", true};
}

void SComboBox::onXMLVirtualElementBuilded() {
    // Options read from XML may carry flags; the last flagged one becomes the selection, as in
    // onConstruct.
    m_selected_id = lastFlagged(m_selected_id);
    updateSelect();
}

unsigned int SComboBox::lastFlagged(unsigned int fallback) const {
    unsigned int found = fallback;
    // Later flags override earlier ones, so when several options are flagged, the last one wins.
    for (int i = 0; i < m_options.size(); ++i) {
        if (m_options[static_cast<unsigned>(i)].selected) {
            found = static_cast<unsigned int>(i);
        }
    }
    return found;
}

void SComboBox::addOption(const SComboBoxOption& option) {
    // The index never moves here, so updateSelect clears a selected flag on the new option unless
    // it lands at the selected index.
    m_options.append(option);
    updateSelect();
}

void SComboBox::clearOptions() {
    // The index is kept: once options are added again, the one at that index shows.
    m_options.clear();
    updateSelect();
}

SComboBoxOption* SComboBox::getSelectedOption() {
    if (m_options.empty() || m_selected_id >= static_cast<unsigned int>(m_options.size())) {
        return nullptr;
    }
    return &m_options[m_selected_id];
}

void SComboBox::setSelectedId(unsigned int id) {
    m_selected_id = id;
    updateSelect();
}

void SComboBox::setSelected(const SelectedDelegate& delegate) {
    if (m_selected == nullptr) {
        m_selected = std::make_unique<SelectedDelegate>();
    }
    *m_selected = delegate;
}

void SComboBox::updateSelect() {
    // Example: with 3 options and index 1, the flags become [false, true, false] and the label
    // shows the second name; with index 5 every flag is false and the label is empty. The label
    // test covers calls made before onConstruct builds it.
    for (SComboBoxOption& option : m_options) {
        option.selected = false;
    }
    SComboBoxOption* chosen = getSelectedOption();
    if (chosen != nullptr) {
        chosen->selected = true;
    }
    if (m_text != nullptr) {
        m_text->setText(chosen != nullptr ? chosen->name : U8String(""));
    }
}

SEventReply SComboBox::onMouseDown(const SPointerEvent& event) {
    if (event.m_button != EMouseButton::Left) {
        return {};
    }
    bool ownListClosed = false;
    SGuiApplication* application = SGuiApplication::Get();
    // Any open pop-up is closed first, whoever owns it. Only when it was this box's own list is no
    // new one opened, so a second press shuts the list.
    if (application != nullptr && application->getPopupedWindow() != nullptr) {
        const SArray<SControlWidget*>& ignored = application->getPopupedWindow()->getIgnoreOutOfFocusWidgets();
        ownListClosed = !ignored.empty() && ignored[0] == this;
        application->closePopupWindow();
    }
    if (!ownListClosed) {
        popup();
    }
    SEventReply reply;
    // A left press is always handled, whether it opened or closed the list.
    reply.m_handled = true;
    return reply;
}

void SComboBox::onLostFocus() {}

void SComboBox::popup() {
    SGuiApplication* application = SGuiApplication::Get();
    if (application == nullptr) {
        return;
    }
    // Keeps "hover" for as long as the list is open; the close delegate then sets "hover" or
    // "normal" by where the pointer is.
    setState(U8String("hover"), true, false);
    const SVec2 slide = SlideOffset(m_popup_direction);
    const SGeometry& geometry = getGeometry();
    // A width of 0 means the box's own width.
    const float width = m_popup_width != 0.0f ? m_popup_width : geometry.getSize().x;
    // A DPI that is not positive counts as 1, so the divisions below never divide by zero.
    // Example: a pixel left of 300 at DPI 1.5 gives an anchor x of 200 before the window position
    // is added.
    const float dpi = application->getDpi() > 0.0f ? application->getDpi() : 1.0f;

    SComboMenuWindow::ConstructArgs args = SComboMenuWindow::MakeConstructArgs();
    args.m_combo_box = this;
    // The close delegate holds a widget reference and tests for destruction, so a list that closes
    // after its box is gone skips the state change.
    const SWidgetRef<SComboBox> self(this);
    args.closeDelegate = [self] {
        if (SComboBox* box = self.get(); box != nullptr && !box->isDestroyed()) {
            box->setState(U8String(box->isMouseEnter() ? "hover" : "normal"), true, false);
        }
    };
    // The box is the only ignored widget; onMouseDown and onDestruct recognise this list by that
    // first entry.
    args.ignoreOutOfFocusWidgets.clear();
    args.ignoreOutOfFocusWidgets.append(this);
    args.parentWindow = getRootWindow();
    if (auto* style = dynamic_cast<SComboMenuWindow_Style*>(args.style.get())) {
        style->BackgroundMargin(SRectF(0.0f), false);
        style->DPI(geometry.getLayoutScale() / dpi, false);
        style->MinWindowSize(SVec2(0.0f, 0.0f), false);
        style->MaxWindowSize(SVec2(0.0f, m_popup_max_height), false);
        style->Width(width, false);
    }
    if (auto* appearing = dynamic_cast<SComboMenuWindow_Style*>(args.getState(U8String("non-init")))) {
        // The "non-init" state shifts the list by the slide offset, 5 units up or down depending
        // on the direction.
        appearing->RenderTransform_Translation(SVec3(slide.x, slide.y, 0.0f), false);
    }
    auto* list = Make<SComboMenuWindow>(args);

    // The anchor in screen units: the window's client position plus the box's place in it, taken from the
    // pixel rectangle so that scaled windows anchor where the box shows.
    const SRectF pixels = geometry.getPixelRect();
    SVec2 anchor(pixels.left / dpi, pixels.top / dpi);
    if (SAbstractWindow* root = getRootWindow()) {
        anchor = anchor + root->getPosition();
    }
    const SVec2 anchorSize((pixels.right - pixels.left) / dpi, (pixels.bottom - pixels.top) / dpi);
    application->popupWindow(list, anchor, anchorSize, m_popup_direction);
}

void SComboBox::chooseOption(unsigned int index) {
    // Unlike setSelectedId, this fires the selection delegate, after the index and the label have
    // been updated.
    m_selected_id = index;
    updateSelect();
    FireDelegate(m_selected.get(), index);
}

} // namespace Orv
