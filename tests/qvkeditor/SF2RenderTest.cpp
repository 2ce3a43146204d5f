// SoundFont 2 voices: pitch, envelopes, filter, modulation and voice management, measured from rendered
// buffers of small built banks and of the Debian General MIDI bank.
#include "SF2TestBank.h"

#include "qvkeditor/synth/sf2/SF2Channel.h"
#include "qvkeditor/synth/sf2/SF2Synth.h"
#include "qvkeditor/synth/sf2/SF2Voice.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace SF2Test;

namespace {

constexpr int Rate = 44100;

// A looped 441 Hz sine (period 100 samples, loop over 44 whole periods) with the given generators.
Bank toneBank(std::vector<Gen> instrumentGens, std::vector<Gen> presetGens = {}, Sample sample = {}) {
    Bank bank;
    if (sample.data.empty()) {
        sample.data = sine(441.0, 4400);
        sample.loopStart = 0;
        sample.loopEnd = 4400;
    }
    bank.samples.push_back(sample);
    if (std::none_of(instrumentGens.begin(), instrumentGens.end(), [](const Gen& g) { return g.oper == 54; })) {
        instrumentGens.push_back({54, 1});
    }
    instrumentGens.push_back({53, 0});
    bank.instruments.push_back({"tone", {{instrumentGens}}});
    presetGens.push_back({41, 0});
    bank.presets.push_back({"tone", 0, 0, {{presetGens}}});
    return bank;
}

// A player instance borrowing a loaded bank, as a channel synthesizer holds it.
struct BankPlayer {
    SynthPtr bank;
    SF2Synth engine;

    explicit BankPlayer(const Bank& built, int rate = Rate) : bank(loadBytes(built.bytes())) {
        EXPECT_TRUE(bank);
        engine.setOutput(0, rate, 0.0f);
        engine.linkBank(bank.get());
    }

    int voicesInUse() const {
        int n = 0;
        for (int i = 0; i < engine.voiceCount; ++i) {
            n += engine.voices[i].playingPreset != -1 ? 1 : 0;
        }
        return n;
    }
};

// Frequency from the upward zero crossings of x[from, to), interpolated between samples.
double zeroCrossingFrequency(const std::vector<float>& x, size_t from, size_t to, double rate = Rate) {
    double first = -1.0;
    double last = -1.0;
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i) {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
            const double t = double(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (first < 0.0) {
                first = t;
            }
            last = t;
            ++crossings;
        }
    }
    return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
}

// RMS per window of 400 frames (four periods of the test tone), relative to reference.
std::vector<double> envelopeOf(const std::vector<float>& x, double reference) {
    std::vector<double> levels;
    for (size_t from = 0; from + 400 <= x.size(); from += 400) {
        levels.push_back(rms(x, from, from + 400) / reference);
    }
    return levels;
}

// The level of the test tone at time t (seconds) in an envelope from envelopeOf.
double at(const std::vector<double>& levels, double t) {
    const auto index = static_cast<size_t>(t * Rate / 400.0);
    return index < levels.size() ? levels[index] : 0.0;
}

// RMS of the plain test tone, full velocity, centre pan.
double referenceLevel() {
    BankPlayer player(toneBank({}));
    player.engine.noteOn(0, 60, 1.0f);
    const std::vector<float> x = renderLeft(player.engine, 8800);
    return rms(x, 4400, 8800);
}

} // namespace

