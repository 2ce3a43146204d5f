// The new-project window in the running application on the private X server, opened as "新建" opens it: the
// tiles of the engine's instrument classes on their pages, the custom instrument in the property editor,
// creating (button, Enter, Space) with the three texts, the save prompt before and on "创建", and the custom
// instrument freed when the window goes. Pointer input goes to the window's own GUI context, keys through
// xdotool; the created project is saved and read back with the engine's reader.

#include "app/dialogs/InstrumentClassText.h"
#include "app/dialogs/UIInstrumentItem.h"
#include "app/dialogs/UIMessageWindow.h"
#include "app/dialogs/UINewProjectWindow.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/propertyeditor/SoundRangeValueItem.h"
#include "app/propertyeditor/UIAttributeObject.h"
#include "app/propertyeditor/UIAttributeWidget.h"
#include "app/shell/Application.h"
#include "app/widgets/UIMidiKeyboard.h"
#include "app/widgets/UISoundRangeSelectWindow.h"
#include "orvcore/input/SKey.h"
#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SField.h"
#include "orvgui/controls/SButton.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SDoubleSpinBox.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SScrollBox.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/controls/STextEdit.h"
#include "orvgui/controls/SWarpBox.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SStackBox_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/widget/SGuiContext.h"
#include "orvgui/widget/SLabel.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/instrument/GeneralInstrument.h"
#include "qvkeditor/instrument/Instrument_PaperStripMusicBox.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_15Note.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_20Note.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_30Note.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"
#include "tests/app/ApplicationXServerFixture.h"
#include "tests/app/AttributeRows.h"
#include "tests/app/ProjectReadBack.h"
#include "tests/qvkeditor/EditorTestAccess.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include <cmath>
#include <string>
#include <vector>

namespace {

using Qvk::UIInstrumentItem;
using Qvk::UINewProjectWindow;

// Whether the block at `address` has been freed (AddressSanitizer keeps freed blocks poisoned for a while).
// Without the sanitizer nothing can be told, and the check passes.
bool Freed(const void* address) {
#if defined(__SANITIZE_ADDRESS__)
    return __asan_address_is_poisoned(address) != 0;
#else
    (void)address;
    return true;
#endif
}

// Writes a float setting of `instrument` as the property editor does: straight into the reflected field.
void SetFloat(Qvk::Instrument& instrument, const char* name, float value) {
    for (Orv::SField* field : instrument.getClass()->getFields()) {
        if (std::string(field->getName()) == name) {
            *static_cast<float*>(field->getAddr(&instrument)) = value;
            return;
        }
    }
    ADD_FAILURE() << "no field " << name;
}

class NewProjectWindowXServerTest : public AppTest::ApplicationXServerFixture {
protected:
    void startProgram() {
        ASSERT_TRUE(startToMainWindow());
        // A project open, as after a start with the default project, with nothing to save.
        ASSERT_NE(m_app->getEditor()->newProjectFromInstrumnetClass(
                      Qvk::Instrument_Preset_PaperStripMusicBox_30Note::StaticClass()),
                  nullptr);
        project()->clearModified();
        ASSERT_TRUE(caughtUp(m_app->getMainWindow()));
        // The splash fades out over the window once it has handed on.
        ASSERT_TRUE(pumpUntil([&] { return m_app->getLaunchWindow() == nullptr; }));
    }
    // What the File menu's "新建" does; the window once it is mapped (null when none opened).
    UINewProjectWindow* openFromMenu() {
        m_app->getMainWindow()->newProject();
        return waitForWindow();
    }
    UINewProjectWindow* waitForWindow() {
        UINewProjectWindow* shown = nullptr;
        pumpUntil([&] {
            shown = window();
            return shown != nullptr && shown->getAppWindow() != nullptr && mapped(xidOf(shown->getAppWindow()));
        });
        if (shown != nullptr) {
            EXPECT_TRUE(caughtUp(shown));
        }
        return shown;
    }
    UINewProjectWindow* window() const {
        auto* open = dynamic_cast<UINewProjectWindow*>(m_app->getNewProjectWindow());
        return open != nullptr && !open->isDestroyed() ? open : nullptr;
    }
    Qvk::Project* project() const { return m_app->getEditor()->getProject(); }
    // The open project's identity, 0 for none: a project opened after another was closed may take its address.
    uint64_t openIdentity() const { return project() != nullptr ? project()->getIdentity() : 0; }

