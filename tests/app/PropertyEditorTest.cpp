// The property editor over a reflected probe with one field of every kind it shows: rows and groups in field
// order, flat mode, keeping and dropping the object, values written elsewhere showing within half a second,
// the value items against the field's bytes, changes reported once (from nested editors too), and the windows
// an item opened closed when its row goes (under AddressSanitizer a write after that is a fault).

#include "app/services/ClassRegistration.h"
#include "tests/app/LeftControlKey.h"
#include "tests/orvgui/WindowFixture.h"

#include "app/propertyeditor/BoolValueItem.h"
#include "app/propertyeditor/ColorObjectItem.h"
#include "app/propertyeditor/CommonObjectItem.h"
#include "app/propertyeditor/EnumValueItem.h"
#include "app/propertyeditor/FloatValueItem.h"
#include "app/propertyeditor/IntValueItem.h"
#include "app/propertyeditor/IntegerStorage.h"
#include "app/propertyeditor/PaperSizeObjectItem.h"
#include "app/propertyeditor/SoundRangeValueItem.h"
#include "app/propertyeditor/TimbreValueItem.h"
#include "app/propertyeditor/U8StringObjectItem.h"
#include "app/propertyeditor/UIAttributeGroup.h"
#include "app/propertyeditor/UIAttributeObject.h"
#include "app/propertyeditor/UIAttributeWidget.h"
#include "app/propertyeditor/ValueObjectItem.h"
#include "app/services/AppHost.h"
#include "app/widgets/UIColorPicker.h"
#include "app/widgets/UIMidiKeyboard.h"
#include "app/widgets/UIPresetItem.h"
#include "app/widgets/UISoundFontItem.h"
#include "app/widgets/UISoundRangeSelectWindow.h"
#include "app/widgets/UITimbreChooseWindow.h"
#include "orvapp/platform/PlatformApplication.h"
#include "orvapp/text/SFontCollection.h"
#include "orvcore/input/SKey.h"
#include "orvcore/math/SVec2.h"
#include "orvcore/reflect/SField.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SCheckBox.h"
#include "orvgui/controls/SComboBox.h"
#include "orvgui/controls/SDoubleSpinBox.h"
#include "orvgui/controls/SSpinBox.h"
#include "orvgui/controls/STextEdit.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/controls/SWindow.h"
#include "orvgui/style/EInvalidFlag.h"
#include "orvgui/style/SWidget_Style.h"
#include "orvgui/widget/SBox.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SGuiContext.h"
#include "orvgui/widget/SLabel.h"
#include "orvgui/xml/SWidgetRef.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/generator/PaperSize.h"
#include "qvkeditor/instrument/FreeInstrument.h"
#include "qvkeditor/instrument/Instrument_PaperStripMusicBox.h"
#include "qvkeditor/instrument/SoundRange.h"
#include "qvkeditor/instrument/Timbre.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/synth/SoundFont.h"
#include "qvkeditor/synth/SoundFontManager.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "tests/support/TestFonts.h"
#include "tests/support/TestPng.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace PropertyProbe {

enum class EProbeMode : int8_t { Off = 0, Slow = 1, Fast = 5 };

class ProbeInner : public Orv::SDynamicObject {
    ORV_REFLECT_BODY(ProbeInner);

public:
    float m_depth = 1.0f;
    int32_t m_count = 0;
};

// Fields in the order the rows must show them; groups: 甲, 乙 and the general one.
class Probe : public Orv::SDynamicObject {
    ORV_REFLECT_BODY(Probe);

public:
    float m_ratio = 0.5f;
    int16_t m_short = 0;
    uint16_t m_ushort = 0;
    int32_t m_int = 0;
    uint32_t m_uint = 0;
    long m_long = 0;
    unsigned long m_ulong = 0;
    int64_t m_longlong = 0;
    uint64_t m_ulonglong = 0;
    bool m_flag = false;
    EProbeMode m_mode = EProbeMode::Off;
    Orv::U8String m_text;
    Orv::SColorF m_color;
    Qvk::PaperSize m_page;
    Qvk::SoundRange m_range;
    Qvk::Timbre m_timbre;
    Orv::SVec2 m_point;
    ProbeInner m_inner;
    double m_precise = 0.0;
    Orv::SArray<int32_t> m_list;
};

// A class the reflection does not know.
struct Plain {
    int32_t value = 0;
};

class LooseProbe : public Orv::SDynamicObject {
    ORV_REFLECT_BODY(LooseProbe);

public:
    Plain m_plain;
    bool m_flag = false;
};

ORV_REFLECT_CLASS(LooseProbe, Orv::SDynamicObject)
ORV_REFLECT_FIELDS(LooseProbe) {
    ORV_FIELD(m_plain);
    ORV_FIELD(m_flag);
}

ORV_REFLECT_CLASS(ProbeInner, Orv::SDynamicObject)
ORV_REFLECT_FIELDS(ProbeInner) {
    ORV_FIELD(m_depth);
    ORV_FIELD(m_count);
}

