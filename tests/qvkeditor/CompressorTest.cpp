#include "qvkeditor/effect/Effect_Compressor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using namespace Qvk;

// Runs a square tone of constant magnitude (period 100 frames) through both sides for two seconds and returns the
// settled gain change in dB on the left and the right.
void SettledChangeDb(Effect_Compressor& compressor, float leftDb, float rightDb, float& leftChange,
                     float& rightChange) {
    const float leftLevel = std::pow(10.0f, leftDb / 20.0f);
    const float rightLevel = std::pow(10.0f, rightDb / 20.0f);
    for (int i = 0; i < 88200; ++i) {
        const float sign = (i / 50) % 2 == 0 ? 1.0f : -1.0f;
        float left = sign * leftLevel;
        float right = sign * rightLevel;
        compressor.process(&left, &right, 1);
        leftChange = 20.0f * std::log10(left / (sign * leftLevel));
        rightChange = 20.0f * std::log10(right / (sign * rightLevel));
    }
}

TEST(CompressorTest, SteadyToneGainReductionFollowsThresholdRatioAndKnee) {
    struct Case {
        float threshold;
        float ratio;
        float knee;
        float inputDb;
        float expectedDb; // settled change
    };
    const Case cases[] = {
        // Hard knee: T + (x - T) / R above the threshold, nothing at or below it.
        {-20.0f, 4.0f, 0.0f, -8.0f, -9.0f},
        {-20.0f, 4.0f, 0.0f, -20.0f, 0.0f},
        {-20.0f, 4.0f, 0.0f, -30.0f, 0.0f},
        {-20.0f, 2.0f, 0.0f, -4.0f, -8.0f},
        {-20.0f, 1.0f, 0.0f, -4.0f, 0.0f}, // ratio 1 never compresses
        // Soft knee of 6 dB: (1/R - 1) (x - T + W/2)^2 / 2W inside it.
        {-20.0f, 4.0f, 6.0f, -23.5f, 0.0f},       // below the knee
        {-20.0f, 4.0f, 6.0f, -20.0f, -0.5625f},   // at the threshold: -0.75 * 9 / 12
        {-20.0f, 4.0f, 6.0f, -17.5f, -1.890625f}, // -0.75 * 30.25 / 12
        {-20.0f, 4.0f, 6.0f, -10.0f, -7.5f},      // above the knee
        // The top edge of the knee (exactly 0 dBFS here) joins the straight part: -6 + 6 / 4 = -4.5.
        {-6.0f, 4.0f, 12.0f, 0.0f, -4.5f},
        // Defaults' knee of 1 dB at -10 dB, ratio 10.
        {-10.0f, 10.0f, 1.0f, -2.0f, -7.2f},
        {-10.0f, 10.0f, 1.0f, -10.0f, -0.1125f},
    };
    for (const Case& c : cases) {
        Effect_Compressor compressor;
        compressor.setThreshold(c.threshold);
        compressor.setRatio(c.ratio);
        compressor.setKneeWidth(c.knee);
        float leftChange = 0.0f;
        float rightChange = 0.0f;
        SettledChangeDb(compressor, c.inputDb, c.inputDb, leftChange, rightChange);
        EXPECT_NEAR(leftChange, c.expectedDb, 0.01f)
            << "T " << c.threshold << " R " << c.ratio << " W " << c.knee << " in " << c.inputDb;
        EXPECT_NEAR(rightChange, c.expectedDb, 0.01f)
            << "T " << c.threshold << " R " << c.ratio << " W " << c.knee << " in " << c.inputDb;
    }
}

TEST(CompressorTest, MakeupGainAndSeparateSides) {
    // Automatic make-up for -10 dB and ratio 10 is +9 dB; a quiet tone comes out 9 dB louder.
    Effect_Compressor compressor;
    compressor.setAutoMakeupGain(true);
    EXPECT_NEAR(compressor.getMakeupGain(), 9.0f, 1e-4f);
    // A loud left side is pulled down without touching a quiet right side.
    float leftChange = 0.0f;
    float rightChange = 0.0f;
    SettledChangeDb(compressor, -2.0f, -30.0f, leftChange, rightChange);
    EXPECT_NEAR(leftChange, 9.0f - 7.2f, 0.01f);
    EXPECT_NEAR(rightChange, 9.0f, 0.01f);
}

