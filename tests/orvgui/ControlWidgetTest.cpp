// Control widgets: the delegate holder, delegates firing before the hooks, the hover state with its style switch,
// the tool tip's timing, placement and removal, the focus chain kept by the GUI application, and the cursor.

#include "tests/orvgui/GuiTestEnvironment.h"
#include "tests/orvgui/RecordingGraphics.h"

#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SControlWidget_Style.h"
#include "orvgui/widget/SBorder.h"
#include "orvgui/widget/SControlWidget.h"
#include "orvgui/widget/SKeyboardEvent.h"
#include "orvgui/widget/SLabel.h"
#include "orvgui/widget/SPointerEvent.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace Orv {

// Sends single notifications, as the GUI context and the GUI application do.
struct SControlWidgetProbe {
    // Each helper calls one notify method directly on the control, so a test can drive a single
    // event with no pointer position or hit test. enter passes the caller's order; leave always
    // passes 0.
    static void enter(SControlWidget* c, int order) { c->notifyMouseEnter(order); }
    static void leave(SControlWidget* c) { c->notifyMouseLeave(0); }
    static void frontEnter(SControlWidget* c) { c->notifyMouseFrontEnter(); }
    // Only the target and m_index are set on the event; every other field keeps its default.
    static SEventReply move(SControlWidget* c, int index) {
        SPointerEvent event;
        event.m_widget = c;
        event.m_index = index;
        return c->notifyMouseMove(event);
    }
    // Returns the reply so tests can read m_handled after the delegate and the hook have both run.
    static SEventReply down(SControlWidget* c) {
        SPointerEvent event;
        event.m_widget = c;
        return c->notifyMouseDown(event);
    }
    static SEventReply key(SControlWidget* c) {
        SKeyboardEvent event;
        event.m_widget = c;
        return c->notifyKeyDown(event);
    }
    // Drives the protected tick and paint steps by hand: elapsed seconds for onTick, and a
    // recording graphics for onAfterPaint.
    static void tick(SControlWidget* c, float seconds) { c->onTick(seconds); }
    static void afterPaint(SControlWidget* c, SGraphics* graphics) { c->onAfterPaint(graphics); }
};

} // namespace Orv

using namespace Orv;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

using Journal = std::vector<std::string>;

// Copies the application's focus chain with the focused widget first and its ancestors after,
// which is the order the focus test expects: child, left, outer, root.
std::vector<SWidget*> Chain(const SGuiApplication& application) {
    const SArray<SWidget*>& chain = application.getFocusedDescendantWidgets();
    return std::vector<SWidget*>(chain.begin(), chain.end());
}

// A control that notes its hooks.
class Noting : public SControlWidget {
public:
    // Hooks write only when a journal is set. The name prefixes each entry, so the order across
    // several controls can be read from one list.
    Journal* journal = nullptr;
    std::string name;
    // Becomes the handled flag of the mouse-down hook's reply. It stays false, which the delegate
    // test relies on when it checks that a delegate does not make the reply handled.
    bool handleDown = false;

protected:
    void onMouseEnter() override { note("hook enter"); }
    void onMouseLeave() override { note("hook leave"); }
    void onMouseFrontEnter() override { note("hook front enter"); }
    SEventReply onMouseDown(const SPointerEvent&) override {
        note("hook down");
        return SEventReply{nullptr, handleDown, false};
    }
    // The key hook always reports handled, so a handled key reply shows the hook's reply was the
    // one returned.
    SEventReply onKeyDown(const SKeyboardEvent&) override {
        note("hook key");
        return SEventReply{nullptr, true, false};
    }
    void onFocus() override { note("hook focus"); }
    void onLostFocus() override { note("hook lost focus"); }
    void onDescendantFocus() override { note("hook descendant focus"); }
    void onLostDescendantFocus() override { note("hook lost descendant focus"); }

private:
    void note(const std::string& what) {
        if (journal != nullptr) {
            journal->push_back(name + " " + what);
        }
    }
};

