// The paper-strip style: keys and defaults, the presets' changes, reading back from JSON; the generator and
// program classes.

#include "PaperStripTestProject.h"

#include "orvcore/json/SJson.h"
#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvcore/reflect/SField.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_15Note.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_20Note.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_30Note.h"

#include <memory>
#include <string>

namespace Qvk::StripTest {
namespace {

// Frees a serialized JSON tree through destroyTree() when the unique_ptr goes out of scope.
struct TreeDeleter {
    void operator()(Orv::SJson* node) const { node->destroyTree(); }
};
using SJsonTree = std::unique_ptr<Orv::SJson, TreeDeleter>;

// Reflected objects made by the class factory are released with destroy(), not delete.
struct ObjectDeleter {
    void operator()(Orv::SDynamicObject* object) const { object->destroy(); }
};
using Owned = std::unique_ptr<Orv::SDynamicObject, ObjectDeleter>;

// Looks the class up in SClassFactory by name; an unknown name yields an empty Owned, so the
// caller's dynamic_cast and ASSERT fail instead of crashing.
Owned MakeByName(const char* name) {
    Orv::SClass* const record = Orv::SClassFactory::GetClass(name);
    return Owned(record != nullptr ? record->newInstance() : nullptr);
}

// Initialises the reflection system once, before the suite's first test, since every test relies
// on StaticClass or the factory.
class PaperStripStyleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Orv::SReflectSystem::Init(false); }
};

// The style's declared fields must be exactly these 52 names, in this order, each with getIndex()
// equal to its position.
TEST_F(PaperStripStyleTest, KeysAreRegisteredInTheirStoredOrder) {
    const char* const keys[] = {"note_color",
                                "duplicate_note_color",
                                "note_size",
                                "extend_grids",
                                "big_header",
                                "header_height",
                                "title_offset",
                                "header_cut_line_margin",
                                "title_color",
                                "subtitle_color",
                                "interior_title",
                                "interior_title_color",
                                "interior_subtitle_color",
                                "include_note_names",
                                "notename_color",
                                "duplicate_notename_color",
                                "header_info_color",
                                "include_arrow",
                                "append_subtitle",
                                "page_size",
                                "auto_size",
                                "page_margin",
                                "strip_top_bottom_margin",
                                "strip_left_right_margin",
                                "background_color",
                                "include_big_page_number",
                                "big_page_number_color",
                                "include_section_line",
                                "section_line_font_color",
                                "group_lines",
                                "include_notes",
                                "splicing_type",
                                "overlap_height_grid",
                                "custom_watermark_enabled",
                                "custom_watermark",
                                "grid_line_style",
                                "grid_line_thickness",
                                "grid_line_color",
                                "beat_line_thickness",
                                "beat_line_color",
                                "v_line_thickness",
                                "v_line_color",
                                "group_line_thickness",
                                "group_line_color",
                                "section_line_thickness",
                                "section_line_color",
                                "bpm_and_time_signature_thickness",
                                "bpm_and_time_signature_color",
                                "comment_thickness",
                                "comment_color",
                                "cut_line_thickness",
                                "cut_line_color"};
    // The class is registered under its own name and derives from GeneratorStyle, so programs can
    // hold it as a base style.
    Orv::SClass* const record = GS_PaperStripMusicBox_Style::StaticClass();
    EXPECT_STREQ(record->getName(), "GS_PaperStripMusicBox_Style");
    EXPECT_TRUE(record->isDescendantOf(GeneratorStyle::StaticClass()));
    const Orv::SArray<Orv::SField*>& fields = record->getDeclaredFields();
    // ASSERT, not EXPECT, so the loop never indexes past the end of a shorter field list.
    ASSERT_EQ(fields.size(), 52);
    for (int i = 0; i < 52; ++i) {
        EXPECT_STREQ(fields[static_cast<unsigned>(i)]->getName(), keys[i]) << "index " << i;
        EXPECT_EQ(fields[static_cast<unsigned>(i)]->getIndex(), i);
    }
    // 6.0 is only field metadata: the range test reads 4.5 unchanged, so reading JSON does not
    // enforce this minimum.
    EXPECT_STREQ(record->getField("strip_top_bottom_margin")->getMetadata("minimum-value"), "6.0");
    // The display-name metadata must match its exact label string.
    EXPECT_STREQ(record->getField("note_size")->getMetadata("display-name"), "音符大小");
}

