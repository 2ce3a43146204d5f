// The volume fader: only the handle takes presses, a drag keeps the grab point and stops at the ends,
// setValue is silent, "重置" reports once, the mark in linear and decibel mode, and the painted fader.

#include "tests/app/WidgetFixture.h"

#include "app/widgets/UIVolumeSilder.h"
#include "orvcore/reflect/SClassFactory.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Orv;
using testing::ElementsAre;
using testing::FloatNear;
using testing::IsEmpty;

namespace {

// A fader 20 wide and 100 tall at (90, 10): handle 24, travel 76; the handle's top is at
// 10 + (1 - p) * 76 in the window.
class VolumeSilder : public AppTest::WidgetFixture {
protected:
    Qvk::UIVolumeSilder* make(Qvk::UIVolumeSilder::ConstructArgs args) {
        args.valueChanged =
            Qvk::UIVolumeSilder::ValueChangedDelegate([this](float value) { reported.push_back(value); });
        auto* fader = new Qvk::UIVolumeSilder();
        fader->construct(&args);
        place(window, fader, SRectF(90.0f, 10.0f, 20.0f, 100.0f));
        tick();
        return fader;
    }
    Qvk::UIVolumeSilder* makeLinear(float value) {
        Qvk::UIVolumeSilder::ConstructArgs args = Qvk::UIVolumeSilder::MakeConstructArgs();
        args.value = value;
        return make(args);
    }
    static float handleTop(Qvk::UIVolumeSilder* fader) { return 10.0f + (1.0f - fader->getPosition()) * 76.0f; }

