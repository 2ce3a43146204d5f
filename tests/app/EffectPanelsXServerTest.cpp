// The effect editor panels in the running application on the private X server: each effect box of the
// mixer shows the panel of its effect, the controls reach the effects and the saved project (read back with
// the engine's reader), the limiter's threshold guard, the meters while a loud note plays through the
// player's own audio tick (an offline clock: no sound device), and the room box turning only while playing.
// Pointer and keys go to the main window's GUI context in-process, frame by frame.

#include "app/editor/UIProjectEditor.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/mainwindow/UITipBox.h"
#include "app/mixer/UI3DBox.h"
#include "app/mixer/UIChannelPanel.h"
#include "app/mixer/UIEffectBox.h"
#include "app/mixer/UIEffect_Compressor.h"
#include "app/mixer/UIEffect_Equalizer.h"
#include "app/mixer/UIEffect_Limiter.h"
#include "app/mixer/UIEffect_Reverb.h"
#include "app/shell/Application.h"
#include "app/widgets/UIDBSilder.h"
#include "app/widgets/UIKnob.h"
#include "app/widgets/UIVolumeSilder.h"
#include "orvcore/error/SException.h"
#include "orvcore/input/SKey.h"
#include "orvcore/io/SFileReadStream.h"
#include "orvgui/controls/SDoubleSpinBox.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SSpinBox.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/menu/SMenu.h"
#include "orvgui/widget/SGuiContext.h"
#include "qvkcore/util/MidiKey.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/effect/Effect_Chorus.h"
#include "qvkeditor/effect/Effect_Compressor.h"
#include "qvkeditor/effect/Effect_Equalizer.h"
#include "qvkeditor/effect/Effect_Limiter.h"
#include "qvkeditor/effect/Effect_Reverb.h"
#include "qvkeditor/files/ProjectFileSaver.h"
#include "qvkeditor/files/QvpProjectFile.h"
#include "qvkeditor/instrument/GeneralInstrument.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/synth/Synthesizer.h"
#include "tests/app/ApplicationXServerFixture.h"
#include "tests/app/ProjectReadBack.h"
#include "tests/app/QuietContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using Qvk::UIEffectBox;

// A widget's frame step alone, without the window's update pass.
struct MeterTickAccess : Orv::SWidget {
    // Calls the protected onTick of any widget by naming it through this derived struct; the
    // member pointer still applies to a plain SWidget, and if onTick is virtual the call reaches
    // the widget's own override.
    static void Tick(Orv::SWidget* widget, float seconds) { (widget->*(&MeterTickAccess::onTick))(seconds); }
};