// A focusable window-like root: a control with its own GUI context and a pop-up layer over its whole area.
class Window : public SControlWidget {
public:
    // The window owns its GUI context, and the context is made with the window itself as its
    // argument.
    Window() : m_context(std::make_unique<SGuiContext>(this)) {}
    // Clears the children in the destructor body, which runs before the members, m_context among
    // them, are destroyed.
    ~Window() override { clearChildren(); }
    SGuiContext& context() { return *m_context; }
    SWidget* layer = nullptr;
    // Returns whatever the test assigned to layer; it stays null until window() sets it.
    SWidget* getPopupLayer() override { return layer; }

protected:
    // Returns the owned context. With it, controls placed under this root can take focus without
    // force and get tool tips placed from this context's pointer position.
    SGuiContext* getOwnContext() const override { return m_context.get(); }

private:
    std::unique_ptr<SGuiContext> m_context;
};

class ControlWidget : public GuiTest::GuiEnvironment {
protected:
    // Destroys every widget the fixture made, then cleans the deprecated list, so deferred
    // deletions finish before the shared environment tears down. Tests that delete or destroy a
    // widget themselves take it out of made first, so it is not destroyed twice.
    void TearDown() override {
        for (SWidget* widget : made) {
            widget->destroy();
        }
        application().cleanDeprecatedWidgets();
        GuiEnvironment::TearDown();
    }

    // A constructed control noting into the journal, focusable as asked, under `parent` when given.
    Noting* control(const char* name, SWidget* parent = nullptr, bool focusable = true, const char* toolTip = "") {
        SControlWidget::ConstructArgs args;
        args.focusable = focusable;
        args.toolTip = U8String(toolTip);
        return adopt(new Noting(), args, name, parent);
    }
    // Sets the journal and name before construct, then parents the control, then records it for
    // teardown. Tests call adopt directly when they need their own arguments, such as bound
    // delegates.
    Noting* adopt(Noting* made_, SControlWidget::ConstructArgs& args, const char* name, SWidget* parent) {
        made_->journal = &journal;
        made_->name = name;
        made_->construct(&args);
        if (parent != nullptr) {
            parent->addWidget(made_);
        }
        made.push_back(made_);
        return made_;
    }
    // A 200 x 120 window whose pop-up layer covers it.
    Window* window() {
        // The layer is an SBox added as the root's first child and kept in layer. Both go into
        // made, the layer before the root.
        auto* root = new Window();
        SControlWidget::ConstructArgs args;
        args.focusable = true;
        root->construct(&args);
        // These 200 x 120 units are the bounds that tool-tip placement works against: the right
        // edge is 200 and the bottom is 120.
        root->setSize(SVec2(200.0f, 120.0f));
        auto* layer = new SBox();
        SBox::ConstructArgs layerArgs;
        layer->construct(&layerArgs);
        root->addWidget(layer);
        root->layer = layer;
        made.push_back(layer);
        made.push_back(root);
        return root;
    }
    void tick(SControlWidget* c, float seconds) { SControlWidgetProbe::tick(c, seconds); }

    Journal journal;
    std::vector<SWidget*> made;
};

TEST(Delegate, FiringSkipsWhatIsEmptyAndSurvivesACallableThatReplacesItself) {
    std::vector<std::string> heard;
    // Three empty forms: a default delegate, a null pointer and a delegate over an empty
    // std::function. None of them may call anything.
    FireDelegate(SDelegate<void(int)>(), 1);
    FireDelegate(static_cast<const SDelegate<void(int)>*>(nullptr), 1);
    FireDelegate(SDelegate<void(int)>(std::function<void(int)>()), 1);

    SDelegate<void(int)> slot;
    const std::string word(64, 'w'); // on the heap, inside the callable that the call replaces
    // The first callable overwrites slot and then still reads its own captured word. The expected
    // word + "1" shows that FireDelegate keeps the running callable alive until it returns.
    slot = SDelegate<void(int)>([&slot, &heard, word](int value) {
        slot = SDelegate<void(int)>([&heard](int) { heard.push_back("replacement"); });
        heard.push_back(word + std::to_string(value));
    });
    FireDelegate(slot, 1);
    // The second firing, through the pointer form, reaches the replacement. The replacement
    // ignores the value 2.
    FireDelegate(&slot, 2);
    EXPECT_EQ(heard, (std::vector<std::string>{word + "1", "replacement"}));
}

