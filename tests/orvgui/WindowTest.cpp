// Windows on SDL's offscreen driver: the first show makes the native window from the title, size and style;
// style changes reach a shown window only through the compared fields; the framed window's tree follows its
// style (the maximized look is tested under a window manager: WindowXServerTest); title buttons reach the
// window; close keeps the tree for a new show, also from inside the window's own event handling.

#include "tests/orvgui/WindowFixture.h"

#include "orvgui/controls/SAppWindowHitArea.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SLabel.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/controls/SWindow.h"
#include "orvgui/style/SAbstractWindow_Style.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SWindow_Style.h"
#include "orvgui/widget/SPointerEvent.h"

#include <string>

using namespace Orv;

namespace {

using GuiTest::WindowFixture;

std::string Utf8(const U16String& text) {
    std::string out;
    for (char16_t unit : text) {
        out.push_back(static_cast<char>(unit)); // the tests' titles are ASCII
    }
    return out;
}

bool Collapsed(SWidget* widget) {
    return widget->getStyle()->getVisibility() == EVisibility::Collapsed;
}

// A window whose close requests are counted, not obeyed (a window that asks for confirmation).
class AskingWindow : public SWindow {
public:
    int closeRequests = 0;

protected:
    void onCloseButtonClick() override { ++closeRequests; }
};

TEST(WindowNativeStyle, AbstractWindowMapsItsStyle) {
    struct Case {
        EWindowFrameType frame;
        EWindowShadowType shadow;
        bool frameOn;
        uint32_t type;
        bool classic;
        bool drop;
    };
    const Case cases[] = {
        {EWindowFrameType::Classic, EWindowShadowType::Classic, true, 0, true, false},
        {EWindowFrameType::ToolWindow, EWindowShadowType::Drop, true, 2, false, true},
        {EWindowFrameType::NoFrame, EWindowShadowType::NoShadow, false, 0, false, false},
    };
    Orv::SColorChart::SetInUse(&GuiTest::Chart());
    for (const Case& c : cases) {
        SAbstractWindow window;
        SAbstractWindow::ConstructArgs args = SAbstractWindow::MakeConstructArgs();
        auto* style = new SAbstractWindow_Style();
        style->Frame(c.frame, true).Shadow(c.shadow, true);
        style->AllowMinimize(false, true).AllowFileDrop(true, true).Topmost(true, true).Resizable(false, true);
        args.style = SStyleAdaper(style);
        window.construct(&args);
        const SWindowStyle native = window.makeNativeWindowStyle();
        EXPECT_EQ(native.frame, c.frameOn);
        EXPECT_EQ(native.type, c.type);
        EXPECT_EQ(native.shadow, c.classic);
        EXPECT_EQ(native.drop_shadow, c.drop);
        EXPECT_FALSE(native.allow_minimize);
        EXPECT_TRUE(native.allow_maximize);
        EXPECT_TRUE(native.allow_file_drop);
        EXPECT_TRUE(native.topmost);
        EXPECT_FALSE(native.resizable);
        EXPECT_TRUE(native.taskbar) << "kept from the native defaults";
        EXPECT_TRUE(native.activatable);
        EXPECT_TRUE(window.isFocusable());
        EXPECT_EQ(window.getTitle(), U8String("Window"));
        EXPECT_EQ(window.getGeometry().getSize(), SVec2(512.0f, 512.0f));
    }
    Orv::SColorChart::SetInUse(nullptr);
}

TEST_F(WindowFixture, FirstShowMakesTheNativeWindowFromTitleSizeAndStyle) {
    SWindow::ConstructArgs args = SWindow::MakeConstructArgs();
    args.title = U8String("Tune settings");
    args.size = SVec2(320.0f, 240.0f);
    auto* style = new SWindow_Style();
    style->MinWindowSize(SVec2(200.0f, 100.0f), true).MaxWindowSize(SVec2(0.0f, 400.0f), true);
    args.style = SStyleAdaper(style);
    SWindow* window = make<SWindow>(args);
    EXPECT_EQ(window->getAppWindow(), nullptr);
    EXPECT_EQ(window->getPosition(), SVec2(0.0f, 0.0f));

    window->show(EWindowShowMode::Normal);
    SAppWindow* native = window->getAppWindow();
    ASSERT_NE(native, nullptr);
    ASSERT_NE(window->getContext(), nullptr);
    EXPECT_EQ(native->getUserData(), window);
    EXPECT_EQ(native->getMessageHandler(), window->getContext());
    EXPECT_EQ(Utf8(native->getTitle()), "Tune settings");
    EXPECT_EQ(native->getSize(true).width, 320.0f);
    EXPECT_EQ(native->getSize(true).height, 240.0f);
    EXPECT_EQ(native->getMinSizeLimit().width, 200.0f);
    EXPECT_EQ(native->getMaxSizeLimit().width, 0.0f) << "0: no maximum";
    EXPECT_EQ(native->getMaxSizeLimit().height, 400.0f);
    EXPECT_FALSE(native->getStyle()->frame) << "the framed window draws its own frame";
    EXPECT_EQ(window->getTitleText()->getText(), U8String("Tune settings"));

    // Showing again only shows the native window again.
    window->show(EWindowShowMode::Normal);
    EXPECT_EQ(window->getAppWindow(), native);

    // Title: a change reaches the native window and the title bar.
    window->setTitle(U8String("Other"));
    EXPECT_EQ(Utf8(native->getTitle()), "Other");
    EXPECT_EQ(window->getTitleText()->getText(), U8String("Other"));

    // Size: clamped to the limits, then given to the native window.
    window->setSize(SVec2(50.0f, 900.0f));
    pump();
    EXPECT_EQ(native->getSize(true).width, 200.0f);
    EXPECT_EQ(native->getSize(true).height, 400.0f);
}

TEST_F(WindowFixture, ShownWindowTakesOnlyComparedStyleFields) {
    SAbstractWindow::ConstructArgs args = SAbstractWindow::MakeConstructArgs();
    args.size = SVec2(200.0f, 150.0f);
    SAbstractWindow* window = make<SAbstractWindow>(args);
    window->show(EWindowShowMode::Normal);
    SAppWindow* native = window->getAppWindow();
    ASSERT_NE(native, nullptr);
    ASSERT_TRUE(native->getStyle()->shadow);

    window->getStyle()->setResizable(false);
    window->getStyle()->setTopmost(true);
    window->updateWindowStyle();
    EXPECT_TRUE(native->getStyle()->resizable) << "resizable alone is not passed on";
    EXPECT_FALSE(native->getStyle()->topmost);

    window->getStyle()->setShadow(EWindowShadowType::Drop);
    EXPECT_FALSE(native->getStyle()->shadow) << "a shadow change applies at once";
    EXPECT_TRUE(native->getStyle()->drop_shadow);
    EXPECT_FALSE(native->getStyle()->resizable) << "the whole new style goes with it";

    window->getStyle()->setMinWindowSize(SVec2(180.0f, 90.0f));
    EXPECT_EQ(native->getMinSizeLimit().width, 180.0f);
}

TEST_F(WindowFixture, FrameFollowsTheStyle) {
    struct Case {
        const char* name;
        float titleHeight;
        EWindowFrameType frame;
        bool minimize, maximize, resizable;
        bool titleCollapsed, boxesCollapsed, minimizeEnabled, maximizeEnabled, resizeCollapsed;
    };
    const Case cases[] = {
        {"default", 25.0f, EWindowFrameType::Classic, true, true, true, false, false, true, true, false},
        {"no title height", 0.0f, EWindowFrameType::Classic, true, true, true, true, false, true, true, false},
        {"no frame", 25.0f, EWindowFrameType::NoFrame, true, true, true, true, false, true, true, false},
        {"neither box", 25.0f, EWindowFrameType::Classic, false, false, true, false, true, false, false, false},
        {"minimize only", 25.0f, EWindowFrameType::Classic, true, false, false, false, false, true, false, true},
    };
    for (const Case& c : cases) {
        SWindow::ConstructArgs args = SWindow::MakeConstructArgs();
        auto* style = new SWindow_Style();
        style->TitleHeight(c.titleHeight, true).Frame(c.frame, true);
        style->AllowMinimize(c.minimize, true).AllowMaximize(c.maximize, true).Resizable(c.resizable, true);
        args.style = SStyleAdaper(style);
        SWindow* window = make<SWindow>(args);
        EXPECT_EQ(Collapsed(window->getTitleBar()), c.titleCollapsed) << c.name;
        EXPECT_EQ(Collapsed(window->getMinimizeButton()), c.boxesCollapsed) << c.name;
        EXPECT_EQ(Collapsed(window->getMaximizeButton()), c.boxesCollapsed) << c.name;
        EXPECT_EQ(window->getMinimizeButton()->getStyle()->getEnabled(), c.minimizeEnabled) << c.name;
        EXPECT_EQ(window->getMaximizeButton()->getStyle()->getEnabled(), c.maximizeEnabled) << c.name;
        EXPECT_EQ(Collapsed(window->getResizeLayer()), c.resizeCollapsed) << c.name;
        EXPECT_FALSE(Collapsed(window->getBackground())) << c.name << ": background, border and shadow stay";
    }
}

TEST_F(WindowFixture, ChildrenGoToTheContent) {
    SLabel::ConstructArgs labelArgs;
    auto* first = new SLabel();
    first->construct(&labelArgs);
    SWindow::ConstructArgs args = SWindow::MakeConstructArgs();
    args[first];
    SWindow* window = make<SWindow>(args);
    ASSERT_EQ(window->getChildren().size(), 1) << "only the scale layer under the window";
    EXPECT_EQ(first->getParent(), window->getContent());

    auto* second = new SLabel();
    second->construct(&labelArgs);
    window->addWidget(second);
    EXPECT_EQ(second->getParent(), window->getContent());

    window->clearChildren();
    EXPECT_EQ(window->getContent()->getChildren().size(), 0);
    EXPECT_EQ(window->getChildren().size(), 1) << "the frame stays";
    EXPECT_EQ(window->getContent()->getParent(), window->getFrameBox());
    first->destroyAll(false);
    second->destroyAll(false);
}

TEST_F(WindowFixture, CloseButtonReachesTheCloseHandler) {
    SWindow::ConstructArgs args = SWindow::MakeConstructArgs();
    args.size = SVec2(300.0f, 200.0f);
    AskingWindow* asking = make<AskingWindow>(args);
    asking->show(EWindowShowMode::Normal);
    ASSERT_NE(asking->getAppWindow(), nullptr);
    pump();
    pump();
    // The close button is the last 44 units of the title bar: background margin 4, border 1.1.
    click(asking, SVec2(300.0f - 4.0f - 1.1f - 20.0f, 4.0f + 1.1f + 12.0f));
    pump();
    EXPECT_EQ(asking->closeRequests, 1);
    EXPECT_NE(asking->getAppWindow(), nullptr) << "an override that does not close keeps the window";

    SWindow* plain = make<SWindow>(args);
    plain->show(EWindowShowMode::Normal);
    pump();
    pump();
    click(plain, SVec2(300.0f - 4.0f - 1.1f - 20.0f, 4.0f + 1.1f + 12.0f));
    pump();
    EXPECT_EQ(plain->getAppWindow(), nullptr) << "the default closes";
    EXPECT_EQ(plain->getContext(), nullptr);
    EXPECT_FALSE(plain->isDestroyed()) << "the tree stays for a later show";

    plain->show(EWindowShowMode::Normal);
    EXPECT_NE(plain->getAppWindow(), nullptr) << "a closed window shows again";
}

TEST_F(WindowFixture, WindowWithAParentWidgetIsNotShown) {
    SAbstractWindow::ConstructArgs args = SAbstractWindow::MakeConstructArgs();
    SAbstractWindow* outer = make<SAbstractWindow>(args);
    auto* inner = new SAbstractWindow();
    inner->construct(&args);
    outer->addWidget(inner);
    inner->show(EWindowShowMode::Normal);
    EXPECT_EQ(inner->getAppWindow(), nullptr);
    inner->hide();
    inner->close();
    EXPECT_EQ(inner->getPosition(), SVec2(0.0f, 0.0f));
}

TEST_F(WindowFixture, PaintsFrameAndShadow) {
    SWindow::ConstructArgs args = SWindow::MakeConstructArgs();
    args.title = U8String("Shadow");
    args.size = SVec2(200.0f, 120.0f);
    SWindow* window = make<SWindow>(args);
    window->show(EWindowShowMode::Normal);
    ASSERT_NE(window->getContext(), nullptr);
    pump();
    window->getContext()->onTick(0.016f);
    const TestSupport::Picture picture = TestSupport::ReadBack(window->getContext()->getMainTarget());
    EXPECT_FALSE(picture.writePng("window_frame_shadow").empty());
    ASSERT_EQ(picture.width, 200u);
    // Inside the body: the window background colour, opaque.
    EXPECT_EQ(picture.at(100, 80).a, 255);
    // In the margin beside the body, the shadow shows partly; far corners stay nearly clear.
    EXPECT_GT(picture.at(1, 60).a, 0) << "shadow in the margin";
    EXPECT_LT(picture.at(1, 60).a, 255);
}

} // namespace

