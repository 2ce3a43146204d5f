// Real-time factor of the SoundFont 2 engine on a dense General MIDI piece through Debian's TimGM6mb.sf2:
// 16 channels (15 instruments and drums), three-note chords on every beat held past the next one, so that
// release tails overlap, for 30 seconds at 44.1 kHz in the player's 64-frame blocks, and on until the last
// release has ended (as fluidsynth renders a file: the same notes and their tails).
//
// The "rtf" counter is seconds of audio rendered per second of the process's processor time (the thread's, as
// the benchmark times it), "seconds" the audio one rendering gives, "peak_voices" the most voices sounding at
// once, both counted in an untimed pass. With
// QVK_GM_MIDI=<path> in the environment the piece is also written there as a Standard MIDI File, so that
// bench/compare-fluidsynth.sh can render the same notes with fluidsynth at that polyphony.
#include "qvkeditor/synth/sf2/SF2Synth.h"
#include "qvkeditor/synth/sf2/SF2Voice.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int Rate = 44100;
constexpr int Block = 64;
constexpr int Seconds = 30;
constexpr int Ppq = 96;
constexpr double TicksPerSecond = Ppq * 2.0; // 120 BPM
constexpr float GainDB = -14.0f;             // fluidsynth's default gain of 0.2
const char* const Font = "/usr/share/sounds/sf2/TimGM6mb.sf2";

struct Event {
    uint32_t tick;
    uint8_t status; // 0x90 note-on, 0x80 note-off, 0xC0 program change; ORed with the channel
    uint8_t key;
    uint8_t velocity;
};

// The piece: fixed, from a small linear congruential generator, so that every run plays the same notes.
std::vector<Event> MakePiece() {
    std::vector<Event> events;
    uint32_t seed = 12345;
    const auto next = [&seed](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    static const uint8_t programs[16] = {0, 4, 24, 32, 40, 48, 52, 56, 61, 65, 71, 73, 80, 88, 11, 0};
    for (uint8_t channel = 0; channel < 16; ++channel) {
        if (channel != 9) {
            events.push_back({0, static_cast<uint8_t>(0xC0 | channel), programs[channel], 0});
        }
    }
    const uint32_t endTick = static_cast<uint32_t>(Seconds * TicksPerSecond);
    for (uint32_t beat = 0; beat * Ppq < endTick - 2 * Ppq; ++beat) {
        for (uint8_t channel = 0; channel < 16; ++channel) {
            const uint32_t start = beat * Ppq + (channel % 4) * 6;
            if (channel == 9) {
                for (const uint8_t drum : {36, 38, 42}) {
                    if (drum == 42 || next(2) == 0) {
                        events.push_back({start, 0x99, drum, static_cast<uint8_t>(70 + next(50))});
                        events.push_back({start + Ppq / 2, 0x89, drum, 0});
                    }
                }
                continue;
            }
            const auto root = static_cast<uint8_t>(36 + channel * 3 + next(12));
            const uint32_t length = Ppq + Ppq / 2 + next(Ppq); // held past the next chord
            for (const uint8_t interval : {0, 4, 7}) {
                events.push_back({start, static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(root + interval),
                                  static_cast<uint8_t>(50 + next(60))});
                events.push_back(
                    {start + length, static_cast<uint8_t>(0x80 | channel), static_cast<uint8_t>(root + interval), 0});
            }
        }
    }
    // Note-offs before note-ons at the same tick, so a repeated key is not cut by its own earlier note.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        if (a.tick != b.tick) {
            return a.tick < b.tick;
        }
        return (a.status & 0xF0) == 0x80 && (b.status & 0xF0) != 0x80;
    });
    return events;
}

void WriteMidi(const std::vector<Event>& events, const char* path) {
    std::vector<uint8_t> track;
    const auto varLen = [&track](uint32_t value) {
        uint8_t bytes[5];
        int n = 0;
        do {
            bytes[n++] = static_cast<uint8_t>(value & 0x7F);
            value >>= 7;
        } while (value != 0);
        while (n > 1) {
            track.push_back(static_cast<uint8_t>(bytes[--n] | 0x80));
        }
        track.push_back(bytes[0]);
    };
    track.insert(track.end(), {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}); // 500000 us per quarter
    uint32_t last = 0;
    for (const Event& e : events) {
        varLen(e.tick - last);
        last = e.tick;
        track.push_back(e.status);
        track.push_back(e.key);
        if ((e.status & 0xF0) != 0xC0) {
            track.push_back(e.velocity);
        }
    }
    varLen(static_cast<uint32_t>(Seconds * TicksPerSecond) - last);
    track.insert(track.end(), {0xFF, 0x2F, 0x00});

    std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, Ppq, 'M', 'T', 'r', 'k'};
    const auto size = static_cast<uint32_t>(track.size());
    file.insert(file.end(), {static_cast<uint8_t>(size >> 24), static_cast<uint8_t>(size >> 16),
                             static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size)});
    file.insert(file.end(), track.begin(), track.end());
    std::FILE* const out = std::fopen(path, "wb");
    if (out == nullptr || std::fwrite(file.data(), 1, file.size(), out) != file.size() || std::fclose(out) != 0) {
        std::fprintf(stderr, "cannot write %s\n", path);
    }
}

