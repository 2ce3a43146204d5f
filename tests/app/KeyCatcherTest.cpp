// The key catcher in a shown window: its name for no key, the capture that a click starts and the first key
// ends (shown, logged, reported once), keys that reach it without the focus, the close button that shows
// while the pointer is over it and removes it, and the painted ring.

#include "app/services/ClassRegistration.h"
#include "tests/orvgui/WindowFixture.h"

#include "app/widgets/UIKeyCatcher.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvgui/controls/STextEdit.h"
#include "orvgui/controls/SWindow.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/widget/SBorder.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SGuiContext.h"
#include "orvgui/widget/SLabel.h"
#include "orvgui/xml/SWidgetRef.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace Orv;

namespace {

// Each test gets its own shown 300x200 window at (40, 40). The helpers feed mouse and key events
// straight into that window's context and tick it, so no real input device is involved.
class KeyCatcher : public GuiTest::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // When the base fixture skipped or failed, the window is never built and owner and context
        // stay null.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        SWindow::ConstructArgs args = SWindow::MakeConstructArgs();
        args.position = SVec2(40.0f, 40.0f);
        args.size = SVec2(300.0f, 200.0f);
        owner = make<SWindow>(args);
        owner->show();
        // Every helper below drives this context, so it must be set before any of them runs.
        context = owner->getContext();
    }

    // A catcher for `key` at the left of the window's content, laid out.
    Qvk::UIKeyCatcher* makeCatcher(uint8_t key) {
        Qvk::UIKeyCatcher::ConstructArgs args = Qvk::UIKeyCatcher::MakeConstructArgs();
        args.key = key;
        // The delegate appends each reported code to `reported`, which the tests compare against.
        args.keyCaptured = Qvk::UIKeyCatcher::KeyCapturedDelegate([this](uint8_t code) { reported.push_back(code); });
        // Left and top alignment keeps the catcher in the content's top-left corner, where the
        // middle-of-widget clicks expect it.
        static_cast<SWidget_Style*>(args.style.get())->HAlign(EHAlign::Left, true).VAlign(EVAlign::Top, true);
        auto* catcher = new Qvk::UIKeyCatcher();
        catcher->construct(&args);
        owner->getContent()->addWidget(catcher);
        // Three ticks let layout settle, so the geometry that the tests read is current.
        frames(3);
        return catcher;
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            // Each tick advances a fixed 16 ms step.
            context->onTick(0.016f);
        }
    }
    SVec2 middleOf(SWidget* widget) const {
        const SGeometry& geometry = widget->getGeometry();
        return geometry.getAbsolutePosition() + geometry.getSize() * 0.5f;
    }
    // Enters and moves one pixel above the target first and ticks, so the final move onto `at`
    // arrives as a change of position in a later frame.
    void pointAt(SVec2 at) {
        context->onMouseEnter(at - SVec2(0.0f, 1.0f));
        context->onMouseMove(at - SVec2(0.0f, 1.0f));
        frames(1);
        context->onMouseMove(at);
        frames(2);
    }
    // Points first, so the hover state is settled before the press and the release, each of which
    // is followed by one tick.
    void clickAt(SVec2 at) {
        pointAt(at);
        context->onMouseDown(EMouseButton::Left, at);
        frames(1);
        context->onMouseUp(EMouseButton::Left, at);
        frames(1);
    }
    void key(uint8_t code) {
        context->onKeyDown(SKey(code));
        context->onKeyUp(SKey(code));
        frames(1);
    }

    SWindow* owner = nullptr;
    SGuiContext* context = nullptr;
    // Codes reported by the catcher's delegate, in order, as plain ints for ElementsAre.
    std::vector<int> reported;
};

// Key 0 is shown as "[-]". A click gives focus and starts capture with a 1-pixel ring, and the
// first key ends it.
TEST_F(KeyCatcher, ClickThenKeyTakesThatKeyOnce) {
    Qvk::UIKeyCatcher* catcher = makeCatcher(0);
    EXPECT_EQ(catcher->getKeyLabel()->getText(), U8String("[-]"));
    EXPECT_EQ(catcher->getGeometry().getSize(), SVec2(40.0f, 40.0f));
    EXPECT_EQ(catcher->getFrame()->getStyle()->getBorder(), SRectF(0.0f));
    EXPECT_FALSE(catcher->isCapturing());

    clickAt(middleOf(catcher));
    EXPECT_TRUE(catcher->hasFocused());
    EXPECT_TRUE(catcher->isCapturing());
    EXPECT_EQ(catcher->getFrame()->getStyle()->getBorder(), SRectF(1.0f)) << "the aqua ring";

    // CapturedLog collects what is logged while the lambda runs. The catcher's line ends with the
    // code it took.
    const std::string log = TestSupport::CapturedLog([&] { key(65); });
    EXPECT_THAT(log, testing::HasSubstr(": 65\n"));
    EXPECT_EQ(catcher->getKey(), 65);
    EXPECT_EQ(catcher->getKeyLabel()->getText(), U8String("A"));
    EXPECT_THAT(reported, testing::ElementsAre(65));
    EXPECT_FALSE(catcher->hasFocused()) << "the focus went back to the window";
    EXPECT_FALSE(catcher->isCapturing());
    EXPECT_EQ(catcher->getFrame()->getStyle()->getBorder(), SRectF(0.0f));

    // Capture ended with the first key and the focus left, so 66 must leave the key, the label and
    // the reports unchanged.
    key(66);
    EXPECT_EQ(catcher->getKey(), 65) << "a second key changes nothing";
    EXPECT_EQ(catcher->getKeyLabel()->getText(), U8String("A"));
    EXPECT_THAT(reported, testing::ElementsAre(65));
}