    static std::vector<UIInstrumentItem*> Tiles(const UINewProjectWindow::Page& page) {
        std::vector<UIInstrumentItem*> tiles;
        for (Orv::SWidget* child : page.itemBox->getChildren()) {
            tiles.push_back(dynamic_cast<UIInstrumentItem*>(child));
        }
        return tiles;
    }
    static std::vector<std::string> Names(const UINewProjectWindow::Page& page) {
        std::vector<std::string> names;
        for (UIInstrumentItem* tile : Tiles(page)) {
            names.push_back(tile != nullptr ? Qvk::InstrumentDisplayName(*tile->getInstrumentClass()) : "?");
        }
        return names;
    }
    static UIInstrumentItem* TileOf(const UINewProjectWindow::Page& page, Orv::SClass* instrumentClass) {
        for (UIInstrumentItem* tile : Tiles(page)) {
            if (tile != nullptr && tile->getInstrumentClass() == instrumentClass) {
                return tile;
            }
        }
        return nullptr;
    }
    static float BorderOf(const UIInstrumentItem* tile) { return tile->getStyle()->getBorder().left; }
    static bool MarkerShown(const UINewProjectWindow::Page& page) {
        const Orv::SWidget* marker = page.tabButton->getWidgetByID(Orv::U8String("bottom-hover"));
        return marker != nullptr && marker->getStyle()->getVisibility() == Orv::EVisibility::Visible;
    }
    static bool SidePanelShown(const UINewProjectWindow& shown) {
        return shown.getSidePanel()->getStyle()->getVisibility() == Orv::EVisibility::Visible;
    }
    void picture(UINewProjectWindow* shown, const std::string& name) {
        tickFrames(2);
        shown->getContext()->onTick(0.016f);
        const TestSupport::Picture shot = TestSupport::ReadBack(shown->getContext()->getMainTarget());
        EXPECT_FALSE(shot.writePng(name).empty());
    }
    // Types `text` into `edit` with the X keyboard.
    void type(UINewProjectWindow* shown, Orv::STextEdit* edit, const char* text) {
        ASSERT_NO_FATAL_FAILURE(click(edit));
        ASSERT_TRUE(pumpUntil([&] { return edit->hasFocused(); }));
        const std::string xid = xidOf(shown->getAppWindow());
        s_server->xdotool({"windowactivate", "--sync", xid});
        s_server->xdotool({"type", "--window", xid, "--delay", "30", text});
        ASSERT_TRUE(pumpUntil([&] { return std::string(edit->getText().data()) == text; })) << edit->getText().data();
    }
    // Answers the save prompt with button `index` ("保存", "不保存", "取消").
    void answerSavePrompt(int index) {
        ASSERT_FALSE(waitForMessage("提示").empty());
        Qvk::UIMessageWindow* shown = message();
        ASSERT_NE(shown, nullptr);
        ASSERT_EQ(shown->getButtons().size(), 3);
        EXPECT_STREQ(shown->getButtons()[0]->getLabel()->getText().data(), "保存");
        EXPECT_STREQ(shown->getButtons()[1]->getLabel()->getText().data(), "不保存");
        EXPECT_STREQ(shown->getButtons()[2]->getLabel()->getText().data(), "取消");
        ASSERT_TRUE(pressMessageButton(index));
        tickFrames(2);
    }
};

TEST_F(NewProjectWindowXServerTest, ShowsTheInstrumentTilesOnTheirPages) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    UINewProjectWindow* shown = openFromMenu();
    ASSERT_NE(shown, nullptr);
    EXPECT_STREQ(shown->getTitle().data(), "新建工程");
    const TestSupport::XWindowRect main = geometry(xidOf(m_app->getMainWindow()->getAppWindow()));
    const TestSupport::XWindowRect rect = geometry(xidOf(shown->getAppWindow()));
    EXPECT_EQ(rect.width, 600);
    EXPECT_EQ(rect.height, 400);
    EXPECT_NEAR(rect.x + rect.width / 2.0, main.x + main.width / 2.0, 2.0);
    EXPECT_NEAR(rect.y + rect.height / 2.0, main.y + main.height / 2.0, 2.0);

