// The scale, velocity and marker windows end to end on a private X server (Xvfb with openbox), opened over a
// stand-in of the piano roll's window and driven with xdotool: real clicks on their check boxes, radio
// boxes, mode list and buttons, real keys in their fields. Each window's picture goes to the test output.

#include "app/dialogs/UIBPMAndTimeSignatureSettingWindow.h"
#include "app/dialogs/UICommentMarkerSettingWindow.h"
#include "app/dialogs/UIScaleWindow.h"
#include "app/dialogs/UIVelocityWindow.h"
#include "app/pianoroll/EditViewWindows.h"
#include "app/services/QvkColorChart.h"
#include "app/widgets/UITimeSignature.h"
#include "tests/app/ProgramEditor.h"
#include "tests/app/ProgramFolder.h"
#include "tests/support/TestPng.h"

#include "orvgui/controls/SButton.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SCheckBox.h"
#include "orvgui/controls/SComboBox.h"
#include "orvgui/controls/SComboMenuWindow.h"
#include "orvgui/controls/SRadioBox.h"
#include "orvgui/controls/SSpinBox.h"
#include "orvgui/controls/STextEdit.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/controls/SWindow.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SSpinBox_Style.h"
#include "orvgui/style/SWidget_Style.h"
#include "orvgui/widget/SGuiContext.h"
#include "orvgui/xml/SWidgetRef.h"
#include "qvkeditor/editor/CommandHistory.h"

// After the toolkit: it brings in the X headers and their macros.
#include "tests/orvgui/GuiXServerFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Orv;
using AppTest::ProgramEditor;
using Qvk::Project;
using Qvk::Track;

namespace {

class EditDialogsXServerTest : public GuiXServerFixture {
protected:
    EditDialogsXServerTest() : GuiXServerFixture(GuiStart::Initialised) {}

    void SetUp() override {
        GuiXServerFixture::SetUp();
        // When the fixture could not start its server nothing is built, so every member stays
        // null; TearDown checks dialogs and the saved chart for null before touching them.
        if (!started()) {
            return;
        }
        // The program's own colours, so that the pictures show the windows as the program does.
        m_previous_chart = SColorChart::GetInUse();
        // The chart in use is saved first so that TearDown can put it back; the dialogs are then
        // drawn with this fixture's own chart.
        SColorChart::SetInUse(&m_chart);
        program = std::make_unique<ProgramEditor>();
        track = program->newTrack();
        // The velocity window's remembered settings are static. Resetting them keeps a mode chosen
        // in one test from becoming the starting mode of the next. Without the reset, the velocity
        // test's check that mode 1 is remembered would prove nothing.
        Qvk::UIVelocityWindow::GetRemembered() = Qvk::UIVelocityWindow::Remembered();

        SWindow::ConstructArgs rollArgs = SWindow::MakeConstructArgs();
        rollArgs.title = U8String("Quavertonwick piano roll");
        rollArgs.position = SVec2(60.0f, 60.0f);
        rollArgs.size = SVec2(640.0f, 480.0f);
        // A plain window titled as the piano roll. The dialogs are built over the box inside it,
        // which makes this window their parent; the BPM test checks that.
        roll = make<SWindow>(rollArgs);
        view = new SBox();
        SBox::ConstructArgs viewArgs;
        view->construct(&viewArgs);
        roll->addWidget(view);
        // The roll window is mapped before any dialog is opened over it.
        showMapped(roll);
        dialogs = std::make_unique<Qvk::EditViewWindows>(view);
    }
    void TearDown() override {
        if (dialogs != nullptr) {
            // Closes and destroys each dialog that is still open, for instance after a failed
            // assertion, before the base fixture tears down the server; null entries are skipped.
            for (SAbstractWindow* window : {static_cast<SAbstractWindow*>(dialogs->getScaleWindow()),
                                            static_cast<SAbstractWindow*>(dialogs->getVelocityWindow()),
                                            static_cast<SAbstractWindow*>(dialogs->getMarkerWindow())}) {
                if (window != nullptr) {
                    window->close();
                    window->destroyAll(false);
                }
            }
        }
        if (m_previous_chart != nullptr) {
            SColorChart::SetInUse(m_previous_chart);
        }
        GuiXServerFixture::TearDown();
        dialogs.reset();
        program.reset();
    }

