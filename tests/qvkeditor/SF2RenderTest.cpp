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

// Renders notes from a SoundFont 2 engine and checks its pitch, envelopes, filter, modulation,
// voice management and mixing by measuring the output buffers. Most tests build a small bank in
// memory with toneBank or mixedBank, load it into a BankPlayer, call noteOn or the channel calls,
// render with renderLeft or renderFloat, and then measure the result with zeroCrossingFrequency,
// rms, goertzel, envelopeOf and at, or read the engine's voice array directly. Two tests use the
// General MIDI bank installed on the system and skip when it is absent. One of these compares a
// sparse sampling of a rendered piece against a stored table of values. Rate is the output rate
// shared by every helper, and the 400-frame window in envelopeOf and at depends on it.
constexpr int Rate = 44100;

// A looped 441 Hz sine (period 100 samples, loop over 44 whole periods) with the given generators.
Bank toneBank(std::vector<Gen> instrumentGens, std::vector<Gen> presetGens = {}, Sample sample = {}) {
    // The caller's sample is used as given unless its data is empty. An empty sample is replaced
    // by the default looped tone, which is 4400 frames at 441 Hz, exactly 44 periods of 100
    // frames, so the loop joins without a step.
    Bank bank;
    if (sample.data.empty()) {
        sample.data = sine(441.0, 4400);
        sample.loopStart = 0;
        sample.loopEnd = 4400;
    }
    bank.samples.push_back(sample);
    // The loop-mode generator (54) is added only when the caller gave none. Cases such as {{54,
    // 0}} in the loop-mode and extreme-pitch tests therefore keep their own mode and are not
    // overridden to looping.
    if (std::none_of(instrumentGens.begin(), instrumentGens.end(), [](const Gen& g) { return g.oper == 54; })) {
        instrumentGens.push_back({54, 1});
    }
    // The sample link is appended after every other generator, because a SoundFont zone must end
    // with its sample reference. Any generator placed after it would not be part of the zone.
    instrumentGens.push_back({53, 0});
    bank.instruments.push_back({"tone", {{instrumentGens}}});
    // The same rule holds for the preset: its instrument link (41, instrument 0) goes last, after
    // any preset-level generators the caller passed.
    presetGens.push_back({41, 0});
    bank.presets.push_back({"tone", 0, 0, {{presetGens}}});
    return bank;
}

// A player instance borrowing a loaded bank, as a channel synthesizer holds it.
struct BankPlayer {
    // Declared before engine, so it is built first and destroyed after it. The engine only borrows
    // the bank through linkBank, and this order keeps the pointer valid for the engine's whole
    // lifetime.
    SynthPtr bank;
    SF2Synth engine;

    // The bank is parsed from the bytes the built bank serialises to, which is the same path a
    // file takes. A failed load is only an EXPECT, so the test goes on with a null bank, and
    // linkBank(nullptr) then leaves no presets to play.
    explicit BankPlayer(const Bank& built, int rate = Rate) : bank(loadBytes(built.bytes())) {
        EXPECT_TRUE(bank);
        // The third argument is a gain in dB: the global-gain test passes -6.0f and measures a
        // level of about 0.501.
        engine.setOutput(0, rate, 0.0f);
        engine.linkBank(bank.get());
    }

    // A voice slot is in use while its playingPreset is not -1. Only the first voiceCount slots
    // are scanned, so slots that are reserved but not yet grown into never count.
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
    // The scan starts at from + 1 because each step compares a sample with the one before it. The
    // caller must keep to <= x.size().
    for (size_t i = from + 1; i < to; ++i) {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
            // Linear interpolation places the crossing between two samples. For example, with
            // x[i-1] = -0.2 and x[i] = 0.6 the crossing is at (i-1) + (-0.2)/(-0.8) = i - 0.75.
            const double t = double(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (first < 0.0) {
                first = t;
            }
            last = t;
            ++crossings;
        }
    }
    // N crossings span N - 1 whole periods. For a 441 Hz tone at 44100 Hz, ten crossings lie 900
    // frames apart, giving 9 * 44100 / 900 = 441. Fewer than two crossings give 0.
    return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
}

// RMS per window of 400 frames (four periods of the test tone), relative to reference.
std::vector<double> envelopeOf(const std::vector<float>& x, double reference) {
    std::vector<double> levels;
    // Only whole windows are kept, and a trailing partial window is dropped. Three seconds (132300
    // frames) gives 330 levels, and level k covers the frames from 400k to 400k + 400.
    for (size_t from = 0; from + 400 <= x.size(); from += 400) {
        levels.push_back(rms(x, from, from + 400) / reference);
    }
    return levels;
}

// The level of the test tone at time t (seconds) in an envelope from envelopeOf.
double at(const std::vector<double>& levels, double t) {
    // The time is truncated to the window that contains it. For example, t = 0.5 s gives 0.5 *
    // 44100 / 400 = 55.125, which is window 55. A time past the last whole window reads as 0,
    // which is why silence is expected there.
    const auto index = static_cast<size_t>(t * Rate / 400.0);
    return index < levels.size() ? levels[index] : 0.0;
}

// RMS of the plain test tone, full velocity, centre pan.
double referenceLevel() {
    // The default tone with no generators, at full velocity and centre pan, is the unit that every
    // "relative level" in the envelope, velocity, pan and gain tests is divided by.
    BankPlayer player(toneBank({}));
    player.engine.noteOn(0, 60, 1.0f);
    const std::vector<float> x = renderLeft(player.engine, 8800);
    // The first 0.1 s is skipped so that the level is taken after any onset. The 4400-frame window
    // is exactly 44 periods of the tone, so the RMS does not depend on where a period is cut.
    return rms(x, 4400, 8800);
}

} // namespace

