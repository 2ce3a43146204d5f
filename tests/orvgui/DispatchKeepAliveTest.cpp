// What handlers may do to the tree they are called from. Widgets destroyed from inside an event's handler
// stay alive until that event has been handled, also when the handler runs frames of its own (as a file
// dialog's wait does): a menu entry whose delegate closes the menu and runs frames, a button that closes its
// own window so, and key and wheel handlers that do the same. Under ASan a widget released too early is a use
// after free; the release of the menu entry comes through the platform's pump as an SDL event, the others
// through the window's GUI context.
// And the keyboard focus when the focused control leaves its window's tree: every way of leaving (removed with
// a container, destroyed, its parent cleared, the whole subtree destroyed) hands it to the window's default
// target, or to the window when the target leaves too; a window without a target gives it up. A
// window activated while the focus is elsewhere, or a key for a window while nothing has the focus, gives it to
// its target.

#include "tests/orvgui/WindowFixture.h"

#include "orvapp/application/SApplication.h"
#include "orvgui/controls/SButton.h"
#include "orvgui/controls/SMenuBar.h"
#include "orvgui/controls/SMenuBarButton.h"
#include "orvgui/controls/SMenuButton.h"
#include "orvgui/controls/SMenuWindow.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/controls/SWindow.h"
#include "orvgui/style/SMenuBar_Style.h"
#include "orvgui/widget/SAbstractPopup.h"
#include "orvgui/widget/SBox.h"
#include "orvgui/widget/SControlWidget.h"
#include "orvgui/widget/SGuiContext.h"
#include "orvgui/widget/SKeyboardEvent.h"
#include "orvgui/widget/SPointerEvent.h"
#include "orvgui/widget/SWidgetStyleHolder.h"
#include "orvgui/xml/SWidgetRef.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Orv;

namespace {

SVec2 KeepAliveCentre(const SWidget* widget) {
    const SRectF r = widget->getGeometry().getRect();
    return SVec2((r.left + r.right) * 0.5f, (r.top + r.bottom) * 0.5f);
}

// A control that, on the event it is told to take, closes its window and runs frames, then goes on with
// itself.
class ClosingControl : public SControlWidget {
public:
    enum class Trigger { Key, Wheel };
    Trigger trigger = Trigger::Key;
    std::function<void()> closeAndRunFrames;
    bool wentOn = false;

protected:
    SEventReply onKeyDown(const SKeyboardEvent&) override { return take(Trigger::Key); }
    SEventReply onMouseWheel(const SPointerEvent&) override { return take(Trigger::Wheel); }

private:
    SEventReply take(Trigger what) {
        SEventReply reply;
        if (what != trigger) {
            return reply;
        }
        closeAndRunFrames();
        // Both read the widget after its window went: its holder and its flags.
        getStyleHolder()->switchState(U8String("hover"), false);
        wentOn = isDestroyed();
        reply.m_handled = true;
        return reply;
    }
};

class DispatchKeepAlive : public GuiTest::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // Every pump that finds no message runs a frame, as the program's paced pump does sooner or later.
        application().setMaximumFrameRate(0);
    }

    SWindow* makeWindow(SVec2 position) {
        SWindow::ConstructArgs args = SWindow::MakeConstructArgs();
        args.position = position;
        args.size = SVec2(300.0f, 200.0f);
        return make<SWindow>(args);
    }
    // What a file dialog's wait does: the pump until it finds no message, a few times over, each ending in a
    // frame of every window (which is where destroyed widgets are deleted).
    void runFramesAsADialogWaits() {
        for (int frame = 0; frame < 3; ++frame) {
            for (int i = 0; i < 200 && application().pump(); ++i) {
            }
        }
        ++framesRunInside;
    }
    static void frame(SAbstractWindow* target) { target->getContext()->onTick(1.0f / 60.0f); }
    static void pointTo(SAbstractWindow* target, SVec2 at) {
        SGuiContext* context = target->getContext();
        context->onMouseEnter(at);
        context->onMouseMove(at - SVec2(1.0f, 0.0f));
        frame(target);
        context->onMouseMove(at);
        frame(target);
        frame(target);
    }
    // Queues an SDL button release for `target`, as the X server's would come, and pumps until the platform
    // has dispatched it (`done`); returns right after that dispatch, before any later frame.
    void releaseThroughThePump(SAbstractWindow* target, SVec2 at, const std::function<bool()>& done) {
        SDL_Event event{};
        event.type = SDL_MOUSEBUTTONUP;
        event.button.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(target->getAppWindow()->getNativeHandle()));
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = static_cast<Sint32>(at.x);
        event.button.y = static_cast<Sint32>(at.y);
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        for (int i = 0; i < 200 && !done(); ++i) {
            application().pump();
        }
        ASSERT_TRUE(done()) << "the release never came through the pump";
    }

    int framesRunInside = 0;
};

