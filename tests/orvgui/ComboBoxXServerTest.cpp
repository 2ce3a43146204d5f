// The combo box end to end on a private X server (Xvfb with openbox), driven with xdotool and read with
// xwininfo: a click on the box opens its list as an override-redirect window right below it, left edges
// aligned; a click on a row reports that row's index to the delegate and takes the list off the screen.

#include "orvapp/platform/PlatformApplication.h"
#include "orvapp/text/SFontCollection.h"
#include "orvapp/window/SAppWindow.h"
#include "orvcore/reflect/SReflectSystem.h"
#include "orvgui/controls/SComboBox.h"
#include "orvgui/controls/SComboMenuWindow.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/controls/SWindow.h"
#include "orvgui/resource/SEmbeddedResources.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/style/SComboBox_Style.h"
#include "orvgui/style/SComboMenuWindow_Style.h"
#include "orvgui/widget/SGuiApplication.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPng.h"
#include "tests/support/XServer.h"
#include "tests/support/XWindowProbe.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Orv;
using TestSupport::XServer;

namespace {

const char* const kFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// A number that xwininfo prints after `label`, or -1 when it is missing.
int Field(const std::string& info, const std::string& label) {
    const size_t at = info.find(label);
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + label.size());
}

class ComboBoxXServerTest : public testing::Test {
protected:
    static void SetUpTestSuite() { s_server = new XServer(); }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
    }

    void SetUp() override {
        QVK_SKIP_WITHOUT_X(*s_server);
        TestSupport::KeepGLDriverLoaded();
        m_environment.set("DISPLAY", s_server->display());
        m_environment.set("SDL_VIDEODRIVER", "x11");
        m_gui = std::make_unique<SGuiApplication>();
        ASSERT_TRUE(PlatformApplication::Get()->hasVideo()) << SDL_GetError();
        m_gl = std::make_unique<TestSupport::HeadlessGL>();
        ASSERT_TRUE(m_gl->ok()) << m_gl->log();
        SColorChart::SetInUse(&m_chart);
        SReflectSystem::Init(false);
    }
    void TearDown() override {
        if (m_gui != nullptr) {
            m_gui->closePopupWindow();
        }
        if (m_window != nullptr && !m_window->isDestroyed()) {
            m_window->close();
            m_window->destroyAll(false);
        }
        if (m_gui != nullptr) {
            m_gui->cleanDeprecatedWidgets();
        }
        m_resources.reset();
        m_gui.reset();
        SColorChart::SetInUse(nullptr);
        m_gl.reset();
    }

    bool pumpUntil(const std::function<bool()>& done, double seconds = 10.0) {
        return TestSupport::PumpUntil(*m_gui, done, seconds);
    }
    static bool mapped(const std::string& xid) { return TestSupport::IsMapped(*s_server, xid); }

    // Moves the pointer to a window point in two steps, so that the controls there hear a move, and waits
    // until `arrived` holds.
    bool pointAt(const std::string& xid, int x, int y, const std::function<bool()>& arrived) {
        s_server->xdotool({"mousemove", "--window", xid, std::to_string(x - 2), std::to_string(y)});
        pumpUntil([] { return false; }, 0.1);
        s_server->xdotool({"mousemove", "--window", xid, std::to_string(x), std::to_string(y)});
        return pumpUntil(arrived);
    }

    static XServer* s_server;
    TestSupport::ScopedEnvironment m_environment;
    std::unique_ptr<TestSupport::HeadlessGL> m_gl;
    SColorChart m_chart;
    std::unique_ptr<SGuiApplication> m_gui;
    SWindow* m_window = nullptr;
    std::unique_ptr<SEmbeddedResources> m_resources; // the arrow; outlives the widgets
};

XServer* ComboBoxXServerTest::s_server = nullptr;

