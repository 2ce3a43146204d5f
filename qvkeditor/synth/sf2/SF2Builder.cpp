// Flattening of SoundFont 2.04 presets: every preset zone is combined with every instrument zone it uses,
// generators are resolved, clamped and converted once here, so that starting a note only copies values.
// Each instrument's zones are resolved once, however many preset zones use it, and the combinations tried
// are bounded, so that loading stays linear in the file's size even when every preset zone names one huge
// instrument.
#include "qvkeditor/synth/sf2/SF2Hydra.h"
#include "qvkeditor/synth/sf2/SF2Synth.h"
#include "qvkeditor/synth/sf2/SF2Units.h"

#include "orvcore/log/SConsole.h"
#include "orvcore/string/U8String.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace SF2Hydra {
namespace {

using Orv::U8String;

constexpr size_t MaxRegions = size_t(1) << 20; // a real General MIDI bank has a few thousand
// Preset zone x instrument zone pairs tried, emitted or not: a real bank tries about as many as it emits.
constexpr size_t MaxCombinations = MaxRegions * 8;

// Generator numbers of SoundFont 2.04 that the engine uses.
enum Gen : uint16_t {
    StartAddrsOffset = 0,
    EndAddrsOffset = 1,
    StartloopAddrsOffset = 2,
    EndloopAddrsOffset = 3,
    StartAddrsCoarseOffset = 4,
    ModLfoToPitch = 5,
    VibLfoToPitch = 6,
    ModEnvToPitch = 7,
    InitialFilterFc = 8,
    InitialFilterQ = 9,
    ModLfoToFilterFc = 10,
    ModEnvToFilterFc = 11,
    EndAddrsCoarseOffset = 12,
    ModLfoToVolume = 13,
    Pan = 17,
    DelayModLFO = 21,
    FreqModLFO = 22,
    DelayVibLFO = 23,
    FreqVibLFO = 24,
    DelayModEnv = 25, // 25..32: delay, attack, hold, decay, sustain, release, keynumToHold, keynumToDecay
    DelayVolEnv = 33, // 33..40: the same for the volume envelope
    Instrument = 41,
    KeyRange = 43,
    VelRange = 44,
    StartloopAddrsCoarseOffset = 45,
    InitialAttenuation = 48,
    EndloopAddrsCoarseOffset = 50,
    CoarseTune = 51,
    FineTune = 52,
    SampleID = 53,
    SampleModes = 54,
    ScaleTuning = 56,
    ExclusiveClass = 57,
    OverridingRootKey = 58,
};

// Raw generator values of a zone, in file units, wide enough that no sum of amounts overflows.
struct Envelope {
    int32_t values[8] = {}; // delay, attack, hold, decay, sustain, release, keynumToHold, keynumToDecay
};

enum EnvField { Delay, Attack, Hold, Decay, Sustain, Release, KeynumToHold, KeynumToDecay };

struct Zone {
    int64_t offset = 0, end = 0, loopStart = 0, loopEnd = 0;
    int32_t loKey = 0, hiKey = 127, loVel = 0, hiVel = 127;
    int32_t loopMode = SF2LoopNone;
    uint32_t group = 0;
    int32_t keyCenter = 0, keyTrack = 0, transpose = 0, tune = 0;
    int32_t attenuation = 0, pan = 0;
    Envelope amp, mod;
    int32_t initialFilterQ = 0, initialFilterFc = 0;
    int32_t modEnvToPitch = 0, modEnvToFilterFc = 0, modLfoToFilterFc = 0, modLfoToVolume = 0;
    int32_t modLfoToPitch = 0, vibLfoToPitch = 0;
    int32_t delayModLFO = 0, freqModLFO = 0, delayVibLFO = 0, freqVibLFO = 0;
};

// Preset zones start from zero (their values are added to the instrument's).
Zone relativeDefault() {
    return Zone();
}

// Instrument zones start from the SoundFont 2.04 defaults.
Zone absoluteDefault() {
    Zone zone;
    zone.keyCenter = -1; // taken from the sample unless a zone overrides it
    zone.keyTrack = 100;
    for (Envelope* env : {&zone.amp, &zone.mod}) {
        for (int field : {Delay, Attack, Hold, Decay, Release}) {
            env->values[field] = -12000;
        }
    }
    zone.initialFilterFc = 13500;
    zone.delayModLFO = -12000;
    zone.delayVibLFO = -12000;
    return zone;
}

enum class Level { Preset, Instrument };

// The generators SoundFont 2.04 (8.1.3) allows only in instrument zones, ignored in preset zones: the sample
// address offsets, keynum, velocity, sampleModes, exclusiveClass and overridingRootKey.
bool instrumentOnly(uint16_t oper) {
    switch (oper) {
    case StartAddrsOffset:
    case EndAddrsOffset:
    case StartloopAddrsOffset:
    case EndloopAddrsOffset:
    case StartAddrsCoarseOffset:
    case EndAddrsCoarseOffset:
    case StartloopAddrsCoarseOffset:
    case EndloopAddrsCoarseOffset:
    case 46: // keynum
    case 47: // velocity
    case SampleModes:
    case ExclusiveClass:
    case OverridingRootKey:
        return true;
    default:
        return false;
    }
}

void applyGenerator(Zone& zone, uint16_t oper, uint16_t amount, Level level) {
    if (level == Level::Preset && instrumentOnly(oper)) {
        return;
    }
    const int32_t value = static_cast<int16_t>(amount);
    const int64_t coarse = static_cast<int64_t>(value) * 32768;
    switch (oper) {
    case StartAddrsOffset:
        zone.offset += value;
        break;
    case EndAddrsOffset:
        zone.end += value;
        break;
    case StartloopAddrsOffset:
        zone.loopStart += value;
        break;
    case EndloopAddrsOffset:
        zone.loopEnd += value;
        break;
    case StartAddrsCoarseOffset:
        zone.offset += coarse;
        break;
    case EndAddrsCoarseOffset:
        zone.end += coarse;
        break;
    case StartloopAddrsCoarseOffset:
        zone.loopStart += coarse;
        break;
    case EndloopAddrsCoarseOffset:
        zone.loopEnd += coarse;
        break;
    case ModLfoToPitch:
        zone.modLfoToPitch = value;
        break;
    case VibLfoToPitch:
        zone.vibLfoToPitch = value;
        break;
    case ModEnvToPitch:
        zone.modEnvToPitch = value;
        break;
    case InitialFilterFc:
        zone.initialFilterFc = value;
        break;
    case InitialFilterQ:
        zone.initialFilterQ = value;
        break;
    case ModLfoToFilterFc:
        zone.modLfoToFilterFc = value;
        break;
    case ModEnvToFilterFc:
        zone.modEnvToFilterFc = value;
        break;
    case ModLfoToVolume:
        zone.modLfoToVolume = value;
        break;
    case Pan:
        zone.pan = value;
        break;
    case DelayModLFO:
        zone.delayModLFO = value;
        break;
    case FreqModLFO:
        zone.freqModLFO = value;
        break;
    case DelayVibLFO:
        zone.delayVibLFO = value;
        break;
    case FreqVibLFO:
        zone.freqVibLFO = value;
        break;
    case KeyRange:
        zone.loKey = amount & 0xFF;
        zone.hiKey = amount >> 8;
        break;
    case VelRange:
        zone.loVel = amount & 0xFF;
        zone.hiVel = amount >> 8;
        break;
    case InitialAttenuation:
        zone.attenuation = value;
        break;
    case CoarseTune:
        zone.transpose = value;
        break;
    case FineTune:
        zone.tune = value;
        break;
    case SampleModes:
        zone.loopMode = (amount & 3) == 3 ? SF2LoopSustain : ((amount & 3) == 1 ? SF2LoopContinuous : SF2LoopNone);
        break;
    case ScaleTuning:
        zone.keyTrack = value;
        break;
    case ExclusiveClass:
        zone.group = amount;
        break;
    case OverridingRootKey:
        zone.keyCenter = value;
        break;
    default:
        if (oper >= DelayModEnv && oper < DelayModEnv + 8) {
            zone.mod.values[oper - DelayModEnv] = value;
        } else if (oper >= DelayVolEnv && oper < DelayVolEnv + 8) {
            zone.amp.values[oper - DelayVolEnv] = value;
        }
        // 14..16, 18..20, 42, 46, 47, 49, 55 and everything above 58 are unused or reserved.
        break;
    }
}

int32_t clampSum(int32_t a, int32_t b, int32_t lo, int32_t hi) {
    return std::clamp(a + b, lo, hi);
}

// Timecents to seconds; the shortest times count as none.
float timecentsToSeconds(int32_t timecents) {
    return timecents <= -11950 ? 0.0f : static_cast<float>(SF2Units::timecentsToFactor(timecents));
}

SF2EnvelopeParams convertEnvelope(const Envelope& zone, const Envelope& preset, bool isAmp) {
    int32_t v[8];
    v[Delay] = clampSum(zone.values[Delay], preset.values[Delay], -12000, 5000);
    v[Hold] = clampSum(zone.values[Hold], preset.values[Hold], -12000, 5000);
    for (int field : {Attack, Decay, Release}) {
        v[field] = clampSum(zone.values[field], preset.values[field], -12000, 8000);
    }
    v[Sustain] = clampSum(zone.values[Sustain], preset.values[Sustain], 0, isAmp ? 1440 : 1000);
    v[KeynumToHold] = clampSum(zone.values[KeynumToHold], preset.values[KeynumToHold], -1200, 1200);
    v[KeynumToDecay] = clampSum(zone.values[KeynumToDecay], preset.values[KeynumToDecay], -1200, 1200);

    SF2EnvelopeParams env;
    env.delay = timecentsToSeconds(v[Delay]);
    env.attack = timecentsToSeconds(v[Attack]);
    env.release = timecentsToSeconds(v[Release]);
    env.keynumToHold = static_cast<float>(v[KeynumToHold]);
    env.keynumToDecay = static_cast<float>(v[KeynumToDecay]);
    // With a key scaling the time stays in timecents: the note's key completes it.
    env.hold = v[KeynumToHold] != 0 ? static_cast<float>(v[Hold]) : timecentsToSeconds(v[Hold]);
    env.decay = v[KeynumToDecay] != 0 ? static_cast<float>(v[Decay]) : timecentsToSeconds(v[Decay]);
    if (isAmp) {
        // Centibels of attenuation; 100 dB and more is silence.
        env.sustain = SF2Units::decibelsToGain(-static_cast<float>(v[Sustain]) / 10.0f);
    } else {
        // Per mille of decrease from full level.
        env.sustain = 1.0f - static_cast<float>(v[Sustain]) / 1000.0f;
    }
    return env;
}

class Builder {
public:
    Builder(const Hydra& hydra, uint32_t sampleCount) : m_hydra(hydra), m_sampleCount(sampleCount) {}

