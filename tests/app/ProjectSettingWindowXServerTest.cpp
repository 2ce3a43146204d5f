// The project settings window in the running application on the private X server: the texts typed with the
// X keyboard and confirmed by Enter or by leaving the field, the instrument switched through the combo, the
// preset guard, the timbre field reaching the channels, and the window's life with the open project.
// Pointer input goes to the window's own GUI context.

#include "app/dialogs/UIProjectSettingWindow.h"
#include "app/propertyeditor/UIAttributeObject.h"
#include "app/shell/Application.h"
#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SField.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SCheckBox.h"
#include "orvgui/controls/SComboBox.h"
#include "orvgui/controls/SComboBoxOption.h"
#include "orvgui/controls/SComboMenuWindow.h"
#include "orvgui/controls/STextEdit.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SControlWidget_Style.h"
#include "orvgui/style/SWidget_Style.h"
#include "orvgui/widget/SGuiContext.h"
#include "orvgui/widget/SLabel.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/instrument/GeneralInstrument.h"
#include "qvkeditor/instrument/Instrument_PaperStripMusicBox.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_20Note.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_30Note.h"
#include "qvkeditor/instrument/Timbre.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/synth/SoundFontManager.h"
#include "qvkeditor/synth/SoundFontRef.h"
#include "qvkeditor/synth/Synthesizer.h"
#include "tests/app/ApplicationXServerFixture.h"
#include "tests/qvkeditor/EditorTestAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Qvk::UIProjectSettingWindow;
using Text = UIProjectSettingWindow::Text;

// Fixture that drives the project settings window inside the running application on the private X
// server. Its helpers open the window, send X key presses or typed text, click controls and read
// pages, combo options and frames back. Most helpers pump until the application has caught up,
// because the tests read project state right after each input. Void helpers use ASSERT, so callers
// wrap them in ASSERT_NO_FATAL_FAILURE for a failure to stop the test.
class ProjectSettingWindowXServerTest : public AppTest::ApplicationXServerFixture {
protected:
    void startProgram() {
        // Everything after this needs the main window up and drawn; caughtUp checks that it has
        // rendered the frames sent so far.
        ASSERT_TRUE(startToMainWindow());
        ASSERT_TRUE(caughtUp(m_app->getMainWindow()));
        // The splash fades out over the window once it has handed on.
        ASSERT_TRUE(pumpUntil([&] { return m_app->getLaunchWindow() == nullptr; }));
    }
    // A new project of `instrumentClass` in place of the open one, without changes to save.
    void newProject(Orv::SClass* instrumentClass) {
        // Replaces the open project through the editor, not through the UI, so no save prompt
        // appears. The cleared flag makes later isModified checks see only the test's own changes.
        ASSERT_NE(m_app->getEditor()->newProjectFromInstrumnetClass(instrumentClass), nullptr);
        project()->clearModified();
        // Two frames let the application react to the replaced project. For example, it closes a
        // settings window that belonged to the old one, which the lifetime tests check right after
        // this returns.
        tickFrames(2);
    }
    UIProjectSettingWindow* open() {
        // Only asks for the window; it appears over the next frames, which is why the helper pumps
        // below.
        m_app->showProjectSettingWindow();
        UIProjectSettingWindow* shown = nullptr;
        // Waits until the window exists, has its own application window and its X window is
        // mapped. If the wait times out, this returns null, so every caller asserts on the result.
        pumpUntil([&] {
            shown = window();
            return shown != nullptr && shown->getAppWindow() != nullptr && mapped(xidOf(shown->getAppWindow()));
        });
        if (shown != nullptr) {
            EXPECT_TRUE(caughtUp(shown));
        }
        return shown;
    }
    // Only a live settings window counts. The application can still point at one that is closed
    // and waiting to be deleted, and that would otherwise make the "window is gone" checks pass or
    // fail wrongly.
    UIProjectSettingWindow* window() const {
        auto* open = dynamic_cast<UIProjectSettingWindow*>(m_app->getProjectSettingWindow());
        return open != nullptr && !open->isDestroyed() ? open : nullptr;
    }
    Qvk::Project* project() const { return m_app->getEditor()->getProject(); }

