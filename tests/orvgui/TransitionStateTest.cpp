// State switches of styled widgets with their transitions, from style sheets set on the tree: the hover
// fade of a background colour frame by frame (two frames 50 ms apart differ, the end colour is exact),
// the way back to "normal", end events, pinned and unanimatable properties, and the order of sheets.

#include "tests/orvgui/GuiTestEnvironment.h"

#include "orvgui/style/SBorder_Style.h"
#include "orvgui/stylesheet/SStyleSheet.h"
#include "orvgui/stylesheet/STransitionEvent.h"
#include "orvgui/widget/SWidgetStyleHolder.h"
#include "tests/support/TestFiles.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace Orv;
using TestSupport::CapturedLog;

namespace {

class StateCard : public GuiTest::StyledWidget<SBorder_Style> {
public:
    std::vector<std::string> ended;
    int styleUpdates = 0;

protected:
    void onTransitionend(const STransitionEvent& event) override { ended.push_back(event.m_property.data()); }
    void onStyleUpdate() override { ++styleUpdates; }
};

class TransitionState : public GuiTest::GuiEnvironment {
protected:
    void SetUp() override {
        GuiEnvironment::SetUp();
        GuiTest::Construct(&m_window);
        GuiTest::Construct(&m_card, nullptr, "card");
        m_window.addWidget(&m_card);
    }
    void TearDown() override {
        m_window.clearChildren();
        GuiEnvironment::TearDown();
    }

    SColorF background() const { return m_card.style()->getBackgroundColor(); }
    void frame() { m_card.getStyleHolder()->tick(1.0f / 60.0f); }

    GuiTest::TestWindow m_window;
    StateCard m_card;
};

const char* const kSheet = ".card { background-color: #333333; opacity: 1;"
                           " transition: background-color 0.2 0 EaseInQuad, opacity 0.2; }"
                           ".card:hover { background-color: #ffffff; }";

} // namespace

TEST_F(TransitionState, HoverFadesTheBackgroundAndBack) {
    m_window.setStyleSheet(U8String(kSheet));
    const SColorF normal = SColorF("#333333");
    const SColorF hover = SColorF("#ffffff");
    ASSERT_EQ(background(), normal);

    m_card.setState(U8String("hover"), false, false);
    // Only what the hover style sets animates; the old colour shows until the first frame.
    EXPECT_EQ(background(), normal);
    ASSERT_EQ(m_card.getStyleHolder()->getRunningTransitions().size(), 1u);
    std::vector<SColorF> frames;
    for (int i = 0; i < 30 && m_card.ended.empty(); ++i) {
        frame();
        frames.push_back(background());
    }
    ASSERT_EQ(m_card.ended, (std::vector<std::string>{"background-color"}));
    ASSERT_GE(frames.size(), 4u);
    EXPECT_NE(frames[0], frames[3]); // 50 ms apart
    EXPECT_GT(frames[3].r, frames[0].r);
    EXPECT_EQ(background(), hover);
    // The tick that ended the last record also let the scratch styles go.
    EXPECT_FALSE(m_card.isTransitioning());

    // Back to "normal": every listed property animates, and the snapshot goes once all have ended.
    m_card.ended.clear();
    m_card.setState(U8String("normal"), false, false);
    EXPECT_EQ(m_card.getStyleHolder()->getRunningTransitions().size(), 2u);
    for (int i = 0; i < 30 && m_card.ended.size() < 2; ++i) {
        frame();
    }
    EXPECT_EQ(m_card.ended.size(), 2u);
    EXPECT_EQ(background(), normal);
    frame();
    EXPECT_EQ(m_card.getStyleHolder()->getNormalStyle(), nullptr);
    EXPECT_EQ(m_card.getCurrentState(), U8String("normal"));
}

TEST_F(TransitionState, LeavingHalfwayReversesFromWhereItIs) {
    m_window.setStyleSheet(U8String(kSheet));
    m_card.setState(U8String("hover"), false, false);
    for (int i = 0; i < 6; ++i) {
        frame();
    }
    const SColorF halfway = background();
    ASSERT_GT(halfway.r, SColorF("#333333").r);
    m_card.setState(U8String("normal"), false, false);
    const auto& record = m_card.getStyleHolder()->getRunningTransitions().at("background-color");
    EXPECT_TRUE(record.m_Reversing);
    frame();
    EXPECT_LT(background().r, halfway.r);
    for (int i = 0; i < 60 && m_card.isTransitioning(); ++i) {
        frame();
    }
    EXPECT_EQ(background(), SColorF("#333333"));
}

TEST_F(TransitionState, InstantSwitchesPinnedAndUnanimatableProperties) {
    m_window.setStyleSheet(U8String(kSheet));
    m_card.setState(U8String("hover"), false, true);
    EXPECT_TRUE(m_card.getStyleHolder()->getRunningTransitions().empty());
    EXPECT_EQ(background(), SColorF("#ffffff"));
    m_card.setState(U8String("normal"), false, true);

    // A pinned property does not animate and keeps its value.
    m_card.style()->setBackgroundColor(SColorF::Red);
    m_card.setState(U8String("hover"), false, false);
    EXPECT_TRUE(m_card.getStyleHolder()->getRunningTransitions().empty());
    EXPECT_EQ(background(), SColorF::Red);
    m_card.setState(U8String("normal"), false, true);

    // A value class without a handler is reported and skipped.
    StateCard other;
    GuiTest::Construct(&other, nullptr, "other");
    m_window.addWidget(&other);
    m_window.setStyleSheet(U8String(".other { transition: default-desired-size 0.2; }"
                                    ".other:hover { default-desired-size: 3 4; }"));
    const std::string log = CapturedLog([&] { other.setState(U8String("hover"), false, false); });
    EXPECT_THAT(log, testing::HasSubstr("Transition: type: \"SVec2\" dose not support transition!"));
    EXPECT_TRUE(other.getStyleHolder()->getRunningTransitions().empty());
    other.removeFromParent();
}

TEST_F(TransitionState, SheetsApplyFromTheApplicationDownToTheWidget) {
    ASSERT_TRUE(application().setStyleSheet(U8String(".card { opacity: 0.1; width: 1; height: 1; margin: 1; }")));
    m_window.setStyleSheet(U8String(".card { opacity: 0.2; width: 2; height: 2; }"));
    const int updates = m_card.styleUpdates;
    m_card.setStyleSheet(U8String(".card { opacity: 0.3; }"));
    EXPECT_EQ(m_card.style()->getOpacity(), 0.3f);
    EXPECT_EQ(m_card.style()->getWidth(), 2.0f);
    EXPECT_EQ(m_card.style()->getMargin().left, 1.0f);
    EXPECT_EQ(m_card.styleUpdates - updates, 3); // one update per sheet

    // A sheet that does not parse is dropped; the others still apply.
    CapturedLog([&] { m_card.setStyleSheet(U8String(".card { opacity: 0.4 }")); });
    EXPECT_EQ(m_card.getStyleSheetObject(), nullptr);
    EXPECT_EQ(m_card.style()->getOpacity(), 0.2f);
    EXPECT_FALSE(application().setStyleSheet(U8String("")));
    EXPECT_EQ(application().getStyleSheet(), nullptr);
}