// Each test calls open() first and then drives the real main window through these helpers; m_path
// and m_frames are set by open() and used by settle() and savedProject(), so neither works before
// open() has run.
class EffectPanelsXServerTest : public AppTest::ApplicationXServerFixture {
protected:
    // Starts the application and opens a project of one channel with the channel panel shown.
    void open() {
        // The ASSERTs in this void helper only return from open(), which is why every test wraps
        // the call in ASSERT_NO_FATAL_FAILURE to stop there.
        ASSERT_TRUE(startToMainWindow());
        // A new counter for each opened project; settle() dereferences it, so settle() must not
        // run before this line.
        m_frames = std::make_unique<AppTest::FrameCounter>();
        // savedProject() later saves over this same path and reads it back, so the file checked
        // there is the one the application wrote.
        m_path = m_home->path().string() + "/Effects.qvp";
        {
            // A separate engine writes the starting project, so the application loads it through
            // its ordinary open path; the scope ends that engine before the application opens the
            // file.
            Qvk::Editor writer;
            Qvk::Project* project = writer.newProjectFromInstrumnetClass(Qvk::GeneralInstrument::StaticClass());
            ASSERT_NE(project, nullptr);
            Orv::SException error;
            // On failure the saver's message is streamed into the assertion output.
            ASSERT_TRUE(Qvk::ProjectFileSaver::SaveProject(*project, Orv::U8String(m_path.c_str()),
                                                           Qvk::ProjectFileSaver::SaveKind::Normal, &error))
                << error.message();
        }
        m_app->openProject(Orv::U8String(m_path.c_str()), false);
        // The editor and project appear only after frames are pumped, so this waits for both
        // instead of checking once.
        ASSERT_TRUE(pumpUntil([&] { return editor() != nullptr && project() != nullptr; }));
        ASSERT_GE(project()->getChannelsCount(), 1u);
        editor()->setChannelPanelVisible(true);
        // Effect boxes and their panels have no size until the channel panel has been laid out, so
        // this waits for a non-zero width before settling.
        ASSERT_TRUE(pumpUntil([&] { return panel()->getGeometry().getSize().x > 0.0f; }));
        settle();
    }
    // Pumps until the main window has laid out and painted what was asked of it and no transition runs.
    void settle() {
        EXPECT_TRUE(m_frames->pumpUntil(*m_app, 1, [&] { return AppTest::IsQuiet(context()); }))
            << "the window settles";
    }
    // The master chain made of these effects (each new, with its defaults), shown in the effect row.
    void masterChain(std::vector<Qvk::Effect*> effects) {
        Qvk::Channel* main = project()->getMainChannel();
        // Element 0 is read again on each pass, so the loop depends on removeEffect shrinking the
        // list; the boxes are rebuilt before destroy so that no box is left pointing at a
        // destroyed effect.
        while (!main->getEffects().empty()) {
            Qvk::Effect* effect = main->getEffects()[0];
            main->removeEffect(effect);
            panel()->rebuildEffectBoxes();
            effect->destroy();
        }
        for (Qvk::Effect* effect : effects) {
            // The tests look up panels by their position in the order given here, so each add with
            // -1 must land after the one before it.
            main->addEffect(effect, -1);
        }
        // Clearing the selection and then updating it makes the effect row follow the new main
        // chain before the window settles.
        panel()->setSelectedChannel(nullptr);
        panel()->updateSelection();
        settle();
    }

    Qvk::UIMainWindow* window() const { return m_app->getMainWindow(); }
    // Returns null instead of failing while the window is not up yet, because open() polls this
    // before the project editor exists.
    Qvk::UIProjectEditor* editor() const { return window() != nullptr ? window()->getProjectEditor() : nullptr; }
    Qvk::Editor* engine() const { return m_app->getEditor(); }
    Qvk::Project* project() const { return engine()->getProject(); }
    Qvk::Player* player() const { return engine()->getPlayer(); }
    Qvk::UIChannelPanel* panel() const { return editor()->getChannelPanel(); }
    Orv::SGuiContext* context() const { return window()->getContext(); }
    std::vector<UIEffectBox*> boxes() const {
        std::vector<UIEffectBox*> found;
        for (Orv::SWidget* child : panel()->getEffectsRow()->getChildren()) {
            // Destroyed boxes can still be listed as children, so they are skipped; indexes passed
            // to panelAt count only live boxes.
            if (auto* box = dynamic_cast<UIEffectBox*>(child); box != nullptr && !box->isDestroyed()) {
                found.push_back(box);
            }
        }
        return found;
    }
    template <typename Panel> Panel* panelAt(size_t index) const {
        const std::vector<UIEffectBox*> all = boxes();
        // Null both for an index past the end and for a panel of another type, so a single
        // ASSERT_NE catches either mistake.
        return index < all.size() ? dynamic_cast<Panel*>(all[index]->getEditorPanel()) : nullptr;
    }
    // The limiter panel's threshold guard depends on this preference; the tests switch it between
    // their steps.
    void setUnlocked(bool unlocked) { m_app->getUserConfig().advancedMixingFeaturesUnlocked = unlocked; }

    std::vector<Qvk::UITipBox*> tips() const {
        std::vector<Qvk::UITipBox*> found;
        for (Orv::SWidget* child : window()->getTipArea()->getChildren()) {
            if (auto* tip = dynamic_cast<Qvk::UITipBox*>(child); tip != nullptr && !tip->isDestroyed()) {
                found.push_back(tip);
            }
        }
        return found;
    }
    void clearTips() {
        for (Qvk::UITipBox* tip : tips()) {
            // Each live tip is destroyed, and the settle that follows lets the tip area drop them
            // before the next expectTip check.
            tip->destroyAll(false);
        }
        settle();
    }

