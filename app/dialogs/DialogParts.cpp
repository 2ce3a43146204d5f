/*
 * Builders for the controls the program's dialogs share, such as check boxes and labelled option
 * rows, and the steps that open a dialog. Opening means making a window by class name, giving it
 * sole input and showing it; messages are routed to the application. Both check-box builders go
 * through one argument builder, so the plain and the spaced kind differ only in margin. Rows place
 * the optional label first, then the controls in the order given.
 */
#include "app/dialogs/DialogParts.h"

#include "app/services/ClassRegistration.h"
#include "app/services/ProgramHost.h"
#include "app/ui/UiParts.h"
#include "orvcore/log/SConsole.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SCheckBox.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/style/SWidget_Style.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SLabel.h"

namespace Qvk::DialogParts {

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

namespace {

// Shared by both check-box builders: the text and the initial check state, before any style is
// added.
Orv::SCheckBox::ConstructArgs CheckBoxArgs(const char* text, bool checked) {
    Orv::SCheckBox::ConstructArgs args = Orv::SCheckBox::MakeConstructArgs();
    args.Text(Orv::U8String(text)).Checked(checked);
    return args;
}

} // namespace

Orv::SCheckBox* MakeCheckBox(const char* text, bool checked) {
    Orv::SCheckBox::ConstructArgs args = CheckBoxArgs(text, checked);
    return Make<Orv::SCheckBox>(args);
}

Orv::SCheckBox* MakeSpacedCheckBox(const char* text, bool checked) {
    Orv::SCheckBox::ConstructArgs args = CheckBoxArgs(text, checked);
    StyleOf<Orv::SWidget_Style>(args).Margin(Orv::SRectF(2.0f), true);
    return Make<Orv::SCheckBox>(args);
}

Orv::SHorizontalBox* MakeRow(const char* text, std::initializer_list<Orv::SWidget*> controls) {
    Orv::SStackBox::ConstructArgs args = Orv::SHorizontalBox::MakeConstructArgs();
    StyleOf<Orv::SWidget_Style>(args).Padding(Orv::SRectF(2.0f), true);
    // A null text makes a row of controls only. When a label is present, it is centred vertically
    // against the controls.
    if (text != nullptr) {
        args.PushChild(0)[UiParts::MakeLabel(text, {.vAlign = Orv::EVAlign::Center, .modified = true})];
    }
    for (Orv::SWidget* control : controls) {
        args.PushChild(0)[control];
    }
    return Make<Orv::SHorizontalBox>(args);
}

Orv::SHorizontalBox* MakeRow(const char* text, Orv::SWidget* control) {
    return MakeRow(text, {control});
}

void ShowMessage(const Orv::U8String& title, const Orv::U8String& text, int32_t icon, int32_t buttons,
                 const MessageDelegate& result, Orv::SAbstractWindow* parent) {
    // With a ProgramHost the message goes to it with default button 0. Otherwise the title and
    // text become a console warning, and `result` is not called here.
    if (ProgramHost* application = ProgramHost::Get()) {
        application->showMessage(title, text, icon, buttons, 0, result, parent);
        return;
    }
    Orv::SConsole::Get()->log(title + Orv::U8String(": ") + text, Orv::ELogType::Warning);
}

Orv::SAbstractWindow* NewWindowOfClass(const char* className) {
    RegisterProgramClasses(); // made by name
    // Null when no class has that name; the dynamic_cast also gives null when the class is not an
    // SAbstractWindow.
    Orv::SClass* windowClass = Orv::SClassFactory::GetClass(className);
    return windowClass != nullptr ? dynamic_cast<Orv::SAbstractWindow*>(windowClass->newInstance()) : nullptr;
}

void ShowModal(Orv::SAbstractWindow* window) {
    if (Orv::SGuiApplication* application = Orv::SGuiApplication::Get()) {
        // Input is held to the window before it is shown. `window` must not be null, since it is
        // dereferenced with or without an application.
        application->setMonopolyWindow(window);
    }
    window->show(Orv::EWindowShowMode::Normal);
}

} // namespace Qvk::DialogParts
