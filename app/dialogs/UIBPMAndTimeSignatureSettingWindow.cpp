/*
 * Builds the dialog that adds or edits a tempo and time-signature marker, on top of the shared
 * time-marker window. onConstruct starts from the live marker's raw data, or from tempo-on at 60
 * for a new one, and builds two rows, each a check box and its control, plus an OK button. Each
 * check box turns its control's enabled state on and off. On OK, applyBPMAndTimeSignature reads
 * the controls through getControlData and sends the editor a new-marker command at the window's
 * tick, or a set-data command when the existing marker differs. It then repaints the view and
 * destroys the window.
 */
#include "app/dialogs/UIBPMAndTimeSignatureSettingWindow.h"

#include "app/services/AppHost.h"
#include "app/ui/WindowLook.h"
#include "app/widgets/UITimeSignature.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SButton.h"
#include "orvgui/controls/SCheckBox.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SSpinBox.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SSpinBox_Style.h"
#include "orvgui/style/SWidget_Style.h"
#include "qvkeditor/commands/CMD_NewBPMAndTimeSignatureMarker.h"
#include "qvkeditor/commands/CMD_SetBPMAndTimeSignatureMarkerData.h"
#include "qvkeditor/editor/Editor.h"

namespace Qvk {

// The reflection parent is the toolkit's window, as for every dialog of the program.
ORV_REFLECT_CLASS_RECORD(UIBPMAndTimeSignatureSettingWindow, Orv::SWindow);
ORV_REFLECT_FIELDS(UIBPMAndTimeSignatureSettingWindow) {}

namespace {

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

// The key looked up in the window-look table to find this window's title.
constexpr const char* ClassName = "UIBPMAndTimeSignatureSettingWindow";

// Lays a check box and the control it enables side by side in a 20-pixel-high row with 2-pixel
// margins; both rows of the window use it.
Orv::SWidget* Row(Orv::SWidget* check, Orv::SWidget* box) {
    Orv::SStackBox::ConstructArgs args = Orv::SHorizontalBox::MakeConstructArgs();
    StyleOf<Orv::SWidget_Style>(args).Height(20.0f, true).Margin(Orv::SRectF(2.0f), true);
    args.PushChild(0)[check].PushChild(0)[box];
    return Make<Orv::SHorizontalBox>(args);
}

} // namespace

void UIBPMAndTimeSignatureSettingWindow::ConstructArgs::construct() {
    UITimeMarkerSettingWindow::ConstructArgs::construct();
    // The title changes only when the look table has a row for this class that carries a title;
    // otherwise the base class's title stays.
    if (const WindowLook::Row* row = WindowLook::Find(ClassName); row != nullptr && row->title != nullptr) {
        title = Orv::U8String(row->title);
    }
}

UIBPMAndTimeSignatureSettingWindow::UIBPMAndTimeSignatureSettingWindow() = default;

UIBPMAndTimeSignatureSettingWindow::~UIBPMAndTimeSignatureSettingWindow() = default;

UIBPMAndTimeSignatureSettingWindow::ConstructArgs UIBPMAndTimeSignatureSettingWindow::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIBPMAndTimeSignatureSettingWindow::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UIBPMAndTimeSignatureSettingWindow::onConstruct(Orv::SAbstractConstructArgs* args) {
    UITimeMarkerSettingWindow::onConstruct(args);
    // This runs after construct, so a new marker's window shows this title instead of the one from
    // the look table.
    if (isNew()) {
        setTitle(Orv::U8String("添加BPM/拍号标记"));
    }
    // Defaults for a new marker: tempo on at 60. Any other fields keep the struct's own defaults.
    Project::RawBPMAndTimeSignatureMarkerData initial;
    initial.hasBpm = true;
    initial.bpm = 60.0f;
    // When the base window finds a live marker of this type, its stored data replace every default
    // above.
    if (const auto* marker = static_cast<const Project::BPMAndTimeSignatureMarker*>(
            liveMarker(Project::TimeMarker::Type::BPMAndTimeSignature))) {
        initial = marker->toRawData();
    }
    // Weak self-reference, so the callbacks below do nothing once the window has been destroyed.
    const Orv::SWidgetRef<UIBPMAndTimeSignatureSettingWindow> self(this);

    Orv::SCheckBox::ConstructArgs bpmCheck = Orv::SCheckBox::MakeConstructArgs();
    bpmCheck.Text(Orv::U8String("BPM")).Checked(initial.hasBpm).CheckedEvent([self](bool checked) {
        if (self.get() != nullptr) {
            self->m_bpm_box->getStyle()->setEnabled(checked);
        }
    });
    StyleOf<Orv::SWidget_Style>(bpmCheck).Fill(true, true);
    m_bpm_check_box = Make<Orv::SCheckBox>(bpmCheck);

    // Whole BPM only: the stored tempo is truncated; the box cannot go below 1.
    const float shownBpm = initial.bpm < static_cast<float>(MaximumBpm) ? initial.bpm : static_cast<float>(MaximumBpm);
    Orv::SSpinBox::ConstructArgs bpmArgs = Orv::SSpinBox::MakeConstructArgs();
    bpmArgs.m_minimum_value = MinimumBpm;
    bpmArgs.m_maximum_value = MaximumBpm;
    bpmArgs.m_single_step = 1;
    // Worked values: a stored 1200 is shown as 960, 120.7 becomes 120, and 0.5 is below the
    // minimum, so the box shows 1.
    bpmArgs.m_value = shownBpm >= static_cast<float>(MinimumBpm) ? static_cast<int32_t>(shownBpm) : MinimumBpm;
    StyleOf<Orv::SWidget_Style>(bpmArgs).Width(40.0f, true).Enabled(initial.hasBpm, true);
    m_bpm_box = Make<Orv::SSpinBox>(bpmArgs);

    Orv::SCheckBox::ConstructArgs signatureCheck = Orv::SCheckBox::MakeConstructArgs();
    signatureCheck.Text(Orv::U8String("拍号")).Checked(initial.hasTimeSignature).CheckedEvent([self](bool checked) {
        if (self.get() != nullptr) {
            self->m_time_signature->getStyle()->setEnabled(checked);
        }
    });
    StyleOf<Orv::SWidget_Style>(signatureCheck).Fill(true, true);
    m_time_signature_check_box = Make<Orv::SCheckBox>(signatureCheck);

    UITimeSignature::ConstructArgs pickerArgs;
    pickerArgs.beatsPerBar = initial.beatsPerBar;
    // The picker's beat unit is loaded from stepsPerBar, and getControlData writes it back to the
    // same field, so an unchanged picker compares equal when applied.
    pickerArgs.beatUnit = initial.stepsPerBar;
    StyleOf<Orv::SWidget_Style>(pickerArgs).Width(40.0f, true).Enabled(initial.hasTimeSignature, true);
    m_time_signature = Make<UITimeSignature>(pickerArgs);

    Orv::SButton::ConstructArgs okArgs = Orv::SButton::MakeConstructArgs();
    okArgs.Text(Orv::U8String("确定"));
    okArgs.MouseClick(Orv::SButton::ClickDelegate([self](const Orv::SPointerEvent&) {
        if (self.get() != nullptr) {
            self->applyBPMAndTimeSignature();
        }
    }));
    StyleOf<Orv::SWidget_Style>(okArgs).Margin(Orv::SRectF(2.0f), true);
    m_ok_button = Make<Orv::SButton>(okArgs);

    Orv::SStackBox::ConstructArgs column = Orv::SVerticalBox::MakeConstructArgs();
    StyleOf<Orv::SWidget_Style>(column).Margin(Orv::SRectF(10.0f), true);
    column.PushChild(0)[Row(m_bpm_check_box, m_bpm_box)]
        .PushChild(0)[Row(m_time_signature_check_box, m_time_signature)]
        .PushChild(0)[m_ok_button];
    // Order from top to bottom: the BPM row, the time-signature row, then OK.
    addWidget(Make<Orv::SVerticalBox>(column));
}

Project::RawBPMAndTimeSignatureMarkerData UIBPMAndTimeSignatureSettingWindow::getControlData() const {
    Project::RawBPMAndTimeSignatureMarkerData data;
    data.hasBpm = m_bpm_check_box->isChecked();
    // The spin box holds whole numbers only, so a stored tempo of 120.5 reads back as 120.0, and
    // the comparison in applyBPMAndTimeSignature sees that as a change.
    data.bpm = static_cast<float>(m_bpm_box->getValue());
    data.hasTimeSignature = m_time_signature_check_box->isChecked();
    data.beatsPerBar = m_time_signature->getBeatsPerBar();
    data.stepsPerBar = m_time_signature->getBeatUnit();
    return data;
}

void UIBPMAndTimeSignatureSettingWindow::applyBPMAndTimeSignature() {
    const Project::RawBPMAndTimeSignatureMarkerData data = getControlData();
    // With no open project, no command is sent, but the view is still repainted and the window
    // still closes.
    if (AppHost::Get().getProject() != nullptr) {
        if (isNew()) {
            AppHost::Get().getEditor()->executeCommandPtr(
                new CMD_NewBPMAndTimeSignatureMarker(getTick(), data.hasBpm, data.bpm, data.hasTimeSignature,
                                                     data.beatsPerBar, data.stepsPerBar, false),
                true);
        } else if (auto* marker = static_cast<Project::BPMAndTimeSignatureMarker*>(
                       liveMarker(Project::TimeMarker::Type::BPMAndTimeSignature))) {
            // Unchanged settings send no command, so the editor gets nothing to do when OK is
            // pressed without edits.
            if (!(data == marker->toRawData())) {
                AppHost::Get().getEditor()->executeCommandPtr(new CMD_SetBPMAndTimeSignatureMarkerData(marker, data),
                                                              true);
            }
        }
    }
    if (Orv::SWidget* view = getView()) {
        view->invalidate(Orv::EInvalidFlag::Paint);
    }
    // Every path ends here, so OK always closes the window, whether or not a command was sent.
    destroyAll(false);
}

} // namespace Qvk
