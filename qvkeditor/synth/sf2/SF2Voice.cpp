#include "qvkeditor/synth/sf2/SF2Voice.h"

#include "qvkeditor/synth/sf2/SF2Units.h"

#include <algorithm>
#include <climits>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

// The check-free inner loop: one linear interpolation per frame, four frames at a time where SSE2 is there.
// Each frame's position is computed from the run's start (not by adding the ratio frame after frame), so the
// frames do not wait on one another and the vector and the scalar paths give the same values.
double interpolateRun(const float* samples, double pos, double ratio, int frames, float* raw) {
    int k = 0;
#if defined(__SSE2__)
    const __m128d start = _mm_set1_pd(pos);
    const __m128d step = _mm_set1_pd(ratio);
    const __m128d four = _mm_set1_pd(4.0);
    const __m128 one = _mm_set1_ps(1.0f);
    __m128d k01 = _mm_set_pd(1.0, 0.0);
    __m128d k23 = _mm_set_pd(3.0, 2.0);
    for (; k + 4 <= frames; k += 4) {
        const __m128d p01 = _mm_add_pd(start, _mm_mul_pd(k01, step));
        const __m128d p23 = _mm_add_pd(start, _mm_mul_pd(k23, step));
        // Positions stay below the sample count, which a RIFF chunk size keeps below 2^31.
        const __m128i i01 = _mm_cvttpd_epi32(p01);
        const __m128i i23 = _mm_cvttpd_epi32(p23);
        const __m128 alpha = _mm_movelh_ps(_mm_cvtpd_ps(_mm_sub_pd(p01, _mm_cvtepi32_pd(i01))),
                                           _mm_cvtpd_ps(_mm_sub_pd(p23, _mm_cvtepi32_pd(i23))));
        alignas(16) int32_t index[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(index), _mm_unpacklo_epi64(i01, i23));
        // One 8-byte load gives a sample and the one after it.
        const auto pair = [samples](int32_t i) {
            return _mm_castsi128_ps(
                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(samples + static_cast<uint32_t>(i))));
        };
        const __m128 s01 = _mm_unpacklo_ps(pair(index[0]), pair(index[1])); // a0 a1 b0 b1
        const __m128 s23 = _mm_unpacklo_ps(pair(index[2]), pair(index[3])); // a2 a3 b2 b3
        const __m128 current = _mm_movelh_ps(s01, s23);
        const __m128 next = _mm_movehl_ps(s23, s01);
        _mm_storeu_ps(raw + k, _mm_add_ps(_mm_mul_ps(current, _mm_sub_ps(one, alpha)), _mm_mul_ps(next, alpha)));
        k01 = _mm_add_pd(k01, four);
        k23 = _mm_add_pd(k23, four);
    }
#endif
    for (; k < frames; ++k) {
        const double at = pos + static_cast<double>(k) * ratio;
        const auto i = static_cast<uint32_t>(at);
        const auto alpha = static_cast<float>(at - static_cast<double>(i));
        raw[k] = samples[i] * (1.0f - alpha) + samples[i + 1] * alpha;
    }
    return pos + static_cast<double>(frames) * ratio;
}

