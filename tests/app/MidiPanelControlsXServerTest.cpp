// The MIDI panel's grid chooser, status buttons, note-name settings panel and transpose window in the running
// application on the private X server. Presses go to the GUI context of the window that shows the widget
// (pop-ups included), as the native windows pass pointer input on; preferences are read back from
// Config.json with jq.

#include "app/editor/UIGridChooseWindow.h"
#include "app/editor/UIMidiPanel.h"
#include "app/editor/UIProjectEditor.h"
#include "app/editor/UIStatusBtns.h"
#include "app/editor/UITonalitySettingPanel.h"
#include "app/editor/UITransposeSettingWindow.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/pianoroll/UIMidiView.h"
#include "app/services/ClassRegistration.h"
#include "app/shell/Application.h"
#include "app/widgets/UIMidiKeyboard.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SCheckBox.h"
#include "orvgui/controls/SComboBox.h"
#include "orvgui/controls/SComboMenuWindow.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SCheckBox_Style.h"
#include "orvgui/style/SStackBox_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SGuiContext.h"
#include "orvgui/widget/SLabel.h"
#include "qvkeditor/commands/CMD_TrackSelectOperation.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/instrument/FixedInstrument.h"
#include "qvkeditor/instrument/FreeInstrument.h"
#include "qvkeditor/instrument/Instrument.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_30Note.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"
#include "tests/app/ApplicationXServerFixture.h"
#include "tests/app/QuietContext.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using Orv::SVec2;