TEST(Delegate, HoldsFreeAndBoundCallablesAndCopiesThemApart) {
    SDelegate<void(int)> empty;
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_FALSE(empty.isBound());
    EXPECT_TRUE(SDelegate<void()>(std::function<void()>()).isEmpty()) << "an empty std::function holds nothing";
    EXPECT_TRUE(SDelegate<void()>(static_cast<void (*)()>(nullptr)).isEmpty());

    int sum = 0;
    SDelegate<void(int)> adds([&sum](int v) { sum += v; });
    EXPECT_TRUE(adds.isBound());
    adds(3);
    EXPECT_EQ(sum, 3);

    struct Target {
        int got = 0;
        void take(int v) { got = v; }
    } target;
    // A member binding records the object, which getObject reports back.
    SDelegate<void(int)> member(&target, &Target::take);
    EXPECT_EQ(member.getObject(), &target);
    member(7);
    EXPECT_EQ(target.got, 7);
    // Any callable taking the bound object first.
    SDelegate<void(int)> bound(&target, [](Target* self, int v) { self->got = v * 2; });
    bound(5);
    EXPECT_EQ(target.got, 10);

    // Sum walk: adds(3) gives 3. Replacing copy leaves adds alone, so adds(1) gives 4. copy(0)
    // then runs the new lambda and sets -1.
    SDelegate<void(int)> copy = adds;
    copy = SDelegate<void(int)>([&sum](int) { sum = -1; });
    adds(1);
    EXPECT_EQ(sum, 4) << "replacing a copy leaves the source alone";
    copy(0);
    EXPECT_EQ(sum, -1);
}

TEST_F(ControlWidget, ADelegateBoundToAWidgetEndsWithIt) {
    auto* owner = new Noting();
    SControlWidget::ConstructArgs args;
    owner->construct(&args);
    owner->name = "owner";
    // Bound to owner through a lambda that takes Noting* first. Both doubled and its copy are tied
    // to owner's life.
    const SDelegate<int(int)> doubled(owner, [](Noting* self, int v) {
        self->name = "heard " + std::to_string(v);
        return 2 * v;
    });
    const SDelegate<int(int)> copy = doubled;
    // The child's delegate reaches the owner that dies with it: deleting both in either order is safe.
    Noting* child = control("child", owner);
    child->setMouseDown(
        SControlWidget::PointerDelegate(owner, [](Noting* self, const SPointerEvent&) { self->name = "clicked"; }));
    // control() pushed the child last, so pop_back takes it out of made. owner was never in made,
    // and the two are destroyed by destroyAll and cleanDeprecatedWidgets below.
    made.pop_back(); // the owner's tree is deleted below

    EXPECT_EQ(doubled(3), 6);
    EXPECT_EQ(owner->name, "heard 3");
    SControlWidgetProbe::down(child);
    EXPECT_EQ(owner->name, "clicked");

    // destroyAll marks the owner's tree destroyed now; the actual deletion waits for
    // cleanDeprecatedWidgets below.
    owner->destroyAll(false);
    EXPECT_TRUE(doubled.isEmpty()) << "a destroyed owner takes no more calls, even before it is deleted";
    EXPECT_TRUE(copy.isEmpty());
    EXPECT_EQ(doubled(4), 0) << "a call returns the value-initialised result";
    // Firing the emptied copy runs neither lambda, so name stays at "clicked" instead of becoming
    // "heard 5".
    FireDelegate(copy, 5);
    EXPECT_EQ(owner->name, "clicked");

    // After the real deletion the delegates stay empty, and copying one gives another empty
    // delegate.
    application().cleanDeprecatedWidgets();
    EXPECT_TRUE(doubled.isEmpty());
    EXPECT_EQ(copy(6), 0);
    SDelegate<int(int)> later = copy;
    EXPECT_TRUE(later.isEmpty()) << "a copy made after the owner went is empty too";
}

