// The combo box end to end on a private X server (Xvfb with openbox), driven with xdotool and read with
// xwininfo: a click on the box opens its list as an override-redirect window right below it, left edges
// aligned; a click on a row reports that row's index to the delegate and takes the list off the screen.

#include "tests/orvgui/GuiXServerFixture.h"

#include "orvapp/text/SFontCollection.h"
#include "orvapp/window/SAppWindow.h"
#include "orvgui/controls/SComboBox.h"
#include "orvgui/controls/SComboMenuWindow.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/controls/SWindow.h"
#include "orvgui/style/SComboBox_Style.h"
#include "orvgui/style/SComboMenuWindow_Style.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestFonts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

using namespace Orv;

namespace {

class ComboBoxXServerTest : public GuiXServerFixture {
protected:
    ComboBoxXServerTest() : GuiXServerFixture(GuiStart::Plain) {}
};

TEST_F(ComboBoxXServerTest, AClickOpensTheListBelowAndARowReachesTheDelegate) {
    SWindow::ConstructArgs windowArgs = SWindow::MakeConstructArgs();
    windowArgs.title = U8String("Quavertonwick combo box");
    windowArgs.position = SVec2(100.0f, 100.0f);
    windowArgs.size = SVec2(400.0f, 300.0f);
    TestSupport::AddCjkFont(); // before any label
    embedResources();          // the arrow
    SWindow* window = make<SWindow>(windowArgs);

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
    window->addWidget(box);

    window->show();
    const std::string windowId = xidOf(window->getAppWindow());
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
        list = dynamic_cast<SComboMenuWindow*>(m_app->getPopupedWindow());
        return list != nullptr && list->getAppWindow() != nullptr;
    })) << "the click opened no list";
    const std::string listId = xidOf(list->getAppWindow());
    ASSERT_TRUE(pumpUntil([&] { return mapped(listId); })) << "the list never showed";

    // Right below the box, left edges aligned, as wide as the box, over everything.
    const std::string windowInfo = s_server->run({"xwininfo", "-id", windowId});
    const std::string listInfo = s_server->run({"xwininfo", "-id", listId});
    EXPECT_NE(listInfo.find("Override Redirect State: yes"), std::string::npos) << listInfo;
    const TestSupport::XWindowRect windowRect = TestSupport::ParseXwininfo(windowInfo);
    const TestSupport::XWindowRect listRect = TestSupport::ParseXwininfo(listInfo);
    const int windowX = windowRect.x;
    const int windowY = windowRect.y;
    EXPECT_EQ(listRect.x, windowX + boxX) << windowInfo << listInfo;
    EXPECT_EQ(listRect.y, windowY + boxBottom) << windowInfo << listInfo;
    EXPECT_EQ(listRect.width, 150) << listInfo;
    EXPECT_EQ(m_app->getPopupedWindow(), list) << "the opening click closed the list again";

    // What the screen shows once the list has faded in, for the eye.
    EXPECT_TRUE(pumpUntil([&] { return list->getStyle()->getOpacity() == 1.0f; })) << "the list never faded in";
    settleInput();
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
    EXPECT_EQ(m_app->getPopupedWindow(), nullptr);
    EXPECT_TRUE(pumpUntil([&] { return !mapped(listId); })) << "the list is still on screen";
}

} // namespace
