// The track panel in the running application on the private X server. Pointer presses go to the main
// window's GUI context in-process (X input on a loaded machine comes too late to wait for) and the
// modifier keys into the platform layer's key-state table, as SDL would report them. Every change is read
// back from the saved project with the engine's reader and undone by one undo step.

#include "app/editor/UIProjectEditor.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/services/QvkColorChart.h"
#include "app/shell/Application.h"
#include "app/tracks/UIColorSelectWindow.h"
#include "app/tracks/UITrack.h"
#include "app/tracks/UITrackChannelSelectBox.h"
#include "app/tracks/UITrackPanel.h"
#include "orvapp/platform/PlatformApplication.h"
#include "orvcore/error/SException.h"
#include "orvcore/io/SFileReadStream.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/STextEditBox.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/widget/SGuiContext.h"
#include "qvkeditor/commands/CMD_NoteSelectOperation.h"
#include "qvkeditor/commands/CMD_RemoveChannel.h"
#include "qvkeditor/commands/CMD_SetTrackConfig.h"
#include "qvkeditor/editor/CommandHistory.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/editor/EditorCommandHandler.h"
#include "qvkeditor/files/ProjectFileSaver.h"
#include "qvkeditor/files/QvpProjectFile.h"
#include "qvkeditor/instrument/GeneralInstrument.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"
#include "tests/app/ApplicationXServerFixture.h"
#include "tests/app/ProjectReadBack.h"
#include "tests/app/QuietContext.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Qvk::Track;
using Qvk::UITrack;
using Qvk::UITrackPanel;

// Holds modifier keys down in the platform layer's key-state table while it lives.
class HeldKeys {
public:
    explicit HeldKeys(std::vector<SDL_Scancode> keys) : m_keys(std::move(keys)) { send(SDL_KEYDOWN); }
    HeldKeys(std::initializer_list<SDL_Scancode> keys) : HeldKeys(std::vector<SDL_Scancode>(keys)) {}
    ~HeldKeys() { send(SDL_KEYUP); }
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

private:
    void send(uint32_t type) {
        for (SDL_Scancode key : m_keys) {
            SDL_Event event{};
            event.type = type;
            event.key.keysym.scancode = key;
            Orv::PlatformApplication::Get()->dispatch(event);
        }
    }
    std::vector<SDL_Scancode> m_keys;
};

class TrackPanelXServerTest : public AppTest::ApplicationXServerFixture {
protected:
    // Starts the application and opens a project of the General MIDI instrument with `channels` channels
    // and one track per name (in that order, each on the first channel), the first track selected.
    void open(int channels, std::initializer_list<const char*> names) {
        ASSERT_TRUE(startToMainWindow());
        m_frames = std::make_unique<AppTest::FrameCounter>();
        m_path = m_home->path().string() + "/Tracks.qvp";
        {
            Qvk::Editor writer;
            Qvk::Project* project = writer.newProjectFromInstrumnetClass(Qvk::GeneralInstrument::StaticClass());
            ASSERT_NE(project, nullptr);
            for (Track* track : project->getTracks()) {
                delete project->removeTrack(static_cast<int>(track->getId()));
            }
            for (Qvk::Channel* channel : project->getChannels()) {
                project->removeChannel(channel);
                delete channel;
            }
            for (int i = 0; i < channels; ++i) {
                ASSERT_NE(project->addChannel(new Qvk::Channel()), Qvk::Project::AutoId);
            }
            uint8_t colour = 1;
            for (const char* name : names) {
                auto* track = new Track();
                project->addTrack(track);
                track->setName(Orv::U8String(name));
                track->setColorId(colour++);
                if (Qvk::Channel* first = project->getFirstChannel()) {
                    track->setChannelID(first->getId());
                }
                track->addEvent(new Track::NoteEvent(60 + colour, 96 * colour, 96));
            }
            project->reorder();
            Orv::SException error;
            ASSERT_TRUE(Qvk::ProjectFileSaver::SaveProject(*project, Orv::U8String(m_path.c_str()),
                                                           Qvk::ProjectFileSaver::SaveKind::Normal, &error))
                << error.message();
        }
        m_app->openProject(Orv::U8String(m_path.c_str()), false);
        ASSERT_TRUE(pumpUntil([&] { return editor() != nullptr && project() != nullptr; }));
        ASSERT_EQ(project()->getTracksCount(), names.size());
        ASSERT_TRUE(pumpUntil([&] { return row(0) != nullptr && row(0)->getGeometry().getSize().y > 0.0f; }));
        settle();
    }
    // Pumps until the main window has laid out and painted what was asked of it and no transition runs.
    void settle() {
        EXPECT_TRUE(m_frames->pumpUntil(*m_app, 1, [&] { return AppTest::IsQuiet(context()); }))
            << "the window settles";
    }