TEST_F(ControlWidget, DelegatesFireBeforeTheHooksAndAreStoredOnlyWhenBound) {
    SControlWidget::ConstructArgs args;
    // Bound argument delegates make the control allocate delegate storage. control("B") binds
    // none, so B gets none.
    args.mouseEnter = [this] { journal.push_back("A delegate enter"); };
    args.mouseDown = [this](const SPointerEvent&) { journal.push_back("A delegate down"); };
    Noting* a = adopt(new Noting(), args, "A", nullptr);
    Noting* bare = control("B");
    EXPECT_TRUE(a->hasDelegateStorage());
    EXPECT_FALSE(bare->hasDelegateStorage()) << "unbound argument delegates create no storage";

    SControlWidgetProbe::enter(a, 1);
    // A second enter on an entered control adds nothing: the journal shows one delegate-and-hook
    // pair, delegate first.
    SControlWidgetProbe::enter(a, 1); // already entered: nothing twice
    SControlWidgetProbe::down(a);
    EXPECT_THAT(journal, ElementsAre("A delegate enter", "A hook enter", "A delegate down", "A hook down"));

    journal.clear();
    // setMouseDown replaces the argument delegate; the hook still runs after it.
    a->setMouseDown([this](const SPointerEvent&) { journal.push_back("A second down"); });
    const SEventReply reply = SControlWidgetProbe::down(a);
    EXPECT_THAT(journal, ElementsAre("A second down", "A hook down")) << "a second delegate replaces the first";
    EXPECT_FALSE(reply.m_handled) << "the delegate has no effect on the reply";

    journal.clear();
    SControlWidgetProbe::leave(a);
    // Two leaves give one journal entry, because leave does nothing once the control is no longer
    // entered.
    SControlWidgetProbe::leave(a);
    EXPECT_THAT(journal, ElementsAre("A hook leave"));
    EXPECT_TRUE(SControlWidgetProbe::key(a).m_handled) << "keys go to the hook, whose reply is returned";
}

TEST_F(ControlWidget, HoverTimeAndTheHoverStateFollowThePointer) {
    Noting* a = control("A");
    // Makes the "hover" state on A, so enter has that state to switch to.
    a->getState(U8String("hover"))->setOpacity(0.5f);
    EXPECT_FALSE(a->isMouseEnter());
    // Hover time walk: enter sets 1.0, a 0.5 s tick adds to make 1.5, a move drops it back to 1.0,
    // and leave sets 0.
    SControlWidgetProbe::enter(a, 0);
    EXPECT_FLOAT_EQ(a->getHoverTime(), 1.0f);
    EXPECT_EQ(a->getCurrentState(), U8String("hover"));
    tick(a, 0.5f);
    EXPECT_FLOAT_EQ(a->getHoverTime(), 1.5f);
    SControlWidgetProbe::move(a, 3);
    EXPECT_FLOAT_EQ(a->getHoverTime(), 1.0f) << "every move resets the rest";
    SControlWidgetProbe::leave(a);
    EXPECT_EQ(a->getHoverTime(), 0.0f);
    EXPECT_EQ(a->getCurrentState(), U8String("normal"));
}