TEST(SF2Render, DebianPianoPlaysMiddleCAndReleasesAsItsEnvelopeSays) {
    const char* const path = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    if (!std::filesystem::exists(path)) {
        GTEST_SKIP() << "timgm6mb-soundfont is not installed";
    }
    // Unlike BankPlayer, which serialises a built bank, this loads the bank straight from a file.
    SynthPtr bank(SF2Synth::loadFile(path));
    ASSERT_TRUE(bank);
    SF2Synth engine;
    engine.setOutput(0, Rate, 0.0f);
    engine.linkBank(bank.get());

    // Key 60 is expected to sound at 261.63 Hz, which is middle C in equal temperament with A at
    // 440 Hz.
    engine.noteOn(0, 60, 1.0f);
    const std::vector<float> held = renderLeft(engine, Rate / 2);
    EXPECT_GT(rms(held, 0, held.size()), 0.01);
    // This piano's second partial is its strongest (fluidsynth renders it so too): the pitch is the peak of
    // the harmonic product spectrum, and the fundamental itself is clearly present.
    double pitch = 0.0;
    // The harmonic product multiplies the Goertzel magnitudes at f, 2f and 3f, over 100 to 1000 Hz
    // in 0.5 Hz steps. Only the true fundamental lines up with all three partials, so the peak
    // lands on it even when a single partial, such as 2f, is louder. The first 2205 frames (0.05
    // s) of the attack are left out.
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
    // The fundamental must carry at least a tenth of the magnitude of the strongest line found
    // between 100 and 2000 Hz. This rules out a spectrum whose pitch the product found but where
    // the fundamental is almost missing.
    EXPECT_GT(goertzel(held, 2205, held.size(), 261.63), 0.1 * goertzel(held, 2205, held.size(), strongest));

    // The longest release among the regions that sounded decides when the last voice ends.
    float release = 0.0f;
    for (int i = 0; i < engine.voiceCount; ++i) {
        if (engine.voices[i].playingPreset != -1) {
            // The release is read before noteOff from every sounding voice, and the longest one is
            // used. The code multiplies it by Rate, so it is taken to be in seconds.
            release = std::max(release, engine.voices[i].ampEnv.parameters.release);
        }
    }
    ASSERT_GT(release, 0.0f);
    // The reference level is the last 0.1 s (4410 frames) before note-off, after any attack has
    // settled.
    const double levelAtNoteOff = rms(held, held.size() - 4410, held.size());
    engine.noteOff(0, 60);
    std::vector<float> tail;
    int frames = 0;
    // Before each 64-frame block the loop checks whether any voice still sounds, so frames counts
    // the frames rendered until all voices have ended. It is capped at ten seconds so that a voice
    // that never ends cannot hang the test.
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
    // Voices are checked only every 64 frames, so the measured end can be off by up to two blocks.
    // The 128-frame margin on each side allows for that.
    EXPECT_LE(frames, expectedFrames + 128);
    // The lower bound is whichever is smaller, the release or 0.05 s. A voice whose unlooped
    // sample runs out ends before its release does and must not fail the test.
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
    // Expected pitches traced from each case. Scale tuning of 50 cents per key at key 72 gives 12
    // * 50 = 600 cents, which is half an octave above 441. A 22050 Hz sample played at 44100
    // advances half a sample per frame, giving 220.5. A correction of -20 cents lowers the pitch
    // by 2^(-20/1200). With an overriding root key of 72, key 72 plays the sample as recorded. At
    // a 22050 Hz output rate the pitch stays 441, and it is counted with that rate.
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
        // Every case builds its own sample so that its rate and correction can differ. Loop mode
        // and the sample link still come from toneBank.
        sample.data = sine(441.0, 4400);
        sample.loopEnd = 4400;
        sample.rate = c.sampleRate;
        sample.correction = c.correction;
        BankPlayer player(toneBank(c.gens, {}, sample), c.outputRate);
        player.engine.noteOn(0, c.key, 1.0f);
        const std::vector<float> x = renderLeft(player.engine, c.outputRate);
        // One second is rendered at the case's output rate. The first 1000 frames are skipped so
        // that the modulation-envelope case has reached its sustain. The tolerance is 0.1% of the
        // expected frequency.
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
    // Times are in timecents, where the time in seconds is 2^(value/1200): 0 is one second and
    // -1200 is half a second. Levels are in centibels: 60 cB is 6 dB, which is 10^(-60/200) =
    // 0.501. A release from 0.5 reached at 0.5 s, falling 80 dB over 0.5 s (160 dB/s), drops 3.2
    // dB by 0.52 s, to 0.5 * 0.69, about 0.34. Key-scaled hold at 100 timecents per key gives
    // -1200 at key 72 (0.5 s) and +1200 at key 48 (2 s).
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
        // With a note-off time, the note is rendered up to that time and released, and the rest is
        // rendered afterwards. Either way the total is three seconds, so at() always reads from a
        // buffer of the same length.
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
        // Half velocity is expected to give half the level. The stored MIDI velocity is 63 for
        // 0.5, and the second block shows that 1.0 stores 127.
        EXPECT_NEAR(rms(x, 4400, 8800) / reference, 0.5, 0.005);
        EXPECT_EQ(player.engine.voices[0].ampEnv.midiVelocity, 63);
    }
    {
        BankPlayer player(toneBank({}));
        // Calling setOutput again after the bank is linked changes the global gain: -6 dB gives
        // 10^(-6/20), about 0.501.
        player.engine.setOutput(0, Rate, -6.0f);
        player.engine.noteOn(0, 60, 1.0f);
        EXPECT_EQ(player.engine.voices[0].ampEnv.midiVelocity, 127);
        const std::vector<float> x = renderLeft(player.engine, 8800);
        EXPECT_NEAR(rms(x, 4400, 8800) / reference, 0.501, 0.005);
    }
    {
        BankPlayer player(toneBank({{17, amount(-500)}}));
        player.engine.noteOn(0, 60, 1.0f);
        // renderFloat writes interleaved stereo, left then right, so 8800 frames fill 17600
        // floats. A last argument of 0 writes over the buffer.
        std::vector<float> stereo(2 * 8800);
        player.engine.renderFloat(stereo.data(), 8800, 0);
        double left = 0.0;
        double right = 0.0;
        for (size_t i = 0; i < 8800; ++i) {
            left += std::fabs(stereo[2 * i]);
            right += std::fabs(stereo[2 * i + 1]);
        }
        EXPECT_GT(left, 100.0);
        // A hard-left pan must put exactly zero on the right, not just a small value.
        EXPECT_EQ(right, 0.0);
        // Centre pan puts sqrt(0.5) on each side: the hard-left note is sqrt(2) louder on the left.
        std::vector<float> mono(8800);
        for (size_t i = 0; i < 8800; ++i) {
            mono[i] = stereo[2 * i];
        }
        // The reference tone is panned to the centre, so each side carries sqrt(0.5) of it. The
        // hard-left note carries the full level on the left, which is sqrt(2) times the reference.
        EXPECT_NEAR(rms(mono, 4400, 8800) / reference, std::sqrt(2.0), 0.01);
    }
}

