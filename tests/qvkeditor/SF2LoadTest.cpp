// SoundFont 2 bank loading: the real Debian bank against fluidsynth's preset list, generator resolution on
// small synthetic banks, preset order and the loader's edge cases.
#include "SF2TestBank.h"

#include "qvkeditor/synth/sf2/SF2Synth.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>

using namespace SF2Test;

namespace {

// Absolute path of the installed bank, shared by the two tests below; each test skips instead of
// failing when the file is absent.
const char* const DebianBank = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// One instrument zone playing sample 0, one preset zone using instrument 0, plus the given generators.
Bank oneRegionBank(std::vector<Gen> instrumentGens, std::vector<Gen> presetGens) {
    // Builds the smallest bank that still yields one region, so each generator case can be read
    // off a single `SF2Region`.
    Bank bank;
    Sample sample;
    // 4410 values, with the loop points below; the defaults case expects these numbers (end 4411,
    // loop 100..4399).
    sample.data = sine(441.0, 4410);
    sample.loopStart = 100;
    sample.loopEnd = 4400;
    bank.samples.push_back(sample);
    // The sample generator goes after the caller's generators, so the instrument zone has the
    // given values first and ends with its sample.
    instrumentGens.push_back({53, 0});
    bank.instruments.push_back({"inst", {{instrumentGens}}});
    // Likewise the instrument generator closes the preset zone, after any generators the case sets
    // there.
    presetGens.push_back({41, 0});
    bank.presets.push_back({"preset", 0, 0, {{presetGens}}});
    return bank;
}

// Strips leading spaces and trailing spaces, CR and LF; fluidsynth's lines carry a newline and the
// bank's names may be space-padded.
std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    const size_t last = text.find_last_not_of(" \r\n");
    // When `first` is npos the text holds only spaces, so `last` is not consulted; otherwise
    // `last` is at least `first`, and the length is never negative.
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

} // namespace

// Compares every preset's bank, program and name with fluidsynth's listing, in order; both sides
// are formatted "bank-program name" with leading zeros dropped.
TEST(SF2Load, DebianBankListsThePresetsFluidsynthReports) {
    if (!std::filesystem::exists(DebianBank)) {
        GTEST_SKIP() << "timgm6mb-soundfont is not installed";
    }
    // `command -v` exits non-zero when the program is not on the PATH.
    if (std::system("command -v fluidsynth >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "fluidsynth is not installed";
    }
    // `SynthPtr` owns the loaded bank, so it is released when the test ends.
    SynthPtr bank(SF2Synth::loadFile(DebianBank));
    ASSERT_TRUE(bank);

    // fluidsynth's shell lists "BBB-PPP Name" per preset, sorted by bank and program.
    const std::string command = std::string("echo 'inst 1' | fluidsynth -n -a file -o audio.file.name=/dev/null ") +
                                DebianBank + " 2>/dev/null";
    // Runs the shell command and reads its standard output; stderr is discarded in the command, so
    // only the listing and fluidsynth's banner arrive.
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::string> expected;
    char line[256];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        unsigned bankNumber = 0;
        unsigned program = 0;
        int consumed = 0;
        // `%n` stores how many characters matched, so the name starts at `line + consumed`; lines
        // without a "BBB-PPP " prefix, such as the banner, are skipped.
        if (std::sscanf(line, "%3u-%3u %n", &bankNumber, &program, &consumed) == 2 && consumed > 0) {
            expected.push_back(std::to_string(bankNumber) + "-" + std::to_string(program) + " " +
                               trim(line + consumed));
        }
    }
    pclose(pipe);
    // Guards against an empty or truncated listing, which would otherwise compare only a few
    // presets.
    ASSERT_GT(expected.size(), 100u);

    std::vector<std::string> actual;
    // Uses the accessor methods, so the order checked is the one callers see, not only the raw
    // array.
    for (int i = 0; i < bank->getPresetCount(); ++i) {
        actual.push_back(std::to_string(bank->getPresetBank(i)) + "-" + std::to_string(bank->getPresetNumber(i)) + " " +
                         trim(bank->getPresetName(i)));
    }
    // Equality of the whole vectors checks both the count and the order (bank, then program).
    EXPECT_EQ(actual, expected);
}

