// Loading SoundFont banks: the real General MIDI bank, and a bank of about 1 MB whose 65,534 preset zones all
// name one instrument of 65,534 zones (fluidsynth loads it in about 0.07 s). Both must stay linear in the
// file's size.
#include "qvkeditor/synth/sf2/SF2Synth.h"
#include "tests/qvkeditor/SF2TestBank.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

using namespace SF2Test;

const char* const DebianBank = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// sampled: zones after the first play the sample too (every pair emits a region, so the bank is refused at
// the region bound); otherwise they hold only a key range and play nothing.
Bytes hugeZoneBank(bool overlapping) {
    constexpr int ZoneCount = 65534;
    Bank bank;
    Sample sample;
    sample.data = sine(441.0, 1000);
    bank.samples = {sample};
    // Without overlap: global key ranges 0 and 1, so no pair of zones plays anything.
    Instrument instrument{"huge", std::vector<Zone>(ZoneCount, Zone{{{53, 0}}})};
    instrument.zones[0] = overlapping ? Zone{{{53, 0}}} : Zone{{{43, range(0, 0)}}};
    bank.instruments.push_back(instrument);
    Preset preset{"p", 0, 0, std::vector<Zone>(ZoneCount, Zone{{{41, 0}}})};
    if (!overlapping) {
        preset.zones[0] = Zone{{{43, range(1, 1)}}};
    }
    bank.presets.push_back(preset);
    return bank.bytes();
}

void BM_LoadHugeZoneBank(benchmark::State& state) {
    const Bytes bytes = hugeZoneBank(state.range(0) != 0);
    for (auto _ : state) {
        SynthPtr synth = loadBytes(bytes);
        benchmark::DoNotOptimize(synth.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
    state.SetLabel(state.range(0) != 0 ? "overlapping zones" : "zones that never overlap");
}
BENCHMARK(BM_LoadHugeZoneBank)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LoadGeneralMidiBank(benchmark::State& state) {
    if (!std::filesystem::exists(DebianBank)) {
        state.SkipWithError("the Debian General MIDI bank is not installed");
        return;
    }
    for (auto _ : state) {
        SF2Synth* synth = SF2Synth::loadFile(DebianBank);
        benchmark::DoNotOptimize(synth);
        SF2Synth::close(synth);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(DebianBank)));
}
BENCHMARK(BM_LoadGeneralMidiBank)->Unit(benchmark::kMillisecond);

} // namespace
