/*
 * Checks the effect classes: base defaults and rate-change notification, creation by class name
 * through SClassFactory, volumeSafetyCheck for each kind, and the signal behaviour of limiter,
 * reverb, compressor, chorus and equalizer, measured by feeding samples one frame at a time.
 * Further tests cover JSON parameter load and save, marking the owning project modified, setters
 * racing blocks run under lockParameters, and out-of-range values read from a file. SineGainDb,
 * Saved and SavedKeys turn an effect's output or saved parameters into numbers or text for
 * comparison, and JsonTree frees a parsed tree at the end of its scope.
 */
#include "qvkeditor/effect/Effect.h"
#include "orvcore/json/SJson.h"
#include "orvcore/json/SJsonObject.h"
#include "orvcore/json/SJsonValue.h"
#include "orvcore/reflect/SClassFactory.h"
#include "qvkeditor/effect/Effect_Chorus.h"
#include "qvkeditor/effect/Effect_Compressor.h"
#include "qvkeditor/effect/Effect_Equalizer.h"
#include "qvkeditor/effect/Effect_Limiter.h"
#include "qvkeditor/effect/Effect_Reverb.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Qvk;

// Counts rebuilds of the rate-dependent state.
class RateCountingEffect : public Effect {
public:
    // Number of onSampleFreqChanged calls since construction.
    int rebuilds = 0;

protected:
    // Only counts; the test expects the base class to call this only when the rate actually
    // changes.
    void onSampleFreqChanged(int) override { ++rebuilds; }
};

TEST(EffectTest, BaseDefaultsAndMeters) {
    RateCountingEffect effect;
    EXPECT_TRUE(effect.isEnabled());
    EXPECT_FLOAT_EQ(effect.getMix(), 1.0f);
    // The default rate is 44100 Hz; a bare Effect has no channel, no volume risk and the display
    // name "Effect".
    EXPECT_EQ(effect.getSampleFreq(), 44100);
    EXPECT_EQ(effect.getChannel(), nullptr);
    EXPECT_FALSE(effect.volumeSafetyCheck());
    EXPECT_EQ(effect.getDisplayName(), Orv::U8String("Effect"));

    // Setting the current rate again does not notify; 48000 twice notifies once, for the first
    // change.
    effect.setSampleFreq(44100);
    EXPECT_EQ(effect.rebuilds, 0);
    effect.setSampleFreq(48000);
    effect.setSampleFreq(48000);
    EXPECT_EQ(effect.rebuilds, 1);
    EXPECT_EQ(effect.getSampleFreq(), 48000);

    // No channel: setters change the value without touching any project.
    effect.setMix(0.25f);
    effect.setEnabled(false);
    EXPECT_FLOAT_EQ(effect.getMix(), 0.25f);
    EXPECT_FALSE(effect.isEnabled());

    Effect_Limiter limiter;
    float left = 0.5f;
    float right = -0.75f;
    // One frame through a limiter records its input meters as magnitudes: the right input of -0.75
    // reads 0.75.
    limiter.process(&left, &right, 1);
    EXPECT_FLOAT_EQ(limiter.getInputVoltageLeft(), 0.5f);
    EXPECT_FLOAT_EQ(limiter.getInputVoltageRight(), 0.75f);
    // Clearing zeroes both input and both output meters.
    limiter.clearVoltageVisualization();
    EXPECT_EQ(limiter.getInputVoltageLeft(), 0.0f);
    EXPECT_EQ(limiter.getInputVoltageRight(), 0.0f);
    EXPECT_EQ(limiter.getOutputVoltageLeft(), 0.0f);
    EXPECT_EQ(limiter.getOutputVoltageRight(), 0.0f);
}

TEST(EffectTest, KindsAreCreatedByClassNameWithTheirDisplayNames) {
    struct Case {
        const char* className;
        const char* displayName;
    };
    // Each registered class name and the display name its instance reports.
    const Case cases[] = {
        {"Effect_Chorus", "合唱"},    {"Effect_Compressor", "压缩器"}, {"Effect_Equalizer", "均衡器"},
        {"Effect_Limiter", "限幅器"}, {"Effect_Reverb", "混响"},
    };
    for (const Case& c : cases) {
        Orv::SClass* const record = Orv::SClassFactory::GetClass(c.className);
        ASSERT_NE(record, nullptr) << c.className;
        EXPECT_TRUE(record->isDescendantOf(Effect::StaticClass())) << c.className;
        // newInstance returns the reflection base type; the dynamic_cast checks it really is an
        // Effect, and destroy() releases it through that base rather than delete.
        Orv::SDynamicObject* const object = record->newInstance();
        auto* const effect = dynamic_cast<Effect*>(object);
        ASSERT_NE(effect, nullptr) << c.className;
        EXPECT_EQ(effect->getDisplayName(), Orv::U8String(c.displayName));
        object->destroy();
    }
}