TEST_F(DispatchKeepAlive, AMenuEntryWhoseDelegateClosesTheMenuAndRunsFramesSurvivesItsOwnClick) {
    SWindow* window = makeWindow(SVec2(60.0f, 50.0f));
    std::vector<std::string> log;
    SMenuBar::ConstructArgs args = SMenuBar::MakeConstructArgs();
    args.menus.append(SMenu(U8String("File"))
                          .Append(SMenu::Button("Open").Bind_Click([&](SMenuElement*) {
                              log.push_back("open");
                              application().closePopupWindow();
                              runFramesAsADialogWaits();
                          }))
                          .Append(SMenu::Button("Quit")));
    static_cast<SMenuBar_Style*>(args.style.get())->VAlign(EVAlign::Top, true);
    auto* bar = new SMenuBar();
    bar->construct(&args);
    window->addWidget(bar);
    window->show();
    pump();
    frame(window);
    frame(window);
    ASSERT_EQ(bar->getCBox()->getChildren().size(), 1);
    SWidget* title = bar->getCBox()->getChildren()[0];
    ASSERT_GT(title->getGeometry().getSize().y, 0.0f) << "the bar was never laid out";

    pointTo(window, KeepAliveCentre(title));
    window->getContext()->onMouseDown(EMouseButton::Left, KeepAliveCentre(title));
    window->getContext()->onMouseUp(EMouseButton::Left, KeepAliveCentre(title));
    auto* menu = dynamic_cast<SMenuWindow*>(application().getPopupedWindow());
    ASSERT_NE(menu, nullptr) << "no menu opened";
    for (int i = 0; i < 30 && menu->getGeometry().getSize().y <= 0.0f; ++i) {
        pump();
        frame(menu);
    }
    SMenuButton* open = nullptr;
    for (SWidget* child : menu->getRowList()->getChildren()) {
        auto* row = dynamic_cast<SMenuButton*>(child);
        if (row != nullptr && row->getElement() != nullptr && row->getElement()->m_Name == U8String("Open")) {
            open = row;
        }
    }
    ASSERT_NE(open, nullptr);
    frame(menu);
    window->getContext()->onMouseLeave();
    frame(window);
    const SVec2 at = KeepAliveCentre(open);
    pointTo(menu, at);
    ASSERT_EQ(menu->getContext()->getFront(), open);
    SWidgetRef<SMenuButton> row(open);
    SWidgetRef<SMenuWindow> menuRef(menu);
    menu->getContext()->onMouseDown(EMouseButton::Left, at);
    frame(menu);
    ASSERT_TRUE(open->isDown()) << "the press did not reach the entry";
    releaseThroughThePump(menu, at, [&] { return !log.empty(); });

    EXPECT_EQ(log, std::vector<std::string>{"open"});
    EXPECT_EQ(framesRunInside, 1);
    EXPECT_EQ(application().getPopupedWindow(), nullptr);
    ASSERT_NE(row.get(), nullptr) << "the entry was deleted inside its own click";
    EXPECT_TRUE(row->isDestroyed());
    EXPECT_FALSE(row->isDown()) << "the release went on after the delegate";
    EXPECT_TRUE(menuRef->isDestroyed());

    // The first frame after the click deletes them.
    for (int i = 0; i < 200 && row.get() != nullptr; ++i) {
        application().pump();
    }
    EXPECT_EQ(row.get(), nullptr);
    EXPECT_EQ(menuRef.get(), nullptr);
    EXPECT_FALSE(window->isDestroyed());
}