TEST_F(ControlWidget, TheToolTipComesAfterTheRestAndGoesOnTheTickAfterLeaving) {
    Window* root = window();
    Noting* a = control("A", root, true, "Tip text");
    Noting* silent = control("S", root);
    // The tip is placed from the pointer that the window's context recorded: left 50, top 40 + 13
    // = 53.
    root->context().onMouseMove(SVec2(50.0f, 40.0f));

    // The silent control is entered too, with order 1, so two controls are hovered at once. Only A
    // has tip text.
    SControlWidgetProbe::enter(a, 0);
    SControlWidgetProbe::enter(silent, 1);
    // Timing walk: after 0.75 s plus a zero tick there is no tip. At 0.85 s the tip is due, and
    // the following tick builds it. So the delay lies above 0.75 s and at most 0.85 s.
    tick(a, 0.75f);
    tick(a, 0.0f);
    EXPECT_EQ(a->getToolTipWidget(), nullptr) << "0.75 s of rest: not yet";
    tick(a, 0.1f);
    EXPECT_EQ(a->getToolTipWidget(), nullptr) << "due now, built on the next tick";
    tick(a, 0.0f);
    SWidget* tip = a->getToolTipWidget();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->getParent(), root->layer) << "tool tips go into the window's pop-up layer";
    // The tip is a border holding one label with the text, coloured from the chart's two tool-tip
    // entries.
    EXPECT_EQ(tip->getStyle()->getVisibility(), EVisibility::HitTestInvisible);
    auto* label = dynamic_cast<SLabel*>(tip->getChild(0));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getText(), U8String("Tip text"));
    EXPECT_EQ(tip->getStyle()->getMargin().left, 50.0f);
    EXPECT_EQ(tip->getStyle()->getMargin().top, 53.0f) << "13 units below the pointer";
    const auto* border = dynamic_cast<SBorder_Style*>(tip->getStyleRaw());
    ASSERT_NE(border, nullptr);
    EXPECT_EQ(border->getBackgroundColor(), GuiTest::Chart().m_ToolTipBackground);
    EXPECT_EQ(border->getBorderColor(), GuiTest::Chart().m_ToolTipBorder);
    EXPECT_TRUE(tip->isTransitioning() || tip->getStyle()->getOpacity() < 1.0f) << "it fades in";

    // A move and a further 2 s of ticks keep the very same tip object.
    SControlWidgetProbe::move(a, 0);
    tick(a, 2.0f);
    EXPECT_EQ(a->getToolTipWidget(), tip) << "it stays while the pointer moves over the control";
    // 30 ticks of 0.1 s make 3 s of rest, far past the delay, for the control with empty tip text.
    for (int i = 0; i < 30; ++i) {
        tick(silent, 0.1f);
    }
    EXPECT_EQ(silent->getToolTipWidget(), nullptr) << "an empty text never makes a tool tip";

    // Leave keeps the tip for now. The next tick destroys it, and cleanDeprecatedWidgets then
    // deletes it.
    SControlWidgetProbe::leave(a);
    EXPECT_EQ(a->getToolTipWidget(), tip);
    tick(a, 0.016f);
    EXPECT_EQ(a->getToolTipWidget(), nullptr);
    EXPECT_TRUE(tip->isDestroyed());
    application().cleanDeprecatedWidgets();
}

TEST_F(ControlWidget, TheToolTipFlipsAboveNearTheBottomAndIsPushedInsideAtTheRight) {
    // With the pointer at (20,110), any positive height puts 110 + 13 + height past the bottom of
    // 120, so the top becomes 110 − height. At (195,20) the tip would cross the right edge of 200,
    // so left becomes 200 − width.
    struct Case {
        SVec2 pointer;
        bool above;
        bool pushedLeft;
    } const cases[] = {
        {SVec2(20.0f, 20.0f), false, false}, {SVec2(20.0f, 110.0f), true, false}, {SVec2(195.0f, 20.0f), false, true}};
    for (const Case& c : cases) {
        // Each case gets a fresh window and control, so no earlier tip or pointer position carries
        // over.
        Window* root = window();
        Noting* a = control("A", root, true, "A longer tool tip");
        root->context().onMouseMove(c.pointer);
        SControlWidgetProbe::enter(a, 0);
        // 0.9 s passes the delay, and the zero tick builds the tip.
        tick(a, 0.9f);
        tick(a, 0.0f);
        SWidget* tip = a->getToolTipWidget();
        ASSERT_NE(tip, nullptr);
        const SVec2 size = tip->getGeometry().getSize();
        const SRectF margin = tip->getStyle()->getMargin();
        // A width over 12 shows the label was laid out before the placement is read.
        EXPECT_GT(size.x, 12.0f);
        if (c.above) {
            EXPECT_FLOAT_EQ(margin.top, c.pointer.y - size.y);
        } else {
            EXPECT_FLOAT_EQ(margin.top, c.pointer.y + 13.0f);
        }
        if (c.pushedLeft) {
            EXPECT_FLOAT_EQ(margin.left, 200.0f - size.x);
        } else {
            EXPECT_FLOAT_EQ(margin.left, c.pointer.x);
        }
    }
}

