// Audio export to WAV against the offline render alone, on a generated three-minute piece: four channels
// voiced by Debian's TimGM6mb.sf2, a chord and a melody note on every beat at 120 BPM. The export adds
// only the file writing to the render, so its goal is at most the render's time plus 5 percent; compare
// the two "Export" and "Render" lines (real time per iteration; on a busy machine use
// --benchmark_repetitions and the medians). The export renders on a worker thread while this one polls it;
// on a shared virtual machine the scheduler then moves the worker between cores, which costs it up to 15
// percent: pin the program to one core (taskset -c 3 ...) to compare the work itself.
//
// RenderTempoMap renders the same piece with a tempo map of a change on every beat (360 markers, as a MIDI
// import of a rubato performance brings them) and an equalizer, a compressor and a reverb on every channel:
// the case where the render's per-frame work (the tempo lookup, the effects) shows.
#include "qvkeditor/commands/CMD_NewBPMAndTimeSignatureMarker.h"
#include "qvkeditor/commands/CMD_NewChannel.h"
#include "qvkeditor/commands/CMD_NewNote.h"
#include "qvkeditor/commands/CMD_NewTrack.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/effect/Effect_Compressor.h"
#include "qvkeditor/effect/Effect_Equalizer.h"
#include "qvkeditor/effect/Effect_Reverb.h"
#include "qvkeditor/export/AudioExporter.h"
#include "qvkeditor/export/WavFile.h"
#include "qvkeditor/instrument/Timbre.h"
#include "qvkeditor/player/ProductAudioRender.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/synth/SoundFont.h"
#include "qvkeditor/synth/SoundFontManager.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Qvk;

const char* const Font = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr int Ppq = 96;
constexpr uint32_t Beats = 3 * 60 * 2; // three minutes at 120 BPM

