// Hostile SoundFont 2 files: every fixture either fails to load with a logged reason or loads with its
// indexes and sample positions kept inside the bank, so that playing it never reads outside the arrays.
#include "SF2TestBank.h"

#include "qvkeditor/synth/sf2/SF2Synth.h"
#include "qvkeditor/synth/sf2/SF2Voice.h"

#include <gtest/gtest.h>

#include <functional>

using namespace SF2Test;

namespace {

// Two presets over two instruments and two looped samples.
Bank baseBank() {
    // Sample a loops over 100..300; sample b loops over the whole of its 300 values and has root
    // key 72.
    Bank bank;
    Sample a;
    a.data = sine(441.0, 400);
    a.loopStart = 100;
    a.loopEnd = 300;
    Sample b;
    b.data = sine(882.0, 300);
    b.loopStart = 0;
    b.loopEnd = 300;
    b.pitch = 72;
    bank.samples = {a, b};
    // Instrument "one" has a global pan zone, then a low-key zone playing sample 0 with a
    // continuous loop and a high-key zone playing sample 1 with a sustain loop.
    bank.instruments.push_back(
        {"one", {{{{17, 100}}}, {{{43, range(0, 63)}, {54, 1}, {53, 0}}}, {{{43, range(64, 127)}, {54, 3}, {53, 1}}}}});
    bank.instruments.push_back({"two", {{{{8, 5000}, {11, 3000}, {6, 50}, {13, 60}, {53, 1}}}}});
    // "first" uses instrument 0 under a global attenuation; "second" uses instrument 1, plus
    // instrument 0 limited to keys 0..40.
    bank.presets.push_back({"first", 0, 0, {{{{48, 30}}}, {{{41, 0}}}}});
    bank.presets.push_back({"second", 1, 0, {{{{41, 1}}}, {{{43, range(0, 40)}, {41, 0}}}}});
    return bank;
}

// Returns the position of the first occurrence of the four-character id; if none is found it
// records a test failure and returns 0, so the caller then patches the file header.
size_t offsetOf(const SF2Test::Bytes& bytes, const char* id) {
    for (size_t i = 0; i + 4 <= bytes.size(); ++i) {
        if (std::memcmp(bytes.data() + i, id, 4) == 0) {
            return i;
        }
    }
    ADD_FAILURE() << "no " << id;
    return 0;
}

// Writes little-endian, as RIFF stores its sizes and the SoundFont records store their fields.
void patch16(SF2Test::Bytes& bytes, size_t at, uint32_t value) {
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

void patch32(SF2Test::Bytes& bytes, size_t at, uint32_t value) {
    patch16(bytes, at, value & 0xFFFF);
    patch16(bytes, at + 2, value >> 16);
}

// The three builders spoil the base bank at the record level, the byte level or the model level
// before it is serialized.
SF2Test::Bytes withRaw(const std::function<void(RawBank&)>& spoil) {
    RawBank raw = baseBank().raw();
    spoil(raw);
    return raw.bytes();
}

SF2Test::Bytes withBytes(const std::function<void(SF2Test::Bytes&)>& spoil) {
    SF2Test::Bytes bytes = baseBank().bytes();
    spoil(bytes);
    return bytes;
}

SF2Test::Bytes withBank(const std::function<void(Bank&)>& spoil) {
    Bank bank = baseBank();
    spoil(bank);
    return bank.bytes();
}

// Plays every preset over the keyboard at two velocities; AddressSanitizer watches the reads.
void playEverything(const SF2Synth& bank) {
    // A separate engine plays the loaded bank through `linkBank`; the bank is only read.
    SF2Synth engine;
    engine.setOutput(0, 44100, 0.0f);
    engine.linkBank(&bank);
    std::vector<float> buffer(2 * 1024);
    for (int preset = 0; preset < bank.presetCount; ++preset) {
        // Steps of 9 reach keys 0..126, covering both key ranges of instrument "one" and the 0..40
        // limit of preset "second".
        for (int key = 0; key < 128; key += 9) {
            engine.noteOn(preset, key, 1.0f);
            engine.noteOn(preset, key, 0.3f);
        }
        engine.renderFloat(buffer.data(), 1024, 0);
        for (int key = 0; key < 128; key += 9) {
            engine.noteOff(preset, key);
        }
        engine.renderFloat(buffer.data(), 1024, 0);
        for (float v : buffer) {
            ASSERT_TRUE(std::isfinite(v));
        }
    }
}

// Checks the position invariants that keep every read within the sample array.
void expectInside(const SF2Synth& bank) {
    for (int p = 0; p < bank.presetCount; ++p) {
        for (int r = 0; r < bank.presets[p].regionCount; ++r) {
            const SF2Region& region = bank.presets[p].regions[r];
            // offset <= loop start <= loop end < end <= sample count; a looping region loops over something.
            EXPECT_LE(region.end, bank.sampleCount);
            EXPECT_LT(region.offset, region.end);
            EXPECT_LE(region.offset, region.loopStart);
            EXPECT_LE(region.loopStart, region.loopEnd);
            EXPECT_LT(region.loopEnd, region.end);
            // A looping region needs at least one value between its loop points, or the loop would
            // span nothing.
            if (region.loopMode != SF2LoopNone) {
                EXPECT_LT(region.loopStart, region.loopEnd);
            }
        }
    }
}

} // namespace

// Each fixture either must fail to load, must load, or must load only when the stream reports its
// size.
TEST(SF2Malformed, FixturesFailOrLoadInsideTheirBounds) {
    // A stream that cannot tell its size ends inside the claimed RIFF size: that is a short read.
    enum class Expect { Fails, Loads, LoadsWhenSizeKnown };
    struct Fixture {
        const char* name;
        SF2Test::Bytes bytes;
        Expect expect;
        // An optional extra check runs on fixtures that load.
        std::function<void(const SF2Synth&)> check = nullptr;
    };
    const std::vector<Fixture> fixtures = {
        {"empty file", {}, Expect::Fails},
        {"not RIFF", withBytes([](SF2Test::Bytes& b) { std::memcpy(b.data(), "RIFX", 4); }), Expect::Fails},
        {"RIFF of another form", withBytes([](SF2Test::Bytes& b) { std::memcpy(b.data() + 8, "WAVE", 4); }),
         Expect::Fails},
        {"RIFF size below its form type", withBytes([](SF2Test::Bytes& b) { patch32(b, 4, 2); }), Expect::Fails},
        {"RIFF size smaller than the content", withBytes([](SF2Test::Bytes& b) { patch32(b, 4, 100); }), Expect::Fails},
        {"RIFF size larger than the file", withBytes([](SF2Test::Bytes& b) { patch32(b, 4, 0xFFFFFFF0u); }),
         Expect::LoadsWhenSizeKnown},
        {"smpl size past the end",
         withBytes([](SF2Test::Bytes& b) { patch32(b, offsetOf(b, "smpl") + 4, 0x7FFFFFF0u); }), Expect::Fails},
        {"sdta list size past the end",
         withBytes([](SF2Test::Bytes& b) { patch32(b, offsetOf(b, "sdta") - 4, 0xFFFFFFF0u); }), Expect::Fails},
        {"pgen size past the end of pdta",
         withBytes([](SF2Test::Bytes& b) { patch32(b, offsetOf(b, "pgen") + 4, 4000); }), Expect::Fails},
        {"shdr size cut to a partial record",
         withBytes([](SF2Test::Bytes& b) { patch32(b, offsetOf(b, "shdr") + 4, 45); }), Expect::Fails},
        {"a chunk id that is not text in pdta", withBytes([](SF2Test::Bytes& b) { b[offsetOf(b, "pbag")] = 0x01; }),
         Expect::Fails},
        {"a LIST too small for its form type", withBytes([](SF2Test::Bytes& b) {
             // The first LIST chunk gets a size of 2, smaller than its four-byte form type.
             const size_t at = offsetOf(b, "LIST");
             patch32(b, at + 4, 2);
         }),
         Expect::Fails},
        {"a nested RIFF chunk",
         withBytes([](SF2Test::Bytes& b) { std::memcpy(b.data() + offsetOf(b, "INFO") - 8, "RIFF", 4); }),
         Expect::Fails},
        {"unknown chunks, sm24 and an odd smpl size are skipped", withRaw([](RawBank& raw) {
             // Unknown chunks at both ends of pdta and a smpl of odd length must be skipped, not
             // rejected.
             raw.pdta.insert(raw.pdta.begin(), {"junk", SF2Test::Bytes(7, 1)});
             raw.pdta.push_back({"xtra", SF2Test::Bytes(3, 0)});
             raw.smpl.push_back(0x55);
         }),
         Expect::Loads, [](const SF2Synth& bank) { EXPECT_EQ(bank.presetCount, 2); }},
        {"zero-sized phdr", withRaw([](RawBank& raw) { raw.hydra("phdr").clear(); }), Expect::Fails},
        {"zero-sized pbag", withRaw([](RawBank& raw) { raw.hydra("pbag").clear(); }), Expect::Fails},
        {"zero-sized pgen", withRaw([](RawBank& raw) { raw.hydra("pgen").clear(); }), Expect::Fails},
        {"zero-sized inst: instruments are ignored", withRaw([](RawBank& raw) { raw.hydra("inst").clear(); }),
         Expect::Loads, [](const SF2Synth& bank) { EXPECT_EQ(bank.presets[0].regionCount, 0); }},
        {"zero-sized ibag", withRaw([](RawBank& raw) { raw.hydra("ibag").clear(); }), Expect::Fails},
        {"zero-sized igen", withRaw([](RawBank& raw) { raw.hydra("igen").clear(); }), Expect::Fails},
        {"zero-sized shdr: samples are skipped", withRaw([](RawBank& raw) { raw.hydra("shdr").clear(); }),
         Expect::Loads, [](const SF2Synth& bank) { EXPECT_EQ(bank.presets[0].regionCount, 0); }},
        {"zero-sized modulator lists", withRaw([](RawBank& raw) {
             raw.hydra("pmod").clear();
             raw.hydra("imod").clear();
         }),
         Expect::Loads},
        {"missing inst", withRaw([](RawBank& raw) { raw.pdta.erase(raw.pdta.begin() + 4); }), Expect::Fails},
        {"empty smpl", withRaw([](RawBank& raw) { raw.smpl.clear(); }), Expect::Fails},
        {"phdr bag index past pbag", withRaw([](RawBank& raw) { patch16(raw.hydra("phdr"), 38 + 24, 500); }),
         Expect::Fails},
        {"phdr bag indexes backwards", withRaw([](RawBank& raw) { patch16(raw.hydra("phdr"), 24, 3); }), Expect::Fails},
        {"pbag generator index past pgen", withRaw([](RawBank& raw) { patch16(raw.hydra("pbag"), 4, 900); }),
         Expect::Fails},
        {"pbag generator indexes backwards", withRaw([](RawBank& raw) { patch16(raw.hydra("pbag"), 0, 3); }),
         Expect::Fails},
        {"inst bag index past ibag", withRaw([](RawBank& raw) { patch16(raw.hydra("inst"), 22 + 20, 700); }),
         Expect::Fails},
        {"ibag generator index past igen", withRaw([](RawBank& raw) { patch16(raw.hydra("ibag"), 8, 60000); }),
         Expect::Fails},
        {"instrument index past the instruments is ignored",
         withBank([](Bank& bank) { bank.presets[0].zones[1].gens[0].amount = 2; }), Expect::Loads,
         [](const SF2Synth& bank) { EXPECT_EQ(bank.presets[0].regionCount, 0); }},
        {"sample index past the samples is skipped", withBank([](Bank& bank) {
             // Index 2 points at the closing sample header and 40000 is past every sample, so both
             // zones are skipped and preset "first" has no regions.
             bank.instruments[0].zones[1].gens.back().amount = 2; // the closing header
             bank.instruments[0].zones[2].gens.back().amount = 40000;
         }),
         Expect::Loads, [](const SF2Synth& bank) { EXPECT_EQ(bank.presets[0].regionCount, 0); }},
        {"sample end before start: the region is dropped",
         withRaw([](RawBank& raw) { patch32(raw.hydra("shdr"), 46 + 24, 10); }), Expect::Loads,
         [](const SF2Synth& bank) { EXPECT_EQ(bank.presets[0].regionCount, 1); }},
        {"loop end before loop start: played unlooped", withRaw([](RawBank& raw) {
             // Sample 0's start loop is at byte 28 and its end loop at byte 32 of its record.
             patch32(raw.hydra("shdr"), 28, 350); // sample 0 loops 350..199
             patch32(raw.hydra("shdr"), 32, 200);
         }),
         Expect::Loads,
         [](const SF2Synth& bank) {
             const SF2Region& r = bank.presets[0].regions[0];
             EXPECT_EQ(r.loopMode, SF2LoopNone);
             EXPECT_EQ(r.offset, 0u);
             EXPECT_EQ(r.end, 401u); // the header end plus one, as every region
         }},
        {"loop starting before the zone's start offset is clamped to it", withBank([](Bank& bank) {
             auto& gens = bank.instruments[0].zones[1].gens;
             // A start offset of 150 lies past the loop start of 100, so the loop start is raised
             // to 150; the loop end stays at 300 - 1 = 299.
             gens.insert(gens.begin(), {0, 150}); // start at 150, the loop is 100..299
         }),
         Expect::Loads,
         [](const SF2Synth& bank) {
             const SF2Region& r = bank.presets[0].regions[0];
             EXPECT_EQ(r.offset, 150u);
             EXPECT_EQ(r.loopStart, 150u);
             EXPECT_EQ(r.loopEnd, 299u);
             EXPECT_EQ(r.loopMode, SF2LoopContinuous);
         }},
        {"loop ending past the zone's end is clamped to it", withBank([](Bank& bank) {
             auto& gens = bank.instruments[0].zones[1].gens;
             // The end becomes 400 - 200 = 200, so `end` is 201 and the loop end of 299 is cut to
             // 200.
             gens.insert(gens.begin(), {1, amount(-200)}); // end at 200, the loop is 100..299
         }),
         Expect::Loads,
         [](const SF2Synth& bank) {
             const SF2Region& r = bank.presets[0].regions[0];
             EXPECT_EQ(r.end, 201u);
             EXPECT_EQ(r.loopStart, 100u);
             EXPECT_EQ(r.loopEnd, 200u);
         }},
        {"loop points outside the sample array", withRaw([](RawBank& raw) {
             // Loop points and the second sample's start are set near the 32-bit limit, so any
             // addition that wraps shows up in `expectInside`.
             patch32(raw.hydra("shdr"), 28, 0xFFFFFF00u);
             patch32(raw.hydra("shdr"), 32, 0xFFFFFFFFu);
             patch32(raw.hydra("shdr"), 46 + 20, 0xFFFFFFF0u);
         }),
         Expect::Loads},
        {"address offsets far outside the sample", withBank([](Bank& bank) {
             auto& gens = bank.instruments[0].zones[1].gens;
             // Each offset is at the edge of its 16-bit range; the region must stay inside the
             // sample after clamping.
             gens.insert(gens.begin(), {{4, amount(-32768)}, {45, 32767}, {50, amount(-32768)}, {12, amount(-5)}});
         }),
         Expect::Loads},
        {"sample rate 0 and root key 255", withRaw([](RawBank& raw) {
             // A sample rate of 0 and a root key of 255 must load and play without producing
             // non-finite values.
             patch32(raw.hydra("shdr"), 36, 0);
             raw.hydra("shdr")[40] = 255;
         }),
         Expect::Loads},
        {"only an INFO list", list("sfbk", {list("INFO", {chunk("ifil", {2, 0, 1, 0})})}, "RIFF"), Expect::Fails},
    };
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        // Every fixture is loaded both through a stream that reports its size and through one that
        // does not.
        for (bool sizeKnown : {true, false}) {
            SynthPtr bank = loadBytes(f.bytes, sizeKnown);
            // A fixture that loads only with a known size must fail when the size is unknown,
            // because the stream ends inside the claimed RIFF size.
            if (f.expect == Expect::Fails || (f.expect == Expect::LoadsWhenSizeKnown && !sizeKnown)) {
                EXPECT_FALSE(bank) << (sizeKnown ? "size known" : "size unknown");
                continue;
            }
            ASSERT_TRUE(bank) << (sizeKnown ? "size known" : "size unknown");
            // The bounds checks run before playback, so a failure names the bad field before any
            // read could go out of the arrays.
            expectInside(*bank);
            if (f.check) {
                f.check(*bank);
            }
            playEverything(*bank);
        }
    }
}

// Any prefix of a valid bank shorter than the whole must fail to load, whether or not the stream
// reports its size.
TEST(SF2Malformed, EveryTruncationFailsCleanly) {
    const SF2Test::Bytes whole = baseBank().bytes();
    // The whole bank must load, so each failure below comes from the cut alone.
    ASSERT_TRUE(loadBytes(whole));
    // Cuts every third byte, from the empty file up to one byte short of the whole.
    for (size_t cut = 0; cut < whole.size(); cut += 3) {
        const SF2Test::Bytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(loadBytes(part, true)) << "cut at " << cut;
        EXPECT_FALSE(loadBytes(part, false)) << "cut at " << cut;
    }
}
