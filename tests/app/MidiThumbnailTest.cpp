// The MIDI thumbnail painted without a display, read at named pixels: one grey line per note on its row
// among the keys the channel shows, one unit per quarter note from the left or squeezed to the width, a
// 0-length note one unit long, a hidden key below the lowest shown one; only the box for a track without
// notes, without a channel, or with no project open.

#include "tests/app/ProgramEditor.h"
#include "tests/app/WidgetFixture.h"

#include "app/widgets/UIMidiThumbnail.h"
#include "orvgui/style/SBorder_Style.h"
#include "qvkeditor/commands/CMD_MoveNote.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

using namespace Orv;
using AppTest::ProgramEditor;
using TestSupport::Picture;

namespace {

// A 100 x 40 thumbnail on black at (50, 40) in the 200 x 120 window, over a project of 480 PPQ.
class MidiThumbnail : public AppTest::WidgetFixture {
protected:
    static constexpr unsigned Left = 50;
    static constexpr unsigned Top = 40;
    static constexpr unsigned Width = 100;
    static constexpr unsigned Height = 40;

    // Where the grey lines are: the rows that hold grey, and per row the first and last grey column.
    struct Lines {
        std::set<unsigned> rows;
        int first[Height];
        int last[Height];
    };

    void SetUp() override {
        WidgetFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        program = std::make_unique<ProgramEditor>();
        program->project->setPPQ(480);
    }
    void TearDown() override {
        WidgetFixture::TearDown();
        program.reset();
    }

    Lines paint(Qvk::Track* track, const std::string& name) {
        Qvk::UIMidiThumbnail::ConstructArgs args = Qvk::UIMidiThumbnail::MakeConstructArgs();
        args.track = track;
        if (auto* style = dynamic_cast<SBorder_Style*>(args.style.get())) {
            style->BackgroundColor(SColorF::Black, true);
        }
        auto* thumbnail = new Qvk::UIMidiThumbnail();
        thumbnail->construct(&args);
        place(window, thumbnail, SRectF(Left, Top, Width, Height));
        tick();
        const Picture picture = frame(name);
        Lines lines;
        for (unsigned y = 0; y < Height; ++y) {
            lines.first[y] = -1;
            lines.last[y] = -1;
            for (unsigned x = 0; x < Width; ++x) {
                const TestSupport::Rgba pixel = picture.at(Left + x, Top + y);
                if (pixel.r > 60 && pixel.r == pixel.g && pixel.g == pixel.b) {
                    lines.rows.insert(y);
                    lines.first[y] = lines.first[y] < 0 ? static_cast<int>(x) : lines.first[y];
                    lines.last[y] = static_cast<int>(x);
                }
            }
        }
        EXPECT_TRUE(TestSupport::Near(picture.at(Left - 2, Top + 10), {0, 0, 0, 0}, 0)) << name << ": left of the box";
        thumbnail->destroyAll(false);
        application().cleanDeprecatedWidgets();
        return lines;
    }