    ASSERT_EQ(shown->getPages().size(), 2);
    const UINewProjectWindow::Page& preset = *shown->getPages()[0];
    const UINewProjectWindow::Page& custom = *shown->getPages()[1];
    EXPECT_STREQ(preset.title.data(), "预设");
    EXPECT_STREQ(custom.title.data(), "自定义");
    // Preset sort ids 0, 1, 2 against class-name order 15, 20, 30; the custom classes have none (0) and keep
    // class-name order.
    EXPECT_EQ(Names(preset), (std::vector<std::string>{"30音纸带音乐盒", "20音纸带音乐盒", "15音纸带音乐盒"}));
    EXPECT_EQ(Names(custom), (std::vector<std::string>{"通用MIDI工程", "自定义纸带音乐盒"}));

    struct Icon {
        Orv::SClass* instrumentClass;
        const char* path;
    };
    const Icon icons[] = {
        {Qvk::Instrument_Preset_PaperStripMusicBox_30Note::StaticClass(), "resources/icon_paper_music_box_30.svg"},
        {Qvk::Instrument_Preset_PaperStripMusicBox_20Note::StaticClass(), "resources/icon_paper_music_box_20.svg"},
        {Qvk::Instrument_Preset_PaperStripMusicBox_15Note::StaticClass(), "resources/icon_paper_music_box_15.svg"},
        {Qvk::GeneralInstrument::StaticClass(), "resources/icon_default_instrument.svg"},
        {Qvk::Instrument_PaperStripMusicBox::StaticClass(), "resources/icon_paper_music_box.svg"},
    };
    for (const Icon& icon : icons) {
        SCOPED_TRACE(icon.path);
        EXPECT_STREQ(UIInstrumentItem::IconPath(*icon.instrumentClass).data(), icon.path);
        UIInstrumentItem* tile = TileOf(preset, icon.instrumentClass);
        tile = tile != nullptr ? tile : TileOf(custom, icon.instrumentClass);
        ASSERT_NE(tile, nullptr);
        Orv::SSvgIcon* svg = nullptr;
        std::vector<Orv::SWidget*> pending{tile};
        while (!pending.empty() && svg == nullptr) {
            Orv::SWidget* widget = pending.back();
            pending.pop_back();
            svg = dynamic_cast<Orv::SSvgIcon*>(widget);
            for (Orv::SWidget* child : widget->getChildren()) {
                pending.push_back(child);
            }
        }
        ASSERT_NE(svg, nullptr);
        EXPECT_NE(svg->getStyle()->getSvg(), nullptr) << "the icon file did not load";
    }

    // Opened: the preset page marked, its first tile framed, the side panel collapsed.
    EXPECT_EQ(shown->getCurrentPage(), &preset);
    EXPECT_TRUE(MarkerShown(preset));
    EXPECT_FALSE(MarkerShown(custom));
    EXPECT_EQ(shown->getSelectedItem(), preset.defaultItem);
    const std::vector<UIInstrumentItem*> presetTiles = Tiles(preset);
    EXPECT_EQ(BorderOf(presetTiles[0]), 1.0f);
    EXPECT_EQ(BorderOf(presetTiles[1]), 0.0f);
    EXPECT_EQ(BorderOf(presetTiles[2]), 0.0f);
    EXPECT_FALSE(SidePanelShown(*shown));
    EXPECT_EQ(shown->getCustomInstrument(), nullptr);
    picture(shown, "NewProjectWindow_PresetPage");

