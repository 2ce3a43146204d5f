#include "qvkeditor/synth/sf2/SF2Voice.h"

#include "qvkeditor/synth/sf2/SF2Units.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr int BlockFrames = 64;        // control-rate period: modulation is updated once per block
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

// The check-free inner loop: linear interpolation, optional filter and two multiply-adds per frame.
template <bool Filtered>
double mixRun(const float* samples, double pos, double ratio, int frames, float gainLeft, float gainRight,
              SF2Lowpass& lowpass, float* out) {
    double z1 = lowpass.z1;
    double z2 = lowpass.z2;
    const double a0 = lowpass.a0, a1 = lowpass.a1, b1 = lowpass.b1, b2 = lowpass.b2;
    for (int k = 0; k < frames; ++k) {
        const auto i = static_cast<uint32_t>(pos);
        const auto alpha = static_cast<float>(pos - static_cast<double>(i));
        float value = samples[i] * (1.0f - alpha) + samples[i + 1] * alpha;
        if constexpr (Filtered) {
            const double in = value;
            const double filtered = in * a0 + z1;
            z1 = in * a1 + z2 - b1 * filtered;
            z2 = in * a0 - b2 * filtered;
            value = static_cast<float>(filtered);
        }
        out[2 * k] += value * gainLeft;
        out[2 * k + 1] += value * gainRight;
        pos += ratio;
    }
    if constexpr (Filtered) {
        lowpass.z1 = z1;
        lowpass.z2 = z2;
    }
    return pos;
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

void SF2Voice::render(const float* samples, float rate, float* out, int frames) {
    const SF2Region& r = *region;
    const bool looping = loopStart < loopEnd;
    const uint32_t voiceLoopStart = loopStart;
    const uint32_t voiceLoopEnd = loopEnd;
    const auto end = static_cast<double>(r.end);
    const double wrapAt = voiceLoopEnd + 1.0;
    const double loopLength = static_cast<double>(voiceLoopEnd) - voiceLoopStart + 1.0;
    // Below this position a frame needs neither the loop's wrap nor the end check.
    const double runLimit = looping ? std::min(static_cast<double>(voiceLoopEnd), end) : end;

    const bool dynamicLowpass = r.modLfoToFilterFc != 0 || r.modEnvToFilterFc != 0;
    const bool dynamicPitch = r.modLfoToPitch != 0 || r.modEnvToPitch != 0 || r.vibLfoToPitch != 0;
    const bool dynamicGain = r.modLfoToVolume != 0;
    const bool updateModEnv = r.modEnvToPitch != 0 || r.modEnvToFilterFc != 0;
    const bool updateModLfo =
        modLfo.delta != 0.0f && (r.modLfoToPitch != 0 || r.modLfoToFilterFc != 0 || r.modLfoToVolume != 0);
    const bool updateVibLfo = vibLfo.delta != 0.0f && r.vibLfoToPitch != 0;

    SF2Lowpass filter = lowpass;
    double pos = sourceSamplePosition;
    double ratio = dynamicPitch ? 0.0 : SF2Units::timecentsToFactor(pitchInputTimecents) * pitchOutputFactor;
    float noteGain = dynamicGain ? 0.0f : SF2Units::decibelsToGain(noteGainDB);

    while (frames > 0) {
        const int block = std::min(frames, BlockFrames);
        frames -= block;

        // Control rate: modulation, gain and envelopes once per block.
        if (dynamicLowpass) {
            const double cents =
                r.initialFilterFc + modLfo.level * r.modLfoToFilterFc + modEnv.level * r.modEnvToFilterFc;
            const double fc = cents > 13500.0 ? 1.0 : SF2Units::centsToHertz(cents) / rate;
            filter.active = fc < 0.499;
            if (filter.active) {
                filter.setup(fc);
            }
        }
        if (dynamicPitch) {
            const double cents = pitchInputTimecents + modLfo.level * r.modLfoToPitch + vibLfo.level * r.vibLfoToPitch +
                                 modEnv.level * r.modEnvToPitch;
            ratio = SF2Units::timecentsToFactor(cents) * pitchOutputFactor;
        }
        if (dynamicGain) {
            noteGain = SF2Units::decibelsToGain(noteGainDB + modLfo.level * r.modLfoToVolume * 0.1f);
        }
        const float gain = noteGain * ampEnv.level;
        ampEnv.process(block, rate);
        if (updateModEnv) {
            modEnv.process(block, rate);
        }
        if (updateModLfo) {
            modLfo.process(block);
        }
        if (updateVibLfo) {
            vibLfo.process(block);
        }
        if (!(ratio >= 0.0) || std::isinf(ratio)) {
            // No usable pitch (no output rate yet, or a modulation past all range): the note cannot play.
            kill();
            return;
        }

        // Audio rate.
        const float gainLeft = gain * panFactorLeft;
        const float gainRight = gain * panFactorRight;
        int done = 0;
        while (done < block && pos < end) {
            float* const target = out + 2 * done;
            const int run = safeRun(pos, runLimit, ratio, block - done);
            if (run > 0) {
                pos = filter.active ? mixRun<true>(samples, pos, ratio, run, gainLeft, gainRight, filter, target)
                                    : mixRun<false>(samples, pos, ratio, run, gainLeft, gainRight, filter, target);
                done += run;
            } else {
                // The frame at a loop end or just before the sample's end: pos < end <= the sample count, and
                // the bank keeps one guard value past its last sample.
                const auto i = static_cast<uint32_t>(pos);
                const uint32_t next = looping && i >= voiceLoopEnd ? voiceLoopStart : i + 1;
                const auto alpha = static_cast<float>(pos - static_cast<double>(i));
                float value = samples[i] * (1.0f - alpha) + samples[next] * alpha;
                if (filter.active) {
                    const double in = value;
                    const double filtered = in * filter.a0 + filter.z1;
                    filter.z1 = in * filter.a1 + filter.z2 - filter.b1 * filtered;
                    filter.z2 = in * filter.a0 - filter.b2 * filtered;
                    value = static_cast<float>(filtered);
                }
                target[0] += value * gainLeft;
                target[1] += value * gainRight;
                pos += ratio;
                ++done;
            }
            if (looping && pos >= wrapAt) {
                pos -= loopLength;
            }
        }
        out += 2 * block;

        if (pos >= end || ampEnv.segment == SF2SegmentDone) {
            kill();
            return;
        }
    }

    sourceSamplePosition = pos;
    if (filter.active || dynamicLowpass) {
        lowpass = filter;
    }
}
