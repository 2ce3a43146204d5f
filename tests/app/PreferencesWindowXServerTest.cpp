// The preferences window of the running application on the private X server, driven with xdotool: one
// window per opening, page switching, and every change found in Config.json (read with jq) right after the
// step that made it. The audio page runs against a JACK server with its dummy driver and without any
// sound device. Pictures of the pages go to the test-output folder.

#include "app/dialogs/UIAppSettingWindow.h"
#include "app/dialogs/UIAppSettingWindowAudioPanel.h"
#include "app/dialogs/UIAppSettingWindowPersonalizationPanel.h"
#include "app/dialogs/UIMessageWindow.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/services/UserConfig.h"
#include "orvapp/window/SAppWindow.h"
#include "orvgui/controls/SButton.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SCheckBox.h"
#include "orvgui/controls/SComboBox.h"
#include "orvgui/controls/SComboBoxOption.h"
#include "orvgui/controls/SComboMenuWindow.h"
#include "orvgui/controls/SDoubleSpinBox.h"
#include "orvgui/controls/SMenuWindow.h"
#include "orvgui/controls/SScrollBox.h"
#include "orvgui/controls/SSpinBox.h"
#include "orvgui/controls/STextEditBox.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/widget/SGuiContext.h"
#include "orvgui/widget/SLabel.h"
#include "orvgui/xml/SWidgetRef.h"
#include "qvkeditor/audio/Audio.h"
#include "qvkeditor/audio/AudioDeviceInfo.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/player/MidiInput.h"
#include "qvkeditor/player/Player.h"
#include "tests/app/ApplicationXServerFixture.h"
#include "tests/app/UserFilesTestSupport.h"
#include "tests/qvkeditor/JackTestServer.h"
#include "tests/support/TestPng.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Orv::SWidget;
using Orv::U8String;
using Qvk::UIAppSettingWindow;
using UserFilesTesting::ReadText;
using AudioPanel = Qvk::UIAppSettingWindow::AudioPanel;
using PersonalizationPanel = Qvk::UIAppSettingWindow::PersonalizationPanel;