    Qvk::UIMainWindow* window() const { return m_app->getMainWindow(); }
    Qvk::UIProjectEditor* editor() const { return window() != nullptr ? window()->getProjectEditor() : nullptr; }
    Qvk::Editor* engine() const { return m_app->getEditor(); }
    Qvk::Project* project() const { return engine()->getProject(); }
    UITrackPanel* panel() const { return editor()->getTrackPanel(); }
    UITrack* row(int index) const { return panel()->getTrackItem(index); }
    Track* arranged(int index) const { return project()->getArrangedTracks()[static_cast<unsigned int>(index)]; }
    int undoSteps() const { return engine()->getHistory().getUndoList().size(); }
    std::vector<Track*> selected() const {
        std::vector<Track*> tracks;
        for (Track* track : engine()->getSelectedTracks()) {
            tracks.push_back(track);
        }
        return tracks;
    }
    // Selects exactly `tracks`, in that order, outside the history.
    void selectOnly(std::initializer_list<Track*> tracks) {
        Qvk::EditorCommandHandler& handler = engine()->getCommandHandler();
        for (Track* track : Orv::SArray<Track*>(engine()->getSelectedTracks())) {
            handler.unselectTrack(track);
        }
        for (Track* track : tracks) {
            handler.selectTrack(track);
        }
    }

    static Orv::SVec2 Centre(const Orv::SWidget* widget) {
        return widget->getGeometry().getAbsolutePosition() + widget->getGeometry().getSize() * 0.5f;
    }
    Orv::SGuiContext* context() const { return window()->getContext(); }
    // Each step is followed by a frame, whose pointer pass finds the widget under the pointer: one turn of the
    // loop can go on an X event that was queued instead.
    void moveTo(Orv::SVec2 at) {
        context()->onMouseMove(at);
        tickFrames(1);
    }
    void press(Orv::SVec2 at, Orv::EMouseButton button = Orv::EMouseButton::Left) {
        context()->onMouseEnter(at);
        moveTo(at);
        context()->onMouseDown(button, at);
        tickFrames(1);
    }
    void release(Orv::SVec2 at, Orv::EMouseButton button = Orv::EMouseButton::Left) {
        context()->onMouseUp(button, at);
        tickFrames(1);
    }
    void click(Orv::SVec2 at, Orv::EMouseButton button = Orv::EMouseButton::Left) {
        press(at, button);
        release(at, button);
        settle();
    }
    // A press on the row's right half, away from its name and buttons.
    static Orv::SVec2 RowSpot(const UITrack* track) {
        const Orv::SGeometry& g = track->getGeometry();
        return g.getAbsolutePosition() + Orv::SVec2(g.getSize().x * 0.7f, g.getSize().y * 0.45f);
    }
    void clickRow(int index) { click(RowSpot(row(index))); }
    // The context menu's item `label`, as its click runs.
    void chooseFromMenu(const char* label) {
        for (Orv::SMenuElement& element : panel()->getContextMenu().m_Children) {
            if (element.m_Name == Orv::U8String(label)) {
                Orv::FireDelegate(element.m_OnClick, &element);
                settle();
                return;
            }
        }
        FAIL() << "no menu item " << label;
    }

