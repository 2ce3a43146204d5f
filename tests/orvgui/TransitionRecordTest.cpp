// The running record of an animated style property across state switches, driven by scripted frame times:
// a record is created by the first switch, restarted by a switch to a third state, reversed by a switch
// back to where it came from (over the full duration whatever part had been played), resumed by a switch
// forwards again, and ends at once when it is reversed before it moved.

#include "tests/orvgui/GuiTestEnvironment.h"

#include "orvgui/style/SBorder_Style.h"
#include "orvgui/stylesheet/STransitionEvent.h"
#include "orvgui/widget/SWidgetStyleHolder.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Orv;

namespace {

constexpr auto kLinear = static_cast<EEasingFunction>(0);
constexpr float kFrame = 0.01f;

const SColorF Black(0, 0, 0, 1);
const SColorF RecordWhite(1, 1, 1, 1);
const SColorF Red(1, 0, 0, 1);

class Card : public GuiTest::StyledWidget<SBorder_Style> {
public:
    std::vector<std::string> ended;

protected:
    void onTransitionend(const STransitionEvent& event) override { ended.push_back(event.m_property.data()); }
};

// One step of a script: a switch to a state, or frames of kFrame seconds.
struct Step {
    const char* state; // null: frames
    int frames = 0;
};
Step To(const char* state) {
    return {state, 0};
}
Step Frames(int count) {
    return {nullptr, count};
}

// The record after the script.
struct Expected {
    const char* from;
    const char* to;
    bool reversed;
    float speed;
    float run;
    float position;
};

class TransitionRecord : public GuiTest::GuiEnvironment {
protected:
    void SetUp() override {
        GuiEnvironment::SetUp();
        GuiTest::Construct(&m_window);
    }
    void TearDown() override {
        m_window.clearChildren();
        m_card.reset();
        GuiEnvironment::TearDown();
    }

    // A new card in the window: normal black, hover white, press red; background-color animates linearly
    // over `duration` seconds after `delay` in every state.
    void newCard(float duration, float delay = 0.0f) {
        m_window.clearChildren();
        m_card = std::make_unique<Card>();
        GuiTest::Construct(m_card.get());
        m_window.addWidget(m_card.get());
        SArray<STransitionProperty> list;
        list.append(STransitionProperty(U8String("background-color"), duration, delay, kLinear));
        m_card->style()->BackgroundColor(Black, true).Transition(list, true);
        state("hover")->BackgroundColor(RecordWhite, true);
        state("press")->BackgroundColor(Red, true);
    }
    SBorder_Style* state(const char* name) { return dynamic_cast<SBorder_Style*>(m_card->getStateRaw(U8String(name))); }

    void run(const std::vector<Step>& script) {
        for (const Step& step : script) {
            if (step.state != nullptr) {
                m_card->setState(U8String(step.state), false, false);
            }
            frames(step.frames);
        }
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            m_card->getStyleHolder()->tick(kFrame);
        }
    }
    const auto& records() const { return m_card->getStyleHolder()->getRunningTransitions(); }
    SColorF background() const { return m_card->style()->getBackgroundColor(); }

    GuiTest::TestWindow m_window;
    std::unique_ptr<Card> m_card;
};

