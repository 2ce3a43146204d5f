// Strip styles that cannot print are refused before any page is made, naming the field and its largest value
// that prints; every other style gives a PDF in which every note's hole lies on a page (read back from the
// PDF itself). The PDF's fonts read in poppler without a warning. Whatever is not drawn says why in a notice
// for the user, and a PDF without a page is never written.

#include "PaperStripTestProject.h"

#include "orvcore/reflect/EFieldType.h"
#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SField.h"
#include "orvcore/reflect/SReflectSystem.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_15Note.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_30Note.h"
#include "tests/support/TestFiles.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Qvk::StripTest {
namespace {

using TestSupport::CapturedLog;
using TestSupport::FindTool;
using TestSupport::TempDir;

// PDF user space has 72 points to the inch and an inch is 25.4 mm, so this is about 2.8346 points
// per millimetre; an A4 width of 595.28 points divides down to 210 mm.
constexpr float PointsPerMm = 72.0f / 25.4f;

// Runs a tool (no shell); its standard output and error together.
std::string ToolOutput(const std::vector<std::string>& arguments, const TempDir& dir, int* status = nullptr) {
    const std::string output = dir.file("tool-output.txt");
    // Spawn sends both output streams into the one file, and WaitExit gives back the tool's exit
    // status, which callers receive only if they pass a status pointer.
    const int exit = TestSupport::WaitExit(TestSupport::Spawn(arguments, {}, output.c_str()));
    if (status != nullptr) {
        *status = exit;
    }
    return TestSupport::ReadWholeFile(output);
}

// One filled ellipse found in the PDF, with its page counted from 1 and its position turned from
// PDF points into millimetres measured from the top.
struct PdfHole {
    int page = 0;
    float x = 0.0f, y = 0.0f; // centre, mm from the page's top-left corner
    float radius = 0.0f;      // mm
};

// One page's MediaBox in millimetres; ReadHoles stores these in file order, so the box for page n
// is expected at index n - 1.
struct PdfPage {
    float width = 0.0f, height = 0.0f; // mm
};

// A PDF number as qpdf writes them in content streams: an optional minus, then digits and points.
bool IsPdfNumber(std::string_view token) {
    // A single leading minus is stripped first, so "-12.5" passes, while "-" alone and operators
    // such as "m" or "c" leave a non-digit or nothing and fail.
    if (!token.empty() && token.front() == '-') {
        token.remove_prefix(1);
    }
    // Only digits and points may remain, so exponent forms and names are rejected.
    return !token.empty() && token.find_first_not_of("0123456789.") == std::string_view::npos;
}

// The text's tokens between white space.
std::vector<std::string_view> Tokens(std::string_view text) {
    // Tokens are views into the caller's text and stay valid only while that text lives; for "1 0
    // m" the result is "1", "0", "m", with repeated white space skipped.
    std::vector<std::string_view> tokens;
    const char* const space = " \t\r\n\f";
    for (size_t start = text.find_first_not_of(space); start != std::string_view::npos;) {
        // find_first_of returns npos for the last token, and min turns that into the text's end so
        // substr takes the rest.
        const size_t stop = std::min(text.find_first_of(space, start), text.size());
        tokens.push_back(text.substr(start, stop - start));
        start = text.find_first_not_of(space, stop);
    }
    return tokens;
}

// The page boxes "/MediaBox [ 0 0 width height ]" in the order they stand, in points.
std::vector<std::pair<float, float>> MediaBoxes(const std::string& text) {
    std::vector<std::pair<float, float>> boxes;
    const std::string key = "/MediaBox";
    // Each search resumes after the key just handled, so every "/MediaBox" is visited once, in the
    // order it appears.
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + key.size())) {
        const size_t open = text.find_first_not_of(" \t\r\n", at + key.size());
        // A key that is not followed by an opening bracket, such as an indirect reference to a
        // box, is skipped rather than read.
        if (open == std::string::npos || text[open] != '[') {
            continue;
        }
        const size_t close = text.find(']', open);
        // With no closing bracket left anywhere, no later box can be complete either, so the scan
        // stops.
        if (close == std::string::npos) {
            break;
        }
        const std::vector<std::string_view> values = Tokens(std::string_view(text).substr(open + 1, close - open - 1));
        // Only boxes that start at 0 0 are taken, since then the last two numbers are the width
        // and height; any other box is dropped.
        if (values.size() == 4 && values[0] == "0" && values[1] == "0" && IsPdfNumber(values[2]) &&
            IsPdfNumber(values[3])) {
            boxes.emplace_back(std::stof(std::string(values[2])), std::stof(std::string(values[3])));
        }
    }
    return boxes;
}

