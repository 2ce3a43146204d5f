/*
 * Builds a spin box from a text field and a column of two step buttons, all made through the class
 * factory inside a horizontal row that becomes the border's one added widget. ConstructArgs
 * supplies default styles for each part. onConstruct copies the given or default arguments, wires
 * the buttons' mouse-down and the field's confirmation to the value hooks, and installs the
 * character filter. The shared m_hold_time is reset by each press and advanced in onTick, which
 * repeats a step while a button is held and keeps frames coming. The value hooks and key handler
 * defined here do nothing, and the filter accepts every unit.
 */
#include "orvgui/controls/SAbstractSpinBox.h"

#include "orvapp/application/SApplication.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SSpinBoxRepeat.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/resource/SEmbeddedResources.h"
#include "orvgui/style/SAbstractSpinBox_Style.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SStackBox_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/style/STextEditBox_Style.h"
#include "orvgui/style/StyleDefaults.h"
#include "orvgui/widget/SGuiApplication.h"

#include <cassert>
#include <climits>

namespace Orv {

// The children are reached from style sheets, widget XML and field paths through the spin box.
ORV_REFLECT_CLASS(SAbstractSpinBox, SBorder);
ORV_REFLECT_FIELDS(SAbstractSpinBox) {
    // The quoted names are the ones those lookups use, so renaming them changes every style sheet,
    // XML and path that reaches the children.
    ORV_FIELD(m_text_edit, 0, nullptr, "text-edit");
    ORV_FIELD(m_up_button, 0, nullptr, "up-button");
    ORV_FIELD(m_down_button, 0, nullptr, "down-button");
}

namespace {

using ControlParts::Make;
using ControlParts::StyleOf;

// The embedded arrow `member` of the GUI application's resources (else of the instance in use), or null
// while there are none.
SSvgImage* Embedded(SSvgImage* SEmbeddedResources::*member) {
    const SGuiApplication* application = SGuiApplication::Get();
    // The application's own resources take precedence; GetInUse is the fallback both when no GUI
    // application exists and when it carries no resources.
    const SEmbeddedResources* resources = application != nullptr && application->getEmbeddedResuouces() != nullptr
                                              ? application->getEmbeddedResuouces()
                                              : SEmbeddedResources::GetInUse();
    // With no resources the icon style receives a null image rather than an arrow.
    return resources != nullptr ? resources->*member : nullptr;
}

void SetUpStepButton(SButtonBox::ConstructArgs& args, const SRectCornerF& corners) {
    // Each value is passed with false, the unmarked form used for all defaults here; only the
    // button column's visibility in onConstruct is marked.
    StyleOf<SButtonBox_Style>(args)
        .BackgroundColor(ChartRef(&SColorChart::m_SpinBoxButton), false)
        .BorderRadius(corners, false)
        .Padding(SRectF(4.0f, 0.0f, 4.0f, 0.0f), false);
    // Hover and press are recolored only when the arguments already carry a state of that name of
    // the button style class; otherwise no state is added.
    if (auto* hover = dynamic_cast<SButtonBox_Style*>(args.getState(U8String("hover")))) {
        hover->BackgroundColor(ChartRef(&SColorChart::m_SpinBoxHoverButton), false);
    }
    if (auto* press = dynamic_cast<SButtonBox_Style*>(args.getState(U8String("press")))) {
        press->BackgroundColor(ChartRef(&SColorChart::m_SpinBoxPressButton), false);
    }
}

// Each call makes a new icon widget, so the two buttons never share an arrow.
SSvgIcon* MakeArrow(SSvgImage* SEmbeddedResources::*member) {
    SSvgIcon::ConstructArgs args = SSvgIcon::MakeConstructArgs();
    StyleOf<SSvgIcon_Style>(args).Svg(Embedded(member), false).VAlign(EVAlign::Center, false);
    return Make<SSvgIcon>(args);
}

} // namespace

SAbstractSpinBox::ConstructArgs::ConstructArgs()
    : m_text_edit_args(STextEditBox::MakeConstructArgs()), m_up_button_args(SButtonBox::MakeConstructArgs()),
      m_down_button_args(SButtonBox::MakeConstructArgs()) {
    style = SStyleAdaper(new SAbstractSpinBox_Style());
    StyleOf<STextEditBox_Style>(m_text_edit_args).Padding(SRectF(2.0f, 1.0f, 2.0f, 1.0f), false);
    // Each button gets a radius of 1 in a single corner slot, the second for up and the fourth for
    // down, and 0 in the others.
    SetUpStepButton(m_up_button_args, SRectCornerF(0.0f, 1.0f, 0.0f, 0.0f));
    SetUpStepButton(m_down_button_args, SRectCornerF(0.0f, 0.0f, 0.0f, 1.0f));
}

SAbstractSpinBox::SAbstractSpinBox() = default;

SAbstractSpinBox::ConstructArgs SAbstractSpinBox::MakeConstructArgs() {
    return ConstructArgs();
}

SAbstractSpinBox::~SAbstractSpinBox() = default;

SAbstractSpinBox_Style* SAbstractSpinBox::getStyle() const {
    return dynamic_cast<SAbstractSpinBox_Style*>(getStyleRaw());
}

SAbstractSpinBox_Style* SAbstractSpinBox::getState(const U8String& name) {
    return dynamic_cast<SAbstractSpinBox_Style*>(getStateRaw(name));
}

SStyle* SAbstractSpinBox::newStyle(SStyle* source) {
    assert((source == nullptr || dynamic_cast<const SAbstractSpinBox_Style*>(source) != nullptr) &&
           "the source style is of the widget's style class");
    return makeOwnStyle<SAbstractSpinBox_Style>(source);
}

SAbstractConstructArgs* SAbstractSpinBox::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void SAbstractSpinBox::onConstruct(SAbstractConstructArgs* args) {
    SBorder::onConstruct(args);
    const auto* given = dynamic_cast<const ConstructArgs*>(args);
    // Arguments of another class fall back to MakeConstructArgs, so the suffix, plus sign and part
    // arguments still get their defaults.
    ConstructArgs own = given != nullptr ? *given : MakeConstructArgs();
    m_suffix = own.m_suffix;
    m_show_plus_sign = own.m_show_plus_sign;

    // A press with any mouse button steps once and starts the hold clock again; only a left press holds
    // the button down, so only a left press repeats.
    const SControlWidget::PointerDelegate downAction = [this](const SPointerEvent&) {
        // Resetting before stepping means every press, even one made while the other button is
        // held, restarts the shared repeat delay.
        m_hold_time = 0.0f;
        onValueDecrement();
    };
    const SControlWidget::PointerDelegate upAction = [this](const SPointerEvent&) {
        m_hold_time = 0.0f;
        onValueIncrement();
    };

    SButtonBox::ConstructArgs downArgs = own.m_down_button_args;
    downArgs.mouseDown = downAction;
    // Fill is forced on the copied button arguments whatever the caller set.
    StyleOf<SButtonBox_Style>(downArgs).Fill(true, false);
    downArgs[MakeArrow(&SEmbeddedResources::m_DownButtonIcon)];
    m_down_button = Make<SButtonBox>(downArgs);

    SButtonBox::ConstructArgs upArgs = own.m_up_button_args;
    upArgs.mouseDown = upAction;
    StyleOf<SButtonBox_Style>(upArgs).Fill(true, false);
    upArgs[MakeArrow(&SEmbeddedResources::m_UpButtonIcon)];
    m_up_button = Make<SButtonBox>(upArgs);

    SStackBox::ConstructArgs columnArgs = SVerticalBox::MakeConstructArgs();
    // Marked, unlike the other values here: whether the buttons show is the arguments' choice.
    StyleOf<SStackBox_Style>(columnArgs)
        .Visibility(own.m_show_buttons ? EVisibility::Visible : EVisibility::Collapsed, true);
    // The up button is pushed first, so it comes before the down button in the vertical column.
    columnArgs.PushChild(0)[m_up_button].PushChild(0)[m_down_button];
    auto* column = Make<SVerticalBox>(columnArgs);

    STextEditBox::ConstructArgs fieldArgs = own.m_text_edit_args;
    fieldArgs.m_text_confirmed = [this](const U8String&) { confirmedValue(false); };
    // The field always starts as "0", replacing any text in the given arguments.
    fieldArgs.m_text = U8String("0");
    StyleOf<STextEditBox_Style>(fieldArgs).TextVAlign(ETextVAlign::Center, false).Fill(true, false);
    m_text_edit = Make<STextEditBox>(fieldArgs);

    SStackBox::ConstructArgs rowArgs = SHorizontalBox::MakeConstructArgs();
    rowArgs.PushChild(0)[m_text_edit].PushChild(0)[column];
    auto* row = Make<SHorizontalBox>(rowArgs);
    addWidget(row, INT_MAX);

    // Set on the widget after it is made; each UTF-16 unit typed goes to onCharFilter.
    m_text_edit->setFilter([this](char16_t unit) { return onCharFilter(unit); });
}

void SAbstractSpinBox::onTick(float seconds) {
    // Deliberately not the control's tick: a spin box shows no tool tip.
    if (m_up_button != nullptr && m_up_button->isDown() && SSpinBoxRepeat::Advance(m_hold_time, seconds)) {
        onValueIncrement();
    }
    if (m_down_button != nullptr && m_down_button->isDown() && SSpinBoxRepeat::Advance(m_hold_time, seconds)) {
        onValueDecrement();
    }
    if ((m_up_button != nullptr && m_up_button->isDown()) || (m_down_button != nullptr && m_down_button->isDown())) {
        // Without this request no further tick may come while the mouse stays still, and the held
        // button would stop repeating.
        SApplication::RequestFrame(); // a held button repeats on time
    }
}

void SAbstractSpinBox::onLostDescendantFocus() {
    SBorder::onLostDescendantFocus();
    // Focus leaving the spin box confirms the text the same way the field's confirmation does,
    // with false.
    confirmedValue(false);
}

SEventReply SAbstractSpinBox::onKeyDown(const SKeyboardEvent&) {
    return {};
}

bool SAbstractSpinBox::onCharFilter(char16_t) {
    return true;
}

void SAbstractSpinBox::onValueIncrement() {}

void SAbstractSpinBox::onValueDecrement() {}

void SAbstractSpinBox::confirmedValue(bool) {}

} // namespace Orv
