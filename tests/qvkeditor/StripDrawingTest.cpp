// What the strip pieces carry: the header with titles, facts and note names, the grid, beat and bar lines,
// markers, piece numbers, logos and page decorations; and layouts that hostile values cannot run away with.

#include "PaperStripTestProject.h"

#include "orvapp/image/SImage.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_15Note.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_20Note.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_30Note.h"
#include "qvkeditor/resource/EmbedRes.h"

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace Qvk::StripTest {
namespace {

// Grid lines are the horizontal lines in the style's grid colour and thickness. Beat and bar lines
// are told apart by their own colours.
std::vector<const Line*> GridLines(const Page* page, const GS_PaperStripMusicBox_Style& style) {
    return ShapesOf<Line>(page, [&](const Line& l) {
        return l.color == style.grid_line_color && l.width == style.grid_line_thickness && l.from.y == l.to.y;
    });
}

// Horizontal lines of one colour, of any width.
std::vector<const Line*> LinesOfColor(const Page* page, const Orv::SColorF& color) {
    return ShapesOf<Line>(page, [&](const Line& l) { return l.color == color && l.from.y == l.to.y; });
}

// Compares only each line's starting y, within the tolerance of Near.
bool HasLineAt(const std::vector<const Line*>& lines, float y) {
    for (const Line* line : lines) {
        if (Near(line->from.y, y)) {
            return true;
        }
    }
    return false;
}

// Records a failure unless exactly one text matches, yet still returns the first match, or null
// when there is none. Callers assert non-null before using it.
const Text* OnlyText(const Page* page, const std::string& text) {
    const std::vector<const Text*> found = TextsEqual(page, text);
    EXPECT_EQ(found.size(), 1u) << text;
    return found.empty() ? nullptr : found[0];
}

// The marker always carries 100 BPM; with withSignature false it is a tempo-only marker. It is
// added without reordering the project's markers.
Project::BPMAndTimeSignatureMarker* AddSignature(Project& project, uint32_t tick, short beats,
                                                 bool withSignature = true) {
    auto* marker = new Project::BPMAndTimeSignatureMarker();
    marker->setTick(tick);
    marker->setBpm(100.0f);
    if (withSignature) {
        marker->setTimeSignature(beats, ENoteType::Quarter);
    }
    project.addTimeMaker(marker);
    return marker;
}

// A custom box whose quarter note is 7.2 mm of strip, as its settings can make it.
class ShortQuarterBox : public Instrument_PaperStripMusicBox {
public:
    // Lets a custom box stand in with a quarter note of 7.2 mm rather than the 8 mm the preset
    // boxes use in these tests.
    ShortQuarterBox() { QuarterNoteUnitLength(7.2f); }
};

class StripDrawingTest : public ::testing::Test {
protected:
    // Reflection is set up once for the suite, before any strip is generated.
    static void SetUpTestSuite() { Orv::SReflectSystem::Init(false); }
    // Clears the id callback the watermark test installs, so its fixed id does not reach later
    // tests.
    void TearDown() override { DrawingGenerator::GGuidCallback = nullptr; }
};

TEST_F(StripDrawingTest, NarrowHeaderOfAFifteenNoteStrip) {
    StripProject strip(new Instrument_Preset_PaperStripMusicBox_15Note());
    strip.project.setSubtitle(Orv::U8String("sub"));
    strip.style().append_subtitle = Orv::U8String("by me");
    strip.addNote(72, 0);
    const Page* page = strip.generate()[0];
    // Q = (0, 56) below the 48 mm header; A = (6, 55).
    const Text* title = OnlyText(page, "未命名");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->fontSize, 4.0f);
    EXPECT_TRUE(Near(title->position, 20.0f, 24.0f));
    EXPECT_EQ(title->anchor, Orv::SVec2(0.5f, 0.0f));
    const Text* subtitle = OnlyText(page, "sub\nby me");
    ASSERT_NE(subtitle, nullptr);
    EXPECT_TRUE(Near(subtitle->position, 20.0f, 30.5f));
    EXPECT_EQ(subtitle->fontSize, 3.0f);
    // The length reads 0.00 cm because the only note lies at tick 0.
    const Text* facts = OnlyText(page, "BPM=120\n1 Notes / 0.00 cm");
    ASSERT_NE(facts, nullptr);
    // Bottom-left anchored at A's x, 7.8 mm above A: y 55 − 7.8 = 47.2, since smaller y is higher
    // on the page.
    EXPECT_TRUE(Near(facts->position, 6.0f, 55.0f - 7.8f));
    EXPECT_EQ(facts->anchor, Orv::SVec2(0.0f, 1.0f));
    EXPECT_EQ(facts->color, strip.style().header_info_color);

    // Names alternate 5 and 10 mm above A under a 2 mm pitch; octaves count from the lowest key's octave.
    const std::vector<const Text*> letters =
        ShapesOf<Text>(page, [](const Text& t) { return t.fontSize == 4.0f && t.text.len() == 1; });
    ASSERT_EQ(letters.size(), 15u);
    for (size_t j = 0; j < letters.size(); ++j) {
        // Name j sits at x 6 + 2j. Odd j is raised to y 45 (10 mm above A), even j sits at y 50.
        // For j = 7: (20, 45).
        EXPECT_TRUE(Near(letters[j]->position, 6.0f + 2.0f * static_cast<float>(j), j % 2 == 1 ? 45.0f : 50.0f)) << j;
    }
    // The lowest key is a C and names run seven to an octave, so names 0 and 7 are both C.
    EXPECT_STREQ(letters[0]->text.data(), "C");
    EXPECT_STREQ(letters[7]->text.data(), "C");
    const std::vector<const Text*> octaves = ShapesOf<Text>(
        page, [](const Text& t) { return t.fontSize == 2.0f && t.rotation == 0.0f && t.text == Orv::U8String("1"); });
    ASSERT_EQ(octaves.size(), 7u); // C5 to B5; C6 is octave 2
    // C5 (column 8, j = 7, raised) is the first name of octave 1.
    EXPECT_TRUE(Near(octaves[0]->position, 6.0f + 14.0f + 1.7f, 45.0f + 2.8f));

    // The arrow near the strip's right edge, from the program's resources.
    const std::vector<const Image*> arrows =
        ShapesOf<Image>(page, [](const Image& i) { return i.size == Orv::SVec2(3.73f, 8.13f); });
    ASSERT_EQ(arrows.size(), 1u);
    // Its right edge is 2 mm inside the 40 mm strip: x = 40 − 3.73 − 2 = 34.27.
    EXPECT_TRUE(Near(arrows[0]->position, 40.0f - 3.73f - 2.0f, 11.0f));
    EXPECT_EQ(arrows[0]->color, Orv::SColorF(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_GT(arrows[0]->image->getWidth(), 0u);
}

TEST_F(StripDrawingTest, WideHeadersAndTheThreeMillimetrePitch) {
    {
        // 30 notes: K = 58, facts split left and right.
        StripProject strip(new Instrument_Preset_PaperStripMusicBox_30Note());
        strip.addNote(66, 0);
        const Page* page = strip.generate()[0];
        const Text* bpm = OnlyText(page, "BPM=120");
        ASSERT_NE(bpm, nullptr);
        // In the wide header the tempo stands alone at the left, and the note count is
        // right-anchored at x 64.
        EXPECT_TRUE(Near(bpm->position, 6.0f, 45.0f));
        const Text* notes = OnlyText(page, "1 Notes / 0.00 cm");
        ASSERT_NE(notes, nullptr);
        EXPECT_TRUE(Near(notes->position, 64.0f, 45.0f));
        EXPECT_EQ(notes->anchor, Orv::SVec2(1.0f, 1.0f));
        EXPECT_EQ(OnlyText(page, "未命名")->fontSize, 5.0f);
        // F#4 is column 10 (j = 9, raised): its sharp sign stands beside the letter.
        const std::vector<const Text*> sharps = TextsEqual(page, "#");
        // Eight sharps. The first, F#4 at j = 9, stands 1.2 mm left of its letter: x = 6 + 2 × 9 −
        // 1.2 = 22.8.
        ASSERT_EQ(sharps.size(), 8u);
        EXPECT_TRUE(Near(sharps[0]->position, 6.0f + 18.0f - 1.2f, 45.0f - 0.5f));
    }
    {
        // 20 notes: p = 3, header 45, title 20 mm down; every name 5 mm above A, the facts 5 mm lower.
        StripProject strip(new Instrument_Preset_PaperStripMusicBox_20Note());
        strip.addNote(60, 0);
        const Page* page = strip.generate()[0];
        // A's y: the 8 mm top offset plus the 45 mm header, less 1, which is 52.
        const float aY = 8.0f + 45.0f - 1.0f;
        // The title is centred at x 35; y = 53 + 20 − 45 = 28.
        EXPECT_TRUE(Near(OnlyText(page, "未命名")->position, 35.0f, 53.0f + 20.0f - 45.0f));
        EXPECT_TRUE(Near(OnlyText(page, "BPM=120")->position, 6.5f, aY - 5.0f));
        // The note count sits 57 mm right of the tempo's x 6.5, that is at 63.5.
        EXPECT_TRUE(Near(OnlyText(page, "1 Notes / 0.00 cm")->position, 6.5f + 57.0f, aY - 5.0f));
        const std::vector<const Text*> letters =
            ShapesOf<Text>(page, [](const Text& t) { return t.fontSize == 4.0f && t.text.len() == 1; });
        ASSERT_EQ(letters.size(), 20u);
        // At this pitch the names do not alternate: each sits 5 mm above A.
        for (const Text* letter : letters) {
            EXPECT_TRUE(Near(letter->position.y, aY - 5.0f));
        }
    }
}

TEST_F(StripDrawingTest, ScaleTextTitlesAndLengths) {
    struct Case {
        const char* name;
        int scale;
        float bpm;
        uint32_t endTick;
        const char* scaleText; // null: none drawn
        float scaleX;
        const char* facts;
    };
    // 15 notes, A = (6, 55); lengths are unscaled... scaled strip millimetres / 10.
    const Case cases[] = {
        {"no scale", 100000, 120.0f, 0, nullptr, 0.0f, "BPM=120\n1 Notes / 0.00 cm"},
        {"1.5x at 120", 150000, 120.0f, 0, "1.5x (180)", 6.0f + 13.8f, "BPM=120\n1 Notes / 0.00 cm"},
        {"1.5x at 90", 150000, 90.0f, 0, "1.5x (135)", 6.0f + 12.0f, "BPM=90\n1 Notes / 0.00 cm"},
        {"exactly a metre", 100000, 120.0f, 12000, nullptr, 0.0f, "BPM=120\n1 Notes / 100.00 cm"},
        {"over a metre", 100000, 120.0f, 12012, nullptr, 0.0f, "BPM=120\n1 Notes / 1.00 m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StripProject strip(new Instrument_Preset_PaperStripMusicBox_15Note());
        strip.project.setScale(c.scale);
        strip.project.setBpm(c.bpm);
        strip.addNote(60, static_cast<int>(c.endTick));
        const Page* page = strip.generate()[0];
        // At 1x no scale text is drawn: no text contains "x (".
        if (c.scaleText == nullptr) {
            EXPECT_TRUE(ShapesOf<Text>(page, [](const Text& t) {
                            return t.text.len() > 0 && std::string(t.text.data()).find("x (") != std::string::npos;
                        }).empty());
        } else {
            const Text* scale = OnlyText(page, c.scaleText);
            ASSERT_NE(scale, nullptr);
            // The scale text sits at y 55 − 12.6 = 42.4 in a 2 mm font.
            EXPECT_TRUE(Near(scale->position, c.scaleX, 55.0f - 12.6f));
            EXPECT_EQ(scale->fontSize, 2.0f);
        }
        EXPECT_NE(OnlyText(page, c.facts), nullptr);
    }

    // Titles: the program's override, the project's, the saved file's name, "未命名".
    StripProject strip(new Instrument_Preset_PaperStripMusicBox_15Note());
    // With no title set, the saved file's name is used without its folder or extension.
    strip.project.setSrc(Orv::U8String("/music/八音盒.qvp"));
    EXPECT_EQ(TextsEqual(strip.generate()[0], "八音盒").size(), 1u);
    strip.project.setTitle(Orv::U8String("Project Title"));
    EXPECT_EQ(TextsEqual(strip.generate()[0], "Project Title").size(), 1u);
    // The program's own title and subtitle take over from the project's.
    strip.program()->title = Orv::U8String("Override");
    strip.program()->subtitle = Orv::U8String("Sub override");
    const Page* page = strip.generate()[0];
    EXPECT_EQ(TextsEqual(page, "Override").size(), 1u);
    EXPECT_EQ(TextsEqual(page, "Sub override").size(), 1u);
}

// A strip that lands on a whole millimetre reads exactly that in the info text and in the strip header, on
// every box with a strip: worked out in floats 72 mm is 7.1999998 cm, which cut to two decimals read 7.19.
TEST_F(StripDrawingTest, WholeMillimetreLengthsReadExactlyInTheInfoAndTheHeader) {
    struct Box {
        const char* name;
        // A factory rather than an instance, so each strip below gets a fresh instrument it can
        // own.
        std::function<Instrument_PaperStripMusicBox*()> make;
    };
    const Box boxes[] = {
        {"15 notes", [] { return new Instrument_Preset_PaperStripMusicBox_15Note(); }},
        {"20 notes", [] { return new Instrument_Preset_PaperStripMusicBox_20Note(); }},
        {"30 notes", [] { return new Instrument_Preset_PaperStripMusicBox_30Note(); }},
        {"custom box", [] { return new Instrument_PaperStripMusicBox(); }},
        {"custom box of 7.2 mm a quarter", [] { return new ShortQuarterBox(); }},
    };
    // The header's length is what follows the note count.
    const auto headerLength = [](const Page* page) {
        const std::vector<const Text*> facts = ShapesOf<Text>(
            page, [](const Text& t) { return std::string(t.text.data()).find(" Notes / ") != std::string::npos; });
        EXPECT_EQ(facts.size(), 1u);
        const std::string text = facts.empty() ? "" : facts[0]->text.data();
        return text.substr(text.find(" Notes / ") + 9);
    };
    for (const Box& box : boxes) {
        SCOPED_TRACE(box.name);
        StripProject probe(box.make());
        const auto* const instrument = static_cast<Instrument_PaperStripMusicBox*>(probe.project.getInstrument());
        // The quarter's length in tenths of a millimetre: 8.0 gives 80, 7.2 gives 72. The tick
        // arithmetic below then stays in integers.
        const long long unitTenths = std::lround(10.0 * instrument->getQuarterNoteUnitLength());
        const long long ppq = probe.project.getPPQ();
        ASSERT_GT(unitTenths, 0);
        int checked = 0;
        for (long long mm = 1; mm <= 1300; ++mm) {
            // The ticks of mm millimetres: mm x 10 x PPQ / unit in tenths, when whole.
            if (mm * 10 * ppq % unitTenths != 0) {
                continue;
            }
            const long long ticks = mm * 10 * ppq / unitTenths;
            SCOPED_TRACE(std::to_string(mm) + " mm");
            // Built from the integer millimetres, so no float can round it: 72 gives "7" "." "2"
            // "0", which is 7.20.
            const std::string centimetres = std::to_string(mm / 10) + "." + std::to_string(mm % 10) + "0";
            StripProject strip(box.make());
            strip.addNote(60, static_cast<int>(ticks));
            // Markers and notes are put in order before the info text is read.
            strip.project.reorder();
            const std::string info = strip.project.getInstrument()->getDisplayInfo().data();
            // From the length label on, the info reads the centimetres followed directly by "cm",
            // with no space.
            EXPECT_EQ(info.substr(info.find("长度：")), "长度：" + centimetres + "cm");
            // The header for a sample of them: laying a strip out takes a while.
            if (checked++ % 25 != 0 && mm != 72 && mm != 1000) {
                continue;
            }
            // Over 1000 mm the header reads metres cut to two decimals: 1234 gives "1.23 m". 1000
            // mm stays "100.00 cm".
            const std::string header = mm > 1000 ? std::to_string(mm / 1000) + "." + std::to_string(mm % 1000 / 100) +
                                                       std::to_string(mm % 100 / 10) + " m"
                                                 : centimetres + " cm";
            // One page to the strip's measure: a custom box's full range is wider than A4.
            strip.style().auto_size = true;
            const Orv::SArray<Page*>& pages = strip.generate();
            ASSERT_FALSE(pages.empty());
            EXPECT_EQ(headerLength(pages[0]), header);
        }
        // At least 50 whole lengths per box, so the divisibility filter cannot pass the loop while
        // checking almost nothing.
        EXPECT_GT(checked, 50);
    }

    // The scale's text is as exact: 0.7 times 120 BPM is 84, not 0.6x (83).
    StripProject strip(new Instrument_Preset_PaperStripMusicBox_15Note());
    // 70000 is 0.7x; 0.7 × 120 must print as 84.
    strip.project.setScale(70000);
    strip.project.setBpm(120.0f);
    strip.addNote(60, 0);
    EXPECT_EQ(TextsEqual(strip.generate()[0], "0.7x (84)").size(), 1u);
}

TEST_F(StripDrawingTest, GridEndsAndTheSixtyFourthLine) {
    // One even and one odd count, since the end line's style depends on parity.
    for (const int extend : {4, 3}) {
        SCOPED_TRACE(extend);
        StripProject strip(new Instrument_Preset_PaperStripMusicBox_15Note());
        strip.style().extend_grids = extend;
        const Page* page = strip.generate()[0];
        const std::vector<const Line*> grid = GridLines(page, strip.style());
        // With no notes the strip ends after its extend grid lines, so there are those lines plus
        // one end line.
        ASSERT_EQ(grid.size(), static_cast<size_t>(extend + 1));
        for (int i = 0; i < extend; ++i) {
            // Grid lines start at y 56 (8 + the 48 mm header) and step 4 mm, an eighth of the 8 mm
            // quarter.
            EXPECT_FLOAT_EQ(grid[static_cast<size_t>(i)]->from.y, 56.0f + 4.0f * static_cast<float>(i));
            EXPECT_EQ(grid[static_cast<size_t>(i)]->dashLength, 4.0f);
            EXPECT_EQ(grid[static_cast<size_t>(i)]->gapLength, 1.0f);
            // Each line spans x 5.925 to 34.075, centred on the 40 mm strip.
            EXPECT_TRUE(Near(grid[static_cast<size_t>(i)]->from, 5.925f, grid[static_cast<size_t>(i)]->from.y));
            EXPECT_TRUE(Near(grid[static_cast<size_t>(i)]->to, 34.075f, grid[static_cast<size_t>(i)]->from.y));
        }
        // The strip's end: solid after an even number of steps, dashed 4 / 1.5 after an odd number.
        const Line* end = grid.back();
        EXPECT_FLOAT_EQ(end->from.y, 56.0f + 4.0f * static_cast<float>(extend));
        EXPECT_EQ(end->dashLength, extend % 2 == 0 ? 0.0f : 4.0f);
        EXPECT_EQ(end->gapLength, extend % 2 == 0 ? 0.0f : 1.5f);
    }

    StripProject strip(new Instrument_Preset_PaperStripMusicBox_15Note());
    // 9600 ticks are 100 quarters, an 800 mm strip cut into pieces.
    strip.addNote(60, 9600);
    // A solid style, so every grid line, the end included, has a dash length of 0.
    strip.style().grid_line_style = EDG_LineStyle::SolidLine;
    const Page* page = strip.generate()[0];
    // Grid line 63 (252 mm) is 1 mm short; it lies in the second piece (from 232 mm) at y = 8 + 20.
    bool shortened = false;
    for (const Line* line : GridLines(page, strip.style())) {
        EXPECT_EQ(line->dashLength, 0.0f);
        // The second piece is laid 40 mm to the right; 252 − 232 = 20 mm into it is y 8 + 20. If
        // no such line is found, the test fails.
        if (Near(line->from, 45.925f, 28.0f)) {
            shortened = Near(line->to.x, 40.0f + 34.075f - 1.0f);
        }
    }
    EXPECT_TRUE(shortened);
}

TEST_F(StripDrawingTest, TimeSignaturesRestartGridBeatsAndBars) {
    // true adds a 3/4 signature at tick 100; false adds a tempo-only marker there, which must not
    // move the grid.
    for (const bool signature : {true, false}) {
        SCOPED_TRACE(signature);
        StripProject strip(new Instrument_Preset_PaperStripMusicBox_15Note());
        strip.addNote(60, 960);
        AddSignature(strip.project, 100, 3, signature); // 8.333 mm
        const Page* page = strip.generate()[0];
        const GS_PaperStripMusicBox_Style& style = strip.style();
        const std::vector<const Line*> grid = GridLines(page, style);
        const std::vector<const Line*> beats = LinesOfColor(page, style.beat_line_color);
        const std::vector<const Line*> bars = LinesOfColor(page, style.section_line_color);
        // Tick 100 at 12 ticks a millimetre is 8.333 mm below y 56, that is y 64.333. It is off
        // the 4 mm grid, so Near must be tighter than 0.333.
        const float marker = 56.0f + 100.0f / 12.0f;
        // With the signature the grid restarts at the marker and the regular line at 56 + 12
        // disappears. Without it the reverse holds.
        EXPECT_EQ(HasLineAt(grid, marker), signature);
        EXPECT_EQ(HasLineAt(grid, marker + 4.0f), signature);
        EXPECT_NE(HasLineAt(grid, 56.0f + 12.0f), signature);
        // Beats restart likewise: one quarter (8 mm) after the marker, in place of the regular
        // beat at 56 + 16.
        EXPECT_EQ(HasLineAt(beats, marker + 8.0f), signature);
        EXPECT_NE(HasLineAt(beats, 56.0f + 16.0f), signature);
        // Bars: 4/4 (32 mm) until a 3/4 signature restarts them (24 mm).
        EXPECT_TRUE(HasLineAt(bars, 56.0f));
        EXPECT_EQ(HasLineAt(bars, marker), signature);
        EXPECT_EQ(HasLineAt(bars, marker + 24.0f), signature);
        EXPECT_NE(HasLineAt(bars, 56.0f + 32.0f), signature);
        // The tempo marker's line and label cross the whole strip either way.
        const std::vector<const Line*> tempo = LinesOfColor(page, style.bpm_and_time_signature_color);
        // Exactly one marker line, from x 0 to 40, in both cases.
        ASSERT_EQ(tempo.size(), 1u);
        EXPECT_TRUE(Near(tempo[0]->from, 0.0f, marker));
        EXPECT_TRUE(Near(tempo[0]->to, 40.0f, marker));
        // The label is the tempo followed by the signature; a tempo-only marker leaves "100 " with
        // its trailing space.
        const Text* label = OnlyText(page, signature ? "100 3/4" : "100 ");
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(Near(label->position, 40.0f, marker + 1.0f));
        EXPECT_EQ(label->background, Orv::SColorF::White);
        EXPECT_EQ(label->rotation, 90.0f);
        // Bar 1 has no marker and the big header is on: centred, not lowered; bar 2 stands at the marker.
        const auto barNumber = [&](const char* text) {
            const std::vector<const Text*> found = ShapesOf<Text>(
                page, [&](const Text& t) { return t.rotation == 90.0f && t.text == Orv::U8String(text); });
            EXPECT_EQ(found.size(), 1u) << text;
            return found.empty() ? nullptr : found[0];
        };
        const Text* first = barNumber("1");
        ASSERT_NE(first, nullptr);
        // Bar 1 is centred (anchor x 0.5) at the grid's start, y 56.
        EXPECT_TRUE(Near(first->position, 5.0f, 56.0f));
        EXPECT_EQ(first->anchor, Orv::SVec2(0.5f, 0.0f));
        EXPECT_EQ(first->fontSize, 3.0f);
        if (signature) {
            const Text* second = barNumber("2");
            ASSERT_NE(second, nullptr);
            // Bar 2 begins at the marker, where the 3/4 signature restarted the bars, and stands 1
            // mm below it, anchored top-left.
            EXPECT_TRUE(Near(second->position, 5.0f, marker + 1.0f));
            EXPECT_EQ(second->anchor, Orv::SVec2(0.0f, 0.0f));
        }
    }
}

TEST_F(StripDrawingTest, BarNumbersFollowTheBorderWidth) {
    struct Case {
        float margin;
        int expectedSize; // 0: no numbers
        float dx;
    };
    // A 2.8 mm border gets no numbers. 4 mm gets a 2 mm font at the border. 5.5 mm gets a 3 mm
    // font placed 1 mm inside it.
    for (const Case c : {Case{2.8f, 0, 0.0f}, Case{4.0f, 2, 0.0f}, Case{5.5f, 3, -1.0f}}) {
        SCOPED_TRACE(c.margin);
        StripProject strip(new Instrument_Preset_PaperStripMusicBox_15Note());
        strip.style().strip_left_right_margin = c.margin;
        strip.style().big_header = false;
        strip.addNote(60, 960);
        const Page* page = strip.generate()[0];
        // Bar numbers are black rotated texts; "1" is bar 1.
        const std::vector<const Text*> numbers = ShapesOf<Text>(page, [](const Text& t) {
            return t.rotation == 90.0f && t.color == Orv::SColorF::Black && t.text == Orv::U8String("1");
        });
        if (c.expectedSize == 0) {
            EXPECT_TRUE(numbers.empty());
            continue;
        }
        ASSERT_EQ(numbers.size(), 1u);
        // Without the big header bar 1 counts as marked: lowered 1 mm, anchored at its top-left.
        EXPECT_EQ(numbers[0]->fontSize, static_cast<float>(c.expectedSize));
        // x is the border plus the case's offset; y is the strip's top at 8 plus 1.
        EXPECT_TRUE(Near(numbers[0]->position, c.margin + c.dx, 8.0f + 1.0f));
        EXPECT_EQ(numbers[0]->anchor, Orv::SVec2(0.0f, 0.0f));
    }
}

TEST_F(StripDrawingTest, CommentsPieceNumbersAndInteriorTitles) {
    // Comments (their text and their line) are drawn only when the style includes notes. The piece
    // numbering below does not depend on it.
    for (const bool notes : {true, false}) {
        StripProject strip(new Instrument_Preset_PaperStripMusicBox_15Note());
        strip.style().include_notes = notes;
        strip.style().interior_title = EDG_InteriorTitle::EveryPage;
        strip.project.setTitle(Orv::U8String("T"));
        strip.addNote(60, 9600);
        auto* comment = new Project::CommentMarker();
        // 480 ticks are 5 quarters, 40 mm.
        comment->setTick(480); // 40 mm
        comment->setText(Orv::U8String("注释"));
        strip.project.addTimeMaker(comment);
        const Orv::SArray<Page*>& pages = strip.generate();
        const Page* page = pages[0];
        EXPECT_EQ(TextsEqual(page, "注释").size(), notes ? 1u : 0u);
        EXPECT_EQ(LinesOfColor(page, strip.style().comment_color).size(), notes ? 1u : 0u);
        // Four pieces: rotated numbers in every piece, numbers below every piece but the last.
        for (int c = 0; c < 4; ++c) {
            const Text* big = OnlyText(page, "第 " + std::to_string(c + 1) + " 页");
            ASSERT_NE(big, nullptr);
            // Piece c is laid 40c mm to the right. Its rotated number sits 2 mm into it: from y 56
            // under the header on the first piece, from y 8 on the others.
            EXPECT_TRUE(Near(big->position, 40.0f * static_cast<float>(c) + 6.0f, (c == 0 ? 56.0f : 8.0f) + 2.0f));
            EXPECT_EQ(big->anchor, Orv::SVec2(0.0f, 1.0f));
        }
        // The lower numbers are the single black unrotated 3 mm characters below y 200.
        const std::vector<const Text*> below = ShapesOf<Text>(page, [](const Text& t) {
            return t.rotation == 0.0f && t.fontSize == 3.0f && t.text.len() == 1 && t.color == Orv::SColorF::Black &&
                   t.position.y > 200.0f;
        });
        ASSERT_EQ(below.size(), 3u);
        // The first piece runs 232 mm from y 56, so its lower number sits 1 mm past its end at
        // 289.
        EXPECT_TRUE(Near(below[0]->position, 8.0f, 56.0f + 232.0f + 1.0f));
        // Five matches: the header's and one per piece with the interior title on every page.
        EXPECT_EQ(TextsEqual(page, "T").size(), 1u + 4u); // the header's and one per piece
        // Each piece also carries a facts text beginning with a line break.
        EXPECT_EQ(TextsEqual(page, "\nBPM=120").size(), 4u);
    }
}

TEST_F(StripDrawingTest, LogosWatermarksAndPageDecorations) {
    // A fixed id, so the id text can be found below. TearDown removes the callback again.
    DrawingGenerator::GGuidCallback = [] { return Orv::U8String("id-123"); };
    StripProject strip(new Instrument_Preset_PaperStripMusicBox_15Note());
    strip.style().custom_watermark_enabled = true;
    strip.style().page_margin = Orv::SRectF(10.0f, 20.0f, 30.0f, 40.0f);
    strip.addNote(60, 960);
    const Page* page = strip.generate()[0];

    // First piece: avail = 297 - 28 - 40 - 8 - 48 = 173 mm: one logo, two watermarks.
    const Orv::SImage* logo = EmbedRes::Get()->stripLogoImage;
    const std::vector<const Image*> logos = ShapesOf<Image>(page, [&](const Image& i) { return i.image == logo; });
    // The logo is checked only when the resource holds an image; otherwise the logo checks are
    // skipped.
    if (logo != nullptr && logo->getWidth() > 0) {
        ASSERT_EQ(logos.size(), 1u);
        EXPECT_EQ(logos[0]->color, Orv::SColorF(1.0f, 1.0f, 1.0f, 0.18f));
        EXPECT_FLOAT_EQ(logos[0]->size.x, 26.0f);
        EXPECT_TRUE(Near(logos[0]->position.x, 10.0f + 6.0f));
    }
    EXPECT_EQ(TextsEqual(page, "自定义水印").size(), 2u);
    EXPECT_EQ(TextsEqual(page, "Powered by Quavertonwick").size(), 2u);

    const Text* mark = OnlyText(page, std::string("▍") + GP_PaperStripMusicBox_PDFProgram::WebAddress);
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(Near(mark->position, 14.0f, 22.5f));
    const Text* unit = OnlyText(page, "8mm");
    ASSERT_NE(unit, nullptr);
    // The unit label is right-anchored at x 176.
    EXPECT_TRUE(Near(unit->position, 176.0f, 22.0f));
    EXPECT_EQ(unit->anchor, Orv::SVec2(1.0f, 0.0f));
    const std::vector<const Line*> bar =
        ShapesOf<Line>(page, [](const Line& l) { return l.width == 1.0f && l.color == Orv::SColorF::Black; });
    ASSERT_EQ(bar.size(), 1u);
    // The scale bar runs from 176 to 168, 8 mm long, one quarter, matching its label.
    EXPECT_TRUE(Near(bar[0]->from, 176.0f, 25.0f));
    EXPECT_TRUE(Near(bar[0]->to, 168.0f, 25.0f));
    const std::vector<const Text*> hidden = TextsEqual(page, "q u a v e r t o n w i c k . e x a m p l e");
    // Three copies: two centred at x 105 just outside the page above (y −10) and below (y 299),
    // and one far off the page at (−1000, −1000).
    ASSERT_EQ(hidden.size(), 3u);
    EXPECT_TRUE(Near(hidden[0]->position, 105.0f, -10.0f));
    EXPECT_TRUE(Near(hidden[1]->position, 105.0f, 299.0f));
    EXPECT_TRUE(Near(hidden[2]->position, -1000.0f, -1000.0f));
    const Text* guid = OnlyText(page, "id-123");
    ASSERT_NE(guid, nullptr);
    // The id text sits far off the page and is transparent.
    EXPECT_TRUE(Near(guid->position, 1000.0f, -1000.0f));
    EXPECT_EQ(guid->color, Orv::SColorF::Transparent);

    // Crop marks: two 10 mm debug lines leaving each corner of the margin rectangle.
    const Orv::SArray<GeneratorGraph::Shape*>& marks = page->getDebugShapes();
    // Eight debug lines, two per corner. With the margins as left 10, top 20, right 30 and bottom
    // 40 on a 210 × 297 page, the last corner is (180, 257).
    ASSERT_EQ(marks.size(), 8);
    const auto* first = dynamic_cast<const Line*>(marks[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(Near(first->from, 10.0f, 20.0f));
    EXPECT_TRUE(Near(first->to, 10.0f, 10.0f));
    const auto* last = dynamic_cast<const Line*>(marks[7]);
    EXPECT_TRUE(Near(last->from, 180.0f, 257.0f));
    EXPECT_TRUE(Near(last->to, 190.0f, 257.0f));
    EXPECT_EQ(last->color, Orv::SColorF::DarkGray);
}

// Values from a style file or a project that would loop forever or allocate without bound are refused or
// cut short; every case finishes with a bounded page list. Styles whose strip cannot fit the page give none.
TEST_F(StripDrawingTest, HostileValuesCannotRunAway) {
    using Change = std::function<void(StripProject&)>;
    // The strip's instrument as a music box, so cases can write its fields directly.
    const auto box = [](StripProject& s) {
        return static_cast<Instrument_PaperStripMusicBox*>(s.project.getInstrument());
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        Change change;
        bool pages; // whether any page is expected
    };
    // Sizes for the notes: at 12 ticks a millimetre, INT_MAX ticks are about 178,957 m (179 km),
    // and 96 × 20000 ticks are 20000 quarters, 160 m. A quarter is 96 ticks, so the 4 mm grid step
    // is 48 ticks, and PPQ 1 cannot split a quarter into eighths.
    const Case cases[] = {
        {"PPQ 0", [](StripProject& s) { s.project.setPPQ(0); }, false},
        {"PPQ 1 has no eighth", [](StripProject& s) { s.project.setPPQ(1); }, false},
        {"PPQ negative", [](StripProject& s) { s.project.setPPQ(-96); }, false},
        {"scale 0", [](StripProject& s) { s.project.setScale(0); }, false},
        {"scale negative", [](StripProject& s) { s.project.setScale(-100000); }, false},
        {"tiny scale", [](StripProject& s) { s.project.setScale(1); }, true},
        {"unit length 0", [&](StripProject& s) { box(s)->quarter_note_unit_length = 0.0f; }, false},
        {"unit length NaN", [&](StripProject& s) { box(s)->quarter_note_unit_length = nan; }, false},
        {"unit length huge", [&](StripProject& s) { box(s)->quarter_note_unit_length = 1e30f; }, false},
        {"unit length tiny", [&](StripProject& s) { box(s)->quarter_note_unit_length = 1e-30f; }, true},
        {"ratchet infinite", [&](StripProject& s) { box(s)->ratchet_spacing = inf; }, false},
        {"ratchet NaN", [&](StripProject& s) { box(s)->ratchet_spacing = nan; }, false},
        {"page 1 x 1 mm", [](StripProject& s) { s.style().page_size = PaperSize(1, 1); }, false},
        {"page too short for a grid step", [](StripProject& s) { s.style().page_size = PaperSize(210, 70); }, true},
        {"page huge", [](StripProject& s) { s.style().page_size = PaperSize(INT_MAX, INT_MAX); }, false},
        // Taller than a PDF page can be (5080 mm a side): refused with a notice rather than drawn unprintable.
        {"page tall", [](StripProject& s) { s.style().page_size = PaperSize(210, 900000); }, false},
        {"margin NaN", [&](StripProject& s) { s.style().page_margin.top = nan; }, false},
        {"header huge", [](StripProject& s) { s.style().header_height = 1e9f; }, false},
        {"strip margin negative", [](StripProject& s) { s.style().strip_left_right_margin = -500.0f; }, true},
        {"extend grids huge", [](StripProject& s) { s.style().extend_grids = INT_MAX; }, false},
        {"extend grids negative", [](StripProject& s) { s.style().extend_grids = -1000; }, true},
        {"overlap huge",
         [](StripProject& s) {
             // The largest possible overlap, in grid steps, with bevelled joins.
             s.style().overlap_height_grid = INT_MAX;
             s.style().splicing_type = EDG_SplicingType::Bevel;
         },
         false},
        {"overlap negative",
         [](StripProject& s) {
             // A negative overlap must be clamped rather than make pieces run backwards.
             s.style().overlap_height_grid = -40;
             s.style().splicing_type = EDG_SplicingType::Arrow;
         },
         true},
        {"overlap eats every piece",
         [](StripProject& s) {
             s.style().overlap_height_grid = 70; // 280 mm: the second piece would get no further than the first
             s.style().splicing_type = EDG_SplicingType::Bevel;
             s.style().big_header = false;
         },
         false},
        {"note size NaN", [&](StripProject& s) { s.style().note_size = nan; }, false},
        {"note 179 km away", [](StripProject& s) { s.addNote(60, INT_MAX); }, false},
        {"zero-beat signature", [](StripProject& s) { AddSignature(s.project, 96, 0); }, true},
        {"negative-beat signature", [](StripProject& s) { AddSignature(s.project, 96, -3); }, true},
        {"project signature without length", [](StripProject& s) { s.project.setBeatsPerBar(0); }, true},
        {"many signatures at one tick",
         [](StripProject& s) {
             // 200 identical 3/4 signatures at tick 480, 40 mm down the strip.
             for (int i = 0; i < 200; ++i) {
                 AddSignature(s.project, 480, 3);
             }
         },
         true},
        {"auto size with a long strip",
         [](StripProject& s) {
             s.style().auto_size = true;
             // 160 m of strip, which auto size would otherwise try to fit on one page.
             s.addNote(60, 96 * 20000);
         },
         false},
    };
    // Each case starts from the same 800 mm strip with notes at both ends and changes one value
    // before laying it out.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StripProject strip(new Instrument_Preset_PaperStripMusicBox_15Note());
        strip.addNote(60, 0);
        strip.addNote(62, 9600);
        c.change(strip);
        const Orv::SArray<Page*>& pages = strip.generate();
        EXPECT_EQ(pages.size() > 0, c.pages);
        // Whatever the case, the page count stays within the program's bound.
        EXPECT_LE(pages.size(), GP_PaperStripMusicBox_PDFProgram::MaxPages);
        int shapes = 0;
        for (const Page* page : pages) {
            shapes += page->getShapes().size();
        }
        // Shapes across all pages stay within the program's shape bound plus 50000.
        EXPECT_LE(shapes, GP_PaperStripMusicBox_PDFProgram::MaxShapes + 50000);
    }
}

} // namespace
} // namespace Qvk::StripTest
