/*
 * Builds the "个性化" page: boolean switches bound by member pointer to UserConfig, the note name and
 * dot-note lists, the initial project box and the habit preset menu. build lays the controls out
 * without values; refresh copies the current preferences, or the defaults without an application,
 * into them. Each single control writes one field through Store and saves. A preset or reset
 * rewrites several fields, calls refresh so the controls show them, then saves. Handlers run only
 * while the window is not destroyed.
 */
#include "app/dialogs/UIAppSettingWindowPersonalizationPanel.h"

#include "app/dialogs/DialogParts.h"
#include "app/dialogs/InstrumentClassText.h"
#include "app/dialogs/UIAppSettingWindowParts.h"
#include "app/services/UserConfig.h"
#include "app/ui/UIDividingLine.h"
#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SButton.h"
#include "orvgui/controls/SCheckBox.h"
#include "orvgui/controls/SComboBox.h"
#include "orvgui/controls/SComboBoxOption.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SWidget_Style.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SLabel.h"
#include "orvgui/widget/SPointerEvent.h"
#include "orvgui/xml/SWidgetRef.h"
#include "qvkeditor/instrument/Instrument.h"

#include <climits>

namespace Qvk {

namespace {

using namespace AppSettingParts;
using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;
using Panel = UIAppSettingWindow::PersonalizationPanel;

// Order fixes the layout: build takes index ranges of this table, and m_switches holds each
// entry's check box at the same index.
constexpr Panel::Switch SwitchTable[] = {
    {"使用局部音组编号: ", &UserConfig::localOctaveNumbering},
    {"启用经典网格视图样式: ", &UserConfig::classicMidiViewStyle},
    {"强制固定经典网格视图样式的网格间距为八分音符间距: ", &UserConfig::classicMidiViewStyleForce8NoteGrid},
    {"禁用鼠标左键直接框选，用弹奏键盘代替左键功能: ", &UserConfig::disableDirectBoxSelect},
    {"禁用鼠标右键拖动视图: ", &UserConfig::disableRightDrag},
    {"禁用右键菜单: ", &UserConfig::disableMidiViewRightMenu},
    {"禁用双击快捷添加音符: ", &UserConfig::disableDoubleClickPutNote},
    {"禁用双击快捷删除音符: ", &UserConfig::disableDoubleClickDeleteNote},
    {"启用右键删除音符: ", &UserConfig::rightDeleteNote},
    {"将画笔作为默认工具: ", &UserConfig::defaultToolDrawNote},
    {"禁用直接音符单选: ", &UserConfig::disableDirectNoteSelect},
    {"自动翻页: ", &UserConfig::autoFlipPage},
};
// Rows 2 to 4 are appearance, the rest habits; the last switch comes after the dot-note row.
constexpr unsigned int FirstHabitSwitch = 3;
// Must stay the last index (11 of 12): the habit loop stops before it and build adds it after the
// dot-note row.
constexpr unsigned int AutoFlipSwitch = 11;

// The nine members a preset rewrites; ClassicHabits and FreshHabits are read by the same index, so
// the three arrays must keep one length and order.
constexpr bool UserConfig::*HabitTable[] = {
    &UserConfig::disableDirectBoxSelect,
    &UserConfig::disableRightDrag,
    &UserConfig::disableMidiViewRightMenu,
    &UserConfig::disableDoubleClickPutNote,
    &UserConfig::disableDoubleClickDeleteNote,
    &UserConfig::rightDeleteNote,
    &UserConfig::defaultToolDrawNote,
    &UserConfig::disableDirectNoteSelect,
    &UserConfig::autoFlipPage,
};

// A name's position is the preset number ApplyHabitPreset switches on, and the menu rows are built
// in this order.
constexpr const char* PresetNames[] = {
    "默认",
    "经典组合 (旧版默认)",
    "新清爽组合 (右键删除 + 禁用直接单选、拖动、菜单)",
};
// The habit values of the two fixed combinations, in HabitTable order ("默认" comes from the defaults).
constexpr bool ClassicHabits[] = {true, false, true, true, true, true, false, false, true};
// Example: FreshHabits[5] is true, so preset 2 turns rightDeleteNote on.
constexpr bool FreshHabits[] = {false, true, true, false, true, true, false, true, false};

// The option position is the stored value: onNoteNameChosen casts the index to ENoteNameType and
// refresh selects by the value.
constexpr const char* NoteNameTexts[] = {"音名+编号", "音名", "唱名+编号", "唱名", "数字", "隐藏"};
// Same position-equals-value rule, stored as int8_t.
constexpr const char* PizzicatoNameTexts[] = {"隐藏", "仅在被选中时显示", "一直显示"};

// Writes one preference of the page from a control and saves.
template <typename Change> void Store(Change&& change) {
    // Without an application the change is neither applied nor saved.
    if (UserConfig* preferences = Preferences()) {
        change(*preferences);
        SavePreferences();
    }
}

Orv::SLabel* MakeHeading(const char* text, const Orv::SRectF& margin) {
    Orv::SLabel::ConstructArgs args;
    args.Text(Orv::U8String(text));
    StyleOf<Orv::SWidget_Style>(args).Margin(margin, true);
    return Make<Orv::SLabel>(args);
}

// Only a filled line gets the bottom margin; otherwise marginBottom is ignored.
UIDividingLine* MakeDivider(bool fill, float marginBottom) {
    UIDividingLine::ConstructArgs args = UIDividingLine::MakeConstructArgs();
    args.color = Orv::SColorF(1.0f, 1.0f, 1.0f, 0.2f);
    if (fill) {
        StyleOf<Orv::SWidget_Style>(args).Fill(true, true).Margin_Bottom(marginBottom, true);
    }
    return Make<UIDividingLine>(args);
}

Orv::SButton* MakeButton(const char* text, const Orv::SRectF& margin, const Orv::SButtonBox::ClickDelegate& click) {
    Orv::SButton::ConstructArgs args = Orv::SButton::MakeConstructArgs();
    args.Text(Orv::U8String(text));
    args.MouseClick(click);
    StyleOf<Orv::SWidget_Style>(args).Margin(margin, true);
    return Make<Orv::SButton>(args);
}

Orv::SComboBox* MakeListBox(float width, std::span<const char* const> texts,
                            const Orv::SComboBox::SelectedDelegate& chosen) {
    // The options carry no values; the handlers work from the position alone.
    Orv::SComboBox* box = MakeComboBox(width, chosen);
    for (const char* text : texts) {
        box->addOption(Orv::SComboBoxOption(Orv::U8String(text), Orv::U8String(), false));
    }
    return box;
}

} // namespace

std::span<const Panel::Switch> Panel::Switches() {
    return SwitchTable;
}

std::span<bool UserConfig::*const> Panel::HabitPreferences() {
    return HabitTable;
}

std::span<const char* const> Panel::HabitPresetNames() {
    return PresetNames;
}

// A preset above 2 returns on the first pass and changes nothing; preset 0 copies each habit from
// a default-constructed config.
void Panel::ApplyHabitPreset(UserConfig& preferences, unsigned int preset) {
    const UserConfig defaults;
    for (size_t i = 0; i < std::size(HabitTable); ++i) {
        bool UserConfig::*habit = HabitTable[i];
        switch (preset) {
        case 0:
            preferences.*habit = defaults.*habit;
            break;
        case 1:
            preferences.*habit = ClassicHabits[i];
            break;
        case 2:
            preferences.*habit = FreshHabits[i];
            break;
        default:
            return;
        }
    }
}

// Only this page's fields are reset, the habit switches among them; sound, MIDI and other
// preferences keep their values.
void Panel::ResetToDefaults(UserConfig& preferences) {
    const UserConfig defaults;
    preferences.noteNameType = defaults.noteNameType;
    for (const Switch& row : SwitchTable) {
        preferences.*row.preference = defaults.*row.preference;
    }
    preferences.pizzicatoNoteNameShowType = defaults.pizzicatoNoteNameShowType;
    preferences.defaultInitProject = defaults.defaultInitProject;
}

// The "不创建" option comes first and stays selected when no class name equals `chosen`. Only classes
// with "group" metadata that derive from Instrument are listed, in the factory's order, and the
// last matching name wins.
Orv::SArray<Orv::SComboBoxOption> Panel::InitialProjectOptions(const Orv::U8String& chosen, unsigned int* selected) {
    Orv::SArray<Orv::SComboBoxOption> options;
    options.append(Orv::SComboBoxOption(Orv::U8String("不创建"), Orv::U8String(""), true));
    unsigned int found = 0;
    for (Orv::SClass* cls : Orv::SClassFactory::GetClasses()) {
        if (cls->getMetadata("group") == nullptr || !cls->isDescendantOf(Instrument::StaticClass())) {
            continue;
        }
        if (Orv::U8String(cls->getName()) == chosen) {
            found = static_cast<unsigned int>(options.size());
        }
        options.append(Orv::SComboBoxOption(InstrumentChoiceText(*cls), Orv::U8String(cls->getName()), false));
    }
    if (selected != nullptr) {
        *selected = found;
    }
    return options;
}

// The three menu rows are built once, before build, each capturing its preset number and this
// panel.
Panel::PersonalizationPanel(UIAppSettingWindow& window) : m_window(window), m_preset_menu(Orv::U8String("Menu")) {
    m_preset_menu.Width(304.0f);
    for (unsigned int preset = 0; preset < std::size(PresetNames); ++preset) {
        // The menu dies with the window, and its rows go inert with it.
        m_preset_menu.Append(Orv::SMenu::Button(Orv::U8String(PresetNames[preset]))
                                 .Bind_Click(Orv::SMenuElement::ClickCallback([this, preset](Orv::SMenuElement*) {
                                     if (!m_window.isDestroyed()) {
                                         onPresetChosen(preset);
                                     }
                                 })));
    }
}

// Null for an index past the table.
Orv::SCheckBox* Panel::getSwitch(unsigned int index) const {
    return index < std::size(m_switches) ? m_switches[index] : nullptr;
}

Orv::SWidget* Panel::build() {
    m_note_name_box = MakeListBox(150.0f, NoteNameTexts, Forward(m_window, &Panel::onNoteNameChosen));
    for (unsigned int i = 0; i < std::size(SwitchTable); ++i) {
        bool UserConfig::*preference = SwitchTable[i].preference;
        // Not made with Forward, since each switch needs its own member pointer; the same alive
        // check is done inline before storing.
        m_switches[i] = MakeSwitch([target = Orv::SWidgetRef<UIAppSettingWindow>(&m_window), preference](bool checked) {
            if (target.get() != nullptr && !target->isDestroyed()) {
                Store([&](UserConfig& preferences) { preferences.*preference = checked; });
            }
        });
    }
    m_pizzicato_name_box = MakeListBox(150.0f, PizzicatoNameTexts, Forward(m_window, &Panel::onPizzicatoNameChosen));
    m_initial_project_box = MakeComboBox(200.0f, Forward(m_window, &Panel::onInitialProjectChosen));

    Orv::SLabel::ConstructArgs habitsArgs;
    habitsArgs.Text(Orv::U8String("操作习惯"));
    StyleOf<Orv::SWidget_Style>(habitsArgs)
        .Fill(true, true)
        .VAlign(Orv::EVAlign::Bottom, true)
        .Margin_Bottom(2.0f, true);
    m_preset_button = MakeButton("应用操作习惯预设", Orv::SRectF(0.0f, 0.0f, 0.0f, 1.0f),
                                 Forward(m_window, &Panel::onPresetButtonClicked));
    Orv::SStackBox::ConstructArgs habitsRow = Orv::SHorizontalBox::MakeConstructArgs();
    StyleOf<Orv::SWidget_Style>(habitsRow).Margin(Orv::SRectF(2.0f, 5.0f, 0.0f, 0.0f), true);
    habitsRow.PushChild(0)[Make<Orv::SLabel>(habitsArgs)].PushChild(0)[m_preset_button];

    m_reset_button =
        MakeButton("重置所有为默认", Orv::SRectF(2.0f, 8.0f, 2.0f, 2.0f), Forward(m_window, &Panel::onResetClicked));

    Orv::SVerticalBox* page = MakeColumn();
    // Every row is added with the same arguments.
    const auto add = [page](Orv::SWidget* widget) { page->addWidget(widget, INT_MAX, 0); };
    add(MakeHeading("外观", Orv::SRectF(2.0f, 2.0f, 0.0f, 2.0f)));
    add(MakeDivider(true, 5.0f));
    add(MakeRow("音高名称样式: ", m_note_name_box));
    // Indices 0 to 2 go above the habit heading.
    for (unsigned int i = 0; i < FirstHabitSwitch; ++i) {
        add(MakeRow(SwitchTable[i].text, m_switches[i]));
    }
    add(Make<Orv::SHorizontalBox>(habitsRow));
    add(MakeDivider(true, 5.0f));
    // Indices 3 to 10 are the habit rows under the preset button.
    for (unsigned int i = FirstHabitSwitch; i < AutoFlipSwitch; ++i) {
        add(MakeRow(SwitchTable[i].text, m_switches[i]));
    }
    add(MakeRow("点状音符音名显示: ", m_pizzicato_name_box));
    add(MakeRow(SwitchTable[AutoFlipSwitch].text, m_switches[AutoFlipSwitch]));
    add(MakeHeading("其他", Orv::SRectF(2.0f, 5.0f, 0.0f, 2.0f)));
    add(MakeDivider(false, 0.0f));
    add(MakeRow("启动软件后自动创建初始空工程: ", m_initial_project_box));
    add(m_reset_button);
    return page;
}

void Panel::refresh() {
    const UserConfig defaults;
    const UserConfig* preferences = Preferences();
    const UserConfig& shown = preferences != nullptr ? *preferences : defaults;

    // Rebuilt on each refresh, so the list and selection follow the stored class name.
    m_initial_project_box->clearOptions();
    unsigned int selected = 0;
    for (const Orv::SComboBoxOption& option : InitialProjectOptions(shown.defaultInitProject, &selected)) {
        m_initial_project_box->addOption(option);
    }
    m_initial_project_box->setSelectedId(selected);

    // A stored value out of range leaves the selection as it is.
    const auto noteName = static_cast<int32_t>(shown.noteNameType);
    if (noteName >= 0 && noteName < static_cast<int32_t>(std::size(NoteNameTexts))) {
        m_note_name_box->setSelectedId(static_cast<unsigned int>(noteName));
    }
    for (unsigned int i = 0; i < std::size(SwitchTable); ++i) {
        // Each switch is set from the field of the table entry at its index.
        m_switches[i]->setChecked(shown.*SwitchTable[i].preference);
    }
    const int32_t pizzicato = shown.pizzicatoNoteNameShowType;
    if (pizzicato >= 0 && pizzicato < static_cast<int32_t>(std::size(PizzicatoNameTexts))) {
        m_pizzicato_name_box->setSelectedId(static_cast<unsigned int>(pizzicato));
    }
}

void Panel::onNoteNameChosen(unsigned int index) {
    // An index past the texts is ignored.
    if (index < std::size(NoteNameTexts)) {
        Store([&](UserConfig& preferences) { preferences.noteNameType = static_cast<ENoteNameType>(index); });
    }
}

void Panel::onPizzicatoNameChosen(unsigned int index) {
    if (index < std::size(PizzicatoNameTexts)) {
        Store([&](UserConfig& preferences) { preferences.pizzicatoNoteNameShowType = static_cast<int8_t>(index); });
    }
}

void Panel::onInitialProjectChosen(unsigned int index) {
    const Orv::SArray<Orv::SComboBoxOption>& options = m_initial_project_box->getOptions();
    if (index < static_cast<unsigned int>(options.size())) {
        // The option's value is the class name, or the "不创建" option's value set by
        // InitialProjectOptions.
        const Orv::U8String name = options[index].value;
        Store([&](UserConfig& preferences) { preferences.defaultInitProject = name; });
    }
}

void Panel::onPresetChosen(unsigned int preset) {
    UserConfig* preferences = Preferences();
    if (preferences == nullptr) {
        return;
    }
    // The controls are refreshed before saving, so they show the preset even if saving fails.
    ApplyHabitPreset(*preferences, preset);
    refresh();
    SavePreferences();
}

void Panel::onPresetButtonClicked(const Orv::SPointerEvent& event) {
    Orv::SGuiApplication* application = Orv::SGuiApplication::Get();
    // The clicked button comes from the event; a missing application or widget opens nothing.
    Orv::SWidget* button = event.m_widget;
    if (application == nullptr || button == nullptr) {
        return;
    }
    // Opens under the button, its right edge on the button's.
    application->popupMenu(m_window.getPosition() + button->getGeometry().getAbsolutePosition(), &m_preset_menu,
                           &m_window, button->getGeometry().getSize(), Orv::EWindowPopupDirection::BelowRight,
                           Orv::SArray<Orv::SControlWidget*>());
}

void Panel::onResetClicked(const Orv::SPointerEvent&) {
    UserConfig* preferences = Preferences();
    if (preferences == nullptr) {
        return;
    }
    // Same order as a preset: rewrite, refresh, save.
    ResetToDefaults(*preferences);
    refresh();
    SavePreferences();
}

} // namespace Qvk
