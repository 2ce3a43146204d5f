// Property transitions over scripted frame times: the value each frame writes for every field type, delays,
// the end of a record with its event, overshooting curves, the restart, reversal and continuation of a
// running record, and a record reversed before it moved.

#include "tests/orvgui/GuiTestEnvironment.h"

#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/StyleEnums.h"
#include "orvgui/stylesheet/SColorF_PropertyHandler.h"
#include "orvgui/stylesheet/SEasing.h"
#include "orvgui/widget/STransitionRuntime.h"

#include <cmath>
#include <string>
#include <vector>

using namespace Orv;

namespace TransitionTest {

// One field of each type a transition writes.
class Probe : public SDynamicObject {
    ORV_REFLECT_BODY(Probe);

public:
    float m_float = 0;
    double m_double = 0;
    int32_t m_int = 0;
    uint32_t m_uint = 0;
    int16_t m_short = 0;
    uint16_t m_ushort = 0;
    uint8_t m_uchar = 0;
    int64_t m_longlong = 0;
    bool m_bool = false;
    EHAlign m_enum = EHAlign::Fill;
};

ORV_REFLECT_CLASS(Probe, Orv::SDynamicObject)
ORV_REFLECT_FIELDS(Probe) {
    ORV_FIELD(m_float);
    ORV_FIELD(m_double);
    ORV_FIELD(m_int);
    ORV_FIELD(m_uint);
    ORV_FIELD(m_short);
    ORV_FIELD(m_ushort);
    ORV_FIELD(m_uchar);
    ORV_FIELD(m_longlong);
    ORV_FIELD(m_bool);
    ORV_FIELD(m_enum);
}

} // namespace TransitionTest

namespace {

using TransitionTest::Probe;
using Records = STransitionRuntime::Records;
constexpr auto kRuntimeLinear = static_cast<EEasingFunction>(0);

struct Ended {
    std::string property;
    float elapsed;
};

// Live, old and new objects of one class, and the records that move the live one.
template <typename T> class Bench {
public:
    T live, from, to;
    Records records;
    std::vector<Ended> ended;

    void begin(const char* field, float duration, float delay = 0, EEasingFunction timing = kRuntimeLinear,
               float threshold = 1.0f, const char* fromState = "normal", const char* toState = "hover",
               SStylePropertyHandler* handler = nullptr) {
        SClass* record = T::StaticClass();
        STransitionRuntime::Begin(records, U8String(fromState), U8String(toState), U8String(field), U8String(field),
                                  handler, record->access(field, &live), record->access(field, &from),
                                  record->access(field, &to), duration, delay, timing, threshold);
    }
    void tick(float seconds) {
        STransitionRuntime::Tick(records, seconds, [this](const U8String& property, float elapsed) {
            ended.push_back({property.data(), elapsed});
        });
    }
    const STransitionRuntime::Record& record(const char* field) const { return records.at(field); }
};

class TransitionRuntime : public GuiTest::GuiEnvironment {};

} // namespace

TEST_F(TransitionRuntime, FloatFollowsTheCurveAndEndsOnTheNextTick) {
    Bench<Probe> bench;
    bench.from.m_float = 0;
    bench.to.m_float = 1;
    bench.begin("m_float", 0.5f, 0, EEasingFunction::EaseOutCubic);
    // Frames of 0.12 s: the fifth passes the end of the curve and writes its end value.
    for (int frame = 1; frame <= 5; ++frame) {
        bench.tick(0.12f);
        EXPECT_FLOAT_EQ(bench.live.m_float, SEasing::EaseOutCubic(std::fmin(frame * 0.12f / 0.5f, 1.0f))) << frame;
        EXPECT_TRUE(bench.ended.empty());
    }
    EXPECT_EQ(bench.live.m_float, 1.0f);
    bench.tick(0.12f);
    ASSERT_EQ(bench.ended.size(), 1u);
    EXPECT_EQ(bench.ended[0].property, "m_float");
    EXPECT_NEAR(bench.ended[0].elapsed, 0.5f, 1e-6); // the curve's length, not the 0.6 s run
    EXPECT_TRUE(bench.records.empty());
    EXPECT_EQ(bench.live.m_float, 1.0f);
}

TEST_F(TransitionRuntime, ColourFadesFrameByFrameToTheExactEndColour) {
    // A hover fade of a background colour, as a button's style would run it at 60 frames per second.
    Bench<SBorder_Style> bench;
    bench.from.BackgroundColor(SColorF(0.2f, 0.2f, 0.2f, 1.0f), false);
    bench.to.BackgroundColor(SColorF(0.9f, 0.5f, 0.1f, 1.0f), false);
    bench.begin("m_BackgroundColor", 0.2f, 0, EEasingFunction::EaseInQuad, 1.0f, "normal", "hover",
                SColorF_PropertyHandler::Get());
    std::vector<SColorF> frames;
    for (int frame = 0; frame < 20 && bench.ended.empty(); ++frame) {
        bench.tick(1.0f / 60.0f);
        frames.push_back(bench.live.getBackgroundColor());
    }
    ASSERT_EQ(bench.ended.size(), 1u);
    ASSERT_GE(frames.size(), 4u);
    // Two frames 50 ms (three frames) apart differ, and red only grows.
    EXPECT_NE(frames[0], frames[3]);
    for (size_t i = 1; i < frames.size(); ++i) {
        EXPECT_GE(frames[i].r, frames[i - 1].r);
    }
    EXPECT_EQ(bench.live.getBackgroundColor(), bench.to.getBackgroundColor());
}

