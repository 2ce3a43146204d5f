// The mixer in the running application on the private X server: the channel panel shown under the MIDI
// panel, driven with the pointer through xdotool where the gesture matters, and every change read back
// from the saved project with the engine's reader.

#include "app/dialogs/UIMessageWindow.h"
#include "app/editor/UIProjectEditor.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/mainwindow/UITipBox.h"
#include "app/mixer/MixingRules.h"
#include "app/mixer/UIChannel.h"
#include "app/mixer/UIChannelPanel.h"
#include "app/mixer/UIChannelSettingWindow.h"
#include "app/mixer/UIEffectBox.h"
#include "app/shell/Application.h"
#include "app/widgets/UIKnob.h"
#include "app/widgets/UIPresetItem.h"
#include "app/widgets/UISoundFontItem.h"
#include "app/widgets/UITimbreChooseWindow.h"
#include "app/widgets/UIVolumeSilder.h"
#include "orvapp/window/SAppWindow.h"
#include "orvcore/error/SException.h"
#include "orvcore/io/SFileReadStream.h"
#include "orvgui/controls/SButton.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/widget/SGuiContext.h"
#include "orvgui/widget/SLabel.h"
#include "qvkeditor/commands/CMD_NewChannel.h"
#include "qvkeditor/editor/CommandHistory.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/effect/Effect.h"
#include "qvkeditor/effect/Effect_Compressor.h"
#include "qvkeditor/effect/Effect_Equalizer.h"
#include "qvkeditor/effect/Effect_Limiter.h"
#include "qvkeditor/effect/Effect_Reverb.h"
#include "qvkeditor/files/ProjectFileSaver.h"
#include "qvkeditor/files/QvpProjectFile.h"
#include "qvkeditor/instrument/GeneralInstrument.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_30Note.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/synth/SoundFont.h"
#include "qvkeditor/synth/Synthesizer.h"
#include "tests/app/ApplicationXServerFixture.h"
#include "tests/app/ProjectReadBack.h"
#include "tests/app/QuietContext.h"
#include "tests/support/TestPng.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Qvk::UIChannel;
using Qvk::UIChannelPanel;
using Qvk::UIEffectBox;
using Qvk::UIMessageWindow;
namespace Rules = Qvk::MixingRules;

// The class names of a chain, in order ("Effect_Reverb", ...).
std::vector<std::string> ChainOf(const Qvk::Channel* channel) {
    std::vector<std::string> names;
    for (Qvk::Effect* effect : channel->getEffects()) {
        names.emplace_back(effect->getClass()->getName());
    }
    return names;
}

using Chain = std::vector<std::string>;
const std::string Reverb = "Effect_Reverb";
const std::string Equalizer = "Effect_Equalizer";
const std::string Compressor = "Effect_Compressor";
const std::string Limiter = "Effect_Limiter";

class ChannelPanelXServerTest : public AppTest::ApplicationXServerFixture {
protected:
    // Starts the application, opens a project of `instrument` holding `channels` channels besides the
    // master channel and shows the channel panel.
    void open(Orv::SClass* instrument, int channels) {
        ASSERT_TRUE(startToMainWindow());
        m_frames = std::make_unique<AppTest::FrameCounter>();
        m_xid = xidOf(window()->getAppWindow());
        m_path = m_home->path().string() + "/Mixer.qvp";
        {
            Qvk::Editor writer;
            Qvk::Project* project = writer.newProjectFromInstrumnetClass(instrument);
            ASSERT_NE(project, nullptr);
            for (Qvk::Channel* channel : project->getChannels()) {
                project->removeChannel(channel);
                delete channel;
            }
            for (int i = 0; i < channels; ++i) {
                ASSERT_NE(project->addChannel(new Qvk::Channel()), 0u);
            }
            Orv::SException error;
            ASSERT_TRUE(Qvk::ProjectFileSaver::SaveProject(*project, Orv::U8String(m_path.c_str()),
                                                           Qvk::ProjectFileSaver::SaveKind::Normal, &error))
                << error.message();
        }
        m_app->openProject(Orv::U8String(m_path.c_str()), false);
        ASSERT_TRUE(pumpUntil([&] { return editor() != nullptr && project() != nullptr; }));
        ASSERT_EQ(static_cast<int>(project()->getChannelsCount()), channels);
        editor()->setChannelPanelVisible(true);
        ASSERT_TRUE(pumpUntil([&] { return strip(0)->getGeometry().getSize().x > 0.0f; }));
        settle();
    }
    // Pumps until the main window has laid out and painted what was asked of it and no transition runs.
    void settle() {
        EXPECT_TRUE(m_frames->pumpUntil(*m_app, 1, [&] { return AppTest::IsQuiet(window()->getContext()); }))
            << "the window settles";
    }

