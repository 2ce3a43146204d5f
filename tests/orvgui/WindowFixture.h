#pragma once

// Shown windows without a display: the window classes make their native windows on SDL's offscreen driver
// (HeadlessGL starts it), and the tests run the application's pump and frames by hand. The embedded images
// (shadow, title glyphs, window icon) are made once the renderer runs, as an initialised application would
// make them. Skipped with a message where SDL's video or OpenGL is missing, failed when the CI variable is set.

#include "tests/orvgui/GuiTestEnvironment.h"

#include "orvapp/platform/PlatformApplication.h"
#include "orvapp/window/SAppWindow.h"
#include "orvgui/controls/SAbstractWindow.h"
#include "orvgui/resource/SEmbeddedResources.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/TestFiles.h"

#include <memory>
#include <string>
#include <vector>

namespace GuiTest {

class WindowFixture : public GuiEnvironment {
protected:
    void SetUp() override {
        GuiEnvironment::SetUp();
        if (!gl.ok()) {
            QVK_SKIP_OR_FAIL(gl.log());
            return;
        }
        auto* platform = Orv::PlatformApplication::Get();
        if (platform == nullptr || !platform->hasVideo()) {
            QVK_SKIP_OR_FAIL("SDL's video did not start: no native windows");
            return;
        }
        resources = std::make_unique<Orv::SEmbeddedResources>();
    }
    void TearDown() override {
        for (Orv::SAbstractWindow* window : windows) {
            if (!window->isDestroyed()) {
                window->close();
                window->destroyAll(false);
            }
        }
        application().cleanDeprecatedWidgets();
        resources.reset(); // after every window that holds its images
        GuiEnvironment::TearDown();
    }

    // Constructs a window of class W with `args`; destroyed at the end of the test.
    template <typename W, typename A> W* make(A& args) {
        auto* window = new W();
        window->construct(&args);
        windows.push_back(window);
        return window;
    }

    // Hands every waiting SDL event to its window, then runs one frame of every window.
    void pump() {
        auto* platform = Orv::PlatformApplication::Get();
        for (int i = 0; i < 200 && platform->pump(); ++i) {
        }
    }

    // A click (press and release) at a window point, in device-independent units.
    void click(Orv::SAbstractWindow* window, Orv::SVec2 at) {
        Orv::SGuiContext* context = window->getContext();
        context->onMouseEnter(at);
        context->onMouseMove(at - Orv::SVec2(1.0f, 0.0f));
        context->onTick(0.016f);
        context->onMouseMove(at);
        context->onTick(0.016f);
        context->onTick(0.016f);
        context->onMouseDown(Orv::EMouseButton::Left, at);
        context->onTick(0.016f);
        context->onMouseUp(Orv::EMouseButton::Left, at);
    }

    TestSupport::HeadlessGL gl;
    std::unique_ptr<Orv::SEmbeddedResources> resources;
    std::vector<Orv::SAbstractWindow*> windows;
};

} // namespace GuiTest