#if defined(__x86_64__)
// interpolateRun for processors with AVX: eight frames at a time (four at the end of a run), each vector of four
// positions computed as there, so the same arithmetic and the same values. Positions stay below the sample count,
// which a RIFF chunk size keeps below 2^31, so they convert to 32-bit indexes.
__attribute__((target("avx"))) double interpolateRunAvx(const float* samples, double pos, double ratio, int frames,
                                                        float* raw) {
    int k = 0;
    const __m256d start = _mm256_set1_pd(pos);
    const __m256d step = _mm256_set1_pd(ratio);
    const __m256d four = _mm256_set1_pd(4.0);
    const __m128 one = _mm_set1_ps(1.0f);
    __m256d offsets = _mm256_setr_pd(0.0, 1.0, 2.0, 3.0);
    // Two vectors of positions, the blend in one.
    const __m256d eight = _mm256_set1_pd(8.0);
    const __m256 ones = _mm256_set1_ps(1.0f);
    __m256d offsetsHigh = _mm256_setr_pd(4.0, 5.0, 6.0, 7.0);
    for (; k + 8 <= frames; k += 8) {
        const __m256d atLow = _mm256_add_pd(start, _mm256_mul_pd(offsets, step));
        const __m256d atHigh = _mm256_add_pd(start, _mm256_mul_pd(offsetsHigh, step));
        const __m128i low = _mm256_cvttpd_epi32(atLow);
        const __m128i high = _mm256_cvttpd_epi32(atHigh);
        const __m256 alpha =
            _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(_mm256_sub_pd(atLow, _mm256_cvtepi32_pd(low)))),
                                 _mm256_cvtpd_ps(_mm256_sub_pd(atHigh, _mm256_cvtepi32_pd(high))), 1);
        const auto pair = [samples](int32_t i) {
            return _mm_castsi128_ps(
                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(samples + static_cast<uint32_t>(i))));
        };
        const __m128 s01 = _mm_unpacklo_ps(pair(_mm_cvtsi128_si32(low)), pair(_mm_extract_epi32(low, 1)));
        const __m128 s23 = _mm_unpacklo_ps(pair(_mm_extract_epi32(low, 2)), pair(_mm_extract_epi32(low, 3)));
        const __m128 s45 = _mm_unpacklo_ps(pair(_mm_cvtsi128_si32(high)), pair(_mm_extract_epi32(high, 1)));
        const __m128 s67 = _mm_unpacklo_ps(pair(_mm_extract_epi32(high, 2)), pair(_mm_extract_epi32(high, 3)));
        const __m256 current =
            _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_movelh_ps(s01, s23)), _mm_movelh_ps(s45, s67), 1);
        const __m256 next =
            _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_movehl_ps(s23, s01)), _mm_movehl_ps(s67, s45), 1);
        _mm256_storeu_ps(raw + k,
                         _mm256_add_ps(_mm256_mul_ps(current, _mm256_sub_ps(ones, alpha)), _mm256_mul_ps(next, alpha)));
        offsets = _mm256_add_pd(offsets, eight);
        offsetsHigh = _mm256_add_pd(offsetsHigh, eight);
    }
    for (; k + 4 <= frames; k += 4) {
        const __m256d at = _mm256_add_pd(start, _mm256_mul_pd(offsets, step));
        const __m128i index = _mm256_cvttpd_epi32(at);
        const __m128 alpha = _mm256_cvtpd_ps(_mm256_sub_pd(at, _mm256_cvtepi32_pd(index)));
        // One 8-byte load gives a sample and the one after it.
        const float* const p0 = samples + static_cast<uint32_t>(_mm_cvtsi128_si32(index));
        const float* const p1 = samples + static_cast<uint32_t>(_mm_extract_epi32(index, 1));
        const float* const p2 = samples + static_cast<uint32_t>(_mm_extract_epi32(index, 2));
        const float* const p3 = samples + static_cast<uint32_t>(_mm_extract_epi32(index, 3));
        const __m128 s01 = _mm_unpacklo_ps(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p0))),
                                           _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p1))));
        const __m128 s23 = _mm_unpacklo_ps(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p2))),
                                           _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p3))));
        const __m128 current = _mm_movelh_ps(s01, s23);
        const __m128 next = _mm_movehl_ps(s23, s01);
        _mm_storeu_ps(raw + k, _mm_add_ps(_mm_mul_ps(current, _mm_sub_ps(one, alpha)), _mm_mul_ps(next, alpha)));
        offsets = _mm256_add_pd(offsets, four);
    }
    for (; k < frames; ++k) {
        const double at = pos + static_cast<double>(k) * ratio;
        const auto i = static_cast<uint32_t>(at);
        const auto alpha = static_cast<float>(at - static_cast<double>(i));
        raw[k] = samples[i] * (1.0f - alpha) + samples[i + 1] * alpha;
    }
    return pos + static_cast<double>(frames) * ratio;
}
#endif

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

// Two voices' filters in the two halves of one vector: the same arithmetic, per voice, as one at a time.
using Double2 = double __attribute__((vector_size(16)));

template <int Pairs> void filterPairs(SF2Lowpass* const* filters, float* const* data, int frames) {
    Double2 a0[Pairs], b1[Pairs], b2[Pairs], z1[Pairs], z2[Pairs];
    for (int p = 0; p < Pairs; ++p) {
        const SF2Lowpass& f = *filters[2 * p];
        const SF2Lowpass& g = *filters[2 * p + 1];
        a0[p] = Double2{f.a0, g.a0};
        b1[p] = Double2{f.b1, g.b1};
        b2[p] = Double2{f.b2, g.b2};
        z1[p] = Double2{f.z1, g.z1};
        z2[p] = Double2{f.z2, g.z2};
    }
    for (int k = 0; k < frames; ++k) {
        for (int p = 0; p < Pairs; ++p) {
            float* const first = data[2 * p];
            float* const second = data[2 * p + 1];
            const Double2 in = {first[k], second[k]};
            // a1 = 2 a0, so in a1 = 2 (in a0) exactly.
            const Double2 scaled = in * a0[p];
            const Double2 out = scaled + z1[p];
            z1[p] = (scaled + scaled) + z2[p] - b1[p] * out;
            z2[p] = scaled - b2[p] * out;
            first[k] = static_cast<float>(out[0]);
            second[k] = static_cast<float>(out[1]);
        }
    }
    for (int p = 0; p < Pairs; ++p) {
        filters[2 * p]->z1 = z1[p][0];
        filters[2 * p]->z2 = z2[p][0];
        filters[2 * p + 1]->z1 = z1[p][1];
        filters[2 * p + 1]->z2 = z2[p][1];
    }
}

