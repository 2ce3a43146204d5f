// The crank's rules on plain values: the crank delta the player gets from the turning speed (scale, frame
// time, limit, and the broken inputs that must give 0), the arm's and knob's hit rectangles, the clockwise
// step and the speed's decay.

#include "app/dialogs/UIVirtualCrankWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Orv::SVec2;
using Orv::SVec3;
using Qvk::UIVirtualCrankWindow;

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

TEST(VirtualCrankRules, CrankDeltaIsBeatsPerSecondFromTheTurningSpeed) {
    struct Case {
        const char* what;
        float speed; // radians a frame
        int32_t scale;
        float dt;
        float delta; // beats per second
    };
    const Case cases[] = {
        {"7 radians a second at scale 1.0 is one beat a second", 7.0f / 60.0f, 100000, 1.0f / 60.0f, 1.0f},
        {"scale 2.0 needs twice the turning speed", 7.0f / 60.0f, 200000, 1.0f / 60.0f, 0.5f},
        {"... and gets the same tempo with it", 14.0f / 60.0f, 200000, 1.0f / 60.0f, 1.0f},
        {"scale 0.5 plays twice as fast", 7.0f / 60.0f, 50000, 1.0f / 60.0f, 2.0f},
        {"the frame rate does not change it", 7.0f / 120.0f, 100000, 1.0f / 120.0f, 1.0f},
        {"a very fast turn gives 5 beats a second, not more", 3.0f, 100000, 1.0f / 60.0f, 5.0f},
        {"an infinite speed is held to 5 as well", Inf, 100000, 1.0f / 60.0f, 5.0f},
        {"at rest", 0.0f, 100000, 1.0f / 60.0f, 0.0f},
        {"a negative speed gives 0", -1.0f, 100000, 1.0f / 60.0f, 0.0f},
        {"a NaN speed gives 0, not NaN", NaN, 100000, 1.0f / 60.0f, 0.0f},
        {"a frame of 0 s gives 0, not infinity", 0.5f, 100000, 0.0f, 0.0f},
        {"a negative frame time gives 0", 0.5f, 100000, -0.01f, 0.0f},
        {"a NaN frame time gives 0", 0.5f, 100000, NaN, 0.0f},
        {"a scale of 0 gives 0, not infinity", 0.5f, 0, 1.0f / 60.0f, 0.0f},
        {"a negative scale gives 0", 0.5f, -100000, 1.0f / 60.0f, 0.0f},
    };
    for (const Case& c : cases) {
        const float delta = UIVirtualCrankWindow::CrankDelta(c.speed, c.scale, c.dt);
        EXPECT_FALSE(std::isnan(delta)) << c.what;
        EXPECT_NEAR(delta, c.delta, 1e-5f) << c.what;
    }
}

TEST(VirtualCrankRules, TheStripAroundASegmentHoldsItsEdgesAndNothingBeyond) {
    // The arm of the default crank: hub (75, 75), pointing down-right, 60 long, 10 wide.
    const SVec2 hub(75.0f, 75.0f);
    const SVec2 end = hub + SVec2(1.0f, 1.0f).normalize() * SVec2(60.0f, 60.0f);
    struct Case {
        SVec2 point;
        bool inside;
    };
    const float half = 5.0f / std::sqrt(2.0f); // half the width across the diagonal
    const Case cases[] = {
        {hub, true},
        {end, true},
        {SVec2(100.0f, 100.0f), true},
        {SVec2(100.0f + half * 0.9f, 100.0f - half * 0.9f), true},
        {SVec2(100.0f + half * 1.2f, 100.0f - half * 1.2f), false},
        {SVec2(74.0f, 74.0f), false}, // behind the hub
        {end + SVec2(1.0f, 1.0f), false},
        {SVec2(30.0f, 75.0f), false},
        {SVec2(120.0f, 30.0f), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UIVirtualCrankWindow::InStrip(c.point, hub, end, 10.0f), c.inside) << c.point.x << "," << c.point.y;
    }
    // Axis-aligned: edges count as inside.
    EXPECT_TRUE(UIVirtualCrankWindow::InStrip(SVec2(0.0f, 5.0f), SVec2(0.0f, 0.0f), SVec2(10.0f, 0.0f), 10.0f));
    EXPECT_TRUE(UIVirtualCrankWindow::InStrip(SVec2(10.0f, -5.0f), SVec2(0.0f, 0.0f), SVec2(10.0f, 0.0f), 10.0f));
    EXPECT_FALSE(UIVirtualCrankWindow::InStrip(SVec2(10.1f, 0.0f), SVec2(0.0f, 0.0f), SVec2(10.0f, 0.0f), 10.0f));
    EXPECT_FALSE(UIVirtualCrankWindow::InStrip(SVec2(5.0f, 5.1f), SVec2(0.0f, 0.0f), SVec2(10.0f, 0.0f), 10.0f));
}

TEST(VirtualCrankRules, OnlyAClockwiseTurnOnTheScreenCounts) {
    const SVec3 right(1.0f, 0.0f, 0.0f);
    const float a = 0.1f;
    // y grows downward: from pointing right to pointing a little down is clockwise.
    const float clockwise = UIVirtualCrankWindow::TurnStep(right, SVec2(std::cos(a), std::sin(a)));
    EXPECT_NEAR(clockwise, 2.0f * std::sin(a / 2.0f), 1e-6f) << "the chord, about the angle";
    EXPECT_NEAR(clockwise, a, 1e-3f);
    EXPECT_EQ(UIVirtualCrankWindow::TurnStep(right, SVec2(std::cos(a), -std::sin(a))), 0.0f) << "turning back";
    EXPECT_EQ(UIVirtualCrankWindow::TurnStep(right, SVec2(1.0f, 0.0f)), 0.0f) << "held still";
    EXPECT_EQ(UIVirtualCrankWindow::TurnStep(SVec3(0.0f, 0.0f, 0.0f), SVec2(0.0f, 1.0f)), 0.0f)
        << "the first tick of a turn has nothing to compare with";
}

TEST(VirtualCrankRules, TheSpeedFollowsTheTurningAndSettlesOnItsTarget) {
    // clamp(2 dt, 0, 1) of the way each frame.
    EXPECT_FLOAT_EQ(UIVirtualCrankWindow::Smooth(0.0f, 0.3f, 0.1f), 0.06f);
    EXPECT_FLOAT_EQ(UIVirtualCrankWindow::Smooth(0.3f, 0.0f, 0.1f), 0.24f);
    EXPECT_FLOAT_EQ(UIVirtualCrankWindow::Smooth(0.3f, 0.0f, 2.0f), 0.0f) << "a long frame goes all the way";
    EXPECT_FLOAT_EQ(UIVirtualCrankWindow::Smooth(0.3f, 0.0f, -1.0f), 0.3f);
    EXPECT_EQ(UIVirtualCrankWindow::Smooth(0.00005f, 0.0f, 1.0f / 60.0f), 0.0f) << "close enough is exactly 0";
    // Released at a brisk turn (one turn a second at 60 frames a second), it comes to exactly 0.
    float speed = 6.28f / 60.0f;
    int frames = 0;
    while (speed != 0.0f && frames < 100000) {
        speed = UIVirtualCrankWindow::Smooth(speed, 0.0f, 1.0f / 60.0f);
        ++frames;
    }
    EXPECT_EQ(speed, 0.0f);
    EXPECT_LT(frames, 60 * 5);
}

} // namespace
