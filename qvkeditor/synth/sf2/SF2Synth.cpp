#include "qvkeditor/synth/sf2/SF2Synth.h"

#include "qvkeditor/synth/sf2/SF2Channel.h"
#include "qvkeditor/synth/sf2/SF2Units.h"
#include "qvkeditor/synth/sf2/SF2Voice.h"

#include "orvcore/memory/SMemory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr int VoiceGrowth = 4;
// Storage a linked synthesizer holds from the start, so that note-ons on the audio thread do not allocate
// until this much polyphony is reached; past it the storage doubles.
constexpr int VoiceReserve = 256;
// Channels are MIDI-like numbers; a larger one is a caller's mistake, not a reason to allocate gigabytes.
constexpr int MaxChannels = 0x10000;

// Voices rendered side by side within a block (their filters run in lanes of four).
constexpr int RenderBatch = 16;

// Flushes denormal floats to zero while it lives: a filter ringing out on silence would otherwise slow to a
// crawl on the tiny values.
class DenormalsOff {
public:
#if defined(__SSE2__)
    DenormalsOff() : m_saved(_mm_getcsr()) {
        _mm_setcsr(m_saved | FlushToZero | DenormalsAreZero);
    }
    ~DenormalsOff() {
        _mm_setcsr(m_saved);
    }

private:
    static constexpr unsigned FlushToZero = 0x8000;
    static constexpr unsigned DenormalsAreZero = 0x0040;
    unsigned m_saved;
#endif
};

// Adds one voice's block into interleaved stereo.
void mixRow(float* out, const float* row, int frames, float gainLeft, float gainRight) {
    int k = 0;
#if defined(__SSE2__)
    const __m128 gains = _mm_setr_ps(gainLeft, gainRight, gainLeft, gainRight);
    for (; k + 4 <= frames; k += 4) {
        const __m128 values = _mm_loadu_ps(row + k);
        float* const frame = out + 2 * k;
        _mm_storeu_ps(frame, _mm_add_ps(_mm_loadu_ps(frame), _mm_mul_ps(_mm_unpacklo_ps(values, values), gains)));
        _mm_storeu_ps(frame + 4,
                      _mm_add_ps(_mm_loadu_ps(frame + 4), _mm_mul_ps(_mm_unpackhi_ps(values, values), gains)));
    }
#endif
    for (; k < frames; ++k) {
        out[2 * k] += row[k] * gainLeft;
        out[2 * k + 1] += row[k] * gainRight;
    }
}

#if defined(__x86_64__)
// Adds count rows of frames values into interleaved stereo, in row order as mixRow one row after another would,
// but sixteen frames of all the rows at a time, so that the output is loaded and stored once: four sums of four
// frames each, which run side by side. Built for AVX, called only where the processor has it.
__attribute__((target("avx"))) void mixRowsAvx(float* out, const float (*rows)[SF2Voice::BlockFrames], int count,
                                               int frames, const float* gainLeft, const float* gainRight) {
    constexpr int Sums = 4;
    int k = 0;
    for (; k + 4 * Sums <= frames; k += 4 * Sums) {
        __m256 sums[Sums];
        for (int c = 0; c < Sums; ++c) {
            sums[c] = _mm256_loadu_ps(out + 2 * (k + 4 * c));
        }
        for (int j = 0; j < count; ++j) {
            const __m256 gains = _mm256_setr_ps(gainLeft[j], gainRight[j], gainLeft[j], gainRight[j], gainLeft[j],
                                                gainRight[j], gainLeft[j], gainRight[j]);
            for (int c = 0; c < Sums; c += 2) {
                // Eight values, each doubled: (v0 v0 v1 v1 | v4 v4 v5 v5) and (v2 v2 v3 v3 | v6 v6 v7 v7), then
                // the halves put in frame order.
                const __m256 values = _mm256_loadu_ps(rows[j] + k + 4 * c);
                const __m256 low = _mm256_unpacklo_ps(values, values);
                const __m256 high = _mm256_unpackhi_ps(values, values);
                sums[c] = _mm256_add_ps(sums[c], _mm256_mul_ps(_mm256_permute2f128_ps(low, high, 0x20), gains));
                sums[c + 1] = _mm256_add_ps(sums[c + 1], _mm256_mul_ps(_mm256_permute2f128_ps(low, high, 0x31), gains));
            }
        }
        for (int c = 0; c < Sums; ++c) {
            _mm256_storeu_ps(out + 2 * (k + 4 * c), sums[c]);
        }
    }
    for (; k < frames; ++k) {
        for (int j = 0; j < count; ++j) {
            out[2 * k] += rows[j][k] * gainLeft[j];
            out[2 * k + 1] += rows[j][k] * gainRight[j];
        }
    }
}
#endif

} // namespace

