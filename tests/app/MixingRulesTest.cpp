// The mixer's rules that need no window: the fader's volume mapping, the limiter count and the layout of
// the channel and effect areas.

#include "app/mixer/MixingRules.h"
#include "app/mixer/UIChannelsEffetsLayout.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/effect/Effect_Limiter.h"
#include "qvkeditor/effect/Effect_Reverb.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

namespace Rules = Qvk::MixingRules;
using Layout = Qvk::UIChannelsEffetsLayout;

// Locked, the fader's volume equals its position but stops at 1.0, so 1.2 and 1.3 both give 1.0.
// Unlocked, a position above 1.0 is raised to the fifth power: 1.2^5 = 2.48832 and 1.3^5 =
// 3.71293. Below 1.0 the two modes agree.
TEST(MixingRulesTest, FaderValuesAboveTheMarkAreGainOnlyWhenUnlocked) {
    struct Case {
        float fader;
        bool unlocked;
        float volume;
    };
    const Case cases[] = {
        {0.0f, false, 0.0f}, {0.5f, false, 0.5f}, {1.0f, false, 1.0f},    {1.2f, false, 1.0f},    {1.3f, false, 1.0f},
        {0.5f, true, 0.5f},  {1.0f, true, 1.0f},  {1.2f, true, 2.48832f}, {1.3f, true, 3.71293f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Rules::VolumeForFader(c.fader, c.unlocked), c.volume, 1e-4f)
            << c.fader << (c.unlocked ? " unlocked" : " locked");
    }
    // The fader shows a volume through the fifth root above unity, so unlocked gains round-trip.
    EXPECT_FLOAT_EQ(Rules::FaderForVolume(0.25f), 0.25f);
    EXPECT_FLOAT_EQ(Rules::FaderForVolume(1.0f), 1.0f);
    // 3.2^(1/5) ≈ 1.2619, and the next line raises it back to 3.2. That position must also lie
    // below FaderMaximum.
    EXPECT_NEAR(Rules::FaderForVolume(3.2f), 1.2619f, 1e-4f);
    EXPECT_NEAR(Rules::VolumeForFader(Rules::FaderForVolume(3.2f), true), 3.2f, 1e-4f);
    EXPECT_LT(Rules::FaderForVolume(3.2f), Rules::FaderMaximum);
}

TEST(MixingRulesTest, LimitersAreCountedOverTheWholeProject) {
    Qvk::Editor editor;
    Qvk::Project* project = editor.newProject(nullptr);
    ASSERT_NE(project, nullptr);
    // The count covers the master chain and each added channel's chain. The new project's one
    // limiter, plus one on the first channel and two on the second, makes 4; the reverb adds
    // nothing.
    EXPECT_EQ(Rules::CountLimiters(*project), 1) << "a new project's master chain ends with one";
    auto* first = new Qvk::Channel();
    auto* second = new Qvk::Channel();
    project->addChannel(first);
    project->addChannel(second);
    first->addEffect(new Qvk::Effect_Reverb());
    first->addEffect(new Qvk::Effect_Limiter());
    second->addEffect(new Qvk::Effect_Limiter());
    second->addEffect(new Qvk::Effect_Limiter());
    EXPECT_EQ(Rules::CountLimiters(*project), 4);
    // The expected text is LimiterCountTextHead, the number and LimiterCountTextTail, with nothing
    // between them.
    EXPECT_EQ(Rules::LimiterCountText(4),
              Orv::U8String((std::string(Rules::LimiterCountTextHead) + "4" + Rules::LimiterCountTextTail).c_str()));
}

// Channels always start at 0 and effects end at w. When a + b fits, each area keeps its width.
// When crowded, the narrower area keeps its width if that is at most half of w, and the wider area
// takes the rest; otherwise both get half. With w = 500, a = 600 and b = 400, the effects' 400
// exceeds 250, so each gets 250.
TEST(MixingRulesTest, AreasShareTheWidthAndNeitherGetsLessThanHalfWhenCrowded) {
    struct Case {
        const char* name;
        float w, a, b;
        Layout::Placement expected;
    };
    // Each expected Placement lists channelX, channelWidth, effectX and effectWidth, in that
    // order.
    const Case cases[] = {
        {"both fit: effects against the right edge", 1000.0f, 300.0f, 200.0f, {0.0f, 300.0f, 800.0f, 200.0f}},
        {"exactly fit", 500.0f, 300.0f, 200.0f, {0.0f, 300.0f, 300.0f, 200.0f}},
        {"crowded, channels wider: effects keep theirs", 500.0f, 400.0f, 200.0f, {0.0f, 300.0f, 300.0f, 200.0f}},
        {"crowded, channels wider but squeezed below half", 500.0f, 600.0f, 400.0f, {0.0f, 250.0f, 250.0f, 250.0f}},
        {"crowded, effects wider: channels keep theirs", 500.0f, 200.0f, 400.0f, {0.0f, 200.0f, 200.0f, 300.0f}},
        {"crowded, effects wider but squeezed below half", 500.0f, 300.0f, 600.0f, {0.0f, 250.0f, 250.0f, 250.0f}},
        {"crowded, equal widths", 500.0f, 300.0f, 300.0f, {0.0f, 250.0f, 250.0f, 250.0f}},
    };
    for (const Case& c : cases) {
        const Layout::Placement place = Layout::Place(c.w, c.a, c.b);
        EXPECT_FLOAT_EQ(place.channelX, c.expected.channelX) << c.name;
        EXPECT_FLOAT_EQ(place.channelWidth, c.expected.channelWidth) << c.name;
        EXPECT_FLOAT_EQ(place.effectX, c.expected.effectX) << c.name;
        EXPECT_FLOAT_EQ(place.effectWidth, c.expected.effectWidth) << c.name;
    }
}

} // namespace