TEST_F(ControlWidget, AToolTipGoesWithItsDestroyedControl) {
    Window* root = window();
    Noting* a = control("A", root, true, "Tip");
    SControlWidgetProbe::enter(a, 0);
    tick(a, 0.9f);
    tick(a, 0.0f);
    SWidget* tip = a->getToolTipWidget();
    ASSERT_NE(tip, nullptr);
    // A leaves made before it is destroyed here, so teardown does not destroy it a second time.
    made.erase(std::find(made.begin(), made.end(), a));
    a->destroy();
    application().cleanDeprecatedWidgets();
    EXPECT_TRUE(root->layer->getChildren().empty()) << "the tool tip left the pop-up layer with its control";

    // The window's whole tree goes in one frame, the tool tip (in the layer, before the control) first.
    Noting* b = control("B", root, true, "Tip");
    SControlWidgetProbe::enter(b, 0);
    tick(b, 0.9f);
    tick(b, 0.0f);
    ASSERT_NE(b->getToolTipWidget(), nullptr);
    // Clearing made hands every widget to the root's destroyAll, the layer and B included.
    made.clear();
    root->destroyAll(false);
    application().cleanDeprecatedWidgets(); // the control must not reach its deleted tool tip
}

TEST_F(ControlWidget, FocusMovesAlongTheChainWithTheNotificationsInOrder) {
    Window* root = window();
    // The root's focus delegate never shows in the journal below, so focusing a descendant never
    // focuses the root itself.
    root->setFocus([this] { journal.push_back("W delegate focus"); });
    Noting* outer = control("O", root);
    Noting* left = control("L", outer);
    Noting* right = control("R", outer);
    Noting* child = control("C", left);

    // The focused control hears focus and then descendant focus. Each Noting ancestor hears
    // descendant focus, innermost first.
    child->focus(false);
    EXPECT_THAT(journal, ElementsAre("C hook focus", "C hook descendant focus", "L hook descendant focus",
                                     "O hook descendant focus"));
    EXPECT_THAT(Chain(application()), ElementsAre(child, left, outer, root));
    EXPECT_TRUE(child->hasFocused());
    EXPECT_TRUE(child->hasFocusedDescendants());
    EXPECT_TRUE(outer->hasFocusedDescendants());

    journal.clear();
    // C loses focus, L gains it, then C loses descendant focus. L and O stay in the chain and hear
    // nothing about descendants.
    left->focus(false); // to its own parent control
    EXPECT_THAT(journal, ElementsAre("C hook lost focus", "L hook focus", "C hook lost descendant focus"));

    journal.clear();
    // O is the common ancestor and stays in the chain, so only L and R hear anything: L loses
    // both, R gains both.
    right->focus(false); // across a common ancestor
    EXPECT_THAT(journal, ElementsAre("L hook lost focus", "R hook focus", "L hook lost descendant focus",
                                     "R hook descendant focus"));
    EXPECT_EQ(application().getFocusedWidget(), right);

    journal.clear();
    right->focus(false);
    EXPECT_THAT(journal, IsEmpty()) << "focusing the focused control does nothing";
}

