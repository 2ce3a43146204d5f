// The piano roll's scale and velocity operations on a real editor: which notes they take, what they make of
// ticks, lengths and velocities, and that each is one undoable command or, when refused, nothing at all.

#include "app/tracks/NoteScaling.h"
#include "app/tracks/NoteVelocity.h"
#include "tests/app/ProgramEditor.h"

#include "qvkeditor/commands/CMD_NoteSelectOperation.h"
#include "qvkeditor/editor/CommandHistory.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using AppTest::ProgramEditor;
using Qvk::Track;
namespace NoteScaling = Qvk::NoteScaling;
namespace NoteVelocity = Qvk::NoteVelocity;

class NoteOperationsTest : public ::testing::Test {
protected:
    // Each test gets a fresh track on its own program; a failed ASSERT here ends the test before
    // its body touches a null track.
    void SetUp() override {
        track = program.newTrack();
        ASSERT_NE(track, nullptr);
    }

    // Every event on the track is cast to a note, so this holds only while these tests put nothing
    // but notes on the track; the order is the track's own event order.
    std::vector<Track::NoteEvent*> notes() const {
        std::vector<Track::NoteEvent*> all;
        for (Track::Event* event : track->getEvents()) {
            all.push_back(static_cast<Track::NoteEvent*>(event));
        }
        return all;
    }
    // Selecting runs a command through the editor, so each test reads undoCount() only after its
    // selection.
    void select(std::initializer_list<Track::NoteEvent*> chosen) {
        std::vector<Track::NoteEvent*> list(chosen);
        program.editor->executeCommand(Qvk::CMD_NoteSelectOperation(list.data(), static_cast<int>(list.size()),
                                                                    Qvk::CMD_NoteSelectOperation::Select),
                                       true);
    }
    uint32_t undoCount() const { return program.editor->getHistory().getUndoList().size(); }

    ProgramEditor program;
    Track* track = nullptr;
};

// ScaleNote maps a note to earliest + (tick - earliest) * factor with its length times factor, and
// returns false instead of writing when the end would pass tick 2^31 - 1; for example 3000000 x
// 1000 is 3000000000, which is refused.
TEST(NoteScalingRule, OneNoteAgainstTheEarliestStart) {
    struct Case {
        uint32_t tick, length, earliest;
        float factor;
        bool fits;
        uint32_t newTick, newLength;
    };
    const float third = 1.0f / 3.0f;
    const Case cases[] = {
        {1096, 96, 1000, third, true, 1032, 32},   // 96 ticks after the earliest: 32 after it
        {400, 50, 400, 2.0f, true, 400, 100},      // the earliest stays
        {500, 50, 400, 2.0f, true, 600, 100},      //
        {20000001, 7, 3, 1.0f, true, 20000001, 7}, // factor 1 keeps large ticks exactly
        {500, 3, 0, 0.1f, true, 50, 1},
        {10, 10, 0, 0.7f, true, 7,
         7}, // single precision: 10 x 0.7f is 7                       // a short note keeps one tick
        {500, 0, 0, 0.5f, true, 250, 0},                      // a note without length stays so
        {0, 1, 0, 0.000001f, true, 0, 1},                     // the smallest high-precision factor
        {3000000, 10, 0, 1000.0f, false, 0, 0},               // past 2^31 - 1 at the box's largest factor
        {2000000, 147484, 0, 1000.0f, false, 0, 0},           // the end past the last tick
        {2000000, 100, 0, 1000.0f, true, 2000000000, 100000}, // just inside
        {0x7FFFFFF0u, 0x10u, 0, 1.0f, false, 0, 0},           // the end one past the last tick
        {0x7FFFFFF0u, 0x0Fu, 0, 1.0f, true, 0x7FFFFFF0u, 0x0Fu},
    };
    // Both outputs start at values no case expects, so a passing case shows ScaleNote wrote both.
    for (const Case& c : cases) {
        uint32_t tick = 0xDEADu;
        uint32_t length = 0xBEEFu;
        EXPECT_EQ(NoteScaling::ScaleNote(c.tick, c.length, c.earliest, c.factor, tick, length), c.fits)
            << c.tick << " x " << c.factor;
        if (c.fits) {
            EXPECT_EQ(tick, c.newTick) << c.tick << " x " << c.factor;
            EXPECT_EQ(length, c.newLength) << c.tick << " x " << c.factor;
        }
    }
    // The first case's factor is this exact float, so 96 x 0.33333334f rounding down to 32 is what
    // it checks.
    EXPECT_EQ(std::bit_cast<uint32_t>(1.0f / 3.0f), std::bit_cast<uint32_t>(0.33333334f));
}

