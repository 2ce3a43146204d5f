// The virtual keyboard panel in the running application on the private X server: keys played with the mouse
// (notes, velocity, transposes, the black keys' reach, keys that never sound), the transpose column, the
// playing switch, and the key-binding editor with its edit bar, reset, export and import. Presses go to the
// GUI context of the keyboard's window; files are read back from disk, the preferences with jq.

#include "app/editor/UIProjectEditor.h"
#include "app/editor/UIVirtualKeyboard.h"
#include "app/editor/UIVirtualKeyboardPanel.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/services/UserConfig.h"
#include "app/shell/Application.h"
#include "app/widgets/UIKeyCatcher.h"
#include "orvcore/input/SKey.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SScrollBox.h"
#include "orvgui/controls/SSpinBox.h"
#include "orvgui/controls/STextEditBox.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/STextEditBox_Style.h"
#include "orvgui/widget/SBorder.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SGuiContext.h"
#include "orvgui/widget/SLabel.h"
#include "qvkeditor/commands/CMD_TrackSelectOperation.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/instrument/FreeInstrument.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"
#include "tests/app/ApplicationXServerFixture.h"
#include "tests/app/VirtualKeyPoint.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPng.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Binding = Qvk::UserConfig::VirtualMidiKey;
using Orv::SVec2;
using Outcome = Qvk::FileDialog::Result::Outcome;

