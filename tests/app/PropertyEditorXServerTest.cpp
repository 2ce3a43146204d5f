// The property editor with the program's editor on a private X server (Xvfb with openbox), driven by
// xdotool: the paper size, colour, sound range and timbre rows open their windows where they belong, the range
// pop-up marks keys of the open project's instrument in place under real Ctrl + clicks, and the project is
// replaced while the pop-up and the chooser are open (run under AddressSanitizer).

#include "app/propertyeditor/ColorObjectItem.h"
#include "app/propertyeditor/PaperSizeObjectItem.h"
#include "app/propertyeditor/SoundRangeValueItem.h"
#include "app/propertyeditor/TimbreValueItem.h"
#include "app/propertyeditor/UIAttributeObject.h"
#include "app/propertyeditor/UIAttributeWidget.h"
#include "app/services/AppHost.h"
#include "app/services/ClassRegistration.h"
#include "app/services/QvkColorChart.h"
#include "app/services/WindowPlacement.h"
#include "app/widgets/UIColorPicker.h"
#include "app/widgets/UIColorPickerWindow.h"
#include "app/widgets/UIMidiKeyboard.h"
#include "app/widgets/UISoundFontItem.h"
#include "app/widgets/UISoundRangeSelectWindow.h"
#include "app/widgets/UITimbreChooseWindow.h"
#include "orvcore/math/SColorF.h"
#include "orvcore/reflect/SField.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SComboBox.h"
#include "orvgui/controls/SComboMenuWindow.h"
#include "orvgui/controls/STextEdit.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/controls/SWindow.h"
#include "orvgui/style/SPopupWindow_Style.h"
#include "orvgui/widget/SGuiContext.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/generator/PaperSize.h"
#include "qvkeditor/instrument/FixedInstrument.h"
#include "qvkeditor/instrument/FreeInstrument.h"
#include "qvkeditor/instrument/Instrument_PaperStripMusicBox.h"
#include "qvkeditor/project/Project.h"
#include "tests/app/AttributeRows.h"
#include "tests/support/TestPng.h"

// After the toolkit: it brings in the X headers and their macros.
#include "tests/orvgui/GuiXServerFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace PropertyXProbe {

// What the generator style holds besides the instrument's rows: a page size and a colour.
class PageProbe : public Orv::SDynamicObject {
    ORV_REFLECT_BODY(PageProbe);

public:
    Qvk::PaperSize m_page = Qvk::PaperSize(210, 297);
    Orv::SColorF m_color = Orv::SColorF(0.0f, 0.5f, 1.0f, 1.0f);
};

ORV_REFLECT_CLASS(PageProbe, Orv::SDynamicObject)
ORV_REFLECT_FIELDS(PageProbe) {
    ORV_FIELD(m_page, 0, "group=页面,display-name=页面大小");
    ORV_FIELD(m_color, 0, "group=页面,display-name=背景颜色");
}

} // namespace PropertyXProbe

namespace {

using namespace Orv;
using namespace Qvk;

using TestSupport::AttributeRow;
using TestSupport::FindWidget;

class PropertyEditorXServerTest : public GuiXServerFixture {
protected:
    PropertyEditorXServerTest() : GuiXServerFixture(GuiStart::Initialised) {}

