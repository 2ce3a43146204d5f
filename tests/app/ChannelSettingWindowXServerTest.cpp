// The channel settings window in the running application on the private X server, opened from the mixer
// strip of a project's first channel: the knobs following the channel, the volume's mark, the confirmations
// of preset projects (inheritance and transpose), the range edited on the keyboard with Left Ctrl, the
// timbre button, and every change read back from the saved project with the engine's reader. Input goes to
// the window's own GUI context, as the message answers do.

#include "app/dialogs/UIMessageWindow.h"
#include "app/editor/UIProjectEditor.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/mixer/MixingRules.h"
#include "app/mixer/UIChannel.h"
#include "app/mixer/UIChannelPanel.h"
#include "app/mixer/UIChannelSettingWindow.h"
#include "app/shell/Application.h"
#include "app/widgets/UIKnob.h"
#include "app/widgets/UIKnobPrimitive.h"
#include "app/widgets/UIMidiKeyboard.h"
#include "orvapp/platform/PlatformApplication.h"
#include "orvcore/error/SException.h"
#include "orvcore/io/SFileReadStream.h"
#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvgui/controls/SButton.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SCheckBox.h"
#include "orvgui/controls/SComboBox.h"
#include "orvgui/controls/SComboMenuWindow.h"
#include "orvgui/controls/SScrollBox.h"
#include "orvgui/controls/SSpinBox.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SControlWidget_Style.h"
#include "orvgui/widget/SGuiContext.h"
#include "orvgui/widget/SLabel.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/files/ProjectFileSaver.h"
#include "qvkeditor/files/QvpProjectFile.h"
#include "qvkeditor/instrument/FixedInstrument.h"
#include "qvkeditor/instrument/FreeInstrument.h"
#include "qvkeditor/instrument/GeneralInstrument.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_20Note.h"
#include "qvkeditor/instrument/Timbre.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/synth/SoundFont.h"
#include "qvkeditor/synth/SoundFontManager.h"
#include "qvkeditor/synth/Synthesizer.h"
#include "tests/app/ApplicationXServerFixture.h"
#include "tests/app/LeftControlKey.h"
#include "tests/app/ProjectReadBack.h"
#include "tests/app/QuietContext.h"
#include "tests/support/TestPng.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using Orv::SVec2;
using Qvk::UIChannelSettingWindow;

constexpr float KnobTop = 1.3f; // the volume knob's maximum

// Left Ctrl goes down and up through the platform layer's key state, as a real key would.
class ChannelSettingWindowXServerTest : public AppTest::ApplicationXServerFixture {
protected:
    void TearDown() override {
        if (Orv::PlatformApplication::Get() != nullptr) {
            AppTest::SetLeftControl(false);
        }
        ApplicationXServerFixture::TearDown();
    }

    // Starts the application with a project of `instrument` (its own channels) and opens the first
    // channel's settings window from its strip.
    void open(Orv::SClass* instrument) {
        ASSERT_TRUE(startToMainWindow());
        m_frames = std::make_unique<AppTest::FrameCounter>();
        ASSERT_NO_FATAL_FAILURE(openProject(instrument));
    }
    void openProject(Orv::SClass* instrument) {
        m_path = m_home->path().string() + "/" + instrument->getName() + ".qvp";
        {
            Qvk::Editor writer;
            Qvk::Project* project = writer.newProjectFromInstrumnetClass(instrument);
            ASSERT_NE(project, nullptr);
            ASSERT_GE(project->getChannelsCount(), 1u);
            Orv::SException error;
            ASSERT_TRUE(Qvk::ProjectFileSaver::SaveProject(*project, Orv::U8String(m_path.c_str()),
                                                           Qvk::ProjectFileSaver::SaveKind::Normal, &error))
                << error.message();
        }
        m_app->openProject(Orv::U8String(m_path.c_str()), false);
        ASSERT_TRUE(pumpUntil([&] { return editor() != nullptr && project() != nullptr; }));
        editor()->setChannelPanelVisible(true);
        ASSERT_TRUE(pumpUntil([&] { return panel()->getStrips().size() >= 2; }));
        settle();
        ASSERT_GE(panel()->getStrips().size(), 2);
        panel()->getStrips()[1]->openChannelSettings();
        m_window = panel()->getChannelSettingsWindow();
        ASSERT_NE(m_window, nullptr);
        ASSERT_TRUE(pumpUntil([&] { return mapped(xidOf(m_window->getAppWindow())); }));
        ASSERT_TRUE(pumpUntil([&] { return m_window->isKeyboardCentred(); }));
        settle();
    }
    // Pumps until every window has laid out and painted what was asked of it and no transition runs.
    void settle() {
        EXPECT_TRUE(m_frames->pumpUntil(*m_app, 1, [&] { return AppTest::AllQuiet(*m_app); })) << "the windows settle";
    }

