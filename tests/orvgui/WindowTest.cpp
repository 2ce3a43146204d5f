// Windows on SDL's offscreen driver: the first show makes the native window from the title, size and style;
// style changes reach a shown window only through the compared fields; the framed window's tree follows its
// style (the maximized look is tested under a window manager: WindowXServerTest); title buttons reach the
// window; close keeps the tree for a new show, also from inside the window's own event handling.

#include "tests/orvgui/WindowFixture.h"

#include "orvapp/renderer/SRenderer.h"
#include "orvapp/text/SFontCollection.h"
#include "orvgui/controls/SAppWindowHitArea.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SScaleBox.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/controls/SWindow.h"
#include "orvgui/resource/SEmbeddedResources.h"
#include "orvgui/style/SAbstractWindow_Style.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SScaleBox_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/style/STransitionProperty.h"
#include "orvgui/style/SWindow_Style.h"
#include "orvgui/widget/SLabel.h"
#include "orvgui/widget/SPointerEvent.h"
#include "orvgui/xml/AccessWidgetFieldPath.h"
#include "orvgui/xml/SWidgetBuilder.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestFonts.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>

using namespace Orv;

namespace {

using GuiTest::WindowFixture;

// Builds a byte string from the UTF-16 units, one byte per unit, so that a title read back from
// the native window can be compared with a plain string literal.
std::string Utf8(const U16String& text) {
    std::string out;
    for (char16_t unit : text) {
        out.push_back(static_cast<char>(unit)); // the tests' titles are ASCII
    }
    return out;
}

// Any visibility other than Collapsed gives false.
bool Collapsed(SWidget* widget) {
    return widget->getStyle()->getVisibility() == EVisibility::Collapsed;
}

// A window whose close requests are counted, not obeyed (a window that asks for confirmation).
class AskingWindow : public SWindow {
public:
    // Incremented once for each click that reaches the close handler.
    int closeRequests = 0;

protected:
    // The override only counts and does not call the base handler, so nothing closes the window.
    void onCloseButtonClick() override { ++closeRequests; }
};

// Runs without the fixture: the window is constructed but never shown, and makeNativeWindowStyle
// only turns its style into native fields, so no display or native window is involved.
TEST(WindowNativeStyle, AbstractWindowMapsItsStyle) {
    struct Case {
        EWindowFrameType frame;
        EWindowShadowType shadow;
        bool frameOn;
        uint32_t type;
        bool classic;
        bool drop;
    };
    // Each row gives a frame and a shadow type, then the expected native frame flag, the window
    // type number, and the classic and drop shadow flags; in these rows at most one of the two
    // shadow flags is set.
    const Case cases[] = {
        {EWindowFrameType::Classic, EWindowShadowType::Classic, true, 0, true, false},
        {EWindowFrameType::ToolWindow, EWindowShadowType::Drop, true, 2, false, true},
        {EWindowFrameType::NoFrame, EWindowShadowType::NoShadow, false, 0, false, false},
    };
    // The chart is put in use before any style is built and taken out again after the loop, so it
    // does not stay in use for later tests.
    Orv::SColorChart::SetInUse(&GuiTest::Chart());
    for (const Case& c : cases) {
        SAbstractWindow window;
        SAbstractWindow::ConstructArgs args = SAbstractWindow::MakeConstructArgs();
        auto* style = new SAbstractWindow_Style();
        style->Frame(c.frame, true).Shadow(c.shadow, true);
        // Every row sets the same four flags; maximize is never set and is expected to keep its
        // true default.
        style->AllowMinimize(false, true).AllowFileDrop(true, true).Topmost(true, true).Resizable(false, true);
        args.style = SStyleAdaper(style);
        window.construct(&args);
        // Computed from the constructed style alone.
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
        // The arguments set neither title nor size, so these are the defaults from
        // MakeConstructArgs: "Window" and 512 by 512.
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
    // A maximum width of 0 places no limit on the width, as a later assertion message states; the
    // height limit of 400 does apply.
    style->MinWindowSize(SVec2(200.0f, 100.0f), true).MaxWindowSize(SVec2(0.0f, 400.0f), true);
    args.style = SStyleAdaper(style);
    SWindow* window = make<SWindow>(args);
    // Construction alone makes no native window; the first show creates it.
    EXPECT_EQ(window->getAppWindow(), nullptr);
    EXPECT_EQ(window->getPosition(), SVec2(0.0f, 0.0f));

    window->show(EWindowShowMode::Normal);
    SAppWindow* native = window->getAppWindow();
    ASSERT_NE(native, nullptr);
    ASSERT_NE(window->getContext(), nullptr);
    EXPECT_EQ(native->getUserData(), window);
    // The native window sends its messages to the window's GUI context, which is how pumped SDL
    // events reach the widgets.
    EXPECT_EQ(native->getMessageHandler(), window->getContext());
    EXPECT_EQ(Utf8(native->getTitle()), "Tune settings");
    EXPECT_EQ(native->getSize(true).width, 320.0f);
    EXPECT_EQ(native->getSize(true).height, 240.0f);
    EXPECT_EQ(native->getMinSizeLimit().width, 200.0f);
    EXPECT_EQ(native->getMaxSizeLimit().width, 0.0f) << "0: no maximum";
    EXPECT_EQ(native->getMaxSizeLimit().height, 400.0f);
    // The native frame is off even though the style's frame type is left at its default.
    EXPECT_FALSE(native->getStyle()->frame) << "the framed window draws its own frame";
    EXPECT_EQ(window->getTitleText()->getText(), U8String("Tune settings"));

    // Showing again only shows the native window again.
    window->show(EWindowShowMode::Normal);
    // Same pointer as before: a second show creates no new native window.
    EXPECT_EQ(window->getAppWindow(), native);

    // Title: a change reaches the native window and the title bar.
    window->setTitle(U8String("Other"));
    EXPECT_EQ(Utf8(native->getTitle()), "Other");
    EXPECT_EQ(window->getTitleText()->getText(), U8String("Other"));

    // Size: clamped to the limits, then given to the native window.
    window->setSize(SVec2(50.0f, 900.0f));
    // The requested 50 by 900 becomes 200 by 400: the width is raised to the minimum of 200, and
    // the height is cut to the maximum of 400. The size is read only after a pump, so the queued
    // events and a frame have run first.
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
    // Resizable and topmost are not compared fields, so this update leaves the native style as it
    // was, and both flags keep their old values.
    window->updateWindowStyle();
    EXPECT_TRUE(native->getStyle()->resizable) << "resizable alone is not passed on";
    EXPECT_FALSE(native->getStyle()->topmost);

    // The shadow is a compared field, so setting it alone, with no updateWindowStyle call, pushes
    // a new native style.
    window->getStyle()->setShadow(EWindowShadowType::Drop);
    EXPECT_FALSE(native->getStyle()->shadow) << "a shadow change applies at once";
    EXPECT_TRUE(native->getStyle()->drop_shadow);
    // The native style is rebuilt in full, so the resizable false set earlier arrives together
    // with the shadow change.
    EXPECT_FALSE(native->getStyle()->resizable) << "the whole new style goes with it";

    // A new minimum size also reaches the native limits at once.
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
    // Reading the rows: with no title height or with no frame, only the title bar collapses. With
    // neither box allowed, both boxes collapse and are disabled. With minimize only, the maximize
    // box stays visible but is disabled, and turning resizing off collapses the resize layer.
    const Case cases[] = {
        {"default", 25.0f, EWindowFrameType::Classic, true, true, true, false, false, true, true, false},
        {"no title height", 0.0f, EWindowFrameType::Classic, true, true, true, true, false, true, true, false},
        {"no frame", 25.0f, EWindowFrameType::NoFrame, true, true, true, true, false, true, true, false},
        {"neither box", 25.0f, EWindowFrameType::Classic, false, false, true, false, true, false, false, false},
        {"minimize only", 25.0f, EWindowFrameType::Classic, true, false, false, false, false, true, false, true},
    };
    // Each window built in the loop is recorded by make and destroyed in teardown.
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
        // The background stays visible in every row.
        EXPECT_FALSE(Collapsed(window->getBackground())) << c.name << ": background, border and shadow stay";
    }
}

TEST_F(WindowFixture, ChildrenGoToTheContent) {
    SLabel::ConstructArgs labelArgs;
    auto* first = new SLabel();
    first->construct(&labelArgs);
    SWindow::ConstructArgs args = SWindow::MakeConstructArgs();
    // The label is handed to the arguments, and construction places it in the content box, not
    // directly under the window.
    args[first];
    SWindow* window = make<SWindow>(args);
    // The window's only direct child is the scale layer. Every frame widget and the content hang
    // below it.
    ASSERT_EQ(window->getChildren().size(), 1) << "only the scale layer under the window";
    EXPECT_EQ(first->getParent(), window->getContent());

    auto* second = new SLabel();
    second->construct(&labelArgs);
    // addWidget also redirects a later child into the content box.
    window->addWidget(second);
    EXPECT_EQ(second->getParent(), window->getContent());

    // Only the content is emptied. The chain from the scale layer down to the content box stays in
    // place.
    window->clearChildren();
    EXPECT_EQ(window->getContent()->getChildren().size(), 0);
    EXPECT_EQ(window->getChildren().size(), 1) << "the frame stays";
    EXPECT_EQ(window->getContent()->getParent(), window->getFrameBox());
    // The cleared labels are no longer reachable from the window, so the test destroys them
    // itself; teardown only reaches the recorded windows.
    first->destroyAll(false);
    second->destroyAll(false);
}

TEST_F(WindowFixture, CloseButtonReachesTheCloseHandler) {
    SWindow::ConstructArgs args = SWindow::MakeConstructArgs();
    args.size = SVec2(300.0f, 200.0f);
    // AskingWindow takes SWindow's arguments unchanged, since it adds no constructor of its own.
    AskingWindow* asking = make<AskingWindow>(args);
    asking->show(EWindowShowMode::Normal);
    ASSERT_NE(asking->getAppWindow(), nullptr);
    // Two pumps let frames run, so the title buttons are laid out before the click is dispatched.
    pump();
    pump();
    // The close button is the last 44 units of the title bar: background margin 4, border 1.1.
    click(asking, SVec2(300.0f - 4.0f - 1.1f - 20.0f, 4.0f + 1.1f + 12.0f));
    // The outcome is read only after one more pump.
    pump();
    EXPECT_EQ(asking->closeRequests, 1);
    EXPECT_NE(asking->getAppWindow(), nullptr) << "an override that does not close keeps the window";

    // The same arguments build a plain SWindow, whose own close handler does close the window.
    SWindow* plain = make<SWindow>(args);
    plain->show(EWindowShowMode::Normal);
    pump();
    pump();
    click(plain, SVec2(300.0f - 4.0f - 1.1f - 20.0f, 4.0f + 1.1f + 12.0f));
    pump();
    EXPECT_EQ(plain->getAppWindow(), nullptr) << "the default closes";
    // Closing drops the native window and the context, but it does not destroy the widget tree.
    EXPECT_EQ(plain->getContext(), nullptr);
    EXPECT_FALSE(plain->isDestroyed()) << "the tree stays for a later show";

    // The next show builds a new native window for the kept tree.
    plain->show(EWindowShowMode::Normal);
    EXPECT_NE(plain->getAppWindow(), nullptr) << "a closed window shows again";
}

TEST_F(WindowFixture, WindowWithAParentWidgetIsNotShown) {
    SAbstractWindow::ConstructArgs args = SAbstractWindow::MakeConstructArgs();
    SAbstractWindow* outer = make<SAbstractWindow>(args);
    auto* inner = new SAbstractWindow();
    inner->construct(&args);
    outer->addWidget(inner);
    // The inner window has a parent widget, so it is treated as a widget, and show makes no native
    // window for it.
    inner->show(EWindowShowMode::Normal);
    EXPECT_EQ(inner->getAppWindow(), nullptr);
    // hide and close are still called on the nested window; they must run without a native window
    // and leave its position at the origin.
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
    // An extra tick after the pump renders a frame into the main target before it is read back.
    window->getContext()->onTick(0.016f);
    const TestSupport::Picture picture = TestSupport::ReadBack(window->getContext()->getMainTarget());
    // Saves the picture under this name for inspection; an empty result fails the test.
    EXPECT_FALSE(picture.writePng("window_frame_shadow").empty());
    // The target is 200 pixels wide, the same as the window's width at scale 1.
    ASSERT_EQ(picture.width, 200u);
    // Inside the body: the window background colour, opaque.
    EXPECT_EQ(picture.at(100, 80).a, 255);
    // In the margin beside the body, the shadow shows partly; far corners stay nearly clear.
    EXPECT_GT(picture.at(1, 60).a, 0) << "shadow in the margin";
    // An alpha strictly between 0 and 255 at x = 1, which lies inside the 4-unit margin, means a
    // partly transparent shadow: neither the opaque body nor an empty margin.
    EXPECT_LT(picture.at(1, 60).a, 255);
}

} // namespace

