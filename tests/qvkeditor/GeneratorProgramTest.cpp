/*
 * Tests the generator-program layer, in which a DrawingGenerator holds registered GeneratorProgram
 * objects, selects one by index, and passes generator() and save() on to the selected one. Each
 * registered program holds a working style and a separate default style, both made by
 * onCreateStyle. Three local classes stand in for concrete ones. WideStyle adds one reflected int
 * so that a style reset can be seen, CountingProgram counts its runs and saves and lays out a
 * fixed number of pages, and TestGenerator registers N such programs from its constructor. The
 * reflection system is initialised once for the suite before any test runs.
 */
#include "qvkeditor/generator/GeneratorProgram.h"
#include "qvkeditor/generator/DrawingGenerator.h"
#include "qvkeditor/generator/GeneratorStyle.h"
#include "qvkeditor/generator/Generator_PDFProgram.h"
#include "qvkeditor/generator/PaperSize.h"
#include "qvkeditor/instrument/Instrument.h"
#include "qvkeditor/project/Project.h"

#include "orvcore/reflect/SClassFactory.h"
#include "orvcore/reflect/SReflectSystem.h"
#include "tests/qvkeditor/TestProject.h"

#include <gtest/gtest.h>

namespace Qvk::GeneratorTest {

// A style with one reflected field, so that resetting can be seen.
class WideStyle : public GeneratorStyle {
    ORV_REFLECT_BODY(WideStyle);

public:
    // Both styles start at 10, and the reset test overwrites them with 70 and 3, so this starting
    // value is never asserted.
    int32_t m_width = 10;
};

ORV_REFLECT_CLASS(WideStyle, GeneratorStyle)
ORV_REFLECT_FIELDS(WideStyle) {
    ORV_FIELD(m_width);
}

// A PDF program that lays out as many pages as it was asked for, counting its runs.
class CountingProgram : public Generator_PDFProgram {
public:
    explicit CountingProgram(DrawingGenerator* generator, int pages)
        : Generator_PDFProgram(generator), m_pages(pages) {}

    int runs = 0;
    int saves = 0;

    // Counts the call and succeeds for any non-empty path. This lets SaveGoesToTheSelectedProgram
    // tell which program was asked, without writing a file.
    bool save(const Orv::U8String& path) override {
        ++saves;
        return !path.empty();
    }

protected:
    // Makes both the working style and the default style WideStyle objects, as
    // RegisteringGivesTwoDistinctStylesFromTheProgram checks.
    GeneratorStyle* onCreateStyle() override { return new WideStyle(); }

    void onGenerator() override {
        ++runs;
        for (int i = 0; i < m_pages; ++i) {
            Page* page = newPage(Orv::SVec2(210.0f, 297.0f));
            // The rectangle's x is the run number and its y is the page index. After two runs,
            // every page with x == 2 shows that the first run's pages were dropped.
            page->addSolidRect(Orv::SColorF(0.0f, 0.0f, 0.0f, 1.0f), Orv::SVec2(runs, i), Orv::SVec2(1.0f, 1.0f));
        }
    }

private:
    int m_pages;
};

// A generator that registers its programs the way concrete generators do.
class TestGenerator : public DrawingGenerator {
public:
    // Each program is given this generator as its owner before it is registered.
    explicit TestGenerator(int programs = 1, int pages = 2) {
        for (int i = 0; i < programs; ++i) {
            registerGeneratorProgram(new CountingProgram(this, pages));
        }
    }

    // Registers a bare GeneratorProgram, whose style the tests expect to be a plain
    // GeneratorStyle.
    void registerPlain() { registerGeneratorProgram(new GeneratorProgram(this)); }