// The earliest start, 960, stays put: 1056 is 96 after it and becomes 960 + 32 = 992, and the
// lengths 96 and 48 become 32 and 16.
TEST_F(NoteOperationsTest, FactorOneIsStillOneCommandAndUndoRestoresAScale) {
    program.addNotes(track, {ProgramEditor::Note(960, 96, 60), ProgramEditor::Note(1056, 48, 62)});
    const uint32_t before = undoCount();
    EXPECT_EQ(NoteScaling::Scale(*program.editor, 1.0f), NoteScaling::Result::Applied);
    // A factor of 1 changes no note yet still records one command.
    EXPECT_EQ(undoCount(), before + 1);
    EXPECT_EQ(notes()[0]->getTick(), 960u);
    EXPECT_EQ(notes()[1]->getTick(), 1056u);
    EXPECT_EQ(notes()[1]->getLength(), 48u);

    EXPECT_EQ(NoteScaling::Scale(*program.editor, 1.0f / 3.0f), NoteScaling::Result::Applied);
    EXPECT_EQ(notes()[0]->getTick(), 960u);
    EXPECT_EQ(notes()[1]->getTick(), 992u);
    EXPECT_EQ(notes()[0]->getLength(), 32u);
    EXPECT_EQ(notes()[1]->getLength(), 16u);
    // One undo takes back the whole scale of both notes.
    ASSERT_TRUE(program.editor->undo());
    EXPECT_EQ(notes()[1]->getTick(), 1056u);
    EXPECT_EQ(notes()[0]->getLength(), 96u);
}

// With one selected note the operation takes every note on the track and scales about tick 0, so
// 400 becomes 800; with two selected it takes just those, about the earliest of them (400), so 500
// becomes 400 + 2 x 100 = 600.
TEST_F(NoteOperationsTest, ScalingTakesTheSelectionOnlyFromTwoNotesOn) {
    program.addNotes(
        track, {ProgramEditor::Note(0, 10, 60), ProgramEditor::Note(400, 50, 62), ProgramEditor::Note(500, 50, 64)});
    const std::vector<Track::NoteEvent*> all = notes();
    select({all[2]});
    ASSERT_EQ(NoteScaling::Scale(*program.editor, 2.0f), NoteScaling::Result::Applied);
    EXPECT_EQ(all[1]->getTick(), 800u) << "one selected note: every note scales about tick 0";
    EXPECT_EQ(all[2]->getTick(), 1000u);
    // Undone first, so the second scale starts from the original ticks.
    ASSERT_TRUE(program.editor->undo());

    select({all[1], all[2], all[2]}); // a note listed twice counts once
    ASSERT_EQ(NoteScaling::Scale(*program.editor, 2.0f), NoteScaling::Result::Applied);
    EXPECT_EQ(all[0]->getLength(), 10u) << "not selected";
    EXPECT_EQ(all[1]->getTick(), 400u);
    EXPECT_EQ(all[2]->getTick(), 600u);
    EXPECT_EQ(all[1]->getLength(), 100u);
    EXPECT_EQ(all[2]->getLength(), 100u);
}

// The note at 3000000 times 1000 passes 2^31 - 1, so the whole scale is refused; a negative factor
// counts as out of range, not as zero.
TEST_F(NoteOperationsTest, ARefusedScaleChangesNothingAndRecordsNothing) {
    program.addNotes(track, {ProgramEditor::Note(0, 10, 60), ProgramEditor::Note(3000000, 10, 62)});
    const uint32_t before = undoCount();
    EXPECT_EQ(NoteScaling::Scale(*program.editor, 0.0f), NoteScaling::Result::ZeroFactor);
    EXPECT_EQ(NoteScaling::Scale(*program.editor, 1000.0f), NoteScaling::Result::OutOfRange);
    EXPECT_EQ(NoteScaling::Scale(*program.editor, -1.0f), NoteScaling::Result::OutOfRange);
    // Neither refusal left a command in the history.
    EXPECT_EQ(undoCount(), before);
    EXPECT_EQ(notes()[1]->getTick(), 3000000u);
    EXPECT_EQ(notes()[1]->getLength(), 10u);
    // Each refusal has a message and Applied has none.
    EXPECT_NE(NoteScaling::RefusalText(NoteScaling::Result::ZeroFactor), nullptr);
    EXPECT_NE(NoteScaling::RefusalText(NoteScaling::Result::OutOfRange), nullptr);
    EXPECT_EQ(NoteScaling::RefusalText(NoteScaling::Result::Applied), nullptr);
}