    bool build(SF2Synth& bank, U8String& fault);

private:
    // An instrument zone with its generators applied and the sample it plays.
    struct ResolvedZone {
        Zone zone;
        uint32_t sample = 0;
    };
    // Where an instrument's resolved zones lie in m_zones, once resolved.
    struct ResolvedInstrument {
        uint32_t first = 0;
        uint32_t count = 0;
        bool resolved = false;
    };

    bool buildPreset(size_t index, SF2Preset& preset);
    bool resolveInstrument(uint32_t index);
    bool processInstrument(uint32_t index, const Zone& presetZone, SF2Block<SF2Region>& regions);
    bool emit(const Zone& zone, const Zone& presetZone, const SampleHeader& sample, SF2Block<SF2Region>& regions);
    // The generators [first, last) of a bag; false (with the fault set) when they lie outside the lists.
    bool bagGenerators(const SF2Block<Bag>& bags, size_t generatorCount, uint32_t bag, const char* what,
                       uint32_t& first, uint32_t& last);
    bool outOfMemory() {
        m_fault = U8String("out of memory building the presets");
        return false;
    }

    const Hydra& m_hydra;
    uint32_t m_sampleCount;
    U8String m_fault;
    size_t m_regionTotal = 0;
    size_t m_combinations = 0;
    // The first pass only counts the regions, so that a bank of too many is refused before any is converted.
    bool m_counting = false;
    SF2Block<ResolvedZone> m_zones;
    SF2Block<ResolvedInstrument> m_instruments;
    uint32_t m_badInstruments = 0;
    uint32_t m_badSamples = 0;
    uint32_t m_emptyRegions = 0;
    uint32_t m_brokenLoops = 0;
};

bool Builder::bagGenerators(const SF2Block<Bag>& bags, size_t generatorCount, uint32_t bag, const char* what,
                            uint32_t& first, uint32_t& last) {
    // A zone's generators run to the next zone's first one, so the zone after it must exist.
    if (size_t(bag) + 1 >= bags.size()) {
        m_fault = U8String::Format("%s zone %u has no closing record in the %u-record bag list", what, bag,
                                   static_cast<unsigned>(bags.size()));
        return false;
    }
    first = bags[bag].generatorIndex;
    last = bags[bag + 1].generatorIndex;
    if (first > last || last > generatorCount) {
        m_fault = U8String::Format("%s zone %u names generators %u to %u, outside its %u-record generator list", what,
                                   bag, first, last, static_cast<unsigned>(generatorCount));
        return false;
    }
    return true;
}

bool overlaps(const Zone& zone, const Zone& presetZone) {
    return !(zone.loKey > presetZone.hiKey || zone.hiKey < presetZone.loKey || zone.loVel > presetZone.hiVel ||
             zone.hiVel < presetZone.loVel);
}

bool Builder::emit(const Zone& zone, const Zone& presetZone, const SampleHeader& sample, SF2Block<SF2Region>& regions) {
    if (!overlaps(zone, presetZone)) {
        return true;
    }
    if (++m_regionTotal > MaxRegions) {
        m_fault = U8String::Format("more than %u regions", static_cast<unsigned>(MaxRegions));
        return false;
    }
    SF2Region r;
    r.loKey = static_cast<uint8_t>(std::max(zone.loKey, presetZone.loKey));
    r.hiKey = static_cast<uint8_t>(std::min(zone.hiKey, presetZone.hiKey));
    r.loVel = static_cast<uint8_t>(std::max(zone.loVel, presetZone.loVel));
    r.hiVel = static_cast<uint8_t>(std::min(zone.hiVel, presetZone.hiVel));
    r.loopMode = zone.loopMode;
    r.group = zone.group;

    r.modLfoToPitch = clampSum(zone.modLfoToPitch, presetZone.modLfoToPitch, -12000, 12000);
    r.vibLfoToPitch = clampSum(zone.vibLfoToPitch, presetZone.vibLfoToPitch, -12000, 12000);
    r.modEnvToPitch = clampSum(zone.modEnvToPitch, presetZone.modEnvToPitch, -12000, 12000);
    r.modLfoToFilterFc = clampSum(zone.modLfoToFilterFc, presetZone.modLfoToFilterFc, -12000, 12000);
    r.modEnvToFilterFc = clampSum(zone.modEnvToFilterFc, presetZone.modEnvToFilterFc, -12000, 12000);
    r.initialFilterFc = clampSum(zone.initialFilterFc, presetZone.initialFilterFc, 1500, 13500);
    r.initialFilterQ = clampSum(zone.initialFilterQ, presetZone.initialFilterQ, 0, 960);
    r.modLfoToVolume = clampSum(zone.modLfoToVolume, presetZone.modLfoToVolume, -960, 960);
    r.pan = std::clamp(static_cast<float>(zone.pan + presetZone.pan) * 0.001f, -0.5f, 0.5f);
    r.attenuation = std::clamp(static_cast<float>(zone.attenuation + presetZone.attenuation) * 0.1f, 0.0f, 144.0f);
    r.delayModLFO = timecentsToSeconds(clampSum(zone.delayModLFO, presetZone.delayModLFO, -12000, 5000));
    r.delayVibLFO = timecentsToSeconds(clampSum(zone.delayVibLFO, presetZone.delayVibLFO, -12000, 5000));
    r.freqModLFO = clampSum(zone.freqModLFO, presetZone.freqModLFO, -16000, 4500);
    r.freqVibLFO = clampSum(zone.freqVibLFO, presetZone.freqVibLFO, -16000, 4500);
    r.transpose = zone.transpose + presetZone.transpose;
    r.tune = zone.tune + presetZone.tune;
    r.keyTrack = zone.keyTrack + presetZone.keyTrack;
    r.ampEnv = convertEnvelope(zone.amp, presetZone.amp, true);
    r.modEnv = convertEnvelope(zone.mod, presetZone.mod, false);

    r.keyCenter = zone.keyCenter == -1 ? sample.originalPitch : zone.keyCenter;
    r.tune += sample.pitchCorrection;
    r.sampleRate = sample.sampleRate;

    // Sample positions: the header's, moved by the address offsets of both zones, then kept inside the
    // bank's sample array, so that rendering never needs to check them.
    const int64_t count = m_sampleCount;
    int64_t end = int64_t(sample.end) + zone.end + presetZone.end;
    if (end == 0 || end >= count) {
        end = count; // no end given: play to the end of the bank's samples
    } else if (end < 0) {
        end = 0;
    } else {
        end += 1;
    }
    const int64_t offset = std::clamp<int64_t>(int64_t(sample.start) + zone.offset + presetZone.offset, 0, end);
    if (offset >= end) {
        ++m_emptyRegions; // nothing to play
        return true;
    }
    int64_t loopEnd = int64_t(sample.endLoop) + zone.loopEnd + presetZone.loopEnd;
    if (sample.endLoop != 0) {
        loopEnd -= 1; // the header's loop end is exclusive, the region's inclusive
    }
    // offset <= loopStart < loopEnd < end: the loop lies inside what is played.
    int64_t loopStart =
        std::clamp<int64_t>(int64_t(sample.startLoop) + zone.loopStart + presetZone.loopStart, offset, end - 1);
    loopEnd = std::clamp<int64_t>(loopEnd, offset, end - 1);
    if (loopStart >= loopEnd) {
        if (r.loopMode != SF2LoopNone) {
            ++m_brokenLoops; // plays once through instead
        }
        r.loopMode = SF2LoopNone;
        loopStart = offset;
        loopEnd = offset;
    }
    r.end = static_cast<uint32_t>(end);
    r.offset = static_cast<uint32_t>(offset);
    r.loopStart = static_cast<uint32_t>(loopStart);
    r.loopEnd = static_cast<uint32_t>(loopEnd);

    return regions.append(r) || outOfMemory();
}

bool Builder::resolveInstrument(uint32_t index) {
    ResolvedInstrument& slot = m_instruments[index];
    if (slot.resolved) {
        return true;
    }
    const uint32_t firstBag = m_hydra.inst[index].bagIndex;
    const uint32_t endBag = m_hydra.inst[index + 1].bagIndex;
    if (firstBag > endBag) {
        m_fault = U8String::Format("instrument %u: zone indexes run backwards (%u to %u)", index, firstBag, endBag);
        return false;
    }
    const auto first = static_cast<uint32_t>(m_zones.size());
    Zone global = absoluteDefault();
    for (uint32_t bag = firstBag; bag < endBag; ++bag) {
        uint32_t firstGen = 0;
        uint32_t lastGen = 0;
        if (!bagGenerators(m_hydra.ibag, m_hydra.igen.size(), bag, "instrument", firstGen, lastGen)) {
            return false;
        }
        Zone zone = global;
        bool hasSample = false;
        for (uint32_t g = firstGen; g < lastGen; ++g) {
            const Generator& gen = m_hydra.igen[g];
            if (gen.oper != SampleID) {
                applyGenerator(zone, gen.oper, gen.amount, Level::Instrument);
                continue;
            }
            // SoundFont 2.04 (8.1.2): sampleID is a zone's last generator; any after it are ignored.
            hasSample = true;
            // The last sample header only closes the list.
            if (size_t(gen.amount) + 1 >= m_hydra.shdr.size()) {
                ++m_badSamples;
            } else if (!m_zones.append(ResolvedZone{zone, gen.amount})) {
                return outOfMemory();
            }
            break;
        }
        // A first zone without a sample is the instrument's global zone.
        if (bag == firstBag && !hasSample) {
            global = zone;
        }
    }
    // Zones follow each other in m_zones: a bag list of 65,535 records at most cannot overflow the count.
    m_instruments[index] = ResolvedInstrument{first, static_cast<uint32_t>(m_zones.size() - first), true};
    return true;
}

bool Builder::processInstrument(uint32_t index, const Zone& presetZone, SF2Block<SF2Region>& regions) {
    if (!resolveInstrument(index)) {
        return false;
    }
    const ResolvedInstrument& instrument = m_instruments[index];
    m_combinations += instrument.count;
    if (m_combinations > MaxCombinations) {
        m_fault =
            U8String::Format("the presets combine more than %u pairs of zones", static_cast<unsigned>(MaxCombinations));
        return false;
    }
    for (uint32_t z = instrument.first; z < instrument.first + instrument.count; ++z) {
        const ResolvedZone& resolved = m_zones[z];
        if (m_counting) {
            if (overlaps(resolved.zone, presetZone) && ++m_regionTotal > MaxRegions) {
                m_fault = U8String::Format("more than %u regions", static_cast<unsigned>(MaxRegions));
                return false;
            }
            continue;
        }
        if (!emit(resolved.zone, presetZone, m_hydra.shdr[resolved.sample], regions)) {
            return false;
        }
    }
    return true;
}

bool Builder::buildPreset(size_t index, SF2Preset& preset) {
    const PresetHeader& header = m_hydra.phdr[index];
    std::memcpy(preset.name, header.name, 20);
    preset.name[19] = 0;
    preset.presetNumber = header.preset;
    preset.bank = header.bank;

    const uint32_t firstBag = header.bagIndex;
    const uint32_t endBag = m_hydra.phdr[index + 1].bagIndex;
    if (firstBag > endBag) {
        m_fault =
            U8String::Format("preset \"%s\": zone indexes run backwards (%u to %u)", preset.name, firstBag, endBag);
        return false;
    }
    SF2Block<SF2Region> regions;
    Zone global = relativeDefault();
    const auto instrumentCount = m_hydra.inst.size() > 0 ? m_hydra.inst.size() - 1 : 0; // last one closes the list
    for (uint32_t bag = firstBag; bag < endBag; ++bag) {
        uint32_t first = 0;
        uint32_t last = 0;
        if (!bagGenerators(m_hydra.pbag, m_hydra.pgen.size(), bag, "preset", first, last)) {
            return false;
        }
        Zone zone = global;
        bool hasInstrument = false;
        for (uint32_t g = first; g < last; ++g) {
            const Generator& gen = m_hydra.pgen[g];
            if (gen.oper != Instrument) {
                applyGenerator(zone, gen.oper, gen.amount, Level::Preset);
                continue;
            }
            // SoundFont 2.04 (8.1.2): instrument is a zone's last generator; any after it are ignored.
            hasInstrument = true;
            if (gen.amount >= instrumentCount) {
                ++m_badInstruments;
            } else if (!processInstrument(gen.amount, zone, regions)) {
                return false;
            }
            break;
        }
        // A first zone without an instrument is the preset's global zone.
        if (bag == firstBag && !hasInstrument) {
            global = zone;
        }
    }
    preset.regionCount = static_cast<int32_t>(regions.size());
    preset.regions = regions.release();
    return true;
}

bool Builder::build(SF2Synth& bank, U8String& fault) {
    if (m_hydra.phdr.size() == 0) {
        fault = U8String("the 'phdr' list is empty (not even its closing record)");
        return false;
    }
    const size_t presetCount = m_hydra.phdr.size() - 1; // the last header only closes the list

    // Sorted by bank, then program; equal ones keep their file order.
    SF2Block<uint32_t> order;
    if (!order.resize(presetCount)) {
        fault = U8String("out of memory building the presets");
        return false;
    }
    std::iota(order.data(), order.data() + presetCount, 0u);
    std::stable_sort(order.data(), order.data() + presetCount, [this](uint32_t a, uint32_t b) {
        const PresetHeader& x = m_hydra.phdr[a];
        const PresetHeader& y = m_hydra.phdr[b];
        return x.bank != y.bank ? x.bank < y.bank : x.preset < y.preset;
    });

    const size_t instrumentCount = m_hydra.inst.size() > 0 ? m_hydra.inst.size() - 1 : 0;
    SF2Block<SF2Preset> presets;
    if (!presets.resize(presetCount) || !m_instruments.resize(instrumentCount)) {
        fault = U8String("out of memory building the presets");
        return false;
    }
    // Counting first: the pairs are cheap to test, and converting a million regions is not.
    m_counting = true;
    bool ok = true;
    for (size_t sorted = 0; sorted < presetCount && ok; ++sorted) {
        ok = buildPreset(order[sorted], presets[sorted]);
    }
    m_counting = false;
    m_regionTotal = 0;
    m_combinations = 0;
    m_badInstruments = 0; // counted again below; bad samples were counted once, when resolved
    for (size_t sorted = 0; sorted < presetCount && ok; ++sorted) {
        ok = buildPreset(order[sorted], presets[sorted]);
    }
    if (!ok) {
        for (size_t i = 0; i < presetCount; ++i) {
            Orv::SMemory::Free(presets[i].regions);
        }
        fault = m_fault;
        return false;
    }
    if (m_badInstruments != 0) {
        Orv::SConsole::Get()->log(
            U8String::Format("SoundFont 2: %u preset zones name an instrument past the %u instruments; ignored",
                             m_badInstruments,
                             static_cast<unsigned>(m_hydra.inst.size() > 0 ? m_hydra.inst.size() - 1 : 0)),
            Orv::ELogType::Warning);
    }
    if (m_badSamples != 0) {
        Orv::SConsole::Get()->log(
            U8String::Format("SoundFont 2: %u instrument zones name a sample past the %u samples; ignored",
                             m_badSamples,
                             static_cast<unsigned>(m_hydra.shdr.size() > 0 ? m_hydra.shdr.size() - 1 : 0)),
            Orv::ELogType::Warning);
    }
    if (m_emptyRegions != 0) {
        Orv::SConsole::Get()->log(
            U8String::Format("SoundFont 2: %u zones play no sample frame (start at or past end); dropped",
                             m_emptyRegions),
            Orv::ELogType::Warning);
    }
    if (m_brokenLoops != 0) {
        Orv::SConsole::Get()->log(
            U8String::Format("SoundFont 2: %u zones loop outside their sample or over nothing; played unlooped",
                             m_brokenLoops),
            Orv::ELogType::Warning);
    }
    bank.presetCount = static_cast<int32_t>(presetCount);
    bank.presets = presets.release();
    return true;
}

} // namespace

bool buildPresets(const Hydra& hydra, uint32_t sampleCount, SF2Synth& bank, Orv::U8String& fault) {
    Builder builder(hydra, sampleCount);
    return builder.build(bank, fault);
}

} // namespace SF2Hydra
