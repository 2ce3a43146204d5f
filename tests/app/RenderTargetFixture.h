#pragma once

// The program's canvases painted without a display: the renderer on OpenGL (HeadlessGL), one render target of
// the fixture's size with its graphics, the CJK system font where it is installed, and the working folder set
// to the test program's own, whose resources/ the views read their textures and icons from. Skipped with a
// message without OpenGL, failed when the CI variable is set.

#include "tests/orvgui/GuiTestEnvironment.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/TestFiles.h"

#include "app/pianoroll/UICanvas.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvapp/renderer/SRenderTarget.h"
#include "orvapp/renderer/SRenderer.h"
#include "orvapp/text/SFontCollection.h"

#include <filesystem>
#include <memory>

namespace AppTest {

class RenderTargetFixture : public GuiTest::GuiEnvironment {
protected:
    RenderTargetFixture(unsigned width, unsigned height) : m_width(width), m_height(height) {}

    // Derived fixtures return when the test is skipped or has failed fatally after this.
    void SetUp() override {
        std::error_code error;
        m_previous_directory = std::filesystem::current_path(error);
        std::filesystem::current_path(std::filesystem::read_symlink("/proc/self/exe").parent_path(), error);
        GuiEnvironment::SetUp();
        gl = std::make_unique<TestSupport::HeadlessGL>();
        if (!gl->ok()) {
            QVK_SKIP_OR_FAIL(gl->log());
        }
        static const char* const font = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
        if (std::filesystem::exists(font)) {
            static const bool added = [] {
                Orv::SFontCollection::AddFontFile(Orv::U8String(font));
                return true;
            }();
            (void)added;
        }
        target = Orv::SRenderer::CreateRenderTarget(m_width, m_height);
        graphics = Orv::SRenderer::CreateGraphics(target);
        ASSERT_NE(graphics, nullptr);
    }
    // Derived fixtures destroy their widgets first.
    void TearDown() override {
        if (graphics != nullptr) {
            graphics->destroy();
        }
        if (target != nullptr) {
            target->destroy();
        }
        gl.reset();
        GuiEnvironment::TearDown();
        std::error_code error;
        std::filesystem::current_path(m_previous_directory, error);
    }

    // One frame of `view` on black, as the application paints it, read back.
    TestSupport::Picture renderView(Qvk::UICanvas* view) {
        graphics->begin();
        graphics->clear(Orv::SColorF(0.0f, 0.0f, 0.0f, 1.0f));
        view->paintInto(graphics);
        graphics->end();
        graphics->present();
        return TestSupport::ReadBack(target);
    }

    std::unique_ptr<TestSupport::HeadlessGL> gl;
    Orv::SRenderTarget* target = nullptr;
    Orv::SGraphics* graphics = nullptr;

private:
    unsigned m_width;
    unsigned m_height;
    std::filesystem::path m_previous_directory;
};

} // namespace AppTest
