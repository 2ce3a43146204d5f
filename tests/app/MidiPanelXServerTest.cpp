// The MIDI panel in the running application on the private X server, driven with xdotool: Ctrl+wheel and
// Shift+wheel zoom the piano roll, right and middle drags pan it, the scroll arrows scroll one beat (and keep
// scrolling while held), the lane handle stops at 10 and 200 pixels, the scroll bar's thumb follows presses
// and drags and holds auto-follow off while dragged; the problem-note row and the follow card.

#include "app/editor/UIMidiPanel.h"
#include "app/editor/UIMidiViewScrollBar.h"
#include "app/editor/UIProjectEditor.h"
#include "app/editor/UIStatusBtns.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/pianoroll/UIMidiView.h"
#include "app/shell/Application.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SStackBox_Style.h"
#include "orvgui/widget/SBorder.h"
#include "orvgui/widget/SLabel.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/instrument/Instrument.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_30Note.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"
#include "tests/app/ApplicationXServerFixture.h"
#include "tests/app/QuietContext.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using Orv::SVec2;

class MidiPanelXServerTest : public AppTest::ApplicationXServerFixture {
protected:
    MidiPanelXServerTest() : ApplicationXServerFixture({"import"}) {}

    // The application with a new project of the 30-note box, its MIDI panel laid out.
    void open() {
        ASSERT_TRUE(startToMainWindow());
        ASSERT_NE(m_app->getEditor()->newProjectFromInstrumnetClass(
                      Qvk::Instrument_Preset_PaperStripMusicBox_30Note::StaticClass()),
                  nullptr);
        ASSERT_TRUE(pumpUntil([&] { return editor() != nullptr && editor()->getMidiPanel() != nullptr; }));
        // A song long enough that playback does not reach its end during a test.
        Qvk::Project* project = m_app->getEditor()->getProject();
        project->getArrangedTracks()[0]->addEvent(new Qvk::Track::NoteEvent(72, 0, 96 * 4 * 400));
        project->reorder();
        settle();
        m_xid = xidOf(m_app->getMainWindow()->getAppWindow());
        s_server->xdotool({"windowactivate", "--sync", m_xid});
        ASSERT_TRUE(pumpUntil([&] { return TestSupport::HasKeyboardFocus(m_xid); })) << "the keys reach the window";
    }

    Qvk::UIProjectEditor* editor() const { return m_app->getMainWindow()->getProjectEditor(); }
    Qvk::UIMidiPanel* panel() const { return editor()->getMidiPanel(); }
    Qvk::UIMidiView* view() const { return panel()->getMidiView(); }