TEST_F(TransitionRuntime, EveryFieldTypeBlends) {
    Bench<Probe> bench;
    bench.from.m_double = 1;
    bench.to.m_double = 2;
    bench.from.m_int = 10;
    bench.to.m_int = 5;
    bench.from.m_uint = 10;
    bench.to.m_uint = 5;
    bench.from.m_short = -10;
    bench.to.m_short = 10;
    bench.from.m_ushort = 0;
    bench.to.m_ushort = 50;
    bench.from.m_uchar = 250;
    bench.to.m_uchar = 0;
    bench.from.m_longlong = 0;
    bench.to.m_longlong = -1000;
    for (const char* field : {"m_double", "m_int", "m_uint", "m_short", "m_ushort", "m_uchar", "m_longlong"}) {
        bench.begin(field, 1.0f);
    }
    std::vector<int32_t> ints;
    std::vector<uint32_t> uints;
    for (int frame = 1; frame <= 5; ++frame) {
        bench.tick(0.2f);
        ints.push_back(bench.live.m_int);
        uints.push_back(bench.live.m_uint);
        if (frame == 2) {
            EXPECT_NEAR(bench.live.m_double, 1.4, 1e-6);
            EXPECT_EQ(bench.live.m_short, -2); // -10 + 20 * 0.4, truncated towards zero
            EXPECT_EQ(bench.live.m_ushort, 20);
            EXPECT_EQ(bench.live.m_uchar, 150);
            EXPECT_EQ(bench.live.m_longlong, -400);
        }
    }
    // Truncation towards zero; the unsigned field takes the signed difference.
    EXPECT_EQ(ints, (std::vector<int32_t>{9, 8, 7, 6, 5}));
    EXPECT_EQ(uints, (std::vector<uint32_t>{9, 8, 7, 6, 5}));
    EXPECT_EQ(bench.live.m_ushort, 50);
    EXPECT_EQ(bench.live.m_uchar, 0);
    EXPECT_EQ(bench.live.m_longlong, -1000);
}

TEST_F(TransitionRuntime, DiscreteValuesSwitchAtTheThresholdOrAtTheEnd) {
    Bench<Probe> bench;
    bench.live.m_enum = bench.from.m_enum = EHAlign::Left;
    bench.to.m_enum = EHAlign::Right;
    bench.to.m_bool = true;
    bench.begin("m_enum", 1.0f);
    bench.begin("m_bool", 1.0f);
    for (int frame = 1; frame <= 4; ++frame) {
        bench.tick(0.3f);
        EXPECT_EQ(bench.live.m_enum, EHAlign::Left) << frame;
        EXPECT_FALSE(bench.live.m_bool) << frame;
    }
    bench.tick(0.3f);
    EXPECT_EQ(bench.live.m_enum, EHAlign::Right);
    EXPECT_TRUE(bench.live.m_bool);
    EXPECT_EQ(bench.ended.size(), 2u);

    Bench<Probe> early;
    early.from.m_enum = EHAlign::Left;
    early.to.m_enum = EHAlign::Center;
    early.begin("m_enum", 1.0f, 0, kRuntimeLinear, 0.5f);
    early.tick(0.5f);
    EXPECT_EQ(early.live.m_enum, EHAlign::Left); // t = 0.5 is not above the threshold
    early.tick(0.1f);
    EXPECT_EQ(early.live.m_enum, EHAlign::Center);
}

TEST_F(TransitionRuntime, DelaysAndZeroDurations) {
    Bench<Probe> bench;
    bench.to.m_float = 1;
    bench.begin("m_float", 1.0f, 0.2f);
    bench.tick(0.15f);
    EXPECT_EQ(bench.live.m_float, 0.0f);
    EXPECT_EQ(bench.record("m_float").m_RunTime, 0.0f);
    bench.tick(0.15f); // the delay runs out in this tick: the whole frame counts
    EXPECT_FLOAT_EQ(bench.live.m_float, 0.15f);
    EXPECT_FLOAT_EQ(bench.record("m_float").m_RunTime, 0.15f);

    Bench<Probe> instant;
    instant.to.m_float = 3;
    instant.begin("m_float", 0.0f);
    instant.tick(0.016f);
    EXPECT_EQ(instant.live.m_float, 3.0f);
    EXPECT_TRUE(instant.ended.empty());
    instant.tick(0.016f);
    ASSERT_EQ(instant.ended.size(), 1u);
    EXPECT_EQ(instant.ended[0].elapsed, 0.0f);
}