    // The custom page: its first tile chosen, its instrument's settings beside the tiles.
    ASSERT_NO_FATAL_FAILURE(click(custom.tabButton));
    EXPECT_EQ(shown->getCurrentPage(), &custom);
    EXPECT_FALSE(MarkerShown(preset));
    EXPECT_TRUE(MarkerShown(custom));
    EXPECT_EQ(shown->getSelectedItem(), custom.defaultItem);
    EXPECT_EQ(BorderOf(Tiles(custom)[0]), 1.0f);
    EXPECT_TRUE(SidePanelShown(*shown));
    ASSERT_NE(shown->getCustomInstrument(), nullptr);
    EXPECT_EQ(shown->getCustomInstrument()->getClass(), Qvk::GeneralInstrument::StaticClass());
    EXPECT_EQ(shown->getPropertyEditor()->getObject(), shown->getCustomInstrument());
    picture(shown, "NewProjectWindow_CustomPage");

    // Back on the presets: nothing custom, the panel collapsed again.
    ASSERT_NO_FATAL_FAILURE(click(preset.tabButton));
    EXPECT_EQ(shown->getSelectedItem(), preset.defaultItem);
    EXPECT_EQ(shown->getCustomInstrument(), nullptr);
    EXPECT_EQ(shown->getPropertyEditor()->getObject(), nullptr);
    EXPECT_FALSE(SidePanelShown(*shown));
}

TEST_F(NewProjectWindowXServerTest, EveryCustomChoiceStartsFromDefaults) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    UINewProjectWindow* shown = openFromMenu();
    ASSERT_NE(shown, nullptr);
    const UINewProjectWindow::Page& preset = *shown->getPages()[0];
    const UINewProjectWindow::Page& custom = *shown->getPages()[1];
    ASSERT_NO_FATAL_FAILURE(click(custom.tabButton));
    UIInstrumentItem* strip = TileOf(custom, Qvk::Instrument_PaperStripMusicBox::StaticClass());
    UIInstrumentItem* general = TileOf(custom, Qvk::GeneralInstrument::StaticClass());
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(general, nullptr);

    ASSERT_NO_FATAL_FAILURE(click(strip));
    auto* edited = dynamic_cast<Qvk::Instrument_PaperStripMusicBox*>(shown->getCustomInstrument());
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(shown->getPropertyEditor()->getObject(), edited);
    EXPECT_EQ(BorderOf(strip), 1.0f);
    EXPECT_EQ(BorderOf(general), 0.0f);
    const float defaultMaxBpm = edited->getMaxBPM();
    SetFloat(*edited, "max_bpm", defaultMaxBpm + 50.0f);
    picture(shown, "NewProjectWindow_CustomStrip");

    // Another custom tile and back: a fresh instance with the default settings, the edited one freed.
    ASSERT_NO_FATAL_FAILURE(click(general));
    EXPECT_TRUE(Freed(edited));
    ASSERT_NO_FATAL_FAILURE(click(strip));
    auto* fresh = dynamic_cast<Qvk::Instrument_PaperStripMusicBox*>(shown->getCustomInstrument());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->getMaxBPM(), defaultMaxBpm);
    EXPECT_EQ(shown->getPropertyEditor()->getObject(), fresh);

    // A preset tile (here through its page) drops the custom instrument and collapses the panel.
    ASSERT_NO_FATAL_FAILURE(click(preset.tabButton));
    ASSERT_NO_FATAL_FAILURE(click(Tiles(preset)[1]));
    EXPECT_EQ(shown->getSelectedItem(), Tiles(preset)[1]);
    EXPECT_EQ(BorderOf(Tiles(preset)[0]), 0.0f);
    EXPECT_EQ(BorderOf(Tiles(preset)[1]), 1.0f);
    EXPECT_EQ(shown->getCustomInstrument(), nullptr);
    EXPECT_FALSE(SidePanelShown(*shown));
}