std::string Trim(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

std::vector<int> Notes(const Orv::SArray<Qvk::MidiKey>& keys) {
    std::vector<int> notes;
    for (const Qvk::MidiKey key : keys) {
        notes.push_back(key.number());
    }
    return notes;
}

std::vector<Binding> BindingsOf(const Orv::SArray<Binding>& bindings) {
    return std::vector<Binding>(bindings.begin(), bindings.end());
}

class VirtualKeyboardXServerTest : public AppTest::ApplicationXServerFixture {
protected:
    VirtualKeyboardXServerTest() : ApplicationXServerFixture({"jq", "import", "convert"}) {}

    // The application with the virtual keyboard shown and a free project open, its panel laid out.
    void open() {
        start();
        m_app->setFileDialogRunner([this](const Qvk::FileDialog::Request& request) {
            m_dialogs.push_back(request);
            Qvk::FileDialog::Result result;
            result.outcome = Outcome::Cancelled;
            if (!m_answers.empty()) {
                result.outcome = m_answers.front().empty() ? Outcome::Cancelled : Outcome::Chosen;
                result.path = m_answers.front();
                m_answers.erase(m_answers.begin());
            }
            return result;
        });
        ASSERT_TRUE(acknowledgeFirstUse()) << "no first-use notice";
        ASSERT_TRUE(pumpUntil([&] {
            Qvk::UIMainWindow* window = m_app->getMainWindow();
            return window != nullptr && window->getAppWindow() != nullptr && mapped(xidOf(window->getAppWindow()));
        }));
        m_app->getUserConfig().virtualKeyboardEnabled = true;
        ASSERT_NE(m_app->getEditor()->newProjectFromInstrumnetClass(Qvk::FreeInstrument::StaticClass()), nullptr);
        ASSERT_TRUE(pumpUntil([&] {
            return panel() != nullptr && keyboard()->getGeometry().getSize().x > 0.0f &&
                   panel()->getKeyboardScroll()->getView()->getGeometry().getSize().x > 0.0f;
        }));
        m_xid = xidOf(m_app->getMainWindow()->getAppWindow());
        // Shown maximised: the window has taken the manager's size and drawn it.
        ASSERT_TRUE(pumpUntil([&] {
            const TestSupport::XWindowRect rect = geometry(m_xid);
            const SVec2 size = m_app->getMainWindow()->getGeometry().getSize();
            return m_app->getMainWindow()->getAppWindow()->isMaximized() && rect.width == static_cast<int>(size.x) &&
                   rect.height == static_cast<int>(size.y);
        }));
        // The splash fades out over the window once it has handed on.
        ASSERT_TRUE(pumpUntil([&] { return m_app->getLaunchWindow() == nullptr; }));
        tickFrames(2);
    }

    Qvk::UIVirtualKeyboardPanel* panel() const {
        Qvk::UIMainWindow* window = m_app->getMainWindow();
        Qvk::UIProjectEditor* editor = window != nullptr ? window->getProjectEditor() : nullptr;
        return editor != nullptr ? editor->getVirtualKeyboardPanel() : nullptr;
    }
    Qvk::UIVirtualKeyboard* keyboard() const { return panel()->getKeyboard(); }
    Qvk::Player* player() const { return m_app->getEditor()->getPlayer(); }
    Qvk::UserConfig& preferences() const { return m_app->getUserConfig(); }
    Orv::SGuiContext* context() const { return Orv::SGuiApplication::ContextOf(keyboard()); }

    void frames(int count = 3) {
        for (int i = 0; i < count; ++i) {
            m_app->pump();
        }
    }
    // The point of key `key` at `depth` (0 top, 1 bottom) of the keyboard's height and `across` of its
    // width, in window units; `scroll` first scrolls the keyboard so that the key shows in the middle.
    SVec2 keyPoint(int key, float depth, float across = 0.3f, bool scroll = true) {
        return AppTest::VirtualKeyPoint(panel(), key, across, depth, scroll, [this] { frames(3); });
    }
    void pointAt(SVec2 point) {
        context()->onMouseEnter(point - SVec2(0.0f, 1.0f));
        context()->onMouseMove(point - SVec2(0.0f, 1.0f));
        frames(2);
        context()->onMouseMove(point);
        frames(2);
    }
    void press(SVec2 point) {
        pointAt(point);
        context()->onMouseDown(Orv::EMouseButton::Left, point);
        frames(2);
    }
    void release(SVec2 point) {
        context()->onMouseUp(Orv::EMouseButton::Left, point);
        frames(2);
    }
    void click(Orv::SWidget* widget) {
        ASSERT_NE(widget, nullptr);
        Orv::SGuiContext* own = Orv::SGuiApplication::ContextOf(widget);
        const SVec2 point = widget->getGeometry().getAbsolutePosition() + widget->getGeometry().getSize() * 0.5f;
        own->onMouseEnter(point - SVec2(0.0f, 1.0f));
        own->onMouseMove(point - SVec2(0.0f, 1.0f));
        frames(2);
        own->onMouseMove(point);
        frames(2);
        own->onMouseDown(Orv::EMouseButton::Left, point);
        frames(1);
        own->onMouseUp(Orv::EMouseButton::Left, point);
        frames(2);
    }
    void clickKey(int key) {
        const SVec2 point = keyPoint(key, 0.8f);
        press(point);
        release(point);
    }
    // The catchers of the edit bar, left to right.
    std::vector<Qvk::UIKeyCatcher*> catchers() const {
        std::vector<Qvk::UIKeyCatcher*> found;
        for (Orv::SWidget* child : panel()->getCatcherRow()->getChildren()) {
            if (auto* catcher = dynamic_cast<Qvk::UIKeyCatcher*>(child);
                catcher != nullptr && !catcher->isDestroyed()) {
                found.push_back(catcher);
            }
        }
        return found;
    }
    // A key pressed and released through the GUI context: it reaches the control with the keyboard focus.
    void typeKey(uint8_t code) {
        context()->onKeyDown(Orv::SKey(code));
        frames(1);
        context()->onKeyUp(Orv::SKey(code));
        frames(2);
    }
    std::string configValue(const char* filter) const {
        return Trim(s_server->run({"jq", "-r", filter, dataFolder() + "/Config.json"}));
    }
    std::string work() const {
        const std::string folder = m_home->path().string() + "/work";
        std::filesystem::create_directories(folder);
        return folder;
    }
    std::string shownMessage() {
        pumpUntil([&] { return message() != nullptr && message()->getAppWindow() != nullptr; }, 30.0);
        return message() != nullptr ? message()->getText().data() : "";
    }
    // A screenshot of the main window as <test-output>/<name>.png; the colour at a point in window units as
    // "r,g,b" (0..255).
    std::string screenshot(const std::string& name) {
        frames(3);
        tickFrames(2);
        const std::string path = (TestSupport::TestOutputDir() / (name + ".png")).string();
        s_server->run({"import", "-window", m_xid, "png32:" + path});
        return path;
    }
    struct Rgb {
        int r = -1, g = -1, b = -1;
        std::string text;
    };
    // The lowest grey level (0..255) in the 9 x 9 square around `point`.
    int darkestAround(const std::string& png, SVec2 point) const {
        const std::string crop = "9x9+" + std::to_string(static_cast<int>(point.x) - 4) + "+" +
                                 std::to_string(static_cast<int>(point.y) - 4);
        return std::atoi(Trim(s_server->run({"convert", png, "-crop", crop, "-format",
                                             "%[fx:round(255*minima.intensity)]", "info:-"}))
                             .c_str());
    }
    Rgb colourAt(const std::string& png, SVec2 point) const {
        const std::string at =
            "p{" + std::to_string(static_cast<int>(point.x)) + "," + std::to_string(static_cast<int>(point.y)) + "}";
        Rgb colour;
        colour.text = Trim(s_server->run(
            {"convert", png, "-format",
             "%[fx:round(255*" + at + ".r)],%[fx:round(255*" + at + ".g)],%[fx:round(255*" + at + ".b)]", "info:-"}));
        std::sscanf(colour.text.c_str(), "%d,%d,%d", &colour.r, &colour.g, &colour.b);
        return colour;
    }

    std::vector<Qvk::FileDialog::Request> m_dialogs;
    std::vector<std::string> m_answers;
    std::string m_xid;
};

TEST_F(VirtualKeyboardXServerTest, MouseKeysSoundTheTransposedNoteWithTheHeightAsVelocity) {
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(keyboard()->getOctaveCount() * 12, Qvk::UIVirtualKeyboard::KeyCount);
    EXPECT_EQ(keyboard()->getGeometry().getSize().x, 1650.0f);

    struct Case {
        int transpose;
        int key;
        float depth;    // of the keyboard's height
        float across;   // of the key's width
        int hit;        // the key hit
        int note;       // the note sounding while held, -1 for none
        float velocity; // a white key's: depth; a black key's: depth / 0.65
    };
    const Case cases[] = {
        {0, 60, 0.8f, 0.3f, 60, 60, 0.8f},
        {0, 60, 0.2f, 0.3f, 60, 60, 0.2f}, // left of the C sharp the C reaches to the top
        {5, 60, 0.8f, 0.3f, 60, 65, 0.8f},
        {0, 60, 0.5f, 0.9f, 61, 61, 0.5f / 0.65f}, // the upper 65 % over a black key hits the black key
        {0, 60, 0.7f, 0.9f, 60, 60, 0.7f},         // below it, the white key
        {0, 61, 0.1f, 0.5f, 61, 61, 0.1f / 0.65f},
        {-64, 60, 0.8f, 0.3f, 60, -1, 0.8f},
        {64, 71, 0.8f, 0.3f, 71, -1, 0.8f},
        {-10, 129, 0.8f, 0.3f, 129, -1, 0.8f}, // 119 would be in range, but keys past 127 never sound
        {0, 128, 0.3f, 0.5f, 128, -1, 0.3f / 0.65f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "transpose " << c.transpose << ", key " << c.key << " at " << c.depth << "/"
                                        << c.across);
        panel()->setTranspose(c.transpose);
        const SVec2 point = keyPoint(c.key, c.depth, c.across);
        press(point);
        EXPECT_TRUE(keyboard()->isPressed());
        EXPECT_EQ(keyboard()->getHoverKey(), c.hit);
        EXPECT_NEAR(keyboard()->getVelocity(), c.velocity, 0.03f);
        EXPECT_EQ(Notes(player()->getPressedNotes()), c.note >= 0 ? std::vector<int>{c.note} : std::vector<int>{});
        if (c.transpose == 5) {
            // Held with a transpose, the key is marked green (no sound device here: no level lights a key).
            const std::string png = screenshot("VirtualKeyboardXServerTest_HeldTransposed");
            const Rgb marked = colourAt(png, keyPoint(60, 0.75f, 0.5f, false));
            EXPECT_TRUE(marked.g > 240 && marked.r < 215 && marked.b < 180) << png << " " << marked.text;
            const Rgb plain = colourAt(png, keyPoint(64, 0.75f, 0.5f, false));
            EXPECT_EQ(plain.text, "255,255,255") << png;
        }
        release(point);
        EXPECT_FALSE(keyboard()->isPressed());
        EXPECT_TRUE(player()->getPressedNotes().empty());
    }
}

TEST_F(VirtualKeyboardXServerTest, AHeldKeyStopsTheNoteItStartedWhenTheTransposeChanges) {
    ASSERT_NO_FATAL_FAILURE(open());
    const SVec2 point = keyPoint(60, 0.8f);
    press(point);
    EXPECT_EQ(Notes(player()->getPressedNotes()), std::vector<int>{60});
    panel()->transposeUp(); // the pointer is held by the keyboard
    EXPECT_EQ(preferences().virtualKeyboardTranspose, 1);
    EXPECT_EQ(Notes(player()->getPressedNotes()), std::vector<int>{60});
    release(point);
    EXPECT_TRUE(player()->getPressedNotes().empty());
}

TEST_F(VirtualKeyboardXServerTest, WithoutAnEditTrackNothingIsPaintedOrPlayed) {
    ASSERT_NO_FATAL_FAILURE(open());
    Qvk::Editor* editor = m_app->getEditor();
    Qvk::Track* track = editor->getEditTrack();
    ASSERT_NE(track, nullptr);
    editor->executeCommand(Qvk::CMD_TrackSelectOperation(track, Qvk::CMD_TrackSelectOperation::Unselect), true);
    frames(3);
    ASSERT_EQ(editor->getEditTrack(), nullptr);

    const SVec2 point = keyPoint(60, 0.8f);
    press(point);
    EXPECT_TRUE(player()->getPressedNotes().empty());
    release(point);
    // The keyboard area shows its own dark background where the white keys would be.
    const std::string png = screenshot("VirtualKeyboardXServerTest_NoEditTrack");
    EXPECT_EQ(colourAt(png, keyPoint(60, 0.75f, 0.5f, false)).text, "28,29,33") << png;
}

TEST_F(VirtualKeyboardXServerTest, TransposeColumnStopsAtItsLimitsAndIsNeverSaved) {
    ASSERT_NO_FATAL_FAILURE(open());
    Orv::SSpinBox* spin = panel()->getTransposeSpin();
    struct Case {
        int start;
        bool up;
        int clicks;
        int result;
    };
    const Case cases[] = {{0, true, 1, 1}, {62, true, 4, 64}, {-62, false, 4, -64}, {1, false, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << (c.up ? " up " : " down ") << c.clicks);
        panel()->setTranspose(c.start);
        spin->setValue(c.start);
        for (int i = 0; i < c.clicks; ++i) {
            click(c.up ? panel()->getTransposeUpButton() : panel()->getTransposeDownButton());
        }
        EXPECT_EQ(preferences().virtualKeyboardTranspose, c.result);
        EXPECT_EQ(spin->getValue(), c.result);
        EXPECT_EQ(spin->getTextEdit()->getStyle()->getColor(),
                  c.result != 0 ? Orv::SColorF::Aqua : Orv::SColorF::White);
    }
    // Typed values are held to the range by the box.
    spin->setValue(100);
    EXPECT_EQ(spin->getValue(), 64);
    panel()->setTranspose(7);
    EXPECT_EQ(configValue(".midi | has(\"virtual_keyboard_transpose\")"), "false");
    EXPECT_EQ(TestSupport::ReadWholeFile(dataFolder() + "/Config.json").find("transpose\": 7"), std::string::npos);
}

TEST_F(VirtualKeyboardXServerTest, PlayingSwitchEnablesBindingEditingAndTheKeyNames) {
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_TRUE(preferences().virtualKeyboardOverlay);
    EXPECT_TRUE(panel()->getEditButtonBorder()->getStyle()->getEnabled());
    click(panel()->getEditButton());
    EXPECT_TRUE(panel()->isBindingEditMode());
    EXPECT_EQ(panel()->getEditFrame()->getStyle()->getVisibility(), Orv::EVisibility::HitTestInvisibleSelf);
    const SVec2 label = keyPoint(60, 1.0f, 0.5f) - SVec2(0.0f, 8.0f);
    const std::string on = screenshot("VirtualKeyboardXServerTest_KeyNamesOn");

    click(panel()->getPlaySwitch());
    EXPECT_FALSE(preferences().virtualKeyboardOverlay);
    EXPECT_FALSE(panel()->isBindingEditMode());
    EXPECT_EQ(panel()->getEditFrame()->getStyle()->getVisibility(), Orv::EVisibility::Collapsed);
    EXPECT_FALSE(panel()->getEditButtonBorder()->getStyle()->getEnabled());
    EXPECT_EQ(configValue(".editor.virtual_keyboard_keyboard_overlay"), "false");
    // The name "Z" of the key bound to C4 stood on the key's lower end and is gone.
    const std::string off = screenshot("VirtualKeyboardXServerTest_KeyNamesOff");
    EXPECT_LT(darkestAround(on, label), 128) << on;
    EXPECT_GT(darkestAround(off, label), 250) << off;

    click(panel()->getPlaySwitch());
    EXPECT_TRUE(preferences().virtualKeyboardOverlay);
    EXPECT_TRUE(panel()->getEditButtonBorder()->getStyle()->getEnabled());
}

TEST_F(VirtualKeyboardXServerTest, EditBarMovesTheConfirmedBindingsToTheEndOfTheTable) {
    ASSERT_NO_FATAL_FAILURE(open());
    click(panel()->getEditButton());
    ASSERT_TRUE(panel()->isBindingEditMode());

    // A note without bindings: one empty catcher; the click sounded nothing.
    clickKey(28);
    EXPECT_TRUE(player()->getPressedNotes().empty());
    EXPECT_TRUE(panel()->isEditingKey());
    EXPECT_EQ(panel()->getEditKey().number(), 28);
    EXPECT_EQ(std::string(panel()->getEditTitle()->getText().data()), "正在编辑[E1]的按键...");
    ASSERT_EQ(catchers().size(), 1u);
    EXPECT_EQ(catchers()[0]->getKey(), 0);
    // Cancelling keeps the table.
    const std::vector<Binding> before = BindingsOf(preferences().virtualMidiKeys);
    typeKey(81); // Q
    click(panel()->getCancelButton());
    EXPECT_FALSE(panel()->isEditingKey());
    EXPECT_EQ(BindingsOf(preferences().virtualMidiKeys), before);

    // C4 (Z by default): its catcher, then a second one for A; confirming moves both to the end.
    clickKey(60);
    EXPECT_EQ(std::string(panel()->getEditTitle()->getText().data()), "正在编辑[C4]的按键...");
    ASSERT_EQ(catchers().size(), 1u);
    EXPECT_EQ(catchers()[0]->getKey(), 90);
    click(panel()->getAddButton());
    ASSERT_EQ(catchers().size(), 2u);
    EXPECT_TRUE(catchers()[1]->hasFocused());
    typeKey(65); // A
    EXPECT_EQ(catchers()[1]->getKey(), 65);
    EXPECT_TRUE(player()->getPressedNotes().empty()) << "the captured key played nothing";
    click(panel()->getConfirmButton());
    std::vector<Binding> expected;
    for (const Binding& binding : before) {
        if (binding.key.number() != 60) {
            expected.push_back(binding);
        }
    }
    expected.push_back(Binding{90, Qvk::MidiKey(60)});
    expected.push_back(Binding{65, Qvk::MidiKey(60)});
    EXPECT_EQ(BindingsOf(preferences().virtualMidiKeys), expected);
    EXPECT_EQ(configValue(".midi.virtual_midi_keys"),
              std::string(Qvk::UserConfig::FormatVirtualMidiKeys(preferences().virtualMidiKeys).data()));

    // Leaving the mode with the bar open and coming back shows the same, unconfirmed catchers.
    clickKey(62);
    click(panel()->getAddButton());
    ASSERT_EQ(catchers().size(), 2u);
    click(panel()->getEditButton());
    EXPECT_FALSE(panel()->isBindingEditMode());
    click(panel()->getEditButton());
    EXPECT_TRUE(panel()->isEditingKey());
    EXPECT_EQ(catchers().size(), 2u);
    // A confirmation with only empty catchers unbinds the note.
    click(panel()->getCancelButton());
    clickKey(62);
    ASSERT_EQ(catchers().size(), 1u);
    catchers()[0]->getCloseButton()->getStyle()->setVisibility(Orv::EVisibility::Visible);
    frames(2);
    click(catchers()[0]->getCloseButton());
    EXPECT_TRUE(catchers().empty());
    click(panel()->getConfirmButton());
    EXPECT_TRUE(panel()->bindingsForNote(Qvk::MidiKey(62)).empty());
}

TEST_F(VirtualKeyboardXServerTest, ResetAsksFirstAndRestoresTheDefaultTable) {
    ASSERT_NO_FATAL_FAILURE(open());
    preferences().virtualMidiKeys.clear();
    preferences().virtualMidiKeys.append(Binding{65, Qvk::MidiKey(40)});
    click(panel()->getEditButton());
    for (const int answer : {1, 0}) {
        click(panel()->getResetButton());
        EXPECT_EQ(shownMessage(), "此操作不可撤销，确定重置虚拟MIDI键盘按键配置？");
        ASSERT_TRUE(pressMessageButton(answer));
        frames(2);
        if (answer == 1) {
            EXPECT_EQ(preferences().virtualMidiKeys.size(), 1u) << "cancelled: nothing changed";
        }
    }
    EXPECT_EQ(BindingsOf(preferences().virtualMidiKeys), BindingsOf(Qvk::UserConfig::MakeDefaultVirtualMidiKeys()));
    EXPECT_EQ(
        configValue(".midi.virtual_midi_keys"),
        std::string(Qvk::UserConfig::FormatVirtualMidiKeys(Qvk::UserConfig::MakeDefaultVirtualMidiKeys()).data()));
}

TEST_F(VirtualKeyboardXServerTest, ExportAndImportCarryTheWholeTable) {
    ASSERT_NO_FATAL_FAILURE(open());
    click(panel()->getEditButton());
    const std::string first = work() + "/first.qvvk";
    const std::string second = work() + "/second.qvvk";

    m_answers = {first};
    click(panel()->getExportButton());
    ASSERT_EQ(m_dialogs.size(), 1u);
    EXPECT_EQ(std::string(m_dialogs[0].title.data()), "导出");
    const std::string text = TestSupport::ReadWholeFile(first);
    EXPECT_EQ(text, std::string(Qvk::UserConfig::FormatVirtualMidiKeys(preferences().virtualMidiKeys).data()));
    EXPECT_EQ(text.substr(0, 6), "90,60;");
    EXPECT_NE(text.back(), '\n');

    // An import replaces the whole table, also the notes the file does not name.
    std::ofstream(work() + "/two.qvvk", std::ios::binary) << "90,60;83,61";
    m_answers = {work() + "/two.qvvk"};
    click(panel()->getImportButton());
    EXPECT_EQ(BindingsOf(preferences().virtualMidiKeys),
              (std::vector<Binding>{{90, Qvk::MidiKey(60)}, {83, Qvk::MidiKey(61)}}));
    // Not saved by the import itself; the next save of the preferences carries it.
    EXPECT_NE(configValue(".midi.virtual_midi_keys"), "90,60;83,61");
    preferences().save();
    EXPECT_EQ(configValue(".midi.virtual_midi_keys"), "90,60;83,61");

    // Export, import, export: the same bytes.
    m_answers = {first};
    click(panel()->getImportButton());
    m_answers = {second};
    click(panel()->getExportButton());
    EXPECT_EQ(s_server->run({"sh", "-c", "cmp '" + first + "' '" + second + "' && echo same"}), "same\n");
    EXPECT_EQ(BindingsOf(preferences().virtualMidiKeys), BindingsOf(Qvk::UserConfig::MakeDefaultVirtualMidiKeys()));
}

TEST_F(VirtualKeyboardXServerTest, FilesThatCannotBeReadOrWrittenLeaveTheTableAndSaySo) {
    ASSERT_NO_FATAL_FAILURE(open());
    click(panel()->getEditButton());
    const std::vector<Binding> table = BindingsOf(preferences().virtualMidiKeys);
    std::ofstream(work() + "/bad.qvvk", std::ios::binary) << "90,60;x";
    std::ofstream(work() + "/big.qvvk", std::ios::binary) << std::string(64 * 1024 + 1, '1');

    struct Case {
        bool import;
        std::string path;
        const char* message; // a prefix of the text shown
    };
    const Case cases[] = {
        {true, work() + "/missing.qvvk", "文件打开失败！"},
        {true, work(), "文件打开失败！"},
        {true, work() + "/bad.qvvk", "按键配置文件格式错误"},
        {true, work() + "/big.qvvk", "按键配置文件过大"},
        {false, work(), "导出失败！"},
        {false, "/dev/full", "导出失败！"}, // opens, but the bytes never fit
        {false, work() + "/nowhere/keys.qvvk", "导出失败！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        m_answers = {c.path};
        click(c.import ? panel()->getImportButton() : panel()->getExportButton());
        const std::string shown = shownMessage();
        EXPECT_EQ(shown.substr(0, std::string(c.message).size()), c.message) << shown;
        EXPECT_EQ(std::string(message()->getTitle().data()), "Error");
        ASSERT_TRUE(pressMessageButton(0));
        EXPECT_EQ(BindingsOf(preferences().virtualMidiKeys), table);
    }
    // Cancelled dialogs show nothing.
    m_answers = {""};
    click(panel()->getImportButton());
    frames(3);
    EXPECT_EQ(message(), nullptr);
}

} // namespace
