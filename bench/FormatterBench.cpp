/*
 * Times SFormatter::FormatBuffer filling fixed stack buffers from printf-style formats: a short
 * log line with mixed arguments, and eight 70-character strings joined, whose throughput is
 * reported in bytes.
 */
#include "orvcore/string/SFormatter.h"

#include <benchmark/benchmark.h>

// A typical log line: an integer, a float and a short string, into a buffer the size U8String starts with.
static void BM_FormatLogLine(benchmark::State& state) {
    char buffer[512];
    for (auto _ : state) {
        const size_t n = Orv::SFormatter::FormatBuffer(buffer, sizeof(buffer), "[%s] line: %d, scale %.1fx (%d)",
                                                       "Reflect", 1234, 1.5, -42);
        // Handing both the returned length and the buffer to DoNotOptimize keeps the formatting
        // from being dropped as unused work.
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(buffer);
    }
}
BENCHMARK(BM_FormatLogLine);

static void BM_FormatLongText(benchmark::State& state) {
    char buffer[1024];
    const char* const text = "0123456789012345678901234567890123456789012345678901234567890123456789";
    for (auto _ : state) {
        const size_t n = Orv::SFormatter::FormatBuffer(buffer, sizeof(buffer), "%s%s%s%s%s%s%s%s", text, text, text,
                                                       text, text, text, text, text);
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(buffer);
    }
    // Eight copies of the 70-character text make 560 bytes per iteration.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 8 * 70);
}
BENCHMARK(BM_FormatLongText);