ORV_REFLECT_CLASS(Probe, Orv::SDynamicObject)
ORV_REFLECT_FIELDS(Probe) {
    ORV_FIELD(m_ratio, 0, "group=甲,display-name=比例,minimum-value=0,maximum-value=1,suffix=%");
    ORV_FIELD(m_short);
    ORV_FIELD(m_ushort, 0, "group=乙");
    ORV_FIELD(m_int, 0, "group=甲,minimum-value=-5,maximum-value=5");
    ORV_FIELD(m_uint);
    ORV_FIELD(m_long);
    ORV_FIELD(m_ulong);
    ORV_FIELD(m_longlong);
    ORV_FIELD(m_ulonglong);
    ORV_FIELD(m_flag);
    ORV_FIELD(m_mode);
    ORV_FIELD(m_text, 0, "hint=说点什么");
    ORV_FIELD(m_color);
    ORV_FIELD(m_page);
    ORV_FIELD(m_range);
    ORV_FIELD(m_timbre);
    ORV_FIELD(m_point);
    ORV_FIELD(m_inner);
    ORV_FIELD(m_precise);
    ORV_FIELD(m_list);
}

ORV_REFLECT_ENUM(EProbeMode, {EProbeMode::Off, "Off", nullptr, "display-name=关"},
                 {EProbeMode::Slow, "Slow", nullptr, "display-name=慢"}, {EProbeMode::Fast, "Fast"});

} // namespace PropertyProbe

namespace {

using namespace Qvk;
using PropertyProbe::Probe;

// Picks `index` of `font` in the chooser as a user's clicks do: the font's row, then the preset's row.
void ChooseTimbre(UITimbreChooseWindow* chooser, const Qvk::SoundFontRef& font, int index) {
    for (Qvk::UISoundFontItem* row : chooser->getSoundFontItems()) {
        if (row->getSoundFont() == font) {
            chooser->selectSoundFont(row);
            const Orv::SArray<Qvk::UIPresetItem*> presets = chooser->getPresetItems();
            if (index >= 0 && index < presets.size()) {
                chooser->choosePreset(presets[static_cast<unsigned>(index)]);
            }
            return;
        }
    }
}

template <typename W> W* FirstOf(Orv::SWidget* root) {
    if (root == nullptr) {
        return nullptr;
    }
    if (auto* found = dynamic_cast<W*>(root)) {
        return found;
    }
    for (Orv::SWidget* child : root->getChildren()) {
        if (W* found = FirstOf<W>(child)) {
            return found;
        }
    }
    return nullptr;
}

template <typename W> void AllOf(Orv::SWidget* root, std::vector<W*>& found) {
    if (auto* widget = dynamic_cast<W*>(root)) {
        found.push_back(widget);
    }
    for (Orv::SWidget* child : root->getChildren()) {
        AllOf(child, found);
    }
}

bool Shown(const Orv::SWidget* widget) {
    return widget->getStyle()->getVisibility() == Orv::EVisibility::Visible;
}

class PropertyEditorTest : public GuiTest::WindowFixture {
protected:
    void SetUp() override {
        std::error_code error;
        m_previous_directory = std::filesystem::current_path(error);
        // The widgets find their pictures under "resources/" beside the test program.
        std::filesystem::current_path(std::filesystem::read_symlink("/proc/self/exe").parent_path(), error);
        WindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        Qvk::RegisterProgramClasses();
        Orv::SWindow::ConstructArgs args = Orv::SWindow::MakeConstructArgs();
        args.position = Orv::SVec2(10.0f, 10.0f);
        args.size = Orv::SVec2(460.0f, 900.0f);
        host = make<Orv::SWindow>(args);
        host->show();
    }
    void TearDown() override {
        if (Orv::SGuiApplication::Get() != nullptr) {
            application().closePopupWindow();
        }
        if (editor != nullptr && !editor->isDestroyed()) {
            editor->setObject(nullptr); // the rows go before the objects they point into
        }
        WindowFixture::TearDown();
        engineHost.setEditor(nullptr);
        engine.reset();
        std::error_code error;
        std::filesystem::current_path(m_previous_directory, error);
    }

    UIAttributeObject* show(Orv::SDynamicObject* object, bool flat = false) {
        UIAttributeObject::ConstructArgs args = UIAttributeObject::MakeConstructArgs();
        args.object = object;
        args.flat = flat;
        args.fieldChanged = [this](Orv::SField* field) { changed.emplace_back(field->getName()); };
        editor = Orv::ControlParts::Make<UIAttributeObject>(args);
        host->addWidget(editor);
        frames(2);
        return editor;
    }
    void frames(int count, float step = 0.016f) {
        for (int i = 0; i < count; ++i) {
            host->getContext()->onTick(step);
        }
    }
    // The editor's own row of the field (not one of a nested editor).
    UIAttributeWidget* row(const char* name) const {
        std::vector<UIAttributeWidget*> rows;
        AllOf(editor, rows);
        for (UIAttributeWidget* found : rows) {
            if (found->getOwner() == editor && std::string(found->getField()->getName()) == name) {
                return found;
            }
        }
        return nullptr;
    }
    template <typename Item> Item* item(const char* name) const {
        UIAttributeWidget* found = row(name);
        return found != nullptr ? dynamic_cast<Item*>(found->getValueItem()) : nullptr;
    }
    std::vector<std::string> rowNames(Orv::SWidget* box) const {
        std::vector<std::string> names;
        for (Orv::SWidget* child : box->getChildren()) {
            if (auto* found = dynamic_cast<UIAttributeWidget*>(child); found != nullptr && !found->isDestroyed()) {
                names.emplace_back(found->getField()->getName());
            }
        }
        return names;
    }
    std::vector<UIAttributeGroup*> groups() const {
        std::vector<UIAttributeGroup*> found;
        for (Orv::SWidget* child : editor->getListBox()->getChildren()) {
            if (auto* group = dynamic_cast<UIAttributeGroup*>(child); group != nullptr && !group->isDestroyed()) {
                found.push_back(group);
            }
        }
        return found;
    }
    // Types `text` into `edit` and presses Enter.
    void confirm(Orv::STextEdit* edit, const char* text) {
        edit->focus(true);
        edit->setText(Orv::U8String(text));
        host->getContext()->onKeyDown(Orv::SKey(0x0D));
        frames(1);
    }
    // Frames of a pop-up's own window.
    void popupFrames(Orv::SAbstractWindow* popup, int count) {
        for (int i = 0; i < count && !popup->isDestroyed(); ++i) {
            popup->getContext()->onTick(0.016f);
        }
    }
    // Ctrl and a left click on white key `white` (0 = C) of octave `octave` of the pop-up's keyboard.
    void ctrlClick(UISoundRangeSelectWindow* popup, int octave, int white) {
        const float octaveWidth = 1200.0f / 11.0f;
        const Orv::SVec2 at = popup->getKeyboard()->getGeometry().getAbsolutePosition() +
                              Orv::SVec2(octave * octaveWidth + (white + 0.5f) * octaveWidth / 7.0f, 90.0f);
        AppTest::SetLeftControl(true);
        Orv::SGuiContext* context = popup->getContext();
        context->onMouseEnter(at - Orv::SVec2(0.0f, 1.0f));
        context->onMouseMove(at - Orv::SVec2(0.0f, 1.0f));
        popupFrames(popup, 1);
        context->onMouseMove(at);
        popupFrames(popup, 2);
        context->onMouseDown(Orv::EMouseButton::Left, at);
        popupFrames(popup, 1);
        context->onMouseUp(Orv::EMouseButton::Left, at);
        popupFrames(popup, 1);
        AppTest::SetLeftControl(false);
    }
    void startEngine() {
        engine = std::make_unique<Qvk::Editor>();
        engineHost.setEditor(engine.get());
    }