TEST_F(NewProjectWindowXServerTest, CreatesACustomStripProjectThatSavesItsTitleAndSettings) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    UINewProjectWindow* shown = openFromMenu();
    ASSERT_NE(shown, nullptr);
    ASSERT_NO_FATAL_FAILURE(click(shown->getPages()[1]->tabButton));
    ASSERT_NO_FATAL_FAILURE(click(TileOf(*shown->getPages()[1], Qvk::Instrument_PaperStripMusicBox::StaticClass())));
    auto* custom = dynamic_cast<Qvk::Instrument_PaperStripMusicBox*>(shown->getCustomInstrument());
    ASSERT_NE(custom, nullptr);
    SetFloat(*custom, "max_bpm", 180.0f);
    SetFloat(*custom, "ratchet_spacing", 2.5f);
    // Spaces go into the text, not to the window's Space.
    ASSERT_NO_FATAL_FAILURE(type(shown, shown->getTitleEdit(), "Spring Song"));
    ASSERT_EQ(window(), shown);
    picture(shown, "NewProjectWindow_Filled");

    ASSERT_NO_FATAL_FAILURE(click(shown->getCreateButton()));
    ASSERT_TRUE(pumpUntil([&] { return window() == nullptr; }));
    Qvk::Project* created = project();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->getInstrument(), custom) << "the edited instance became the project's";
    EXPECT_STREQ(created->getTitle().data(), "Spring Song");
    EXPECT_TRUE(created->getShowInfoOnOpening());
    EXPECT_FALSE(created->isModified());
    EXPECT_EQ(m_app->getMonopolyWindow(), nullptr);

    const std::string path = m_home->path().string() + "/created.qvp";
    ASSERT_TRUE(m_app->saveProject(Orv::U8String(path.c_str()), false));
    std::unique_ptr<Qvk::Editor> reader = AppTest::ReadProjectBack(path);
    ASSERT_NE(reader->getProject(), nullptr);
    EXPECT_STREQ(reader->getProject()->getTitle().data(), "Spring Song");
    EXPECT_TRUE(reader->getProject()->getShowInfoOnOpening());
    auto* saved = dynamic_cast<Qvk::Instrument_PaperStripMusicBox*>(reader->getProject()->getInstrument());
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->getClass(), Qvk::Instrument_PaperStripMusicBox::StaticClass());
    EXPECT_EQ(saved->getMaxBPM(), 180.0f);
    EXPECT_EQ(saved->getRatchetSpacing(), 2.5f);
}

TEST_F(NewProjectWindowXServerTest, AnyTextShowsTheInformationOnOpening) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    enum class Way { Button, Enter, Space };
    struct Case {
        const char* title;
        const char* subtitle;
        const char* remarks;
        Way way;
        bool shownOnOpening;
    };
    const Case cases[] = {
        {"", "", "", Way::Button, false},
        {"", "", "", Way::Enter, false},
        {"Title", "", "", Way::Space, true},
        {"", "Sub", "", Way::Enter, true},
        {"", "", "Line one\nLine two", Way::Button, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title) + "|" + c.subtitle + "|" + c.remarks);
        UINewProjectWindow* shown = openFromMenu();
        ASSERT_NE(shown, nullptr);
        const uint64_t before = openIdentity();
        shown->getTitleEdit()->setText(Orv::U8String(c.title));
        shown->getSubtitleEdit()->setText(Orv::U8String(c.subtitle));
        shown->getRemarksEdit()->setText(Orv::U8String(c.remarks));
        if (c.way == Way::Button) {
            ASSERT_NO_FATAL_FAILURE(click(shown->getCreateButton()));
        } else {
            // The window holds the focus itself while no field has it.
            ASSERT_TRUE(pumpUntil([&] { return shown->hasFocused(); }));
            key(xidOf(shown->getAppWindow()), c.way == Way::Enter ? "Return" : "space");
        }
        ASSERT_TRUE(pumpUntil([&] { return window() == nullptr; }));
        Qvk::Project* created = project();
        ASSERT_NE(created, nullptr);
        EXPECT_NE(created->getIdentity(), before);
        EXPECT_EQ(created->getInstrument()->getClass(),
                  Qvk::Instrument_Preset_PaperStripMusicBox_30Note::StaticClass());
        EXPECT_STREQ(created->getTitle().data(), c.title);
        EXPECT_STREQ(created->getSubtitle().data(), c.subtitle);
        EXPECT_STREQ(created->getComments().data(), c.remarks);
        EXPECT_EQ(created->getShowInfoOnOpening(), c.shownOnOpening);
        EXPECT_FALSE(created->isModified());
    }
}

