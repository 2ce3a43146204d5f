// Reading a large Standard MIDI File (MidiFile::read) and walking its events as the MIDI import does:
// 16 tracks, about 6.8 MB and 2 million events, mostly notes in running status as sequencers write them.
//
// BM_MidiFileReadFreshProcess is the import a user makes: each iteration starts this program again in a new
// process (the --read-once mode below), which reads the file once with a cold heap and reports the processor
// time of the read (the benchmark's time; its wall time is the wall_MBps counter), its minor page faults and
// how far the read raised the process's resident memory (peak_MB, bytes_per_event).
// BM_Midicsv runs midicsv (Debian package midicsv) on the same file in the same run and takes the processor
// time of its whole process (and its wall time as a counter).
// BM_MidiFileReadWarm reads again and again in one process: the heap then already holds the memory, so it
// measures the warm case only.
// The file stays in the temporary folder as MidiReadBench.mid.
#include "orvcore/platform/PlatformConsole.h"
#include "orvcore/string/U8String.h"
#include "qvkcore/midi/MessageReader.h"
#include "qvkcore/midi/MetaMessage.h"
#include "qvkcore/midi/MidiFile.h"
#include "qvkcore/midi/MidiMessage.h"
#include "qvkcore/midi/TrackChunk.h"

#include "bench/CpuTime.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int TrackCount = 16;
constexpr int NotesPerTrack = 60600; // two events each, plus a controller every 16 notes

std::string benchFile() {
    return (std::filesystem::temp_directory_path() / "MidiReadBench.mid").string();
}

// Writes the file once per run; returns its size in bytes.
uintmax_t writeBenchFile(const std::string& path) {
    static uintmax_t written = 0;
    if (written != 0) {
        return written;
    }
    Qvk::Midi::MidiFile file;
    file.getHeader()->setFormat(Qvk::Midi::FileFormat::Simultaneous);
    file.getHeader()->setDivision(480);
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int t = 0; t < TrackCount; ++t) {
        auto* track = new Qvk::Midi::TrackChunk();
        const auto channel = static_cast<uint8_t>(t % 16);
        track->addMessage(Qvk::Midi::MetaMessage::CreateSetTempo(500000));
        for (int n = 0; n < NotesPerTrack; ++n) {
            if (n % 16 == 0) {
                track->addMessage(Qvk::Midi::MidiMessage::CreateControlChange(channel, 7, next() % 128));
            }
            const auto key = static_cast<uint8_t>(36 + next() % 60);
            auto* on = Qvk::Midi::MidiMessage::CreateNoteOn(channel, key, static_cast<uint8_t>(1 + next() % 127));
            on->setDeltaTick(next() % 128);
            track->addMessage(on);
            // Note-on with velocity 0 ends the note and keeps the running status.
            auto* off = Qvk::Midi::MidiMessage::CreateNoteOn(channel, key, 0);
            off->setDeltaTick(1 + next() % 423); // most take two bytes
            track->addMessage(off);
        }
        track->addMessage(Qvk::Midi::MetaMessage::CreateEndOfTrack());
        file.addTrack(track);
    }
    if (!file.write(Orv::U8String(path.c_str()))) {
        return 0;
    }
    written = std::filesystem::file_size(path);
    return written;
}

// Reads the file and walks every event as the import does; the number of events, 0 on failure.
size_t readAndWalk(const std::string& path) {
    Qvk::Midi::MidiFile file;
    try {
        if (!file.read(Orv::U8String(path.c_str()))) {
            return 0;
        }
    } catch (const char*) {
        return 0;
    }
    size_t events = 0;
    uint64_t sum = 0;
    for (const Qvk::Midi::TrackChunk* track : file.getTracks()) {
        Qvk::Midi::MessageReader reader(*track);
        while (const Qvk::Midi::Message* message = reader.next()) {
            sum += message->getTick();
            ++events;
        }
    }
    benchmark::DoNotOptimize(sum);
    return events;
}

// A value in kB from /proc/self/status ("VmRSS", "VmHWM").
long statusKb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t keyLength = std::strlen(key);
    while (std::getline(status, line)) {
        if (line.compare(0, keyLength, key) == 0 && line.size() > keyLength && line[keyLength] == ':') {
            return std::stol(line.substr(keyLength + 1));
        }
    }
    return -1;
}

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The --read-once mode: one read in this fresh process; prints the processor seconds and the wall seconds it
// took, the events, the minor page faults, the resident kB before and the peak resident kB.
int readOnce(const std::string& path) {
    // Resets the peak resident size to the current one, so that VmHWM afterwards is the read's own peak.
    if (std::FILE* const clear = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", clear);
        std::fclose(clear);
    }
    const long before = statusKb("VmRSS");
    const long faults = minorFaults();
    const double cpuStart = BenchSupport::CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const size_t events = readAndWalk(path);
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    const double cpu = BenchSupport::CpuSeconds() - cpuStart;
    const long faultsAfter = minorFaults();
    const long peak = statusKb("VmHWM");
    std::printf("%.9f %.9f %zu %ld %ld %ld\n", cpu, seconds.count(), events, faultsAfter - faults, before, peak);
    return events != 0 ? 0 : 1;
}

