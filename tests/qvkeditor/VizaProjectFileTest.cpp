/*
 * Checks VizaProjectFile's text format in memory. Notes are written as key index, time and track
 * number separated by commas and joined by '#', followed by '&', a trailer number, '*' and the
 * comma-separated track numbers. readText and writeText wrap the file's read and write in
 * byte-array streams, and describe flattens a parsed file into one string so a whole file is
 * compared in a single expectation. Read failures carry code 1 or 2 with a message, and a write
 * stream that runs out of room gives code 7.
 */
#include "qvkeditor/files/VizaProjectFile.h"

#include "orvcore/error/SException.h"
#include "qvkeditor/files/ByteArrayReadStream.h"
#include "qvkeditor/files/ByteArrayWriteStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Qvk::VizaProjectFile;

// The stream covers the string's full size, so an embedded zero byte reaches the reader.
bool readText(const std::string& text, VizaProjectFile& file, Orv::SException& error) {
    Qvk::ByteArrayReadStream stream(text.data(), text.size());
    return file.read(&stream, &error);
}

// write is called without an error object; a failure only fails the expectation, and whatever was
// written is still returned.
std::string writeText(const VizaProjectFile& file) {
    Qvk::ByteArrayWriteStream stream;
    EXPECT_TRUE(file.write(&stream));
    return std::string(stream.bytes().begin(), stream.bytes().end());
}

// "number:index@time,index@time|number:..." for comparing whole files.
std::string describe(const VizaProjectFile& file) {
    std::string text;
    for (const auto& track : file.tracks) {
        text += (text.empty() ? "" : "|") + std::to_string(track.number) + ":";
        bool first = true;
        for (const auto& note : track.notes) {
            // keyIndex is printed as a signed byte, so 255 shows as -1, as the writer prints it.
            text += (first ? "" : ",") + std::to_string(static_cast<int8_t>(note.keyIndex)) + "@" +
                    std::to_string(note.time);
            first = false;
        }
    }
    return text;
}

TEST(VizaProjectFile, ReadsTheOldTextAndItsEdgeCases) {
    struct Case {
        std::string text;
        bool ok;
        int code;
        const char* message;
        const char* content; // describe() of the result when it reads
    };
    const Case cases[] = {
        {"24,0,0&8*0", true, 0, "", "0:24@0.000000"},
        {"24,0,3&8*0", false, 2, "轨道丢失！3", ""},
        {"24&8*0", false, 1, "请打开正确的文件", ""},
        // No comma in the second piece: one track numbered 5; the note's track defaults to 0.
        {"24,16&8*5", false, 2, "轨道丢失！0", ""},
        // Without "&" the pending piece is never stored.
        {"24,0,0", true, 0, "", "0:"},
        {"#24,0,0&8*0", false, 1, "请打开正确的文件", ""},
        {"24,0,0#&8*0", true, 0, "", "0:24@0.000000"},
        {"24,4.5,1#3,2,0#29,1,1&9*0,1", true, 0, "", "0:3@2.000000|1:24@4.500000,29@1.000000"},
        // A trailer without "*" gives one track 0; "#" and "&" after the first "&" belong to the trailer.
        {"5,1,0&junk#&", true, 0, "", "0:5@1.000000"},
        // Index taken as a signed byte.
        {"-1,2,0&8*0", true, 0, "", "0:-1@2.000000"},
        {"300,2,0&8*0", true, 0, "", "0:44@2.000000"},
        // Duplicate track numbers: notes go to the first one.
        {"1,1,7&8*7,7", true, 0, "", "7:1@1.000000|7:"},
        // The text ends at the first zero byte.
        {std::string("24,0,0&8*0\0,9", 13), true, 0, "", "0:24@0.000000"},
        {"", true, 0, "", "0:"},
        {"&", true, 0, "", "0:"},
        {"&*", true, 0, "", "0:"},
        {"&8*,,", true, 0, "", ""}, // commas but no numbers: no tracks
    };
    // Content is compared only when reading succeeds, code and message only when it fails.
    for (const Case& c : cases) {
        VizaProjectFile file;
        Orv::SException error;
        const bool ok = readText(c.text, file, error);
        EXPECT_EQ(ok, c.ok) << c.text;
        if (ok) {
            EXPECT_EQ(describe(file), c.content) << c.text;
        } else {
            EXPECT_EQ(error.code(), c.code) << c.text;
            EXPECT_STREQ(error.message(), c.message) << c.text;
        }
    }
}

