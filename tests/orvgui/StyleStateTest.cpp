// Style objects and states: property marks, pinned values, the normal-state snapshot, state switches
// with and without the lock, state styles from construction arguments, copies of styles.

#include "tests/orvgui/GuiTestEnvironment.h"

#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvgui/style/SMenuWindow_Style.h"
#include "orvgui/style/SStyleAdaper.h"
#include "orvgui/style/SWidget_Style.h"
#include "orvgui/widget/SWidgetStyleHolder.h"
#include "tests/support/TestFiles.h"

#include <gmock/gmock.h>

#include <memory>

using namespace Orv;
using GuiTest::Construct;
using GuiTest::TestWindow;
using testing::HasSubstr;
using TestSupport::CapturedLog;

namespace {

// Deletes through the SStyle base pointer, so StylePtr releases an SWidget_Style with a delete of
// its base type.
struct StyleDeleter {
    void operator()(SStyle* style) const { delete style; }
};
using StylePtr = std::unique_ptr<SWidget_Style, StyleDeleter>;

// Each test gets a constructed window; make() adds each widget under it and records it. TearDown
// clears the window's children before destroying each recorded widget, then tears down the
// environment.
class StyleState : public GuiTest::GuiEnvironment {
protected:
    void SetUp() override {
        GuiEnvironment::SetUp();
        Construct(&m_window);
    }
    void TearDown() override {
        m_window.clearChildren();
        for (SWidget* widget : m_widgets) {
            widget->destroy();
        }
        GuiEnvironment::TearDown();
    }

    // A widget under the window, constructed from `args`.
    SWidget* make(SWidget::ConstructArgs& args) {
        auto* widget = new SWidget();
        widget->construct(&args);
        m_window.addWidget(widget);
        m_widgets.push_back(widget);
        return widget;
    }
    SWidget* make() {
        SWidget::ConstructArgs args;
        return make(args);
    }
    // The "hover" state of the arguments, as their widget's class style.
    static SWidget_Style* hover(SWidget::ConstructArgs& args) {
        // getState makes the named state on demand (see StateStylesOnDemandAndFromArguments); the
        // cast yields null if the state is not an SWidget_Style.
        return dynamic_cast<SWidget_Style*>(args.getState(U8String("hover")));
    }

    TestWindow m_window;
    std::vector<SWidget*> m_widgets;
};

// Reads only the found flag of a reply, so found-or-not checks fit inside one EXPECT.
bool Found(const SStyle::ModifiedInfoReply& r) {
    return r.found;
}

} // namespace