std::string Trim(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

class PreferencesWindowXServerTest : public AppTest::ApplicationXServerFixture {
protected:
    PreferencesWindowXServerTest() : ApplicationXServerFixture({"jq", "import"}) {}

    void TearDown() override {
        ApplicationXServerFixture::TearDown();
        m_jack.reset();
    }

    // Starts the application and waits for its main window (the first-use notice answered).
    void startProgram() {
        ASSERT_TRUE(startToMainWindow());
        ASSERT_TRUE(caughtUp(m_app->getMainWindow()));
        // The splash fades out over the window once it has handed on.
        ASSERT_TRUE(pumpUntil([&] { return m_app->getLaunchWindow() == nullptr; }));
    }
    // A JACK server with its dummy driver that the application's sound output finds; false (skipped) when
    // there is none.
    bool startJack(int rate, int period) {
        m_jack =
            std::make_unique<QvkTesting::JackTestServer>("qvk-prefs-" + std::to_string(getpid()), rate, period, false);
        if (!m_jack->problem().empty()) {
            return false;
        }
        m_environment.set("JACK_DEFAULT_SERVER", m_jack->name());
        m_environment.set("JACK_NO_START_SERVER", "1");
        return true;
    }

    // Opens the preferences through the application's opener and waits until the window is mapped.
    UIAppSettingWindow* openPreferences() {
        m_app->showAppSettingWindow();
        auto* window = dynamic_cast<UIAppSettingWindow*>(m_app->getAppSettingWindow());
        EXPECT_NE(window, nullptr);
        if (window == nullptr) {
            return nullptr;
        }
        m_xid = xidOf(window->getAppWindow());
        EXPECT_TRUE(pumpUntil([&] { return mapped(m_xid); }));
        EXPECT_TRUE(caughtUp(window));
        return window;
    }
    UIAppSettingWindow* window() const { return dynamic_cast<UIAppSettingWindow*>(m_app->getAppSettingWindow()); }

    // A left click in the middle of a widget of the preferences window, or of the window `xid`; pop-ups
    // (override-redirect, never activated) pass `activate` false.
    void click(SWidget* widget, const std::string& xid = "", bool activate = true) {
        const std::string id = xid.empty() ? m_xid : xid;
        const Orv::SRectF rect = widget->getGeometry().getPixelRect();
        ASSERT_GT(rect.right - rect.left, 0.0f);
        const int x = static_cast<int>((rect.left + rect.right) / 2.0f);
        const int y = static_cast<int>((rect.top + rect.bottom) / 2.0f);
        if (activate) {
            s_server->xdotool({"windowactivate", "--sync", id});
            pumpUntil([&] { return TestSupport::HasKeyboardFocus(id); }, 10.0);
        }
        s_server->xdotool({"mousemove", "--window", id, std::to_string(x - 2), std::to_string(y)});
        settleInput();
        s_server->xdotool({"mousemove", "--window", id, std::to_string(x), std::to_string(y)});
        // A busy machine may take a while to see the pointer arrive; a press before that finds no control.
        pumpUntil([&] { return Hovered(widget); }, 10.0);
        s_server->xdotool({"click", "1"});
        settleInput();
    }
    // Whether the front control under the pointer is the widget or lies inside it.
    static bool Hovered(SWidget* widget) {
        Orv::SAbstractWindow* root = widget->getRootWindow();
        Orv::SGuiContext* context = root != nullptr ? root->getContext() : nullptr;
        return context != nullptr && AppTest::FrontIsIn(context, widget);
    }
    void showPage(const char* name) {
        for (const UIAppSettingWindow::Page& page : window()->getPages()) {
            if (page.name == U8String(name)) {
                click(page.button);
                ASSERT_TRUE(pumpUntil([&] {
                    const UIAppSettingWindow::Page* shown = window()->getSelectedPage();
                    return shown != nullptr && shown->name == U8String(name);
                }));
                tickFrames(2);
                return;
            }
        }
        FAIL() << "no page " << name;
    }
    // Scrolls the content box so that the widget's row is in view.
    void reveal(SWidget* widget) {
        Orv::SScrollBox* box = window()->getContentBox();
        const float top = widget->getGeometry().getAbsolutePosition().y - box->getGeometry().getAbsolutePosition().y;
        const float height = box->getGeometry().getSize().y;
        if (top < 0.0f || top + widget->getGeometry().getSize().y > height) {
            box->setScrollPosition(box->getScrollPosition() + Orv::SVec2(0.0f, top - height / 2.0f), false);
            tickFrames(2);
        }
    }
    // Opens the combo box's list and clicks the option at `index`.
    void choose(Orv::SComboBox* box, unsigned int index) {
        reveal(box);
        click(box);
        Orv::SComboMenuWindow* list = nullptr;
        ASSERT_TRUE(pumpUntil([&] {
            list = dynamic_cast<Orv::SComboMenuWindow*>(m_app->getPopupedWindow());
            return list != nullptr && list->getAppWindow() != nullptr && mapped(xidOf(list->getAppWindow()));
        }));
        ASSERT_TRUE(caughtUp(list));
        ASSERT_LT(static_cast<int>(index), list->getRows()->getChildren().size());
        click(list->getRows()->getChild(index), xidOf(list->getAppWindow()), false);
        ASSERT_TRUE(pumpUntil([&] { return m_app->getPopupedWindow() == nullptr; }));
        tickFrames(2);
    }
    // Types a value into a spin box's field and confirms it with Return.
    void type(SWidget* field, const std::string& text) {
        reveal(field);
        click(field);
        s_server->pressKeys({"ctrl+a"});
        // "--": a text starting with "-" is not an option.
        s_server->xdotool({"type", "--", text});
        s_server->pressKeys({"Return"});
        settleInput();
    }
    void clickMessageButton(int index) {
        Qvk::UIMessageWindow* shown = message();
        ASSERT_NE(shown, nullptr);
        click(shown->getButtons()[static_cast<unsigned>(index)], xidOf(shown->getAppWindow()));
        ASSERT_TRUE(pumpUntil([&] { return m_app->getMessageQueue().empty(); }));
        tickFrames(2);
    }
    std::string configFile() const { return dataFolder() + "/Config.json"; }
    // A value of Config.json as jq prints it ("1.5", "true", "\"Pitch\"").
    std::string config(const std::string& path) const { return Trim(s_server->run({"jq", "-c", path, configFile()})); }
    std::string picture(const std::string& name) const {
        const std::string path = (TestSupport::TestOutputDir() / (name + ".png")).string();
        s_server->run({"import", "-window", m_xid, "png:" + path});
        return path;
    }

    std::unique_ptr<QvkTesting::JackTestServer> m_jack;
    std::string m_xid;
};

TEST_F(PreferencesWindowXServerTest, OpensOnceOnTheAudioPageAndWritesEveryChangeAtOnce) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    // A device that is not listed, and an input transpose that the live input takes from the start.
    m_app->getUserConfig().midiDeviceId = 3;
    m_app->getUserConfig().save();

    openPreferences();
    ASSERT_NE(openPreferences(), nullptr);
    EXPECT_EQ(mappedCount("首选项"), 1);
    UIAppSettingWindow* prefs = window();
    ASSERT_EQ(prefs->getPages().size(), 5);
    const char* const names[] = {"音频", "MIDI", "个性化", "界面", "编辑"};
    for (unsigned int i = 0; i < 5; ++i) {
        EXPECT_EQ(prefs->getPages()[i].name, U8String(names[i]));
    }
    ASSERT_NE(prefs->getSelectedPage(), nullptr);
    EXPECT_EQ(prefs->getSelectedPage()->name, U8String("音频"));
    EXPECT_EQ(prefs->getPages()[0].button->getCurrentState(), U8String("selected"));
    EXPECT_FALSE(picture("PreferencesWindow_Audio").empty());

    // MIDI: the stored device is not listed (no sequencer here lists only "None"), so the box is empty.
    ASSERT_NO_FATAL_FAILURE(showPage("MIDI"));
    EXPECT_EQ(prefs->getPages()[0].button->getCurrentState(), U8String("normal"));
    EXPECT_EQ(prefs->getPages()[1].button->getCurrentState(), U8String("selected"));
    Orv::SComboBox* devices = prefs->getMidiDeviceBox();
    ASSERT_GE(devices->getOptions().size(), 1);
    EXPECT_EQ(devices->getOptions()[0].name, U8String("None"));
    EXPECT_EQ(devices->getOptions()[0].value, U8String("-1"));
    EXPECT_EQ(devices->getSelectedOption(), nullptr);
    EXPECT_EQ(config(".midi.device_id"), "3");
    ASSERT_NO_FATAL_FAILURE(choose(devices, 0));
    EXPECT_EQ(config(".midi.device_id"), "-1");
    EXPECT_FALSE(m_app->getEditor()->getMidiInput()->isOpened());

    // The transpose stops at -255 and 255; the live input follows it.
    Orv::SSpinBox* transpose = prefs->getTransposeBox();
    type(transpose->getTextEdit(), "300");
    EXPECT_EQ(config(".midi.transpose"), "255");
    type(transpose->getTextEdit(), "-999");
    EXPECT_EQ(config(".midi.transpose"), "-255");
    EXPECT_EQ(m_app->getEditor()->getMidiInput()->getInputTranspose(), -255);
    EXPECT_FALSE(picture("PreferencesWindow_Midi").empty());

    // Editing: the undo depth stops at 1 and 65536 and reaches the editor.
    ASSERT_NO_FATAL_FAILURE(showPage("编辑"));
    Orv::SSpinBox* undo = prefs->getUndoLevelsBox();
    type(undo->getTextEdit(), "0");
    EXPECT_EQ(config(".editor.max_undo_levels"), "1");
    type(undo->getTextEdit(), "70000");
    EXPECT_EQ(config(".editor.max_undo_levels"), "65536");
    EXPECT_EQ(m_app->getEditor()->getMaxUndoLevels(), 65536u);
    // Typed but not confirmed: the page switch takes the focus, which confirms the number, and the page
    // shows it again when it comes back.
    reveal(undo->getTextEdit());
    click(undo->getTextEdit());
    s_server->pressKeys({"ctrl+a"});
    s_server->xdotool({"type", "321"});
    settleInput();
    ASSERT_NO_FATAL_FAILURE(showPage("MIDI"));
    EXPECT_EQ(config(".editor.max_undo_levels"), "321");
    EXPECT_EQ(prefs->getTransposeBox()->getValue(), -255);
    ASSERT_NO_FATAL_FAILURE(showPage("编辑"));
    EXPECT_EQ(undo->getValue(), 321);
    EXPECT_EQ(std::string(undo->getTextEdit()->getText().data()), "321");

    // Unlocking asks first: "取消" and a close of the message leave it locked, only "解锁" unlocks.
    Orv::SCheckBox* unlock = prefs->getUnlockBox();
    EXPECT_FALSE(unlock->isChecked());
    click(unlock->getButton());
    ASSERT_FALSE(waitForMessage("警告").empty());
    EXPECT_EQ(message()->getButtonSet(), 3);
    EXPECT_EQ(message()->getDefaultButton(), 1);
    EXPECT_EQ(config(".editor.advanced_mixing_features_unlocked"), "false");
    EXPECT_FALSE(picture("PreferencesWindow_Editing").empty());
    ASSERT_NO_FATAL_FAILURE(clickMessageButton(1));
    EXPECT_FALSE(unlock->isChecked());
    EXPECT_EQ(config(".editor.advanced_mixing_features_unlocked"), "false");

    click(unlock->getButton());
    const std::string asking = waitForMessage("警告");
    ASSERT_FALSE(asking.empty());
    ASSERT_NE(message()->getCloseButton(), nullptr);
    click(message()->getCloseButton(), asking);
    ASSERT_TRUE(pumpUntil([&] { return m_app->getMessageQueue().empty(); }));
    tickFrames(2);
    EXPECT_FALSE(unlock->isChecked()) << "a closed confirmation counts as 取消";
    EXPECT_EQ(config(".editor.advanced_mixing_features_unlocked"), "false");

    click(unlock->getButton());
    ASSERT_FALSE(waitForMessage("警告").empty());
    ASSERT_NO_FATAL_FAILURE(clickMessageButton(0));
    EXPECT_TRUE(unlock->isChecked());
    EXPECT_EQ(config(".editor.advanced_mixing_features_unlocked"), "true");
    EXPECT_TRUE(m_app->getUserConfig().advancedMixingFeaturesUnlocked);

    click(unlock->getButton());
    EXPECT_TRUE(m_app->getMessageQueue().empty()) << "unchecking asks nothing";
    EXPECT_FALSE(unlock->isChecked());
    EXPECT_EQ(config(".editor.advanced_mixing_features_unlocked"), "false");

    // Interface: the scale goes into effect at once and is stored as a number; the box stops at 0.5 and 2.
    ASSERT_NO_FATAL_FAILURE(showPage("界面"));
    Orv::SDoubleSpinBox* dpi = prefs->getDpiBox();
    type(dpi->getTextEdit(), "1.5");
    EXPECT_EQ(config(".ui.dpi_scale"), "1.5");
    EXPECT_EQ(config(".ui.dpi_scale | type"), "\"number\"");
    EXPECT_FLOAT_EQ(m_app->getDpiMultiplier(), 1.5f);
    EXPECT_FALSE(picture("PreferencesWindow_Interface_1.5").empty());
    type(dpi->getTextEdit(), "9");
    EXPECT_EQ(config(".ui.dpi_scale"), "2");
    type(dpi->getTextEdit(), "0.1");
    EXPECT_EQ(config(".ui.dpi_scale"), "0.5");
    type(dpi->getTextEdit(), "1");
    EXPECT_EQ(config(".ui.dpi_scale"), "1");
    EXPECT_FLOAT_EQ(m_app->getDpiMultiplier(), 1.0f);

    // Opened again: a new window with the stored values, on the audio page.
    const Orv::SWidgetRef<UIAppSettingWindow> first(prefs);
    UIAppSettingWindow* again = openPreferences();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(first.get() == nullptr || first->isDestroyed());
    EXPECT_EQ(mappedCount("首选项"), 1);
    EXPECT_EQ(again->getSelectedPage()->name, U8String("音频"));
    EXPECT_EQ(again->getTransposeBox()->getValue(), -255);
    EXPECT_EQ(again->getUndoLevelsBox()->getValue(), 321);
    EXPECT_EQ(again->getMidiDeviceBox()->getSelectedId(), 0u);
    EXPECT_FALSE(again->getUnlockBox()->isChecked());

    // Closing keeps everything as it was saved.
    const std::string saved = ReadText(configFile());
    const Orv::SWidgetRef<UIAppSettingWindow> second(again);
    click(again->getCloseButton());
    ASSERT_TRUE(pumpUntil([&] { return second.get() == nullptr || second->isDestroyed(); }));
    EXPECT_EQ(ReadText(configFile()), saved);
}

