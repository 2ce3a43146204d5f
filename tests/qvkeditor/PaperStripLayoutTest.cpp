// Laying a paper strip out into pages: strip geometry, pieces and page breaks, cuts and splices, holes.

#include "PaperStripTestProject.h"

#include "qvkeditor/instrument/FixedInstrument.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_15Note.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_20Note.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_30Note.h"
#include "tests/support/TestFiles.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace Qvk::StripTest {
namespace {

// A piece as its first pitch line shows it: page, left edge of the strip, top of the content, length.
struct Piece {
    int page;
    float left;
    float top;
    float length;
};

// Pieces in page order, found by the solid pitch line of hole column 1 (lrM right of the strip's edge).
std::vector<Piece> Pieces(const Orv::SArray<Page*>& pages, const GS_PaperStripMusicBox_Style& style, float width) {
    std::vector<Piece> pieces;
    for (int p = 0; p < pages.size(); ++p) {
        const Page* const page = pages[static_cast<unsigned>(p)];
        for (const Line* line : ShapesOf<Line>(page, [&](const Line& l) {
                 return l.from.x == l.to.x && l.dashLength == 0.0f && l.width == style.v_line_thickness &&
                        l.color == style.v_line_color;
             })) {
            const float left = line->from.x - style.strip_left_right_margin - style.page_margin.left;
            if (std::fabs(std::remainder(left, width)) < 1e-3f) {
                pieces.push_back(
                    {p, line->from.x - style.strip_left_right_margin, line->from.y, line->to.y - line->from.y});
            }
        }
    }
    return pieces;
}

bool HasHoleAt(const Page* page, float x, float y, float diameter) {
    for (const Ellipse* hole : Holes(page)) {
        if (Near(hole->position, x - diameter / 2.0f, y - diameter / 2.0f) && Near(hole->size, diameter, diameter)) {
            return true;
        }
    }
    return false;
}

class PaperStripLayoutTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Orv::SReflectSystem::Init(false); }
};

