// The spin boxes as widgets in a shown window without a display: the child tree and its looks, stepping by
// pointer presses (once per press of any button, repeats only while the left button holds one), typing
// (filtered characters, Enter and focus changes confirm, out-of-range text clamps), the value delegate's
// calls, the double box's fixed-point text, class registration, and a picture of both kinds.

#include "tests/orvgui/ControlsTestSupport.h"
#include "tests/orvgui/HeadlessWindowTest.h"

#include "orvcore/input/SKey.h"
#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvgui/controls/SDoubleSpinBox.h"
#include "orvgui/controls/SSpinBox.h"
#include "orvgui/controls/SSpinBoxRepeat.h"
#include "orvgui/controls/SStackBox.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/resource/SEmbeddedResources.h"
#include "orvgui/style/SAbstractSpinBox_Style.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/style/SDoubleSpinBox_Style.h"
#include "orvgui/style/SSpinBox_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/style/STextEditBox_Style.h"
#include "orvgui/xml/AccessWidgetFieldPath.h"
#include "orvgui/xml/SWidgetBuilder.h"

#include <gmock/gmock.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

using namespace Orv;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

SColorF ChartColor(SColorF SColorChart::*entry) {
    return SColorChart::DeRef(GuiTest::Chart().*entry);
}

// A root that takes the focus as a shown window does, so that presses move the focus to the control pressed.
class FocusableWindow : public GuiTest::TestWindow {
public:
    bool isFocusable() override { return true; }
};

std::string Text(const SAbstractSpinBox* box) {
    return box->getTextEdit()->getText().data();
}

class SpinBox : public GuiTest::HeadlessWindowTest {
protected:
    void SetUp() override {
        HeadlessWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        if (!useTextFont("to lay out the field's text")) {
            return;
        }
        resources = std::make_unique<SEmbeddedResources>();
        SSpinBoxRepeat::SetClock(0.0f);
    }
    GuiTest::TestWindow* makeWindow() override { return new FocusableWindow(); }
    void TearDown() override {
        HeadlessWindowTest::TearDown(); // the widgets go first: their icons point at the embedded images
        resources.reset();
        SSpinBoxRepeat::SetClock(0.0f);
    }

    // An integer box reporting into `ints`, at `rect` (left, top, width, height).
    SSpinBox* addInt(SSpinBox::ConstructArgs args, SRectF rect = SRectF(10.0f, 10.0f, 100.0f, 24.0f)) {
        args.ValueChanged([this](int32_t value) { ints.push_back(value); });
        auto* box = new SSpinBox();
        box->construct(&args);
        place(window, box, rect);
        frame();
        return box;
    }
    SDoubleSpinBox* addDouble(SDoubleSpinBox::ConstructArgs args, SRectF rect = SRectF(10.0f, 50.0f, 100.0f, 24.0f)) {
        args.ValueChanged([this](double value) { doubles.push_back(value); });
        auto* box = new SDoubleSpinBox();
        box->construct(&args);
        place(window, box, rect);
        frame();
        return box;
    }

    // One frame of the application at 60 frames per second: pointer pass, ticks, layout and paint.
    void frame() {
        context().markDirty(EInvalidFlag::Tree | EInvalidFlag::Layout | EInvalidFlag::Paint);
        context().onTick(1.0f / 60.0f);
    }
    // The window position of the middle of `widget`.
    static SVec2 middle(const SWidget* widget) {
        return widget->getGeometry().getAbsolutePosition() + widget->getGeometry().getSize() * 0.5f;
    }
    void moveTo(SVec2 at) {
        context().onMouseEnter(at);
        context().onMouseMove(at);
        frame();
        frame();
    }
    // Moves onto `widget` and presses: the frame that takes the press is the first frame held.
    void press(const SWidget* widget, EMouseButton button = EMouseButton::Left) {
        moveTo(middle(widget));
        context().onMouseDown(button, middle(widget));
        frame();
    }
    void release(const SWidget* widget, EMouseButton button = EMouseButton::Left) {
        context().onMouseUp(button, middle(widget));
        frame();
    }
    void click(const SWidget* widget, EMouseButton button = EMouseButton::Left) {
        press(widget, button);
        release(widget, button);
    }
    // Clears the field, gives it the focus and types `units` one by one, as text input arrives.
    void type(SAbstractSpinBox* box, const std::u16string& units) {
        box->getTextEdit()->setText(U8String());
        box->getTextEdit()->focus(true);
        for (char16_t unit : units) {
            context().onKeyChar(unit, false);
        }
        frame();
    }
    void enter() {
        context().onKeyDown(SKey::Enter);
        context().onKeyUp(SKey::Enter);
        frame();
    }