TEST_F(TransitionRuntime, OvershootingCurvesPassTheEnd) {
    Bench<Probe> bench;
    bench.to.m_float = 1;
    bench.begin("m_float", 1.0f, 0, EEasingFunction::EaseOutBack);
    float highest = 0;
    while (bench.ended.empty()) {
        bench.tick(0.05f);
        highest = std::fmax(highest, bench.live.m_float);
    }
    EXPECT_GT(highest, 1.05f);
    EXPECT_FLOAT_EQ(bench.live.m_float, 1.0f);
}

TEST_F(TransitionRuntime, RunningRecordsRestartReverseAndContinue) {
    Bench<Probe> bench;
    bench.to.m_float = 1;
    bench.begin("m_float", 1.0f);
    bench.tick(0.25f);
    bench.tick(0.25f);
    EXPECT_FLOAT_EQ(bench.record("m_float").m_Progress, 0.5f);

    // Back to "normal": over the half it went, at the new duration's pace.
    bench.begin("m_float", 1.0f, 0, kRuntimeLinear, 1.0f, "hover", "normal");
    const auto& reversed = bench.record("m_float");
    EXPECT_TRUE(reversed.m_Reversing);
    EXPECT_FLOAT_EQ(reversed.m_TimeScale, 2.0f);
    EXPECT_FLOAT_EQ(reversed.m_Span, 0.5f);
    EXPECT_EQ(reversed.m_ScaledTime, 0.0f);
    EXPECT_STREQ(reversed.m_ToState.data(), "hover"); // the texts stay
    bench.tick(0.5f);
    EXPECT_FLOAT_EQ(bench.record("m_float").m_Progress, 0.25f);
    EXPECT_FLOAT_EQ(bench.record("m_float").m_ScaledTime, 0.25f);

    // On to "hover" from elsewhere: continues along the first direction, over what is left.
    bench.begin("m_float", 2.0f, 0, kRuntimeLinear, 1.0f, "press", "hover");
    const auto& continued = bench.record("m_float");
    EXPECT_FALSE(continued.m_Reversing);
    EXPECT_FLOAT_EQ(continued.m_TimeScale, 0.5f);
    EXPECT_FLOAT_EQ(continued.m_Span, 0.75f);

    // A third state restarts it with the new duration; the progress stays.
    bench.begin("m_float", 0.3f, 0.1f, kRuntimeLinear, 1.0f, "hover", "active");
    const auto& restarted = bench.record("m_float");
    EXPECT_EQ(restarted.m_TimeScale, 1.0f);
    EXPECT_FLOAT_EQ(restarted.m_Span, 0.3f);
    EXPECT_FLOAT_EQ(restarted.m_Duration, 0.3f);
    EXPECT_FLOAT_EQ(restarted.m_DelayLeft, 0.1f);
    EXPECT_STREQ(restarted.m_ToState.data(), "active");
    EXPECT_FLOAT_EQ(restarted.m_Progress, 0.25f);
    EXPECT_EQ(bench.records.size(), 1u);
}

TEST_F(TransitionRuntime, ARecordReversedBeforeItMovedEndsOnTheNextTick) {
    struct Case {
        const char* name;
        float delay;
        float firstTick; // 0: reversed in the frame it started
    };
    for (const Case& c : {Case{"same frame", 0, 0}, Case{"during the delay", 0.5f, 0.1f}}) {
        SCOPED_TRACE(c.name);
        Bench<Probe> bench;
        bench.live.m_float = bench.from.m_float = 0.25f;
        bench.to.m_float = 0.25f; // the value it is back at
        bench.begin("m_float", 1.0f, c.delay);
        if (c.firstTick > 0) {
            bench.tick(c.firstTick);
        }
        bench.begin("m_float", 1.0f, 0, kRuntimeLinear, 1.0f, "hover", "normal");
        EXPECT_FALSE(std::isfinite(bench.record("m_float").m_TimeScale));
        bench.tick(0.016f);
        ASSERT_EQ(bench.ended.size(), 1u);
        EXPECT_TRUE(bench.records.empty());
        EXPECT_EQ(bench.live.m_float, 0.25f);
        EXPECT_TRUE(std::isfinite(bench.ended[0].elapsed));
    }
}

TEST_F(TransitionRuntime, EndHandlersMayChangeTheRecords) {
    Bench<Probe> bench;
    for (const char* field : {"m_double", "m_float", "m_int"}) {
        bench.begin(field, 0.0f);
    }
    bench.tick(0.1f); // all reach their end
    std::vector<std::string> heard;
    STransitionRuntime::Tick(bench.records, 0.1f, [&](const U8String& property, float) {
        heard.push_back(property.data());
        if (heard.size() == 1) {
            bench.records.erase("m_float");  // the next one in key order
            bench.records.erase("m_double"); // itself
        }
    });
    EXPECT_EQ(heard, (std::vector<std::string>{"m_double", "m_int"}));
    EXPECT_TRUE(bench.records.empty());
}
