// The GUI context of a shown window without a display: scripted pointer paths through a tree of controls (hover
// chain, enter, leave and front notifications with their one-frame delay), presses with focus and capture,
// releases, the wheel, keys along the focus chain, the monopoly window, resizing, and the update pass that runs
// only the work its dirty bits ask for, with every widget ticked each frame.

#include "tests/orvgui/HeadlessWindowTest.h"

#include "orvapp/graphics/SBrush.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvgui/style/SAbstractWindow_Style.h"
#include "orvgui/style/STransitionProperty.h"
#include "orvgui/widget/SControlWidget.h"
#include "orvgui/widget/SKeyboardEvent.h"
#include "orvgui/widget/SPointerEvent.h"

#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

using namespace Orv;
using GuiTest::Construct;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

using Journal = std::vector<std::string>;

// A control as the context sees one: it notes every notification and answers as told (in place of the
// control's own handling), and keeps the place the test gives it (in place of the box layout).
class Control : public SControlWidget {
public:
    Control(Journal* journal, const char* name) : m_journal(journal), m_name(name) {}

    bool focusable = false;
    bool handleMove = false;
    bool captureOnDown = false;
    bool handleDown = false;
    bool releaseOnUp = false;
    bool handleUp = false;
    bool handleWheel = false;
    bool handleKeys = false;
    std::vector<SPointerEvent> pointerEvents;
    std::vector<SKeyboardEvent> keyEvents;
    int ticks = 0;
    float ticked = 0.0f;
    int paints = 0;

protected:
    bool isFocusable() override { return focusable; }
    void focus(bool force) override { note(force ? "focus forced" : "focus"); }
    void onTick(float seconds) override {
        ++ticks;
        ticked += seconds;
    }
    void onPaint(SGraphics*) override { ++paints; }
    void onArrange(SArray<SWidget*>&) override {}

private:
    void notifyMouseEnter(int order) override { note("enter " + std::to_string(order)); }
    void notifyMouseLeave(int order) override { note("leave " + std::to_string(order)); }
    void notifyMouseFrontEnter() override { note("front enter"); }
    void notifyMouseFrontLeave() override { note("front leave"); }
    SEventReply notifyMouseMove(const SPointerEvent& event) override {
        return pointer("move", event, SEventReply{nullptr, handleMove, false});
    }
    SEventReply notifyMouseDown(const SPointerEvent& event) override {
        return pointer("down", event, SEventReply{captureOnDown ? this : nullptr, handleDown, false});
    }
    SEventReply notifyMouseUp(const SPointerEvent& event) override {
        return pointer("up", event, SEventReply{nullptr, handleUp, releaseOnUp});
    }
    SEventReply notifyMouseWheel(const SPointerEvent& event) override {
        return pointer("wheel", event, SEventReply{nullptr, handleWheel, false});
    }
    SEventReply notifyKeyDown(const SKeyboardEvent& event) override { return key("key down", event); }
    SEventReply notifyKeyUp(const SKeyboardEvent& event) override { return key("key up", event); }
    SEventReply notifyKeyChar(const SKeyboardEvent& event) override { return key("char", event); }

    SEventReply pointer(const char* what, const SPointerEvent& event, SEventReply reply) {
        pointerEvents.push_back(event);
        note(std::string(what) + " " + std::to_string(event.m_index) + (event.m_outside ? " outside" : ""));
        return reply;
    }
    SEventReply key(const char* what, const SKeyboardEvent& event) {
        keyEvents.push_back(event);
        note(std::string(what) + " " + std::to_string(event.m_index));
        return SEventReply{nullptr, handleKeys, false};
    }
    void note(const std::string& what) { m_journal->push_back(m_name + " " + what); }

    Journal* m_journal;
    std::string m_name;
};

