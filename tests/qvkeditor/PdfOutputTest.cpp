// Writing generator pages as PDF: the document that outside tools read back, exact geometry of the drawing
// operators, write failures.

#include "PaperStripTestProject.h"

#include "orvapp/image/SImage.h"
#include "orvcore/image/SBitmap.h"
#include "orvcore/math/SColor.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_15Note.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_20Note.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_30Note.h"

#include <cstdio>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <cstdlib>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Qvk::StripTest {
namespace {

struct Output {
    int status = -1;
    std::string text;
};

// Runs a fixed command line built from tool names and this test's own temporary paths.
Output RunTool(const std::string& command) {
    Output output;
    FILE* const pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    char buffer[4096];
    size_t read = 0;
    while ((read = fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
        output.text.append(buffer, read);
    }
    const int status = pclose(pipe);
    output.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

bool HaveTool(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string TempPath(const std::string& name) {
    return testing::TempDir() + "qvk_pdf_" + std::to_string(getpid()) + "_" + name;
}

std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

bool FileExists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The document's content streams in readable form (uncompressed by qpdf).
std::string Uncompressed(const std::string& pdf) {
    const std::string plain = pdf + ".qdf";
    RunTool("qpdf --qdf --object-streams=disable " + Quoted(pdf) + " " + Quoted(plain));
    std::string text = ReadFile(plain);
    std::remove(plain.c_str());
    return text;
}

// A PDF program whose pages a test fills directly.
class PagesProgram : public Generator_PDFProgram {
public:
    std::function<void(PagesProgram&)> fill;

    Page* addPage(float width, float height) { return newPage(Orv::SVec2(width, height)); }

protected:
    void onGenerator() override {
        if (fill) {
            fill(*this);
        }
    }
};

class PdfOutputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Orv::SReflectSystem::Init(false); }

    void SetUp() override {
        if (!HaveTool("qpdf") || !HaveTool("pdfinfo") || !HaveTool("pdftotext")) {
            GTEST_SKIP() << "qpdf and poppler-utils are needed";
        }
    }
};

TEST_F(PdfOutputTest, PresetStripsBecomeDocumentsThatToolsRead) {
    struct Case {
        const char* name;
        std::function<Instrument_PaperStripMusicBox*()> make;
        int pages;
        const char* unitLabel;
    };
    const Case cases[] = {
        {"15", [] { return new Instrument_Preset_PaperStripMusicBox_15Note(); }, 1, "8mm"},
        {"20", [] { return new Instrument_Preset_PaperStripMusicBox_20Note(); }, 1, "7mm"}, // the toolkit truncates 7.5
        {"30", [] { return new Instrument_Preset_PaperStripMusicBox_30Note(); }, 2, "8mm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StripProject strip(c.make());
        strip.project.setTitle(Orv::U8String("八音盒之歌 Song"));
        strip.project.setSubtitle(Orv::U8String("副标题"));
        strip.addNote(60, 0);
        strip.addNote(72, 9600);
        strip.project.reorder();
        const std::string path = TempPath(std::string("preset") + c.name + ".pdf");
        ASSERT_TRUE(strip.generator()->save(Orv::U8String(path.c_str())));
        EXPECT_EQ(strip.program()->getPages().size(), c.pages);

        const Output check = RunTool("qpdf --check " + Quoted(path));
        EXPECT_EQ(check.status, 0) << check.text;
        const Output info = RunTool("pdfinfo " + Quoted(path));
        EXPECT_TRUE(std::regex_search(info.text, std::regex("Pages:\\s+" + std::to_string(c.pages) + "\n")))
            << info.text;
        EXPECT_TRUE(std::regex_search(info.text, std::regex(R"(Page size:\s+595\.276 x 841\.89 pts \(A4\))")));
        EXPECT_TRUE(std::regex_search(info.text, std::regex(R"(Producer:\s+Quavertonwick)")));
        const Output text = RunTool("pdftotext -enc UTF-8 " + Quoted(path) + " -");
        for (const char* expected :
             {"八音盒之歌 Song", "副标题", "BPM=120", "2 Notes /", c.unitLabel, "quavertonwick.example"}) {
            EXPECT_NE(text.text.find(expected), std::string::npos) << expected << "\n" << text.text;
        }
        // Droid Sans Fallback has no Latin letters: they are set in the companion font instead of as boxes.
        if (HaveTool("pdffonts") &&
            std::string(Generator_PDFProgram::FontFile().data()).find("DroidSans") != std::string::npos &&
            FileExists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) {
            const std::string fonts = RunTool("pdffonts " + Quoted(path)).text;
            EXPECT_NE(fonts.find("DroidSansFallback"), std::string::npos) << fonts;
            EXPECT_NE(fonts.find("DejaVuSans"), std::string::npos) << fonts;
        }
        // The rotated piece number comes back without its blanks.
        EXPECT_TRUE(std::regex_search(text.text, std::regex("第\\s*1\\s*页"))) << text.text;
        std::remove(path.c_str());
    }
}

// The printed header reads the strip's exact length: ten notes over nine quarters of 8 mm are 7.20 cm (in
// floats 7.1999998, which a cutting formatter printed as 7.19).
TEST_F(PdfOutputTest, PrintedHeaderReadsTheExactLength) {
    StripProject strip(new Instrument_Preset_PaperStripMusicBox_30Note());
    const uint32_t keys[] = {48, 50, 55, 57, 59, 60, 62, 64, 65, 66};
    for (int i = 0; i < 10; ++i) {
        strip.addNote(keys[i], 96 * i);
    }
    strip.project.reorder();
    ASSERT_EQ(strip.project.getEndTick(false), 864u);
    const std::string path = TempPath("length.pdf");
    ASSERT_TRUE(strip.generator()->save(Orv::U8String(path.c_str())));
    const Output text = RunTool("pdftotext -enc UTF-8 " + Quoted(path) + " -");
    EXPECT_NE(text.text.find("10 Notes / 7.20 cm"), std::string::npos) << text.text;
    std::remove(path.c_str());
}

TEST_F(PdfOutputTest, RenderedPageShowsTheHoles) {
    if (!HaveTool("pdftoppm")) {
        GTEST_SKIP() << "pdftoppm is needed";
    }
    StripProject strip(new Instrument_Preset_PaperStripMusicBox_15Note());
    strip.addNote(60, 0);   // centre (6, 56) mm
    strip.addNote(84, 960); // centre (34, 136) mm
    strip.project.reorder();
    const std::string path = TempPath("render.pdf");
    ASSERT_TRUE(strip.generator()->save(Orv::U8String(path.c_str())));
    const std::string prefix = TempPath("render");
    ASSERT_EQ(RunTool("pdftoppm -png -r 50 -f 1 -l 1 -singlefile " + Quoted(path) + " " + Quoted(prefix)).status, 0);
    Orv::SBitmap bitmap;
    ASSERT_TRUE(bitmap.loadFromFile(Orv::U8String((prefix + ".png").c_str())));
    // 50 dpi: 210 x 297 mm is 413.4 x 584.6 pixels, 1 mm = 1.9685 pixels.
    EXPECT_NEAR(bitmap.getWidth(), 413.4, 1.0);
    EXPECT_NEAR(bitmap.getHeight(), 584.6, 1.0);
    const auto grey = [&](float xMm, float yMm) {
        const int x = static_cast<int>(xMm * 50.0f / 25.4f);
        const int y = static_cast<int>(yMm * 50.0f / 25.4f);
        const unsigned char* pixel = bitmap.getPixelPtr(x, y);
        return (pixel[0] + pixel[1] + pixel[2]) / 3;
    };
    EXPECT_LT(grey(6.0f, 56.0f), 80);
    EXPECT_LT(grey(34.0f, 136.0f), 80);
    // Between the hole columns and the grid lines the paper stays light.
    EXPECT_GT(grey(7.0f, 58.0f), 180);
    EXPECT_GT(grey(33.0f, 130.0f), 180);
    // Outside the strip, right of the first piece.
    EXPECT_GT(grey(100.0f, 150.0f), 200);
    std::remove(path.c_str());
    std::remove((prefix + ".png").c_str());
}

// The ink of `text` drawn by FreeType from the font file the PDF embeds, at `pixels` per em: the text as the
// font itself draws it, every glyph whole. -1 when the font cannot be read.
double FontInk(const std::string& font, const char32_t* text, unsigned pixels) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        return -1.0;
    }
    double ink = -1.0;
    FT_Face face = nullptr;
    if (FT_New_Face(library, font.c_str(), 0, &face) == 0) {
        ink = 0.0;
        FT_Set_Pixel_Sizes(face, 0, pixels);
        for (const char32_t* c = text; *c != 0; ++c) {
            if (FT_Load_Char(face, *c, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0) {
                ink = -1.0;
                break;
            }
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            for (unsigned y = 0; y < bitmap.rows; ++y) {
                for (unsigned x = 0; x < bitmap.width; ++x) {
                    ink += bitmap.buffer[y * bitmap.pitch + x] / 255.0;
                }
            }
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return ink;
}

TEST_F(PdfOutputTest, EveryGlyphOfATextIsWhole) {
    if (!HaveTool("pdftoppm")) {
        GTEST_SKIP() << "pdftoppm is needed";
    }
    // Most CJK glyphs of the font are made of parts; a part left out of the embedded font prints as a
    // missing stroke (the first two of these lost about a third of their ink).
    PagesProgram program;
    program.fill = [](PagesProgram& p) {
        Page* page = p.addPage(150.0f, 60.0f);
        page->addText(Orv::SColorF::Black, Orv::SColorF::Transparent, Orv::U8String("摇篮曲"), 20,
                      Orv::SVec2(10.0f, 10.0f), 0.0f, Orv::SVec2(0.0f, 0.0f));
    };
    const std::string path = TempPath("glyphs.pdf");
    ASSERT_TRUE(program.save(Orv::U8String(path.c_str())));
    const std::string prefix = TempPath("glyphs");
    constexpr int Dpi = 127; // 20 mm is 100 pixels a em
    ASSERT_EQ(
        RunTool("pdftoppm -png -gray -r " + std::to_string(Dpi) + " -singlefile " + Quoted(path) + " " + Quoted(prefix))
            .status,
        0);
    Orv::SBitmap bitmap;
    ASSERT_TRUE(bitmap.loadFromFile(Orv::U8String((prefix + ".png").c_str())));
    double printed = 0.0;
    for (unsigned y = 0; y < bitmap.getHeight(); ++y) {
        for (unsigned x = 0; x < bitmap.getWidth(); ++x) {
            const unsigned char* pixel = bitmap.getPixelPtr(static_cast<int>(x), static_cast<int>(y));
            printed += (255 - (pixel[0] + pixel[1] + pixel[2]) / 3) / 255.0;
        }
    }
    const double drawn = FontInk(Generator_PDFProgram::FontFile().data(), U"摇篮曲", 100);
    ASSERT_GT(drawn, 0.0) << Generator_PDFProgram::FontFile().data();
    EXPECT_NEAR(printed / drawn, 1.0, 0.05) << printed << " printed, " << drawn << " drawn by the font";
    std::remove(path.c_str());
    std::remove((prefix + ".png").c_str());
}

TEST_F(PdfOutputTest, ExactGeometryOfTheDrawingOperators) {
    static Orv::SImage image;
    image.resize(2, 2);
    image.fillColor(Orv::SColor(255, 0, 0, 128));
    PagesProgram program;
    program.fill = [](PagesProgram& p) {
        Page* page = p.addPage(210.0f, 297.0f);
        page->addLine(Orv::SColorF(0.0f, 0.0f, 0.0f, 1.0f), 0.5f, Orv::SVec2(10.0f, 10.0f), Orv::SVec2(20.0f, 10.0f),
                      1.5f, 1.0f);
        page->addLine(Orv::SColorF(0.0f, 0.0f, 0.0f, 0.5f), 0.5f, Orv::SVec2(10.0f, 20.0f), Orv::SVec2(20.0f, 20.0f),
                      1.5f, 0.0f);
        page->addSolidRect(Orv::SColorF(1.0f, 1.0f, 1.0f, 1.0f), Orv::SVec2(0.0f, 0.0f), Orv::SVec2(10.0f, 20.0f));
        page->addSolidEllipse(Orv::SColorF(0.0f, 0.0f, 1.0f, 1.0f), Orv::SVec2(50.0f, 50.0f), Orv::SVec2(4.0f, 2.0f));
        page->addImage(&image, 0.5f, Orv::SVec2(100.0f, 100.0f), Orv::SVec2(10.0f, 10.0f));
        page->addImage(&image, 1.0f, Orv::SVec2(120.0f, 100.0f), Orv::SVec2(10.0f, 10.0f));
        page->addText(Orv::SColorF::Black, Orv::SColorF::White, Orv::U8String("AB\nCD"), 4, Orv::SVec2(30.0f, 40.0f),
                      0.0f, Orv::SVec2(0.0f, 0.0f));
        page->addText(Orv::SColorF::Transparent, Orv::SColorF::Transparent, Orv::U8String("hidden"), 4,
                      Orv::SVec2(30.0f, 60.0f), 90.0f, Orv::SVec2(0.0f, 0.0f));
        p.addPage(100.0f, 50.0f);
    };
    const std::string path = TempPath("geometry.pdf");
    DrawingGenerator::GGuidCallback = [] { return Orv::U8String("author-id-7"); };
    const bool saved = program.save(Orv::U8String(path.c_str()));
    DrawingGenerator::GGuidCallback = nullptr;
    ASSERT_TRUE(saved);
    EXPECT_EQ(RunTool("qpdf --check " + Quoted(path)).status, 0);
    const Output info = RunTool("pdfinfo -f 1 -l 2 " + Quoted(path));
    EXPECT_TRUE(std::regex_search(info.text, std::regex(R"(Author:\s+author-id-7)"))) << info.text;
    EXPECT_TRUE(std::regex_search(info.text, std::regex(R"(Page\s+1 size:\s+595\.276 x 841\.89 pts)"))) << info.text;
    EXPECT_TRUE(std::regex_search(info.text, std::regex(R"(Page\s+2 size:\s+283\.465 x 141\.732 pts)"))) << info.text;

    const std::string content = Uncompressed(path);
    // Dashed line: pattern (4.25, 2.83) points; from (28.35, 813.54) to (56.69, 813.54).
    EXPECT_TRUE(std::regex_search(content, std::regex(R"(\[4\.25\d* 2\.83\d*\] 0 d)"))) << content;
    EXPECT_TRUE(std::regex_search(content, std::regex(R"(28\.34\d* 813\.54\d* m\s+56\.69\d* 813\.54\d* l\s+S)")));
    // A dash with no gap is solid.
    EXPECT_TRUE(std::regex_search(
        content, std::regex(R"(\[\] 0 d\s+/E\d+ gs\s+0 0 0 RG\s+1\.41\d* w\s+28\.34\d* 785\.19\d* m)")))
        << content;
    // Filled rectangle and ellipse.
    EXPECT_TRUE(std::regex_search(content, std::regex(R"(0 785\.19\d* 28\.34\d* 56\.69\d* re\s+f)")));
    EXPECT_NE(content.find(" c\n"), std::string::npos); // the ellipse's Bezier curves
    // Text: the first baseline 1.2 line heights below the position, the second one line height lower.
    const float size = 4.0f * 2.8346457f;
    const float top = 841.89f - 40.0f * 2.8346457f;
    std::smatch match;
    ASSERT_TRUE(std::regex_search(
        content, match, std::regex(R"(1 -?0 -?0 1 85\.03\d* ([0-9.]+) Tm\s+(/F\d+ [0-9.]+ Tf\s+)?<[0-9A-F]+> Tj)")));
    EXPECT_NEAR(std::stof(match[1].str()), top - 1.2f * size, 0.02f);
    // One embedded image and its mask for two image shapes of the same picture.
    if (HaveTool("pdfimages")) {
        const Output images = RunTool("pdfimages -list " + Quoted(path));
        int rows = 0;
        std::istringstream lines(images.text);
        for (std::string line; std::getline(lines, line);) {
            rows += line.find("image") != std::string::npos || line.find("smask") != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(rows, 4) << images.text; // each shape lists the image and its soft mask, both the same objects
        EXPECT_EQ(std::regex_search(images.text, std::regex(R"(\n\s*1\s+\d+\s+image)")), true) << images.text;
    }
    const Output text = RunTool("pdftotext " + Quoted(path) + " -");
    EXPECT_NE(text.text.find("AB"), std::string::npos);
    EXPECT_NE(text.text.find("hidden"), std::string::npos);
    std::remove(path.c_str());
}

// The writer keeps libharu's parsed fonts from one document to the next: the glyphs another document used in
// between must not reach the next one, which is byte for byte what it was.
TEST_F(PdfOutputTest, ADocumentIsTheSameWhateverWasWrittenBefore) {
    StripProject lullaby(new Instrument_Preset_PaperStripMusicBox_30Note());
    lullaby.project.setTitle(Orv::U8String("摇篮曲"));
    lullaby.addNote(60, 0);
    lullaby.addNote(64, 480);
    lullaby.project.reorder();
    StripProject other(new Instrument_Preset_PaperStripMusicBox_15Note());
    other.project.setTitle(Orv::U8String("雪花飘飘 Quick Fox"));
    other.project.setSubtitle(Orv::U8String("冬天的歌 Jumps Over"));
    other.addNote(72, 0);
    other.project.reorder();

    const std::string first = TempPath("same_first.pdf");
    const std::string between = TempPath("same_between.pdf");
    const std::string again = TempPath("same_again.pdf");
    ASSERT_TRUE(lullaby.generator()->save(Orv::U8String(first.c_str())));
    ASSERT_TRUE(other.generator()->save(Orv::U8String(between.c_str())));
    ASSERT_TRUE(lullaby.generator()->save(Orv::U8String(again.c_str())));
    const std::string before = ReadFile(first);
    EXPECT_FALSE(before.empty());
    EXPECT_NE(before, ReadFile(between));
    EXPECT_TRUE(before == ReadFile(again)) << "the second document differs from the first";
    const Output text = RunTool("pdftotext -enc UTF-8 " + Quoted(between) + " -");
    EXPECT_NE(text.text.find("雪花飘飘 Quick Fox"), std::string::npos) << text.text;
    for (const std::string& path : {first, between, again}) {
        std::remove(path.c_str());
    }
}

TEST_F(PdfOutputTest, NoPagesWriteNoDocument) {
    PagesProgram program;
    const std::string path = TempPath("empty.pdf");
    std::remove(path.c_str());
    EXPECT_FALSE(program.save(Orv::U8String(path.c_str())));
    EXPECT_FALSE(FileExists(path));
    EXPECT_FALSE(program.getNotice().empty()) << "the user is told why";
}

TEST_F(PdfOutputTest, WriteFailuresAreReportedAsFailures) {
    PagesProgram program;
    program.fill = [](PagesProgram& p) { p.addPage(210.0f, 297.0f); };
    const std::string missingFolder = TempPath("no_such_folder") + "/strip.pdf";
    EXPECT_FALSE(program.save(Orv::U8String(missingFolder.c_str())));
    EXPECT_FALSE(FileExists(missingFolder));
    EXPECT_FALSE(program.save(Orv::U8String(testing::TempDir().c_str()))); // a folder
    if (FileExists("/dev/full")) {
        EXPECT_FALSE(program.save(Orv::U8String("/dev/full")));
    }
}

} // namespace
} // namespace Qvk::StripTest
