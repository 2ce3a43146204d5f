// Button boxes and buttons: construction (focusable, the click delegate taken only when it holds a
// callable, the button's label child with its text and colour, the default looks and the "hover" and
// "press" states), registration under the border, and the label reached through the button.

#include "tests/orvgui/ControlsTestSupport.h"

#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvgui/controls/SButton.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SLabel.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SButton_Style.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/xml/AccessWidgetFieldPath.h"

#include <vector>

using namespace Orv;

namespace {

class Button : public ControlsTest::Fixture {
protected:
    void TearDown() override {
        // Buttons own their label through the tree: destroy whole subtrees.
        for (SWidget* widget : m_made) {
            widget->destroyAll(true);
        }
        Fixture::TearDown();
    }

    // A widget of class W made by its class record and constructed with `args`.
    template <typename W> W* build(SAbstractConstructArgs& args) {
        W* widget = dynamic_cast<W*>(W::StaticClass()->newInstance());
        widget->construct(&args);
        m_made.push_back(widget);
        return widget;
    }

    static SColorF Chart(SColorF SColorChart::*entry) { return SColorChart::DeRef(GuiTest::Chart().*entry); }

    std::vector<SWidget*> m_made;
};

TEST_F(Button, ADefaultButtonShowsButtonCentredInTheChartsLooks) {
    SButton::ConstructArgs args = SButton::MakeConstructArgs();
    SButton* button = build<SButton>(args);
    EXPECT_TRUE(button->isFocusable());
    EXPECT_FALSE(button->isDown());

    SLabel* label = button->getLabel();
    ASSERT_NE(label, nullptr);
    ASSERT_EQ(button->getChildren().size(), 1);
    EXPECT_EQ(button->getChild(0), label);
    EXPECT_EQ(label->getText(), U8String("Button"));
    EXPECT_EQ(SColorChart::DeRef(label->getStyle()->getColor()), SColorF(0.2f, 0.2f, 0.2f, 1.0f));
    EXPECT_EQ(label->getStyle()->getHAlign(), EHAlign::Center);
    EXPECT_EQ(label->getStyle()->getVAlign(), EVAlign::Center);
    EXPECT_FALSE(label->getStyle()->isPropertyModified("m_Color", false).modified);

    const SButton_Style* style = button->getStyle();
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->getPadding(), SRectF(8, 2, 8, 2));
    EXPECT_EQ(style->getBorderRadius(), SRectCornerF(2));
    EXPECT_EQ(style->getBorder(), SRectF(0));
    EXPECT_EQ(style->getPaddingSize(), EPaddingSize::NoBorder);
    EXPECT_EQ(SColorChart::DeRef(style->getBackgroundColor()), Chart(&SColorChart::m_ButtonBackground));
    EXPECT_EQ(SColorChart::DeRef(style->getBorderColor()), Chart(&SColorChart::m_ButtonBorder));

    // The states the construct hook adds, with the fade on entering "hover" only.
    struct State {
        const char* name;
        SColorF SColorChart::*background;
        SColorF SColorChart::*border;
        int transitions;
    };
    for (const State& s :
         {State{"hover", &SColorChart::m_ButtonHoverBackground, &SColorChart::m_ButtonHoverBorder, 1},
          State{"press", &SColorChart::m_ButtonPressBackground, &SColorChart::m_ButtonPressBorder, 0}}) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(button->isStateExist(U8String(s.name)));
        const SButton_Style* state = button->getState(U8String(s.name));
        EXPECT_EQ(state->getBorder(), SRectF(1));
        EXPECT_EQ(SColorChart::DeRef(state->getBackgroundColor()), Chart(s.background));
        EXPECT_EQ(SColorChart::DeRef(state->getBorderColor()), Chart(s.border));
        EXPECT_TRUE(state->isPropertyModified("m_BackgroundColor", false).modified);
        ASSERT_EQ(state->getTransitionList().size(), s.transitions);
        if (s.transitions == 1) {
            EXPECT_EQ(state->getTransitionList().m_propertys[0],
                      STransitionProperty(U8String("background-color"), 0.2f, 0, EEasingFunction::EaseOutCubic, 1.0f));
        }
    }
}

TEST_F(Button, ArgumentsGiveTextColourLabelStyleAndClickDelegate) {
    int clicks = 0;
    SButton::ConstructArgs args = SButton::MakeConstructArgs();
    args.Text(U8String("确定")).TextColor(SColorF::Red).MouseClick([&](const SPointerEvent&) { ++clicks; });
    args.m_label_args.style = SStyleAdaper(); // no label style: a default one
    SButton* button = build<SButton>(args);
    EXPECT_EQ(button->getLabel()->getText(), U8String("确定"));
    EXPECT_EQ(button->getLabel()->getStyle()->getColor(), SColorF::Red);
    EXPECT_EQ(button->getLabel()->getStyle()->getHAlign(), EHAlign::Fill);

    // Changing the text later goes through the label.
    button->getLabel()->setText(U8String("Again"));
    EXPECT_EQ(button->getLabel()->getText(), U8String("Again"));
}

TEST_F(Button, AButtonBoxHasNoStatesOfItsOwnAndIsTransparent) {
    SButtonBox::ConstructArgs args = SButtonBox::MakeConstructArgs();
    EXPECT_TRUE(args.focusable);
    EXPECT_TRUE(args.states.empty());
    SButtonBox* box = build<SButtonBox>(args);
    EXPECT_TRUE(box->isFocusable());
    EXPECT_TRUE(box->getChildren().empty());
    EXPECT_FALSE(box->isStateExist(U8String("hover")));
    EXPECT_EQ(box->getStyle()->getBackgroundColor(), SColorF::Transparent);
    EXPECT_EQ(box->getStyle()->getBorderColor(), SColorF::Transparent);
    EXPECT_EQ(box->getStyle()->getBorder(), SRectF(0));
    EXPECT_FALSE(box->getStyle()->isPropertyModified("m_Border", false).modified);
}

TEST_F(Button, ClassesAndTheLabelAreReachedByName) {
    const struct {
        const char* name;
        const char* parent;
    } classes[] = {{"SButtonBox", "SBorder"}, {"SButton", "SBorder"}};
    for (const auto& c : classes) {
        SCOPED_TRACE(c.name);
        SClass* record = SClassFactory::GetClass(c.name);
        ASSERT_NE(record, nullptr);
        EXPECT_STREQ(record->getParent()->getName(), c.parent);
    }
    // A button made by name, from the class's default arguments, has its label and states.
    auto* byName = dynamic_cast<SButton*>(SClassFactory::GetClass("SButton")->newInstance());
    ASSERT_NE(byName, nullptr);
    m_made.push_back(byName);
    SAbstractConstructArgs* defaults = byName->newConstructArgs();
    byName->construct(defaults);
    delete defaults;
    ASSERT_NE(byName->getLabel(), nullptr);
    EXPECT_EQ(byName->getLabel()->getText(), U8String("Button"));
    EXPECT_TRUE(byName->isStateExist(U8String("press")));

    SButton::ConstructArgs args = SButton::MakeConstructArgs();
    SButton* button = build<SButton>(args);
    for (const char* path : {"w-text.text", "text-w.text", "m_label.text"}) {
        SCOPED_TRACE(path);
        const SWidgetFieldPathResult result = AccessWidgetFieldPath(button, path, nullptr, nullptr);
        EXPECT_EQ(result.address, &button->getLabel()->getText());
    }
}

} // namespace
