// The scale, velocity and marker windows as the piano roll opens them, shown without a display and driven
// through their controls: what each applies to the open project, as how many commands, and what each
// keeps, refuses or replaces.

#include "app/dialogs/UIBPMAndTimeSignatureSettingWindow.h"
#include "app/dialogs/UICommentMarkerSettingWindow.h"
#include "app/dialogs/UIScaleWindow.h"
#include "app/dialogs/UIVelocityWindow.h"
#include "app/pianoroll/EditViewWindows.h"
#include "app/services/ClassRegistration.h"
#include "app/services/QvkColorChart.h"
#include "app/widgets/UITimeSignature.h"
#include "tests/app/ProgramEditor.h"
#include "tests/app/ProgramFolder.h"
#include "tests/orvgui/WindowFixture.h"
#include "tests/support/TestFiles.h"

#include "orvcore/error/SException.h"
#include "orvcore/io/SFileReadStream.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvgui/controls/SButton.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SCheckBox.h"
#include "orvgui/controls/SComboBox.h"
#include "orvgui/controls/SDoubleSpinBox.h"
#include "orvgui/controls/SRadioBox.h"
#include "orvgui/controls/SSpinBox.h"
#include "orvgui/controls/STextEdit.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SSpinBox_Style.h"
#include "orvgui/style/SWidget_Style.h"
#include "orvgui/widget/SGuiContext.h"
#include "orvgui/xml/SWidgetRef.h"
#include "qvkeditor/commands/CMD_NewBPMAndTimeSignatureMarker.h"
#include "qvkeditor/commands/CMD_NewCommentMarker.h"
#include "qvkeditor/commands/CMD_NoteSelectOperation.h"
#include "qvkeditor/editor/CommandHistory.h"
#include "qvkeditor/files/ProjectFileSaver.h"
#include "qvkeditor/files/QvpProjectFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Orv;
using AppTest::ProgramEditor;
using Qvk::Project;
using Qvk::Track;

namespace {

// Fixture that opens the piano roll's scale, velocity and marker windows through one
// EditViewWindows opener over a fresh ProgramEditor project with one track; the tests set controls
// directly or click them at their laid-out places, then read the notes, markers and undo list
// back.
class EditDialogsTest : public GuiTest::WindowFixture {
protected:
    // Steps after the base SetUp are skipped when the fixture skipped or failed, so no project or
    // chart is made without a usable window system.
    void SetUp() override {
        WindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // The chart is put in use before any window is opened, so that the windows made later can
        // draw with it.
        SColorChart::SetInUse(&m_chart);
        program = std::make_unique<ProgramEditor>();
        track = program->newTrack();
        ASSERT_NE(track, nullptr);
        // The velocity window keeps its last applied values in static storage; resetting it here
        // keeps one test's applied values from becoming another test's defaults.
        Qvk::UIVelocityWindow::GetRemembered() = Qvk::UIVelocityWindow::Remembered();
    }
    // The windows are closed and destroyed before the base TearDown, and the project is released
    // only after that, so no open window outlives the project it edits.
    void TearDown() override {
        // The opener's windows go the way the fixture's own go.
        for (SAbstractWindow* window : {static_cast<SAbstractWindow*>(dialogs.getScaleWindow()),
                                        static_cast<SAbstractWindow*>(dialogs.getVelocityWindow()),
                                        static_cast<SAbstractWindow*>(dialogs.getMarkerWindow())}) {
            // A slot is null once its window closed itself, for example after a confirmed OK.
            if (window != nullptr) {
                window->close();
                window->destroyAll(false);
            }
        }
        WindowFixture::TearDown();
        program.reset();
    }