TEST_F(StyleState, MarksOfTheSetterFamilies) {
    StylePtr style(new SWidget_Style());
    // A fluent setter with false still leaves a mark.
    style->Width(10.0f, false);
    // With false the name is read as a field name ("m_Width"); the reply's three flags are found,
    // modified and pinned.
    SStyle::ModifiedInfoReply mark = style->isPropertyModified("m_Width", false);
    EXPECT_TRUE(mark.found);
    EXPECT_FALSE(mark.modified);
    EXPECT_FALSE(mark.pinned);

    // With true: modified, not pinned; flags are only ever raised.
    style->Width(11.0f, true);
    // After true, a later false does not lower modified.
    style->Width(12.0f, false);
    mark = style->isPropertyModified("width", true); // the style name resolves to the field
    EXPECT_TRUE(mark.found && mark.modified && !mark.pinned);
    EXPECT_FALSE(style->hasPinnedProperty());

    // Component setters mark the whole field.
    style->Margin_Left(3.0f, true);
    EXPECT_TRUE(style->isPropertyModified("m_Margin", false).modified);
    // A component setter records only the whole field; "m_Margin.left" has no entry of its own.
    EXPECT_FALSE(Found(style->isPropertyModified("m_Margin.left", false)));
    EXPECT_EQ(style->getMargin().left, 3.0f);
    style->RenderTransform_Pivot(SVec3(0.0f, 0.0f, 0.0f), false);
    EXPECT_TRUE(Found(style->isPropertyModified("m_RenderTransform", false)));

    // The answer reports the flags as they were before the call.
    const SStyle::ModifiedInfoReply before = style->makePropertyModified("m_Width", true, true, false);
    EXPECT_TRUE(before.found && before.modified && !before.pinned);
    EXPECT_TRUE(style->isPropertyModified("m_Width", false).pinned);
    EXPECT_TRUE(style->hasPinnedProperty());

    // The transition list never enters the mark map.
    const SStyle::ModifiedInfoReply transition = style->makePropertyModified("transition", true, false, true);
    // The transition list sets its own flag instead: the reply has found and modified both false,
    // and isTransitionModified turns true.
    EXPECT_FALSE(transition.found);
    EXPECT_FALSE(transition.modified);
    EXPECT_TRUE(style->isTransitionModified());
    EXPECT_FALSE(Found(style->isPropertyModified("m_Transition", false)));
    // Looked up by style name, "transition" has no entry, yet modified reads the transition flag.
    const SStyle::ModifiedInfoReply again = style->isPropertyModified("transition", true);
    EXPECT_FALSE(again.found);
    EXPECT_TRUE(again.modified);

    // A name that does not resolve records nothing and says why.
    const std::string log =
        CapturedLog([&] { EXPECT_FALSE(Found(style->makePropertyModified("no-such.part", true, true, true))); });
    // The name is cut at its first "." and only "no-such" is named in the log; no entry under that
    // part is created.
    EXPECT_THAT(log, HasSubstr("Error: Style _GetFirstTrueName no-such"));
    EXPECT_EQ(style->getModifiedPropertys().count("no-such"), 0u);

    // renew empties marks and transitions; the flags stay.
    style->setTransition({STransitionProperty(U8String("opacity"), 0.3f)});
    // renew clears the mark map and the transition list, but hasPinnedProperty stays true.
    style->renew();
    EXPECT_TRUE(style->getModifiedPropertys().empty());
    EXPECT_EQ(style->getTransitionList().size(), 0);
    EXPECT_TRUE(style->hasPinnedProperty());
}

TEST_F(StyleState, NormalHoverNormalRestoresTheSnapshot) {
    SWidget::ConstructArgs args;
    // Only opacity is marked on the hover state, so a switch to hover brings in opacity and
    // nothing else.
    hover(args)->Opacity(0.5f, true);
    SWidget* widget = make(args);
    SWidget_Style* live = widget->getStyle();
    // A fluent setter with false leaves width unmarked on the live style; it survives the round
    // trip through the snapshot.
    live->Width(40.0f, false);

    // Leaving "normal" snapshots the live style as the normal style, then copies in the hover
    // state's marked values.
    widget->getStyleHolder()->switchState(U8String("hover"), false);
    EXPECT_EQ(widget->getCurrentState(), U8String("hover"));
    ASSERT_NE(widget->getStyleHolder()->getNormalStyle(), nullptr) << "snapshot taken on leaving normal";
    EXPECT_EQ(live->getOpacity(), 0.5f);
    EXPECT_EQ(live->getOverlayColor(), SColorF::White) << "only what the state marks comes in";
    EXPECT_EQ(live->getWidth(), 40.0f);
    EXPECT_EQ(live->getOwner(), widget);

    // A fluent change while hovered is not kept; a plain (pinned) one is.
    live->Height(99.0f, true);
    live->setPerspective(300.0f);

    // Dirty flags are cleared first, so the expected set is only what the return to normal raises:
    // paint, layout and hover.
    m_window.context().clearDirty();
    widget->getStyleHolder()->switchState(U8String("normal"), false);
    EXPECT_EQ(widget->getCurrentState(), U8String("normal"));
    EXPECT_EQ(widget->getStyleHolder()->getNormalStyle(), nullptr) << "snapshot dropped: no transition runs";
    EXPECT_EQ(live->getOpacity(), 1.0f);
    EXPECT_EQ(live->getWidth(), 40.0f);
    EXPECT_EQ(live->getHeight(), SWidget_Style::SizeNotSet);
    EXPECT_EQ(live->getPerspective(), 300.0f);
    EXPECT_EQ(live->getOwner(), widget);
    EXPECT_TRUE(live->isPropertyModified("m_Perspective", false).pinned) << "marks survive the full application";
    EXPECT_EQ(m_window.context().getDirty(), EInvalidFlag::Paint | EInvalidFlag::Layout | EInvalidFlag::Hover);
}

