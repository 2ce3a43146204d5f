/*
 * Builds the MIDI import window and runs its single import. onConstruct takes the MIDI path and
 * stacks an overwrite box, a transposition-scheme combo, a label with a spin box for a custom
 * shift, a tip, three option boxes, a spacer and the import button. It then calls applyScheme so
 * the label row matches the selected scheme, and every later selection reruns applyScheme.
 * importFile, reached by the button or by Enter or Space, hands the controls' values to a
 * MidiImporter, reports a failure or an automatic shift, and destroys the window.
 */
#include "app/dialogs/UIMidiImportWindow.h"

#include "app/dialogs/DialogParts.h"
#include "app/services/AppHost.h"
#include "app/services/ProgramHost.h"
#include "app/ui/DialogLook.h"
#include "app/ui/UiParts.h"
#include "app/ui/WindowLook.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SButton.h"
#include "orvgui/controls/SCheckBox.h"
#include "orvgui/controls/SComboBox.h"
#include "orvgui/controls/SComboBoxOption.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SSpinBox.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SCheckBox_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SSpinBox_Style.h"
#include "orvgui/style/SWidget_Style.h"
#include "orvgui/widget/SBox.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SKeyboardEvent.h"
#include "orvgui/widget/SLabel.h"
#include "orvgui/xml/SWidgetRef.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/instrument/Instrument.h"
#include "qvkeditor/midi/MidiImporter.h"
#include "qvkeditor/project/Project.h"

#include <cstring>

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIMidiImportWindow, Orv::SWindow);
ORV_REFLECT_FIELDS(UIMidiImportWindow) {}

namespace {

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

// These are the combo options' values. applyScheme compares against them to lay out the label row,
// and SchemeOf turns them into the importer's transposeMode.
constexpr const char* CustomKey = "custrom";
constexpr const char* OriginalKey = "offset_project";
constexpr const char* AutoKey = "auto";

} // namespace

void UIMidiImportWindow::ConstructArgs::construct() {
    Orv::SWindow::ConstructArgs::construct();
    WindowLook::Apply("UIMidiImportWindow", *this);
}

UIMidiImportWindow::UIMidiImportWindow() = default;

UIMidiImportWindow::~UIMidiImportWindow() = default;

UIMidiImportWindow::ConstructArgs UIMidiImportWindow::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIMidiImportWindow::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

// When unlocked is true, the project is not consulted. Otherwise the project must have an
// instrument that allows assigning channels; a null project or a missing instrument gives false.
bool UIMidiImportWindow::AssignChannelsAllowed(bool advancedMixingUnlocked, const Project* project) {
    if (advancedMixingUnlocked) {
        return true;
    }
    const Instrument* instrument = project != nullptr ? project->getInstrument() : nullptr;
    return instrument != nullptr && instrument->isMidiImportAllowAssignChannels();
}

// "custrom" maps to 0, "offset_project" maps to 1, and every other string maps to 2, including the
// empty string.
int32_t UIMidiImportWindow::SchemeOf(const Orv::U8String& key) {
    if (key == Orv::U8String(CustomKey)) {
        return 0;
    }
    if (key == Orv::U8String(OriginalKey)) {
        return 1;
    }
    return 2; // AutoKey, and any other key
}

