// What partial frames leave on screen is what a whole repaint draws, over a user's session in the running
// application on the private X server: a project with notes on two tracks, driven with xdotool through hovers,
// pointer walks, clicks, a rubber band, wheel notches and zooms, context menus, the grid chooser's list, a dialog
// dragged over the main window, playback on the silent timer clock and undo/redo, and the strip generator's
// preview. After every step the window comes to rest, its picture is taken, the whole window is repainted and
// taken again: no pixel may differ by more than one level (the roll draws live while playing and from its own
// target at rest, and the two may round an edge one level apart). Hovers, lone moves, wheel notches and playing
// frames must have been partial frames, so that a whole repaint after every input cannot pass.

#include "app/editor/UIMidiPanel.h"
#include "app/editor/UIProjectEditor.h"
#include "app/generator/UIDrawingGeneratorPanel.h"
#include "app/generator/UIDrawingGeneratorWindow.h"
#include "app/generator/UIPDFDrawingView.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/mixer/UIChannel.h"
#include "app/mixer/UIChannelPanel.h"
#include "app/pianoroll/UIEditMidiView.h"
#include "app/shell/Application.h"
#include "app/tracks/UITrack.h"
#include "app/tracks/UITrackPanel.h"
#include "orvapp/window/SAppWindow.h"
#include "orvapp/window/SGlobalTickObject.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SComboBox.h"
#include "orvgui/controls/SComboMenuWindow.h"
#include "orvgui/controls/SMenuBar.h"
#include "orvgui/controls/SMenuButton.h"
#include "orvgui/controls/SMenuWindow.h"
#include "orvgui/controls/SScrollBar.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/controls/SWindow.h"
#include "orvgui/menu/SMenu.h"
#include "orvgui/style/EInvalidFlag.h"
#include "orvgui/widget/SControlWidget.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SGuiContext.h"
#include "orvgui/widget/SLabel.h"
#include "qvkeditor/commands/CMD_NewNote.h"
#include "qvkeditor/commands/CMD_NewTrack.h"
#include "qvkeditor/editor/CommandHistory.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/instrument/GeneralInstrument.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_30Note.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"
#include "tests/app/ApplicationXServerFixture.h"
#include "tests/app/QuietContext.h"
#include "tests/support/FrameDamage.h"
#include "tests/support/TestFiles.h"
#include "tests/support/XServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Orv::SVec2;

// How a step's frames must have drawn: only parts of the window, or any way (a press, a key or a change of the
// project repaints the window whole).
enum class Drawn { Partially, Any };

// Every rectangle a window's frames redrew, taken at the end of each frame (the context keeps only the last
// frame's region).
class DamageLog : public Orv::SGlobalTickObject {
public:
    explicit DamageLog(const Orv::SGuiContext& context) : m_recorder(context) {}
    void onEndTick() override { add(m_recorder.take()); }
    TestSupport::FrameDamage take() {
        add(m_recorder.take());
        TestSupport::FrameDamage all = m_all;
        m_all = TestSupport::FrameDamage();
        return all;
    }

private:
    void add(const TestSupport::FrameDamage& damage) {
        m_all.frames += damage.frames;
        m_all.whole = m_all.whole || damage.whole;
        m_all.rects.insert(m_all.rects.end(), damage.rects.begin(), damage.rects.end());
    }

    TestSupport::FrameDamageRecorder m_recorder;
    TestSupport::FrameDamage m_all;
};

class PartialFramesXServerTest : public AppTest::ApplicationXServerFixture {
protected:
    PartialFramesXServerTest() : ApplicationXServerFixture({"import", "convert"}) {}

    void TearDown() override {
        m_recorder.reset();
        ApplicationXServerFixture::TearDown();
    }