TEST_F(ControlWidget, ARefusedRequestClearsTheFocusWithTheHookOnly) {
    Window* root = window();
    Noting* a = control("A", root);
    Noting* fixed = control("F", root, false);
    a->setLostFocus([this] { journal.push_back("A delegate lost focus"); });
    a->focus(false);
    journal.clear();

    // The refused request clears the focus instead of leaving it alone. A's hooks run, but the
    // delegate set with setLostFocus is not in the journal.
    fixed->focus(false); // not focusable
    EXPECT_THAT(journal, ElementsAre("A hook lost focus", "A hook lost descendant focus"));
    EXPECT_EQ(application().getFocusedWidget(), nullptr);
    EXPECT_TRUE(application().getFocusedDescendantWidgets().empty());

    fixed->focus(true);
    EXPECT_EQ(application().getFocusedWidget(), fixed) << "force overrides the focusable flag";

    // Outside any window nothing is focusable without force.
    Noting* loose = control("X");
    loose->focus(false);
    EXPECT_EQ(application().getFocusedWidget(), nullptr);
}

TEST_F(ControlWidget, AFocusedControlLeavingTheTreeOrDestroyedTakesTheFocusAlong) {
    Window* root = window();
    Noting* a = control("A", root);
    Noting* b = control("B", a);
    b->focus(false);
    // Removing A, the parent of focused B, empties both the focused widget and the chain.
    a->removeFromParent();
    EXPECT_EQ(application().getFocusedWidget(), nullptr);
    EXPECT_TRUE(application().getFocusedDescendantWidgets().empty());

    root->addWidget(a);
    b->focus(false);
    EXPECT_EQ(application().getFocusedWidget(), b);
    // B leaves made first. destroy itself, not the later cleanup, clears the focus.
    made.erase(std::find(made.begin(), made.end(), b));
    b->destroy();
    EXPECT_EQ(application().getFocusedWidget(), nullptr);

    Noting* loose = control("X");
    // loose has no window, so only a forced request focuses it.
    loose->focus(true);
    EXPECT_EQ(application().getFocusedWidget(), loose);
    made.pop_back();
    // A plain delete must also clear the application's focused widget and its chain.
    delete loose; // as the deferred deletion does
    EXPECT_EQ(application().getFocusedWidget(), nullptr);
    EXPECT_TRUE(application().getFocusedDescendantWidgets().empty());
}

TEST_F(ControlWidget, DebugFramesOutlineTheFocusTheChainAndTheHover) {
    Window* root = window();
    Noting* outer = control("O", root);
    Noting* inner = control("I", outer);
    Noting* idle = control("X", root);
    inner->setSize(SVec2(40.0f, 20.0f));
    inner->focus(false);
    SControlWidgetProbe::enter(inner, 0);

    // With the switch off, afterPaint draws nothing, even on a control that is focused and
    // hovered.
    ControlsTest::RecordingGraphics off;
    SControlWidgetProbe::afterPaint(inner, &off);
    EXPECT_TRUE(off.drawn.empty()) << "nothing while the switch is off";

    application().getDebugConfig().showControlFrames = true;
    // Reduces each recorded draw to its operation, a colour name and the left side as an integer,
    // such as "drawRect green 2".
    const auto frames = [](SControlWidget* control) {
        ControlsTest::RecordingGraphics graphics;
        SControlWidgetProbe::afterPaint(control, &graphics);
        std::vector<std::string> seen;
        for (const ControlsTest::Drawn& d : graphics.drawn) {
            const char* colour = d.color == SColorF::Purple  ? "purple"
                                 : d.color == SColorF::Green ? "green"
                                 : d.color == SColorF::Red   ? "red"
                                                             : "other";
            seen.push_back(d.op + " " + colour + " " + std::to_string(static_cast<int>(d.sides.left)));
        }
        return seen;
    };
    // Inner is focused, in the chain and hovered, and gets three frames in this order. Outer is
    // only in the chain and gets purple alone, so purple marks membership of the chain. Idle gets
    // nothing.
    EXPECT_THAT(frames(inner), ElementsAre("drawRect purple 1", "drawRect green 2", "drawRect red 1"));
    EXPECT_THAT(frames(outer), ElementsAre("drawRect purple 1"));
    EXPECT_THAT(frames(idle), IsEmpty());
    // Turns the switch off again, so later tests start with it off.
    application().getDebugConfig().showControlFrames = false;
}