// The filled ellipses of every page (the only ellipses a strip has are its holes) and the page sizes, read
// from the document's content streams as qpdf writes them uncompressed.
bool ReadHoles(const std::string& pdf, const TempDir& dir, std::vector<PdfPage>& pages, std::vector<PdfHole>& holes) {
    // qpdf's QDF mode with object streams off writes the content streams uncompressed and marks
    // each page's contents with a comment, which the loop below looks for.
    const std::string plain = dir.file("plain.pdf");
    // qpdf exits with 3 when it only warns.
    const int status = TestSupport::RunTool({FindTool("qpdf"), "--qdf", "--object-streams=disable", pdf, plain});
    // Exit status 3 still leaves a usable file, so only other non-zero statuses fail the test.
    if (status != 0 && status != 3) {
        ADD_FAILURE() << "qpdf exit status " << status;
        return false;
    }
    const std::string text = TestSupport::ReadWholeFile(plain);
    for (const auto& [width, height] : MediaBoxes(text)) {
        pages.push_back({width / PointsPerMm, height / PointsPerMm});
    }
    // Page markers are searched in order, 1, 2, 3 and so on, and the loop ends at the first page
    // number with no marker.
    size_t position = 0;
    for (int page = 1;; ++page) {
        const size_t start = text.find("%% Contents for page " + std::to_string(page), position);
        if (start == std::string::npos) {
            break;
        }
        // A page's tokens run up to the next page's marker or, on the last page, to the end of the
        // file.
        size_t stop = text.find("%% Contents for page " + std::to_string(page + 1), start);
        stop = stop == std::string::npos ? text.size() : stop;
        const std::vector<std::string_view> tokens = Tokens(std::string_view(text).substr(start, stop - start));
        // When the file has fewer MediaBoxes than pages, the height is 0, so every hole on that
        // page gets a negative y and fails the range checks later.
        const float pageHeight = pages.size() >= static_cast<size_t>(page) ? pages[page - 1].height : 0.0f;
        // libharu draws an ellipse as a move and four Bezier curves, then the fill: "x y m", four times
        // "x1 y1 x2 y2 x3 y3 c", "f".
        constexpr size_t Length = 3 + 4 * 7 + 1;
        // The lambda checks the 31 tokens before the fill: positions 2 and 9, 16, 23, 30 must be
        // the operators "m" and "c", and every other position must be a number.
        const auto isEllipse = [&](size_t first) {
            for (size_t k = 0; k < Length - 1; ++k) {
                const std::string_view token = tokens[first + k];
                // The move takes 3 tokens and each curve 7, so an operator falls at k = 2 and then
                // at every k for which (k - 2) is a multiple of 7.
                const bool operatorSlot = k == 2 || (k > 2 && (k - 2) % 7 == 0);
                if (operatorSlot ? token != (k == 2 ? "m" : "c") : !IsPdfNumber(token)) {
                    return false;
                }
            }
            // Both the nonzero fill "f" and the even-odd fill "f*" count; a stroked curve does not
            // count as a hole.
            const std::string_view fill = tokens[first + Length - 1];
            return fill == "f" || fill == "f*";
        };
        for (size_t first = 0; first + Length <= tokens.size(); ++first) {
            if (!isEllipse(first)) {
                continue;
            }
            // The curves end at the ellipse's four extreme points.
            float xs[4], ys[4];
            for (size_t k = 0; k < 4; ++k) {
                // For curve k, its end point x3 y3 lies 3 + 7k + 4 and 3 + 7k + 5 tokens past the
                // start of the ellipse.
                xs[k] = std::stof(std::string(tokens[first + 3 + 7 * k + 4]));
                ys[k] = std::stof(std::string(tokens[first + 3 + 7 * k + 5]));
            }
            // The centre is the middle of the extremes; extremes at 136.06 and 147.40 points give
            // 141.73 points, which is 50 mm.
            const float x = (*std::min_element(xs, xs + 4) + *std::max_element(xs, xs + 4)) / 2.0f;
            const float y = (*std::min_element(ys, ys + 4) + *std::max_element(ys, ys + 4)) / 2.0f;
            // The radius comes from the horizontal extent only, which is enough for circular
            // holes.
            const float radius = (*std::max_element(xs, xs + 4) - *std::min_element(xs, xs + 4)) / 2.0f;
            // PDF y grows upward from the bottom edge, so y is subtracted from the page height; a
            // centre 100 mm up an A4 page of 297 mm becomes 197 mm from the top.
            holes.push_back({page, x / PointsPerMm, pageHeight - y / PointsPerMm, radius / PointsPerMm});
            // Together with the loop's own increment, this moves past all 32 tokens of the
            // ellipse, so its curves are not read again.
            first += Length - 1;
        }
        // The next marker search starts just past this page's marker.
        position = start + 1;
    }
    // A file in which no MediaBox was found counts as unreadable, even if holes were collected.
    return !pages.empty();
}

