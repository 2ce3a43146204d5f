#pragma once

// The program's widgets in a shown headless window (tests/orvgui's fixture): pointer helpers that move,
// press and release as a real pointer does, frame by frame, and the run-time data folder as the working
// directory so that the widgets find their pictures under "resources/".

#include "app/services/ClassRegistration.h"
#include "orvcore/reflect/SClassFactory.h"
#include "tests/orvgui/HeadlessWindowTest.h"

#include <filesystem>
#include <system_error>

namespace AppTest {

class WidgetFixture : public GuiTest::HeadlessWindowTest {
protected:
    void SetUp() override {
        std::error_code error;
        m_previous_directory = std::filesystem::current_path(error);
        // The build lays resources/ out beside the test programs, as beside the program.
        std::filesystem::current_path(std::filesystem::read_symlink("/proc/self/exe").parent_path(), error);
        HeadlessWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        context().onMouseEnter(Orv::SVec2(1.0f, 1.0f));
        tick();
    }
    void TearDown() override {
        HeadlessWindowTest::TearDown();
        std::error_code error;
        std::filesystem::current_path(m_previous_directory, error);
    }

    void tick() { context().onTick(1.0f / 60.0f); }
    void moveTo(Orv::SVec2 at) {
        context().onMouseMove(at);
        tick();
        tick();
    }
    // The pointer comes in one unit away first, so the press finds the widget as the front control.
    void press(Orv::SVec2 at, Orv::EMouseButton button = Orv::EMouseButton::Left) {
        moveTo(at - Orv::SVec2(0.0f, 1.0f));
        moveTo(at);
        context().onMouseDown(button, at);
        tick();
    }
    void release(Orv::SVec2 at, Orv::EMouseButton button = Orv::EMouseButton::Left) {
        context().onMouseUp(button, at);
        tick();
    }
    // The class factory makes a `Widget` by `name` and it builds from its own default arguments.
    template <typename Widget> void expectMadeByName(const char* name) {
        Qvk::RegisterProgramClasses();
        Orv::SClass* widgetClass = Orv::SClassFactory::GetClass(name);
        ASSERT_NE(widgetClass, nullptr) << name;
        auto* widget = dynamic_cast<Widget*>(widgetClass->newInstance());
        ASSERT_NE(widget, nullptr) << name;
        Orv::SAbstractConstructArgs* args = widget->newConstructArgs();
        widget->construct(args);
        delete args;
        widget->destroyAll(false);
        application().cleanDeprecatedWidgets();
    }

private:
    std::filesystem::path m_previous_directory;
};

} // namespace AppTest