    // The static_cast is unchecked, so this is only valid for indices that hold a CountingProgram:
    // those registered by the constructor, not by registerPlain.
    CountingProgram* program(unsigned index) { return static_cast<CountingProgram*>(getPrograms()[index]); }
};

using QvkTesting::TestProject;

class GeneratorProgramTest : public ::testing::Test {
protected:
    // Runs once before this suite's tests, because name lookups in the class factory need the
    // records registered.
    static void SetUpTestSuite() { Orv::SReflectSystem::Init(false); }
};

TEST_F(GeneratorProgramTest, CurrentProgramIsNullOutsideTheList) {
    TestGenerator generator(1);
    struct Case {
        int index;
        bool selected;
    };
    // With one program, the indices -1, 1, 5 and -7 are stored unchanged yet select nothing; only
    // 0 resolves to the program.
    for (const Case c : {Case{-1, false}, Case{1, false}, Case{5, false}, Case{-7, false}, Case{0, true}}) {
        generator.setProgram(c.index);
        EXPECT_EQ(generator.getCurrentProgramIndex(), c.index);
        EXPECT_EQ(generator.getCurrentProgram(), c.selected ? generator.program(0) : nullptr) << c.index;
    }
}

TEST_F(GeneratorProgramTest, NewGeneratorHasNothingSelectedAndDoesNothing) {
    DrawingGenerator generator;
    EXPECT_TRUE(generator.getPrograms().empty());
    EXPECT_EQ(generator.getCurrentProgramIndex(), -1);
    EXPECT_EQ(generator.getCurrentProgram(), nullptr);
    EXPECT_EQ(generator.getInstrument(), nullptr);
    // With no programs and index -1, generating must do nothing and saving must report failure.
    generator.generator();
    EXPECT_FALSE(generator.save(Orv::U8String("/tmp/never-written.pdf")));
}

TEST_F(GeneratorProgramTest, RegisteringGivesTwoDistinctStylesFromTheProgram) {
    TestGenerator generator(1);
    generator.registerPlain();
    ASSERT_EQ(generator.getPrograms().size(), 2);

    CountingProgram* counting = generator.program(0);
    EXPECT_EQ(counting->getDrawingGenerator(), &generator);
    ASSERT_NE(counting->getStyle(), nullptr);
    ASSERT_NE(counting->getDefaultStyle(), nullptr);
    // Style and default style are separate objects, so editing one cannot alter the other.
    EXPECT_NE(counting->getStyle(), counting->getDefaultStyle());
    EXPECT_EQ(counting->getStyle()->getClass(), WideStyle::StaticClass());
    EXPECT_EQ(counting->getDefaultStyle()->getClass(), WideStyle::StaticClass());

    GeneratorProgram* plain = generator.getPrograms()[1];
    ASSERT_NE(plain->getStyle(), nullptr);
    EXPECT_EQ(plain->getStyle()->getClass(), GeneratorStyle::StaticClass());
    // The plain program also gets two distinct styles once registered, unlike the unregistered
    // program in the next test.
    EXPECT_NE(plain->getStyle(), plain->getDefaultStyle());
}

TEST_F(GeneratorProgramTest, BaseProgramAnswersEmptyAndSavesNothing) {
    // An unregistered program has no owner and no styles, and its name and suffix are empty.
    GeneratorProgram program;
    EXPECT_EQ(program.getStyle(), nullptr);
    EXPECT_EQ(program.getDefaultStyle(), nullptr);
    EXPECT_EQ(program.getDrawingGenerator(), nullptr);
    EXPECT_EQ(program.getProject(), nullptr);
    EXPECT_TRUE(program.getDisplayName().empty());
    EXPECT_TRUE(program.getSuffix().empty());
    EXPECT_FALSE(program.save(Orv::U8String("/tmp/never-written")));
    program.generator();
    program.resetStyle(); // no styles: nothing to do

    Generator_PDFProgram pdf;
    EXPECT_STREQ(pdf.getDisplayName().data(), "PDF");
    EXPECT_STREQ(pdf.getSuffix().data(), "pdf");
    EXPECT_TRUE(pdf.getPages().empty());
    // A PDF program with no generator lays out no pages.
    pdf.generator();
    EXPECT_TRUE(pdf.getPages().empty());
}

TEST_F(GeneratorProgramTest, EachRunReplacesThePagesOfThePreviousRun) {
    TestGenerator generator(1, 3);
    generator.setProgram(0);
    generator.generator();
    // After two runs, runs is 2 and the page count is still 3, not 6.
    generator.generator();

    CountingProgram* program = generator.program(0);
    EXPECT_EQ(program->runs, 2);
    ASSERT_EQ(program->getPages().size(), 3);
    for (const Generator_PDFProgram::Page* page : program->getPages()) {
        EXPECT_EQ(page->size, Orv::SVec2(210.0f, 297.0f));
        ASSERT_EQ(page->getShapes().size(), 1);
        const auto* rect = dynamic_cast<const GeneratorGraph::Shape_Rect*>(page->getShapes()[0]);
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(rect->position.x, 2.0f); // laid out by the second run
    }
}

TEST_F(GeneratorProgramTest, SaveGoesToTheSelectedProgram) {
    TestGenerator generator(2);
    generator.setProgram(1);
    EXPECT_TRUE(generator.save(Orv::U8String("out.pdf")));
    EXPECT_EQ(generator.program(0)->saves, 0);
    EXPECT_EQ(generator.program(1)->saves, 1);
}

TEST_F(GeneratorProgramTest, ResetStyleCopiesTheDefaultStyle) {
    TestGenerator generator(1);
    CountingProgram* program = generator.program(0);
    auto* style = static_cast<WideStyle*>(program->getStyle());
    auto* defaults = static_cast<WideStyle*>(program->getDefaultStyle());
    // The distinct values 70 and 3 show which way the copy went.
    defaults->m_width = 70;
    style->m_width = 3;

    program->resetStyle();
    EXPECT_EQ(style->m_width, 70);
    EXPECT_EQ(program->getStyle(), style); // the same object, refilled
}

TEST_F(GeneratorProgramTest, SetProgramMarksTheInstrumentsProjectModified) {
    TestProject project;
    auto* instrument = new Instrument();
    project.setInstrument(instrument);
    // Created with new and released with destroy(), the object model's release call, rather than
    // with delete.
    auto* generator = new TestGenerator(1);
    generator->setInstrument(instrument);

    project.clearModified();
    generator->setProgram(7); // out of range is stored all the same
    EXPECT_TRUE(project.isModified());
    EXPECT_EQ(generator->getCurrentProgram(), nullptr);
    // The program reaches the project through its generator and that generator's instrument.
    EXPECT_EQ(generator->program(0)->getProject(), &project);
    generator->destroy();

    TestGenerator loose(1); // no instrument: nothing to mark
    loose.setProgram(0);
    EXPECT_EQ(loose.program(0)->getProject(), nullptr);
}

TEST_F(GeneratorProgramTest, ClassesAreRegisteredAndCreatedByName) {
    struct Case {
        const char* name;
        const char* parent;
    };
    // Each class must be known to the factory by name and report the expected parent. The instance
    // it produces must point back to the same record.
    for (const Case c : {Case{"DrawingGenerator", "SDynamicObject"}, Case{"GeneratorProgram", "SDynamicObject"},
                         Case{"GeneratorStyle", "SDynamicObject"}, Case{"Generator_PDFProgram", "GeneratorProgram"},
                         Case{"PaperSize", "SSize"}}) {
        Orv::SClass* record = nullptr;
        ASSERT_TRUE(Orv::SClassFactory::IsClassExist(c.name, &record)) << c.name;
        ASSERT_NE(record->getParent(), nullptr);
        EXPECT_STREQ(record->getParent()->getName(), c.parent) << c.name;
        Orv::SDynamicObject* object = record->newInstance();
        ASSERT_NE(object, nullptr) << c.name;
        EXPECT_EQ(object->getClass(), record);
        object->destroy();
    }

    // A PDF program made by the factory has no generator, so, like the base program, it has no
    // style.
    Orv::SDynamicObject* made = Orv::SClassFactory::GetClass("Generator_PDFProgram")->newInstance();
    auto* pdf = dynamic_cast<Generator_PDFProgram*>(made);
    ASSERT_NE(pdf, nullptr);
    EXPECT_EQ(pdf->getStyle(), nullptr);
    EXPECT_EQ(pdf->getDrawingGenerator(), nullptr);
    made->destroy();
}

TEST_F(GeneratorProgramTest, PaperSizeHasTheTextFormOfASize) {
    // The text form is width,height with no spaces, and fromString parses that same form back.
    EXPECT_STREQ(PaperSize(210, 297).toString().data(), "210,297");
    PaperSize size;
    EXPECT_EQ(size.width, 0);
    EXPECT_EQ(size.height, 0);
    EXPECT_TRUE(size.fromString(Orv::U8String("148,210")));
    EXPECT_EQ(size, Orv::SSize(148, 210));
    EXPECT_EQ(size.getClass(), PaperSize::StaticClass());
}

} // namespace Qvk::GeneratorTest
