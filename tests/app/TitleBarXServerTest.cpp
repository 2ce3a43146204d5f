// The main window's own title bar at every interface scale the preferences offer, in the running application
// on the private X server (maximised on its 1280 x 800 screen): the menu titles, the file name, the transport
// controls, the generate button and the window buttons each keep their own stretch of the bar. A screenshot
// per scale.

#include "app/mainwindow/UIMainWindow.h"
#include "app/shell/Application.h"
#include "orvapp/window/SAppWindow.h"
#include "orvcore/geometry/SRectF.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SMenuBar.h"
#include "orvgui/controls/STextEditBox.h"
#include "orvgui/style/EInvalidFlag.h"
#include "orvgui/style/SWidget_Style.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_30Note.h"
#include "qvkeditor/project/Project.h"
#include "tests/app/ApplicationXServerFixture.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class TitleBarXServerTest : public AppTest::ApplicationXServerFixture {
protected:
    TitleBarXServerTest() : ApplicationXServerFixture({"import"}) {}

    Qvk::UIMainWindow* mainWindow() const { return m_app->getMainWindow(); }

    // The stretch of the window a widget takes, in pixels.
    static Orv::SRectF Span(const Orv::SWidget* widget) { return widget->getGeometry().getPixelRect(); }
};

TEST_F(TitleBarXServerTest, NoControlLiesOverAnotherAtAnyScale) {
    ASSERT_TRUE(startToMainWindow());
    ASSERT_TRUE(pumpUntil([&] { return m_app->getLaunchWindow() == nullptr; }));
    ASSERT_NE(m_app->getEditor()->newProjectFromInstrumnetClass(
                  Qvk::Instrument_Preset_PaperStripMusicBox_30Note::StaticClass()),
              nullptr);
    // A long name, as a user's own file may have.
    m_app->setCurrentProjectPath(
        Orv::U8String("/home/user/音乐/摇篮曲 - Lullaby for the thirty-note box, second arrangement (final).qvp"));
    m_app->getEditor()->getProject()->markModified();
    Qvk::UIMainWindow* window = mainWindow();
    ASSERT_NE(window, nullptr);
    const std::string xid = xidOf(window->getAppWindow());

    for (const float scale : {1.0f, 1.5f, 2.0f, 1.0f}) { // and back
        SCOPED_TRACE(scale);
        // As the preferences' 界面缩放 sets it.
        m_app->setDpiMultiplier(scale);
        window->invalidate(Orv::EInvalidFlag::Paint | Orv::EInvalidFlag::Layout, false);
        ASSERT_TRUE(pumpUntil([&] {
            return window->getFileNameBox()->getGeometry().getLayoutScale() == scale &&
                   window->getTransportBar()->getGeometry().getSize().x > 0.0f;
        }));
        tickFrames(4);
        const std::string name = "TitleBarXServerTest_" + std::to_string(static_cast<int>(scale * 10.0f));
        s_server->run({"import", "-window", xid, "png32:" + (TestSupport::TestOutputDir() / (name + ".png")).string()});

        // The name, where it shows, stands right of the menu titles and ends before the transport controls (its
        // row cuts off the rest).
        const Orv::SWidget* row = window->getFileNameBox()->getParent();
        const Orv::SRectF menus = Span(window->getMenuBar());
        const Orv::SRectF transport = Span(window->getTransportBar());
        Orv::SRectF shown = Span(row);
        shown.right = std::min(shown.right, Span(window->getFileNameBox()).right);
        if (row->getStyle()->getVisibility() == Orv::EVisibility::Visible) {
            EXPECT_LE(menus.right, shown.left + 0.5f);
            EXPECT_LE(shown.right, transport.left + 0.5f) << "the file name runs into the transport";
        } else {
            EXPECT_LT(transport.left - menus.right, 60.0f * scale) << "hidden although there was room";
        }
        // Nothing lies over another: the transport between the menu titles and the generate button.
        const Orv::SRectF generate = Span(window->getGenerateButton());
        EXPECT_LE(menus.right, transport.left + 0.5f) << "the transport lies over the menu titles";
        EXPECT_LE(transport.right, generate.left + 0.5f) << "the transport lies over the generate button";
        EXPECT_LE(generate.right, Span(window->getMinimizeWindowButton()).left + 0.5f);
        if (scale == 1.0f) {
            EXPECT_EQ(row->getStyle()->getVisibility(), Orv::EVisibility::Visible);
            EXPECT_GT(shown.right - shown.left, 100.0f) << "most of the name shows";
        }
    }
}

} // namespace
