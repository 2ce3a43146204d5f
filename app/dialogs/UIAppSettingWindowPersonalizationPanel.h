#pragma once

#include "app/dialogs/UIAppSettingWindow.h"
#include "orvgui/menu/SMenu.h"

#include <cstdint>
#include <span>

namespace Orv {
class SButton;
class SCheckBox;
class SComboBox;
class SComboBoxOption;
struct SPointerEvent;
} // namespace Orv

namespace Qvk {

class UserConfig;

// The page "个性化" of the preferences window: how the piano roll names and draws notes and how it
// answers the mouse ("外观", "操作习惯" with three ready-made habit combinations, "其他"), and a button that
// puts every setting of the page back to its default. Each change is stored and saved at once.
// GUI thread only.
class UIAppSettingWindow::PersonalizationPanel {
public:
    // A check-box row: its text and the preference it switches.
    struct Switch {
        const char* text;
        bool UserConfig::*preference;
    };
    // The twelve check boxes in page order (rows 2 to 12 and 14).
    static std::span<const Switch> Switches();
    // The nine habit preferences every habit preset sets, in preset-table order.
    static std::span<bool UserConfig::*const> HabitPreferences();
    // The habit presets in menu order: "默认", "经典组合 (旧版默认)", "新清爽组合 (...)".
    static std::span<const char* const> HabitPresetNames();
    // Writes preset `preset` (a menu position) into the nine habit preferences; "默认" takes a default
    // UserConfig's values. Nothing for an unknown position.
    static void ApplyHabitPreset(UserConfig& preferences, unsigned int preset);
    // The page's fifteen preferences back to a default UserConfig's; nothing else changes.
    static void ResetToDefaults(UserConfig& preferences);
    // The initial-project options: "不创建" (empty value), then every instrument class with a "group", by
    // class name, shown by its display name and marked "(预设)" in group "preset". `selected` gets the
    // position of the class named `chosen`, else 0.
    static Orv::SArray<Orv::SComboBoxOption> InitialProjectOptions(const Orv::U8String& chosen, unsigned int* selected);

    // Builds the habit-preset menu.
    explicit PersonalizationPanel(UIAppSettingWindow& window);
    PersonalizationPanel(const PersonalizationPanel&) = delete;
    PersonalizationPanel& operator=(const PersonalizationPanel&) = delete;

    // The page's root column, its controls in a neutral state until refresh.
    Orv::SWidget* build();
    // Sets every control from the preferences.
    void refresh();

    Orv::SComboBox* getNoteNameBox() const { return m_note_name_box; }
    Orv::SComboBox* getPizzicatoNameBox() const { return m_pizzicato_name_box; }
    Orv::SComboBox* getInitialProjectBox() const { return m_initial_project_box; }
    // The check box of Switches()[index].
    Orv::SCheckBox* getSwitch(unsigned int index) const;
    Orv::SButton* getPresetButton() const { return m_preset_button; }
    Orv::SButton* getResetButton() const { return m_reset_button; }

private:
    void onNoteNameChosen(unsigned int index);
    void onPizzicatoNameChosen(unsigned int index);
    void onInitialProjectChosen(unsigned int index);
    // Writes the preset's habits, shows them and saves.
    void onPresetChosen(unsigned int preset);
    // Opens the preset menu under the button.
    void onPresetButtonClicked(const Orv::SPointerEvent& event);
    void onResetClicked(const Orv::SPointerEvent& event);

    UIAppSettingWindow& m_window;
    Orv::SMenu m_preset_menu;
    Orv::SComboBox* m_note_name_box = nullptr;
    Orv::SCheckBox* m_switches[12] = {};
    Orv::SComboBox* m_pizzicato_name_box = nullptr;
    Orv::SComboBox* m_initial_project_box = nullptr;
    Orv::SButton* m_preset_button = nullptr;
    Orv::SButton* m_reset_button = nullptr;
};

} // namespace Qvk