// The fixture guards only the TEST_F cases, which read PDFs back with external tools; the
// PaperStripNotice tests below run without it.
class PaperStripPrintableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP in SetUp stops the test body from running, so machines without these tools
        // report a skip rather than a failure.
        if (FindTool("qpdf").empty() || FindTool("pdffonts").empty() || FindTool("pdftotext").empty()) {
            GTEST_SKIP() << "qpdf and poppler-utils are needed";
        }
    }
};

// The style fields a refusal may name, to set them to the value it gives.
void SetField(GS_PaperStripMusicBox_Style& style, const std::string& field, float value) {
    // The names match the field text a refusal message puts after "the largest"; a name not listed
    // here fails the test instead of being ignored.
    if (field == "strip_left_right_margin") {
        style.strip_left_right_margin = value;
    } else if (field == "strip_top_bottom_margin") {
        style.strip_top_bottom_margin = value;
    } else if (field == "header_height") {
        style.header_height = value;
    } else if (field == "note_size") {
        style.note_size = value;
    } else if (field == "overlap_height_grid") {
        // The float from the message is truncated to an integer, so "20" or "20.0" both give 20
        // grid steps.
        style.overlap_height_grid = static_cast<int32_t>(value);
    } else if (field == "page_margin.left") {
        style.page_margin.left = value;
    } else if (field == "page_margin.top") {
        style.page_margin.top = value;
    } else if (field == "page_margin.right") {
        style.page_margin.right = value;
    } else if (field == "page_margin.bottom") {
        style.page_margin.bottom = value;
    } else {
        ADD_FAILURE() << "a refusal names " << field;
    }
}