TEST(VizaProjectFile, KeysOfTheThirtyNoteBox) {
    // Each index 0..29 maps to one key, falling from 88 to 48 and skipping keys the box lacks,
    // such as 61, 63, 85 and 87.
    const int expected[30] = {88, 86, 84, 83, 82, 81, 80, 79, 78, 77, 76, 75, 74, 73, 72,
                              71, 70, 69, 68, 67, 66, 65, 64, 62, 60, 59, 57, 55, 50, 48};
    for (uint8_t index = 0; index < 30; ++index) {
        VizaProjectFile::Track::Note note;
        note.keyIndex = index;
        EXPECT_EQ(note.getMidiKey(), expected[index]);
        VizaProjectFile::Track::Note back;
        EXPECT_TRUE(back.setMidiKey(static_cast<int8_t>(expected[index])));
        EXPECT_EQ(back.keyIndex, index);
    }
    VizaProjectFile::Track::Note note;
    // An index past the table yields key 0.
    note.keyIndex = 30;
    EXPECT_EQ(note.getMidiKey(), 0);
    note.keyIndex = 5;
    // Keys outside the table are refused and leave keyIndex as it was.
    for (int key : {61, 63, 85, 87, 47, 0, -1}) {
        EXPECT_FALSE(note.setMidiKey(static_cast<int8_t>(key))) << key;
        EXPECT_EQ(note.keyIndex, 5);
    }
}

TEST(VizaProjectFile, WritesNotesTrailerAndTrackNumbers) {
    VizaProjectFile file;
    VizaProjectFile::Track first;
    first.number = 0;
    first.notes.append({24, 4.0f});
    first.notes.append({3, 12.5f});
    VizaProjectFile::Track second;
    second.number = 1;
    second.notes.append({255, 0.25f}); // written as a signed number
    file.tracks.append(first);
    file.tracks.append(second);
    // N = ceil(12.5 / 4) + 4 = 8.
    EXPECT_EQ(writeText(file), "24,4.000000,0#3,12.500000,0#-1,0.250000,1&8*0,1");

    VizaProjectFile empty;
    // An empty file still writes '&', the trailer number and '*'; with no tracks nothing follows
    // the '*'.
    EXPECT_EQ(writeText(empty), "&-536870908*");
    VizaProjectFile noNotes;
    noNotes.tracks.append(VizaProjectFile::Track());
    EXPECT_EQ(writeText(noNotes), "&-536870908*0");

    // What is written reads back the same.
    VizaProjectFile again;
    Orv::SException error;
    // Reading back what was written gives the same description.
    ASSERT_TRUE(readText(writeText(file), again, error)) << error.message();
    EXPECT_EQ(describe(again), describe(file));

    // Odd times stay defined.
    VizaProjectFile odd;
    VizaProjectFile::Track track;
    track.notes.append({1, 1e30f});
    odd.tracks.append(track);
    // Only the part from the first '&' is compared; writeText runs twice on the same file.
    EXPECT_EQ(writeText(odd).substr(writeText(odd).find('&')), "&-2147483644*0");
}

TEST(VizaProjectFile, ReportsAStreamThatRunsOutOfRoom) {
    VizaProjectFile file;
    VizaProjectFile::Track track;
    track.notes.append({24, 4.0f});
    file.tracks.append(track);
    // Room for 5 bytes, fewer than the 17 of "24,4.000000,0&5*0".
    Qvk::ByteArrayWriteStream stream(5);
    Orv::SException error;
    EXPECT_FALSE(file.write(&stream, &error));
    EXPECT_EQ(error.code(), 7);
}

} // namespace