TEST(EffectTest, VolumeSafetyCheckAnswersEachKind) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<Effect>()> make;
        bool risky;
    };
    // Builders for the cases: each returns a fresh effect configured through its setters.
    const auto limiter = [](float threshold) {
        auto effect = std::make_unique<Effect_Limiter>();
        effect->setThreshold(threshold);
        return effect;
    };
    const auto compressor = [](bool autoMakeup, float threshold, float ratio, float makeup) {
        auto effect = std::make_unique<Effect_Compressor>();
        effect->setMakeupGain(makeup);
        effect->setThreshold(threshold);
        effect->setRatio(ratio);
        // The automatic make-up flag is set last, after the manual make-up, threshold and ratio.
        effect->setAutoMakeupGain(autoMakeup);
        return effect;
    };
    const auto equalizer = [](std::vector<std::pair<int, float>> gains) {
        auto effect = std::make_unique<Effect_Equalizer>();
        for (const auto& [band, gain] : gains) {
            effect->setFreqBandGain(band, gain);
        }
        return effect;
    };
    // The limiter is flagged at -12 dB but not at -9; the compressor with automatic make-up from
    // threshold -10 is flagged at ratio 10 (named 9 dB) but not at ratio 2 (5 dB); with manual
    // make-up the line falls between 8 and 8.5 dB.
    const Case cases[] = {
        {"limiter defaults", [&] { return limiter(0.0f); }, false},
        {"limiter -9 dB", [&] { return limiter(-9.0f); }, false},
        {"limiter -12 dB", [&] { return limiter(-12.0f); }, true},
        {"compressor defaults", [] { return std::make_unique<Effect_Compressor>(); }, false},
        {"compressor auto make-up 9 dB", [&] { return compressor(true, -10.0f, 10.0f, 0.0f); }, true},
        {"compressor auto make-up 5 dB", [&] { return compressor(true, -10.0f, 2.0f, 0.0f); }, false},
        {"compressor make-up 8 dB", [&] { return compressor(false, -10.0f, 10.0f, 8.0f); }, false},
        {"compressor make-up 8.5 dB", [&] { return compressor(false, -10.0f, 10.0f, 8.5f); }, true},
        {"equalizer flat", [&] { return equalizer({}); }, false},
        {"equalizer 3 low bands +10.5",
         [&] {
             // Three low bands at +10.5 are flagged, while two bands at +12, three at exactly +10,
             // or bands 7 to 9 at +12 are not.
             return equalizer({{0, 10.5f}, {3, 10.5f}, {6, 10.5f}});
         },
         true},
        {"equalizer 2 low bands +12",
         [&] {
             return equalizer({{0, 12.0f}, {1, 12.0f}});
         },
         false},
        {"equalizer 3 bands at +10",
         [&] {
             return equalizer({{0, 10.0f}, {1, 10.0f}, {2, 10.0f}});
         },
         false},
        {"equalizer high bands",
         [&] {
             return equalizer({{7, 12.0f}, {8, 12.0f}, {9, 12.0f}});
         },
         false},
        {"reverb", [] { return std::make_unique<Effect_Reverb>(); }, false},
        {"chorus", [] { return std::make_unique<Effect_Chorus>(); }, false},
    };
    for (const Case& c : cases) {
        // Each case builds its own effect, so no setting carries over from one case to the next.
        EXPECT_EQ(c.make()->volumeSafetyCheck(), c.risky) << c.name;
    }
}

TEST(EffectTest, LimiterDelaysByTheAttackAndScalesToTheCeiling) {
    Effect_Limiter limiter;
    // At 44100 Hz the 1 ms attack is 44.1 samples, which is the 44-sample lag checked below.
    EXPECT_FLOAT_EQ(limiter.getAttackSec(), 0.001f);
    std::vector<float> out;
    for (int i = 0; i < 400; ++i) {
        float left = 0.5f * std::sin(static_cast<float>(i) * 0.05f);
        float right = left;
        limiter.process(&left, &right, 1);
        // Only the left output is kept; both sides carry the same signal.
        out.push_back(left);
    }
    // From sample 100 on, past the start-up, each output equals the input of 44 samples earlier
    // times 0.891251, the linear gain of -1 dB, which is the default ceiling seen in the JSON
    // test.
    for (int i = 100; i < 400; ++i) {
        const float input = 0.5f * std::sin(static_cast<float>(i - 44) * 0.05f);
        EXPECT_NEAR(out[static_cast<size_t>(i)], input * 0.891251f, 1e-5) << i;
    }

    // A full-scale square wave never leaves the ceiling.
    Effect_Limiter square;
    for (int i = 0; i < 5000; ++i) {
        // Full-scale square wave flipping every 50 samples, three times larger on the right; every
        // output sample must stay at or below the ceiling plus a float margin.
        float left = (i / 50) % 2 == 0 ? 1.0f : -1.0f;
        float right = left * 3.0f;
        square.process(&left, &right, 1);
        EXPECT_LE(std::fabs(left), 0.891251f + 1e-6f);
        EXPECT_LE(std::fabs(right), 0.891251f + 1e-6f);
    }
}

