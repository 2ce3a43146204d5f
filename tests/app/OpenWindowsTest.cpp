// The record of the windows the program keeps one of: one per class name, replaced by the next one, closed
// through the record, and read as none once the window has been deleted.

#include "app/services/OpenWindows.h"
#include "tests/orvgui/GuiTestEnvironment.h"

#include "orvgui/controls/SWindow.h"

#include <gtest/gtest.h>

namespace {

using Qvk::OpenWindows;

class OpenWindowsTest : public GuiTest::GuiEnvironment {
protected:
    static Orv::SWindow* MakeWindow() {
        auto* window = new Orv::SWindow();
        Orv::SWindow::ConstructArgs args = Orv::SWindow::MakeConstructArgs();
        window->construct(&args);
        return window;
    }
};

TEST_F(OpenWindowsTest, KeepsOneWindowPerClassUntilItIsClosedOrDeleted) {
    Orv::SWindow* first = MakeWindow();
    OpenWindows::Set("OpenWindowsTestA", first);
    EXPECT_EQ(OpenWindows::Get("OpenWindowsTestA"), first);
    EXPECT_EQ(OpenWindows::Get<Orv::SWindow>("OpenWindowsTestA"), first);
    EXPECT_EQ(OpenWindows::Get("OpenWindowsTestB"), nullptr);

    // Closing through the record destroys the window and forgets it at once.
    OpenWindows::Close("OpenWindowsTestA");
    EXPECT_TRUE(first->isDestroyed());
    EXPECT_EQ(OpenWindows::Get("OpenWindowsTestA"), nullptr);

    // A window closed elsewhere is still recorded until it is deleted at the end of the frame.
    Orv::SWindow* second = MakeWindow();
    Orv::SWindow* third = MakeWindow();
    OpenWindows::Set("OpenWindowsTestA", second);
    OpenWindows::Set("OpenWindowsTestB", third);
    second->destroyAll(false);
    EXPECT_EQ(OpenWindows::Get("OpenWindowsTestA"), second);
    application().cleanDeprecatedWidgets();
    EXPECT_EQ(OpenWindows::Get("OpenWindowsTestA"), nullptr);
    EXPECT_EQ(OpenWindows::Get("OpenWindowsTestB"), third) << "the other class's window stays";
    OpenWindows::Close("OpenWindowsTestA"); // nothing left to close

    OpenWindows::Close("OpenWindowsTestB");
    application().cleanDeprecatedWidgets();
    EXPECT_EQ(OpenWindows::Get("OpenWindowsTestB"), nullptr);
}

} // namespace
