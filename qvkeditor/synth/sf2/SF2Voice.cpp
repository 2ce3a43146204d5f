#include "qvkeditor/synth/sf2/SF2Voice.h"

#include "qvkeditor/synth/sf2/SF2Units.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr float DecayFactor = -9.226f; // ln(0.0001): exponential segments fall by 80 dB over their length
constexpr float QuickRelease = 0.01f;  // seconds

// seconds * rate as a sample count, truncated and kept inside the 32-bit range.
int32_t toSamples(double seconds, double rate) {
    const double count = seconds * rate;
    if (!(count > 0.0)) {
        return 0;
    }
    return count >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int32_t>(count);
}

float keyScaledTime(float timecents, float perKey, int key) {
    const float cents = timecents + perKey * static_cast<float>(60 - key);
    return cents < -10000.0f ? 0.0f : static_cast<float>(SF2Units::timecentsToFactor(cents));
}

// How many frames from pos can be read without meeting limit (a loop end or the sample end): every read
// position pos + k * ratio of the run stays below limit. The margin absorbs the rounding of the repeated
// additions; the frame at the boundary itself goes through the checked path.
int safeRun(double pos, double limit, double ratio, int frames) {
    const double room = limit - pos - 1.0 / 1024.0;
    if (room <= 0.0) {
        return 0;
    }
    if (ratio <= 0.0) {
        return frames;
    }
    const double steps = room / ratio;
    return steps >= static_cast<double>(frames - 1) ? frames : static_cast<int>(steps) + 1;
}

// The check-free inner loop: one linear interpolation per frame.
double interpolateRun(const float* samples, double pos, double ratio, int frames, float* raw) {
    for (int k = 0; k < frames; ++k) {
        const auto i = static_cast<uint32_t>(pos);
        const auto alpha = static_cast<float>(pos - static_cast<double>(i));
        raw[k] = samples[i] * (1.0f - alpha) + samples[i + 1] * alpha;
        pos += ratio;
    }
    return pos;
}

// Asks for the sample memory that the voice's next block will read. A dense piece streams from hundreds of
// places in a bank far larger than the caches, more streams than the hardware prefetcher follows; the rest of
// the voices render before this one comes back, which is time enough for the lines to arrive.
void prefetchNextBlock(const float* samples, double pos, double ratio, double limit) {
    constexpr int LineFloats = 64 / sizeof(float);
    constexpr int MaxLines = 16;
    const double last = std::min(pos + ratio * SF2Voice::BlockFrames + 1.0, limit);
    if (!(last > pos)) {
        return;
    }
    const auto first = static_cast<size_t>(pos);
    const size_t lines = std::min<size_t>((static_cast<size_t>(last) - first) / LineFloats + 1, MaxLines);
    for (size_t line = 0; line < lines; ++line) {
        __builtin_prefetch(samples + first + line * LineFloats);
    }
}

template <int Lanes>
void filterLanes(SF2Lowpass* const* filters, float* const* data, int frames) {
    double a0[Lanes], a1[Lanes], b1[Lanes], b2[Lanes], z1[Lanes], z2[Lanes];
    float* d[Lanes];
    for (int l = 0; l < Lanes; ++l) {
        const SF2Lowpass& f = *filters[l];
        a0[l] = f.a0;
        a1[l] = f.a1;
        b1[l] = f.b1;
        b2[l] = f.b2;
        z1[l] = f.z1;
        z2[l] = f.z2;
        d[l] = data[l];
    }
    for (int k = 0; k < frames; ++k) {
        for (int l = 0; l < Lanes; ++l) {
            const double in = d[l][k];
            const double out = in * a0[l] + z1[l];
            z1[l] = in * a1[l] + z2[l] - b1[l] * out;
            z2[l] = in * a0[l] - b2[l] * out;
            d[l][k] = static_cast<float>(out);
        }
    }
    for (int l = 0; l < Lanes; ++l) {
        filters[l]->z1 = z1[l];
        filters[l]->z2 = z2[l];
    }
}

} // namespace

void SF2Envelope::setup(const SF2EnvelopeParams& params, int key, int velocity, bool isAmp, float rate) {
    parameters = params;
    if (parameters.keynumToHold != 0.0f) {
        parameters.hold = keyScaledTime(parameters.hold, parameters.keynumToHold, key);
    }
    if (parameters.keynumToDecay != 0.0f) {
        parameters.decay = keyScaledTime(parameters.decay, parameters.keynumToDecay, key);
    }
    midiVelocity = static_cast<uint16_t>(velocity);
    isAmpEnv = isAmp;
    nextSegment(SF2SegmentNone, rate);
}

