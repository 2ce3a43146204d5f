// Pop-up windows: their style and argument defaults, the native window kind (pop-up menu, override-redirect,
// never activated, on top, no taskbar entry), the close order (delegate, then the chain from the deepest),
// and the focus given back on destruction.

#include "tests/orvgui/WindowFixture.h"

#include "orvgui/controls/SPopupWindow.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SPopupWindow_Style.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace Orv;
using testing::ElementsAre;

namespace {

using GuiTest::WindowFixture;

// Pop-up that records "destroy <name>" when it is destroyed, so a test can read the order in which
// a chain was torn down. close is made public here so tests can call it directly.
class LoggingPopup : public SPopupWindow {
public:
    using SPopupWindow::close;
    // While null nothing is logged; the fixture's popup() points it at the fixture's log.
    std::vector<std::string>* log = nullptr;
    std::string name;

protected:
    // The entry is pushed before the base handler runs, so it appears in the log ahead of anything
    // the base destruction triggers.
    void onDestruct() override {
        if (log != nullptr) {
            log->push_back("destroy " + name);
        }
        SPopupWindow::onDestruct();
    }
};

class Popup : public WindowFixture {
protected:
    // The caller's args are taken by value, and their size is always replaced with 120x80, so
    // every pop-up made here has the same size whatever the caller passed.
    LoggingPopup* popup(const char* name, SPopupWindow::ConstructArgs args = SPopupWindow::MakeConstructArgs()) {
        args.size = SVec2(120.0f, 80.0f);
        LoggingPopup* made = make<LoggingPopup>(args);
        made->log = &log;
        made->name = name;
        return made;
    }
    // Shared by every pop-up from popup() and by the close delegates the tests build, so one
    // vector shows the order of all of them.
    std::vector<std::string> log;
};

TEST_F(Popup, DefaultsMakeAFramelessAutoSizedFixedPopup) {
    LoggingPopup* p = popup("p");
    SPopupWindow_Style* style = p->getStyle();
    ASSERT_NE(style, nullptr);
    EXPECT_TRUE(style->getAutoSize());
    EXPECT_EQ(style->getTitleHeight(), 0.0f);
    EXPECT_EQ(style->getBorderRadius(), SRectCornerF(4.0f));
    EXPECT_EQ(style->getMinWindowSize(), SVec2(0.0f, 0.0f));
    EXPECT_FALSE(style->getResizable());
    EXPECT_FALSE(p->isFocusable());
    EXPECT_TRUE(p->isAutoClose());
    EXPECT_EQ(p->getTitleBar()->getStyle()->getVisibility(), EVisibility::Collapsed);

    // The native style is derived from the pop-up itself. The assertions below pin the window kind
    // and the flags: not activatable, topmost, no taskbar entry, no frame, no resizing and no drop
    // shadow.
    const SWindowStyle native = p->makeNativeWindowStyle();
    EXPECT_EQ(native.type, 1u) << "pop-up menu kind: override-redirect";
    EXPECT_FALSE(native.activatable);
    EXPECT_TRUE(native.topmost);
    EXPECT_FALSE(native.taskbar);
    EXPECT_FALSE(native.resizable);
    EXPECT_FALSE(native.frame);
    EXPECT_FALSE(native.drop_shadow);
}

TEST_F(Popup, ShownWithoutActivationItStaysUnfocused) {
    LoggingPopup* p = popup("p");
    p->show(EWindowShowMode::NoActivate);
    SAppWindow* native = p->getAppWindow();
    ASSERT_NE(native, nullptr);
    // Lets the native window process the show before its state is read.
    pump();
    EXPECT_EQ(native->getStyle()->type, 1u);
    EXPECT_FALSE(native->isActive());
    // An explicit activation followed by a pump must still leave the window inactive; this
    // separates "shown without activation" from "cannot be activated".
    native->activate();
    pump();
    EXPECT_FALSE(native->isActive()) << "a pop-up is never activated";
}

TEST_F(Popup, CloseRunsTheDelegateThenDestroysTheChainDeepestFirst) {
    LoggingPopup* c = popup("c");
    LoggingPopup* b = popup("b");
    SPopupWindow::ConstructArgs args = SPopupWindow::MakeConstructArgs();
    args.closeDelegate = SPopupWindow::CloseDelegate(
        [&] { log.push_back(std::string("delegate, sub ") + (b->isDestroyed() ? "gone" : "alive")); });
    LoggingPopup* a = popup("a", args);
    // Builds the chain a -> b -> c, so c is the deepest.
    a->setSubwindow(b);
    b->setSubwindow(c);
    // Each window is shown so that it has a native window; the checks after close confirm that
    // these native windows are gone.
    for (LoggingPopup* p : {a, b, c}) {
        p->show(EWindowShowMode::NoActivate);
        ASSERT_NE(p->getAppWindow(), nullptr);
    }
    a->close();
    // The expected order is the delegate first, then the chain from the deepest: c, then b, then
    // a.
    EXPECT_THAT(log, ElementsAre("delegate, sub alive", "destroy c", "destroy b", "destroy a"));
    // Closing also clears the sub-window links, so none of the destroyed pop-ups is still
    // referenced through a link.
    EXPECT_EQ(a->getSubwindow(), nullptr);
    EXPECT_EQ(b->getSubwindow(), nullptr);
    for (LoggingPopup* p : {a, b, c}) {
        EXPECT_TRUE(p->isDestroyed());
        EXPECT_EQ(p->getAppWindow(), nullptr) << p->name << ": the native window goes at once";
    }
}

TEST_F(Popup, DestructionGivesTheFocusBack) {
    SControlWidget::ConstructArgs controlArgs = SControlWidget::MakeConstructArgs();
    controlArgs.focusable = true;
    SAbstractWindow::ConstructArgs ownerArgs = SAbstractWindow::MakeConstructArgs();
    SAbstractWindow* owner = make<SAbstractWindow>(ownerArgs);
    // The opener is focusable and lives in a separate owner window, so focus can only come back to
    // it through the pop-up's refocus argument.
    auto* opener = new SControlWidget();
    opener->construct(&controlArgs);
    owner->addWidget(opener);

    SPopupWindow::ConstructArgs args = SPopupWindow::MakeConstructArgs();
    args.refocusWidget = opener;
    // The opener is listed among the widgets whose focus does not close the pop-up; the list is
    // checked to be kept exactly as given.
    args.ignoreOutOfFocusWidgets.append(opener);
    LoggingPopup* p = popup("p", args);
    ASSERT_EQ(p->getIgnoreOutOfFocusWidgets().size(), 1);
    EXPECT_EQ(p->getIgnoreOutOfFocusWidgets()[0], opener);
    // The opener starts unfocused, so focus after close can only come from the pop-up's
    // destruction.
    EXPECT_FALSE(opener->hasFocused());
    p->close();
    EXPECT_TRUE(opener->hasFocused());
}

} // namespace

namespace {

TEST_F(Popup, APopupClosedByItselfIsNoLongerTheOpenOne) {
    SGuiApplication* application = SGuiApplication::Get();
    ASSERT_NE(application, nullptr);
    LoggingPopup* p = popup("p");
    // Opens p through the application at (10,10) with its top-left corner as the origin; the
    // application then reports p as its open pop-up.
    application->popupWindow(p, SVec2(10.0f, 10.0f), EWindowPopupOrigin::TopLeft);
    ASSERT_EQ(application->getPopupedWindow(), p);
    // Closing the pop-up directly must still clear the application's record of it; otherwise the
    // application would keep pointing at a destroyed window.
    p->close(); // not through the application
    EXPECT_EQ(application->getPopupedWindow(), nullptr) << "the application would close it again once deleted";
}

} // namespace