TEST(CompressorTest, AttackTakesItsTimeFromTenToNinetyPercent) {
    Effect_Compressor compressor;
    compressor.setKneeWidth(0.0f);
    compressor.setAttackSec(0.05f);
    // A step to 0 dBFS wants -9 dB (threshold -10, ratio 10); count frames from 10 % to 90 % of it.
    int tenPercent = -1;
    int ninetyPercent = -1;
    for (int i = 0; i < 44100 && ninetyPercent < 0; ++i) {
        float left = 1.0f;
        float right = 1.0f;
        compressor.process(&left, &right, 1);
        const float change = -20.0f * std::log10(left);
        if (tenPercent < 0 && change >= 0.9f) {
            tenPercent = i;
        }
        if (change >= 8.1f) {
            ninetyPercent = i;
        }
    }
    ASSERT_GE(tenPercent, 0);
    ASSERT_GE(ninetyPercent, 0);
    EXPECT_NEAR(ninetyPercent - tenPercent, 0.05 * 44100, 3.0);
}

// Frames the gain change takes to cross from 10 % to 90 % of the way between `from` and `to` dB while a
// constant `levelDb` tone plays; -1 when it does not get there within two seconds.
int TenToNinetyFrames(Effect_Compressor& compressor, float levelDb, float from, float to, int rate) {
    const float level = std::pow(10.0f, levelDb / 20.0f);
    const float tenPercent = from + 0.1f * (to - from);
    const float ninetyPercent = from + 0.9f * (to - from);
    const auto reached = [&](float change, float mark) { return to < from ? change <= mark : change >= mark; };
    int tenAt = -1;
    for (int i = 0; i < 2 * rate; ++i) {
        float left = level;
        float right = level;
        compressor.process(&left, &right, 1);
        const float change = 20.0f * std::log10(left / level);
        if (tenAt < 0 && reached(change, tenPercent)) {
            tenAt = i;
        }
        if (reached(change, ninetyPercent)) {
            return tenAt < 0 ? -1 : i - tenAt;
        }
    }
    return -1;
}

TEST(CompressorTest, AttackAndReleaseTimesHoldAtEachRate) {
    // Hard knee at -10 dB, ratio 10: 0 dBFS wants -9 dB; -40 dBFS wants nothing, so the gain recovers.
    struct Case {
        int rate;
        float attack;
        float release;
    };
    for (const Case c : {Case{44100, 0.01f, 0.2f}, Case{48000, 0.005f, 0.5f}, Case{96000, 0.02f, 0.1f}}) {
        Effect_Compressor compressor;
        compressor.setSampleFreq(c.rate);
        compressor.setKneeWidth(0.0f);
        compressor.setAttackSec(c.attack);
        compressor.setReleaseSec(c.release);
        const int attack = TenToNinetyFrames(compressor, 0.0f, 0.0f, -9.0f, c.rate);
        // Let the attack finish before the level drops.
        for (int i = 0; i < c.rate; ++i) {
            float left = 1.0f;
            float right = 1.0f;
            compressor.process(&left, &right, 1);
        }
        const int release = TenToNinetyFrames(compressor, -40.0f, -9.0f, 0.0f, c.rate);
        EXPECT_NEAR(attack, c.attack * static_cast<float>(c.rate), 3.0f) << c.rate;
        EXPECT_NEAR(release, c.release * static_cast<float>(c.rate), 3.0f) << c.rate;
    }
}

TEST(CompressorTest, AutomaticMakeupReplacesADirectOneAtTheNextRecomputation) {
    struct Case {
        const char* change;
        std::function<void(Effect_Compressor&)> apply;
        float makeup; // afterwards
    };
    const Case cases[] = {
        {"threshold", [](Effect_Compressor& c) { c.setThreshold(-20.0f); }, 18.0f},
        {"ratio", [](Effect_Compressor& c) { c.setRatio(2.0f); }, 5.0f},
        {"attack", [](Effect_Compressor& c) { c.setAttackSec(0.02f); }, 9.0f},
        {"release", [](Effect_Compressor& c) { c.setReleaseSec(0.3f); }, 9.0f},
        {"sample rate", [](Effect_Compressor& c) { c.setSampleFreq(48000); }, 9.0f},
        {"knee", [](Effect_Compressor& c) { c.setKneeWidth(3.0f); }, 2.0f},     // stores only
        {"make-up", [](Effect_Compressor& c) { c.setMakeupGain(4.0f); }, 4.0f}, // stores only
    };
    for (const Case& c : cases) {
        Effect_Compressor compressor;
        compressor.setAutoMakeupGain(true);
        compressor.setMakeupGain(2.0f);
        EXPECT_FLOAT_EQ(compressor.getMakeupGain(), 2.0f) << c.change;
        c.apply(compressor);
        EXPECT_NEAR(compressor.getMakeupGain(), c.makeup, 1e-4f) << c.change;
    }
    // Switched off, a direct make-up gain stays whatever changes.
    Effect_Compressor manual;
    manual.setMakeupGain(2.0f);
    manual.setThreshold(-20.0f);
    manual.setRatio(4.0f);
    EXPECT_FLOAT_EQ(manual.getMakeupGain(), 2.0f);
}

} // namespace