    // A General MIDI project with a second track; two notes on the edit track and one on the other, in rows the
    // roll shows, and the channel strips open.
    void open(Orv::SClass* instrument = Qvk::GeneralInstrument::StaticClass()) {
        ASSERT_TRUE(startToMainWindow());
        ASSERT_TRUE(caughtUp(main()));
        ASSERT_TRUE(pumpUntil([&] { return m_app->getLaunchWindow() == nullptr; }));
        ASSERT_NE(engine()->newProjectFromInstrumnetClass(instrument), nullptr);
        ASSERT_TRUE(pumpUntil([&] {
            return editor() != nullptr && editor()->getMidiPanel() != nullptr &&
                   view()->getGeometry().getSize().x > 0.0f && editor()->getTrackPanel()->getTrackItem(0) != nullptr;
        }));
        engine()->executeCommand(Qvk::CMD_NewTrack(), true);
        editor()->setChannelPanelVisible(true);
        ASSERT_TRUE(pumpUntil([&] {
            const Orv::SArray<Qvk::UIChannel*> strips = editor()->getChannelPanel()->getStrips();
            return project()->getTracksCount() == 2 && editor()->getTrackPanel()->getTrackItemCount() == 2 &&
                   strips.size() > 1 && strips[1]->getGeometry().getSize().x > 0.0f;
        })) << "the second track and the channel strips";
        settle();
        m_quarter = static_cast<uint32_t>(project()->getNoteTicks(Qvk::ENoteType::Quarter));
        // The key of the row in the middle of the roll.
        const SVec2 middle = view()->getGeometry().getSize() * 0.5f;
        const Qvk::HitResult hit = view()->hitTest(view()->mapFromView(middle));
        ASSERT_TRUE(hit.onRow) << "the middle of the roll shows a key row";
        m_key = hit.key;
        Qvk::Track* edited = engine()->getEditTrack();
        Qvk::Track* other = nullptr;
        for (Qvk::Track* track : project()->getArrangedTracks()) {
            other = track != edited ? track : other;
        }
        ASSERT_NE(other, nullptr);
        const uint32_t q = m_quarter;
        m_notes = addNotes(edited, {note(q, m_key + 2, 2 * q), note(q * 3 + q / 2, m_key - 1, q)});
        addNotes(other, {note(q * 2, m_key + 4, q)});
        ASSERT_EQ(m_notes.size(), 2u);
        m_xid = xidOf(main()->getAppWindow());
        s_server->xdotool({"windowactivate", "--sync", m_xid});
        ASSERT_TRUE(pumpUntil([&] { return TestSupport::HasKeyboardFocus(m_xid); })) << "the keys reach the window";
        settle();
        m_frames = std::make_unique<AppTest::FrameCounter>();
        m_recorder = std::make_unique<TestSupport::FrameDamageRecorder>(*main()->getContext());
    }

    Qvk::UIMainWindow* main() const { return m_app->getMainWindow(); }
    Qvk::UIProjectEditor* editor() const { return main()->getProjectEditor(); }
    Qvk::UIMidiPanel* panel() const { return editor()->getMidiPanel(); }
    Qvk::UIEditMidiView* view() const { return panel()->getEditView(); }
    Qvk::Editor* engine() const { return m_app->getEditor(); }
    Qvk::Project* project() const { return engine()->getProject(); }
    Qvk::Player* player() const { return engine()->getPlayer(); }

    Qvk::Track::RawNoteData note(uint32_t tick, int key, uint32_t length) const {
        Qvk::Track::RawNoteData data{};
        data.tick = tick;
        data.length = length;
        data.key = static_cast<uint8_t>(key);
        data.velocity = 0.8f;
        return data;
    }
    // Notes added to `track` as one command; their events.
    std::vector<Qvk::Track::NoteEvent*> addNotes(Qvk::Track* track,
                                                 std::initializer_list<Qvk::Track::RawNoteData> notes) {
        std::vector<Qvk::Track::Event*> before;
        for (Qvk::Track::Event* event : track->getEvents()) {
            before.push_back(event);
        }
        Orv::SArray<Qvk::Track::RawNoteData> data;
        for (const Qvk::Track::RawNoteData& raw : notes) {
            data.append(raw);
        }
        engine()->executeCommand(Qvk::CMD_NewNote(track, data), true);
        settle();
        std::vector<Qvk::Track::NoteEvent*> added;
        for (Qvk::Track::Event* event : track->getEvents()) {
            if (std::find(before.begin(), before.end(), event) == before.end()) {
                added.push_back(static_cast<Qvk::Track::NoteEvent*>(event));
            }
        }
        return added;
    }

    static SVec2 Middle(const Orv::SWidget* widget) {
        return widget->getGeometry().getAbsolutePosition() + widget->getGeometry().getSize() * 0.5f;
    }
    // The window point over the middle of `note` of the edit track.
    SVec2 overNote(Qvk::Track::NoteEvent* note) {
        SVec2 position;
        SVec2 size;
        EXPECT_TRUE(view()->getNoteRect(engine()->getEditTrack()->getChannel(), note, position, size, false));
        const SVec2 local = view()->mapToView(position + size * 0.5f);
        EXPECT_EQ(view()->hitTest(view()->mapFromView(local)).note, note) << "the note is under its middle";
        return view()->getGeometry().getAbsolutePosition() + local;
    }
    // The window point over the roll at `tick` in the row of `key` (found by the roll's own hit test), off the
    // notes unless `onNote`.
    SVec2 overRoll(float tick, int key, bool onNote = false) {
        const float x = view()->mapToView(SVec2(tick, 0.0f)).x;
        for (float y = 0.0f; y < view()->getGeometry().getSize().y; y += 1.0f) {
            const Qvk::HitResult hit = view()->hitTest(view()->mapFromView(SVec2(x, y)));
            if (hit.onRow && hit.key == key && (onNote || hit.note == nullptr) && hit.area == Qvk::HitResult::Notes) {
                return view()->getGeometry().getAbsolutePosition() + SVec2(x, y + 3.0f);
            }
        }
        ADD_FAILURE() << "no row of key " << key << " at tick " << tick;
        return Middle(view());
    }