// Rows 5 to 12 and 14 of the page, by their Config.json keys, in page order.
const char* const HabitKeys[] = {
    "disable_direct_box_select",
    "disable_right_drag",
    "disable_midi_view_right_menu",
    "disable_double_click_put_note",
    "disable_double_click_delete_note",
    "right_delete_note",
    "default_tool_drawnote",
    "disable_direct_note_select",
    "auto_filp_page",
};
const int HabitRows[] = {5, 6, 7, 8, 9, 10, 11, 12, 14};

TEST_F(PreferencesWindowXServerTest, HabitPresetsAndTheResetWriteTheirRowsAndNoOthers) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    // Rows 1 to 4, 13 and 15 away from their defaults, and the preference the page has no row for.
    Qvk::UserConfig& stored = m_app->getUserConfig();
    stored.noteNameType = Qvk::ENoteNameType::Solfege;
    stored.localOctaveNumbering = false;
    stored.classicMidiViewStyle = true;
    stored.classicMidiViewStyleForce8NoteGrid = true;
    stored.pizzicatoNoteNameShowType = 2;
    stored.defaultInitProject = U8String("Instrument_Preset_PaperStripMusicBox_20Note");
    stored.tonicNoteName = true;
    stored.save();

    ASSERT_NE(openPreferences(), nullptr);
    ASSERT_NO_FATAL_FAILURE(showPage("个性化"));
    PersonalizationPanel& panel = window()->getPersonalizationPanel();
    EXPECT_EQ(panel.getNoteNameBox()->getSelectedOption()->name, U8String("唱名"));
    EXPECT_EQ(panel.getPizzicatoNameBox()->getSelectedOption()->name, U8String("一直显示"));
    EXPECT_EQ(panel.getInitialProjectBox()->getSelectedOption()->name, U8String("20音纸带音乐盒(预设)"));
    EXPECT_FALSE(panel.getSwitch(0)->isChecked());
    EXPECT_TRUE(panel.getSwitch(1)->isChecked());
    EXPECT_FALSE(picture("PreferencesWindow_Personalization").empty());

    const auto expectUntouchedRows = [&] {
        EXPECT_EQ(config(".editor.notename_type"), "\"Solfege\"");
        EXPECT_EQ(config(".editor.notename_local_octave_id"), "false");
        EXPECT_EQ(config(".editor.classic_midiview_style"), "true");
        EXPECT_EQ(config(".editor.classic_midiview_style_force_8note_grid"), "true");
        EXPECT_EQ(config(".editor.pizzicato_note_name_show_type"), "2");
        EXPECT_EQ(config(".editor.default_init_project"), "\"Instrument_Preset_PaperStripMusicBox_20Note\"");
        EXPECT_EQ(config(".editor.tonic_notename"), "true");
    };

    struct Case {
        unsigned int item;
        const char* name;
        std::vector<int> checkedRows;
    };
    const Case cases[] = {
        {1, "经典组合 (旧版默认)", {5, 7, 8, 9, 10, 14}},
        {2, "新清爽组合 (右键删除 + 禁用直接单选、拖动、菜单)", {6, 7, 9, 10, 12}},
        {0, "默认", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every habit starts opposite to what the preset gives, so each one must be written.
        for (size_t i = 0; i < std::size(HabitRows); ++i) {
            const bool checked =
                std::find(c.checkedRows.begin(), c.checkedRows.end(), HabitRows[i]) != c.checkedRows.end();
            stored.*PersonalizationPanel::HabitPreferences()[i] = !checked;
        }
        stored.save();

        reveal(panel.getPresetButton());
        click(panel.getPresetButton());
        Orv::SMenuWindow* menu = nullptr;
        ASSERT_TRUE(pumpUntil([&] {
            menu = dynamic_cast<Orv::SMenuWindow*>(m_app->getPopupedWindow());
            return menu != nullptr && menu->getAppWindow() != nullptr && mapped(xidOf(menu->getAppWindow()));
        }));
        ASSERT_TRUE(caughtUp(menu));
        ASSERT_EQ(menu->getRowList()->getChildren().size(), 3);
        // The menu opens right under the button, their right edges together (a few pixels of panel margin
        // apart).
        const TestSupport::XWindowRect shown = geometry(m_xid);
        const Orv::SRectF button = panel.getPresetButton()->getGeometry().getPixelRect();
        const TestSupport::XWindowRect list = geometry(xidOf(menu->getAppWindow()));
        EXPECT_NEAR(list.y, shown.y + button.bottom, 12.0) << "menu top " << list.y;
        EXPECT_NEAR(list.x + list.width, shown.x + button.right, 12.0) << "menu right " << list.x + list.width;
        SWidget* row = menu->getRowList()->getChild(c.item);
        click(row, xidOf(menu->getAppWindow()), false);
        ASSERT_TRUE(pumpUntil([&] { return m_app->getPopupedWindow() == nullptr; }));
        tickFrames(2);

        for (size_t i = 0; i < std::size(HabitRows); ++i) {
            SCOPED_TRACE(HabitKeys[i]);
            const bool checked =
                std::find(c.checkedRows.begin(), c.checkedRows.end(), HabitRows[i]) != c.checkedRows.end();
            EXPECT_EQ(config(std::string(".editor.") + HabitKeys[i]), checked ? "true" : "false");
            // The habit switches are check boxes 4 to 11 (rows 5 to 12) and 12 (row 14) of the page.
            EXPECT_EQ(panel.getSwitch(static_cast<unsigned int>(i) + 3)->isChecked(), checked);
        }
        expectUntouchedRows();
    }

    // The note-name style is stored by its name.
    ASSERT_NO_FATAL_FAILURE(choose(panel.getNoteNameBox(), 4));
    EXPECT_EQ(config(".editor.notename_type"), "\"Number\"");
    ASSERT_NO_FATAL_FAILURE(choose(panel.getPizzicatoNameBox(), 1));
    EXPECT_EQ(config(".editor.pizzicato_note_name_show_type"), "1");
    const Orv::SArray<Orv::SComboBoxOption>& projects = panel.getInitialProjectBox()->getOptions();
    unsigned int general = 0;
    for (int i = 0; i < projects.size(); ++i) {
        if (projects[static_cast<unsigned>(i)].value == U8String("GeneralInstrument")) {
            general = static_cast<unsigned int>(i);
        }
    }
    ASSERT_NE(general, 0u);
    ASSERT_NO_FATAL_FAILURE(choose(panel.getInitialProjectBox(), general));
    EXPECT_EQ(config(".editor.default_init_project"), "\"GeneralInstrument\"");
    reveal(panel.getSwitch(1)->getButton());
    click(panel.getSwitch(1)->getButton());
    EXPECT_EQ(config(".editor.classic_midiview_style"), "false");

    // The reset puts the page's fifteen rows back and nothing else.
    stored.rightDeleteNote = true;
    stored.save();
    reveal(panel.getResetButton());
    click(panel.getResetButton());
    EXPECT_EQ(config(".editor.notename_type"), "\"PitchAndGID\"");
    EXPECT_EQ(config(".editor.notename_local_octave_id"), "true");
    EXPECT_EQ(config(".editor.classic_midiview_style"), "false");
    EXPECT_EQ(config(".editor.classic_midiview_style_force_8note_grid"), "false");
    for (const char* key : HabitKeys) {
        EXPECT_EQ(config(std::string(".editor.") + key), "false") << key;
    }
    EXPECT_EQ(config(".editor.pizzicato_note_name_show_type"), "0");
    EXPECT_EQ(config(".editor.default_init_project"), "\"\"");
    EXPECT_EQ(config(".editor.tonic_notename"), "true");
    EXPECT_EQ(panel.getNoteNameBox()->getSelectedOption()->name, U8String("音名+编号"));
    EXPECT_TRUE(panel.getSwitch(0)->isChecked());
    for (unsigned int i = 1; i < 12; ++i) {
        EXPECT_FALSE(panel.getSwitch(i)->isChecked()) << i;
    }
    EXPECT_EQ(panel.getPizzicatoNameBox()->getSelectedOption()->name, U8String("隐藏"));
    EXPECT_EQ(panel.getInitialProjectBox()->getSelectedOption()->name, U8String("不创建"));
    EXPECT_FALSE(picture("PreferencesWindow_Personalization_Reset").empty());
}