TEST(EffectTest, LimiterParametersRoundTripThroughJson) {
    Effect_Limiter limiter;
    Orv::SJsonObject* const json = Orv::SJsonObject::Create(Orv::U8String());
    // Only threshold and release are given; ceiling is absent from the object.
    json->add(Orv::SJsonValue::Create(Orv::U8String("threshold"))->setFloat(-6.0f));
    json->add(Orv::SJsonValue::Create(Orv::U8String("release"))->setFloat(0.25f));
    limiter.loadParameters(json);
    // The tree is freed right after loading; the getters below read from the limiter alone.
    json->destroyTree();
    EXPECT_NEAR(limiter.getThreshold(), -6.0f, 1e-4);
    EXPECT_NEAR(limiter.getCeiling(), -1.0f, 1e-4); // absent: unchanged
    EXPECT_FLOAT_EQ(limiter.getReleaseSec(), 0.25f);

    Orv::SJsonObject* const saved = Orv::SJsonObject::Create(Orv::U8String());
    limiter.saveParameters(saved);
    // Saving writes all three keys, in the order threshold, ceiling, release, whichever of them
    // were loaded.
    ASSERT_EQ(saved->getChildren().size(), 3);
    EXPECT_EQ(saved->getChildren()[0]->getKeyName(), Orv::U8String("threshold"));
    EXPECT_EQ(saved->getChildren()[1]->getKeyName(), Orv::U8String("ceiling"));
    EXPECT_EQ(saved->getChildren()[2]->getKeyName(), Orv::U8String("release"));
    Effect_Limiter copy;
    copy.loadParameters(saved);
    saved->destroyTree();
    // The copy's threshold is compared with a looser tolerance than the first load.
    EXPECT_NEAR(copy.getThreshold(), -6.0f, 1e-3);
    EXPECT_FLOAT_EQ(copy.getReleaseSec(), 0.25f);
}

TEST(EffectTest, ReverbWetDryRule) {
    Effect_Reverb reverb;
    // Defaults: mix 0.2 gives the model a wet level of 0.6 / 2.2 with dry at 1.
    EXPECT_FLOAT_EQ(reverb.getEffectMix(), 0.2f);
    EXPECT_NEAR(reverb.getModel().getWet(), 0.6f / 2.2f, 1e-6);
    EXPECT_FLOAT_EQ(reverb.getModel().getDry(), 1.0f);
    EXPECT_NEAR(reverb.getRoomSize(), 0.75f, 1e-6);
    EXPECT_NEAR(reverb.getDamping(), 0.7f, 1e-6);
    EXPECT_FLOAT_EQ(reverb.getWidth(), 1.0f);
    EXPECT_FLOAT_EQ(reverb.getHCut(), 0.5f);

    // Full mix gives wet 1 and dry 0.5.
    reverb.setEffectMix(1.0f);
    EXPECT_FLOAT_EQ(reverb.getModel().getWet(), 1.0f);
    EXPECT_FLOAT_EQ(reverb.getModel().getDry(), 0.5f);

    // Mix 0: the output equals the input.
    reverb.setEffectMix(0.0f);
    EXPECT_FLOAT_EQ(reverb.getModel().getWet(), 0.0f);
    // With wet 0 every frame passes unchanged on both sides, including the inverted right side,
    // for 2000 frames.
    for (int i = 0; i < 2000; ++i) {
        const float input = std::sin(static_cast<float>(i) * 0.1f);
        float left = input;
        float right = -input;
        reverb.process(&left, &right, 1);
        ASSERT_FLOAT_EQ(left, input);
        ASSERT_FLOAT_EQ(right, -input);
    }
}

TEST(EffectTest, ReverbSpreadsALeftImpulseToBothSidesAndFollowsTheRate) {
    Effect_Reverb reverb;
    // Wet only: mix 1 and dry 0, so whatever comes out is the tail of the single left impulse.
    reverb.setEffectMix(1.0f);
    reverb.setDry(0.0f);
    double leftEnergy = 0.0;
    double rightEnergy = 0.0;
    for (int i = 0; i < 44100; ++i) {
        float left = i == 0 ? 1.0f : 0.0f;
        float right = 0.0f;
        reverb.process(&left, &right, 1);
        leftEnergy += left * left;
        rightEnergy += right * right;
    }
    // Energy on the right as well as on the left shows the tail spreads across both sides.
    EXPECT_GT(leftEnergy, 0.0);
    EXPECT_GT(rightEnergy, 0.0);

    reverb.setRoomSize(0.3f);
    // Doubling the rate rebuilds the delay lines: lengths double (2232 = 1116 * 2), while room
    // size, damping and high cut keep the values set before.
    reverb.setSampleFreq(88200);
    EXPECT_NEAR(reverb.getRoomSize(), 0.3f, 1e-6);
    EXPECT_NEAR(reverb.getDamping(), 0.7f, 1e-6);
    EXPECT_FLOAT_EQ(reverb.getHCut(), 0.5f);
    EXPECT_EQ(reverb.getModel().getDelayLength(0, 0), 2232u);
    EXPECT_EQ(reverb.getModel().getDelayLength(1, 0), 2278u); // (1116 + 23) * 2
    EXPECT_EQ(reverb.getModel().getDelayLength(0, 11), 450u);
}