    // The centre in absolute window coordinates, which is what the context's pointer events take.
    static Orv::SVec2 Centre(const Orv::SWidget* widget) {
        return widget->getGeometry().getAbsolutePosition() + widget->getGeometry().getSize() * 0.5f;
    }
    void moveTo(Orv::SVec2 at) {
        context()->onMouseMove(at);
        tickFrames(1);
    }
    void press(Orv::SVec2 at) {
        // The pointer first moves to one pixel above the target and then onto it, so there is a
        // real move onto the point before the button goes down.
        moveTo(at - Orv::SVec2(0.0f, 1.0f));
        moveTo(at);
        context()->onMouseDown(Orv::EMouseButton::Left, at);
        tickFrames(1);
    }
    void release(Orv::SVec2 at) {
        context()->onMouseUp(Orv::EMouseButton::Left, at);
        tickFrames(1);
    }
    // Sets the box's text as the user leaves it and confirms it with Enter.
    void type(Orv::SAbstractSpinBox* box, const char* text) {
        box->getTextEdit()->setText(Orv::U8String(text));
        box->getTextEdit()->focus(true);
        tickFrames(1);
        context()->onKeyDown(Orv::SKey::Enter);
        context()->onKeyUp(Orv::SKey::Enter);
        tickFrames(1);
    }
    static void Reset(Qvk::UIKnob* knob) {
        // Takes the first item of the knob's context menu, checks its label, and fires its click
        // delegate without opening the menu; the ASSERT returns only from Reset, so callers wrap
        // it.
        Orv::SMenuElement& item = knob->getContextMenu().m_Children[0];
        ASSERT_STREQ(item.m_Name.data(), "重置");
        Orv::FireDelegate(item.m_OnClick, &item);
    }
    static std::string Text(const Orv::SAbstractSpinBox* box) { return box->getTextEdit()->getText().data(); }

    std::unique_ptr<Qvk::Editor> savedProject() {
        // The save goes through the application and the result is read into a separate engine, so
        // the checks below test what reached the file and not the live objects.
        EXPECT_TRUE(m_app->saveProject(Orv::U8String(m_path.c_str()), false));
        return AppTest::ReadProjectBack(m_path);
    }
    void screenshot(const std::string& name) const {
        // Captures the whole X root window as a PNG in the test output directory; nothing checks
        // the image.
        s_server->run(
            {"import", "-window", "root", "png32:" + (TestSupport::TestOutputDir() / (name + ".png")).string()});
    }

    std::string m_path;
    std::unique_ptr<AppTest::FrameCounter> m_frames;
};

