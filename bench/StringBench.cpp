// Costs of the string operations the JSON writer, the log and the file readers lean on: growing a text one
// character at a time (the 1.1 growth factor), splitting, character walks and the two Format paths.
#include "orvcore/container/SArray.h"
#include "orvcore/string/U16String.h"
#include "orvcore/string/U8String.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Each pass starts from an empty text, so every reallocation on the way to range(0) characters (64
// or 4096) is inside the timing.
void AppendCharacters(benchmark::State& state) {
    const Orv::U8String character("中");
    for (auto _ : state) {
        Orv::U8String text;
        for (int64_t i = 0; i < state.range(0); ++i) {
            text += *character.begin();
        }
        benchmark::DoNotOptimize(text.data());
    }
    // Items are the appended characters, so the rate is characters per second at either length.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(AppendCharacters)->Arg(64)->Arg(4096);

void SplitNoteList(benchmark::State& state) {
    std::string list;
    for (int i = 0; i < 1000; ++i) {
        list += std::to_string(i % 88) + ",1.25," + std::to_string(i % 4) + ";";
    }
    const Orv::U8String text(list.c_str());
    const Orv::U8String separator(";");
    for (auto _ : state) {
        // A fresh array each pass puts the split's allocations inside the timed cost.
        Orv::SArray<Orv::U8String> pieces;
        benchmark::DoNotOptimize(text.split(pieces, separator));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(list.size()));
}
BENCHMARK(SplitNoteList);

void WalkCharacters(benchmark::State& state) {
    std::string mixed;
    for (int i = 0; i < 1000; ++i) {
        // Each repetition is four characters in seven UTF-8 bytes (中 takes three, é two), so the
        // walk counts 4000 characters over the 7000 bytes its rate is reported in.
        mixed += "ab中é";
    }
    const Orv::U8String text(mixed.c_str());
    for (auto _ : state) {
        uint32_t count = 0;
        for (auto it = text.begin(); it != text.end(); ++it) {
            ++count;
        }
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(mixed.size()));
}
BENCHMARK(WalkCharacters);

void FormatUtf8(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(Orv::U8String::Format("[%s] class: <%s> line %d, %.2f", "Reflect", "SColor", 42, 1.5));
    }
}
BENCHMARK(FormatUtf8);

// The format and arguments match FormatUtf8, but the pattern and both %s strings are UTF-16
// literals, so the two paths compare directly.
void FormatUtf16(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            Orv::U16String::Format(u"[%s] class: <%s> line %d, %.2f", u"Reflect", u"SColor", 42, 1.5));
    }
}
BENCHMARK(FormatUtf16);

} // namespace
