// The grid chooser's value tables and stepping rule, and the bounds of the temporary transposition.

#include "app/editor/GridChoices.h"
#include "app/editor/SoundingKey.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/project/Project.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using Qvk::GridChoices::Combo;
using Qvk::GridChoices::ComboCount;
using Qvk::GridChoices::ComboOffIndex;
using Qvk::GridChoices::Popup;
using Qvk::GridChoices::PopupCount;
using Qvk::GridChoices::StepIndex;

// At 96 ticks per quarter every choice of the combo before "关闭" applies exactly this step.
TEST(GridChoices, ComboStepsAt96TicksPerQuarter) {
    struct Row {
        const char* label;
        short ticks;
    };
    const Row expected[] = {
        {"1/1", 384},       {"1/2", 192},        {"1/4", 96},        {"1/8", 48},         {"1/16", 24},
        {"1/32", 12},       {"1/64", 6},         {"1/128", 3},       {"1/2 三连音", 128}, {"1/4 三连音", 64},
        {"1/8 三连音", 32}, {"1/16 三连音", 16}, {"1/32 三连音", 8}, {"1/64 三连音", 4},
    };
    ASSERT_EQ(ComboCount, std::size(expected) + 1);
    Qvk::Editor editor;
    const Qvk::Project& project = *editor.newProject(nullptr);
    ASSERT_EQ(project.getPPQ(), 96);
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(std::string(Combo[i].label), expected[i].label) << i;
        EXPECT_EQ(project.getNoteTicks(static_cast<Qvk::ENoteType>(Combo[i].noteType)), expected[i].ticks)
            << Combo[i].label;
    }
    EXPECT_EQ(ComboOffIndex, 14u);
    EXPECT_EQ(std::string(Combo[ComboOffIndex].label), "关闭");
}

TEST(GridChoices, PopupListIsOffThenThePlainValues) {
    ASSERT_EQ(PopupCount, 9u);
    EXPECT_EQ(std::string(Popup[0].label), "关闭");
    for (size_t i = 1; i < PopupCount; ++i) {
        // The plain values in the combo's order.
        EXPECT_EQ(std::string(Popup[i].label), Combo[i - 1].label);
        EXPECT_EQ(Popup[i].noteType, Combo[i - 1].noteType);
    }
}

// Direction above 0 moves up the list ("<", the wheel forward), 0 and below down it; nothing past either end.
TEST(GridChoices, StepIndexStopsAtBothEnds) {
    struct Case {
        unsigned int selected;
        int direction;
        bool moves;
        unsigned int next;
    };
    const Case cases[] = {
        {4, 1, true, 3},
        {4, -1, true, 5},
        {4, 0, true, 5},
        {0, 1, false, 0},
        {0, -1, true, 1},
        {14, -1, false, 0},
        {14, 0, false, 0},
        {14, 1, true, 13},
        {13, -1, true, 14},
        {1, 5, true, 0},
        {99, 1, false, 0} /* a stale index past the list */,
    };
    for (const Case& c : cases) {
        unsigned int next = 12345;
        EXPECT_EQ(StepIndex(c.selected, c.direction, next), c.moves) << c.selected << " " << c.direction;
        if (c.moves) {
            EXPECT_EQ(next, c.next) << c.selected << " " << c.direction;
        } else {
            EXPECT_EQ(next, 12345u) << "left as it was";
        }
    }
}

// Written C4 sounds as 60 + the instrument's transposition + the temporary one, which is held so that the
// sum stays a MIDI key whatever the instrument's transposition.
TEST(SoundingKey, TemporaryTranspositionKeepsWrittenCAMidiKey) {
    struct Case {
        int instrument;
        int temp;
        int held;
    };
    const Case cases[] = {
        {0, 0, 0},        {0, 67, 67},       {0, 68, 67},        {0, -60, -60},      {0, -61, -60},
        {-3, 70, 70},     {-3, 71, 70},      {-3, -57, -57},     {-3, -58, -57},     {12, 60, 55},
        {0, INT_MAX, 67}, {0, INT_MIN, -60}, {-32768, 0, 32708}, {32767, 0, -32700},
    };
    for (const Case& c : cases) {
        const int held = Qvk::SoundingKey::ClampTempTranspose(c.instrument, c.temp);
        EXPECT_EQ(held, c.held) << c.instrument << " " << c.temp;
        const int key = Qvk::SoundingKey::OfWrittenC(c.instrument, held);
        EXPECT_GE(key, 0);
        EXPECT_LE(key, 127);
    }
    EXPECT_EQ(Qvk::SoundingKey::OfWrittenC(-3, -1), 56);
    EXPECT_EQ(Qvk::SoundingKey::OfWrittenC(0, INT_MAX), INT_MAX) << "no overflow";
}

} // namespace