TEST_F(PreferencesWindowXServerTest, AudioPageShowsTheOpenJackDeviceAndReopensWhatIsChosen) {
    if (!startJack(44100, 1024)) {
        QVK_SKIP_OR_FAIL(m_jack->problem());
    }
    ASSERT_NO_FATAL_FAILURE(startProgram());
    const Orv::SArray<AudioDeviceInfo> jack = Qvk::Audio::GetAudioDevices(EAudioSystem_JACK);
    ASSERT_FALSE(jack.empty()) << "PortAudio lists no JACK output";
    Qvk::UserConfig& stored = m_app->getUserConfig();
    stored.audioDeviceId = jack[0].index;
    stored.sampleRate = 44100;
    stored.bufferSize = 1024;
    m_app->restartAudioDevice();
    Qvk::Audio* audio = m_app->getEditor()->getPlayer()->getAudio();
    ASSERT_TRUE(audio->isOpened());

    ASSERT_NE(openPreferences(), nullptr);
    AudioPanel& panel = window()->getAudioPanel();
    EXPECT_EQ(panel.getSystem(), EAudioSystem_JACK);
    ASSERT_NE(panel.getSystemBox()->getSelectedOption(), nullptr);
    EXPECT_EQ(panel.getSystemBox()->getSelectedOption()->name, U8String("JACK"));
    ASSERT_EQ(panel.getDeviceBox()->getOptions().size(), jack.size());
    ASSERT_NE(panel.getDeviceBox()->getSelectedOption(), nullptr);
    EXPECT_EQ(panel.getDeviceBox()->getSelectedOption()->name, jack[0].name);
    EXPECT_EQ(panel.getDeviceBox()->getSelectedOption()->value, U8String::FromInt32(jack[0].index));
    EXPECT_EQ(panel.getSampleRateBox()->getSelectedOption()->name, U8String("44100"));
    EXPECT_EQ(panel.getBufferBox()->getSelectedOption()->name, U8String("1024"));
    EXPECT_EQ(panel.getLatencyLabel()->getText(), U8String("延迟: 23ms"));
    EXPECT_EQ(panel.getSystemBox()->getOptions().size(), 3) << "ALSA, JACK and OSS; no ASIO";
    EXPECT_FALSE(picture("PreferencesWindow_AudioJack").empty());

    // Another system: its first device (or none), whatever was chosen before.
    const Orv::SArray<AudioDeviceInfo> alsa = Qvk::Audio::GetAudioDevices(EAudioSystem_ALSA);
    ASSERT_NO_FATAL_FAILURE(choose(panel.getSystemBox(), 0));
    EXPECT_EQ(panel.getSystem(), EAudioSystem_ALSA);
    EXPECT_EQ(config(".audio.device_id"), alsa.empty() ? "-1" : std::to_string(alsa[0].index));
    EXPECT_EQ(panel.getDeviceBox()->getOptions().size(), alsa.size());
    // Back to JACK: its first device is stored and opened.
    audio->close();
    ASSERT_NO_FATAL_FAILURE(choose(panel.getSystemBox(), 1));
    EXPECT_EQ(config(".audio.device_id"), std::to_string(jack[0].index));
    EXPECT_TRUE(audio->isOpened());
    EXPECT_EQ(audio->getDeviceInfo().index, jack[0].index);
    EXPECT_EQ(panel.getDeviceBox()->getSelectedOption()->name, jack[0].name);

    // The buffer size and the rate reopen the device; the latency follows the request.
    ASSERT_NO_FATAL_FAILURE(choose(panel.getBufferBox(), 4));
    EXPECT_EQ(config(".audio.buffer_size"), "256");
    EXPECT_EQ(audio->getBufferSize(), 256);
    EXPECT_EQ(panel.getLatencyLabel()->getText(), U8String("延迟: 5ms"));
    // The JACK server runs at 44100 Hz and refuses 22050: the device opens at its own rate, the choice is kept,
    // and the latency is that of what runs.
    ASSERT_NO_FATAL_FAILURE(choose(panel.getSampleRateBox(), 0));
    EXPECT_EQ(config(".audio.freq"), "22050");
    EXPECT_TRUE(audio->isOpened());
    EXPECT_EQ(audio->getFreq(), 44100);
    EXPECT_EQ(panel.getLatencyLabel()->getText(), U8String("延迟: 5ms"));

    // The device list reports every choice, also of the device already open.
    audio->close();
    ASSERT_NO_FATAL_FAILURE(choose(panel.getDeviceBox(), 0));
    EXPECT_EQ(config(".audio.device_id"), std::to_string(jack[0].index));
    EXPECT_EQ(audio->getDeviceInfo().index, jack[0].index);
    // ASIO is not offered here and its stored switch stays as it was.
    EXPECT_EQ(config(".audio.asio_enabled"), "false");
    audio->close();
}