    // ---- real input ----
    void moveTo(SVec2 point, const std::string& xid = "") { sendPointerTo(xid.empty() ? m_xid : xid, point); }
    void button(const char* action, const char* which = "1") { sendButton(action, which); }
    void click(SVec2 point, const char* which = "1") {
        moveTo(point);
        button("click", which);
        settleInput();
    }
    // One notch (xdotool's button 4 turns the wheel away from the user, 5 towards), with `held` keys down.
    void notch(SVec2 point, const char* wheel, const std::vector<std::string>& held = {}) {
        moveTo(point);
        if (held.empty()) {
            s_server->xdotool({"click", wheel});
            settleInput();
            return;
        }
        TestSupport::XServer::HeldKeys keys(*s_server, held);
        settleInput();
        s_server->xdotool({"click", wheel});
        settleInput();
    }
    // The pop-up window of the application once it is on screen and drawn; null when none came.
    Orv::SAbstractWindow* shownPopup() {
        Orv::SAbstractWindow* shown = nullptr;
        pumpUntil([&] {
            Orv::SAbstractPopup* popup = m_app->getPopupedWindow();
            shown = popup != nullptr ? dynamic_cast<Orv::SAbstractWindow*>(popup->getPopupWidget()) : nullptr;
            return shown != nullptr && shown->getAppWindow() != nullptr && mapped(xidOf(shown->getAppWindow()));
        });
        if (shown != nullptr) {
            EXPECT_TRUE(caughtUp(shown));
        }
        return shown;
    }
    bool popupClosed() {
        return pumpUntil([&] { return m_app->getPopupedWindow() == nullptr; });
    }

    // ---- the comparison ----
    // Whether the control under the pointer is yet to show its tool tip (it comes after the pointer rested).
    static bool ToolTipDue(const Orv::SGuiContext& context) {
        const auto* front = dynamic_cast<const Orv::SControlWidget*>(context.getFront());
        return front != nullptr && !front->getToolTip().empty() && front->getToolTipWidget() == nullptr;
    }
    // Pumps until the window of `context` has done what was asked of it, no transition runs, the tool tip of the
    // control under the pointer is up and two frames in a row drew nothing.
    bool restful(const Orv::SGuiContext& context) {
        uint64_t painted = context.getPaintedFrames();
        int since = m_frames->frames();
        return pumpUntil([&] {
            if (context.getPaintedFrames() != painted || !AppTest::IsQuiet(&context) || ToolTipDue(context)) {
                painted = context.getPaintedFrames();
                since = m_frames->frames();
                return false;
            }
            return m_frames->frames() >= since + 2;
        });
    }
    std::string shot(const std::string& xid, const std::string& name) {
        // What the program presented is on the server before the picture is taken.
        TestSupport::SyncApplicationConnection();
        const std::string path = (TestSupport::TestOutputDir() / ("PartialFrames_" + name + ".png")).string();
        s_server->run({"import", "-window", xid, "png32:" + path});
        return path;
    }
    // Brings the window of `context` (X window `xid`) to rest, takes what the partial frames left, repaints it
    // whole and takes that: the pictures must match within one level; a difference picture is written where
    // they do not. `drawn` says whether the step's frames must have been partial (`recorder` counts them).
    void compare(const std::string& step, Orv::SGuiContext& context, const std::string& xid,
                 TestSupport::FrameDamageRecorder& recorder, Drawn drawn) {
        ASSERT_TRUE(restful(context)) << step << ": the window never came to rest";
        const TestSupport::FrameDamage damage = recorder.take();
        if (drawn == Drawn::Partially) {
            EXPECT_FALSE(damage.whole) << step << ": a frame redrew the whole window (" << damage << ")";
            EXPECT_FALSE(damage.nothing()) << step << ": nothing was drawn";
        }
        m_partial_steps += drawn == Drawn::Partially && !damage.whole && !damage.nothing() ? 1 : 0;
        std::string name = step;
        for (char& c : name) {
            c = std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
        }
        const std::string left = shot(xid, name + "_Partial");
        context.markDirty(Orv::EInvalidFlag::Paint);
        ASSERT_TRUE(restful(context));
        const std::string whole = shot(xid, name + "_Whole");
        recorder.take();
        const std::string difference =
            (TestSupport::TestOutputDir() / ("PartialFrames_" + name + "_Difference.png")).string();
        // Per pixel the largest difference of a channel, white where it exceeds one level (0.5 % of 255 is 1.3).
        const std::string result = s_server->run(
            {"convert", left, whole, "-compose", "difference", "-composite", "-separate", "-evaluate-sequence", "max",
             "-threshold", "0.5%", "-write", "png:" + difference, "-format", "%[fx:round(mean*w*h)] %@", "info:-"});
        std::istringstream parts(result);
        std::string count;
        std::string box;
        parts >> count >> box;
        EXPECT_EQ(count, "0") << step << ": pixels the partial frames left behind (within " << box << "): compare "
                              << left << " with " << whole << " (" << difference << ")";
        if (count == "0") {
            std::filesystem::remove(difference);
        }
    }
    void compareMain(const std::string& step, Drawn drawn) {
        compare(step, *main()->getContext(), m_xid, *m_recorder, drawn);
    }

