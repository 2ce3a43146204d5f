/*
 * Builds the scale dialog and turns its controls into one scaling factor. Construction makes a
 * mode row of two radio boxes, a multiple panel, and a fraction panel of numerator over
 * denominator. The multiple panel holds a 2-decimal spin box, a hidden 6-decimal spin box and a
 * precision check box. Both panels are children of one box, and the mode callbacks set exactly one
 * of them visible. Every callback holds an SWidgetRef to the window and does nothing once the
 * window is gone. "确定" reads getFactor(), scales through NoteScaling and closes unless the scaling
 * is refused; on destruction the parent window gets the focus back.
 */
#include "app/dialogs/UIScaleWindow.h"

#include "app/services/AppHost.h"
#include "app/services/ProgramHost.h"
#include "app/tracks/NoteScaling.h"
#include "app/ui/DialogLook.h"
#include "app/ui/UIDividingLine.h"
#include "app/ui/UiParts.h"
#include "app/ui/WindowLook.h"
#include "orvcore/log/SConsole.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SButton.h"
#include "orvgui/controls/SCheckBox.h"
#include "orvgui/controls/SDoubleSpinBox.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SRadioBox.h"
#include "orvgui/controls/SSpinBox.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SWidget_Style.h"
#include "orvgui/style/SWindow_Style.h"
#include "orvgui/widget/SBorder.h"

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIScaleWindow, Orv::SWindow);
ORV_REFLECT_FIELDS(UIScaleWindow) {}

namespace {

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

// Upper bound shared by both multiple boxes, so switching precision never changes the accepted
// range.
constexpr double LargestMultiple = 1000.0;

// Each box starts at 1.0, meaning no change, in the range 0 to 1000. Only the decimals and the
// initial visibility differ between the two, and collapsed hides the precise box until high
// precision is chosen.
Orv::SDoubleSpinBox* MakeMultipleBox(int16_t decimals, bool collapsed) {
    Orv::SDoubleSpinBox::ConstructArgs args = Orv::SDoubleSpinBox::MakeConstructArgs();
    args.m_value = 1.0;
    args.m_minimum_value = 0.0;
    args.m_maximum_value = LargestMultiple;
    args.m_single_step = 0.1f;
    args.m_decimals = decimals;
    args.m_suffix = Orv::U8String("倍");
    StyleOf<Orv::SWidget_Style>(args)
        .HAlign(Orv::EHAlign::Center, true)
        .Visibility(collapsed ? Orv::EVisibility::Collapsed : Orv::EVisibility::Visible, true);
    return Make<Orv::SDoubleSpinBox>(args);
}

// Numerator and denominator both run from 1 to 100. The denominator is therefore never 0, and a
// fraction factor lies between 1/100 and 100.
Orv::SSpinBox* MakeFractionBox() {
    Orv::SSpinBox::ConstructArgs args = Orv::SSpinBox::MakeConstructArgs();
    args.m_value = 1;
    args.m_minimum_value = 1;
    args.m_maximum_value = 100;
    args.m_single_step = 1;
    StyleOf<Orv::SWidget_Style>(args).HAlign(Orv::EHAlign::Center, true);
    return Make<Orv::SSpinBox>(args);
}

// A plain box around one child, with a margin.
Orv::SBox* Holder(Orv::SWidget* child, const Orv::SRectF& margin) {
    Orv::SBox::ConstructArgs args;
    StyleOf<Orv::SWidget_Style>(args).Margin(margin, true);
    args[child];
    return Make<Orv::SBox>(args);
}

// Switches a widget between visible and collapsed through its style. It is used both for the two
// panels and for the two multiple boxes.
void SetShown(Orv::SWidget* widget, bool shown) {
    widget->getStyle()->setVisibility(shown ? Orv::EVisibility::Visible : Orv::EVisibility::Collapsed);
}

} // namespace

void UIScaleWindow::ConstructArgs::construct() {
    Orv::SWindow::ConstructArgs::construct();
    WindowLook::Apply("UIScaleWindow", *this);
}

UIScaleWindow::UIScaleWindow() = default;

UIScaleWindow::~UIScaleWindow() = default;