TEST_F(PreferencesWindowXServerTest, AudioPageWithoutAnyDeviceShowsEmptyLists) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    if (!Qvk::Audio::GetAudioDevices(EAudioSystem_ALSA).empty() ||
        !Qvk::Audio::GetAudioDevices(EAudioSystem_JACK).empty()) {
        GTEST_SKIP() << "this machine has a sound device";
    }
    ASSERT_NE(openPreferences(), nullptr);
    AudioPanel& panel = window()->getAudioPanel();
    EXPECT_TRUE(panel.getDeviceBox()->getOptions().empty());
    EXPECT_EQ(panel.getDeviceBox()->getSelectedOption(), nullptr);
    EXPECT_EQ(panel.getLatencyLabel()->getText(), U8String("延迟: 23ms"));
    EXPECT_FALSE(picture("PreferencesWindow_AudioNoDevice").empty());
    for (unsigned int system = 0; system < 3; ++system) {
        ASSERT_NO_FATAL_FAILURE(choose(panel.getSystemBox(), system));
        EXPECT_EQ(panel.getSystem(), AudioPanel::Systems()[system].system);
        EXPECT_EQ(config(".audio.device_id"), "-1");
        EXPECT_TRUE(panel.getDeviceBox()->getOptions().empty());
    }
    EXPECT_FALSE(m_app->getEditor()->getPlayer()->getAudio()->isOpened());
}