    // X keys to the window (xdotool key names, or text with `typed`).
    void keys(UIProjectSettingWindow* shown, const std::vector<std::string>& names) {
        const std::string xid = xidOf(shown->getAppWindow());
        // With --sync, xdotool returns only after X has activated the window, before the wait for
        // SDL below.
        s_server->xdotool({"windowactivate", "--sync", xid});
        // SDL sends keys to the window it has seen take the focus.
        pumpUntil([&] { return TestSupport::HasKeyboardFocus(xid); }, 10.0);
        // Each key is followed by settleInput, so the application has handled one key before the
        // next arrives. For example, "ctrl+a" selects all before "BackSpace" deletes.
        for (const std::string& name : names) {
            s_server->pressKeys({"--window", xid, name});
            settleInput();
        }
    }
    // Unlike keys, this neither waits for SDL focus nor settles afterwards. Callers pump until the
    // field shows the whole text, since xdotool types one character every 30 ms.
    void typed(UIProjectSettingWindow* shown, const char* text) {
        const std::string xid = xidOf(shown->getAppWindow());
        s_server->xdotool({"windowactivate", "--sync", xid});
        s_server->xdotool({"type", "--window", xid, "--delay", "30", text});
    }
    void focusEdit(Orv::STextEdit* edit) {
        // A click moves the focus. When the previous field loses focus, its text is confirmed, so
        // tests read the project right after this helper returns.
        ASSERT_NO_FATAL_FAILURE(click(edit));
        ASSERT_TRUE(pumpUntil([&] { return edit->hasFocused(); }));
    }
    // Finds a page by its shown name. On a miss it records a non-fatal failure and returns the
    // first page, so the caller's reference stays valid and the test goes on.
    const UIProjectSettingWindow::Page& page(UIProjectSettingWindow* shown, const char* name) {
        for (const UIProjectSettingWindow::Page& candidate : shown->getPages()) {
            if (std::strcmp(candidate.name.data(), name) == 0) {
                return candidate;
            }
        }
        ADD_FAILURE() << "no page " << name;
        return shown->getPages()[0];
    }
    // Option names in combo order, so they can be compared with whole expected lists.
    static std::vector<std::string> Options(const Orv::SComboBox& combo) {
        std::vector<std::string> texts;
        for (const Orv::SComboBoxOption& option : combo.getOptions()) {
            texts.push_back(option.name.data());
        }
        return texts;
    }
    static bool Shown(const Orv::SWidget* widget) {
        // Only Visible counts as shown; every other visibility value counts as hidden.
        return widget->getStyle()->getVisibility() == Orv::EVisibility::Visible;
    }
    static bool EditorEnabled(const UIProjectSettingWindow& shown) {
        return shown.getPropertyEditor()->getStyle()->getEnabled();
    }
    // Ticks the application and then the window's own context once at 16 ms, so the last change is
    // drawn before the main target is read back. The expectation fails if writePng returns an
    // empty result.
    void picture(UIProjectSettingWindow* shown, const std::string& name) {
        tickFrames(2);
        shown->getContext()->onTick(0.016f);
        const TestSupport::Picture shot = TestSupport::ReadBack(shown->getContext()->getMainTarget());
        EXPECT_FALSE(shot.writePng(name).empty());
    }
    // Looks up a reflected field of the instrument's class by name; returns null if the class has
    // none, and callers assert on that.
    static Orv::SField* FieldOf(const Qvk::Instrument& instrument, const char* name) {
        for (Orv::SField* field : instrument.getClass()->getFields()) {
            if (std::strcmp(field->getName(), name) == 0) {
                return field;
            }
        }
        return nullptr;
    }
};

