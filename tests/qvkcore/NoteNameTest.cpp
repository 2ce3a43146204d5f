/*
 * Tests for note naming in Util and MidiKey. They cover full names in every ENoteNameType, with
 * the group number shown according to the show type and shifted by an octave offset, and writing
 * into a caller's buffer with truncation. They also cover semitone names and their range checks,
 * parsing names back into key numbers (including a round trip over every key 0 to 127), MidiKey's
 * one-byte wrapping arithmetic and black-key test, frequencies around A4 = 440 Hz, and the text
 * names of the note-name types.
 */
#include "qvkcore/util/MidiKey.h"
#include "qvkcore/util/Util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

using Qvk::ENoteNameType;
using Qvk::MidiKey;
using Qvk::Util;
using Show = Qvk::Util::NoteNameGroupShowType;

// The key is cast to uint8_t, so only 0 to 255 reach MidiKey. The name's data() is copied into a
// std::string for comparison.
std::string keyName(int key, bool flat, ENoteNameType type, Show show = Show::Always, int offset = 0) {
    return MidiKey(static_cast<uint8_t>(key)).name(flat, type, show, offset).data();
}

TEST(NoteName, FullNamesInEveryStyle) {
    struct Case {
        int key;
        bool flat;
        ENoteNameType type;
        Show show;
        int offset;
        const char* expected;
    };
    // The shown group is key / 12 - 1 - offset. Key 60 gives 4, offset 1 gives 3, and offset -2
    // gives 6. Key 0 gives -1, key 255 gives 21 - 1 = 20. ExceptGroupZero hides the number only
    // for keys 12 to 23.
    const Case cases[] = {
        {60, false, ENoteNameType::PitchAndGID, Show::Always, 0, "C4"},
        {60, false, ENoteNameType::Pitch, Show::Always, 0, "C"},
        {60, false, ENoteNameType::SolfegeAndGID, Show::Always, 0, "Do 4"},
        {60, false, ENoteNameType::Solfege, Show::Always, 0, "Do"},
        {60, false, ENoteNameType::Number, Show::Always, 0, "1"},
        {60, false, ENoteNameType::Hidden, Show::Always, 0, ""},
        {61, true, ENoteNameType::PitchAndGID, Show::Always, 0, "Db4"},
        {61, false, ENoteNameType::PitchAndGID, Show::Always, 0, "C#4"},
        {61, false, ENoteNameType::SolfegeAndGID, Show::Always, 0, "Do# 4"},
        {61, true, ENoteNameType::SolfegeAndGID, Show::Always, 0, "bRi 4"},
        {66, false, ENoteNameType::Number, Show::Always, 0, "#3"},
        {66, true, ENoteNameType::Number, Show::Always, 0, "b3"},
        {70, true, ENoteNameType::Solfege, Show::Always, 0, "bSi"},
        {69, false, ENoteNameType::PitchAndGID, Show::Always, 0, "A4"},
        {0, false, ENoteNameType::PitchAndGID, Show::Always, 0, "C-1"},
        {127, false, ENoteNameType::PitchAndGID, Show::Always, 0, "G9"},
        // Group 0 (key 12) with each show type.
        {12, false, ENoteNameType::PitchAndGID, Show::Always, 0, "C0"},
        {12, false, ENoteNameType::PitchAndGID, Show::ExceptGroupZero, 0, "C"},
        {13, false, ENoteNameType::SolfegeAndGID, Show::ExceptGroupZero, 0, "Do#"},
        {60, false, ENoteNameType::PitchAndGID, Show::ExceptGroupZero, 0, "C4"},
        {60, false, ENoteNameType::PitchAndGID, Show::Never, 0, "C"},
        // Each octave of offset lowers the shown number by one.
        {60, false, ENoteNameType::PitchAndGID, Show::Always, 1, "C3"},
        {60, false, ENoteNameType::SolfegeAndGID, Show::Always, -2, "Do 6"},
        {255, true, ENoteNameType::SolfegeAndGID, Show::Always, 0, "bMi 20"},
    };
    // The message names key, style and offset, because several cases share a key.
    for (const Case& c : cases) {
        EXPECT_EQ(keyName(c.key, c.flat, c.type, c.show, c.offset), c.expected)
            << "key " << c.key << " style " << static_cast<int>(c.type) << " offset " << c.offset;
    }
}

