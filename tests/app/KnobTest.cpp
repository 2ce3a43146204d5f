// The knob: the mark's angle over the range, drags turning it by the combined movement and clamping,
// diagonal moves and the wheel that change nothing, the reset menu, an out-of-range start, an empty
// range, and the painted disc with its mark.

#include "app/services/ClassRegistration.h"
#include "tests/app/WidgetFixture.h"

#include "app/widgets/UIKnob.h"
#include "app/widgets/UIKnobPrimitive.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvgui/style/SBox_Style.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Orv;
using testing::ElementsAre;
using testing::FloatNear;
using testing::IsEmpty;

namespace {

// A 40 x 40 knob at (80, 40) in the 200 x 120 window; its centre is (100, 60).
class Knob : public AppTest::WidgetFixture {
protected:
    Qvk::UIKnob* make(float value, float minimum = 0.0f, float maximum = 1.0f, float defaultValue = 0.0f) {
        Qvk::UIKnob::ConstructArgs args = Qvk::UIKnob::MakeConstructArgs();
        args.valueChanged =
            Qvk::UIKnob::ValueChangedDelegate([this](float reported) { this->reported.push_back(reported); });
        args.value = value;
        args.minimum = minimum;
        args.maximum = maximum;
        args.defaultValue = defaultValue;
        auto* knob = new Qvk::UIKnob();
        knob->construct(&args);
        place(window, knob, SRectF(80.0f, 40.0f, 40.0f, 40.0f));
        tick();
        return knob;
    }
    static float angle(Qvk::UIKnob* knob) {
        return knob->getPrimitive()->getStyle()->getRenderTransform_Rotation().yaw;
    }

