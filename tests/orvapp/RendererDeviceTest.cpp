#include "orvapp/application/SApplication.h"
#include "orvapp/renderer/SRAL.h"
#include "orvapp/renderer/SRenderer.h"
#include "orvapp/renderer/STexture.h"
#include "orvapp/window/SApplication_Impl.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using namespace Orv;

// The device choice is module state that outlives Close (an explicit choice sticks), so each scenario runs in
// a fresh process: a death test re-runs this program for it alone. The child writes the log to standard
// error, where the expected lines are matched in order, and exits 0 when its own checks held.
class RendererDeviceTest : public testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

    static void LogToStandardError() { dup2(STDERR_FILENO, STDOUT_FILENO); }

    // The application the renderer needs, on SDL's offscreen driver (no X server needed).
    static std::unique_ptr<SApplication> MakeApplication() {
        TestSupport::KeepGLDriverLoaded();
        TestSupport::ScopedEnvironment environment;
        environment.set("SDL_VIDEODRIVER", "offscreen");
        return std::make_unique<SApplication>();
    }
};

bool HasDevice() {
    return SRAL::Get() != nullptr && SRAL::Get()->getDevice() != nullptr;
}

TEST_F(RendererDeviceTest, AutoFallsThroughToOpenGL) {
    EXPECT_EXIT(
        {
            LogToStandardError();
            auto application = MakeApplication();
            const bool ok = SRenderer::Init(SRenderer::Auto) && SRenderer::IsInit() && HasDevice();
            SRenderer::Close();
            const bool closed = !SRenderer::IsInit();
            application.reset();
            std::exit(ok && closed ? 0 : 1);
        },
        testing::ExitedWithCode(0),
        "Error: d3d11\\.dll load failed!.*Error: RenderDevice Create Failed!.*"
        "Warning: DirectX11 Create Failed, now try OpenGL\\.\\.\\..*GL_RENDERER: .*"
        "Info: RenderInterface Initialization successful! Type: OpenGL");
}

TEST_F(RendererDeviceTest, AnUnknownChoiceSelectsLikeAuto) {
    EXPECT_EXIT(
        {
            LogToStandardError();
            auto application = MakeApplication();
            const bool ok = SRenderer::Init(static_cast<SRenderer::EGraphicalDevice>(5)) && HasDevice();
            SRenderer::Close();
            application.reset();
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "DirectX11 Create Failed, now try OpenGL.*Type: OpenGL");
}

TEST_F(RendererDeviceTest, ExplicitDirectX11FailsCleanlyAndSticks) {
    EXPECT_EXIT(
        {
            LogToStandardError();
            auto application = MakeApplication();
            bool ok = SRenderer::Init(SRenderer::DirectX11) && SRenderer::IsInit() && !HasDevice();
            ok = ok && SRenderer::CreateTexture(2, 2, nullptr, STextureDesc{}) == nullptr;
            SRenderer::Close();
            // The explicit choice stays for the next creation; `Auto` does not replace it.
            ok = ok && SRenderer::Init(SRenderer::Auto) && !HasDevice();
            SRenderer::Close();
            application.reset();
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0),
        "Error: d3d11\\.dll load failed!.*Error: RenderDevice Create Failed!.*"
        "Error: SRenderer::CreateTexture\\(\\) failed! RAL is not initialized! .*d3d11\\.dll load failed!");
}

TEST(RendererInitTest, InitBeforeTheApplicationMakesNothing) {
    ASSERT_EQ(SApplication_Impl::s_instance, nullptr);
    bool initialized = true;
    const std::string log = TestSupport::CapturedLog([&] { initialized = SRenderer::Init(SRenderer::OpenGL); });
    EXPECT_FALSE(initialized);
    EXPECT_FALSE(SRenderer::IsInit());
    EXPECT_NE(log.find("Error: SRenderer::Init() failed!"), std::string::npos) << log;
    EXPECT_EQ(log.find("OpenGL"), std::string::npos) << log;
}

TEST(RendererInitTest, SecondInitKeepsTheFirstDevice) {
    TestSupport::HeadlessGL gl;
    ASSERT_TRUE(gl.ok()) << gl.log();
    SRenderDevice* const first = SRAL::Get()->getDevice();
    std::string log = TestSupport::CapturedLog([] { EXPECT_TRUE(SRenderer::Init(SRenderer::DirectX11)); });
    EXPECT_EQ(SRAL::Get()->getDevice(), first);
    EXPECT_EQ(log.find("d3d11"), std::string::npos) << log;
}

TEST(RendererInitTest, CloseAndInitAgainGivesAWorkingDevice) {
    for (int round = 0; round < 2; ++round) {
        TestSupport::HeadlessGL gl;
        ASSERT_TRUE(gl.ok()) << gl.log();
        STexture* texture = SRenderer::CreateTexture(2, 2, nullptr, STextureDesc{});
        ASSERT_NE(texture, nullptr);
        texture->destroy();
    }
    EXPECT_FALSE(SRenderer::IsInit());
}

} // namespace
