// Button boxes and buttons: construction (focusable, the click delegate taken only when it holds a
// callable, the button's label child with its text and colour, the default looks and the "hover" and
// "press" states), registration under the border, the label reached through the button, and the pointer
// handlers driven by scripts: states, the down flag, replies and clicks; and the hover fade as painted
// into a window without a display.

#include "tests/orvgui/ControlsTestSupport.h"
#include "tests/orvgui/HeadlessWindowTest.h"

#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvgui/controls/SButton.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SButton_Style.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/widget/SKeyboardEvent.h"
#include "orvgui/widget/SLabel.h"
#include "orvgui/widget/SPointerEvent.h"
#include "orvgui/widget/SWidgetStyleHolder.h"
#include "orvgui/xml/AccessWidgetFieldPath.h"

#include <string>
#include <vector>

using namespace Orv;

namespace {

// Calls the pointer handlers of any button box, as the control widgets' notifications do.
struct Pointer : SButtonBox {
    // Protected members can't be called from outside, but this derived struct may form pointers to
    // them and call them on any SButtonBox. The struct itself is never instantiated.
    static void enter(SButtonBox* b) { (b->*(&Pointer::onMouseEnter))(); }
    static void leave(SButtonBox* b) { (b->*(&Pointer::onMouseLeave))(); }
    // Moves always carry the left button.
    static SEventReply move(SButtonBox* b) { return (b->*(&Pointer::onMouseMove))(event(b, EMouseButton::Left)); }
    static SEventReply down(SButtonBox* b, EMouseButton button) {
        return (b->*(&Pointer::onMouseDown))(event(b, button));
    }
    // outside marks a release away from the button, which the scripts expect to give no click.
    static SEventReply up(SButtonBox* b, EMouseButton button, bool outside) {
        SPointerEvent e = event(b, button);
        e.m_outside = outside;
        return (b->*(&Pointer::onMouseUp))(e);
    }
    // A bare event: only the target widget and the button are set, and every other field keeps its
    // default.
    static SPointerEvent event(SButtonBox* b, EMouseButton button) {
        SPointerEvent e;
        e.m_widget = b;
        e.m_button = button;
        return e;
    }
};

// A button that notes its clicks, after whatever the click delegate noted.
class JournalButton : public SButton {
public:
    // This must be set before any click reaches the button, because the override writes to it
    // without a check.
    std::vector<std::string>* journal = nullptr;

protected:
    // The entry is recorded before the base handler runs. The delegate's entry comes first in the
    // journal, so the delegate has already run before this override is called.
    SEventReply onMouseClick(const SPointerEvent& event) override {
        journal->push_back("onMouseClick");
        return SButton::onMouseClick(event);
    }
};

// Button tests that mostly call the pointer handlers directly. Widgets are made by class record,
// constructed with explicit arguments and kept for teardown.
class Button : public ControlsTest::Fixture {
protected:
    void TearDown() override {
        // Buttons own their label through the tree: destroy whole subtrees.
        for (SWidget* widget : m_made) {
            // Every widget built here is destroyed before the shared fixture's own teardown runs.
            widget->destroyAll(true);
        }
        Fixture::TearDown();
    }

    // A widget of class W made by its class record and constructed with `args`.
    template <typename W> W* build(SAbstractConstructArgs& args) {
        // The widget is made through its class record and cast back to the concrete type so
        // construct can take the caller's arguments.
        W* widget = dynamic_cast<W*>(W::StaticClass()->newInstance());
        widget->construct(&args);
        // Recorded so that TearDown destroys it even when a failed assertion ends the test early.
        m_made.push_back(widget);
        return widget;
    }