    // Waits until the dialog's window is mapped and laid out; its X id.
    std::string mappedDialog(SAbstractWindow* window) {
        // The wait is checked with EXPECT, not ASSERT, so the caller still gets the id and goes on
        // even if the window never caught up.
        const std::string id = xidOf(window->getAppWindow());
        EXPECT_TRUE(caughtUp(window));
        return id;
    }
    // Waits until the window is mapped and has taken the size the server holds for it, then lets it draw;
    // whether it got there.
    bool caughtUp(SAbstractWindow* window) {
        const std::string id = xidOf(window->getAppWindow());
        // The size check allows one pixel either way, so a float size that rounds differently on
        // the server still counts. For example, 320.4 against the server's 320 passes.
        const bool done = pumpUntil([&] {
            const TestSupport::XWindowRect rect = geometry(id);
            const SVec2 size = window->getGeometry().getSize();
            return mapped(id) && std::abs(rect.width - size.x) <= 1.0f && std::abs(rect.height - size.y) <= 1.0f;
        });
        // Two more frames let the window draw at its settled size before the caller clicks in it
        // or reads its pixels.
        pumpFrames(2);
        return done;
    }
    // A real click on the middle of a control.
    void clickOn(const std::string& id, SWidget* widget) {
        const SRectF rect = widget->getGeometry().getPixelRect();
        // A zero-width rect means the control has not been laid out. The assertion marks the test
        // failed and returns before the click.
        ASSERT_GT(rect.right - rect.left, 0.0f);
        // Integer centre of the pixel rect: for example, left 10 and right 31 give (10 + 31) / 2 =
        // 20.5, truncated to x 20.
        clickAt(id, static_cast<int>((rect.left + rect.right) / 2.0f),
                static_cast<int>((rect.top + rect.bottom) / 2.0f));
    }
    void picture(SAbstractWindow* window, const std::string& name) {
        pumpFrames(2);
        // One extra tick of 0.016 seconds updates the context before its main target is read back,
        // so the shot holds a fresh frame.
        window->getContext()->onTick(0.016f);
        const TestSupport::Picture shot = TestSupport::ReadBack(window->getContext()->getMainTarget());
        // An empty result from writePng counts as a failed write; EXPECT lets the test go on
        // without the picture.
        EXPECT_FALSE(shot.writePng(name).empty());
    }
    static bool Gone(const SWidgetRef<SAbstractWindow>& window) {
        // A closed dialog is either cleared from the reference or still allocated but marked
        // destroyed; both count as gone.
        return window.get() == nullptr || window->isDestroyed();
    }
    // The length of the undo list. Tests compare it before and after an OK, so that one action
    // shows as exactly one step.
    uint32_t undoCount() const { return program->editor->getHistory().getUndoList().size(); }
    std::vector<Track::NoteEvent*> notes() const {
        std::vector<Track::NoteEvent*> all;
        for (Track::Event* event : track->getEvents()) {
            // Every event of the track is cast to a note; these tests add nothing but notes.
            all.push_back(static_cast<Track::NoteEvent*>(event));
        }
        return all;
    }