    // Lays the window out and paints it once, so that its controls have their places.
    void settle(SAbstractWindow* window) {
        // Each of the three passes handles pending events and then advances the window by one 16
        // ms tick.
        for (int i = 0; i < 3; ++i) {
            pump();
            window->getContext()->onTick(0.016f);
        }
    }
    // A click on the middle of a control of the window.
    void clickOn(SAbstractWindow* window, SWidget* widget) {
        // Settling first gives the control a real pixel rectangle; a hidden or not yet laid out
        // control would have zero width and the click would land nowhere.
        settle(window);
        const SRectF rect = widget->getGeometry().getPixelRect();
        ASSERT_GT(rect.right - rect.left, 0.0f) << "the control has no place";
        click(window, SVec2((rect.left + rect.right) / 2.0f, (rect.top + rect.bottom) / 2.0f));
        // One more tick lets the window act on the click before the test reads the result.
        window->getContext()->onTick(0.016f);
    }
    static bool Shown(SWidget* widget) { return widget->getStyle()->getVisibility() == EVisibility::Visible; }
    // Each applied edit adds one entry here, so the difference before and after OK is the number
    // of commands issued.
    uint32_t undoCount() const { return program->editor->getHistory().getUndoList().size(); }
    std::vector<Track::NoteEvent*> notes() const {
        std::vector<Track::NoteEvent*> all;
        // Every event on the track is taken as a note; the tests only add notes, so the cast
        // holds.
        for (Track::Event* event : track->getEvents()) {
            all.push_back(static_cast<Track::NoteEvent*>(event));
        }
        return all;
    }
    std::vector<Project::TimeMarker*> markersOf(Project::TimeMarker::Type type) const {
        std::vector<Project::TimeMarker*> found;
        // Filters the project's time markers by type, keeping their order in the project's list.
        for (Project::TimeMarker* marker : program->project->getTimeMakers()) {
            if (marker->getType() == type) {
                found.push_back(marker);
            }
        }
        return found;
    }
    // Adds a marker at tick 480 with the given BPM and no time signature (4 beats, quarter) as an
    // undoable command, and hands back the marker from the command's result, or null when the
    // result is not of that type.
    Project::BPMAndTimeSignatureMarker* newBpmMarker(float bpm) {
        const Qvk::CommandResult result = program->editor->executeCommand(
            Qvk::CMD_NewBPMAndTimeSignatureMarker(480, true, bpm, false, 4, Qvk::ENoteType::Quarter, false), true);
        auto* value = dynamic_cast<Qvk::CMD_NewBPMAndTimeSignatureMarker::ReturnValue*>(result.get());
        return value != nullptr ? value->marker : nullptr;
    }