TEST_F(NewProjectWindowXServerTest, AsksToSaveBeforeOpeningAndOnlyAgainForLaterChanges) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    Qvk::Project* first = project();
    const uint64_t firstIdentity = first->getIdentity();
    first->setTitle(Orv::U8String("unsaved"));
    ASSERT_TRUE(first->isModified());

    // Every way in asks: "取消" opens nothing and keeps the project.
    m_app->showNewProjectWindow();
    ASSERT_NO_FATAL_FAILURE(answerSavePrompt(2));
    tickFrames(2);
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(openIdentity(), firstIdentity);

    // "不保存" opens the window; "创建" does not ask about the same changes again.
    m_app->getMainWindow()->newProject();
    ASSERT_NO_FATAL_FAILURE(answerSavePrompt(1));
    UINewProjectWindow* shown = waitForWindow();
    ASSERT_NE(shown, nullptr);
    ASSERT_NO_FATAL_FAILURE(click(shown->getCreateButton()));
    ASSERT_TRUE(pumpUntil([&] { return window() == nullptr; }));
    EXPECT_EQ(message(), nullptr);
    Qvk::Project* second = project();
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->getTitle().data(), "");

    // A change made while the window is open is asked about on "创建"; "取消" keeps project and window.
    shown = openFromMenu();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(message(), nullptr) << "nothing to save when it opened";
    second->setTitle(Orv::U8String("changed meanwhile"));
    ASSERT_NO_FATAL_FAILURE(click(shown->getCreateButton()));
    ASSERT_NO_FATAL_FAILURE(answerSavePrompt(2));
    EXPECT_EQ(window(), shown);
    EXPECT_EQ(openIdentity(), second->getIdentity());
    EXPECT_STREQ(project()->getTitle().data(), "changed meanwhile");

    // Asked again; "不保存" replaces it.
    ASSERT_NO_FATAL_FAILURE(click(shown->getCreateButton()));
    ASSERT_NO_FATAL_FAILURE(answerSavePrompt(1));
    ASSERT_TRUE(pumpUntil([&] { return window() == nullptr; }));
    ASSERT_NE(project(), nullptr);
    EXPECT_STREQ(project()->getTitle().data(), "");
    EXPECT_FALSE(project()->isModified());
}

// Changes the user gave up before the window opened belong to that project only: a project opened meanwhile in
// its storage is another one, and its changes are asked about.
TEST_F(NewProjectWindowXServerTest, AsksAboutAProjectOpenedInTheClosedOnesStorage) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    Qvk::Project* first = project();
    first->setTitle(Orv::U8String("given up"));
    m_app->getMainWindow()->newProject();
    ASSERT_NO_FATAL_FAILURE(answerSavePrompt(1));
    UINewProjectWindow* shown = waitForWindow();
    ASSERT_NE(shown, nullptr);

    Qvk::Project* second = Qvk::EditorTestAccess::ReopenInSameStorage(*m_app->getEditor());
    ASSERT_EQ(second, first) << "the new project is at the closed one's address";
    tickFrames(2);
    ASSERT_EQ(window(), shown);
    second->setTitle(Orv::U8String("new work"));
    ASSERT_NO_FATAL_FAILURE(click(shown->getCreateButton()));
    ASSERT_NO_FATAL_FAILURE(answerSavePrompt(2));
    EXPECT_EQ(window(), shown);
    EXPECT_STREQ(project()->getTitle().data(), "new work");
}

