/*
 * Throughput of SArray appends, of ints at three sizes and of 40-character strings, and of
 * converting about 64 KiB of UTF-8 text to UTF-16. Each iteration builds a fresh array, so every
 * timing includes growth from empty, and DoNotOptimize on the data keeps the work from being
 * dropped.
 */
#include "orvcore/container/SArray.h"
#include "orvcore/string/SEncoding.h"

#include <benchmark/benchmark.h>

#include <string>

// Appending one by one: the 150 % growth keeps the copies amortised.
static void BM_ArrayAppendInts(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Orv::SArray<int> array;
        for (int i = 0; i < count; ++i) {
            array.append(i);
        }
        benchmark::DoNotOptimize(array.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ArrayAppendInts)->Arg(16)->Arg(1024)->Arg(65536);

static void BM_ArrayAppendStrings(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::string text(40, 'x');
    for (auto _ : state) {
        Orv::SArray<std::string> array;
        for (int i = 0; i < count; ++i) {
            array.append(text);
        }
        benchmark::DoNotOptimize(array.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ArrayAppendStrings)->Arg(1024);

static void BM_Utf8ToUtf16(benchmark::State& state) {
    std::string text;
    // Repeats the phrase until the text reaches at least 64 KiB; the byte rate below uses the
    // text's actual size, slightly over that.
    while (text.size() < 64 * 1024) {
        text += "Music box \xE9\x9F\xB3\xE4\xB9\x90\xE7\x9B\x92 caf\xC3\xA9 ";
    }
    const Orv::SCharBuffer<char> input(text.c_str());
    for (auto _ : state) {
        const auto units = Orv::SEncoding::U8StrToU16Str(input);
        benchmark::DoNotOptimize(units.data);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Utf8ToUtf16);