namespace {

// A control that closes its window when released over, as a dialog's OK button does.
class ClosingControl : public SControlWidget {
public:
    // The test must set this before the click, because onMouseUp uses it without a check.
    SAbstractWindow* window = nullptr;
    // With the default of 0, a release closes the window once and nothing more.
    int reopenings = 0; // times the window is shown and closed again inside the same release

protected:
    // Capturing the pointer on press routes the following release to this control.
    SEventReply onMouseDown(const SPointerEvent&) override {
        SEventReply reply;
        reply.m_capture = this;
        reply.m_handled = true;
        return reply;
    }
    SEventReply onMouseUp(const SPointerEvent&) override {
        // This close runs inside the context's own dispatch of the release. The tests that use
        // this control check that the context survives it.
        window->close();
        // Each round shows the window and closes it again, still inside the same release.
        for (int i = 0; i < reopenings; ++i) {
            window->show(EWindowShowMode::Normal);
            window->close();
        }
        SEventReply reply;
        // The reply hands back the capture that was taken on press.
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
    // The control is the window's only widget child. The click at the centre of the 200 by 150
    // window, (100, 75), is meant to land on it.
    window->addWidget(control);
    window->show(EWindowShowMode::Normal);
    pump();
    // There is no pump after the click, so the close must already have taken effect by the time
    // click returns.
    click(window, SVec2(100.0f, 75.0f));
    EXPECT_EQ(window->getAppWindow(), nullptr);
    EXPECT_EQ(window->getContext(), nullptr);
    EXPECT_FALSE(window->isDestroyed());
    // The control keeps its parent, so a later show brings back the same tree.
    EXPECT_EQ(control->getParent(), window) << "the tree stays";
    window->show(EWindowShowMode::Normal);
    EXPECT_NE(window->getAppWindow(), nullptr);
}

// The context that dispatches the release outlives every close inside it (AddressSanitizer reports a
// context freed under its own dispatch), and the window shows and closes normally afterwards.
TEST_F(WindowFixture, ClosingAgainInsideTheSameEventKeepsTheDispatchingContext) {
    // One reopening and three reopenings: one nested show-and-close pair, and several, inside the
    // same release.
    for (const int reopenings : {1, 3}) {
        SCOPED_TRACE(reopenings);
        SAbstractWindow::ConstructArgs args = SAbstractWindow::MakeConstructArgs();
        args.size = SVec2(200.0f, 150.0f);
        // Each value gets a new window; both windows stay in the fixture's list until teardown.
        SAbstractWindow* window = make<SAbstractWindow>(args);
        SControlWidget::ConstructArgs controlArgs = SControlWidget::MakeConstructArgs();
        auto* control = new ClosingControl();
        control->construct(&controlArgs);
        control->window = window;
        control->reopenings = reopenings;
        window->addWidget(control);
        // Two rounds check that a window closed inside its own event can be shown, clicked and
        // closed once more.
        for (int round = 0; round < 2; ++round) {
            window->show(EWindowShowMode::Normal);
            pump();
            click(window, SVec2(100.0f, 75.0f));
            EXPECT_EQ(window->getAppWindow(), nullptr);
            EXPECT_EQ(window->getContext(), nullptr);
            EXPECT_FALSE(window->isDestroyed());
        }
        // A final show followed by a pump must still give a working context.
        window->show(EWindowShowMode::Normal);
        pump();
        EXPECT_NE(window->getContext(), nullptr);
    }
}

TEST_F(WindowFixture, ActivationPinsTheFrameStates) {
    SWindow::ConstructArgs args = SWindow::MakeConstructArgs();
    SWindow* window = make<SWindow>(args);
    window->show(EWindowShowMode::Normal);
    ASSERT_NE(window->getContext(), nullptr);
    // Focus is given and taken by calling the context directly, without SDL activation events.
    window->getContext()->onFocus();
    // The title bar has an "active" state of its own; background and title text take one from style sheets.
    EXPECT_EQ(window->getTitleBar()->getCurrentState(), U8String("active"));
    window->getContext()->onLostFocus();
    EXPECT_EQ(window->getTitleBar()->getCurrentState(), U8String("normal"));
}

} // namespace

namespace {

// Compares the name against each of the widget's style classes in turn and stops at the first
// match.
bool HasClass(SWidget* widget, const char* name) {
    for (const U8String& entry : widget->getStyleClasses()) {
        if (entry == U8String(name)) {
            return true;
        }
    }
    return false;
}

// Moves the pointer onto a window point and lets the frames run until every transition has ended.
void Hover(SAbstractWindow* window, SVec2 at) {
    SGuiContext* context = window->getContext();
    context->onMouseEnter(at);
    // As in the fixture's click, the pointer first lands one unit to the left and then moves onto
    // the point, with a tick in between, so the context sees motion into the target.
    context->onMouseMove(at - SVec2(1.0f, 0.0f));
    context->onTick(0.016f);
    context->onMouseMove(at);
    // Forty ticks of 0.016 s give 0.64 s of frames, more than three times the 0.2 s
    // background-colour transition that the title buttons carry.
    for (int i = 0; i < 40; ++i) {
        context->onTick(0.016f);
    }
}

// The darkest pixel (least red) in a rectangle of the picture.
int DarkestRed(const TestSupport::Picture& picture, unsigned x0, unsigned y0, unsigned x1, unsigned y1) {
    // Starts at 255, so an empty rectangle (x0 ≥ x1 or y0 ≥ y1) returns 255 and fails the callers'
    // checks for a value below 140. Both ranges are half-open, so x1 and y1 themselves are never
    // read.
    int darkest = 255;
    for (unsigned y = y0; y < y1; ++y) {
        for (unsigned x = x0; x < x1; ++x) {
            darkest = std::min(darkest, static_cast<int>(picture.at(x, y).r));
        }
    }
    return darkest;
}

TEST_F(WindowFixture, TitleButtonsAreButtonBoxesHoldingTheEmbeddedGlyphs) {
    SWindow::ConstructArgs args = SWindow::MakeConstructArgs();
    SWindow* window = make<SWindow>(args);
    struct Case {
        SButtonBox* button;
        SSvgIcon* glyph;
        const char* buttonClass;
        const char* glyphClass;
        SSvgImage* image;
        SColorF normal;
        // Pointers to chart members, so the expected hover and press colours are read from the
        // chart in use when the check runs.
        SColorF SColorChart::*hover;
        SColorF SColorChart::*press;
    };
    // The maximize row expects the glyph class window-restore-icon but the maximize image in its
    // normal state. The close row's normal background is red with zero alpha, and it takes its
    // hover and press colours from the close-button entries of the chart.
    const Case cases[] = {
        {window->getMinimizeButton(), window->getMinimizeIcon(), "window-title-minimize-button", "window-minimize-icon",
         resources->m_WindowMinimizeIcon, SColorF::Transparent, &SColorChart::m_WindowButtonHover,
         &SColorChart::m_WindowButtonPress},
        {window->getMaximizeButton(), window->getMaximizeIcon(), "window-title-maximize-button", "window-restore-icon",
         resources->m_WindowMaximizeIcon, SColorF::Transparent, &SColorChart::m_WindowButtonHover,
         &SColorChart::m_WindowButtonPress},
        {window->getCloseButton(), window->getCloseIcon(), "window-title-close-button", "window-close-icon",
         resources->m_WindowCloseIcon, SColorF(1.0f, 0.0f, 0.0f, 0.0f), &SColorChart::m_WindowCloseButtonHover,
         &SColorChart::m_WindowCloseButtonPress},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.button, nullptr);
        ASSERT_NE(c.glyph, nullptr);
        EXPECT_EQ(c.button->getClass(), SButtonBox::StaticClass()) << c.buttonClass;
        EXPECT_TRUE(HasClass(c.button, c.buttonClass));
        // Focusable because the buttons are built from the button-box arguments, as the message
        // says.
        EXPECT_TRUE(c.button->isFocusable()) << c.buttonClass << ": made from the button-box arguments";
        ASSERT_EQ(c.glyph->getParent(), c.button) << c.buttonClass;
        EXPECT_TRUE(HasClass(c.glyph, "window-icons")) << c.glyphClass;
        EXPECT_TRUE(HasClass(c.glyph, c.glyphClass));
        EXPECT_NE(c.image, nullptr);
        EXPECT_EQ(c.glyph->getStyle()->getSvg(), c.image) << c.glyphClass;
        EXPECT_EQ(c.glyph->getStyle()->getHAlign(), EHAlign::Center);
        EXPECT_EQ(c.glyph->getStyle()->getVAlign(), EVAlign::Center);

        const SButtonBox_Style* normal = c.button->getStyle();
        EXPECT_EQ(normal->getWidth(), 44.0f) << c.buttonClass;
        EXPECT_EQ(normal->getBorder(), SRectF(0.0f));
        EXPECT_EQ(normal->getBorderRadius(), SRectCornerF(0.0f));
        EXPECT_EQ(SColorChart::DeRef(normal->getBackgroundColor()), c.normal) << c.buttonClass;
        // Exactly one transition: background-color over 0.2 s with EaseOutCubic, which is why
        // Hover runs frames for longer than that.
        ASSERT_EQ(normal->getTransitionList().size(), 1) << c.buttonClass;
        EXPECT_EQ(normal->getTransitionList().m_propertys[0],
                  STransitionProperty(U8String("background-color"), 0.2f, 0, EEasingFunction::EaseOutCubic, 1.0f));
        for (const auto& [state, colour] : {std::pair{"hover", c.hover}, std::pair{"press", c.press}}) {
            const SButtonBox_Style* styled = c.button->getState(U8String(state));
            ASSERT_NE(styled, nullptr) << c.buttonClass << " " << state;
            EXPECT_EQ(styled->getBorder(), SRectF(0.0f)) << c.buttonClass << " " << state;
            EXPECT_EQ(styled->getBorderRadius(), SRectCornerF(0.0f));
            // Both sides go through SColorChart::DeRef before the compare, so a colour held in the
            // style and the chart entry are compared as resolved colours.
            EXPECT_EQ(SColorChart::DeRef(styled->getBackgroundColor()), SColorChart::DeRef(GuiTest::Chart().*colour))
                << c.buttonClass << " " << state;
        }
    }
    // The maximized state swaps the maximize glyph for the restore image.
    const SSvgIcon_Style* maximized = window->getMaximizeIcon()->getState(U8String("maximized"));
    ASSERT_NE(maximized, nullptr);
    EXPECT_EQ(maximized->getSvg(), resources->m_WindowRestoreIcon);