int PresetIndex(const SF2Synth& bank, int bankNumber, int program) {
    for (int i = 0; i < bank.getPresetCount(); ++i) {
        if (bank.getPresetBank(i) == bankNumber && bank.getPresetNumber(i) == program) {
            return i;
        }
    }
    return 0;
}

void BM_GeneralMidiPiece(benchmark::State& state) {
    const std::unique_ptr<SF2Synth, void (*)(SF2Synth*)> bank(SF2Synth::loadFile(Font), &SF2Synth::close);
    if (!bank) {
        state.SkipWithError("timgm6mb-soundfont is not installed");
        return;
    }
    const std::vector<Event> piece = MakePiece();
    if (const char* const midi = std::getenv("QVK_GM_MIDI")) {
        WriteMidi(piece, midi);
    }
    const int totalFrames = Seconds * Rate;
    std::vector<float> buffer(2 * Block);
    double peak = 0.0;
    int nonFinite = 0;
    // One rendering of the piece; afterBlock runs after each block.
    const auto render = [&](auto&& afterBlock) {
        SF2Synth engine;
        engine.setOutput(0, Rate, GainDB);
        engine.linkBank(bank.get());
        for (int channel = 0; channel < 16; ++channel) {
            engine.channelSetPresetIndex(channel, channel == 9 ? PresetIndex(*bank, 128, 0) : 0);
        }
        size_t nextEvent = 0;
        int frame = 0;
        for (; frame < totalFrames; frame += Block) {
            const double blockEndTick = (frame + Block) * TicksPerSecond / Rate;
            for (; nextEvent < piece.size() && piece[nextEvent].tick < blockEndTick; ++nextEvent) {
                const Event& e = piece[nextEvent];
                const int channel = e.status & 0x0F;
                switch (e.status & 0xF0) {
                case 0xC0:
                    engine.channelSetPresetIndex(channel, PresetIndex(*bank, 0, e.key));
                    break;
                case 0x90:
                    engine.channelNoteOn(channel, e.key, e.velocity / 127.0f);
                    break;
                default:
                    engine.channelNoteOff(channel, e.key);
                    break;
                }
            }
            engine.renderFloat(buffer.data(), Block, 0);
            afterBlock(engine);
        }
        const auto sounding = [&engine] {
            for (int32_t v = 0; v < engine.voiceCount; ++v) {
                if (engine.voices[v].playingPreset >= 0) {
                    return true;
                }
            }
            return false;
        };
        // The release tails, bounded by the piece's length again.
        for (; frame < 2 * totalFrames && sounding(); frame += Block) {
            engine.renderFloat(buffer.data(), Block, 0);
            afterBlock(engine);
        }
        return frame;
    };
    // The polyphony the piece needs, untimed: fluidsynth is compared at this many voices or more.
    int peakVoices = 0;
    const int renderedFrames = render([&](const SF2Synth& engine) {
        int sounding = 0;
        for (int32_t v = 0; v < engine.voiceCount; ++v) {
            sounding += engine.voices[v].playingPreset >= 0 ? 1 : 0;
        }
        peakVoices = std::max(peakVoices, sounding);
    });
    for (auto _ : state) {
        render([&](const SF2Synth&) {
            for (const float v : buffer) {
                nonFinite += std::isfinite(v) ? 0 : 1;
                peak = std::max(peak, static_cast<double>(std::fabs(v)));
            }
        });
        benchmark::DoNotOptimize(buffer.data());
    }
    const double seconds = static_cast<double>(renderedFrames) / Rate;
    state.counters["rtf"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * seconds, benchmark::Counter::kIsRate);
    state.counters["seconds"] = seconds;
    state.counters["peak"] = peak;
    state.counters["peak_voices"] = peakVoices;
    state.counters["nonfinite"] = nonFinite;
}

} // namespace

BENCHMARK(BM_GeneralMidiPiece)->Unit(benchmark::kMillisecond);