    void SetUp() override {
        std::error_code error;
        m_previous = std::filesystem::current_path(error);
        std::filesystem::current_path(std::filesystem::read_symlink("/proc/self/exe").parent_path(), error);
        GuiXServerFixture::SetUp();
        if (!started()) {
            return;
        }
        m_previous_chart = SColorChart::GetInUse();
        SColorChart::SetInUse(&m_chart); // the program's own colours
        SReflectSystem::Init(false);
        Qvk::RegisterProgramClasses();
        m_engine = std::make_unique<Qvk::Editor>();
        engineHost.setEditor(m_engine.get());
        m_project = m_engine->newProjectFromInstrumnetClass(Instrument_PaperStripMusicBox::StaticClass());
        ASSERT_NE(m_project, nullptr);
        m_project->clearModified();

        SWindow::ConstructArgs args = SWindow::MakeConstructArgs();
        args.title = U8String("Quavertonwick property editor");
        args.position = SVec2(40.0f, 40.0f);
        args.size = SVec2(520.0f, 600.0f);
        m_window = make<SWindow>(args);
        SStackBox::ConstructArgs columnArgs = SVerticalBox::MakeConstructArgs();
        m_instrument_editor = editorOf(m_project->getInstrument());
        m_page_editor = editorOf(&m_page);
        columnArgs[m_instrument_editor];
        columnArgs[m_page_editor];
        m_window->getContent()->addWidget(ControlParts::Make<SVerticalBox>(columnArgs));
        m_window->show();
        m_xid = xidOf(m_window->getAppWindow());
        ASSERT_TRUE(pumpUntil([&] { return mapped(m_xid); }));
        s_server->xdotool({"windowactivate", "--sync", m_xid});
        ASSERT_TRUE(pumpUntil([&] { return TestSupport::HasKeyboardFocus(m_xid); }));
        pumpFrames(2);
    }
    void TearDown() override {
        if (m_app != nullptr) {
            m_app->closePopupWindow();
        }
        for (UIAttributeObject* editor : {m_instrument_editor, m_page_editor}) {
            if (editor != nullptr && !editor->isDestroyed()) {
                editor->setObject(nullptr);
            }
        }
        GuiXServerFixture::TearDown();
        if (m_previous_chart != nullptr) {
            SColorChart::SetInUse(m_previous_chart);
        }
        engineHost.setEditor(nullptr);
        m_engine.reset();
        std::error_code error;
        std::filesystem::current_path(m_previous, error);
    }

    UIAttributeObject* editorOf(SDynamicObject* object) {
        UIAttributeObject::ConstructArgs args = UIAttributeObject::MakeConstructArgs();
        args.object = object;
        args.fieldChanged = [this](SField* field) { m_changed.emplace_back(field->getName()); };
        return ControlParts::Make<UIAttributeObject>(args);
    }
    template <typename Item> Item* item(UIAttributeObject* editor, const char* field) {
        UIAttributeWidget* row = AttributeRow(editor, field);
        return row != nullptr ? dynamic_cast<Item*>(row->getValueItem()) : nullptr;
    }
    // A real click on the middle of a control of the editor's window.
    void clickOn(SWidget* widget) {
        const SRectF rect = widget->getGeometry().getPixelRect();
        ASSERT_GT(rect.right - rect.left, 0.0f);
        clickAt(m_xid, static_cast<int>((rect.left + rect.right) / 2.0f),
                static_cast<int>((rect.top + rect.bottom) / 2.0f));
    }
    template <typename W> W* waitForPopup() {
        W* shown = nullptr;
        pumpUntil([&] {
            shown = dynamic_cast<W*>(m_app->getPopupedWindow());
            return shown != nullptr && shown->getAppWindow() != nullptr && mapped(xidOf(shown->getAppWindow()));
        });
        pumpFrames(2);
        return shown;
    }
    // Closes the pop-up and waits until the server has taken it off the screen, where it would catch the
    // next click.
    void closePopup(SAbstractWindow* popup) {
        const std::string id = xidOf(popup->getAppWindow());
        m_app->closePopupWindow();
        EXPECT_TRUE(pumpUntil([&] { return m_app->getPopupedWindow() == nullptr && !mapped(id); }));
    }
    // The screen point of the bottom-left corner of a control of the editor's window.
    SVec2 bottomLeft(SWidget* widget) {
        return m_window->getPosition() + widget->getGeometry().getAbsolutePosition() +
               SVec2(0.0f, widget->getGeometry().getSize().y);
    }
    // The top-left corner of a pop-up's panel (inside its see-through margin), on the screen.
    SVec2 panelOf(SWindow* popup) {
        const SRectF margin = popup->getStyle()->getBackgroundMargin();
        return popup->getPosition() + SVec2(margin.left, margin.top);
    }
    void picture(SAbstractWindow* window, const std::string& name) {
        window->getContext()->markDirty(EInvalidFlag::Tree | EInvalidFlag::Layout | EInvalidFlag::Paint);
        window->getContext()->onTick(0.016f);
        EXPECT_FALSE(TestSupport::ReadBack(window->getContext()->getMainTarget()).writePng(name).empty());
    }

