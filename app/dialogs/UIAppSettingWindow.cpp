/*
 * Builds the application settings window: a column of page buttons, a thin dividing line and a
 * scrolling content box. onConstruct builds all five pages at once and keeps each page's content
 * in m_pages. Selecting a page swaps its content into the scroll box and marks its button, so
 * unshown pages stay detached until onDestruct destroys them. Each change handler writes the value
 * into the user configuration, applies it where a live object exists (MIDI input, editor, DPI) and
 * saves the preferences.
 */
#include "app/dialogs/UIAppSettingWindow.h"

#include "app/dialogs/UIAppSettingWindowAudioPanel.h"
#include "app/dialogs/UIAppSettingWindowParts.h"
#include "app/dialogs/UIAppSettingWindowPersonalizationPanel.h"
#include "app/services/AppHost.h"
#include "app/services/ProgramHost.h"
#include "app/services/UserConfig.h"
#include "app/ui/DialogLook.h"
#include "app/ui/UIDividingLine.h"
#include "app/ui/WindowLook.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SCheckBox.h"
#include "orvgui/controls/SComboBox.h"
#include "orvgui/controls/SComboBoxOption.h"
#include "orvgui/controls/SDoubleSpinBox.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SScrollBox.h"
#include "orvgui/controls/SSpinBox.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SWidget_Style.h"
#include "orvgui/widget/SLabel.h"
#include "orvgui/widget/SPointerEvent.h"
#include "orvgui/xml/SWidgetRef.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/player/MidiInput.h"

#include <climits>

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIAppSettingWindow, Orv::SWindow);
ORV_REFLECT_FIELDS(UIAppSettingWindow) {}

namespace {

using namespace AppSettingParts;
using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

// Shown before advanced mixing is unlocked; only the first button of that message confirms the
// unlock.
const char* const UnlockWarning =
    "如果不了解混音知识，不建议解锁！\n默认对高级混音功能进行限制的原因是随意调整混音参数可能会导致音量异常造成设备损坏"
    "，甚至是听力损伤！*不要佩戴耳机*！\n确认要解锁吗？（其实目前也是很难用到）";

// The state names the page buttons switch between; the "selected" state has its own background
// colour.
const Orv::U8String SelectedState("selected");
const Orv::U8String NormalState("normal");

// Null when there is no editor or the editor has no MIDI input; callers then skip the live update.
MidiInput* CurrentMidiInput() {
    Editor* editor = AppHost::Get().getEditor();
    return editor != nullptr ? editor->getMidiInput() : nullptr;
}

} // namespace

void UIAppSettingWindow::ConstructArgs::construct() {
    Orv::SWindow::ConstructArgs::construct();
    // Base defaults are applied first, then this window's entry in the program's look.
    WindowLook::Apply("UIAppSettingWindow", *this);
}

// Both panels are made here with a reference to the window, but they build their widgets only in
// onConstruct.
UIAppSettingWindow::UIAppSettingWindow()
    : m_personalization_panel(std::make_unique<PersonalizationPanel>(*this)),
      m_audio_panel(std::make_unique<AudioPanel>(*this)) {}

UIAppSettingWindow::~UIAppSettingWindow() = default;

UIAppSettingWindow::ConstructArgs UIAppSettingWindow::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIAppSettingWindow::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UIAppSettingWindow::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SWindow::onConstruct(args);
    // Read before the audio page is built. Each panel is refreshed right after its own build.
    m_audio_panel->readOpenSystem();

    // Each page's button starts null and is filled in by buildPageButtons, so the pages must exist
    // before it runs.
    m_pages.append(Page{Orv::U8String("音频"), nullptr, m_audio_panel->build()});
    m_audio_panel->refresh();
    m_pages.append(Page{Orv::U8String("MIDI"), nullptr, buildMidiPage()});
    m_pages.append(Page{Orv::U8String("个性化"), nullptr, m_personalization_panel->build()});
    m_personalization_panel->refresh();
    m_pages.append(Page{Orv::U8String("界面"), nullptr, buildInterfacePage()});
    m_pages.append(Page{Orv::U8String("编辑"), nullptr, buildEditingPage()});

    // Order matters: buildFrame makes the page list and content box that buildPageButtons and
    // selectPage use, and selectPage needs the buttons. The first page, 音频, is shown first.
    buildFrame();
    buildPageButtons();
    selectPage(m_pages[0]);
}

