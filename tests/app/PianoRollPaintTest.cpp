// The piano roll painted without a display into a 640 x 400 render target and read at named pixels: notes at
// their mapped rectangles, the rows, the keyboard column, bar numbers under the last row, marker flags and
// the loop bar above the first row; then the big song at whole-song zoom drawn with narrow notes merged and
// one by one, which must give the same picture within the pixel tolerance.

#include "tests/app/OffscreenViewTest.h"
#include "tests/app/ProgramEditor.h"
#include "tests/support/BigProject.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/TestFiles.h"

#include "app/pianoroll/UIMidiView.h"
#include "qvkeditor/commands/CMD_NoteSelectOperation.h"
#include "qvkeditor/commands/CMD_TrackSelectOperation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

using AppTest::ProgramEditor;
using Orv::SVec2;
using TestSupport::Picture;
using TestSupport::Rgba;

namespace {

constexpr unsigned Width = 640;
constexpr unsigned Height = 400;

class PianoRollPaint : public AppTest::OffscreenViewTest {
protected:
    PianoRollPaint() : OffscreenViewTest(Width, Height, false) {}

    void SetUp() override {
        OffscreenViewTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        program = std::make_unique<ProgramEditor>();
    }
    void TearDown() override {
        if (view != nullptr) {
            view->destroyAll(true);
        }
        OffscreenViewTest::TearDown();
    }

    Qvk::UIMidiView* makeView() {
        view = new Qvk::UIMidiView();
        Qvk::UIMidiView::ConstructArgs args = Qvk::UIMidiView::MakeConstructArgs();
        view->construct(&args);
        view->setSize(SVec2(static_cast<float>(Width), static_cast<float>(Height)));
        return view;
    }
    Picture paint(const std::string& name) { return paintView(view, name); }
    void select(Qvk::Track* track) {
        program->editor->executeCommand(Qvk::CMD_TrackSelectOperation(track, Qvk::CMD_TrackSelectOperation::Select),
                                        true);
    }

