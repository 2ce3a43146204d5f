/*
 * Stereo reverberator built from STK delay lines and one-pole filters. The constructor scales the
 * comb and all-pass tunings to the rate and sizes each line exactly. process mixes the frame to
 * mono, applies the gain and an optional two-pole low-pass, runs each side through eight parallel
 * combs summed into four series all-passes, and cross-mixes the two results with the dry signal.
 * Setters store a value and call update, which recomputes the wet mix and the comb filters'
 * damping. The lines sit behind unique_ptr, so copying is done by hand in copyFrom while moves use
 * the defaults.
 */
#include "qvkeditor/effect/ReverbModel.h"

#include <stk/Delay.h>
#include <stk/OnePole.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Qvk {

namespace {

constexpr unsigned long CombTunings[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr unsigned long AllPassTunings[4] = {556, 441, 341, 225};
constexpr unsigned long StereoSpread = 23;

unsigned long Scaled(unsigned long tuning, int side, int rate) {
    const double scale = static_cast<double>(rate) / 44100.0;
    // The right side adds the spread before scaling. For example, comb 0 at 48000 Hz is floor(1139
    // · 48000 / 44100) = 1239 samples.
    return static_cast<unsigned long>(std::floor(static_cast<double>(tuning + (side == 1 ? StereoSpread : 0)) * scale));
}

} // namespace

ReverbModel::ReverbModel(int rate) : m_sampleRate(rate) {
    for (int s = 0; s < 2; ++s) {
        Side& side = m_sides[s];
        for (int i = 0; i < Combs; ++i) {
            // The 4095-sample maximum is replaced below by the exact scaled length.
            side.combDelays.push_back(std::make_unique<stk::Delay>(0, 4095));
            side.combFilters.push_back(std::make_unique<stk::OnePole>(0.9));
        }
        for (int i = 0; i < AllPasses; ++i) {
            side.allPassDelays.push_back(std::make_unique<stk::Delay>(0, 4095));
        }
    }
    // This relies on m_sampleRate being set by the initialiser list. 13500 cents is about 19.9
    // kHz, so the filter runs only at rates above about 39.9 kHz, where that is under 0.499 of the
    // rate.
    setHighCutCents(13500.0);
    for (int s = 0; s < 2; ++s) {
        for (int i = 0; i < Combs; ++i) {
            const unsigned long length = Scaled(CombTunings[i], s, rate);
            m_sides[s].combDelays[static_cast<size_t>(i)]->setMaximumDelay(length);
            m_sides[s].combDelays[static_cast<size_t>(i)]->setDelay(length);
        }
        for (int i = 0; i < AllPasses; ++i) {
            const unsigned long length = Scaled(AllPassTunings[i], s, rate);
            m_sides[s].allPassDelays[static_cast<size_t>(i)]->setMaximumDelay(length);
            m_sides[s].allPassDelays[static_cast<size_t>(i)]->setDelay(length);
        }
    }
    // update sets the comb filters' damping coefficients, which the lines are still missing at
    // this point.
    update();
    for (Side& side : m_sides) {
        for (auto& delay : side.combDelays) {
            delay->clear();
        }
        for (auto& delay : side.allPassDelays) {
            delay->clear();
        }
    }
}

ReverbModel::~ReverbModel() = default;

// The members start at their defaults; copyFrom then rebuilds every line and filter from the
// source's by copy construction, so the two models own separate objects.
ReverbModel::ReverbModel(const ReverbModel& other) {
    copyFrom(other);
}

ReverbModel& ReverbModel::operator=(const ReverbModel& other) {
    if (this != &other) {
        copyFrom(other);
    }
    return *this;
}

ReverbModel::ReverbModel(ReverbModel&& other) noexcept = default;
ReverbModel& ReverbModel::operator=(ReverbModel&& other) noexcept = default;

void ReverbModel::copyFrom(const ReverbModel& other) {
    m_gain = other.m_gain;
    m_roomSize = other.m_roomSize;
    m_damp = other.m_damp;
    m_wet = other.m_wet;
    m_dry = other.m_dry;
    m_wet1 = other.m_wet1;
    m_wet2 = other.m_wet2;
    m_width = other.m_width;
    for (int s = 0; s < 2; ++s) {
        Side& side = m_sides[s];
        const Side& source = other.m_sides[s];
        side.combDelays.clear();
        side.combFilters.clear();
        side.allPassDelays.clear();
        for (const auto& delay : source.combDelays) {
            side.combDelays.push_back(std::make_unique<stk::Delay>(*delay));
        }
        for (const auto& filter : source.combFilters) {
            side.combFilters.push_back(std::make_unique<stk::OnePole>(*filter));
        }
        for (const auto& delay : source.allPassDelays) {
            side.allPassDelays.push_back(std::make_unique<stk::Delay>(*delay));
        }
    }
    m_highCut = other.m_highCut;
    m_sampleRate = other.m_sampleRate;
    m_a0 = other.m_a0;
    m_a1 = other.m_a1;
    m_b1 = other.m_b1;
    m_b2 = other.m_b2;
    m_z1 = other.m_z1;
    m_z2 = other.m_z2;
    m_highCutActive = other.m_highCutActive;
}

void ReverbModel::update() {
    // Width 1 gives wet1 = wet and wet2 = 0, so there is no crossfeed. Width 0 gives both wet/2,
    // so both outputs are the same.
    m_wet1 = m_wet * (m_width / 2.0f + 0.5f);
    m_wet2 = m_wet * (1.0f - m_width) / 2.0f;
    for (Side& side : m_sides) {
        for (auto& filter : side.combFilters) {
            // STK's one-pole computes y = b0·x − a1·y1. That makes this y = (1 − damp)·x +
            // damp·y1, a low-pass that passes everything at damp 0. The false argument keeps the
            // filter's memory.
            filter->setCoefficients(1.0 - m_damp, -m_damp, false);
        }
    }
}

void ReverbModel::setRoomSize(float roomSize) {
    m_roomSize = roomSize;
    update();
}

void ReverbModel::setDamp(float damp) {
    m_damp = damp;
    update();
}

void ReverbModel::setWet(float wet) {
    m_wet = wet;
    update();
}

void ReverbModel::setWidth(float width) {
    m_width = width;
    update();
}

void ReverbModel::setHighCut(float highCut) {
    m_highCut = highCut;
    // The mapping is linear in cents: highCut 0 gives 13500 cents and 1 gives 7000. A negative
    // value goes past 13500, where the filter turns off.
    setHighCutCents(13500.0 - 6500.0 * static_cast<double>(highCut));
}

void ReverbModel::setHighCutCents(double cents) {
    // The cutoff is 8.176 Hz times 2^(cents/1200), as a fraction of the sample rate.
    const double cutoff = cents > 13500.0 ? 1.0 : 8.176 * std::pow(2.0, cents / 1200.0) / m_sampleRate;
    // Near half the rate, tan(π·cutoff) grows without bound. The filter is skipped there and its
    // memory is left as it is.
    m_highCutActive = cutoff < 0.499;
    if (!m_highCutActive) {
        return;
    }
    const double k = std::tan(std::numbers::pi * cutoff);
    const double kk = k * k;
    const double norm = 1.0 / (1.0 + k + kk);
    // The DC gain is (a0 + a1 + a0)/(1 + b1 + b2) = 4kk/4kk = 1, so low frequencies pass
    // unchanged.
    m_a0 = kk * norm;
    m_a1 = 2.0 * m_a0;
    m_b1 = 2.0 * (kk - 1.0) * norm;
    m_b2 = (1.0 - k + kk) * norm;
}

unsigned long ReverbModel::getDelayLength(int side, int index) const {
    // & 1 maps any side number to 0 or 1.
    const Side& lines = m_sides[side & 1];
    if (index >= 0 && index < Combs) {
        return lines.combDelays[static_cast<size_t>(index)]->getDelay();
    }
    if (index >= Combs && index < Combs + AllPasses) {
        return lines.allPassDelays[static_cast<size_t>(index - Combs)]->getDelay();
    }
    return 0;
}

void ReverbModel::clearState() {
    for (Side& side : m_sides) {
        for (auto& delay : side.combDelays) {
            delay->clear();
        }
        for (auto& filter : side.combFilters) {
            filter->clear();
        }
        for (auto& delay : side.allPassDelays) {
            delay->clear();
        }
    }
    m_z1 = 0.0;
    m_z2 = 0.0;
}

float ReverbModel::processSide(Side& side, double input) {
    float sum = 0.0f;
    for (int i = 0; i < Combs; ++i) {
        stk::Delay& delay = *side.combDelays[static_cast<size_t>(i)];
        // nextOut reads the sample that the coming tick will drop out.
        const double filtered = side.combFilters[static_cast<size_t>(i)]->tick(delay.nextOut());
        const double y = input + static_cast<double>(m_roomSize) * filtered;
        delay.tick(y);
        sum += static_cast<float>(y);
    }
    for (auto& delay : side.allPassDelays) {
        const double delayed = delay->nextOut();
        const double v = static_cast<double>(sum) + 0.5 * delayed;
        delay->tick(v);
        // 1.5·delayed − v works out to delayed − sum.
        sum = static_cast<float>(1.5 * delayed - v);
    }
    return sum;
}

void ReverbModel::process(float& left, float& right) {
    // Both inputs feed one mono signal, and the small gain keeps the eight summed combs in range.
    double x = (static_cast<double>(left) + static_cast<double>(right)) * static_cast<double>(m_gain);
    if (m_highCutActive) {
        // Transposed direct form II, with the state in m_z1 and m_z2.
        const double out = x * m_a0 + m_z1;
        m_z1 = x * m_a1 + m_z2 - m_b1 * out;
        m_z2 = x * m_a0 - m_b2 * out;
        x = out;
    }
    const float sumLeft = processSide(m_sides[0], x);
    const float sumRight = processSide(m_sides[1], x);
    // The dry values are taken before the frame is overwritten.
    const float dryLeft = left;
    const float dryRight = right;
    left = sumLeft * m_wet1 + sumRight * m_wet2 + dryLeft * m_dry;
    right = sumRight * m_wet1 + sumLeft * m_wet2 + dryRight * m_dry;
}

} // namespace Qvk