    Qvk::UIMainWindow* window() const { return m_app->getMainWindow(); }
    Qvk::UIProjectEditor* editor() const { return window() != nullptr ? window()->getProjectEditor() : nullptr; }
    Qvk::Editor* engine() const { return m_app->getEditor(); }
    Qvk::Project* project() const { return engine()->getProject(); }
    UIChannelPanel* panel() const { return editor()->getChannelPanel(); }
    UIChannel* strip(int index) const { return panel()->getStrips()[static_cast<unsigned int>(index)]; }
    Qvk::Channel* channel(int index) const { return project()->getChannels()[static_cast<unsigned int>(index)]; }
    Qvk::Channel* master() const { return project()->getMainChannel(); }
    std::vector<UIEffectBox*> boxes() const {
        std::vector<UIEffectBox*> found;
        for (Orv::SWidget* child : panel()->getEffectsRow()->getChildren()) {
            if (auto* box = dynamic_cast<UIEffectBox*>(child); box != nullptr && !box->isDestroyed()) {
                found.push_back(box);
            }
        }
        return found;
    }
    int undoSteps() const { return engine()->getHistory().getUndoList().size(); }
    void setUnlocked(bool unlocked) { m_app->getUserConfig().advancedMixingFeaturesUnlocked = unlocked; }

    // The tips shown so far, oldest first.
    std::vector<Qvk::UITipBox*> tips() const {
        std::vector<Qvk::UITipBox*> found;
        for (Orv::SWidget* child : window()->getTipArea()->getChildren()) {
            if (auto* tip = dynamic_cast<Qvk::UITipBox*>(child); tip != nullptr && !tip->isDestroyed()) {
                found.push_back(tip);
            }
        }
        return found;
    }
    Qvk::UITipBox* lastTip() const {
        const std::vector<Qvk::UITipBox*> all = tips();
        return all.empty() ? nullptr : all.back();
    }
    void clearTips() {
        for (Qvk::UITipBox* tip : tips()) {
            tip->destroyAll(false);
        }
        settle();
    }

    // The middle of a widget of the main window, window units.
    static Orv::SVec2 Centre(const Orv::SWidget* widget) {
        return widget->getGeometry().getAbsolutePosition() + widget->getGeometry().getSize() * 0.5f;
    }
    void pointerTo(Orv::SVec2 at) {
        s_server->xdotool({"mousemove", "--window", m_xid, std::to_string(static_cast<int>(std::lround(at.x))),
                           std::to_string(static_cast<int>(std::lround(at.y)))});
        takeInput();
    }
    void clickAt(Orv::SVec2 at, const char* button = "1") {
        s_server->xdotool({"windowactivate", "--sync", m_xid});
        pointerTo(at + Orv::SVec2(0.0f, 1.0f));
        pointerTo(at);
        s_server->xdotool({"click", button});
        takeInput();
    }
    void click(const Orv::SWidget* widget, const char* button = "1") { clickAt(Centre(widget), button); }
    // Presses at `from`, moves to `to` in `steps` steps (checking `during` at the last one) and releases.
    void drag(Orv::SVec2 from, Orv::SVec2 to, int steps = 4, const std::function<void()>& during = {}) {
        s_server->xdotool({"windowactivate", "--sync", m_xid});
        pointerTo(from + Orv::SVec2(0.0f, 1.0f));
        pointerTo(from);
        s_server->xdotool({"mousedown", "1"});
        takeInput();
        for (int i = 1; i <= steps; ++i) {
            pointerTo(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
        }
        if (during) {
            during();
        }
        s_server->xdotool({"mouseup", "1"});
        takeInput();
    }
    // Answers the message on screen with the button at `index` and waits until it has left the queue. The
    // press and release go to the message window's GUI context in-process: the message window has its own
    // tests on the server, and a loaded server may deliver a click before the window has taken the pointer.
    void answer(int index) {
        ASSERT_TRUE(pumpUntil([&] { return message() != nullptr; })) << "a message is shown";
        const int queued = m_app->getMessageQueue().size();
        UIMessageWindow* shown = message();
        ASSERT_TRUE(pumpUntil([&] { return mapped(xidOf(shown->getAppWindow())); }));
        Orv::SWidget* button = shown->getButtons()[static_cast<unsigned int>(index)];
        ASSERT_TRUE(pumpUntil([&] { return button->getGeometry().getSize().x > 0.0f; }));
        Orv::SGuiContext* context = Orv::SGuiApplication::ContextOf(button);
        ASSERT_NE(context, nullptr);
        const Orv::SVec2 at = Centre(button);
        context->onMouseEnter(at);
        context->onMouseMove(at - Orv::SVec2(0.0f, 1.0f));
        tickFrames(1);
        ASSERT_TRUE(pumpUntil([&] {
            context->onMouseEnter(at);
            context->onMouseMove(at);
            return AppTest::FrontIsIn(context, button);
        }));
        context->onMouseDown(Orv::EMouseButton::Left, at);
        tickFrames(1);
        context->onMouseUp(Orv::EMouseButton::Left, at);
        ASSERT_TRUE(pumpUntil([&] { return m_app->getMessageQueue().size() < queued; }));
        settle();
    }
    // The add-effect menu's item `label`, as its click runs.
    void chooseEffect(const char* label) {
        for (Orv::SMenuElement& element : panel()->getAddEffectMenu().m_Children) {
            if (element.m_Name == Orv::U8String(label)) {
                Orv::FireDelegate(element.m_OnClick, &element);
                settle();
                return;
            }
        }
        FAIL() << "no menu item " << label;
    }
    // The strip's "删除", as its click runs.
    static void DeleteFromMenu(UIChannel* strip) {
        Orv::SMenuElement& item = strip->getContextMenu().m_Children[0];
        ASSERT_STREQ(item.m_Name.data(), "删除");
        Orv::FireDelegate(item.m_OnClick, &item);
    }
    static void RemoveFromMenu(UIEffectBox* box) {
        Orv::SMenuElement& item = box->getContextMenu().m_Children[0];
        ASSERT_STREQ(item.m_Name.data(), "删除");
        Orv::FireDelegate(item.m_OnClick, &item);
    }

    // Saves the project through the application and reads the file back with the engine's reader.
    std::unique_ptr<Qvk::Editor> savedProject() {
        EXPECT_TRUE(m_app->saveProject(Orv::U8String(m_path.c_str()), false));
        return AppTest::ReadProjectBack(m_path);
    }
    void screenshot(const std::string& name) const {
        s_server->run(
            {"import", "-window", "root", "png32:" + (TestSupport::TestOutputDir() / (name + ".png")).string()});
    }

    std::string m_xid;
    std::string m_path;
    std::unique_ptr<AppTest::FrameCounter> m_frames;
};

TEST_F(ChannelPanelXServerTest, StripsFollowTheChannelsAndDeleteByPosition) {
    ASSERT_NO_FATAL_FAILURE(open(Qvk::GeneralInstrument::StaticClass(), 3));
    ASSERT_EQ(panel()->getStrips().size(), 4);
    UIChannel* main = strip(0);
    EXPECT_TRUE(main->isMaster());
    EXPECT_EQ(main->getChannel(), master());
    EXPECT_STREQ(main->getNameLabel()->getText().data(), "Master");
    EXPECT_EQ(main->getStereoBox()->getStyle()->getVisibility(), Orv::EVisibility::Visible);
    EXPECT_EQ(main->getTimbreButton()->getStyle()->getVisibility(), Orv::EVisibility::Collapsed);
    EXPECT_EQ(main->getSettingsButton()->getStyle()->getVisibility(), Orv::EVisibility::Collapsed);
    EXPECT_FLOAT_EQ(main->getSelectionBorder()->getStyle()->getBackgroundColor().a, 0.4f);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(strip(i)->getChannel(), channel(i - 1));
        EXPECT_EQ(strip(i)->getNameLabel()->getText(), Orv::U8String(("通道" + std::to_string(i)).c_str()));
        EXPECT_EQ(strip(i)->getStereoBox()->getStyle()->getVisibility(), Orv::EVisibility::Collapsed);
        EXPECT_EQ(strip(i)->getTimbreButton()->getStyle()->getVisibility(), Orv::EVisibility::Visible);
        EXPECT_FLOAT_EQ(strip(i)->getSelectionBorder()->getStyle()->getBackgroundColor().a, 0.2f);
    }
    // 50 units wide plus the margin of 2; the master strip is framed as the current channel.
    EXPECT_FLOAT_EQ(strip(1)->getGeometry().getSize().x, 52.0f);
    EXPECT_EQ(main->getSelectionBorder()->getStyle()->getBorder().left, 1.0f);
    EXPECT_EQ(strip(1)->getSelectionBorder()->getStyle()->getBorder().left, 0.0f);
    screenshot("ChannelPanelXServerTest_Strips");