TEST(SF2Render, DebianPianoPlaysMiddleCAndReleasesAsItsEnvelopeSays) {
    const char* const path = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    if (!std::filesystem::exists(path)) {
        GTEST_SKIP() << "timgm6mb-soundfont is not installed";
    }
    SynthPtr bank(SF2Synth::loadFile(path));
    ASSERT_TRUE(bank);
    SF2Synth engine;
    engine.setOutput(0, Rate, 0.0f);
    engine.linkBank(bank.get());

    engine.noteOn(0, 60, 1.0f);
    const std::vector<float> held = renderLeft(engine, Rate / 2);
    EXPECT_GT(rms(held, 0, held.size()), 0.01);
    // This piano's second partial is its strongest (fluidsynth renders it so too): the pitch is the peak of
    // the harmonic product spectrum, and the fundamental itself is clearly present.
    double pitch = 0.0;
    double best = -1.0;
    for (double f = 100.0; f <= 1000.0; f += 0.5) {
        const double product = goertzel(held, 2205, held.size(), f) * goertzel(held, 2205, held.size(), 2 * f) *
                               goertzel(held, 2205, held.size(), 3 * f);
        if (product > best) {
            best = product;
            pitch = f;
        }
    }
    EXPECT_NEAR(pitch, 261.63, 1.0);
    const double strongest = dominantFrequency(held, 2205, held.size(), 100.0, 2000.0, 0.5);
    EXPECT_GT(goertzel(held, 2205, held.size(), 261.63), 0.1 * goertzel(held, 2205, held.size(), strongest));

    // The longest release among the regions that sounded decides when the last voice ends.
    float release = 0.0f;
    for (int i = 0; i < engine.voiceCount; ++i) {
        if (engine.voices[i].playingPreset != -1) {
            release = std::max(release, engine.voices[i].ampEnv.parameters.release);
        }
    }
    ASSERT_GT(release, 0.0f);
    const double levelAtNoteOff = rms(held, held.size() - 4410, held.size());
    engine.noteOff(0, 60);
    std::vector<float> tail;
    int frames = 0;
    for (; frames < 10 * Rate; frames += 64) {
        bool sounding = false;
        for (int i = 0; i < engine.voiceCount; ++i) {
            sounding = sounding || engine.voices[i].playingPreset != -1;
        }
        if (!sounding) {
            break;
        }
        const std::vector<float> block = renderLeft(engine, 64);
        tail.insert(tail.end(), block.begin(), block.end());
    }
    const double expectedFrames = release * Rate;
    EXPECT_LE(frames, expectedFrames + 128);
    EXPECT_GE(frames, std::min(expectedFrames, 0.05 * Rate) - 128); // a sample may also end by itself
    // The release falls by 80 dB over its time: the last tenth is far below the level at note-off.
    EXPECT_LT(rms(tail, tail.size() * 9 / 10, tail.size()), levelAtNoteOff * 0.01);
}