    Qvk::UIProjectEditor* editor() const {
        return m_app->getMainWindow() != nullptr ? m_app->getMainWindow()->getProjectEditor() : nullptr;
    }
    Qvk::Project* project() const { return m_app->getEditor()->getProject(); }
    Qvk::UIChannelPanel* panel() const { return editor()->getChannelPanel(); }
    Qvk::Channel* channel() const { return project()->getChannels()[0]; }
    UIChannelSettingWindow* window() const { return m_window; }
    void setUnlocked(bool unlocked) { m_app->getUserConfig().advancedMixingFeaturesUnlocked = unlocked; }

    static SVec2 Centre(const Orv::SWidget* widget) {
        return widget->getGeometry().getAbsolutePosition() + widget->getGeometry().getSize() * 0.5f;
    }
    // Pointer input to a window's GUI context: in, down, moves, up.
    static Orv::SGuiContext* ContextOf(const Orv::SWidget* widget) {
        return Orv::SGuiApplication::ContextOf(const_cast<Orv::SWidget*>(widget));
    }
    void pointTo(Orv::SGuiContext* context, SVec2 at) {
        context->onMouseMove(at);
        tickFrames(1);
    }
    // Moves in and presses, once the context has `target` (when given) under its pointer.
    void pressAt(Orv::SGuiContext* context, SVec2 at, const Orv::SWidget* target = nullptr,
                 Orv::EMouseButton button = Orv::EMouseButton::Left) {
        // The real pointer leaves the windows' way first, so that no motion of its own comes in between.
        s_server->xdotool({"mousemove", "0", "0"});
        takeInput();
        context->onMouseEnter(at - SVec2(0.0f, 1.0f));
        pointTo(context, at - SVec2(0.0f, 1.0f));
        pointTo(context, at);
        if (target != nullptr) {
            EXPECT_TRUE(pumpUntil([&] {
                context->onMouseEnter(at);
                context->onMouseMove(at);
                return AppTest::FrontIsIn(context, target);
            }));
        }
        context->onMouseDown(button, at);
        tickFrames(1);
    }
    void releaseAt(Orv::SGuiContext* context, SVec2 at, Orv::EMouseButton button = Orv::EMouseButton::Left) {
        context->onMouseUp(button, at);
        tickFrames(1);
    }
    // A click on the middle of `widget`, taken by `front` (the widget itself unless something lies over it).
    void click(const Orv::SWidget* widget, const Orv::SWidget* front = nullptr) {
        Orv::SGuiContext* context = ContextOf(widget);
        ASSERT_NE(context, nullptr);
        pressAt(context, Centre(widget), front != nullptr ? front : widget);
        releaseAt(context, Centre(widget));
        settle();
    }
    // Drags from the middle of `widget` by `by`, in `steps` steps; `during` runs before the release.
    void drag(const Orv::SWidget* widget, SVec2 by, int steps, const std::function<void()>& during = {}) {
        Orv::SGuiContext* context = ContextOf(widget);
        const SVec2 from = Centre(widget);
        pressAt(context, from, widget);
        for (int i = 1; i <= steps; ++i) {
            pointTo(context, from + by * (static_cast<float>(i) / static_cast<float>(steps)));
        }
        if (during) {
            during();
        }
        releaseAt(context, from + by);
    }