    // The master strip has no menu; another strip's right button opens one.
    click(main->getNameLabel(), "3");
    EXPECT_EQ(m_app->getPopupedWindow(), nullptr);
    click(strip(2)->getNameLabel(), "3");
    EXPECT_NE(m_app->getPopupedWindow(), nullptr);
    m_app->closePopupWindow();
    settle();

    // A press on a strip chooses its channel; moving on to the next strip with the button held chooses that one.
    drag(Centre(strip(1)->getNameLabel()), Centre(strip(2)->getNameLabel()));
    EXPECT_EQ(panel()->getCurrentChannel(), channel(1));
    EXPECT_EQ(strip(2)->getSelectionBorder()->getStyle()->getBorder().left, 1.0f);
    EXPECT_EQ(strip(1)->getSelectionBorder()->getStyle()->getBorder().left, 0.0f);
    click(main->getNameLabel());
    EXPECT_EQ(panel()->getSelectedChannel(), nullptr);

    // A project of a plain instrument adds a channel at once, as one undo step.
    const int steps = undoSteps();
    click(panel()->getAddChannelButton());
    EXPECT_EQ(message(), nullptr);
    ASSERT_EQ(project()->getChannelsCount(), 4u);
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_STREQ(strip(4)->getNameLabel()->getText().data(), "通道4");
    EXPECT_EQ(savedProject()->getProject()->getChannelsCount(), 4u);
    ASSERT_TRUE(engine()->undo());
    settle();
    ASSERT_EQ(project()->getChannelsCount(), 3u);