TEST(EffectTest, CompressorSettlesOnItsStaticCurve) {
    struct Case {
        float inputDb;
        float kneeWidth;
        float expectedChangeDb;
    };
    // The inside-knee value follows the soft-knee curve: with threshold -10 and knee width 1 the
    // input is 0.5 dB into the knee, and (1/10 - 1) * 0.5^2 / (2 * 1) = -0.1125 dB; at -11 dB the
    // input is 1 dB under the threshold, below the knee's lower edge at -10.5.
    const Case cases[] = {
        {-2.0f, 1.0f, -7.2f},     // above the knee: -10 + 8 / 10 = -9.2
        {-10.0f, 1.0f, -0.1125f}, // inside the knee
        {-11.0f, 1.0f, 0.0f},     // below it
        {-10.0f, 0.0f, 0.0f},     // hard knee: nothing at the threshold
    };
    for (const Case& c : cases) {
        Effect_Compressor compressor;
        compressor.setKneeWidth(c.kneeWidth);
        // Converts the case's dB to a linear level, held constant for one second so the detector
        // settles.
        const float level = std::pow(10.0f, c.inputDb / 20.0f);
        float left = 0.0f;
        for (int i = 0; i < 44100; ++i) {
            left = level;
            float right = level;
            compressor.process(&left, &right, 1);
        }
        // The change is read from the last output sample against the constant input, in dB.
        EXPECT_NEAR(20.0f * std::log10(left / level), c.expectedChangeDb, 0.01f) << c.inputDb;
    }
}

// A constant 0.4 on both sides settles at 1.125 times itself, 0.45, after 20000 frames.
TEST(EffectTest, ChorusSettlesAtNineEighthsOfAConstant) {
    Effect_Chorus chorus;
    float left = 0.0f;
    float right = 0.0f;
    for (int i = 0; i < 20000; ++i) {
        left = 0.4f;
        right = 0.4f;
        chorus.process(&left, &right, 1);
    }
    EXPECT_NEAR(left, 1.125f * 0.4f, 1e-4);
    EXPECT_NEAR(right, 1.125f * 0.4f, 1e-4);

    // A signal on the left alone comes out on both sides.
    Effect_Chorus spread;
    double rightEnergy = 0.0;
    // A sine on the left with silence on the right; energy on the right shows the chorus mixes
    // across sides.
    for (int i = 0; i < 2000; ++i) {
        float l = std::sin(static_cast<float>(i) * 0.2f);
        float r = 0.0f;
        spread.process(&l, &r, 1);
        rightEnergy += r * r;
    }
    EXPECT_GT(rightEnergy, 0.0);
}

// Feeds one second of a 0.25-amplitude sine at hz to both sides at 44100 Hz and returns the gain
// of the left output in dB. Samples up to 4410, the first 0.1 s, are skipped so the filters'
// start-up is not counted; 10 * log10 is used because energy is squared amplitude.
double SineGainDb(Effect_Equalizer& equalizer, double hz) {
    double inEnergy = 0.0;
    double outEnergy = 0.0;
    for (int i = 0; i < 44100; ++i) {
        const auto input = static_cast<float>(0.25 * std::sin(2.0 * std::numbers::pi * hz * i / 44100.0));
        float left = input;
        float right = input;
        equalizer.process(&left, &right, 1);
        if (i > 4410) {
            inEnergy += static_cast<double>(input) * input;
            outEnergy += static_cast<double>(left) * left;
        }
    }
    return 10.0 * std::log10(outEnergy / inEnergy);
}

TEST(EffectTest, EqualizerBandsPeakAtHalfTheirFrequency) {
    Effect_Equalizer flat;
    EXPECT_NEAR(SineGainDb(flat, 1000.0), 0.0, 0.01);
    // Band 5 reports 1000 Hz, yet the test expects its +12 dB boost to appear at 500 Hz, with 32
    // Hz and 16 kHz left near 0 dB.
    EXPECT_FLOAT_EQ(flat.getFreqBandHz(5), 1000.0f);

    Effect_Equalizer raised;
    raised.setFreqBandGain(5, 12.0f);
    EXPECT_NEAR(SineGainDb(raised, 500.0), 12.0, 0.2);
    EXPECT_NEAR(SineGainDb(raised, 32.0), 0.0, 0.5);
    EXPECT_NEAR(SineGainDb(raised, 16000.0), 0.0, 0.5);

    // Out-of-range bands change nothing.
    raised.setFreqBandGain(10, 6.0f);
    raised.setFreqBandGain(-1, 6.0f);
    EXPECT_FLOAT_EQ(raised.getFreqBandGain(5), 12.0f);

    Orv::SJsonObject* const saved = Orv::SJsonObject::Create(Orv::U8String());
    raised.saveParameters(saved);
    Effect_Equalizer loaded;
    loaded.loadParameters(saved);
    saved->destroyTree();
    // Loading restores the raised band and leaves the others at 0.
    EXPECT_FLOAT_EQ(loaded.getFreqBandGain(5), 12.0f);
    EXPECT_FLOAT_EQ(loaded.getFreqBandGain(4), 0.0f);
}