    // Saves the project through the application and reads the file back with the engine's reader.
    std::unique_ptr<Qvk::Editor> saved() {
        EXPECT_TRUE(m_app->saveProject(Orv::U8String(m_path.c_str()), false));
        return AppTest::ReadProjectBack(m_path);
    }
    // The names of the saved project's tracks in arrangement order.
    std::vector<std::string> savedNames() {
        const std::unique_ptr<Qvk::Editor> reader = saved();
        std::vector<std::string> names;
        for (const Track* track : reader->getProject()->getArrangedTracks()) {
            names.emplace_back(track->getName().data());
        }
        return names;
    }
    std::vector<std::string> rowNames() const {
        std::vector<std::string> names;
        for (int i = 0; i < panel()->getTrackItemCount(); ++i) {
            names.emplace_back(row(i)->getNameEdit()->getText().data());
        }
        return names;
    }
    void screenshot(const std::string& name) const {
        s_server->run(
            {"import", "-window", "root", "png32:" + (TestSupport::TestOutputDir() / (name + ".png")).string()});
    }

    std::string m_path;
    std::unique_ptr<AppTest::FrameCounter> m_frames;
};

using Names = std::vector<std::string>;

TEST_F(TrackPanelXServerTest, AddRenameReorderDeleteAndMergeAreEachOneUndoStep) {
    ASSERT_NO_FATAL_FAILURE(open(2, {"Alto", "Bass", ""}));
    EXPECT_EQ(rowNames(), (Names{"Alto", "Bass", "轨道"})) << "an empty name shows 轨道";
    screenshot("TrackPanelXServerTest_Rows");

    // Add: colour 7 on the project's first channel.
    int steps = undoSteps();
    click(Centre(panel()->getAddButton()));
    ASSERT_EQ(project()->getTracksCount(), 4u);
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(panel()->getTrackItemCount(), 4);
    {
        const std::unique_ptr<Qvk::Editor> reader = saved();
        const Track* added = reader->getProject()->getArrangedTracks()[3];
        EXPECT_EQ(added->getColorId(), 7);
        EXPECT_EQ(added->getChannelID(), project()->getFirstChannel()->getId());
    }
    ASSERT_TRUE(engine()->undo());
    settle();
    EXPECT_EQ(project()->getTracksCount(), 3u);
    EXPECT_EQ(panel()->getTrackItemCount(), 3);

    // Rename in place: the name edit's commit.
    steps = undoSteps();
    row(0)->commitName(Orv::U8String("Alto"));
    EXPECT_EQ(undoSteps(), steps) << "the unchanged name runs no command";
    row(0)->commitName(Orv::U8String(""));
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_STREQ(row(0)->getNameEdit()->getText().data(), "轨道");
    EXPECT_EQ(savedNames(), (Names{"", "Bass", ""})) << "stored empty";
    ASSERT_TRUE(engine()->undo());
    EXPECT_STREQ(row(0)->getNameEdit()->getText().data(), "Alto") << "the row follows the track";
    EXPECT_EQ(savedNames(), (Names{"Alto", "Bass", ""}));
    // Typed in the edit and confirmed with Enter.
    Orv::STextEditBox* edit = row(1)->getNameEdit();
    edit->focus(true);
    edit->setText(Orv::U8String("Tenor"));
    context()->onKeyDown(Orv::SKey::Enter);
    settle();
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(savedNames(), (Names{"Alto", "Tenor", ""}));
    ASSERT_TRUE(engine()->undo());
    window()->focus(false);
    settle();
    EXPECT_EQ(undoSteps(), steps) << "losing the focus with the name unchanged runs no command";
    EXPECT_STREQ(row(1)->getNameEdit()->getText().data(), "Bass");

    // A press and release that moves less than 0.1 does not drag (the only selected track: nor does it select).
    selectOnly({arranged(0)});
    steps = undoSteps();
    const Orv::SVec2 spot = RowSpot(row(0));
    press(spot);
    moveTo(spot + Orv::SVec2(0.05f, 0.05f));
    EXPECT_FALSE(row(0)->isDragging());
    release(spot + Orv::SVec2(0.05f, 0.05f));
    EXPECT_EQ(undoSteps(), steps);

    // Drag the first row below the last: one arrangement command.
    const float pitch = row(1)->getGeometry().getAbsolutePosition().y - row(0)->getGeometry().getAbsolutePosition().y;
    UITrack* moving = row(0);
    press(spot);
    for (int i = 1; i <= 5; ++i) {
        moveTo(spot + Orv::SVec2(0.0f, pitch * 2.2f * static_cast<float>(i) / 5.0f));
    }
    EXPECT_TRUE(moving->isDragging());
    EXPECT_EQ(moving->getParent(), panel()->getDragLayer()) << "the row follows the pointer over the list";
    ASSERT_NE(panel()->getDragPlaceholder(), nullptr);
    EXPECT_EQ(panel()->getDragPlaceholder()->getIndexFromParent(), 2) << "the gap holds its new place";
    screenshot("TrackPanelXServerTest_Dragging");
    release(spot + Orv::SVec2(0.0f, pitch * 2.2f));
    settle();
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(panel()->getDragPlaceholder(), nullptr);
    EXPECT_EQ(rowNames(), (Names{"Bass", "轨道", "Alto"}));
    EXPECT_EQ(savedNames(), (Names{"Bass", "", "Alto"}));
    ASSERT_TRUE(engine()->undo());
    settle();
    EXPECT_EQ(rowNames(), (Names{"Alto", "Bass", "轨道"}));
    EXPECT_EQ(savedNames(), (Names{"Alto", "Bass", ""}));

    // Delete from the context menu, which the right button opens at the pointer.
    click(RowSpot(row(1)), Orv::EMouseButton::Right);
    EXPECT_NE(m_app->getPopupedWindow(), nullptr);
    m_app->closePopupWindow();
    selectOnly({arranged(1)});
    steps = undoSteps();
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu("删除选中的轨道"));
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(savedNames(), (Names{"Alto", ""}));
    EXPECT_EQ(rowNames(), (Names{"Alto", "轨道"}));
    ASSERT_EQ(selected().size(), 1u);
    EXPECT_EQ(selected()[0], project()->getTracks()[0]) << "the first track is selected afterwards";
    ASSERT_TRUE(engine()->undo());
    settle();
    EXPECT_EQ(savedNames(), (Names{"Alto", "Bass", ""}));
    EXPECT_EQ(selected(), (std::vector<Track*>{arranged(1)}));

    // Merge: Alto and the unnamed track into Bass, the edit track.
    selectOnly({arranged(0), arranged(2), arranged(1)});
    steps = undoSteps();
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu("合并选中的轨道"));
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(rowNames(), (Names{"Bass"}));
    {
        const std::unique_ptr<Qvk::Editor> reader = saved();
        ASSERT_EQ(reader->getProject()->getTracksCount(), 1u);
        EXPECT_EQ(reader->getProject()->getTracks()[0]->getEventsCount(), 3u);
    }
    EXPECT_EQ(selected(), (std::vector<Track*>{project()->getTracks()[0]}));
    ASSERT_TRUE(engine()->undo());
    settle();
    EXPECT_EQ(savedNames(), (Names{"Alto", "Bass", ""}));
    EXPECT_EQ(selected(), (std::vector<Track*>{arranged(0), arranged(2), arranged(1)})) << "the selection as it was";

    // Merging with only the edit track selected changes nothing, and it stays selected.
    selectOnly({arranged(1)});
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu("合并选中的轨道"));
    EXPECT_EQ(project()->getTracksCount(), 3u);
    EXPECT_EQ(selected(), (std::vector<Track*>{arranged(1)}));
}