    std::unique_ptr<SEmbeddedResources> resources;
    std::vector<int32_t> ints;
    std::vector<double> doubles;
};

TEST_F(SpinBox, BuildsTheFieldAndTheButtonColumn) {
    SSpinBox* box = addInt(SSpinBox::MakeConstructArgs());
    EXPECT_FALSE(box->isFocusable()) << "the field and the buttons take the focus, not the box";
    EXPECT_EQ(Text(box), "0");

    ASSERT_EQ(box->getChildren().size(), 1);
    SWidget* row = box->getChild(0);
    EXPECT_STREQ(row->getClass()->getName(), "SHorizontalBox");
    ASSERT_EQ(row->getChildren().size(), 2);
    EXPECT_EQ(row->getChild(0), box->getTextEdit());
    SWidget* column = row->getChild(1);
    EXPECT_STREQ(column->getClass()->getName(), "SVerticalBox");
    ASSERT_EQ(column->getChildren().size(), 2);
    EXPECT_EQ(column->getChild(0), box->getUpButton());
    EXPECT_EQ(column->getChild(1), box->getDownButton());

    // Field: filling the row, centred text, padding 2/1/2/1, none of it marked.
    const STextEditBox_Style* field = box->getTextEdit()->getStyle();
    EXPECT_TRUE(field->getFill());
    EXPECT_EQ(field->getTextVAlign(), ETextVAlign::Center);
    EXPECT_EQ(field->getPadding(), SRectF(2.0f, 1.0f, 2.0f, 1.0f));
    EXPECT_FALSE(field->isPropertyModified("m_Padding", false).modified);
    EXPECT_TRUE(box->getTextEdit()->isFocusable());

    // Buttons: focusable, filling the column, the chart's button colours by state, the outer corner round,
    // each holding its embedded arrow.
    struct Button {
        SButtonBox* button;
        SRectCornerF corners;
        SSvgImage* arrow;
    };
    for (const Button& b : {Button{box->getUpButton(), SRectCornerF(0, 1, 0, 0), resources->m_UpButtonIcon},
                            Button{box->getDownButton(), SRectCornerF(0, 0, 0, 1), resources->m_DownButtonIcon}}) {
        ASSERT_NE(b.button, nullptr);
        EXPECT_TRUE(b.button->isFocusable());
        const SButtonBox_Style* style = b.button->getStyle();
        EXPECT_TRUE(style->getFill());
        EXPECT_EQ(style->getBorderRadius(), b.corners);
        EXPECT_EQ(style->getPadding(), SRectF(4.0f, 0.0f, 4.0f, 0.0f));
        EXPECT_EQ(SColorChart::DeRef(style->getBackgroundColor()), ChartColor(&SColorChart::m_SpinBoxButton));
        EXPECT_FALSE(style->isPropertyModified("m_BackgroundColor", false).modified);
        ASSERT_NE(b.button->getState(U8String("hover")), nullptr);
        ASSERT_NE(b.button->getState(U8String("press")), nullptr);
        EXPECT_EQ(SColorChart::DeRef(b.button->getState(U8String("hover"))->getBackgroundColor()),
                  ChartColor(&SColorChart::m_SpinBoxHoverButton));
        EXPECT_EQ(SColorChart::DeRef(b.button->getState(U8String("press"))->getBackgroundColor()),
                  ChartColor(&SColorChart::m_SpinBoxPressButton));
        ASSERT_EQ(b.button->getChildren().size(), 1);
        auto* icon = dynamic_cast<SSvgIcon*>(b.button->getChild(0));
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->getStyle()->getSvg(), b.arrow);
        EXPECT_NE(b.arrow, nullptr);
        EXPECT_EQ(icon->getStyle()->getVAlign(), EVAlign::Center);
    }
    // The column sits right of the field, both the full height inside the box's 1-unit padding.
    EXPECT_GT(box->getUpButton()->getGeometry().getAbsolutePosition().x,
              box->getTextEdit()->getGeometry().getAbsolutePosition().x + 40.0f);
    EXPECT_FLOAT_EQ(box->getTextEdit()->getGeometry().getSize().y, 22.0f);
    EXPECT_FLOAT_EQ(box->getUpButton()->getGeometry().getSize().y, 11.0f);
    EXPECT_FLOAT_EQ(box->getDownButton()->getGeometry().getSize().y, 11.0f);

    // The children reached by field path through the box.
    const struct {
        const char* path;
        SWidget* child;
    } paths[] = {
        {"text-edit", box->getTextEdit()}, {"up-button", box->getUpButton()}, {"down-button", box->getDownButton()}};
    for (const auto& p : paths) {
        const SWidgetFieldPathResult result = AccessWidgetFieldPath(box, p.path, nullptr, nullptr);
        ASSERT_NE(result.address, nullptr) << p.path;
        EXPECT_EQ(*static_cast<SWidget**>(result.address), p.child) << p.path;
    }
}

