/*
 * Checks the project's time markers. A BPM-and-time-signature marker builds its display name from
 * whichever parts are set. Clearing a part drops only its flag, and the raw record still holds the
 * last value. Raw records compare every field, and a comment marker holds its text and tick. Each
 * marker is built by its default constructor, filled through setters, and read back through
 * getDisplayName, toRawData and the getters.
 */
#include "qvkeditor/project/Project.h"

#include <gtest/gtest.h>

namespace {

using Qvk::ENoteType;
using Qvk::Project;

TEST(MarkerTest, DisplayNames) {
    Project::BPMAndTimeSignatureMarker both;
    both.setBpm(120.0f);
    both.setTimeSignature(3, ENoteType::Quarter);
    EXPECT_EQ(both.getDisplayName(), Orv::U8String("120 3/4"));

    Project::BPMAndTimeSignatureMarker bpmOnly;
    bpmOnly.setBpm(92.7f);
    // The BPM 92.7 is shown cut to 92, not rounded. The space after it stays even though no
    // signature follows.
    EXPECT_EQ(bpmOnly.getDisplayName(), Orv::U8String("92 "));

    Project::BPMAndTimeSignatureMarker signatureOnly;
    signatureOnly.setTimeSignature(6, ENoteType::Eighth);
    // The note type is shown as its denominator, so Eighth gives the "8" of 6/8.
    EXPECT_EQ(signatureOnly.getDisplayName(), Orv::U8String("6/8"));

    EXPECT_EQ(Project::BPMAndTimeSignatureMarker().getDisplayName(), Orv::U8String(""));
    EXPECT_EQ(Project::CommentMarker().getDisplayName(), Orv::U8String("注释"));

    const Project::EndMarker end;
    EXPECT_EQ(end.getDisplayName(), Orv::U8String("End"));
    EXPECT_FALSE(end.hasOptions());
    EXPECT_EQ(end.getType(), Project::TimeMarker::Type::End);

    // A plain TimeMarker starts at tick 0 with no next marker. Unlike an EndMarker, it reports
    // that it has options.
    const Project::TimeMarker plain;
    EXPECT_EQ(plain.getDisplayName(), Orv::U8String(""));
    EXPECT_TRUE(plain.hasOptions());
    EXPECT_EQ(plain.getType(), Project::TimeMarker::Type::Plain);
    EXPECT_EQ(plain.getTick(), 0u);
    EXPECT_EQ(plain.getNext(), nullptr);
}

TEST(MarkerTest, ClearingKeepsTheValues) {
    Project::BPMAndTimeSignatureMarker marker;
    EXPECT_EQ(marker.toRawData(), Project::RawBPMAndTimeSignatureMarkerData());
    marker.setBpm(140.0f);
    marker.setTimeSignature(7, ENoteType::Sixteenth);
    marker.clearBpm();
    marker.clearTimeSignature();
    const Project::RawBPMAndTimeSignatureMarkerData data = marker.toRawData();
    // Only the two has-flags are dropped. The record still carries the BPM 140 and the 7/16
    // signature set before clearing.
    EXPECT_FALSE(data.hasBpm);
    EXPECT_FLOAT_EQ(data.bpm, 140.0f);
    EXPECT_FALSE(data.hasTimeSignature);
    EXPECT_EQ(data.beatsPerBar, 7);
    EXPECT_EQ(data.stepsPerBar, ENoteType::Sixteenth);
}

TEST(MarkerTest, RawRecordsCompareEveryField) {
    Project::RawBPMAndTimeSignatureMarkerData a;
    Project::RawBPMAndTimeSignatureMarkerData b;
    EXPECT_TRUE(a == b);
    b.bpm = 61.0f; // differs although neither has a BPM
    EXPECT_TRUE(a != b);
    b = a;
    b.stepsPerBar = ENoteType::Eighth;
    EXPECT_FALSE(a == b);

    Project::RawBPMAndTimeSignatureMarkerData set;
    set.hasBpm = true;
    set.bpm = 99.5f;
    set.hasTimeSignature = true;
    set.beatsPerBar = 5;
    set.stepsPerBar = ENoteType::Half;
    Project::BPMAndTimeSignatureMarker marker;
    marker.setData(set);
    EXPECT_EQ(marker.toRawData(), set);
    // The BPM 99.5 is cut to 99, and Half shows as the denominator 2.
    EXPECT_EQ(marker.getDisplayName(), Orv::U8String("99 5/2"));
}

TEST(MarkerTest, CommentText) {
    Project::CommentMarker marker;
    EXPECT_EQ(marker.getText(), Orv::U8String(""));
    marker.setText("Coda");
    marker.setTick(384);
    EXPECT_EQ(marker.getText(), Orv::U8String("Coda"));
    EXPECT_EQ(marker.getTick(), 384u);
}

} // namespace