    Qvk::QvkColorChart m_chart;
    SColorChart* m_previous_chart = nullptr;
    Qvk::AppHost engineHost; // serves the editor below to the windows
    std::unique_ptr<Qvk::Editor> m_engine;
    Qvk::Project* m_project = nullptr;
    PropertyXProbe::PageProbe m_page;
    SWindow* m_window = nullptr;
    UIAttributeObject* m_instrument_editor = nullptr;
    UIAttributeObject* m_page_editor = nullptr;
    std::string m_xid;
    std::vector<std::string> m_changed;

private:
    std::filesystem::path m_previous;
};

TEST_F(PropertyEditorXServerTest, RowsOpenTheirWindowsWhereTheyBelong) {
    picture(m_window, "PropertyEditorX");
    PaperSizeObjectItem* paper = item<PaperSizeObjectItem>(m_page_editor, "m_page");
    ColorObjectItem* colour = item<ColorObjectItem>(m_page_editor, "m_color");
    SoundRangeValueItem* range = item<SoundRangeValueItem>(m_instrument_editor, "range");
    TimbreValueItem* timbre = item<TimbreValueItem>(m_instrument_editor, "default_timbre");
    ASSERT_NE(paper, nullptr);
    ASSERT_NE(colour, nullptr);
    ASSERT_NE(range, nullptr);
    ASSERT_NE(timbre, nullptr);

    // The paper size's list drops down under its combo; picking a row writes that size.
    clickOn(paper->getComboBox());
    auto* list = waitForPopup<SComboMenuWindow>();
    ASSERT_NE(list, nullptr) << "the paper size list did not open";
    EXPECT_NEAR(panelOf(list).y, bottomLeft(paper->getComboBox()).y, 3.0f);
    EXPECT_NEAR(panelOf(list).x, bottomLeft(paper->getComboBox()).x, 3.0f);
    picture(list, "PropertyEditorPaperList");
    closePopup(list);

    // The colour picker opens under the swatch.
    clickOn(colour->getSwatch());
    auto* picker = waitForPopup<UIColorPickerWindow>();
    ASSERT_NE(picker, nullptr) << "the colour picker did not open";
    EXPECT_NEAR(panelOf(picker).y, bottomLeft(colour->getSwatch()).y, 3.0f);
    EXPECT_NEAR(panelOf(picker).x, bottomLeft(colour->getSwatch()).x, 3.0f);
    closePopup(picker);

    // The keyboard pops up under the range's text, centred on it, and marks keys of the instrument in place.
    clickOn(range->getEditButton());
    auto* keys = waitForPopup<UISoundRangeSelectWindow>();
    ASSERT_NE(keys, nullptr) << "the sound range pop-up did not open";
    STextEdit* edit = range->getTextEdit();
    EXPECT_NEAR(panelOf(keys).y, bottomLeft(edit).y, 3.0f);
    const SRectF margin = keys->getStyle()->getBackgroundMargin();
    const float panelWidth = keys->getGeometry().getSize().x - margin.left - margin.right;
    EXPECT_NEAR(panelOf(keys).x + panelWidth / 2.0f, bottomLeft(edit).x + edit->getGeometry().getSize().x / 2.0f, 3.0f);
    picture(keys, "PropertyEditorRangePopup");

    auto* instrument = dynamic_cast<FixedInstrument*>(m_project->getInstrument());
    ASSERT_NE(instrument, nullptr);
    // C6 (key 72), in the keyboard's view once it has scrolled to its start position.
    const int key = 72;
    const int8_t before = instrument->getRange().get(key);
    ASSERT_LT(before, UIMidiKeyboard::MaxMark);
    const float octave = 1200.0f / 11.0f;
    const SVec2 at =
        keys->getKeyboard()->getGeometry().getAbsolutePosition() + SVec2(6.0f * octave + 0.5f * octave / 7.0f, 90.0f);
    const std::string keysId = xidOf(keys->getAppWindow());
    s_server->xdotool({"keydown", "Control_L"});
    pointAt(keysId, static_cast<int>(at.x), static_cast<int>(at.y));
    s_server->xdotool({"click", "1"});
    const bool marked = pumpUntil([&] { return instrument->getRange().get(key) != before; });
    s_server->xdotool({"keyup", "Control_L"});
    EXPECT_TRUE(pumpUntil([&] { return !m_app->isKeydown(SKey::LeftControl); }));
    ASSERT_TRUE(marked) << "Ctrl + click marked nothing";
    EXPECT_EQ(instrument->getRange().get(key), before + 1);
    EXPECT_EQ(edit->getText(), instrument->getRange().toString());
    EXPECT_EQ(m_changed, std::vector<std::string>{"range"});
    EXPECT_TRUE(m_project->isModified());
    closePopup(keys);

    // The timbre chooser opens over the editor's window.
    clickOn(timbre->getButton());
    ASSERT_TRUE(pumpUntil([&] { return timbre->getChooser() != nullptr; })) << "the chooser did not open";
    UITimbreChooseWindow* chooser = timbre->getChooser();
    const std::string chooserId = xidOf(chooser->getAppWindow());
    ASSERT_TRUE(pumpUntil([&] { return mapped(chooserId); }));
    const SVec2 expected = GetCenteredWindowPosition(SVec2(600.0f, 300.0f), m_window);
    EXPECT_NEAR(chooser->getPosition().x, expected.x, 3.0f);
    EXPECT_NEAR(chooser->getPosition().y, expected.y, 3.0f);
}

TEST_F(PropertyEditorXServerTest, ReplacingTheProjectWithThePopupAndTheChooserOpen) {
    SoundRangeValueItem* range = item<SoundRangeValueItem>(m_instrument_editor, "range");
    TimbreValueItem* timbre = item<TimbreValueItem>(m_instrument_editor, "default_timbre");
    ASSERT_NE(range, nullptr);
    ASSERT_NE(timbre, nullptr);
    clickOn(range->getEditButton());
    auto* keys = waitForPopup<UISoundRangeSelectWindow>();
    ASSERT_NE(keys, nullptr);
    // The chooser opened from code: a click would land outside the pop-up and close it.
    timbre->openChooser();
    UITimbreChooseWindow* chooser = timbre->getChooser();
    ASSERT_NE(chooser, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return mapped(xidOf(chooser->getAppWindow())); }));
    pumpFrames(2);
    EXPECT_EQ(m_app->getPopupedWindow(), static_cast<SAbstractPopup*>(keys)) << "both are open";
    const std::string keysId = xidOf(keys->getAppWindow());
    const std::string chooserId = xidOf(chooser->getAppWindow());

    // As a host does when the project goes: its editors let go first.
    m_instrument_editor->setObject(nullptr);
    m_engine->newProjectFromInstrumnetClass(FreeInstrument::StaticClass());
    m_project = nullptr;
    EXPECT_EQ(m_app->getPopupedWindow(), nullptr);
    EXPECT_TRUE(chooser->isDestroyed());
    for (UISoundFontItem* row : chooser->getSoundFontItems()) { // still in memory until the frame ends: reaches nothing
        chooser->selectSoundFont(row);
    }
    EXPECT_TRUE(pumpUntil([&] { return !mapped(keysId) && !mapped(chooserId); }));
    // The destroyed chooser is deleted at the end of a frame.
    pumpFrames(3);
    EXPECT_TRUE(m_changed.empty());
}

} // namespace