TEST(SF2Render, LowPassFilterCutsAndResonates) {
    // A 4410 Hz tone through a 1000 Hz cut-off (8321 absolute cents) loses about 25 dB.
    Sample high;
    high.data = sine(4410.0, 4400);
    high.loopEnd = 4400;
    // Each call builds its own player, renders 0.2 s and returns the RMS of the second 0.1 s. The
    // filter and envelope have settled by then, and the window holds whole periods of both test
    // tones.
    const auto level = [](const Bank& bank, int outputRate = Rate) {
        BankPlayer player(bank, outputRate);
        player.engine.noteOn(0, 60, 1.0f);
        const std::vector<float> x = renderLeft(player.engine, 8800);
        return rms(x, 4400, 8800);
    };
    const double open = level(toneBank({}, {}, high));
    // 8321 absolute cents is 8.176 * 2^(8321/1200), about 1000 Hz. A 4410 Hz tone lies about 2.1
    // octaves above it, so the expected loss falls between 3% and 8% of the open level.
    const double cut = level(toneBank({{8, 8321}}, {}, high));
    EXPECT_LT(cut / open, 0.08);
    EXPECT_GT(cut / open, 0.03);

    // At the cut-off frequency the gain is Q: 0 cB gives 1, 100 cB about 3.16 (10 dB).
    const double plain = level(toneBank({}));
    // 6905 cents is 8.176 * 2^(6905/1200), about 441 Hz, which is the default tone's own
    // frequency. The tone therefore sits at the cut-off, where the gain should equal Q.
    EXPECT_NEAR(level(toneBank({{8, 6905}})) / plain, 1.0, 0.05);
    EXPECT_NEAR(level(toneBank({{8, 6905}, {9, 100}})) / plain, 3.16, 0.15);

    // The highest cut-off, 13500 cents, is about 0.4515 of 44100 Hz: filtered; at 22050 Hz it is off.
    {
        BankPlayer player(toneBank({}));
        player.engine.noteOn(0, 60, 1.0f);
        // The filter stays active at the default cut-off when the output is 44100 Hz. At 22050 Hz
        // the same cut-off counts as too high and the filter is switched off.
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
    // Frames 30000 to 34000 are about 0.68 to 0.77 s, after the decay has finished, so the 4410 Hz
    // tone should be almost gone.
    EXPECT_LT(rms(x, 30000, 34000) / open, 0.01);
}

TEST(SF2Render, LfosModulatePitchAndVolume) {
    // Vibrato of 100 cents at 5 Hz (-851 absolute cents), after a 0.5 s delay.
    {
        // -851 absolute cents is 8.176 * 2^(-851/1200), about 5 Hz, and -1200 timecents is a delay
        // of 0.5 s.
        BankPlayer player(toneBank({{6, 100}, {24, amount(-851)}, {23, amount(-1200)}}));
        player.engine.noteOn(0, 60, 1.0f);
        const std::vector<float> x = renderLeft(player.engine, 2 * Rate);
        // During the first 0.4 s the vibrato is still held back by its delay, so the pitch must be
        // the plain 441 Hz.
        EXPECT_NEAR(zeroCrossingFrequency(x, 0, Rate * 4 / 10), 441.0, 0.5);
        double lowest = 1e9;
        double highest = 0.0;
        // After one second the pitch is measured in 1100-frame windows. Each window is about an
        // eighth of a 5 Hz cycle (8820 frames), short enough to catch the pitch near its extremes.
        // The peaks must pass ±60 cents but stay under +110 cents for a depth of 100 cents.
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
        // The reference is 1.0 here because only the ratio between the loudest and softest windows
        // matters.
        const std::vector<double> levels = envelopeOf(x, 1.0);
        // The first ten windows (about 0.09 s) are skipped so that any start-up does not count. A
        // swing of ±12 dB would give a ratio near 10^(24/20), about 15.8. Averaging over 400-frame
        // windows flattens the extremes, which is why the lower bound is 8.
        const auto [lowest, highest] = std::minmax_element(levels.begin() + 10, levels.end());
        EXPECT_GT(*highest / *lowest, 8.0);
        EXPECT_LT(*highest / *lowest, 16.5);
    }
}

TEST(SF2Render, LoopModesDecideHowTheSampleEnds) {
    // 4400 values, loop over all of them; the note is held for 0.5 s, then released with a 5 s release.
    const auto voicesAfter = [](int loopMode, double releaseAt, double checkAt) {
        // 2786 timecents is 2^(2786/1200), about 5 s of release, far longer than any time checked,
        // so a voice that ends here ended because its sample did. Because the mode is passed
        // first, toneBank does not add its own loop mode.
        BankPlayer player(toneBank({{54, static_cast<uint16_t>(loopMode)}, {38, 2786}}));
        player.engine.noteOn(0, 60, 1.0f);
        renderLeft(player.engine, static_cast<int>(releaseAt * Rate));
        // The pair holds the voices in use just before note-off and those in use at checkAt.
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
    // This second zone has no key range, so every note-on starts two voices: the first zone's and
    // this hard-right one.
    bank.instruments[0].zones.push_back({{{54, 1}, {17, 100}, {53, 0}}}); // a second region on every key
    BankPlayer player(bank);
    SF2Synth& engine = player.engine;
    engine.noteOn(0, 60, 1.0f);
    engine.noteOn(0, 60, 0.8f);
    engine.noteOn(0, 62, 0.8f);
    // Three note-ons of two regions each make six voices.
    ASSERT_EQ(player.voicesInUse(), 6);
    // With voices grown four at a time, six voices take eight slots.
    EXPECT_EQ(engine.voiceCount, 8); // grown 4 at a time
    engine.noteOff(0, 60);
    int released = 0;
    for (int i = 0; i < engine.voiceCount; ++i) {
        const SF2Voice& v = engine.voices[i];
        // Only voices of the first note-on, whose playIndex is 0, may be released. The second
        // note-on of key 60 must keep sounding.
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
    // The new note takes slots freed by ended voices, so the slot count stays at eight.
    EXPECT_EQ(engine.voiceCount, 8);
}

TEST(SF2Render, VoicesGrowPastTheReservedStorageKeepingEverySoundingVoice) {
    Bank bank = toneBank({});
    BankPlayer player(bank);
    SF2Synth& engine = player.engine;
    // The capacity must be reserved already when the bank is linked, before any note-on.
    ASSERT_GE(engine.voiceCapacity, 64); // reserved when linked: the audio thread does not allocate at first
    const int32_t reserved = engine.voiceCapacity;
    // Going 37 voices past the reserved storage forces at least one move to larger storage while
    // voices are sounding.
    const int notes = reserved + 37; // past the storage, so it moves once
    for (int n = 0; n < notes; ++n) {
        ASSERT_NE(engine.noteOn(0, 20 + n % 100, 1.0f), 0);
    }
    EXPECT_EQ(player.voicesInUse(), notes);
    // The slot count is the voice count rounded up to a multiple of four. For example, 101 voices
    // gives (101 + 3) / 4 * 4 = 104.
    EXPECT_EQ(engine.voiceCount, (notes + 3) / 4 * 4); // still grown 4 at a time
    EXPECT_GE(engine.voiceCapacity, engine.voiceCount);
    // After the storage moves, every voice must still be at its index with its key and note-on
    // order. This shows the voices were carried over in order.
    for (int i = 0; i < notes; ++i) {
        EXPECT_EQ(engine.voices[i].playingKey, 20 + i % 100) << "voice " << i;
        EXPECT_EQ(engine.voices[i].playIndex, static_cast<uint32_t>(i)) << "voice " << i;
    }
    // The tone loops, so rendering must not end any voice. The count after one block must be
    // unchanged.
    renderLeft(engine, 64);
    EXPECT_EQ(player.voicesInUse(), notes);
}

TEST(SF2Render, ExclusiveClassCutsTheSoundingVoicesOfItsClass) {
    // Zone 0 (from toneBank) and zone 1 share exclusive class 5 on every key. Zone 2 is class 6
    // and plays only on key 60.
    Bank bank = toneBank({{57, 5}});
    bank.instruments[0].zones.push_back({{{54, 1}, {57, 5}, {53, 0}}});
    bank.instruments[0].zones.push_back({{{43, range(60, 60)}, {54, 1}, {57, 6}, {53, 0}}});
    BankPlayer player(bank);
    SF2Synth& engine = player.engine;
    engine.noteOn(0, 60, 1.0f);
    // The second class-5 region of the same note-on cut the first one with a quick release.
    ASSERT_EQ(player.voicesInUse(), 3);
    EXPECT_EQ(engine.voices[0].ampEnv.segment, SF2SegmentRelease);
    // The cut voice's release is expected to last 0.01 s, which is 441 samples, within one sample.
    EXPECT_NEAR(engine.voices[0].ampEnv.samplesUntilNextSegment, 0.01 * Rate, 1);
    EXPECT_EQ(engine.voices[1].ampEnv.segment, SF2SegmentSustain);
    // Rate / 50 is 882 frames (0.02 s), enough for the 0.01 s release to end the cut voice.
    renderLeft(engine, Rate / 50);
    EXPECT_EQ(player.voicesInUse(), 2);
    // Another key in class 5 cuts the remaining class-5 voice, not the class-6 one.
    engine.noteOn(0, 64, 1.0f);
    renderLeft(engine, Rate / 50);
    ASSERT_EQ(player.voicesInUse(), 2);
    for (int i = 0; i < engine.voiceCount; ++i) {
        const SF2Voice& v = engine.voices[i];
        if (v.playingPreset != -1) {
            // The region's group field holds the exclusive class here: voices of class 6 must be
            // on key 60 and all others on key 64.
            EXPECT_EQ(v.playingKey, v.region->group == 6 ? 60 : 64);
        }
    }
}

TEST(SF2Render, ChannelsResetAndLinking) {
    Bank bank = toneBank({});
    // A second preset is added, with preset number 1 and the same instrument 0, so that channels
    // can be told apart by their preset index.
    bank.presets.push_back({"second", 1, 0, {{{{41, 0}}}}});
    BankPlayer player(bank);
    SF2Synth& engine = player.engine;

    // Without a channel table channel note-ons do nothing.
    EXPECT_EQ(engine.channelNoteOn(0, 60, 1.0f), 1);
    EXPECT_EQ(player.voicesInUse(), 0);
    EXPECT_EQ(engine.channelInit(-1), nullptr);
    EXPECT_EQ(engine.channelGetPresetIndex(3), 0);

    // Setting channel 2 creates a table big enough to hold it, three channels from 0 to 2. The
    // other channels start at preset 0.
    ASSERT_EQ(engine.channelSetPresetIndex(2, 1), 1);
    ASSERT_NE(engine.channels, nullptr);
    EXPECT_EQ(engine.channels->channelCount, 3);
    EXPECT_EQ(engine.channelGetPresetIndex(2), 1);
    EXPECT_EQ(engine.channelGetPresetIndex(0), 0);
    const SF2Channel& fresh = engine.channels->channels[0];
    // A new channel has the pitch wheel centred at 8192 of 14 bits, the volume at the 14-bit
    // maximum, no RPN selected (0xFFFF), and a pitch-bend range of 2 semitones.
    EXPECT_EQ(fresh.pitchWheel, 8192);
    EXPECT_EQ(fresh.midiVolume, 16383);
    EXPECT_EQ(fresh.midiRPN, 0xFFFF);
    EXPECT_EQ(fresh.pitchRange, 2.0f);

    engine.channelNoteOn(2, 60, 1.0f);
    engine.channelNoteOn(0, 62, 1.0f);
    // Channel 9 lies outside the three-channel table, so this note-on starts no voice.
    engine.channelNoteOn(9, 60, 1.0f); // no such channel
    ASSERT_EQ(player.voicesInUse(), 2);
    EXPECT_EQ(engine.voices[0].playingPreset, 1);
    EXPECT_EQ(engine.voices[0].playingChannel, 2);
    EXPECT_EQ(engine.voices[1].playingChannel, 0);
    // A note-off must match both the channel and the key: key 60 on channel 0 leaves channel 2's
    // key 60 in its sustain.
    engine.channelNoteOff(0, 60); // key 60 sounds on channel 2 only
    EXPECT_EQ(engine.voices[0].ampEnv.segment, SF2SegmentSustain);
    engine.channelNoteOff(2, 60);
    EXPECT_EQ(engine.voices[0].ampEnv.segment, SF2SegmentRelease);
    engine.channelNoteOffAll(0);
    EXPECT_EQ(engine.voices[1].ampEnv.segment, SF2SegmentRelease);

    // reset: everything fades within 0.01 s and channel note-ons are silent until a preset index is set.
    engine.channelNoteOn(2, 64, 1.0f);
    // After reset the channel table is gone, so the note-on of channel 2 later in this block is
    // ignored until a preset index is set again.
    engine.reset();
    EXPECT_EQ(engine.channels, nullptr);
    const std::vector<float> fade = renderLeft(engine, Rate / 20);
    EXPECT_EQ(player.voicesInUse(), 0);
    // The second half of the 0.05 s render, from Rate / 40 (0.025 s), must be exactly silent. The
    // voices must have faded within 0.01 s and not merely become quiet.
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
    // The buffer starts full of 1.0 so that a render that failed to overwrite, with a last
    // argument of 0, would show up as a difference.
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
    // Preset -1, preset 1 in a one-preset bank, key 200 and a NaN velocity each return 1 and start
    // nothing.
    EXPECT_EQ(engine.noteOn(-1, 60, 1.0f), 1);
    EXPECT_EQ(engine.noteOn(1, 60, 1.0f), 1);
    EXPECT_EQ(engine.noteOn(0, 200, 1.0f), 1);
    EXPECT_EQ(engine.noteOn(0, 60, std::nanf("")), 1);
    EXPECT_EQ(player.voicesInUse(), 0);
    // A null buffer and a zero frame count must both return without writing anything.
    engine.renderFloat(nullptr, 64, 0);
    engine.renderFloat(std::vector<float>(2).data(), 0, 0);

    // Far above the sample: each frame jumps past the end, the voice ends at once.
    {
        // Key 127 is 67 semitones above the root and the coarse tune adds 120 more, so the pitch
        // is 187 semitones up. That is a step of 2^(187/12), about 49,000 sample positions per
        // frame, far past the 4400-frame sample.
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
        // The loop mode is set to 0 so that the sample does not loop. A 1 Hz sample played from
        // key 0, 60 semitones below the root, with another 120 semitones of coarse tuning down,
        // advances so little per frame that it never reaches the end of its 64 values within a
        // second.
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
        // A last argument of 1 adds into the zeroed buffer, so any non-zero peak came from this
        // engine's note.
        unset.renderFloat(x.data(), 64, 1);
        EXPECT_GT(peak(x, 0, x.size()), 0.0);
        EXPECT_EQ(unset.voices[0].playingPreset, 0);
    }
}

// Instruments that take different paths through the renderer: filtered at the default cut-off, filter switched
// off by the modulation envelope, low and resonant, an unlooped sample that ends inside a block, vibrato, and a
// modulation LFO on cut-off and volume.
Bank mixedBank() {
    // Sample 0 is the looped 441 Hz tone. Sample 1 is an unlooped 1500-frame tone at 331 Hz and is
    // used only by instrument 3. Instrument 3 gets no loop mode, so it ends when the sample runs
    // out.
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
    // Preset i has preset number i and plays instrument i. Because the presets are added in order,
    // noteOn's first argument picks the matching instrument.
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
    // The calls add up to 6065 frames. The unlooped notes are on keys 72 and 60, which run out
    // after 750 and 1500 frames, so both end inside the render, some in the middle of a call. The
    // uneven sizes move block and batch boundaries to different places.
    const std::vector<int> calls = {1, 3, 64, 65, 100, 7, 128, 500, 37, 1000, 64, 4096};
    const Bank bank = mixedBank();
    const auto render = [&calls](SF2Synth& engine) {
        std::vector<float> out;
        for (const int frames : calls) {
            std::vector<float> buffer(2 * static_cast<size_t>(frames));
            // A last argument of 0 overwrites the buffer, so each call's output is exactly what
            // the engine rendered for those frames.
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
    // Some voices must have stopped during the render. This shows that voices ending in the middle
    // of a render are part of what is compared.
    EXPECT_LT(together.voicesInUse(), static_cast<int>(notes.size())); // the unlooped ones ended

    // Each note is rendered alone, with the same call sizes, in its own engine. The per-sample sum
    // must then match the mixed render within 1e-6.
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
    // The largest value guards against a pass where everything is silent. Otherwise zero
    // differences would prove nothing.
    EXPECT_GT(largest, 0.1);
    EXPECT_EQ(differing, 0u);
}

// A dense piece on the Debian General MIDI bank: sixteen channels (drums on 9) of overlapping chords, released
// while others start, rendered in the player's blocks with some uneven calls, on the wide paths or the
// portable ones. Interleaved stereo.
std::vector<float> renderDebianPiece(SF2Synth& bank, bool widePaths) {
    constexpr int Frames = 2 * Rate;
    static const uint8_t programs[16] = {0, 4, 24, 32, 40, 48, 52, 56, 61, 65, 71, 73, 80, 88, 11, 0};
    // The lambda finds a preset by its bank and program numbers and falls back to index 0 when it
    // is absent. Channel 9 looks for bank 128, which is where SoundFont banks keep percussion.
    const auto presetOf = [&bank](int bankNumber, int program) {
        for (int i = 0; i < bank.getPresetCount(); ++i) {
            if (bank.getPresetBank(i) == bankNumber && bank.getPresetNumber(i) == program) {
                return i;
            }
        }
        return 0;
    };
    SF2Synth engine;
    engine.widePaths = widePaths;
    // The -14 dB gain keeps sixteen channels of three-note chords from adding up to large values.
    engine.setOutput(0, Rate, -14.0f);
    engine.linkBank(&bank);
    for (int channel = 0; channel < 16; ++channel) {
        engine.channelSetPresetIndex(channel, channel == 9 ? presetOf(128, 0) : presetOf(0, programs[channel]));
    }
    std::vector<float> all;
    std::vector<float> buffer;
    uint32_t seed = 777;
    // A linear congruential step modulo 2^32 from a fixed seed, so the keys and velocities are the
    // same on every run and both paths render the same piece. The low 8 bits are dropped before
    // taking the remainder.
    const auto next = [&seed](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % range);
    };
    int heldKeys[16][3] = {};
    const std::vector<int> calls = {64, 64, 64, 100, 64, 29, 64, 64};
    size_t call = 0;
    int frame = 0;
    int nextBeat = 0;
    while (frame < Frames) {
        // Beats are checked only between render calls, so a beat can start a little late. nextBeat
        // still moves on by exactly Rate / 4 (11025 frames), keeping the beats on their grid:
        // eight beats in two seconds.
        if (frame >= nextBeat) {
            nextBeat += Rate / 4;
            // A beat: each channel lets its chord go and starts the next.
            for (int channel = 0; channel < 16; ++channel) {
                for (int& key : heldKeys[channel]) {
                    // Slots start at 0, so the first beat releases nothing.
                    if (key != 0) {
                        engine.channelNoteOff(channel, key);
                    }
                }
                // Melodic chords are the root, root + 4 and root + 7, a major triad on a root of
                // 36 + 3 * channel plus 0 to 11. Drum notes take one key from each of 36 to 38, 39
                // to 41 and 42 to 44. Velocities are (50 to 119) / 127.
                const int root = channel == 9 ? 35 : 36 + channel * 3 + next(12);
                for (int n = 0; n < 3; ++n) {
                    heldKeys[channel][n] = channel == 9 ? root + 1 + 3 * n + next(3) : root + n * 4 - (n == 2 ? 1 : 0);
                    engine.channelNoteOn(channel, heldKeys[channel][n], static_cast<float>(50 + next(70)) / 127.0f);
                }
            }
        }
        // The call sizes repeat in a cycle. The last call is cut to the frames left, so the output
        // is exactly two seconds.
        const int frames = std::min(calls[call++ % calls.size()], Frames - frame);
        buffer.assign(2 * static_cast<size_t>(frames), 0.0f);
        engine.renderFloat(buffer.data(), frames, 0);
        all.insert(all.end(), buffer.begin(), buffer.end());
        frame += frames;
    }
    return all;
}

// Every 173rd frame of both sides.
std::vector<float> sparsely(const std::vector<float>& x) {
    std::vector<float> sparse;
    // f is a frame index and each frame holds two floats, so the loop stops once 2 * f passes the
    // data. Each frame kept contributes its left and right values, in that order.
    for (size_t f = 0; 2 * f < x.size(); f += 173) {
        sparse.push_back(x[2 * f]);
        sparse.push_back(x[2 * f + 1]);
    }
    return sparse;
}

// What sparsely(renderDebianPiece(...)) gave before the renderer was tuned for speed against fluidsynth: a faster
// renderer must give the same values within float rounding.
const float DebianPieceReference[] = {
    0.002427124f,   0.0024529644f,  0.20330541f,     0.19991671f,    0.14457174f,     0.14427331f,     0.13834557f,
    0.14649966f,    -0.11327326f,   -0.13019153f,    0.1319854f,     0.10424373f,     0.10420257f,     0.084113754f,
    0.0092251766f,  0.016553257f,   0.16913643f,     0.1784638f,     -0.1422644f,     -0.16497281f,    -0.005125476f,
    -0.01254378f,   0.059135102f,   0.052903064f,    0.16964242f,    0.18700697f,     0.0063576652f,   0.0022463184f,
    0.11413826f,    0.099673942f,   -0.1916348f,     -0.18952948f,   -0.0191954f,     -0.0050668111f,  -0.25199765f,
    -0.23587103f,   0.049775317f,   0.078939661f,    0.062689833f,   0.083499826f,    0.089953348f,    0.091747977f,
    -0.11867142f,   -0.10279563f,   0.080220491f,    0.07894817f,    0.04055671f,     0.01654638f,     -0.10285552f,
    -0.095163703f,  0.094373025f,   0.10996467f,     -0.077530444f,  -0.067572728f,   0.040430926f,    0.059287269f,
    0.031405371f,   0.037335765f,   0.0058261533f,   0.011312616f,   0.13907383f,     0.15490316f,     -0.036616839f,
    -0.060327392f,  -0.17652529f,   -0.205522f,      -0.1079794f,    -0.099862911f,   -0.00014604256f, 0.011039209f,
    0.13867396f,    0.14903298f,    -0.069831111f,   -0.080074228f,  -0.0031653766f,  0.0042208852f,   -0.0053777704f,
    0.019844914f,   -0.064810455f,  -0.058319669f,   -0.10986203f,   -0.10768835f,    -0.00011615735f, -0.0059493398f,
    -0.0223439f,    -0.03288611f,   0.017545287f,    0.0012182512f,  0.031042108f,    0.023112167f,    0.086254023f,
    0.076147094f,   0.20406297f,    0.21594633f,     -0.081345402f,  -0.10663213f,    0.03758885f,     0.02643639f,
    -0.12695824f,   -0.13963221f,   0.048190314f,    0.050978292f,   -0.0010708108f,  0.032414883f,    0.021556918f,
    0.01576644f,    0.096874811f,   0.095429815f,    0.01418223f,    0.0066973045f,   -0.13541007f,    -0.14392468f,
    -0.051737659f,  -0.062826134f,  0.11788885f,     0.13502902f,    0.0024916611f,   -0.020779924f,   0.19660535f,
    0.17810124f,    -0.19784871f,   -0.20001231f,    0.17439099f,    0.17977878f,     0.027475702f,    0.059227668f,
    0.010752346f,   0.030201986f,   -0.064575568f,   -0.055467393f,  0.11500189f,     0.10354746f,     -0.11187876f,
    -0.025139753f,  0.094227456f,   0.066547163f,    -0.17302464f,   -0.16065447f,    -0.073856957f,   -0.11872961f,
    -0.0066764327f, 0.0088428427f,  -0.17380477f,    -0.14364247f,   -0.011924414f,   0.018708624f,    0.19446184f,
    0.17825206f,    0.082961276f,   0.028529907f,    -0.097998723f,  -0.07045798f,    0.0021929792f,   -0.00069715967f,
    -0.055006616f,  -0.089713112f,  0.046918839f,    0.047632087f,   0.045192361f,    0.027052486f,    -0.086364962f,
    -0.058644652f,  -0.1810085f,    -0.14839895f,    0.17611781f,    0.12584102f,     -0.040894918f,   -0.034261614f,
    0.079744242f,   0.073959433f,   0.0029611015f,   0.031879824f,   -0.0036612309f,  0.012179657f,    0.048091445f,
    -0.016377395f,  0.074944653f,   0.063464455f,    -0.086721897f,  -0.0087456657f,  0.030035917f,    0.016745336f,
    -0.24923392f,   -0.27657264f,   -0.0047979457f,  -0.002178441f,  0.10071461f,     0.11603363f,     -0.12548652f,
    -0.097094119f,  0.26033059f,    0.21836497f,     -0.10251985f,   -0.13011287f,    0.023642084f,    0.037553851f,
    -0.12354536f,   -0.095586911f,  0.17347413f,     0.20969974f,    -0.026659485f,   -0.020547587f,   -0.041253589f,
    -0.062476754f,  -0.10350097f,   -0.090116717f,   -0.027309103f,  0.0096887909f,   0.18584119f,     0.19470167f,
    -0.063387446f,  -0.089848235f,  -0.088530608f,   -0.077001542f,  0.0099751102f,   -0.010300467f,   -0.012043448f,
    -0.016968822f,  -0.10064784f,   -0.075349577f,   -0.12774716f,   -0.12263357f,    -0.0036282651f,  0.0031754505f,
    0.018607739f,   0.018607935f,   -0.029032683f,   -0.06194596f,   0.1809887f,      0.17590125f,     0.13244057f,
    0.12366664f,    0.11630033f,    0.12396524f,     -0.15111975f,   -0.14619911f,    -0.024783513f,   -0.041402183f,
    -0.03552828f,   -0.058679849f,  -0.1175466f,     -0.15430617f,   0.095229089f,    0.099686526f,    -0.080948755f,
    -0.094526812f,  0.051221862f,   0.048624441f,    -0.17347386f,   -0.22151636f,    0.20993258f,     0.18554227f,
    0.1055489f,     0.15374191f,    0.052904043f,    0.080857508f,   -0.064628579f,   -0.065429561f,   -0.11364406f,
    -0.10811244f,   -0.16391803f,   -0.12358472f,    0.12251953f,    0.1197241f,      0.067446597f,    0.050836645f,
    -0.034108285f,  -0.065383419f,  0.029240537f,    0.0018098475f,  0.050199017f,    0.073445641f,    -0.069626607f,
    -0.023622939f,  0.14280824f,    0.12895235f,     -0.19543885f,   -0.23458549f,    0.064070739f,    0.068026289f,
    -0.086676441f,  -0.088121332f,  -0.11821722f,    -0.15749653f,   0.071722411f,    0.045099162f,    -0.0050462624f,
    -0.053900793f,  0.090384476f,   0.088194244f,    0.14416271f,    0.13385768f,     0.056324147f,    0.00047230348f,
    -0.1325987f,    -0.15917835f,   -0.057312708f,   -0.040573224f,  0.007786423f,    0.039271418f,    0.033218894f,
    0.0012877665f,  0.021963745f,   -0.012986605f,   -0.010488085f,  0.029265076f,    0.0094233695f,   0.051210102f,
    -0.033931807f,  -0.011174495f,  0.018307695f,    0.0039728461f,  -0.046036504f,   -0.076846026f,   -0.1059485f,
    -0.048204333f,  0.0535325f,     0.092788436f,    -0.069725722f,  -0.043193981f,   0.011655904f,    -0.034356955f,
    0.21447824f,    0.19743721f,    0.0090160063f,   0.034078661f,   0.15543003f,     0.15920058f,     0.17689382f,
    0.15306596f,    -0.15686798f,   -0.1892425f,     -0.010764464f,  0.0068518245f,   0.10166772f,     0.10890199f,
    -0.20016511f,   -0.2021679f,    -0.053324528f,   -0.038437683f,  -0.038505066f,   -0.02137121f,    -0.16143796f,
    -0.15991127f,   0.25532988f,    0.25255772f,     0.013595498f,   -0.019956581f,   -0.21437882f,    -0.19582903f,
    0.11410946f,    0.12191904f,    -0.017385626f,   -0.041452963f,  -0.044613138f,   -0.099491917f,   -0.011421582f,
    -0.0062472671f, 0.074294284f,   0.050992832f,    -0.020929433f,  -0.03442141f,    0.17018668f,     0.15402918f,
    0.059878554f,   0.035022423f,   -0.00089145708f, -0.0001064862f, 0.046980388f,    0.050583415f,    0.15184654f,
    0.16655611f,    -0.058129549f,  -0.056279838f,   0.043261215f,   0.032450721f,    -0.090112485f,   -0.10509199f,
    -0.1038358f,    -0.095583618f,  0.10198744f,     0.10142687f,    -0.074528307f,   -0.079048298f,   0.087267958f,
    0.061316881f,   0.25833118f,    0.29198378f,     -0.14333563f,   -0.13992576f,    0.079415537f,    0.072032608f,
    -0.018944101f,  -0.024231793f,  -0.11203881f,    -0.13454491f,   -0.056939863f,   -0.04855657f,    0.14980908f,
    0.12985294f,    -0.11586493f,   -0.089577161f,   0.24987015f,    0.2494799f,      -0.18151598f,    -0.13617541f,
    0.26181599f,    0.2664707f,     -0.055914104f,   -0.042363435f,  -0.1153933f,     -0.12703688f,    0.049316321f,
    0.056043033f,   0.010493472f,   -0.011110712f,   -0.14202218f,   -0.17509641f,    0.031058801f,    0.046301115f,
    -0.014434613f,  -0.02870932f,   0.11716559f,     0.090652421f,   0.095211551f,    0.059216492f,    -0.10717093f,
    -0.092879392f,  0.061275445f,   0.05377692f,     0.088315189f,   0.08745902f,     0.10803682f,     0.11821796f,
    0.061308369f,   0.068564512f,   -0.01376967f,    0.0091770105f,  -0.065703884f,   -0.099524871f,   -0.0956752f,
    -0.098546535f,  0.068890952f,   0.062140729f,    -0.12575118f,   -0.085124806f,   -0.082233071f,   -0.097986095f,
    0.092453562f,   0.11012848f,    -0.058630936f,   -0.067235276f,  -0.10695637f,    -0.091099493f,   0.07107652f,
    0.064991362f,   0.096911676f,   0.10227469f,     -0.030837703f,  -0.051641528f,   0.032545742f,    0.020283509f,
    -0.011090225f,  -0.019940119f,  -0.045214865f,   -0.11128799f,   0.025830211f,    0.046654023f,    -0.20134619f,
    -0.21386017f,   -0.19191597f,   -0.16359344f,    0.040802334f,   0.03169547f,     0.094905525f,    0.026386749f,
    0.13711737f,    0.12859583f,    0.097120635f,    0.086429536f,   0.05107253f,     0.078105986f,    -0.14742775f,
    -0.16056663f,   0.020971764f,   0.00059009658f,  0.056664076f,   0.068689205f,    -0.070632376f,   -0.07388369f,
    -0.01894174f,   -0.0078254156f, -0.032026738f,   -0.028741283f,  0.0092247091f,   0.014688255f,    0.19659564f,
    0.2179181f,     -0.018125972f,  0.0032109218f,   0.041285835f,   0.043070026f,    0.0650343f,      0.045683771f,
    -0.12564196f,   -0.1228131f,    -0.15448543f,    -0.14666285f,   0.07463187f,     0.086378254f,    -0.01169253f,
    -0.0045582475f, 0.11656281f,    0.078088664f,    0.014808049f,   0.081469573f,    -0.047272518f,   -0.12061024f,
    -0.01650399f,   0.023054162f,   0.12566486f,     0.099078618f,   -0.13608173f,    -0.12914056f,    -0.15949199f,
    -0.14724572f,   0.001250918f,   -0.035760164f,   -0.066736311f,  -0.038223058f,   0.13091348f,     0.12063109f,
    0.21793352f,    0.21930431f,    0.035246782f,    0.050772943f,   -0.037590854f,   -0.059682861f,   -0.13669869f,
    -0.10186897f,   -0.084765941f,  -0.081566684f,   -0.078354478f,  -0.052304242f,   -0.21475936f,    -0.18805267f,
    0.065262221f,   0.096021838f,   0.14420705f,     0.14557399f,    -0.022787644f,   -0.044130314f,   0.16718514f,
    0.13435782f,    -0.059334371f,  -0.047883634f,   0.004502058f,   -0.010076625f,   -0.24056891f,    -0.24890335f,
    -0.16487467f,   -0.1304528f,    0.12266354f,     0.090899527f,   -0.1730407f,     -0.15055546f,    0.18834195f,
    0.17695415f,    0.16773805f,    0.16417445f,     0.08981505f,    0.097459197f,    0.086586423f,    0.087356359f,
    0.023713544f,   -0.0017370053f, 0.068540171f,    0.067477949f,   -0.19084047f,    -0.205755f,      0.058502819f,
    0.01875948f,    0.10591528f,    0.10803712f,     0.10960325f,    0.07444936f,     -0.19359685f,    -0.17633963f,
    0.11679877f,    0.16538656f,    -0.050917178f,   -0.043049864f,  0.031718787f,    0.050180312f,    -0.22009985f,
    -0.19856261f,   0.11448162f,    0.099175811f,    0.090336196f,   0.066382557f,    -0.049228668f,   -0.042549144f,
    0.071694277f,   0.045070205f,   -0.088584207f,   -0.096287653f,  -0.021978103f,   -0.059348483f,   0.13119645f,
    0.12895657f,    0.081547022f,   0.077693567f,    -0.11519645f,   -0.089879461f,   -0.041950487f,   -0.0082617654f,
    -0.064848833f,  -0.034742374f,  -0.050440278f,   -0.028573701f,  -0.088603854f,   -0.10158163f,    -0.14383927f,
    -0.1635869f,    -0.09137404f,   -0.063592695f,   -0.011356796f,  -0.020541256f,   0.27208656f,     0.24341513f,
    0.091034189f,   0.10685019f,    -0.082954317f,   -0.083498947f,  0.19786349f,     0.1978036f,      0.065116704f,
    0.097790636f,   -0.088575706f,  -0.08821281f,    -0.13274382f,   -0.16487198f,    0.10738707f,     0.16082862f,
    0.19325511f,    0.15290982f,    -0.013792071f,   -0.041387159f,  0.038998306f,    0.045452639f,    0.01778977f,
    -0.016643846f,  0.0759909f,     0.026946701f,    0.034015149f,   0.065676272f,    0.11235431f,     0.094691567f,
    -0.26908365f,   -0.21524489f,   -0.056553442f,   -0.069199242f,  -0.14449935f,    -0.11242177f,    -0.00014214031f,
    -0.03184659f,   0.059385151f,   0.046799351f,    0.1868301f,     0.20210363f,     -0.063698977f,   -0.078963101f,
    -0.14728115f,   -0.10387242f,   -0.14190462f,    -0.16237986f,   -0.067935854f,   -0.078389987f,   0.085067905f,
    0.078592964f,   0.0091125071f,  0.0036171307f,   0.041542742f,   0.06446036f,     0.16703095f,     0.13399816f,
    -0.26589006f,   -0.21233696f,   -0.11736889f,    -0.12961844f,   -0.1215148f,     -0.13534723f,    -0.052734151f,
    -0.058531795f,  0.095245324f,   0.07032609f,     0.0032703569f,  0.0059756357f,   0.043886833f,    0.037490264f,
    0.2092789f,     0.20395613f,    0.041127652f,    0.052718952f,   0.039226145f,    0.030166956f,    0.13015546f,
    0.086032897f,   0.1017435f,     0.13140935f,     0.10220076f,    0.13193399f,     -0.078135282f,   -0.092815757f,
    -0.038043946f,  -0.031301424f,  0.18541902f,     0.21743102f,    -0.21372321f,    -0.14923741f,    0.096169464f,
    0.039372843f,   -0.015502074f,  -0.00146588f,    -0.13380478f,   -0.11882282f,    0.11955185f,     0.093440615f,
    -0.16007856f,   -0.17767945f,   0.05834971f,     0.064769424f,   0.065956868f,    0.09109211f,     -0.024818078f,
    -0.05397024f,   -0.16157532f,   -0.15288608f,    -0.10208653f,   -0.044344503f,   0.031678308f,    0.049533714f,
    0.042902485f,   0.0074768187f,  0.024063755f,    0.025419215f,   -0.016343154f,   0.020965647f,    -0.018483344f,
    -0.077225745f,  -0.13219896f,   -0.12540378f,    -0.054272868f,  -0.054580584f,   0.17802353f,     0.14553457f,
    -0.035884272f,  -0.053216845f,  0.056842804f,    0.021266978f,   -0.085330285f,   -0.018625794f,   -0.04135666f,
    -0.047265299f,  -0.044521239f,  -0.057205256f,   -0.066979505f,  -0.057656415f,   0.15547641f,     0.13769999f,
    0.059512042f,   0.052351587f,   0.26154113f,     0.2396172f,     0.022294192f,    0.066849492f,    -0.065048389f,
    -0.16106007f,   -0.21126483f,   -0.16198446f,    -0.10254911f,   -0.14492267f,    -0.039030209f,   0.028515864f,
    0.056116946f,   0.04368281f,    0.1302785f,      0.082882501f,   0.0025240737f,   0.027525786f,    -0.044272333f,
    -0.055740133f,  0.079721242f,   0.11036323f,     -0.063329592f,  -0.024016354f,   -0.010778938f,   -0.028440604f,
    -0.032407437f,  -0.063171066f,  -0.033391844f,   -0.097923838f,  0.14586242f,     0.12156527f,     -0.25929996f,
    -0.20325318f,   -0.12536274f,   -0.11719989f,    0.11430001f,    0.13027732f,     0.046772137f,    0.04130004f,
    -0.14978093f,   -0.18781094f,   -0.13857612f,    -0.10462701f,   -0.069176368f,   -0.10213675f,    0.122414f,
    0.12215196f,    0.04678347f,    0.083167084f,    0.053452168f,   0.026853833f,    0.14298697f,     0.096188344f,
    -0.17082891f,   -0.14687781f,   0.017751584f,    0.050893713f,   0.10962075f,     0.087593108f,    0.10246984f,
    0.12892283f,    0.036635991f,   0.011205192f,    -0.066925831f,  -0.10229509f,    0.04493998f,     0.038993657f,
    0.14082348f,    0.11163515f,    -0.08103732f,    -0.053669792f,  0.055105813f,    0.091293603f,    0.18731658f,
    0.18961829f,    -0.047074299f,  -0.026222544f,   -0.11917729f,   -0.096483596f,   -0.053818271f,   -0.10297331f,
    0.064845629f,   0.092469543f,   -0.020992549f,   -0.0029091751f, -0.10136179f,    -0.13975781f,    -0.14475214f,
    -0.14845729f,   0.0074483328f,  0.019690029f,    0.12142821f,    0.071081392f,    -0.017660163f,   -0.060440343f,
    -0.010672824f,  0.0044909948f,  0.046308167f,    0.036640029f,   -0.032686356f,   -0.014432305f,   -0.007455044f,
    -0.01428905f,   -0.031923797f,  -0.050312027f,   -0.0072518708f, 0.0048975088f,   -0.16005214f,    -0.16276443f,
    0.0540291f,     0.05802206f,    -0.028167823f,   0.015827427f,   -0.10189986f,    -0.073370643f,   0.10436505f,
    0.059189379f,   0.12189715f,    0.10805856f,     0.052598722f,   0.049934037f,    -0.059603117f,   -0.087658048f,
    0.075374126f,   0.08233802f,    -0.21548031f,    -0.20722157f,   0.13684645f,     0.11986962f,     0.082098827f,
    0.084745534f,   -0.032538582f,  -0.017217698f,   0.14047299f,    0.10438044f,     0.1306638f,      0.15346369f,
    -0.089233063f,  -0.045771636f,  0.048416883f,    0.044229127f,   -0.20963247f,    -0.18572897f,    -0.082963206f,
    -0.081752501f,  0.051212307f,   0.014484963f,    -0.076450206f,  -0.10006808f,    0.043648973f,    0.046582781f,
    0.095847555f,   0.11331846f,    -0.07290972f,    -0.09267623f,   0.087156869f,    0.07876499f,     -0.0020880187f,
    0.015187476f,   -0.098663837f,  -0.072597794f,   -0.15176937f,   -0.16227208f,    -0.092122197f,   -0.067154512f,
    -0.15850842f,   -0.17899196f,   0.083610252f,    0.078194089f,   0.0644731f,      0.053693697f,    0.012454047f,
    -0.0087563898f, 0.11605766f,    0.093552381f,    0.00092171831f, -0.00016440125f, -0.090608396f,   -0.11267124f,
    0.09815412f,    0.13376696f,    0.022578439f,    0.038245499f,   -0.024493478f,   -0.016319869f,   -0.060273685f,
    -0.032839797f,  0.10208224f,    0.072374493f,    -0.074966006f,  -0.079002433f,   0.16448796f,     0.15459226f,
    0.099633709f,   0.10570875f,    -0.15551667f,    -0.17646949f,   -0.043894362f,   -0.025054885f,   0.1058257f,
    0.081250072f,   0.07320451f,    0.06296242f,     0.14303191f,    0.13470307f,     -0.016736811f,   -0.0051001729f,
    -0.14994292f,   -0.12435159f,   0.066352546f,    0.058942892f,   0.012195867f,    -0.0013259643f,  0.012035842f,
    -0.015050798f,  0.026307624f,   0.018613258f,    -0.12106168f,   -0.12572461f,    -0.15096256f,    -0.15440024f,
    -0.065114737f,  -0.033085749f,  0.087765209f,    0.099800453f,   -0.055798694f,   -0.05822932f,    0.05211401f,
    0.023462407f,   0.027325366f,   0.030766634f,    -0.042579602f,  -0.033665564f,   0.068002053f,    0.069966711f,
    0.079869188f,   0.082089186f,   -0.057423405f,   -0.052986927f,  -0.038163174f,   -0.033202842f,   -0.098665163f,
    -0.066705555f,  -0.17301758f,   -0.20301814f,    0.19272484f,    0.2329226f,
};

TEST(SF2Render, DebianPieceMatchesItsReferenceRenderingOnEveryPath) {
    const char* const path = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    if (!std::filesystem::exists(path)) {
        GTEST_SKIP() << "timgm6mb-soundfont is not installed";
    }
    SynthPtr bank(SF2Synth::loadFile(path));
    ASSERT_TRUE(bank);
    // The same piece is rendered once on each path from the same bank, and both must match the
    // stored values.
    const std::vector<float> wide = renderDebianPiece(*bank, true);
    const std::vector<float> portable = renderDebianPiece(*bank, false);
    for (const std::vector<float>* const rendering : {&wide, &portable}) {
        SCOPED_TRACE(rendering == &wide ? "wide paths" : "portable paths");
        const std::vector<float> x = sparsely(*rendering);
        // The sizes must match before indexing, or the comparison would read past one of the
        // arrays.
        ASSERT_EQ(x.size(), std::size(DebianPieceReference));
        double largest = 0.0;
        size_t differing = 0;
        for (size_t i = 0; i < x.size(); ++i) {
            largest = std::max(largest, std::fabs(double(x[i])));
            const double difference = std::fabs(double(x[i]) - DebianPieceReference[i]);
            // The 2e-6 tolerance allows for float rounding only. After more than ten differences
            // the loop stops, to keep failure output short.
            differing += difference > 2e-6 ? 1 : 0;
            EXPECT_LE(difference, 2e-6) << "value " << i;
            if (differing > 10) {
                break;
            }
        }
        // A rendering that is almost silent would pass the tolerance easily, so at least one value
        // must reach 0.1.
        EXPECT_GT(largest, 0.1);
    }
    // The wide paths do the same arithmetic as the portable ones, value for value.
    ASSERT_EQ(wide.size(), portable.size());
    size_t differing = 0;
    for (size_t i = 0; i < wide.size(); ++i) {
        // Here the values must be exactly equal. Unlike the reference check, no rounding tolerance
        // is given.
        differing += wide[i] == portable[i] ? 0 : 1;
    }
    EXPECT_EQ(differing, 0u);
}
