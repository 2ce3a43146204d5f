#include "app/dialogs/UIAppSettingWindowParts.h"

#include "app/dialogs/DialogParts.h"
#include "app/shell/Application.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SWidget_Style.h"
#include "orvgui/widget/SLabel.h"

namespace Qvk::AppSettingParts {

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

Orv::SHorizontalBox* MakeRow(const char* text, Orv::SWidget* control) {
    return MakeRow(text, {control});
}

Orv::SHorizontalBox* MakeRow(const char* text, std::initializer_list<Orv::SWidget*> controls) {
    Orv::SStackBox::ConstructArgs args = Orv::SHorizontalBox::MakeConstructArgs();
    StyleOf<Orv::SWidget_Style>(args).Padding(Orv::SRectF(2.0f), true);
    args.PushChild(0)[DialogParts::MakeLabel(text)];
    for (Orv::SWidget* control : controls) {
        args.PushChild(0)[control];
    }
    return Make<Orv::SHorizontalBox>(args);
}

Orv::SVerticalBox* MakeColumn() {
    Orv::SStackBox::ConstructArgs args = Orv::SVerticalBox::MakeConstructArgs();
    return Make<Orv::SVerticalBox>(args);
}

Orv::SComboBox* MakeComboBox(float width, const Orv::SComboBox::SelectedDelegate& selected) {
    Orv::SComboBox::ConstructArgs args = Orv::SComboBox::MakeConstructArgs();
    if (width > 0.0f) {
        StyleOf<Orv::SWidget_Style>(args).Width(width, true);
    }
    args.m_selected = selected;
    return Make<Orv::SComboBox>(args);
}

Orv::SCheckBox* MakeSwitch(const Orv::SCheckBox::CheckedDelegate& changed) {
    Orv::SCheckBox* box = DialogParts::MakeCheckBox("", false);
    box->setCheckedEvent(changed);
    return box;
}

UserConfig* Preferences() {
    Application* application = Application::Get();
    return application != nullptr ? &application->getUserConfig() : nullptr;
}

void SavePreferences() {
    if (UserConfig* preferences = Preferences()) {
        preferences->save();
    }
}

Editor* CurrentEditor() {
    Application* application = Application::Get();
    return application != nullptr ? application->getEditor() : nullptr;
}

} // namespace Qvk::AppSettingParts