TEST_F(SpinBox, WithoutButtonsTheFieldTakesTheWholeBox) {
    SSpinBox::ConstructArgs args = SSpinBox::MakeConstructArgs();
    args.m_show_buttons = false;
    SSpinBox* box = addInt(args);
    SWidget* column = box->getUpButton()->getParent();
    EXPECT_EQ(column->getStyle()->getVisibility(), EVisibility::Collapsed);
    EXPECT_TRUE(column->getStyle()->isPropertyModified("m_Visibility", false).modified);
    EXPECT_FLOAT_EQ(box->getTextEdit()->getGeometry().getSize().x, 98.0f);
}

TEST_F(SpinBox, APressStepsOnceAndReportsEvenAtTheLimit) {
    SSpinBox* box = addInt(SSpinBox::MakeConstructArgs());
    click(box->getUpButton());
    EXPECT_EQ(box->getValue(), 1);
    EXPECT_EQ(Text(box), "1");
    click(box->getDownButton());
    click(box->getDownButton());
    EXPECT_EQ(box->getValue(), 0);
    EXPECT_THAT(ints, ElementsAre(1, 0, 0)) << "a step at the minimum still reports";

    box->setValue(100);
    click(box->getUpButton());
    EXPECT_EQ(box->getValue(), 100);
    EXPECT_EQ(Text(box), "100");
    EXPECT_THAT(ints, ElementsAre(1, 0, 0, 100));
}

TEST_F(SpinBox, OneSecondHeldGivesThePressStepAndFourRepeats) {
    SSpinBox* box = addInt(SSpinBox::MakeConstructArgs());
    moveTo(middle(box->getUpButton()));
    context().onMouseDown(EMouseButton::Left, middle(box->getUpButton()));
    // 60 frames of 1/60 s from the one that takes the press: repeats pass 0.5 s held at frame 30 and then come
    // every seventh frame (36, 43, 50, 57).
    for (int i = 0; i < 60; ++i) {
        frame();
        if (i == 0) {
            EXPECT_THAT(ints, ElementsAre(1)) << "the press steps at once";
        }
        if (i == 34) {
            EXPECT_EQ(ints.size(), 1u) << "no repeat before frame 36";
        }
    }
    release(box->getUpButton());
    EXPECT_THAT(ints, ElementsAre(1, 2, 3, 4, 5));
    EXPECT_EQ(Text(box), "5");

    // Held down, the same column's other button repeats the other way.
    ints.clear();
    SSpinBoxRepeat::SetClock(0.0f);
    press(box->getDownButton());
    for (int i = 1; i < 60; ++i) {
        frame();
    }
    release(box->getDownButton());
    EXPECT_THAT(ints, ElementsAre(4, 3, 2, 1, 0));
}

