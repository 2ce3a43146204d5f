/*
 * Shared builders for the preference pages, plus the access every page uses to reach and save the
 * user preferences; both Preferences and SavePreferences do nothing useful without a program host.
 */
#include "app/dialogs/UIAppSettingWindowParts.h"

#include "app/dialogs/DialogParts.h"
#include "app/services/AppHost.h"
#include "app/services/ProgramHost.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SWidget_Style.h"

namespace Qvk::AppSettingParts {

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

Orv::SVerticalBox* MakeColumn() {
    Orv::SStackBox::ConstructArgs args = Orv::SVerticalBox::MakeConstructArgs();
    return Make<Orv::SVerticalBox>(args);
}

Orv::SComboBox* MakeComboBox(float width, const Orv::SComboBox::SelectedDelegate& selected) {
    Orv::SComboBox::ConstructArgs args = Orv::SComboBox::MakeConstructArgs();
    // A width of 0 or less leaves the style width unset, so the box sizes itself.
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
    ProgramHost* application = ProgramHost::Get();
    // The host's own config, not a copy, so page writes change the live preferences.
    return application != nullptr ? &application->getUserConfig() : nullptr;
}

void SavePreferences() {
    if (UserConfig* preferences = Preferences()) {
        preferences->save();
    }
}

} // namespace Qvk::AppSettingParts