    std::string m_xid;
    uint32_t m_quarter = 96;
    int m_key = 60;
    int m_partial_steps = 0;
    std::vector<Qvk::Track::NoteEvent*> m_notes;
    std::unique_ptr<AppTest::FrameCounter> m_frames;
    std::unique_ptr<TestSupport::FrameDamageRecorder> m_recorder;
};

TEST_F(PartialFramesXServerTest, TheMainWindowShowsWhatAWholeRepaintDrawsAfterEveryStep) {
    ASSERT_NO_FATAL_FAILURE(open());
    compareMain("Start", Drawn::Any);
    const uint32_t q = m_quarter;
    Qvk::UITrackPanel* tracks = editor()->getTrackPanel();
    Qvk::UIChannelPanel* mixer = editor()->getChannelPanel();
    Qvk::UIChannel* strip = mixer->getStrips()[1];
    const std::vector<Orv::SButtonBox*> stripButtons = TestSupport::WidgetsOf<Orv::SButtonBox>(strip);
    ASSERT_FALSE(stripButtons.empty()) << "a channel strip has buttons";
    // Below the last track: the track panel with nothing on it.
    const Orv::SWidget* lastRow = tracks->getTrackItem(tracks->getTrackItemCount() - 1);
    const float rowsEnd = lastRow->getGeometry().getAbsolutePosition().y + lastRow->getGeometry().getSize().y;
    const float panelEnd = tracks->getGeometry().getAbsolutePosition().y + tracks->getGeometry().getSize().y;
    ASSERT_GT(panelEnd - rowsEnd, 20.0f) << "the track panel has room below its tracks";
    const SVec2 emptyTracks(Middle(lastRow).x, (rowsEnd + panelEnd) * 0.5f);

    // Hovers and pointer moves: each a lone move, which repaints only what changed.
    // A track under the pointer lights its notes all over the roll, which is most of the window: those frames
    // may be whole.
    struct Hover {
        const char* name;
        std::function<SVec2()> at;
        Drawn drawn;
    };
    const Hover hovers[] = {
        {"HoverGenerateButton", [&] { return Middle(main()->getGenerateButton()); }, Drawn::Partially},
        {"HoverPlayButton", [&] { return Middle(main()->getPlayButton()); }, Drawn::Partially},
        {"HoverStopButton", [&] { return Middle(main()->getStopButton()); }, Drawn::Partially},
        {"HoverMinimizeButton", [&] { return Middle(main()->getMinimizeWindowButton()); }, Drawn::Partially},
        {"HoverCloseButton", [&] { return Middle(main()->getCloseWindowButton()); }, Drawn::Partially},
        {"HoverFirstTrack", [&] { return Middle(tracks->getTrackItem(0)); }, Drawn::Any},
        {"HoverSecondTrack", [&] { return Middle(tracks->getTrackItem(1)); }, Drawn::Any},
        {"HoverOffTheTracks", [&] { return emptyTracks; }, Drawn::Any},
        {"HoverStripButton", [&] { return Middle(stripButtons.front()); }, Drawn::Partially},
        {"HoverAnotherStripButton", [&] { return Middle(stripButtons.back()); }, Drawn::Partially},
        {"HoverTheGridChooser", [&] { return Middle(panel()->getGridComboBox()); }, Drawn::Partially},
        {"HoverOverANote", [&] { return overNote(m_notes[0]); }, Drawn::Partially},
    };
    for (const Hover& hover : hovers) {
        moveTo(hover.at());
        compareMain(hover.name, hover.drawn);
    }
    // A walk over the roll, across the notes and the rows between them.
    for (int step = 0; step <= 8; ++step) {
        moveTo(overRoll(static_cast<float>(q / 2 + step * q / 2), m_key + 5 - step, true));
    }
    compareMain("PointerWalkOverTheRoll", Drawn::Partially);

    // Wheel notches: over the roll (its rows scroll), over the track list and the channel strips.
    const SVec2 roll = overRoll(static_cast<float>(q * 6), m_key);
    notch(roll, "5");
    ASSERT_TRUE(restful(*main()->getContext()));
    // The roll's box is drawn in several passes (its rounded panel's inside without the mask, the bands around it):
    // the roll moved its pixels once, and later passes show that picture rather than draw it afresh.
    EXPECT_NE(view()->getLastTargetUpdate(), Qvk::UIMidiView::TargetUpdate::Whole)
        << "a later pass of the notch's frame drew the roll's picture afresh";
    compareMain("WheelDownOverTheRoll", Drawn::Partially);
    notch(roll, "4");
    compareMain("WheelUpOverTheRoll", Drawn::Partially);
    notch(emptyTracks, "5");
    compareMain("WheelOverTheTrackList", Drawn::Any);
    notch(Middle(strip), "5");
    compareMain("WheelOverAChannelStrip", Drawn::Any);
    // With Shift the rows grow, with Ctrl the time axis zooms (the keys repaint the window whole).
    const SVec2 zoomBefore = view()->zoom;
    notch(roll, "4", {"shift"});
    EXPECT_NE(view()->zoom.y, zoomBefore.y) << "Shift and the wheel did not zoom the rows";
    compareMain("ShiftWheelOverTheRoll", Drawn::Any);
    notch(roll, "4", {"ctrl"});
    EXPECT_NE(view()->zoom.x, zoomBefore.x) << "Ctrl and the wheel did not zoom the time axis";
    compareMain("CtrlWheelOverTheRoll", Drawn::Any);
    notch(roll, "5", {"ctrl"});
    compareMain("CtrlWheelBackOverTheRoll", Drawn::Any);

    // A click selects a note; a rubber band from an empty row takes both.
    click(overNote(m_notes[0]));
    EXPECT_TRUE(m_notes[0]->isSelected()) << "the click selected no note";
    compareMain("ClickSelectsANote", Drawn::Any);
    moveTo(overRoll(static_cast<float>(q / 2), m_key + 6));
    button("mousedown");
    moveTo(overRoll(static_cast<float>(q * 3), m_key));
    moveTo(overRoll(static_cast<float>(q * 5), m_key - 3));
    compareMain("RubberBandHeld", Drawn::Any);
    button("mouseup");
    settleInput();
    EXPECT_TRUE(m_notes[0]->isSelected() && m_notes[1]->isSelected()) << "the rubber band selected both notes";
    compareMain("RubberBandReleased", Drawn::Any);
    moveTo(roll);
    compareMain("PointerBackOnTheRoll", Drawn::Partially);

    // A context menu on the roll, closed with a press outside it.
    click(roll, "3");
    ASSERT_NE(shownPopup(), nullptr) << "the right click opened no menu";
    compareMain("ContextMenuOpen", Drawn::Any);
    click(emptyTracks);
    EXPECT_TRUE(popupClosed()) << "a press outside left the menu open";
    compareMain("ContextMenuClosedByAPressOutside", Drawn::Any);

    // The grid chooser's list, opened and closed by choosing the entry already chosen.
    Orv::SComboBox* grid = panel()->getGridComboBox();
    const unsigned gridChoice = grid->getSelectedId();
    click(Middle(grid));
    auto* list = dynamic_cast<Orv::SComboMenuWindow*>(shownPopup());
    ASSERT_NE(list, nullptr) << "the grid chooser opened no list";
    ASSERT_GT(list->getRows()->getChildren().size(), static_cast<int>(gridChoice));
    compareMain("GridListOpen", Drawn::Any);
    pointAt(list->getRows()->getChild(gridChoice), xidOf(list->getAppWindow()));
    button("click");
    settleInput();
    EXPECT_TRUE(popupClosed()) << "the grid chooser's list stayed open";
    EXPECT_EQ(grid->getSelectedId(), gridChoice);
    compareMain("GridListClosed", Drawn::Any);

    // Preferences through the menu, dragged by its title across the main window, closed with its button.
    Orv::SWidget* editTitle = main()->getMenuBar()->getCBox()->getChild(1);
    click(Middle(editTitle));
    auto* menu = dynamic_cast<Orv::SMenuWindow*>(shownPopup());
    ASSERT_NE(menu, nullptr) << "the 编辑 menu did not open";
    Orv::SMenuButton* preferencesRow = nullptr;
    for (Orv::SWidget* child : menu->getRowList()->getChildren()) {
        auto* row = dynamic_cast<Orv::SMenuButton*>(child);
        if (row != nullptr && row->getElement() != nullptr && row->getElement()->m_Name == "首选项") {
            preferencesRow = row;
        }
    }
    ASSERT_NE(preferencesRow, nullptr);
    compareMain("EditMenuOpen", Drawn::Any);
    const std::string menuId = xidOf(menu->getAppWindow());
    pointAt(preferencesRow, menuId);
    button("click");
    settleInput();
    Orv::SAbstractWindow* preferences = nullptr;
    std::string preferencesId;
    ASSERT_TRUE(pumpUntil([&] {
        preferences = m_app->getAppSettingWindow();
        if (preferences == nullptr || preferences->getAppWindow() == nullptr) {
            return false;
        }
        preferencesId = xidOf(preferences->getAppWindow());
        return mapped(preferencesId);
    })) << "the preferences did not open";
    ASSERT_TRUE(caughtUp(preferences));
    compareMain("PreferencesOpen", Drawn::Any);
    const TestSupport::XWindowRect placed = geometry(preferencesId);
    auto* dialog = dynamic_cast<Orv::SWindow*>(preferences);
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->getTitleText(), nullptr);
    // The title moves the window: the program hands the press to the window manager, which moves the window
    // with the pointer once it has taken the drag (a move before that is lost, so one-pixel steps wait for it).
    const SVec2 title = Middle(dialog->getTitleText());
    int nudge = 0;
    ASSERT_TRUE(pumpUntil([&] {
        if (preferences->getAppWindow()->getHitArea() == Orv::SAppWindow::HitArea::Caption) {
            return true;
        }
        nudge = 1 - nudge;
        s_server->xdotool({"mousemove", "--window", preferencesId, std::to_string(static_cast<int>(title.x) + nudge),
                           std::to_string(static_cast<int>(title.y))});
        return false;
    })) << "the pointer never reached the preferences' title";
    s_server->xdotool({"mousedown", "1"});
    ASSERT_TRUE(pumpUntil([&] {
        nudge = 1 - nudge;
        s_server->xdotool({"mousemove_relative", "--", nudge == 1 ? "1" : "-1", "0"});
        return geometry(preferencesId).x != placed.x;
    })) << "the window manager never took the drag";
    for (const std::pair<int, int>& step : {std::pair{-150, 60}, {-150, 60}, {300, 120}, {200, -40}}) {
        const int to = geometry(preferencesId).x + step.first;
        s_server->xdotool({"mousemove_relative", "--", std::to_string(step.first), std::to_string(step.second)});
        EXPECT_TRUE(pumpUntil([&] { return std::abs(geometry(preferencesId).x - to) <= 2; }))
            << "the preferences did not follow the pointer";
        settleInput();
    }
    s_server->xdotool({"mouseup", "1"});
    settleInput();
    const TestSupport::XWindowRect dragged = geometry(preferencesId);
    EXPECT_TRUE(dragged.x != placed.x || dragged.y != placed.y) << "the drag did not move the preferences";
    compareMain("PreferencesDragged", Drawn::Any);
    ASSERT_NE(dialog->getCloseButton(), nullptr);
    const Orv::SWidgetRef<Orv::SAbstractWindow> held(preferences);
    pointAt(dialog->getCloseButton(), preferencesId);
    // The title's hit area lets go in the frame after the pointer left it; a press before would move the window.
    ASSERT_TRUE(pumpUntil([&] {
        return preferences->getAppWindow()->getHitArea() == Orv::SAppWindow::HitArea::Client;
    })) << "the close button still moves the window";
    button("click");
    settleInput();
    ASSERT_TRUE(pumpUntil([&] { return (held.get() == nullptr || held->isDestroyed()) && !mapped(preferencesId); }))
        << "the close button left the preferences open";
    compareMain("PreferencesClosed", Drawn::Any);

    // Space plays on the timer clock: every frame while it plays redraws parts of the window; Space pauses.
    moveTo(Middle(main()->getPlayButton()));
    compareMain("BeforePlaying", Drawn::Partially);
    key(m_xid, "space");
    ASSERT_TRUE(pumpUntil([&] { return player()->isPlaying() && player()->getTick() > 0; })) << "Space did not play";
    m_recorder->take();
    int painted = 0;
    for (int frame = 0; frame < 60 && player()->isPlaying(); ++frame) {
        tickFrames(1);
        const TestSupport::FrameDamage damage = m_recorder->take();
        painted += damage.nothing() ? 0 : 1;
        EXPECT_FALSE(damage.whole) << "playing frame " << frame << " redrew the whole window";
    }
    EXPECT_GT(painted, 20) << "the frames while playing drew nothing";
    key(m_xid, "space");
    ASSERT_TRUE(pumpUntil([&] { return !player()->isPlaying(); })) << "Space did not pause";
    compareMain("Paused", Drawn::Any);

    // Ctrl+Z takes the last edit back, Ctrl+Y does it again.
    const auto undoSteps = [&] { return engine()->getHistory().getUndoList().size(); };
    const auto steps = undoSteps();
    ASSERT_GT(steps, 0);
    key(m_xid, "ctrl+z");
    EXPECT_EQ(undoSteps(), steps - 1) << "Ctrl+Z undid nothing";
    compareMain("Undo", Drawn::Any);
    key(m_xid, "ctrl+y");
    EXPECT_EQ(undoSteps(), steps) << "Ctrl+Y redid nothing";
    compareMain("Redo", Drawn::Any);
    EXPECT_GE(m_partial_steps, 12) << "steps that drew only parts of the window";
}