TEST_F(EffectPanelsXServerTest, EachBoxShowsItsPanelAndTheValuesAreSaved) {
    ASSERT_NO_FATAL_FAILURE(open());
    setUnlocked(true);
    auto* reverb = new Qvk::Effect_Reverb();
    // The high cut starts away from the 0.5 that the reset gives, so the reset visibly changes the
    // value.
    reverb->setHCut(0.9f);
    auto* equalizer = new Qvk::Effect_Equalizer();
    auto* compressor = new Qvk::Effect_Compressor();
    auto* limiter = new Qvk::Effect_Limiter();
    masterChain({reverb, equalizer, compressor, new Qvk::Effect_Chorus(), limiter});
    ASSERT_EQ(boxes().size(), 5u);
    EXPECT_NE(panelAt<Qvk::UIEffect_Reverb>(0), nullptr);
    EXPECT_NE(panelAt<Qvk::UIEffect_Equalizer>(1), nullptr);
    EXPECT_NE(panelAt<Qvk::UIEffect_Compressor>(2), nullptr);
    // A chorus box has no editor panel, and its host is left empty as well.
    EXPECT_EQ(boxes()[3]->getEditorPanel(), nullptr) << "a chorus shows no panel";
    EXPECT_TRUE(boxes()[3]->getPanelHost()->getChildren().empty());
    EXPECT_NE(panelAt<Qvk::UIEffect_Limiter>(4), nullptr);
    for (UIEffectBox* box : boxes()) {
        EXPECT_GT(box->getGeometry().getSize().x, 0.0f);
    }
    screenshot("EffectPanelsXServerTest_Panels");

    // Reverb: "重置" on the high cut gives 0.5.
    Qvk::UIEffect_Reverb* reverbPanel = panelAt<Qvk::UIEffect_Reverb>(0);
    ASSERT_NO_FATAL_FAILURE(Reset(reverbPanel->getHighCutKnob()));
    EXPECT_NEAR(reverb->getHCut(), 0.5f, 1e-6f);

    // Equalizer: band 2 dragged to its top.
    Qvk::UIEffect_Equalizer* equalizerPanel = panelAt<Qvk::UIEffect_Equalizer>(1);
    Qvk::UIVolumeSilder* band = equalizerPanel->getBandSlider(2);
    const Orv::SGeometry& g = band->getGeometry();
    // The handle centre is at (1 - position) * (height - handle height) + handle height / 2 from
    // the top; for example, height 200, handle 20 and position 0.5 give 0.5 * 180 + 10 = 100.
    const Orv::SVec2 handle =
        g.getAbsolutePosition() +
        Orv::SVec2(g.getSize().x * 0.5f, (1.0f - band->getPosition()) * (g.getSize().y - band->getHandleHeight()) +
                                             band->getHandleHeight() * 0.5f);
    press(handle);
    // A drag 300 pixels upward goes past the top of the fader, so the band gain clamps at its
    // maximum of 20.
    moveTo(handle - Orv::SVec2(0.0f, 300.0f));
    release(handle - Orv::SVec2(0.0f, 300.0f));
    EXPECT_FLOAT_EQ(equalizer->getFreqBandGain(2), 20.0f);

    // Compressor: typed ratio and gain, attack back to its default.
    Qvk::UIEffect_Compressor* compressorPanel = panelAt<Qvk::UIEffect_Compressor>(2);
    type(compressorPanel->getRatioBox(), "4");
    // The gain box accepts a unit suffix, and "6.5dB" is read as 6.5.
    type(compressorPanel->getGainBox(), "6.5dB");
    type(compressorPanel->getThresholdBox(), "-20");
    // The attack is changed on the effect directly, not through the panel, so that the reset that
    // follows brings it back to the 0.01 s default shown as "10 ms".
    compressor->setAttackSec(0.2f);
    ASSERT_NO_FATAL_FAILURE(Reset(compressorPanel->getAttackKnob()));
    EXPECT_FLOAT_EQ(compressor->getRatio(), 4.0f);
    EXPECT_FLOAT_EQ(compressor->getMakeupGain(), 6.5f);
    EXPECT_FLOAT_EQ(compressor->getThreshold(), -20.0f);
    EXPECT_FLOAT_EQ(compressor->getAttackSec(), 0.01f);
    EXPECT_EQ(Text(compressorPanel->getAttackBox()), "10 ms");
    // Three typed boxes plus one knob reset make 4 writes; the direct setAttackSec call is not
    // counted because it bypasses the panel.
    EXPECT_EQ(compressorPanel->getEffectWriteCount(), 4) << "Enter and the focus leaving write once";

    // Limiter: ceiling and release are never limited.
    Qvk::UIEffect_Limiter* limiterPanel = panelAt<Qvk::UIEffect_Limiter>(4);
    type(limiterPanel->getCeilingBox(), "-3");
    // The release box is in milliseconds: 250 becomes 0.25 s on the effect, and the fader shows
    // 250.
    type(limiterPanel->getReleaseBox(), "250");
    EXPECT_NEAR(limiter->getCeiling(), -3.0f, 1e-4f);
    EXPECT_FLOAT_EQ(limiter->getReleaseSec(), 0.25f);
    EXPECT_FLOAT_EQ(limiterPanel->getReleaseSlider()->getValue(), 250.0f);
    EXPECT_TRUE(project()->isModified());
    screenshot("EffectPanelsXServerTest_Edited");

    std::unique_ptr<Qvk::Editor> saved = savedProject();
    // The chorus at index 3 is not cast; only the effects with panels are compared.
    const Orv::SArray<Qvk::Effect*>& chain = saved->getProject()->getMainChannel()->getEffects();
    ASSERT_EQ(chain.size(), 5);
    const auto* savedReverb = dynamic_cast<const Qvk::Effect_Reverb*>(chain[0]);
    const auto* savedEqualizer = dynamic_cast<const Qvk::Effect_Equalizer*>(chain[1]);
    const auto* savedCompressor = dynamic_cast<const Qvk::Effect_Compressor*>(chain[2]);
    const auto* savedLimiter = dynamic_cast<const Qvk::Effect_Limiter*>(chain[4]);
    ASSERT_NE(savedReverb, nullptr);
    ASSERT_NE(savedEqualizer, nullptr);
    ASSERT_NE(savedCompressor, nullptr);
    ASSERT_NE(savedLimiter, nullptr);
    EXPECT_NEAR(savedReverb->getHCut(), 0.5f, 1e-4f);
    EXPECT_NEAR(savedEqualizer->getFreqBandGain(2), 20.0f, 1e-4f);
    // Band 3 is still 0, which shows that the drag moved only band 2.
    EXPECT_NEAR(savedEqualizer->getFreqBandGain(3), 0.0f, 1e-4f);
    EXPECT_NEAR(savedCompressor->getRatio(), 4.0f, 1e-4f);
    EXPECT_NEAR(savedCompressor->getMakeupGain(), 6.5f, 1e-4f);
    EXPECT_NEAR(savedCompressor->getThreshold(), -20.0f, 1e-4f);
    EXPECT_NEAR(savedCompressor->getAttackSec(), 0.01f, 1e-6f);
    EXPECT_NEAR(savedLimiter->getCeiling(), -3.0f, 1e-3f);
    EXPECT_NEAR(savedLimiter->getReleaseSec(), 0.25f, 1e-6f);
}