    // Waits for the message titled "警告" and answers it: with button `index`, or with the title bar's
    // close button for -1.
    void answerWarning(const char* text, int index) {
        ASSERT_FALSE(waitForMessage("警告").empty());
        Qvk::UIMessageWindow* shown = message();
        ASSERT_NE(shown, nullptr);
        EXPECT_STREQ(shown->getText().data(), text);
        EXPECT_EQ(shown->getIconKind(), 1);
        EXPECT_EQ(shown->getDefaultButton(), 1);
        ASSERT_EQ(shown->getButtons().size(), 2);
        EXPECT_STREQ(shown->getButtons()[0]->getLabel()->getText().data(), "确定");
        EXPECT_STREQ(shown->getButtons()[1]->getLabel()->getText().data(), "取消");
        if (index >= 0) {
            ASSERT_TRUE(pressMessageButton(index));
        } else {
            ASSERT_NO_FATAL_FAILURE(click(shown->getCloseButton()));
            ASSERT_TRUE(pumpUntil([&] { return message() != shown; }));
        }
        settle();
    }

    // The middle of a key's lower part (white keys) or of a black key, in the window's units.
    SVec2 keyPoint(int key) const {
        const Qvk::UIMidiKeyboard* keyboard = window()->getKeyboard();
        const SVec2 origin = keyboard->getGeometry().getAbsolutePosition();
        const SVec2 size = keyboard->getGeometry().getSize();
        const float octave = size.x / static_cast<float>(keyboard->getOctaveCount());
        const Qvk::UIMidiKeyboard::KeyRect rect = Qvk::UIMidiKeyboard::BuildOctaveKeys(octave, size.y)[key % 12];
        const float x = origin.x + octave * static_cast<float>(key / 12) + rect.position.x + rect.size.x * 0.5f;
        return SVec2(x, origin.y + (rect.black ? rect.size.y * 0.5f : size.y * 0.9f));
    }

    // Saves through the application and reads the file back with the engine's reader.
    std::unique_ptr<Qvk::Editor> savedProject() {
        EXPECT_TRUE(m_app->saveProject(Orv::U8String(m_path.c_str()), false));
        return AppTest::ReadProjectBack(m_path);
    }
    static Qvk::Channel* FirstChannel(const Qvk::Editor& editor) { return editor.getProject()->getChannels()[0]; }

    void picture(const std::string& name) {
        settle();
        window()->getContext()->onTick(0.016f);
        const TestSupport::Picture shot = TestSupport::ReadBack(window()->getContext()->getMainTarget());
        EXPECT_FALSE(shot.writePng(name).empty());
    }
    static bool Shown(const Orv::SWidget* widget) {
        return widget->getStyle()->getVisibility() != Orv::EVisibility::Collapsed;
    }
    // The positive marks of a range, added up.
    static int Sum(const int8_t* range) {
        int sum = 0;
        for (int key = 0; key < 128; ++key) {
            sum += range[key] > 0 ? range[key] : 0;
        }
        return sum;
    }

    std::string m_path;
    UIChannelSettingWindow* m_window = nullptr;
    std::unique_ptr<AppTest::FrameCounter> m_frames;
};