// The title is confirmed with Enter. The subtitle and remarks are each confirmed by moving the
// focus to the next field, so both ways of confirming are checked.
TEST_F(ProjectSettingWindowXServerTest, TextsConfirmedByEnterOrByLeavingGoIntoTheProject) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(newProject(Qvk::Instrument_Preset_PaperStripMusicBox_30Note::StaticClass()));
    UIProjectSettingWindow* shown = open();
    ASSERT_NE(shown, nullptr);
    EXPECT_STREQ(shown->getTitle().data(), "工程设置");
    ASSERT_EQ(shown->getPages().size(), 2);
    EXPECT_STREQ(shown->getPages()[0].name.data(), "信息");
    EXPECT_STREQ(shown->getPages()[1].name.data(), "乐器配置");
    ASSERT_NE(shown->getSelectedPage(), nullptr);
    EXPECT_STREQ(shown->getSelectedPage()->name.data(), "信息");
    // The selected tab shows itself through its button's "selected" state.
    EXPECT_STREQ(shown->getPages()[0].tabButton->getCurrentState().data(), "selected");
    EXPECT_FALSE(shown->getShowOnOpenBox()->isChecked());

    // Enter confirms; a text checks "打开时显示".
    Orv::STextEdit* title = shown->getTextEdit(Text::Title);
    // typed goes to the window, not to a control, so the title field must hold the focus first.
    ASSERT_NO_FATAL_FAILURE(focusEdit(title));
    typed(shown, "Night Tune");
    ASSERT_TRUE(pumpUntil([&] { return std::string(title->getText().data()) == "Night Tune"; }));
    EXPECT_STREQ(project()->getTitle().data(), "") << "nothing is stored before the text is confirmed";
    // Sent through keys, not typed, so SDL is known to have the focus before Return arrives.
    keys(shown, {"Return"});
    EXPECT_STREQ(project()->getTitle().data(), "Night Tune");
    EXPECT_TRUE(shown->getShowOnOpenBox()->isChecked());
    EXPECT_TRUE(project()->getShowInfoOnOpening());
    EXPECT_TRUE(project()->isModified());
    picture(shown, "ProjectSettingWindow_Info");

    // Leaving a field confirms it too; an emptied title keeps the box checked.
    project()->clearModified();
    // Select all, then delete, which empties the field in two steps.
    keys(shown, {"ctrl+a", "BackSpace"});
    ASSERT_TRUE(pumpUntil([&] { return title->getText().empty(); }));
    Orv::STextEdit* subtitle = shown->getTextEdit(Text::Subtitle);
    // Moving to the subtitle takes the focus from the title, and that confirms the now empty
    // title.
    ASSERT_NO_FATAL_FAILURE(focusEdit(subtitle));
    EXPECT_STREQ(project()->getTitle().data(), "");
    EXPECT_TRUE(shown->getShowOnOpenBox()->isChecked());
    EXPECT_TRUE(project()->getShowInfoOnOpening());
    EXPECT_TRUE(project()->isModified());

    typed(shown, "B side");
    ASSERT_TRUE(pumpUntil([&] { return std::string(subtitle->getText().data()) == "B side"; }));
    // Focusing the remarks confirms the subtitle; focusing the title again below confirms the
    // remarks.
    ASSERT_NO_FATAL_FAILURE(focusEdit(shown->getTextEdit(Text::Remarks)));
    EXPECT_STREQ(project()->getSubtitle().data(), "B side");
    typed(shown, "For the box");
    ASSERT_NO_FATAL_FAILURE(focusEdit(title));
    EXPECT_STREQ(project()->getComments().data(), "For the box");

    // Passing through a field without editing it changes nothing.
    project()->clearModified();
    // Focus crosses two fields whose texts match the project, and that must not mark the project
    // modified.
    ASSERT_NO_FATAL_FAILURE(focusEdit(subtitle));
    ASSERT_NO_FATAL_FAILURE(focusEdit(title));
    EXPECT_FALSE(project()->isModified());

    // The box itself sets the flag.
    ASSERT_NO_FATAL_FAILURE(click(shown->getShowOnOpenBox()->getButton()));
    // The earlier confirmed texts had checked the box, so this click unchecks it.
    EXPECT_FALSE(shown->getShowOnOpenBox()->isChecked());
    EXPECT_FALSE(project()->getShowInfoOnOpening());
    EXPECT_TRUE(project()->isModified());
}