TEST_F(TrackPanelXServerTest, SelectionByClickModifiersAndTab) {
    ASSERT_NO_FATAL_FAILURE(open(1, {"0", "1", "2", "3"}));
    Track* t[4] = {arranged(0), arranged(1), arranged(2), arranged(3)};
    using Tracks = std::vector<Track*>;
    struct Case {
        const char* name;
        Tracks before;
        std::vector<SDL_Scancode> keys;
        int clicked;
        Tracks after;
        int steps; // undo steps added
    };
    const Case cases[] = {
        {"a plain click on the only selected track", {t[1]}, {}, 1, {t[1]}, 0},
        {"Left Control on the only selected track", {t[1]}, {SDL_SCANCODE_LCTRL}, 1, {t[1]}, 0},
        {"a plain click on one of several", {t[1], t[2], t[0]}, {}, 2, {t[2]}, 1},
        {"a plain click on an unselected track", {t[1]}, {}, 3, {t[3]}, 1},
        {"Left Control adds", {t[1]}, {SDL_SCANCODE_LCTRL}, 3, {t[1], t[3]}, 1},
        {"Left Control takes away", {t[1], t[3]}, {SDL_SCANCODE_LCTRL}, 1, {t[3]}, 1},
        {"Left Shift without another selected row", {t[2]}, {SDL_SCANCODE_LSHIFT}, 2, {t[2]}, 0},
        {"Left Shift from the lowest selected row",
         {t[3], t[0]},
         {SDL_SCANCODE_LSHIFT},
         1,
         {t[3], t[0], t[2], t[1]},
         1},
        {"Left Shift downwards", {t[0]}, {SDL_SCANCODE_LSHIFT}, 2, {t[0], t[1], t[2]}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        selectOnly(std::initializer_list<Track*>());
        for (Track* track : c.before) {
            engine()->getCommandHandler().selectTrack(track);
        }
        const int steps = undoSteps();
        {
            const HeldKeys keys(c.keys);
            clickRow(c.clicked);
        }
        EXPECT_EQ(selected(), c.after);
        EXPECT_EQ(undoSteps(), steps + c.steps);
        if (c.steps == 1) {
            ASSERT_TRUE(engine()->undo());
            // A track selected again goes last: only a plain click's undo keeps the old order whole.
            const Tracks after = selected();
            EXPECT_EQ(std::set<Track*>(after.begin(), after.end()), std::set<Track*>(c.before.begin(), c.before.end()))
                << "one undo step";
            EXPECT_EQ(engine()->getEditTrack(), c.keys.empty() ? c.before.back() : engine()->getEditTrack());
        }
        for (int i = 0; i < 4; ++i) {
            const bool isSelected = t[i]->isSelected();
            EXPECT_EQ(row(i)->getRowBackground()->getStyle()->getBackgroundColor().toColor(),
                      Orv::SColorF(isSelected ? "#3C4353" : "#292B31").toColor())
                << "row " << i;
        }
    }

    // The edit track carries the marker.
    selectOnly({t[0], t[2]});
    settle();
    EXPECT_EQ(row(2)->getEditTrackMarker()->getStyle()->getVisibility(), Orv::EVisibility::HitTestInvisible);
    EXPECT_EQ(row(0)->getEditTrackMarker()->getStyle()->getVisibility(), Orv::EVisibility::Collapsed);

    // With Tab held, a click on an unselected track first moves the selected notes into it: one undo step.
    selectOnly({t[0]});
    Orv::SArray<Track::NoteEvent*> notes;
    for (Track::Event* event : t[0]->getEvents()) {
        notes.append(static_cast<Track::NoteEvent*>(event));
    }
    engine()->executeCommand(
        Qvk::CMD_NoteSelectOperation(notes.begin(), notes.size(), Qvk::CMD_NoteSelectOperation::Select), true);
    const int steps = undoSteps();
    {
        HeldKeys tab{SDL_SCANCODE_TAB};
        clickRow(3);
    }
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(t[0]->getEventsCount(), 0u);
    EXPECT_EQ(t[3]->getEventsCount(), 2u);
    EXPECT_EQ(selected(), (Tracks{t[3]}));
    {
        const std::unique_ptr<Qvk::Editor> reader = saved();
        EXPECT_EQ(reader->getProject()->getArrangedTracks()[3]->getEventsCount(), 2u);
    }
    ASSERT_TRUE(engine()->undo());
    EXPECT_EQ(t[0]->getEventsCount(), 1u);
    EXPECT_EQ(t[3]->getEventsCount(), 1u);
    EXPECT_EQ(selected(), (Tracks{t[0]}));
    EXPECT_EQ(engine()->getSelectedNotes().size(), 1);
}

TEST_F(TrackPanelXServerTest, SoloMutesTheOthersAndTheNextSoloUnmutesAll) {
    ASSERT_NO_FATAL_FAILURE(open(1, {"0", "1", "2"}));
    Track* t[3] = {arranged(0), arranged(1), arranged(2)};
    const auto mutes = [&] { return std::vector<bool>{t[0]->isMute(), t[1]->isMute(), t[2]->isMute()}; };
    const auto savedMutes = [&] {
        const std::unique_ptr<Qvk::Editor> reader = saved();
        std::vector<bool> flags;
        for (const Track* track : reader->getProject()->getArrangedTracks()) {
            flags.push_back(track->isMute());
        }
        return flags;
    };
    // A plain click toggles the track's own mute.
    int steps = undoSteps();
    click(Centre(row(1)->getMuteButton()));
    EXPECT_EQ(mutes(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(row(1)->getMuteDot()->getStyle()->getBackgroundColor().toColor(), Orv::SColorF::Gray.toColor());

    for (SDL_Scancode modifier : {SDL_SCANCODE_LCTRL, SDL_SCANCODE_LSHIFT, SDL_SCANCODE_LALT}) {
        SCOPED_TRACE(SDL_GetScancodeName(modifier));
        // The muted track soloed: it sounds alone (another track was muted, so this is the "unmute all" case
        // only when one of the others is muted: here none of the others is).
        for (Track* track : t) {
            track->setMute(false);
        }
        t[1]->setMute(true);
        steps = undoSteps();
        {
            HeldKeys held{modifier};
            click(Centre(row(1)->getMuteButton()));
        }
        EXPECT_EQ(mutes(), (std::vector<bool>{true, false, true})) << "the first solo";
        EXPECT_EQ(savedMutes(), (std::vector<bool>{true, false, true}));
        EXPECT_EQ(undoSteps(), steps + 1);
        {
            HeldKeys held{modifier};
            click(Centre(row(2)->getMuteButton()));
        }
        EXPECT_EQ(mutes(), (std::vector<bool>{false, false, false})) << "the next solo unmutes all";
        EXPECT_EQ(undoSteps(), steps + 2);
        ASSERT_TRUE(engine()->undo());
        EXPECT_EQ(mutes(), (std::vector<bool>{true, false, true}));
        ASSERT_TRUE(engine()->undo());
        EXPECT_EQ(mutes(), (std::vector<bool>{false, true, false}));
    }
}

TEST_F(TrackPanelXServerTest, ColourWindowAndChannelLink) {
    ASSERT_NO_FATAL_FAILURE(open(2, {"A", "B"}));
    Track* track = arranged(0);
    // The colour button shows while the pointer is over the row.
    moveTo(RowSpot(row(0)));
    pumpUntil([&] { return row(0)->getColorButton()->getStyle()->getVisibility() == Orv::EVisibility::Visible; });
    ASSERT_EQ(row(0)->getColorButton()->getStyle()->getVisibility(), Orv::EVisibility::Visible);
    click(Centre(row(0)->getColorButton()));
    Qvk::UIColorSelectWindow* colours = row(0)->getColorWindow();
    ASSERT_NE(colours, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return mapped(xidOf(colours->getAppWindow())); }));
    screenshot("TrackPanelXServerTest_ColourWindow");
    Orv::SColorChart* chart = Orv::SColorChart::GetInUse();
    for (int k = 0; k < Qvk::UIColorSelectWindow::SwatchCount; ++k) {
        const Orv::U8String entry = Orv::U8String::Format("TrackColors.Color_%d", k + 1);
        EXPECT_EQ(Orv::SColorChart::DeRef(colours->getSwatch(k)->getStyle()->getBackgroundColor()).toColor(),
                  Orv::SColorChart::DeRef(chart->getColorRefFromName(entry.data())).toColor())
            << entry.data();
    }

    // Swatch k stores colour k; the current colour again is still one undo step.
    for (int k : {0, 15, 15, 9}) {
        SCOPED_TRACE(k);
        row(0)->openColorWindow();
        Qvk::UIColorSelectWindow* window = row(0)->getColorWindow();
        ASSERT_NE(window, nullptr);
        const int steps = undoSteps();
        window->pick(k);
        settle();
        EXPECT_EQ(track->getColorId(), k);
        EXPECT_EQ(undoSteps(), steps + 1);
        EXPECT_EQ(row(0)->getColorWindow(), nullptr) << "a pick closes the window";
        EXPECT_EQ(saved()->getProject()->getArrangedTracks()[0]->getColorId(), k);
        EXPECT_EQ(row(0)->getColorStripe()->getStyle()->getBackgroundColor().toColor(),
                  Qvk::GetTrackColor(static_cast<uint8_t>(k)).toColor());
    }
    ASSERT_TRUE(engine()->undo());
    EXPECT_EQ(track->getColorId(), 15);

    // Dismissing changes nothing; afterwards the button shows only while the pointer is over the row.
    const int steps = undoSteps();
    row(0)->openColorWindow();
    ASSERT_NE(row(0)->getColorWindow(), nullptr);
    moveTo(RowSpot(row(1)));
    EXPECT_EQ(row(0)->getColorButton()->getStyle()->getVisibility(), Orv::EVisibility::Visible)
        << "kept while the window is open";
    m_app->closePopupWindow();
    // The server's own crossing events for the closed pop-up may come in between: point at the other row.
    takeInput();
    moveTo(RowSpot(row(1)));
    pumpUntil([&] { return row(0)->getColorButton()->getStyle()->getVisibility() == Orv::EVisibility::Hidden; });
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(track->getColorId(), 15);
    EXPECT_EQ(row(0)->getColorButton()->getStyle()->getVisibility(), Orv::EVisibility::Hidden);

    // The channel combo: "None" and one entry per channel.
    Qvk::UITrackChannelSelectBox* box = row(0)->getChannelSelectBox();
    ASSERT_EQ(box->getOptions().size(), 3);
    EXPECT_STREQ(box->getOptions()[0].name.data(), "None");
    EXPECT_STREQ(box->getOptions()[0].value.data(), "-1");
    EXPECT_STREQ(box->getOptions()[2].name.data(), "通道 2");
    EXPECT_EQ(box->getSelectedId(), 1u);
    const uint32_t second = project()->getChannels()[1]->getId();
    const struct {
        unsigned int option;
        int32_t channel;
    } picks[] = {{2, static_cast<int32_t>(second)}, {2, static_cast<int32_t>(second)}, {0, -1}};
    for (const auto& pick : picks) {
        const int before = undoSteps();
        ASSERT_NE(row(0), nullptr);
        // What the combo's list does on a choice: select the option, then the delegate.
        row(0)->getChannelSelectBox()->setSelectedId(pick.option);
        row(0)->chooseChannel(pick.option);
        settle();
        EXPECT_EQ(static_cast<int32_t>(track->getChannelID()), pick.channel);
        EXPECT_EQ(undoSteps(), before + 1) << "also re-choosing the current channel";
        EXPECT_EQ(static_cast<int32_t>(saved()->getProject()->getArrangedTracks()[0]->getChannelID()), pick.channel);
    }

    // A track linked to a deleted channel shows no option until it is relinked.
    Qvk::UITrackChannelSelectBox* other = row(1)->getChannelSelectBox();
    EXPECT_EQ(other->getSelectedId(), 1u);
    engine()->executeCommand(Qvk::CMD_RemoveChannel(project()->getFirstChannel()), true);
    settle();
    other = row(1)->getChannelSelectBox();
    EXPECT_EQ(other->getOptions().size(), 2);
    EXPECT_EQ(other->getSelectedOption(), nullptr);
    EXPECT_TRUE(other->getText()->getText().empty());
    click(Centre(other));
    EXPECT_EQ(other->getSelectedOption(), nullptr) << "a press refills and still shows none";
    m_app->closePopupWindow();
    settle();
}

TEST_F(TrackPanelXServerTest, ARebuildEndsADragAndClosesTheColourWindow) {
    ASSERT_NO_FATAL_FAILURE(open(1, {"A", "B", "C"}));
    Track* removed = arranged(2);
    // A drag in progress when an undo from the keyboard rebuilds the rows.
    const Orv::SVec2 spot = RowSpot(row(0));
    const float pitch = row(1)->getGeometry().getAbsolutePosition().y - row(0)->getGeometry().getAbsolutePosition().y;
    selectOnly({arranged(0)});
    press(spot);
    moveTo(spot + Orv::SVec2(0.0f, pitch));
    ASSERT_NE(panel()->getDragPlaceholder(), nullptr);
    const int steps = undoSteps();
    project()->notifyTracksChanged();
    EXPECT_EQ(panel()->getDragPlaceholder(), nullptr);
    EXPECT_EQ(panel()->getTrackItemCount(), 3);
    EXPECT_TRUE(panel()->getDragLayer()->getChildren().empty());
    moveTo(spot + Orv::SVec2(0.0f, pitch * 2.0f));
    release(spot + Orv::SVec2(0.0f, pitch * 2.0f));
    settle();
    EXPECT_EQ(undoSteps(), steps) << "the cancelled drag arranges nothing";
    EXPECT_EQ(rowNames(), (Names{"A", "B", "C"}));

    // So does the channel list of a row.
    click(Centre(row(1)->getChannelSelectBox()));
    ASSERT_NE(m_app->getPopupedWindow(), nullptr);
    project()->notifyTracksChanged();
    EXPECT_EQ(m_app->getPopupedWindow(), nullptr);
    settle();

    // The colour window of a row that a rebuild destroys closes; a later pick reaches nothing.
    row(2)->openColorWindow();
    const Orv::SWidgetRef<Qvk::UIColorSelectWindow> window(row(2)->getColorWindow());
    ASSERT_NE(window.get(), nullptr);
    selectOnly({arranged(2)});
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu("删除选中的轨道"));
    EXPECT_TRUE(window.get() == nullptr || window->isDestroyed());
    EXPECT_EQ(m_app->getPopupedWindow(), nullptr);
    settle();

    // The removed track, held by the history, gave up the destroyed row's callbacks: a change reaches nothing.
    removed->setColorId(5);
    removed->setMute(true);
    ASSERT_TRUE(engine()->undo());
    settle();
    EXPECT_EQ(rowNames(), (Names{"A", "B", "C"}));
    EXPECT_EQ(row(2)->getColorStripe()->getStyle()->getBackgroundColor().toColor(), Qvk::GetTrackColor(5).toColor());
}

} // namespace