TEST_F(SpinBox, RightAndMiddlePressesStepOnceWithoutRepeats) {
    SSpinBox* box = addInt(SSpinBox::MakeConstructArgs());
    for (EMouseButton button : {EMouseButton::Right, EMouseButton::Middle}) {
        press(box->getUpButton(), button);
        for (int i = 0; i < 90; ++i) {
            frame();
        }
        release(box->getUpButton(), button);
    }
    EXPECT_THAT(ints, ElementsAre(1, 2));
}

TEST_F(SpinBox, KeysDoNotStepAndNoToolTipShows) {
    SSpinBox::ConstructArgs args = SSpinBox::MakeConstructArgs();
    args.toolTip = U8String("a tip");
    SSpinBox* box = addInt(args);
    // Arrow keys reach the focused step button and the box, and step nothing.
    click(box->getUpButton());
    for (SKey key : {SKey::Up, SKey::Down, SKey::Up}) {
        context().onKeyDown(key);
        context().onKeyUp(key);
        frame();
    }
    EXPECT_THAT(ints, ElementsAre(1));
    // Two seconds over the box: its own tick does only the repeat, so no tool tip is built.
    moveTo(middle(box) + SVec2(-30.0f, 0.0f));
    for (int i = 0; i < 120; ++i) {
        frame();
    }
    EXPECT_EQ(box->getToolTipWidget(), nullptr);
}

TEST_F(SpinBox, TypedTextIsFilteredAndClampedOnEnter) {
    SSpinBox* box = addInt(SSpinBox::MakeConstructArgs());
    type(box, u"4a2b.,e-");
    EXPECT_EQ(Text(box), "42") << "letters, point, comma and minus are refused";
    EXPECT_THAT(ints, IsEmpty()) << "typing alone reports nothing";
    enter();
    EXPECT_EQ(box->getValue(), 42);
    EXPECT_THAT(ints, ElementsAre(42));

    type(box, u"500");
    enter();
    EXPECT_EQ(box->getValue(), 100);
    EXPECT_EQ(Text(box), "100");
    EXPECT_THAT(ints, ElementsAre(42, 100));

    // Far beyond 32 bits: read with range checks, then clamped (never undefined).
    type(box, u"99999999999999999999999");
    enter();
    EXPECT_EQ(box->getValue(), 100);
    EXPECT_EQ(Text(box), "100");

    // An empty field keeps the value, shows it again and reports nothing.
    ints.clear();
    type(box, u"");
    enter();
    EXPECT_EQ(box->getValue(), 100);
    EXPECT_EQ(Text(box), "100");
    EXPECT_THAT(ints, IsEmpty());
}

TEST_F(SpinBox, MinusIsTypableOnlyWhileTheMinimumIsNegative) {
    SSpinBox* box = addInt(SSpinBox::MakeConstructArgs());
    type(box, u"-5");
    EXPECT_EQ(Text(box), "5");
    box->setMinimumValue(-10);
    type(box, u"-50");
    EXPECT_EQ(Text(box), "-50");
    enter();
    EXPECT_EQ(box->getValue(), -10);
    EXPECT_EQ(Text(box), "-10");
}

TEST_F(SpinBox, SettersStoreSilentlyAndLimitsApplyAtTheNextChange) {
    SSpinBox* box = addInt(SSpinBox::MakeConstructArgs());
    box->setValue(250);
    EXPECT_EQ(box->getValue(), 100);
    EXPECT_EQ(Text(box), "100");
    box->setValue(50);
    box->setMaximumValue(10);
    EXPECT_EQ(box->getValue(), 50);
    EXPECT_EQ(Text(box), "50");
    EXPECT_THAT(ints, IsEmpty());
    box->increment();
    EXPECT_EQ(box->getValue(), 10);
    EXPECT_EQ(Text(box), "10");
    EXPECT_THAT(ints, ElementsAre(10));
}