void SF2Envelope::nextSegment(uint16_t from, float rate) {
    switch (from) {
    case SF2SegmentNone:
        samplesUntilNextSegment = toSamples(parameters.delay, rate);
        if (samplesUntilNextSegment > 0) {
            segment = SF2SegmentDelay;
            segmentIsExponential = false;
            level = 0.0f;
            slope = 0.0f;
            return;
        }
        [[fallthrough]];
    case SF2SegmentDelay:
        samplesUntilNextSegment = toSamples(parameters.attack, rate);
        if (samplesUntilNextSegment > 0) {
            if (!isAmpEnv) {
                // The modulation envelope's attack gets shorter with velocity (SoundFont 2.04 default
                // modulator "velocity to modulation envelope attack").
                const double scaled = parameters.attack * (145.0 - midiVelocity) / 144.0;
                samplesUntilNextSegment = std::max(toSamples(scaled, rate), 1);
            }
            segment = SF2SegmentAttack;
            segmentIsExponential = false;
            level = 0.0f;
            slope = 1.0f / static_cast<float>(samplesUntilNextSegment);
            return;
        }
        [[fallthrough]];
    case SF2SegmentAttack:
        samplesUntilNextSegment = toSamples(parameters.hold, rate);
        if (samplesUntilNextSegment > 0) {
            segment = SF2SegmentHold;
            segmentIsExponential = false;
            level = 1.0f;
            slope = 0.0f;
            return;
        }
        [[fallthrough]];
    case SF2SegmentHold:
        samplesUntilNextSegment = toSamples(parameters.decay, rate);
        if (samplesUntilNextSegment > 0) {
            segment = SF2SegmentDecay;
            level = 1.0f;
            const float perSample = DecayFactor / static_cast<float>(samplesUntilNextSegment);
            if (isAmpEnv) {
                // Exponential fall that would reach -80 dB at the end of the decay time; it stops where it
                // meets the sustain level.
                segmentIsExponential = true;
                slope = std::exp(perSample);
                if (parameters.sustain > 0.0f) {
                    samplesUntilNextSegment = toSamples(std::log(parameters.sustain) / perSample, 1.0);
                }
            } else {
                segmentIsExponential = false;
                slope = -1.0f / static_cast<float>(samplesUntilNextSegment);
                samplesUntilNextSegment = toSamples((1.0 - parameters.sustain) * parameters.decay, rate);
            }
            return;
        }
        [[fallthrough]];
    case SF2SegmentDecay:
        segment = SF2SegmentSustain;
        level = parameters.sustain;
        slope = 0.0f;
        samplesUntilNextSegment = INT_MAX;
        segmentIsExponential = false;
        return;
    case SF2SegmentSustain: {
        segment = SF2SegmentRelease;
        const float seconds = parameters.release <= 0.0f ? QuickRelease : parameters.release;
        samplesUntilNextSegment = toSamples(seconds, rate);
        const float length = static_cast<float>(std::max(samplesUntilNextSegment, 1));
        if (isAmpEnv) {
            segmentIsExponential = true;
            slope = std::exp(DecayFactor / length);
        } else {
            segmentIsExponential = false;
            slope = -level / length;
        }
        return;
    }
    default:
        segment = SF2SegmentDone;
        segmentIsExponential = false;
        level = 0.0f;
        slope = 0.0f;
        samplesUntilNextSegment = 0x7FFFFFF;
        return;
    }
}

void SF2Envelope::process(int count, float rate) {
    if (slope != 0.0f) {
        if (segmentIsExponential) {
            level *= std::pow(slope, static_cast<float>(count));
        } else {
            level += slope * static_cast<float>(count);
        }
    }
    samplesUntilNextSegment -= count;
    if (samplesUntilNextSegment <= 0) {
        nextSegment(segment, rate);
    }
}

void SF2Lowpass::setup(double fc) {
    const double k = std::tan(M_PI * fc);
    const double kk = k * k;
    const double norm = 1.0 / (1.0 + k * QInv + kk);
    a0 = kk * norm;
    a1 = 2.0 * a0;
    b1 = 2.0 * (kk - 1.0) * norm;
    b2 = (1.0 - k * QInv + kk) * norm;
}

void SF2Lowpass::processVoices(SF2Lowpass* const* filters, float* const* data, int count, int frames) {
    for (; count >= 4; count -= 4, filters += 4, data += 4) {
        filterLanes<4>(filters, data, frames);
    }
    switch (count) {
    case 3:
        filterLanes<3>(filters, data, frames);
        break;
    case 2:
        filterLanes<2>(filters, data, frames);
        break;
    case 1:
        filterLanes<1>(filters, data, frames);
        break;
    default:
        break;
    }
}

void SF2Lfo::setup(float delaySeconds, int32_t freqCents, float rate) {
    samplesUntil = toSamples(delaySeconds, rate);
    delta = static_cast<float>(4.0 * SF2Units::centsToHertz(freqCents) / rate);
    level = 0.0f;
}

void SF2Lfo::process(int count) {
    if (samplesUntil > count) {
        samplesUntil -= count;
        return;
    }
    level += delta * static_cast<float>(count);
    if (level > 1.0f) {
        delta = -delta;
        level = std::max(2.0f - level, -1.0f);
    } else if (level < -1.0f) {
        delta = -delta;
        level = std::min(-2.0f - level, 1.0f);
    }
}

