#include "orvapp/application/SApplication.h"
#include "orvapp/platform/PlatformApplication.h"
#include "orvapp/renderer/SRenderContext.h"
#include "orvapp/renderer/SRenderer.h"
#include "orvapp/window/SAppWindow.h"
#include "orvcore/geometry/SPoint2F.h"
#include "orvcore/geometry/SRect.h"
#include "orvcore/geometry/SSizeF.h"
#include "orvcore/image/SBitmap.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/TestFiles.h"
#include "tests/support/XServerTest.h"
#include "tests/support/XWindowProbe.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

using namespace Orv;
using TestSupport::Rgba;

// The renderer on a real X11 window: SDL's x11 driver and GLX on a private Xvfb (Mesa's llvmpipe), the
// windows read back from outside with ImageMagick's import.
class RenderXServerTest : public TestSupport::XServerTest {
protected:
    RenderXServerTest() : XServerTest({"import"}) {}

    void SetUp() override {
        XServerTest::SetUp();
        if (!started()) {
            return;
        }
        TestSupport::KeepGLDriverLoaded();
        m_app = std::make_unique<SApplication>();
        ASSERT_TRUE(PlatformApplication::Get()->hasVideo()) << SDL_GetError();
        m_gl = std::make_unique<TestSupport::HeadlessGL>();
        ASSERT_TRUE(m_gl->ok()) << m_gl->log();
    }
    void TearDown() override {
        m_gl.reset();
        m_app.reset();
    }

    SAppWindow* openShown(float x, float y) {
        SAppWindow* const window =
            SAppWindow::Create("render", SPoint2F(x, y), SSizeF(200.0f, 100.0f), nullptr, nullptr, nullptr);
        window->show(SAppWindow::Normal);
        const std::string id = xidOf(window);
        EXPECT_TRUE(pumpUntil([&] {
            return s_server->run({"xwininfo", "-id", id}).find("Map State: IsViewable") != std::string::npos;
        })) << "never mapped";
        return window;
    }
    bool pumpUntil(const std::function<bool()>& done) { return TestSupport::PumpUntil(*m_app, done); }
    // The window's pixels as the X server shows them, written as <name>.png in the test-output folder.
    SBitmap capture(SAppWindow* window, const std::string& name) {
        const std::string path = (TestSupport::TestOutputDir() / (name + ".png")).string();
        s_server->run({"import", "-window", xidOf(window), "png32:" + path});
        return SBitmap(U8String(path.c_str()));
    }
    static Rgba at(SBitmap& bitmap, int x, int y) {
        const unsigned char* const pixel = bitmap.getPixelPtr(x, y);
        return Rgba{pixel[0], pixel[1], pixel[2], 255};
    }

    std::unique_ptr<SApplication> m_app;
    std::unique_ptr<TestSupport::HeadlessGL> m_gl;
};

const Rgba kScreenRed{255, 0, 0, 255};
const Rgba kScreenGreen{0, 255, 0, 255};
const Rgba kScreenBlue{0, 0, 255, 255};

TEST_F(RenderXServerTest, TwoWindowsShareTheContextAndShowTheirFrames) {
    SAppWindow* const first = openShown(100.0f, 100.0f);
    SAppWindow* const second = openShown(400.0f, 100.0f);
    SRenderContext* const one = SRenderContext::Create(first);
    SRenderContext* const two = SRenderContext::Create(second);
    ASSERT_EQ(first->getClientPixelSize(), SSize(200, 100));

    one->pushClear(SColorF(0.0f, 0.0f, 1.0f, 1.0f));
    one->pushScissor(SRect(0, 0, 100, 50)); // top-left quarter
    one->pushClear(SColorF(1.0f, 0.0f, 0.0f, 1.0f));
    one->setSyncInterval(true);
    one->render();
    two->pushClear(SColorF(0.0f, 1.0f, 0.0f, 1.0f));
    two->render();

    SBitmap shotOne = capture(first, "RenderXServerTest_FirstWindow");
    SBitmap shotTwo = capture(second, "RenderXServerTest_SecondWindow");
    ASSERT_EQ(shotOne.getWidth(), 200u);
    ASSERT_EQ(shotTwo.getWidth(), 200u);
    EXPECT_EQ(at(shotOne, 0, 0), kScreenRed);
    EXPECT_EQ(at(shotOne, 99, 49), kScreenRed);
    EXPECT_EQ(at(shotOne, 100, 49), kScreenBlue);
    EXPECT_EQ(at(shotOne, 99, 50), kScreenBlue);
    EXPECT_EQ(at(shotOne, 199, 99), kScreenBlue);
    EXPECT_EQ(at(shotTwo, 0, 0), kScreenGreen);
    EXPECT_EQ(at(shotTwo, 199, 99), kScreenGreen);

    one->destroy();
    two->destroy();
    first->destroy();
    second->destroy();
}

TEST_F(RenderXServerTest, AMinimisedWindowKeepsItsCommandsUntilRestored) {
    SAppWindow* const window = openShown(100.0f, 100.0f);
    SRenderContext* const context = SRenderContext::Create(window);
    window->minimize();
    ASSERT_TRUE(pumpUntil([&] { return window->isMinimized(); }));
    context->pushClear(SColorF(1.0f, 0.0f, 0.0f, 1.0f));
    context->render();
    EXPECT_EQ(context->getCommandCount(), 1);
    window->restore();
    ASSERT_TRUE(pumpUntil([&] { return !window->isMinimized(); }));
    context->render();
    EXPECT_EQ(context->getCommandCount(), 0);
    context->destroy();
    window->destroy();
}

} // namespace