void UIAppSettingWindow::buildFrame() {
    Orv::SStackBox::ConstructArgs listArgs = Orv::SVerticalBox::MakeConstructArgs();
    // The left column. Its only children are the page buttons, which selectPage relies on.
    m_page_list = Make<Orv::SVerticalBox>(listArgs);

    UIDividingLine::ConstructArgs lineArgs = UIDividingLine::MakeConstructArgs();
    // White at 10% opacity, drawn between the page list and the content.
    lineArgs.color = Orv::SColorF(1.0f, 1.0f, 1.0f, 0.1f);

    Orv::SScrollBox::ConstructArgs contentArgs = Orv::SScrollBox::MakeConstructArgs();
    StyleOf<Orv::SWidget_Style>(contentArgs).Fill(true, true).Margin(Orv::SRectF(5.0f), true);
    m_content_box = Make<Orv::SScrollBox>(contentArgs);

    Orv::SStackBox::ConstructArgs frame = Orv::SHorizontalBox::MakeConstructArgs();
    frame.PushChild(0)[m_page_list].PushChild(0)[Make<UIDividingLine>(lineArgs)].PushChild(0)[m_content_box];
    addWidget(Make<Orv::SHorizontalBox>(frame), INT_MAX, 0);
}

void UIAppSettingWindow::buildPageButtons() {
    Orv::SButtonBox::ConstructArgs prototype = Orv::SButtonBox::MakeConstructArgs();
    StyleOf<Orv::SButtonBox_Style>(prototype).Width(80.0f, true).Height(30.0f, true);
    if (auto* selected = dynamic_cast<Orv::SButtonBox_Style*>(prototype.getState(SelectedState))) {
        selected->BackgroundColor(Orv::SColorF(0.29f, 0.55f, 0.92f), true);
    }
    if (auto* hover = dynamic_cast<Orv::SButtonBox_Style*>(prototype.getState(Orv::U8String("hover")))) {
        hover->BackgroundColor(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.1f), true);
    }
    // A widget reference is used instead of a raw this, so the handler can check that the window
    // is still alive before using it.
    const Orv::SWidgetRef<UIAppSettingWindow> self(this);
    for (Page& page : m_pages) {
        // Each button copies the prototype, so all of them share the same size and state colours.
        Orv::SButtonBox::ConstructArgs args = prototype;
        Orv::SLabel::ConstructArgs label;
        label.Text(page.name);
        StyleOf<Orv::SWidget_Style>(label).HAlign(Orv::EHAlign::Center, true).VAlign(Orv::EVAlign::Center, true);
        args.PushChild(0)[Make<Orv::SLabel>(label)];
        args.MouseClick(Orv::SButtonBox::ClickDelegate([self](const Orv::SPointerEvent& event) {
            UIAppSettingWindow* window = self.get();
            if (window == nullptr || window->isDestroyed()) {
                return;
            }
            for (const Page& candidate : window->m_pages) {
                // The page is found by comparing each page's button with the widget that received
                // the click.
                if (candidate.button == event.m_widget) {
                    window->selectPage(candidate);
                    return;
                }
            }
        }));
        page.button = Make<Orv::SButtonBox>(args);
        m_page_list->addWidget(page.button, INT_MAX, 0);
    }
}

void UIAppSettingWindow::selectPage(const Page& page) {
    for (Orv::SWidget* button : m_page_list->getChildren()) {
        // Every child of the list is set to either selected or normal, so at most one button is
        // marked.
        button->setState(button == page.button ? SelectedState : NormalState, true, false);
    }
    // The content removed here is still held in m_pages; onDestruct destroys any content that is
    // left without a parent.
    m_content_box->clearChildren();
    if (page.content != nullptr) {
        m_content_box->addWidget(page.content, INT_MAX, 0);
    }
}

// The shown page is the one whose content has a parent. Returns null if no page's content has one.
const UIAppSettingWindow::Page* UIAppSettingWindow::getSelectedPage() const {
    for (const Page& page : m_pages) {
        if (page.content != nullptr && page.content->getParent() != nullptr) {
            return &page;
        }
    }
    return nullptr;
}