// A lone pointer move over the roll that moves its edit line (at the grid line nearest the pointer) or, with the pen,
// the lit key of the pointer's row redraws the window only where they were and where they go: narrow columns and the
// keys' rows, not the roll's box. What those frames leave is what a whole repaint draws.
TEST_F(PartialFramesXServerTest, APointerMoveRedrawsOnlyWhereTheEditLineAndTheLitKeyWereAndGo) {
    ASSERT_NO_FATAL_FAILURE(open());
    const auto q = static_cast<float>(m_quarter);
    Orv::SGuiContext& context = *main()->getContext();
    // Above the notes (they lie in the rows from m_key - 1 to m_key + 4), a little after a grid line, so that the line
    // snaps to the grid line before the pointer; left of the roll's middle, where the notice of the missing sound
    // device lies: it blurs what lies behind it, so that a part redrawn under it takes the notice's whole area along.
    const auto at = [&](float quarters, int row) { return overRoll(q * quarters + q / 16.0f, m_key + row); };
    // The edit line's tick with the pointer at `point` (as moveTo places it, on a whole pixel).
    const auto editLine = [&](SVec2 point) {
        const SVec2 local =
            SVec2(std::round(point.x), std::round(point.y)) - view()->getGeometry().getAbsolutePosition();
        return view()->snapTick(view()->mapFromView(local).x);
    };
    const auto litKey = [&] {
        return view()->isDrawModeActive() && view()->getHit().onRow ? static_cast<int>(view()->getHit().key) : -1;
    };
    const float scale = view()->getGeometry().getLayoutScale();
    const auto pixel = [&](SVec2 point) { return SVec2(std::floor(point.x * scale), std::floor(point.y * scale)); };
    // Window pixels: on the edit line at the pointer's height, and on the keyboard in the pointer's row.
    const auto onLine = [&](float tick, SVec2 pointer) {
        return pixel(
            SVec2(view()->getGeometry().getAbsolutePosition().x + view()->mapToView(SVec2(tick, 0.0f)).x, pointer.y));
    };
    const auto onKeyboard = [&](SVec2 pointer) {
        return pixel(SVec2(view()->getGeometry().getAbsolutePosition().x + 4.0f, pointer.y));
    };
    const auto redrawn = [](const TestSupport::FrameDamage& damage, SVec2 point) {
        for (const Orv::SRect& rect : damage.rects) {
            if (rect.left <= point.x && point.x < rect.right && rect.top <= point.y && point.y < rect.bottom) {
                return true;
            }
        }
        return false;
    };

    struct Move {
        const char* name;
        bool pen;       // the pen tool is chosen (F) before the move
        float quarters; // where the pointer goes: quarters from the start,
        int row;        // and the row of m_key + row
        bool line;      // the edit line moves
        bool key;       // the lit key moves
    };
    const Move moves[] = {
        {"EditLineRight", false, 2.0f, 7, true, false},
        {"EditLineBackLeft", false, 1.0f, 7, true, false},
        {"PenLitKeyUp", true, 1.0f, 8, false, true},
        {"PenLitKeyDownAndEditLineRight", true, 3.0f, 6, true, true},
    };
    // Moves the pointer to `point` until the roll has taken it there (the window hands a move on in the frame after
    // it came; a move before the window took the pointer is lost and is made again a pixel lower or higher, which
    // keeps the row); where the roll has it, in the window.
    const auto reach = [&](SVec2 point) {
        moveTo(point);
        int nudge = 0;
        EXPECT_TRUE(pumpUntil([&] {
            const SVec2 taken = view()->getGeometry().getAbsolutePosition() + view()->getPointerPosition();
            if (std::fabs(taken.x - std::round(point.x)) < 0.5f &&
                std::fabs(taken.y - std::round(point.y) - static_cast<float>(nudge)) < 0.5f) {
                return true;
            }
            nudge = 1 - nudge;
            s_server->xdotool({"mousemove", "--window", m_xid, std::to_string(std::lround(point.x)),
                               std::to_string(std::lround(point.y) + nudge)});
            return false;
        })) << "the roll never had the pointer at "
            << point.x << ", " << point.y;
        return view()->getGeometry().getAbsolutePosition() + view()->getPointerPosition();
    };
    SVec2 pointer = reach(at(1.0f, 7));
    compareMain("MarksStart", Drawn::Partially);
    DamageLog log(context);
    for (const Move& move : moves) {
        SCOPED_TRACE(move.name);
        if (move.pen && !view()->isDrawModeActive()) {
            key(m_xid, "f");
            ASSERT_TRUE(view()->isDrawModeActive()) << "F did not choose the pen";
            compareMain(std::string(move.name) + "Pen", Drawn::Any);
        }
        const float lineBefore = editLine(pointer);
        const int keyBefore = litKey();
        const SVec2 from = pointer;
        ASSERT_TRUE(restful(context));
        log.take();
        pointer = reach(at(move.quarters, move.row));
        ASSERT_TRUE(restful(context));
        const TestSupport::FrameDamage damage = log.take();
        EXPECT_EQ(editLine(pointer) != lineBefore, move.line)
            << "the edit line went from " << lineBefore << " to " << editLine(pointer);
        EXPECT_EQ(litKey() != keyBefore, move.key) << "the lit key went from " << keyBefore << " to " << litKey();
        ASSERT_FALSE(damage.whole) << "a frame redrew the whole window";
        ASSERT_FALSE(damage.nothing()) << "nothing was redrawn";
        // Narrow: each part a small share of the roll's width, all of them a small share of its area.
        const Orv::SRect box = TestSupport::WidgetPixels(view());
        const int64_t boxArea = static_cast<int64_t>(box.right - box.left) * (box.bottom - box.top);
        for (const Orv::SRect& rect : damage.rects) {
            EXPECT_LT(rect.right - rect.left, (box.right - box.left) / 6) << "a part as wide as the roll: " << damage;
        }
        EXPECT_LT(damage.area(), boxArea / 10) << damage;
        if (move.line) {
            EXPECT_TRUE(redrawn(damage, onLine(lineBefore, from))) << "not where the edit line was: " << damage;
            EXPECT_TRUE(redrawn(damage, onLine(editLine(pointer), pointer)))
                << "not where the edit line went: " << damage;
        }
        if (move.key) {
            EXPECT_TRUE(redrawn(damage, onKeyboard(from))) << "not where the lit key was: " << damage;
            EXPECT_TRUE(redrawn(damage, onKeyboard(pointer))) << "not where the lit key went: " << damage;
        }
        compareMain(move.name, Drawn::Partially);
    }
}

