/*
 * Tests Channel's default values, value clamping, the config-changed callback and project-modified
 * marking, the volume safety check, inheritance of range, trigger mode and timbre from the
 * project's instrument, SoundFont linkage, effect list order and ownership, and display ids. Small
 * Instrument and Effect subclasses set a default timbre, a trigger mode or a dangerous-volume
 * report for these checks. The fixture adds one channel with id 1 to a TestProject and clears the
 * modified flag, so each test sees only its own changes.
 */
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/effect/Effect.h"
#include "qvkeditor/effect/Effect_Compressor.h"
#include "qvkeditor/effect/Effect_Equalizer.h"
#include "qvkeditor/effect/Effect_Limiter.h"
#include "qvkeditor/effect/Effect_Reverb.h"
#include "qvkeditor/instrument/FixedInstrument.h"
#include "qvkeditor/instrument/Instrument.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/synth/SoundFontManager.h"
#include "qvkeditor/synth/Synthesizer.h"
#include "tests/qvkeditor/TestProject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>

namespace {

using Qvk::Channel;
using Qvk::Effect;
using Qvk::ENoteTriggerMode;
using Qvk::Project;

using QvkTesting::TestProject;

using QvkTesting::TestFixedInstrument;

class TimbreInstrument : public Qvk::Instrument {
public:
    // Makes the given timbre the instrument's default, which a channel compares its own timbre
    // against.
    explicit TimbreInstrument(const Qvk::Timbre& timbre) { SetupDefaultTimbre(timbre); }
};

class PizzicatoInstrument : public Qvk::Instrument {
public:
    // Makes pizzicato the instrument's trigger mode, which a channel set to Inherit takes on.
    PizzicatoInstrument() { NoteTriggerMode(ENoteTriggerMode::Pizzicato); }
};

// An effect whose own check reports a dangerous setting.
class LoudEffect : public Effect {
public:
    bool volumeSafetyCheck() const override { return true; }
};

// A channel in a project, as the tests need it most of the time.
class ChannelTest : public ::testing::Test {
protected:
    ChannelTest() {
        channel = new Channel();
        // Added under id 1, as the Defaults test checks; the channel is created with new and not
        // deleted here.
        project.addChannel(channel, 1);
        // Cleared so that adding the channel does not count as a change in the tests.
        project.clearModified();
    }