    // Members, so that they outlive the rows that TearDown drops.
    Probe probe;
    Probe other;
    Orv::SWindow* host = nullptr;
    UIAttributeObject* editor = nullptr;
    std::vector<std::string> changed; // the host delegate's calls
    Qvk::AppHost engineHost;          // serves the editor below to the windows
    std::unique_ptr<Qvk::Editor> engine;

private:
    std::filesystem::path m_previous_directory;
};

// Integer storage by the field's width and signedness: a value is limited to the type, never cut to its low
// bits, and the whole width is written.
TEST(IntegerStorageTest, WritesTheWholeWidthLimitedToTheType) {
    namespace IS = Qvk::IntegerStorage;
    struct Case {
        uint8_t id;
        uint16_t size;
        int64_t written;
        uint64_t bytes; // what the field holds afterwards, zero-extended
    };
    const Case cases[] = {
        {Orv::EFieldType::UShort, 2, 70000, 65535},
        {Orv::EFieldType::UShort, 2, -3, 0},
        {Orv::EFieldType::Short, 2, -40000, 0x8000},
        {Orv::EFieldType::UInt, 4, -1, 0},
        {Orv::EFieldType::Int, 4, 5000000000, 0x7FFFFFFF},
        {Orv::EFieldType::Long, 8, 5, 5},
        {Orv::EFieldType::ULong, 8, -1, 0},
        {Orv::EFieldType::LongLong, 8, -2, 0xFFFFFFFFFFFFFFFEull},
        {Orv::EFieldType::ULongLong, 8, 4294967296, 4294967296},
    };
    for (const Case& c : cases) {
        const IS::Kind kind = IS::KindOf(Orv::EFieldType(c.id, "", false, c.size));
        ASSERT_EQ(kind.bytes, c.size) << int(c.id);
        uint64_t storage = 0xA5A5A5A5A5A5A5A5ull; // stale bytes beyond the field show as they are
        IS::Write(&storage, kind, c.written);
        const uint64_t mask = c.size == 8 ? ~0ull : (1ull << (8 * c.size)) - 1;
        EXPECT_EQ(storage & mask, c.bytes) << int(c.id) << " " << c.written;
        EXPECT_EQ(storage & ~mask, 0xA5A5A5A5A5A5A5A5ull & ~mask) << "nothing past the field";
    }
    // Reading extends by the type's sign; a pointer or another type is no integer row.
    const int64_t all = -1;
    EXPECT_EQ(IS::Read(&all, IS::KindOf(Orv::EFieldType(Orv::EFieldType::Short, "", false, 2))), -1);
    EXPECT_EQ(IS::Read(&all, IS::KindOf(Orv::EFieldType(Orv::EFieldType::UShort, "", false, 2))), 65535);
    EXPECT_EQ(IS::Read(&all, IS::KindOf(Orv::EFieldType(Orv::EFieldType::UInt, "", false, 4))), 4294967295);
    EXPECT_EQ(IS::Read(&all, IS::KindOf(Orv::EFieldType(Orv::EFieldType::ULongLong, "", false, 8))), INT64_MAX);
    EXPECT_EQ(IS::KindOf(Orv::EFieldType(Orv::EFieldType::Int, "", true, 8)).bytes, 0);
    EXPECT_EQ(IS::KindOf(Orv::EFieldType(Orv::EFieldType::Double, "", false, 8)).bytes, 0);
}

TEST_F(PropertyEditorTest, RowsSitUnderTheirGroupsInFieldOrder) {
    show(&probe);
    const std::vector<UIAttributeGroup*> shown = groups();
    ASSERT_EQ(shown.size(), 3u);
    // Groups in the order of their first fields; the fields of one group together, in field order.
    EXPECT_EQ(std::string(shown[0]->getHeading().data()), "甲");
    EXPECT_EQ(rowNames(shown[0]->getContentBox()), (std::vector<std::string>{"m_ratio", "m_int"}));
    EXPECT_EQ(std::string(shown[1]->getHeading().data()), "常规");
    EXPECT_TRUE(shown[1]->getName().empty());
    EXPECT_EQ(rowNames(shown[1]->getContentBox()),
              (std::vector<std::string>{"m_short", "m_uint", "m_long", "m_ulong", "m_longlong", "m_ulonglong", "m_flag",
                                        "m_mode", "m_text", "m_color", "m_page", "m_range", "m_timbre", "m_point",
                                        "m_inner", "m_precise", "m_list"}));
    EXPECT_EQ(std::string(shown[2]->getHeading().data()), "乙");
    EXPECT_EQ(rowNames(shown[2]->getContentBox()), (std::vector<std::string>{"m_ushort"}));

    // The label is the display name, else the field's name.
    EXPECT_EQ(std::string(FirstOf<Orv::SLabel>(row("m_ratio"))->getText().data()), "比例");
    EXPECT_EQ(std::string(FirstOf<Orv::SLabel>(row("m_short"))->getText().data()), "m_short");

    // Each field type gets its item; a double and an array show their label only.
    EXPECT_NE(item<FloatValueItem>("m_ratio"), nullptr);
    for (const char* name :
         {"m_short", "m_ushort", "m_int", "m_uint", "m_long", "m_ulong", "m_longlong", "m_ulonglong"}) {
        EXPECT_NE(item<IntValueItem>(name), nullptr) << name;
    }
    EXPECT_NE(item<BoolValueItem>("m_flag"), nullptr);
    EXPECT_NE(item<EnumValueItem>("m_mode"), nullptr);
    EXPECT_NE(item<U8StringObjectItem>("m_text"), nullptr);
    EXPECT_NE(item<ColorObjectItem>("m_color"), nullptr);
    EXPECT_NE(item<PaperSizeObjectItem>("m_page"), nullptr);
    EXPECT_NE(item<SoundRangeValueItem>("m_range"), nullptr);
    EXPECT_NE(item<TimbreValueItem>("m_timbre"), nullptr);
    EXPECT_NE(item<ValueObjectItem>("m_point"), nullptr);
    EXPECT_NE(item<CommonObjectItem>("m_inner"), nullptr);
    for (const char* name : {"m_precise", "m_list"}) {
        ASSERT_NE(row(name), nullptr) << name;
        EXPECT_EQ(row(name)->getValueItem(), nullptr) << name;
        EXPECT_FALSE(Shown(row(name)->getValueBox())) << name;
        EXPECT_FALSE(Shown(row(name)->getExpandButton())) << name;
    }
    // Nested objects: a value object starts closed, another object open.
    EXPECT_TRUE(Shown(row("m_point")->getExpandButton()));
    EXPECT_FALSE(row("m_point")->isExpanded());
    EXPECT_FALSE(Shown(row("m_point")->getContentBox()));
    EXPECT_TRUE(row("m_inner")->isExpanded());
    EXPECT_TRUE(Shown(row("m_inner")->getContentBox()));
    EXPECT_TRUE(changed.empty()) << "building writes nothing";
}

// As it shows: the groups' headings, the rows' controls, the colour swatch.
TEST_F(PropertyEditorTest, PaintsHeadingsRowsAndTheSwatch) {
    TestSupport::AddCjkFont();
    probe.m_color = Orv::SColorF(1.0f, 0.0f, 0.0f, 1.0f);
    probe.m_page = Qvk::PaperSize(210, 297);
    probe.m_text = Orv::U8String("文字");
    show(&probe);
    frames(2);
    host->getContext()->markDirty(Orv::EInvalidFlag::Tree | Orv::EInvalidFlag::Layout | Orv::EInvalidFlag::Paint);
    frames(1);
    const TestSupport::Picture picture = TestSupport::ReadBack(host->getContext()->getMainTarget());
    EXPECT_FALSE(picture.writePng("PropertyEditor").empty());
    const auto centre = [&](Orv::SWidget* widget) {
        const Orv::SRectF rect = widget->getGeometry().getPixelRect();
        return picture.at(static_cast<unsigned>((rect.left + rect.right) / 2.0f),
                          static_cast<unsigned>((rect.top + rect.bottom) / 2.0f));
    };
    UIColorPicker* swatch = item<ColorObjectItem>("m_color")->getSwatch();
    EXPECT_GT(swatch->getGeometry().getSize().x, 10.0f);
    EXPECT_TRUE(TestSupport::Near(centre(swatch), {255, 0, 0, 255}, 8)) << "the swatch shows the colour";
    // The heading's band, right of its text.
    const Orv::SRectF heading = groups()[0]->getGeometry().getPixelRect();
    EXPECT_TRUE(TestSupport::Near(
        picture.at(static_cast<unsigned>(heading.right - 30.0f), static_cast<unsigned>(heading.top + 10.0f)),
        {0x4A, 0x4D, 0x57, 255}, 6))
        << "the heading band";
    // Labels on the left half, controls on the right half of each row.
    Orv::SSpinBox* box = item<IntValueItem>("m_int")->getSpinBox();
    EXPECT_GT(box->getGeometry().getAbsolutePosition().x, row("m_int")->getGeometry().getSize().x * 0.4f);
}

// The reflection leaves a member of a class it does not know out of the field list (with a warning); the
// editor builds the other rows.
TEST_F(PropertyEditorTest, AMemberOfAnUnknownClassIsLeftOut) {
    PropertyProbe::LooseProbe loose;
    show(&loose);
    EXPECT_EQ(row("m_plain"), nullptr);
    EXPECT_NE(item<BoolValueItem>("m_flag"), nullptr) << "the rows after it are built";
    editor->setObject(nullptr);
}

TEST_F(PropertyEditorTest, FlatModeListsRowsWithoutHeadings) {
    show(&probe, true);
    EXPECT_TRUE(groups().empty());
    const std::vector<std::string> names = rowNames(editor->getListBox());
    ASSERT_EQ(names.size(), 20u);
    EXPECT_EQ(names.front(), "m_ratio");
    EXPECT_EQ(names[2], "m_ushort");
    EXPECT_EQ(names[3], "m_int");
    EXPECT_EQ(names.back(), "m_list");
}

TEST_F(PropertyEditorTest, TheShownObjectKeepsRowsAndStatesAnotherStartsAfreshNullEmpties) {
    show(&probe);
    UIAttributeGroup* general = groups()[1];
    general->toggle();
    ASSERT_FALSE(general->isExpanded());
    ASSERT_EQ(editor->getExpandedStatuses().size(), 1u);
    UIAttributeWidget* ratioRow = row("m_ratio");

    editor->setObject(&probe);
    frames(1);
    EXPECT_EQ(row("m_ratio"), ratioRow);
    EXPECT_EQ(groups()[1], general);
    EXPECT_FALSE(general->isExpanded());

    // A rebuild of the same object gives each group its recorded state.
    editor->rebuildAttributes();
    frames(1);
    EXPECT_NE(row("m_ratio"), ratioRow);
    EXPECT_FALSE(groups()[1]->isExpanded());
    EXPECT_FALSE(Shown(groups()[1]->getContentBox()));
    EXPECT_TRUE(groups()[0]->isExpanded());

    editor->setObject(&other);
    frames(1);
    EXPECT_TRUE(editor->getExpandedStatuses().empty());
    EXPECT_TRUE(groups()[1]->isExpanded());
    EXPECT_EQ(row("m_ratio")->getValueAddress(), &other.m_ratio);

    editor->setObject(nullptr);
    frames(1);
    EXPECT_TRUE(groups().empty());
    EXPECT_TRUE(editor->getListBox()->getChildren().empty());
    EXPECT_TRUE(changed.empty());
}

TEST_F(PropertyEditorTest, AValueWrittenElsewhereShowsWithinHalfASecond) {
    show(&probe);
    Orv::SSpinBox* intBox = item<IntValueItem>("m_int")->getSpinBox();
    Orv::SCheckBox* check = item<BoolValueItem>("m_flag")->getCheckBox();
    frames(1, 0.6f); // a fresh half second
    probe.m_int = 3;
    probe.m_flag = true;
    frames(4, 0.1f);
    EXPECT_EQ(intBox->getValue(), 0) << "not before the half second is over";
    frames(3, 0.1f);
    EXPECT_EQ(intBox->getValue(), 3);
    EXPECT_TRUE(check->isChecked());
    EXPECT_TRUE(changed.empty()) << "a refresh writes nothing and reports nothing";
}

// The integer types against the bytes of the field: the range a type gets, and a step written in the field's
// own width (8 bytes for long and unsigned long here).
TEST_F(PropertyEditorTest, IntegerRowsUseTheFieldsWidthAndRange) {
    probe.m_long = -1;
    probe.m_ulong = 0xFFFFFFFF00000000ul;
    show(&probe);
    struct Case {
        const char* field;
        int32_t minimum;
        int32_t maximum;
    };
    const Case cases[] = {
        {"m_short", -32768, 32767},
        {"m_ushort", 0, 65535},
        {"m_int", -5, 5},
        {"m_uint", 0, INT32_MAX},
        {"m_long", INT32_MIN, INT32_MAX},
        {"m_ulong", 0, INT32_MAX},
        {"m_longlong", INT32_MIN, INT32_MAX},
        {"m_ulonglong", 0, INT32_MAX},
    };
    for (const Case& c : cases) {
        Orv::SSpinBox* box = item<IntValueItem>(c.field)->getSpinBox();
        EXPECT_EQ(box->getMinimumValue(), c.minimum) << c.field;
        EXPECT_EQ(box->getMaximumValue(), c.maximum) << c.field;
    }

    item<IntValueItem>("m_long")->getSpinBox()->increment();
    EXPECT_EQ(probe.m_long, 0) << "all eight bytes written";
    // Shown limited, and not written back by a refresh or a confirmation without a change.
    EXPECT_EQ(item<IntValueItem>("m_ulong")->getSpinBox()->getValue(), INT32_MAX);
    item<IntValueItem>("m_ulong")->getSpinBox()->getTextEdit()->focus(true);
    item<IntValueItem>("m_short")->getSpinBox()->getTextEdit()->focus(true);
    frames(40, 0.1f);
    EXPECT_EQ(probe.m_ulong, 0xFFFFFFFF00000000ul);
    item<IntValueItem>("m_ulong")->getSpinBox()->decrement();
    EXPECT_EQ(probe.m_ulong, static_cast<unsigned long>(INT32_MAX) - 1);

    item<IntValueItem>("m_ushort")->getSpinBox()->setValue(65535);
    item<IntValueItem>("m_ushort")->getSpinBox()->decrement();
    EXPECT_EQ(probe.m_ushort, 65534);
    EXPECT_EQ(changed, (std::vector<std::string>{"m_long", "m_ulong", "m_ushort"}));
}

TEST_F(PropertyEditorTest, ALongLongBeyondTheSpinBoxShowsLimitedAndStays) {
    probe.m_longlong = 4294967296;
    show(&probe);
    EXPECT_EQ(item<IntValueItem>("m_longlong")->getSpinBox()->getValue(), INT32_MAX);
    frames(20, 0.1f);
    EXPECT_EQ(probe.m_longlong, 4294967296);
    EXPECT_TRUE(changed.empty());
}

TEST_F(PropertyEditorTest, FloatRowLimitsStepsAndShowsTheSuffix) {
    show(&probe);
    Orv::SDoubleSpinBox* box = item<FloatValueItem>("m_ratio")->getSpinBox();
    EXPECT_EQ(box->getMinimumValue(), 0.0);
    EXPECT_EQ(box->getMaximumValue(), 1.0);
    EXPECT_FLOAT_EQ(box->getSingleStep(), 0.1f);
    EXPECT_EQ(box->getDecimals(), 2);
    EXPECT_EQ(std::string(box->getTextEdit()->getText().data()), "0.50%");
    box->increment();
    EXPECT_NEAR(probe.m_ratio, 0.6f, 1e-6f);
    for (int i = 0; i < 8; ++i) {
        box->increment();
    }
    EXPECT_FLOAT_EQ(probe.m_ratio, 1.0f);
    // A float field without metadata gets the wide default range.
    Orv::SDoubleSpinBox* depth = FirstOf<Orv::SDoubleSpinBox>(row("m_inner")->getContentBox());
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->getMinimumValue(), -524288.0);
    EXPECT_EQ(depth->getMaximumValue(), 524288.0);
}