// The name is appended after the "key " already in the buffer, not written over it. The return
// value is the group, 61 / 12 - 1 = 4.
TEST(NoteName, FullNameAppendsToTheBufferAndReturnsTheGroup) {
    char buffer[16] = "key ";
    EXPECT_EQ(
        Util::MidiKeyNumberToFullNoteName(61, buffer, sizeof buffer, true, ENoteNameType::PitchAndGID, Show::Always, 0),
        4);
    EXPECT_STREQ(buffer, "key Db4");

    // The group is returned also when it is not shown; negative keys wrap into the semitone table.
    char other[16] = "";
    // Key -1 gives group -1 and semitone B (11). Pitch style shows no group, yet the group is
    // still returned.
    EXPECT_EQ(Util::MidiKeyNumberToFullNoteName(-1, other, sizeof other, false, ENoteNameType::Pitch, Show::Always, 0),
              -1);
    EXPECT_STREQ(other, "B");

    // A small buffer is cut off, never overrun; huge offsets do not overflow the group.
    char small[4] = "";
    // Four bytes leave room for three characters and the terminator, so "Do# 4" is cut to "Do#".
    // The return value is still the full group, 4.
    EXPECT_EQ(Util::MidiKeyNumberToFullNoteName(61, small, sizeof small, false, ENoteNameType::SolfegeAndGID,
                                                Show::Always, 0),
              4);
    EXPECT_STREQ(small, "Do#");
    char wide[16] = "";
    // The group is 4 - INT32_MIN = 2147483652, past the int32 maximum, yet it prints exactly.
    Util::MidiKeyNumberToFullNoteName(61, wide, sizeof wide, true, ENoteNameType::SolfegeAndGID, Show::Always,
                                      INT32_MIN);
    EXPECT_STREQ(wide, "bRi 2147483652");
}

// Only semitones 0 to 11 have names. Out-of-range counts, the Hidden style and an undefined style
// value all give "".
TEST(NoteName, SemitoneNamesRejectOutOfRangeInput) {
    EXPECT_STREQ(Util::SemitoneCountToNoteName(1, false, ENoteNameType::Pitch), "C#");
    EXPECT_STREQ(Util::SemitoneCountToNoteName(1, true, ENoteNameType::Pitch), "Db");
    EXPECT_STREQ(Util::SemitoneCountToNoteName(12, false, ENoteNameType::Pitch), "");
    EXPECT_STREQ(Util::SemitoneCountToNoteName(-1, false, ENoteNameType::Pitch), "");
    EXPECT_STREQ(Util::SemitoneCountToNoteName(0, false, ENoteNameType::Hidden), "");
    EXPECT_STREQ(Util::SemitoneCountToNoteName(0, false, static_cast<ENoteNameType>(9)), "");
}

TEST(NoteName, ParsesKeyNames) {
    struct Case {
        const char* text;
        int key;
    };
    // The parser expects the accidental before the letter. A missing octave means group 0, so ""
    // gives 12 and "B" gives 12 + 11 = 23. The result is not clamped: "bB9" gives 10 + 10 * 12 =
    // 130.
    const Case cases[] = {
        {"C4", 60},  {"#C4", 61},  {"bD4", 61}, {"A4", 69},  {"G9", 127},
        {"C-1", 0},  {"B-1", 11},  {"", 12},    {"C#4", 60}, // "C#" is not an accepted name: it counts as C
        {"c4", 60},                                          // case-sensitive
        {"#C-1", 0},                                         // longer than 3 bytes
        {"B", 23},   {"bB9", 130}, {"C0", 12},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Util::FullNoteNameToMidiKeyNumber(c.text), c.key) << c.text;
        // MidiKey parsing from text must agree with Util on every case.
        EXPECT_EQ(MidiKey(Orv::U8String(c.text)).number(), c.key) << c.text;
    }
    // In NoteNameToSemitoneCount, "Bb" (accidental after the letter) and nullptr both give 0, the
    // same as C.
    EXPECT_EQ(Util::NoteNameToSemitoneCount("bB"), 10);
    EXPECT_EQ(Util::NoteNameToSemitoneCount("Bb"), 0);
    EXPECT_EQ(Util::NoteNameToSemitoneCount(nullptr), 0);
}

