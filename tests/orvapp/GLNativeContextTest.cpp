/*
 * Checks the SDL-backed native GL layer and the renderer on SDL's offscreen video driver. The
 * fixture sets SDL_VIDEODRIVER through a scoped environment object before SDL_Init, and calls
 * SDL_Quit only if that init succeeded. One test drives SSdlGLImpl directly through init, context
 * creation, makeCurrent, buffer swap and release. The other uses a headless GL helper to clear a
 * render target and read its pixels back.
 */
#include "orvapp/platform/SSdlGLImpl.h"
#include "orvapp/renderer/SRAL.h"
#include "orvapp/renderer/SRenderContext.h"
#include "orvapp/renderer/SRenderTarget.h"
#include "orvapp/renderer/SRenderer.h"
#include "orvcore/geometry/SRect.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/TestFiles.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace Orv;

// SDL's video subsystem on its offscreen driver (OpenGL through EGL, no X server) for the test's lifetime.
class GLNativeContextTest : public testing::Test {
protected:
    void SetUp() override {
        TestSupport::KeepGLDriverLoaded();
        // Set before SDL_Init, so that SDL chooses the offscreen driver.
        m_environment.set("SDL_VIDEODRIVER", "offscreen");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            QVK_SKIP_OR_FAIL(std::string("SDL's offscreen video driver did not start: ") + SDL_GetError());
        }
        // TearDown also runs after a skipped or failed SetUp, so this flag pairs SDL_Quit only
        // with an SDL_Init that succeeded.
        m_started = true;
    }
    void TearDown() override {
        if (m_started) {
            SDL_Quit();
        }
    }

    SDL_Window* makeWindow(int width, int height) {
        // The window needs SDL_WINDOW_OPENGL so a GL context can be made current on it. A creation
        // failure is reported, but the null window is still returned.
        SDL_Window* const window = SDL_CreateWindow("test", 0, 0, width, height, SDL_WINDOW_OPENGL);
        EXPECT_NE(window, nullptr) << SDL_GetError();
        return window;
    }

    TestSupport::ScopedEnvironment m_environment;
    bool m_started = false;
};

TEST_F(GLNativeContextTest, SdlContextsAreMadeSelectedAndReleased) {
    auto impl = std::make_unique<SSdlGLImpl>();
    ASSERT_TRUE(impl->init());
    // A second init returns false and logs a warning, which is captured here instead of going to
    // the test output.
    const std::string again = TestSupport::CapturedLog([&] { EXPECT_FALSE(impl->init()); });
    EXPECT_NE(again.find("Warning: NativeGL already initialized!"), std::string::npos) << again;

    SNativeGLContext* const context = impl->createContext(nullptr, nullptr);
    ASSERT_NE(context, nullptr);
    EXPECT_NE(impl->getProcAddress("glClear"), nullptr);

    SDL_Window* const first = makeWindow(40, 20);
    SDL_Window* const second = makeWindow(20, 10);
    impl->makeCurrent(first, context);
    EXPECT_EQ(SDL_GL_GetCurrentWindow(), first);
    // Same window and context as recorded: no SDL call, so a change behind the layer's back stays.
    SDL_GL_MakeCurrent(second, SDL_GL_GetCurrentContext());
    impl->makeCurrent(first, context);
    EXPECT_EQ(SDL_GL_GetCurrentWindow(), second);
    // Switching to a different window does reach SDL, so the context becomes current on the second
    // window.
    impl->makeCurrent(second, context);
    impl->swapBuffers(second);
    impl->setSwapInterval(true);

    // SDL drops the current context when its window goes; the layer notices and makes it current again.
    SDL_DestroyWindow(second);
    impl->ensureCurrent(context);
    EXPECT_NE(SDL_GL_GetCurrentContext(), nullptr);

    // Releasing the current context clears both SDL's current context and the layer's record of
    // it. Releasing null also returns true.
    EXPECT_TRUE(impl->releaseContext(context));
    EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
    EXPECT_EQ(impl->getCurrentContext(), nullptr);
    EXPECT_TRUE(impl->releaseContext(nullptr));
    SDL_DestroyWindow(first);
}

TEST_F(GLNativeContextTest, RendererDrawsIntoTargetsOnSdlContexts) {
    TestSupport::HeadlessGL gl;
    ASSERT_TRUE(gl.ok()) << gl.log();
    // The target is 16 x 8. The scissor limits the second clear to its 8 x 4 top-left corner, so
    // (0,0) is red while (8,0) and (0,4), just outside the corner, stay blue.
    SRenderTarget* const target = SRenderer::CreateRenderTarget(16, 8);
    SRenderContext* const context = SRenderContext::Create(target);
    context->pushClear(SColorF(0.0f, 0.0f, 1.0f, 1.0f));
    context->pushScissor(SRect(0, 0, 8, 4));
    context->pushClear(SColorF(1.0f, 0.0f, 0.0f, 1.0f));
    context->render();
    const TestSupport::Picture picture = TestSupport::ReadBack(target);
    // The picture is saved as a PNG for inspection, and a non-empty result is expected.
    EXPECT_FALSE(picture.writePng("GLNativeContextTest_SdlTarget").empty());
    EXPECT_EQ(picture.at(0, 0), (TestSupport::Rgba{255, 0, 0, 255}));
    EXPECT_EQ(picture.at(8, 0), (TestSupport::Rgba{0, 0, 255, 255}));
    EXPECT_EQ(picture.at(0, 4), (TestSupport::Rgba{0, 0, 255, 255}));
    context->destroy();
    target->destroy();
}

} // namespace