TEST_F(StyleState, PinnedValuesSurviveEverySwitch) {
    SWidget::ConstructArgs args;
    hover(args)->Opacity(0.5f, true);
    hover(args)->Width(10.0f, true);
    SWidget* widget = make(args);
    SWidget_Style* live = widget->getStyle();
    // The plain setter pins opacity at 0.9, so neither hover's 0.5 nor the restored normal value
    // replaces it, while the unpinned width takes 10 and then reverts.
    live->setOpacity(0.9f);

    widget->getStyleHolder()->switchState(U8String("hover"), false);
    EXPECT_EQ(live->getOpacity(), 0.9f) << "a pinned value is not overwritten by the state";
    EXPECT_EQ(live->getWidth(), 10.0f);
    widget->getStyleHolder()->switchState(U8String("normal"), false);
    EXPECT_EQ(live->getOpacity(), 0.9f);
    EXPECT_EQ(live->getWidth(), SWidget_Style::SizeNotSet);
}

TEST_F(StyleState, SwitchesThatChangeNothing) {
    SWidget::ConstructArgs args;
    hover(args)->Opacity(0.5f, true);
    SWidget* widget = make(args);
    SWidget::StyleHolder* holder = widget->getStyleHolder();
    // An empty name, "normal" in any case (the widget is already normal) and a state that does not
    // exist all leave the current state unchanged and take no snapshot.
    for (const char* name : {"", "normal", "NORMAL", "press"}) {
        SCOPED_TRACE(name);
        holder->switchState(U8String(name), false);
        EXPECT_EQ(widget->getCurrentState(), U8String("normal"));
        EXPECT_EQ(holder->getNormalStyle(), nullptr);
    }
    EXPECT_FALSE(widget->isStateExist(U8String("press"))) << "a switch never creates a state";
}

TEST_F(StyleState, LockHoldsAgainstPointerDrivenSwitches) {
    SWidget::ConstructArgs args;
    hover(args)->Opacity(0.5f, true);
    args.getState(U8String("press"))->makePropertyModified("m_Opacity", true, false, false);
    SWidget* widget = make(args);
    SWidget::StyleHolder* holder = widget->getStyleHolder();

    // The second argument locks; the switch to hover still happens on this call.
    widget->setState(U8String("hover"), true, false);
    EXPECT_TRUE(holder->isLocked());
    EXPECT_EQ(widget->getCurrentState(), U8String("hover"));
    // While locked, switchState leaves the state at hover for both press and normal.
    holder->switchState(U8String("press"), false);
    holder->switchState(U8String("normal"), false);
    EXPECT_EQ(widget->getCurrentState(), U8String("hover")) << "locked";

    // "normal" with lock true releases the lock.
    widget->setState(U8String("normal"), true, false);
    EXPECT_FALSE(holder->isLocked());
    EXPECT_EQ(widget->getCurrentState(), U8String("normal"));
    EXPECT_EQ(widget->getStyle()->getOpacity(), 1.0f);

    // lock false unlocks and switches.
    holder->setLocked(true);
    widget->setState(U8String("hover"), false, true);
    EXPECT_FALSE(holder->isLocked());
    EXPECT_EQ(widget->getCurrentState(), U8String("hover"));
    holder->switchState(U8String("normal"), false);
    EXPECT_EQ(widget->getCurrentState(), U8String("normal"));
}

