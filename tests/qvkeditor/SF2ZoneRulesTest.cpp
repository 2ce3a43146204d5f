// SoundFont 2.04 zone rules the loader follows, and banks whose zones multiply: every preset zone naming one
// instrument of tens of thousands of zones must load (or be refused) in time linear in the file's size.
#include "SF2TestBank.h"

#include "qvkeditor/synth/sf2/SF2Synth.h"

#include <gtest/gtest.h>

using namespace SF2Test;

namespace {

Bank oneSampleBank() {
    Bank bank;
    Sample sample;
    sample.data = sine(441.0, 1000);
    sample.loopStart = 100;
    sample.loopEnd = 900;
    bank.samples = {sample, sample};
    return bank;
}

// An instrument or sampleID generator ends its zone (8.1.2): generators after it are ignored, and a second
// one does not emit another region.
TEST(SF2ZoneRules, InstrumentAndSampleGeneratorsEndTheirZone) {
    Bank bank = oneSampleBank();
    bank.instruments.push_back({"inst", {{{{17, 100}, {53, 0}, {17, 400}, {53, 1}}}}});
    bank.presets.push_back({"p", 0, 0, {{{{48, 50}, {41, 0}, {48, 300}, {41, 0}}}}});
    SynthPtr synth = loadBytes(bank.bytes());
    ASSERT_TRUE(synth);
    const SF2Preset& preset = synth->presets[0];
    ASSERT_EQ(preset.regionCount, 1);
    EXPECT_FLOAT_EQ(preset.regions[0].pan, 0.1f);
    EXPECT_FLOAT_EQ(preset.regions[0].attenuation, 5.0f);
    EXPECT_EQ(preset.regions[0].offset, 0u); // the first sample
}

// Generators that only instrument zones may hold (8.1.3) are ignored in preset zones.
TEST(SF2ZoneRules, InstrumentOnlyGeneratorsAreIgnoredInPresetZones) {
    Bank bank = oneSampleBank();
    bank.instruments.push_back({"inst", {{{{54, 1}, {57, 3}, {58, 70}, {53, 0}}}}});
    bank.presets.push_back(
        {"p",
         0,
         0,
         {{{{0, 10}, {4, 1}, {1, amount(-10)}, {2, 5}, {3, amount(-5)}, {54, 0}, {57, 9}, {58, 40}, {41, 0}}}}});
    SynthPtr synth = loadBytes(bank.bytes());
    ASSERT_TRUE(synth);
    ASSERT_EQ(synth->presets[0].regionCount, 1);
    const SF2Region& region = synth->presets[0].regions[0];
    EXPECT_EQ(region.offset, 0u);
    EXPECT_EQ(region.end, 1000u + 1u);
    EXPECT_EQ(region.loopMode, SF2LoopContinuous);
    EXPECT_EQ(region.group, 3u);
    EXPECT_EQ(region.keyCenter, 70);
}

// 65,534 preset zones all naming one instrument of 65,534 zones, one generator each (a bank of about 1 MB).
// Each instrument is resolved once, so zones without a sample cost nothing per preset zone; pairs that never
// overlap are bounded, regions are counted before any is built, and past either bound the bank is refused
// instead of stalling the program.
TEST(SF2ZoneRules, ABankWhosePresetZonesAllNameOneHugeInstrument) {
    constexpr int ZoneCount = 65534;
    struct Case {
        const char* name;
        Zone firstInstrumentZone; // the global zone when it has no sample
        Zone instrumentZone;
        Zone firstPresetZone;
        bool loads;
        int regions;
    };
    const Zone useInstrument{{{41, 0}}};
    const Zone playSample{{{53, 0}}};
    const Case cases[] = {
        // Every preset zone meets the one zone with a sample.
        {"instrument zones without a sample", playSample, Zone{{{43, range(0, 0)}}}, useInstrument, true, ZoneCount},
        // Global key ranges 0 and 1: no pair overlaps.
        {"zones that never overlap", Zone{{{43, range(0, 0)}}}, playSample, Zone{{{43, range(1, 1)}}}, false, 0},
        // Every pair plays: billions of regions, refused after counting them up to the bound.
        {"every pair plays", playSample, playSample, useInstrument, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bank bank = oneSampleBank();
        Instrument instrument{"huge", std::vector<Zone>(ZoneCount, c.instrumentZone)};
        instrument.zones[0] = c.firstInstrumentZone;
        bank.instruments.push_back(instrument);
        Preset preset{"p", 0, 0, std::vector<Zone>(ZoneCount, useInstrument)};
        preset.zones[0] = c.firstPresetZone;
        bank.presets.push_back(preset);
        const Bytes bytes = bank.bytes();
        EXPECT_LT(bytes.size(), 1100000u);
        SynthPtr synth = loadBytes(bytes);
        ASSERT_EQ(synth != nullptr, c.loads);
        if (synth) {
            ASSERT_EQ(synth->presetCount, 1);
            EXPECT_EQ(synth->presets[0].regionCount, c.regions);
        }
    }
}

} // namespace
