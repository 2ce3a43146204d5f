/*
 * Builds and runs the velocity window. onConstruct lays out a mode combo box, a fixed panel with
 * one percent spin box, a range panel with two, and the "确定" button, seeding the boxes from the
 * process-wide Remembered values. updateModeView then shows only the panel of the remembered mode.
 * Choosing a mode writes it to Remembered at once. applyVelocity is reached from the button or
 * from Enter or space in onKeyDown. It reads the boxes of the current mode, stores them back,
 * turns the percents into fractions, passes them to NoteVelocity::Apply and destroys the window,
 * and m_applied keeps it to one apply per window.
 */
#include "app/dialogs/UIVelocityWindow.h"

#include "app/dialogs/DialogParts.h"
#include "app/services/AppHost.h"
#include "app/tracks/NoteVelocity.h"
#include "app/ui/DialogLook.h"
#include "app/ui/UiParts.h"
#include "app/ui/WindowLook.h"
#include "orvcore/input/SKey.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SButton.h"
#include "orvgui/controls/SComboBox.h"
#include "orvgui/controls/SComboBoxOption.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SSpinBox.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SButton_Style.h"
#include "orvgui/style/SSpinBox_Style.h"
#include "orvgui/style/SWidget_Style.h"
#include "orvgui/style/SWindow_Style.h"
#include "orvgui/widget/SKeyboardEvent.h"
#include "orvgui/widget/SLabel.h"

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIVelocityWindow, Orv::SWindow);
ORV_REFLECT_FIELDS(UIVelocityWindow) {}

namespace {

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

// Limited to 0..100 in steps of 1 with a "%" suffix, so Fraction later gets a value from 0 to 1.
Orv::SSpinBox* MakePercentBox(int32_t value) {
    Orv::SSpinBox::ConstructArgs args = Orv::SSpinBox::MakeConstructArgs();
    args.m_value = value;
    args.m_minimum_value = 0;
    args.m_maximum_value = 100;
    args.m_single_step = 1;
    args.m_suffix = Orv::U8String("%");
    StyleOf<Orv::SWidget_Style>(args).HAlign(Orv::EHAlign::Center, true).VAlign(Orv::EVAlign::Center, true);
    return Make<Orv::SSpinBox>(args);
}

// Wraps the child in a filling box with a 4-unit margin; SetPanelShown hides this box, not the
// child.
Orv::SBox* MakePanel(Orv::SWidget* child) {
    Orv::SBox::ConstructArgs args;
    StyleOf<Orv::SWidget_Style>(args).Margin(Orv::SRectF(4.0f), true).Fill(true, true);
    args[child];
    return Make<Orv::SBox>(args);
}

void SetPanelShown(Orv::SWidget* widget, bool shown) {
    // Switches between Visible and Collapsed only; no other visibility state is used.
    widget->getStyle()->setVisibility(shown ? Orv::EVisibility::Visible : Orv::EVisibility::Collapsed);
}

// Percent to fraction: 80 gives 0.8, 0 gives 0.0, 100 gives 1.0.
float Fraction(int32_t percent) {
    return static_cast<float>(percent) / 100.0f;
}

} // namespace

// A function-local static, so there is one Remembered for the whole process. It is created on
// first use with the struct defaults (mode 0, fixed 80, range 75 to 80) and shared by every
// velocity window.
UIVelocityWindow::Remembered& UIVelocityWindow::GetRemembered() {
    static Remembered remembered;
    return remembered;
}

void UIVelocityWindow::ConstructArgs::construct() {
    Orv::SWindow::ConstructArgs::construct();
    WindowLook::Apply("UIVelocityWindow", *this);
}

UIVelocityWindow::UIVelocityWindow() = default;

UIVelocityWindow::~UIVelocityWindow() = default;

