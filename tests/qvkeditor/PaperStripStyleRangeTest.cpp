// Hostile drawing styles: values read from JSON are held to their ranges, values set directly that would lose
// notes are raised or refused with a message, and no page that PDF cannot hold is saved.

#include "PaperStripTestProject.h"

#include "orvcore/error/SException.h"
#include "orvcore/json/SJson.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_15Note.h"
#include "tests/support/TestFiles.h"

#include <filesystem>
#include <limits>
#include <memory>
#include <set>
#include <string>

namespace Qvk::StripTest {
namespace {

using TestSupport::CapturedLog;

// Lets unique_ptr free a parsed JSON tree through destroyTree() instead of delete, so the tree is
// released even when the assertion in Read returns early from its lambda.
struct TreeDeleter {
    void operator()(Orv::SJson* node) const { node->destroyTree(); }
};
using SJsonTree = std::unique_ptr<Orv::SJson, TreeDeleter>;

// Runs SReflectSystem::Init(false) once, before the suite's first test builds or reads any style.
class PaperStripStyleRangeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Orv::SReflectSystem::Init(false); }
};

// Reads `json` into a default style; the log goes to `log`.
GS_PaperStripMusicBox_Style Read(const std::string& json, std::string& log) {
    // Starts from the defaults, so every key missing from `json` keeps its default and only the
    // named key can change.
    GS_PaperStripMusicBox_Style style;
    // CapturedLog runs the lambda and returns what was logged during it; the tests search this
    // text for the field a warning names.
    log = CapturedLog([&] {
        Orv::SException error;
        SJsonTree tree(Orv::SJson::CreateFromString(Orv::U8String(json.c_str()), &error));
        // A failed ASSERT here leaves only the lambda, so Read still returns the default style and
        // the test records the failure.
        ASSERT_NE(tree.get(), nullptr) << json;
        // Range holding happens during this call: an out-of-range value is replaced by its bound
        // and a warning is logged.
        style.unserialize(tree.get());
    });
    return style;
}

// Each row sets one key outside its range, then checks both the stored value and that the warning
// names the field.
TEST_F(PaperStripStyleRangeTest, ValuesReadFromJsonAreHeldToTheirRanges) {
    using Get = std::function<double(const GS_PaperStripMusicBox_Style&)>;
    // `logged` is searched with a trailing colon, so nested members must be named as a dotted path
    // such as "page_size.width:".
    struct Case {
        const char* json;
        Get get;
        double expected;
        const char* logged; // the field named in the warning
    };
    const auto overlap = [](const GS_PaperStripMusicBox_Style& s) { return s.overlap_height_grid; };
    const auto extend = [](const GS_PaperStripMusicBox_Style& s) { return s.extend_grids; };
    const auto header = [](const GS_PaperStripMusicBox_Style& s) { return s.header_height; };
    const auto topBottom = [](const GS_PaperStripMusicBox_Style& s) { return s.strip_top_bottom_margin; };
    const auto leftRight = [](const GS_PaperStripMusicBox_Style& s) { return s.strip_left_right_margin; };
    const auto hole = [](const GS_PaperStripMusicBox_Style& s) { return s.note_size; };
    const auto grid = [](const GS_PaperStripMusicBox_Style& s) { return s.grid_line_thickness; };
    const auto width = [](const GS_PaperStripMusicBox_Style& s) { return s.page_size.width; };
    const auto height = [](const GS_PaperStripMusicBox_Style& s) { return s.page_size.height; };
    const auto left = [](const GS_PaperStripMusicBox_Style& s) { return s.page_margin.left; };
    // Worked rows: overlap -40 becomes 0 and 2147483647 becomes 100. extend_grids 99 becomes 16.
    // note_size 0 is raised to 0.1, so zero is below its range. A 900000 mm width becomes
    // MaxPdfPageSide. A height of -5 becomes 1. The first of the four page_margin values is the
    // left margin.
    const Case cases[] = {
        {R"({"overlap_height_grid": -40})", overlap, 0, "overlap_height_grid"},
        {R"({"overlap_height_grid": 2147483647})", overlap, 100, "overlap_height_grid"},
        {R"({"extend_grids": -1000})", extend, 0, "extend_grids"},
        {R"({"extend_grids": 99})", extend, 16, "extend_grids"},
        {R"({"header_height": -48})", header, 0, "header_height"},
        {R"({"strip_top_bottom_margin": -8})", topBottom, 0, "strip_top_bottom_margin"},
        {R"({"strip_top_bottom_margin": 5000})", topBottom, 1000, "strip_top_bottom_margin"},
        {R"({"strip_left_right_margin": -500})", leftRight, 0, "strip_left_right_margin"},
        {R"({"note_size": -2})", hole, 0.1f, "note_size"},
        {R"({"note_size": 0})", hole, 0.1f, "note_size"},
        {R"({"note_size": 5000})", hole, 100, "note_size"},
        {R"({"grid_line_thickness": -1})", grid, 0, "grid_line_thickness"},
        {R"({"page_size": "900000,297"})", width, GS_PaperStripMusicBox_Style::MaxPdfPageSide, "page_size.width"},
        {R"({"page_size": "210,-5"})", height, 1, "page_size.height"},
        {R"({"page_margin": "-20,0,0,0"})", left, 0, "page_margin.left"},
        {R"({"page_margin": "5000,0,0,0"})", left, 1000, "page_margin.left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::string log;
        const GS_PaperStripMusicBox_Style style = Read(c.json, log);
        // Integer and float fields both pass through double, and both sides are compared as
        // floats, so 0.1f matches the stored 0.1f.
        EXPECT_FLOAT_EQ(static_cast<float>(c.get(style)), static_cast<float>(c.expected));
        EXPECT_NE(log.find(std::string(c.logged) + ":"), std::string::npos) << log;
    }

    // Values in range are read as they are, without a warning.
    std::string log;
    // Boundary values are accepted: overlap 100 is its upper bound, extend 0 its lower bound, and
    // a 5080 mm page side is read unchanged.
    const GS_PaperStripMusicBox_Style style =
        Read(R"({"overlap_height_grid": 100, "extend_grids": 0, "note_size": 3.5, "page_size": "5080,5080",
                 "strip_top_bottom_margin": 4.5})",
             log);
    EXPECT_EQ(style.overlap_height_grid, 100);
    EXPECT_EQ(style.extend_grids, 0);
    EXPECT_FLOAT_EQ(style.note_size, 3.5f);
    EXPECT_EQ(style.page_size.width, 5080);
    EXPECT_FLOAT_EQ(style.strip_top_bottom_margin, 4.5f); // below the editor's 6 mm, but prints every note
    // With every value in range, no "out of range" warning may appear at all.
    EXPECT_EQ(log.find("out of range"), std::string::npos) << log;
}

