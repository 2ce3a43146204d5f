// A click on a note problem in the MIDI panel's problem row of the running application selects the flagged
// notes the way the piano roll's own "select" does: only in the selected tracks, only among the keys shown,
// and only inside the loop area when one is set.

#include "app/editor/UIMidiPanel.h"
#include "app/editor/UIProjectEditor.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/shell/Application.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/widget/SLabel.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/instrument/Instrument.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_30Note.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"
#include "tests/app/ApplicationXServerFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Qvk::Track;

class ProblemNoteSelectionXServerTest : public AppTest::ApplicationXServerFixture {
protected:
    Qvk::UIMidiPanel* panel() const { return m_app->getMainWindow()->getProjectEditor()->getMidiPanel(); }

    // The problem button whose title is `caption`.
    Orv::SButtonBox* problemButton(const char* caption) const {
        for (Orv::SWidget* child : panel()->getIssueList()->getChildren()) {
            auto* button = dynamic_cast<Orv::SButtonBox*>(child);
            if (button == nullptr || child->getChildren().empty()) {
                continue;
            }
            if (auto* title = dynamic_cast<Orv::SLabel*>(child->getChild(0))) {
                if (std::string(title->getText().data()) == caption) {
                    return button;
                }
            }
        }
        return nullptr;
    }

    Track::NoteEvent* addFlagged(Track* track, uint8_t key, uint32_t tick, bool flagged = true) {
        auto* note = new Track::NoteEvent(key, static_cast<int>(tick), 24);
        track->addEvent(note);
        m_notes.push_back(note);
        m_flags.push_back(flagged);
        return note;
    }
    // The notes added, by their order of adding, that are selected.
    std::vector<size_t> selected() const {
        std::vector<size_t> indexes;
        for (size_t i = 0; i < m_notes.size(); ++i) {
            if (m_notes[i]->isSelected()) {
                indexes.push_back(i);
            }
        }
        return indexes;
    }
    // The flags as the instrument's check would leave them (set after the project's own sort).
    void flag() {
        for (size_t i = 0; i < m_notes.size(); ++i) {
            m_notes[i]->clearIssueFlags();
            if (m_flags[i]) {
                m_notes[i]->addIssueFlag(Track::NoteEvent::Nearly);
            }
        }
    }

    std::vector<Track::NoteEvent*> m_notes;
    std::vector<bool> m_flags;
};

TEST_F(ProblemNoteSelectionXServerTest, AClickSelectsTheFlaggedNotesOfTheSelectedTracksInTheLoopAndTheKeysShown) {
    ASSERT_TRUE(startToMainWindow());
    Qvk::Editor* engine = m_app->getEditor();
    Qvk::Project* project =
        engine->newProjectFromInstrumnetClass(Qvk::Instrument_Preset_PaperStripMusicBox_30Note::StaticClass());
    ASSERT_NE(project, nullptr);
    ASSERT_TRUE(pumpUntil([&] {
        return m_app->getMainWindow()->getProjectEditor() != nullptr &&
               m_app->getMainWindow()->getProjectEditor()->getMidiPanel() != nullptr;
    }));
    Track* edited = project->getArrangedTracks()[0];
    ASSERT_EQ(engine->getEditTrack(), edited);
    const Qvk::Channel* channel = edited->getChannel();
    ASSERT_NE(channel, nullptr);
    int shown = -1;
    int hidden = -1;
    for (int key = 0; key < 128; ++key) {
        const bool visible = channel->isVisibleNote(key) != 0;
        if (visible && shown < 0) {
            shown = key;
        } else if (!visible && hidden < 0) {
            hidden = key;
        }
    }
    ASSERT_GE(shown, 0);
    ASSERT_GE(hidden, 0);

    // 0: flagged, shown, in the loop; 1: flagged, shown, past the loop; 2: flagged on a key not shown;
    // 3: in the loop without a flag; 4: flagged in a track that is not selected.
    addFlagged(edited, static_cast<uint8_t>(shown), 96);
    addFlagged(edited, static_cast<uint8_t>(shown), 96 * 40);
    addFlagged(edited, static_cast<uint8_t>(hidden), 192);
    addFlagged(edited, static_cast<uint8_t>(shown), 288, false);
    auto* other = new Track();
    other->setChannelID(edited->getChannelID());
    ASSERT_NE(project->addTrack(other), Qvk::Project::AutoId);
    addFlagged(other, static_cast<uint8_t>(shown), 96);
    project->reorder();
    flag();

    Qvk::Instrument::Issue issue;
    issue.caption = Orv::U8String("音符过近");
    issue.noteFlag = Track::NoteEvent::Nearly;
    project->getInstrument()->getIssues().clear();
    project->getInstrument()->getIssues().append(issue);
    panel()->updateIssueIndicator();
    settle();
    ASSERT_NE(problemButton("音符过近"), nullptr);

    // With a loop area over the first bars: the one note in it.
    engine->getPlayer()->setLoopArea(0, 96 * 8);
    ASSERT_NO_FATAL_FAILURE(click(problemButton("音符过近")));
    EXPECT_EQ(selected(), (std::vector<size_t>{0}));

    // Without one, every flagged note of the selected track among the keys shown.
    engine->getPlayer()->setLoopArea(0, 0);
    ASSERT_NO_FATAL_FAILURE(click(problemButton("音符过近")));
    EXPECT_EQ(selected(), (std::vector<size_t>{0, 1}));

    // All keys shown: the hidden key's note too; the other track's never.
    panel()->setShowAllKeys(true);
    settle();
    ASSERT_NO_FATAL_FAILURE(click(problemButton("音符过近")));
    EXPECT_EQ(selected(), (std::vector<size_t>{0, 1, 2}));
}

} // namespace