void SF2Voice::calcPitchRatio(float pitchShift, float rate) {
    const SF2Region& r = *region;
    const double note = playingKey + r.transpose + r.tune / 100.0;
    double adjusted = r.keyCenter + (note - r.keyCenter) * (r.keyTrack / 100.0);
    if (pitchShift != 0.0f) {
        adjusted += pitchShift;
    }
    pitchInputTimecents = adjusted * 100.0;
    pitchOutputFactor = r.sampleRate / (SF2Units::timecentsToFactor(r.keyCenter * 100.0) * rate);
}

void SF2Voice::end(float rate) {
    ampEnv.nextSegment(SF2SegmentSustain, rate);
    modEnv.nextSegment(SF2SegmentSustain, rate);
    if (region->loopMode == SF2LoopSustain) {
        // Leave the loop: the sample plays on to its end.
        loopEnd = loopStart;
    }
}

void SF2Voice::endQuick(float rate) {
    ampEnv.parameters.release = 0.0f;
    modEnv.parameters.release = 0.0f;
    end(rate);
}

int SF2Voice::renderRaw(const float* samples, float rate, int frames, float* raw, float& gainLeft,
                        float& gainRight) {
    const SF2Region& r = *region;

    // Control rate: modulation, gain and envelopes once per block.
    if (r.modLfoToFilterFc != 0 || r.modEnvToFilterFc != 0) {
        const double cents = r.initialFilterFc + modLfo.level * r.modLfoToFilterFc + modEnv.level * r.modEnvToFilterFc;
        const double fc = cents > 13500.0 ? 1.0 : SF2Units::centsToHertz(cents) / rate;
        lowpass.active = fc < 0.499;
        if (lowpass.active) {
            lowpass.setup(fc);
        }
    }
    const double cents = r.modLfoToPitch != 0 || r.modEnvToPitch != 0 || r.vibLfoToPitch != 0
                             ? pitchInputTimecents + modLfo.level * r.modLfoToPitch +
                                   vibLfo.level * r.vibLfoToPitch + modEnv.level * r.modEnvToPitch
                             : pitchInputTimecents;
    const double ratio = SF2Units::timecentsToFactor(cents) * pitchOutputFactor;
    const float noteGain = SF2Units::decibelsToGain(
        r.modLfoToVolume != 0 ? noteGainDB + modLfo.level * r.modLfoToVolume * 0.1f : noteGainDB);
    const float gain = noteGain * ampEnv.level;
    ampEnv.process(frames, rate);
    if (r.modEnvToPitch != 0 || r.modEnvToFilterFc != 0) {
        modEnv.process(frames, rate);
    }
    if (modLfo.delta != 0.0f && (r.modLfoToPitch != 0 || r.modLfoToFilterFc != 0 || r.modLfoToVolume != 0)) {
        modLfo.process(frames);
    }
    if (vibLfo.delta != 0.0f && r.vibLfoToPitch != 0) {
        vibLfo.process(frames);
    }
    gainLeft = gain * panFactorLeft;
    gainRight = gain * panFactorRight;
    if (!(ratio >= 0.0) || std::isinf(ratio)) {
        // No usable pitch (no output rate yet, or a modulation past all range): the note cannot play.
        kill();
        return 0;
    }

    // Audio rate.
    const bool looping = loopStart < loopEnd;
    const auto end = static_cast<double>(r.end);
    // Below this position a frame needs neither the loop's wrap nor the end check.
    const double runLimit = looping ? std::min(static_cast<double>(loopEnd), end) : end;
    double pos = sourceSamplePosition;
    int done = 0;
    while (done < frames && pos < end) {
        const int run = safeRun(pos, runLimit, ratio, frames - done);
        if (run > 0) {
            pos = interpolateRun(samples, pos, ratio, run, raw + done);
            done += run;
        } else {
            // The frame at a loop end or just before the sample's end: pos < end <= the sample count, and the
            // bank keeps one guard value past its last sample.
            const auto i = static_cast<uint32_t>(pos);
            const uint32_t next = looping && i >= loopEnd ? loopStart : i + 1;
            const auto alpha = static_cast<float>(pos - static_cast<double>(i));
            raw[done] = samples[i] * (1.0f - alpha) + samples[next] * alpha;
            pos += ratio;
            ++done;
        }
        if (looping && pos >= loopEnd + 1.0) {
            pos -= static_cast<double>(loopEnd) - loopStart + 1.0;
        }
    }
    sourceSamplePosition = pos;
    if (pos >= end || ampEnv.segment == SF2SegmentDone) {
        kill();
        return done;
    }
    prefetchNextBlock(samples, pos, ratio, looping ? std::min(static_cast<double>(loopEnd) + 1.0, end) : end);
    return done;
}
