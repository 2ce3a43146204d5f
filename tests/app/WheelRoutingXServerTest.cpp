// Wheel notches that follow a pointer move at once, in the running application on the private X server: xdotool
// moves the pointer and turns the wheel in one command, so the move and the notch reach the program in one batch
// of events, and each notch must land on the widget the pointer arrived at, in the main window and in a pop-up.

#include "app/editor/UIMidiPanel.h"
#include "app/editor/UIProjectEditor.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/pianoroll/UIMidiView.h"
#include "app/shell/Application.h"
#include "orvgui/controls/SComboBox.h"
#include "orvgui/controls/SComboMenuWindow.h"
#include "orvgui/controls/SSpinBox.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SGuiContext.h"
#include "orvgui/widget/SPointerEvent.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/instrument/FixedInstrument.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_30Note.h"
#include "tests/app/ApplicationXServerFixture.h"
#include "tests/app/QuietContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

using Orv::SVec2;

// xdotool's wheel buttons: 4 turns it away from the user (one step up a list), 5 towards the user.
constexpr const char* WheelForward = "4";
constexpr const char* WheelBack = "5";
// The grid chooser's entries: "1/8" is where a new project starts, "关闭" is the last.
constexpr unsigned GridEighth = 3;
constexpr unsigned GridOff = 14;

// Whether `inner` is `widget` or lies inside it.
bool WidgetIsIn(const Orv::SWidget* inner, const Orv::SWidget* widget) {
    for (const Orv::SWidget* at = inner; at != nullptr; at = at->getParent()) {
        if (at == widget) {
            return true;
        }
    }
    return false;
}

class WheelRoutingXServerTest : public AppTest::ApplicationXServerFixture {
protected:
    // The application with a new project of the 30-note music box, its MIDI panel laid out.
    void SetUp() override {
        ApplicationXServerFixture::SetUp();
        if (!started()) {
            return;
        }
        ASSERT_TRUE(startToMainWindow());
        m_frames = std::make_unique<AppTest::FrameCounter>();
        m_xid = xidOf(window()->getAppWindow());
        auto* instrument = dynamic_cast<Qvk::FixedInstrument*>(
            Qvk::Instrument_Preset_PaperStripMusicBox_30Note::StaticClass()->newInstance());
        ASSERT_NE(instrument, nullptr);
        ASSERT_NE(m_app->getEditor()->newProject(instrument), nullptr);
        ASSERT_TRUE(pumpUntil([&] { return panel() != nullptr && panel()->getGeometry().getSize().x > 0.0f; }));
        ASSERT_TRUE(caughtUp(window()));
        settle(window());
    }

    Qvk::UIMainWindow* window() const { return m_app->getMainWindow(); }
    Qvk::UIMidiPanel* panel() const {
        Qvk::UIProjectEditor* editor = window() != nullptr ? window()->getProjectEditor() : nullptr;
        return editor != nullptr ? editor->getMidiPanel() : nullptr;
    }
    Orv::SComboBox* grid() const { return panel()->getGridComboBox(); }

    // Pumps until the window that shows `widget` has done what was asked of it and no transition runs there.
    void settle(Orv::SWidget* widget) {
        Orv::SGuiContext* context = Orv::SGuiApplication::ContextOf(widget);
        ASSERT_NE(context, nullptr);
        EXPECT_TRUE(m_frames->pumpUntil(*m_app, 1, [&] { return AppTest::IsQuiet(context); })) << "the window settles";
    }
    static SVec2 Centre(const Orv::SWidget* widget) {
        return widget->getGeometry().getAbsolutePosition() + widget->getGeometry().getSize() * 0.5f;
    }
    // Moves the X pointer onto `widget` of the window `xid` and waits until the widget's window has sent its
    // pointer notifications there: the hover chain, which a frame's pointer pass brings after the front widget,
    // starts inside the widget.
    void hover(Orv::SWidget* widget, const std::string& xid) {
        pointAt(widget, xid);
        const Orv::SGuiContext* context = Orv::SGuiApplication::ContextOf(widget);
        EXPECT_TRUE(pumpUntil([&] {
            const Orv::SArray<Orv::SWidget*>& chain = context->getHoverChain();
            return !chain.empty() && WidgetIsIn(chain[0], widget);
        })) << "the pointer's hover never reached "
            << widget->getIDName().data();
    }
    // The pointer moves onto `to` (in the window `xid`) and the wheel turns one notch there, in one xdotool
    // command; returns once the program has handled both.
    void moveAndNotch(const Orv::SWidget* to, const std::string& xid, const char* button) {
        const SVec2 at = Centre(to);
        s_server->xdotool({"mousemove", "--window", xid, std::to_string(static_cast<int>(std::lround(at.x))),
                           std::to_string(static_cast<int>(std::lround(at.y))), "click", button});
        settleInput();
    }