#if defined(__x86_64__)
// Four voices' filters in the four lanes of one vector, Groups vectors side by side so that their recursions
// overlap: the same arithmetic, per voice, as one at a time. Four frames of four rows at a time are turned
// into lanes and back with one transpose each way. Built for AVX, called only where the processor has it.
template <int Groups>
__attribute__((target("avx"))) void filterQuads(SF2Lowpass* const* filters, float* const* data, int frames) {
    __m256d a0[Groups], b1[Groups], b2[Groups], z1[Groups], z2[Groups];
    for (int g = 0; g < Groups; ++g) {
        SF2Lowpass* const* const f = filters + 4 * g;
        a0[g] = _mm256_setr_pd(f[0]->a0, f[1]->a0, f[2]->a0, f[3]->a0);
        b1[g] = _mm256_setr_pd(f[0]->b1, f[1]->b1, f[2]->b1, f[3]->b1);
        b2[g] = _mm256_setr_pd(f[0]->b2, f[1]->b2, f[2]->b2, f[3]->b2);
        z1[g] = _mm256_setr_pd(f[0]->z1, f[1]->z1, f[2]->z1, f[3]->z1);
        z2[g] = _mm256_setr_pd(f[0]->z2, f[1]->z2, f[2]->z2, f[3]->z2);
    }
    // One frame of a group: x holds the four voices' inputs and receives their outputs.
#define QVK_SF2_FILTER_STEP(g, x)                                                                                      \
    do {                                                                                                               \
        const __m256d scaled = _mm256_mul_pd(_mm256_cvtps_pd(x), a0[g]);                                               \
        const __m256d out = _mm256_add_pd(scaled, z1[g]);                                                              \
        z1[g] = _mm256_sub_pd(_mm256_add_pd(_mm256_add_pd(scaled, scaled), z2[g]), _mm256_mul_pd(b1[g], out));         \
        z2[g] = _mm256_sub_pd(scaled, _mm256_mul_pd(b2[g], out));                                                      \
        (x) = _mm256_cvtpd_ps(out);                                                                                    \
    } while (false)
    int k = 0;
    for (; k + 4 <= frames; k += 4) {
        __m128 lanes[Groups][4];
        for (int g = 0; g < Groups; ++g) {
            for (int j = 0; j < 4; ++j) {
                lanes[g][j] = _mm_loadu_ps(data[4 * g + j] + k);
            }
            _MM_TRANSPOSE4_PS(lanes[g][0], lanes[g][1], lanes[g][2], lanes[g][3]);
        }
        for (int step = 0; step < 4; ++step) {
            for (int g = 0; g < Groups; ++g) {
                QVK_SF2_FILTER_STEP(g, lanes[g][step]);
            }
        }
        for (int g = 0; g < Groups; ++g) {
            _MM_TRANSPOSE4_PS(lanes[g][0], lanes[g][1], lanes[g][2], lanes[g][3]);
            for (int j = 0; j < 4; ++j) {
                _mm_storeu_ps(data[4 * g + j] + k, lanes[g][j]);
            }
        }
    }
    for (; k < frames; ++k) {
        for (int g = 0; g < Groups; ++g) {
            float* const* const rows = data + 4 * g;
            __m128 x = _mm_setr_ps(rows[0][k], rows[1][k], rows[2][k], rows[3][k]);
            QVK_SF2_FILTER_STEP(g, x);
            alignas(16) float values[4];
            _mm_store_ps(values, x);
            for (int j = 0; j < 4; ++j) {
                rows[j][k] = values[j];
            }
        }
    }
#undef QVK_SF2_FILTER_STEP
    for (int g = 0; g < Groups; ++g) {
        alignas(32) double state[2][4];
        _mm256_store_pd(state[0], z1[g]);
        _mm256_store_pd(state[1], z2[g]);
        for (int j = 0; j < 4; ++j) {
            filters[4 * g + j]->z1 = state[0][j];
            filters[4 * g + j]->z2 = state[1][j];
        }
    }
}
#endif