    // The middle of `widget`, or a point at `fraction` of its size, in window units.
    static SVec2 pointOf(const Orv::SWidget* widget, SVec2 fraction = SVec2(0.5f, 0.5f)) {
        return widget->getGeometry().getAbsolutePosition() + widget->getGeometry().getSize() * fraction;
    }
    void moveTo(SVec2 at) {
        s_server->xdotool({"mousemove", "--window", m_xid, std::to_string(static_cast<int>(at.x)),
                           std::to_string(static_cast<int>(at.y))});
        takeInput();
    }
    void button(const char* action, const char* which) { sendButton(action, which); }
    // Presses `which` at `from`, moves to `to` in steps, releases there.
    void drag(SVec2 from, SVec2 to, const char* which, int steps = 6) {
        moveTo(from);
        button("mousedown", which);
        for (int i = 1; i <= steps; ++i) {
            moveTo(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
        }
        button("mouseup", which);
    }
    void wheelWith(const char* modifier, SVec2 at) {
        moveTo(at);
        s_server->xdotool({"keydown", modifier});
        takeInput();
        button("click", "4"); // one notch up
        s_server->xdotool({"keyup", modifier});
        takeInput();
    }
    void screenshot(const std::string& name) const {
        const std::string path = (TestSupport::TestOutputDir() / (name + ".png")).string();
        s_server->run({"import", "-window", "root", "png32:" + path});
    }

    std::string m_xid;
};

TEST_F(MidiPanelXServerTest, WheelZoomPanArrowsLaneAndScrollBar) {
    ASSERT_NO_FATAL_FAILURE(open());
    const float ppq = static_cast<float>(m_app->getEditor()->getProject()->getPPQ());
    const SVec2 middle = pointOf(view());

    // Ctrl+wheel zooms the time, Shift+wheel the rows, each by a tenth.
    const SVec2 zoom = view()->zoom;
    wheelWith("Control_L", middle);
    EXPECT_NEAR(view()->zoom.x, zoom.x * 1.1f, 1e-4);
    EXPECT_FLOAT_EQ(view()->zoom.y, zoom.y);
    wheelWith("Shift_L", middle);
    EXPECT_NEAR(view()->zoom.y, zoom.y * 1.1f, 1e-4);
    screenshot("MidiPanelXServerTest_Zoomed");

    // A right drag to the left scrolls to later times by the same distance; a middle drag comes back.
    const float before = view()->offset.x;
    drag(middle, middle - SVec2(120.0f, 0.0f), "3");
    EXPECT_NEAR(view()->offset.x, before - 120.0f, 2.0f);
    drag(middle, middle + SVec2(60.0f, 0.0f), "2");
    EXPECT_NEAR(view()->offset.x, before - 60.0f, 2.0f);

    // An arrow click scrolls exactly one beat.
    const float beat = ppq * view()->zoom.x;
    float x = view()->offset.x;
    moveTo(pointOf(panel()->getRightArrow()));
    button("click", "1");
    EXPECT_NEAR(view()->offset.x, x - beat, 0.01f);
    x = view()->offset.x;
    moveTo(pointOf(panel()->getLeftArrow()));
    button("click", "1");
    EXPECT_NEAR(view()->offset.x, x + beat, 0.01f);
    // Held, it keeps scrolling after half a second, until released.
    moveTo(pointOf(panel()->getRightArrow()));
    x = view()->offset.x;
    button("mousedown", "1");
    EXPECT_TRUE(pumpUntil([&] { return view()->offset.x <= x - 3.0f * beat + 0.01f; }, 15.0))
        << "more than the first beat while held";
    button("mouseup", "1");
    const float held = view()->offset.x;
    EXPECT_EQ(panel()->getScrollHoldDirection(), 0);
    tickFrames(3); // a hold still running would scroll at every frame's step

    EXPECT_EQ(view()->offset.x, held) << "nothing more after the release";

    // The lane handle: up makes the lane taller, up to 200; down, no lower than 10.
    const SVec2 handle = pointOf(panel()->getLaneHandle());
    drag(handle, handle - SVec2(0.0f, 400.0f), "1");
    EXPECT_FLOAT_EQ(panel()->getExpressionsBox()->getStyle()->getHeight(), 200.0f);
    settle();
    const SVec2 handleNow = pointOf(panel()->getLaneHandle());
    drag(handleNow, handleNow + SVec2(0.0f, 400.0f), "1");
    EXPECT_FLOAT_EQ(panel()->getExpressionsBox()->getStyle()->getHeight(), 10.0f);
    settle();

    // The scroll bar: a thumb of at least 10 pixels; a press beside it centres it under the pointer.
    Qvk::UIMidiViewScrollBar* bar = panel()->getScrollBar();
    view()->setOffset(SVec2(0.0f, view()->offset.y));
    settle();
    float start = 0.0f;
    float length = 0.0f;
    bar->getThumb(start, length);
    EXPECT_GE(length, 10.0f);
    const float barX = bar->getGeometry().getAbsolutePosition().x;
    const float barWidth = bar->getGeometry().getSize().x;
    // Off the thumb, and where a centred thumb still fits inside the bar.
    ASSERT_LT(start + length, barWidth - length * 0.5f - 45.0f) << "the thumb leaves no room to press beside it";
    const SVec2 beside(barX + barWidth - length * 0.5f - 2.0f, pointOf(bar).y);
    moveTo(beside);
    button("mousedown", "1");
    EXPECT_TRUE(view()->scrollBarDragging);
    bar->getThumb(start, length);
    EXPECT_NEAR(barX + start + length * 0.5f, beside.x, 1.5f) << "the thumb's centre under the pointer";
    // While dragged, auto-follow waits: playback with auto-follow on leaves the offset to the bar.
    panel()->autoFollow = true;
    panel()->updateAutoFollowButton();
    Qvk::Player* player = m_app->getEditor()->getPlayer();
    player->play();
    const bool playing = player->isPlaying();
    moveTo(beside - SVec2(40.0f, 0.0f));
    const float dragged = view()->offset.x;
    // Auto-follow would take the offset at its next frame once the playback has moved on.
    const float playTick = view()->getPlayTick();
    pumpUntil([&] { return !player->isPlaying() || view()->getPlayTick() > playTick; }, 5.0);
    tickFrames(2);
    EXPECT_EQ(view()->offset.x, dragged) << "auto-follow holds still during the drag";
    bar->getThumb(start, length);
    EXPECT_NEAR(barX + start + length * 0.5f, beside.x - 40.0f, 1.5f) << "the thumb keeps its grab point";
    button("mouseup", "1");
    EXPECT_FALSE(view()->scrollBarDragging);
    if (playing && player->isPlaying()) {
        const auto followTarget = [&] {
            return std::min(-(view()->getPlayTick() * view()->zoom.x - view()->getViewSize().x * 0.25f), 0.0f);
        };
        EXPECT_TRUE(pumpUntil([&] { return std::abs(view()->offset.x - followTarget()) < 3.0f; }, 10.0))
            << "auto-follow resumes after the release: " << view()->offset.x << " for " << followTarget();
    }
    player->stop();
    panel()->autoFollow = false;
    settle();
}

TEST_F(MidiPanelXServerTest, IssueRowAndFollowCard) {
    ASSERT_NO_FATAL_FAILURE(open());
    Qvk::Project* project = m_app->getEditor()->getProject();
    Qvk::Instrument* instrument = project->getInstrument();
    ASSERT_NE(instrument, nullptr);

    // Three counting issues: "检测到：" and the titles separated by "、".
    Orv::SArray<Qvk::Instrument::Issue>& issues = instrument->getIssues();
    issues.clear();
    const char* titles[] = {"音符重叠", "音符过近", "速度过快"};
    for (int i = 0; i < 3; ++i) {
        Qvk::Instrument::Issue issue;
        issue.caption = Orv::U8String(titles[i]);
        issue.description = Orv::U8String("说明文字");
        issue.ignorable = i == 2 ? 1 : 0;
        issue.noteFlag = i == 2 ? 0 : static_cast<uint8_t>(1 << i);
        issue.id = Orv::U8String(i == 2 ? "issue-bpm" : "");
        issues.append(issue);
    }
    panel()->updateIssueIndicator();
    settle();
    EXPECT_EQ(panel()->getIssueRow()->getStyle()->getVisibility(), Orv::EVisibility::Visible);
    std::vector<std::string> texts;
    for (Orv::SWidget* child : panel()->getIssueList()->getChildren()) {
        if (auto* label = dynamic_cast<Orv::SLabel*>(child)) {
            texts.push_back(label->getText().data());
        } else if (!child->getChildren().empty()) {
            if (auto* title = dynamic_cast<Orv::SLabel*>(child->getChild(0))) {
                texts.push_back(std::string("[") + title->getText().data() + "]");
            }
        }
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"检测到：", "[音符重叠]", "、", "[音符过近]", "、", "[速度过快]"}));
    screenshot("MidiPanelXServerTest_Issues");

    // Ignored issues do not count; with none left the row collapses.
    project->addIgnoreIssue(Orv::U8String("issue-bpm"));
    panel()->updateIssueIndicator();
    EXPECT_EQ(panel()->getIssueList()->getChildren().size(), 4);
    issues.clear();
    Qvk::Instrument::Issue ignored;
    ignored.caption = Orv::U8String("速度过快");
    ignored.ignorable = 1;
    ignored.id = Orv::U8String("issue-bpm");
    issues.append(ignored);
    panel()->updateIssueIndicator();
    EXPECT_EQ(panel()->getIssueRow()->getStyle()->getVisibility(), Orv::EVisibility::Collapsed);
    issues.clear();

    // Playback with auto-follow: the status buttons and the bottom strip go, the follow card fades in.
    Qvk::Player* player = m_app->getEditor()->getPlayer();
    panel()->autoFollow = true;
    panel()->updateAutoFollowButton();
    player->play();
    if (!player->isPlaying()) {
        GTEST_SKIP() << "the player does not play without a sound device here";
    }
    pumpUntil([&] {
        return panel()->getFollowCard()->getCurrentState() == Orv::U8String("visible") &&
               panel()->getBottomStrip()->getStyle()->getVisibility() == Orv::EVisibility::Collapsed;
    });
    EXPECT_EQ(panel()->getStatusBtns()->getStyle()->getVisibility(), Orv::EVisibility::Collapsed);
    EXPECT_EQ(panel()->getBottomStrip()->getStyle()->getVisibility(), Orv::EVisibility::Collapsed);
    EXPECT_STREQ(panel()->getFollowCard()->getCurrentState().data(), "visible");
    ASSERT_TRUE(pumpUntil(
        [&] { return panel()->getFollowCard()->getStyle()->getOpacity() > 0.8f || !player->isPlaying(); }, 5.0));
    if (!player->isPlaying()) {
        GTEST_SKIP() << "playback stopped by itself without a sound device before the card had faded in";
    }
    EXPECT_GT(panel()->getFollowCard()->getStyle()->getOpacity(), 0.8f)
        << panel()->getFollowCard()->getStyle()->getOpacity() << " of "
        << panel()->getFollowCard()->getState(Orv::U8String("visible"))->getOpacity();
    screenshot("MidiPanelXServerTest_FollowCard");
    player->stop();
    pumpUntil([&] { return panel()->getFollowCard()->getCurrentState() == Orv::U8String("normal"); });
    settle();
    EXPECT_EQ(panel()->getStatusBtns()->getStyle()->getVisibility(), Orv::EVisibility::Visible);
    EXPECT_EQ(panel()->getBottomStrip()->getStyle()->getVisibility(), Orv::EVisibility::Visible);
    EXPECT_STREQ(panel()->getFollowCard()->getCurrentState().data(), "normal");

    // Without auto-follow nothing changes.
    panel()->autoFollow = false;
    player->play();
    tickFrames(3); // the panel looks at the player once a frame
    EXPECT_EQ(panel()->getBottomStrip()->getStyle()->getVisibility(), Orv::EVisibility::Visible);
    player->stop();
}

} // namespace