namespace {

// A control that closes its window when released over, as a dialog's OK button does.
class ClosingControl : public SControlWidget {
public:
    SAbstractWindow* window = nullptr;

protected:
    SEventReply onMouseDown(const SPointerEvent&) override {
        SEventReply reply;
        reply.m_capture = this;
        reply.m_handled = true;
        return reply;
    }
    SEventReply onMouseUp(const SPointerEvent&) override {
        window->close();
        SEventReply reply;
        reply.m_release_capture = true;
        return reply;
    }
};

TEST_F(WindowFixture, ACloseFromInsideAnEventLeavesTheContextUsable) {
    SAbstractWindow::ConstructArgs args = SAbstractWindow::MakeConstructArgs();
    args.size = SVec2(200.0f, 150.0f);
    SAbstractWindow* window = make<SAbstractWindow>(args);
    SControlWidget::ConstructArgs controlArgs = SControlWidget::MakeConstructArgs();
    auto* control = new ClosingControl();
    control->construct(&controlArgs);
    control->window = window;
    window->addWidget(control);
    window->show(EWindowShowMode::Normal);
    pump();
    click(window, SVec2(100.0f, 75.0f));
    EXPECT_EQ(window->getAppWindow(), nullptr);
    EXPECT_EQ(window->getContext(), nullptr);
    EXPECT_FALSE(window->isDestroyed());
    EXPECT_EQ(control->getParent(), window) << "the tree stays";
    window->show(EWindowShowMode::Normal);
    EXPECT_NE(window->getAppWindow(), nullptr);
}

TEST_F(WindowFixture, ActivationPinsTheFrameStates) {
    SWindow::ConstructArgs args = SWindow::MakeConstructArgs();
    SWindow* window = make<SWindow>(args);
    window->show(EWindowShowMode::Normal);
    ASSERT_NE(window->getContext(), nullptr);
    window->getContext()->onFocus();
    // The title bar has an "active" state of its own; background and title text take one from style sheets.
    EXPECT_EQ(window->getTitleBar()->getCurrentState(), U8String("active"));
    window->getContext()->onLostFocus();
    EXPECT_EQ(window->getTitleBar()->getCurrentState(), U8String("normal"));
}

} // namespace
