// The chorus measured on rendered buffers: where its echoes land, how loud they are and how they spread.
#include "qvkeditor/effect/ChorusVoice.h"
#include "qvkeditor/effect/Effect_Chorus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Qvk::ChorusVoice;
using Qvk::Effect_Chorus;

struct Stereo {
    std::vector<float> left;
    std::vector<float> right;
};

Stereo Render(Effect_Chorus& chorus, const std::vector<float>& left, const std::vector<float>& right) {
    Stereo out;
    out.left.reserve(left.size());
    out.right.reserve(left.size());
    for (size_t i = 0; i < left.size(); ++i) {
        float l = left[i];
        float r = right[i];
        chorus.process(&l, &r, 1);
        out.left.push_back(l);
        out.right.push_back(r);
    }
    return out;
}

// Deterministic noise in -0.5..0.5.
std::vector<float> Noise(size_t frames, unsigned seed) {
    std::vector<float> samples(frames);
    for (float& s : samples) {
        seed = seed * 1664525u + 1013904223u;
        s = static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) - 0.5f;
    }
    return samples;
}

// Index of the largest value in [from, to).
size_t Peak(const std::vector<float>& samples, size_t from, size_t to) {
    return static_cast<size_t>(std::max_element(samples.begin() + static_cast<std::ptrdiff_t>(from),
                                                samples.begin() + static_cast<std::ptrdiff_t>(to)) -
                               samples.begin());
}

double Sum(const std::vector<float>& samples, size_t from, size_t to) {
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) {
        sum += samples[i];
    }
    return sum;
}

// The LFO: a triangle between -1 and 1 that starts at 0, rising by 1.2 / rate per sample.
double Triangle(double phase) {
    const double x = std::fmod(phase, 4.0);
    return x <= 1.0 ? x : x <= 3.0 ? 2.0 - x : x - 4.0;
}

TEST(ChorusTest, EchoDelaysSweepAsOppositeTrianglesAroundSixMilliseconds) {
    // An impulse on the left every 2048 frames for a little over one LFO period (4 * 44100 / 1.2 frames).
    // Each line's echo lands after its current delay; the line panned left (0.25) rises from the centre,
    // the one panned right (0.75) falls, so the left output's peak follows the first and the right's the
    // second.
    constexpr double Rate = 44100.0;
    constexpr double Centre = 0.006025 * Rate; // 265.7 samples
    constexpr double Depth = 0.9 * Centre;
    constexpr size_t Spacing = 2048;
    constexpr size_t Probes = 74;
    std::vector<float> input(Spacing * Probes, 0.0f);
    for (size_t p = 0; p < Probes; ++p) {
        input[p * Spacing] = 1.0f;
    }
    Effect_Chorus chorus;
    const Stereo out = Render(chorus, input, std::vector<float>(input.size(), 0.0f));

    double longest = 0.0;
    double shortest = 1e9;
    for (size_t p = 0; p < Probes; ++p) {
        const size_t start = p * Spacing;
        // The direct sound at the impulse itself is larger than either echo: look after it.
        const auto leftDelay = static_cast<double>(Peak(out.left, start + 1, start + Spacing) - start);
        const auto rightDelay = static_cast<double>(Peak(out.right, start + 1, start + Spacing) - start);
        // The delay read when the echo comes out, a few hundred samples after the impulse.
        const auto expected = [&](double sign) {
            double delay = Centre;
            for (int pass = 0; pass < 3; ++pass) {
                delay = Centre + sign * Depth * Triangle((static_cast<double>(start) + delay + 1.0) * 1.2 / Rate);
            }
            return delay;
        };
        EXPECT_NEAR(leftDelay, expected(1.0), 3.0) << "impulse at " << start;
        EXPECT_NEAR(rightDelay, expected(-1.0), 3.0) << "impulse at " << start;
        longest = std::max({longest, leftDelay, rightDelay});
        shortest = std::min({shortest, leftDelay, rightDelay});
    }
    // 0.6 to 11.4 ms; the probes fall within a few samples of the turning points.
    EXPECT_NEAR(longest, Centre + Depth, 8.0);
    EXPECT_NEAR(shortest, Centre - Depth, 8.0);
}

TEST(ChorusTest, DirectSoundEchoesAndFeedbackHaveTheirLevels) {
    // Each line outputs half the input plus half its delayed signal, the line pans 1:3 and 3:1, and the
    // voice's level halves the sum: the direct sound is 0.25 on both sides, each first echo 0.1875 on its
    // own side and 0.0625 on the other, and each further echo 0.2 times the one before.
    std::vector<float> impulse(700, 0.0f);
    impulse[0] = 1.0f;
    Effect_Chorus chorus;
    const Stereo out = Render(chorus, impulse, std::vector<float>(impulse.size(), 0.0f));
    EXPECT_FLOAT_EQ(out.left[0], 0.25f);
    EXPECT_FLOAT_EQ(out.right[0], 0.25f);
    // The first echoes arrive after about 264 (falling line) and 267 samples (rising line).
    for (const auto* side : {&out.left, &out.right}) {
        for (size_t i = 1; i < 262; ++i) {
            ASSERT_EQ((*side)[i], 0.0f) << "frame " << i;
        }
        EXPECT_NEAR(Sum(*side, 262, 272), 0.25, 0.005);
        for (size_t i = 272; i < 520; ++i) {
            ASSERT_EQ((*side)[i], 0.0f) << "frame " << i;
        }
        EXPECT_NEAR(Sum(*side, 520, 545), 0.2 * 0.25, 0.002);
    }
    // The rising line is panned left: its echo comes later there than on the right.
    EXPECT_GT(Peak(out.left, 262, 272), Peak(out.right, 262, 272));
    EXPECT_NEAR(Sum(out.left, 266, 272), 0.1875, 0.005);
    EXPECT_NEAR(Sum(out.right, 262, 266), 0.1875, 0.005);
}