TEST_F(PropertyEditorTest, ColourTextAndSwatch) {
    probe.m_color = Orv::SColorF(1.0f, 0.5f, 0.0f, 1.0f);
    show(&probe);
    ColorObjectItem* colour = item<ColorObjectItem>("m_color");
    EXPECT_EQ(std::string(colour->getTextEdit()->getText().data()), "#FF7F00FF");
    EXPECT_EQ(colour->getSwatch()->getColor(), probe.m_color);

    confirm(colour->getTextEdit(), "#00FF0080");
    EXPECT_EQ(probe.m_color, Orv::SColorF("#00FF0080"));
    EXPECT_EQ(std::string(colour->getTextEdit()->getText().data()), "#00FF0080");
    EXPECT_EQ(changed, std::vector<std::string>{"m_color"});

    // A text that is no colour changes nothing and the edit shows the colour again.
    confirm(colour->getTextEdit(), "not a colour");
    EXPECT_EQ(probe.m_color, Orv::SColorF("#00FF0080"));
    EXPECT_EQ(std::string(colour->getTextEdit()->getText().data()), "#00FF0080");
    EXPECT_EQ(changed.size(), 1u);

    // Channels outside 0..1 read as the nearest byte, not as their low eight bits.
    EXPECT_EQ(std::string(ColorObjectItem::HexText(Orv::SColorF(1.5f, -0.5f, 0.0f, 1.0f)).data()), "#FF0000FF");
}