// The editor panel changes parameters while the audio thread runs blocks, switching the stream's rate now and
// then (which rebuilds the reverb's delay lines). Every block must see one whole parameter set: under the
// sanitizers a setter that touched the state without the block lock shows up as a use after free.
TEST(EffectTest, SettersOnAnotherThreadWaitForTheBlock) {
    // Each kind with a change function the panel thread calls with a rising counter, cycling
    // through that kind's setters.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<Effect>()> make;
        std::function<void(Effect&, int)> change; // the i-th change of the panel
    };
    const Case cases[] = {
        {"equalizer", [] { return std::make_unique<Effect_Equalizer>(); },
         [](Effect& e, int i) {
             // Band i % 10 with a gain from -12 to +12 dB; for example i = 37 sets band 7 to 0 dB.
             static_cast<Effect_Equalizer&>(e).setFreqBandGain(i % 10, static_cast<float>(i % 25 - 12));
         }},
        {"reverb", [] { return std::make_unique<Effect_Reverb>(); },
         [](Effect& e, int i) {
             auto& reverb = static_cast<Effect_Reverb&>(e);
             // Values in tenths from 0 to 1; for example i = 14 takes case 2 and sets width to
             // 0.3.
             const float value = static_cast<float>(i % 11) / 10.0f;
             switch (i % 6) {
             case 0:
                 reverb.setRoomSize(value);
                 break;
             case 1:
                 reverb.setDamping(value);
                 break;
             case 2:
                 reverb.setWidth(value);
                 break;
             case 3:
                 reverb.setHCut(value);
                 break;
             case 4:
                 reverb.setEffectMix(value);
                 break;
             default:
                 reverb.setDry(value);
                 break;
             }
         }},
        {"compressor", [] { return std::make_unique<Effect_Compressor>(); },
         [](Effect& e, int i) {
             auto& compressor = static_cast<Effect_Compressor&>(e);
             // Values 1 to 9, scaled per setter; make-up runs from -4 to +4 dB.
             const float value = static_cast<float>(i % 9 + 1);
             switch (i % 7) {
             case 0:
                 compressor.setThreshold(-3.0f * value);
                 break;
             case 1:
                 compressor.setRatio(value);
                 break;
             case 2:
                 compressor.setAttackSec(0.001f * value);
                 break;
             case 3:
                 compressor.setReleaseSec(0.02f * value);
                 break;
             case 4:
                 compressor.setAutoMakeupGain(i % 2 == 0);
                 break;
             case 5:
                 compressor.setKneeWidth(value);
                 break;
             default:
                 compressor.setMakeupGain(value - 5.0f);
                 break;
             }
         }},
        {"limiter", [] { return std::make_unique<Effect_Limiter>(); },
         [](Effect& e, int i) {
             auto& limiter = static_cast<Effect_Limiter&>(e);
             // Values 1 to 5: thresholds from -2 to -10 dB, ceilings from -1 to -5 dB.
             const float value = static_cast<float>(i % 5 + 1);
             switch (i % 4) {
             case 0:
                 limiter.setThreshold(-2.0f * value);
                 break;
             case 1:
                 limiter.setAttackSec(0.001f * value);
                 break;
             case 2:
                 limiter.setReleaseSec(0.1f * value);
                 break;
             default:
                 limiter.setCeiling(-value);
                 break;
             }
         }},
        {"chorus", [] { return std::make_unique<Effect_Chorus>(); },
         [](Effect& e, int i) { e.setMix(static_cast<float>(i % 3) / 2.0f); }},
    };
    // MaxChanges bounds the panel loop; it ends earlier once audioDone is set after the last
    // block.
    constexpr int MaxChanges = 1000000;
    constexpr int Blocks = 300;
    constexpr int BlockFrames = 32;
    for (const Case& c : cases) {
        const std::unique_ptr<Effect> effect = c.make();
        std::atomic<int> ready{0};
        std::atomic<bool> audioDone{false};
        // Each thread bumps ready and spins until both have arrived, so the setters start together
        // with the first block instead of before or after it.
        const auto startTogether = [&ready] {
            ++ready;
            while (ready.load() < 2) {
                std::this_thread::yield();
            }
        };
        std::thread panel([&] {
            startTogether();
            // Keeps changing for as long as the blocks run, so the two overlap.
            for (int i = 0; i < MaxChanges && !audioDone; ++i) {
                c.change(*effect, i);
            }
        });
        startTogether();
        bool finite = true;
        for (int block = 0; block < Blocks; ++block) {
            // As the mixer runs a block.
            const auto guard = effect->lockParameters();
            // The rate changes inside the held lock, switching between 44100 and 48000 every five
            // blocks, so rebuilds happen while the panel's setters wait.
            effect->setSampleFreq(block % 10 < 5 ? 44100 : 48000);
            for (int i = 0; i < BlockFrames; ++i) {
                float left = 0.5f * std::sin(static_cast<float>(block * BlockFrames + i) * 0.05f);
                float right = -left;
                effect->process(&left, &right, 1);
                // Any NaN or infinity in any frame of any block fails the case.
                finite = finite && std::isfinite(left) && std::isfinite(right);
            }
        }
        // Stops the panel loop; join waits for its current setter to finish before the effect is
        // destroyed at the end of the iteration.
        audioDone = true;
        panel.join();
        EXPECT_TRUE(finite) << c.name;
    }
}