TEST_F(NewProjectWindowXServerTest, OpeningAgainReplacesTheWindowAndFreesItsInstrument) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    UINewProjectWindow* first = openFromMenu();
    ASSERT_NE(first, nullptr);
    ASSERT_NO_FATAL_FAILURE(click(first->getPages()[1]->tabButton));
    const Qvk::Instrument* held = first->getCustomInstrument();
    ASSERT_NE(held, nullptr);
    const uint64_t before = openIdentity();

    m_app->showNewProjectWindow();
    UINewProjectWindow* second = waitForWindow();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(mappedCount("新建工程"), 1);
    EXPECT_TRUE(Freed(held));
    EXPECT_EQ(second->getCurrentPage(), second->getPages()[0]);
    EXPECT_EQ(second->getCustomInstrument(), nullptr);

    // Closed with its close button: nothing is created.
    ASSERT_NO_FATAL_FAILURE(click(second->getPages()[1]->tabButton));
    held = second->getCustomInstrument();
    ASSERT_NE(held, nullptr);
    ASSERT_NO_FATAL_FAILURE(click(second->getCloseButton()));
    ASSERT_TRUE(pumpUntil([&] { return window() == nullptr; }));
    EXPECT_TRUE(Freed(held));
    EXPECT_EQ(openIdentity(), before);
}

TEST_F(NewProjectWindowXServerTest, EditingTheNewInstrumentsRangeLeavesTheOpenProjectAlone) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    Qvk::Project* open = project();
    open->getArrangedTracks()[0]->addEvent(new Qvk::Track::NoteEvent(72, 0, 0));
    open->reorder();
    open->clearModified();
    UINewProjectWindow* shown = openFromMenu();
    ASSERT_NE(shown, nullptr);
    ASSERT_NO_FATAL_FAILURE(click(shown->getPages()[1]->tabButton));
    ASSERT_NO_FATAL_FAILURE(click(TileOf(*shown->getPages()[1], Qvk::Instrument_PaperStripMusicBox::StaticClass())));
    auto* custom = dynamic_cast<Qvk::Instrument_PaperStripMusicBox*>(shown->getCustomInstrument());
    ASSERT_NE(custom, nullptr);
    const Qvk::UIAttributeWidget* rangeRow =
        TestSupport::FindWidget<Qvk::UIAttributeWidget>(shown->getPropertyEditor(), [](Qvk::UIAttributeWidget* row) {
            return dynamic_cast<Qvk::SoundRangeValueItem*>(row->getValueItem()) != nullptr;
        });
    auto* range = rangeRow != nullptr ? dynamic_cast<Qvk::SoundRangeValueItem*>(rangeRow->getValueItem()) : nullptr;
    ASSERT_NE(range, nullptr) << "no sound range row";

    // The range pop-up of the new instrument: Ctrl and a click mark a key of it.
    ASSERT_NO_FATAL_FAILURE(click(range->getEditButton()));
    Qvk::UISoundRangeSelectWindow* keys = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        keys = dynamic_cast<Qvk::UISoundRangeSelectWindow*>(m_app->getPopupedWindow());
        return keys != nullptr && keys->getAppWindow() != nullptr && mapped(xidOf(keys->getAppWindow())) &&
               keys->getKeyboard()->getGeometry().getSize().x > 0.0f;
    }));
    const Orv::U8String before = custom->getRange().toString();
    const std::string keysId = xidOf(keys->getAppWindow());
    s_server->xdotool({"keydown", "Control_L"});
    ASSERT_NO_FATAL_FAILURE(pointAt(keys->getKeyboard(), keysId));
    s_server->xdotool({"click", "1"});
    const bool marked = pumpUntil([&] { return custom->getRange().toString() != before; });
    s_server->xdotool({"keyup", "Control_L"});
    EXPECT_TRUE(pumpUntil([&] { return !m_app->isKeydown(Orv::SKey::LeftControl); }));
    ASSERT_TRUE(marked) << "Ctrl + click marked nothing";
    EXPECT_FALSE(open->isModified()) << "the open project was not touched";
    m_app->closePopupWindow();
    ASSERT_TRUE(pumpUntil([&] { return m_app->getPopupedWindow() == nullptr && !mapped(keysId); }));

    // Nothing to save: 创建 replaces the project at once, with the edited range.
    const Orv::U8String edited = custom->getRange().toString();
    ASSERT_NO_FATAL_FAILURE(click(shown->getCreateButton()));
    ASSERT_TRUE(pumpUntil([&] { return window() == nullptr; }));
    EXPECT_EQ(message(), nullptr) << "asked to save a project the user never changed";
    ASSERT_NE(project(), nullptr);
    EXPECT_EQ(project()->getInstrument(), custom);
    EXPECT_EQ(custom->getRange().toString(), edited);
}