TEST_F(DispatchKeepAlive, AButtonThatClosesItsOwnWindowAndRunsFramesGoesOnWithItsRelease) {
    SWindow* window = makeWindow(SVec2(80.0f, 60.0f));
    SButton::ConstructArgs args = SButton::MakeConstructArgs();
    args.Text(U8String("Close"));
    int clicks = 0;
    args.m_mouse_click = [&](const SPointerEvent&) {
        ++clicks;
        window->close();
        window->destroyAll(false);
        runFramesAsADialogWaits();
    };
    auto* button = new SButton();
    button->construct(&args);
    window->addWidget(button);
    window->show();
    pump();
    frame(window);
    frame(window);
    ASSERT_GT(button->getGeometry().getSize().x, 0.0f);

    SWidgetRef<SButton> kept(button);
    const SVec2 at = KeepAliveCentre(button);
    pointTo(window, at);
    window->getContext()->onMouseDown(EMouseButton::Left, at);
    ASSERT_TRUE(button->isDown());
    window->getContext()->onMouseUp(EMouseButton::Left, at);

    EXPECT_EQ(clicks, 1);
    ASSERT_NE(kept.get(), nullptr) << "the button was deleted inside its own click";
    EXPECT_FALSE(kept->isDown());
    EXPECT_TRUE(window->isDestroyed());
    application().cleanDeprecatedWidgets();
    EXPECT_EQ(kept.get(), nullptr) << "deleted once the release was handled";
    windows.clear(); // gone with its tree
}

TEST_F(DispatchKeepAlive, KeyAndWheelHandlersMayGoOnAfterClosingTheirWindow) {
    struct Case {
        const char* name;
        ClosingControl::Trigger trigger;
        bool immediate; // the tree destroyed for deletion at once, which waits for the dispatch as well
    };
    for (const Case& item :
         {Case{"key", ClosingControl::Trigger::Key, false}, Case{"wheel", ClosingControl::Trigger::Wheel, false},
          Case{"key, deleted at once", ClosingControl::Trigger::Key, true}}) {
        const ClosingControl::Trigger trigger = item.trigger;
        const bool key = trigger == ClosingControl::Trigger::Key;
        SCOPED_TRACE(item.name);
        SWindow* window = makeWindow(SVec2(100.0f, 70.0f));
        auto* control = new ClosingControl();
        SControlWidget::ConstructArgs args = SControlWidget::MakeConstructArgs();
        args.focusable = true;
        control->construct(&args);
        control->trigger = trigger;
        control->closeAndRunFrames = [&]() {
            window->close();
            window->destroyAll(item.immediate);
            runFramesAsADialogWaits();
        };
        window->addWidget(control);
        window->show();
        pump();
        frame(window);
        frame(window);
        SWidgetRef<ClosingControl> kept(control);
        const SVec2 at(150.0f, 100.0f);
        pointTo(window, at);
        window->getContext()->onMouseDown(EMouseButton::Left, at);
        window->getContext()->onMouseUp(EMouseButton::Left, at);
        ASSERT_TRUE(application().hasFocused(control)) << "the press gave the control no focus";
        if (key) {
            window->getContext()->onKeyDown(SKey::Enter);
        } else {
            window->getContext()->onMouseWheel(1.0f, at);
        }
        ASSERT_NE(kept.get(), nullptr) << "deleted inside its own handler";
        EXPECT_TRUE(kept->wentOn);
        application().cleanDeprecatedWidgets();
        EXPECT_EQ(kept.get(), nullptr);
        windows.clear();
    }
}

class KeyRecordingControl : public SControlWidget {
public:
    int keys = 0;

protected:
    SEventReply onKeyDown(const SKeyboardEvent&) override {
        ++keys;
        SEventReply reply;
        reply.m_handled = true;
        return reply;
    }
};

class TargetWindow : public SWindow {
public:
    SWidget* target = nullptr;

protected:
    SWidget* getDefaultFocusTarget() override { return target; }
};

SControlWidget* FocusableControl() {
    auto* control = new SControlWidget();
    SControlWidget::ConstructArgs args = SControlWidget::MakeConstructArgs();
    args.focusable = true;
    control->construct(&args);
    return control;
}

SBox* PlainBox() {
    auto* box = new SBox();
    SBox::ConstructArgs args = SBox::MakeConstructArgs();
    box->construct(&args);
    return box;
}

class FocusHandOver : public GuiTest::WindowFixture {
protected:
    // window > box > focused, window > editor (the default target unless a case says otherwise).
    void build(bool withTarget) {
        SWindow::ConstructArgs args = SWindow::MakeConstructArgs();
        args.position = SVec2(40.0f, 40.0f);
        args.size = SVec2(200.0f, 120.0f);
        window = make<TargetWindow>(args);
        box = PlainBox();
        focused = FocusableControl();
        editor = FocusableControl();
        box->addWidget(focused);
        window->addWidget(box);
        window->addWidget(editor);
        window->target = withTarget ? editor : nullptr;
        window->show();
        pump();
        focused->focus(false);
        ASSERT_TRUE(focused->hasFocused());
    }