// Walks every region of the real bank and checks the ranges the loader clamps to, plus the sort
// order of the presets.
TEST(SF2Load, DebianBankRegionsAreResolvedAndInsideTheirRanges) {
    if (!std::filesystem::exists(DebianBank)) {
        GTEST_SKIP() << "timgm6mb-soundfont is not installed";
    }
    SynthPtr bank(SF2Synth::loadFile(DebianBank));
    ASSERT_TRUE(bank);
    EXPECT_EQ(bank->outputRate, 44100.0f);
    EXPECT_GT(bank->sampleCount, 1000000u);
    // The loader keeps one readable value after the last sample; it must be silence.
    EXPECT_EQ(bank->samples[bank->sampleCount], 0.0f); // the guard value

    int regions = 0;
    for (int p = 0; p < bank->presetCount; ++p) {
        const SF2Preset& preset = bank->presets[p];
        // Adjacent presets must be non-decreasing by bank and then by program; equal pairs are
        // allowed.
        if (p > 0) {
            const SF2Preset& before = bank->presets[p - 1];
            EXPECT_TRUE(before.bank < preset.bank ||
                        (before.bank == preset.bank && before.presetNumber <= preset.presetNumber));
        }
        EXPECT_GT(preset.regionCount, 0) << preset.name;
        // `regions` counts across all presets, so the final check covers the whole bank and not a
        // single preset.
        for (int r = 0; r < preset.regionCount; ++r, ++regions) {
            const SF2Region& region = preset.regions[r];
            SCOPED_TRACE(std::string(preset.name) + " region " + std::to_string(r));
            // Sample positions must stay inside the shared sample array; `end` may equal
            // `sampleCount` because it is exclusive.
            EXPECT_LE(region.offset, region.end);
            EXPECT_LE(region.end, bank->sampleCount);
            EXPECT_LE(region.loopStart, region.end);
            EXPECT_LE(region.loopEnd, region.end);
            // Cut-off in absolute cents within 1500..13500, Q within 0..960, attenuation within
            // 0..144 dB, pan within -0.5..0.5; the generator cases below show each clamp.
            EXPECT_GE(region.initialFilterFc, 1500);
            EXPECT_LE(region.initialFilterFc, 13500);
            EXPECT_GE(region.initialFilterQ, 0);
            EXPECT_LE(region.initialFilterQ, 960);
            EXPECT_GE(region.attenuation, 0.0f);
            EXPECT_LE(region.attenuation, 144.0f);
            EXPECT_GE(region.pan, -0.5f);
            EXPECT_LE(region.pan, 0.5f);
            EXPECT_GE(region.keyCenter, 0);
            EXPECT_GT(region.sampleRate, 0u);
            for (const SF2EnvelopeParams* env : {&region.ampEnv, &region.modEnv}) {
                EXPECT_GE(env->delay, 0.0f);
                EXPECT_GE(env->attack, 0.0f);
                EXPECT_GE(env->release, 0.0f);
                EXPECT_GE(env->sustain, 0.0f);
                EXPECT_LE(env->sustain, 1.0f);
                // With a key-scaled hold the hold stays in timecents and may be negative, so it is
                // checked only when `keynumToHold` is 0.
                if (env->keynumToHold == 0.0f) {
                    EXPECT_GE(env->hold, 0.0f);
                }
            }
        }
    }
    // The bank is known to hold far more than 500 regions; a lower count means zones were dropped.
    EXPECT_GT(regions, 500);
}