TEST_F(StyleState, StateStylesOnDemandAndFromArguments) {
    SWidget::ConstructArgs args;
    // The main style is marked and then given opacity 0.7 fluently, so a state made afterwards
    // starts from these values.
    args.style->makePropertyModified("m_Opacity", true, false, false);
    dynamic_cast<SWidget_Style*>(args.style.get())->Opacity(0.7f, true);
    SWidget_Style* hoverArgs = hover(args);
    EXPECT_EQ(hoverArgs->getOpacity(), 0.7f) << "a new state starts from the main style";
    EXPECT_TRUE(hoverArgs->getModifiedPropertys().empty()) << "... without marks";
    EXPECT_EQ(hoverArgs->getOwnerArgs(), &args);
    EXPECT_EQ(args.getState(U8String("hover")), hoverArgs);
    // "normal" returns the main style itself and is not added to states, which holds only hover.
    EXPECT_EQ(args.getState(U8String("normal")), args.style.get());
    EXPECT_EQ(args.states.size(), 1);
    // A second entry of the same name: the first one reaches the widget.
    args.states.append(SAbstractConstructArgs::State(U8String("hover"), new SWidget_Style()));
    // Width is changed on the first entry after the duplicate was appended; the widget shows 5, so
    // the first entry is the one used.
    hoverArgs->Width(5.0f, true);

    SWidget* widget = make(args);
    SWidget_Style* state = widget->getState(U8String("hover"));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->getWidth(), 5.0f);
    EXPECT_EQ(state->getOwner(), widget);
    // The widget's state has the same values, but it is a separate object owned by the widget.
    EXPECT_NE(static_cast<SStyle*>(state), args.states[0].style) << "the widget keeps its own copy";

    // getStateRaw: the live style for "" and "normal" in any case; a missing state is made from the
    // live style without marks, once.
    EXPECT_EQ(widget->getStateRaw(U8String("")), widget->getStyleRaw());
    EXPECT_EQ(widget->getStateRaw(U8String("NORMAL")), widget->getStyleRaw());
    EXPECT_FALSE(widget->isStateExist(U8String("normal")));
    // Height is set on the live style before press exists, so the press state made next starts at
    // 12.
    widget->getStyle()->setHeight(12.0f);
    SStyle* press = widget->getStateRaw(U8String("press"));
    EXPECT_TRUE(widget->isStateExist(U8String("press")));
    EXPECT_EQ(widget->getStateRaw(U8String("press")), press);
    EXPECT_EQ(dynamic_cast<SWidget_Style*>(press)->getHeight(), 12.0f);
    EXPECT_TRUE(press->getModifiedPropertys().empty());
    // Only the widget's live style reports isDefaultStyle.
    EXPECT_FALSE(press->isDefaultStyle());
    EXPECT_TRUE(widget->getStyle()->isDefaultStyle());
}

TEST_F(StyleState, NonInitStateLocksTheNewWidget) {
    SWidget::ConstructArgs args;
    // A "non-init" state in the arguments makes the new widget start in that state, locked, with
    // the state's opacity of 0.
    SWidget_Style* nonInit = dynamic_cast<SWidget_Style*>(args.getState(U8String("non-init")));
    nonInit->Opacity(0.0f, true);
    nonInit->Transition({STransitionProperty(U8String("opacity"), 0.25f)}, false);
    SWidget* widget = make(args);
    EXPECT_EQ(widget->getCurrentState(), U8String("non-init"));
    EXPECT_TRUE(widget->getStyleHolder()->isLocked());
    EXPECT_EQ(widget->getStyle()->getOpacity(), 0.0f);

    // The first paint's switch to "normal" (set from code here).
    widget->setState(U8String("normal"), false, false);
    EXPECT_EQ(widget->getCurrentState(), U8String("normal"));
    // Leaving "non-init" fades in with that state's transition list.
    EXPECT_EQ(widget->getStyle()->getOpacity(), 0.0f);
    // Up to 30 frames of 0.05 s (1.5 s in all), well beyond the 0.25 s transition; frame 0 always
    // ticks, even if isTransitioning is still false at that point.
    for (int frame = 0; frame < 30 && (frame == 0 || widget->isTransitioning()); ++frame) {
        widget->getStyleHolder()->tick(0.05f);
    }
    EXPECT_EQ(widget->getStyle()->getOpacity(), 1.0f);
}