UIScaleWindow::ConstructArgs UIScaleWindow::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIScaleWindow::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UIScaleWindow::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SWindow::onConstruct(args);
    // Arguments of another type leave the edit view and the parent unset, so no view is repainted
    // after a scale.
    if (auto* own = dynamic_cast<ConstructArgs*>(args)) {
        m_edit_view = own->editView;
        m_parent = own->parentWindow;
    }
    // The callbacks capture this reference rather than the raw pointer and check it before each
    // call.
    const Orv::SWidgetRef<UIScaleWindow> self(this);

    // Mode row.
    Orv::SRadioBox::ConstructArgs multipleArgs = Orv::SRadioBox::MakeConstructArgs();
    // Only a change to checked switches panels. Unchecked events are ignored, so each mode radio
    // only ever shows its own panel.
    multipleArgs.Text(Orv::U8String("倍数模式")).Checked(true).CheckedEvent([self](bool checked) {
        if (checked && self.get() != nullptr) {
            self->onModeChosen(false);
        }
    });
    StyleOf<Orv::SWidget_Style>(multipleArgs).Margin(Orv::SRectF(2.0f), true);
    m_multiple_mode = Make<Orv::SRadioBox>(multipleArgs);
    Orv::SRadioBox::ConstructArgs fractionArgs = Orv::SRadioBox::MakeConstructArgs();
    fractionArgs.Text(Orv::U8String("分数模式")).Checked(false).CheckedEvent([self](bool checked) {
        if (checked && self.get() != nullptr) {
            self->onModeChosen(true);
        }
    });
    StyleOf<Orv::SWidget_Style>(fractionArgs).Margin(Orv::SRectF(2.0f), true);
    m_fraction_mode = Make<Orv::SRadioBox>(fractionArgs);
    Orv::SStackBox::ConstructArgs modeRow = Orv::SHorizontalBox::MakeConstructArgs();
    StyleOf<Orv::SWidget_Style>(modeRow)
        .HAlign(Orv::EHAlign::Center, true)
        .Margin(Orv::SRectF(0.0f, 8.0f, 0.0f, 0.0f), true);
    modeRow.PushChild(0)[m_multiple_mode].PushChild(0)[m_fraction_mode];

    // Multiple panel.
    m_multiple_box = MakeMultipleBox(2, false);
    m_precise_multiple_box = MakeMultipleBox(6, true);
    Orv::SCheckBox::ConstructArgs preciseArgs = Orv::SCheckBox::MakeConstructArgs();
    // Reacts to both states, swapping which multiple box is shown and carrying its value across.
    preciseArgs.Text(Orv::U8String("高精度")).Checked(false).CheckedEvent([self](bool checked) {
        if (self.get() != nullptr) {
            self->onHighPrecisionChanged(checked);
        }
    });
    StyleOf<Orv::SWidget_Style>(preciseArgs).HAlign(Orv::EHAlign::Center, true).Margin(Orv::SRectF(4.0f), true);
    m_high_precision = Make<Orv::SCheckBox>(preciseArgs);
    Orv::SStackBox::ConstructArgs multipleArgsPanel = Orv::SVerticalBox::MakeConstructArgs();
    StyleOf<Orv::SWidget_Style>(multipleArgsPanel)
        .HAlign(Orv::EHAlign::Center, true)
        .VAlign(Orv::EVAlign::Center, true);
    multipleArgsPanel.PushChild(0)[m_multiple_box].PushChild(0)[m_precise_multiple_box].PushChild(0)[m_high_precision];
    m_multiple_panel = Make<Orv::SVerticalBox>(multipleArgsPanel);

    // Fraction panel.
    m_numerator = MakeFractionBox();
    m_denominator = MakeFractionBox();
    UIDividingLine::ConstructArgs lineArgs;
    lineArgs.color = Orv::SColorF(1.0f, 1.0f, 1.0f, 0.5f);
    StyleOf<Orv::SWidget_Style>(lineArgs).Width(40.0f, true).HAlign(Orv::EHAlign::Center, true);
    Orv::SStackBox::ConstructArgs fractionColumn = Orv::SVerticalBox::MakeConstructArgs();
    fractionColumn.PushChild(0)[Holder(m_numerator, Orv::SRectF(7.0f, 0.0f, 0.0f, 0.0f))]
        .PushChild(0)[Make<UIDividingLine>(lineArgs)]
        .PushChild(0)[Holder(m_denominator, Orv::SRectF(7.0f, 0.0f, 0.0f, 0.0f))];
    Orv::SBorder::ConstructArgs fractionPanel;
    // The panel starts collapsed because the multiple mode is the one checked first.
    StyleOf<Orv::SBorder_Style>(fractionPanel)
        .BackgroundColor(UiParts::ChartColor("Button.HoverBackground", "#5B5F6A"), true)
        .Border(Orv::SRectF(0.0f), true)
        .BorderRadius(Orv::SRectCornerF(4.0f), true)
        .Padding(Orv::SRectF(8.0f), true)
        .HAlign(Orv::EHAlign::Center, true)
        .VAlign(Orv::EVAlign::Center, true)
        .Visibility(Orv::EVisibility::Collapsed, true);
    fractionPanel[Make<Orv::SVerticalBox>(fractionColumn)];
    m_fraction_panel = Make<Orv::SBorder>(fractionPanel);

    // Both panels share one place.
    Orv::SBox::ConstructArgs content;
    StyleOf<Orv::SWidget_Style>(content).Fill(true, true).Margin(Orv::SRectF(2.0f), true);
    content.PushChild(0)[m_multiple_panel].PushChild(0)[m_fraction_panel];

    Orv::SButton::ConstructArgs okArgs = Orv::SButton::MakeConstructArgs();
    okArgs.Text(Orv::U8String("确定"));
    // The OK click runs applyScale() only while the window still exists.
    okArgs.MouseClick(Orv::SButton::ClickDelegate([self](const Orv::SPointerEvent&) {
        if (self.get() != nullptr) {
            self->applyScale();
        }
    }));
    StyleOf<Orv::SWidget_Style>(okArgs)
        .Width(100.0f, true)
        .HAlign(Orv::EHAlign::Center, true)
        .Margin(Orv::SRectF(2.0f), true);
    m_ok_button = Make<Orv::SButton>(okArgs);

    Orv::SStackBox::ConstructArgs column = Orv::SVerticalBox::MakeConstructArgs();
    StyleOf<Orv::SWidget_Style>(column).Margin(Orv::SRectF(2.0f), true);
    column.PushChild(0)[Make<Orv::SHorizontalBox>(modeRow)].PushChild(0)[Make<Orv::SBox>(content)].PushChild(
        0)[m_ok_button];
    addWidget(Make<Orv::SVerticalBox>(column));
}