TEST_F(PropertyEditorTest, PaperSizeShowsTheComboForANamedSizeAndTheBoxesOtherwise) {
    show(&probe);
    PaperSizeObjectItem* paper = item<PaperSizeObjectItem>("m_page");
    // 0 x 0: neither, until the size changes.
    EXPECT_FALSE(Shown(paper->getComboBox()));
    EXPECT_FALSE(Shown(paper->getWidthBox()));
    EXPECT_FALSE(Shown(paper->getHeightBox()));

    probe.m_page = Qvk::PaperSize(210, 297);
    frames(1, 0.6f);
    EXPECT_TRUE(Shown(paper->getComboBox()));
    EXPECT_FALSE(Shown(paper->getWidthBox()));
    EXPECT_EQ(std::string(paper->getComboBox()->getSelectedOption()->name.data()), "A4");

    probe.m_page = Qvk::PaperSize(211, 297);
    frames(1, 0.6f);
    EXPECT_FALSE(Shown(paper->getComboBox()));
    EXPECT_TRUE(Shown(paper->getWidthBox()));
    EXPECT_TRUE(Shown(paper->getHeightBox()));
    EXPECT_EQ(paper->getWidthBox()->getValue(), 211);
    EXPECT_EQ(paper->getHeightBox()->getValue(), 297);

    // The mode button switches the controls, never the size: custom mode shows the boxes, the other the combo.
    paper->toggleMode();
    EXPECT_TRUE(paper->isCustomMode());
    EXPECT_TRUE(Shown(paper->getWidthBox()));
    EXPECT_FALSE(Shown(paper->getComboBox()));
    paper->toggleMode();
    EXPECT_FALSE(paper->isCustomMode());
    EXPECT_TRUE(Shown(paper->getComboBox()));
    EXPECT_FALSE(Shown(paper->getWidthBox()));
    paper->toggleMode();
    EXPECT_EQ(probe.m_page, Qvk::PaperSize(211, 297));
    EXPECT_TRUE(changed.empty());

    paper->getWidthBox()->decrement();
    EXPECT_EQ(probe.m_page, Qvk::PaperSize(210, 297));
    EXPECT_EQ(changed, std::vector<std::string>{"m_page"});

    const PaperSizeObjectItem::NamedSize& c5 = PaperSizeObjectItem::NamedSizes[17];
    EXPECT_EQ(std::string(c5.name), "C5");
    EXPECT_EQ(c5.width, 162);
    EXPECT_EQ(c5.height, 229);
}