TEST(ChorusTest, BothVoicesSumTheSidesAndSpreadThemIntoStereo) {
    // The two voices are set up alike and run in step, so the output depends on left + right only: a
    // signal on either side alone comes out the same, on both sides.
    const std::vector<float> signal = Noise(20000, 7);
    const std::vector<float> other = Noise(20000, 11);
    const std::vector<float> silence(signal.size(), 0.0f);
    std::vector<float> sum(signal.size());
    for (size_t i = 0; i < signal.size(); ++i) {
        sum[i] = signal[i] + other[i];
    }
    Effect_Chorus leftOnly;
    Effect_Chorus rightOnly;
    Effect_Chorus both;
    Effect_Chorus summed;
    const Stereo fromLeft = Render(leftOnly, signal, silence);
    const Stereo fromRight = Render(rightOnly, silence, signal);
    const Stereo fromBoth = Render(both, signal, other);
    const Stereo fromSum = Render(summed, sum, silence);
    double leftEnergy = 0.0;
    double rightEnergy = 0.0;
    double difference = 0.0;
    for (size_t i = 0; i < signal.size(); ++i) {
        ASSERT_EQ(fromLeft.left[i], fromRight.left[i]) << "frame " << i;
        ASSERT_EQ(fromLeft.right[i], fromRight.right[i]) << "frame " << i;
        ASSERT_NEAR(fromBoth.left[i], fromSum.left[i], 1e-5f) << "frame " << i;
        ASSERT_NEAR(fromBoth.right[i], fromSum.right[i], 1e-5f) << "frame " << i;
        leftEnergy += static_cast<double>(fromLeft.left[i]) * fromLeft.left[i];
        rightEnergy += static_cast<double>(fromLeft.right[i]) * fromLeft.right[i];
        const double d = fromLeft.left[i] - fromLeft.right[i];
        difference += d * d;
    }
    // Equally loud on both sides, yet not a copy: the lines move apart.
    EXPECT_NEAR(leftEnergy / rightEnergy, 1.0, 0.05);
    EXPECT_GT(difference, 0.01 * leftEnergy);

    // Silence in, silence out.
    Effect_Chorus quiet;
    const Stereo nothing = Render(quiet, silence, silence);
    for (size_t i = 0; i < silence.size(); ++i) {
        ASSERT_EQ(nothing.left[i], 0.0f);
        ASSERT_EQ(nothing.right[i], 0.0f);
    }
}

TEST(ChorusTest, StreamRateLeavesItSetUpFor44100) {
    const std::vector<float> left = Noise(6000, 3);
    const std::vector<float> right = Noise(6000, 5);
    Effect_Chorus reference;
    const Stereo expected = Render(reference, left, right);
    for (const int rate : {22050, 48000, 96000}) {
        Effect_Chorus chorus;
        chorus.setSampleFreq(rate);
        EXPECT_EQ(chorus.getSampleFreq(), rate);
        const Stereo out = Render(chorus, left, right);
        EXPECT_EQ(out.left, expected.left) << rate;
        EXPECT_EQ(out.right, expected.right) << rate;
    }
}

TEST(ChorusTest, InitStartsAVoiceAfreshAtItsRate) {
    const std::vector<float> input = Noise(5000, 13);
    for (const float rate : {44100.0f, 48000.0f}) {
        ChorusVoice fresh;
        fresh.init(rate);
        ChorusVoice used;
        used.init(44100.0f);
        for (const float x : Noise(30000, 17)) {
            used.process(x);
        }
        used.init(rate); // empties the lines and restarts the LFOs
        for (size_t i = 0; i < input.size(); ++i) {
            const float returned = used.process(input[i]);
            fresh.process(input[i]);
            ASSERT_EQ(returned, used.getLeft());
            ASSERT_EQ(used.getLeft(), fresh.getLeft()) << rate << " frame " << i;
            ASSERT_EQ(used.getRight(), fresh.getRight()) << rate << " frame " << i;
        }
    }
}

TEST(ChorusTest, DelayStopsAtTheEndOfTheLine) {
    // At 300 kHz the rising line would want more than its 2400 samples once its LFO passes about 0.36
    // (from frame 91000 on); the echo then comes from the line's far end instead of wrapping round.
    ChorusVoice voice;
    voice.init(300000.0f);
    for (int i = 0; i < 125000; ++i) {
        voice.process(0.0f);
    }
    std::vector<float> left;
    std::vector<float> right;
    for (int i = 0; i < 3000; ++i) {
        voice.process(i == 0 ? 1.0f : 0.0f);
        ASSERT_TRUE(std::isfinite(voice.getLeft()) && std::isfinite(voice.getRight()));
        left.push_back(voice.getLeft());
        right.push_back(voice.getRight());
    }
    const size_t echo = Peak(left, 1, left.size());
    EXPECT_GE(echo, 2399u);
    EXPECT_LE(echo, 2400u);
    // The falling line is well inside: about 1807 - 1627 * 0.5 samples.
    EXPECT_NEAR(static_cast<double>(Peak(right, 1, right.size())), 994.0, 5.0);
    EXPECT_NEAR(Sum(left, 2399, 2401), 0.1875, 0.005);
}

} // namespace
