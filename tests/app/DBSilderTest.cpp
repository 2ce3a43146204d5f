// The decibel fader: the handle jumps to the pointer on the first drag step, setValue is silent, "重置"
// reports once, the two meters take their levels and fall, a level above 0 dB is drawn red, and the
// limiter's scale puts 0 dB at the top.

#include "tests/app/WidgetFixture.h"

#include "app/widgets/UIDBSilder.h"
#include "orvcore/reflect/SClassFactory.h"

#include <gmock/gmock.h>

#include <cmath>
#include <vector>

using namespace Orv;
using testing::ElementsAre;
using testing::FloatNear;
using testing::IsEmpty;

namespace {

// The fader's frame step, callable without the window's update pass (which would take its paint request).
class TickableFader : public Qvk::UIDBSilder {
public:
    using Qvk::UIDBSilder::onTick;
};

// A fader 20 wide and 100 tall at (90, 10).
class DBSilder : public AppTest::WidgetFixture {
protected:
    TickableFader* make(float value, float scale = 3.0f, float offset = 12.0f) {
        Qvk::UIDBSilder::ConstructArgs args = Qvk::UIDBSilder::MakeConstructArgs();
        args.valueChanged = Qvk::UIDBSilder::ValueChangedDelegate([this](float v) { reported.push_back(v); });
        args.linear = false;
        args.value = value;
        args.defaultValue = -6.0f;
        args.scale = scale;
        args.offset = offset;
        args.leftLevel = &left;
        args.rightLevel = &right;
        auto* fader = new TickableFader();
        fader->construct(&args);
        place(window, fader, SRectF(90.0f, 10.0f, 20.0f, 100.0f));
        tick();
        return fader;
    }

    Qvk::PeakLevel left{0.0f};
    Qvk::PeakLevel right{0.0f};
    std::vector<float> reported;
};

TEST_F(DBSilder, DragJumpsToThePointerAndResetReportsOnce) {
    Qvk::UIDBSilder* fader = make(0.0f);
    EXPECT_NEAR(fader->getPosition(), 0.631f, 1e-3f);
    press(SVec2(100.0f, 20.0f));
    EXPECT_NEAR(fader->getPosition(), 0.631f, 1e-3f) << "the press itself moves nothing";
    moveTo(SVec2(100.0f, 35.0f)); // a quarter down from the top
    EXPECT_FLOAT_EQ(fader->getPosition(), 0.75f);
    moveTo(SVec2(100.0f, 500.0f));
    EXPECT_FLOAT_EQ(fader->getPosition(), 0.0f);
    release(SVec2(100.0f, 500.0f));
    EXPECT_THAT(reported, ElementsAre(FloatNear(12.0f + 60.0f * std::log10(0.75f), 1e-4f), -120.0f));

    reported.clear();
    fader->setValue(3.0f);
    EXPECT_THAT(reported, IsEmpty());
    SMenu& menu = fader->getContextMenu();
    ASSERT_EQ(menu.m_Children.size(), 1u);
    EXPECT_EQ(menu.m_Children[0].m_Name, U8String("重置"));
    EXPECT_FLOAT_EQ(menu.m_Width, 60.0f);
    menu.m_Children[0].m_OnClick(&menu.m_Children[0]);
    EXPECT_THAT(reported, ElementsAre(FloatNear(-6.0f, 1e-4f)));
}

TEST_F(DBSilder, MetersTakeTheirLevelsAndFall) {
    TickableFader* fader = make(0.0f);
    left = 0.5f;
    right = 0.25f;
    tick();
    EXPECT_FLOAT_EQ(fader->getShownLeftLevel(), 0.5f);
    EXPECT_FLOAT_EQ(fader->getShownRightLevel(), 0.25f);
    EXPECT_EQ(left.load(), 0.0f) << "taken";
    EXPECT_EQ(right.load(), 0.0f) << "taken";
    for (int frame = 0; frame < 12; ++frame) {
        tick();
    }
    EXPECT_NEAR(fader->getShownLeftLevel(), 0.5f * std::pow(11.0f / 12.0f, 12.0f), 1e-4f);
    EXPECT_NEAR(fader->getShownLeftLevel() / 0.5f, std::exp(-1.0f), 0.02f) << "about 1/e after 0.2 s";
    for (int frame = 0; frame < 600 && fader->getShownLeftLevel() > 0.0f; ++frame) {
        tick();
    }
    EXPECT_EQ(fader->getShownLeftLevel(), 0.0f) << "reaches exactly 0";

    // A frame asks for a paint only when a bar moves on screen: a steady level asks for nothing.
    const auto paintAsked = [&] {
        context().clearDirty();
        fader->onTick(1.0f / 60.0f);
        return HasFlags(context().getDirty(), EInvalidFlag::Paint);
    };
    EXPECT_FALSE(paintAsked()) << "both bars at rest";
    left = 0.5f;
    EXPECT_TRUE(paintAsked());
    for (int frame = 0; frame < 20; ++frame) {
        left = 0.5f;
        EXPECT_FALSE(paintAsked()) << "the same level again, frame " << frame;
    }
    right = 0.25f;
    EXPECT_TRUE(paintAsked());
}

TEST_F(DBSilder, LevelLinesAndTheLimiterScale) {
    Qvk::UIDBSilder* fader = make(0.0f);
    EXPECT_NEAR(fader->zeroDecibelTop(100.0f), (1.0f - std::pow(10.0f, -0.2f)) * 100.0f, 1e-3f);
    EXPECT_NEAR(fader->levelTop(1.0f, 100.0f), fader->zeroDecibelTop(100.0f), 1e-3f) << "full scale is 0 dB";
    EXPECT_FLOAT_EQ(fader->levelTop(0.0f, 100.0f), 100.0f) << "silence at the bottom";
    EXPECT_FLOAT_EQ(fader->levelTop(10.0f, 100.0f), 0.0f) << "+20 dB clipped at the top";

    Qvk::UIDBSilder* limiter = make(0.0f, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(limiter->getPosition(), 1.0f) << "0 dB at the top";
    EXPECT_FLOAT_EQ(limiter->zeroDecibelTop(100.0f), 0.0f);
    EXPECT_NEAR(limiter->levelTop(0.1f, 100.0f), 90.0f, 1e-3f) << "-20 dB at a tenth";
}

TEST_F(DBSilder, ClassIsMadeByName) {
    expectMadeByName<Qvk::UIDBSilder>("UIDBSilder");
}

TEST_F(DBSilder, PaintsRedAboveZeroDecibels) {
    make(-120.0f);
    left = 2.0f;  // +6 dB: p = 10^(-0.1), 20.6 from the top; 0 dB at 36.9
    right = 0.1f; // -20 dB: p = 10^(-32/60), 70.7 from the top
    tick();
    const TestSupport::Picture picture = frame("db_silder");
    EXPECT_GT(picture.at(94, 10 + 28).r, 200) << "left: red between the level and 0 dB";
    EXPECT_LT(picture.at(94, 10 + 28).b, 60);
    EXPECT_GT(picture.at(94, 10 + 60).b, 200) << "left: blue below 0 dB";
    EXPECT_LT(picture.at(94, 10 + 60).r, 60);
    EXPECT_LT(picture.at(104, 10 + 28).b, 60) << "right: nothing above its level";
    EXPECT_GT(picture.at(104, 10 + 85).b, 200) << "right: blue below its level";
    EXPECT_GT(picture.at(100, 109).r, 200) << "the handle line at the bottom";
}

} // namespace