// How each generator, set in the instrument zone, the preset zone or both, arrives in the region.
TEST(SF2Load, GeneratorsAreResolvedClampedAndConverted) {
    // Each case gives the generators of the instrument zone and of the preset zone, and a check
    // run on the single region they produce.
    struct Case {
        const char* name;
        std::vector<Gen> instrument;
        std::vector<Gen> preset;
        std::function<void(const SF2Region&)> check;
    };
    // Timecents to seconds: 2^(tc/1200), so 1200 gives 2 s and -1200 gives 0.5 s.
    const auto seconds = [](int timecents) { return static_cast<float>(std::exp2(timecents / 1200.0)); };
    // Sample 0 starts at 0, 4410 values long, loop 100..4400 (exclusive), pitch 60.
    const std::vector<Case> cases = {
        {"defaults",
         {},
         {},
         [](const SF2Region& r) {
             EXPECT_EQ(r.loKey, 0);
             EXPECT_EQ(r.hiKey, 127);
             EXPECT_EQ(r.loVel, 0);
             EXPECT_EQ(r.hiVel, 127);
             EXPECT_EQ(r.keyCenter, 60);
             EXPECT_EQ(r.keyTrack, 100);
             EXPECT_EQ(r.initialFilterFc, 13500);
             EXPECT_EQ(r.initialFilterQ, 0);
             EXPECT_EQ(r.attenuation, 0.0f);
             EXPECT_EQ(r.pan, 0.0f);
             EXPECT_EQ(r.ampEnv.delay, 0.0f);
             EXPECT_EQ(r.ampEnv.attack, 0.0f);
             EXPECT_EQ(r.ampEnv.hold, 0.0f);
             EXPECT_EQ(r.ampEnv.decay, 0.0f);
             EXPECT_EQ(r.ampEnv.release, 0.0f);
             EXPECT_EQ(r.ampEnv.sustain, 1.0f);
             EXPECT_EQ(r.modEnv.sustain, 1.0f);
             EXPECT_EQ(r.delayModLFO, 0.0f);
             EXPECT_EQ(r.delayVibLFO, 0.0f);
             EXPECT_EQ(r.freqModLFO, 0);
             EXPECT_EQ(r.loopMode, SF2LoopNone);
             EXPECT_EQ(r.group, 0u);
             EXPECT_EQ(r.sampleRate, 44100u);
             EXPECT_EQ(r.offset, 0u);
             // `end` is the header's end plus one (4410 + 1); `loopEnd` is the exclusive loop end
             // minus one (4400 - 1 = 4399).
             EXPECT_EQ(r.end, 4411u);
             EXPECT_EQ(r.loopStart, 100u);
             EXPECT_EQ(r.loopEnd, 4399u);
         }},
        {"instrument pan 500 reaches the region as 0.5",
         {{17, 500}},
         {},
         [](const SF2Region& r) { EXPECT_FLOAT_EQ(r.pan, 0.5f); }},
        {"pans add and clamp",
         {{17, amount(-300)}},
         {{17, amount(-300)}},
         [](const SF2Region& r) { EXPECT_FLOAT_EQ(r.pan, -0.5f); }},
        {"attenuation in centibels to dB",
         {{48, 100}},
         {{48, 20}},
         [](const SF2Region& r) { EXPECT_FLOAT_EQ(r.attenuation, 12.0f); }},
        {"attenuation clamps at 144 dB",
         {{48, 1440}},
         {{48, 1000}},
         [](const SF2Region& r) { EXPECT_FLOAT_EQ(r.attenuation, 144.0f); }},
        {"filter cut-off adds and clamps low",
         {{8, 3000}},
         {{8, amount(-2000)}},
         [](const SF2Region& r) { EXPECT_EQ(r.initialFilterFc, 1500); }},
        {"filter cut-off clamps high",
         {{8, 20000}},
         {},
         [](const SF2Region& r) { EXPECT_EQ(r.initialFilterFc, 13500); }},
        {"filter Q clamps", {{9, 900}}, {{9, 900}}, [](const SF2Region& r) { EXPECT_EQ(r.initialFilterQ, 960); }},
        {"modulation depths add and clamp",
         {{5, 10000}, {6, 100}, {7, amount(-9000)}, {10, 500}, {11, 7000}, {13, 900}},
         {{5, 5000}, {6, 50}, {7, amount(-9000)}, {10, 500}, {11, 7000}, {13, 900}},
         [](const SF2Region& r) {
             // Instrument and preset values add, then clamp: pitch 10000 + 5000 = 15000 becomes
             // 12000, -18000 becomes -12000, 7000 + 7000 becomes 12000, and 900 + 900 becomes 960.
             EXPECT_EQ(r.modLfoToPitch, 12000);
             EXPECT_EQ(r.vibLfoToPitch, 150);
             EXPECT_EQ(r.modEnvToPitch, -12000);
             EXPECT_EQ(r.modLfoToFilterFc, 1000);
             EXPECT_EQ(r.modEnvToFilterFc, 12000);
             EXPECT_EQ(r.modLfoToVolume, 960);
         }},
        {"LFO delays and frequencies",
         {{21, 0}, {22, 5000}, {23, amount(-1200)}, {24, amount(-17000)}},
         {{21, 1200}},
         [&](const SF2Region& r) {
             // The preset's 1200 adds to the instrument's 0, giving a 2 s delay; a frequency of
             // 5000 clamps to 4500 and -17000 to -16000, both kept in cents.
             EXPECT_FLOAT_EQ(r.delayModLFO, 2.0f);
             EXPECT_EQ(r.freqModLFO, 4500);
             EXPECT_FLOAT_EQ(r.delayVibLFO, 0.5f);
             EXPECT_EQ(r.freqVibLFO, -16000);
         }},
        {"volume envelope times to seconds",
         {{33, amount(-1200)}, {34, 0}, {35, 1200}, {36, 2400}, {38, amount(-2400)}},
         {{34, 1200}},
         [&](const SF2Region& r) {
             // The preset's attack of 1200 adds to the instrument's 0, giving 2 s; release -2400
             // timecents gives 0.25 s.
             EXPECT_FLOAT_EQ(r.ampEnv.delay, 0.5f);
             EXPECT_FLOAT_EQ(r.ampEnv.attack, 2.0f);
             EXPECT_FLOAT_EQ(r.ampEnv.hold, 2.0f);
             EXPECT_FLOAT_EQ(r.ampEnv.decay, 4.0f);
             EXPECT_FLOAT_EQ(r.ampEnv.release, 0.25f);
         }},
        {"envelope times clamp",
         {{33, 6000}, {34, 9000}, {26, amount(-13000)}},
         {},
         [&](const SF2Region& r) {
             // Delay 6000 clamps to 5000 timecents and attack 9000 to 8000; the modulation attack
             // of -13000 is below -11950, so it becomes exactly zero.
             EXPECT_FLOAT_EQ(r.ampEnv.delay, seconds(5000));
             EXPECT_FLOAT_EQ(r.ampEnv.attack, seconds(8000));
             EXPECT_EQ(r.modEnv.attack, 0.0f);
         }},
        {"-11950 timecents and below are no time",
         {{34, amount(-11950)}, {36, amount(-11949)}},
         {},
         [&](const SF2Region& r) {
             // -11950 maps to exactly 0 rather than 2^(-11950/1200); one timecent more converts
             // normally.
             EXPECT_EQ(r.ampEnv.attack, 0.0f);
             EXPECT_FLOAT_EQ(r.ampEnv.decay, seconds(-11949));
         }},
        {"key-scaled hold and decay stay in timecents",
         {{35, 1200}, {39, 100}, {28, 600}, {32, amount(-1300)}},
         {},
         [&](const SF2Region& r) {
             // When a key-scaling generator is set, the time is stored in timecents for per-note
             // conversion; the key-scaling amount -1300 clamps to -1200.
             EXPECT_EQ(r.ampEnv.hold, 1200.0f);
             EXPECT_EQ(r.ampEnv.keynumToHold, 100.0f);
             EXPECT_EQ(r.modEnv.decay, 600.0f);
             EXPECT_EQ(r.modEnv.keynumToDecay, -1200.0f);
         }},
        {"volume sustain in centibels",
         {{37, 60}},
         {},
         [](const SF2Region& r) { EXPECT_NEAR(r.ampEnv.sustain, std::pow(10.0, -0.3), 1e-6); }},
        {"volume sustain of 1000 cB is silence",
         {{37, 1000}},
         {},
         [](const SF2Region& r) { EXPECT_EQ(r.ampEnv.sustain, 0.0f); }},
        {"modulation sustain in per mille",
         {{29, 250}},
         {{29, 250}},
         [](const SF2Region& r) { EXPECT_FLOAT_EQ(r.modEnv.sustain, 0.5f); }},
        {"modulation sustain of 1000 is zero",
         {{29, 1000}},
         {{29, 300}},
         [](const SF2Region& r) { EXPECT_EQ(r.modEnv.sustain, 0.0f); }},
        {"tuning adds; the sample's correction too",
         {{51, 12}, {52, 50}, {56, 50}},
         {{51, 2}, {52, 10}, {56, 10}},
         [](const SF2Region& r) {
             // Coarse 12 + 2 = 14 and fine 50 + 10 = 60; the third pair adds to 60 and replaces
             // the default key tracking of 100.
             EXPECT_EQ(r.transpose, 14);
             EXPECT_EQ(r.tune, 60);
             EXPECT_EQ(r.keyTrack, 60);
         }},
        {"root key override", {{58, 72}}, {{58, 40}}, [](const SF2Region& r) { EXPECT_EQ(r.keyCenter, 72); }},
        {"ranges narrow to the overlap",
         {{43, range(40, 80)}, {44, range(10, 100)}},
         {{43, range(60, 100)}, {44, range(0, 50)}},
         [](const SF2Region& r) {
             // The ranges intersect: keys 40..80 ∩ 60..100 = 60..80 and velocities 10..100 ∩ 0..50
             // = 10..50.
             EXPECT_EQ(r.loKey, 60);
             EXPECT_EQ(r.hiKey, 80);
             EXPECT_EQ(r.loVel, 10);
             EXPECT_EQ(r.hiVel, 50);
         }},
        {"continuous loop", {{54, 1}}, {{54, 3}}, [](const SF2Region& r) { EXPECT_EQ(r.loopMode, SF2LoopContinuous); }},
        {"sustain loop", {{54, 3}}, {}, [](const SF2Region& r) { EXPECT_EQ(r.loopMode, SF2LoopSustain); }},
        {"sample mode 2 does not loop", {{54, 2}}, {}, [](const SF2Region& r) { EXPECT_EQ(r.loopMode, SF2LoopNone); }},
        {"exclusive class", {{57, 5}}, {{57, 9}}, [](const SF2Region& r) { EXPECT_EQ(r.group, 5u); }},
        // SoundFont 2.04 (8.1.3): a preset zone's address offsets are ignored.
        {"address offsets add in an instrument zone, not from a preset zone",
         {{0, 10}, {0, 5}, {1, amount(-10)}, {2, 20}, {3, amount(-50)}},
         {{0, 1}},
         [](const SF2Region& r) {
             // Within the instrument zone the two start offsets give 10 + 5 = 15 and the preset's
             // 1 is ignored; end 4411 - 10 = 4401, loop start 100 + 20 = 120, loop end 4399 - 50 =
             // 4349.
             EXPECT_EQ(r.offset, 15u);
             EXPECT_EQ(r.end, 4401u);
             EXPECT_EQ(r.loopStart, 120u);
             EXPECT_EQ(r.loopEnd, 4349u);
         }},
        {"coarse loop offsets are clamped inside the played part",
         {{45, amount(-1)}, {50, 1}},
         {},
         [](const SF2Region& r) {
             // A coarse offset moves by 32768 values, so -1 and +1 overshoot the sample and are
             // pulled back to the played span.
             EXPECT_EQ(r.loopStart, r.offset);
             EXPECT_EQ(r.loopEnd, r.end - 1);
         }},
        {"a coarse end past the array plays to the array's end",
         {{12, 10}},
         {},
         [](const SF2Region& r) { EXPECT_EQ(r.end, 4410u + 46u); }},
        {"the last of two set generators wins",
         {{17, 100}, {17, 200}},
         {},
         [](const SF2Region& r) { EXPECT_FLOAT_EQ(r.pan, 0.2f); }},
        {"unused and unknown generators are ignored",
         {{14, 100}, {42, 7}, {59, 100}, {200, 5}},
         {{53, 3}, {60, 1}},
         [](const SF2Region& r) {
             // Pan stays at its default and the root key stays at the sample's 60; the preset
             // zone's sample generator does not replace the instrument's.
             EXPECT_EQ(r.pan, 0.0f);
             EXPECT_EQ(r.keyCenter, 60);
         }},
    };
    // Each case builds and loads its own bank, so the cases cannot affect one another.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // `SCOPED_TRACE` tags each failure with the case name, because every case runs through the
        // same checks.
        SynthPtr bank = loadBytes(oneRegionBank(c.instrument, c.preset).bytes());
        ASSERT_TRUE(bank);
        ASSERT_EQ(bank->presetCount, 1);
        ASSERT_EQ(bank->presets[0].regionCount, 1);
        c.check(bank->presets[0].regions[0]);
    }
    // A start offset past the sample's end leaves nothing to play: the region is dropped.
    SynthPtr empty = loadBytes(oneRegionBank({{4, 1000}}, {}).bytes());
    // A coarse start of 1000 is 1000 × 32768 values, far past the 4410-value sample.
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->presets[0].regionCount, 0);
}