TEST_F(SpinBox, IntegerStepsNearTheRangeEndsDoNotOverflow) {
    SSpinBox::ConstructArgs args = SSpinBox::MakeConstructArgs();
    args.m_minimum_value = INT_MIN;
    args.m_maximum_value = INT_MAX;
    args.m_single_step = 1000;
    args.m_value = INT_MAX - 10;
    SSpinBox* box = addInt(args);
    click(box->getUpButton());
    EXPECT_EQ(box->getValue(), INT_MAX);
    EXPECT_EQ(Text(box), "2147483647");
    box->setValue(INT_MIN + 10);
    click(box->getDownButton());
    EXPECT_EQ(box->getValue(), INT_MIN);
    EXPECT_THAT(ints, ElementsAre(INT_MAX, INT_MIN));
    type(box, u"-99999999999");
    enter();
    EXPECT_EQ(box->getValue(), INT_MIN);
}

TEST_F(SpinBox, FocusLeavingTheBoxConfirmsTwiceAStepButtonOnce) {
    SSpinBox* box = addInt(SSpinBox::MakeConstructArgs());
    SButtonBox::ConstructArgs otherArgs = SButtonBox::MakeConstructArgs();
    auto* other = new SButtonBox();
    other->construct(&otherArgs);
    place(window, other, SRectF(150.0f, 10.0f, 30.0f, 20.0f));
    frame();

    type(box, u"42");
    other->focus(true);
    frame();
    EXPECT_THAT(ints, ElementsAre(42, 42)) << "the field's confirmation, then the box's";

    ints.clear();
    type(box, u"7");
    click(box->getUpButton());
    EXPECT_THAT(ints, ElementsAre(7, 8)) << "confirmed once as the focus moves to the button, then stepped";
    EXPECT_EQ(Text(box), "8");
}

TEST_F(SpinBox, PlusSignAndSuffixAreWrittenAndReadBack) {
    SSpinBox::ConstructArgs args = SSpinBox::MakeConstructArgs();
    args.m_show_plus_sign = true;
    args.m_suffix = U8String(" dB");
    args.m_minimum_value = -20;
    args.m_value = 5;
    SSpinBox* box = addInt(args);
    EXPECT_EQ(Text(box), "+5 dB");
    box->setValue(0);
    EXPECT_EQ(Text(box), "0 dB");
    box->setValue(-3);
    EXPECT_EQ(Text(box), "-3 dB");
    // The suffix stays in the field; reading stops where the number ends.
    box->getTextEdit()->focus(true);
    enter();
    EXPECT_EQ(box->getValue(), -3);
    EXPECT_EQ(Text(box), "-3 dB");
    EXPECT_THAT(ints, ElementsAre(-3));
}

TEST_F(SpinBox, DoubleBoxWritesFixedPointWithItsDecimals) {
    SDoubleSpinBox::ConstructArgs args = SDoubleSpinBox::MakeConstructArgs();
    args.m_value = 12.5;
    SDoubleSpinBox* box = addDouble(args);
    EXPECT_EQ(box->getValue(), 12.5);
    EXPECT_EQ(Text(box), "12.50");

    type(box, u"3.14159x");
    enter();
    EXPECT_EQ(box->getValue(), 3.14159) << "the value keeps every digit read";
    EXPECT_EQ(Text(box), "3.14");
    EXPECT_EQ(box->getEntryHeld(), 0);
    type(box, u"250.5");
    enter();
    EXPECT_EQ(box->getValue(), 100.0);
    EXPECT_EQ(Text(box), "100.00");
    EXPECT_EQ(box->getEntryHeld(), -1) << "lowered to the maximum";
    EXPECT_THAT(doubles, ElementsAre(3.14159, 100.0));
}