    SSvgIcon* icon = window->getTitleIcon();
    ASSERT_NE(icon, nullptr);
    // With no icon given, the title icon and the window style's icon are both the default window
    // icon from the embedded resources.
    EXPECT_EQ(icon->getStyle()->getSvg(), resources->m_WindowDefaultIcon);
    EXPECT_EQ(window->getStyle()->getSvgIcon(), resources->m_WindowDefaultIcon);
    EXPECT_EQ(icon->getStyle()->getMargin().left, 8.0f);
    EXPECT_TRUE(HasClass(icon, "window-icon"));
    EXPECT_EQ(icon->getParent(), window->getTitleText()->getParent()) << "icon and title share the caption row";

    ASSERT_NE(window->getScaleLayer(), nullptr);
    EXPECT_EQ(window->getScaleLayer()->getClass(), SScaleBox::StaticClass());
    // The scale layer stays at 1 when no DPI is set.
    EXPECT_EQ(window->getScaleLayer()->getStyle()->getScale(), 1.0f);
}

TEST_F(WindowFixture, FrameWidgetsAreReachedByTheirFieldNames) {
    SWindow::ConstructArgs args = SWindow::MakeConstructArgs();
    args.title = U8String("Reached");
    SWindow* window = make<SWindow>(args);
    const std::pair<const char*, SWidget*> fields[] = {
        {"w-scale-layer", window->getScaleLayer()},
        {"w-background", window->getBackground()},
        {"w-title-bar", window->getTitleBar()},
        {"w-title-text", window->getTitleText()},
        {"w-minimize-button", window->getMinimizeButton()},
        {"w-maximize-button", window->getMaximizeButton()},
        {"w-close-button", window->getCloseButton()},
        {"w-title-icon", window->getTitleIcon()},
        {"w-minimize-icon", window->getMinimizeIcon()},
        {"w-maximize-icon", window->getMaximizeIcon()},
        {"w-close-icon", window->getCloseIcon()},
    };
    for (const auto& [path, widget] : fields) {
        // The lookup returns the address of the named field, and that field holds a widget
        // pointer, so the address is read as SWidget**.
        const SWidgetFieldPathResult found = AccessWidgetFieldPath(window, path, nullptr, nullptr);
        ASSERT_NE(found.address, nullptr) << path;
        EXPECT_EQ(*static_cast<SWidget**>(found.address), widget) << path;
    }
    // A dotted path goes one level deeper, to the text field of the title text, which holds the
    // title from the arguments.
    const SWidgetFieldPathResult text = AccessWidgetFieldPath(window, "w-title-text.text", nullptr, nullptr);
    ASSERT_NE(text.address, nullptr);
    EXPECT_EQ(*static_cast<U8String*>(text.address), U8String("Reached"));

    // Style sheets reach them by the same names.
    window->setStyleSheet(U8String("SWindow { opacity: 1; } SWindow::w-close-icon { opacity: 0.5; }"));
    EXPECT_FLOAT_EQ(window->getCloseIcon()->getStyle()->getOpacity(), 0.5f);
    EXPECT_FLOAT_EQ(window->getMinimizeIcon()->getStyle()->getOpacity(), 1.0f);
}

TEST_F(WindowFixture, WidgetXmlStylesTheFrameWidgetsByTheirFieldNames) {
    // A child element named after a field with _Style appended styles that frame widget.
    SWidget* built = SWidgetBuilder::Parse(U8String("<SWindow title=\"Built\">"
                                                    "<w-close-icon_Style opacity=\"0.25\"/>"
                                                    "<w-minimize-button_Style width=\"60\"/>"
                                                    "</SWindow>"),
                                           nullptr);
    // A null result from the cast means the XML did not build an SWindow.
    auto* window = dynamic_cast<SWindow*>(built);
    ASSERT_NE(window, nullptr);
    // Recorded so that teardown closes and destroys it, like the windows built through make.
    windows.push_back(window);
    EXPECT_EQ(window->getTitle(), U8String("Built"));
    EXPECT_FLOAT_EQ(window->getCloseIcon()->getStyle()->getOpacity(), 0.25f);
    EXPECT_FLOAT_EQ(window->getMaximizeIcon()->getStyle()->getOpacity(), 1.0f);
    // The width of 60 applies only to the minimize button; the close button keeps the default of
    // 44.
    EXPECT_EQ(window->getMinimizeButton()->getStyle()->getWidth(), 60.0f);
    EXPECT_EQ(window->getCloseButton()->getStyle()->getWidth(), 44.0f);
}

TEST_F(WindowFixture, TheDpiScalesTheWholeFrame) {
    SWindow::ConstructArgs args = SWindow::MakeConstructArgs();
    args.title = U8String("Twice");
    args.size = SVec2(480.0f, 200.0f);
    auto* style = new SWindow_Style();
    style->DPI(2.0f, true);
    args.style = SStyleAdaper(style);
    SWindow* window = make<SWindow>(args);
    window->show(EWindowShowMode::Normal);
    ASSERT_NE(window->getContext(), nullptr);
    pump();
    // The pump and the extra tick run the layout and render at scale 2 before any geometry or
    // pixel is read.
    window->getContext()->onTick(0.016f);
    EXPECT_EQ(window->getScaleLayer()->getStyle()->getScale(), 2.0f);
    EXPECT_EQ(window->getOuterBox()->getGeometry().getLayoutScale(), 2.0f);
    // Layout is in units: the 480 by 200 pixel window at scale 2 gives an outer box of 240 by 100.
    EXPECT_EQ(window->getOuterBox()->getGeometry().getSize(), SVec2(240.0f, 100.0f));
    // The close button: 44 units wide, ending at the background's inner edge (margin 4 and border 1.1).
    const SRectF close = window->getCloseButton()->getGeometry().getPixelRect();
    // The 5.1 units of margin and border become 10.2 pixels, so the button ends at 469.8; its 44
    // units of width become 88 pixels, and the 50-pixel height is 25 units.
    EXPECT_NEAR(close.right, 480.0f - 2.0f * 5.1f, 0.01f);
    EXPECT_NEAR(close.right - close.left, 88.0f, 0.01f);
    EXPECT_NEAR(close.bottom - close.top, 50.0f, 0.01f);
    const TestSupport::Picture picture = TestSupport::ReadBack(window->getContext()->getMainTarget());
    EXPECT_FALSE(picture.writePng("window_dpi_2").empty());
    // Some pixel in the button has red below 140, taken as the dark glyph against the lighter
    // frame.
    EXPECT_LT(DarkestRed(picture, static_cast<unsigned>(close.left), static_cast<unsigned>(close.top),
                         static_cast<unsigned>(close.right), static_cast<unsigned>(close.bottom)),
              140)
        << "the close glyph is drawn inside the scaled button";
    // The shadow's mask follows the scaled background: the top margin (8 pixels) is shaded all along.
    EXPECT_GT(picture.at(100, 5).a, 0) << "the shadow is cut where the unscaled background would be";
    // Pixel row 5 lies inside the 8-pixel top margin. The alphas at x = 100 and x = 380 may differ
    // by at most 2, so the shadow is even along the top edge.
    EXPECT_NEAR(picture.at(100, 5).a, picture.at(380, 5).a, 2);

    // Back to 1 on the shown window: the next style update and layout follow.
    window->getStyle()->setDPI(1.0f);
    pump();
    window->getContext()->onTick(0.016f);
    EXPECT_EQ(window->getOuterBox()->getGeometry().getLayoutScale(), 1.0f);
    EXPECT_EQ(window->getOuterBox()->getGeometry().getSize(), SVec2(480.0f, 200.0f));
}

// The title bar as a user sees it: icon, title, and the three glyphs, the close button red under the pointer.
TEST_F(WindowFixture, PaintsTheTitleBarWithItsGlyphsAndTheHoveredCloseButton) {
    TestSupport::AddCjkFont();
    SWindow::ConstructArgs args = SWindow::MakeConstructArgs();
    args.title = U8String("Quavertonwick");
    args.size = SVec2(300.0f, 120.0f);
    SWindow* window = make<SWindow>(args);
    window->show(EWindowShowMode::Normal);
    ASSERT_NE(window->getContext(), nullptr);
    pump();
    pump();
    // After two pumps the close button has pixel geometry, and the centre of its rectangle is used
    // as the hover point.
    const SRectF close = window->getCloseButton()->getGeometry().getPixelRect();
    Hover(window, SVec2((close.left + close.right) / 2.0f, (close.top + close.bottom) / 2.0f));
    // Asserted so that the pixel checks below run only once the hover state is really set.
    ASSERT_EQ(window->getCloseButton()->getCurrentState(), U8String("hover"));
    const TestSupport::Picture picture = TestSupport::ReadBack(window->getContext()->getMainTarget());
    EXPECT_FALSE(picture.writePng("window_title_buttons").empty());

    // The hovered close button: the chart's red at 0.3 over the window background.
    const TestSupport::Rgba corner =
        picture.at(static_cast<unsigned>(close.left) + 2, static_cast<unsigned>(close.top) + 2);
    // Two pixels in from the button's corner, red above 240 and green below 200 mark the red hover
    // background.
    EXPECT_GT(corner.r, 240) << corner;
    EXPECT_LT(corner.g, 200) << corner;
    // Every button shows its glyph in the icon colour; the others keep the background.
    for (SButtonBox* button : {window->getMinimizeButton(), window->getMaximizeButton(), window->getCloseButton()}) {
        const SRectF rect = button->getGeometry().getPixelRect();
        // Each button's rectangle must hold some pixel with red below 140, taken as its glyph.
        EXPECT_LT(DarkestRed(picture, static_cast<unsigned>(rect.left), static_cast<unsigned>(rect.top),
                             static_cast<unsigned>(rect.right), static_cast<unsigned>(rect.bottom)),
                  140)
            << "no glyph in " << button->getStyleClasses()[0].data();
    }
    const SRectF minimize = window->getMinimizeButton()->getGeometry().getPixelRect();
    // Near allows a difference of 2 per channel, measured against a body pixel at (150, 90).
    EXPECT_TRUE(
        TestSupport::Near(picture.at(static_cast<unsigned>(minimize.left) + 2, static_cast<unsigned>(minimize.top) + 2),
                          picture.at(150, 90), 2))
        << "the minimize button is flat while the pointer is elsewhere";
    // The window icon at the start of the title bar.
    const SRectF icon = window->getTitleIcon()->getGeometry().getPixelRect();
    // Wider than 4 pixels, so the icon was laid out with room for its image.
    EXPECT_GT(icon.right - icon.left, 4.0f);
    EXPECT_LT(DarkestRed(picture, static_cast<unsigned>(icon.left), static_cast<unsigned>(icon.top),
                         static_cast<unsigned>(icon.right), static_cast<unsigned>(icon.bottom)),
              140);
}

TEST_F(WindowFixture, WithoutEmbeddedImagesTheFrameDrawsNoShadowNorGlyphs) {
    // Resetting the resources before construction leaves no embedded resources in use while the
    // window builds its style, so the image fields stay null. The reset in teardown then has
    // nothing left to release.
    resources.reset();
    SWindow::ConstructArgs args = SWindow::MakeConstructArgs();
    args.size = SVec2(200.0f, 120.0f);
    SWindow* window = make<SWindow>(args);
    EXPECT_EQ(window->getCloseIcon()->getStyle()->getSvg(), nullptr);
    EXPECT_EQ(window->getStyle()->getSvgIcon(), nullptr);
    window->show(EWindowShowMode::Normal);
    ASSERT_NE(window->getContext(), nullptr);
    pump();
    window->getContext()->onTick(0.016f);
    const TestSupport::Picture picture = TestSupport::ReadBack(window->getContext()->getMainTarget());
    EXPECT_EQ(picture.at(100, 80).a, 255) << "the body is drawn";
    // The same pixel that is partly shaded in PaintsFrameAndShadow stays fully clear here.
    EXPECT_EQ(picture.at(1, 60).a, 0) << "no shadow texture, no shadow";
}

// Without a fixture: the embedded images of an initialised GUI application win over any other instance.
TEST(WindowResources, TheApplicationsImagesComeFirst) {
    TestSupport::KeepGLDriverLoaded();
    // Constructed before any application exists, so it becomes the instance in use, as the
    // assertion checks.
    SEmbeddedResources standalone; // made first: the instance in use
    ASSERT_EQ(SEmbeddedResources::GetInUse(), &standalone);
    {
        SGuiApplication application;
        application.init(SRenderer::OpenGL, nullptr);
        TestSupport::PinLoadedLibraries();
        // The application makes its own resources, which differ from the standalone instance.
        const SEmbeddedResources* own = application.getEmbeddedResuouces();
        ASSERT_NE(own, nullptr);
        ASSERT_NE(own, &standalone);
        SWindow_Style style;
        // A style built while the application lives takes the application's default icon, even
        // though the standalone instance was made first.
        EXPECT_EQ(style.getSvgIcon(), own->m_WindowDefaultIcon);
        SWindow::ConstructArgs args = SWindow::MakeConstructArgs();
        auto* window = new SWindow();
        window->construct(&args);
        EXPECT_EQ(window->getCloseIcon()->getStyle()->getSvg(), own->m_WindowCloseIcon);
        EXPECT_EQ(window->getTitleIcon()->getStyle()->getSvg(), own->m_WindowDefaultIcon);
        // The window is destroyed, and the widgets are cleaned, while the application still
        // exists, before the scope ends.
        window->destroyAll(false);
        application.cleanDeprecatedWidgets();
    }
    // The chart is put in use only while the fallback style is built, and taken out again
    // afterwards.
    SColorChart::SetInUse(&GuiTest::Chart());
    const SWindow_Style fallback;
    // Once the application is gone, a new style falls back to the standalone instance's default
    // icon.
    EXPECT_EQ(fallback.getSvgIcon(), standalone.m_WindowDefaultIcon) << "no application: the instance in use";
    SColorChart::SetInUse(nullptr);
}

} // namespace