    // The settings window's title carries the channel's id, not its place.
    const uint32_t thirdId = channel(2)->getId();
    click(strip(3)->getSettingsButton());
    Qvk::UIChannelSettingWindow* settings = panel()->getChannelSettingsWindow();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->getTitle(), Orv::U8String(("通道" + std::to_string(thirdId) + "设置").c_str()));
    EXPECT_EQ(settings->getChannelUI(), strip(3));

    // Deleting the first two: the last strip reads "通道1" and keeps its id.
    ASSERT_NO_FATAL_FAILURE(DeleteFromMenu(strip(1)));
    settle();
    EXPECT_EQ(panel()->getChannelSettingsWindow(), nullptr) << "the rebuild closes the settings window";
    ASSERT_NO_FATAL_FAILURE(DeleteFromMenu(strip(1)));
    settle();
    ASSERT_EQ(panel()->getStrips().size(), 2);
    EXPECT_STREQ(strip(1)->getNameLabel()->getText().data(), "通道1");
    EXPECT_EQ(strip(1)->getChannel()->getId(), thirdId);
    click(strip(1)->getSettingsButton());
    ASSERT_NE(panel()->getChannelSettingsWindow(), nullptr);
    EXPECT_EQ(panel()->getChannelSettingsWindow()->getTitle(),
              Orv::U8String(("通道" + std::to_string(thirdId) + "设置").c_str()));

    std::unique_ptr<Qvk::Editor> saved = savedProject();
    ASSERT_EQ(saved->getProject()->getChannelsCount(), 1u);
    EXPECT_EQ(saved->getProject()->getChannels()[0]->getId(), thirdId);
}

TEST_F(ChannelPanelXServerTest, PresetProjectsAskBeforeAddingOrDeleting) {
    ASSERT_NO_FATAL_FAILURE(open(Qvk::Instrument_Preset_PaperStripMusicBox_30Note::StaticClass(), 2));
    const int steps = undoSteps();

    // Cancelled: no channel and no undo step.
    click(panel()->getAddChannelButton());
    ASSERT_NE(message(), nullptr);
    EXPECT_STREQ(message()->getTitle().data(), "警告");
    EXPECT_STREQ(message()->getText().data(), Rules::AddChannelQuestion);
    EXPECT_EQ(message()->getIconKind(), 1);
    ASSERT_EQ(message()->getButtons().size(), 2);
    ASSERT_NO_FATAL_FAILURE(answer(1));
    EXPECT_EQ(project()->getChannelsCount(), 2u);
    EXPECT_EQ(undoSteps(), steps);

    // Confirmed: one channel, one undo step.
    click(panel()->getAddChannelButton());
    ASSERT_NO_FATAL_FAILURE(answer(0));
    EXPECT_EQ(project()->getChannelsCount(), 3u);
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(panel()->getStrips().size(), 4);

    // Deleting asks as well; cancelled, nothing changes.
    const uint32_t firstId = channel(0)->getId();
    ASSERT_NO_FATAL_FAILURE(DeleteFromMenu(strip(1)));
    ASSERT_TRUE(pumpUntil([&] { return message() != nullptr; }));
    ASSERT_NE(message(), nullptr);
    EXPECT_STREQ(message()->getTitle().data(), "警告");
    EXPECT_STREQ(message()->getText().data(), Rules::DeleteChannelQuestion);
    ASSERT_NO_FATAL_FAILURE(answer(1));
    EXPECT_EQ(project()->getChannelsCount(), 3u);
    EXPECT_EQ(undoSteps(), steps + 1);

    // Confirmed after the strips were rebuilt (an undo removed the added channel meanwhile): the channel
    // that was asked about goes, found again by its id.
    ASSERT_NO_FATAL_FAILURE(DeleteFromMenu(strip(1)));
    ASSERT_TRUE(pumpUntil([&] { return message() != nullptr; }));
    ASSERT_TRUE(engine()->undo());
    settle();
    ASSERT_EQ(project()->getChannelsCount(), 2u);
    ASSERT_NO_FATAL_FAILURE(answer(0));
    ASSERT_EQ(project()->getChannelsCount(), 1u);
    EXPECT_EQ(project()->getChannel(firstId), nullptr);

    // Confirmed after the channel itself has gone: nothing is deleted.
    const uint32_t lastId = channel(0)->getId();
    ASSERT_NO_FATAL_FAILURE(DeleteFromMenu(strip(1)));
    ASSERT_TRUE(pumpUntil([&] { return message() != nullptr; }));
    ASSERT_TRUE(engine()->undo()); // the deletion of the first channel comes back
    ASSERT_TRUE(engine()->redo()); // and goes again: the strips are rebuilt twice
    settle();
    ASSERT_NE(project()->getChannel(lastId), nullptr);
    ASSERT_NO_FATAL_FAILURE(DeleteFromMenu(strip(1))); // a second question, queued behind the first
    settle();
    ASSERT_NO_FATAL_FAILURE(answer(0)); // the first deletes the channel
    settle();
    EXPECT_EQ(project()->getChannel(lastId), nullptr);
    const int after = undoSteps();
    ASSERT_NO_FATAL_FAILURE(answer(0)); // the second finds it gone
    EXPECT_EQ(undoSteps(), after);
    EXPECT_EQ(project()->getChannelsCount(), 0u);

    EXPECT_EQ(savedProject()->getProject()->getChannelsCount(), 0u);
}