void UIScaleWindow::onModeChosen(bool fraction) {
    SetShown(m_multiple_panel, !fraction);
    SetShown(m_fraction_panel, fraction);
}

void UIScaleWindow::onHighPrecisionChanged(bool precise) {
    // The value goes across unrounded; each box only shows it with its own decimals.
    if (precise) {
        // The shown box is swapped before the value is copied from the box being hidden, so the
        // newly shown box starts at the factor the user had. For example, 1.5 set in the normal
        // box becomes the precise box's value.
        SetShown(m_multiple_box, false);
        SetShown(m_precise_multiple_box, true);
        m_precise_multiple_box->setValue(m_multiple_box->getValue());
    } else {
        SetShown(m_precise_multiple_box, false);
        SetShown(m_multiple_box, true);
        m_multiple_box->setValue(m_precise_multiple_box->getValue());
    }
}

float UIScaleWindow::getFactor() const {
    // The casts make the division floating point: 1 over 3 gives about 0.333333 instead of the
    // integer 0.
    if (m_fraction_mode->isChecked()) {
        return static_cast<float>(m_numerator->getValue()) / static_cast<float>(m_denominator->getValue());
    }
    // The high-precision check box, not visibility, decides which box is read; its callback keeps
    // that box the visible one.
    const Orv::SDoubleSpinBox* box = m_high_precision->isChecked() ? m_precise_multiple_box : m_multiple_box;
    // The double is narrowed to float, so digits beyond about seven significant ones are lost. For
    // example, 123.456789 reaches NoteScaling as about 123.45679.
    return static_cast<float>(box->getValue());
}

void UIScaleWindow::applyScale() {
    // With no editor nothing is scaled, yet the view is still repainted and the window closes.
    if (AppHost::Get().getEditor() != nullptr) {
        const NoteScaling::Result result = NoteScaling::Scale(*AppHost::Get().getEditor(), getFactor());
        // A non-null refusal text means the scaling refused the factor, and the early return below
        // keeps the window open.
        if (const char* refusal = NoteScaling::RefusalText(result)) {
            // Nothing changed: the window stays for another factor.
            if (ProgramHost* application = ProgramHost::Get()) {
                // The message goes through the host when there is one; without a host, the refusal
                // is only logged.
                application->showMessage(Orv::U8String("提示"), Orv::U8String(refusal), 1, 0, 0, MessageDelegate(),
                                         this);
            } else {
                Orv::LogWarning(Orv::U8String(refusal));
            }
            return;
        }
    }
    // The edit view is a weak reference and may have been destroyed while the dialog was open, so
    // only a live view is repainted.
    if (Orv::SWidget* view = m_edit_view.get()) {
        view->invalidate(Orv::EInvalidFlag::Paint);
    }
    // Reached only after a scale that was not refused, or when there was no editor.
    destroyAll(false);
}

void UIScaleWindow::onCloseButtonClick() {
    destroyAll(false);
}

void UIScaleWindow::onDestruct() {
    // Focus is handed to the parent before the base class tears the window down.
    DialogLook::FocusParent(m_parent.get());
    Orv::SWindow::onDestruct();
}

} // namespace Qvk