// Global zones (a first zone with no sample, or with no instrument) give defaults that later zones
// can override; a later zone that lacks its sample or instrument is skipped.
TEST(SF2Load, GlobalZonesApplyToTheZonesAfterThem) {
    Bank bank;
    Sample sample;
    sample.data = sine(441.0, 1000);
    bank.samples = {sample, sample};
    // Instrument: a global zone (no sample) with pan and key range, then two sample zones, the second
    // overriding the pan.
    bank.instruments.push_back({"inst", {{{{17, 100}, {43, range(0, 64)}}}, {{{53, 0}}}, {{{17, 200}, {53, 1}}}}});
    // Preset: a global zone with attenuation, a zone using the instrument, then a zone without instrument
    // that is not first (ignored), then another instrument zone.
    bank.presets.push_back({"p", 0, 0, {{{{48, 50}}}, {{{41, 0}}}, {{{17, 100}}}, {{{48, 10}, {41, 0}}}}});
    // Expected: 2 instrument regions per preset instrument zone, and 2 such zones, giving 4
    // regions.
    SynthPtr synth = loadBytes(bank.bytes());
    ASSERT_TRUE(synth);
    const SF2Preset& p = synth->presets[0];
    ASSERT_EQ(p.regionCount, 4);
    // Region 0 takes the global pan of 100 (0.1); region 1 sets its own 200 (0.2).
    EXPECT_FLOAT_EQ(p.regions[0].pan, 0.1f);
    EXPECT_FLOAT_EQ(p.regions[1].pan, 0.2f);
    EXPECT_EQ(p.regions[0].hiKey, 64);
    // The preset's global 50 cB gives 5 dB, added to the instrument's attenuation of 0.
    EXPECT_FLOAT_EQ(p.regions[0].attenuation, 5.0f);
    // The region comes from the last preset zone, where 10 cB replaces the global 50.
    EXPECT_FLOAT_EQ(p.regions[2].attenuation, 1.0f); // the later zone sets its own value over the global one
    EXPECT_FLOAT_EQ(p.regions[2].pan, 0.1f);         // the ignored zone's pan did not stick
    // Sample 1 starts after sample 0's 1000 values and the 46 values that follow each sample in
    // the built bank.
    EXPECT_EQ(p.regions[1].offset, 1046u);           // second sample
}