TEST_F(SpinBox, DoubleBoxReadsExponentsAndRefusesWhatIsNoWholeNumber) {
    SDoubleSpinBox::ConstructArgs args = SDoubleSpinBox::MakeConstructArgs();
    args.m_maximum_value = 1e9;
    args.m_decimals = 3;
    args.m_suffix = U8String("mm");
    args.m_value = 7.0;
    SDoubleSpinBox* box = addDouble(args);
    struct Case {
        const char16_t* typed;
        double value; // what the box holds after Enter
        const char* text;
        int held;
    };
    const Case cases[] = {
        {u"1e3", 1000.0, "1000.000mm", 0},
        {u"2.5E-2", 0.025, "0.025mm", 0},
        {u"1e308", 1e9, "1000000000.000mm", -1}, // read whole, then lowered to the maximum: never 1308
        {u"-5", 0.0, "0.000mm", 1},              // raised to the minimum
        {u"1e", 0.0, "0.000mm", 0},              // no whole number: refused, the value stays
        {u"1.2.3", 0.0, "0.000mm", 0},
        {u"5-", 0.0, "0.000mm", 0},
        {u"4.5", 4.5, "4.500mm", 0},
    };
    for (const Case& c : cases) {
        type(box, c.typed);
        enter();
        EXPECT_EQ(box->getValue(), c.value) << "case " << (&c - cases);
        EXPECT_EQ(Text(box), c.text);
        EXPECT_EQ(box->getEntryHeld(), c.held) << "case " << (&c - cases);
    }
    // The suffix left in the field, whole or cut short, is no part of the number.
    for (const char* left : {"12.5mm", "12.5 m", "12.5"}) {
        box->getTextEdit()->setText(U8String(left));
        box->getTextEdit()->focus(true);
        enter();
        EXPECT_EQ(box->getValue(), 12.5) << left;
    }
}

TEST_F(SpinBox, DoubleStepsAccumulateTheWidenedFloatStep) {
    SDoubleSpinBox::ConstructArgs args = SDoubleSpinBox::MakeConstructArgs();
    args.m_decimals = 1;
    args.m_single_step = 0.1f;
    SDoubleSpinBox* box = addDouble(args);
    EXPECT_EQ(Text(box), "0.0");
    for (int i = 0; i < 3; ++i) {
        click(box->getUpButton());
    }
    // Each step first takes over the field's text ("0.2" before the third), then adds 0.1f widened
    // (0.100000001490116...); the text shows it rounded to one decimal.
    EXPECT_EQ(box->getValue(), 0.2 + static_cast<double>(0.1f));
    EXPECT_EQ(Text(box), "0.3");
    ASSERT_EQ(doubles.size(), 3u);

    SDoubleSpinBox::ConstructArgs plus = SDoubleSpinBox::MakeConstructArgs();
    plus.m_show_plus_sign = true;
    plus.m_value = 0.004;
    SDoubleSpinBox* small = addDouble(plus, SRectF(10.0f, 80.0f, 100.0f, 24.0f));
    EXPECT_EQ(Text(small), "+0.00");
}

TEST_F(SpinBox, ClassesAndStylesAreRegisteredUnderTheirParents) {
    ASSERT_NO_FATAL_FAILURE(ControlsTest::ExpectRegisteredUnderParents({
        {"SAbstractSpinBox", "SBorder"},
        {"SSpinBox", "SAbstractSpinBox"},
        {"SDoubleSpinBox", "SAbstractSpinBox"},
        {"SAbstractSpinBox_Style", "SBorder_Style"},
        {"SSpinBox_Style", "SAbstractSpinBox_Style"},
        {"SDoubleSpinBox_Style", "SAbstractSpinBox_Style"},
    }));

    // Made by name with the class's own arguments, a box builds its children and shows its value.
    auto* byName = dynamic_cast<SDoubleSpinBox*>(SClassFactory::GetClass("SDoubleSpinBox")->newInstance());
    ASSERT_NE(byName, nullptr);
    SAbstractConstructArgs* defaults = byName->newConstructArgs();
    byName->construct(defaults);
    delete defaults;
    EXPECT_EQ(Text(byName), "0.00");
    EXPECT_STREQ(byName->getStyle()->getClass()->getName(), "SDoubleSpinBox_Style");
    byName->destroyAll(true);

    // The double box's style has the spin-box defaults.
    SDoubleSpinBox_Style style;
    EXPECT_EQ(style.getPadding(), SRectF(1.0f));
    EXPECT_EQ(style.getBorderRadius(), SRectCornerF(2.0f));
    EXPECT_EQ(style.getBorder(), SRectF(1.0f));
    EXPECT_EQ(style.getPaddingSize(), EPaddingSize::NoBorder);
    EXPECT_EQ(SColorChart::DeRef(style.getBackgroundColor()), ChartColor(&SColorChart::m_SpinBoxBackground));
    EXPECT_EQ(SColorChart::DeRef(style.getBorderColor()), ChartColor(&SColorChart::m_SpinBoxBorder));
    EXPECT_FALSE(style.isPropertyModified("m_Padding", false).modified);
}