TEST_F(PaperStripLayoutTest, PresetStripsAreCutIntoPiecesAndPages) {
    // The lowest key at tick 0 and the highest at tick 9600 (100 quarter notes), default A4 style.
    struct Case {
        const char* name;
        std::function<Instrument_PaperStripMusicBox*()> make;
        int lowKey, highKey;
        float width;
        std::vector<Piece> pieces;
        Piece lastHole; // page, x, y of its centre (length unused)
    };
    const Case cases[] = {
        // p = 2, K = 28, W = 40; 4 mm grid; strip (4 x 48 + 9600) x 8 / 96 = 816 mm.
        {"15 notes",
         [] { return new Instrument_Preset_PaperStripMusicBox_15Note(); },
         60,
         84,
         40.0f,
         {{0, 0, 56, 232}, {0, 40, 8, 280}, {0, 80, 8, 280}, {0, 120, 8, 24}},
         {0, 154, 16, 0}},
        // p = 3, K = 57, W = 70; header 45; 3.75 mm grid; strip 9792 x 7.5 / 96 = 765 mm.
        {"20 notes",
         [] { return new Instrument_Preset_PaperStripMusicBox_20Note(); },
         60,
         93,
         70.0f,
         {{0, 0, 53, 232.5f}, {0, 70, 8, 277.5f}, {0, 140, 8, 255}},
         {0, 203.5f, 248, 0}},
        // p = 2, K = 58, W = 70: three pieces to a page.
        {"30 notes",
         [] { return new Instrument_Preset_PaperStripMusicBox_30Note(); },
         48,
         88,
         70.0f,
         {{0, 0, 56, 232}, {0, 70, 8, 280}, {0, 140, 8, 280}, {1, 0, 8, 24}},
         {1, 64, 16, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StripProject strip(c.make());
        strip.addNote(static_cast<uint32_t>(c.lowKey), 0);
        strip.addNote(static_cast<uint32_t>(c.highKey), 9600);
        const Orv::SArray<Page*>& pages = strip.generate();
        const int pageCount = c.pieces.back().page + 1;
        ASSERT_EQ(pages.size(), pageCount);
        for (const Page* page : pages) {
            EXPECT_EQ(page->size, Orv::SVec2(210.0f, 297.0f));
        }
        const std::vector<Piece> pieces = Pieces(pages, strip.style(), c.width);
        ASSERT_EQ(pieces.size(), c.pieces.size());
        for (size_t i = 0; i < pieces.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(pieces[i].page, c.pieces[i].page);
            EXPECT_FLOAT_EQ(pieces[i].left, c.pieces[i].left);
            EXPECT_FLOAT_EQ(pieces[i].top, c.pieces[i].top);
            EXPECT_FLOAT_EQ(pieces[i].length, c.pieces[i].length);
        }
        const float d = strip.style().note_size;
        const float lrM = strip.style().strip_left_right_margin;
        const float headerBottom = 8.0f + strip.style().header_height;
        EXPECT_TRUE(HasHoleAt(pages[0], lrM, headerBottom, d));
        EXPECT_TRUE(HasHoleAt(pages[static_cast<unsigned>(c.lastHole.page)], c.lastHole.left, c.lastHole.top, d));
        int holes = 0;
        for (const Page* page : pages) {
            holes += static_cast<int>(Holes(page).size());
        }
        EXPECT_EQ(holes, 2);
        EXPECT_EQ(TextsEqual(pages[0], "未命名").size(), 1u);
        EXPECT_FALSE(strip.program()->isMultiChannel());
    }
}

TEST_F(PaperStripLayoutTest, FifteenNoteStripHasFivePiecesToAnA4Page) {
    StripProject strip(new Instrument_Preset_PaperStripMusicBox_15Note());
    strip.addNote(60, 0);
    strip.addNote(60, 96 * 400); // 3.2 m of strip
    const Orv::SArray<Page*>& pages = strip.generate();
    const std::vector<Piece> pieces = Pieces(pages, strip.style(), 40.0f);
    ASSERT_GE(pages.size(), 3);
    ASSERT_GT(pieces.size(), 10u);
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(pieces[i].page, static_cast<int>(i / 5)) << i;
        EXPECT_FLOAT_EQ(pieces[i].left, 40.0f * static_cast<float>(i % 5)) << i;
    }
    // Every page but possibly the last is full, and the pieces add up to the strip.
    float total = 0.0f;
    for (const Piece& piece : pieces) {
        total += piece.length;
    }
    EXPECT_FLOAT_EQ(total, (4.0f * 48.0f + 96.0f * 400.0f) * 8.0f / 96.0f);
}

TEST_F(PaperStripLayoutTest, NotesOnAPieceBoundaryAppearOnBothPieces) {
    StripProject strip(new Instrument_Preset_PaperStripMusicBox_15Note());
    strip.addNote(84, 2784); // 232 mm: the end of the first piece
    strip.addNote(60, 9600);
    const Orv::SArray<Page*>& pages = strip.generate();
    const float d = 2.25f;
    EXPECT_TRUE(HasHoleAt(pages[0], 6.0f + 28.0f, 56.0f + 232.0f, d));
    EXPECT_TRUE(HasHoleAt(pages[0], 40.0f + 6.0f + 28.0f, 8.0f, d));
}

TEST_F(PaperStripLayoutTest, HoleColumnsFlagsAndDuplicateKeys) {
    StripProject strip(new Instrument_Preset_PaperStripMusicBox_15Note());
    // The channel's own range: C4 twice, D4 once, nothing else.
    int8_t range[128] = {};
    range[60] = 2;
    range[62] = 1;
    strip.channel->setRange(range);
    strip.channel->setInheritRange(false);
    strip.addNote(60, 0);    // layer 0
    strip.addNote(60, 0);    // same tick: layer 1
    strip.addNote(62, 960);  // D4
    strip.addNote(62, 984);  // 2 mm after the last D4: too close to play
    strip.addNote(64, 1920); // E4: no column on this channel
    const Orv::SArray<Page*>& pages = strip.generate();
    ASSERT_EQ(pages.size(), 1);
    const GS_PaperStripMusicBox_Style& style = strip.style();
    const float top = 56.0f;
    // K = 2 x 2 mm; W = 16 mm.
    const std::vector<const Ellipse*> holes = Holes(pages[0]);
    ASSERT_EQ(holes.size(), 3u);
    EXPECT_TRUE(HasHoleAt(pages[0], 6.0f, top, 2.25f));
    EXPECT_TRUE(HasHoleAt(pages[0], 8.0f, top, 2.25f));
    EXPECT_TRUE(HasHoleAt(pages[0], 10.0f, top + 80.0f, 2.25f));
    for (const Ellipse* hole : holes) {
        const bool c4 = hole->position.y < top;
        EXPECT_EQ(hole->color, c4 ? style.duplicate_note_color : style.note_color);
    }
    // The close D4 is a red cross of width note_size / 1.2.
    const float h = 2.25f / 1.2f / 2.0f;
    const auto crosses = ShapesOf<Line>(pages[0], [](const Line& l) { return l.color == Orv::SColorF::Red; });
    ASSERT_EQ(crosses.size(), 2u);
    EXPECT_TRUE(Near(crosses[0]->from, 10.0f - h, top + 82.0f - h));
    EXPECT_TRUE(Near(crosses[0]->to, 10.0f + h, top + 82.0f + h));
    EXPECT_TRUE(Near(crosses[1]->from, 10.0f - h, top + 82.0f + h));
    EXPECT_TRUE(Near(crosses[1]->to, 10.0f + h, top + 82.0f - h));
    EXPECT_FLOAT_EQ(crosses[0]->width, 0.4f);
    // Names: C twice in the duplicate colour, then D.
    const auto names = ShapesOf<Text>(pages[0], [](const Text& t) { return t.fontSize == 4.0f && t.text.len() == 1; });
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0]->color, style.duplicate_notename_color);
    EXPECT_EQ(names[1]->color, style.duplicate_notename_color);
    EXPECT_EQ(names[2]->color, style.notename_color);
}

