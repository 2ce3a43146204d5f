#pragma once

// A shown window without a display, for the painting and GUI-context tests: a window-like root widget whose GUI
// context is the message handler of a native window on SDL's offscreen driver, with its graphics and main render
// target (OpenGL on llvmpipe). The tests drive the context as the native window and the application's frames
// would, and read the main target back. Skipped with a message where SDL's video or OpenGL is missing, failed
// when the CI variable is set.

#include "tests/orvgui/GuiTestEnvironment.h"

#include "orvapp/renderer/SRenderTarget.h"
#include "orvapp/text/SFontCollection.h"
#include "orvapp/window/SAppWindow.h"
#include "orvgui/style/SWidget_Style.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestFonts.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace GuiTest {

class HeadlessWindowTest : public GuiEnvironment {
protected:
    // Device-independent units; the offscreen driver's scale is 1, so also pixels.
    static constexpr float kWidth = 200.0f;
    static constexpr float kHeight = 120.0f;

    void SetUp() override {
        GuiEnvironment::SetUp();
        if (!gl.ok()) {
            QVK_SKIP_OR_FAIL(gl.log());
            return;
        }
        window = makeWindow();
        Construct(window);
        // SDL's offscreen driver sizes the drawing surface once: the window is made at its final size.
        native = Orv::SAppWindow::Create("widgets", Orv::SPoint2F(0.0f, 0.0f), Orv::SSizeF(kWidth, kHeight), nullptr,
                                         nullptr, &window->context());
        if (native->getNativeHandle() == nullptr) {
            QVK_SKIP_OR_FAIL("SDL's video did not start: no window to paint");
            return;
        }
        ASSERT_EQ(native->getClientPixelSize(), Orv::SSize(200, 120));
        context().initGraphics();
        ASSERT_NE(context().getGraphics(), nullptr);
        ASSERT_NE(context().getMainTarget(), nullptr);
    }
    void TearDown() override {
        // As a real window goes: the native window's end destroys the tree, the application deletes it, and
        // the context goes with the window.
        if (native != nullptr) {
            native->destroy();
        } else if (window != nullptr) {
            window->destroyAll(false);
        }
        application().cleanDeprecatedWidgets();
        GuiEnvironment::TearDown();
    }
    // The root widget; tests may make their own kind.
    virtual TestWindow* makeWindow() { return new TestWindow(); }

    // Makes the CJK system font the default face, once per process; false (the test skipped, or failed under
    // CI) without it. Call before any text is made: a span takes the default face when it is made.
    bool useTextFont(const std::string& purpose = "to draw text") {
        if (!TestSupport::AddCjkFont()) {
            TestSupport::SkipOrFail("fonts-wqy-microhei is needed " + purpose);
            return false;
        }
        return true;
    }

    Orv::SGuiContext& context() { return window->context(); }

    // Places `widget` under `parent` at `rect` (left, top, width, height in the parent's frame). Nothing
    // arranges the test trees, so the position and size stay.
    template <typename W> W* place(Orv::SWidget* parent, W* widget, Orv::SRectF rect) {
        parent->addWidget(widget);
        widget->setPosition(Orv::SVec2(rect.left, rect.top));
        widget->setSize(Orv::SVec2(rect.right, rect.bottom));
        return widget;
    }

    // The main render target as the last frame left it, written as <name>.png.
    TestSupport::Picture readBack(const std::string& name) {
        TestSupport::Picture picture = TestSupport::ReadBack(context().getMainTarget());
        EXPECT_FALSE(picture.writePng(name).empty());
        return picture;
    }

    // The whole tree laid out and painted again, then read back as <name>.png.
    TestSupport::Picture frame(const std::string& name) {
        context().markDirty(Orv::EInvalidFlag::Tree | Orv::EInvalidFlag::Layout | Orv::EInvalidFlag::Paint);
        Orv::SGuiContextProbe::updateWindow(context());
        return readBack(name);
    }

    TestSupport::HeadlessGL gl;
    TestWindow* window = nullptr;      // deleted by the application after the native window's end
    Orv::SAppWindow* native = nullptr; // deletes itself when destroyed
};

} // namespace GuiTest