// These are the values a style has when no preset has touched it; the range tests rely on 48 and
// 2.25 as defaults.
TEST_F(PaperStripStyleTest, DefaultsOfAPlainStyle) {
    const GS_PaperStripMusicBox_Style style;
    EXPECT_EQ(style.note_color, Orv::SColorF::Black);
    // Colour channels are byte values over 255; for example, 0xd8 / 255 is about 0.847.
    EXPECT_EQ(style.duplicate_note_color, Orv::SColorF(0xd8 / 255.0f, 0x22 / 255.0f, 1.0f, 1.0f));
    EXPECT_EQ(style.section_line_color, Orv::SColorF(0.0f, 0xB4 / 255.0f, 1.0f, 1.0f));
    EXPECT_EQ(style.interior_title_color, Orv::SColorF(0.0f, 0.0f, 0.0f, 0.4f));
    EXPECT_EQ(style.grid_line_color, Orv::SColorF(0.55f, 0.55f, 0.55f, 1.0f));
    EXPECT_FLOAT_EQ(style.note_size, 2.25f);
    EXPECT_EQ(style.extend_grids, 4);
    EXPECT_FLOAT_EQ(style.header_height, 48.0f);
    EXPECT_FLOAT_EQ(style.title_offset, 16.0f);
    EXPECT_FLOAT_EQ(style.header_cut_line_margin, 12.0f);
    EXPECT_EQ(style.page_size.width, 210);
    EXPECT_EQ(style.page_size.height, 297);
    EXPECT_EQ(style.page_margin, Orv::SRectF(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(style.strip_top_bottom_margin, 8.0f);
    EXPECT_FLOAT_EQ(style.strip_left_right_margin, 6.0f);
    EXPECT_EQ(style.splicing_type, EDG_SplicingType::Flat);
    EXPECT_EQ(style.overlap_height_grid, 3);
    EXPECT_EQ(style.grid_line_style, EDG_LineStyle::Dashed);
    EXPECT_EQ(style.interior_title, EDG_InteriorTitle::Without);
    EXPECT_STREQ(style.custom_watermark.data(), "自定义水印");
    EXPECT_TRUE(style.group_lines.empty());
    // Four flags default on and two default off, checked together.
    EXPECT_TRUE(style.big_header && style.include_arrow && style.include_note_names && style.include_notes);
    EXPECT_FALSE(style.auto_size || style.custom_watermark_enabled);
}

// For the base instrument and each preset, the current and default styles carry the same values,
// are distinct objects, and resetStyle restores the preset's values.
TEST_F(PaperStripStyleTest, PresetsChangeTheDefaultStyleAndTheCurrentStyleFollows) {
    struct Case {
        const char* name;
        std::function<Instrument_PaperStripMusicBox*()> make;
        // Expected values per preset; `groups` is the preset's group_lines text, for example
        // "7,14" for the 20-note preset.
        float noteSize, lrMargin, titleOffset, headerHeight, cutMargin;
        const char* groups;
    };
    // The 15-note preset differs from the base instrument only in its cut-line margin, 10 instead
    // of 12.
    const Case cases[] = {
        {"custom", [] { return new Instrument_PaperStripMusicBox(); }, 2.25f, 6.0f, 16.0f, 48.0f, 12.0f, ""},
        {"15", [] { return new Instrument_Preset_PaperStripMusicBox_15Note(); }, 2.25f, 6.0f, 16.0f, 48.0f, 10.0f, ""},
        {"20", [] { return new Instrument_Preset_PaperStripMusicBox_20Note(); }, 2.6f, 6.5f, 20.0f, 45.0f, 12.0f,
         "7,14"},
        {"30", [] { return new Instrument_Preset_PaperStripMusicBox_30Note(); }, 2.25f, 6.0f, 16.0f, 48.0f, 12.0f,
         "6,12,18,24"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Instrument_PaperStripMusicBox, void (*)(Instrument_PaperStripMusicBox*)> instrument(
            c.make(), [](Instrument_PaperStripMusicBox* i) { i->destroy(); });
        // ASSERT_NE stops the case if the instrument's drawing generator is not a
        // DG_PaperStripMusicBox.
        auto* const generator = dynamic_cast<DG_PaperStripMusicBox*>(instrument->getDrawingGenerator());
        ASSERT_NE(generator, nullptr);
        EXPECT_EQ(generator->getInstrument(), instrument.get());
        // A preset's generator has exactly one program, and it is already current, unlike the one
        // made by name in ClassesMadeByName.
        ASSERT_EQ(generator->getPrograms().size(), 1);
        EXPECT_EQ(generator->getCurrentProgram(), generator->getPaperStripProgram());
        GeneratorProgram* const program = generator->getCurrentProgram();
        // Both the current and the default style are checked against the same preset values.
        for (GeneratorStyle* const base : {program->getStyle(), program->getDefaultStyle()}) {
            const auto* const style = dynamic_cast<GS_PaperStripMusicBox_Style*>(base);
            ASSERT_NE(style, nullptr);
            EXPECT_FLOAT_EQ(style->note_size, c.noteSize);
            EXPECT_FLOAT_EQ(style->strip_left_right_margin, c.lrMargin);
            EXPECT_FLOAT_EQ(style->title_offset, c.titleOffset);
            EXPECT_FLOAT_EQ(style->header_height, c.headerHeight);
            EXPECT_FLOAT_EQ(style->header_cut_line_margin, c.cutMargin);
            EXPECT_STREQ(style->group_lines.data(), c.groups);
        }
        // Separate objects, so editing the current style leaves the defaults intact for
        // resetStyle.
        EXPECT_NE(program->getStyle(), program->getDefaultStyle());

        // The user's changes go when the style is reset, back to the preset's values.
        auto* const current = dynamic_cast<GS_PaperStripMusicBox_Style*>(program->getStyle());
        current->header_cut_line_margin = 3.0f;
        current->group_lines = Orv::U8String("1,2,3");
        current->page_size = PaperSize(100, 100);
        // resetStyle writes the default values back into the same object, so `current` stays valid
        // and reads 10 or 12 again, the preset groups, and width 210.
        program->resetStyle();
        EXPECT_FLOAT_EQ(current->header_cut_line_margin, c.cutMargin);
        EXPECT_STREQ(current->group_lines.data(), c.groups);
        EXPECT_EQ(current->page_size.width, 210);
    }
}

// Serialises a style with non-default values, reads it into a fresh style, and checks the values
// survive.
TEST_F(PaperStripStyleTest, EveryKeyReadsBackFromItsJson) {
    GS_PaperStripMusicBox_Style changed;
    // A multi-line, non-ASCII string must come back byte for byte.
    changed.append_subtitle = Orv::U8String("第一行\nsecond line");
    changed.page_size = PaperSize(297, 420);
    changed.page_margin = Orv::SRectF(1.0f, 2.0f, 3.0f, 4.5f);
    changed.splicing_type = EDG_SplicingType::Arrow;
    changed.grid_line_style = EDG_LineStyle::SolidLine;
    changed.interior_title = EDG_InteriorTitle::EveryPage;
    changed.note_color = Orv::SColorF(0.25f, 0.5f, 0.75f, 0.5f);
    changed.extend_grids = 9;
    changed.auto_size = true;
    changed.group_lines = Orv::U8String("2,4");
    changed.cut_line_thickness = 0.3f;

    SJsonTree tree(changed.serialize(false));
    ASSERT_NE(tree.get(), nullptr);
    // cut_line_color was never changed, yet its key must be present, so unchanged fields are
    // written too.
    for (const char* key :
         {"append_subtitle", "page_size", "page_margin", "splicing_type", "note_color", "cut_line_color"}) {
        EXPECT_NE(tree->getKey(key), nullptr) << key;
    }
    GS_PaperStripMusicBox_Style read;
    read.unserialize(tree.get());
    EXPECT_STREQ(read.append_subtitle.data(), "第一行\nsecond line");
    EXPECT_EQ(read.page_size.width, 297);
    EXPECT_EQ(read.page_size.height, 420);
    EXPECT_EQ(read.page_margin, Orv::SRectF(1.0f, 2.0f, 3.0f, 4.5f));
    EXPECT_EQ(read.splicing_type, EDG_SplicingType::Arrow);
    EXPECT_EQ(read.grid_line_style, EDG_LineStyle::SolidLine);
    EXPECT_EQ(read.interior_title, EDG_InteriorTitle::EveryPage);
    // Colour channels are compared within 0.01, not exactly.
    EXPECT_NEAR(read.note_color.r, 0.25f, 0.01f);
    EXPECT_NEAR(read.note_color.a, 0.5f, 0.01f);
    EXPECT_EQ(read.extend_grids, 9);
    EXPECT_TRUE(read.auto_size);
    EXPECT_STREQ(read.group_lines.data(), "2,4");
    EXPECT_FLOAT_EQ(read.cut_line_thickness, 0.3f);
}

// A generator made by name has one program and a styled PDF program; a program made by name alone
// has no style and lays out no pages.
TEST_F(PaperStripStyleTest, ClassesMadeByName) {
    const Owned made = MakeByName("DG_PaperStripMusicBox");
    auto* const generator = dynamic_cast<DG_PaperStripMusicBox*>(made.get());
    ASSERT_NE(generator, nullptr);
    ASSERT_EQ(generator->getPrograms().size(), 1);
    // Without an instrument, no program is current, although getPaperStripProgram() still returns
    // the one program.
    EXPECT_EQ(generator->getCurrentProgram(), nullptr);
    GP_PaperStripMusicBox_PDFProgram* const program = generator->getPaperStripProgram();
    ASSERT_NE(program, nullptr);
    EXPECT_NE(dynamic_cast<GS_PaperStripMusicBox_Style*>(program->getStyle()), nullptr);
    EXPECT_NE(dynamic_cast<GS_PaperStripMusicBox_Style*>(program->getDefaultStyle()), nullptr);
    EXPECT_STREQ(program->getSuffix().data(), "pdf");
    EXPECT_STREQ(program->getDisplayName().data(), "PDF");

    // A program made without a generator has no style at all.
    const Owned bare = MakeByName("GP_PaperStripMusicBox_PDFProgram");
    auto* const plain = dynamic_cast<GP_PaperStripMusicBox_PDFProgram*>(bare.get());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getStyle(), nullptr);
    plain->generator(); // no generator, no project: nothing to lay out
    EXPECT_EQ(plain->getPages().size(), 0);
    // The program itself declares exactly two fields, and only subtitle carries multi-line
    // metadata.
    const Orv::SArray<Orv::SField*>& fields = GP_PaperStripMusicBox_PDFProgram::StaticClass()->getDeclaredFields();
    ASSERT_EQ(fields.size(), 2);
    EXPECT_STREQ(fields[0]->getName(), "title");
    EXPECT_STREQ(fields[1]->getName(), "subtitle");
    EXPECT_STREQ(fields[1]->getMetadata("multi-line"), "true");

    // A style made by name starts from the same defaults as one built directly.
    const Owned style = MakeByName("GS_PaperStripMusicBox_Style");
    ASSERT_NE(dynamic_cast<GS_PaperStripMusicBox_Style*>(style.get()), nullptr);
    EXPECT_FLOAT_EQ(dynamic_cast<GS_PaperStripMusicBox_Style*>(style.get())->note_size, 2.25f);
}

} // namespace
} // namespace Qvk::StripTest