TEST_F(ChannelSettingWindowXServerTest, KnobsFollowTheChannelAndSetItsVolumeAndPan) {
    ASSERT_NO_FATAL_FAILURE(open(Qvk::Instrument_Preset_PaperStripMusicBox_20Note::StaticClass()));
    Qvk::UIKnob* volume = window()->getVolumeKnob();
    Qvk::UIKnob* pan = window()->getPanKnob();
    const auto turn = [](const Qvk::UIKnob* knob) {
        return knob->getPrimitive()->getStyle()->getRenderTransform_Rotation().yaw;
    };

    // The channel's volume 1.0 after the first frame; pan 0 is the knob's far left, 0.5 straight up.
    EXPECT_FLOAT_EQ(volume->getNormalizedValue(), 1.0f / KnobTop);
    channel()->setPan(0.0f);
    pumpUntil([&] { return pan->getNormalizedValue() == 0.0f; });
    EXPECT_FLOAT_EQ(pan->getNormalizedValue(), 0.0f);
    EXPECT_FLOAT_EQ(turn(pan), -150.0f);
    channel()->setPan(0.5f);
    ASSERT_TRUE(pumpUntil([&] { return pan->getNormalizedValue() == 0.5f; }));
    EXPECT_FLOAT_EQ(turn(pan), 0.0f);
    picture("ChannelSettingWindow_Preset20");

    // Locked: above the mark the channel stays at 1.0, and the release puts the knob back on the mark.
    setUnlocked(false);
    float during = 0.0f;
    float knobDuring = 0.0f;
    drag(volume, SVec2(0.0f, -40.0f), 4, [&] {
        during = channel()->getVolume();
        knobDuring = volume->getValue();
    });
    EXPECT_GT(knobDuring, 1.0f);
    EXPECT_FLOAT_EQ(during, 1.0f);
    EXPECT_FLOAT_EQ(volume->getNormalizedValue(), 1.0f / KnobTop);
    EXPECT_FLOAT_EQ(channel()->getVolume(), 1.0f);

    // Unlocked: the knob's top is 1.3^5.
    setUnlocked(true);
    drag(volume, SVec2(0.0f, -250.0f), 5);
    EXPECT_FLOAT_EQ(volume->getNormalizedValue(), 1.0f);
    EXPECT_NEAR(channel()->getVolume(), 3.71293f, 1e-4f);
    // Dragging the pan knob down turns it left.
    drag(pan, SVec2(0.0f, 50.0f), 2);
    EXPECT_FLOAT_EQ(channel()->getPan(), 0.25f);

    // Each knob's "重置": volume 1.0, pan centred.
    for (Qvk::UIKnob* knob : {volume, pan}) {
        Orv::SMenuElement& reset = knob->getContextMenu().m_Children[0];
        ASSERT_STREQ(reset.m_Name.data(), "重置");
        Orv::FireDelegate(reset.m_OnClick, &reset);
    }
    settle();
    EXPECT_FLOAT_EQ(channel()->getVolume(), 1.0f);
    EXPECT_FLOAT_EQ(channel()->getPan(), 0.5f);
    EXPECT_FLOAT_EQ(volume->getNormalizedValue(), 1.0f / KnobTop);

    // Changes made elsewhere show: a volume above the mark sits at its fifth root.
    channel()->setVolume(2.0f, true);
    ASSERT_TRUE(pumpUntil([&] { return volume->getValue() > 1.0f; }));
    EXPECT_NEAR(volume->getValue(), std::pow(2.0f, 0.2f), 1e-5f);

    channel()->setVolume(0.8f, true);
    channel()->setPan(0.3f);
    std::unique_ptr<Qvk::Editor> saved = savedProject();
    EXPECT_FLOAT_EQ(FirstChannel(*saved)->getVolume(), 0.8f);
    EXPECT_FLOAT_EQ(FirstChannel(*saved)->getPan(), 0.3f);
}

