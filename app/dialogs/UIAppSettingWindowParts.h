#pragma once

#include "app/dialogs/DialogParts.h"
#include "app/dialogs/UIAppSettingWindow.h"
#include "app/services/AppHost.h"
#include "orvgui/controls/SCheckBox.h"
#include "orvgui/controls/SComboBox.h"
#include "orvgui/xml/SWidgetRef.h"

#include <initializer_list>
#include <type_traits>

namespace Orv {
class SHorizontalBox;
class SLabel;
class SVerticalBox;
class SWidget;
} // namespace Orv

namespace Qvk {

class Editor;
class UserConfig;

// What the preference pages are built of and write to. GUI thread only.
namespace AppSettingParts {

// A setting row: the setting's label, then its controls.
using DialogParts::MakeRow;
// A page's root: an empty column for rows.
Orv::SVerticalBox* MakeColumn();
// A combo box `width` wide (0: its own width) without options; `selected` hears the chosen position.
Orv::SComboBox* MakeComboBox(float width, const Orv::SComboBox::SelectedDelegate& selected);
// A check box without a text of its own (its row's label names it), unchecked.
Orv::SCheckBox* MakeSwitch(const Orv::SCheckBox::CheckedDelegate& changed);

// The running application's preferences; null without an application.
UserConfig* Preferences();
// Writes them to Config.json; a failure is logged and shown by the application.
void SavePreferences();

// The window itself or one of its panels.
template <typename Part> Part& PartOf(UIAppSettingWindow& window) {
    if constexpr (std::is_same_v<Part, UIAppSettingWindow>) {
        return window;
    } else if constexpr (std::is_same_v<Part, UIAppSettingWindow::AudioPanel>) {
        return window.getAudioPanel();
    } else {
        return window.getPersonalizationPanel();
    }
}

// A control's handler that calls `member` of the window or of one of its panels while the window lives; a
// widget's delegate may outlast a destroyed window by a frame.
template <typename Part, typename... A> auto Forward(UIAppSettingWindow& window, void (Part::*member)(A...)) {
    return [target = Orv::SWidgetRef<UIAppSettingWindow>(&window), member](A... values) {
        UIAppSettingWindow* alive = target.get();
        if (alive != nullptr && !alive->isDestroyed()) {
            (PartOf<Part>(*alive).*member)(values...);
        }
    };
}

} // namespace AppSettingParts
} // namespace Qvk
