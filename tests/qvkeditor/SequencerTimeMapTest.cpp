// Tick/time mapping of the sequencer over tempo markers, both directions, and its guards against tempo and
// time-signature values of 0.
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/instrument/FreeInstrument.h"
#include "qvkeditor/player/Sequencer.h"
#include "qvkeditor/project/Project.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace Qvk;

class MappingSequencer : public Sequencer {
public:
    using Sequencer::getPreviousBPMAndTimeSignatureMarker;
    using Sequencer::Sequencer;
};

class SequencerTimeMap : public testing::Test {
protected:
    void SetUp() override {
        project = editor.newProject(new FreeInstrument());
        ASSERT_NE(project, nullptr);
        project->setPPQ(96);
        project->setBpm(120.0f);
    }

    Project::BPMAndTimeSignatureMarker* addTempo(uint32_t tick, float bpm) {
        auto* const marker = new Project::BPMAndTimeSignatureMarker();
        marker->setTick(tick);
        marker->setBpm(bpm);
        project->addTimeMaker(marker);
        project->reorder();
        return marker;
    }

    Project::BPMAndTimeSignatureMarker* addSignature(uint32_t tick, short beats, ENoteType steps) {
        auto* const marker = new Project::BPMAndTimeSignatureMarker();
        marker->setTick(tick);
        marker->setTimeSignature(beats, steps);
        project->addTimeMaker(marker);
        project->reorder();
        return marker;
    }

    Editor editor;
    Project* project = nullptr;
};

struct Point {
    double tick;
    double seconds;
};

void ExpectBothWays(const MappingSequencer& sequencer, const std::vector<Point>& points) {
    for (const Point& p : points) {
        SCOPED_TRACE("tick " + std::to_string(p.tick));
        EXPECT_NEAR(sequencer.tickToTime(p.tick), p.seconds, 1e-9);
        EXPECT_NEAR(sequencer.timeToTick(p.seconds), p.tick, 1e-7);
    }
}

TEST_F(SequencerTimeMap, TicksAndSecondsConvertOverTempoChangesBothWays) {
    MappingSequencer sequencer(&editor);
    // 120 BPM at 96 PPQ: 192 ticks a second.
    ExpectBothWays(sequencer, {{0, 0.0}, {96, 0.5}, {192, 1.0}, {1000, 1000.0 / 192}});

    // 120 BPM to tick 192, 60 BPM (96 ticks/s) to tick 480, then 240 BPM (384 ticks/s); a signature-only
    // marker between them changes nothing.
    addTempo(192, 60.0f);
    addSignature(300, 3, ENoteType::Quarter);
    addTempo(480, 240.0f);
    ExpectBothWays(sequencer, {
                                  {0, 0.0},
                                  {96, 0.5},
                                  {192, 1.0},
                                  {288, 2.0},
                                  {300, 2.125},
                                  {480, 4.0},
                                  {864, 5.0},
                                  {480 + 384 * 10.5, 14.5},
                              });

    // A slower start from tick 0 replaces the project's tempo.
    addTempo(0, 30.0f); // 48 ticks/s
    ExpectBothWays(sequencer, {{48, 1.0}, {192, 4.0}, {288, 5.0}, {480, 7.0}});

    // Round trips at awkward positions, including fractions of a tick.
    for (const double tick : {0.25, 191.99, 192.0001, 479.5, 12345.678}) {
        EXPECT_NEAR(sequencer.timeToTick(sequencer.tickToTime(tick)), tick, 1e-7) << tick;
    }
}

TEST_F(SequencerTimeMap, ZeroTempoAndSignatureAreGuarded) {
    MappingSequencer sequencer(&editor);
    // A tempo marker of 0 (or below) counts as one without a tempo.
    addTempo(192, 0.0f);
    addTempo(288, -60.0f);
    ExpectBothWays(sequencer, {{192, 1.0}, {384, 2.0}});

    Project::BPMAndTimeSignatureMarker* tempo = nullptr;
    Project::BPMAndTimeSignatureMarker* signature = nullptr;
    sequencer.getPreviousBPMAndTimeSignatureMarker(400.0, tempo, signature);
    EXPECT_EQ(tempo, nullptr);
    EXPECT_EQ(signature, nullptr);

    // A signature of 0 beats is passed over; the last usable one is kept.
    Project::BPMAndTimeSignatureMarker* const good = addSignature(96, 3, ENoteType::Quarter);
    addSignature(200, 0, ENoteType::Quarter);
    Project::BPMAndTimeSignatureMarker* const fast = addTempo(100, 240.0f);
    sequencer.getPreviousBPMAndTimeSignatureMarker(400.0, tempo, signature);
    EXPECT_EQ(tempo, fast);
    EXPECT_EQ(signature, good);

    // A project tempo of 0 plays at the default 120; a PPQ of 0 maps everything to 0. Nothing is infinite.
    Editor other;
    Project* const bare = other.newProject(new FreeInstrument());
    ASSERT_NE(bare, nullptr);
    MappingSequencer plain(&other);
    bare->setPPQ(96);
    bare->setBpm(0.0f);
    EXPECT_DOUBLE_EQ(plain.tickToTime(192.0), 1.0);
    EXPECT_DOUBLE_EQ(plain.timeToTick(1.0), 192.0);
    bare->setBpm(NAN);
    EXPECT_DOUBLE_EQ(plain.tickToTime(192.0), 1.0);
    bare->setPPQ(0);
    EXPECT_EQ(plain.tickToTime(192.0), 0.0);
    EXPECT_EQ(plain.timeToTick(1.0), 0.0);
}

} // namespace
