#include "qvkeditor/effect/Effect_Reverb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace Qvk;

struct ImpulseResponse {
    std::vector<float> left;
    std::vector<float> right;
};

// Wet-only response of a reverb to a unit impulse on the left input.
ImpulseResponse RenderImpulse(Effect_Reverb& reverb, int frames) {
    reverb.setEffectMix(1.0f);
    reverb.setDry(0.0f);
    ImpulseResponse response;
    response.left.resize(static_cast<size_t>(frames));
    response.right.resize(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        float left = i == 0 ? 1.0f : 0.0f;
        float right = 0.0f;
        reverb.process(&left, &right, 1);
        response.left[static_cast<size_t>(i)] = left;
        response.right[static_cast<size_t>(i)] = right;
    }
    return response;
}

// Reverberation time in seconds (60 dB decay) from the Schroeder backward integral, fitted between -5 and -25 dB.
double Rt60(const std::vector<float>& response, int rate) {
    std::vector<double> remaining(response.size() + 1, 0.0);
    for (size_t i = response.size(); i-- > 0;) {
        remaining[i] = remaining[i + 1] + static_cast<double>(response[i]) * response[i];
    }
    const double total = remaining[0];
    auto firstBelow = [&](double db) {
        for (size_t i = 0; i < response.size(); ++i) {
            if (10.0 * std::log10(remaining[i] / total) <= db) {
                return static_cast<double>(i);
            }
        }
        return static_cast<double>(response.size());
    };
    return 3.0 * (firstBelow(-25.0) - firstBelow(-5.0)) / rate;
}

double Energy(const std::vector<float>& samples, size_t from, size_t to) {
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) {
        sum += static_cast<double>(samples[i]) * samples[i];
    }
    return sum;
}

TEST(ReverbTest, ImpulseTailIsStereoAndAsLongAsTheRoomSize) {
    // Comb feedback g = 0.28 room + 0.7 with undamped combs: a comb of d samples falls 60 dB in
    // 3 d / -log10(g) samples; the combs are 1116 to 1617 samples long at 44100 Hz.
    const int rate = 44100;
    double previous = 0.0;
    for (const float room : {0.0f, 0.5f, 0.75f}) {
        SCOPED_TRACE(testing::Message() << "room " << room);
        const double feedback = 0.28 * room + 0.7;
        const double shortest = 3.0 * 1116.0 / -std::log10(feedback) / rate;
        const double longest = 3.0 * (1617.0 + 23.0) / -std::log10(feedback) / rate;

        Effect_Reverb reverb;
        reverb.setRoomSize(room);
        reverb.setDamping(0.0f);
        const int frames = static_cast<int>(1.5 * longest * rate);
        const ImpulseResponse response = RenderImpulse(reverb, frames);

        for (const auto* side : {&response.left, &response.right}) {
            const double rt60 = Rt60(*side, rate);
            EXPECT_GT(rt60, 0.85 * shortest);
            EXPECT_LT(rt60, 1.15 * longest);
            // Still sounding in the middle of its decay, and down by well over 60 dB from its start at 1.5 times it.
            const size_t half = static_cast<size_t>(0.5 * shortest * rate);
            EXPECT_GT(Energy(*side, half, half + 4410), 1e-4 * Energy(*side, 0, 4410));
            const double earlyPeak = Energy(*side, 0, 4410) / 4410;
            const double lastPeak = Energy(*side, side->size() - 4410, side->size()) / 4410;
            EXPECT_LT(10.0 * std::log10(lastPeak / earlyPeak), -60.0);
        }
        // The two sides differ (their delays do), so the tail is stereo, not a copy.
        double cross = 0.0;
        for (size_t i = 0; i < response.left.size(); ++i) {
            cross += static_cast<double>(response.left[i]) * response.right[i];
        }
        const double correlation = cross / std::sqrt(Energy(response.left, 0, response.left.size()) *
                                                     Energy(response.right, 0, response.right.size()));
        EXPECT_LT(std::fabs(correlation), 0.5);

        // A larger room rings longer.
        const double rt60 = Rt60(response.left, rate);
        EXPECT_GT(rt60, previous);
        previous = rt60;
    }
}

TEST(ReverbTest, TailLengthInSecondsHoldsAtAnotherRate) {
    Effect_Reverb at44;
    at44.setRoomSize(0.5f);
    at44.setDamping(0.0f);
    Effect_Reverb at96;
    at96.setSampleFreq(96000);
    at96.setRoomSize(0.5f);
    at96.setDamping(0.0f);
    const double rt44 = Rt60(RenderImpulse(at44, 2 * 44100).left, 44100);
    const double rt96 = Rt60(RenderImpulse(at96, 2 * 96000).left, 96000);
    EXPECT_NEAR(rt96 / rt44, 1.0, 0.05);
}

TEST(ReverbTest, WidthSetsHowMuchOfEachSideCrossesOver) {
    // Width w: each output takes (w / 2 + 0.5) of its own side's reverberation and (1 - w) / 2 of the other's.
    // At 0 both outputs carry the same mix; at 1 each carries only its own, and the sides differ most.
    double previousDifference = -1.0;
    for (const float width : {0.0f, 0.5f, 1.0f}) {
        Effect_Reverb reverb;
        reverb.setWidth(width);
        const ImpulseResponse response = RenderImpulse(reverb, 20000);
        double difference = 0.0;
        for (size_t i = 0; i < response.left.size(); ++i) {
            const double d = static_cast<double>(response.left[i]) - response.right[i];
            difference += d * d;
        }
        if (width == 0.0f) {
            EXPECT_EQ(response.left, response.right);
        }
        EXPECT_GT(difference, previousDifference) << width;
        previousDifference = difference;
    }
    // Width 1 gives each side's reverberation alone, so any other width is a blend of those two outputs.
    Effect_Reverb full;
    full.setWidth(1.0f);
    Effect_Reverb half;
    half.setWidth(0.5f);
    const ImpulseResponse a = RenderImpulse(full, 5000);
    const ImpulseResponse b = RenderImpulse(half, 5000);
    for (size_t i = 0; i < a.left.size(); ++i) {
        ASSERT_NEAR(b.left[i], 0.75f * a.left[i] + 0.25f * a.right[i], 1e-6f) << i;
    }
}

} // namespace