TEST_F(ChannelSettingWindowXServerTest, RangeInheritanceIsConfirmedInPresetProjectsAndEditedWithCtrl) {
    ASSERT_NO_FATAL_FAILURE(open(Qvk::Instrument_Preset_PaperStripMusicBox_20Note::StaticClass()));
    const auto* instrument = dynamic_cast<const Qvk::FixedInstrument*>(project()->getInstrument());
    ASSERT_NE(instrument, nullptr);
    const int8_t* fixed = instrument->getRange().data();
    Orv::SCheckBox* inherit = window()->getInheritBox();
    Qvk::UIMidiKeyboard* keyboard = window()->getKeyboard();

    // Inheriting: the instrument's range in display mode, no hint.
    ASSERT_TRUE(channel()->isInheritRange());
    EXPECT_TRUE(Shown(inherit));
    EXPECT_TRUE(inherit->isChecked());
    EXPECT_FALSE(Shown(window()->getRangeHint()));
    EXPECT_EQ(keyboard->markMode, 0);
    EXPECT_EQ(keyboard->highlightedKey, 60);
    EXPECT_STREQ(window()->getRangeSumLabel()->getText().data(), std::to_string(Sum(fixed)).c_str());
    std::vector<int8_t> own(channel()->getRange(), channel()->getRange() + 128);
    EXPECT_EQ(Sum(own.data()), 128) << "a new channel's own range holds every key";

    // "取消", and the title bar's close button, leave the box checked and the channel inheriting.
    for (const int answer : {1, -1}) {
        SCOPED_TRACE(answer);
        ASSERT_NO_FATAL_FAILURE(click(inherit->getButton()));
        ASSERT_NO_FATAL_FAILURE(answerWarning(UIChannelSettingWindow::InheritRangeWarning, answer));
        EXPECT_TRUE(inherit->isChecked());
        EXPECT_TRUE(channel()->isInheritRange());
        EXPECT_EQ(keyboard->markMode, 0);
    }

    // "确定": the channel's own range, never edited, becomes the instrument's; the keyboard edits it.
    ASSERT_NO_FATAL_FAILURE(click(inherit->getButton()));
    ASSERT_NO_FATAL_FAILURE(answerWarning(UIChannelSettingWindow::InheritRangeWarning, 0));
    EXPECT_FALSE(inherit->isChecked());
    EXPECT_FALSE(channel()->isInheritRange());
    EXPECT_EQ(std::vector<int8_t>(channel()->getRange(), channel()->getRange() + 128),
              std::vector<int8_t>(fixed, fixed + 128));
    EXPECT_EQ(keyboard->markMode, 1);
    EXPECT_TRUE(Shown(window()->getRangeHint()));
    const int before = Sum(fixed);
    EXPECT_STREQ(window()->getRangeSumLabel()->getText().data(), std::to_string(before).c_str());

    // Left Ctrl and a drag over three unmarked keys (C, C sharp, D) marks them: the badge rises by 3.
    int first = -1;
    for (int c = 36; c <= 84 && first < 0; c += 12) {
        if (fixed[c] == 0 && fixed[c + 1] == 0 && fixed[c + 2] == 0) {
            first = c;
        }
    }
    ASSERT_GE(first, 0);
    const float octave = keyboard->getGeometry().getSize().x / static_cast<float>(keyboard->getOctaveCount());
    window()->getKeyboardView()->setScrollPosition(SVec2(octave * static_cast<float>(first / 12) - 20.0f, 0.0f), false);
    settle();
    project()->clearModified();
    AppTest::SetLeftControl(true);
    Orv::SGuiContext* context = ContextOf(keyboard);
    pressAt(context, keyPoint(first), keyboard);
    pointTo(context, keyPoint(first + 1) + SVec2(0.0f, keyboard->getGeometry().getSize().y * 0.4f));
    pointTo(context, keyPoint(first + 2));
    releaseAt(context, keyPoint(first + 2));
    AppTest::SetLeftControl(false);
    for (int key = first; key <= first + 2; ++key) {
        EXPECT_EQ(channel()->getRange()[key], 1) << key;
    }
    EXPECT_STREQ(window()->getRangeSumLabel()->getText().data(), std::to_string(before + 3).c_str());
    EXPECT_TRUE(project()->isModified());
    picture("ChannelSettingWindow_OwnRange");

    std::unique_ptr<Qvk::Editor> saved = savedProject();
    Qvk::Channel* read = FirstChannel(*saved);
    EXPECT_FALSE(read->isInheritRange());
    EXPECT_EQ(Sum(read->getRange()), before + 3);
    EXPECT_EQ(read->getRange()[first + 1], 1);

    // Checking the box again needs no confirmation.
    ASSERT_NO_FATAL_FAILURE(click(inherit->getButton()));
    EXPECT_EQ(message(), nullptr);
    EXPECT_TRUE(channel()->isInheritRange());
    EXPECT_EQ(keyboard->markMode, 0);
    EXPECT_STREQ(window()->getRangeSumLabel()->getText().data(), std::to_string(before).c_str());
}