// The return value counts the notes given the velocity: the one selected note, or, with nothing
// selected, all three notes across both tracks.
TEST_F(NoteOperationsTest, AFixedVelocityGoesToTheSelectionOrToEveryNote) {
    Track* other = program.newTrack();
    program.addNotes(track, {ProgramEditor::Note(0, 10, 60), ProgramEditor::Note(100, 10, 62)});
    program.addNotes(other, {ProgramEditor::Note(50, 10, 64)});
    std::vector<Track::NoteEvent*> mine = notes();
    auto* theirs = static_cast<Track::NoteEvent*>(other->getEvents()[0]);
    for (Track::NoteEvent* note : {mine[0], mine[1], theirs}) {
        // A common start different from the value applied, so a note left out shows as 0.25.
        note->setVelocity(0.25f);
    }

    select({mine[1]});
    const uint32_t before = undoCount();
    // 50 / 100.0f rounds to exactly 0.5f, so the later EXPECT_EQ compares exactly.
    EXPECT_EQ(NoteVelocity::Apply(*program.editor, 50 / 100.0f, NoteVelocity::FixedMarker), 1u);
    EXPECT_EQ(undoCount(), before + 1);
    EXPECT_EQ(mine[1]->getVelocity(), 0.5f);
    EXPECT_EQ(mine[0]->getVelocity(), 0.25f);
    ASSERT_TRUE(program.editor->undo());
    EXPECT_EQ(mine[1]->getVelocity(), 0.25f);

    // Unselecting through a command empties the selection, which makes Apply take every note.
    program.editor->executeCommand(Qvk::CMD_NoteSelectOperation(&mine[1], 1, Qvk::CMD_NoteSelectOperation::Unselect),
                                   true);
    ASSERT_TRUE(program.editor->getSelectedNotes().empty());
    EXPECT_EQ(NoteVelocity::Apply(*program.editor, 0.5f, NoteVelocity::FixedMarker), 3u);
    for (Track::NoteEvent* note : {mine[0], mine[1], theirs}) {
        EXPECT_EQ(note->getVelocity(), 0.5f);
    }
}

// The bounds may be given high first; equal bounds give every note that one value.
TEST_F(NoteOperationsTest, RandomVelocitiesStayBetweenTheBoundsEitherWayRound) {
    for (uint32_t i = 0; i < 200; ++i) {
        program.addNotes(track, {ProgramEditor::Note(i * 10, 5, 60)});
    }
    // Equal bounds act as a fixed velocity: all 200 notes get exactly 0.6f.
    EXPECT_EQ(NoteVelocity::Apply(*program.editor, 60 / 100.0f, 60 / 100.0f), 200u);
    for (Track::NoteEvent* note : notes()) {
        EXPECT_EQ(note->getVelocity(), 0.6f);
    }
    const float high = 90 / 100.0f;
    const float low = 70 / 100.0f;
    // Here the higher bound is passed first; every draw must still lie between 0.7 and 0.9.
    EXPECT_EQ(NoteVelocity::Apply(*program.editor, high, low), 200u);
    float least = 1.0f;
    float most = 0.0f;
    for (Track::NoteEvent* note : notes()) {
        least = std::min(least, note->getVelocity());
        most = std::max(most, note->getVelocity());
    }
    EXPECT_GE(least, low);
    EXPECT_LE(most, high);
    EXPECT_LT(least, most) << "each note draws its own velocity";
}

// On a program without notes Apply returns 0 and records no command.
TEST_F(NoteOperationsTest, NoNotesNoCommand) {
    const uint32_t before = undoCount();
    EXPECT_EQ(NoteVelocity::Apply(*program.editor, 0.5f, NoteVelocity::FixedMarker), 0u);
    EXPECT_EQ(undoCount(), before);
}

// The marker is FLT_MIN, the smallest normal float, so Apply tells a fixed velocity from a range
// by comparing bits.
TEST(NoteVelocityRule, TheFixedMarkerKeepsItsBitsAndSubnormalsAreNotFlushed) {
#ifdef __FAST_MATH__
    // FAIL() here records the failure and ends the test without running the checks below.
    FAIL() << "built with fast math: the fixed-velocity marker and subnormals are not kept";
#endif
    EXPECT_EQ(std::bit_cast<uint32_t>(NoteVelocity::FixedMarker), 0x00800000u); // 2^-126
    EXPECT_TRUE(NoteVelocity::IsFixedMarker(FLT_MIN));
    // One bit off either way is a velocity range, not the marker.
    EXPECT_FALSE(NoteVelocity::IsFixedMarker(std::bit_cast<float>(0x00800001u)));
    EXPECT_FALSE(NoteVelocity::IsFixedMarker(std::bit_cast<float>(0x007FFFFFu)));
    EXPECT_FALSE(NoteVelocity::IsFixedMarker(0.0f));
    // Flush-to-zero or denormals-are-zero would make these 0.
    volatile float marker = NoteVelocity::FixedMarker;
    // Halving the smallest normal float gives the subnormal 0x00400000 only when subnormals are
    // kept.
    const float half = marker / 2.0f;
    EXPECT_EQ(std::bit_cast<uint32_t>(half), 0x00400000u);
    // volatile keeps the multiplication at run time, where the floating-point mode applies.
    volatile float subnormal = std::bit_cast<float>(0x00000001u);
    EXPECT_GT(subnormal * 1.0f, 0.0f);
}

// With a fixed seed the 10000 draws are the same on every run.
TEST(NoteVelocityRule, UniformDrawsStayBelowOne) {
    std::mt19937 random(12345u);
    for (int i = 0; i < 10000; ++i) {
        const double r = NoteVelocity::Uniform53(random);
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
    }
    // The largest draw: both outputs all ones.
    EXPECT_LT((134217727.0 * 67108864.0 + 67108863.0) / 9007199254740992.0, 1.0);
}

} // namespace
