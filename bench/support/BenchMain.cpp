// The benchmarks' entry: Google Benchmark's own, with the toolkit's log lines on standard error, so that
// standard output holds only the report (--benchmark_format=json stays valid JSON).

#include "orvcore/platform/PlatformConsole.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    Orv::Platform::SetConsoleStream(Orv::Platform::ConsoleStream::StandardError);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