UIVelocityWindow::ConstructArgs UIVelocityWindow::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIVelocityWindow::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UIVelocityWindow::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SWindow::onConstruct(args);
    // Arguments of another type leave the edit view and parent empty; the view is then never
    // repainted.
    if (auto* own = dynamic_cast<ConstructArgs*>(args)) {
        m_edit_view = own->editView;
        m_parent = own->parentWindow;
    }
    const Remembered& remembered = GetRemembered();
    // The handlers capture this reference rather than a raw pointer and check it for null, so a
    // callback that comes after the window is gone does nothing.
    const Orv::SWidgetRef<UIVelocityWindow> self(this);

    Orv::SComboBox::ConstructArgs modeArgs = Orv::SComboBox::MakeConstructArgs();
    // The option ids "0" and "1" line up with Remembered::mode and with the cases in
    // updateModeView and applyVelocity.
    modeArgs.m_options.append(Orv::SComboBoxOption(Orv::U8String("固定值"), Orv::U8String("0"), false));
    modeArgs.m_options.append(Orv::SComboBoxOption(Orv::U8String("范围内随机"), Orv::U8String("1"), false));
    modeArgs.m_selected = Orv::SComboBox::SelectedDelegate([self](unsigned int item) {
        if (self.get() != nullptr) {
            self->onModeChosen(item);
        }
    });
    m_mode_box = Make<Orv::SComboBox>(modeArgs);
    Orv::SStackBox::ConstructArgs modeRow = Orv::SHorizontalBox::MakeConstructArgs();
    StyleOf<Orv::SWidget_Style>(modeRow).HAlign(Orv::EHAlign::Center, true);
    modeRow.PushChild(0)[UiParts::MakeLabel("模式：", {.vAlign = Orv::EVAlign::Center, .modified = true})].PushChild(
        0)[m_mode_box];

    // Seeded from Remembered, so a new window reopens with the values last applied.
    m_fixed_value_box = MakePercentBox(remembered.fixedValue);
    m_fixed_panel = MakePanel(m_fixed_value_box);

    m_lower_bound_box = MakePercentBox(remembered.lowerBound);
    m_upper_bound_box = MakePercentBox(remembered.upperBound);
    Orv::SStackBox::ConstructArgs rangeRow = Orv::SHorizontalBox::MakeConstructArgs();
    StyleOf<Orv::SWidget_Style>(rangeRow).HAlign(Orv::EHAlign::Center, true).VAlign(Orv::EVAlign::Center, true);
    rangeRow.PushChild(0)[m_lower_bound_box]
        .PushChild(0)[UiParts::MakeLabel(" ~ ", {.vAlign = Orv::EVAlign::Center, .modified = true})]
        .PushChild(0)[m_upper_bound_box];
    m_range_panel = MakePanel(Make<Orv::SHorizontalBox>(rangeRow));

    Orv::SButton::ConstructArgs okArgs = Orv::SButton::MakeConstructArgs();
    okArgs.Text(Orv::U8String("确定"));
    okArgs.focusable = true;
    okArgs.MouseClick(Orv::SButton::ClickDelegate([self](const Orv::SPointerEvent&) {
        if (self.get() != nullptr) {
            self->applyVelocity();
        }
    }));
    StyleOf<Orv::SButton_Style>(okArgs)
        .Border(Orv::SRectF(1.0f), true)
        .BorderColor(Orv::SColorF(0.35f, 0.54f, 0.73f), true)
        .Margin(Orv::SRectF(4.0f), true);
    m_ok_button = Make<Orv::SButton>(okArgs);

    Orv::SStackBox::ConstructArgs column = Orv::SVerticalBox::MakeConstructArgs();
    StyleOf<Orv::SWidget_Style>(column).Margin(Orv::SRectF(10.0f), true);
    column.PushChild(0)[Make<Orv::SHorizontalBox>(modeRow)]
        .PushChild(0)[m_fixed_panel]
        .PushChild(0)[m_range_panel]
        .PushChild(0)[m_ok_button];
    // updateModeView must run after the panels and the mode box exist, since it uses all three
    // without null checks.
    addWidget(Make<Orv::SVerticalBox>(column));
    updateModeView();
}

void UIVelocityWindow::updateModeView() {
    // A mode other than 0 or 1 leaves both panels and the mode box selection as they are.
    switch (GetRemembered().mode) {
    case 0:
        SetPanelShown(m_fixed_panel, true);
        SetPanelShown(m_range_panel, false);
        m_mode_box->setSelectedId(0);
        break;
    case 1:
        SetPanelShown(m_fixed_panel, false);
        SetPanelShown(m_range_panel, true);
        m_mode_box->setSelectedId(1);
        break;
    default:
        break;
    }
}

void UIVelocityWindow::onModeChosen(unsigned int item) {
    // Stored as soon as it is chosen, so even a window closed with the close button passes the new
    // mode to the next one.
    GetRemembered().mode = static_cast<int8_t>(item);
    updateModeView();
}

void UIVelocityWindow::applyVelocity() {
    if (m_applied) {
        return; // Enter and a click in the same frame apply once
    }
    Remembered& remembered = GetRemembered();
    bool apply = true;
    float lower = 0.0f;
    float upper = 0.0f;
    switch (remembered.mode) {
    case 0:
        // Only the values of the mode being applied are stored; the other mode's remembered values
        // stay as they were.
        remembered.fixedValue = m_fixed_value_box->getValue();
        lower = Fraction(remembered.fixedValue);
        // Upper carries NoteVelocity::FixedMarker instead of a second fraction. For example, 80 %
        // gives lower 0.8 with that marker.
        upper = NoteVelocity::FixedMarker;
        break;
    case 1:
        // A lower bound above the upper one is allowed: the range is the same.
        remembered.lowerBound = m_lower_bound_box->getValue();
        remembered.upperBound = m_upper_bound_box->getValue();
        // For example, 75 % and 80 % give 0.75 and 0.8.
        lower = Fraction(remembered.lowerBound);
        upper = Fraction(remembered.upperBound);
        break;
    default:
        // An unknown mode applies nothing but still closes the window below.
        apply = false;
        break;
    }
    // Set whether or not anything is applied, because the window is destroyed below in every case.
    m_applied = true;
    if (apply && AppHost::Get().getEditor() != nullptr &&
        NoteVelocity::Apply(*AppHost::Get().getEditor(), lower, upper) > 0) {
        if (Orv::SWidget* view = m_edit_view.get()) {
            // The edit view may have been destroyed since the window opened; get() then gives
            // null.
            view->invalidate(Orv::EInvalidFlag::Paint);
        }
    }
    destroyAll(false);
}

void UIVelocityWindow::onTick(float seconds) {
    Orv::SWindow::onTick(seconds);
    // Takes the focus back only while neither the window nor any child holds it, so typing into a
    // spin box is not interrupted.
    if (!isDestroyed() && !hasFocused() && !hasFocusedDescendants()) {
        focus(false);
    }
}

Orv::SEventReply UIVelocityWindow::onKeyDown(const Orv::SKeyboardEvent& event) {
    // The event still goes to the base after applying, even though applyVelocity has already
    // destroyed the window.
    if (event.m_key == Orv::SKey::Enter || event.m_key == Orv::SKey::SpaceBar) {
        applyVelocity();
    }
    return Orv::SWindow::onKeyDown(event);
}

void UIVelocityWindow::onCloseButtonClick() {
    destroyAll(false);
}

void UIVelocityWindow::onDestruct() {
    // Focus returns to the parent before the base teardown runs.
    DialogLook::FocusParent(m_parent.get());
    Orv::SWindow::onDestruct();
}

} // namespace Qvk
