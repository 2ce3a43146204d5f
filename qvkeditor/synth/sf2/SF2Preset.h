#pragma once

#include "qvkeditor/synth/sf2/SF2Region.h"

#include <cstdint>

// One preset of a loaded bank with its flattened regions. Owned by the bank that loaded it.
struct SF2Preset {
    char name[20] = {};        // zero-terminated, at most 19 characters
    uint16_t presetNumber = 0; // MIDI program
    uint16_t bank = 0;         // MIDI bank
    SF2Region* regions = nullptr;
    int32_t regionCount = 0;
};
