/*
 * Builds and runs the check box. onConstruct puts three nested SVG icons and a label in a
 * horizontal row inside an inner button box, and connects the button's pointer callbacks back to
 * the check box. A click arrives through the button's click delegate as onClick, which toggles
 * m_checked, shows or hides the check-mark icon through updateChecked and then notifies. Enter,
 * leave, press and release on the button set one shared state on all three icons, so their chart
 * colours change together. onStyleUpdate copies the three images from the check box's style to the
 * icons again.
 */
#include "orvgui/controls/SCheckBox.h"

#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SCheckBox_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SStackBox_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/style/StyleDefaults.h"
#include "orvgui/widget/SPointerEvent.h"

#include <cassert>
#include <climits>

namespace Orv {

// The label and the icons are reached from style sheets and field paths through the check box.
ORV_REFLECT_CLASS(SCheckBox, SBox);
// Only the child widgets are reflected; m_checked and the delegate are not listed.
ORV_REFLECT_FIELDS(SCheckBox) {
    ORV_FIELD(m_label, 0, nullptr, "w-text");
    ORV_FIELD(m_icon_background, 0, nullptr, "w-icon-background");
    ORV_FIELD(m_icon_border, 0, nullptr, "w-icon-border");
    ORV_FIELD(m_icon_checked, 0, nullptr, "w-icon-checked");
}

namespace {

using ControlParts::Make;
using ControlParts::StyleOf;

const char* const kDefaultText = "CheckBox";

// Returns the args' main style when `state` is null, or else the named state's style. The cast
// yields null when that style is not an SSvgIcon_Style, and callers then skip the colour.
SSvgIcon_Style* IconStyle(SAbstractConstructArgs& args, const char* state) {
    return dynamic_cast<SSvgIcon_Style*>(state == nullptr ? args.style.get() : args.getState(U8String(state)));
}

} // namespace

// Each icon gets chart colours only for the states it shows: the background for normal, hover and
// press, the border for normal and hover, and the check mark for normal only. These are the states
// setIconState switches the icons to.
SCheckBox::ConstructArgs::ConstructArgs() : m_text(kDefaultText) {
    style = SStyleAdaper(new SCheckBox_Style());
    if (SSvgIcon_Style* normal = IconStyle(m_icon_background, nullptr)) {
        normal->Color(ChartRef(&SColorChart::m_CheckBoxBackgroundIcon), false);
    }
    if (SSvgIcon_Style* hover = IconStyle(m_icon_background, "hover")) {
        hover->Color(ChartRef(&SColorChart::m_CheckBoxHoverBackgroundIcon), false);
    }
    if (SSvgIcon_Style* press = IconStyle(m_icon_background, "press")) {
        press->Color(ChartRef(&SColorChart::m_CheckBoxPressBackgroundIcon), false);
    }
    if (SSvgIcon_Style* normal = IconStyle(m_icon_border, nullptr)) {
        normal->Color(ChartRef(&SColorChart::m_CheckBoxBorderIcon), false);
    }
    if (SSvgIcon_Style* hover = IconStyle(m_icon_border, "hover")) {
        hover->Color(ChartRef(&SColorChart::m_CheckBoxHoverBorderIcon), false);
    }
    if (SSvgIcon_Style* normal = IconStyle(m_icon_checked, nullptr)) {
        normal->Color(ChartRef(&SColorChart::m_CheckBoxCheckedIcon), false);
    }
}

SCheckBox::SCheckBox() = default;

// Unlike newConstructArgs, this returns the arguments without calling construct() on them.
SCheckBox::ConstructArgs SCheckBox::MakeConstructArgs() {
    return ConstructArgs();
}

SCheckBox::~SCheckBox() = default;

SCheckBox_Style* SCheckBox::getStyle() const {
    return dynamic_cast<SCheckBox_Style*>(getStyleRaw());
}

SCheckBox_Style* SCheckBox::getState(const U8String& name) {
    return dynamic_cast<SCheckBox_Style*>(getStateRaw(name));
}

SStyle* SCheckBox::newStyle(SStyle* source) {
    assert((source == nullptr || dynamic_cast<const SCheckBox_Style*>(source) != nullptr) &&
           "the source style is of the widget's style class");
    return makeOwnStyle<SCheckBox_Style>(source);
}

SAbstractConstructArgs* SCheckBox::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void SCheckBox::setChecked(bool checked) {
    m_checked = checked;
    updateChecked();
}

void SCheckBox::setCheckedEvent(const CheckedDelegate& delegate) {
    if (m_checked_event == nullptr) {
        m_checked_event = std::make_unique<CheckedDelegate>();
    }
    *m_checked_event = delegate;
}

// Does nothing until onConstruct has built the check-mark icon, so setChecked before construction
// only stores the flag; onConstruct calls this again once the icons exist.
void SCheckBox::updateChecked() {
    if (m_icon_checked != nullptr) {
        m_icon_checked->getStyle()->setVisibility(m_checked ? EVisibility::Visible : EVisibility::Hidden);
    }
}

void SCheckBox::onChecked(bool) {}

// Toggles first, then updates the mark, then notifies, so onChecked and the delegate see the new
// state with the mark already matching it.
void SCheckBox::onClick() {
    m_checked = !m_checked;
    updateChecked();
    notifyChecked();
}

void SCheckBox::notifyChecked() {
    onChecked(m_checked);
    // m_checked_event is non-null once onConstruct has run, because onConstruct always calls
    // setCheckedEvent, even with an empty delegate.
    FireDelegate(m_checked_event.get(), m_checked);
}

void SCheckBox::setIconState(const char* state) {
    const U8String name(state);
    // All three icons take the same state so their colours switch together; an icon not yet built
    // is skipped.
    for (SSvgIcon* icon : {m_icon_background, m_icon_border, m_icon_checked}) {
        if (icon != nullptr) {
            icon->setState(name, true, false);
        }
    }
}

void SCheckBox::onConstruct(SAbstractConstructArgs* args) {
    SBox::onConstruct(args);
    const auto* given = dynamic_cast<const ConstructArgs*>(args);
    // Arguments of another class, or null, fall back to the defaults: the text "CheckBox",
    // unchecked, an empty delegate.
    ConstructArgs own = given != nullptr ? *given : MakeConstructArgs();
    m_checked = own.m_checked;
    setCheckedEvent(own.m_checked_event);
    // Null when the style is of another class; the icons then start with no image.
    const SCheckBox_Style* style = getStyle();

    // The text right of the mark, vertically centred.
    SLabel::ConstructArgs labelArgs = own.m_label;
    labelArgs.m_text = own.m_text;
    StyleOf<SLabel_Style>(labelArgs).VAlign(EVAlign::Center, false).Margin(SRectF(4.0f, 0.0f, 0.0f, 0.0f), false);
    m_label = Make<SLabel>(labelArgs);

    // The mark: the check mark inside the border inside the background, all centred on one another.
    SSvgIcon::ConstructArgs checkedArgs = own.m_icon_checked;
    // The innermost icon is built first because the border icon takes it as a child, and the
    // background then takes the border: a child must exist before the parent's arguments name it.
    StyleOf<SSvgIcon_Style>(checkedArgs)
        .Svg(style != nullptr ? style->getCheckedIcon() : nullptr, false)
        .HAlign(EHAlign::Center, false)
        .VAlign(EVAlign::Center, false);
    m_icon_checked = Make<SSvgIcon>(checkedArgs);

    SSvgIcon::ConstructArgs borderArgs = own.m_icon_border;
    StyleOf<SSvgIcon_Style>(borderArgs)
        .Svg(style != nullptr ? style->getBorderIcon() : nullptr, false)
        .HAlign(EHAlign::Center, false)
        .VAlign(EVAlign::Center, false)
        .HClamp(EClamp::NoClamp, false)
        .VClamp(EClamp::NoClamp, false);
    borderArgs[m_icon_checked];
    m_icon_border = Make<SSvgIcon>(borderArgs);

    SSvgIcon::ConstructArgs backgroundArgs = own.m_icon_background;
    StyleOf<SSvgIcon_Style>(backgroundArgs)
        .Svg(style != nullptr ? style->getBackgroundIcon() : nullptr, false)
        .HAlign(EHAlign::Center, false)
        .VAlign(EVAlign::Center, false)
        .HClamp(EClamp::NoClamp, false)
        .VClamp(EClamp::NoClamp, false);
    backgroundArgs[m_icon_border];
    m_icon_background = Make<SSvgIcon>(backgroundArgs);

    SStackBox::ConstructArgs rowArgs = SHorizontalBox::MakeConstructArgs();
    StyleOf<SStackBox_Style>(rowArgs).HAlign(EHAlign::Center, false).VAlign(EVAlign::Center, false);
    // Row order: the nested icons first, then the label.
    rowArgs.PushChild(0)[m_icon_background].PushChild(0)[m_label];
    auto* row = Make<SHorizontalBox>(rowArgs);

    // The inner button box takes the pointer for the whole box and pins the icons' looks.
    SButtonBox::ConstructArgs buttonArgs;
    StyleOf<SButtonBox_Style>(buttonArgs).HAlign(EHAlign::Left, false).VAlign(EVAlign::Top, false);
    // A click anywhere on the button, over the icons or the label, goes to onClick.
    buttonArgs.m_mouse_click = [this](const SPointerEvent&) { onClick(); };
    buttonArgs.mouseEnter = [this] { setIconState("hover"); };
    buttonArgs.mouseLeave = [this] { setIconState("normal"); };
    buttonArgs.mouseDown = [this](const SPointerEvent&) { setIconState("press"); };
    // On release the icons go back to "hover" when the pointer is still over the button, or else
    // to "normal".
    buttonArgs.mouseUp = [this](const SPointerEvent&) {
        setIconState(m_button != nullptr && m_button->isMouseEnter() ? "hover" : "normal");
    };
    buttonArgs[row];
    m_button = Make<SButtonBox>(buttonArgs);

    // Shows the initial state from the arguments; onChecked and the delegate are not called for
    // it.
    updateChecked();
    addWidget(m_button, INT_MAX);
}

// A null style leaves the images unchanged; icons not yet built are skipped.
void SCheckBox::onStyleUpdate() {
    const SCheckBox_Style* style = getStyle();
    if (style == nullptr) {
        return;
    }
    if (m_icon_background != nullptr) {
        m_icon_background->getStyle()->setSvg(style->getBackgroundIcon());
    }
    if (m_icon_border != nullptr) {
        m_icon_border->getStyle()->setSvg(style->getBorderIcon());
    }
    if (m_icon_checked != nullptr) {
        m_icon_checked->getStyle()->setSvg(style->getCheckedIcon());
    }
}

} // namespace Orv