// An editor with the generated piece; null when the bank is not installed. tempoMap: a tempo change on every
// beat and three effects on every channel.
std::unique_ptr<Editor> MakePiece(bool tempoMap) {
    if (access(Font, R_OK) != 0) {
        return std::unique_ptr<Editor>();
    }
    SoundFontManager* const manager = SoundFontManager::Get();
    manager->loadSoundFont(Font, "ExportBenchBank");
    SoundFont* const font = manager->getSoundFont("ExportBenchBank").get();
    if (font == nullptr) {
        return std::unique_ptr<Editor>();
    }
    auto made = std::make_unique<Editor>();
    made->newProject(nullptr);
    uint32_t seed = 12345;
    const auto next = [&seed](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    for (const int program : {0, 24, 48, 73}) {
        const CommandResult channelResult = made->executeCommand(CMD_NewChannel(), false);
        auto* const channelValue = dynamic_cast<CMD_NewChannel::RetrunValue*>(channelResult.get());
        const CommandResult trackResult = made->executeCommand(CMD_NewTrack(), false);
        auto* const trackValue = dynamic_cast<CMD_NewTrack::RetrunValue*>(trackResult.get());
        if (channelValue == nullptr || trackValue == nullptr) {
            return std::unique_ptr<Editor>();
        }
        const SoundFont::Preset* const preset = font->getPresetIndex(0, static_cast<unsigned char>(program));
        channelValue->channel->setTimbre(Timbre("ExportBenchBank", preset != nullptr ? preset->getId() : 0));
        trackValue->track->setChannelID(channelValue->channel->getId());
        Orv::SArray<Track::RawNoteData> notes;
        for (uint32_t beat = 0; beat < Beats; ++beat) {
            const int voices = program == 73 ? 1 : 3;
            for (int v = 0; v < voices; ++v) {
                Track::RawNoteData note{};
                note.tick = beat * Ppq;
                note.length = Ppq + Ppq / 2;
                note.key = static_cast<uint8_t>(48 + next(24) + (program == 73 ? 24 : 0));
                note.velocity = 0.6f + 0.01f * static_cast<float>(next(30));
                notes.append(note);
            }
        }
        made->executeCommand(CMD_NewNote(trackValue->track, notes), false);
        if (tempoMap) {
            channelValue->channel->addEffect(new Effect_Equalizer());
            channelValue->channel->addEffect(new Effect_Compressor());
            channelValue->channel->addEffect(new Effect_Reverb());
        }
    }
    if (tempoMap) {
        // Between 100 and 140 BPM, sorted once at the end as the MIDI import does.
        for (uint32_t beat = 1; beat < Beats; ++beat) {
            const float bpm = 100.0f + static_cast<float>(next(41));
            made->executeCommand(CMD_NewBPMAndTimeSignatureMarker(beat * Ppq, true, bpm, false, 4, ENoteType::Quarter,
                                                                  beat + 1 != Beats),
                                 false);
        }
    }
    made->getProject()->reorder();
    return made;
}

// The pieces, made once for all runs.
Editor* PieceEditor() {
    static std::unique_ptr<Editor> editor = MakePiece(false);
    return editor.get();
}

Editor* TempoMapEditor() {
    static std::unique_ptr<Editor> editor = MakePiece(true);
    return editor.get();
}

void Export(benchmark::State& state) {
    Editor* const editor = PieceEditor();
    if (editor == nullptr) {
        state.SkipWithError("Debian's TimGM6mb.sf2 (timgm6mb-soundfont) is not installed");
        return;
    }
    const std::string path = "/tmp/qvk_export_bench_" + std::to_string(getpid()) + ".wav";
    // CPU time of every thread of the process (the export works on its own thread), per iteration.
    const std::clock_t cpuStart = std::clock();
    for (auto _ : state) {
        AudioExporter exporter(editor);
        exporter.m_outputPath = Orv::U8String(path.c_str());
        exporter.beginRender();
        while (exporter.getState() != AudioExporter::Finished) {
            usleep(10000); // polls like the export dialog, about once a frame; the worker does the work
        }
        if (!exporter.m_result) {
            state.SkipWithError("the export failed");
            break;
        }
        state.counters["frames"] = exporter.getSize();
    }
    state.counters["process_cpu_s"] =
        static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC / static_cast<double>(state.iterations());
    std::remove(path.c_str());
}

void RenderPiece(benchmark::State& state, Editor* editor) {
    if (editor == nullptr) {
        state.SkipWithError("Debian's TimGM6mb.sf2 (timgm6mb-soundfont) is not installed");
        return;
    }
    const std::clock_t cpuStart = std::clock();
    for (auto _ : state) {
        // What the export renders, the same way: the project's end plus the 3-second tail, in 4096-frame
        // chunks, into memory.
        ProductAudioRender render(editor);
        render.setFreq(44100);
        render.setNonVocalizableCheck(true);
        render.setSkipNearlyNotes(true);
        render.setSkipOverlappedNotes(true);
        render.setOutOfRangeNoteCanVocal(false);
        render.clear();
        const double seconds = render.tickToTime(editor->getProject()->getEndTick(false)) + 3.0;
        const auto frames = static_cast<unsigned int>(44100.0f * static_cast<float>(seconds));
        std::vector<float> samples(static_cast<size_t>(frames) * 2);
        for (unsigned int done = 0; done < frames; done += 4096) {
            render.render(samples.data() + 2 * static_cast<size_t>(done), std::min(4096u, frames - done));
        }
        benchmark::DoNotOptimize(samples.data());
        state.counters["frames"] = frames;
    }
    state.counters["process_cpu_s"] =
        static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC / static_cast<double>(state.iterations());
}

void Render(benchmark::State& state) {
    RenderPiece(state, PieceEditor());
}

void RenderTempoMap(benchmark::State& state) {
    RenderPiece(state, TempoMapEditor());
}

// The export's writing stage alone: the same number of float frames through the WAV writer.
void WriteWav(benchmark::State& state) {
    const std::string path = "/tmp/qvk_export_bench_write_" + std::to_string(getpid()) + ".wav";
    const std::vector<float> samples(static_cast<size_t>(44100) * 183 * 2, 0.25f);
    for (auto _ : state) {
        std::unique_ptr<WavFile> wav = WavFile::open(path, WavFile::ModeWrite);
        const bool ok = wav->isOpen() && wav->setFormat(WavFile::FormatIeeeFloat) && wav->setNumChannels(2) &&
                        wav->setSampleRate(44100) &&
                        wav->write(samples.data(), samples.size() / 2) == samples.size() / 2;
        if (!wav->close() || !ok) {
            state.SkipWithError("the write failed");
            break;
        }
    }
    std::remove(path.c_str());
}

} // namespace

BENCHMARK(WriteWav)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
// Render first: its first run also warms the sound font's samples and the synthesizers' voice pools.
BENCHMARK(Render)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(Export)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(RenderTempoMap)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