TEST_F(NewProjectWindowXServerTest, AValueHeldToItsRangeShowsWhatItBecame) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    UINewProjectWindow* shown = openFromMenu();
    ASSERT_NE(shown, nullptr);
    ASSERT_NO_FATAL_FAILURE(click(shown->getPages()[1]->tabButton));
    ASSERT_NO_FATAL_FAILURE(click(TileOf(*shown->getPages()[1], Qvk::Instrument_PaperStripMusicBox::StaticClass())));
    auto* custom = dynamic_cast<Qvk::Instrument_PaperStripMusicBox*>(shown->getCustomInstrument());
    ASSERT_NE(custom, nullptr);
    Qvk::UIAttributeWidget* spacingRow =
        TestSupport::AttributeRow(shown->getPropertyEditor(), "ratchet_spacing", false);
    auto* spacing =
        spacingRow != nullptr ? TestSupport::FindWidget<Orv::SDoubleSpinBox>(spacingRow->getValueBox()) : nullptr;
    ASSERT_NE(spacing, nullptr) << "no spin box in the ratchet spacing row";
    EXPECT_EQ(shown->getHeldLabel()->getStyle()->getVisibility(), Orv::EVisibility::Collapsed);

    // Typed with an exponent beyond what the row takes: read as typed, lowered, and said so.
    Orv::STextEditBox* edit = spacing->getTextEdit();
    ASSERT_NO_FATAL_FAILURE(click(edit));
    ASSERT_TRUE(pumpUntil([&] { return edit->hasFocused(); }));
    const std::string xid = xidOf(shown->getAppWindow());
    s_server->xdotool({"windowactivate", "--sync", xid});
    pressKeys({"--window", xid, "ctrl+a"});
    s_server->xdotool({"type", "--window", xid, "--delay", "30", "1e9"});
    ASSERT_TRUE(pumpUntil([&] { return std::string(edit->getText().data()) == "1e9"; })) << edit->getText().data();
    key(xid, "Return");
    ASSERT_TRUE(pumpUntil([&] { return custom->getRatchetSpacing() != 2.0f; }));
    EXPECT_EQ(custom->getRatchetSpacing(), static_cast<float>(spacing->getMaximumValue()));
    EXPECT_EQ(shown->getHeldLabel()->getStyle()->getVisibility(), Orv::EVisibility::Visible);
    EXPECT_EQ(std::string(shown->getHeldLabel()->getText().data()),
              std::string("拨轮间距已降低到") + edit->getText().data());
    picture(shown, "NewProjectWindow_Held");
    EXPECT_EQ(project()->isModified(), false) << "the open project is not the one edited";
}

} // namespace