class EffectTestProject : public Project {};

// Releases a parsed JSON tree at the end of the scope.
struct JsonTree {
    // Parses the text at construction and owns the resulting tree; copying is deleted so the tree
    // is destroyed only once.
    explicit JsonTree(const char* text) : root(Orv::SJson::CreateFromString(Orv::U8String(text), nullptr)) {}
    ~JsonTree() { root->destroyTree(); }
    JsonTree(const JsonTree&) = delete;
    JsonTree& operator=(const JsonTree&) = delete;
    Orv::SJson* root;
};

// The saved parameters as compact JSON text.
std::string Saved(Effect& effect) {
    Orv::SJsonObject* const json = Orv::SJsonObject::Create(Orv::U8String());
    effect.saveParameters(json);
    // Copies the compact text into a std::string before the tree that holds it is destroyed.
    std::string text = json->stringify(false, false, 0).data();
    json->destroyTree();
    return text;
}

// Key names of the saved parameters, in the order saveParameters added them.
std::vector<std::string> SavedKeys(Effect& effect) {
    Orv::SJsonObject* const json = Orv::SJsonObject::Create(Orv::U8String());
    effect.saveParameters(json);
    std::vector<std::string> keys;
    for (const Orv::SJson* const child : json->getChildren()) {
        keys.emplace_back(child->getKeyName().data());
    }
    json->destroyTree();
    return keys;
}

