// Reads arbitrary bytes as a SoundFont 2 bank, once with the stream's size known and once without. A bank
// that loads is played: every preset over the keyboard, released and rendered, so that any region value the
// loader let through is exercised by the voices.
#include "qvkeditor/synth/sf2/SF2Stream.h"
#include "qvkeditor/synth/sf2/SF2Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Memory {
    const uint8_t* data;
    size_t size;
    size_t position;
};

uint32_t readMemory(void* data, void* buffer, uint32_t size) {
    auto& m = *static_cast<Memory*>(data);
    const size_t n = std::min<size_t>(size, m.size - m.position);
    if (n > 0) {
        std::memcpy(buffer, m.data + m.position, n);
    }
    m.position += n;
    return static_cast<uint32_t>(n);
}

bool skipMemory(void* data, uint32_t count) {
    auto& m = *static_cast<Memory*>(data);
    if (count > m.size - m.position) {
        m.position = m.size;
        return false;
    }
    m.position += count;
    return true;
}

SF2Synth* loadFrom(const uint8_t* data, size_t size, bool sizeKnown) {
    Memory memory{data, size, 0};
    SF2Stream stream;
    stream.data = &memory;
    stream.read = &readMemory;
    stream.skip = &skipMemory;
    stream.size = sizeKnown ? static_cast<int64_t>(size) : -1;
    return SF2Synth::load(&stream);
}

void play(const SF2Synth& bank) {
    SF2Synth engine;
    engine.setOutput(0, 44100, 0.0f);
    engine.linkBank(&bank);
    engine.channelSetPresetIndex(0, 0);
    std::vector<float> buffer(2 * 256);
    const int presets = std::min(bank.presetCount, 8);
    for (int preset = 0; preset < presets; ++preset) {
        for (int key = 0; key < 128; key += 11) {
            engine.noteOn(preset, key, key % 2 == 0 ? 1.0f : 0.4f);
        }
        engine.renderFloat(buffer.data(), 256, 0);
        for (int key = 0; key < 128; key += 11) {
            engine.noteOff(preset, key);
        }
        engine.renderFloat(buffer.data(), 256, 1);
        for (float v : buffer) {
            if (std::isnan(v)) {
                std::abort();
            }
        }
    }
    engine.channelNoteOn(0, 60, 1.0f);
    engine.reset();
    engine.renderFloat(buffer.data(), 256, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (bool sizeKnown : {true, false}) {
        SF2Synth* const bank = loadFrom(data, size, sizeKnown);
        if (bank != nullptr) {
            if (bank->sampleCount > 0 && bank->samples[bank->sampleCount] != 0.0f) {
                std::abort(); // the guard value past the last sample must stay zero
            }
            play(*bank);
        }
        SF2Synth::close(bank);
    }
    return 0;
}