// Writes fail in the data folder: read-only for a normal user; for the superuser, who writes into any
// folder, a file-size limit stops the write half-way instead.
class FailingWrites {
public:
    explicit FailingWrites(const std::string& folder) : m_folder(folder) {
        if (geteuid() != 0) {
            m_chmod = ::chmod(folder.c_str(), 0555) == 0;
            return;
        }
        getrlimit(RLIMIT_FSIZE, &m_previous);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = m_previous;
        small.rlim_cur = 64;
        m_limited = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FailingWrites() {
        if (m_chmod) {
            ::chmod(m_folder.c_str(), 0700);
        }
        if (m_limited) {
            setrlimit(RLIMIT_FSIZE, &m_previous);
            std::signal(SIGXFSZ, m_handler);
        }
    }
    FailingWrites(const FailingWrites&) = delete;
    FailingWrites& operator=(const FailingWrites&) = delete;

    bool active() const { return m_chmod || m_limited; }

private:
    std::string m_folder;
    bool m_chmod = false;
    bool m_limited = false;
    rlimit m_previous{};
    void (*m_handler)(int) = SIG_DFL;
};

TEST_F(PreferencesWindowXServerTest, AConfigFileThatCannotBeWrittenIsShownAndStaysWhole) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NE(openPreferences(), nullptr);
    ASSERT_NO_FATAL_FAILURE(showPage("编辑"));
    const std::string before = ReadText(configFile());
    ASSERT_NE(before.find("\"max_undo_levels\""), std::string::npos);
    {
        const FailingWrites failing(dataFolder());
        ASSERT_TRUE(failing.active());
        type(window()->getUndoLevelsBox()->getTextEdit(), "42");
        ASSERT_FALSE(waitForMessage("警告").empty());
    }
    EXPECT_EQ(std::string(message()->getText().data()).rfind("设置保存失败，本次修改将不会被保留！", 0), 0u)
        << message()->getText().data();
    EXPECT_EQ(ReadText(configFile()), before);
    EXPECT_EQ(m_app->getUserConfig().maxUndoLevels, 42);
    EXPECT_EQ(m_app->getEditor()->getMaxUndoLevels(), 42u);
    ASSERT_NO_FATAL_FAILURE(clickMessageButton(0));
    // Writable again, the next change saves everything.
    type(window()->getUndoLevelsBox()->getTextEdit(), "43");
    EXPECT_EQ(config(".editor.max_undo_levels"), "43");
}

} // namespace