// The window as a control too (a press over no control focuses it), with an owner window for the monopoly
// rules and an auto-size style.
class RecordingWindow : public GuiTest::TestWindow {
public:
    Journal* journal = nullptr;
    SWidget* ownerWindow = nullptr;
    std::vector<SVec2> sizesSet;

    void setSize(SVec2 size) override {
        sizesSet.push_back(size);
        SWidget::setSize(size);
    }

protected:
    void focus(bool) override { journal->push_back("window focus"); }
    SWidget* getParentWindowWidget() override { return ownerWindow; }
    void onNativeWindowMaximize(bool on) override { journal->push_back(on ? "maximize" : "restore"); }
    void onNativeWindowFocus() override { journal->push_back("native focus"); }
    void onCloseButtonClick() override { journal->push_back("close button"); }

private:
    SStyle* newStyle(SStyle* source) override { return makeOwnStyle<SAbstractWindow_Style>(source); }
};

class GuiContext : public GuiTest::HeadlessWindowTest {
protected:
    GuiTest::TestWindow* makeWindow() override {
        auto* made = new RecordingWindow();
        made->journal = &journal;
        return made;
    }
    void SetUp() override {
        HeadlessWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // A (10, 10)-(110, 110) holds a plain widget P (15, 15)-(95, 95) that holds B (30, 30)-(70, 70); C is
        // at (150, 10)-(190, 50).
        a = control(window, "A", SRectF(10, 10, 100, 100));
        plain = place(a, new SWidget(), SRectF(5, 5, 80, 80));
        Construct(plain);
        b = control(plain, "B", SRectF(15, 15, 40, 40));
        c = control(window, "C", SRectF(150, 10, 40, 40));
        frame(); // the first frame lays out and paints: the front search reads the paint list
        journal.clear();
    }

    Control* control(SWidget* parent, const char* name, SRectF rect) {
        auto* made = new Control(&journal, name);
        SControlWidget::ConstructArgs args;
        made->construct(&args);
        return place(parent, made, rect);
    }
    RecordingWindow* recordingWindow() { return static_cast<RecordingWindow*>(window); }

    // One frame of the application: the context's tick.
    void frame(float seconds = 1.0f / 60.0f) { context().onTick(seconds); }
    // Moves the pointer and runs two frames: the first sends the move and finds the front control, the
    // second sends the enter, leave and front notifications. The journal of each frame is returned.
    std::pair<Journal, Journal> moveTo(float x, float y) {
        context().onMouseMove(SVec2(x, y));
        journal.clear();
        frame();
        Journal first = journal;
        journal.clear();
        frame();
        Journal second = journal;
        journal.clear();
        return {first, second};
    }
    std::vector<SWidget*> hoverChain() {
        return std::vector<SWidget*>(context().getHoverChain().begin(), context().getHoverChain().end());
    }

    Journal journal;
    Control* a = nullptr;
    SWidget* plain = nullptr;
    Control* b = nullptr;
    Control* c = nullptr;
};