TEST_F(TransitionRecord, StateSwitchesCreateRestartReverseAndResumeOneRecord) {
    struct Case {
        const char* what;
        std::vector<Step> script;
        Expected record;
        float red; // the red channel on show after the script
    };
    const Case cases[] = {
        {"created by the first switch", {To("hover")}, {"normal", "hover", false, 1, 0.2f, 0}, 0},
        {"moves forward frame by frame", {To("hover"), Frames(10)}, {"normal", "hover", false, 1, 0.2f, 0.1f}, 0.5f},
        // Back after half of the fade: the way back covers what was played, at half the pace.
        {"reversed halfway", {To("hover"), Frames(10), To("normal")}, {"normal", "hover", true, 2, 0.1f, 0.1f}, 0.5f},
        {"reversed, half of the way back played",
         {To("hover"), Frames(10), To("normal"), Frames(10)},
         {"normal", "hover", true, 2, 0.1f, 0.05f},
         0.25f},
        // Forwards again from a quarter: over the three quarters left, at the old pace.
        {"resumed forwards",
         {To("hover"), Frames(10), To("normal"), Frames(10), To("hover")},
         {"normal", "hover", false, 1, 0.15f, 0.05f},
         0.25f},
        {"resumed, then moved on",
         {To("hover"), Frames(10), To("normal"), Frames(10), To("hover"), Frames(5)},
         {"normal", "hover", false, 1, 0.15f, 0.1f},
         0.25f + 0.75f * (0.05f / 0.15f)},
        // A third state restarts from the colour on show; position and direction stay as they were.
        {"restarted towards a third state",
         {To("hover"), Frames(10), To("press")},
         {"hover", "press", false, 1, 0.2f, 0.1f},
         0.5f},
        {"restarted while reversed",
         {To("hover"), Frames(10), To("normal"), Frames(10), To("press")},
         {"normal", "press", true, 1, 0.2f, 0.05f},
         0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        newCard(0.2f);
        run(c.script);
        ASSERT_EQ(records().size(), 1u);
        const auto& record = records().at("background-color");
        EXPECT_STREQ(record.m_FromState.data(), c.record.from);
        EXPECT_STREQ(record.m_ToState.data(), c.record.to);
        EXPECT_EQ(record.m_Reversing, c.record.reversed);
        EXPECT_NEAR(record.m_TimeScale, c.record.speed, 1e-4f);
        EXPECT_NEAR(record.m_Span, c.record.run, 1e-5f);
        EXPECT_NEAR(record.m_Progress, c.record.position, 1e-5f);
        EXPECT_FLOAT_EQ(record.m_Duration, 0.2f);
        EXPECT_NEAR(background().r, c.red, 1e-4f);
        EXPECT_TRUE(m_card->ended.empty());
    }
}

TEST_F(TransitionRecord, LeavingHalfwayThroughAHoverFadeTakesTheFullDurationBack) {
    newCard(0.2f);
    run({To("hover"), Frames(10)});
    const SColorF halfway = background();
    ASSERT_NEAR(halfway.r, 0.5f, 1e-4f);

    m_card->setState(U8String("normal"), false, false);
    // The first frame back starts from the half-way colour.
    frames(1);
    EXPECT_LT(background().r, halfway.r);
    EXPECT_GT(background().r, 0.45f);
    // 0.19 s into the way back it is still under way; by 0.21 s it is at the normal colour exactly.
    frames(18);
    EXPECT_GT(background().r, 0.0f);
    EXPECT_TRUE(m_card->ended.empty());
    frames(2);
    EXPECT_EQ(background(), Black);
    frames(1);
    EXPECT_EQ(m_card->ended, (std::vector<std::string>{"background-color"}));
    EXPECT_TRUE(records().empty());
    EXPECT_EQ(m_card->getCurrentState(), U8String("normal"));
}

TEST_F(TransitionRecord, AReversalBeforeTheRecordMovedEndsAtOnceWithTheNewStatesValues) {
    struct Case {
        const char* what;
        float duration;
        float delay;
        int framesBeforeLeaving;
    };
    const Case cases[] = {
        {"left in the frame it started", 0.2f, 0, 0},
        {"left during the delay", 0.2f, 0.1f, 5},
        {"left a zero-length fade before its frame", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        newCard(c.duration, c.delay);
        m_card->setState(U8String("hover"), false, false);
        frames(c.framesBeforeLeaving);
        ASSERT_EQ(records().size(), 1u);
        ASSERT_EQ(records().at("background-color").m_Progress, 0.0f);

        m_card->setState(U8String("normal"), false, false);
        frames(1);
        EXPECT_EQ(m_card->ended, (std::vector<std::string>{"background-color"}));
        EXPECT_TRUE(records().empty());
        EXPECT_EQ(background(), Black);
        EXPECT_FALSE(std::isnan(background().r));
    }
}

} // namespace