TEST_F(EffectPanelsXServerTest, EveryNumberBoxShowsItsWidestValuesWhole) {
    ASSERT_NO_FATAL_FAILURE(open());
    setUnlocked(true);
    masterChain({new Qvk::Effect_Compressor(), new Qvk::Effect_Limiter()});
    Qvk::UIEffect_Compressor* compressor = panelAt<Qvk::UIEffect_Compressor>(0);
    Qvk::UIEffect_Limiter* limiter = panelAt<Qvk::UIEffect_Limiter>(1);
    ASSERT_NE(compressor, nullptr);
    ASSERT_NE(limiter, nullptr);
    // Each box at both ends of its range (the longest texts: "-120.00dB", "30.00 : 1", "4000 ms" ...).
    struct Box {
        const char* name;
        Orv::SAbstractSpinBox* box;
    };
    const Box boxes[] = {
        {"compressor threshold", compressor->getThresholdBox()}, {"compressor ratio", compressor->getRatioBox()},
        {"compressor attack", compressor->getAttackBox()},       {"compressor knee", compressor->getKneeBox()},
        {"compressor release", compressor->getReleaseBox()},     {"compressor gain", compressor->getGainBox()},
        {"limiter threshold", limiter->getThresholdBox()},       {"limiter ceiling", limiter->getCeilingBox()},
        {"limiter release", limiter->getReleaseBox()},
    };
    // Puts double and integer spin boxes at either end of their range; a box of any other type is
    // left as it is.
    const auto setEnd = [](Orv::SAbstractSpinBox* box, bool top) {
        if (auto* number = dynamic_cast<Orv::SDoubleSpinBox*>(box)) {
            number->setValue(top ? number->getMaximumValue() : number->getMinimumValue());
        } else if (auto* whole = dynamic_cast<Orv::SSpinBox*>(box)) {
            whole->setValue(top ? whole->getMaximumValue() : whole->getMinimumValue());
        }
    };
    // Each pass sets every box at one end, settles once so the layout catches up, and then
    // measures.
    for (const bool top : {true, false}) {
        for (const Box& b : boxes) {
            setEnd(b.box, top);
        }
        settle();
        screenshot(top ? "EffectPanelsXServerTest_TopValues" : "EffectPanelsXServerTest_BottomValues");
        for (const Box& b : boxes) {
            SCOPED_TRACE(std::string(b.name) + (top ? " at its top: " : " at its bottom: ") + Text(b.box));
            const Orv::SWidget* edit = b.box->getTextEdit();
            // The edit's desired width must fit inside the width it was given; the 0.01 allows for
            // float rounding in layout.
            EXPECT_LE(edit->getDesiredSize().x, edit->getGeometry().getSize().x + 0.01f) << "the text is clipped";
        }
        // Side by side, the limiter's boxes keep apart.
        const auto right = [](const Orv::SWidget* w) {
            // Absolute right edge; each limiter box must end before the next one starts.
            return w->getGeometry().getAbsolutePosition().x + w->getGeometry().getSize().x;
        };
        EXPECT_LT(right(limiter->getThresholdBox()), limiter->getCeilingBox()->getGeometry().getAbsolutePosition().x);
        EXPECT_LT(right(limiter->getCeilingBox()), limiter->getReleaseBox()->getGeometry().getAbsolutePosition().x);
    }
}

