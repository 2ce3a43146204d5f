#pragma once

// The hydra (pdta) records of a SoundFont 2.04 file as the loader keeps them until the presets are built.
// Internal to the loader.
#include "qvkeditor/synth/sf2/SF2Block.h"

#include <cstdint>

namespace Orv {
class U8String;
}
struct SF2Synth;

namespace SF2Hydra {

struct PresetHeader {
    char name[20];
    uint16_t preset;
    uint16_t bank;
    uint16_t bagIndex;
};

struct Bag {
    uint16_t generatorIndex;
};

struct Generator {
    uint16_t oper;
    uint16_t amount;
};

struct InstrumentHeader {
    uint16_t bagIndex;
};

struct SampleHeader {
    uint32_t start, end, startLoop, endLoop, sampleRate;
    uint8_t originalPitch;
    int8_t pitchCorrection;
};

enum HydraKind { Phdr, Pbag, Pmod, Pgen, Inst, Ibag, Imod, Igen, Shdr, HydraKinds };

struct HydraKindInfo {
    const char* id;
    uint32_t recordSize;
};

inline constexpr HydraKindInfo HydraKindInfos[HydraKinds] = {
    {"phdr", 38}, {"pbag", 4},  {"pmod", 10}, {"pgen", 4},  {"inst", 22},
    {"ibag", 4},  {"imod", 10}, {"igen", 4},  {"shdr", 46},
};

struct Hydra {
    SF2Block<PresetHeader> phdr;
    SF2Block<Bag> pbag, ibag;
    SF2Block<Generator> pgen, igen;
    SF2Block<InstrumentHeader> inst;
    SF2Block<SampleHeader> shdr;
    bool have[HydraKinds] = {};
};

// Flattens every preset of hydra into regions and stores the sorted presets in bank. sampleCount: values in
// the bank's sample array. False, with fault set and nothing stored, when an index in the records points
// outside its list or memory runs out.
bool buildPresets(const Hydra& hydra, uint32_t sampleCount, SF2Synth& bank, Orv::U8String& fault);

} // namespace SF2Hydra