TEST_F(ChannelPanelXServerTest, FaderPanMuteAndSolo) {
    ASSERT_NO_FATAL_FAILURE(open(Qvk::GeneralInstrument::StaticClass(), 2));
    UIChannel* first = strip(1);
    Qvk::UIVolumeSilder* fader = first->getVolumeSlider();
    const auto handleCentre = [&] {
        const Orv::SGeometry& g = fader->getGeometry();
        const float travel = g.getSize().y - fader->getHandleHeight();
        return g.getAbsolutePosition() + Orv::SVec2(g.getSize().x * 0.5f, (1.0f - fader->getPosition()) * travel +
                                                                              fader->getHandleHeight() * 0.5f);
    };

    // Unity sits at the mark; 3.2 (about 1.262^5) just below the top.
    EXPECT_FLOAT_EQ(fader->getValue(), 1.0f);
    EXPECT_NEAR(handleCentre().y - fader->getGeometry().getAbsolutePosition().y, fader->getMarkY(), 0.01f);
    channel(1)->setVolume(3.2f);
    EXPECT_NEAR(strip(2)->getVolumeSlider()->getValue(), std::pow(3.2f, 0.2f), 1e-4f);
    EXPECT_GT(strip(2)->getVolumeSlider()->getPosition(), 0.97f);
    EXPECT_LT(strip(2)->getVolumeSlider()->getPosition(), 1.0f);

    // Without the preference the channel stays at unity while the fader goes above the mark, and the
    // release puts the fader back with the warning.
    setUnlocked(false);
    clearTips();
    const Orv::SVec2 start = handleCentre();
    float duringVolume = 0.0f;
    float duringFader = 0.0f;
    drag(start, start - Orv::SVec2(0.0f, 30.0f), 4, [&] {
        duringVolume = channel(0)->getVolume();
        duringFader = fader->getValue();
    });
    EXPECT_GT(duringFader, 1.05f);
    EXPECT_FLOAT_EQ(duringVolume, 1.0f);
    EXPECT_FLOAT_EQ(fader->getValue(), 1.0f);
    EXPECT_FLOAT_EQ(channel(0)->getVolume(), 1.0f);
    ASSERT_NE(lastTip(), nullptr);
    EXPECT_STREQ(lastTip()->getText().data(), Rules::VolumeLimitedTip);
    EXPECT_EQ(lastTip()->getKind(), 1);
    EXPECT_FLOAT_EQ(lastTip()->getDuration(), 4.0f);
    EXPECT_EQ(panel()->getCurrentChannel(), channel(0)) << "a press on the fader selects the channel";

    // With it, the fader's value v above the mark gives v^5, and the release keeps it.
    setUnlocked(true);
    clearTips();
    const Orv::SVec2 again = handleCentre();
    const float travel = fader->getGeometry().getSize().y - fader->getHandleHeight();
    const float toTwelveTenths = (1.2f - 1.0f) / Rules::FaderMaximum * travel;
    drag(again, again - Orv::SVec2(0.0f, toTwelveTenths));
    EXPECT_NEAR(fader->getValue(), 1.2f, 0.02f);
    EXPECT_NEAR(channel(0)->getVolume(), std::pow(fader->getValue(), 5.0f), 1e-3f);
    EXPECT_TRUE(tips().empty());
    const float unlockedVolume = channel(0)->getVolume();

    // Pan: the knob writes the channel; M twice restores the mute state, each press repainting both frames.
    drag(Centre(first->getPanKnob()), Centre(first->getPanKnob()) - Orv::SVec2(0.0f, 40.0f));
    EXPECT_GT(channel(0)->getPan(), 0.5f);
    EXPECT_FLOAT_EQ(channel(0)->getPan(), first->getPanKnob()->getValue());
    const float pan = channel(0)->getPan();

    click(first->getMuteButton());
    EXPECT_TRUE(channel(0)->isMute());
    EXPECT_EQ(first->getMuteBorder()->getStyle()->getBackgroundColor(), Orv::SColorF(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(first->getSoloBorder()->getStyle()->getBackgroundColor(), Orv::SColorF::Transparent);
    click(first->getSoloButton());
    EXPECT_TRUE(channel(0)->isSolo());
    EXPECT_EQ(first->getSoloBorder()->getStyle()->getBackgroundColor(), Orv::SColorF(1.0f, 0.55f, 0.0f, 1.0f));
    click(first->getMuteButton());
    EXPECT_FALSE(channel(0)->isMute());
    EXPECT_EQ(first->getMuteBorder()->getStyle()->getBackgroundColor(), Orv::SColorF::Transparent);
    click(strip(2)->getMuteButton());
    EXPECT_TRUE(channel(1)->isMute());
    screenshot("ChannelPanelXServerTest_Fader");

    std::unique_ptr<Qvk::Editor> saved = savedProject();
    const Qvk::Channel* first1 = saved->getProject()->getChannels()[0];
    const Qvk::Channel* second1 = saved->getProject()->getChannels()[1];
    EXPECT_NEAR(first1->getVolume(), unlockedVolume, 0.002f);
    EXPECT_NEAR(first1->getPan(), pan, 0.002f);
    EXPECT_FALSE(first1->isMute());
    EXPECT_TRUE(first1->isSolo());
    EXPECT_NEAR(second1->getVolume(), 3.2f, 0.002f);
    EXPECT_TRUE(second1->isMute());
    EXPECT_FALSE(second1->isSolo());
}

TEST_F(ChannelPanelXServerTest, EffectChainAddsRemovesAndReorders) {
    ASSERT_NO_FATAL_FAILURE(open(Qvk::GeneralInstrument::StaticClass(), 1));
    setUnlocked(false);
    // No channel chosen: the row shows the master chain, which a new project starts with a limiter.
    EXPECT_EQ(panel()->getSelectedChannel(), nullptr);
    EXPECT_EQ(panel()->getCurrentChannel(), master());
    EXPECT_EQ(ChainOf(master()), (Chain{Limiter}));
    ASSERT_EQ(boxes().size(), 1u);

    // New reverb and equalizer come first; the limiter was last already: no tip.
    clearTips();
    ASSERT_NO_FATAL_FAILURE(chooseEffect("混响 (Reverb)"));
    ASSERT_NO_FATAL_FAILURE(chooseEffect("均衡器 (Equalizer)"));
    EXPECT_EQ(ChainOf(master()), (Chain{Equalizer, Reverb, Limiter}));
    EXPECT_TRUE(tips().empty());
    settle();
    ASSERT_EQ(boxes().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(boxes()[static_cast<unsigned>(i)]->getEffect(), master()->getEffects()[static_cast<unsigned>(i)]);
    }
    screenshot("ChannelPanelXServerTest_Effects");

    // Dragging the reverb's header to the front reorders the chain.
    const auto headerOf = [&](int index) { return Centre(boxes()[static_cast<unsigned>(index)]->getHeader()); };
    const Orv::SVec2 left = boxes()[0]->getGeometry().getAbsolutePosition();
    Orv::SVec2 from = headerOf(1);
    from.x = boxes()[1]->getGeometry().getAbsolutePosition().x + 60.0f; // on the name, off the switch
    bool placeholderSeen = false;
    drag(from, Orv::SVec2(left.x + 10.0f, from.y), 8,
         [&] { placeholderSeen = panel()->getDropPlaceholder() != nullptr && boxes().size() == 2u; });
    EXPECT_TRUE(placeholderSeen) << "the box leaves the row for the drag layer while it is dragged";
    EXPECT_EQ(ChainOf(master()), (Chain{Reverb, Equalizer, Limiter}));
    EXPECT_EQ(panel()->getDropPlaceholder(), nullptr);
    settle();

    // A press and release on the header without moving changes nothing.
    from = headerOf(0);
    from.x = boxes()[0]->getGeometry().getAbsolutePosition().x + 60.0f;
    clickAt(from);
    EXPECT_EQ(ChainOf(master()), (Chain{Reverb, Equalizer, Limiter}));

    // The limiter dragged to the front goes back to the end, with the tip.
    clearTips();
    from = headerOf(2);
    from.x = boxes()[2]->getGeometry().getAbsolutePosition().x + 60.0f;
    drag(from, Orv::SVec2(left.x + 10.0f, from.y), 12);
    EXPECT_EQ(ChainOf(master()), (Chain{Reverb, Equalizer, Limiter}));
    ASSERT_NE(lastTip(), nullptr);
    EXPECT_STREQ(lastTip()->getText().data(), Rules::LimiterMovedTip);
    EXPECT_FLOAT_EQ(lastTip()->getDuration(), 4.0f);
    settle();

    // The enable switch and the mix knob reach the effect.
    Qvk::Effect* equalizer = master()->getEffects()[1];
    UIEffectBox* box = boxes()[1];
    ASSERT_EQ(box->getEffect(), equalizer);
    click(box->getEnableSwitch());
    EXPECT_FALSE(equalizer->isEnabled());
    EXPECT_EQ(box->getEnableIcon()->getStyle()->getColor(), Orv::SColorF::White);
    drag(Centre(box->getMixKnob()), Centre(box->getMixKnob()) + Orv::SVec2(0.0f, 60.0f));
    EXPECT_LT(equalizer->getMix(), 1.0f);
    EXPECT_FLOAT_EQ(equalizer->getMix(), box->getMixKnob()->getValue());
    const float mix = equalizer->getMix();

    // "删除" takes the reverb out.
    ASSERT_NO_FATAL_FAILURE(RemoveFromMenu(boxes()[0]));
    settle();
    EXPECT_EQ(ChainOf(master()), (Chain{Equalizer, Limiter}));
    EXPECT_EQ(boxes().size(), 2u);

    // Choosing the channel's strip shows its (empty) chain; the master strip brings the master's back.
    click(strip(1)->getNameLabel());
    EXPECT_EQ(panel()->getCurrentChannel(), channel(0));
    EXPECT_EQ(strip(1)->getSelectionBorder()->getStyle()->getBorder().left, 1.0f);
    EXPECT_EQ(strip(0)->getSelectionBorder()->getStyle()->getBorder().left, 0.0f);
    EXPECT_TRUE(boxes().empty());
    ASSERT_NO_FATAL_FAILURE(chooseEffect("混响 (Reverb)"));
    EXPECT_EQ(ChainOf(channel(0)), (Chain{Reverb}));
    click(strip(0)->getNameLabel());
    EXPECT_EQ(panel()->getSelectedChannel(), nullptr);
    EXPECT_EQ(boxes().size(), 2u);

    std::unique_ptr<Qvk::Editor> saved = savedProject();
    const Qvk::Channel* savedMaster = saved->getProject()->getMainChannel();
    EXPECT_EQ(ChainOf(savedMaster), (Chain{Equalizer, Limiter}));
    EXPECT_FALSE(savedMaster->getEffects()[0]->isEnabled());
    EXPECT_NEAR(savedMaster->getEffects()[0]->getMix(), mix, 0.002f);
    EXPECT_EQ(ChainOf(saved->getProject()->getChannels()[0]), (Chain{Reverb}));
}

// The rules, with the preference off and on; each case starts from a master chain of one limiter and an
// empty chain on the one other channel.
TEST_F(ChannelPanelXServerTest, SafetyRules) {
    ASSERT_NO_FATAL_FAILURE(open(Qvk::GeneralInstrument::StaticClass(), 1));
    struct Case {
        const char* name;
        bool unlocked;
        bool dropMasterLimiter; // start without any limiter
        bool onChannel;         // the other channel is current
        const char* item;       // the add-effect menu item chosen
        Chain master;           // the chains afterwards
        Chain channel;
        std::string notice; // the message's text, or ""
        const char* tip;    // the tip's text, or null
    };
    const Case cases[] = {
        {"second limiter refused with the count",
         false,
         false,
         false,
         "限幅器 (Limiter)",
         {Limiter},
         {},
         Rules::LimiterCountText(1).data(),
         nullptr},
        {"limiter on another channel refused",
         false,
         true,
         true,
         "限幅器 (Limiter)",
         {},
         {},
         Rules::LimiterNotMasterText,
         nullptr},
        {"limiter on the master channel", false, true, false, "限幅器 (Limiter)", {Limiter}, {}, "", nullptr},
        {"compressor only tells",
         false,
         false,
         false,
         "压缩器 (Compressor)",
         {Limiter},
         {},
         "",
         Rules::CompressorLimitedTip},
        {"unlocked: compressor added first, limiter not moved",
         true,
         false,
         false,
         "压缩器 (Compressor)",
         {Compressor, Limiter},
         {},
         "",
         nullptr},
        {"unlocked: second limiter on another channel",
         true,
         false,
         true,
         "限幅器 (Limiter)",
         {Limiter},
         {Limiter},
         "",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setUnlocked(c.unlocked);
        for (Qvk::Channel* target : {master(), channel(0)}) {
            while (!target->getEffects().empty()) {
                Qvk::Effect* effect = target->getEffects()[0];
                target->removeEffect(effect);
                effect->destroy();
            }
        }
        if (!c.dropMasterLimiter) {
            master()->addEffect(new Qvk::Effect_Limiter());
        }
        panel()->setSelectedChannel(c.onChannel ? channel(0) : nullptr);
        panel()->updateSelection();
        clearTips();

        // The menu's compressor item says whether it is limited each time the menu opens.
        panel()->showAddEffectMenu();
        pumpUntil([&] { return m_app->getPopupedWindow() != nullptr; });
        EXPECT_NE(m_app->getPopupedWindow(), nullptr);
        const Orv::SMenuElement* item = panel()->getAddEffectMenu().getElementById(Orv::U8String("compressor"));
        ASSERT_NE(item, nullptr);
        EXPECT_STREQ(item->m_Description.data(), c.unlocked ? "" : Rules::CompressorMenuDescription);
        m_app->closePopupWindow();

        ASSERT_NO_FATAL_FAILURE(chooseEffect(c.item));
        EXPECT_EQ(ChainOf(master()), c.master);
        EXPECT_EQ(ChainOf(channel(0)), c.channel);
        if (c.notice.empty()) {
            EXPECT_EQ(message(), nullptr);
        } else {
            ASSERT_NE(message(), nullptr);
            EXPECT_STREQ(message()->getTitle().data(), "提示");
            EXPECT_EQ(message()->getText(), Orv::U8String(c.notice.c_str()));
            EXPECT_EQ(message()->getButtonSet(), 0);
            ASSERT_NO_FATAL_FAILURE(answer(0));
        }
        if (c.tip == nullptr) {
            EXPECT_TRUE(tips().empty());
        } else {
            ASSERT_NE(lastTip(), nullptr);
            EXPECT_STREQ(lastTip()->getText().data(), c.tip);
            EXPECT_FLOAT_EQ(lastTip()->getDuration(), 2.0f);
        }
        EXPECT_EQ(boxes().size(), ChainOf(panel()->getCurrentChannel()).size());
    }
    // With the preference on, several limiters stay where they are put.
    setUnlocked(true);
    panel()->setSelectedChannel(nullptr);
    panel()->updateSelection();
    ASSERT_NO_FATAL_FAILURE(chooseEffect("混响 (Reverb)"));
    ASSERT_NO_FATAL_FAILURE(chooseEffect("限幅器 (Limiter)"));
    EXPECT_EQ(ChainOf(master()), (Chain{Limiter, Reverb, Limiter}));
    EXPECT_EQ(Rules::CountLimiters(*project()), 3);

    std::unique_ptr<Qvk::Editor> saved = savedProject();
    EXPECT_EQ(ChainOf(saved->getProject()->getMainChannel()), (Chain{Limiter, Reverb, Limiter}));
    EXPECT_EQ(ChainOf(saved->getProject()->getChannels()[0]), (Chain{Limiter}));
}

TEST_F(ChannelPanelXServerTest, WindowsAndDragsNeverOutliveARebuild) {
    ASSERT_NO_FATAL_FAILURE(open(Qvk::GeneralInstrument::StaticClass(), 2));

    // One timbre chooser: opening it from a second strip closes the first.
    click(strip(1)->getTimbreButton());
    const Orv::SWidgetRef<Qvk::UITimbreChooseWindow> firstChooser(panel()->getTimbreChooser());
    ASSERT_NE(firstChooser.get(), nullptr);
    click(strip(2)->getTimbreButton());
    ASSERT_NE(panel()->getTimbreChooser(), nullptr);
    EXPECT_NE(panel()->getTimbreChooser(), firstChooser.get());
    pumpUntil([&] { return firstChooser.get() == nullptr; });
    EXPECT_EQ(firstChooser.get(), nullptr);

    // A chosen timbre reaches the channel of the strip that opened the chooser.
    Qvk::UITimbreChooseWindow* chooser = panel()->getTimbreChooser();
    for (Qvk::UISoundFontItem* row : chooser->getSoundFontItems()) {
        if (row->getSoundFont() && row->getSoundFont()->getPresets().size() > 5) {
            chooser->selectSoundFont(row);
            chooser->choosePreset(chooser->getPresetItems()[5]);
            EXPECT_EQ(channel(1)->getTimbre().name, row->getSoundFont()->getIdName());
            EXPECT_EQ(channel(1)->getTimbre().presetIndex, 5);
            break;
        }
    }

    // Removing the panel closes both windows.
    click(strip(1)->getSettingsButton());
    const Orv::SWidgetRef<Qvk::UIChannelSettingWindow> settings(panel()->getChannelSettingsWindow());
    const Orv::SWidgetRef<Qvk::UITimbreChooseWindow> timbres(panel()->getTimbreChooser());
    ASSERT_NE(settings.get(), nullptr);
    ASSERT_NE(timbres.get(), nullptr);
    window()->onProjectChanged(); // a new editor, a new panel: the old one leaves its parent
    pumpUntil([&] { return settings.get() == nullptr && timbres.get() == nullptr; });
    EXPECT_EQ(settings.get(), nullptr);
    EXPECT_EQ(timbres.get(), nullptr);
    editor()->setChannelPanelVisible(true);
    ASSERT_TRUE(pumpUntil([&] { return strip(0)->getGeometry().getSize().x > 0.0f; }));
    settle();

    // The current channel is kept by id: when an undo takes it away, the master chain shows.
    engine()->executeCommand(Qvk::CMD_NewChannel(), true);
    settle();
    Qvk::Channel* added = channel(2);
    added->addEffect(new Qvk::Effect_Reverb());
    click(strip(3)->getNameLabel());
    EXPECT_EQ(panel()->getCurrentChannel(), added);
    ASSERT_EQ(boxes().size(), 1u);
    ASSERT_TRUE(engine()->undo());
    settle();
    EXPECT_EQ(panel()->getCurrentChannel(), master());
    EXPECT_EQ(boxes().size(), master()->getEffects().size());
    ASSERT_TRUE(engine()->redo());
    settle();

    // A rebuild while a box is dragged ends the drag: the box goes, and its release moves nothing.
    setUnlocked(true);
    panel()->setSelectedChannel(nullptr);
    panel()->updateSelection();
    ASSERT_NO_FATAL_FAILURE(chooseEffect("混响 (Reverb)"));
    settle();
    const Chain before = ChainOf(master());
    ASSERT_EQ(boxes().size(), 2u);
    Orv::SVec2 from = Centre(boxes()[0]->getHeader());
    from.x = boxes()[0]->getGeometry().getAbsolutePosition().x + 60.0f;
    const Orv::SWidgetRef<UIEffectBox> dragged(boxes()[0]);
    drag(from, from + Orv::SVec2(200.0f, 0.0f), 4, [&] {
        ASSERT_NE(dragged.get(), nullptr);
        EXPECT_TRUE(dragged->isDragging());
        panel()->refresh();
        EXPECT_TRUE(panel()->getDragLayer()->getChildren().empty());
        EXPECT_EQ(panel()->getDropPlaceholder(), nullptr);
    });
    EXPECT_EQ(dragged.get(), nullptr);
    EXPECT_EQ(ChainOf(master()), before);
    EXPECT_EQ(boxes().size(), 2u);
}

} // namespace
