// The limiter measured on rendered buffers, and parameter changes that wait for the block to end.
#include "qvkeditor/effect/Effect_Limiter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace {

using Qvk::Effect_Limiter;

std::vector<float> Limit(Effect_Limiter& limiter, const std::vector<float>& input) {
    std::vector<float> out;
    out.reserve(input.size());
    for (const float x : input) {
        float left = x;
        float right = -x;
        limiter.process(&left, &right, 1);
        EXPECT_EQ(left, -right);
        out.push_back(left);
    }
    return out;
}

TEST(LimiterBlockTest, NeverExceedsItsCeilingOnPeaksFarAboveIt) {
    // Quiet sine with bursts at 20x full scale, lone spikes and a square wave at 50x.
    std::vector<float> input;
    for (int i = 0; i < 44100; ++i) {
        float x = 0.3f * std::sin(static_cast<float>(i) * 0.07f);
        if (i % 5000 < 300) {
            x *= 66.0f;
        }
        if (i % 777 == 0) {
            x = i % 2 == 0 ? 40.0f : -40.0f;
        }
        if (i > 40000) {
            x = (i / 10) % 2 == 0 ? 50.0f : -50.0f;
        }
        input.push_back(x);
    }
    struct Setting {
        float threshold;
        float ceiling;
    };
    for (const Setting s : {Setting{0.0f, -1.0f}, Setting{5.0f, 0.0f}, Setting{-12.0f, -3.0f}}) {
        Effect_Limiter limiter;
        limiter.setThreshold(s.threshold);
        limiter.setCeiling(s.ceiling);
        const float ceiling = std::pow(10.0f, s.ceiling / 20.0f);
        const std::vector<float> out = Limit(limiter, input);
        float peak = 0.0f;
        for (const float y : out) {
            peak = std::max(peak, std::fabs(y));
        }
        EXPECT_LE(peak, ceiling * (1.0f + 1e-6f)) << s.threshold << " " << s.ceiling;
        EXPECT_GT(peak, 0.5f * ceiling);
        EXPECT_LE(limiter.getOutputVoltageLeft(), ceiling * (1.0f + 1e-6f));
        EXPECT_FLOAT_EQ(limiter.getInputVoltageLeft(), 50.0f);
    }
}

TEST(LimiterBlockTest, PassesQuietSignalsUnchangedButForTheLookAhead) {
    // Ceiling 0 dB: the signal below the threshold comes out as it went in, 44 samples late.
    for (const float threshold : {0.0f, 5.0f}) {
        Effect_Limiter limiter;
        limiter.setThreshold(threshold);
        limiter.setCeiling(0.0f);
        std::vector<float> input;
        for (int i = 0; i < 4000; ++i) {
            input.push_back(0.8f * std::sin(static_cast<float>(i) * 0.031f) * std::cos(static_cast<float>(i) * 0.002f));
        }
        const std::vector<float> out = Limit(limiter, input);
        for (size_t i = 45; i < out.size(); ++i) {
            ASSERT_NEAR(out[i], input[i - 44], 1e-6f) << "threshold " << threshold << " sample " << i;
        }
    }
}

TEST(LimiterBlockTest, ASetterWaitsForTheBlockThatHoldsTheLock) {
    Effect_Limiter limiter;
    limiter.setCeiling(0.0f);
    std::atomic<bool> started{false};
    std::atomic<bool> done{false};
    std::thread ui;
    {
        // Stands in for the mixer, which holds the lock over a whole block.
        const auto block = limiter.lockParameters();
        ui = std::thread([&] {
            started = true;
            limiter.setAttackSec(0.002f); // restarts the engines: must not happen mid-block
            limiter.setThreshold(-6.0f);
            done = true;
        });
        for (int spin = 0; !started && spin < 100000000; ++spin) {
            std::this_thread::yield();
        }
        ASSERT_TRUE(started);
        // The whole block runs with the old settings: 0.5 passes 44 samples late at unit gain.
        std::vector<float> out;
        for (int i = 0; i < 512; ++i) {
            float left = 0.5f;
            float right = 0.5f;
            limiter.process(&left, &right, 1);
            out.push_back(left);
        }
        EXPECT_FALSE(done);
        for (size_t i = 45; i < out.size(); ++i) {
            ASSERT_NEAR(out[i], 0.5f, 1e-6f) << i;
        }
    }
    ui.join();
    EXPECT_TRUE(done);
    EXPECT_NEAR(limiter.getThreshold(), -6.0f, 1e-4f);
    EXPECT_FLOAT_EQ(limiter.getAttackSec(), 0.002f);
    // The next block starts from silence with the new settings: peaks of 1.0 settle at 1.0 again (the
    // threshold of 0.5 is scaled back up to the 0 dB ceiling).
    float last = 0.0f;
    for (int i = 0; i < 2000; ++i) {
        float left = 1.0f;
        float right = 1.0f;
        limiter.process(&left, &right, 1);
        EXPECT_LE(left, 1.0f + 1e-6f);
        last = left;
    }
    EXPECT_NEAR(last, 1.0f, 1e-4f);
}

} // namespace