// A NaN or infinite value is not clamped to a bound; it takes the field's default, 48 for
// header_height and 2.25 for note_size.
TEST_F(PaperStripStyleRangeTest, NotANumberTakesTheDefault) {
    GS_PaperStripMusicBox_Style style;
    style.header_height = std::numeric_limits<float>::quiet_NaN();
    style.note_size = std::numeric_limits<float>::infinity();
    // holdToRanges is called directly, with no JSON. It returns one entry per field it changed,
    // here two.
    const Orv::SArray<Orv::U8String> changes = style.holdToRanges();
    EXPECT_FLOAT_EQ(style.header_height, 48.0f);
    EXPECT_FLOAT_EQ(style.note_size, 2.25f);
    EXPECT_EQ(changes.size(), 2u);
}

// The holes of every page: (key column x, strip position) pairs are hard to compare across splices, so the
// notes are told apart by their count, which must not drop.
size_t HoleCount(const Orv::SArray<Page*>& pages) {
    // Counts the filled ellipses on every page, so a note lost anywhere lowers the total.
    size_t holes = 0;
    for (const Page* page : pages) {
        holes += Holes(page).size();
    }
    return holes;
}

// Values set directly, bypassing JSON, must be raised at layout time: the strip keeps at least its
// baseline holes and logs the raise.
TEST_F(PaperStripStyleRangeTest, ValuesSetBelowTheirRangeLoseNoNote) {
    struct Case {
        const char* name;
        std::function<void(GS_PaperStripMusicBox_Style&)> change;
    };
    const Case cases[] = {
        {"negative splice overlap",
         [](GS_PaperStripMusicBox_Style& s) {
             s.splicing_type = EDG_SplicingType::Bevel;
             s.overlap_height_grid = -40;
         }},
        {"negative extension", [](GS_PaperStripMusicBox_Style& s) { s.extend_grids = -1000; }},
        {"negative page margins",
         [](GS_PaperStripMusicBox_Style& s) { s.page_margin = Orv::SRectF(-30, -30, -30, -30); }},
        {"negative header", [](GS_PaperStripMusicBox_Style& s) { s.header_height = -100.0f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh project for each case, so one case's change never carries into the next.
        StripProject strip(new Instrument_Preset_PaperStripMusicBox_15Note());
        // Notes every 40 mm over about 1.3 m: several pieces, the last note at the very end.
        const uint32_t keys[] = {60, 62, 64, 65, 67};
        // Worked count: ticks 0, 480, …, 15360 give 33 notes, with keys cycling 60, 62, 64, 65,
        // 67; this is why the baseline must exceed 30.
        for (int tick = 0, i = 0; tick <= 96 * 160; tick += 96 * 5, ++i) {
            strip.addNote(keys[i % 5], tick);
        }
        // Bevel cuts without overlap: the same holes as flat cuts.
        strip.style().splicing_type = EDG_SplicingType::Bevel;
        strip.style().overlap_height_grid = 0;
        // The baseline is laid out before the case's change, using the same notes and a zero bevel
        // overlap.
        const size_t expected = HoleCount(strip.generate());
        // Guards against a baseline that laid out nothing, which would make the later comparison
        // meaningless.
        ASSERT_GT(expected, 30u);
        c.change(strip.style());
        std::string log = CapturedLog([&] { strip.generate(); });
        // GE rather than EQ: extra holes are allowed, but any lost note drops the count below the
        // baseline.
        EXPECT_GE(HoleCount(strip.program()->getPages()), expected);
        EXPECT_NE(log.find("below its range and was raised"), std::string::npos) << log;
        for (const Page* page : strip.program()->getPages()) {
            for (const Ellipse* hole : Holes(page)) {
                // Each hole centre must lie at or right of x = 0 and between 0 and the page
                // height; the right edge is not checked.
                EXPECT_GE(hole->position.x, 0.0f);
                EXPECT_GE(hole->position.y, 0.0f);
                EXPECT_LE(hole->position.y, page->size.y);
            }
        }
    }
}

// With auto_size and negative strip and page side margins on one page, the page width must stay
// positive and the single note's hole must still be drawn.
TEST_F(PaperStripStyleRangeTest, SinglePageStripWithNegativeWidthsIsRaised) {
    StripProject strip(new Instrument_Preset_PaperStripMusicBox_15Note());
    strip.addNote(60, 0);
    strip.style().auto_size = true;
    strip.style().strip_left_right_margin = -100.0f;
    strip.style().page_margin = Orv::SRectF(-50, 0, -50, 0);
    const std::string log = CapturedLog([&] { strip.generate(); });
    const Orv::SArray<Page*>& pages = strip.program()->getPages();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_GT(pages[0]->size.x, 0.0f);
    EXPECT_EQ(Holes(pages[0]).size(), 1u);
    EXPECT_NE(log.find("strip_left_right_margin:"), std::string::npos) << log;
}

// Each case must make save() return false, leave no file, and log both a layout message and a save
// message.
TEST_F(PaperStripStyleRangeTest, PagesAPdfCannotHoldAreRefusedWithAMessage) {
    struct Case {
        const char* name;
        std::function<void(StripProject&)> change;
        const char* layoutLog;
        const char* saveLog;
    };
    // Cases: a 900000 mm page height; an auto-sized single page stretched by a note at tick
    // 192000; and 1 × 1 mm pages the strip cannot fit.
    const Case cases[] = {
        {"tall pages", [](StripProject& s) { s.style().page_size = PaperSize(210, 900000); }, "larger than a PDF page",
         "the drawing was refused"},
        {"a single page longer than 5080 mm",
         [](StripProject& s) {
             s.style().auto_size = true;
             s.addNote(60, 96 * 2000);
         },
         "larger than a PDF page", "the drawing was refused"},
        {"pages of 1 x 1 mm", [](StripProject& s) { s.style().page_size = PaperSize(1, 1); },
         "does not fit the 1 x 1 mm page", "the drawing was refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own temporary directory, so a file from one case cannot satisfy
        // another case's existence check.
        TestSupport::TempDir dir;
        const std::string path = dir.file("strip.pdf");
        StripProject strip(new Instrument_Preset_PaperStripMusicBox_15Note());
        strip.addNote(60, 0);
        c.change(strip);
        // Refreshes the end tick before save lays out the strip; the auto-size case depends on the
        // late note being counted.
        strip.project.reorder();
        // Starts true, so the test fails unless save actually runs and reports failure.
        bool saved = true;
        const std::string log = CapturedLog([&] { saved = strip.generator()->save(Orv::U8String(path.c_str())); });
        EXPECT_FALSE(saved);
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_NE(log.find(c.layoutLog), std::string::npos) << log;
        EXPECT_NE(log.find(c.saveLog), std::string::npos) << log;
    }
}

} // namespace
} // namespace Qvk::StripTest
