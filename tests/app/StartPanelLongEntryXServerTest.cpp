// A recent-list entry far longer than the start panel is wide keeps to its row: its text ends in an
// ellipsis, nothing of the recent section reaches past the main window's edge, and a path of 100,000
// bytes still opens the panel (the overflow rule shortens a text by one character per layout pass).

#include "app/mainwindow/UIInitPanel.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/shell/Application.h"
#include "orvapp/richtext/STextBlock.h"
#include "orvapp/window/SAppWindow.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/widget/SLabel.h"
#include "tests/app/ApplicationXServerFixture.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The first label below `widget`, or null.
Orv::SLabel* FirstLabel(Orv::SWidget* widget) {
    if (auto* label = dynamic_cast<Orv::SLabel*>(widget)) {
        return label;
    }
    for (Orv::SWidget* child : widget->getChildren()) {
        if (Orv::SLabel* found = FirstLabel(child)) {
            return found;
        }
    }
    return nullptr;
}

// The text a label shows (its laid-out copy, which the overflow rule shortens).
struct ShownText : Orv::SLabel {
    static std::string Of(const Orv::SLabel& label) {
        Orv::STextBlock::Span* (Orv::SLabel::*span)() const = &ShownText::getSpan;
        Orv::STextBlock::Span* shown = (label.*span)();
        return shown != nullptr ? shown->getText().data() : "(no span)";
    }
};

class StartPanelLongEntryXServerTest : public AppTest::ApplicationXServerFixture {
protected:
    StartPanelLongEntryXServerTest() : ApplicationXServerFixture({"import"}) {}

    Qvk::UIInitPanel* panel() const {
        for (Orv::SWidget* child : m_app->getMainWindow()->getContentHost()->getChildren()) {
            if (auto* found = dynamic_cast<Qvk::UIInitPanel*>(child); found != nullptr && !found->isDestroyed()) {
                return found;
            }
        }
        return nullptr;
    }
};

TEST_F(StartPanelLongEntryXServerTest, ALongRecentEntryEndsInAnEllipsisInsideTheWindow) {
    // 100,000 bytes of path (a list edited by hand or merged by a sync tool), then two short entries.
    const std::string longPath = "/music/" + std::string(100000, 'x') + ".qvp";
    std::filesystem::create_directories(dataFolder());
    {
        std::ofstream out(dataFolder() + "/RecentProjects.list");
        out << longPath << "\n/music/Waltz.qvp\n/music/中文曲.qvp\n";
    }
    ASSERT_TRUE(startToMainWindow());
    Qvk::UIMainWindow* window = m_app->getMainWindow();
    ASSERT_TRUE(caughtUp(window));
    ASSERT_TRUE(pumpUntil([&] { return m_app->getLaunchWindow() == nullptr; }));
    Qvk::UIInitPanel* shown = panel();
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->getRecentList()->getChildren().size(), 3);
    pumpFrames(4);

    const std::string picture = (TestSupport::TestOutputDir() / "StartPanel_LongRecentEntry.png").string();
    s_server->run({"import", "-window", "root", "png32:" + picture});

    const auto rightOf = [](Orv::SWidget* widget) {
        return widget->getGeometry().getAbsolutePosition().x + widget->getGeometry().getSize().x;
    };
    const float right = window->getGeometry().getSize().x;
    Orv::SWidget* entry = shown->getRecentList()->getChildren()[0];
    EXPECT_LE(rightOf(entry), right) << "the entry reaches past the window";
    EXPECT_LE(rightOf(shown->getRecentList()), right);
    Orv::SLabel* label = FirstLabel(entry);
    ASSERT_NE(label, nullptr);
    EXPECT_LE(rightOf(label), right);
    const std::string shownText = ShownText::Of(*label);
    EXPECT_LT(shownText.size(), 400u);
    EXPECT_EQ(shownText.rfind("/music/xxx", 0), 0u) << shownText;
    EXPECT_EQ(shownText.substr(shownText.size() - 2), "..") << shownText;
    // The full path stays the entry's: a double click opens it.
    EXPECT_EQ(std::string(entry->getIDName().data()), longPath);
    // The short entries are shown whole.
    Orv::SLabel* waltz = FirstLabel(shown->getRecentList()->getChildren()[1]);
    ASSERT_NE(waltz, nullptr);
    EXPECT_EQ(std::string(waltz->getText().data()), "/music/Waltz.qvp");
}

} // namespace