    AppTest::ScopedProgramFolder m_folder;
    Qvk::QvkColorChart m_chart;
    SColorChart* m_previous_chart = nullptr;
    std::unique_ptr<ProgramEditor> program;
    Track* track = nullptr;
    SWindow* roll = nullptr;
    SBox* view = nullptr;
    std::unique_ptr<Qvk::EditViewWindows> dialogs;
};

TEST_F(EditDialogsXServerTest, BpmMarkerWindowChecksBoxesAndAddsTheMarkerAtTheTick) {
    // Passed no marker and tick 960, so the window is set up to add a BPM and time signature
    // marker at that tick.
    auto* window = static_cast<Qvk::UIBPMAndTimeSignatureSettingWindow*>(
        dialogs->openMarkerSettingWindow(Qvk::EditViewWindows::BPMAndTimeSignature, true, nullptr, 960));
    ASSERT_NE(window, nullptr);
    const SWidgetRef<SAbstractWindow> open(window);
    const std::string id = mappedDialog(window);
    EXPECT_EQ(window->getParentWindow(), roll);
    picture(window, "EditDialogs_BpmMarker");

    // Unchecking the BPM box disables its spin box. Checking it again enables the box, and its
    // value of 60 is unchanged.
    clickOn(id, window->getBpmCheckBox()->getButton());
    EXPECT_TRUE(pumpUntil([&] { return !window->getBpmCheckBox()->isChecked(); }));
    EXPECT_FALSE(window->getBpmBox()->getStyle()->getEnabled());
    clickOn(id, window->getBpmCheckBox()->getButton());
    EXPECT_TRUE(pumpUntil([&] { return window->getBpmCheckBox()->isChecked(); }));
    EXPECT_TRUE(window->getBpmBox()->getStyle()->getEnabled());
    EXPECT_EQ(window->getBpmBox()->getValue(), 60);

    const uint32_t before = undoCount();
    // OK must close the window and add exactly one undo step. The new marker must hold BPM 60 and
    // no time signature, with the stored defaults of 4 beats and a quarter step.
    clickOn(id, window->getOkButton());
    ASSERT_TRUE(pumpUntil([&] { return Gone(open); }));
    EXPECT_EQ(undoCount(), before + 1);
    const Orv::SArray<Project::TimeMarker*> markers = program->project->getTimeMakers();
    bool found = false;
    for (Project::TimeMarker* marker : markers) {
        if (marker->getType() == Project::TimeMarker::Type::BPMAndTimeSignature && marker->getTick() == 960) {
            found = true;
            auto* tempo = static_cast<Project::BPMAndTimeSignatureMarker*>(marker);
            EXPECT_TRUE(tempo->hasBpm());
            EXPECT_EQ(tempo->getBpm(), 60.0f);
            EXPECT_FALSE(tempo->hasTimeSignature());
            EXPECT_EQ(tempo->getBeatsPerBar(), 4);
            EXPECT_EQ(tempo->getStepsPerBar(), Qvk::ENoteType::Quarter);
        }
    }
    EXPECT_TRUE(found);
    // Undoing that one step removes just the new marker, so the list shrinks by one.
    ASSERT_TRUE(program->editor->undo());
    EXPECT_EQ(program->project->getTimeMakers().size(), markers.size() - 1);
}

TEST_F(EditDialogsXServerTest, CommentWindowTakesTypedWhiteSpaceAsAChange) {
    auto* window = static_cast<Qvk::UICommentMarkerSettingWindow*>(
        dialogs->openMarkerSettingWindow(Qvk::EditViewWindows::Comment, true, nullptr, 480));
    const std::string id = mappedDialog(window);
    clickOn(id, window->getTextEdit());
    // xdotool types each character as a key press; the wait lasts until the text edit holds all
    // four.
    ASSERT_TRUE(s_server->xdotool({"type", "Fine"}));
    ASSERT_TRUE(pumpUntil([&] { return std::string(window->getTextEdit()->getText().data()) == "Fine"; }));
    picture(window, "EditDialogs_Comment");
    const SWidgetRef<SAbstractWindow> first(window);
    clickOn(id, window->getOkButton());
    ASSERT_TRUE(pumpUntil([&] { return Gone(first); }));
    Project::CommentMarker* marker = nullptr;
    for (Project::TimeMarker* any : program->project->getTimeMakers()) {
        if (any->getType() == Project::TimeMarker::Type::Comment) {
            marker = static_cast<Project::CommentMarker*>(any);
        }
    }
    ASSERT_NE(marker, nullptr);
    EXPECT_STREQ(marker->getText().data(), "Fine");

    // Opened again, this time on the existing marker.
    window = static_cast<Qvk::UICommentMarkerSettingWindow*>(
        dialogs->openMarkerSettingWindow(Qvk::EditViewWindows::Comment, false, marker, 0));
    const std::string again = mappedDialog(window);
    clickOn(again, window->getTextEdit());
    // End puts the cursor after the text, so the space is appended. A change of nothing but white
    // space must still count as an edit and add one undo step.
    ASSERT_TRUE(s_server->pressKeys({"End", "space"}));
    ASSERT_TRUE(pumpUntil([&] { return std::string(window->getTextEdit()->getText().data()) == "Fine "; }));
    const uint32_t before = undoCount();
    const SWidgetRef<SAbstractWindow> second(window);
    clickOn(again, window->getOkButton());
    ASSERT_TRUE(pumpUntil([&] { return Gone(second); }));
    EXPECT_EQ(undoCount(), before + 1);
    EXPECT_STREQ(marker->getText().data(), "Fine ");
}

TEST_F(EditDialogsXServerTest, ScaleWindowAppliesATypedFractionOnlyInFractionMode) {
    // Two 96-tick notes at 1000 and 1096. In fraction mode with denominator 3, the second start
    // moves to 1000 + 96/3 = 1032 and its length to 96/3 = 32, scaled about the first note.
    program->addNotes(track, {ProgramEditor::Note(1000, 96, 60), ProgramEditor::Note(1096, 96, 62)});
    Qvk::UIScaleWindow* window = dialogs->openScaleWindow();
    const std::string id = mappedDialog(window);
    picture(window, "EditDialogs_ScaleMultiple");
    clickOn(id, window->getFractionModeBox()->getButton());
    ASSERT_TRUE(pumpUntil([&] { return window->getFractionModeBox()->isChecked(); }));
    // Two frames let the fraction mode's layout settle before the denominator box is clicked.
    pumpFrames(2);
    clickOn(id, window->getDenominatorBox()->getTextEdit());
    // ctrl+a selects the box's text so the typed 3 replaces it, and Return commits the value.
    ASSERT_TRUE(s_server->pressKeys({"ctrl+a"}));
    ASSERT_TRUE(s_server->xdotool({"type", "3"}));
    ASSERT_TRUE(s_server->pressKeys({"Return"}));
    ASSERT_TRUE(pumpUntil([&] { return window->getDenominatorBox()->getValue() == 3; }));
    picture(window, "EditDialogs_ScaleFraction");
    const SWidgetRef<SAbstractWindow> open(window);
    clickOn(id, window->getOkButton());
    ASSERT_TRUE(pumpUntil([&] { return Gone(open); }));
    EXPECT_EQ(notes()[1]->getTick(), 1032u);
    EXPECT_EQ(notes()[1]->getLength(), 32u);
}

TEST_F(EditDialogsXServerTest, VelocityModeChosenInTheListIsRememberedAndEnterApplies) {
    program->addNotes(track, {ProgramEditor::Note(0, 10, 60), ProgramEditor::Note(100, 10, 62)});
    Qvk::UIVelocityWindow* window = dialogs->openVelocityWindow();
    std::string id = mappedDialog(window);
    picture(window, "EditDialogs_VelocityFixed");
    // Clicking the mode box pops up its list as a window of its own. The wait takes that window
    // from the app once it has an X window to click in.
    clickOn(id, window->getModeBox());
    SComboMenuWindow* list = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        list = dynamic_cast<SComboMenuWindow*>(m_app->getPopupedWindow());
        return list != nullptr && list->getAppWindow() != nullptr;
    }));
    const std::string listId = xidOf(list->getAppWindow());
    ASSERT_TRUE(caughtUp(list));
    // Row 1 is the range mode. Choosing it shows the range panel, collapses the fixed one and
    // stores the mode in the remembered settings at once.
    clickOn(listId, list->getRows()->getChild(1));
    ASSERT_TRUE(pumpUntil([&] { return Qvk::UIVelocityWindow::GetRemembered().mode == 1; }));
    EXPECT_TRUE(window->getRangePanel()->getStyle()->getVisibility() == EVisibility::Visible);
    EXPECT_TRUE(window->getFixedPanel()->getStyle()->getVisibility() == EVisibility::Collapsed);
    picture(window, "EditDialogs_VelocityRange");

    // Closed with the title bar's button: the mode stays chosen, nothing is applied.
    const SWidgetRef<SAbstractWindow> first(window);
    // Closing with the title bar's button keeps the remembered mode, but no velocity is applied,
    // so the notes keep 0.5.
    clickOn(id, window->getCloseButton());
    ASSERT_TRUE(pumpUntil([&] { return Gone(first); }));
    EXPECT_EQ(notes()[0]->getVelocity(), 0.5f);

    // Reopened, the window starts from the remembered settings: mode 1 with the bounds 75 and 80.
    window = dialogs->openVelocityWindow();
    id = mappedDialog(window);
    EXPECT_EQ(window->getModeBox()->getSelectedId(), 1u);
    EXPECT_EQ(window->getLowerBoundBox()->getValue(), 75);
    EXPECT_EQ(window->getUpperBoundBox()->getValue(), 80);
    // Typed past the box's top, the value stays 100.
    clickOn(id, window->getUpperBoundBox()->getTextEdit());
    ASSERT_TRUE(s_server->pressKeys({"ctrl+a"}));
    ASSERT_TRUE(s_server->xdotool({"type", "150"}));
    clickOn(id, window->getLowerBoundBox()->getTextEdit()); // the focus leaves: the typed text is taken
    ASSERT_TRUE(pumpUntil([&] { return window->getUpperBoundBox()->getValue() == 100; }))
        << window->getUpperBoundBox()->getValue();
    // Set back to 80 so that the range applied below is 75..80.
    window->getUpperBoundBox()->setValue(80);
    window->focus(false);
    // SDL sends keys to the window it has seen take the focus.
    ASSERT_TRUE(pumpUntil([&] { return TestSupport::HasKeyboardFocus(id); }));

    const SWidgetRef<SAbstractWindow> second(window);
    // Return sent to the dialog's X window applies it the way OK does. The window closes and every
    // note gets a velocity within 0.75..0.8.
    ASSERT_TRUE(s_server->pressKeys({"--window", id, "Return"}));
    ASSERT_TRUE(pumpUntil([&] { return Gone(second); }));
    for (Track::NoteEvent* note : notes()) {
        EXPECT_GE(note->getVelocity(), 0.75f);
        EXPECT_LE(note->getVelocity(), 0.8f);
    }
}

} // namespace