// A preset project offers the three presets of its kind, with the rows locked and a notice shown.
// Picking another preset switches the instrument. The other classes offer only themselves, with
// editable rows.
TEST_F(ProjectSettingWindowXServerTest, InstrumentPageSwitchesAmongItsKindAndGuardsPresets) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(newProject(Qvk::Instrument_Preset_PaperStripMusicBox_30Note::StaticClass()));
    UIProjectSettingWindow* shown = open();
    ASSERT_NE(shown, nullptr);
    ASSERT_NO_FATAL_FAILURE(click(page(shown, "乐器配置").tabButton));
    ASSERT_STREQ(shown->getSelectedPage()->name.data(), "乐器配置");
    Orv::SComboBox* combo = shown->getInstrumentCombo();
    EXPECT_EQ(Options(*combo),
              (std::vector<std::string>{"15音纸带音乐盒(预设)", "20音纸带音乐盒(预设)", "30音纸带音乐盒(预设)"}));
    // Id 2 is the third option, the 30-note preset the project was made with.
    EXPECT_EQ(combo->getSelectedId(), 2u);
    EXPECT_EQ(shown->getPropertyEditor()->getObject(), project()->getInstrument());
    EXPECT_FALSE(EditorEnabled(*shown));
    EXPECT_TRUE(Shown(shown->getPresetNotice()));
    EXPECT_STREQ(shown->getPresetNotice()->getText().data(), "*预设无法修改");
    picture(shown, "ProjectSettingWindow_Preset");
    // The property editor's disabled style must also reach its list box, so no row takes clicks.
    EXPECT_FALSE(shown->getPropertyEditor()->getListBox()->isEnabledInTree()) << "the rows take no input";

    // The user picks "20音…" from the list.
    ASSERT_NO_FATAL_FAILURE(click(combo));
    Orv::SComboMenuWindow* list = nullptr;
    // The drop-down list opens as its own application window; the wait needs both the popup and
    // its window.
    ASSERT_TRUE(pumpUntil([&] {
        list = dynamic_cast<Orv::SComboMenuWindow*>(m_app->getPopupedWindow());
        return list != nullptr && list->getAppWindow() != nullptr;
    }));
    ASSERT_TRUE(caughtUp(list));
    // The second row is the 20-note preset. The switch is checked on the project's instrument
    // class, not on the combo, because the combo could change without the project following.
    ASSERT_NO_FATAL_FAILURE(click(list->getRows()->getChild(1)));
    ASSERT_TRUE(pumpUntil([&] {
        return project()->getInstrument()->getClass() ==
               Qvk::Instrument_Preset_PaperStripMusicBox_20Note::StaticClass();
    }));
    EXPECT_TRUE(project()->isModified());
    EXPECT_EQ(shown->getPropertyEditor()->getObject(), project()->getInstrument());
    EXPECT_FALSE(EditorEnabled(*shown));
    EXPECT_TRUE(Shown(shown->getPresetNotice()));
    // The combo follows the new instrument, moving to the second option.
    EXPECT_EQ(combo->getSelectedId(), 1u);

    // Classes without a switch flag offer themselves only, and are not presets.
    struct Case {
        // Class to start the project with, and the one option text its combo must show.
        Orv::SClass* instrumentClass;
        const char* option;
    };
    const Case cases[] = {
        {Qvk::Instrument_PaperStripMusicBox::StaticClass(), "自定义纸带音乐盒"},
        {Qvk::GeneralInstrument::StaticClass(), "通用MIDI工程"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        // Each new project closes the window opened for the previous case, so a fresh window is
        // opened for every case.
        ASSERT_NO_FATAL_FAILURE(newProject(c.instrumentClass));
        EXPECT_EQ(window(), nullptr) << "the window goes with the project it was opened for";
        shown = open();
        ASSERT_NE(shown, nullptr);
        ASSERT_NO_FATAL_FAILURE(click(page(shown, "乐器配置").tabButton));
        EXPECT_EQ(Options(*shown->getInstrumentCombo()), (std::vector<std::string>{c.option}));
        EXPECT_EQ(shown->getInstrumentCombo()->getSelectedId(), 0u);
        // The option's value is the class name, which ties the shown text to the class.
        EXPECT_EQ(shown->getInstrumentCombo()->getOptions()[0].value, Orv::U8String(c.instrumentClass->getName()));
        EXPECT_TRUE(EditorEnabled(*shown));
        EXPECT_FALSE(Shown(shown->getPresetNotice()));
    }
    // Taken after the loop, this shows the last case, the general MIDI project.
    picture(shown, "ProjectSettingWindow_General");
    EXPECT_TRUE(shown->getPropertyEditor()->getListBox()->isEnabledInTree());
}