// A scripted pointer path: into B through the window's edge, within B, out to A, back into B, over to C and
// out of the window. Each change of the front control shows one frame after the move that caused it.
TEST_F(GuiContext, PointerPathSendsEnterLeaveAndFrontNotificationsInOrder) {
    context().onMouseEnter(SVec2(40, 40));
    EXPECT_EQ(context().getDirty() & EInvalidFlag::Hover, EInvalidFlag::Hover);
    auto [moved, entered] = moveTo(40, 40);
    EXPECT_THAT(moved, IsEmpty()); // the chain is still empty when the move goes out
    EXPECT_EQ(context().getFront(), b);
    EXPECT_THAT(entered, ElementsAre("B enter 0", "A enter 1", "B front enter"));
    EXPECT_EQ(hoverChain(), (std::vector<SWidget*>{b, a})); // the plain widget is no control

    // Within B: moves, front first, but no enter or leave; a pointer that did not move sends nothing.
    std::tie(moved, entered) = moveTo(50, 45);
    EXPECT_THAT(moved, ElementsAre("B move 0", "A move 1"));
    EXPECT_THAT(entered, IsEmpty());
    EXPECT_EQ(b->pointerEvents.back().m_position, SVec2(20, 15));
    EXPECT_EQ(b->pointerEvents.back().m_client_position, SVec2(50, 45));
    EXPECT_EQ(a->pointerEvents.back().m_position, SVec2(40, 35));
    EXPECT_FALSE(b->pointerEvents.back().m_outside);

    // Out of B into A: B still gets the move (the chain is the old one), then leaves.
    std::tie(moved, entered) = moveTo(20, 20);
    EXPECT_THAT(moved, ElementsAre("B move 0", "A move 1"));
    EXPECT_THAT(entered, ElementsAre("B leave 0", "B front leave", "A front enter"));

    // From a control into its child: the child enters; the parent neither enters nor leaves.
    std::tie(moved, entered) = moveTo(40, 40);
    EXPECT_THAT(moved, ElementsAre("A move 0"));
    EXPECT_THAT(entered, ElementsAre("B enter 0", "A front leave", "B front enter"));

    std::tie(moved, entered) = moveTo(160, 20);
    EXPECT_THAT(moved, ElementsAre("B move 0", "A move 1"));
    EXPECT_THAT(entered, ElementsAre("B leave 0", "A leave 1", "C enter 0", "B front leave", "C front enter"));

    // Leaving the window lets go of the hover at once (a press on another window may follow in the same batch
    // of events), and asks for layout and paint; the frames after it send nothing more.
    context().clearDirty();
    journal.clear();
    context().onMouseLeave();
    EXPECT_THAT(journal, ElementsAre("C leave 0", "C front leave"));
    EXPECT_EQ(context().getFront(), nullptr);
    EXPECT_THAT(hoverChain(), IsEmpty());
    EXPECT_EQ(context().getDirty(), EInvalidFlag::Hover | EInvalidFlag::Layout | EInvalidFlag::Paint);
    journal.clear();
    frame();
    frame();
    EXPECT_THAT(journal, IsEmpty());
}