// The text edit sits at the right of the content, apart from the catcher at the left, so a click
// on it goes to the edit alone.
TEST_F(KeyCatcher, KeysForAnotherControlChangeNothing) {
    STextEdit::ConstructArgs editArgs = STextEdit::MakeConstructArgs();
    static_cast<SWidget_Style*>(editArgs.style.get())
        ->HAlign(EHAlign::Right, true)
        .VAlign(EVAlign::Top, true)
        .Width(100.0f, true)
        .Height(24.0f, true);
    auto* edit = new STextEdit();
    edit->construct(&editArgs);
    owner->getContent()->addWidget(edit);
    Qvk::UIKeyCatcher* catcher = makeCatcher(0x25); // left arrow
    const U8String arrow = catcher->getKeyLabel()->getText();
    EXPECT_NE(arrow, U8String("[-]"));

    // The focus is on the edit, so the typed A and Enter must not reach the catcher, which was
    // never capturing.
    clickAt(middleOf(edit));
    ASSERT_TRUE(edit->hasFocused());
    key(65);
    key(0x0D);
    EXPECT_EQ(catcher->getKey(), 0x25);
    EXPECT_EQ(catcher->getKeyLabel()->getText(), arrow);
    EXPECT_TRUE(reported.empty());
    EXPECT_FALSE(catcher->isCapturing());
}

TEST_F(KeyCatcher, CloseButtonShowsWhileHoveredAndRemovesTheCatcher) {
    Qvk::UIKeyCatcher* catcher = makeCatcher(0);
    SButtonBox* close = catcher->getCloseButton();
    EXPECT_EQ(close->getStyle()->getVisibility(), EVisibility::Collapsed);

    pointAt(middleOf(catcher));
    EXPECT_EQ(close->getStyle()->getVisibility(), EVisibility::Visible);
    // The extra ticks let layout place the now-visible button before its geometry is read.
    frames(2);
    const SVec2 catcherAt = catcher->getGeometry().getAbsolutePosition();
    const SVec2 closeAt = close->getGeometry().getAbsolutePosition();
    EXPECT_EQ(close->getGeometry().getSize(), SVec2(12.0f, 12.0f));
    // With a 12-pixel button on the 40-wide catcher, the button's left edge is 28 past the
    // catcher's left edge.
    EXPECT_FLOAT_EQ(closeAt.x + 12.0f, catcherAt.x + catcher->getGeometry().getSize().x) << "at the right edge";
    EXPECT_FLOAT_EQ(closeAt.y, catcherAt.y) << "at the top";

    // Moving 100 pixels right and down leaves the catcher, which collapses the button again.
    pointAt(middleOf(catcher) + SVec2(100.0f, 100.0f)); // away
    EXPECT_EQ(close->getStyle()->getVisibility(), EVisibility::Collapsed);

    // The reference lets the test see when the catcher has gone without touching a dangling
    // pointer.
    SWidgetRef<Qvk::UIKeyCatcher> kept(catcher);
    // Hovering again makes the button visible and clickable.
    pointAt(middleOf(catcher));
    clickAt(middleOf(close));
    // Right after the click, the catcher may be gone already or only marked destroyed.
    EXPECT_TRUE(kept.get() == nullptr || kept->isDestroyed());
    EXPECT_EQ(owner->getContent()->getChildren().size(), 0u) << "removed from its parent";
    // Widgets marked destroyed are deleted here, after which the reference reads null.
    application().cleanDeprecatedWidgets();
    EXPECT_EQ(kept.get(), nullptr);
    EXPECT_TRUE(reported.empty()) << "removal reports nothing";
}

TEST_F(KeyCatcher, MadeByName) {
    // Registration must come before the lookup by name, or GetClass finds nothing.
    Qvk::RegisterProgramClasses();
    SClass* widgetClass = SClassFactory::GetClass("UIKeyCatcher");
    ASSERT_NE(widgetClass, nullptr);
    auto* widget = dynamic_cast<Qvk::UIKeyCatcher*>(widgetClass->newInstance());
    ASSERT_NE(widget, nullptr);
    // The caller owns the args object, so it is deleted once construct has used it. The default
    // args leave no key, shown as "[-]".
    SAbstractConstructArgs* args = widget->newConstructArgs();
    widget->construct(args);
    delete args;
    EXPECT_TRUE(widget->isFocusable());
    EXPECT_EQ(widget->getKeyLabel()->getText(), U8String("[-]"));
    // The widget never had a parent, so it is destroyed and then freed explicitly here.
    widget->destroyAll(false);
    application().cleanDeprecatedWidgets();
}

} // namespace