TEST_F(PaperStripLayoutTest, EachParticipatingChannelStartsItsOwnPage) {
    StripProject strip(new Instrument_Preset_PaperStripMusicBox_15Note());
    auto* second = new Channel();
    strip.project.addChannel(second, 1);
    auto* third = new Channel();
    strip.project.addChannel(third, 2);
    third->setParticipateGenerate(false);
    Track* const onSecond = strip.addTrack(1);
    Track* const onThird = strip.addTrack(2);
    strip.addNote(60, 0);
    strip.addNote(62, 0, 0, onSecond);
    strip.addNote(64, 0, 0, onThird);
    const Orv::SArray<Page*>& pages = strip.generate();
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(strip.program()->isMultiChannel());
    EXPECT_TRUE(HasHoleAt(pages[0], 6.0f, 56.0f, 2.25f));
    EXPECT_TRUE(HasHoleAt(pages[1], 8.0f, 56.0f, 2.25f));
    EXPECT_EQ(Holes(pages[0]).size() + Holes(pages[1]).size(), 2u);
    // The facts block names the channel.
    const auto facts = ShapesOf<Text>(
        pages[1], [](const Text& t) { return std::string(t.text.data()).rfind("Channel 1\nBPM=120\n", 0) == 0; });
    EXPECT_EQ(facts.size(), 1u);
}