TEST_F(ChannelSettingWindowXServerTest, TransposeTimbreTriggerModeAndGenerationReachTheChannel) {
    ASSERT_NO_FATAL_FAILURE(open(Qvk::Instrument_Preset_PaperStripMusicBox_20Note::StaticClass()));
    ASSERT_EQ(channel()->getTranspose(), 0);
    Orv::SButtonBox* guard = window()->getTransposeGuard();
    Orv::SSpinBox* transpose = window()->getTransposeBox();

    // The guard covers the transpose box until the warning is confirmed.
    EXPECT_TRUE(Shown(guard));
    ASSERT_NO_FATAL_FAILURE(click(transpose, guard));
    ASSERT_NO_FATAL_FAILURE(answerWarning(UIChannelSettingWindow::TransposeWarning, 1));
    EXPECT_TRUE(Shown(guard));
    ASSERT_NO_FATAL_FAILURE(click(transpose->getDownButton(), guard));
    ASSERT_NO_FATAL_FAILURE(answerWarning(UIChannelSettingWindow::TransposeWarning, 0));
    EXPECT_FALSE(Shown(guard));
    EXPECT_EQ(channel()->getTranspose(), 0);

    // Twelve steps down: -12, and the green dot moves from 60 to 48.
    EXPECT_EQ(window()->getKeyboard()->highlightedKey, 60);
    // Step by step with the arrows (a press held long on a loaded machine repeats: steps back when it did).
    for (int step = 0; step < 40 && transpose->getValue() != -12; ++step) {
        ASSERT_NO_FATAL_FAILURE(
            click(transpose->getValue() > -12 ? transpose->getDownButton() : transpose->getUpButton()));
    }
    EXPECT_EQ(transpose->getValue(), -12);
    EXPECT_EQ(channel()->getTranspose(), -12);
    EXPECT_EQ(window()->getKeyboard()->highlightedKey, 48);

    // The timbre button names the channel's preset; "重置为默认" goes back to the instrument's from the
    // next frame; an index the font does not have names nothing.
    Qvk::Synthesizer& synthesizer = channel()->getSynthesizer();
    const auto presetName = [&]() -> std::string {
        const Qvk::SoundFont* font = synthesizer.getSoundFont().get();
        const int index = synthesizer.getPresetIndex(0);
        return font != nullptr && index >= 0 && index < font->getPresets().size()
                   ? font->getPresets()[static_cast<unsigned>(index)].getName().data()
                   : "";
    };
    const std::string instrumentPreset = presetName();
    ASSERT_FALSE(instrumentPreset.empty()) << "the instrument's sound font is loaded";
    const auto button = [&] { return std::string(window()->getTimbreButton()->getLabel()->getText().data()); };
    EXPECT_EQ(button(), instrumentPreset);
    const Qvk::SoundFont* gm = Qvk::SoundFontManager::Get()->getSoundFont("GMBank").get();
    ASSERT_NE(gm, nullptr);
    const int other = 5;
    channel()->setTimbre(Qvk::Timbre(gm->getIdName(), other));
    ASSERT_TRUE(pumpUntil([&] { return button() == gm->getPresets()[other].getName().data(); }));
    EXPECT_NE(button(), instrumentPreset);
    ASSERT_NO_FATAL_FAILURE(click(window()->getResetTimbreButton()));
    EXPECT_TRUE(channel()->getTimbre().name.empty());
    window()->getContext()->onTick(0.016f);
    EXPECT_EQ(button(), instrumentPreset);
    channel()->setTimbre(Qvk::Timbre(gm->getIdName(), gm->getPresets().size() + 50));
    ASSERT_TRUE(pumpUntil([&] { return button() == "None"; }));
    channel()->setTimbre(Qvk::Timbre(gm->getIdName(), other));
    ASSERT_TRUE(pumpUntil([&] { return button() != "None"; }));

    // The trigger mode from its list; the generation flag from its box.
    Orv::SComboBox* mode = window()->getTriggerModeBox();
    EXPECT_EQ(mode->getSelectedId(), static_cast<unsigned>(channel()->getNoteTriggerMode()));
    ASSERT_NO_FATAL_FAILURE(click(mode));
    Orv::SComboMenuWindow* list = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        list = dynamic_cast<Orv::SComboMenuWindow*>(m_app->getPopupedWindow());
        return list != nullptr && list->getAppWindow() != nullptr;
    }));
    settle();
    ASSERT_NO_FATAL_FAILURE(click(list->getRows()->getChild(2)));
    ASSERT_TRUE(pumpUntil([&] { return channel()->getNoteTriggerMode() == Qvk::ENoteTriggerMode::Sustain; }));
    const bool generating = channel()->isParticipateGenerate();
    EXPECT_EQ(window()->getGenerationBox()->isChecked(), generating);
    ASSERT_NO_FATAL_FAILURE(click(window()->getGenerationBox()->getButton()));
    EXPECT_EQ(channel()->isParticipateGenerate(), !generating);
    picture("ChannelSettingWindow_Transposed");

    std::unique_ptr<Qvk::Editor> saved = savedProject();
    Qvk::Channel* read = FirstChannel(*saved);
    EXPECT_EQ(read->getTranspose(), -12);
    EXPECT_EQ(read->getNoteTriggerMode(), Qvk::ENoteTriggerMode::Sustain);
    EXPECT_EQ(read->isParticipateGenerate(), !generating);
    EXPECT_EQ(read->getTimbre().name, gm->getIdName());
    EXPECT_EQ(read->getTimbre().presetIndex, other);
}