// Each case either has to be refused with no file written, or has to save a PDF in which every
// hole lies on its page; a refused case is then retried at the value the refusal names.
TEST_F(PaperStripPrintableTest, EveryHostileStyleIsRefusedOrPrintsEveryHole) {
    using Change = std::function<void(GS_PaperStripMusicBox_Style&)>;
    struct Case {
        const char* name;
        Change change;
        bool refused;
    };
    using S = GS_PaperStripMusicBox_Style;
    // The refused flag pins each case's outcome; pairs such as 5 mm versus 4 mm holes, or 95 mm
    // versus 60 mm side margins, sit on both sides of a limit.
    const Case cases[] = {
        {"top margin 300 mm", [](S& s) { s.page_margin.top = 300.0f; }, true},
        {"bottom margin 300 mm", [](S& s) { s.page_margin.bottom = 300.0f; }, true},
        {"left margin 300 mm", [](S& s) { s.page_margin.left = 300.0f; }, true},
        {"right margin 300 mm", [](S& s) { s.page_margin.right = 300.0f; }, true},
        {"all margins 1000 mm", [](S& s) { s.page_margin = Orv::SRectF(1000, 1000, 1000, 1000); }, true},
        {"left margin 175 mm", [](S& s) { s.page_margin.left = 175.0f; }, true},
        {"strip side margin 1000 mm", [](S& s) { s.strip_left_right_margin = 1000.0f; }, true},
        {"strip side margin 95 mm", [](S& s) { s.strip_left_right_margin = 95.0f; }, true},
        {"strip side margin 60 mm", [](S& s) { s.strip_left_right_margin = 60.0f; }, false},
        {"strip side margin 0", [](S& s) { s.strip_left_right_margin = 0.0f; }, false},
        {"piece margin 1000 mm", [](S& s) { s.strip_top_bottom_margin = 1000.0f; }, true},
        {"piece margin 140 mm", [](S& s) { s.strip_top_bottom_margin = 140.0f; }, true},
        {"piece margin 100 mm", [](S& s) { s.strip_top_bottom_margin = 100.0f; }, false},
        {"header 100000 mm", [](S& s) { s.header_height = 100000.0f; }, true},
        {"header 280 mm", [](S& s) { s.header_height = 280.0f; }, true},
        {"header 200 mm", [](S& s) { s.header_height = 200.0f; }, false},
        {"no header, top margin 280 mm",
         [](S& s) {
             s.big_header = false;
             s.page_margin.top = 280.0f;
         },
         true},
        {"hole 100 mm", [](S& s) { s.note_size = 100.0f; }, true},
        {"hole 5 mm", [](S& s) { s.note_size = 5.0f; }, true},
        {"hole 4 mm", [](S& s) { s.note_size = 4.0f; }, false},
        {"hole 0.1 mm", [](S& s) { s.note_size = 0.1f; }, false},
        {"bevel overlap of 100 grid steps",
         [](S& s) {
             s.splicing_type = EDG_SplicingType::Bevel;
             s.overlap_height_grid = 100;
         },
         true},
        {"arrow overlap of 70 grid steps",
         [](S& s) {
             s.splicing_type = EDG_SplicingType::Arrow;
             s.overlap_height_grid = 70;
         },
         true},
        {"arrow overlap of 20 grid steps",
         [](S& s) {
             s.splicing_type = EDG_SplicingType::Arrow;
             s.overlap_height_grid = 20;
         },
         false},
        {"flat cuts with an overlap of 100 grid steps", [](S& s) { s.overlap_height_grid = 100; }, false},
        {"pages of 10 x 10 mm", [](S& s) { s.page_size = PaperSize(10, 10); }, true},
        {"pages of 30 x 297 mm", [](S& s) { s.page_size = PaperSize(30, 297); }, true},
        {"pages of 210 x 60 mm", [](S& s) { s.page_size = PaperSize(210, 60); }, true},
        {"pages of 210 x 120 mm", [](S& s) { s.page_size = PaperSize(210, 120); }, false},
        {"pages of 5080 x 5080 mm", [](S& s) { s.page_size = PaperSize(5080, 5080); }, false},
        {"single page with side margins of 1000 mm",
         [](S& s) {
             s.auto_size = true;
             s.strip_left_right_margin = 1000.0f;
         },
         false},
        {"single page with a header of 100000 mm",
         [](S& s) {
             s.auto_size = true;
             s.header_height = 100000.0f;
         },
         true},
        {"single page with margins of 1000 mm",
         [](S& s) {
             s.auto_size = true;
             s.page_margin = Orv::SRectF(1000, 1000, 1000, 1000);
         },
         true},
        {"title and cut far off", [](S& s) { s.title_offset = s.header_cut_line_margin = 100000.0f; }, false},
        {"lines 100 mm thick", [](S& s) { s.grid_line_thickness = s.cut_line_thickness = 100.0f; }, false},
        {"longest extension", [](S& s) { s.extend_grids = 16; }, false},
    };
    // One temporary directory serves every case; the PDF and qpdf's output are overwritten each
    // time.
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new project, so a style change never carries over into the next
        // case.
        StripProject strip(new Instrument_Preset_PaperStripMusicBox_15Note());
        // Notes every 40 mm over about 1.3 m: several pieces and pages, the last note at the very end.
        const uint32_t keys[] = {60, 62, 64, 65, 67};
        int notes = 0;
        // A step of 480 ticks up to 15360 gives 33 notes, with the keys taken in turn from the
        // five listed.
        for (int tick = 0, i = 0; tick <= 96 * 160; tick += 96 * 5, ++i, ++notes) {
            strip.addNote(keys[i % 5], tick);
        }
        c.change(strip.style());
        // The style change and reorder come before saving, so the layout sees the final project.
        strip.project.reorder();
        const std::string path = dir.file("strip.pdf");
        // Removing the old file means the existence check below reflects this save alone.
        std::filesystem::remove(path);
        bool saved = false;
        const std::string log = CapturedLog([&] { saved = strip.generator()->save(Orv::U8String(path.c_str())); });
        // The refusal is read after the save, once the program has decided whether the style can
        // print.
        const std::string refusal = strip.program()->getRefusal().data();
        if (c.refused) {
            EXPECT_FALSE(saved);
            EXPECT_FALSE(std::filesystem::exists(path));
            EXPECT_EQ(strip.program()->getPages().size(), 0);
            EXPECT_NE(refusal.find("nothing was generated"), std::string::npos) << log;
            EXPECT_NE(log.find(refusal), std::string::npos) << log;
            // The value it names prints.
            std::smatch match;
            // From "the largest page_margin.top that prints is 229.0 mm", match 1 is
            // "page_margin.top" and match 2 is "229.0".
            if (std::regex_search(refusal, match, std::regex(R"(the largest (\S+) that prints is ([0-9.]+))"))) {
                SetField(strip.style(), match[1], std::stof(match[2]));
                // Saving again at the named value has to succeed and clear the refusal, and the
                // hole checks below then run on that second PDF.
                ASSERT_TRUE(strip.generator()->save(Orv::U8String(path.c_str()))) << refusal;
                EXPECT_TRUE(strip.program()->getRefusal().empty()) << strip.program()->getRefusal().data();
            } else {
                // A refusal that names no largest value has to be a lower limit or the auto_size
                // rule, and such a case skips the PDF checks.
                EXPECT_TRUE(refusal.find("must be at least") != std::string::npos ||
                            refusal.find("auto_size must be off") != std::string::npos)
                    << refusal;
                continue;
            }
        } else {
            ASSERT_TRUE(saved) << log;
            EXPECT_TRUE(refusal.empty()) << refusal;
        }
        std::vector<PdfPage> pages;
        std::vector<PdfHole> holes;
        ASSERT_TRUE(ReadHoles(path, dir, pages, holes));
        // There has to be at least one hole per note; more are allowed.
        EXPECT_GE(holes.size(), static_cast<size_t>(notes)) << pages.size() << " pages";
        for (const PdfHole& hole : holes) {
            ASSERT_LE(static_cast<size_t>(hole.page), pages.size());
            // Holes carry 1-based page numbers, so index page - 1 is used, after the bound check
            // above.
            const PdfPage& page = pages[static_cast<size_t>(hole.page - 1)];
            EXPECT_GE(hole.x, 0.0f) << hole.page;
            EXPECT_GE(hole.y, 0.0f) << hole.page;
            EXPECT_LE(hole.x, page.width) << hole.page;
            EXPECT_LE(hole.y, page.height) << hole.page;
            // 2.01 mm leaves a hundredth of a millimetre above 2 mm, which is half of 4 mm, the
            // largest note_size the refusal test names.
            EXPECT_LE(hole.radius, 2.01f) << hole.page; // never the discs of an oversized hole
        }
    }
}