TEST(EffectTest, ParametersLoadThePresentKeysAndSaveInOrder) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<Effect>()> make;
        const char* json;
        std::vector<std::string> savedKeys;
        std::function<void(const Effect&)> check; // after loading
    };
    const auto compressor = [](const Effect& e) -> const Effect_Compressor& {
        return static_cast<const Effect_Compressor&>(e);
    };
    const auto reverb = [](const Effect& e) -> const Effect_Reverb& { return static_cast<const Effect_Reverb&>(e); };
    const auto equalizer = [](const Effect& e) -> const Effect_Equalizer& {
        return static_cast<const Effect_Equalizer&>(e);
    };
    // The full key lists each kind saves, in order, whatever was loaded.
    const std::vector<std::string> compressorKeys = {"threshold", "ratio", "gain", "attack", "release", "knee_width"};
    const std::vector<std::string> reverbKeys = {"_mix", "room_size", "damping", "width", "dry", "hcut"};
    // An equalizer with band 9 raised, to see which bands a short list leaves alone.
    const auto raisedEqualizer = [] {
        auto effect = std::make_unique<Effect_Equalizer>();
        effect->setFreqBandGain(9, 7.0f);
        return effect;
    };
    const Case cases[] = {
        {"compressor, every key", [] { return std::make_unique<Effect_Compressor>(); },
         R"({"threshold": -20, "ratio": 4, "gain": 3, "attack": 0.05, "release": 0.3, "knee_width": 6})",
         compressorKeys,
         [&](const Effect& e) {
             EXPECT_FLOAT_EQ(compressor(e).getThreshold(), -20.0f);
             EXPECT_FLOAT_EQ(compressor(e).getRatio(), 4.0f);
             EXPECT_FLOAT_EQ(compressor(e).getMakeupGain(), 3.0f);
             EXPECT_FLOAT_EQ(compressor(e).getAttackSec(), 0.05f);
             EXPECT_FLOAT_EQ(compressor(e).getReleaseSec(), 0.3f);
             EXPECT_FLOAT_EQ(compressor(e).getKneeWidth(), 6.0f);
         }},
        {"compressor, one key", [] { return std::make_unique<Effect_Compressor>(); }, R"({"ratio": 2})", compressorKeys,
         [&](const Effect& e) {
             // Only ratio changes; threshold stays at its default -10 and knee width at 1.
             EXPECT_FLOAT_EQ(compressor(e).getRatio(), 2.0f);
             EXPECT_FLOAT_EQ(compressor(e).getThreshold(), -10.0f);
             EXPECT_FLOAT_EQ(compressor(e).getKneeWidth(), 1.0f);
         }},
        {"reverb, every key", [] { return std::make_unique<Effect_Reverb>(); },
         R"({"_mix": 0.5, "room_size": 0.3, "damping": 0.1, "width": 0.25, "dry": 0.2, "hcut": 0.8})", reverbKeys,
         [&](const Effect& e) {
             EXPECT_FLOAT_EQ(reverb(e).getEffectMix(), 0.5f);
             EXPECT_NEAR(reverb(e).getRoomSize(), 0.3f, 1e-6f);
             EXPECT_NEAR(reverb(e).getDamping(), 0.1f, 1e-6f);
             EXPECT_FLOAT_EQ(reverb(e).getWidth(), 0.25f);
             EXPECT_FLOAT_EQ(reverb(e).getDry(), 0.2f);
             EXPECT_FLOAT_EQ(reverb(e).getHCut(), 0.8f);
             // The balance follows: W = 1.5, D = 1, wet 0.6, dry min(1 / 1.6 + 0.2, 1).
             EXPECT_NEAR(reverb(e).getModel().getWet(), 0.6f, 1e-6f);
             EXPECT_NEAR(reverb(e).getModel().getDry(), 0.825f, 1e-6f);
         }},
        {"reverb, one key", [] { return std::make_unique<Effect_Reverb>(); }, R"({"width": 0})", reverbKeys,
         [&](const Effect& e) {
             EXPECT_FLOAT_EQ(reverb(e).getWidth(), 0.0f);
             EXPECT_FLOAT_EQ(reverb(e).getEffectMix(), 0.2f);
             EXPECT_NEAR(reverb(e).getRoomSize(), 0.75f, 1e-6f);
         }},
        {"equalizer, twelve values",
         raisedEqualizer,
         R"({"values": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]})",
         {"values"},
         [&](const Effect& e) {
             // Only the first ten values are used, one per band, so band n reads n + 1 and the
             // values 11 and 12 are dropped.
             for (int band = 0; band < 10; ++band) {
                 EXPECT_FLOAT_EQ(equalizer(e).getFreqBandGain(band), static_cast<float>(band + 1)) << band;
             }
         }},
        {"equalizer, three values",
         raisedEqualizer,
         R"({"values": [3, -4.5, 5]})",
         {"values"},
         [&](const Effect& e) {
             // A three-value list sets bands 0 to 2 and leaves the rest as they were, including
             // band 9 at its raised 7 dB.
             EXPECT_FLOAT_EQ(equalizer(e).getFreqBandGain(0), 3.0f);
             EXPECT_FLOAT_EQ(equalizer(e).getFreqBandGain(1), -4.5f);
             EXPECT_FLOAT_EQ(equalizer(e).getFreqBandGain(2), 5.0f);
             EXPECT_FLOAT_EQ(equalizer(e).getFreqBandGain(3), 0.0f);
             EXPECT_FLOAT_EQ(equalizer(e).getFreqBandGain(9), 7.0f);
         }},
        {"chorus",
         [] { return std::make_unique<Effect_Chorus>(); },
         R"({"values": [3], "ratio": 2})",
         {},
         [](const Effect&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EffectTestProject project;
        // The effect sits in a channel of a project so its setters have a project to mark
        // modified.
        auto* const channel = new Channel();
        project.addChannel(channel, 1);
        std::unique_ptr<Effect> owned = c.make();
        // release() hands the effect from the unique_ptr to the channel, leaving the channel as
        // its only holder.
        Effect* const effect = owned.release();
        channel->addEffect(effect);

        // Nothing to apply: nothing changes and the project stays unmodified.
        const std::string before = Saved(*effect);
        project.clearModified();
        // An empty object applies nothing: the saved text matches and the project stays
        // unmodified.
        effect->loadParameters(JsonTree("{}").root);
        EXPECT_EQ(Saved(*effect), before);
        EXPECT_FALSE(project.isModified());

        // The temporary JsonTree lives until the end of the full expression, so the root is freed
        // only after loadParameters returns.
        effect->loadParameters(JsonTree(c.json).root);
        c.check(*effect);
        // The project is marked modified exactly when this kind saves any keys; the chorus saves
        // none and stays unmodified although its JSON carries keys.
        EXPECT_EQ(project.isModified(), !c.savedKeys.empty());
        EXPECT_EQ(SavedKeys(*effect), c.savedKeys);

        // What is saved loads back to the same settings.
        const std::unique_ptr<Effect> copy = c.make();
        {
            Orv::SJsonObject* const json = Orv::SJsonObject::Create(Orv::U8String());
            effect->saveParameters(json);
            copy->loadParameters(json);
            json->destroyTree();
        }
        // A fresh effect loaded from this one's saved parameters must save identical text.
        EXPECT_EQ(Saved(*copy), Saved(*effect));
    }
}

TEST(EffectTest, EverySetterMarksTheProjectModified) {
    EffectTestProject project;
    auto* const channel = new Channel();
    project.addChannel(channel, 1);
    // Effects are created with new and handed to the channel through addEffect.
    auto* const equalizer = new Effect_Equalizer();
    auto* const reverb = new Effect_Reverb();
    auto* const compressor = new Effect_Compressor();
    auto* const chorus = new Effect_Chorus();
    for (Effect* const effect : std::initializer_list<Effect*>{equalizer, reverb, compressor, chorus}) {
        channel->addEffect(effect);
    }
    const std::pair<const char*, std::function<void()>> setters[] = {
        {"equalizer band", [&] { equalizer->setFreqBandGain(3, 4.0f); }},
        {"equalizer band 10", [&] { equalizer->setFreqBandGain(10, 6.0f); }},
        {"equalizer band -1", [&] { equalizer->setFreqBandGain(-1, 6.0f); }},
        {"reverb mix", [&] { reverb->setEffectMix(0.4f); }},
        {"reverb dry", [&] { reverb->setDry(0.3f); }},
        {"reverb room", [&] { reverb->setRoomSize(0.2f); }},
        {"reverb damping", [&] { reverb->setDamping(0.2f); }},
        {"reverb width", [&] { reverb->setWidth(0.2f); }},
        {"reverb high cut", [&] { reverb->setHCut(0.2f); }},
        {"compressor threshold", [&] { compressor->setThreshold(-12.0f); }},
        {"compressor ratio", [&] { compressor->setRatio(3.0f); }},
        {"compressor attack", [&] { compressor->setAttackSec(0.02f); }},
        {"compressor release", [&] { compressor->setReleaseSec(0.4f); }},
        {"compressor auto make-up", [&] { compressor->setAutoMakeupGain(true); }},
        {"compressor knee", [&] { compressor->setKneeWidth(2.0f); }},
        {"compressor make-up", [&] { compressor->setMakeupGain(1.0f); }},
        {"chorus mix", [&] { chorus->setMix(0.5f); }},
        {"chorus enabled", [&] { chorus->setEnabled(false); }},
    };
    for (const auto& [name, set] : setters) {
        // Cleared before every setter, so each one is checked on its own.
        project.clearModified();
        set();
        EXPECT_TRUE(project.isModified()) << name;
    }
    // Out-of-range bands changed nothing.
    for (int band = 0; band < 10; ++band) {
        // After all setters only band 3 holds a gain, 4 dB.
        EXPECT_FLOAT_EQ(equalizer->getFreqBandGain(band), band == 3 ? 4.0f : 0.0f) << band;
    }
}

TEST(EffectTest, ParametersOutOfRangeFromAFileKeepTheOutputBounded) {
    // A damaged project file can carry any number. Reverb room size and mix are held to 0 to 1; a
    // compressor ratio below 1 compresses nothing and a time of 0 or less acts at once.
    struct Case {
        const char* json;
        std::function<std::unique_ptr<Effect>()> make;
        float limit;         // largest output allowed for the input's peak of 1
        bool settlesToUnity; // a compressor: the quiet tone at the end passes unchanged
    };
    const auto reverb = [] { return std::make_unique<Effect_Reverb>(); };
    const auto compressor = [] { return std::make_unique<Effect_Compressor>(); };
    // Reverb cases allow peaks up to 10 for an input peak of 1; compressor cases must not exceed
    // the input peak and, with make-up at 0, must pass the quiet tone unchanged.
    const Case cases[] = {
        {R"({"room_size": 5})", reverb, 10.0f, false},
        {R"({"room_size": -40})", reverb, 10.0f, false},
        {R"({"room_size": 2, "damping": 0})", reverb, 10.0f, false},
        {R"({"_mix": -2})", reverb, 10.0f, false},
        {R"({"ratio": 0})", compressor, 1.0f, true},
        {R"({"ratio": 0.5})", compressor, 1.0f, true},
        {R"({"attack": -0.01})", compressor, 1.0f, true},
        {R"({"release": -1})", compressor, 1.0f, true},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<Effect> effect = c.make();
        effect->loadParameters(JsonTree(c.json).root);
        // Compressor cases only: automatic make-up is switched on just to check it stays finite
        // with the loaded values, then off with make-up 0 so the gain below comes from compression
        // alone.
        if (auto* const automatic = dynamic_cast<Effect_Compressor*>(effect.get())) {
            automatic->setAutoMakeupGain(true); // and the make-up that follows the ratio stays finite
            EXPECT_TRUE(std::isfinite(automatic->getMakeupGain())) << c.json;
            automatic->setAutoMakeupGain(false);
            automatic->setMakeupGain(0.0f);
        }
        float peak = 0.0f;
        bool finite = true;
        float lastIn = 0.0f;
        float lastOut = 0.0f;
        // Bursts of a full-scale tone, then a quiet one (-26 dBFS).
        for (int i = 0; i < 44100; ++i) {
            const float tone = std::sin(static_cast<float>(i) * 0.1f);
            // The first 22050 samples alternate 4410 samples of full-scale tone with 4410 of
            // silence; the second half is a tone at 0.05, 20 * log10(0.05) ≈ -26 dB, below the
            // default -10 dB threshold.
            const float x = i < 22050 ? ((i / 4410) % 2 == 0 ? tone : 0.0f) : 0.05f * tone;
            float left = x;
            // The right side carries half the left, so the left sets the peak.
            float right = 0.5f * x;
            effect->process(&left, &right, 1);
            finite = finite && std::isfinite(left) && std::isfinite(right);
            peak = std::max({peak, std::fabs(left), std::fabs(right)});
            lastIn = x;
            lastOut = left;
        }
        EXPECT_TRUE(finite) << c.json;
        EXPECT_LE(peak, c.limit * 1.0001f) << c.json;
        if (c.settlesToUnity) {
            // Compares the last output sample with the last input sample.
            EXPECT_NEAR(lastOut / lastIn, 1.0f, 0.01f) << c.json;
        }
    }
    // What was loaded is what is saved again: the compressor keeps the numbers it was given.
    Effect_Compressor kept;
    // The getters return the loaded 0.5 ratio and -0.01 attack unchanged.
    kept.loadParameters(JsonTree(R"({"ratio": 0.5, "attack": -0.01})").root);
    EXPECT_FLOAT_EQ(kept.getRatio(), 0.5f);
    EXPECT_FLOAT_EQ(kept.getAttackSec(), -0.01f);
}

} // namespace
