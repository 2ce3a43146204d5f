/*
 * Builds the MIDI export window and runs its single export. onConstruct takes the output path from
 * its construct arguments and stacks four option boxes, a spacer and the export button. The button
 * reaches exportFile through a widget reference that is checked for null and destruction.
 * exportFile copies the boxes' states into a MidiExporter for the current editor, posts a message
 * when the export fails, and destroys the window whatever the result. ExportMidiFile is the entry
 * point: it checks the project, asks for the path and opens the window as a modal dialog.
 */
#include "app/dialogs/UIMidiExportWindow.h"

#include "app/dialogs/DialogParts.h"
#include "app/services/AppHost.h"
#include "app/services/ProgramHost.h"
#include "app/ui/DialogLook.h"
#include "app/ui/WindowLook.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SButton.h"
#include "orvgui/controls/SCheckBox.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SWidget_Style.h"
#include "orvgui/widget/SBox.h"
#include "orvgui/xml/SWidgetRef.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/midi/MidiExporter.h"
#include "qvkeditor/project/Project.h"

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIMidiExportWindow, Orv::SWindow);
ORV_REFLECT_FIELDS(UIMidiExportWindow) {}

namespace {

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

} // namespace

void UIMidiExportWindow::ConstructArgs::construct() {
    Orv::SWindow::ConstructArgs::construct();
    WindowLook::Apply("UIMidiExportWindow", *this);
}

UIMidiExportWindow::UIMidiExportWindow() = default;

UIMidiExportWindow::~UIMidiExportWindow() = default;

UIMidiExportWindow::ConstructArgs UIMidiExportWindow::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIMidiExportWindow::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UIMidiExportWindow::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SWindow::onConstruct(args);
    if (auto* own = dynamic_cast<ConstructArgs*>(args)) {
        m_output_path = own->outputPath;
    }
    // The click lambda captures self rather than this and checks it before calling, so a click
    // that arrives after the window is gone does nothing.
    const Orv::SWidgetRef<UIMidiExportWindow> self(this);

    // The boxes start with transpose, too-close and out-of-range notes checked, and overlapped
    // notes unchecked.
    m_apply_transpose = DialogParts::MakeSpacedCheckBox("应用移调（将音符移动到移调后的位置）", true);
    m_too_close = DialogParts::MakeSpacedCheckBox("导出过近连音", true);
    m_overlapped = DialogParts::MakeSpacedCheckBox("导出重叠音符", false);
    m_out_of_range = DialogParts::MakeSpacedCheckBox("导出域外音符", true);

    // The spacer fills the leftover height, which keeps the export button at the bottom of the
    // column.
    Orv::SBox::ConstructArgs spacer;
    StyleOf<Orv::SWidget_Style>(spacer).Fill(true, true);

    Orv::SButton::ConstructArgs exportArgs = Orv::SButton::MakeConstructArgs();
    exportArgs.Text(Orv::U8String("导出"));
    exportArgs.MouseClick(Orv::SButton::ClickDelegate([self](const Orv::SPointerEvent&) {
        if (self.get() != nullptr && !self->isDestroyed()) {
            self->exportFile();
        }
    }));
    StyleOf<Orv::SWidget_Style>(exportArgs).Margin(Orv::SRectF(2.0f), true);
    m_export_button = Make<Orv::SButton>(exportArgs);

    Orv::SStackBox::ConstructArgs column = Orv::SVerticalBox::MakeConstructArgs();
    StyleOf<Orv::SWidget_Style>(column).Margin(Orv::SRectF(10.0f), true);
    column.PushChild(0)[m_apply_transpose]
        .PushChild(0)[m_too_close]
        .PushChild(0)[m_overlapped]
        .PushChild(0)[m_out_of_range]
        .PushChild(0)[Make<Orv::SBox>(spacer)]
        .PushChild(0)[m_export_button];
    addWidget(Make<Orv::SVerticalBox>(column));
}

// m_exported is set before the export runs, so any later call returns a default SException without
// exporting again.
Orv::SException UIMidiExportWindow::exportFile() {
    if (m_exported) {
        return Orv::SException();
    }
    m_exported = true;
    MidiExporter exporter(AppHost::Get().getEditor());
    exporter.filePath = m_output_path;
    exporter.applyTranspose = m_apply_transpose->isChecked();
    exporter.exportOutOfRange = m_out_of_range->isChecked();
    exporter.exportNearly = m_too_close->isChecked();
    exporter.exportOverlapped = m_overlapped->isChecked();
    const Orv::SException result = exporter.execute();
    // On failure, the exporter's message is shown, or a fixed English text when it has none, with
    // icon kind 2.
    if (!result.success()) {
        postMessage(Orv::U8String("写入文件失败!"),
                    Orv::U8String(result.message() != nullptr ? result.message() : "file write failed!"), 2);
    }
    // The window is destroyed after success and after failure alike.
    destroyAll(false);
    return result;
}

void UIMidiExportWindow::onCloseButtonClick() {
    destroyAll(false);
}

// The parent window gets the focus back before the base teardown runs.
void UIMidiExportWindow::onDestruct() {
    DialogLook::FocusParent(getParentWindow());
    Orv::SWindow::onDestruct();
}

// The message uses button set 0 and an empty delegate, so it only needs to be acknowledged.
void UIMidiExportWindow::postMessage(const Orv::U8String& title, const Orv::U8String& text, int32_t icon) {
    DialogParts::ShowMessage(title, text, icon, 0, MessageDelegate(), getParentWindow());
}

// open is static, so the same reference is passed to OpenModalDialog on every call. An example
// project gets a message and no window. An empty path means the save dialog was cancelled.
void ExportMidiFile(Orv::SWidget* caller) {
    static Orv::SWidgetRef<UIMidiExportWindow> open;
    ProgramHost* application = ProgramHost::Get();
    const Project* project = AppHost::Get().getProject();
    if (application == nullptr || project == nullptr) {
        return;
    }
    if (project->isExampleProject()) {
        application->showMessage(Orv::U8String("提示"), Orv::U8String("抱歉，示例工程仅可参考学习使用，不可导出"), 0,
                                 0);
        return;
    }
    const Orv::U8String path =
        application->saveFileDialog(Orv::U8String("导出"), Orv::U8String("mid文件(*.mid)|*.mid|"), Orv::U8String("mid"),
                                    application->getProjectDisplayName());
    if (path.empty()) {
        return;
    }
    UIMidiExportWindow::ConstructArgs args = UIMidiExportWindow::MakeConstructArgs();
    args.outputPath = path;
    DialogParts::OpenModalDialog(open, "UIMidiExportWindow", args, caller, Orv::SVec2(300.0f, 200.0f));
}

} // namespace Qvk