TEST_F(PropertyEditorTest, EnumListsItsDisplayNamesAndSelectsTheStoredValue) {
    probe.m_mode = PropertyProbe::EProbeMode::Fast;
    show(&probe);
    Orv::SComboBox* combo = item<EnumValueItem>("m_mode")->getComboBox();
    ASSERT_EQ(combo->getOptions().size(), 3);
    EXPECT_EQ(std::string(combo->getOptions()[0].name.data()), "关");
    EXPECT_EQ(std::string(combo->getOptions()[1].name.data()), "慢");
    EXPECT_EQ(std::string(combo->getOptions()[2].name.data()), "Fast");
    EXPECT_EQ(std::string(combo->getOptions()[2].value.data()), "5");
    EXPECT_EQ(combo->getSelectedId(), 2u);
}

TEST_F(PropertyEditorTest, TextKeepsWhatTheUserIsTypingAndWritesItOnEnter) {
    probe.m_text = Orv::U8String("old");
    show(&probe);
    Orv::STextEdit* edit = item<U8StringObjectItem>("m_text")->getTextEdit();
    EXPECT_EQ(std::string(edit->getHintText().data()), "说点什么");
    edit->focus(true);
    edit->setText(Orv::U8String("unfinish"));
    probe.m_text = Orv::U8String("from elsewhere");
    frames(3, 0.3f);
    EXPECT_EQ(std::string(edit->getText().data()), "unfinish");
    host->getContext()->onKeyDown(Orv::SKey(0x0D));
    EXPECT_EQ(std::string(probe.m_text.data()), "unfinish");
    EXPECT_EQ(changed, std::vector<std::string>{"m_text"});
    // Confirmed again without a change (Enter, or the focus leaving): nothing to report.
    host->getContext()->onKeyDown(Orv::SKey(0x0D));
    item<IntValueItem>("m_int")->getSpinBox()->getTextEdit()->focus(true);
    frames(1);
    EXPECT_EQ(changed.size(), 1u);
}