// Each case pins the exact refusal text written to the log, and each has a single note so that
// nothing but the style blocks the layout.
TEST_F(PaperStripPrintableTest, RefusalsNameTheFieldAndTheLargestValueThatPrints) {
    struct Case {
        std::function<void(GS_PaperStripMusicBox_Style&)> change;
        const char* message;
    };
    const Case cases[] = {
        {[](GS_PaperStripMusicBox_Style& s) { s.strip_left_right_margin = 1000.0f; },
         "strip_left_right_margin = 1000.0 mm is too large; the largest strip_left_right_margin that prints is 91.0 "
         "mm"},
        {[](GS_PaperStripMusicBox_Style& s) { s.page_margin.top = 300.0f; },
         "page_margin.top = 300.0 mm is too large; the largest page_margin.top that prints is 229.0 mm"},
        {[](GS_PaperStripMusicBox_Style& s) { s.note_size = 100.0f; },
         "note_size = 100.00 mm reaches past the neighbouring key's column, 2.00 mm away; the largest note_size that "
         "prints is 4.00 mm"},
        {[](GS_PaperStripMusicBox_Style& s) { s.page_size = PaperSize(10, 297); }, "page_size.width must be at least"},
    };
    for (const Case& c : cases) {
        StripProject strip(new Instrument_Preset_PaperStripMusicBox_15Note());
        strip.addNote(60, 0);
        c.change(strip.style());
        // generate() lays out pages without saving; a refused style has to leave no page at all.
        const std::string log = CapturedLog([&] { strip.generate(); });
        EXPECT_EQ(strip.program()->getPages().size(), 0);
        EXPECT_NE(log.find(c.message), std::string::npos) << log;
        // The message has to arrive under the PDF program's log prefix.
        EXPECT_NE(log.find("GP_PaperStripMusicBox_PDFProgram: "), std::string::npos) << log;
    }
}

