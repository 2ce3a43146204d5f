#pragma once

#include "tests/app/ProgramEditor.h"
#include "tests/orvgui/GuiTestEnvironment.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/TestFiles.h"

#include "app/pianoroll/UICanvas.h"
#include "app/services/QvkColorChart.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvapp/renderer/SRenderTarget.h"
#include "orvapp/renderer/SRenderer.h"
#include "orvapp/text/SFontCollection.h"
#include "tests/support/TestFonts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace AppTest {

// A GUI test that paints views without a display into a render target of the headless OpenGL device. The
// working folder is the test program's own while it runs (the textures and icons are read from resources/
// beside it) and the CJK font is added when installed. Without a device SetUp skips the test (or fails it
// under CI): a subclass's SetUp returns after OffscreenViewTest::SetUp when IsSkipped() or
// HasFatalFailure(). A subclass makes `program` itself and destroys its views before
// OffscreenViewTest::TearDown.
class OffscreenViewTest : public GuiTest::GuiEnvironment {
protected:
    // `programChart`: the program's colour chart in use instead of the test environment's.
    OffscreenViewTest(unsigned width, unsigned height, bool programChart)
        : m_width(width), m_height(height), m_program_chart(programChart) {}

    void SetUp() override {
        std::error_code error;
        m_previous_directory = std::filesystem::current_path(error);
        std::filesystem::current_path(std::filesystem::read_symlink("/proc/self/exe").parent_path(), error);
        GuiEnvironment::SetUp();
        gl = std::make_unique<TestSupport::HeadlessGL>();
        if (!gl->ok()) {
            QVK_SKIP_OR_FAIL(gl->log());
        }
        TestSupport::AddCjkFont();
        if (m_program_chart) {
            chart = std::make_unique<Qvk::QvkColorChart>();
            Orv::SColorChart::SetInUse(chart.get());
        }
        target = Orv::SRenderer::CreateRenderTarget(m_width, m_height);
        graphics = Orv::SRenderer::CreateGraphics(target);
        ASSERT_NE(graphics, nullptr);
    }
    void TearDown() override {
        if (graphics != nullptr) {
            graphics->destroy();
        }
        if (target != nullptr) {
            target->destroy();
        }
        program.reset();
        if (chart != nullptr) {
            Orv::SColorChart::SetInUse(&GuiTest::Chart());
            chart.reset();
        }
        gl.reset();
        GuiEnvironment::TearDown();
        std::error_code error;
        std::filesystem::current_path(m_previous_directory, error);
    }

    // One frame of `view` on black, drawn into the target.
    void drawView(Qvk::UICanvas* view) {
        graphics->begin();
        graphics->clear(Orv::SColorF(0.0f, 0.0f, 0.0f, 1.0f));
        view->paintInto(graphics);
        graphics->end();
        graphics->present();
    }
    // One frame of `view` on black, read back.
    TestSupport::Picture paintView(Qvk::UICanvas* view) {
        drawView(view);
        return TestSupport::ReadBack(target);
    }
    // paintView, the picture also written as `name` into the test-output folder.
    TestSupport::Picture paintView(Qvk::UICanvas* view, const std::string& name) {
        TestSupport::Picture picture = paintView(view);
        EXPECT_FALSE(picture.writePng(name).empty());
        return picture;
    }

    std::unique_ptr<TestSupport::HeadlessGL> gl;
    std::unique_ptr<Qvk::QvkColorChart> chart;
    Orv::SRenderTarget* target = nullptr;
    Orv::SGraphics* graphics = nullptr;
    std::unique_ptr<ProgramEditor> program;

private:
    unsigned m_width;
    unsigned m_height;
    bool m_program_chart;
    std::filesystem::path m_previous_directory;
};

} // namespace AppTest