SF2Synth::~SF2Synth() {
    freeChannels();
    releaseVoices();
    if (ownsBank) {
        freeBank();
    }
}

void SF2Synth::close(SF2Synth* synth) {
    delete synth;
}

void SF2Synth::freeBank() {
    for (int32_t i = 0; i < presetCount; ++i) {
        Orv::SMemory::Free(presets[i].regions);
    }
    Orv::SMemory::Free(presets);
    Orv::SMemory::Free(samples);
    presets = nullptr;
    samples = nullptr;
    presetCount = 0;
    sampleCount = 0;
    ownsBank = false;
}

void SF2Synth::freeChannels() {
    if (channels == nullptr) {
        return;
    }
    Orv::SMemory::Free(channels->channels);
    Orv::SMemory::Free(channels);
    channels = nullptr;
}

const char* SF2Synth::getPresetName(int index) const {
    return index >= 0 && index < presetCount ? presets[index].name : nullptr;
}

int SF2Synth::getPresetBank(int index) const {
    return index >= 0 && index < presetCount ? presets[index].bank : 0;
}

int SF2Synth::getPresetNumber(int index) const {
    return index >= 0 && index < presetCount ? presets[index].presetNumber : 0;
}

SF2Channel* SF2Synth::channelInit(int channel) {
    if (channel < 0 || channel >= MaxChannels) {
        return nullptr;
    }
    if (channels == nullptr) {
        void* const block = Orv::SMemory::Malloc(sizeof(SF2ChannelTable));
        if (block == nullptr) {
            return nullptr;
        }
        channels = new (block) SF2ChannelTable();
    }
    if (channel < channels->channelCount) {
        return &channels->channels[channel];
    }
    const int count = channel + 1;
    auto* const grown = static_cast<SF2Channel*>(Orv::SMemory::Malloc(sizeof(SF2Channel) * count));
    if (grown == nullptr) {
        return nullptr;
    }
    Orv::SMemory::Memcpy(grown, channels->channels, sizeof(SF2Channel) * channels->channelCount);
    for (int i = channels->channelCount; i < count; ++i) {
        new (&grown[i]) SF2Channel();
    }
    Orv::SMemory::Free(channels->channels);
    channels->channels = grown;
    channels->channelCount = count;
    return &grown[channel];
}

int SF2Synth::channelSetPresetIndex(int channel, int presetIndex) {
    SF2Channel* const c = channelInit(channel);
    if (c == nullptr) {
        return 0;
    }
    c->presetIndex = static_cast<uint16_t>(presetIndex);
    return 1;
}

int SF2Synth::channelGetPresetIndex(int channel) const {
    if (channels == nullptr || channel < 0 || channel >= channels->channelCount) {
        return 0;
    }
    return channels->channels[channel].presetIndex;
}

int SF2Synth::channelNoteOn(int channel, int key, float velocity) {
    if (channels == nullptr || channel < 0 || channel >= channels->channelCount) {
        return 1;
    }
    channels->activeChannel = channel;
    return noteOn(channels->channels[channel].presetIndex, key, velocity);
}

SF2Voice* SF2Synth::takeVoice(int presetIndex, uint32_t group) {
    SF2Voice* chosen = nullptr;
    for (int32_t i = 0; i < voiceCount; ++i) {
        SF2Voice& voice = voices[i];
        if (voice.playingPreset == -1) {
            if (chosen == nullptr) {
                chosen = &voice;
                if (group == 0) {
                    break;
                }
            }
        } else if (group != 0 && voice.playingPreset == presetIndex && voice.region->group == group) {
            // Exclusive class: a new note of the class cuts the sounding ones (hi-hats, for one).
            voice.endQuick(outputRate);
        }
    }
    if (chosen != nullptr) {
        return chosen;
    }
    const int32_t count = voiceCount + VoiceGrowth;
    if (count > voiceCapacity && !reserveVoices(std::max(count, voiceCapacity * 2))) {
        return nullptr;
    }
    for (int32_t i = voiceCount; i < count; ++i) {
        new (&voices[i]) SF2Voice();
    }
    chosen = &voices[voiceCount];
    voiceCount = count;
    return chosen;
}

void SF2Synth::releaseVoices() {
    Orv::SMemory::Free(voices);
    voices = nullptr;
    voiceCount = 0;
    voiceCapacity = 0;
}

bool SF2Synth::reserveVoices(int32_t capacity) {
    auto* const grown = static_cast<SF2Voice*>(Orv::SMemory::Malloc(sizeof(SF2Voice) * capacity));
    if (grown == nullptr) {
        return false;
    }
    Orv::SMemory::Memcpy(grown, voices, sizeof(SF2Voice) * voiceCount);
    Orv::SMemory::Free(voices);
    voices = grown;
    voiceCapacity = capacity;
    return true;
}