TEST_F(EffectPanelsXServerTest, LimiterThresholdGuard) {
    ASSERT_NO_FATAL_FAILURE(open());
    auto* limiter = new Qvk::Effect_Limiter();
    masterChain({limiter});
    Qvk::UIEffect_Limiter* limiterPanel = panelAt<Qvk::UIEffect_Limiter>(0);
    ASSERT_NE(limiterPanel, nullptr);
    Qvk::UIDBSilder* slider = limiterPanel->getThresholdSlider();
    // Where the fader's pointer stands for a threshold: a position is the amplitude itself (scale 1, offset 0).
    const auto pointFor = [&](float decibels) {
        const Orv::SGeometry& geometry = slider->getGeometry();
        const float position = std::pow(10.0f, decibels / 20.0f);
        return geometry.getAbsolutePosition() +
               Orv::SVec2(geometry.getSize().x * 0.5f, (1.0f - position) * geometry.getSize().y);
    };
    // With a tip expected there must be exactly one, with the limiter's text, kind 1 and a 4
    // second duration; the ASSERT returns only from this lambda.
    const auto expectTip = [&](bool shown) {
        const std::vector<Qvk::UITipBox*> all = tips();
        if (!shown) {
            EXPECT_TRUE(all.empty());
            return;
        }
        ASSERT_EQ(all.size(), 1u);
        EXPECT_STREQ(all[0]->getText().data(), Qvk::UIEffect_Limiter::ThresholdLimitedTip);
        EXPECT_EQ(all[0]->getKind(), 1);
        EXPECT_FLOAT_EQ(all[0]->getDuration(), 4.0f);
    };

    // Preference off, typed: the warning, and box, fader and effect at -10.
    setUnlocked(false);
    clearTips();
    // With the preference off, -20 falls below the -10 floor, so the effect, the box text and the
    // fader are all clamped to -10 and the warning appears.
    type(limiterPanel->getThresholdBox(), "-20");
    expectTip(true);
    EXPECT_FLOAT_EQ(limiter->getThreshold(), -10.0f);
    EXPECT_EQ(Text(limiterPanel->getThresholdBox()), "-10.00dB");
    EXPECT_NEAR(slider->getValue(), -10.0f, 1e-4f);

    // Preference off, dragged from -5 to -15: the effect and the box hold at -10 while the fader follows;
    // the release snaps the fader back with the warning.
    type(limiterPanel->getThresholdBox(), "-5");
    clearTips();
    press(pointFor(-5.0f));
    moveTo(pointFor(-8.0f));
    // A value above the floor follows the drag; 0.05 dB allows for pixel rounding of the pointer
    // position.
    EXPECT_NEAR(limiter->getThreshold(), -8.0f, 0.05f);
    moveTo(pointFor(-15.0f));
    EXPECT_NEAR(slider->getValue(), -15.0f, 0.05f);
    // Past the floor only the fader goes on to -15, while the effect and the box stay at -10 and
    // no tip appears until the release.
    EXPECT_FLOAT_EQ(limiter->getThreshold(), -10.0f);
    EXPECT_EQ(Text(limiterPanel->getThresholdBox()), "-10.00dB");
    expectTip(false);
    release(pointFor(-15.0f));
    expectTip(true);
    EXPECT_NEAR(slider->getValue(), -10.0f, 1e-4f);
    EXPECT_FLOAT_EQ(limiter->getThreshold(), -10.0f);

    // Exactly -10 is taken without a warning.
    clearTips();
    // The threshold is moved to -3 first so that typing -10 is a real change; the floor itself is
    // accepted without a warning.
    type(limiterPanel->getThresholdBox(), "-3");
    type(limiterPanel->getThresholdBox(), "-10");
    expectTip(false);
    EXPECT_FLOAT_EQ(limiter->getThreshold(), -10.0f);

    // Preference on: down to -30 from both controls, no warning.
    setUnlocked(true);
    clearTips();
    type(limiterPanel->getThresholdBox(), "-25");
    EXPECT_FLOAT_EQ(limiter->getThreshold(), -25.0f);
    press(pointFor(-25.0f));
    moveTo(pointFor(-12.0f));
    // Dragging to 400 pixels below the fader's top pushes past its bottom, so with the preference
    // on the value clamps at the -30 minimum.
    moveTo(Orv::SVec2(pointFor(-12.0f).x, slider->getGeometry().getAbsolutePosition().y + 400.0f));
    release(Orv::SVec2(pointFor(-12.0f).x, slider->getGeometry().getAbsolutePosition().y + 400.0f));
    EXPECT_FLOAT_EQ(limiter->getThreshold(), -30.0f);
    EXPECT_EQ(Text(limiterPanel->getThresholdBox()), "-30.00dB");
    expectTip(false);

    // The release fader gives the exact value in seconds and its box the truncated milliseconds.
    Qvk::UIVolumeSilder* releaseFader = limiterPanel->getReleaseSlider();
    const Orv::SGeometry& rg = releaseFader->getGeometry();
    const float travel = rg.getSize().y - releaseFader->getHandleHeight();
    // Same handle formula as the equalizer band: (1 - position) * travel + half the handle height.
    const Orv::SVec2 handle =
        rg.getAbsolutePosition() + Orv::SVec2(rg.getSize().x * 0.5f, (1.0f - releaseFader->getPosition()) * travel +
                                                                         releaseFader->getHandleHeight() * 0.5f);
    press(handle);
    // A fractional move of 7.3 pixels is used so the value is unlikely to fall on whole
    // milliseconds, which exposes the box's truncation.
    moveTo(handle + Orv::SVec2(0.0f, 7.3f));
    release(handle + Orv::SVec2(0.0f, 7.3f));
    const float releaseMs = releaseFader->getValue();
    EXPECT_LT(releaseMs, 500.0f);
    EXPECT_FLOAT_EQ(limiter->getReleaseSec(), releaseMs / 1000.0f);
    // The box shows the integer part of the fader value, for example 243.7 shown as "243 ms",
    // while the effect receives the exact value / 1000.
    EXPECT_EQ(Text(limiterPanel->getReleaseBox()), std::to_string(static_cast<int>(releaseMs)) + " ms");
    expectTip(false);
}