TEST_F(PaperStripLayoutTest, SinglePageMode) {
    for (const float margin : {0.0f, 5.0f}) {
        SCOPED_TRACE(margin);
        StripProject strip(new Instrument_Preset_PaperStripMusicBox_15Note());
        strip.addNote(60, 0);
        strip.addNote(60, 96 * 200);
        strip.style().auto_size = true;
        strip.style().page_margin = Orv::SRectF(margin, margin, margin, margin);
        const Orv::SArray<Page*>& pages = strip.generate();
        ASSERT_EQ(pages.size(), 1);
        const float length = (4.0f * 48.0f + 96.0f * 200.0f) * 8.0f / 96.0f; // 1616 mm
        EXPECT_EQ(pages[0]->size.x, std::trunc(2 * margin + 40.0f));
        EXPECT_EQ(pages[0]->size.y, std::trunc(16.0f + length + 4 * margin + 48.0f));
        const std::vector<Piece> pieces = Pieces(pages, strip.style(), 40.0f);
        ASSERT_EQ(pieces.size(), 1u);
        EXPECT_FLOAT_EQ(pieces[0].length, length);
        // Side cuts only with a side margin; no piece numbers at all.
        const auto sideCuts =
            ShapesOf<Line>(pages[0], [](const Line& l) { return IsCutLine(l) && l.from.x == l.to.x; });
        EXPECT_EQ(sideCuts.size(), margin > 0.0f ? 2u : 0u);
        EXPECT_TRUE(TextsEqual(pages[0], "第 1 页").empty());
        EXPECT_TRUE(ShapesOf<Text>(pages[0], [](const Text& t) {
                        return t.fontSize == 3.0f && t.rotation == 0.0f && t.text == Orv::U8String("1");
                    }).empty());
        // The product mark moves to the bottom centre in grey.
        const auto mark = TextsEqual(pages[0], GP_PaperStripMusicBox_PDFProgram::WebAddress);
        ASSERT_EQ(mark.size(), 1u);
        EXPECT_EQ(mark[0]->color, Orv::SColorF::Gray);
        EXPECT_TRUE(Near(mark[0]->position, static_cast<float>(static_cast<int>(pages[0]->size.x) / 2),
                         pages[0]->size.y - margin - 5.0f));
    }
}

TEST_F(PaperStripLayoutTest, StripWiderThanThePageIsRefused) {
    StripProject strip(new Instrument_Preset_PaperStripMusicBox_30Note());
    strip.style().page_size = PaperSize(60, 200); // narrower than W = 70: the outer hole columns would be off the page
    strip.addNote(60, 0);
    strip.addNote(60, 96 * 40);
    const std::string log = TestSupport::CapturedLog([&] { strip.generate(); });
    EXPECT_EQ(strip.program()->getPages().size(), 0);
    EXPECT_NE(log.find("strip_left_right_margin = 6.0 mm is too large; the largest strip_left_right_margin that "
                       "prints is 1.0 mm"),
              std::string::npos)
        << log;
    // At that margin the strip is as wide as the page, and each page takes one piece.
    strip.style().strip_left_right_margin = 1.0f;
    const Orv::SArray<Page*>& pages = strip.generate();
    const std::vector<Piece> pieces = Pieces(pages, strip.style(), 60.0f);
    ASSERT_GE(pieces.size(), 3u);
    for (size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_EQ(pieces[i].page, static_cast<int>(i));
        EXPECT_FLOAT_EQ(pieces[i].left, 0.0f);
    }
}