int SF2Synth::noteOn(int presetIndex, int key, float velocity) {
    if (presetIndex < 0 || presetIndex >= presetCount) {
        return 1;
    }
    if (!(velocity > 0.0f)) {
        noteOff(presetIndex, key);
        return 1;
    }
    const uint32_t notePlayIndex = playIndex++;
    const int midiVelocity = velocity >= 1.0f ? 127 : static_cast<int>(velocity * 127.0f);
    const SF2Preset& preset = presets[presetIndex];

    for (int32_t i = 0; i < preset.regionCount; ++i) {
        const SF2Region& region = preset.regions[i];
        if (key < region.loKey || key > region.hiKey || midiVelocity < region.loVel || midiVelocity > region.hiVel) {
            continue;
        }
        SF2Voice* const voice = takeVoice(presetIndex, region.group);
        if (voice == nullptr) {
            return 0;
        }
        voice->region = &region;
        voice->playingPreset = presetIndex;
        voice->playingKey = key;
        voice->playIndex = notePlayIndex;
        voice->noteGainDB = globalGainDB - region.attenuation - SF2Units::gainToDecibels(1.0f / velocity);

        float pitchShift = 0.0f;
        float pan = region.pan;
        if (channels != nullptr && channels->activeChannel < channels->channelCount) {
            const SF2Channel& c = channels->channels[channels->activeChannel];
            voice->playingChannel = channels->activeChannel;
            voice->noteGainDB += c.gainDB;
            pitchShift = c.pitchWheel == 8192 ? c.tuning
                                              : c.pitchWheel / 16383.0f * c.pitchRange * 2.0f - c.pitchRange + c.tuning;
            pan += c.panOffset;
        } else {
            voice->playingChannel = -1;
        }
        if (pan <= -0.5f) {
            voice->panFactorLeft = 1.0f;
            voice->panFactorRight = 0.0f;
        } else if (pan >= 0.5f) {
            voice->panFactorLeft = 0.0f;
            voice->panFactorRight = 1.0f;
        } else {
            // Constant-power pan law.
            voice->panFactorLeft = std::sqrt(0.5f - pan);
            voice->panFactorRight = std::sqrt(0.5f + pan);
        }
        voice->calcPitchRatio(pitchShift, outputRate);

        voice->sourceSamplePosition = region.offset;
        if (region.loopMode != SF2LoopNone && region.loopStart < region.loopEnd) {
            voice->loopStart = region.loopStart;
            voice->loopEnd = region.loopEnd;
        } else {
            voice->loopStart = 0;
            voice->loopEnd = 0;
        }

        voice->ampEnv.setup(region.ampEnv, key, midiVelocity, true, outputRate);
        voice->modEnv.setup(region.modEnv, key, midiVelocity, false, outputRate);

        SF2Lowpass& lowpass = voice->lowpass;
        const double fc =
            region.initialFilterFc > 13500 ? 1.0 : SF2Units::centsToHertz(region.initialFilterFc) / outputRate;
        lowpass.QInv = 1.0 / std::pow(10.0, (region.initialFilterQ / 10.0) / 20.0);
        lowpass.z1 = 0.0;
        lowpass.z2 = 0.0;
        lowpass.active = fc < 0.499;
        if (lowpass.active) {
            lowpass.setup(fc);
        }

        voice->modLfo.setup(region.delayModLFO, region.freqModLFO, outputRate);
        voice->vibLfo.setup(region.delayVibLFO, region.freqVibLFO, outputRate);
    }
    return 1;
}

void SF2Synth::releaseOldest(int presetIndex, int channel, int key) {
    // One note-off releases the oldest still-held note-on of the key, with all the regions it started.
    const auto matches = [&](const SF2Voice& voice) {
        return voice.playingPreset != -1 && voice.playingKey == key && voice.ampEnv.segment < SF2SegmentRelease &&
               (channel >= 0 ? voice.playingChannel == channel : voice.playingPreset == presetIndex);
    };
    bool found = false;
    uint32_t oldest = 0;
    for (int32_t i = 0; i < voiceCount; ++i) {
        if (matches(voices[i]) && (!found || voices[i].playIndex < oldest)) {
            oldest = voices[i].playIndex;
            found = true;
        }
    }
    if (!found) {
        return;
    }
    for (int32_t i = 0; i < voiceCount; ++i) {
        if (matches(voices[i]) && voices[i].playIndex == oldest) {
            voices[i].end(outputRate);
        }
    }
}

void SF2Synth::noteOff(int presetIndex, int key) {
    releaseOldest(presetIndex, -1, key);
}