void UIMidiImportWindow::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SWindow::onConstruct(args);
    if (auto* own = dynamic_cast<ConstructArgs*>(args)) {
        m_midi_path = own->midiPath;
    }
    const Orv::SWidgetRef<UIMidiImportWindow> self(this);

    m_overwrite = DialogParts::MakeSpacedCheckBox("覆盖导入", true);

    Orv::SComboBox::ConstructArgs schemeArgs = Orv::SComboBox::MakeConstructArgs();
    schemeArgs.m_options.append(Orv::SComboBoxOption(Orv::U8String("自定义"), Orv::U8String(CustomKey), false));
    schemeArgs.m_options.append(Orv::SComboBoxOption(Orv::U8String("按原调导入"), Orv::U8String(OriginalKey), false));
    schemeArgs.m_options.append(Orv::SComboBoxOption(Orv::U8String("自动匹配最佳值"), Orv::U8String(AutoKey), true));
    // The index is ignored, and applyScheme reads the selected option itself. The self check keeps
    // a selection that arrives after the window is gone from doing anything.
    schemeArgs.m_selected = Orv::SComboBox::SelectedDelegate([self](unsigned int) {
        if (self.get() != nullptr) {
            self->applyScheme();
        }
    });
    StyleOf<Orv::SWidget_Style>(schemeArgs).Fill(true, true);
    m_scheme = Make<Orv::SComboBox>(schemeArgs);
    // Whatever option this selects is the one that the applyScheme call at the end of onConstruct
    // lays out.
    m_scheme->setSelectedId(2);
    Orv::SStackBox::ConstructArgs schemeRow = Orv::SHorizontalBox::MakeConstructArgs();
    StyleOf<Orv::SWidget_Style>(schemeRow).Margin(Orv::SRectF(2.0f), true);
    schemeRow.PushChild(0)[UiParts::MakeLabel("移调方案：", {.vAlign = Orv::EVAlign::Center, .modified = true})]
        .PushChild(0)[m_scheme];

    // applyScheme sets this label's text, and it shows the spin box only for the custom scheme.
    m_scheme_label = UiParts::MakeLabel("", {.vAlign = Orv::EVAlign::Center, .modified = true});
    Orv::SSpinBox::ConstructArgs transposeArgs = Orv::SSpinBox::MakeConstructArgs();
    // The shift ranges from -999 to 999 in steps of 1. importFile passes it on whichever scheme is
    // selected.
    transposeArgs.m_value = 0;
    transposeArgs.m_minimum_value = -999;
    transposeArgs.m_maximum_value = 999;
    transposeArgs.m_single_step = 1;
    m_custom_transpose = Make<Orv::SSpinBox>(transposeArgs);
    Orv::SStackBox::ConstructArgs transposeRow = Orv::SHorizontalBox::MakeConstructArgs();
    StyleOf<Orv::SWidget_Style>(transposeRow).Margin(Orv::SRectF(2.0f), true);
    transposeRow.PushChild(0)[m_scheme_label].PushChild(0)[m_custom_transpose];

    Orv::SLabel::ConstructArgs tip;
    tip.Text(Orv::U8String("(Tip: 导入后在未选择任何音符的情况下，使用 Shift + 上下箭头可以进行快速全局移调)"));
    StyleOf<Orv::SLabel_Style>(tip).AutoWarp(true, true).Margin(Orv::SRectF(0.0f, 5.0f, 0.0f, 5.0f), true);

    m_time_markers = DialogParts::MakeSpacedCheckBox("导入时间标记", false);
    m_merge_tracks = DialogParts::MakeSpacedCheckBox("合并轨道", false);
    m_assign_channels = DialogParts::MakeSpacedCheckBox("分配乐器通道", false);
    ProgramHost* application = ProgramHost::Get();
    // Without a ProgramHost, the features count as locked. The enabled state is set once here and
    // is not updated afterwards.
    const bool unlocked = application != nullptr && application->getUserConfig().advancedMixingFeaturesUnlocked;
    m_assign_channels->getStyle()->setEnabled(AssignChannelsAllowed(unlocked, AppHost::Get().getProject()));

    Orv::SBox::ConstructArgs spacer;
    StyleOf<Orv::SWidget_Style>(spacer).Fill(true, true);

    Orv::SButton::ConstructArgs importArgs = Orv::SButton::MakeConstructArgs();
    importArgs.Text(Orv::U8String("导入"));
    importArgs.MouseClick(Orv::SButton::ClickDelegate([self](const Orv::SPointerEvent&) {
        if (self.get() != nullptr && !self->isDestroyed()) {
            self->importFile();
        }
    }));
    // The import button is framed 1 unit wide, in the same colour values as the message box's
    // default-button frame.
    StyleOf<Orv::SBorder_Style>(importArgs)
        .Border(Orv::SRectF(1.0f), true)
        .BorderColor(Orv::SColorF(0.35f, 0.54f, 0.73f), true)
        .Margin(Orv::SRectF(2.0f), true);
    m_import_button = Make<Orv::SButton>(importArgs);

    Orv::SStackBox::ConstructArgs column = Orv::SVerticalBox::MakeConstructArgs();
    StyleOf<Orv::SWidget_Style>(column).Margin(Orv::SRectF(10.0f), true);
    column.PushChild(0)[m_overwrite]
        .PushChild(0)[Make<Orv::SHorizontalBox>(schemeRow)]
        .PushChild(0)[Make<Orv::SHorizontalBox>(transposeRow)]
        .PushChild(0)[Make<Orv::SLabel>(tip)]
        .PushChild(0)[m_time_markers]
        .PushChild(0)[m_merge_tracks]
        .PushChild(0)[m_assign_channels]
        .PushChild(0)[Make<Orv::SBox>(spacer)]
        .PushChild(0)[m_import_button];
    addWidget(Make<Orv::SVerticalBox>(column));

    applyScheme();
}