void filterOne(SF2Lowpass& f, float* data, int frames) {
    double z1 = f.z1;
    double z2 = f.z2;
    for (int k = 0; k < frames; ++k) {
        const double in = data[k];
        const double out = in * f.a0 + z1;
        z1 = in * f.a1 + z2 - f.b1 * out;
        z2 = in * f.a0 - f.b2 * out;
        data[k] = static_cast<float>(out);
    }
    f.z1 = z1;
    f.z2 = z2;
}

} // namespace

bool SF2ProcessorHasAvx() {
#if defined(__x86_64__)
    static const bool avx = __builtin_cpu_supports("avx") != 0;
    return avx;
#else
    return false;
#endif
}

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
            const auto power = [count](float factor) { return std::pow(factor, static_cast<float>(count)); };
            level *= count == SF2Voice::BlockFrames ? blockFactor(slope, power) : power(slope);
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
    const double k = tangent(fc, [](double x) { return std::tan(M_PI * x); });
    const double kk = k * k;
    const double norm = 1.0 / (1.0 + k * QInv + kk);
    a0 = kk * norm;
    a1 = 2.0 * a0;
    b1 = 2.0 * (kk - 1.0) * norm;
    b2 = (1.0 - k * QInv + kk) * norm;
}

void SF2Lowpass::processVoices(SF2Lowpass* const* filters, float* const* data, int count, int frames, bool wide) {
#if defined(__x86_64__)
    if (wide) {
        for (; count >= 16; count -= 16, filters += 16, data += 16) {
            filterQuads<4>(filters, data, frames);
        }
        if (count >= 12) {
            filterQuads<3>(filters, data, frames);
            count -= 12;
            filters += 12;
            data += 12;
        }
        if (count >= 8) {
            filterQuads<2>(filters, data, frames);
            count -= 8;
            filters += 8;
            data += 8;
        }
        if (count >= 4) {
            filterQuads<1>(filters, data, frames);
            count -= 4;
            filters += 4;
            data += 4;
        }
    }
#else
    static_cast<void>(wide);
#endif
    for (; count >= 8; count -= 8, filters += 8, data += 8) {
        filterPairs<4>(filters, data, frames);
    }
    switch (count / 2) {
    case 3:
        filterPairs<3>(filters, data, frames);
        break;
    case 2:
        filterPairs<2>(filters, data, frames);
        break;
    case 1:
        filterPairs<1>(filters, data, frames);
        break;
    default:
        break;
    }
    if (count % 2 != 0) {
        filterOne(*filters[count - 1], data[count - 1], frames);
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

int SF2Voice::renderRaw(const float* samples, float rate, int frames, float* raw, float& gainLeft, float& gainRight,
                        bool wide) {
    const SF2Region& r = *region;

    // Control rate: modulation, gain and envelopes once per block.
    if (r.modLfoToFilterFc != 0 || r.modEnvToFilterFc != 0) {
        const double cents = r.initialFilterFc + modLfo.level * r.modLfoToFilterFc + modEnv.level * r.modEnvToFilterFc;
        const double fc = cents > 13500.0 ? 1.0 : cutoffHertz(cents, SF2Units::centsToHertz) / rate;
        lowpass.active = fc < 0.499;
        if (lowpass.active) {
            lowpass.setup(fc);
        }
    }
    const double cents = r.modLfoToPitch != 0 || r.modEnvToPitch != 0 || r.vibLfoToPitch != 0
                             ? pitchInputTimecents + modLfo.level * r.modLfoToPitch + vibLfo.level * r.vibLfoToPitch +
                                   modEnv.level * r.modEnvToPitch
                             : pitchInputTimecents;
    const double ratio = pitchFactor(cents, SF2Units::timecentsToFactor) * pitchOutputFactor;
    const float noteGain =
        gainFactor(r.modLfoToVolume != 0 ? noteGainDB + modLfo.level * r.modLfoToVolume * 0.1f : noteGainDB,
                   SF2Units::decibelsToGain);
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
#if defined(__x86_64__)
            pos = wide ? interpolateRunAvx(samples, pos, ratio, run, raw + done)
                       : interpolateRun(samples, pos, ratio, run, raw + done);
#else
            static_cast<void>(wide);
            pos = interpolateRun(samples, pos, ratio, run, raw + done);
#endif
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