Orv::SWidget* UIAppSettingWindow::buildMidiPage() {
    // Built-in defaults fill the controls when there are no preferences.
    const UserConfig defaults;
    const UserConfig* preferences = Preferences();
    const UserConfig& shown = preferences != nullptr ? *preferences : defaults;

    m_midi_device_box = MakeComboBox(240.0f, Forward(*this, &UIAppSettingWindow::onMidiDeviceChosen));

    Orv::SSpinBox::ConstructArgs transposeArgs = Orv::SSpinBox::MakeConstructArgs();
    // Transpose ranges from -255 to 255 in steps of 1.
    transposeArgs.m_minimum_value = -255;
    transposeArgs.m_maximum_value = 255;
    transposeArgs.m_single_step = 1;
    transposeArgs.m_value = shown.transpose;
    transposeArgs.ValueChanged(Forward(*this, &UIAppSettingWindow::onTransposeChanged));
    m_transpose_box = Make<Orv::SSpinBox>(transposeArgs);

    Orv::SVerticalBox* page = MakeColumn();
    page->addWidget(MakeRow("MIDI设备: ", m_midi_device_box), INT_MAX, 0);
    page->addWidget(MakeRow("输入移调: ", m_transpose_box), INT_MAX, 0);
    // Filled after the box exists; the selection then follows the stored device id.
    fillMidiDevices();
    return page;
}

void UIAppSettingWindow::fillMidiDevices() {
    m_midi_device_box->clearOptions();
    // The "None" option comes first with value -1, so an option's index equals its device id plus
    // one.
    m_midi_device_box->addOption(Orv::SComboBoxOption(Orv::U8String("None"), Orv::U8String("-1"), false));
    if (MidiInput* input = CurrentMidiInput()) {
        const int count = input->getDevicesCount();
        for (int device = 0; device < count; ++device) {
            m_midi_device_box->addOption(
                Orv::SComboBoxOption(input->getDeviceName(device), Orv::U8String::FromInt32(device), false));
        }
    }
    const UserConfig* preferences = Preferences();
    // Example: id 2 gives position 3, the third listed device, and id -1 gives 0, None. With two
    // devices (three options) and id 5, position 6 is out of range, so the box is given 3, one
    // past the end.
    const int64_t position = static_cast<int64_t>(preferences != nullptr ? preferences->midiDeviceId : -1) + 1;
    const int64_t options = m_midi_device_box->getOptions().size();
    // A device that is no longer listed selects nothing: the box shows an empty text.
    m_midi_device_box->setSelectedId(
        static_cast<unsigned int>(position >= 0 && position < options ? position : options));
}

Orv::SWidget* UIAppSettingWindow::buildInterfacePage() {
    const UserConfig defaults;
    const UserConfig* preferences = Preferences();
    const UserConfig& shown = preferences != nullptr ? *preferences : defaults;

    Orv::SDoubleSpinBox::ConstructArgs dpiArgs = Orv::SDoubleSpinBox::MakeConstructArgs();
    // The scale ranges from 0.5 to 2.0 in steps of 0.1.
    dpiArgs.m_minimum_value = 0.5;
    dpiArgs.m_maximum_value = 2.0;
    dpiArgs.m_single_step = 0.1f;
    dpiArgs.m_value = shown.dpiScale;
    dpiArgs.ValueChanged(Forward(*this, &UIAppSettingWindow::onDpiChanged));
    m_dpi_box = Make<Orv::SDoubleSpinBox>(dpiArgs);

    Orv::SLabel::ConstructArgs noteArgs;
    noteArgs.Text(
        Orv::U8String("*注意：DPI缩放值如果不是整数倍，会出现像素对齐问题！建议使用 2.0、1.5、1.25... 这样的数值"));
    StyleOf<Orv::SLabel_Style>(noteArgs).AutoWarp(true, true);

    Orv::SVerticalBox* page = MakeColumn();
    page->addWidget(MakeRow("界面缩放 (DPI): ", m_dpi_box), INT_MAX, 0);
    page->addWidget(Make<Orv::SLabel>(noteArgs), INT_MAX, 0);
    return page;
}

Orv::SWidget* UIAppSettingWindow::buildEditingPage() {
    const UserConfig defaults;
    const UserConfig* preferences = Preferences();
    const UserConfig& shown = preferences != nullptr ? *preferences : defaults;

    Orv::SSpinBox::ConstructArgs undoArgs = Orv::SSpinBox::MakeConstructArgs();
    // Undo levels range from 1 to 65536.
    undoArgs.m_minimum_value = 1;
    undoArgs.m_maximum_value = 65536;
    undoArgs.m_single_step = 1;
    undoArgs.m_value = shown.maxUndoLevels;
    undoArgs.ValueChanged(Forward(*this, &UIAppSettingWindow::onUndoLevelsChanged));
    m_undo_levels_box = Make<Orv::SSpinBox>(undoArgs);

    m_unlock_box = MakeSwitch(Forward(*this, &UIAppSettingWindow::onUnlockChanged));
    m_unlock_box->setChecked(shown.advancedMixingFeaturesUnlocked);

    Orv::SVerticalBox* page = MakeColumn();
    page->addWidget(MakeRow("最大撤消次数: ", m_undo_levels_box), INT_MAX, 0);
    page->addWidget(MakeRow("解锁高级混音功能: ", m_unlock_box), INT_MAX, 0);
    return page;
}

