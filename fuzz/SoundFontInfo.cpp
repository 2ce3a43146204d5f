// Fuzz target for Qvk::SoundFont over file content: the bank loader plus the INFO list reader.
#include "qvkeditor/synth/SoundFont.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Qvk::SoundFont font;
    if (font.loadMemory(data, size, Orv::U8String("fuzz.sf2"))) {
        font.getPresetIndex(0, 0);
    }
    return 0;
}