TEST_F(StyleState, VisibilityInvalidation) {
    SWidget* widget = make();
    SWidget_Style* style = widget->getStyle();
    const EInvalidFlag layout = EInvalidFlag::Layout | EInvalidFlag::Paint;
    const EInvalidFlag tree = EInvalidFlag::Tree | layout;
    struct Step {
        EVisibility to;
        EInvalidFlag expected;
    };
    // Setting the same value raises nothing. A change to or from Collapsed adds Tree to layout and
    // paint; other changes, such as Visible to Hidden or between the two hit-test values, raise
    // only layout and paint.
    const Step steps[] = {
        {EVisibility::Visible, EInvalidFlag::None},
        {EVisibility::Hidden, layout},
        {EVisibility::Collapsed, tree},
        {EVisibility::Hidden, tree},
        {EVisibility::Collapsed, tree},
        {EVisibility::Visible, tree},
        {EVisibility::HitTestInvisible, layout},
        {EVisibility::HitTestInvisibleSelf, layout},
        {EVisibility::HitTestInvisibleSelf, EInvalidFlag::None},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(static_cast<int>(step.to));
        m_window.context().clearDirty();
        style->setVisibility(step.to);
        EXPECT_EQ(style->getVisibility(), step.to);
        EXPECT_EQ(m_window.context().getDirty(), step.expected);
    }
    // A fluent setter on a live style invalidates nothing.
    m_window.context().clearDirty();
    style->Visibility(EVisibility::Collapsed, true).Opacity(0.2f, true);
    EXPECT_EQ(m_window.context().getDirty(), EInvalidFlag::None);
    EXPECT_EQ(style->getOpacity(), 0.2f);
}

TEST_F(StyleState, CopiesCloneAndKeepTheOwner) {
    SWidget* widget = make();
    SWidget_Style* live = widget->getStyle();
    live->setWidth(8.0f);
    live->Transition({STransitionProperty(U8String("width"), 0.1f)}, true);

    // SWidget_Style's copy constructor keeps the owner, values, marks and transitions; copying the
    // adapter clones the held style into a new object.
    SStyleAdaper held(new SWidget_Style(*live));
    SStyleAdaper copy(held);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), held.get());
    auto* cloned = dynamic_cast<SWidget_Style*>(copy.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->getOwner(), widget);
    EXPECT_EQ(cloned->getWidth(), 8.0f);
    EXPECT_TRUE(cloned->isPropertyModified("m_Width", false).pinned);
    EXPECT_TRUE(cloned->hasPinnedProperty());
    EXPECT_EQ(cloned->getTransitionList().size(), 1);
    EXPECT_FALSE(cloned->isDefaultStyle()) << "a copy is not its owner's live style";

    // Changing the copy leaves the source alone.
    cloned->Width(1.0f, false);
    EXPECT_EQ(live->getWidth(), 8.0f);
    SStyleAdaper empty;
    // Assigning an empty adapter leaves the copy empty, and it tests false.
    copy = empty;
    EXPECT_FALSE(copy);
}

TEST_F(StyleState, MenuWindowBorderMembersAreItsOwn) {
    std::unique_ptr<SMenuWindow_Style, StyleDeleter> menu(new SMenuWindow_Style());
    SClass* record = SClassFactory::GetClass("SMenuWindow_Style");
    ASSERT_NE(record, nullptr);
    // Reflection (style sheets, the XML builder) reaches the window style's member ...
    SField* border = record->getField("border");
    ASSERT_NE(border, nullptr);
    EXPECT_STREQ(border->getOwner()->getName(), "SWindow_Style");
    *static_cast<SRectF*>(border->getAddr(menu.get())) = SRectF(7.0f);
    // ... while the accessors reach the menu window's own.
    EXPECT_EQ(menu->getBorder(), SRectF(1.1f));
    EXPECT_EQ(static_cast<SWindow_Style&>(*menu).getBorder(), SRectF(7.0f));
}
