/*
 * Pop-up that asks for a name and saves the current program style under it as a preset.
 * onConstruct stacks a name row (label and text edit), an overwrite notice and an OK button in a
 * margined column. The OK click runs saveStylePreset. It passes the typed name, the style and the
 * instrument class to GeneratorStylePresets::Save, closes the pop-up, then shows a message for an
 * invalid name or a failed write.
 */
#include "app/generator/UINewGeneratorStylePreset.h"

#include "app/dialogs/DialogParts.h"
#include "app/generator/GeneratorStyleContext.h"
#include "app/generator/GeneratorStylePresets.h"
#include "app/ui/UiParts.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SButton.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/STextEdit.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SButton_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SStackBox_Style.h"
#include "orvgui/style/STextEdit_Style.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SLabel.h"
#include "qvkeditor/generator/GeneratorStyle.h"

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UINewGeneratorStylePreset, Orv::SPopupWindow);
ORV_REFLECT_FIELDS(UINewGeneratorStylePreset) {}

namespace {

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

// Does nothing when there is no GUI application.
void ClosePopup() {
    if (Orv::SGuiApplication* application = Orv::SGuiApplication::Get()) {
        application->closePopupWindow();
    }
}

} // namespace

// Both MakeConstructArgs and newConstructArgs call this, so every instance is built focusable on
// top of the base pop-up defaults.
void UINewGeneratorStylePreset::ConstructArgs::construct() {
    Orv::SPopupWindow::ConstructArgs::construct();
    focusable = true;
}

UINewGeneratorStylePreset::UINewGeneratorStylePreset() = default;

UINewGeneratorStylePreset::~UINewGeneratorStylePreset() = default;

UINewGeneratorStylePreset::ConstructArgs UINewGeneratorStylePreset::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UINewGeneratorStylePreset::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UINewGeneratorStylePreset::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SPopupWindow::onConstruct(args);
    Orv::STextEdit::ConstructArgs editArgs = Orv::STextEdit::MakeConstructArgs();
    StyleOf<Orv::STextEdit_Style>(editArgs).Fill(true, false);
    m_name_edit = Make<Orv::STextEdit>(editArgs);
    Orv::SStackBox::ConstructArgs nameRowArgs = Orv::SHorizontalBox::MakeConstructArgs();
    nameRowArgs[UiParts::MakeLabel("名称：", {.vAlign = Orv::EVAlign::Center})];
    nameRowArgs[m_name_edit];

    Orv::SButton::ConstructArgs okArgs = Orv::SButton::MakeConstructArgs();
    okArgs.Text(Orv::U8String("确定"));
    // The margin separates the button from the notice above it, and right alignment keeps it from
    // spanning the column.
    StyleOf<Orv::SButton_Style>(okArgs)
        .Margin(Orv::SRectF(8.0f, 4.0f, 8.0f, 0.0f), false)
        .HAlign(Orv::EHAlign::Right, false);
    okArgs.MouseClick(Orv::SButtonBox::ClickDelegate(
        this, [](UINewGeneratorStylePreset* window, const Orv::SPointerEvent&) { window->saveStylePreset(); }));

    Orv::SStackBox::ConstructArgs columnArgs = Orv::SVerticalBox::MakeConstructArgs();
    StyleOf<Orv::SStackBox_Style>(columnArgs).Margin(Orv::SRectF(4.0f), false);
    columnArgs[Make<Orv::SHorizontalBox>(nameRowArgs)];
    columnArgs[UiParts::MakeLabel("*如果名称已存在将会覆盖", {.vAlign = Orv::EVAlign::Center})];
    m_ok_button = Make<Orv::SButton>(okArgs);
    columnArgs[m_ok_button];
    addWidget(Make<Orv::SVerticalBox>(columnArgs));
}

// An invalid context returns before the close, so the pop-up stays open and nothing is written.
void UINewGeneratorStylePreset::saveStylePreset() {
    const GeneratorStyleContext context = GeneratorStyleContext::Current();
    if (!context.valid) {
        return;
    }
    // The name is passed as typed; any check on it is left to Save, which reports it through
    // InvalidName.
    const Orv::U8String name = m_name_edit->getText();
    const GeneratorStylePresets::SaveResult result =
        GeneratorStylePresets::Save(GeneratorStylePresets::Folder(), name, *context.style, context.instrumentClass());
    // Closing destroys this window at the end of the frame; nothing below touches it.
    ClosePopup();
    // A successful save shows nothing. The two failures each show a message box after the pop-up
    // has been asked to close, so the message does not depend on this window.
    switch (result) {
    case GeneratorStylePresets::SaveResult::Saved:
        break;
    case GeneratorStylePresets::SaveResult::InvalidName:
        DialogParts::ShowMessage(Orv::U8String("提示"), Orv::U8String("无效名称"), 1, 0, MessageDelegate(), nullptr);
        break;
    case GeneratorStylePresets::SaveResult::WriteFailed:
        DialogParts::ShowMessage(Orv::U8String("错误"), Orv::U8String("写入文件失败！"), 2, 0, MessageDelegate(),
                                 nullptr);
        break;
    }
}

} // namespace Qvk