    std::vector<float> reported;
};

TEST_F(Knob, MarkTurnsThroughThreeHundredDegrees) {
    struct Case {
        float value, minimum, maximum, degrees;
    };
    const Case cases[] = {
        {0.5f, 0.0f, 1.0f, 0.0f},
        {0.0f, 0.0f, 1.0f, -150.0f},
        {1.0f, 0.0f, 1.0f, 150.0f},
        {0.0f, -1.0f, 1.0f, 0.0f},
        {64.0f, 0.0f, 127.0f, 300.0f * 64.0f / 127.0f - 150.0f},
        // Shown as given until the first drag step: a start above the range turns past the end.
        {2.0f, 0.0f, 1.0f, 450.0f},
    };
    for (const Case& c : cases) {
        Qvk::UIKnob* knob = make(c.value, c.minimum, c.maximum);
        EXPECT_NEAR(angle(knob), c.degrees, 1e-3f) << "value " << c.value << " of " << c.minimum << ".." << c.maximum;
        knob->destroyAll(false);
        application().cleanDeprecatedWidgets();
    }
    EXPECT_THAT(reported, IsEmpty()) << "construction reports nothing";
}

TEST_F(Knob, DragsTurnByCombinedMovementAndStopAtTheEnds) {
    Qvk::UIKnob* knob = make(0.0f);
    press(SVec2(100.0f, 60.0f));
    moveTo(SVec2(100.0f, -40.0f)); // 100 up, out of the knob and the window: the capture holds
    EXPECT_FLOAT_EQ(knob->getValue(), 0.5f);
    EXPECT_NEAR(angle(knob), 0.0f, 1e-3f);
    moveTo(SVec2(90.0f, -50.0f)); // 10 up and 10 left: the same
    EXPECT_FLOAT_EQ(knob->getValue(), 0.5f);
    moveTo(SVec2(190.0f, -50.0f)); // 100 right: half the range
    EXPECT_FLOAT_EQ(knob->getValue(), 1.0f);
    moveTo(SVec2(190.0f, -300.0f)); // far beyond the end
    EXPECT_FLOAT_EQ(knob->getValue(), 1.0f);
    moveTo(SVec2(190.0f, -280.0f)); // back down 20 from the end, not from where the pointer overshot
    EXPECT_FLOAT_EQ(knob->getValue(), 0.9f);
    release(SVec2(190.0f, -280.0f));
    ASSERT_EQ(reported.size(), 5u) << "one report per drag step";
    EXPECT_THAT(reported, ElementsAre(FloatNear(0.5f, 1e-6f), FloatNear(0.5f, 1e-6f), FloatNear(1.0f, 1e-6f),
                                      FloatNear(1.0f, 1e-6f), FloatNear(0.9f, 1e-6f)));
    moveTo(SVec2(100.0f, 40.0f));
    EXPECT_FLOAT_EQ(knob->getValue(), 0.9f) << "after the release, moves only hover";
}

TEST_F(Knob, ReportsInItsOwnRangeAndClampsAnOutOfRangeStartOnTheFirstStep) {
    Qvk::UIKnob* knob = make(300.0f, 100.0f, 200.0f); // normalised 2
    EXPECT_FLOAT_EQ(knob->getNormalizedValue(), 2.0f);
    press(SVec2(100.0f, 60.0f));
    moveTo(SVec2(100.0f, 300.0f)); // 240 down: 2 - 1.2, within the range
    moveTo(SVec2(100.0f, 320.0f)); // 20 further down
    moveTo(SVec2(100.0f, 0.0f));   // 320 up: 0.7 + 1.6 stops at the end
    release(SVec2(100.0f, 0.0f));
    EXPECT_THAT(reported, ElementsAre(FloatNear(180.0f, 1e-3f), FloatNear(170.0f, 1e-3f), FloatNear(200.0f, 1e-3f)));
}

TEST_F(Knob, WheelAndRightClickLeaveTheValueAndResetReportsOnce) {
    Qvk::UIKnob* knob = make(0.8f, 0.0f, 1.0f, 0.25f);
    moveTo(SVec2(100.0f, 60.0f));
    context().onMouseWheel(1.0f, SVec2(100.0f, 60.0f));
    tick();
    context().onMouseWheel(-3.0f, SVec2(100.0f, 60.0f));
    tick();
    press(SVec2(100.0f, 60.0f), EMouseButton::Right);
    moveTo(SVec2(100.0f, 20.0f)); // a right press does not drag
    release(SVec2(100.0f, 20.0f), EMouseButton::Right);
    EXPECT_FLOAT_EQ(knob->getValue(), 0.8f);
    EXPECT_THAT(reported, IsEmpty());

    SMenu& menu = knob->getContextMenu();
    EXPECT_EQ(menu.m_Name, U8String("Menu"));
    EXPECT_FLOAT_EQ(menu.m_Width, 60.0f);
    ASSERT_EQ(menu.m_Children.size(), 1u);
    EXPECT_EQ(menu.m_Children[0].m_Name, U8String("重置"));
    menu.m_Children[0].m_OnClick(&menu.m_Children[0]);
    EXPECT_FLOAT_EQ(knob->getValue(), 0.25f);
    EXPECT_NEAR(angle(knob), 0.25f * 300.0f - 150.0f, 1e-3f);
    EXPECT_THAT(reported, ElementsAre(FloatNear(0.25f, 1e-6f)));
}

TEST_F(Knob, EmptyRangeNeverDivides) {
    Qvk::UIKnob* knob = make(5.0f, 3.0f, 3.0f, 4.0f);
    EXPECT_FLOAT_EQ(knob->getNormalizedValue(), 0.0f);
    EXPECT_FLOAT_EQ(knob->getValue(), 3.0f);
    knob->reset();
    press(SVec2(100.0f, 60.0f));
    moveTo(SVec2(100.0f, 0.0f));
    release(SVec2(100.0f, 0.0f));
    for (float value : reported) {
        EXPECT_FLOAT_EQ(value, 3.0f);
    }
    EXPECT_EQ(reported.size(), 2u);
}

TEST_F(Knob, ClassesAreMadeByName) {
    for (const char* name : {"UIKnob", "UIKnobPrimitive"}) {
        Qvk::RegisterProgramClasses();
        SClass* widgetClass = SClassFactory::GetClass(name);
        ASSERT_NE(widgetClass, nullptr) << name;
        auto* widget = dynamic_cast<SWidget*>(widgetClass->newInstance());
        ASSERT_NE(widget, nullptr) << name;
        SAbstractConstructArgs* args = widget->newConstructArgs();
        widget->construct(args);
        delete args;
        widget->destroyAll(false);
    }
    application().cleanDeprecatedWidgets();
}

TEST_F(Knob, PaintsTheDiscAndTheTurnedMark) {
    Qvk::UIKnob* knob = make(0.5f);
    const TestSupport::Picture up = frame("knob_up");
    // The mark runs 6 units down from the top edge at the centre line.
    EXPECT_TRUE(TestSupport::Near(up.at(100, 43), {51, 51, 51, 255}, 40)) << "mark straight up";
    EXPECT_TRUE(TestSupport::Near(up.at(100, 60), {230, 230, 230, 255}, 3)) << "grey disc when not hovered";
    EXPECT_EQ(up.at(84, 44).a, 0) << "outside the disc: nothing drawn";

    knob->destroyAll(false);
    application().cleanDeprecatedWidgets();
    knob = make(1.0f);
    const TestSupport::Picture right = frame("knob_right");
    EXPECT_FALSE(TestSupport::Near(right.at(100, 43), {51, 51, 51, 255}, 40)) << "no mark at the top";
    // 150 degrees to the right of up: the mark lies near the lower right of the rim.
    const float radians = 150.0f * 3.14159265f / 180.0f;
    const unsigned x = static_cast<unsigned>(100.0f + 17.0f * std::sin(radians) + 0.5f);
    const unsigned y = static_cast<unsigned>(60.0f - 17.0f * std::cos(radians) + 0.5f);
    int darkest = 255;
    for (unsigned dy = 0; dy < 3; ++dy) {
        for (unsigned dx = 0; dx < 3; ++dx) {
            darkest = std::min<int>(darkest, right.at(x + dx - 1, y + dy - 1).r);
        }
    }
    EXPECT_LT(darkest, 150) << "mark turned to the lower right, near " << x << ", " << y;
}

} // namespace