    TestProject project;
    Channel* channel = nullptr;
};

TEST_F(ChannelTest, Defaults) {
    const Channel fresh;
    EXPECT_FLOAT_EQ(fresh.getVolume(), 1.0f);
    EXPECT_FLOAT_EQ(fresh.getPan(), 0.5f);
    EXPECT_FALSE(fresh.isMute());
    EXPECT_FALSE(fresh.isSolo());
    EXPECT_EQ(fresh.getTranspose(), 0);
    EXPECT_TRUE(fresh.isParticipateGenerate());
    EXPECT_EQ(fresh.getNoteTriggerMode(), ENoteTriggerMode::Inherit);
    EXPECT_TRUE(fresh.isInheritRange());
    for (int key = 0; key < 128; ++key) {
        // Every one of the 128 keys starts visible with the value 1.
        EXPECT_EQ(fresh.getRange()[key], 1);
    }
    EXPECT_TRUE(fresh.getEffects().empty());
    EXPECT_EQ(fresh.getProject(), nullptr);
    EXPECT_EQ(channel->getProject(), &project);
    EXPECT_EQ(channel->getId(), 1u);
}

TEST_F(ChannelTest, VolumeIsNeverNegative) {
    struct Case {
        float given;
        float stored;
    };
    // Negative values and NaN are stored as 0; there is no upper limit, so 5 is kept.
    for (const Case& c : {Case{-0.5f, 0.0f}, Case{5.0f, 5.0f}, Case{0.0f, 0.0f}, Case{NAN, 0.0f}}) {
        channel->setVolume(c.given);
        EXPECT_EQ(channel->getVolume(), c.stored) << c.given;
    }
    int calls = 0;
    channel->setConfigChangedCallBack([&] { ++calls; });
    project.clearModified();
    // The second argument only controls the callback; the project is marked modified in both
    // cases.
    channel->setVolume(0.7f, false);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(project.isModified());
    channel->setVolume(0.8f, true);
    EXPECT_EQ(calls, 1);
}

TEST_F(ChannelTest, SettersRunTheCallbackAndMarkTheProject) {
    using Setter = std::function<void(Channel&)>;
    // An all-zero range, so key 60 reads 0 afterwards.
    int8_t range[128] = {};
    const std::pair<const char*, Setter> setters[] = {
        {"name", [](Channel& c) { c.setName("Bass"); }},
        {"pan", [](Channel& c) { c.setPan(0.25f); }},
        {"mute", [](Channel& c) { c.setMute(true); }},
        {"solo", [](Channel& c) { c.setSolo(true); }},
        {"transpose", [](Channel& c) { c.setTranspose(-12); }},
        {"trigger mode", [](Channel& c) { c.setNoteTriggerMode(ENoteTriggerMode::Sustain); }},
        {"inherit range", [](Channel& c) { c.setInheritRange(false); }},
        {"range", [&range](Channel& c) { c.setRange(range); }},
        {"volume", [](Channel& c) { c.setVolume(0.5f); }},
    };
    int calls = 0;
    channel->setConfigChangedCallBack([&] { ++calls; });
    for (const auto& [name, setter] : setters) {
        project.clearModified();
        const int before = calls;
        setter(*channel);
        // Each of the nine setters runs the callback exactly once and marks the project.
        EXPECT_EQ(calls, before + 1) << name;
        EXPECT_TRUE(project.isModified()) << name;
    }
    EXPECT_EQ(channel->getName(), Orv::U8String("Bass"));
    EXPECT_EQ(channel->getTranspose(), -12);
    EXPECT_EQ(channel->getRange()[60], 0);

    project.clearModified();
    channel->setParticipateGenerate(false);
    // setParticipateGenerate marks the project without running the callback, so the count stays at
    // 9.
    EXPECT_EQ(calls, 9);
    EXPECT_TRUE(project.isModified());
    EXPECT_FALSE(channel->isParticipateGenerate());

    channel->setTranspose(70000); // 16 bits kept
    // 70000 wraps to 70000 − 65536 = 4464.
    EXPECT_EQ(channel->getTranspose(), static_cast<int16_t>(70000));
}

TEST_F(ChannelTest, VolumeSafety) {
    struct Case {
        const char* name;
        float volume;
        std::initializer_list<const char*> effects;
        bool dangerous;
    };
    const Case cases[] = {
        {"quiet, no effects", 3.0f, {}, false},
        {"too loud", 3.01f, {}, true},
        {"two limiters", 1.0f, {"limiter", "limiter"}, false},
        {"three limiters", 1.0f, {"limiter", "limiter", "limiter"}, true},
        {"three reverbs", 1.0f, {"reverb", "reverb", "reverb"}, true},
        {"three compressors", 1.0f, {"compressor", "compressor", "compressor"}, true},
        {"three equalizers", 1.0f, {"equalizer", "equalizer", "equalizer"}, true},
        {"two of each", 1.0f, {"limiter", "reverb", "limiter", "reverb", "equalizer", "equalizer"}, false},
        {"an effect reports loudness", 1.0f, {"loud"}, true},
    };
    for (const Case& c : cases) {
        TestProject owner;
        auto* strip = new Channel();
        owner.addChannel(strip);
        strip->setVolume(c.volume);
        for (const char* kind : c.effects) {
            Effect* effect = nullptr;
            if (std::strcmp(kind, "limiter") == 0) {
                effect = new Qvk::Effect_Limiter();
            } else if (std::strcmp(kind, "reverb") == 0) {
                effect = new Qvk::Effect_Reverb();
            } else if (std::strcmp(kind, "compressor") == 0) {
                effect = new Qvk::Effect_Compressor();
            } else if (std::strcmp(kind, "equalizer") == 0) {
                effect = new Qvk::Effect_Equalizer();
            } else {
                effect = new LoudEffect();
            }
            strip->addEffect(effect, -1);
        }
        EXPECT_EQ(strip->volumeSafetyCheck(), c.dangerous) << c.name;
        // The project's check reports the same as its one added channel.
        EXPECT_EQ(owner.volumeSafetyCheck(), c.dangerous) << c.name;
    }
}

TEST_F(ChannelTest, FixedInstrumentRangeIsInherited) {
    int8_t instrumentRange[128] = {};
    // Inherited values come through unchanged: key 60 reads 2, not 1.
    instrumentRange[60] = 2;
    instrumentRange[72] = 1;
    // The instrument passes its own range and a transposition of 3, as getActualTranspose below
    // shows.
    project.setInstrument(new TestFixedInstrument(instrumentRange, 3));

    EXPECT_EQ(channel->isVisibleNote(60), 2);
    EXPECT_EQ(channel->isVisibleNote(61), 0);
    EXPECT_EQ(channel->getFirstVisibleNote(), 60);
    EXPECT_EQ(channel->getLastVisibleNote(), 72);
    EXPECT_FALSE(channel->isAllNoteVisible());

    // The stored range changes but only counts once the channel stops inheriting.
    int8_t own[128];
    std::memset(own, 1, sizeof own);
    own[61] = 4;
    channel->setRange(own);
    EXPECT_EQ(channel->getRange()[61], 4);
    EXPECT_EQ(channel->isVisibleNote(61), 0);
    channel->setInheritRange(false);
    EXPECT_EQ(channel->isVisibleNote(61), 4);
    EXPECT_TRUE(channel->isAllNoteVisible());

    channel->setTranspose(-2);
    // 3 from the instrument plus −2 from the channel gives 1.
    EXPECT_EQ(channel->getActualTranspose(), 1);
    EXPECT_EQ(channel->getActualTranspose(true, 9), 9);
}

TEST_F(ChannelTest, RangeEdges) {
    const int8_t none[128] = {};
    channel->setRange(none);
    // With no visible key, the first and last visible notes fall back to the full span 0 to 127.
    EXPECT_EQ(channel->getFirstVisibleNote(), 0);
    EXPECT_EQ(channel->getLastVisibleNote(), 127);
    EXPECT_FALSE(channel->isAllNoteVisible());
    // Keys outside 0 to 127 read as not visible instead of indexing past the array.
    EXPECT_EQ(channel->isVisibleNote(-1), 0);
    EXPECT_EQ(channel->isVisibleNote(128), 0);

    // A plain instrument has no range to inherit, and adds no transposition.
    channel->setTranspose(5);
    EXPECT_EQ(channel->getActualTranspose(), 5);
}

TEST_F(ChannelTest, TriggerModeInheritsFromTheInstrument) {
    // Inherit with a plain instrument resolves to Sustain.
    EXPECT_EQ(channel->getActualNoteTriggerMode(), ENoteTriggerMode::Sustain);
    project.setInstrument(new PizzicatoInstrument());
    EXPECT_EQ(channel->getActualNoteTriggerMode(), ENoteTriggerMode::Pizzicato);
    channel->setNoteTriggerMode(ENoteTriggerMode::Sustain);
    EXPECT_EQ(channel->getActualNoteTriggerMode(), ENoteTriggerMode::Sustain);
}

TEST_F(ChannelTest, TimbreEqualToTheInstrumentDefaultIsStoredEmpty) {
    const Qvk::Timbre piano("GMBank", 0);
    project.setInstrument(new TimbreInstrument(piano));
    int calls = 0;
    channel->setConfigChangedCallBack([&] { ++calls; });

    channel->setTimbre(piano);
    EXPECT_TRUE(channel->getTimbre() == Qvk::Timbre());
    EXPECT_TRUE(project.isModified());
    // Stored empty because it equals the instrument's default, yet still marked and announced
    // once.
    EXPECT_EQ(calls, 1); // from updateTimbre

    const Qvk::Timbre organ("GMBank", 19);
    channel->setTimbre(organ);
    EXPECT_TRUE(channel->getTimbre() == organ);

    // Without a project the timbre is stored as given.
    Channel loose;
    loose.setTimbre(piano);
    EXPECT_TRUE(loose.getTimbre() == piano);
    // Without a project, updateTimbre has no instrument to consult and changes nothing.
    loose.updateTimbre(); // only a warning
}

TEST_F(ChannelTest, MissingSoundFontLeavesTheSynthesizerUnlinked) {
    int calls = 0;
    channel->setConfigChangedCallBack([&] { ++calls; });
    channel->setTimbre(Qvk::Timbre("NoSuchFont", 5));
    // An unknown font leaves the synthesizer without a SoundFont but keeps the requested timbre,
    // and the callback still runs once.
    EXPECT_FALSE(static_cast<bool>(channel->getSynthesizer().getSoundFont()));
    EXPECT_TRUE(channel->getTimbre() == Qvk::Timbre("NoSuchFont", 5));
    EXPECT_EQ(calls, 1);
}

TEST_F(ChannelTest, TimbreLinksTheSoundFontOnEveryMidiChannel) {
    const char* const path = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    if (!std::filesystem::exists(path)) {
        GTEST_SKIP() << "no General MIDI SoundFont installed";
    }
    Qvk::SoundFontManager* const manager = Qvk::SoundFontManager::Get();
    ASSERT_TRUE(manager->loadSoundFont(path, "ChannelTestFont"));
    const Qvk::SoundFontRef font = manager->getSoundFont("ChannelTestFont");

    channel->setTimbre(Qvk::Timbre("ChannelTestFont", 5));
    Qvk::Synthesizer& synthesizer = channel->getSynthesizer();
    EXPECT_TRUE(synthesizer.getSoundFont() == font);
    for (int8_t midiChannel = 0; midiChannel < 16; ++midiChannel) {
        // The preset is set on all 16 MIDI channels of the synthesizer.
        EXPECT_EQ(synthesizer.getPresetIndex(midiChannel), 5) << static_cast<int>(midiChannel);
    }

    // Back to the instrument's default timbre: the synthesizer lets this font go (it may link a shipped
    // default font found beside the program instead).
    channel->setTimbre(Qvk::Timbre());
    EXPECT_FALSE(synthesizer.getSoundFont() == font);
    // The manager is shared by the whole process, so the font is unloaded to keep other tests from
    // seeing it.
    manager->unloadSoundFont("ChannelTestFont");
}

TEST_F(ChannelTest, EffectListOrderAndOwnership) {
    auto* a = new Qvk::Effect_Limiter();
    auto* b = new Qvk::Effect_Reverb();
    auto* c = new Qvk::Effect_Equalizer();
    auto* d = new Qvk::Effect_Compressor();
    // −1 appends, 0 inserts at the front, and an index past the end appends, giving b, a, c, d.
    channel->addEffect(a, -1);
    EXPECT_TRUE(project.isModified());
    channel->addEffect(b, 0);
    channel->addEffect(c, -1);
    channel->addEffect(d, 99); // past the end: appended
    const auto& effects = channel->getEffects();
    ASSERT_EQ(effects.size(), 4);
    EXPECT_EQ(effects[0], b);
    EXPECT_EQ(effects[1], a);
    EXPECT_EQ(effects[2], c);
    EXPECT_EQ(effects[3], d);
    EXPECT_EQ(a->getChannel(), channel);

    project.clearModified();
    Qvk::Effect_Reverb stranger;
    // Removing an effect the channel does not hold changes nothing in the list but still marks the
    // project.
    channel->removeEffect(&stranger);
    EXPECT_EQ(channel->getEffects().size(), 4);
    EXPECT_TRUE(project.isModified());

    channel->removeEffect(a);
    // After removal the channel no longer refers to a; the test takes a over and deletes it.
    std::unique_ptr<Effect> taken(a);
    EXPECT_EQ(a->getChannel(), nullptr);
    ASSERT_EQ(channel->getEffects().size(), 3);
    EXPECT_EQ(channel->getEffects()[1], c);
}

TEST_F(ChannelTest, DisplayIdIsThePositionInTheChannelList) {
    auto* second = new Channel();
    auto* first = new Channel();
    // The second argument is a list position: 7 is past the end, so the channel goes last, and 0
    // puts the other one first.
    project.addChannel(second, 7);
    project.addChannel(first, 0);
    EXPECT_EQ(first->getDisplayId(), 0u);
    EXPECT_EQ(channel->getDisplayId(), 1u);
    EXPECT_EQ(second->getDisplayId(), 2u);
    // The main channel is not in the list and reports the all-ones value.
    EXPECT_EQ(project.getMainChannel()->getDisplayId(), 0xFFFFFFFFu);
}

} // namespace
