// The clock of the running application's transport bar, dragged with the real pointer (xdotool) over a long
// project: on release the piano roll scrolls to the play cursor and takes the keyboard, so that a shortcut
// pressed next reaches the editor.

#include "app/editor/UIMidiPanel.h"
#include "app/editor/UIProjectEditor.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/mainwindow/UITimeView.h"
#include "app/pianoroll/UIEditMidiView.h"
#include "app/shell/Application.h"
#include "orvcore/error/SException.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/files/ProjectFileSaver.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_20Note.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"
#include "tests/app/ApplicationXServerFixture.h"
#include "tests/support/TestPng.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The first widget of class W under `root`, depth first.
template <typename W> W* FindWidget(Orv::SWidget* root) {
    if (root == nullptr) {
        return nullptr;
    }
    if (auto* found = dynamic_cast<W*>(root)) {
        return found;
    }
    for (Orv::SWidget* child : root->getChildren()) {
        if (W* found = FindWidget<W>(child)) {
            return found;
        }
    }
    return nullptr;
}

class TimeViewRevealXServerTest : public AppTest::ApplicationXServerFixture {
protected:
    Qvk::UIEditMidiView* pianoRoll() const {
        Qvk::UIMainWindow* main = m_app->getMainWindow();
        Qvk::UIProjectEditor* editor = main != nullptr ? main->getProjectEditor() : nullptr;
        Qvk::UIMidiPanel* panel = editor != nullptr ? editor->getMidiPanel() : nullptr;
        return panel != nullptr ? panel->getEditView() : nullptr;
    }
};

TEST_F(TimeViewRevealXServerTest, ReleasingADragScrollsThePianoRollToThePlayCursorAndFocusesIt) {
    ASSERT_TRUE(startToMainWindow());
    // Two minutes of notes at 120 BPM: a drag across the clock moves the cursor far out of the view.
    const std::string path = m_home->path().string() + "/Long.qvp";
    {
        Qvk::Editor writer;
        Qvk::Project* project =
            writer.newProjectFromInstrumnetClass(Qvk::Instrument_Preset_PaperStripMusicBox_20Note::StaticClass());
        ASSERT_NE(project, nullptr);
        const uint32_t ppq = project->getPPQ();
        for (uint32_t beat = 0; beat < 240; beat += 4) {
            project->getArrangedTracks()[0]->addEvent(new Qvk::Track::NoteEvent(72, static_cast<int>(beat * ppq), ppq));
        }
        Orv::SException error;
        ASSERT_TRUE(Qvk::ProjectFileSaver::SaveProject(*project, Orv::U8String(path.c_str()),
                                                       Qvk::ProjectFileSaver::SaveKind::Normal, &error))
            << error.message();
    }
    ASSERT_TRUE(m_app->openProject(Orv::U8String(path.c_str()), false));
    ASSERT_TRUE(pumpUntil([&] { return pianoRoll() != nullptr; }));
    settle();
    Qvk::UIMainWindow* main = m_app->getMainWindow();
    Qvk::UITimeView* clock = FindWidget<Qvk::UITimeView>(main);
    ASSERT_NE(clock, nullptr);
    Qvk::UIEditMidiView* view = pianoRoll();
    Qvk::Player* player = m_app->getEditor()->getPlayer();
    ASSERT_EQ(player->getTick(), 0u);
    const float offsetBefore = view->offset.x;
    // Something else holds the keyboard before the drag.
    main->focus(false);
    ASSERT_NE(m_app->getFocusedWidget(), view);

    // A real drag of 300 units: half the project's length.
    const std::string xid = xidOf(main->getAppWindow());
    pointAt(clock, xid);
    ASSERT_TRUE(s_server->xdotool({"mousedown", "1"}));
    ASSERT_TRUE(pumpUntil([&] { return clock->isDragging(); })) << "the press did not start a drag";
    for (int step = 0; step < 3; ++step) {
        ASSERT_TRUE(s_server->xdotool({"mousemove_relative", "--", "100", "0"}));
        takeInput();
    }
    ASSERT_TRUE(pumpUntil([&] { return player->getTick() > 0; }));
    ASSERT_TRUE(s_server->xdotool({"mouseup", "1"}));
    ASSERT_TRUE(pumpUntil([&] { return !clock->isDragging(); })) << "the release did not end the drag";
    const uint32_t cursor = player->getTick();
    EXPECT_GT(cursor, 40u * m_app->getEditor()->getProject()->getPPQ())
        << "the drag moved the play position well into the song";

    EXPECT_EQ(m_app->getFocusedWidget(), view) << "the piano roll takes the keyboard";
    // The view scrolls (animated) until the play cursor lies inside it.
    ASSERT_TRUE(pumpUntil([&] {
        const float x = view->mapToView(Orv::SVec2(static_cast<float>(cursor), 0.0f)).x;
        return !view->isScrollAnimActive() && x >= 0.0f && x <= view->getViewSize().x;
    })) << "the play cursor never came into view";
    EXPECT_NE(view->offset.x, offsetBefore);
    settle();
    s_server->run({"import", "-window", xid,
                   "png32:" + (TestSupport::TestOutputDir() / "TimeViewReveal_AfterDrag.png").string()});
}

} // namespace