TEST(NoteName, EveryPrintedNameParsesBack) {
    // The letter names with the octave, as the settings show them, turned into the parser's form
    // (accidental first) give the same key back.
    for (int key = 0; key <= 127; ++key) {
        std::string name = keyName(key, false, ENoteNameType::PitchAndGID);
        // "C#4" is rewritten as "#C4": the letter, then a leading '#', then everything after the
        // original '#'.
        if (name.size() > 1 && name[1] == '#') {
            name = "#" + name.substr(0, 1) + name.substr(2);
        }
        // The skip covers sharps at group -1, for example key 1 becomes "#C-1", four bytes.
        if (name.size() > 3) {
            continue; // "#C-1" and the like are beyond the parser's three bytes
        }
        EXPECT_EQ(Util::FullNoteNameToMidiKeyNumber(name.c_str()), key) << name;
    }
}

TEST(MidiKey, ArithmeticWrapsAndBlackKeys) {
    // MidiKey holds one byte: 255 + 2 wraps to 257 - 256 = 1, and 1 - 2 wraps to 255.
    EXPECT_EQ((MidiKey(255) + MidiKey(2)).number(), 1);
    EXPECT_EQ((MidiKey(1) - MidiKey(2)).number(), 255);
    EXPECT_EQ(MidiKey().number(), 0);
    EXPECT_TRUE(MidiKey(61).isBlockKey());
    EXPECT_FALSE(MidiKey(60).isBlockKey());
    // The expectations show negative keys wrap too: -2 is a black key and -1 is not.
    EXPECT_TRUE(Util::IsBlockKey(-2));
    EXPECT_FALSE(Util::IsBlockKey(-1));
    int blackInOctave = 0;
    // Keys 48 to 59 make one octave, which has five black keys.
    for (int key = 48; key < 60; ++key) {
        blackInOctave += Util::IsBlockKey(key) ? 1 : 0;
    }
    EXPECT_EQ(blackInOctave, 5);
    static_assert(sizeof(MidiKey) == 1);
}

TEST(MidiKey, Frequencies) {
    // Each 12 keys doubles the frequency: 57 gives 220 and 81 gives 880. Key 60 is nine semitones
    // below 440, that is 440 / 2^(9/12), about 261.6256.
    EXPECT_DOUBLE_EQ(Util::GetFrequencyFromMidiKeyNumber(69), 440.0);
    EXPECT_DOUBLE_EQ(Util::GetFrequencyFromMidiKeyNumber(57), 220.0);
    EXPECT_DOUBLE_EQ(Util::GetFrequencyFromMidiKeyNumber(81), 880.0);
    EXPECT_NEAR(MidiKey(60).frequency(), 261.6255653, 1e-6);
    EXPECT_DOUBLE_EQ(Util::Root12, std::pow(2.0, 1.0 / 12.0));
}

TEST(NoteNameType, NamesRoundTrip) {
    const char* names[] = {"PitchAndGID", "Pitch", "SolfegeAndGID", "Solfege", "Number", "Hidden"};
    // The names are indexed by enum value 0 to 5. Values outside that range give "". An unknown
    // name, "", or a different case ("solfege") falls back to PitchAndGID.
    for (int i = 0; i < 6; ++i) {
        const auto type = static_cast<ENoteNameType>(i);
        EXPECT_STREQ(Util::NotenameTypeToName(type).data(), names[i]);
        EXPECT_EQ(Util::NameToNotenameType(names[i]), type);
    }
    EXPECT_STREQ(Util::NotenameTypeToName(static_cast<ENoteNameType>(6)).data(), "");
    EXPECT_STREQ(Util::NotenameTypeToName(static_cast<ENoteNameType>(-1)).data(), "");
    EXPECT_EQ(Util::NameToNotenameType("solfege"), ENoteNameType::PitchAndGID);
    EXPECT_EQ(Util::NameToNotenameType(""), ENoteNameType::PitchAndGID);
}

} // namespace
