// Construction arguments: widget trees written declaratively with child slots, copies that keep their
// styles apart, arguments made by class, and the default styles of buttons, menu rows, pop-ups and menu
// windows as the argument hooks give them.

#include "tests/orvgui/GuiTestEnvironment.h"

#include "orvgui/style/SButton_Style.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/style/SMenuButton_Style.h"
#include "orvgui/style/SMenuWindow_Style.h"
#include "orvgui/style/SPopupWindow_Style.h"
#include "orvgui/style/SWidget_Style.h"
#include "orvgui/widget/SConstructArgsDefaults.h"
#include "orvgui/widget/SWidgetStyleHolder.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Orv;
using GuiTest::Construct;
using GuiTest::StyledWidget;

namespace {

// Flattens the proxy entries that the argument operators fill into plain widget pointers, in
// order, so that a whole child list can be compared with one EXPECT_EQ. The slot and
// nested-argument fields are dropped here and are checked on their own.
std::vector<SWidget*> ChildList(const SArray<SConstructProxyWidget>& children) {
    std::vector<SWidget*> list;
    for (const SConstructProxyWidget& child : children) {
        list.push_back(child.widget);
    }
    return list;
}

// Flattens a constructed widget's children the same way, so the tree after construct can be
// compared directly with the argument list that built it.
std::vector<SWidget*> ChildrenOf(const SWidget& widget) {
    std::vector<SWidget*> list;
    for (SWidget* child : widget.getChildren()) {
        list.push_back(child);
    }
    return list;
}

// Collects state names in the order they sit in args.states. The tests compare whole vectors, so
// "hover" before "press" is part of what they check.
std::vector<std::string> StateNames(const SAbstractConstructArgs& args) {
    std::vector<std::string> names;
    for (const SAbstractConstructArgs::State& state : args.states) {
        names.push_back(state.name.data());
    }
    return names;
}

// Fields are named by their member spelling, such as "m_Border". The second argument is passed as
// false, and only the .modified flag of the answer is read.
bool Marked(const SStyle* style, const char* field) {
    return style->isPropertyModified(field, false).modified;
}

class ConstructArgs : public GuiTest::GuiEnvironment {};

TEST_F(ConstructArgs, TreesAreWrittenChildrenFirstWithSlots) {
    // The children are constructed before any parent exists. a, b and c go into the panel; d goes
    // only into arguments that are thrown away.
    SWidget a, b, c, d;
    for (SWidget* child : {&a, &b, &c, &d}) {
        Construct(child);
    }
    SWidget parent;
    {
        SWidget::ConstructArgs args = SWidget::MakeConstructArgs();
        args.idName = U8String("panel");
        // getState makes the named state on the arguments, as the later isStateExist check shows.
        // The opacity set here must reach the constructed widget.
        dynamic_cast<SWidget_Style*>(args.getState(U8String("hover")))->Opacity(0.5f, true);
        // The slot number has no effect: 7 appends exactly as 0 does.
        args.PushChild(7)[&a].PushChild(0)[&b];
        // Each [] appends a child and returns the arguments, so the whole chain can be passed
        // straight to construct. The children keep the order they were written in: a, b, c.
        parent.construct(&args[&c]);
        // This is checked after construct, and the argument list still holds all three entries, so
        // construct reads the list without emptying it.
        EXPECT_EQ(ChildList(args.children), (std::vector<SWidget*>{&a, &b, &c}));
        // Every entry records slot 0 and no nested arguments, including a, which was pushed after
        // PushChild(7).
        for (const SConstructProxyWidget& entry : args.children) {
            EXPECT_EQ(entry.slot, 0);
            EXPECT_EQ(entry.args, nullptr);
        }
    }
    // The parent's children follow the argument order exactly, and each child points back to the
    // parent.
    EXPECT_EQ(ChildrenOf(parent), (std::vector<SWidget*>{&a, &b, &c}));
    EXPECT_EQ(a.getParent(), &parent);
    EXPECT_EQ(parent.getIDName(), U8String("panel"));
    ASSERT_TRUE(parent.isStateExist(U8String("hover")));
    EXPECT_EQ(parent.getState(U8String("hover"))->getOpacity(), 0.5f);

    // Arguments that never reach construct leave their children alone.
    {
        // Default arguments that go out of scope without construct: d must come out still
        // constructed and with no parent.
        SWidget::ConstructArgs unused;
        unused[&d];
    }
    EXPECT_TRUE(d.isConstructed());
    EXPECT_EQ(d.getParent(), nullptr);
    // Empties the parent's child list, so the parent no longer holds the stack objects a, b and c
    // when the locals are destroyed at the end of the test.
    parent.clearChildren();
}

TEST_F(ConstructArgs, CopiesCloneTheStylesAndShareTheChildren) {
    SWidget child;
    Construct(&child);
    SWidget::ConstructArgs source;
    source.className = U8String("row");
    // The child goes into the source so the copy's child list can be compared with it below.
    source[&child];
    auto* sourceMain = dynamic_cast<SWidget_Style*>(source.style.get());
    sourceMain->Width(10.0f, true);
    dynamic_cast<SWidget_Style*>(source.getState(U8String("hover")))->Height(4.0f, true);

    // The copy must hold new style objects for the main style and for every state, carrying the
    // same values. Its child entries point at the same widgets as the source's.
    SWidget::ConstructArgs copy(source);
    auto* copyMain = dynamic_cast<SWidget_Style*>(copy.style.get());
    auto* copyHover = dynamic_cast<SWidget_Style*>(copy.getState(U8String("hover")));
    // The only state is "hover" at states[0], so comparing raw pointers tells a cloned state style
    // from a shared one.
    ASSERT_NE(copyMain, sourceMain);
    ASSERT_NE(copyHover, source.states[0].style);
    EXPECT_EQ(copyMain->getWidth(), 10.0f);
    EXPECT_EQ(copyHover->getHeight(), 4.0f);
    EXPECT_EQ(copy.className, U8String("row"));
    EXPECT_EQ(ChildList(copy.children), ChildList(source.children));

    // 99 is written into both of the copy's styles, and the source still reads 10 and 4, so the
    // copy's writes never reach the source's styles.
    copyMain->Width(99.0f, true);
    copyHover->Height(99.0f, true);
    EXPECT_EQ(sourceMain->getWidth(), 10.0f);
    EXPECT_EQ(dynamic_cast<SWidget_Style*>(source.states[0].style)->getHeight(), 4.0f);
    EXPECT_EQ(StateNames(copy), (std::vector<std::string>{"hover"}));

    // Assignment drops the target's own styles and takes clones of the source's.
    SWidget::ConstructArgs assigned;
    // Gives the target a "press" state of its own first, so the assignment below has something of
    // its own to drop.
    assigned.getState(U8String("press"));
    assigned = source;
    // Only "hover" is left. The target's "press" is gone rather than kept next to the source's
    // states.
    EXPECT_EQ(StateNames(assigned), (std::vector<std::string>{"hover"}));
    EXPECT_NE(assigned.style.get(), source.style.get());
    EXPECT_EQ(dynamic_cast<SWidget_Style*>(assigned.style.get())->getWidth(), 10.0f);
}

TEST_F(ConstructArgs, ArgumentsMadeByClassEqualTheDefaults) {
    SWidget widget;
    // The widget makes its own arguments through newConstructArgs. The caller owns the result,
    // held here by the unique_ptr.
    std::unique_ptr<SAbstractConstructArgs> made(widget.newConstructArgs());
    auto* byClass = dynamic_cast<SWidget::ConstructArgs*>(made.get());
    ASSERT_NE(byClass, nullptr);
    SWidget::ConstructArgs byValue = SWidget::MakeConstructArgs();
    ASSERT_NE(byClass->style.get(), nullptr);
    // The two style classes are the same class object, and its name pins that class to
    // SWidget_Style.
    EXPECT_EQ(byClass->style->getClass(), byValue.style->getClass());
    EXPECT_EQ(byClass->style->getClass()->getName(), U8String("SWidget_Style"));
    // Each plain field, the empty child list and the state names must match MakeConstructArgs, so
    // the two ways of getting default arguments give the same thing.
    EXPECT_EQ(byClass->className, byValue.className);
    EXPECT_EQ(byClass->idName, byValue.idName);
    EXPECT_EQ(byClass->userData, byValue.userData);
    EXPECT_TRUE(byClass->children.empty());
    EXPECT_EQ(StateNames(*byClass), StateNames(byValue));
}

// Arguments whose main style is of class S, as the argument class of S's widget makes them.
template <typename S> std::unique_ptr<SAbstractConstructArgs> ArgsWith() {
    // Plain SWidget arguments whose main style is swapped for a fresh S, so each Setup hook can
    // run on the style class it casts to, without a widget of that class.
    auto args = std::make_unique<SWidget::ConstructArgs>();
    args->style = SStyleAdaper(new S());
    return args;
}

TEST_F(ConstructArgs, DefaultStatesOfButtonsMenuRowsPopupsAndMenuWindows) {
    SColorChart& chart = GuiTest::Chart();
    // The chart hands out references rather than resolved colours. The comparisons below therefore
    // match references looked up by name, not colour values.
    const SColorF ref = chart.getColorRefFromName("Button.HoverBackground");
    ASSERT_TRUE(SColorChart::IsReference(ref));

    // Button: "hover" then "press", no "normal" entry, the main style untouched.
    auto button = ArgsWith<SButton_Style>();
    SConstructArgsDefaults::SetupButton(*button);
    EXPECT_EQ(StateNames(*button), (std::vector<std::string>{"hover", "press"}));
    // Every entry in the main style's modified map is unmarked, so SetupButton writes only into
    // the states.
    for (const auto& [field, mark] : button->style->getModifiedPropertys()) {
        EXPECT_FALSE(mark.modified) << field;
    }
    auto* hover = dynamic_cast<SButton_Style*>(button->states[0].style);
    auto* press = dynamic_cast<SButton_Style*>(button->states[1].style);
    ASSERT_TRUE(hover && press);
    EXPECT_EQ(hover->getBorder(), SRectF(1.0f));
    EXPECT_EQ(hover->getBackgroundColor(), chart.getColorRefFromName("Button.HoverBackground"));
    EXPECT_EQ(hover->getBorderColor(), chart.getColorRefFromName("Button.HoverBorder"));
    // Press carries the same three marked fields as hover, but only hover gets a transition.
    for (const char* field : {"m_Border", "m_BackgroundColor", "m_BorderColor"}) {
        EXPECT_TRUE(Marked(hover, field)) << field;
        EXPECT_TRUE(Marked(press, field)) << field;
    }
    // Hover has one transition: "background-color" over 0.2 with delay 0 and EaseOutCubic. The
    // last argument is passed as 1.0f.
    ASSERT_EQ(hover->getTransitionList().size(), 1);
    EXPECT_EQ(hover->getTransitionList().m_propertys[0],
              STransitionProperty(U8String("background-color"), 0.2f, 0.0f, EEasingFunction::EaseOutCubic, 1.0f));
    EXPECT_TRUE(hover->isTransitionModified());
    EXPECT_EQ(press->getTransitionList().size(), 0);
    EXPECT_EQ(press->getBackgroundColor(), chart.getColorRefFromName("Button.PressBackground"));
    EXPECT_EQ(press->getBorderColor(), chart.getColorRefFromName("Button.PressBorder"));

    // Menu row: background and padding on the main style, borderless "hover" and "press".
    auto row = ArgsWith<SMenuButton_Style>();
    SConstructArgsDefaults::SetupMenuButton(*row);
    auto* main = dynamic_cast<SMenuButton_Style*>(row->style.get());
    // On a menu row the padding and background sit on the main style itself, and both are marked.
    EXPECT_EQ(main->getPadding(), SRectF(10, 1, 5, 1));
    EXPECT_EQ(main->getBackgroundColor(), chart.getColorRefFromName("MenuWindow.Button"));
    EXPECT_TRUE(Marked(main, "m_Padding") && Marked(main, "m_BackgroundColor"));
    EXPECT_EQ(StateNames(*row), (std::vector<std::string>{"hover", "press"}));
    auto* rowHover = dynamic_cast<SMenuButton_Style*>(row->states[0].style);
    EXPECT_EQ(rowHover->getBackgroundColor(), chart.getColorRefFromName("MenuWindow.HoverButton"));
    EXPECT_EQ(rowHover->getBorder(), SRectF(0.0f));
    EXPECT_TRUE(Marked(rowHover, "m_Border"));
    EXPECT_EQ(rowHover->getPadding(), SRectF(10, 1, 5, 1)) << "a state starts from the main style";
    EXPECT_EQ(dynamic_cast<SMenuButton_Style*>(row->states[1].style)->getBackgroundColor(),
              chart.getColorRefFromName("MenuWindow.PressButton"));

    // Menu window: the pop-up step, then no frame and the "non-init" appearance.
    auto menu = ArgsWith<SMenuWindow_Style>();
    // The pop-up hook runs first and the menu-window hook second, in the same order as in the next
    // test. The checks below see the result of both.
    SConstructArgsDefaults::SetupPopupWindow(*menu);
    SConstructArgsDefaults::SetupMenuWindow(*menu);
    auto* menuMain = dynamic_cast<SMenuWindow_Style*>(menu->style.get());
    // Not resizable and no frame, with both fields marked so they count as set.
    EXPECT_FALSE(menuMain->getResizable());
    EXPECT_EQ(menuMain->getFrame(), EWindowFrameType::NoFrame);
    EXPECT_TRUE(Marked(menuMain, "m_Resizable") && Marked(menuMain, "m_Frame"));
    // Exactly one state, "non-init"; the hooks add no "normal" entry.
    EXPECT_EQ(StateNames(*menu), (std::vector<std::string>{"non-init"}));
    auto* appearing = dynamic_cast<SMenuWindow_Style*>(menu->states[0].style);
    EXPECT_EQ(appearing->getOpacity(), 0.0f);
    // The state starts 5 units up at opacity 0. Its two transitions, opacity and transform, each
    // last 0.25 and use EaseOutCubic.
    EXPECT_EQ(appearing->getRenderTransform_Translation(), SVec3(0, -5, 0));
    EXPECT_TRUE(Marked(appearing, "m_Opacity") && Marked(appearing, "m_RenderTransform"));
    ASSERT_EQ(appearing->getTransitionList().size(), 2);
    EXPECT_EQ(appearing->getTransitionList().m_propertys[0].m_property, U8String("opacity"));
    EXPECT_EQ(appearing->getTransitionList().m_propertys[1].m_property, U8String("transform"));
    for (const STransitionProperty& entry : appearing->getTransitionList().m_propertys) {
        EXPECT_EQ(entry.m_duration, 0.25f);
        EXPECT_EQ(entry.m_timing_function, EEasingFunction::EaseOutCubic);
    }

    // The hooks may run again (newConstructArgs runs them after the defaults): nothing is added twice.
    SConstructArgsDefaults::SetupButton(*button);
    SConstructArgsDefaults::SetupMenuWindow(*menu);
    EXPECT_EQ(StateNames(*button), (std::vector<std::string>{"hover", "press"}));
    EXPECT_EQ(StateNames(*menu), (std::vector<std::string>{"non-init"}));
    EXPECT_EQ(menu->states[0].style->getTransitionList().size(), 2);
}

TEST_F(ConstructArgs, AMenuWindowStartsInItsAppearanceState) {
    auto args = ArgsWith<SMenuWindow_Style>();
    SConstructArgsDefaults::SetupPopupWindow(*args);
    SConstructArgsDefaults::SetupMenuWindow(*args);
    StyledWidget<SMenuWindow_Style> window;
    // Right after construct the window is already in "non-init", and its style shows that state's
    // values, not the main style's.
    window.construct(args.get());
    EXPECT_EQ(window.getCurrentState(), U8String("non-init"));
    EXPECT_EQ(window.style()->getOpacity(), 0.0f);
    EXPECT_EQ(window.style()->getRenderTransform_Translation(), SVec3(0, -5, 0));
    EXPECT_EQ(window.style()->getFrame(), EWindowFrameType::NoFrame);

    // The first paint switches it to "normal" (from code here, without transitions).
    window.setState(U8String("normal"), false, true);
    EXPECT_EQ(window.style()->getOpacity(), 1.0f);
    EXPECT_EQ(window.style()->getRenderTransform_Translation(), SVec3(0, 0, 0));
}

} // namespace