// A press, release or wheel notch right after a move, before any frame has run the pointer pass, goes by its
// own position: B leaves, C enters and hears the move, then the event, all before the next frame.
TEST_F(GuiContext, AnEventRightAfterAMoveReachesTheControlUnderItsOwnPosition) {
    struct Case {
        const char* name;
        std::function<void(SGuiContext&, SVec2)> send;
        const char* heard;
    };
    const Case cases[] = {
        {"wheel", [](SGuiContext& context, SVec2 at) { context.onMouseWheel(-1.0f, at); }, "C wheel 0"},
        {"press", [](SGuiContext& context, SVec2 at) { context.onMouseDown(EMouseButton::Left, at); }, "C down 0"},
        {"release", [](SGuiContext& context, SVec2 at) { context.onMouseUp(EMouseButton::Left, at); }, "C up 0"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        context().onMouseEnter(SVec2(40, 40));
        moveTo(40, 40);
        ASSERT_EQ(hoverChain(), (std::vector<SWidget*>{b, a}));
        journal.clear();
        context().onMouseMove(SVec2(160, 20));
        test.send(context(), SVec2(160, 20));
        EXPECT_THAT(journal, ElementsAre("B leave 0", "A leave 1", "C enter 0", "B front leave", "C front enter",
                                         "C move 0", test.heard));
        EXPECT_EQ(c->pointerEvents.back().m_position, SVec2(10, 10));
        EXPECT_EQ(hoverChain(), (std::vector<SWidget*>{c}));
        journal.clear();
        frame();
        frame();
        EXPECT_THAT(journal, IsEmpty()) << "the frames after it send the move again";
    }
}

// A transformed control is hit where it is drawn, and receives positions in its own untransformed frame.
TEST_F(GuiContext, TransformedControlIsHitWhereItShowsAndGetsItsOwnFrame) {
    Control* scaled = control(window, "D", SRectF(100, 60, 40, 40));
    scaled->getStyle()->RenderTransform_Scale(SVec3(2, 2, 1), true); // about its centre (120, 80)
    frame();                                                         // lays out and paints the transform
    context().onMouseEnter(SVec2(85, 45));
    EXPECT_THAT(moveTo(85, 45).second, ElementsAre("D enter 0", "D front enter"));
    moveTo(86, 46);
    const SPointerEvent& event = scaled->pointerEvents.back();
    EXPECT_NEAR(event.m_client_position.x, 103.0f, 1e-3f);
    EXPECT_NEAR(event.m_client_position.y, 63.0f, 1e-3f);
    EXPECT_NEAR(event.m_position.x, 3.0f, 1e-3f);
    EXPECT_NEAR(event.m_position.y, 3.0f, 1e-3f);
}

// The native window's show builds the list, lays out and paints at once; the dirty bits stay.
TEST_F(GuiContext, ShowPaintsAtOnce) {
    const int paints = c->paints;
    context().clearDirty();
    context().markDirty(EInvalidFlag::Hover);
    native->show(0);
    EXPECT_EQ(c->paints, paints + 1);
    EXPECT_EQ(context().getDirty(), EInvalidFlag::Hover);
}

TEST_F(GuiContext, AnExposedWindowIsPaintedAgainOnTheNextFrame) {
    frame();
    const int paints = c->paints;
    frame();
    EXPECT_EQ(c->paints, paints); // nothing changed: nothing painted
    context().onExpose();
    EXPECT_EQ(c->paints, paints); // not inside the window system's message
    frame();
    EXPECT_EQ(c->paints, paints + 1);
    EXPECT_EQ(context().getDirty(), EInvalidFlag::None);
}

// A handled move stops at the control that handled it; hidden-from-the-pointer controls are never the front.
TEST_F(GuiContext, HandledMovesStopAndHitTestInvisibleControlsAreSkipped) {
    context().onMouseEnter(SVec2(40, 40));
    moveTo(40, 40);
    b->handleMove = true;
    EXPECT_THAT(moveTo(45, 45).first, ElementsAre("B move 0"));

    // B drawn but no pointer target for itself: the front is its control ancestor A.
    b->getStyle()->setVisibility(EVisibility::HitTestInvisibleSelf);
    EXPECT_THAT(moveTo(46, 46).second, ElementsAre("B leave 0", "B front leave", "A front enter"));
    // A not a target for itself nor its subtree: nothing under the pointer is a control.
    b->getStyle()->setVisibility(EVisibility::Visible);
    a->getStyle()->setVisibility(EVisibility::HitTestInvisible);
    EXPECT_THAT(moveTo(47, 47).second, ElementsAre("A leave 0", "A front leave"));
    EXPECT_EQ(context().getFront(), nullptr);
}

// A press goes along the hover chain after the focus moved to the first focusable control; a reply that
// names a capturing control ends the dispatch, whatever it says about being handled.
TEST_F(GuiContext, PressFocusesAndCaptures) {
    a->focusable = true;
    context().onMouseEnter(SVec2(40, 40));
    // The press finds the front control and runs the pointer pass itself, at once: the new chain is entered
    // and gets the move, then the press.
    context().onMouseDown(EMouseButton::Left, SVec2(40, 40));
    EXPECT_THAT(journal, ElementsAre("B enter 0", "A enter 1", "B front enter", "B move 0", "A move 1", "A focus",
                                     "B down 0", "A down 1"));
    EXPECT_EQ(b->pointerEvents.back().m_button, EMouseButton::Left);
    context().onMouseUp(EMouseButton::Left, SVec2(40, 40));
    journal.clear();

    // Nothing focusable in the chain: the focus stays where it is.
    a->focusable = false;
    b->captureOnDown = true;
    b->handleDown = false;
    context().onMouseDown(EMouseButton::Right, SVec2(40, 40));
    EXPECT_THAT(journal, ElementsAre("B down 0"));
    EXPECT_EQ(context().getCaptured(), b);
    journal.clear();

    // The captured control gets every move, with its outside flag; the front is the captured control.
    context().onMouseMove(SVec2(150, 100));
    frame();
    EXPECT_THAT(journal, ElementsAre("B move 0 outside"));
    EXPECT_EQ(context().getFront(), b);
    // On the left or top edge a move counts as outside, on the right or bottom edge as inside; a release
    // the other way round.
    const struct {
        SVec2 at;
        bool moveOutside;
        bool releaseOutside;
    } edges[] = {{SVec2(30, 40), true, false},
                 {SVec2(70, 40), false, true},
                 {SVec2(40, 30), true, false},
                 {SVec2(40, 70), false, true},
                 {SVec2(50, 50), false, false}};
    for (const auto& edge : edges) {
        SCOPED_TRACE(testing::Message() << edge.at.x << ", " << edge.at.y);
        context().onMouseMove(edge.at);
        frame();
        EXPECT_EQ(b->pointerEvents.back().m_outside, edge.moveOutside);
        context().onMouseUp(EMouseButton::Right, edge.at);
        EXPECT_EQ(b->pointerEvents.back().m_outside, edge.releaseOutside);
    }
    journal.clear();

    // A release whose reply ends the capture stops there; every release asks for the front search and a repaint
    // of the whole window.
    b->releaseOnUp = true;
    context().clearDirty();
    context().onMouseUp(EMouseButton::Right, SVec2(50, 50));
    EXPECT_THAT(journal, ElementsAre("B up 0"));
    EXPECT_EQ(context().getCaptured(), nullptr);
    EXPECT_EQ(context().getDirty(), EInvalidFlag::Hover | EInvalidFlag::Paint);
    EXPECT_TRUE(context().isDamagedAll());
}

TEST_F(GuiContext, PressOverNoControlFocusesTheWindow) {
    context().onMouseEnter(SVec2(120, 100));
    context().onMouseDown(EMouseButton::Left, SVec2(120, 100));
    EXPECT_THAT(journal, ElementsAre("window focus"));
}

TEST_F(GuiContext, WheelGoesToTheCaptureOrAlongTheChainWithIndexZero) {
    context().onMouseEnter(SVec2(40, 40));
    moveTo(40, 40);
    context().onMouseWheel(-1.0f, SVec2(40, 40));
    EXPECT_THAT(journal, ElementsAre("B wheel 0", "A wheel 0"));
    EXPECT_EQ(a->pointerEvents.back().m_wheel, SVec2(0, -1));
    journal.clear();
    b->handleWheel = true;
    context().onMouseWheel(1.0f, SVec2(40, 40));
    EXPECT_THAT(journal, ElementsAre("B wheel 0"));
    journal.clear();

    c->captureOnDown = true;
    moveTo(160, 20);
    context().onMouseDown(EMouseButton::Left, SVec2(160, 20));
    context().onMouseMove(SVec2(40, 40));
    frame();
    journal.clear();
    context().onMouseWheel(2.0f, SVec2(40, 40));
    EXPECT_THAT(journal, ElementsAre("C wheel 0"));
    EXPECT_EQ(c->pointerEvents.back().m_wheel, SVec2(0, 2));
    EXPECT_EQ(c->pointerEvents.back().m_position, SVec2(-110, 30));
}

// Keys go along the application's focus chain, controls only, until one handles them; the pointer plays no
// part.
TEST_F(GuiContext, KeysFollowTheFocusChain) {
    SGuiApplicationProbe::focusChain(application(), {b, plain, a});
    context().onKeyDown(SKey(0x41));
    EXPECT_THAT(journal, ElementsAre("B key down 0", "A key down 1")); // the plain widget does not count
    EXPECT_EQ(a->keyEvents.back().m_key, SKey(0x41));
    EXPECT_EQ(a->keyEvents.back().m_character, u'\0');
    journal.clear();
    context().onKeyChar(u'\u4e50', false);
    EXPECT_THAT(journal, ElementsAre("B char 0", "A char 1"));
    EXPECT_EQ(b->keyEvents.back().m_key, SKey(0));
    EXPECT_EQ(b->keyEvents.back().m_character, u'\u4e50');
    journal.clear();
    b->handleKeys = true;
    context().onKeyUp(SKey(0x41));
    EXPECT_THAT(journal, ElementsAre("B key up 0"));
    journal.clear();

    SGuiApplicationProbe::focusChain(application(), {});
    context().onKeyDown(SKey(0x41));
    EXPECT_THAT(journal, IsEmpty());
}

// While another window is the monopoly window, this one has no front control, sends no hover
// notifications once its chain has been left, and refuses presses; a window it owns is exempt.
TEST_F(GuiContext, MonopolyWindowTakesThePressesAway) {
    context().onMouseEnter(SVec2(40, 40));
    moveTo(40, 40);
    GuiTest::TestWindow other;
    Construct(&other);
    application().setMonopolyWindow(&other);
    context().markDirty(EInvalidFlag::Hover);
    journal.clear();
    frame();
    frame();
    EXPECT_THAT(journal, ElementsAre("B leave 0", "A leave 1", "B front leave"));
    journal.clear();
    context().onMouseDown(EMouseButton::Left, SVec2(40, 40));
    moveTo(45, 45);
    EXPECT_THAT(journal, IsEmpty());
    EXPECT_EQ(context().getFront(), nullptr);

    recordingWindow()->ownerWindow = &other;
    context().onMouseDown(EMouseButton::Left, SVec2(40, 40));
    EXPECT_THAT(journal,
                ElementsAre("B enter 0", "A enter 1", "B front enter", "B move 0", "A move 1", "B down 0", "A down 1"));
    recordingWindow()->ownerWindow = nullptr;
    application().setMonopolyWindow(nullptr);
}

// The size message lays out and paints at once, ticking every widget by 0.1 s, resizes the render targets
// and asks for a full update at the next frame; an empty size leaves the targets alone.
TEST_F(GuiContext, ResizingTicksLaysOutAndResizesTheTargets) {
    SRenderTarget* mask = context().getRenderTarget("MASK_A");
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(context().getRenderTarget("MASK_A"), mask);
    const int ticks = a->ticks;
    const float ticked = a->ticked;
    context().onSizeChanged(SSizeF(100, 60), SSize(100, 60));
    EXPECT_EQ(a->ticks, ticks + 1);
    EXPECT_FLOAT_EQ(a->ticked - ticked, 0.1f);
    EXPECT_EQ(context().getMainTarget()->getWidth(), 100u);
    EXPECT_EQ(context().getMainTarget()->getHeight(), 60u);
    EXPECT_EQ(mask->getWidth(), 100u);
    EXPECT_EQ(context().getDirty(), EInvalidFlag::Tree | EInvalidFlag::Layout | EInvalidFlag::Paint);

    context().onSizeChanged(SSizeF(0, 0), SSize(0, 0));
    EXPECT_EQ(context().getMainTarget()->getWidth(), 100u);
    EXPECT_EQ(mask->getHeight(), 60u);
}

// The same size told again (a maximizing tells it before the window manager's own word) lays out and paints
// as any size message, but keeps the targets and what they hold: making a window-sized target anew costs about
// as much as a frame.
TEST_F(GuiContext, TheSameSizeToldAgainKeepsTheTargetsAndWhatTheyHold) {
    SRenderTarget* mask = context().getRenderTarget("MASK_A");
    ASSERT_NE(mask, nullptr);
    SGraphics* graphics = context().getGraphics();
    graphics->begin();
    graphics->setRenderTarget(mask);
    graphics->clear(SColorF(1.0f, 0.0f, 0.0f, 1.0f));
    graphics->end();
    graphics->present(); // runs what was recorded
    const TestSupport::Rgba red{255, 0, 0, 255};
    ASSERT_TRUE(TestSupport::Near(TestSupport::ReadBack(mask).at(5, 5), red));

    const SSize size = native->getClientPixelSize();
    const int paints = c->paints;
    context().onSizeChanged(SSizeF(static_cast<float>(size.width), static_cast<float>(size.height)), size);
    EXPECT_EQ(c->paints, paints + 1);
    const TestSupport::Picture kept = TestSupport::ReadBack(mask);
    kept.writePng("GuiContext_SameSizeKeepsTheMask");
    EXPECT_TRUE(TestSupport::Near(kept.at(5, 5), red)) << testing::PrintToString(kept.at(5, 5));
    EXPECT_EQ(context().getMainTarget()->getWidth(), static_cast<unsigned>(size.width));
}

// Window-level messages reach the window widget; a close request never lets the native window close itself.
TEST_F(GuiContext, WindowMessagesReachTheWindowWidget) {
    context().onMaximize(true);
    context().onFocus();
    EXPECT_FALSE(context().onClose());
    EXPECT_THAT(journal, ElementsAre("maximize", "native focus", "close button"));
}

// Each frame ticks every widget once; the update pass runs only the passes whose bits are set.
TEST_F(GuiContext, UpdatePassFollowsTheDirtyBits) {
    const int paints = b->paints;
    const int ticks = b->ticks;
    frame();
    EXPECT_EQ(b->ticks, ticks + 1);
    EXPECT_EQ(b->paints, paints); // nothing changed: nothing painted

    b->invalidate(EInvalidFlag::Paint);
    frame();
    EXPECT_EQ(b->paints, paints + 1);
    EXPECT_EQ(context().getDirty(), EInvalidFlag::None);

    // An immediate invalidation runs the update pass inside the call.
    b->invalidate(EInvalidFlag::Paint, true);
    EXPECT_EQ(b->paints, paints + 2);

    // A collapsed widget leaves the widget list with its subtree at the next tree pass: no ticks, no paint.
    a->getStyle()->setVisibility(EVisibility::Collapsed);
    frame();
    const int collapsedTicks = b->ticks;
    frame();
    EXPECT_EQ(b->ticks, collapsedTicks);
    EXPECT_EQ(context().getWidgets().size(), 2); // the window and C
    a->getStyle()->setVisibility(EVisibility::Visible);
    frame();
    EXPECT_EQ(context().getWidgets().size(), 5);
}

// The size and layout callbacks after a layout pass: a changed size is reported once; what they ask for
// runs in the same update (a second, forced layout).
class Resizer : public SWidget {
public:
    std::vector<SVec2> sizes;
    int layoutUpdates = 0;
    int measures = 0;
    bool growOnce = false;

protected:
    void onSizeChanged(SVec2 size) override {
        sizes.push_back(size);
        if (growOnce) {
            growOnce = false;
            setSize(SVec2(size.x + 10, size.y));
        }
    }
    void onLayoutUpdated() override { ++layoutUpdates; }
    SVec2 onMeasure(SArray<SWidget*>&) override {
        ++measures;
        return SVec2(1, 1);
    }
    bool isTopNeedMeasure() override { return true; }
};

TEST_F(GuiContext, SizeCallbacksAfterLayoutAndTheirSecondLayout) {
    auto* resizer = new Resizer();
    Construct(resizer);
    place(window, resizer, SRectF(0, 0, 20, 10));
    frame();
    EXPECT_THAT(resizer->sizes, ElementsAre(SVec2(20, 10)));
    EXPECT_EQ(resizer->layoutUpdates, 1);

    resizer->growOnce = true;
    resizer->setSize(SVec2(30, 10));
    const int measures = resizer->measures;
    frame();
    // The callback grew it again; the forced second layout measured it in the same frame.
    EXPECT_THAT(resizer->sizes, ElementsAre(SVec2(20, 10), SVec2(30, 10)));
    EXPECT_EQ(resizer->getGeometry().getSize(), SVec2(40, 10));
    EXPECT_EQ(resizer->measures, measures + 2);
    EXPECT_EQ(context().getDirty(), EInvalidFlag::None);
    frame();
    EXPECT_THAT(resizer->sizes, ElementsAre(SVec2(20, 10), SVec2(30, 10))); // not reported: no layout ran
}

// An auto-sized window takes its desired size after a layout pass that changed it.
TEST_F(GuiContext, AutoSizeWindowTakesItsDesiredSize) {
    auto* style = dynamic_cast<SAbstractWindow_Style*>(window->getStyleRaw());
    ASSERT_NE(style, nullptr);
    style->AutoSize(true, true);
    window->getStyle()->Width(77, true).Height(55, true);
    context().markDirty(EInvalidFlag::Layout);
    frame();
    EXPECT_THAT(recordingWindow()->sizesSet, ElementsAre(SVec2(77, 55)));
    context().markDirty(EInvalidFlag::Layout);
    frame();
    EXPECT_EQ(recordingWindow()->sizesSet.size(), 1u); // unchanged desired size: not applied again
}

// Transitions advance every frame: a widget that starts in "non-init" (opacity 0) fades in from its first
// paint on, and the frames show it.
TEST_F(GuiContext, TicksAdvanceTransitionsFrameByFrame) {
    class Fill : public SWidget {
    protected:
        void onPaint(SGraphics* graphics) override {
            graphics->fillRect(SBrush(SColorF(1, 1, 1, 1)), SVec3(0, 0, 0), getGeometry().getSize());
        }
    };
    auto* fading = new Fill();
    SWidget::ConstructArgs args;
    auto* nonInit = dynamic_cast<SWidget_Style*>(args.getState(U8String("non-init")));
    nonInit->Opacity(0.0f, true);
    nonInit->Transition({STransitionProperty(U8String("opacity"), 0.2f)}, false);
    fading->construct(&args);
    place(window, fading, SRectF(120, 60, 40, 40));

    std::vector<int> alphas;
    for (int i = 0; i < 8; ++i) {
        frame(0.05f);
        alphas.push_back(readBack("GuiContextTest_FadeIn").at(140, 80).a);
    }
    EXPECT_EQ(alphas.front(), 0); // the first paint shows the "non-init" look
    for (size_t i = 1; i < alphas.size(); ++i) {
        EXPECT_GE(alphas[i], alphas[i - 1]) << i;
    }
    EXPECT_GT(alphas[2], 0);
    EXPECT_LT(alphas[2], 255);
    EXPECT_EQ(alphas.back(), 255);
    EXPECT_FALSE(fading->isTransitioning());
}

// Destroying the subtree that holds the capture ends it and runs the pointer pass at once: the controls
// left behind get their leave notifications without waiting for a frame.
TEST_F(GuiContext, DestroyingTheCapturedSubtreeRunsThePointerPass) {
    b->captureOnDown = true;
    context().onMouseEnter(SVec2(40, 40));
    context().onMouseDown(EMouseButton::Left, SVec2(40, 40));
    ASSERT_EQ(context().getCaptured(), b);
    journal.clear();
    plain->destroyAll(false);
    EXPECT_EQ(context().getCaptured(), nullptr);
    EXPECT_EQ(context().getFront(), a);
    // B is gone from every record: it gets nothing; A becomes the front control at once.
    EXPECT_THAT(journal, ElementsAre("A front enter"));
    EXPECT_EQ(hoverChain(), (std::vector<SWidget*>{a}));
}

} // namespace