TEST_F(EffectPanelsXServerTest, MetersFollowALoudNoteAndTheRoomTurnsOnlyWhilePlaying) {
    ASSERT_NO_FATAL_FAILURE(open());
    setUnlocked(true);
    auto* reverb = new Qvk::Effect_Reverb();
    auto* compressor = new Qvk::Effect_Compressor();
    auto* limiter = new Qvk::Effect_Limiter();
    masterChain({reverb, compressor, limiter});
    Qvk::UIEffect_Compressor* compressorPanel = panelAt<Qvk::UIEffect_Compressor>(1);
    Qvk::UIEffect_Limiter* limiterPanel = panelAt<Qvk::UIEffect_Limiter>(2);
    ASSERT_NE(compressorPanel, nullptr);
    ASSERT_NE(limiterPanel, nullptr);
    // Input and output meters of both dynamics panels; each one must rise with the note and then
    // fall back to zero.
    const std::vector<Qvk::UIDBSilder*> meters = {compressorPanel->getThresholdSlider(),
                                                  compressorPanel->getGainSlider(), limiterPanel->getThresholdSlider(),
                                                  limiterPanel->getCeilingSlider()};

    // A loud chord on the channel's synthesizer (without a device the player's keys sound nothing), rendered
    // through the player's audio tick as the device would call it.
    Qvk::Synthesizer& synthesizer = project()->getChannels()[0]->getSynthesizer();
    for (int key : {48, 55, 60, 64, 67}) {
        // Five keys at full velocity go straight to the channel's synthesizer, so they sound
        // without going through the player.
        synthesizer.noteOn(Qvk::MidiKey(key), 0, 1.0f);
    }
    // 8192 floats are passed as buffer.size() * 4 bytes, which assumes 4-byte floats; four ticks
    // run the chord through the master chain.
    std::vector<float> buffer(2 * 4096, 0.0f);
    for (int i = 0; i < 4; ++i) {
        player()->audioTick(reinterpret_cast<uint8_t*>(buffer.data()), static_cast<unsigned>(buffer.size() * 4));
    }
    ASSERT_GT(compressor->getInputVoltageLeft(), 0.01f) << "the note sounds through the master chain";
    // A single context frame lets each meter take up the levels left by the audio ticks.
    context()->onTick(1.0f / 60.0f);
    for (Qvk::UIDBSilder* meter : meters) {
        EXPECT_GT(meter->getShownLeftLevel(), 0.01f);
        EXPECT_GT(meter->getShownRightLevel(), 0.01f);
    }
    screenshot("EffectPanelsXServerTest_MetersUp");
    for (int key : {48, 55, 60, 64, 67}) {
        synthesizer.noteOff(Qvk::MidiKey(key), 0, true);
    }

    // Silence (no more audio ticks): each frame keeps 1 - 5 / 60 of the level, down to exactly 0. The
    // meters' own frame steps, without painting the window each time.
    const float factor = 1.0f - 5.0f / 60.0f;
    const auto silent = [&] {
        for (Qvk::UIDBSilder* meter : meters) {
            if (meter->getShownLeftLevel() > 0.0f || meter->getShownRightLevel() > 0.0f) {
                return false;
            }
        }
        return true;
    };
    Qvk::UIDBSilder* input = meters[0];
    // Stops once every meter reads zero, or after 300 frames at most; only frames that end above
    // zero are checked against the factor, because the last step drops straight to 0.
    for (int i = 0; i < 300 && !silent(); ++i) {
        const float before = input->getShownLeftLevel();
        for (Qvk::UIDBSilder* meter : meters) {
            // Only the meters take a frame step, so the window is neither laid out nor painted on
            // each of these frames.
            MeterTickAccess::Tick(meter, 1.0f / 60.0f);
        }
        const float after = input->getShownLeftLevel();
        if (after > 0.0f) {
            ASSERT_NEAR(after, before * factor, 1e-6f) << "frame " << i;
        }
    }
    for (Qvk::UIDBSilder* meter : meters) {
        EXPECT_EQ(meter->getShownLeftLevel(), 0.0f);
        EXPECT_EQ(meter->getShownRightLevel(), 0.0f);
    }
    settle();
    screenshot("EffectPanelsXServerTest_MetersDown");

    // The room box: 75 * 2 wide at room size 0.75, still while stopped, 5 degrees per second while playing.
    Qvk::UIEffect_Reverb* reverbPanel = panelAt<Qvk::UIEffect_Reverb>(0);
    ASSERT_NE(reverbPanel, nullptr);
    Qvk::UI3DBox* room = reverbPanel->getRoomView();
    // The default room size sets the box's half size to 75, before any knob has been touched.
    EXPECT_FLOAT_EQ(room->getHalfSize(), 75.0f);
    ASSERT_FALSE(player()->isPlaying());
    float angle = room->getAngle();
    // While stopped, a full second of frames leaves the angle exactly unchanged.
    context()->onTick(0.5f);
    context()->onTick(0.5f);
    EXPECT_EQ(room->getAngle(), angle);
    player()->play();
    ASSERT_TRUE(player()->isPlaying());
    angle = room->getAngle();
    // 0.5 + 0.25 + 0.25 = 1 s of frame time while playing, so the angle advances by 5 degrees
    // whatever the split.
    context()->onTick(0.5f);
    context()->onTick(0.25f);
    context()->onTick(0.25f);
    EXPECT_NEAR(room->getAngle(), angle + 5.0f, 1e-4f) << "one second of frame time, however cut";
    screenshot("EffectPanelsXServerTest_RoomTurned");
    player()->pause();
    angle = room->getAngle();
    context()->onTick(0.5f);
    EXPECT_EQ(room->getAngle(), angle) << "pausing stops it where it is";

    // A room knob moved while stopped reaches the effect at once; the box takes it at the next frame.
    ASSERT_NO_FATAL_FAILURE(Reset(reverbPanel->getRoomKnob()));
    reverb->setRoomSize(0.0f);
    context()->onTick(1.0f / 60.0f);
    // A room size of 0 gives a half size of exactly 0.
    EXPECT_EQ(room->getHalfSize(), 0.0f);
}

} // namespace