// Writes go straight into the instrument and the property editor is told by notifyFieldChanged, as
// a row edit would do. Only the default timbre field may reach the channels, but any field marks
// the project modified.
TEST_F(ProjectSettingWindowXServerTest, OnlyATimbreFieldUpdatesTheChannels) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(newProject(Qvk::Instrument_PaperStripMusicBox::StaticClass()));
    UIProjectSettingWindow* shown = open();
    ASSERT_NE(shown, nullptr);
    ASSERT_NO_FATAL_FAILURE(click(page(shown, "乐器配置").tabButton));
    auto* instrument = dynamic_cast<Qvk::Instrument_PaperStripMusicBox*>(project()->getInstrument());
    ASSERT_NE(instrument, nullptr);
    ASSERT_GE(project()->getChannelsCount(), 1u);
    Qvk::Channel* channel = project()->getChannels()[0];
    // With an empty timbre the channel takes whatever the instrument's default is, so a changed
    // default can reach it.
    channel->setTimbre(Qvk::Timbre()); // follows the instrument's default
    Orv::SField* timbreField = FieldOf(*instrument, "default_timbre");
    Orv::SField* bpmField = FieldOf(*instrument, "max_bpm");
    ASSERT_NE(timbreField, nullptr);
    ASSERT_NE(bpmField, nullptr);

    // What the editor's rows report after writing into the instrument.
    const Qvk::SoundFontRef piano = Qvk::SoundFontManager::Get()->getSoundFont("DefaultPiano");
    ASSERT_TRUE(piano);
    // Makes sure the channel does not start with the piano sound font, so the later equality comes
    // from the notification.
    ASSERT_TRUE(channel->getSynthesizer().getSoundFont() != piano);
    instrument->setDefaultTimbre(Qvk::Timbre(Orv::U8String("DefaultPiano"), 0));
    project()->clearModified();
    shown->getPropertyEditor()->notifyFieldChanged(timbreField);
    EXPECT_TRUE(channel->getSynthesizer().getSoundFont() == piano);
    EXPECT_TRUE(project()->isModified());

    // The default timbre changes again, but only the bpm field is reported. The channel keeps the
    // piano, which shows that the change came from the reported field alone.
    instrument->setDefaultTimbre(Qvk::Timbre(Orv::U8String("MusicBox"), 0));
    *static_cast<float*>(bpmField->getAddr(instrument)) = 200.0f;
    project()->clearModified();
    shown->getPropertyEditor()->notifyFieldChanged(bpmField);
    EXPECT_TRUE(channel->getSynthesizer().getSoundFont() == piano) << "other fields leave the channels alone";
    EXPECT_TRUE(project()->isModified());
}

