// Rendering cost of the SoundFont 2 voices: 32 sounding voices for 3 seconds of 44.1 kHz audio, rendered
// in the 64-frame blocks the player uses.
#include "qvkeditor/synth/sf2/SF2Synth.h"
#include "qvkeditor/synth/sf2/SF2Voice.h"
#include "tests/qvkeditor/SF2TestBank.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

constexpr int Rate = 44100;
constexpr int Voices = 32;
constexpr int Seconds = 3;
constexpr int Block = 64;

// A looped sine instrument; `gens` adds modulation.
SF2Test::SynthPtr toneBank(std::vector<SF2Test::Gen> gens) {
    SF2Test::Bank bank;
    SF2Test::Sample sample;
    sample.data = SF2Test::sine(441.0, 4400);
    sample.loopEnd = 4400;
    bank.samples.push_back(sample);
    gens.push_back({54, 1});
    gens.push_back({53, 0});
    bank.instruments.push_back({"tone", {{gens}}});
    bank.presets.push_back({"tone", 0, 0, {{{{41, 0}}}}});
    return SF2Test::loadBytes(bank.bytes());
}

void renderSeconds(benchmark::State& state, const SF2Synth& bank, int preset) {
    SF2Synth engine;
    engine.setOutput(0, Rate, 0.0f);
    engine.linkBank(&bank);
    std::vector<float> buffer(2 * Block);
    const auto soundingVoices = [&engine]() {
        int sounding = 0;
        for (int i = 0; i < engine.voiceCount; ++i) {
            sounding += engine.voices[i].playingPreset != -1 ? 1 : 0;
        }
        return sounding;
    };
    for (int key = 36; key < 128 && soundingVoices() < Voices; ++key) {
        engine.noteOn(preset, key, 0.8f);
    }
    const int sounding = soundingVoices();
    for (auto _ : state) {
        for (int frame = 0; frame < Seconds * Rate; frame += Block) {
            engine.renderFloat(buffer.data(), Block, 0);
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["voices"] = sounding;
    state.SetItemsProcessed(state.iterations() * int64_t(Seconds) * Rate);
}

} // namespace

// Static pitch and gain; the filter at its default cut-off, which is active at 44.1 kHz.
static void BM_SF2RenderStatic(benchmark::State& state) {
    const SF2Test::SynthPtr bank = toneBank({});
    renderSeconds(state, *bank, 0);
}
BENCHMARK(BM_SF2RenderStatic)->Unit(benchmark::kMillisecond);

// Vibrato, tremolo and a filter swept by the modulation envelope: the control-rate path every block.
static void BM_SF2RenderModulated(benchmark::State& state) {
    const SF2Test::SynthPtr bank =
        toneBank({{6, 50}, {24, SF2Test::amount(-851)}, {13, 60}, {22, 0}, {8, 6000}, {11, 3000}, {28, 0}, {29, 500}});
    renderSeconds(state, *bank, 0);
}
BENCHMARK(BM_SF2RenderModulated)->Unit(benchmark::kMillisecond);

// The Debian General MIDI bank's string ensemble (program 48), two regions per key.
static void BM_SF2RenderDebianStrings(benchmark::State& state) {
    const char* const path = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    if (!std::filesystem::exists(path)) {
        state.SkipWithError("timgm6mb-soundfont is not installed");
        return;
    }
    const SF2Test::SynthPtr bank(SF2Synth::loadFile(path));
    int preset = 0;
    while (preset < bank->presetCount && !(bank->getPresetBank(preset) == 0 && bank->getPresetNumber(preset) == 48)) {
        ++preset;
    }
    renderSeconds(state, *bank, preset);
}
BENCHMARK(BM_SF2RenderDebianStrings)->Unit(benchmark::kMillisecond);