// For the custom scheme, the label neither fills nor wraps, so it sits next to the visible spin
// box. For any other key, the spin box collapses and the label fills and wraps to hold an
// explanation. With no selected option the key is empty: the spin box still collapses, but the
// label keeps its old text.
void UIMidiImportWindow::applyScheme() {
    const Orv::SComboBoxOption* option = m_scheme->getSelectedOption();
    const Orv::U8String key = option != nullptr ? option->value : Orv::U8String("");
    // If the label's style is not an SLabel_Style, labelStyle is null and only the text and the
    // spin box's visibility change.
    auto* labelStyle = dynamic_cast<Orv::SLabel_Style*>(m_scheme_label->getStyle());
    if (key == Orv::U8String(CustomKey)) {
        m_scheme_label->setText(Orv::U8String("自定义移调："));
        if (labelStyle != nullptr) {
            labelStyle->setFill(false);
            labelStyle->setAutoWarp(false);
        }
        m_custom_transpose->getStyle()->setVisibility(Orv::EVisibility::Visible);
        return;
    }
    m_custom_transpose->getStyle()->setVisibility(Orv::EVisibility::Collapsed);
    if (labelStyle != nullptr) {
        labelStyle->setFill(true);
        labelStyle->setAutoWarp(true);
    }
    if (key == Orv::U8String(OriginalKey)) {
        m_scheme_label->setText(
            Orv::U8String("*确保按原调导入，该选项会忽略工程设置中由于乐器特性的移调配置的影响，通过"
                          "反向移调还原抵消，确保听起来是原调"));
    } else if (key == Orv::U8String(AutoKey)) {
        m_scheme_label->setText(
            Orv::U8String("*自动寻找覆盖工程配置中的音域范围最广的移调值；如果不存在超出音域的音符不会做任何处理"));
    }
}

// m_imported allows one import per window. When no option is selected, SchemeOf is skipped and the
// importer keeps its own transposeMode. With no open project, execute is never called and a
// failing SException with code 1 is used instead.
Orv::SException UIMidiImportWindow::importFile() {
    if (m_imported) {
        return Orv::SException();
    }
    m_imported = true;
    MidiImporter importer(AppHost::Get().getEditor());
    importer.filePath = m_midi_path;
    importer.importTimeMarkers = m_time_markers->isChecked();
    importer.customTranspose = m_custom_transpose->getValue();
    importer.assignChannels = m_assign_channels->isChecked();
    importer.mergeTracks = m_merge_tracks->isChecked();
    importer.overwrite = m_overwrite->isChecked();
    if (const Orv::SComboBoxOption* option = m_scheme->getSelectedOption()) {
        importer.transposeMode = SchemeOf(option->value);
    }
    const Orv::SException result =
        AppHost::Get().getProject() != nullptr ? importer.execute() : Orv::SException(1, "MID文件打开失败！");
    if (!result.success()) {
        postMessage(Orv::U8String("导入失败!"),
                    Orv::U8String(result.message() != nullptr ? result.message() : "MID文件打开失败！"), 2);
    } else if (importer.transposeMode == 2 && importer.appliedTranspose != 0) {
        const int32_t shift = importer.appliedTranspose;
        postMessage(Orv::U8String("提示"),
                    shift > 0 ? Orv::U8String::Format("已应用移调：+%d", shift)
                              : Orv::U8String::Format("已应用移调：%d", shift),
                    0);
    }
    // The window is destroyed after success and after failure alike.
    destroyAll(false);
    return result;
}

// Enter or Space imports unless the window is already being destroyed, and the key still goes on
// to the base handler. Repeated presses import only once, because of m_imported.
Orv::SEventReply UIMidiImportWindow::onKeyDown(const Orv::SKeyboardEvent& event) {
    if ((event.m_key == Orv::SKey::Enter || event.m_key == Orv::SKey::SpaceBar) && !isDestroyed()) {
        importFile();
    }
    return Orv::SControlWidget::onKeyDown(event);
}

// The window refocuses itself whenever no descendant holds the focus, so Enter and Space keep
// reaching onKeyDown.
void UIMidiImportWindow::onTick(float seconds) {
    Orv::SWindow::onTick(seconds);
    Orv::SGuiApplication* application = Orv::SGuiApplication::Get();
    if (application != nullptr && !isDestroyed() && !application->hasFocusedDescendants(this)) {
        focus(false);
    }
}

void UIMidiImportWindow::onCloseButtonClick() {
    destroyAll(false);
}

// The parent window gets the focus back before the base teardown runs.
void UIMidiImportWindow::onDestruct() {
    DialogLook::FocusParent(getParentWindow());
    Orv::SWindow::onDestruct();
}

// The message uses button set 0 and an empty delegate, and it is placed over the parent window.
void UIMidiImportWindow::postMessage(const Orv::U8String& title, const Orv::U8String& text, int32_t icon) {
    DialogParts::ShowMessage(title, text, icon, 0, MessageDelegate(), getParentWindow());
}

} // namespace Qvk