// The sort is stable: "A" and "A2" share bank and program and keep their file order; the third
// field in each record is the bank.
TEST(SF2Load, PresetsAreSortedByBankThenProgramKeepingFileOrder) {
    Bank bank;
    Sample sample;
    sample.data = sine(441.0, 100);
    bank.samples = {sample};
    bank.instruments.push_back({"i", {{{{53, 0}}}}});
    const Zone zone{{{41, 0}}};
    bank.presets = {{"B", 0, 1, {zone}}, {"A", 5, 0, {zone}},       {"A2", 5, 0, {zone}},
                    {"Z", 0, 0, {zone}}, {"Drums", 0, 128, {zone}}, {"twenty characters ok", 7, 0, {zone}}};
    SynthPtr synth = loadBytes(bank.bytes());
    ASSERT_TRUE(synth);
    ASSERT_EQ(synth->getPresetCount(), 6);
    // Names are stored in 20 bytes with a terminator, so a 20-character name keeps 19 characters.
    const std::vector<std::string> names = {"Z", "A", "A2", "twenty characters o", "B", "Drums"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(synth->getPresetName(i), names[i]);
    }
    EXPECT_EQ(synth->getPresetBank(5), 128);
    EXPECT_EQ(synth->getPresetNumber(3), 7);
    // Indexes outside 0..count-1 return nullptr for the name and 0 for the bank and program.
    EXPECT_EQ(synth->getPresetName(6), nullptr);
    EXPECT_EQ(synth->getPresetName(-1), nullptr);
    EXPECT_EQ(synth->getPresetBank(6), 0);
    EXPECT_EQ(synth->getPresetNumber(-1), 0);
}