void UIAppSettingWindow::onMidiDeviceChosen(unsigned int index) {
    UserConfig* preferences = Preferences();
    const Orv::SArray<Orv::SComboBoxOption>& options = m_midi_device_box->getOptions();
    // An out-of-range index, or missing preferences, leaves everything unchanged.
    if (preferences == nullptr || index >= static_cast<unsigned int>(options.size())) {
        return;
    }
    // The option's value text is parsed back, so choosing None stores -1. The MIDI input is
    // reopened before the preferences are saved.
    preferences->midiDeviceId = options[index].value.toInt32();
    if (ProgramHost* application = ProgramHost::Get()) {
        application->reopenMidiInput();
    }
    SavePreferences();
}

void UIAppSettingWindow::onTransposeChanged(int32_t value) {
    UserConfig* preferences = Preferences();
    if (preferences == nullptr) {
        return;
    }
    preferences->transpose = value;
    // The live input shifts by it from the next key on.
    if (MidiInput* input = CurrentMidiInput()) {
        input->setInputTranspose(value);
    }
    SavePreferences();
}

void UIAppSettingWindow::onDpiChanged(double value) {
    ProgramHost* application = ProgramHost::Get();
    if (application == nullptr) {
        return;
    }
    // Unlike the other handlers, this one needs ProgramHost itself. The multiplier goes to the
    // application, and the main frame is laid out and repainted at the new scale.
    application->setDpiMultiplier(static_cast<float>(value));
    if (Orv::SAbstractWindow* mainWindow = application->getMainFrame()) {
        mainWindow->invalidate(Orv::EInvalidFlag::Paint | Orv::EInvalidFlag::Layout, false);
    }
    application->getUserConfig().dpiScale = static_cast<float>(value);
    SavePreferences();
}

void UIAppSettingWindow::onUndoLevelsChanged(int32_t value) {
    UserConfig* preferences = Preferences();
    if (preferences == nullptr) {
        return;
    }
    if (Editor* editor = AppHost::Get().getEditor()) {
        // The editor gets the new limit at once; the preference is written even when there is no
        // editor.
        editor->setMaxUndoLevels(static_cast<uint32_t>(value));
    }
    preferences->maxUndoLevels = value;
    SavePreferences();
}

void UIAppSettingWindow::onUnlockChanged(bool checked) {
    ProgramHost* application = ProgramHost::Get();
    if (application == nullptr) {
        return;
    }
    if (!checked) {
        // Locking again needs no confirmation and is saved at once.
        application->getUserConfig().advancedMixingFeaturesUnlocked = false;
        SavePreferences();
        return;
    }
    // Nothing is written until the user confirms; a close of the message counts as "取消".
    application->showMessage(Orv::U8String("警告"), Orv::U8String(UnlockWarning), 3, 3, 1,
                             AnswerTo(this, &UIAppSettingWindow::onUnlockAnswered), nullptr,
                             MessageClose::SecondButton);
}

// Answer 0 stores the box's current state. Any other answer, or missing preferences, unchecks the
// box instead.
void UIAppSettingWindow::onUnlockAnswered(int button) {
    UserConfig* preferences = Preferences();
    if (button == 0 && preferences != nullptr) {
        preferences->advancedMixingFeaturesUnlocked = m_unlock_box->isChecked();
        SavePreferences();
        return;
    }
    m_unlock_box->setChecked(false);
}

void UIAppSettingWindow::onDestruct() {
    for (Page& page : m_pages) {
        // Unshown pages have no parent, so they are outside the window's tree and are destroyed
        // here. The shown page belongs to the window's tree.
        if (page.content != nullptr && page.content->getParent() == nullptr && !page.content->isDestroyed()) {
            page.content->destroyAll(false);
        }
    }
    // Focus is handed back to the parent window before the base class tears this window down.
    DialogLook::FocusParent(getParentWindow());
    Orv::SWindow::onDestruct();
}

void UIAppSettingWindow::onCloseButtonClick() {
    // Closes through the shared dialog helper, which destroys the window and everything in it.
    DialogLook::CloseDialog(*this);
}

} // namespace Qvk