// The style clamps itself here, with no project or program involved.
TEST_F(PaperStripPrintableTest, HoldingANoteSizeToTheBoxsKeyPitch) {
    GS_PaperStripMusicBox_Style style;
    style.note_size = 100.0f;
    // With both bounds and a key pitch of 2 mm, holdToRanges lowers note_size from 100 to 4 and
    // returns one line per field it changed.
    Orv::SArray<Orv::U8String> changes = style.holdToRanges(GS_PaperStripMusicBox_Style::Bounds::Both, 2.0f);
    EXPECT_FLOAT_EQ(style.note_size, 4.0f); // reaching the neighbouring key's column, not past it
    ASSERT_EQ(changes.size(), 1);
    // rfind with position 0 checks that the text starts with "note_size:".
    EXPECT_EQ(std::string(changes[0].data()).rfind("note_size:", 0), 0u);
    // Within that, and without a pitch, it stays.
    style.note_size = 3.5f;
    EXPECT_EQ(style.holdToRanges(GS_PaperStripMusicBox_Style::Bounds::Both, 2.0f).size(), 0);
    style.note_size = 50.0f;
    // Called without a pitch, holdToRanges has no column to hold note_size to, so 50 mm remains.
    EXPECT_EQ(style.holdToRanges().size(), 0);
    EXPECT_FLOAT_EQ(style.note_size, 50.0f);
}