TEST_F(SpinBox, WidgetXmlValuesAreClampedAndShown) {
    SWidget* root =
        SWidgetBuilder::Parse(U8String("<SVerticalBox><SSpinBox maximum-value=\"50\" value=\"80\" single-step=\"5\"/>"
                                       "<SDoubleSpinBox minimum-value=\"-1\" value=\"-0.125\"/></SVerticalBox>"),
                              nullptr);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getChildren().size(), 2);
    auto* ints = dynamic_cast<SSpinBox*>(root->getChild(0));
    auto* doubles = dynamic_cast<SDoubleSpinBox*>(root->getChild(1));
    ASSERT_NE(ints, nullptr);
    ASSERT_NE(doubles, nullptr);
    EXPECT_EQ(ints->getValue(), 50);
    EXPECT_EQ(Text(ints), "50");
    EXPECT_EQ(ints->getSingleStep(), 5);
    EXPECT_EQ(doubles->getValue(), -0.125);
    EXPECT_EQ(Text(doubles), "-0.12") << "printf rounds the tie to even";
    root->destroyAll(true);
}

TEST_F(SpinBox, PaintsFieldAndStepButtons) {
    SSpinBox::ConstructArgs ints = SSpinBox::MakeConstructArgs();
    ints.m_value = 42;
    SSpinBox* box = addInt(ints, SRectF(20.0f, 20.0f, 120.0f, 30.0f));
    SDoubleSpinBox::ConstructArgs doubleArgs = SDoubleSpinBox::MakeConstructArgs();
    doubleArgs.m_value = 12.5;
    addDouble(doubleArgs, SRectF(20.0f, 70.0f, 120.0f, 30.0f));
    frame();
    const TestSupport::Picture picture = readBack("spinbox_int_and_double");

    auto rgba = [](const SColorF& c) {
        return TestSupport::Rgba{static_cast<uint8_t>(c.r * 255.0f + 0.5f), static_cast<uint8_t>(c.g * 255.0f + 0.5f),
                                 static_cast<uint8_t>(c.b * 255.0f + 0.5f), 255};
    };
    const TestSupport::Rgba background = rgba(ChartColor(&SColorChart::m_SpinBoxBackground));
    const TestSupport::Rgba border = rgba(ChartColor(&SColorChart::m_SpinBoxBorder));
    const TestSupport::Rgba button = rgba(ChartColor(&SColorChart::m_SpinBoxButton));
    const SVec2 up = box->getUpButton()->getGeometry().getAbsolutePosition();
    // The field's background near its left end (left of the text), the border line, a button corner.
    EXPECT_TRUE(TestSupport::Near(picture.at(22, 35), background, 2)) << "field background";
    EXPECT_TRUE(TestSupport::Near(picture.at(60, 20), border, 2)) << "top border";
    EXPECT_TRUE(TestSupport::Near(picture.at(static_cast<unsigned>(up.x) + 1, 25), button, 2)) << "up button";
    EXPECT_TRUE(TestSupport::Near(picture.at(static_cast<unsigned>(up.x) + 1, 45), button, 2)) << "down button";
    // The value's digits darken some pixels of the field.
    int dark = 0;
    for (unsigned y = 22; y < 48; ++y) {
        for (unsigned x = 22; x < static_cast<unsigned>(up.x); ++x) {
            dark += picture.at(x, y).r < 128 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 10) << "the text 42";
}

} // namespace