struct ChildRun {
    bool ok = false;
    double wallSeconds = 0.0;
    double cpuSeconds = 0.0; // user and system time of the whole process
    std::string output;
};

// Starts argv (no shell) and waits for it; its standard output is collected.
ChildRun run(const std::vector<std::string>& arguments) {
    ChildRun result;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return result;
    }
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
        result.output.append(buffer, static_cast<size_t>(got));
    }
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    result.wallSeconds = wall.count();
    result.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

std::string selfPath() {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

void BM_MidiFileReadFreshProcess(benchmark::State& state) {
    const std::string path = benchFile();
    const uintmax_t size = writeBenchFile(path);
    if (size == 0) {
        state.SkipWithError("cannot write the benchmark file");
        return;
    }
    const std::string self = selfPath();
    double faults = 0.0, peakKb = 0.0, wall = 0.0, readWall = 0.0, processCpu = 0.0, events = 0.0;
    for (auto _ : state) {
        const ChildRun child = run({self, "--read-once", path});
        double cpu = 0.0, seconds = 0.0;
        long count = 0, childFaults = 0, before = 0, peak = 0;
        if (!child.ok || std::sscanf(child.output.c_str(), "%lf %lf %ld %ld %ld %ld", &cpu, &seconds, &count,
                                     &childFaults, &before, &peak) != 6) {
            state.SkipWithError("the reading process failed");
            return;
        }
        // Processor time: on a shared machine the wall time mostly measures the wait for a processor.
        state.SetIterationTime(cpu);
        faults += static_cast<double>(childFaults);
        peakKb += static_cast<double>(peak - before);
        readWall += seconds;
        wall += child.wallSeconds;
        processCpu += child.cpuSeconds;
        events = static_cast<double>(count);
    }
    const auto n = static_cast<double>(state.iterations());
    const auto bytes = static_cast<double>(size);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
    state.counters["events"] = events;
    state.counters["file_MB"] = bytes / 1e6;
    state.counters["page_faults"] = faults / n;
    state.counters["peak_MB"] = peakKb / n * 1024.0 / 1e6;
    state.counters["peak_per_file"] = peakKb / n * 1024.0 / bytes;
    state.counters["bytes_per_event"] = peakKb / n * 1024.0 / events;
    state.counters["wall_MBps"] = bytes * n / readWall / 1e6;
    state.counters["process_cpu_ms"] = processCpu / n * 1e3;
    state.counters["process_wall_ms"] = wall / n * 1e3;
}
BENCHMARK(BM_MidiFileReadFreshProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_Midicsv(benchmark::State& state) {
    const std::string path = benchFile();
    const uintmax_t size = writeBenchFile(path);
    const char* const tool = "/usr/bin/midicsv";
    if (size == 0 || access(tool, X_OK) != 0) {
        state.SkipWithError("midicsv is not installed (Debian package midicsv)");
        return;
    }
    double wall = 0.0;
    for (auto _ : state) {
        const ChildRun child = run({tool, path, "/dev/null"});
        if (!child.ok) {
            state.SkipWithError("midicsv failed");
            return;
        }
        // The whole process's processor time (it is one short program); its wall time beside it.
        state.SetIterationTime(child.cpuSeconds);
        wall += child.wallSeconds;
    }
    const auto n = static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
    state.counters["wall_MBps"] = static_cast<double>(size) * n / wall / 1e6;
    state.counters["process_wall_ms"] = wall / n * 1e3;
}
BENCHMARK(BM_Midicsv)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_MidiFileReadWarm(benchmark::State& state) {
    const std::string path = benchFile();
    const uintmax_t size = writeBenchFile(path);
    if (size == 0) {
        state.SkipWithError("cannot write the benchmark file");
        return;
    }
    size_t events = 0;
    for (auto _ : state) {
        events = readAndWalk(path);
        if (events == 0) {
            state.SkipWithError("cannot read the benchmark file");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
    state.counters["events"] = static_cast<double>(events);
}
BENCHMARK(BM_MidiFileReadWarm)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--read-once") == 0) {
        return readOnce(argv[2]);
    }
    // Log lines on standard error: standard output holds only the report.
    Orv::Platform::SetConsoleStream(Orv::Platform::ConsoleStream::StandardError);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