TEST_F(ComboBoxXServerTest, AClickOpensTheListBelowAndARowReachesTheDelegate) {
    SWindow::ConstructArgs windowArgs = SWindow::MakeConstructArgs();
    windowArgs.title = U8String("Quavertonwick combo box");
    windowArgs.position = SVec2(100.0f, 100.0f);
    windowArgs.size = SVec2(400.0f, 300.0f);
    if (std::filesystem::exists(kFont)) {
        // Before any label: a span takes the collection's default face when it is made.
        static const bool added = [] {
            SFontCollection::AddFontFile(U8String(kFont));
            return true;
        }();
        (void)added;
    }
    m_resources = std::make_unique<SEmbeddedResources>();
    m_window = new SWindow();
    m_window->construct(&windowArgs);

    SComboBox::ConstructArgs args = SComboBox::MakeConstructArgs();
    for (const char* name : {"Music box", "Celesta", "Glockenspiel"}) {
        args.m_options.append(SComboBoxOption(U8String(name), U8String(), false));
    }
    std::vector<unsigned> chosen;
    args.m_selected = SComboBox::SelectedDelegate([&](unsigned index) { chosen.push_back(index); });
    if (auto* style = dynamic_cast<SComboBox_Style*>(args.style.get())) {
        style->Width(150.0f, true).Height(24.0f, true).HAlign(EHAlign::Left, true).VAlign(EVAlign::Top, true);
        style->Margin(SRectF(30.0f, 40.0f, 0.0f, 0.0f), true);
    }
    auto* box = new SComboBox();
    box->construct(&args);
    m_window->addWidget(box);

    m_window->show();
    const std::string windowId = TestSupport::XidOf(m_window->getAppWindow());
    ASSERT_TRUE(pumpUntil([&] { return mapped(windowId); })) << "the window never showed";
    s_server->xdotool({"windowactivate", "--sync", windowId});
    ASSERT_TRUE(pumpUntil([&] { return box->getGeometry().getSize().x > 0.0f; })) << "the box was never laid out";

    // The box's rectangle in the window (units are pixels on a plain Xvfb).
    const SRectF rect = box->getGeometry().getRect();
    const int boxX = static_cast<int>(std::lround(rect.left));
    const int boxY = static_cast<int>(std::lround(rect.top));
    const int boxBottom = static_cast<int>(std::lround(rect.bottom));
    ASSERT_TRUE(pointAt(windowId, boxX + 40, boxY + 12, [&] { return box->isMouseEnter(); }))
        << "the pointer never reached the box";
    ASSERT_TRUE(s_server->xdotool({"click", "1"}));
    SComboMenuWindow* list = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        list = dynamic_cast<SComboMenuWindow*>(m_gui->getPopupedWindow());
        return list != nullptr && list->getAppWindow() != nullptr;
    })) << "the click opened no list";
    const std::string listId = TestSupport::XidOf(list->getAppWindow());
    ASSERT_TRUE(pumpUntil([&] { return mapped(listId); })) << "the list never showed";

    // Right below the box, left edges aligned, as wide as the box, over everything.
    const std::string windowInfo = s_server->run({"xwininfo", "-id", windowId});
    const std::string listInfo = s_server->run({"xwininfo", "-id", listId});
    EXPECT_NE(listInfo.find("Override Redirect State: yes"), std::string::npos) << listInfo;
    const int windowX = Field(windowInfo, "Absolute upper-left X:");
    const int windowY = Field(windowInfo, "Absolute upper-left Y:");
    EXPECT_EQ(Field(listInfo, "Absolute upper-left X:"), windowX + boxX) << windowInfo << listInfo;
    EXPECT_EQ(Field(listInfo, "Absolute upper-left Y:"), windowY + boxBottom) << windowInfo << listInfo;
    EXPECT_EQ(Field(listInfo, "Width:"), 150) << listInfo;
    EXPECT_EQ(m_gui->getPopupedWindow(), list) << "the opening click closed the list again";

    // What the screen shows once the list has faded in, for the eye.
    EXPECT_TRUE(pumpUntil([&] { return list->getStyle()->getOpacity() == 1.0f; })) << "the list never faded in";
    pumpUntil([] { return false; }, 0.2);
    if (!TestSupport::FindTool("import").empty()) {
        const std::string path = (TestSupport::TestOutputDir() / "ComboBoxXServerTest_OpenList.png").string();
        s_server->run({"import", "-window", "root", "-crop",
                       "300x200+" + std::to_string(windowX) + "+" + std::to_string(windowY), "png32:" + path});
    }

    // A click on the second row chooses it.
    ASSERT_EQ(list->getRows()->getChildren().size(), 3);
    auto* row = static_cast<SControlWidget*>(list->getRows()->getChild(1));
    const SRectF rowRect = row->getGeometry().getRect();
    ASSERT_TRUE(pointAt(listId, static_cast<int>(rowRect.left + 30.0f),
                        static_cast<int>((rowRect.top + rowRect.bottom) / 2.0f), [&] { return row->isMouseEnter(); }))
        << "the pointer never reached the row";
    ASSERT_TRUE(s_server->xdotool({"click", "1"}));
    EXPECT_TRUE(pumpUntil([&] { return !chosen.empty(); })) << "the row click reached no delegate";
    EXPECT_EQ(chosen, (std::vector<unsigned>{1}));
    EXPECT_EQ(box->getSelectedId(), 1u);
    EXPECT_STREQ(box->getText()->getText().data(), "Celesta");
    EXPECT_EQ(m_gui->getPopupedWindow(), nullptr);
    EXPECT_TRUE(pumpUntil([&] { return !mapped(listId); })) << "the list is still on screen";
}

} // namespace