// The window is never shown without a project. Opening it again replaces it with a fresh one.
// Replacing or closing the project closes it, and unconfirmed text is dropped.
TEST_F(ProjectSettingWindowXServerTest, LivesOnlyWithItsProject) {
    ASSERT_NO_FATAL_FAILURE(startProgram());

    // No project: nothing opens.
    m_app->closeProject();
    tickFrames(2);
    ASSERT_EQ(project(), nullptr);
    m_app->showProjectSettingWindow();
    tickFrames(2);
    EXPECT_EQ(m_app->getProjectSettingWindow(), nullptr);
    // Counts mapped X windows by this title, so a window that was mapped and then closed would
    // still be caught.
    EXPECT_EQ(mappedCount("工程设置"), 0);

    // Opened again while open: a fresh window on "信息".
    ASSERT_NO_FATAL_FAILURE(newProject(Qvk::Instrument_PaperStripMusicBox::StaticClass()));
    UIProjectSettingWindow* first = open();
    ASSERT_NE(first, nullptr);
    ASSERT_NO_FATAL_FAILURE(click(page(first, "乐器配置").tabButton));
    // The first window was moved to the instrument page. The new one starts on the info page,
    // which shows it is a fresh window, not the old one brought forward.
    UIProjectSettingWindow* second = open();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    // Only one window with this title stays mapped, so the first one was closed and not just
    // hidden.
    EXPECT_EQ(mappedCount("工程设置"), 1);
    EXPECT_STREQ(second->getSelectedPage()->name.data(), "信息");

    // The project replaced while a typed title waits in its field: the window closes, and the text reaches
    // neither the old project nor the new one.
    Orv::STextEdit* title = second->getTextEdit(Text::Title);
    ASSERT_NO_FATAL_FAILURE(focusEdit(title));
    typed(second, "pending");
    ASSERT_TRUE(pumpUntil([&] { return std::string(title->getText().data()) == "pending"; }));
    // The title field loses focus as the window closes, and that must not confirm "pending" into
    // either project.
    ASSERT_NO_FATAL_FAILURE(newProject(Qvk::Instrument_Preset_PaperStripMusicBox_20Note::StaticClass()));
    ASSERT_TRUE(pumpUntil([&] { return mappedCount("工程设置") == 0; }));
    EXPECT_EQ(window(), nullptr);
    EXPECT_STREQ(project()->getTitle().data(), "");

    // The same with the instrument page showing the editor's rows.
    UIProjectSettingWindow* third = open();
    ASSERT_NE(third, nullptr);
    ASSERT_NO_FATAL_FAILURE(click(page(third, "乐器配置").tabButton));
    // The rows are only built once the instrument page is showing, so the wait is for that page
    // before the close.
    ASSERT_TRUE(pumpUntil([&] {
        return third->getSelectedPage() != nullptr &&
               std::strcmp(third->getSelectedPage()->name.data(), "乐器配置") == 0;
    }));
    tickFrames(2);
    // Closing, not replacing, the project while the rows are on screen must also close the window.
    m_app->closeProject();
    ASSERT_TRUE(pumpUntil([&] { return mappedCount("工程设置") == 0; }));
    EXPECT_EQ(window(), nullptr);
}

// A project opened in the storage of the one the window was opened on is another project: the text that waits
// in the closing window reaches neither.
TEST_F(ProjectSettingWindowXServerTest, TellsANewProjectInTheClosedOnesStorageApart) {
    // The new project sits at the same address as the closed one, so a pointer check alone would
    // take it for the same project.
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(newProject(Qvk::Instrument_PaperStripMusicBox::StaticClass()));
    UIProjectSettingWindow* shown = open();
    ASSERT_NE(shown, nullptr);
    Orv::STextEdit* title = shown->getTextEdit(Text::Title);
    ASSERT_NO_FATAL_FAILURE(focusEdit(title));
    typed(shown, "pending");
    ASSERT_TRUE(pumpUntil([&] { return std::string(title->getText().data()) == "pending"; }));

    Qvk::Project* closed = project();
    // The identity is kept to show that the project at this address is a different one after the
    // reopen.
    const uint64_t closedIdentity = closed->getIdentity();
    // Holds on to the window so its project can still be read after the close, during the frame
    // before it is deleted.
    const Orv::SWidgetRef<UIProjectSettingWindow> held(shown); // closed with the project, deleted a frame later
    Qvk::Project* reopened = Qvk::EditorTestAccess::ReopenInSameStorage(*m_app->getEditor());
    ASSERT_EQ(reopened, closed) << "the new project is at the closed one's address";
    EXPECT_NE(reopened->getIdentity(), closedIdentity);
    ASSERT_NE(held.get(), nullptr);
    // The window must hold no project at all, neither the closed one nor the one now at its
    // address.
    EXPECT_EQ(held->getProject(), nullptr) << "the window does not take the new project for its own";
    ASSERT_TRUE(pumpUntil([&] { return mappedCount("工程设置") == 0; }));
    EXPECT_EQ(window(), nullptr);
    EXPECT_STREQ(project()->getTitle().data(), "");
    // The pending text did not reach the new project, so it stays unmodified.
    EXPECT_FALSE(project()->isModified());
}

} // namespace