    TargetWindow* window = nullptr;
    SBox* box = nullptr;
    SControlWidget* focused = nullptr;
    SControlWidget* editor = nullptr;
};

TEST_F(FocusHandOver, EveryWayOfLeavingTheTreeHandsTheFocusToTheWindowsTarget) {
    const std::vector<std::pair<std::string, std::function<void()>>> ways = {
        {"its container removed", [this] { box->removeFromParent(); }},
        {"its container destroyed", [this] { box->destroyAll(false); }},
        {"destroyed itself", [this] { focused->destroy(); }},
        {"its parent cleared", [this] { box->clearChildren(); }},
        {"the window's children cleared", [this] { window->clearChildren(); }},
    };
    for (const auto& [name, leave] : ways) {
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(build(true));
        const bool editorStays = name != "the window's children cleared";
        leave();
        if (editorStays) {
            EXPECT_TRUE(editor->hasFocused());
            EXPECT_TRUE(application().hasFocusedDescendants(window)) << "the keys reach the window again";
        } else {
            // The target went with the rest: the window itself.
            EXPECT_EQ(application().getFocusedWidget(), window);
        }
        application().setFocus(nullptr, false);
        // What left the tree alive goes too.
        for (SWidget* part :
             {static_cast<SWidget*>(box), static_cast<SWidget*>(focused), static_cast<SWidget*>(editor)}) {
            SWidget* top = part;
            while (top->getParent() != nullptr) {
                top = top->getParent();
            }
            if (!part->isDestroyed() && top != window) {
                part->destroyAll(false);
            }
        }
        window->close();
        window->destroyAll(false);
        application().cleanDeprecatedWidgets();
        windows.clear();
    }
}

TEST_F(FocusHandOver, AWindowWithoutATargetGivesTheFocusUpAlsoWhenOnlyAContainerLeaves) {
    ASSERT_NO_FATAL_FAILURE(build(false));
    box->removeFromParent();
    EXPECT_EQ(application().getFocusedWidget(), nullptr);
    EXPECT_TRUE(application().getFocusedDescendantWidgets().empty());
    box->destroyAll(false);
}

TEST_F(FocusHandOver, AWindowActivatedWithTheFocusElsewhereGivesItToItsTarget) {
    ASSERT_NO_FATAL_FAILURE(build(true));
    // The focus in another window (a dialog that then closed, say), or nowhere.
    SWindow::ConstructArgs args = SWindow::MakeConstructArgs();
    args.size = SVec2(120.0f, 80.0f);
    SWindow* other = make<SWindow>(args);
    SControlWidget* inOther = FocusableControl();
    other->addWidget(inOther);
    other->show();
    pump();
    inOther->focus(false);
    ASSERT_TRUE(inOther->hasFocused());
    window->getContext()->onFocus();
    EXPECT_TRUE(editor->hasFocused());

    application().setFocus(nullptr, false);
    window->getContext()->onFocus();
    EXPECT_TRUE(editor->hasFocused());

    // A focus already inside the window stays where it is.
    focused->focus(false);
    window->getContext()->onFocus();
    EXPECT_TRUE(focused->hasFocused());
}

TEST_F(FocusHandOver, AKeyWhileNothingHasTheFocusGoesToTheWindowsTarget) {
    ASSERT_NO_FATAL_FAILURE(build(true));
    auto* keys = new KeyRecordingControl();
    SControlWidget::ConstructArgs args = SControlWidget::MakeConstructArgs();
    args.focusable = true;
    keys->construct(&args);
    window->addWidget(keys);
    window->target = keys;
    // A press on a window that takes no focus (a pop-up) gives the focus up.
    application().setFocus(nullptr, false);
    window->getContext()->onKeyDown(SKey::Z);
    EXPECT_TRUE(keys->hasFocused());
    EXPECT_EQ(keys->keys, 1);

    // A focus that is somewhere keeps the key.
    focused->focus(false);
    window->getContext()->onKeyDown(SKey::Z);
    EXPECT_TRUE(focused->hasFocused());
    EXPECT_EQ(keys->keys, 1);
}

} // namespace