TEST(SF2Render, PitchFollowsKeyTuningAndRates) {
    struct Case {
        const char* name;
        std::vector<Gen> gens;
        int key;
        double expected;
        uint32_t sampleRate = 44100;
        int8_t correction = 0;
        int outputRate = Rate;
    };
    const std::vector<Case> cases = {
        {"root key", {}, 60, 441.0},
        {"octave up", {}, 72, 882.0},
        {"octave down", {}, 48, 220.5},
        {"coarse tune", {{51, 7}}, 60, 441.0 * std::exp2(7 / 12.0)},
        {"fine tune", {{52, amount(-50)}}, 60, 441.0 * std::exp2(-50 / 1200.0)},
        {"scale tuning 50", {{56, 50}}, 72, 441.0 * std::exp2(6 / 12.0)},
        {"overriding root key", {{58, 72}}, 72, 441.0},
        {"sample rate", {}, 60, 220.5, 22050},
        {"pitch correction", {}, 60, 441.0 * std::exp2(-20 / 1200.0), 44100, -20},
        {"output rate", {}, 60, 441.0, 44100, 0, 22050},
        {"modulation envelope to pitch at sustain", {{7, 1200}}, 60, 882.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sample sample;
        sample.data = sine(441.0, 4400);
        sample.loopEnd = 4400;
        sample.rate = c.sampleRate;
        sample.correction = c.correction;
        BankPlayer player(toneBank(c.gens, {}, sample), c.outputRate);
        player.engine.noteOn(0, c.key, 1.0f);
        const std::vector<float> x = renderLeft(player.engine, c.outputRate);
        EXPECT_NEAR(zeroCrossingFrequency(x, 1000, x.size(), c.outputRate), c.expected, c.expected * 0.001);
    }
}

TEST(SF2Render, EnvelopesShapeTheLevel) {
    const double reference = referenceLevel();
    struct Case {
        const char* name;
        std::vector<Gen> gens;
        int key;
        double noteOff;                                // seconds, or negative for none
        std::vector<std::pair<double, double>> levels; // (time, expected level relative to the plain tone)
        double tolerance;
    };
    const std::vector<Case> cases = {
        {"linear attack of one second", {{34, 0}}, 60, -1, {{0.1, 0.1}, {0.5, 0.5}, {0.9, 0.9}, {1.2, 1.0}}, 0.03},
        {"delay of half a second", {{33, amount(-1200)}}, 60, -1, {{0.2, 0.0}, {0.45, 0.0}, {0.6, 1.0}}, 0.03},
        {"hold, then decay to a 6 dB sustain",
         {{35, 0}, {36, amount(-1200)}, {37, 60}},
         60,
         -1,
         {{0.5, 1.0}, {0.95, 1.0}, {1.5, 0.501}, {2.0, 0.501}},
         0.03},
        {"decay to silence falls 80 dB over the decay time",
         {{36, 0}, {37, 1440}},
         60,
         -1,
         {{0.25, 0.0995}, {0.5, 0.0099}},
         0.01},
        {"release falls 80 dB over its time",
         {{38, 0}},
         60,
         0.2,
         {{0.15, 1.0}, {0.45, 0.0995}, {0.7, 0.0099}, {1.3, 0.0}},
         0.01},
        {"a release during the attack starts from the level reached",
         {{34, 0}, {38, amount(-1200)}},
         60,
         0.5,
         {{0.45, 0.45}, {0.49, 0.49}, {0.52, 0.34}, {0.75, 0.005}},
         0.03},
        {"hold scaled by key: 0.5 s at key 72",
         {{35, 0}, {39, 100}, {36, amount(-2400)}, {37, 1440}},
         72,
         -1,
         {{0.4, 1.0}, {0.9, 0.0}},
         0.03},
        {"hold scaled by key: 2 s at key 48",
         {{35, 0}, {39, 100}, {36, amount(-2400)}, {37, 1440}},
         48,
         -1,
         {{0.9, 1.0}, {1.9, 1.0}, {2.6, 0.0}},
         0.03},
        {"attenuation", {{48, 60}}, 60, -1, {{0.5, 0.501}}, 0.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BankPlayer player(toneBank(c.gens));
        player.engine.noteOn(0, c.key, 1.0f);
        std::vector<float> x;
        if (c.noteOff >= 0) {
            x = renderLeft(player.engine, static_cast<int>(c.noteOff * Rate));
            player.engine.noteOff(0, c.key);
        }
        const std::vector<float> rest = renderLeft(player.engine, 3 * Rate - static_cast<int>(x.size()));
        x.insert(x.end(), rest.begin(), rest.end());
        const std::vector<double> levels = envelopeOf(x, reference);
        for (const auto& [time, expected] : c.levels) {
            EXPECT_NEAR(at(levels, time), expected, c.tolerance) << "at " << time << " s";
        }
    }
}

TEST(SF2Render, VelocityPanAndGlobalGain) {
    const double reference = referenceLevel();
    {
        BankPlayer player(toneBank({}));
        player.engine.noteOn(0, 60, 0.5f);
        const std::vector<float> x = renderLeft(player.engine, 8800);
        EXPECT_NEAR(rms(x, 4400, 8800) / reference, 0.5, 0.005);
        EXPECT_EQ(player.engine.voices[0].ampEnv.midiVelocity, 63);
    }
    {
        BankPlayer player(toneBank({}));
        player.engine.setOutput(0, Rate, -6.0f);
        player.engine.noteOn(0, 60, 1.0f);
        EXPECT_EQ(player.engine.voices[0].ampEnv.midiVelocity, 127);
        const std::vector<float> x = renderLeft(player.engine, 8800);
        EXPECT_NEAR(rms(x, 4400, 8800) / reference, 0.501, 0.005);
    }
    {
        BankPlayer player(toneBank({{17, amount(-500)}}));
        player.engine.noteOn(0, 60, 1.0f);
        std::vector<float> stereo(2 * 8800);
        player.engine.renderFloat(stereo.data(), 8800, 0);
        double left = 0.0;
        double right = 0.0;
        for (size_t i = 0; i < 8800; ++i) {
            left += std::fabs(stereo[2 * i]);
            right += std::fabs(stereo[2 * i + 1]);
        }
        EXPECT_GT(left, 100.0);
        EXPECT_EQ(right, 0.0);
        // Centre pan puts sqrt(0.5) on each side: the hard-left note is sqrt(2) louder on the left.
        std::vector<float> mono(8800);
        for (size_t i = 0; i < 8800; ++i) {
            mono[i] = stereo[2 * i];
        }
        EXPECT_NEAR(rms(mono, 4400, 8800) / reference, std::sqrt(2.0), 0.01);
    }
}

TEST(SF2Render, LowPassFilterCutsAndResonates) {
    // A 4410 Hz tone through a 1000 Hz cut-off (8321 absolute cents) loses about 25 dB.
    Sample high;
    high.data = sine(4410.0, 4400);
    high.loopEnd = 4400;
    const auto level = [](const Bank& bank, int outputRate = Rate) {
        BankPlayer player(bank, outputRate);
        player.engine.noteOn(0, 60, 1.0f);
        const std::vector<float> x = renderLeft(player.engine, 8800);
        return rms(x, 4400, 8800);
    };
    const double open = level(toneBank({}, {}, high));
    const double cut = level(toneBank({{8, 8321}}, {}, high));
    EXPECT_LT(cut / open, 0.08);
    EXPECT_GT(cut / open, 0.03);

    // At the cut-off frequency the gain is Q: 0 cB gives 1, 100 cB about 3.16 (10 dB).
    const double plain = level(toneBank({}));
    EXPECT_NEAR(level(toneBank({{8, 6905}})) / plain, 1.0, 0.05);
    EXPECT_NEAR(level(toneBank({{8, 6905}, {9, 100}})) / plain, 3.16, 0.15);

    // The highest cut-off, 13500 cents, is about 0.4515 of 44100 Hz: filtered; at 22050 Hz it is off.
    {
        BankPlayer player(toneBank({}));
        player.engine.noteOn(0, 60, 1.0f);
        EXPECT_TRUE(player.engine.voices[0].lowpass.active);
    }
    {
        BankPlayer player(toneBank({}), 22050);
        player.engine.noteOn(0, 60, 1.0f);
        EXPECT_FALSE(player.engine.voices[0].lowpass.active);
    }

    // The modulation envelope closes the filter: open at first, then down to 1500 cents as it decays.
    BankPlayer sweep(toneBank({{8, 1500}, {11, 12000}, {28, amount(-1200)}, {29, 1000}}, {}, high));
    sweep.engine.noteOn(0, 60, 1.0f);
    const std::vector<float> x = renderLeft(sweep.engine, Rate);
    EXPECT_GT(rms(x, 0, 400) / open, 0.7);
    EXPECT_LT(rms(x, 30000, 34000) / open, 0.01);
}

TEST(SF2Render, LfosModulatePitchAndVolume) {
    // Vibrato of 100 cents at 5 Hz (-851 absolute cents), after a 0.5 s delay.
    {
        BankPlayer player(toneBank({{6, 100}, {24, amount(-851)}, {23, amount(-1200)}}));
        player.engine.noteOn(0, 60, 1.0f);
        const std::vector<float> x = renderLeft(player.engine, 2 * Rate);
        EXPECT_NEAR(zeroCrossingFrequency(x, 0, Rate * 4 / 10), 441.0, 0.5);
        double lowest = 1e9;
        double highest = 0.0;
        for (size_t from = Rate; from + 1100 <= x.size(); from += 1100) {
            const double f = zeroCrossingFrequency(x, from, from + 1100);
            lowest = std::min(lowest, f);
            highest = std::max(highest, f);
        }
        EXPECT_GT(highest, 441.0 * std::exp2(60 / 1200.0));
        EXPECT_LT(lowest, 441.0 * std::exp2(-60 / 1200.0));
        EXPECT_LT(highest, 441.0 * std::exp2(110 / 1200.0));
    }
    // Tremolo of 12 dB at 5 Hz.
    {
        BankPlayer player(toneBank({{13, 120}, {22, amount(-851)}}));
        player.engine.noteOn(0, 60, 1.0f);
        const std::vector<float> x = renderLeft(player.engine, Rate);
        const std::vector<double> levels = envelopeOf(x, 1.0);
        const auto [lowest, highest] = std::minmax_element(levels.begin() + 10, levels.end());
        EXPECT_GT(*highest / *lowest, 8.0);
        EXPECT_LT(*highest / *lowest, 16.5);
    }
}

TEST(SF2Render, LoopModesDecideHowTheSampleEnds) {
    // 4400 values, loop over all of them; the note is held for 0.5 s, then released with a 5 s release.
    const auto voicesAfter = [](int loopMode, double releaseAt, double checkAt) {
        BankPlayer player(toneBank({{54, static_cast<uint16_t>(loopMode)}, {38, 2786}}));
        player.engine.noteOn(0, 60, 1.0f);
        renderLeft(player.engine, static_cast<int>(releaseAt * Rate));
        const int held = player.voicesInUse();
        player.engine.noteOff(0, 60);
        renderLeft(player.engine, static_cast<int>((checkAt - releaseAt) * Rate));
        return std::make_pair(held, player.voicesInUse());
    };
    // No loop: the sample (0.1 s) ends even while the key is held.
    EXPECT_EQ(voicesAfter(0, 0.5, 0.6).first, 0);
    // Continuous: loops through the release.
    EXPECT_EQ(voicesAfter(1, 0.5, 1.5), std::make_pair(1, 1));
    // Sustain: loops while held, then plays on to the sample's end (within 0.1 s), long before the release ends.
    EXPECT_EQ(voicesAfter(3, 0.5, 0.65), std::make_pair(1, 0));
}

TEST(SF2Render, NoteOffReleasesTheOldestNoteOnWithAllItsRegions) {
    Bank bank = toneBank({});
    bank.instruments[0].zones.push_back({{{54, 1}, {17, 100}, {53, 0}}}); // a second region on every key
    BankPlayer player(bank);
    SF2Synth& engine = player.engine;
    engine.noteOn(0, 60, 1.0f);
    engine.noteOn(0, 60, 0.8f);
    engine.noteOn(0, 62, 0.8f);
    ASSERT_EQ(player.voicesInUse(), 6);
    EXPECT_EQ(engine.voiceCount, 8); // grown 4 at a time
    engine.noteOff(0, 60);
    int released = 0;
    for (int i = 0; i < engine.voiceCount; ++i) {
        const SF2Voice& v = engine.voices[i];
        if (v.playingPreset != -1 && v.ampEnv.segment == SF2SegmentRelease) {
            EXPECT_EQ(v.playIndex, 0u);
            EXPECT_EQ(v.playingKey, 60);
            ++released;
        }
    }
    EXPECT_EQ(released, 2);
    // A velocity of 0 is a note-off: now the second note-on of key 60 goes.
    engine.noteOn(0, 60, 0.0f);
    released = 0;
    for (int i = 0; i < engine.voiceCount; ++i) {
        released += engine.voices[i].playingPreset != -1 && engine.voices[i].ampEnv.segment == SF2SegmentRelease;
    }
    EXPECT_EQ(released, 4);
    // Released voices end and are reused.
    renderLeft(engine, Rate / 10);
    EXPECT_EQ(player.voicesInUse(), 2);
    engine.noteOn(0, 64, 1.0f);
    EXPECT_EQ(engine.voiceCount, 8);
}

TEST(SF2Render, VoicesGrowPastTheReservedStorageKeepingEverySoundingVoice) {
    Bank bank = toneBank({});
    BankPlayer player(bank);
    SF2Synth& engine = player.engine;
    ASSERT_GE(engine.voiceCapacity, 64); // reserved when linked: the audio thread does not allocate at first
    const int32_t reserved = engine.voiceCapacity;
    const int notes = reserved + 37; // past the storage, so it moves once
    for (int n = 0; n < notes; ++n) {
        ASSERT_NE(engine.noteOn(0, 20 + n % 100, 1.0f), 0);
    }
    EXPECT_EQ(player.voicesInUse(), notes);
    EXPECT_EQ(engine.voiceCount, (notes + 3) / 4 * 4); // still grown 4 at a time
    EXPECT_GE(engine.voiceCapacity, engine.voiceCount);
    for (int i = 0; i < notes; ++i) {
        EXPECT_EQ(engine.voices[i].playingKey, 20 + i % 100) << "voice " << i;
        EXPECT_EQ(engine.voices[i].playIndex, static_cast<uint32_t>(i)) << "voice " << i;
    }
    renderLeft(engine, 64);
    EXPECT_EQ(player.voicesInUse(), notes);
}

TEST(SF2Render, ExclusiveClassCutsTheSoundingVoicesOfItsClass) {
    Bank bank = toneBank({{57, 5}});
    bank.instruments[0].zones.push_back({{{54, 1}, {57, 5}, {53, 0}}});
    bank.instruments[0].zones.push_back({{{43, range(60, 60)}, {54, 1}, {57, 6}, {53, 0}}});
    BankPlayer player(bank);
    SF2Synth& engine = player.engine;
    engine.noteOn(0, 60, 1.0f);
    // The second class-5 region of the same note-on cut the first one with a quick release.
    ASSERT_EQ(player.voicesInUse(), 3);
    EXPECT_EQ(engine.voices[0].ampEnv.segment, SF2SegmentRelease);
    EXPECT_NEAR(engine.voices[0].ampEnv.samplesUntilNextSegment, 0.01 * Rate, 1);
    EXPECT_EQ(engine.voices[1].ampEnv.segment, SF2SegmentSustain);
    renderLeft(engine, Rate / 50);
    EXPECT_EQ(player.voicesInUse(), 2);
    // Another key in class 5 cuts the remaining class-5 voice, not the class-6 one.
    engine.noteOn(0, 64, 1.0f);
    renderLeft(engine, Rate / 50);
    ASSERT_EQ(player.voicesInUse(), 2);
    for (int i = 0; i < engine.voiceCount; ++i) {
        const SF2Voice& v = engine.voices[i];
        if (v.playingPreset != -1) {
            EXPECT_EQ(v.playingKey, v.region->group == 6 ? 60 : 64);
        }
    }
}

TEST(SF2Render, ChannelsResetAndLinking) {
    Bank bank = toneBank({});
    bank.presets.push_back({"second", 1, 0, {{{{41, 0}}}}});
    BankPlayer player(bank);
    SF2Synth& engine = player.engine;

    // Without a channel table channel note-ons do nothing.
    EXPECT_EQ(engine.channelNoteOn(0, 60, 1.0f), 1);
    EXPECT_EQ(player.voicesInUse(), 0);
    EXPECT_EQ(engine.channelInit(-1), nullptr);
    EXPECT_EQ(engine.channelGetPresetIndex(3), 0);

    ASSERT_EQ(engine.channelSetPresetIndex(2, 1), 1);
    ASSERT_NE(engine.channels, nullptr);
    EXPECT_EQ(engine.channels->channelCount, 3);
    EXPECT_EQ(engine.channelGetPresetIndex(2), 1);
    EXPECT_EQ(engine.channelGetPresetIndex(0), 0);
    const SF2Channel& fresh = engine.channels->channels[0];
    EXPECT_EQ(fresh.pitchWheel, 8192);
    EXPECT_EQ(fresh.midiVolume, 16383);
    EXPECT_EQ(fresh.midiRPN, 0xFFFF);
    EXPECT_EQ(fresh.pitchRange, 2.0f);

    engine.channelNoteOn(2, 60, 1.0f);
    engine.channelNoteOn(0, 62, 1.0f);
    engine.channelNoteOn(9, 60, 1.0f); // no such channel
    ASSERT_EQ(player.voicesInUse(), 2);
    EXPECT_EQ(engine.voices[0].playingPreset, 1);
    EXPECT_EQ(engine.voices[0].playingChannel, 2);
    EXPECT_EQ(engine.voices[1].playingChannel, 0);
    engine.channelNoteOff(0, 60); // key 60 sounds on channel 2 only
    EXPECT_EQ(engine.voices[0].ampEnv.segment, SF2SegmentSustain);
    engine.channelNoteOff(2, 60);
    EXPECT_EQ(engine.voices[0].ampEnv.segment, SF2SegmentRelease);
    engine.channelNoteOffAll(0);
    EXPECT_EQ(engine.voices[1].ampEnv.segment, SF2SegmentRelease);

    // reset: everything fades within 0.01 s and channel note-ons are silent until a preset index is set.
    engine.channelNoteOn(2, 64, 1.0f);
    engine.reset();
    EXPECT_EQ(engine.channels, nullptr);
    const std::vector<float> fade = renderLeft(engine, Rate / 20);
    EXPECT_EQ(player.voicesInUse(), 0);
    EXPECT_EQ(peak(fade, Rate / 40, fade.size()), 0.0);
    engine.channelNoteOn(2, 60, 1.0f);
    EXPECT_EQ(player.voicesInUse(), 0);
    engine.channelSetPresetIndex(0, 0);
    engine.channelNoteOn(0, 60, 1.0f);
    EXPECT_EQ(player.voicesInUse(), 1);

    // Rendering adds into the buffer when asked to mix: two engines mixed equal one engine with two notes.
    const auto engineWith = [&](int notes) {
        auto e = std::make_unique<SF2Synth>();
        e->setOutput(0, Rate, 0.0f);
        e->linkBank(player.bank.get());
        for (int n = 0; n < notes; ++n) {
            e->noteOn(0, 60, 1.0f);
        }
        return e;
    };
    std::vector<float> both(128);
    engineWith(2)->renderFloat(both.data(), 64, 0);
    std::vector<float> added(128, 1.0f);
    engineWith(1)->renderFloat(added.data(), 64, 0); // clears first
    engineWith(1)->renderFloat(added.data(), 64, 1);
    for (size_t i = 0; i < 128; ++i) {
        EXPECT_NEAR(added[i], both[i], 1e-6f);
    }

    // Linking stops every voice at once; linking nothing leaves no presets to play.
    engine.linkBank(player.bank.get());
    EXPECT_EQ(engine.voiceCount, 0);
    EXPECT_EQ(engine.channelGetPresetIndex(0), 0);
    engine.linkBank(nullptr);
    EXPECT_EQ(engine.getPresetCount(), 0);
    EXPECT_EQ(engine.noteOn(0, 60, 1.0f), 1);
    EXPECT_EQ(player.voicesInUse(), 0);
}

TEST(SF2Render, OutOfRangeRequestsAndExtremePitchesStaySafe) {
    BankPlayer player(toneBank({}));
    SF2Synth& engine = player.engine;
    EXPECT_EQ(engine.noteOn(-1, 60, 1.0f), 1);
    EXPECT_EQ(engine.noteOn(1, 60, 1.0f), 1);
    EXPECT_EQ(engine.noteOn(0, 200, 1.0f), 1);
    EXPECT_EQ(engine.noteOn(0, 60, std::nanf("")), 1);
    EXPECT_EQ(player.voicesInUse(), 0);
    engine.renderFloat(nullptr, 64, 0);
    engine.renderFloat(std::vector<float>(2).data(), 0, 0);

    // Far above the sample: each frame jumps past the end, the voice ends at once.
    {
        BankPlayer high(toneBank({{51, 120}}));
        high.engine.noteOn(0, 127, 1.0f);
        renderLeft(high.engine, 256);
        EXPECT_EQ(high.voicesInUse(), 0);
    }
    // Far below: the position barely moves; rendering stays inside the sample.
    {
        Sample slow;
        slow.data = sine(441.0, 64);
        slow.rate = 1;
        BankPlayer low(toneBank({{54, 0}, {51, amount(-120)}}, {}, slow));
        low.engine.noteOn(0, 0, 1.0f);
        const std::vector<float> x = renderLeft(low.engine, Rate);
        EXPECT_EQ(low.voicesInUse(), 1);
        EXPECT_TRUE(std::isfinite(rms(x, 0, x.size())));
    }
    // An engine whose output rate was never set plays at 44100 Hz once linked: a note-on before the first
    // block divides by nothing.
    {
        SF2Synth unset;
        unset.linkBank(player.bank.get());
        EXPECT_EQ(unset.outputRate, 44100.0f);
        unset.noteOn(0, 60, 1.0f);
        std::vector<float> x(128, 0.0f);
        unset.renderFloat(x.data(), 64, 1);
        EXPECT_GT(peak(x, 0, x.size()), 0.0);
        EXPECT_EQ(unset.voices[0].playingPreset, 0);
    }
}

// Instruments that take different paths through the renderer: filtered at the default cut-off, filter switched
// off by the modulation envelope, low and resonant, an unlooped sample that ends inside a block, vibrato, and a
// modulation LFO on cut-off and volume.
Bank mixedBank() {
    Bank bank;
    Sample looped;
    looped.data = sine(441.0, 4400);
    looped.loopEnd = 4400;
    Sample once;
    once.data = sine(331.0, 1500);
    bank.samples = {looped, once};
    const std::vector<std::vector<Gen>> instruments = {
        {{54, 1}, {53, 0}},
        {{11, 2000}, {54, 1}, {53, 0}},
        {{8, 3000}, {9, 200}, {54, 1}, {53, 0}},
        {{53, 1}},
        {{6, 50}, {24, 0}, {54, 1}, {53, 0}},
        {{8, 6000}, {10, 2400}, {22, 500}, {13, 60}, {54, 1}, {53, 0}},
    };
    for (size_t i = 0; i < instruments.size(); ++i) {
        bank.instruments.push_back({"i" + std::to_string(i), {{instruments[i]}}});
        bank.presets.push_back(
            {"p" + std::to_string(i), static_cast<uint16_t>(i), 0, {{{{41, static_cast<uint16_t>(i)}}}}});
    }
    return bank;
}

TEST(SF2Render, VoicesRenderedTogetherEqualEachRenderedAlone) {
    // More notes than the renderer takes side by side, mixed kinds, and calls of uneven lengths: the sum must
    // not depend on which voices shared a batch, a filter run or a block.
    struct Note {
        int preset;
        int key;
        float velocity;
    };
    const std::vector<Note> notes = {{0, 60, 1.0f}, {1, 64, 0.9f}, {2, 67, 0.8f}, {3, 72, 1.0f}, {4, 55, 0.7f},
                                     {5, 48, 0.6f}, {0, 84, 0.5f}, {2, 36, 1.0f}, {1, 96, 0.4f}, {3, 60, 0.9f},
                                     {4, 79, 0.8f}, {5, 70, 1.0f}, {0, 40, 0.3f}};
    const std::vector<int> calls = {1, 3, 64, 65, 100, 7, 128, 500, 37, 1000, 64, 4096};
    const Bank bank = mixedBank();
    const auto render = [&calls](SF2Synth& engine) {
        std::vector<float> out;
        for (const int frames : calls) {
            std::vector<float> buffer(2 * static_cast<size_t>(frames));
            engine.renderFloat(buffer.data(), frames, 0);
            out.insert(out.end(), buffer.begin(), buffer.end());
        }
        return out;
    };

    BankPlayer together(bank);
    for (const Note& note : notes) {
        together.engine.noteOn(note.preset, note.key, note.velocity);
    }
    ASSERT_EQ(together.voicesInUse(), static_cast<int>(notes.size()));
    const std::vector<float> mixed = render(together.engine);
    EXPECT_LT(together.voicesInUse(), static_cast<int>(notes.size())); // the unlooped ones ended

    std::vector<float> sum(mixed.size(), 0.0f);
    for (const Note& note : notes) {
        BankPlayer alone(bank);
        alone.engine.noteOn(note.preset, note.key, note.velocity);
        const std::vector<float> x = render(alone.engine);
        for (size_t i = 0; i < sum.size(); ++i) {
            sum[i] += x[i];
        }
    }
    double largest = 0.0;
    size_t differing = 0;
    for (size_t i = 0; i < sum.size(); ++i) {
        largest = std::max(largest, std::fabs(double(sum[i])));
        differing += std::fabs(double(mixed[i]) - sum[i]) > 1e-6 ? 1 : 0;
    }
    EXPECT_GT(largest, 0.1);
    EXPECT_EQ(differing, 0u);
}