TEST(SF2Load, EdgeCasesOfTheRecordLists) {
    // Only the closing phdr record: a bank without presets.
    {
        Bank bank;
        Sample sample;
        sample.data = sine(441.0, 100);
        bank.samples = {sample};
        SynthPtr synth = loadBytes(bank.bytes());
        ASSERT_TRUE(synth);
        EXPECT_EQ(synth->getPresetCount(), 0);
    }
    // A sample header with end 0 plays to the end of the sample array; endLoop 0 leaves the zone's loop end.
    {
        // Offset 300 on the zone's loop end gives the expected `loopEnd` of 300 once the header's
        // end loop is 0.
        Bank bank = oneRegionBank({{3, 300}}, {});
        RawBank raw = bank.raw();
        SF2Test::Bytes& shdr = raw.hydra("shdr");
        // In a sample header record, bytes 24..27 hold the end and 32..35 hold the end loop; the
        // comments name which field is zeroed.
        std::fill(shdr.begin() + 24, shdr.begin() + 28, 0); // end
        std::fill(shdr.begin() + 32, shdr.begin() + 36, 0); // endLoop
        SynthPtr synth = loadBytes(raw.bytes());
        ASSERT_TRUE(synth);
        const SF2Region& r = synth->presets[0].regions[0];
        EXPECT_EQ(r.end, synth->sampleCount);
        EXPECT_EQ(r.loopEnd, 300u);
    }
    // A stream that cannot tell its size loads the same bank.
    {
        // The same bytes are loaded once through a stream that reports its size and once through
        // one that does not.
        const SF2Test::Bytes bytes = oneRegionBank({}, {}).bytes();
        SynthPtr known = loadBytes(bytes, true);
        SynthPtr unknown = loadBytes(bytes, false);
        ASSERT_TRUE(known);
        ASSERT_TRUE(unknown);
        EXPECT_EQ(known->sampleCount, unknown->sampleCount);
        // The comparison includes the guard value after the last sample, hence `sampleCount + 1`.
        EXPECT_EQ(0, std::memcmp(known->samples, unknown->samples, sizeof(float) * (known->sampleCount + 1)));
        // Samples are stored as 16-bit values and read back as value / 32767, so the expected
        // value goes through the same rounding.
        EXPECT_EQ(known->samples[5],
                  static_cast<int16_t>(std::lround(32767.0 * 0.8 * std::sin(2 * M_PI * 441 * 5 / 44100.0))) / 32767.0f);
    }
}

// A null path, a missing file and a directory all return null instead of a bank.
TEST(SF2Load, LoadFileRefusesWhatIsNoBankFile) {
    EXPECT_EQ(SF2Synth::loadFile(nullptr), nullptr);
    EXPECT_EQ(SF2Synth::loadFile("/nonexistent/bank.sf2"), nullptr);
    EXPECT_EQ(SF2Synth::loadFile("/tmp"), nullptr);

    // A real file is written so that the path-based loader is exercised, not only byte loading.
    const std::string path = testing::TempDir() + "sf2_load_test.sf2";
    const SF2Test::Bytes bytes = oneRegionBank({}, {}).bytes();
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
    SynthPtr synth(SF2Synth::loadFile(path.c_str()));
    ASSERT_TRUE(synth);
    EXPECT_EQ(synth->getPresetCount(), 1);
    // Closing a null bank must be accepted without effect.
    SF2Synth::close(nullptr);
    std::remove(path.c_str());
}