TEST_F(PropertyEditorTest, AChangeInANestedEditorReachesTheHostOnceWithTheInnerField) {
    show(&probe);
    UIAttributeObject* nested = FirstOf<UIAttributeObject>(row("m_point")->getContentBox());
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->getParentEditor(), editor);
    EXPECT_TRUE(nested->isFlat());
    Orv::SDoubleSpinBox* x = FirstOf<Orv::SDoubleSpinBox>(nested);
    ASSERT_NE(x, nullptr);
    x->increment();
    EXPECT_FLOAT_EQ(probe.m_point.x, 0.1f);
    EXPECT_EQ(changed, std::vector<std::string>{"x"});
    frames(1, 0.6f);
    EXPECT_EQ(item<ValueObjectItem>("m_point")->getTextEdit()->getText(), probe.m_point.toString());

    // The value object's own text: read, shown again, reported with the outer field.
    changed.clear();
    confirm(item<ValueObjectItem>("m_point")->getTextEdit(), "3,4");
    EXPECT_EQ(probe.m_point, Orv::SVec2(3.0f, 4.0f));
    EXPECT_EQ(changed, std::vector<std::string>{"m_point"});

    // Two levels down: the object's fields edited in place.
    changed.clear();
    Orv::SSpinBox* count = FirstOf<Orv::SSpinBox>(row("m_inner")->getContentBox());
    ASSERT_NE(count, nullptr);
    count->increment();
    EXPECT_EQ(probe.m_inner.m_count, 1);
    EXPECT_EQ(changed, std::vector<std::string>{"m_count"});
}

TEST_F(PropertyEditorTest, SoundRangeEditsAreReportedTypedOrInThePopup) {
    probe.m_range.fromString(Orv::U8String("60,62:2"));
    show(&probe);
    SoundRangeValueItem* rangeItem = item<SoundRangeValueItem>("m_range");
    EXPECT_EQ(std::string(rangeItem->getTextEdit()->getText().data()), "60,62:2");

    confirm(rangeItem->getTextEdit(), "48,50,52");
    EXPECT_EQ(probe.m_range.get(48), 1);
    EXPECT_EQ(probe.m_range.get(60), 0);
    EXPECT_EQ(changed, std::vector<std::string>{"m_range"});

    // The pop-up edits the field in place and every mark is reported.
    rangeItem->openWindow();
    UISoundRangeSelectWindow* window = rangeItem->getWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(application().getPopupedWindow(), static_cast<Orv::SAbstractPopup*>(window));
    popupFrames(window, 3);
    EXPECT_EQ(std::string(window->getCountLabel()->getText().data()), "3");
    ctrlClick(window, 5, 2); // E of the sixth octave: key 64
    EXPECT_EQ(probe.m_range.get(64), 1);
    EXPECT_EQ(std::string(window->getCountLabel()->getText().data()), "4");
    EXPECT_EQ(std::string(rangeItem->getTextEdit()->getText().data()), "48,50,52,64");
    EXPECT_EQ(changed, (std::vector<std::string>{"m_range", "m_range"}));

    // A text that is no range leaves the range as it was.
    changed.clear();
    application().closePopupWindow();
    confirm(rangeItem->getTextEdit(), "60,(62");
    EXPECT_EQ(probe.m_range.get(64), 1);
    EXPECT_EQ(std::string(rangeItem->getTextEdit()->getText().data()), "48,50,52,64");
}