std::string TrimmedOutput(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

class MidiPanelControlsXServerTest : public AppTest::ApplicationXServerFixture {
protected:
    MidiPanelControlsXServerTest() : ApplicationXServerFixture({"jq"}) {}

    void TearDown() override {
        if (m_app != nullptr) {
            if (Qvk::Player* player = m_app->getEditor() != nullptr ? m_app->getEditor()->getPlayer() : nullptr) {
                player->setTempTranspose(0);
                player->setGlobalTransposeEnabled(true);
            }
        }
        ApplicationXServerFixture::TearDown();
    }

    // The application with its main window mapped and no project yet.
    void startApplication() {
        ASSERT_TRUE(startToMainWindow());
        m_frames = std::make_unique<AppTest::FrameCounter>();
    }
    // A new project of `instrument` (the editor takes it), with its MIDI panel laid out.
    void openProject(Qvk::Instrument* instrument) {
        const Qvk::UIMidiPanel* before = panelOrNull();
        ASSERT_NE(m_app->getEditor()->newProject(instrument), nullptr);
        ASSERT_TRUE(pumpUntil([&] {
            const Qvk::UIMidiPanel* now = panelOrNull();
            return now != nullptr && now != before && now->getGeometry().getSize().x > 0.0f;
        }));
        settle();
    }
    // The 30-note box, transposed by `transpose` semitones.
    void openMusicBox(int transpose) {
        auto* instrument = dynamic_cast<Qvk::FixedInstrument*>(
            Qvk::Instrument_Preset_PaperStripMusicBox_30Note::StaticClass()->newInstance());
        ASSERT_NE(instrument, nullptr);
        instrument->setTranspose(transpose);
        openProject(instrument);
    }

    Qvk::UIMidiPanel* panelOrNull() const {
        Qvk::UIMainWindow* window = m_app->getMainWindow();
        Qvk::UIProjectEditor* editor = window != nullptr ? window->getProjectEditor() : nullptr;
        return editor != nullptr ? editor->getMidiPanel() : nullptr;
    }
    Qvk::UIMidiPanel* panel() const { return panelOrNull(); }
    Qvk::UIStatusBtns* status() const { return panel()->getStatusBtns(); }
    Qvk::UITonalitySettingPanel* settings() const { return panel()->getTonalitySettingPanel(); }
    Qvk::Player* player() const { return m_app->getEditor()->getPlayer(); }
    Qvk::UserConfig& preferences() const { return m_app->getUserConfig(); }

    void frames(int count = 3) { tickFrames(count); }
    // Pumps until the window that shows `in` (the main window by default) has laid out and painted what was
    // asked of it and no transition runs there.
    void settle(Orv::SWidget* in = nullptr) {
        Orv::SGuiContext* context =
            in != nullptr ? Orv::SGuiApplication::ContextOf(in) : m_app->getMainWindow()->getContext();
        ASSERT_NE(context, nullptr);
        EXPECT_TRUE(m_frames->pumpUntil(*m_app, 1, [&] { return AppTest::IsQuiet(context); })) << "the window settles";
    }
    // Moves onto the middle of `widget` (or `at`, in its window's units) and clicks there with the left button,
    // through the GUI context of the window that shows it.
    void click(Orv::SWidget* widget, const SVec2* at = nullptr) {
        ASSERT_NE(widget, nullptr);
        Orv::SGuiContext* context = Orv::SGuiApplication::ContextOf(widget);
        ASSERT_NE(context, nullptr);
        const auto centre = [&] {
            return at != nullptr ? *at
                                 : widget->getGeometry().getAbsolutePosition() + widget->getGeometry().getSize() * 0.5f;
        };
        SVec2 point = centre();
        context->onMouseEnter(point - SVec2(0.0f, 1.0f));
        context->onMouseMove(point - SVec2(0.0f, 1.0f));
        frames(1);
        // A list still scrolling moves its rows from frame to frame: press once the widget held still for a
        // frame with the pointer on it (a disabled one never becomes the front widget, so that is not asked).
        ASSERT_TRUE(m_frames->pumpUntil(*m_app, 1, [&] {
            const SVec2 now = centre();
            const bool still = now.equals(point, 0.01f);
            point = now;
            context->onMouseEnter(point);
            context->onMouseMove(point);
            return still;
        })) << "the widget holds still";
        context->onMouseDown(Orv::EMouseButton::Left, point);
        frames(1);
        context->onMouseUp(Orv::EMouseButton::Left, point);
        frames(1);
    }
    void wheel(Orv::SWidget* widget, float step) {
        Orv::SGuiContext* context = Orv::SGuiApplication::ContextOf(widget);
        ASSERT_NE(context, nullptr);
        const SVec2 point = widget->getGeometry().getAbsolutePosition() + widget->getGeometry().getSize() * 0.5f;
        context->onMouseEnter(point);
        context->onMouseMove(point);
        frames(1);
        context->onMouseWheel(step, point);
        frames(1);
    }
    // Opens `combo`'s list with a click and clicks its row `index`; the list closes.
    void chooseInList(Orv::SComboBox* combo, unsigned int index) {
        click(combo);
        Orv::SComboMenuWindow* list = nullptr;
        ASSERT_TRUE(pumpUntil([&] {
            list = dynamic_cast<Orv::SComboMenuWindow*>(m_app->getPopupedWindow());
            return list != nullptr && list->getRows() != nullptr &&
                   list->getRows()->getChildren().size() == combo->getOptions().size() &&
                   list->getRows()->getChild(index)->getGeometry().getSize().y > 0.0f;
        })) << "the list opens";
        settle(list); // its opening slide has ended
        // A row below the list's height limit is scrolled into view with the wheel.
        Orv::SWidget* row = list->getRows()->getChild(index);
        const auto shown = [&] {
            const float top = row->getGeometry().getAbsolutePosition().y;
            return top >= 0.0f && top + row->getGeometry().getSize().y <= list->getGeometry().getSize().y;
        };
        for (int notch = 0; notch < 20 && !shown(); ++notch) {
            wheel(list, row->getGeometry().getAbsolutePosition().y > 0.0f ? -1.0f : 1.0f);
            settle(list);
        }
        ASSERT_TRUE(pumpUntil(shown, 5.0)) << "row " << index << " scrolled into view";
        click(row);
        ASSERT_TRUE(pumpUntil([&] { return m_app->getPopupedWindow() == nullptr; })) << "the list closes";
    }

    std::string configFile() const { return dataFolder() + "/Config.json"; }
    std::string config(const std::string& path) const {
        return TrimmedOutput(s_server->run({"jq", "-c", path, configFile()}));
    }
    // The file's inode: every save writes a new file and renames it over the old one.
    ino_t configInode() const {
        struct stat info {};
        return ::stat(configFile().c_str(), &info) == 0 ? info.st_ino : 0;
    }
    TestSupport::Picture mainPicture() const {
        return TestSupport::ReadBack(m_app->getMainWindow()->getContext()->getMainTarget());
    }
    static std::string text(const Orv::SLabel* label) { return label->getText().data(); }
    static bool visible(const Orv::SWidget* widget) {
        return widget->getStyle()->getVisibility() == Orv::EVisibility::Visible;
    }
    static Orv::SColorF iconColour(const Orv::SSvgIcon* icon) { return icon->getStyle()->getColor(); }
    static Orv::SColorF overlay(const Orv::SWidget* widget) { return widget->getStyle()->getOverlayColor(); }
    std::unique_ptr<AppTest::FrameCounter> m_frames;
};

// Pixels that differ between two pictures of one size inside a rectangle of pixels.
int Differing(const TestSupport::Picture& one, const TestSupport::Picture& other, unsigned left, unsigned top,
              unsigned right, unsigned bottom) {
    int count = 0;
    for (unsigned y = top; y < bottom; ++y) {
        for (unsigned x = left; x < right; ++x) {
            count += TestSupport::Near(one.at(x, y), other.at(x, y), 8) ? 0 : 1;
        }
    }
    return count;
}

TEST_F(MidiPanelControlsXServerTest, GridComboWheelKeysAndPopup) {
    ASSERT_NO_FATAL_FAILURE(startApplication());
    ASSERT_NO_FATAL_FAILURE(openMusicBox(0));
    Orv::SComboBox* combo = panel()->getGridComboBox();
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->getOptions().size(), 15);

    // A new panel: "1/8", the grid on, its icon cyan.
    EXPECT_EQ(text(combo->getText()), "1/8");
    EXPECT_EQ(combo->getSelectedId(), 3u);
    EXPECT_TRUE(panel()->gridEnabled);
    EXPECT_EQ(panel()->gridNoteType, 8);
    EXPECT_EQ(iconColour(panel()->getGridIcon()), Orv::SColorF(0.0f, 1.0f, 1.0f));

    // "关闭" whitens the icon and keeps the value; "1/16 三连音" afterwards turns it on with 24.
    ASSERT_NO_FATAL_FAILURE(chooseInList(combo, 14));
    EXPECT_FALSE(panel()->gridEnabled);
    EXPECT_EQ(panel()->gridNoteType, 8);
    EXPECT_EQ(iconColour(panel()->getGridIcon()), Orv::SColorF(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(text(combo->getText()), "关闭");
    ASSERT_NO_FATAL_FAILURE(chooseInList(combo, 11));
    EXPECT_TRUE(panel()->gridEnabled);
    EXPECT_EQ(panel()->gridNoteType, 24);
    EXPECT_EQ(iconColour(panel()->getGridIcon()), Orv::SColorF(0.0f, 1.0f, 1.0f));

    // The roll's grid follows at once: sub-beat lines 16 ticks apart (the 1/16 triplet at 96 per quarter).
    Qvk::UIMidiView* view = panel()->getMidiView();
    view->zoomAt(SVec2(1.0f, view->zoom.y), SVec2(0.0f, 0.0f));
    std::vector<Qvk::UIMidiView::Grid> grid;
    view->buildGrid(grid);
    std::vector<uint32_t> subBeats;
    for (const Qvk::UIMidiView::Grid& line : grid) {
        if (line.kind == 2 && line.tick < 96) {
            subBeats.push_back(line.tick);
        }
    }
    EXPECT_EQ(subBeats, (std::vector<uint32_t>{16, 32, 48, 64, 80}));

    // The wheel: forward moves up the list, back down it; nothing past either end.
    wheel(combo, -1.0f);
    EXPECT_EQ(combo->getSelectedId(), 12u);
    EXPECT_EQ(panel()->gridNoteType, 48);
    panel()->stepGrid(1);
    combo->setSelectedId(0);
    panel()->applyGridIndex(0);
    wheel(combo, 1.0f);
    EXPECT_EQ(combo->getSelectedId(), 0u) << "the wheel forward at the top";
    EXPECT_EQ(panel()->gridNoteType, 1);
    combo->setSelectedId(14);
    panel()->applyGridIndex(14);
    wheel(combo, -1.0f);
    EXPECT_EQ(combo->getSelectedId(), 14u) << "the wheel back at the bottom";
    EXPECT_FALSE(panel()->gridEnabled);

    // "<" on "1/16" gives "1/8"; ">" on "关闭" changes nothing.
    combo->setSelectedId(4);
    panel()->applyGridIndex(4);
    panel()->stepGrid(1);
    EXPECT_EQ(combo->getSelectedId(), 3u);
    EXPECT_EQ(panel()->gridNoteType, 8);
    EXPECT_TRUE(panel()->gridEnabled);
    combo->setSelectedId(14);
    panel()->applyGridIndex(14);
    panel()->stepGrid(-1);
    EXPECT_EQ(combo->getSelectedId(), 14u);
    EXPECT_FALSE(panel()->gridEnabled);
    EXPECT_EQ(panel()->gridNoteType, 8);

    // The grid pop-up, made by name: "关闭" and the eight plain values, the current choice marked.
    Qvk::RegisterProgramClasses();
    Orv::SClass* popupClass = Orv::SClassFactory::GetClass("UIGridChooseWindow");
    ASSERT_NE(popupClass, nullptr);
    auto* popup = dynamic_cast<Qvk::UIGridChooseWindow*>(popupClass->newInstance());
    ASSERT_NE(popup, nullptr);
    std::unique_ptr<Orv::SAbstractConstructArgs> made(popup->newConstructArgs());
    auto* popupArgs = dynamic_cast<Qvk::UIGridChooseWindow::ConstructArgs*>(made.get());
    ASSERT_NE(popupArgs, nullptr);
    popupArgs->midiPanel = panel();
    popup->construct(popupArgs);
    ASSERT_EQ(popup->getItems()->getChildren().size(), 9);
    const auto background = [&](unsigned int item) {
        return static_cast<Orv::SBorder_Style*>(popup->getItems()->getChild(item)->getStyle())->getBackgroundColor();
    };
    EXPECT_EQ(background(0), Orv::SColorF(1.0f, 1.0f, 1.0f, 0.1f)) << "the grid is off: 关闭 is marked";
    EXPECT_EQ(background(4), Orv::SColorF::Transparent);
    const SVec2 anchor = panel()->getRootWindow()->getPosition() + SVec2(100.0f, 100.0f);
    m_app->popupWindow(popup, anchor, SVec2(10.0f, 10.0f), Orv::EWindowPopupDirection::BelowLeft);
    ASSERT_TRUE(pumpUntil([&] { return popup->getItems()->getChild(5)->getGeometry().getSize().y > 0.0f; }));
    settle(popup);
    click(popup->getItems()->getChild(5)); // "1/16"
    EXPECT_TRUE(pumpUntil([&] { return m_app->getPopupedWindow() == nullptr; })) << "a choice closes the list";
    EXPECT_TRUE(panel()->gridEnabled);
    EXPECT_EQ(panel()->gridNoteType, 16);
    EXPECT_EQ(iconColour(panel()->getGridIcon()), Orv::SColorF(0.0f, 1.0f, 1.0f));
}

TEST_F(MidiPanelControlsXServerTest, StatusButtonsTogglesAndTranspositionPair) {
    ASSERT_NO_FATAL_FAILURE(startApplication());
    ASSERT_NO_FATAL_FAILURE(openMusicBox(0));

    // A fixed instrument that does not transpose: only the two toggles.
    EXPECT_FALSE(visible(status()->getTransposePair()));
    EXPECT_TRUE(visible(status()->getProblemCheckButton()));
    EXPECT_TRUE(visible(status()->getQuickTrackSwitchingButton()));

    // Each toggle flips its switch and its preference, which is written at once; twice restores both.
    const bool check = player()->isNonVocalizableCheckEnabled();
    const std::string checkKey = ".editor.non_vocalizable_check";
    ino_t written = configInode();
    click(status()->getProblemCheckButton());
    EXPECT_EQ(player()->isNonVocalizableCheckEnabled(), !check);
    EXPECT_EQ(config(checkKey), !check ? "true" : "false");
    EXPECT_EQ(overlay(status()->getProblemCheckButton()), !check ? Orv::SColorF::Aqua : Orv::SColorF::White);
    EXPECT_NE(configInode(), written) << "written on the first click";
    written = configInode();
    click(status()->getProblemCheckButton());
    EXPECT_EQ(player()->isNonVocalizableCheckEnabled(), check);
    EXPECT_EQ(config(checkKey), check ? "true" : "false");
    EXPECT_NE(configInode(), written) << "written again on the second";

    const bool quick = preferences().quickTrackSwitching;
    const std::string quickKey = ".editor.quick_track_switching";
    written = configInode();
    click(status()->getQuickTrackSwitchingButton());
    EXPECT_EQ(preferences().quickTrackSwitching, !quick);
    EXPECT_EQ(config(quickKey), !quick ? "true" : "false");
    EXPECT_EQ(overlay(status()->getQuickTrackSwitchingButton()), !quick ? Orv::SColorF::Aqua : Orv::SColorF::White);
    EXPECT_NE(configInode(), written);
    written = configInode();
    click(status()->getQuickTrackSwitchingButton());
    EXPECT_EQ(preferences().quickTrackSwitching, quick);
    EXPECT_EQ(config(quickKey), quick ? "true" : "false");
    EXPECT_NE(configInode(), written);

    // A note problem clicked in the issue row while the check is off switches it on, and the button shows it.
    if (player()->isNonVocalizableCheckEnabled()) {
        click(status()->getProblemCheckButton());
    }
    ASSERT_FALSE(player()->isNonVocalizableCheckEnabled());
    Orv::SArray<Qvk::Instrument::Issue>& issues = m_app->getEditor()->getProject()->getInstrument()->getIssues();
    issues.clear();
    Qvk::Instrument::Issue overlapping;
    overlapping.caption = Orv::U8String("音符重叠");
    overlapping.noteFlag = 1;
    issues.append(overlapping);
    panel()->updateIssueIndicator();
    settle();
    ASSERT_EQ(panel()->getIssueList()->getChildren().size(), 2) << "检测到： and the one issue";
    click(panel()->getIssueList()->getChild(1));
    EXPECT_TRUE(player()->isNonVocalizableCheckEnabled());
    EXPECT_EQ(config(checkKey), "true");
    EXPECT_EQ(overlay(status()->getProblemCheckButton()), Orv::SColorF::Aqua);
    issues.clear();

    // Transposed by -3: written C4 sounds as A3; flats only for a negative temporary transposition.
    ASSERT_NO_FATAL_FAILURE(openMusicBox(-3));
    ASSERT_TRUE(visible(status()->getTransposePair()));
    const auto labels = [&] { return text(status()->getNoteLabel()) + "|" + text(status()->getOctaveLabel()); };
    EXPECT_TRUE(pumpUntil([&] { return labels() == "A|3"; }, 5.0)) << labels();
    player()->setTempTranspose(-1);
    EXPECT_TRUE(pumpUntil([&] { return labels() == "Ab|3"; }, 5.0)) << labels();
    player()->setTempTranspose(1);
    EXPECT_TRUE(pumpUntil([&] { return labels() == "A#|3"; }, 5.0)) << labels();
    player()->setTempTranspose(0);
    mainPicture().writePng("MidiPanelControlsXServerTest_StatusButtons");

    // The settings button opens the panel; switching the transposition off collapses it and disables the button.
    ASSERT_TRUE(player()->isGlobalTransposeEnabled());
    EXPECT_TRUE(status()->getTransposeSettingsButton()->getStyle()->getEnabled());
    click(status()->getTransposeSettingsButton());
    EXPECT_TRUE(visible(settings()));
    EXPECT_EQ(m_app->getFocusedWidget(), settings()) << "it takes the keyboard focus";
    EXPECT_EQ(text(settings()->getNoteNameLabel()), "A3");
    click(status()->getTransposeButton());
    EXPECT_FALSE(player()->isGlobalTransposeEnabled());
    EXPECT_EQ(settings()->getStyle()->getVisibility(), Orv::EVisibility::Collapsed);
    EXPECT_FALSE(status()->getTransposeSettingsButton()->getStyle()->getEnabled());
    EXPECT_EQ(status()->getTransposeIcon()->getCurrentState(), Orv::U8String("normal"));
    click(status()->getTransposeSettingsButton());
    EXPECT_EQ(settings()->getStyle()->getVisibility(), Orv::EVisibility::Collapsed) << "a disabled button";
    click(status()->getTransposeButton());
    EXPECT_TRUE(player()->isGlobalTransposeEnabled());
    EXPECT_EQ(status()->getTransposeIcon()->getCurrentState(), Orv::U8String("enabled"));
    EXPECT_TRUE(status()->getTransposeSettingsButton()->getStyle()->getEnabled());

    // An instrument that is not fixed: the pair with empty labels.
    ASSERT_NO_FATAL_FAILURE(openProject(new Qvk::FreeInstrument()));
    EXPECT_TRUE(visible(status()->getTransposePair()));
    settle();
    EXPECT_EQ(labels(), "|");
}

TEST_F(MidiPanelControlsXServerTest, NoteNamePanelStylesTranspositionAndWindow) {
    ASSERT_NO_FATAL_FAILURE(startApplication());
    // A non-fixed instrument gives an empty panel.
    ASSERT_NO_FATAL_FAILURE(openProject(new Qvk::FreeInstrument()));
    EXPECT_TRUE(settings()->getChildren().empty());
    settings()->refresh();
    EXPECT_EQ(settings()->getNoteButton(), nullptr);

    ASSERT_NO_FATAL_FAILURE(openMusicBox(-3));
    Qvk::Project* project = m_app->getEditor()->getProject();
    // Notes of a selected track, their names shown beside them (the box's notes are plucked).
    preferences().pizzicatoNoteNameShowType = 2;
    Qvk::Track* track = project->getArrangedTracks()[0];
    for (uint32_t i = 0; i < 8; ++i) {
        track->addEvent(new Qvk::Track::NoteEvent(static_cast<uint8_t>(60 + (i % 2) * 2), 96 * 2 * i, 96 * 2), -1);
    }
    project->reorder();
    m_app->getEditor()->executeCommand(Qvk::CMD_TrackSelectOperation(track, Qvk::CMD_TrackSelectOperation::Select),
                                       true);
    click(status()->getTransposeSettingsButton());
    ASSERT_TRUE(visible(settings()));
    settle();

    // Each style stores its number (the file keeps its name) and the roll's names change at once.
    const char* const names[] = {"PitchAndGID", "Pitch", "SolfegeAndGID", "Solfege", "Number", "Hidden"};
    Qvk::UIMidiView* view = panel()->getMidiView();
    // The roll left of the settings panel: notes and their names.
    const Orv::SRectF viewPixels = view->getGeometry().getPixelRect();
    const Orv::SRectF panelPixels = settings()->getGeometry().getPixelRect();
    const auto roll = [&](const TestSupport::Picture& one, const TestSupport::Picture& other) {
        return Differing(one, other, static_cast<unsigned>(viewPixels.left), static_cast<unsigned>(viewPixels.top),
                         static_cast<unsigned>(panelPixels.left), static_cast<unsigned>(viewPixels.bottom));
    };
    TestSupport::Picture before = mainPicture();
    for (unsigned int style : {1u, 2u, 3u, 4u, 5u, 0u}) {
        ASSERT_NO_FATAL_FAILURE(chooseInList(settings()->getNoteNameTypeComboBox(), style));
        EXPECT_EQ(static_cast<unsigned int>(preferences().noteNameType), style);
        EXPECT_EQ(config(".editor.notename_type"), std::string("\"") + names[style] + "\"");
        settle();
        const TestSupport::Picture after = mainPicture();
        EXPECT_GT(roll(before, after), 20) << "the note names change with style " << style;
        if (style == 5) {
            after.writePng("MidiPanelControlsXServerTest_NamesHidden");
        }
        before = after;
    }

    // The local octave numbering switch writes its preference at once.
    const bool local = preferences().localOctaveNumbering;
    click(settings()->getLocalOctaveCheckBox()->getButton());
    EXPECT_EQ(preferences().localOctaveNumbering, !local);
    EXPECT_EQ(config(".editor.notename_local_octave_id"), !local ? "true" : "false");
    click(settings()->getApnCheckBox()->getButton());
    EXPECT_TRUE(preferences().tonicNoteName);
    EXPECT_EQ(config(".editor.tonic_notename"), "true");

    // Up, up, down from 0 leaves 1; reset returns to 0 and the label to the instrument's own key.
    ASSERT_EQ(player()->getTempTranspose(), 0);
    click(settings()->getUpButton());
    click(settings()->getUpButton());
    click(settings()->getDownButton());
    EXPECT_EQ(player()->getTempTranspose(), 1);
    EXPECT_EQ(text(settings()->getNoteNameLabel()), "A#3");
    mainPicture().writePng("MidiPanelControlsXServerTest_SettingsPanel");
    click(settings()->getResetButton());
    EXPECT_EQ(player()->getTempTranspose(), 0);
    EXPECT_EQ(text(settings()->getNoteNameLabel()), "A3");

    // The column stops where written C4 would leave the MIDI keys (127 at the top, 0 at the bottom).
    for (int i = 0; i < 80; ++i) {
        settings()->stepTranspose(1);
    }
    EXPECT_EQ(player()->getTempTranspose(), 70);
    click(settings()->getUpButton());
    EXPECT_EQ(player()->getTempTranspose(), 70);
    EXPECT_EQ(text(settings()->getNoteNameLabel()), "G9");
    for (int i = 0; i < 140; ++i) {
        settings()->stepTranspose(-1);
    }
    click(settings()->getDownButton());
    EXPECT_EQ(player()->getTempTranspose(), -57);
    EXPECT_EQ(text(settings()->getNoteNameLabel()), "C-1");
    click(settings()->getResetButton());

    // With the switch off: "C4", the column at half opacity and deaf to clicks.
    player()->setGlobalTransposeEnabled(false);
    settings()->refresh();
    settle();
    EXPECT_EQ(text(settings()->getNoteNameLabel()), "C4");
    EXPECT_FLOAT_EQ(settings()->getTransposeColumn()->getStyle()->getOpacity(), 0.5f);
    EXPECT_FLOAT_EQ(settings()->getApnCheckBox()->getStyle()->getOpacity(), 0.5f);
    click(settings()->getUpButton());
    EXPECT_EQ(player()->getTempTranspose(), 0);
    player()->setGlobalTransposeEnabled(true);
    settings()->refresh();
    EXPECT_FLOAT_EQ(settings()->getTransposeColumn()->getStyle()->getOpacity(), 1.0f);

    // The temporary transposition is not part of the project file.
    const std::string plain = m_home->path().string() + "/plain.qvp";
    const std::string moved = m_home->path().string() + "/moved.qvp";
    ASSERT_TRUE(m_app->saveProject(Orv::U8String(plain.c_str()), false));
    player()->setTempTranspose(5);
    ASSERT_TRUE(m_app->saveProject(Orv::U8String(moved.c_str()), false));
    player()->setTempTranspose(0);
    EXPECT_EQ(TestSupport::ReadWholeFile(plain), TestSupport::ReadWholeFile(moved));
}

TEST_F(MidiPanelControlsXServerTest, TransposeWindowPicksTheSoundingKey) {
    ASSERT_NO_FATAL_FAILURE(startApplication());
    ASSERT_NO_FATAL_FAILURE(openMusicBox(0));
    // The pair is hidden for this instrument; the panel itself is there to open.
    settings()->refresh();
    settings()->getStyle()->setVisibility(Orv::EVisibility::Visible);
    settle();
    click(settings()->getNoteButton());
    Qvk::UITransposeSettingWindow* window = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        window = dynamic_cast<Qvk::UITransposeSettingWindow*>(m_app->getPopupedWindow());
        return window != nullptr && window->getKeyboard()->getGeometry().getSize().x > 0.0f;
    }));
    settle(window);
    Qvk::UIMidiKeyboard* keyboard = window->getKeyboard();
    EXPECT_EQ(keyboard->marks[60], 1) << "the instrument's own C4";
    int marked = 0;
    for (int8_t mark : keyboard->marks) {
        marked += mark != 0 ? 1 : 0;
    }
    EXPECT_EQ(marked, 1);
    EXPECT_EQ(keyboard->highlightedKey, 60);
    // Left of the button, tops level.
    const Orv::SRectF button = settings()->getNoteButton()->getGeometry().getPixelRect();
    const SVec2 buttonOnScreen = panel()->getRootWindow()->getPosition() + SVec2(button.left, button.top);
    EXPECT_LT(window->getPosition().x, buttonOnScreen.x);

    // Key 62 (D4) on the keyboard as shown (scrolled to x = 400): a white key, below the black ones.
    const float octave = keyboard->getGeometry().getSize().x / static_cast<float>(keyboard->getOctaveCount());
    const SVec2 origin = keyboard->getGeometry().getAbsolutePosition();
    const SVec2 onD4 =
        origin + SVec2(5.0f * octave + 1.5f * octave / 7.0f, keyboard->getGeometry().getSize().y * 0.85f);
    click(keyboard, &onD4);
    EXPECT_EQ(keyboard->getKeyUnderPointer(), 62);
    EXPECT_EQ(player()->getTempTranspose(), 2);
    EXPECT_EQ(keyboard->highlightedKey, 62);
    EXPECT_EQ(text(settings()->getNoteNameLabel()), "D4");
    TestSupport::ReadBack(window->getContext()->getMainTarget())
        .writePng("MidiPanelControlsXServerTest_TransposeWindow");
    EXPECT_EQ(m_app->getPopupedWindow(), static_cast<Orv::SAbstractPopup*>(window)) << "the window stays open";

    // The note button again closes it and opens none.
    click(settings()->getNoteButton());
    EXPECT_TRUE(pumpUntil([&] { return m_app->getPopupedWindow() == nullptr; }));
    settle();
    EXPECT_EQ(m_app->getPopupedWindow(), nullptr);
    EXPECT_TRUE(openWindows<Qvk::UITransposeSettingWindow>().empty());
}

} // namespace