void SF2Synth::channelNoteOff(int channel, int key) {
    if (channel < 0) {
        return;
    }
    releaseOldest(-1, channel, key);
}

void SF2Synth::channelNoteOffAll(int channel) {
    for (int32_t i = 0; i < voiceCount; ++i) {
        SF2Voice& voice = voices[i];
        if (voice.playingPreset != -1 && voice.playingChannel == channel && voice.ampEnv.segment < SF2SegmentRelease) {
            voice.end(outputRate);
        }
    }
}

void SF2Synth::renderFloat(float* buffer, int frames, int mix) {
    if (buffer == nullptr || frames <= 0) {
        return;
    }
    if (mix == 0) {
        std::memset(buffer, 0, sizeof(float) * 2 * static_cast<size_t>(frames));
    }
    // Block by block, a batch of voices at a time: each voice steps its control rate and interpolates into its
    // row, the rows with an active filter are filtered side by side, then the rows are mixed in voice order.
    const DenormalsOff denormalsOff;
    const bool wide = widePaths && SF2ProcessorHasAvx();
    constexpr int Block = SF2Voice::BlockFrames;
    alignas(16) float rows[RenderBatch][Block];
    for (int start = 0; start < frames; start += Block) {
        const int block = std::min(Block, frames - start);
        float* const out = buffer + 2 * static_cast<size_t>(start);
        int32_t next = 0;
        while (next < voiceCount) {
            int written[RenderBatch];
            float gainLeft[RenderBatch];
            float gainRight[RenderBatch];
            SF2Lowpass* filters[RenderBatch];
            float* filtered[RenderBatch];
            int count = 0;
            int filterCount = 0;
            for (; next < voiceCount && count < RenderBatch; ++next) {
                SF2Voice& voice = voices[next];
                if (voice.playingPreset == -1) {
                    continue;
                }
                float* const row = rows[count];
                const int n = voice.renderRaw(samples, outputRate, block, row, gainLeft[count], gainRight[count], wide);
                if (n == 0) {
                    continue;
                }
                written[count] = n;
                if (voice.lowpass.active) {
                    // A row cut short by the sample's end is filtered in full: the voice is over, so only the
                    // values it wrote are mixed and its filter state no longer matters.
                    std::fill(row + n, row + block, 0.0f);
                    filters[filterCount] = &voice.lowpass;
                    filtered[filterCount] = row;
                    ++filterCount;
                }
                ++count;
            }
            SF2Lowpass::processVoices(filters, filtered, filterCount, block, wide);
#if defined(__x86_64__)
            if (wide) {
                // Rows cut short are mixed in full, with silence after their last value.
                for (int j = 0; j < count; ++j) {
                    std::fill(rows[j] + written[j], rows[j] + block, 0.0f);
                }
                mixRowsAvx(out, rows, count, block, gainLeft, gainRight);
                continue;
            }
#endif
            for (int j = 0; j < count; ++j) {
                mixRow(out, rows[j], written[j], gainLeft[j], gainRight[j]);
            }
        }
    }
}

void SF2Synth::setOutput(int mode, int rate, float gainDB) {
    outputMode = mode;
    outputRate = rate < 1 ? 44100.0f : static_cast<float>(rate);
    globalGainDB = gainDB;
}

void SF2Synth::reset() {
    for (int32_t i = 0; i < voiceCount; ++i) {
        SF2Voice& voice = voices[i];
        if (voice.playingPreset != -1 &&
            (voice.ampEnv.segment < SF2SegmentRelease || voice.ampEnv.parameters.release != 0.0f)) {
            voice.endQuick(outputRate);
        }
    }
    freeChannels();
}

void SF2Synth::stopAllVoices() {
    // Voices are taken lowest slot first: with none in use the next notes take the same slots, in the same
    // order, as in a new instance.
    voiceCount = 0;
    playIndex = 0;
}

void SF2Synth::linkBank(const SF2Synth* bank) {
    releaseVoices();
    if (bank != nullptr) {
        static_cast<void>(reserveVoices(VoiceReserve)); // on failure the first note-on tries again
    }
    // A note-on may come before the owner sets the rate: never leave it 0 (pitch and envelopes divide by it).
    if (!(outputRate >= 1.0f)) {
        outputRate = 44100.0f;
    }
    if (bank == this) {
        return;
    }
    if (ownsBank) {
        freeBank();
    }
    // Nothing of a previous bank stays reachable: with no bank the instance has no presets at all.
    presets = bank != nullptr ? bank->presets : nullptr;
    presetCount = bank != nullptr ? bank->presetCount : 0;
    samples = bank != nullptr ? bank->samples : nullptr;
    sampleCount = bank != nullptr ? bank->sampleCount : 0;
}