TEST(PopupPlacement, FollowsTheDirectionTableFlipsOnOverflowAndClamps) {
    // Worked cases on this 1000 x 800 monitor: below center gives x = 100 + 30/2 − 50/2 = 90 and y
    // = 100 + 20 = 120. Below right gives 100 + 30 − 50 = 80. Left center gives x = 100 − 50 = 50
    // and y = 100 + 10 − 20 = 90.
    const SRectF monitor(0.0f, 0.0f, 1000.0f, 800.0f);
    struct Case {
        const char* what;
        SVec2 anchor;
        SVec2 size;
        SVec2 anchorSize;
        EWindowPopupDirection direction;
        SVec2 expected;
    } const cases[] = {
        {"below left", SVec2(100, 100), SVec2(50, 40), SVec2(30, 20), EWindowPopupDirection::BelowLeft,
         SVec2(100, 120)},
        {"below center", SVec2(100, 100), SVec2(50, 40), SVec2(30, 20), EWindowPopupDirection::BelowCenter,
         SVec2(90, 120)},
        {"below right aligns far edges", SVec2(100, 100), SVec2(50, 40), SVec2(30, 20),
         EWindowPopupDirection::BelowRight, SVec2(80, 120)},
        {"above right ends at the anchor point", SVec2(100, 100), SVec2(50, 40), SVec2(30, 20),
         EWindowPopupDirection::AboveRight, SVec2(50, 60)},
        {"left center", SVec2(100, 100), SVec2(50, 40), SVec2(30, 20), EWindowPopupDirection::LeftCenter,
         SVec2(50, 90)},
        {"right bottom", SVec2(100, 100), SVec2(50, 40), SVec2(30, 20), EWindowPopupDirection::RightBottom,
         SVec2(130, 60)},
        {"below crossing the bottom goes above", SVec2(100, 770), SVec2(50, 40), SVec2(30, 20),
         EWindowPopupDirection::BelowLeft, SVec2(100, 730)},
        {"right crossing the edge goes left", SVec2(980, 100), SVec2(50, 40), SVec2(10, 20),
         EWindowPopupDirection::RightTop, SVec2(930, 100)},
        {"too wide for the right side is clamped", SVec2(900, 100), SVec2(300, 40), SVec2(0, 0),
         EWindowPopupDirection::BelowLeft, SVec2(700, 100)},
        {"wider than the monitor from inside ends at right - width", SVec2(100, 100), SVec2(1200, 40), SVec2(0, 0),
         EWindowPopupDirection::BelowLeft, SVec2(-200, 100)},
        {"wider than the monitor from the left starts at the left", SVec2(-50, 100), SVec2(1200, 40), SVec2(0, 0),
         EWindowPopupDirection::BelowLeft, SVec2(0, 100)},
        {"unknown direction stays at the anchor", SVec2(100, 100), SVec2(50, 40), SVec2(30, 20),
         static_cast<EWindowPopupDirection>(42), SVec2(100, 100)},
    };
    for (const Case& c : cases) {
        const SVec2 got = SGuiApplication::ComputePopupPosition(c.anchor, c.size, c.anchorSize, c.direction, &monitor);
        EXPECT_EQ(got.x, c.expected.x) << c.what;
        EXPECT_EQ(got.y, c.expected.y) << c.what;
    }
    // With a BottomRight origin the given point is the window's bottom-right corner: 500 − 200 =
    // 300 and 400 − 100 = 300.
    const SVec2 corner =
        SGuiApplication::ComputePopupOrigin(SVec2(500, 400), SVec2(200, 100), EWindowPopupOrigin::BottomRight);
    EXPECT_EQ(corner.x, 300.0f);
    EXPECT_EQ(corner.y, 300.0f);
}

} // namespace