    std::vector<float> reported;
};

TEST_F(VolumeSilder, PressBesideTheHandleDoesNothing) {
    Qvk::UIVolumeSilder* fader = makeLinear(0.5f); // handle from 48 to 72 in the window
    press(SVec2(100.0f, 90.0f));
    moveTo(SVec2(100.0f, 20.0f));
    release(SVec2(100.0f, 20.0f));
    press(SVec2(100.0f, 30.0f), EMouseButton::Right); // no menu beside the handle either
    release(SVec2(100.0f, 30.0f), EMouseButton::Right);
    EXPECT_FLOAT_EQ(fader->getPosition(), 0.5f);
    EXPECT_THAT(reported, IsEmpty());
}

TEST_F(VolumeSilder, DragKeepsTheGrabPointAndStopsAtTheEnds) {
    Qvk::UIVolumeSilder* fader = makeLinear(0.5f);
    press(SVec2(100.0f, 66.0f)); // 18 below the handle's top
    EXPECT_FLOAT_EQ(fader->getPosition(), 0.5f) << "the press itself moves nothing";
    moveTo(SVec2(100.0f, 47.0f)); // up by 19 = a quarter of the travel
    EXPECT_FLOAT_EQ(fader->getPosition(), 0.75f);
    EXPECT_FLOAT_EQ(handleTop(fader) + 18.0f, 47.0f) << "the grabbed point stays under the pointer";
    moveTo(SVec2(130.0f, -200.0f));
    EXPECT_FLOAT_EQ(fader->getPosition(), 1.0f);
    moveTo(SVec2(130.0f, 400.0f));
    EXPECT_FLOAT_EQ(fader->getPosition(), 0.0f);
    release(SVec2(130.0f, 400.0f));
    EXPECT_THAT(reported, ElementsAre(FloatNear(0.75f, 1e-6f), FloatNear(1.0f, 1e-6f), FloatNear(0.0f, 1e-6f)));
    moveTo(SVec2(100.0f, 20.0f));
    EXPECT_FLOAT_EQ(fader->getPosition(), 0.0f) << "after the release, moves only hover";
}

TEST_F(VolumeSilder, LinearResetAndMark) {
    Qvk::UIVolumeSilder::ConstructArgs args = Qvk::UIVolumeSilder::MakeConstructArgs();
    args.minimum = 1.0f;
    args.maximum = 1000.0f;
    args.defaultValue = 500.0f;
    args.value = 1000.0f;
    Qvk::UIVolumeSilder* fader = make(args);
    fader->setValue(1.0f);
    EXPECT_FLOAT_EQ(fader->getPosition(), 0.0f);
    EXPECT_THAT(reported, IsEmpty()) << "construction and setValue report nothing";

    SMenu& menu = fader->getContextMenu();
    EXPECT_EQ(menu.m_Name, U8String("Menu"));
    EXPECT_FLOAT_EQ(menu.m_Width, 60.0f);
    ASSERT_EQ(menu.m_Children.size(), 1u);
    EXPECT_EQ(menu.m_Children[0].m_Name, U8String("重置"));
    menu.m_Children[0].m_OnClick(&menu.m_Children[0]);
    EXPECT_NEAR(fader->getPosition(), 0.4995f, 1e-4f);
    EXPECT_THAT(reported, ElementsAre(FloatNear(500.0f, 1e-3f)));
    EXPECT_FLOAT_EQ(fader->getMarkY(), 50.0f) << "500 of 1000: half the travel, 38 + 12";
}

TEST_F(VolumeSilder, DecibelModeMapsAndMarksZeroDecibels) {
    Qvk::UIVolumeSilder::ConstructArgs args = Qvk::UIVolumeSilder::MakeConstructArgs();
    args.linear = false;
    args.value = 0.0f;
    Qvk::UIVolumeSilder* fader = make(args);
    EXPECT_NEAR(fader->getPosition(), 0.631f, 1e-3f);
    EXPECT_NEAR(fader->getMarkY(), 76.0f * (1.0f - std::pow(10.0f, -0.2f)) + 12.0f, 1e-4f);
    fader->setValue(-200.0f);
    EXPECT_NEAR(fader->getPosition(), std::pow(10.0f, -2.2f), 1e-6f);
    EXPECT_FLOAT_EQ(fader->getValue(), -120.0f);
    EXPECT_THAT(reported, IsEmpty());
}

TEST_F(VolumeSilder, EmptyRangeStaysAtTheBottom) {
    Qvk::UIVolumeSilder::ConstructArgs args = Qvk::UIVolumeSilder::MakeConstructArgs();
    args.minimum = 4.0f;
    args.maximum = 4.0f;
    args.value = 9.0f;
    args.defaultValue = 2.0f;
    Qvk::UIVolumeSilder* fader = make(args);
    EXPECT_FLOAT_EQ(fader->getPosition(), 0.0f);
    EXPECT_FLOAT_EQ(fader->getValue(), 4.0f);
    fader->reset();
    EXPECT_THAT(reported, ElementsAre(4.0f));
}

TEST_F(VolumeSilder, ClassIsMadeByName) {
    expectMadeByName<Qvk::UIVolumeSilder>("UIVolumeSilder");
}

TEST_F(VolumeSilder, PaintsFillHandleAndMark) {
    Qvk::UIVolumeSilder::ConstructArgs args = Qvk::UIVolumeSilder::MakeConstructArgs();
    args.value = 0.5f;
    args.defaultValue = 0.25f; // linear mark at 0.75 * 76 + 12 = 69 in the fader, 79 in the window
    make(args);
    const TestSupport::Picture picture = frame("volume_silder");
    // Fill line at x = 90 + 9.5 (the pixel column 100 once aligned) from the handle's centre (70) down to
    // 10 + 94.5; above the handle only the faint groove.
    EXPECT_GT(picture.at(100, 90).b, 150) << "fill below the handle";
    EXPECT_GT(picture.at(100, 90).a, 200);
    EXPECT_GT(picture.at(100, 30).a, 20) << "the groove";
    EXPECT_LT(picture.at(100, 30).a, 150) << "only the faint groove above the handle";
    EXPECT_GT(picture.at(92, 60).r, 100) << "the handle body";
    EXPECT_LT(picture.at(92, 60).r, 255) << "half-transparent while not hovered";
    EXPECT_LT(std::min(picture.at(95, 59).r, picture.at(95, 60).r), 30) << "the black grip line across the handle";
    EXPECT_GT(picture.at(92, 79).b, 150) << "left part of the mark";
    EXPECT_GT(picture.at(106, 79).b, 150) << "right part of the mark";
}

} // namespace