    // Members are built in this order and destroyed in reverse, so the opener goes first and the
    // chart last.
    Qvk::QvkColorChart m_chart;
    AppTest::ScopedProgramFolder m_folder;
    std::unique_ptr<ProgramEditor> program;
    Track* track = nullptr;
    // The opener holds at most one scale, one velocity and one marker window at a time.
    Qvk::EditViewWindows dialogs{nullptr};
};

TEST_F(EditDialogsTest, EveryWindowIsMadeByItsClassName) {
    // Covers the base marker window class as well as both of its kinds.
    for (const char* name : {"UIScaleWindow", "UIVelocityWindow", "UITimeMarkerSettingWindow",
                             "UIBPMAndTimeSignatureSettingWindow", "UICommentMarkerSettingWindow"}) {
        Qvk::RegisterProgramClasses();
        SClass* windowClass = SClassFactory::GetClass(name);
        ASSERT_NE(windowClass, nullptr) << name;
        EXPECT_EQ(windowClass->getParent(), SWindow::StaticClass()) << name;
        // The factory returns an object of the registered class; the cast checks that it really is
        // a window.
        auto* window = dynamic_cast<SWindow*>(windowClass->newInstance());
        ASSERT_NE(window, nullptr) << name;
        // The test owns the construct arguments and frees them once the window is built.
        SAbstractConstructArgs* args = window->newConstructArgs();
        window->construct(args);
        delete args;
        window->destroyAll(false);
    }
    // Lets the application release the widgets that destroyAll marked.
    application().cleanDeprecatedWidgets();
}

// Scale window.

TEST_F(EditDialogsTest, ScaleDefaultsApplyFactorOneAsOneCommandAndClose) {
    // Two notes 96 ticks apart, so that any scaling would shift the second one.
    program->addNotes(track, {ProgramEditor::Note(960, 96, 60), ProgramEditor::Note(1056, 48, 62)});
    Qvk::UIScaleWindow* window = dialogs.openScaleWindow();
    ASSERT_NE(window, nullptr);
    // The title and the labels are checked as the exact strings the window shows.
    EXPECT_STREQ(window->getTitle().data(), "缩放");
    EXPECT_TRUE(window->getMultipleModeBox()->isChecked());
    EXPECT_FALSE(window->getFractionModeBox()->isChecked());
    EXPECT_TRUE(Shown(window->getMultiplePanel()));
    EXPECT_FALSE(Shown(window->getFractionPanel()));
    EXPECT_STREQ(window->getMultipleBox()->getTextEdit()->getText().data(), "1.00倍");
    EXPECT_EQ(window->getNumeratorBox()->getValue(), 1);
    EXPECT_EQ(window->getDenominatorBox()->getValue(), 1);

    const uint32_t before = undoCount();
    clickOn(window, window->getOkButton());
    // Even a factor of 1, which moves nothing, is applied as one command: the second note stays at
    // 1056.
    EXPECT_EQ(undoCount(), before + 1);
    EXPECT_EQ(notes()[1]->getTick(), 1056u);
    EXPECT_TRUE(window->isDestroyed());
    // After closing, the opener forgets the window.
    EXPECT_EQ(dialogs.getScaleWindow(), nullptr);
}

TEST_F(EditDialogsTest, AOneThirdFractionMovesNinetySixTicksToThirtyTwo) {
    program->addNotes(track, {ProgramEditor::Note(1000, 96, 60), ProgramEditor::Note(1096, 96, 62)});
    Qvk::UIScaleWindow* window = dialogs.openScaleWindow();
    // Setting the numerator while the window is in multiple mode must not change the factor.
    window->getNumeratorBox()->setValue(3);
    EXPECT_FLOAT_EQ(window->getFactor(), 1.0f) << "the fraction counts only in fraction mode";

    clickOn(window, window->getFractionModeBox());
    EXPECT_TRUE(window->getFractionModeBox()->isChecked());
    EXPECT_FALSE(window->getMultipleModeBox()->isChecked());
    EXPECT_FALSE(Shown(window->getMultiplePanel()));
    EXPECT_TRUE(Shown(window->getFractionPanel()));
    window->getNumeratorBox()->setValue(1);
    window->getDenominatorBox()->setValue(3);
    // 1/3 as a float is 0.33333334, the value the window hands on.
    EXPECT_EQ(window->getFactor(), 0.33333334f);
    clickOn(window, window->getOkButton());
    // The first note is the anchor and keeps tick 1000; the second note's offset of 96 becomes 96
    // × 1/3 = 32, giving tick 1032, and its length 96 likewise becomes 32.
    EXPECT_EQ(notes()[0]->getTick(), 1000u);
    EXPECT_EQ(notes()[1]->getTick(), 1032u);
    EXPECT_EQ(notes()[1]->getLength(), 32u);
}

TEST_F(EditDialogsTest, HighPrecisionCarriesTheExactValueBetweenTheBoxes) {
    program->addNotes(track, {ProgramEditor::Note(0, 10, 60), ProgramEditor::Note(1000000, 10, 62)});
    Qvk::UIScaleWindow* window = dialogs.openScaleWindow();
    // High precision swaps the two-decimal box for the precise one; the value typed there must
    // survive switching back.
    clickOn(window, window->getHighPrecisionBox());
    ASSERT_TRUE(window->getHighPrecisionBox()->isChecked());
    EXPECT_FALSE(Shown(window->getMultipleBox()));
    EXPECT_TRUE(Shown(window->getPreciseMultipleBox()));
    window->getPreciseMultipleBox()->setValue(1.234567);
    EXPECT_STREQ(window->getPreciseMultipleBox()->getTextEdit()->getText().data(), "1.234567倍");

    clickOn(window, window->getHighPrecisionBox());
    ASSERT_FALSE(window->getHighPrecisionBox()->isChecked());
    EXPECT_TRUE(Shown(window->getMultipleBox()));
    // The plain box shows two decimals but keeps 1.234567 itself, and the factor is that value as
    // a float.
    EXPECT_STREQ(window->getMultipleBox()->getTextEdit()->getText().data(), "1.23倍");
    EXPECT_EQ(window->getMultipleBox()->getValue(), 1.234567);
    EXPECT_EQ(window->getFactor(), static_cast<float>(1.234567));
    clickOn(window, window->getOkButton());
    // The new tick is the old offset of 1000000 from the anchor at 0, times the float factor,
    // truncated: 1234567.
    EXPECT_EQ(notes()[1]->getTick(), static_cast<uint32_t>(1000000.0f * static_cast<float>(1.234567)));
    EXPECT_EQ(notes()[1]->getTick(), 1234567u);
}

TEST_F(EditDialogsTest, ScaleFactorsAtTheBoxLimitsThatWouldBreakNotesAreRefusedAndTheWindowStays) {
    program->addNotes(track, {ProgramEditor::Note(0, 10, 60), ProgramEditor::Note(3000000, 10, 62)});
    Qvk::UIScaleWindow* window = dialogs.openScaleWindow();
    // The multiple box clamps to 0..1000: 5000 becomes 1000 and −1 becomes 0.
    window->getMultipleBox()->setValue(5000.0);
    EXPECT_EQ(window->getMultipleBox()->getValue(), 1000.0);
    window->getMultipleBox()->setValue(-1.0);
    EXPECT_EQ(window->getMultipleBox()->getValue(), 0.0);

    const uint32_t before = undoCount();
    // 0 would give every note zero length, and 1000 would put the note at 3000000 at 3000000000;
    // both are refused without a command, the window stays open and no note moves.
    for (double factor : {0.0, 1000.0}) {
        window->getMultipleBox()->setValue(factor);
        clickOn(window, window->getOkButton());
        EXPECT_FALSE(window->isDestroyed()) << factor;
        EXPECT_EQ(undoCount(), before) << factor;
        EXPECT_EQ(notes()[1]->getTick(), 3000000u) << factor;
        EXPECT_EQ(notes()[0]->getLength(), 10u) << factor;
    }
    // 1000 fits two selected notes near the start; the far note is left out.
    program->addNotes(track, {ProgramEditor::Note(100, 10, 64)});
    std::vector<Track::NoteEvent*> all = notes();
    std::vector<Track::NoteEvent*> chosen = {all[0], all[2]};
    program->editor->executeCommand(
        Qvk::CMD_NoteSelectOperation(chosen.data(), 2, Qvk::CMD_NoteSelectOperation::Select), true);
    // A weak reference is used because the window may already be freed after OK; then the
    // reference is null instead of dangling.
    const SWidgetRef<Qvk::UIScaleWindow> open(window);
    clickOn(window, window->getOkButton());
    EXPECT_TRUE(open.get() == nullptr || open->isDestroyed());
    // With notes at 0 and 100 selected, 1000 scales only them from the anchor at 0: 100 becomes
    // 100000 and the length 10 becomes 10000, while the unselected note stays at 3000000.
    EXPECT_EQ(all[2]->getTick(), 100000u);
    EXPECT_EQ(all[2]->getLength(), 10000u);
    EXPECT_EQ(all[1]->getTick(), 3000000u);
}

TEST_F(EditDialogsTest, OpeningAnotherScaleWindowReplacesTheOpenOne) {
    Qvk::UIScaleWindow* first = dialogs.openScaleWindow();
    first->getMultipleBox()->setValue(2.0);
    // The second opening destroys the first window rather than showing it again, so the value 2 is
    // lost.
    Qvk::UIScaleWindow* second = dialogs.openScaleWindow();
    EXPECT_TRUE(first->isDestroyed());
    EXPECT_EQ(dialogs.getScaleWindow(), second);
    EXPECT_EQ(second->getMultipleBox()->getValue(), 1.0) << "every opening starts from the defaults";
}

// Velocity window.

TEST_F(EditDialogsTest, VelocityStartsAtAFixedEightyAndTheRangeAtSeventyFiveToEighty) {
    Qvk::UIVelocityWindow* window = dialogs.openVelocityWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(window->getTitle().data(), "力度设置");
    // Option id 0 is the fixed mode; the fixed panel is shown and the range panel hidden.
    EXPECT_EQ(window->getModeBox()->getSelectedId(), 0u);
    EXPECT_STREQ(window->getModeBox()->getSelectedOption()->name.data(), "固定值");
    EXPECT_TRUE(Shown(window->getFixedPanel()));
    EXPECT_FALSE(Shown(window->getRangePanel()));
    // A fixed value of 80% is shown by default.
    EXPECT_STREQ(window->getFixedValueBox()->getTextEdit()->getText().data(), "80%");

    // The window reads the remembered mode when it opens, so mode 1, the range mode, shows the
    // range panel with 75%..80%.
    Qvk::UIVelocityWindow::GetRemembered().mode = 1;
    window = dialogs.openVelocityWindow();
    EXPECT_STREQ(window->getModeBox()->getSelectedOption()->name.data(), "范围内随机");
    EXPECT_FALSE(Shown(window->getFixedPanel()));
    EXPECT_TRUE(Shown(window->getRangePanel()));
    EXPECT_STREQ(window->getLowerBoundBox()->getTextEdit()->getText().data(), "75%");
    EXPECT_STREQ(window->getUpperBoundBox()->getTextEdit()->getText().data(), "80%");
    // The boxes keep 0..100.
    window->getLowerBoundBox()->setValue(-5);
    window->getUpperBoundBox()->setValue(150);
    EXPECT_EQ(window->getLowerBoundBox()->getValue(), 0);
    EXPECT_EQ(window->getUpperBoundBox()->getValue(), 100);
}

TEST_F(EditDialogsTest, AFixedFiftyGoesToTheSelectedNotesOrToEveryNoteAndIsRemembered) {
    program->addNotes(track, {ProgramEditor::Note(0, 10, 60), ProgramEditor::Note(100, 10, 62)});
    std::vector<Track::NoteEvent*> all = notes();
    // Only the second note is selected, so the window must change only that one.
    program->editor->executeCommand(Qvk::CMD_NoteSelectOperation(&all[1], 1, Qvk::CMD_NoteSelectOperation::Select),
                                    true);
    Qvk::UIVelocityWindow* window = dialogs.openVelocityWindow();
    window->getFixedValueBox()->setValue(50);
    const uint32_t before = undoCount();
    clickOn(window, window->getOkButton());
    EXPECT_TRUE(window->isDestroyed());
    EXPECT_EQ(undoCount(), before + 1);
    // Percent goes to velocity as value/100: 50 gives 0.5.
    EXPECT_EQ(all[1]->getVelocity(), 0.5f);
    // The first note already had 0.5 when ProgramEditor made it; setting it to 0.25 below makes
    // the next application visible.
    EXPECT_EQ(all[0]->getVelocity(), 0.5f) << "as ProgramEditor made it";
    all[0]->setVelocity(0.25f);
    // The applied fixed value is stored for later openings.
    EXPECT_EQ(Qvk::UIVelocityWindow::GetRemembered().fixedValue, 50);

    // With the selection cleared, the same window must now apply to every note.
    program->editor->executeCommand(Qvk::CMD_NoteSelectOperation(&all[1], 1, Qvk::CMD_NoteSelectOperation::Unselect),
                                    true);
    window = dialogs.openVelocityWindow();
    // The reopened window starts from the remembered 50 rather than the default 80.
    EXPECT_EQ(window->getFixedValueBox()->getValue(), 50);
    clickOn(window, window->getOkButton());
    EXPECT_EQ(all[0]->getVelocity(), 0.5f) << "nothing selected: every note";
}

TEST_F(EditDialogsTest, RangesSetEqualBoundsExactlyAndReversedBoundsWithinThem) {
    // Fifty notes give the random range many draws, so a value outside the bounds would show up.
    for (uint32_t i = 0; i < 50; ++i) {
        program->addNotes(track, {ProgramEditor::Note(i * 10, 5, 60)});
    }
    Qvk::UIVelocityWindow::GetRemembered().mode = 1;
    Qvk::UIVelocityWindow* window = dialogs.openVelocityWindow();
    window->getLowerBoundBox()->setValue(60);
    window->getUpperBoundBox()->setValue(60);
    clickOn(window, window->getOkButton());
    for (Track::NoteEvent* note : notes()) {
        // Equal bounds leave no room for chance: 60 gives exactly 0.6.
        EXPECT_EQ(note->getVelocity(), 0.6f);
    }
    window = dialogs.openVelocityWindow();
    window->getLowerBoundBox()->setValue(90);
    // Lower 90 above upper 70 is accepted; each drawn velocity still lies between 0.7 and 0.9.
    window->getUpperBoundBox()->setValue(70);
    clickOn(window, window->getOkButton());
    for (Track::NoteEvent* note : notes()) {
        EXPECT_GE(note->getVelocity(), 0.7f);
        EXPECT_LE(note->getVelocity(), 0.9f);
    }
    const Qvk::UIVelocityWindow::Remembered& remembered = Qvk::UIVelocityWindow::GetRemembered();
    // The bounds are remembered as entered, not swapped.
    EXPECT_EQ(remembered.lowerBound, 90);
    EXPECT_EQ(remembered.upperBound, 70);
    // The fixed value was never applied here, so it keeps the default 80 set up by the fixture.
    EXPECT_EQ(remembered.fixedValue, 80) << "only the applied mode's values are remembered";
}

TEST_F(EditDialogsTest, EnterRightAfterOpeningAppliesAndTheCloseButtonAppliesNothing) {
    program->addNotes(track, {ProgramEditor::Note(0, 10, 60)});
    Qvk::UIVelocityWindow* window = dialogs.openVelocityWindow();
    window->getFixedValueBox()->setValue(30);
    const SWidgetRef<Qvk::UIVelocityWindow> first(window);
    // A close request is not a confirmation: the note keeps 0.5 and the remembered fixed value
    // stays 80.
    window->requestClose();
    pump();
    EXPECT_TRUE(first.get() == nullptr || first->isDestroyed());
    EXPECT_EQ(notes()[0]->getVelocity(), 0.5f);
    EXPECT_EQ(Qvk::UIVelocityWindow::GetRemembered().fixedValue, 80);

    window = dialogs.openVelocityWindow();
    settle(window);
    const SWidgetRef<Qvk::UIVelocityWindow> second(window);
    // Enter is sent after settling, with no control changed, and confirms the defaults: the note
    // gets 0.8.
    window->getContext()->onKeyDown(SKey::Enter);
    window->getContext()->onTick(0.016f);
    EXPECT_TRUE(second.get() == nullptr || second->isDestroyed());
    EXPECT_EQ(notes()[0]->getVelocity(), 0.8f);
}

// Marker windows.

TEST_F(EditDialogsTest, ANewBpmMarkerConfirmedUntouchedIsSixtyWithoutTimeSignatureSavedAndUndone) {
    Qvk::UITimeMarkerSettingWindow* opened =
        dialogs.openMarkerSettingWindow(Qvk::EditViewWindows::BPMAndTimeSignature, true, nullptr, 1920);
    auto* window = dynamic_cast<Qvk::UIBPMAndTimeSignatureSettingWindow*>(opened);
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(window->getTitle().data(), "添加BPM/拍号标记");
    EXPECT_TRUE(window->getBpmCheckBox()->isChecked());
    // The BPM box is enabled and shows 60 by default, while the time signature control is disabled
    // with its box unchecked.
    EXPECT_TRUE(window->getBpmBox()->getStyle()->getEnabled());
    EXPECT_EQ(window->getBpmBox()->getValue(), 60);
    EXPECT_FALSE(window->getTimeSignatureCheckBox()->isChecked());
    EXPECT_FALSE(window->getTimeSignature()->getStyle()->getEnabled());

    const uint32_t before = undoCount();
    clickOn(window, window->getOkButton());
    EXPECT_TRUE(window->isDestroyed());
    EXPECT_EQ(undoCount(), before + 1);
    std::vector<Project::TimeMarker*> markers = markersOf(Project::TimeMarker::Type::BPMAndTimeSignature);
    ASSERT_EQ(markers.size(), 1u);
    auto* marker = static_cast<Project::BPMAndTimeSignatureMarker*>(markers[0]);
    EXPECT_EQ(marker->getTick(), 1920u);
    // Compares the whole marker data: BPM 60, no time signature, and 4 quarter beats as the values
    // kept.
    Project::RawBPMAndTimeSignatureMarkerData expected;
    expected.hasBpm = true;
    expected.bpm = 60.0f;
    expected.hasTimeSignature = false;
    expected.beatsPerBar = 4;
    expected.stepsPerBar = Qvk::ENoteType::Quarter;
    EXPECT_TRUE(marker->toRawData() == expected);

    // What the file holds.
    const std::string path = (TestSupport::TestOutputDir() / "EditDialogs_NewBpmMarker.qvp").string();
    SException error;
    // Saving and reading back shows the marker as the file stores it.
    ASSERT_TRUE(Qvk::ProjectFileSaver::SaveProject(*program->project, U8String(path.c_str()),
                                                   Qvk::ProjectFileSaver::SaveKind::Normal, &error))
        << error.message();
    SFileReadStream stream;
    ASSERT_TRUE(stream.open(path.c_str()));
    Qvk::QvpProjectFile file;
    ASSERT_TRUE(file.read(&stream, &error)) << error.message();
    int found = 0;
    for (const Qvk::QvpProjectFile::Timemarker* record : file.timemarkers) {
        if (const auto* tempo = dynamic_cast<const Qvk::QvpProjectFile::BPMAndTimeSignatureMarker*>(record)) {
            ++found;
            EXPECT_EQ(tempo->tick, 1920);
            EXPECT_EQ(tempo->hasBpm, 1);
            // The file stores the tempo as an integer, here 1000000 for 60 BPM.
            EXPECT_EQ(tempo->tempo, 1000000u) << "60 BPM";
            EXPECT_EQ(tempo->hasTimeSignature, 0);
            EXPECT_EQ(tempo->beatsPerBar, 4);
            // The quarter note type is written as 4.
            EXPECT_EQ(tempo->stepsPerBar, 4);
        }
    }
    EXPECT_EQ(found, 1);

    // The creation was one command, so one undo removes the marker again.
    ASSERT_TRUE(program->editor->undo());
    EXPECT_TRUE(markersOf(Project::TimeMarker::Type::BPMAndTimeSignature).empty());
}

TEST_F(EditDialogsTest, AnEditedMarkerGetsWholeBpmInOneCommandOrNoCommandWhenUnchanged) {
    struct Case {
        float bpm;
        uint32_t commands;
        float after;
    };
    // Each case gives the marker's starting BPM, the commands OK should issue, and the BPM
    // expected afterwards.
    for (const Case& c : {Case{120.5f, 1, 120.0f}, Case{120.0f, 0, 120.0f}}) {
        Project::BPMAndTimeSignatureMarker* marker = newBpmMarker(c.bpm);
        ASSERT_NE(marker, nullptr);
        auto* window = static_cast<Qvk::UIBPMAndTimeSignatureSettingWindow*>(
            dialogs.openMarkerSettingWindow(Qvk::EditViewWindows::BPMAndTimeSignature, false, marker, 0));
        EXPECT_STREQ(window->getTitle().data(), "BPM/节拍标记设置");
        // The box holds whole numbers, so a marker of 120.5 opens showing 120.
        EXPECT_EQ(window->getBpmBox()->getValue(), 120);
        const uint32_t before = undoCount();
        clickOn(window, window->getOkButton());
        // 120.5 differs from the box's 120, so OK writes 120 in one command; a marker already at
        // 120 matches and issues none.
        EXPECT_EQ(undoCount(), before + c.commands) << c.bpm;
        EXPECT_EQ(marker->getBpm(), c.after) << c.bpm;
        if (c.commands == 1) {
            ASSERT_TRUE(program->editor->undo());
            // Undoing the edit gives back the fractional 120.5.
            EXPECT_EQ(marker->getBpm(), c.bpm) << "undo restores the old values";
        }
    }
}

TEST_F(EditDialogsTest, UncheckingBpmDisablesTheBoxAndKeepsItsValue) {
    Project::BPMAndTimeSignatureMarker* marker = newBpmMarker(90.0f);
    auto* window = static_cast<Qvk::UIBPMAndTimeSignatureSettingWindow*>(
        dialogs.openMarkerSettingWindow(Qvk::EditViewWindows::BPMAndTimeSignature, false, marker, 0));
    // The BPM box's lower limit is 1, so 0 is raised to 1.
    window->getBpmBox()->setValue(0);
    EXPECT_EQ(window->getBpmBox()->getValue(), 1) << "a tempo of 0 cannot be entered";
    window->getBpmBox()->setValue(100);
    // The checkbox's button is clicked rather than the checkbox itself, since that is the part
    // that toggles.
    clickOn(window, window->getBpmCheckBox()->getButton());
    EXPECT_FALSE(window->getBpmCheckBox()->isChecked());
    EXPECT_FALSE(window->getBpmBox()->getStyle()->getEnabled());
    // Disabling the box keeps its value of 100.
    EXPECT_EQ(window->getBpmBox()->getValue(), 100);
    clickOn(window, window->getTimeSignatureCheckBox()->getButton());
    EXPECT_TRUE(window->getTimeSignature()->getStyle()->getEnabled());
    clickOn(window, window->getOkButton());
    EXPECT_FALSE(marker->hasBpm());
    // For an edited marker the box's 100 is stored even though BPM is switched off.
    EXPECT_EQ(marker->getBpm(), 100.0f) << "the edited marker keeps the box's value";
    EXPECT_TRUE(marker->hasTimeSignature());

    auto* fresh = static_cast<Qvk::UIBPMAndTimeSignatureSettingWindow*>(
        dialogs.openMarkerSettingWindow(Qvk::EditViewWindows::BPMAndTimeSignature, true, nullptr, 3840));
    fresh->getBpmBox()->setValue(100);
    clickOn(fresh, fresh->getBpmCheckBox()->getButton());
    clickOn(fresh, fresh->getOkButton());
    // Only the marker created at 3840 is checked; the earlier marker sits at 480.
    for (Project::TimeMarker* any : markersOf(Project::TimeMarker::Type::BPMAndTimeSignature)) {
        if (any->getTick() == 3840) {
            auto* made = static_cast<Project::BPMAndTimeSignatureMarker*>(any);
            EXPECT_FALSE(made->hasBpm());
            // For a new marker with BPM switched off, the box's 100 is not used and the marker
            // keeps 60.
            EXPECT_EQ(made->getBpm(), 60.0f) << "a new marker keeps the engine's default";
        }
    }
}

TEST_F(EditDialogsTest, ACommentLeftIdenticalIssuesNothingAndChangedWhiteSpaceIssuesOneCommand) {
    // The comment is made through its command, so the marker can be edited through the window
    // afterwards.
    const Qvk::CommandResult result =
        program->editor->executeCommand(Qvk::CMD_NewCommentMarker(240, U8String("Coda")), true);
    auto* made = dynamic_cast<Qvk::CMD_NewCommentMarker::ReturnValue*>(result.get());
    ASSERT_NE(made, nullptr);
    Project::CommentMarker* marker = made->marker;

    auto* window = static_cast<Qvk::UICommentMarkerSettingWindow*>(
        dialogs.openMarkerSettingWindow(Qvk::EditViewWindows::Comment, false, marker, 0));
    EXPECT_STREQ(window->getTitle().data(), "注释设置");
    EXPECT_STREQ(window->getTextEdit()->getText().data(), "Coda");
    uint32_t before = undoCount();
    clickOn(window, window->getOkButton());
    // The text is unchanged, so no command is issued.
    EXPECT_EQ(undoCount(), before);

    window = static_cast<Qvk::UICommentMarkerSettingWindow*>(
        dialogs.openMarkerSettingWindow(Qvk::EditViewWindows::Comment, false, marker, 0));
    // A trailing space counts as a change: OK issues one command and the marker keeps the space.
    window->getTextEdit()->setText(U8String("Coda "));
    clickOn(window, window->getOkButton());
    EXPECT_EQ(undoCount(), before + 1);
    EXPECT_STREQ(marker->getText().data(), "Coda ");

    window = static_cast<Qvk::UICommentMarkerSettingWindow*>(
        dialogs.openMarkerSettingWindow(Qvk::EditViewWindows::Comment, true, nullptr, 480));
    EXPECT_STREQ(window->getTitle().data(), "添加注释");
    // A new comment window opens empty, and OK adds the empty comment as a second marker.
    EXPECT_STREQ(window->getTextEdit()->getText().data(), "");
    clickOn(window, window->getOkButton());
    EXPECT_EQ(markersOf(Project::TimeMarker::Type::Comment).size(), 2u) << "an empty comment is accepted";
}

TEST_F(EditDialogsTest, OpeningACommentWindowClosesAnOpenBpmWindow) {
    Qvk::UITimeMarkerSettingWindow* bpm =
        dialogs.openMarkerSettingWindow(Qvk::EditViewWindows::BPMAndTimeSignature, true, nullptr, 0);
    Qvk::UITimeMarkerSettingWindow* comment =
        dialogs.openMarkerSettingWindow(Qvk::EditViewWindows::Comment, true, nullptr, 0);
    // Opening the comment window destroys the BPM window, and the slot then holds the comment
    // window.
    EXPECT_TRUE(bpm->isDestroyed());
    EXPECT_FALSE(comment->isDestroyed());
    EXPECT_EQ(dialogs.getMarkerWindow(), comment);
}

TEST_F(EditDialogsTest, AMarkerUndoneWhileItsWindowIsOpenIsLeftAlone) {
    Project::BPMAndTimeSignatureMarker* marker = newBpmMarker(100.0f);
    auto* window = static_cast<Qvk::UIBPMAndTimeSignatureSettingWindow*>(
        dialogs.openMarkerSettingWindow(Qvk::EditViewWindows::BPMAndTimeSignature, false, marker, 0));
    // The one command so far created the marker, so undoing it removes the marker the window is
    // still editing.
    ASSERT_TRUE(program->editor->undo()); // deletes the marker
    const uint32_t before = undoCount();
    clickOn(window, window->getOkButton());
    EXPECT_TRUE(window->isDestroyed());
    // OK still closes the window but issues no command for the removed marker.
    EXPECT_EQ(undoCount(), before);
}

} // namespace