TEST_F(ChannelSettingWindowXServerTest, OtherInstrumentsAskNothingAndTheWindowGoesWithItsChannel) {
    // A fixed instrument that is no preset: the transpose box is free and inheritance goes off at once.
    ASSERT_NO_FATAL_FAILURE(open(Qvk::GeneralInstrument::StaticClass()));
    EXPECT_FALSE(Shown(window()->getTransposeGuard()));
    EXPECT_TRUE(Shown(window()->getInheritBox()));
    ASSERT_NO_FATAL_FAILURE(click(window()->getInheritBox()->getButton()));
    settle();
    EXPECT_EQ(message(), nullptr);
    EXPECT_FALSE(channel()->isInheritRange());
    EXPECT_EQ(window()->getKeyboard()->markMode, 1);

    // Deleting the channel takes the window away.
    const Orv::SWidgetRef<UIChannelSettingWindow> first(window());
    Qvk::UIChannelPanel::DeleteChannelById(channel()->getId(), Orv::SWidgetRef<Qvk::UIChannelPanel>(panel()));
    ASSERT_TRUE(pumpUntil([&] { return first.get() == nullptr || first->isDestroyed(); }));

    // An instrument without a fixed range has no "继承" box.
    ASSERT_NO_FATAL_FAILURE(openProject(Qvk::FreeInstrument::StaticClass()));
    EXPECT_FALSE(Shown(window()->getInheritBox()));
    EXPECT_FALSE(Shown(window()->getTransposeGuard()));

    // Closing the project takes the window away.
    const Orv::SWidgetRef<UIChannelSettingWindow> second(window());
    m_app->closeProject();
    ASSERT_TRUE(pumpUntil([&] { return second.get() == nullptr || second->isDestroyed(); }));
    ASSERT_EQ(project(), nullptr);

    // A window handed a channel outside the open project builds nothing and closes.
    Qvk::Channel stray;
    UIChannelSettingWindow::ConstructArgs args = UIChannelSettingWindow::MakeConstructArgs();
    args.size = SVec2(500.0f, 300.0f);
    args.channel = &stray;
    auto* made =
        dynamic_cast<UIChannelSettingWindow*>(Orv::SClassFactory::GetClass("UIChannelSettingWindow")->newInstance());
    ASSERT_NE(made, nullptr);
    made->construct(&args);
    const Orv::SWidgetRef<UIChannelSettingWindow> stranded(made);
    EXPECT_EQ(made->getChannel(), nullptr);
    EXPECT_EQ(made->getKeyboard(), nullptr);
    made->show(Orv::EWindowShowMode::Normal);
    ASSERT_TRUE(pumpUntil([&] { return stranded.get() == nullptr || stranded->isDestroyed(); }));
}

} // namespace