    std::unique_ptr<ProgramEditor> program;
};

TEST_F(MidiThumbnail, ATrackWithoutNotesDrawsOnlyItsBox) {
    const Lines lines = paint(program->newTrack(), "thumbnail_empty");
    EXPECT_TRUE(lines.rows.empty());
}

TEST_F(MidiThumbnail, NotesOnOneKeyLieOnTheTopLine) {
    Qvk::Track* track = program->newTrack();
    program->addNotes(
        track, {ProgramEditor::Note(0, 240, 60), ProgramEditor::Note(480, 240, 60), ProgramEditor::Note(960, 480, 60)});
    const Lines lines = paint(track, "thumbnail_one_key");
    EXPECT_EQ(lines.rows, (std::set<unsigned>{0}));
    EXPECT_EQ(lines.first[0], 0);
    EXPECT_EQ(lines.last[0], 2) << "three quarter notes' span: 3 units from the left edge, each note shorter";
}

TEST_F(MidiThumbnail, TwoBarsTakeOneUnitPerQuarterNoteFromTheLeft) {
    Qvk::Track* track = program->newTrack();
    // A bar on key 60, then a bar on key 62: rows 2 and 0 of the three rows from 62 down to 60.
    program->addNotes(track, {ProgramEditor::Note(0, 1920, 60), ProgramEditor::Note(1920, 1920, 62)});
    const Lines lines = paint(track, "thumbnail_two_bars");
    ASSERT_EQ(lines.rows.size(), 2u);
    EXPECT_EQ(*lines.rows.begin(), 0u);
    const unsigned lower = *lines.rows.rbegin();
    EXPECT_NEAR(lower, 2.0 / 3.0 * Height, 0.5) << "y = 2 / 3 of the height for the lower key, to the nearest pixel";
    EXPECT_EQ(lines.first[0], 4);
    EXPECT_EQ(lines.last[0], 7) << "8 units wide in all";
    EXPECT_EQ(lines.first[lower], 0);
    EXPECT_EQ(lines.last[lower], 3);
}

TEST_F(MidiThumbnail, FourHundredQuarterNotesAreSqueezedToTheWidth) {
    Qvk::Track* track = program->newTrack();
    program->addNotes(track, {ProgramEditor::Note(0, 480 * 200, 70), ProgramEditor::Note(480 * 200, 480 * 200, 71)});
    const Lines lines = paint(track, "thumbnail_squeezed");
    ASSERT_EQ(lines.rows, (std::set<unsigned>{0, 20}));
    EXPECT_EQ(lines.first[20], 0);
    EXPECT_NEAR(lines.last[20], 49, 1) << "the first half";
    EXPECT_NEAR(lines.first[0], 50, 1);
    EXPECT_EQ(lines.last[0], 99) << "up to the right edge";
}

TEST_F(MidiThumbnail, ANoteOfLengthZeroStillDrawsOneUnit) {
    Qvk::Track* track = program->newTrack();
    program->addNotes(track, {ProgramEditor::Note(960, 0, 64)});
    const Lines lines = paint(track, "thumbnail_zero_length");
    ASSERT_EQ(lines.rows, (std::set<unsigned>{0}));
    EXPECT_EQ(lines.first[0], 0) << "the earliest note starts at the left edge";
    EXPECT_EQ(lines.last[0], 0) << "one unit long";
}

TEST_F(MidiThumbnail, ANoteOnAHiddenKeyLandsBelowTheLowestShownKey) {
    Qvk::Track* track = program->newTrack(60, 62); // three rows shown
    program->addNotes(track, {ProgramEditor::Note(0, 480, 62), ProgramEditor::Note(480, 480, 10)});
    const Lines lines = paint(track, "thumbnail_hidden_key");
    EXPECT_EQ(lines.rows, (std::set<unsigned>{0, 30})) << "row 3 of 4: one below key 60's row";
    EXPECT_EQ(lines.first[30], 1);
}

TEST_F(MidiThumbnail, WithoutAChannelOrAnOpenProjectOnlyTheBox) {
    Qvk::Track loose; // in no project: no channel
    loose.addEvent(new Qvk::Track::NoteEvent(60, 0, 480));
    EXPECT_TRUE(paint(&loose, "thumbnail_no_channel").rows.empty());
    EXPECT_TRUE(paint(nullptr, "thumbnail_no_track").rows.empty());

    Qvk::Track* track = program->newTrack();
    program->addNotes(track, {ProgramEditor::Note(0, 480, 60)});
    ASSERT_FALSE(paint(track, "thumbnail_with_project").rows.empty());
    ProgramEditor closed;
    closed.editor->closePorject(); // now the program's editor, with nothing open
    EXPECT_TRUE(paint(track, "thumbnail_no_project").rows.empty());
    closed.engineHost.setEditor(nullptr);
    EXPECT_TRUE(paint(track, "thumbnail_no_editor").rows.empty());
}

TEST_F(MidiThumbnail, PaintsFromACacheReadAgainOnlyWhenTheNotesChange) {
    Qvk::Track* track = program->newTrack();
    program->addNotes(track, {ProgramEditor::Note(0, 480, 60), ProgramEditor::Note(480, 480, 62)});
    std::shared_ptr<Qvk::UIMidiThumbnail::Cache> cache = Qvk::UIMidiThumbnail::MakeCache();
    const auto make = [&] {
        Qvk::UIMidiThumbnail::ConstructArgs args = Qvk::UIMidiThumbnail::MakeConstructArgs();
        args.track = track;
        args.cache = cache;
        auto* thumbnail = new Qvk::UIMidiThumbnail();
        thumbnail->construct(&args);
        return place(window, thumbnail, SRectF(Left, Top, Width, Height));
    };
    // The grey rows of the first column (the first note's) in the last frame.
    const auto rows = [&](const std::string& name) {
        const Picture picture = frame(name);
        std::set<unsigned> found;
        for (unsigned y = 0; y < Height; ++y) {
            const TestSupport::Rgba pixel = picture.at(Left, Top + y);
            if (pixel.r > 60 && pixel.r == pixel.g && pixel.g == pixel.b) {
                found.insert(y);
            }
        }
        return found;
    };
    Qvk::UIMidiThumbnail* first = make();
    uint64_t walks = Qvk::UIMidiThumbnail::GetNoteWalkCount();
    EXPECT_EQ(rows("thumbnail_cache_first"), (std::set<unsigned>{27})) << "key 60: 2 / 3 down the rows 62 to 60";
    EXPECT_EQ(Qvk::UIMidiThumbnail::GetNoteWalkCount(), walks + 1);
    rows("thumbnail_cache_again");
    EXPECT_EQ(Qvk::UIMidiThumbnail::GetNoteWalkCount(), walks + 1) << "a repaint reads no note";

    // A rebuilt row's thumbnail shares the cache and starts warm.
    first->destroyAll(false);
    application().cleanDeprecatedWidgets();
    Qvk::UIMidiThumbnail* second = make();
    rows("thumbnail_cache_shared");
    EXPECT_EQ(Qvk::UIMidiThumbnail::GetNoteWalkCount(), walks + 1);

    // A note command (here a key change alone) makes it read the notes once more.
    Qvk::Track::NoteEvent* note = static_cast<Qvk::Track::NoteEvent*>(track->getEvents()[0]);
    Qvk::Track::RawNoteData data = note->toRawData();
    data.key = 64;
    Orv::SArray<Qvk::CMD_MoveNote::MoveInfo> moves;
    moves.append(Qvk::CMD_MoveNote::MoveInfo{note, data});
    program->editor->executeCommand(Qvk::CMD_MoveNote(moves), true);
    EXPECT_EQ(rows("thumbnail_cache_moved"), (std::set<unsigned>{0})) << "key 64 now on the top row";
    EXPECT_EQ(Qvk::UIMidiThumbnail::GetNoteWalkCount(), walks + 2);
    second->destroyAll(false);
    application().cleanDeprecatedWidgets();
}

TEST_F(MidiThumbnail, IsMadeByName) {
    expectMadeByName<Qvk::UIMidiThumbnail>("UIMidiThumbnail");
}

} // namespace