TEST_F(PropertyEditorTest, PickingATimbreShowsItAndReportsOnce) {
    Qvk::SoundFontManager* fonts = Qvk::SoundFontManager::Get();
    const Orv::SArray<Qvk::SoundFontRef> loaded = fonts->getSoundFonts();
    ASSERT_FALSE(loaded.empty()) << "the build lays soundfonts/ out beside the test program";
    probe.m_timbre = Qvk::Timbre(loaded[0]->getIdName(), 2);
    show(&probe);
    TimbreValueItem* timbre = item<TimbreValueItem>("m_timbre");
    EXPECT_EQ(timbre->getLabel()->getText(), loaded[0]->getIdName() + Orv::U8String(" : 2"));

    timbre->openChooser();
    UITimbreChooseWindow* chooser = timbre->getChooser();
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->getCurrentSoundFont() == loaded[0]);
    EXPECT_EQ(chooser->getCurrentIndex(), 2);
    // Another font with more than eight presets: its row reports the preset at the current position, the
    // preset's row then reports once.
    Qvk::SoundFontRef other;
    for (int i = 1; i < loaded.size(); ++i) {
        if (loaded[static_cast<unsigned>(i)]->getPresets().size() > 8) {
            other = loaded[static_cast<unsigned>(i)];
        }
    }
    if (!other) {
        other = loaded[0];
    }
    ASSERT_GT(other->getPresets().size(), 8u);
    ChooseTimbre(chooser, other, -1);
    changed.clear();
    const Orv::SArray<Qvk::UIPresetItem*> presets = chooser->getPresetItems();
    ASSERT_GT(presets.size(), 7u);
    chooser->choosePreset(presets[7]);
    EXPECT_EQ(probe.m_timbre, Qvk::Timbre(other->getIdName(), 7));
    EXPECT_EQ(timbre->getLabel()->getText(), other->getIdName() + Orv::U8String(" : 7"));
    EXPECT_EQ(changed, std::vector<std::string>{"m_timbre"});

    // A second click replaces the open chooser.
    timbre->openChooser();
    EXPECT_TRUE(chooser->isDestroyed());
    EXPECT_NE(timbre->getChooser(), nullptr);
}

// The host lets go of the object while the row's windows are open: the windows close, and neither a chooser
// still on its way out nor a pop-up writes into the object afterwards.
TEST_F(PropertyEditorTest, WindowsOfARowCloseWhenTheRowGoes) {
    auto owned = std::make_unique<Probe>();
    show(owned.get());
    item<SoundRangeValueItem>("m_range")->openWindow();
    Orv::SWidgetRef<UISoundRangeSelectWindow> popup = item<SoundRangeValueItem>("m_range")->getWindow();
    item<TimbreValueItem>("m_timbre")->openChooser();
    UITimbreChooseWindow* chooser = item<TimbreValueItem>("m_timbre")->getChooser();
    ASSERT_NE(popup.get(), nullptr);
    ASSERT_NE(chooser, nullptr);

    editor->setObject(nullptr);
    EXPECT_EQ(application().getPopupedWindow(), nullptr);
    EXPECT_TRUE(popup.get() == nullptr || popup->isDestroyed() || !popup->isEditing());
    EXPECT_TRUE(chooser->isDestroyed());
    const Qvk::Timbre before = owned->m_timbre;
    ChooseTimbre(chooser, Qvk::SoundFontManager::Get()->getSoundFonts()[0], 9); // still in memory until the frame ends
    EXPECT_EQ(owned->m_timbre, before);
    EXPECT_TRUE(changed.empty());
    owned.reset();
    frames(3);
    application().cleanDeprecatedWidgets();

    // The same when the host destroys the editor itself.
    show(&other);
    item<SoundRangeValueItem>("m_range")->openWindow();
    item<TimbreValueItem>("m_timbre")->openChooser();
    chooser = item<TimbreValueItem>("m_timbre")->getChooser();
    editor->destroyAll(false);
    EXPECT_EQ(application().getPopupedWindow(), nullptr);
    EXPECT_TRUE(chooser->isDestroyed());
    editor = nullptr;
    application().cleanDeprecatedWidgets();
}

// The project is replaced while the range pop-up and the timbre chooser of its instrument's rows are open.
TEST_F(PropertyEditorTest, ReplacingTheProjectWithBothWindowsOpenTouchesNothingFreed) {
    startEngine();
    Qvk::Project* project = engine->newProjectFromInstrumnetClass(Qvk::Instrument_PaperStripMusicBox::StaticClass());
    ASSERT_NE(project, nullptr);
    show(project->getInstrument());
    ASSERT_NE(item<SoundRangeValueItem>("range"), nullptr);
    ASSERT_NE(item<TimbreValueItem>("default_timbre"), nullptr);
    item<SoundRangeValueItem>("range")->openWindow();
    UISoundRangeSelectWindow* popup = item<SoundRangeValueItem>("range")->getWindow();
    ASSERT_NE(popup, nullptr);
    popupFrames(popup, 3);
    item<TimbreValueItem>("default_timbre")->openChooser();
    UITimbreChooseWindow* chooser = item<TimbreValueItem>("default_timbre")->getChooser();
    ASSERT_NE(chooser, nullptr);

    // What a host does when the project goes: the editor lets go first.
    editor->setObject(nullptr);
    engine->newProjectFromInstrumnetClass(Qvk::FreeInstrument::StaticClass());
    EXPECT_EQ(application().getPopupedWindow(), nullptr);
    EXPECT_TRUE(chooser->isDestroyed());
    ChooseTimbre(chooser, Qvk::SoundFontManager::Get()->getSoundFonts()[0], 3);
    frames(5, 0.2f);
    application().cleanDeprecatedWidgets();
    EXPECT_TRUE(changed.empty());
}

} // namespace