    Qvk::UIMidiView* view = nullptr;
};

bool Blue(Rgba pixel) {
    return pixel.b > 200 && pixel.r < 40 && pixel.g < 40;
}

bool Row(Rgba pixel) {
    // Grey (128) or dark grey (51), whichever row it is.
    return pixel.r == pixel.g && pixel.g == pixel.b && (pixel.r > 110 || (pixel.r > 40 && pixel.r < 70));
}

TEST_F(PianoRollPaint, TheFixtureSongDrawsWhereItMaps) {
    program->project->setPPQ(96);
    Qvk::Track* track = program->newTrack(60, 71); // 12 rows: 204 units, centred in 400
    Qvk::Track* other = program->newTrack(60, 71);
    program->addNotes(track, {ProgramEditor::Note(96, 96, 64), ProgramEditor::Note(240, 48, 67),
                              ProgramEditor::Note(400, 200, 71), ProgramEditor::Note(500, 0, 62)});
    program->addNotes(other, {ProgramEditor::Note(100, 100, 69)});
    select(track);
    // The second note selected.
    Qvk::Track::NoteEvent* second = nullptr;
    for (Qvk::Track::Event* event : track->getEvents()) {
        auto* note = static_cast<Qvk::Track::NoteEvent*>(event);
        if (note->getTick() == 240) {
            second = note;
        }
    }
    ASSERT_NE(second, nullptr);
    program->editor->executeCommand(Qvk::CMD_NoteSelectOperation(&second, 1, Qvk::CMD_NoteSelectOperation::Select),
                                    true);
    auto* threeFour = new Qvk::Project::BPMAndTimeSignatureMarker();
    threeFour->setTimeSignature(3, Qvk::ENoteType::Quarter);
    threeFour->setTick(384);
    program->project->addTimeMaker(threeFour);
    auto* comment = new Qvk::Project::CommentMarker();
    comment->setText(Orv::U8String("主题"));
    comment->setTick(480);
    program->project->addTimeMaker(comment);
    program->project->reorder();
    program->player().setLoopArea(10, 80);

    makeView();
    const Picture picture = paint("pianoroll_fixture");

    // Tick 0 at x = 45 (keyboard) + 12 (gap); key 71's row top at y = (400 - 204) / 2 = 98.
    const float x0 = 57.0f;
    const float y0 = 98.0f;
    const auto at = [&](float tick, float rowsDown) {
        return picture.at(static_cast<unsigned>(x0 + tick), static_cast<unsigned>(y0 + rowsDown * 17.0f));
    };
    // The note of key 64 (row 7) from tick 96 to 192: blue inside, the row outside.
    EXPECT_TRUE(Blue(at(98.0f, 7.5f))) << at(98.0f, 7.5f);
    EXPECT_TRUE(Blue(at(190.0f, 7.1f))) << at(190.0f, 7.1f);
    EXPECT_TRUE(Row(at(94.0f, 7.5f))) << at(94.0f, 7.5f);
    EXPECT_TRUE(Row(at(194.0f, 7.5f))) << at(194.0f, 7.5f);
    EXPECT_TRUE(Row(at(150.0f, 6.9f))) << "the row above" << at(150.0f, 6.9f);
    // The selected note (key 67, row 4) in aqua.
    const Rgba selected = at(262.0f, 4.5f);
    EXPECT_TRUE(selected.r < 40 && selected.g > 200 && selected.b > 200) << selected;
    // The pizzicato mark: 10 pixels centred on tick 500, row 9 (key 62).
    EXPECT_TRUE(Blue(at(496.0f, 9.5f))) << at(496.0f, 9.5f);
    EXPECT_TRUE(Blue(at(503.0f, 9.5f))) << at(503.0f, 9.5f);
    EXPECT_TRUE(Row(at(508.0f, 9.5f))) << at(508.0f, 9.5f);
    EXPECT_TRUE(Row(at(492.0f, 9.5f))) << at(492.0f, 9.5f);
    // The other track's note dimmed: a faint blue over the row.
    const Rgba dimmed = at(150.0f, 2.5f);
    EXPECT_GT(dimmed.b, dimmed.r) << dimmed;
    EXPECT_LT(dimmed.b, 200) << dimmed;
    // The keyboard column: a white key (key 60, the last row) at the left edge.
    const Rgba key = picture.at(10, static_cast<unsigned>(y0 + 11.5f * 17.0f));
    EXPECT_TRUE(TestSupport::Near(key, {255, 255, 255, 255}, 2)) << key;
    // The 3/4 marker's flag just above the first row, orange.
    const Rgba flag = picture.at(static_cast<unsigned>(x0 + 384.0f), static_cast<unsigned>(y0 - 5.0f));
    EXPECT_TRUE(flag.r > 200 && flag.g > 150 && flag.g < 210 && flag.b < 40) << flag;
    // The loop bar: 4 pixels above the first row over the loop area.
    const Rgba loop = picture.at(static_cast<unsigned>(x0 + 40.0f), static_cast<unsigned>(y0 - 2.0f));
    EXPECT_TRUE(loop.b > 100 && loop.r < 40) << loop;
    const Rgba pastLoop = picture.at(static_cast<unsigned>(x0 + 120.0f), static_cast<unsigned>(y0 - 2.0f));
    EXPECT_TRUE(pastLoop.b < 40) << pastLoop;
    // Bar numbers under the last row: light pixels near bar 2's line at tick 384 (before the flag's label).
    int light = 0;
    for (unsigned y = static_cast<unsigned>(y0 + 204.0f); y < static_cast<unsigned>(y0 + 220.0f); ++y) {
        for (unsigned x = static_cast<unsigned>(x0 + 376.0f); x < static_cast<unsigned>(x0 + 392.0f); ++x) {
            light += picture.at(x, y).r > 150 ? 1 : 0;
        }
    }
    EXPECT_GT(light, 3) << "bar number 2 under the rows";
    // Nothing drawn far below the rows.
    EXPECT_TRUE(TestSupport::Near(picture.at(300, 380), {0, 0, 0, 255}, 0)) << picture.at(300, 380);
}

TEST_F(PianoRollPaint, MergedNarrowNotesLookLikeEachNoteDrawn) {
    TestSupport::FillBigProject(*program->editor);
    makeView();
    struct Case {
        const char* name;
        float zoomX; // a sixteenth is 24 ticks, a bar 384
    };
    const Case cases[] = {
        {"whole_song", 0.0035f}, // every note under 2 pixels
        {"quarter", 0.012f},     // half and whole bars 2.3 and 4.6 pixels wide: merged too, their edges aligned
        {"tenth", 0.03f},        // whole bars 11.5 pixels wide, drawn on their own between merged runs
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->zoomAt(SVec2(c.zoomX, 0.35f), SVec2(0.0f, 0.0f));
        const std::string name = std::string("pianoroll_") + c.name;
        view->setMergeNarrowNotes(false);
        const Picture separate = paint(name + "_each_note");
        const size_t eachShapes = view->getLastNoteShapes();
        view->setMergeNarrowNotes(true);
        const Picture merged = paint(name + "_merged");
        const size_t mergedShapes = view->getLastNoteShapes();
        if (c.zoomX < 0.005f) {
            EXPECT_GT(view->getLastNotesInView(), 90000u);
            EXPECT_LT(mergedShapes * 5, eachShapes) << mergedShapes << " of " << eachShapes;
        } else {
            EXPECT_LT(mergedShapes, eachShapes) << mergedShapes << " of " << eachShapes;
        }

        // Compared as a person sees them: the mean colour of every 4 x 4 block, each channel within 24.
        constexpr unsigned Block = 4;
        size_t differing = 0;
        size_t pixelsDiffering = 0;
        for (unsigned by = 0; by < Height / Block; ++by) {
            for (unsigned bx = 0; bx < Width / Block; ++bx) {
                int sums[2][3] = {};
                for (unsigned y = by * Block; y < (by + 1) * Block; ++y) {
                    for (unsigned x = bx * Block; x < (bx + 1) * Block; ++x) {
                        const Rgba a = separate.at(x, y);
                        const Rgba b = merged.at(x, y);
                        sums[0][0] += a.r, sums[0][1] += a.g, sums[0][2] += a.b;
                        sums[1][0] += b.r, sums[1][1] += b.g, sums[1][2] += b.b;
                        pixelsDiffering += TestSupport::Near(a, b, 24) ? 0 : 1;
                    }
                }
                bool close = true;
                for (int k = 0; k < 3; ++k) {
                    close = close && std::abs(sums[0][k] - sums[1][k]) <= 24 * static_cast<int>(Block * Block);
                }
                differing += close ? 0 : 1;
            }
        }
        // Channels that changed at all: blending rounds to 8 bits, so where notes of different looks overlap
        // the order of the draws shows in the last bits.
        size_t changed = 0;
        int largest = 0;
        for (size_t i = 0; i < separate.rgba.size(); ++i) {
            const int difference = std::abs(static_cast<int>(separate.rgba[i]) - static_cast<int>(merged.rgba[i]));
            changed += difference != 0 ? 1 : 0;
            largest = std::max(largest, difference);
        }
        std::printf("%s: %zu of %zu note shapes; blocks differing %zu of %u, pixels differing %zu, channels "
                    "changed %zu (at most by %d)\n",
                    c.name, mergedShapes, eachShapes, differing, (Width / Block) * (Height / Block), pixelsDiffering,
                    changed, largest);
        EXPECT_LT(differing, (Width / Block) * (Height / Block) / 100) << "blocks beyond the tolerance";
    }
}

} // namespace