    // Resolves a colour chart entry, chosen by member pointer, to the colour the styles are
    // expected to hold.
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
    // In the normal state the padding is 8 horizontally and 2 vertically, the corners are rounded
    // by 2 and there is no border. Both states below add a border of 1.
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
        // The count comes from each state's own list, so press, which lists none, gets no fade of
        // its own.
        ASSERT_EQ(state->getTransitionList().size(), s.transitions);
        if (s.transitions == 1) {
            // The fade is on background-color only and lasts 0.2 s with EaseOutCubic. The border
            // lists none, which is why a later test sees it change at once.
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
    // With the default label style the label fills the button instead of being centred as in the
    // button's own label style.
    EXPECT_EQ(button->getLabel()->getStyle()->getHAlign(), EHAlign::Fill);
    // A left press followed by a release inside reaches the delegate once.
    Pointer::down(button, EMouseButton::Left);
    Pointer::up(button, EMouseButton::Left, false);
    EXPECT_EQ(clicks, 1);

    // Changing the text later goes through the label.
    button->getLabel()->setText(U8String("Again"));
    EXPECT_EQ(button->getLabel()->getText(), U8String("Again"));
}

TEST_F(Button, AButtonBoxHasNoStatesOfItsOwnAndIsTransparent) {
    SButtonBox::ConstructArgs args = SButtonBox::MakeConstructArgs();
    // Button box arguments default to focusable with no states, and the box built from them keeps
    // both.
    EXPECT_TRUE(args.focusable);
    EXPECT_TRUE(args.states.empty());
    SButtonBox* box = build<SButtonBox>(args);
    EXPECT_TRUE(box->isFocusable());
    EXPECT_TRUE(box->getChildren().empty());
    EXPECT_FALSE(box->isStateExist(U8String("hover")));
    // Both colours are transparent, and the border of 0 is the style's unmodified default.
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
    // Both button classes must report the border as their parent class.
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
    // The default arguments are deleted once construct has used them.
    delete defaults;
    ASSERT_NE(byName->getLabel(), nullptr);
    EXPECT_EQ(byName->getLabel()->getText(), U8String("Button"));
    EXPECT_TRUE(byName->isStateExist(U8String("press")));

    SButton::ConstructArgs args = SButton::MakeConstructArgs();
    SButton* button = build<SButton>(args);
    // Three different path spellings must all resolve to the same field: the text of the button's
    // label.
    for (const char* path : {"w-text.text", "text-w.text", "m_label.text"}) {
        SCOPED_TRACE(path);
        const SWidgetFieldPathResult result = AccessWidgetFieldPath(button, path, nullptr, nullptr);
        EXPECT_EQ(result.address, &button->getLabel()->getText());
    }
}

TEST_F(Button, ScriptedPointerGivesStatesRepliesAndClicks) {
    // One event per handler that Pointer reaches.
    enum class Ev { Enter, Leave, Move, Down, Up };
    const auto L = EMouseButton::Left;
    const auto R = EMouseButton::Right;
    const auto M = EMouseButton::Middle;
    // Each step fires one handler, then checks the state, the down flag, the click count and the
    // three parts of the reply.
    struct Step {
        Ev ev;
        EMouseButton button;
        bool outside;
        // after the step
        const char* state;
        bool down;
        int clicks;
        bool handled;
        bool captures;
        bool releases;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // A left press answers handled and captures the button. Every left release answers unhandled
    // but releases capture: inside, outside, and after a press the button never saw. Only an
    // inside release after a press here clicks. Enter, leave and move answer nothing, and right or
    // middle presses leave the state at hover.
    const Case cases[] = {
        {"press and release inside: one click",
         {{Ev::Enter, L, false, "hover", false, 0, false, false, false},
          {Ev::Move, L, false, "hover", false, 0, false, false, false},
          {Ev::Down, L, false, "press", true, 0, true, true, false},
          {Ev::Move, L, false, "press", true, 0, false, false, false},
          {Ev::Up, L, false, "hover", false, 1, false, false, true},
          {Ev::Leave, L, false, "normal", false, 1, false, false, false}}},
        {"press inside, release outside: no click, hover until the leave",
         {{Ev::Enter, L, false, "hover", false, 0, false, false, false},
          {Ev::Down, L, false, "press", true, 0, true, true, false},
          {Ev::Up, L, true, "hover", false, 0, false, false, true},
          {Ev::Leave, L, false, "normal", false, 0, false, false, false}}},
        {"released here after a press elsewhere: no click",
         {{Ev::Enter, L, false, "hover", false, 0, false, false, false},
          {Ev::Up, L, false, "hover", false, 0, false, false, true}}},
        {"right and middle buttons: no press state, no click, unhandled",
         {{Ev::Enter, L, false, "hover", false, 0, false, false, false},
          {Ev::Down, R, false, "hover", false, 0, false, false, false},
          {Ev::Up, R, false, "hover", false, 0, false, false, false},
          {Ev::Down, M, false, "hover", false, 0, false, false, false},
          {Ev::Up, M, false, "hover", false, 0, false, false, false}}},
        {"two clicks in a row",
         {{Ev::Enter, L, false, "hover", false, 0, false, false, false},
          {Ev::Down, L, false, "press", true, 0, true, true, false},
          {Ev::Up, L, false, "hover", false, 1, false, false, true},
          {Ev::Down, L, false, "press", true, 1, true, true, false},
          {Ev::Up, L, false, "hover", false, 2, false, false, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int clicks = 0;
        SButton::ConstructArgs args = SButton::MakeConstructArgs();
        // The delegate also checks that only left clicks reach it.
        args.MouseClick([&](const SPointerEvent& event) {
            EXPECT_EQ(event.m_button, EMouseButton::Left);
            ++clicks;
        });
        SButton* button = build<SButton>(args);
        EXPECT_EQ(button->getCurrentState(), U8String("normal"));
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step& step = c.steps[i];
            // Enter and leave return nothing, so their steps check a default reply: unhandled, no
            // capture, no release.
            SEventReply reply;
            switch (step.ev) {
            case Ev::Enter:
                Pointer::enter(button);
                break;
            case Ev::Leave:
                Pointer::leave(button);
                break;
            case Ev::Move:
                reply = Pointer::move(button);
                break;
            case Ev::Down:
                reply = Pointer::down(button, step.button);
                break;
            case Ev::Up:
                reply = Pointer::up(button, step.button, step.outside);
                break;
            }
            EXPECT_EQ(button->getCurrentState(), U8String(step.state));
            EXPECT_EQ(button->isDown(), step.down);
            EXPECT_EQ(clicks, step.clicks);
            EXPECT_EQ(reply.m_handled, step.handled);
            // Capture must name this very button when it is set, not just be non-null.
            EXPECT_EQ(reply.m_capture, step.captures ? button : nullptr);
            EXPECT_EQ(reply.m_release_capture, step.releases);
        }
    }
}

TEST_F(Button, TheDelegateRunsBeforeOnMouseClickWhichRunsWithoutOne) {
    std::vector<std::string> journal;
    for (bool withDelegate : {true, false}) {
        SCOPED_TRACE(withDelegate);
        journal.clear();
        SButton::ConstructArgs args = SButton::MakeConstructArgs();
        if (withDelegate) {
            args.MouseClick([&](const SPointerEvent&) { journal.push_back("delegate"); });
        }
        // Made with new instead of by class record, so the object's class is the journalling
        // subclass. It is still recorded for TearDown.
        auto* button = new JournalButton();
        button->journal = &journal;
        button->construct(&args);
        m_made.push_back(button);
        // Entering first means the release returns to hover, as checked below.
        Pointer::enter(button);
        Pointer::down(button, EMouseButton::Left);
        Pointer::up(button, EMouseButton::Left, false);
        EXPECT_EQ(journal, withDelegate ? (std::vector<std::string>{"delegate", "onMouseClick"})
                                        : (std::vector<std::string>{"onMouseClick"}));
        EXPECT_EQ(button->getCurrentState(), U8String("hover"));
    }

    // A delegate set later, and one that replaces itself while it runs.
    SButton::ConstructArgs args = SButton::MakeConstructArgs();
    SButton* button = build<SButton>(args);
    int first = 0;
    int second = 0;
    // The first delegate replaces itself while it runs. The second click must reach the
    // replacement, so each counter ends at exactly 1.
    button->setMouseClick([&](const SPointerEvent&) {
        ++first;
        button->setMouseClick([&](const SPointerEvent&) { ++second; });
    });
    for (int i = 0; i < 2; ++i) {
        Pointer::down(button, EMouseButton::Left);
        Pointer::up(button, EMouseButton::Left, false);
    }
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST_F(Button, PinnedStatesAndButtonBoxesWithoutStates) {
    // A pinned state holds against the button's own switches; the press still counts.
    SButton::ConstructArgs args = SButton::MakeConstructArgs();
    int clicks = 0;
    args.MouseClick([&](const SPointerEvent&) { ++clicks; });
    SButton* pinned = build<SButton>(args);
    pinned->setState(U8String("press"), true, true);
    // Enter, down, up and leave below would each switch an unpinned button.
    Pointer::enter(pinned);
    EXPECT_EQ(pinned->getCurrentState(), U8String("press"));
    Pointer::down(pinned, EMouseButton::Left);
    Pointer::up(pinned, EMouseButton::Left, false);
    Pointer::leave(pinned);
    EXPECT_EQ(pinned->getCurrentState(), U8String("press"));
    // The click still fires although the state never moved from press.
    EXPECT_EQ(clicks, 1);

    // A plain button box has no states to switch to, and still clicks.
    SButtonBox::ConstructArgs boxArgs = SButtonBox::MakeConstructArgs();
    // clicks is shared with the button above, so the box's click brings it to 2.
    boxArgs.MouseClick([&](const SPointerEvent&) { ++clicks; });
    SButtonBox* box = build<SButtonBox>(boxArgs);
    Pointer::enter(box);
    Pointer::down(box, EMouseButton::Left);
    // Even while pressed, a box with no states stays in normal.
    EXPECT_EQ(box->getCurrentState(), U8String("normal"));
    Pointer::up(box, EMouseButton::Left, false);
    EXPECT_EQ(clicks, 2);
}

TEST_F(Button, EnteringStartsTheBackgroundFade) {
    SButton::ConstructArgs args = SButton::MakeConstructArgs();
    SButton* button = build<SButton>(args);
    // The button is in the test window while the transition runs, and it is removed again at the
    // end.
    window().addWidget(button);
    Pointer::enter(button);
    // This is a reference to the holder's running transitions, keyed by property name, so it still
    // reflects them after the press below.
    const auto& running = button->getStyleHolder()->getRunningTransitions();
    ASSERT_EQ(running.size(), 1u);
    EXPECT_FLOAT_EQ(running.at("background-color").m_Duration, 0.2f);
    // The border takes its hover width and colour at once.
    EXPECT_EQ(button->getStyle()->getBorder(), SRectF(1));
    EXPECT_EQ(SColorChart::DeRef(button->getStyle()->getBorderColor()), Chart(&SColorChart::m_ButtonHoverBorder));
    Pointer::down(button, EMouseButton::Left);
    // "press" lists no transition of its own: the background jumps.
    EXPECT_TRUE(running.empty());
    EXPECT_EQ(SColorChart::DeRef(button->getStyle()->getBackgroundColor()),
              Chart(&SColorChart::m_ButtonPressBackground));
    button->removeFromParent();
}

TEST_F(Button, AnInstantSwitchDuringTheFadeLeavesTheWayBackToNormal) {
    SButton::ConstructArgs args = SButton::MakeConstructArgs();
    SButton* button = build<SButton>(args);
    window().addWidget(button);
    // The normal background is read before any state change so it can be compared after the reset
    // and at the end.
    const SColorF normal = SColorChart::DeRef(button->getStyle()->getBackgroundColor());
    Pointer::enter(button);
    // A quarter of the 0.2 s fade has run.
    button->getStyleHolder()->tick(0.05f);
    // Reset at once while the fade runs, then hovered again in the same frame.
    button->setState(U8String("normal"), false, true);
    EXPECT_EQ(SColorChart::DeRef(button->getStyle()->getBackgroundColor()), normal);
    Pointer::enter(button);
    // 30 ticks of 0.02 s are 0.6 s, well past the 0.2 s fade.
    for (int i = 0; i < 30; ++i) {
        button->getStyleHolder()->tick(0.02f);
    }
    Pointer::leave(button);
    EXPECT_EQ(button->getCurrentState(), U8String("normal"));
    // Leaving drops the border back to 0 at once.
    EXPECT_EQ(button->getStyle()->getBorder(), SRectF(0));
    // Another 0.6 s, so any transition on the way back has ended before the background is read.
    for (int i = 0; i < 30; ++i) {
        button->getStyleHolder()->tick(0.02f);
    }
    EXPECT_EQ(SColorChart::DeRef(button->getStyle()->getBackgroundColor()), normal);
    button->removeFromParent();
}

class ButtonPaint : public GuiTest::HeadlessWindowTest {
protected:
    // One frame of `seconds` as the application runs it (ticks, then the update pass paints what changed),
    // read back and written as <name>.png.
    TestSupport::Picture frame(float seconds, const std::string& name) {
        context().onTick(seconds);
        return readBack(name);
    }
};

TEST_F(ButtonPaint, HoverFadesTheBackgroundToTheExactHoverColour) {
    SButton::ConstructArgs args = SButton::MakeConstructArgs();
    auto* button = dynamic_cast<SButton*>(SButton::StaticClass()->newInstance());
    button->construct(&args);
    place(window, button, SRectF(20, 20, 120, 40));
    // Tree, layout and paint are all marked dirty, so the first frame builds, lays out and paints
    // the button.
    context().markDirty(EInvalidFlag::Tree | EInvalidFlag::Layout | EInvalidFlag::Paint);

    // A point of the background away from the label and the border.
    const unsigned x = 26;
    const unsigned y = 30;
    const auto rgba = [](SColorF SColorChart::*entry) {
        const SColorF c = SColorChart::DeRef(GuiTest::Chart().*entry);
        // Each channel rounds to the nearest byte: 0.2 gives 0.2*255+0.5=51.5, stored as 51.
        const auto byte = [](float v) { return static_cast<uint8_t>(v * 255.0f + 0.5f); };
        return TestSupport::Rgba{byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
    };
    // The first frame paints the button in its normal state at the probe point.
    const TestSupport::Picture normal = frame(1.0f / 60.0f, "ButtonTest_HoverFade_0_normal");
    EXPECT_TRUE(TestSupport::Near(normal.at(x, y), rgba(&SColorChart::m_ButtonBackground))) << normal.at(x, y);

    // The pointer comes in over the button: the frame after the move finds it, the next one enters it.
    context().onMouseEnter(SVec2(70, 40));
    context().onMouseMove(SVec2(70, 40));
    std::vector<TestSupport::Picture> frames;
    // Frames 1 to 6 after the move are stored as frames[0] to frames[5].
    for (int i = 1; i <= 6; ++i) {
        frames.push_back(frame(1.0f / 60.0f, "ButtonTest_HoverFade_" + std::to_string(i)));
    }
    // 50 ms apart, the fade shows two different colours, both between the two ends.
    const TestSupport::Rgba early = frames[2].at(x, y);
    // frames[2] and frames[5] are three frames of 1/60 s apart, which is the 50 ms above.
    const TestSupport::Rgba later = frames[5].at(x, y);
    EXPECT_NE(early, later);
    // The red channel rises from the normal colour towards the hover colour across these frames,
    // and it stays short of full.
    EXPECT_GT(later.r, early.r);
    EXPECT_GT(early.r, normal.at(x, y).r);
    EXPECT_LT(later.r, 255);

    // Past the 0.2 s: the hover colour exactly.
    TestSupport::Picture end;
    // 12 more frames bring the total after the move to 18, or 0.3 s.
    for (int i = 0; i < 12; ++i) {
        end = frame(1.0f / 60.0f, "ButtonTest_HoverFade_end");
    }
    EXPECT_FALSE(button->isTransitioning());
    // Exact equality: the fade ends on the hover colour itself, not merely close to it.
    EXPECT_EQ(end.at(x, y), rgba(&SColorChart::m_ButtonHoverBackground));
}

// The pointer as the GUI context routes it: moves and presses of a shown window reach the button through
// the control widgets' notifications.
class ButtonPointer : public GuiTest::HeadlessWindowTest {
protected:
    void SetUp() override {
        HeadlessWindowTest::SetUp();
        // After a skip or a fatal failure in the base setup the test body does not run, so nothing
        // more is built.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        SButton::ConstructArgs args = SButton::MakeConstructArgs();
        // this is captured so that the fixture's clicks field counts the delegate's calls.
        args.MouseClick([this](const SPointerEvent&) { ++clicks; });
        button = dynamic_cast<SButton*>(SButton::StaticClass()->newInstance());
        button->construct(&args);
        place(window, button, SRectF(20, 20, 100, 40));
        context().markDirty(EInvalidFlag::Tree | EInvalidFlag::Layout | EInvalidFlag::Paint);
        // The button is placed in the window at SRectF(20, 20, 100, 40) before this first frame.
        frame(); // lays out and paints: the front search reads the paint list
    }

    void frame() { context().onTick(1.0f / 60.0f); }
    // The pointer moves; two frames send the move and the enter or leave it causes.
    void moveTo(float x, float y) {
        context().onMouseMove(SVec2(x, y));
        frame();
        frame();
    }
    // Copied into a std::string so that EXPECT_EQ compares the text with plain literals.
    std::string state() const { return button->getCurrentState().data(); }

    SButton* button = nullptr;
    int clicks = 0;
};

TEST_F(ButtonPointer, NormalHoverPressHoverAndExactlyOneClick) {
    context().onMouseEnter(SVec2(40, 40));
    moveTo(40, 40);
    EXPECT_EQ(state(), "hover");
    // The context handles the press at once without waiting for a frame, so the state is checked
    // straight after it.
    context().onMouseDown(EMouseButton::Left, SVec2(40, 40));
    EXPECT_EQ(state(), "press");
    EXPECT_EQ(context().getCaptured(), button);
    moveTo(60, 45);
    EXPECT_EQ(state(), "press");
    // The release gives the one click, so the context did not mark it as outside. Capture ends
    // with it.
    context().onMouseUp(EMouseButton::Left, SVec2(60, 45));
    EXPECT_EQ(state(), "hover");
    EXPECT_EQ(context().getCaptured(), nullptr);
    EXPECT_EQ(clicks, 1);
    // Moving away gives the leave that returns to normal, and no further click.
    moveTo(180, 100);
    EXPECT_EQ(state(), "normal");
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonPointer, ARightClickOrADragOutClicksNothing) {
    context().onMouseEnter(SVec2(40, 40));
    moveTo(40, 40);
    // A right press neither changes hover nor makes the context capture the button.
    context().onMouseDown(EMouseButton::Right, SVec2(40, 40));
    EXPECT_EQ(state(), "hover");
    EXPECT_EQ(context().getCaptured(), nullptr);
    context().onMouseUp(EMouseButton::Right, SVec2(40, 40));

    context().onMouseDown(EMouseButton::Left, SVec2(40, 40));
    moveTo(180, 100); // dragged out while captured
    // The release comes while captured and outside: no click, capture ends, and the button stays
    // in hover until the next move produces the leave.
    context().onMouseUp(EMouseButton::Left, SVec2(180, 100));
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button->isDown());
    EXPECT_EQ(state(), "hover");
    EXPECT_EQ(context().getCaptured(), nullptr);
    moveTo(185, 105);
    EXPECT_EQ(state(), "normal");
}

// A panel that presses its default button on Enter, as a dialog does.
class DefaultButtonPanel : public SControlWidget {
public:
    // Counts the key presses the panel handles.
    int enters = 0;

protected:
    // Only the one key is handled. Every other key gets the default, unhandled reply.
    SEventReply onKeyDown(const SKeyboardEvent& event) override {
        SEventReply reply;
        if (event.m_key == SKey(0x0D)) {
            ++enters;
            reply.m_handled = true;
        }
        return reply;
    }
};

TEST_F(ButtonPointer, EnterOnAFocusedButtonGoesOnToWhatHoldsIt) {
    // A button handles no keys: Enter passes through a focused button to the panel that holds it.
    auto* panel = new DefaultButtonPanel();
    SControlWidget::ConstructArgs args = SControlWidget::MakeConstructArgs();
    panel->construct(&args);
    // The panel sits in the window and the button is moved into it, so the panel holds the button
    // when the key arrives.
    place(window, panel, SRectF(0, 80, 200, 40));
    button->removeFromParent();
    place(panel, button, SRectF(10, 5, 80, 30));
    // Focus is on the button, so the key event starts there.
    button->focus(true);
    ASSERT_TRUE(button->hasFocused());
    context().onKeyDown(SKey(0x0D));
    // The panel's count, no click and the unchanged normal state show that the button let the key
    // pass to its holder.
    EXPECT_EQ(panel->enters, 1);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(state(), "normal");
}

} // namespace
