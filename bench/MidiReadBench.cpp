// Reading a large Standard MIDI File into memory (MidiFile::read): 16 tracks, about 8 MB and 2.6 million
// events, mostly notes in running status as sequencers write them. Reports MB/s of file read.
// The file stays in the temporary folder as MidiReadBench.mid, so other readers can be timed on the same
// bytes (for example: time midicsv /tmp/MidiReadBench.mid /dev/null).
#include "orvcore/string/U8String.h"
#include "qvkcore/midi/MetaMessage.h"
#include "qvkcore/midi/MidiFile.h"
#include "qvkcore/midi/MidiMessage.h"
#include "qvkcore/midi/TrackChunk.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

constexpr int TrackCount = 16;
constexpr int NotesPerTrack = 80000; // two events each, plus a controller every 16 notes

std::string benchFile() {
    return (std::filesystem::temp_directory_path() / "MidiReadBench.mid").string();
}

// Writes the file once per run; returns its size in bytes.
uintmax_t writeBenchFile(const std::string& path) {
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
        auto* tempo = Qvk::Midi::MetaMessage::CreateSetTempo(500000);
        track->addMessage(tempo);
        for (int n = 0; n < NotesPerTrack; ++n) {
            if (n % 16 == 0) {
                track->addMessage(Qvk::Midi::MidiMessage::CreateControlChange(channel, 7, next() % 128));
            }
            const auto key = static_cast<uint8_t>(36 + next() % 60);
            auto* on = Qvk::Midi::MidiMessage::CreateNoteOn(channel, key, static_cast<uint8_t>(1 + next() % 127));
            on->setDeltaTick(next() % 200);
            track->addMessage(on);
            // Note-on with velocity 0 ends the note and keeps the running status.
            auto* off = Qvk::Midi::MidiMessage::CreateNoteOn(channel, key, 0);
            off->setDeltaTick(1 + next() % 300);
            track->addMessage(off);
        }
        track->addMessage(Qvk::Midi::MetaMessage::CreateEndOfTrack());
        file.addTrack(track);
    }
    if (!file.write(Orv::U8String(path.c_str()))) {
        return 0;
    }
    return std::filesystem::file_size(path);
}

void BM_MidiFileRead(benchmark::State& state) {
    const std::string path = benchFile();
    const uintmax_t size = writeBenchFile(path);
    if (size == 0) {
        state.SkipWithError("cannot write the benchmark file");
        return;
    }
    size_t events = 0;
    for (auto _ : state) {
        Qvk::Midi::MidiFile file;
        if (!file.read(Orv::U8String(path.c_str()))) {
            state.SkipWithError("cannot read the benchmark file");
            return;
        }
        events = 0;
        for (const Qvk::Midi::TrackChunk* track : file.getTracks()) {
            events += static_cast<size_t>(track->getMessages().size());
        }
        benchmark::DoNotOptimize(events);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
    state.counters["events"] = static_cast<double>(events);
    state.counters["file_MB"] = static_cast<double>(size) / 1e6;
    state.SetLabel(path);
}
BENCHMARK(BM_MidiFileRead)->Unit(benchmark::kMillisecond);

} // namespace
