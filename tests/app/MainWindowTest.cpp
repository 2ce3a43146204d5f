/*
 * Builds the main window with its default construction arguments at 1280 x 720 on the test X
 * server and checks its title, its minimum size and that it accepts dropped files. It then shows
 * the window maximised and checks that the minimum size reached the server's size hints. Once the
 * window has taken the screen's size, it saves a screenshot. Last, it registers the program's
 * classes and finds the window's class under the name "UIMainWindow", whose parent is "SWindow".
 */
#include "app/mainwindow/UIMainWindow.h"
#include "app/mainwindow/UIMainWindow_Style.h"
#include "app/services/ClassRegistration.h"

#include "orvcore/reflect/SClassFactory.h"
#include "tests/orvgui/GuiXServerFixture.h"
#include "tests/support/TestPng.h"

#include <gtest/gtest.h>

namespace {

class MainWindowTest : public GuiXServerFixture {
protected:
    MainWindowTest() : GuiXServerFixture(GuiStart::Initialised) {}
};

// The minimum size is read again after mapping to show that showing the window leaves the style's
// value unchanged.
TEST_F(MainWindowTest, CarriesTheProgramsConstructionArguments) {
    Qvk::UIMainWindow::ConstructArgs args = Qvk::UIMainWindow::MakeConstructArgs();
    args.size = Orv::SVec2(1280.0f, 720.0f);
    auto* window = make<Qvk::UIMainWindow>(args);
    ASSERT_NE(window->getStyle(), nullptr) << "the window's style is a UIMainWindow_Style";
    EXPECT_STREQ(window->getTitle().data(), "Quavertonwick");
    EXPECT_EQ(window->getStyle()->getMinWindowSize(), Orv::SVec2(1000.0f, 500.0f));
    EXPECT_TRUE(window->getStyle()->getAllowFileDrop());
    // The returned X window id is what the xprop, geometry and pumpUntil checks below address.
    const std::string id = showMapped(window, Orv::EWindowShowMode::Maximized);
    EXPECT_EQ(window->getStyle()->getMinWindowSize(), Orv::SVec2(1000.0f, 500.0f));
    const std::string hints = s_server->run({"xprop", "-id", id, "WM_NORMAL_HINTS"});
    EXPECT_NE(hints.find("minimum size: 1000 by 500"), std::string::npos) << hints;

    // Maximised by the manager after the map: the window has taken the screen's size and drawn it.
    ASSERT_TRUE(pumpUntil([&] {
        const TestSupport::XWindowRect rect = geometry(id);
        return window->getAppWindow()->isMaximized() &&
               rect.width == static_cast<int>(window->getGeometry().getSize().x) &&
               rect.height == static_cast<int>(window->getGeometry().getSize().y);
    }));
    // Extra frames let the new size finish drawing before the root window is captured.
    pumpFrames(4);
    s_server->run({"import", "-window", "root",
                   "png32:" + (TestSupport::TestOutputDir() / "MainWindowTest_Maximised.png").string()});
    // The class lookup below runs only after this registration, and ASSERT_NE stops the test
    // before getParent if the name is not found.
    Qvk::RegisterProgramClasses();
    Orv::SClass* cls = Orv::SClassFactory::GetClass("UIMainWindow");
    ASSERT_NE(cls, nullptr);
    EXPECT_STREQ(cls->getParent()->getName(), "SWindow");
}

} // namespace