// A title mixing CJK and Latin text has to come out with embedded fonts that poppler reads cleanly
// and text that extracts back in UTF-8.
TEST_F(PaperStripPrintableTest, PopplerReadsTheFontsWithoutAWarningAndTheTextExtracts) {
    TempDir dir;
    StripProject strip(new Instrument_Preset_PaperStripMusicBox_30Note());
    strip.project.setTitle(Orv::U8String("八音盒之歌 Song"));
    strip.addNote(60, 0);
    // The second note lies 9600 ticks later, so the strip reaches past a single point.
    strip.addNote(72, 9600);
    strip.project.reorder();
    const std::string path = dir.file("fonts.pdf");
    ASSERT_TRUE(strip.generator()->save(Orv::U8String(path.c_str())));
    int status = -1;
    // pdffonts lists the embedded fonts; a warning or error in its combined output fails the test.
    const std::string fonts = ToolOutput({"pdffonts", path}, dir, &status);
    EXPECT_EQ(status, 0) << fonts;
    EXPECT_EQ(fonts.find("Warning"), std::string::npos) << fonts;
    EXPECT_EQ(fonts.find("Error"), std::string::npos) << fonts;
    // The font has to be embedded as CID TrueType.
    EXPECT_NE(fonts.find("CID TrueType"), std::string::npos) << fonts;
    // The "-" argument makes pdftotext write the extracted text to standard output, which
    // ToolOutput captures.
    const std::string text = ToolOutput({"pdftotext", "-enc", "UTF-8", path, "-"}, dir, &status);
    EXPECT_EQ(status, 0) << text;
    EXPECT_EQ(text.find("Warning"), std::string::npos) << text;
    EXPECT_EQ(text.find("Error"), std::string::npos) << text;
    // The title has to extract back in full; the note count follows from the two notes added
    // above, and no tempo is set here.
    for (const char* expected : {"八音盒之歌 Song", "BPM=120", "2 Notes /", "quavertonwick.example"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    // The page label may extract with spaces between its characters, so the pattern accepts white
    // space around the number.
    EXPECT_TRUE(std::regex_search(text, std::regex("第\\s*1\\s*页"))) << text;
}

// A drawing the layout refuses, or one with nothing to draw, leaves a notice for the user: one short sentence
// in the program's language naming the value to change; the developer detail goes to the log.

constexpr float PdfSide = GS_PaperStripMusicBox_Style::MaxPdfPageSide;

// A notice is for the user: short, no key names of the style, no English developer text.
void ExpectUserNotice(const std::string& notice, const std::string& log) {
    // The notice is the user-facing text, while the log holds the developer text.
    EXPECT_FALSE(notice.empty()) << log;
    // The limit is in UTF-8 bytes, so a notice of CJK characters at three bytes each stays under
    // about 53 characters.
    EXPECT_LT(notice.size(), 160u) << notice;
    // An underscore would mean a style key name such as note_size had leaked into the notice.
    EXPECT_EQ(notice.find('_'), std::string::npos) << notice;
    // "the " catches English developer sentences such as the refusal messages above.
    EXPECT_EQ(notice.find("the "), std::string::npos) << notice;
    // The log carries the detail, never the notice's own text.
    EXPECT_EQ(log.find(notice), std::string::npos) << "the notice stays out of the log: " << notice;
}

// The strip of a few notes on the 15-note box.
struct Strip15 : StripProject {
    // Eight notes spaced 96 ticks apart, with keys cycling upward from 60 through five keys.
    Strip15() : StripProject(new Instrument_Preset_PaperStripMusicBox_15Note()) {
        for (int i = 0; i < 8; ++i) {
            addNote(60 + (i % 5), i * 96);
        }
    }
};

TEST(PaperStripNotice, EveryNumberOfTheStyleDrawsPrintablePagesOrSaysWhyNot) {
    // Reflection has to be set up before StaticClass lists the style's fields.
    Orv::SReflectSystem::Init(false); // the fields are listed before any project is made
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Negative values, zero, tiny, huge, infinite and NaN values are all tried on every float
    // field.
    const float floats[] = {-5.0f, 0.0f, 1e-3f, 1e4f, 1e30f, inf, nan, -inf};
    // For integer fields the extremes of int32_t are included; both convert through double
    // exactly.
    const int32_t ints[] = {-5, 0, 100000, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()};

    // Every reflected number, and the parts of the page size and margins.
    struct Target {
        std::string name;
        std::function<void(GS_PaperStripMusicBox_Style&, double)> set;
        bool integer;
    };
    std::vector<Target> targets;
    // Only Float and Int fields become targets; fields of other types, such as the rectangle and
    // page size, are added by hand below.
    for (Orv::SField* field : GS_PaperStripMusicBox_Style::StaticClass()->getFields()) {
        const Orv::EFieldType type = field->getType();
        if (type == Orv::EFieldType::Float) {
            targets.push_back({field->getName(),
                               [field](GS_PaperStripMusicBox_Style& s, double v) {
                                   *static_cast<float*>(field->getAddr(&s)) = static_cast<float>(v);
                               },
                               false});
        } else if (type == Orv::EFieldType::Int) {
            targets.push_back({field->getName(),
                               [field](GS_PaperStripMusicBox_Style& s, double v) {
                                   *static_cast<int32_t*>(field->getAddr(&s)) = static_cast<int32_t>(v);
                               },
                               true});
        }
    }
    // This guards against reflection finding too few fields, which would let the sweep pass while
    // testing little.
    ASSERT_GE(targets.size(), 14u);
    // The four sides share the name "page_margin", so the trace tells them apart only by value and
    // order.
    for (float Orv::SRectF::*side :
         {&Orv::SRectF::left, &Orv::SRectF::top, &Orv::SRectF::right, &Orv::SRectF::bottom}) {
        targets.push_back({"page_margin",
                           [side](GS_PaperStripMusicBox_Style& s, double v) { s.page_margin.*side = float(v); },
                           false});
    }
    targets.push_back(
        {"page_size.width", [](GS_PaperStripMusicBox_Style& s, double v) { s.page_size.width = int32_t(v); }, true});
    targets.push_back(
        {"page_size.height", [](GS_PaperStripMusicBox_Style& s, double v) { s.page_size.height = int32_t(v); }, true});

    // Every target is tried with every value, both with paged output and with auto_size on.
    for (const Target& target : targets) {
        std::vector<double> values;
        if (target.integer) {
            values.assign(std::begin(ints), std::end(ints));
        } else {
            values.assign(std::begin(floats), std::end(floats));
        }
        for (bool single : {false, true}) {
            for (const double value : values) {
                SCOPED_TRACE(target.name + " = " + std::to_string(value) + (single ? " (single page)" : ""));
                // A new strip for each value keeps every earlier value from leaking into the next
                // run.
                Strip15 strip;
                strip.style().auto_size = single;
                target.set(strip.style(), value);
                const std::string log = CapturedLog([&] { strip.generate(); });
                const Orv::SArray<Page*>& pages = strip.program()->getPages();
                const std::string notice = strip.program()->getNotice().data();
                // With no page, the program has to say why in a notice; no other outcome is
                // accepted.
                if (pages.empty()) {
                    ExpectUserNotice(notice, log);
                    continue;
                }
                // Pages and a notice never appear together.
                EXPECT_TRUE(notice.empty()) << notice;
                // Each page has to be at least 1 unit and at most MaxPdfPageSide on both sides.
                for (const Page* page : pages) {
                    EXPECT_GE(page->size.x, 1.0f);
                    EXPECT_GE(page->size.y, 1.0f);
                    EXPECT_LE(page->size.x, PdfSide);
                    EXPECT_LE(page->size.y, PdfSide);
                }
            }
        }
    }
}

TEST(PaperStripNotice, NoticesNameTheValueToChange) {
    struct Case {
        const char* name;
        std::function<void(StripProject&)> change;
        const char* notice; // a part of the notice
    };
    // Each notice fragment is checked only as a substring of the notice.
    const Case cases[] = {
        {"holes of 1e308 mm", [](StripProject& s) { s.style().note_size = 1e30f; }, "音符大小"},
        {"holes of 100 mm", [](StripProject& s) { s.style().note_size = 100.0f; }, "音符大小超出音列间距"},
        {"top margin 300 mm", [](StripProject& s) { s.style().page_margin.top = 300.0f; }, "页边距（上）超出纸张"},
        {"side margins of 1000 mm", [](StripProject& s) { s.style().strip_left_right_margin = 1000.0f; }, "左右边距"},
        {"pages 10 mm wide", [](StripProject& s) { s.style().page_size = PaperSize(10, 297); }, "页面宽度"},
        {"pages 0 mm high", [](StripProject& s) { s.style().page_size = PaperSize(210, 0); }, "页面大小"},
        {"pages of 6000 mm", [](StripProject& s) { s.style().page_size = PaperSize(6000, 297); }, "PDF"},
        {"quarter-note unit length 0",
         [](StripProject& s) {
             // This cast relies on the 15-note preset being an Instrument_PaperStripMusicBox.
             auto& box = static_cast<Instrument_PaperStripMusicBox&>(*s.project.getInstrument());
             box.quarter_note_unit_length = 0.0f;
         },
         "四分音符单位长度"},
        {"wheel spacing -2",
         [](StripProject& s) {
             auto& box = static_cast<Instrument_PaperStripMusicBox&>(*s.project.getInstrument());
             box.ratchet_spacing = -2.0f;
         },
         "拨轮间距"},
        {"no channel takes part", [](StripProject& s) { s.channel->setParticipateGenerate(false); }, "参与图纸生成"},
        {"single page with a header of 100 m",
         [](StripProject& s) {
             s.style().auto_size = true;
             s.style().header_height = 100000.0f;
         },
         "标题高度超出纸张"},
    };
    // Each case starts from a new Strip15, so only its own change blocks the layout.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Strip15 strip;
        c.change(strip);
        const std::string log = CapturedLog([&] { strip.generate(); });
        EXPECT_EQ(strip.program()->getPages().size(), 0);
        const std::string notice = strip.program()->getNotice().data();
        EXPECT_NE(notice.find(c.notice), std::string::npos) << notice;
        ExpectUserNotice(notice, log);
        // Detail goes to the log under the program's prefix, while ExpectUserNotice keeps the
        // notice itself out of the log.
        EXPECT_NE(log.find("GP_PaperStripMusicBox_PDFProgram: "), std::string::npos) << "detail in the log: " << log;
    }

    // A custom strip of all 128 keys is wider than an A4 page.
    auto* wide = new Instrument_PaperStripMusicBox();
    // Every one of the 128 entries is set to 1, so every key is enabled in the custom range.
    int8_t every[128];
    std::fill(std::begin(every), std::end(every), int8_t(1));
    wide->getRange().setValue(every);
    StripProject strip(wide);
    strip.addNote(60, 0);
    const std::string log = CapturedLog([&] { strip.generate(); });
    // With all keys, the strip is too wide for the page, and the layout gives no page.
    EXPECT_EQ(strip.program()->getPages().size(), 0);
    EXPECT_NE(std::string(strip.program()->getNotice().data()).find("页面宽度不足"), std::string::npos)
        << strip.program()->getNotice().data();

    // A drawable strip has no notice.
    Strip15 fine;
    // A plain Strip15 with the default style draws pages and leaves the notice empty.
    fine.generate();
    EXPECT_GT(fine.program()->getPages().size(), 0);
    EXPECT_TRUE(fine.program()->getNotice().empty());
}

// Saving with nothing to draw has to fail without creating the file, and the same program has to
// save once there is something to draw.
TEST(PaperStripNotice, NothingToDrawWritesNoFile) {
    TempDir dir;
    const std::string path = dir.file("empty.pdf");
    Strip15 strip;
    strip.channel->setParticipateGenerate(false);
    // saved starts true, so the test sees the false that save itself returns.
    bool saved = true;
    const std::string log = CapturedLog([&] { saved = strip.generator()->save(Orv::U8String(path.c_str())); });
    EXPECT_FALSE(saved);
    EXPECT_FALSE(std::filesystem::exists(path));
    // The log has to say that no page was made, while the user gets the notice.
    EXPECT_NE(log.find("no page"), std::string::npos) << log;
    EXPECT_FALSE(strip.program()->getNotice().empty());

    // Once a channel takes part again, the same program writes the file.
    strip.channel->setParticipateGenerate(true);
    // The save has to lay the pages out again, since the file now appears and the earlier notice
    // is cleared.
    EXPECT_TRUE(strip.generator()->save(Orv::U8String(path.c_str())));
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_TRUE(strip.program()->getNotice().empty());
}

} // namespace
} // namespace Qvk::StripTest