// The strip generator's window: its preview scrolls by a wheel notch and the window's buttons light under the
// pointer, in partial frames that leave what a whole repaint draws.
TEST_F(PartialFramesXServerTest, TheGeneratorWindowShowsWhatAWholeRepaintDraws) {
    ASSERT_NO_FATAL_FAILURE(open(Qvk::Instrument_Preset_PaperStripMusicBox_30Note::StaticClass()));
    click(Middle(main()->getGenerateButton()));
    Qvk::UIDrawingGeneratorWindow* generator = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        generator = editor()->getDrawingGeneratorWindow();
        return generator != nullptr && generator->getAppWindow() != nullptr &&
               mapped(xidOf(generator->getAppWindow())) && generator->getPanel()->getGeometry().getSize().x > 0.0f &&
               generator->getPanel()->getPreviewView() != nullptr;
    })) << "the generate button opened no generator window";
    ASSERT_TRUE(caughtUp(generator));
    const std::string xid = xidOf(generator->getAppWindow());
    Orv::SGuiContext& context = *generator->getContext();
    TestSupport::FrameDamageRecorder recorder(context);
    Qvk::UIDrawingGeneratorPanel* panel = generator->getPanel();
    compare("GeneratorStart", context, xid, recorder, Drawn::Any);

    struct Step {
        const char* name;
        Orv::SWidget* over;
        const char* wheel; // null: a hover only
        Drawn drawn;       // the preview is most of the window: its repaints may be whole
    };
    const Step steps[] = {
        {"GeneratorHoverPreview", panel->getPreviewView(), nullptr, Drawn::Any},
        {"GeneratorWheelDownOverPreview", panel->getPreviewView(), "5", Drawn::Any},
        {"GeneratorWheelUpOverPreview", panel->getPreviewView(), "4", Drawn::Any},
        {"GeneratorHoverSplitter", panel->getSplitter(), nullptr, Drawn::Partially},
        {"GeneratorHoverScrollBar", panel->getVerticalScrollBar(), nullptr, Drawn::Partially},
        {"GeneratorBackOverPreview", panel->getPreviewView(), nullptr, Drawn::Any},
    };
    for (const Step& step : steps) {
        ASSERT_NE(step.over, nullptr) << step.name;
        moveTo(Middle(step.over), xid);
        if (step.wheel != nullptr) {
            s_server->xdotool({"click", step.wheel});
            settleInput();
        }
        compare(step.name, context, xid, recorder, step.drawn);
    }
}

} // namespace
