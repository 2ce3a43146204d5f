// Cost of the per-frame effect processing the mixer does: one second of 44.1 kHz stereo through each
// effect kind, one frame per call as the mixer calls them.
#include "qvkeditor/effect/Effect_Chorus.h"
#include "qvkeditor/effect/Effect_Compressor.h"
#include "qvkeditor/effect/Effect_Equalizer.h"
#include "qvkeditor/effect/Effect_Limiter.h"
#include "qvkeditor/effect/Effect_Reverb.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int Rate = 44100;

template <typename E> void ProcessOneSecond(benchmark::State& state) {
    E effect;
    float phase = 0.0f;
    for (auto _ : state) {
        for (int i = 0; i < Rate; ++i) {
            float left = std::sin(phase);
            float right = left * 0.5f;
            phase += 0.0627f;
            effect.process(&left, &right, 1);
            benchmark::DoNotOptimize(left);
            benchmark::DoNotOptimize(right);
        }
    }
    state.SetItemsProcessed(state.iterations() * Rate);
}

BENCHMARK(ProcessOneSecond<Qvk::Effect_Limiter>);
BENCHMARK(ProcessOneSecond<Qvk::Effect_Reverb>);
BENCHMARK(ProcessOneSecond<Qvk::Effect_Compressor>);
BENCHMARK(ProcessOneSecond<Qvk::Effect_Chorus>);
BENCHMARK(ProcessOneSecond<Qvk::Effect_Equalizer>);

} // namespace