TEST_F(PaperStripLayoutTest, BevelSplicesRepeatTheOverlap) {
    for (const EDG_SplicingType type : {EDG_SplicingType::Bevel, EDG_SplicingType::Arrow}) {
        StripProject strip(new Instrument_Preset_PaperStripMusicBox_15Note());
        strip.style().splicing_type = type;
        strip.addNote(60, 2700); // 225 mm: inside the overlap at the end of piece 0
        strip.addNote(60, 9600);
        const Orv::SArray<Page*>& pages = strip.generate();
        const std::vector<Piece> pieces = Pieces(pages, strip.style(), 40.0f);
        ASSERT_GE(pieces.size(), 2u);
        const float overlap = 3 * 4.0f;
        EXPECT_FLOAT_EQ(pieces[0].length, 232.0f);
        // Piece 1 starts 12 mm before piece 0 ended: the note 7 mm before that end is on both.
        EXPECT_TRUE(HasHoleAt(pages[0], 6.0f, 56.0f + 225.0f, 2.25f));
        EXPECT_TRUE(HasHoleAt(pages[0], 46.0f, 8.0f + 225.0f - (232.0f - overlap), 2.25f));
        const auto diagonal = ShapesOf<Line>(
            pages[0], [](const Line& l) { return IsCutLine(l) && l.from.x != l.to.x && l.from.y != l.to.y; });
        if (type == EDG_SplicingType::Bevel) {
            // Bottom of piece 0: G to F; top of piece 1: C to B.
            bool bottom = false, top = false;
            for (const Line* line : diagonal) {
                bottom |= Near(line->from, 0.0f, 56.0f + 232.0f) && Near(line->to, 40.0f, 56.0f + 232.0f - overlap);
                top |= Near(line->from, 40.0f, 8.0f + overlap) && Near(line->to, 80.0f, 8.0f);
            }
            EXPECT_TRUE(bottom);
            EXPECT_TRUE(top);
        } else {
            // Two halves of an arrow at each end that continues.
            EXPECT_GE(diagonal.size(), 4u + 2u); // plus the tapered leading cut
        }
        // No flat cut between the pieces.
        const auto flat = ShapesOf<Line>(
            pages[0], [](const Line& l) { return IsCutLine(l) && l.from.y == l.to.y && l.from.y > 100.0f; });
        EXPECT_TRUE(flat.empty());
    }
}

TEST_F(PaperStripLayoutTest, EmptyProjectGetsOnePieceOfTheExtension) {
    StripProject strip(new Instrument_Preset_PaperStripMusicBox_15Note());
    const Orv::SArray<Page*>& pages = strip.generate();
    ASSERT_EQ(pages.size(), 1);
    const std::vector<Piece> pieces = Pieces(pages, strip.style(), 40.0f);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_FLOAT_EQ(pieces[0].length, 16.0f); // extend_grids 4 x 4 mm
    EXPECT_EQ(TextsEqual(pages[0], "BPM=120\n0 Notes / 0.00 cm").size(), 1u);
}

TEST_F(PaperStripLayoutTest, NoPagesWithoutAStripToDraw) {
    struct Case {
        const char* name;
        std::function<void(StripProject&)> change;
    };
    const auto box = [](StripProject& s) {
        return static_cast<Instrument_PaperStripMusicBox*>(s.project.getInstrument());
    };
    const Case cases[] = {
        {"ratchet 0", [&](StripProject& s) { box(s)->ratchet_spacing = 0.0f; }},
        {"ratchet negative", [&](StripProject& s) { box(s)->ratchet_spacing = -2.0f; }},
        {"page width 0", [](StripProject& s) { s.style().page_size = PaperSize(0, 297); }},
        {"page height negative", [](StripProject& s) { s.style().page_size = PaperSize(210, -1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StripProject strip(new Instrument_Preset_PaperStripMusicBox_15Note());
        strip.addNote(60, 0);
        c.change(strip);
        EXPECT_EQ(strip.generate().size(), 0);
    }

    // A paper-strip generator attached to an instrument of another kind.
    TestProject project;
    project.setInstrument(new FixedInstrument());
    DG_PaperStripMusicBox generator;
    generator.setInstrument(project.getInstrument());
    generator.setProgram(0);
    generator.generator();
    EXPECT_EQ(generator.getPaperStripProgram()->getPages().size(), 0);
}

} // namespace
} // namespace Qvk::StripTest