    std::string m_xid;
    std::unique_ptr<AppTest::FrameCounter> m_frames;
};

TEST_F(WheelRoutingXServerTest, ANotchRightAfterAMoveLandsWhereThePointerArrived) {
    Qvk::UIMidiView* roll = panel()->getMidiView();
    Orv::SSpinBox* tempo = window()->getBpmSpinBox();
    ASSERT_NE(roll, nullptr);
    ASSERT_NE(tempo, nullptr);
    ASSERT_EQ(grid()->getSelectedId(), GridEighth);
    // The roll and the tempo box count the notches they hear; the grid chooser shows them in its choice.
    int rollNotches = 0;
    int tempoNotches = 0;
    roll->setMouseWheel(Orv::SControlWidget::PointerDelegate([&](const Orv::SPointerEvent&) { ++rollNotches; }));
    tempo->setMouseWheel(Orv::SControlWidget::PointerDelegate([&](const Orv::SPointerEvent&) { ++tempoNotches; }));

    // Eleven notches towards the user, each right after arriving from the roll or the tempo box, walk the grid
    // from "1/8" down to "关闭"; the widget the pointer came from hears none of them.
    for (unsigned notch = 1; notch <= GridOff - GridEighth; ++notch) {
        Orv::SWidget* from = notch % 2 == 1 ? static_cast<Orv::SWidget*>(roll) : tempo;
        hover(from, m_xid);
        moveAndNotch(grid(), m_xid, WheelBack);
        EXPECT_EQ(grid()->getSelectedId(), GridEighth + notch)
            << "notch " << notch << " arriving from " << (from == roll ? "the roll" : "the tempo box");
    }
    EXPECT_EQ(grid()->getSelectedId(), GridOff) << "eleven notches reach 关闭";
    EXPECT_FALSE(panel()->gridEnabled);
    EXPECT_EQ(rollNotches, 0);
    EXPECT_EQ(tempoNotches, 0);

    // Away from the grid chooser, a notch forward would take it back up from "关闭" had it gone there.
    struct Hop {
        const char* name;
        Orv::SWidget* from;
        Orv::SWidget* to;
        int rollNotches;
        int tempoNotches;
    };
    const Hop hops[] = {
        {"grid chooser to roll", grid(), roll, 1, 0},
        {"roll to tempo box", roll, tempo, 1, 1},
        {"grid chooser to tempo box", grid(), tempo, 1, 2},
        {"tempo box to roll", tempo, roll, 2, 2},
    };
    for (const Hop& hop : hops) {
        hover(hop.from, m_xid);
        moveAndNotch(hop.to, m_xid, WheelForward);
        EXPECT_EQ(rollNotches, hop.rollNotches) << hop.name;
        EXPECT_EQ(tempoNotches, hop.tempoNotches) << hop.name;
        EXPECT_EQ(grid()->getSelectedId(), GridOff) << hop.name;
    }
}

TEST_F(WheelRoutingXServerTest, ANotchRightAfterAMoveIntoAPopUpScrollsItsList) {
    // The grid chooser's list opens above it; the pointer stays on the chooser in the main window.
    hover(grid(), m_xid);
    s_server->xdotool({"click", "1"});
    settleInput();
    Orv::SComboMenuWindow* list = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        list = dynamic_cast<Orv::SComboMenuWindow*>(m_app->getPopupedWindow());
        return list != nullptr && list->getAppWindow() != nullptr && mapped(xidOf(list->getAppWindow())) &&
               list->getRows() != nullptr && list->getRows()->getChildren().size() == grid()->getOptions().size() &&
               list->getRows()->getChild(0)->getGeometry().getSize().y > 0.0f;
    })) << "the list opens";
    settle(list);
    const std::string listId = xidOf(list->getAppWindow());
    Orv::SVerticalBox* rows = list->getRows();
    ASSERT_GT(rows->getGeometry().getSize().y, list->getGeometry().getSize().y) << "the list is taller than its window";
    hover(grid(), m_xid);

    // Each notch comes at once after the move from the chooser onto a row of the list, and scrolls the list (the
    // rows move) while the chooser keeps its choice: back towards the user first, then forward again.
    const auto top = [&] { return rows->getChild(0)->getGeometry().getAbsolutePosition().y; };
    for (const char* button : {WheelBack, WheelForward}) {
        const float before = top();
        moveAndNotch(list, listId, button);
        settle(list);
        EXPECT_NE(top(), before) << "button " << button << ": the list did not scroll";
        EXPECT_EQ(grid()->getSelectedId(), GridEighth) << "button " << button << " went to the chooser";
        ASSERT_NE(m_app->getPopupedWindow(), nullptr) << "the list closed";
        hover(grid(), m_xid);
    }
}

} // namespace
