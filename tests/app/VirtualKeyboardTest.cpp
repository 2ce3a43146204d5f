// The virtual keyboard's rules that need no display: the octave layout, the note a key sounds, the note a
// bound computer key plays, and the key-binding file (its text, what a reader refuses, and a write that
// cannot happen).

#include "app/editor/UIVirtualKeyboard.h"
#include "app/editor/UIVirtualKeyboardPanel.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/services/UserConfig.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using Qvk::UIVirtualKeyboard;
using Qvk::UIVirtualKeyboardPanel;
using Binding = Qvk::UserConfig::VirtualMidiKey;

// Copies the table into a std::vector so that a whole table can be checked with one EXPECT_EQ.
std::vector<Binding> ToVector(const Orv::SArray<Binding>& bindings) {
    return std::vector<Binding>(bindings.begin(), bindings.end());
}

TEST(VirtualKeyboard, OctaveLayoutPlacesSevenWhiteAndFiveBlackKeysInSemitoneOrder) {
    // A 150-unit octave, 55 high: white keys 150/7 wide, black keys 150/11 wide and 0.65 of the height.
    Orv::SArray<UIVirtualKeyboard::Key> keys;
    // A stale entry put in first; the size check of 12 below shows that buildOctaveKeys empties
    // the array before it fills it, rather than appending.
    keys.append(UIVirtualKeyboard::Key{}); // cleared first
    UIVirtualKeyboard::buildOctaveKeys(keys, 150.0f, 55.0f);
    ASSERT_EQ(keys.size(), 12u);
    // The white key width: 150/7 ≈ 21.43.
    const float c = 150.0f / 7.0f;
    // The black key width: 150/11 ≈ 13.64.
    const float e = 150.0f / 11.0f;
    struct Expected {
        int isBlack;
        float x;
    };
    // The black keys are semitones 1, 3, 6, 8 and 10. Each one starts at the left edge of the next
    // white key minus a share of its width: e/1.5 for the first and fourth, e/2.5 for the second
    // and fifth, and e/2 for the third. For example, the C sharp starts at 21.43 − 13.64/1.5 ≈
    // 12.34.
    const Expected expected[12] = {
        {0, 0.0f},
        {1, c - e / 1.5f},
        {0, c},
        {1, 2 * c - e / 2.5f},
        {0, 2 * c},
        {0, 3 * c},
        {1, 4 * c - e / 1.5f},
        {0, 4 * c},
        {1, 5 * c - e / 2.0f},
        {0, 5 * c},
        {1, 6 * c - e / 2.5f},
        {0, 6 * c},
    };
    for (unsigned semitone = 0; semitone < 12; ++semitone) {
        SCOPED_TRACE(semitone);
        EXPECT_EQ(keys[semitone].isBlack, expected[semitone].isBlack);
        EXPECT_NEAR(keys[semitone].position.x, expected[semitone].x, 1e-4f);
        EXPECT_EQ(keys[semitone].position.y, 0.0f);
        EXPECT_NEAR(keys[semitone].size.x, expected[semitone].isBlack ? e : c, 1e-4f);
        EXPECT_NEAR(keys[semitone].size.y, expected[semitone].isBlack ? 0.65f * 55.0f : 55.0f, 1e-4f);
    }
}

TEST(VirtualKeyboard, KeysSoundTheirNoteShiftedByBothTransposesWithinTheMidiRange) {
    struct Case {
        int key, transpose, display, note;
    };
    // Each case is key, transpose, display transpose and expected note, where −1 means silent. The
    // cases show note = key + transpose − display, for example 60+5−2 = 63 and 0+0+3 = 3. A result
    // outside 0..127 gives −1: 127+1 = 128 and 123+5 = 128 are both silent. Key 131 with display 4
    // gives 127, which sounds.
    const Case cases[] = {
        {60, 0, 0, 60},   {60, 5, 0, 65}, {60, 5, 2, 63},   {0, -1, 0, -1},   {127, 1, 0, -1},
        {127, 0, 0, 127}, {0, 0, -3, 3},  {10, -64, 0, -1}, {123, 0, -5, -1}, {131, 0, 4, 127},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UIVirtualKeyboard::SoundedNote(c.key, c.transpose, c.display), c.note)
            << c.key << " " << c.transpose << " " << c.display;
    }
}

TEST(VirtualKeyboard, BoundComputerKeysPlayTheirNoteHeldInsideTheMidiRange) {
    struct Case {
        int bound, transpose, display, note;
    };
    // The same sum, but clamped into 0..127 instead of refused. For example, 120+64 = 184 plays
    // 127 and 5−64 = −59 plays 0.
    const Case cases[] = {
        {60, 0, 0, 60}, {60, 12, 0, 72}, {60, 0, 5, 55}, {120, 64, 0, 127}, {131, 0, 0, 127}, {5, -64, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Qvk::UIMainWindow::VirtualKeyNote(c.bound, c.transpose, c.display), c.note)
            << c.bound << " " << c.transpose << " " << c.display;
    }
}

TEST(VirtualKeyboardBindingFile, ReadsTheTextThatTheConfigurationWrites) {
    struct Case {
        const char* text;
        std::vector<Binding> bindings;
    };
    // Rows are "computer key,note", separated by ';'. Empty text gives an empty table. Duplicate
    // rows are kept in order, and leading zeros are read as decimal. 255 and 131 are accepted,
    // while the refusal cases below show that 256 and 132 are not.
    const Case cases[] = {
        {"90,60;83,61", {{90, Qvk::MidiKey(60)}, {83, Qvk::MidiKey(61)}}},
        {"", {}},
        {"255,131", {{255, Qvk::MidiKey(131)}}},
        {"1,0;1,0", {{1, Qvk::MidiKey(0)}, {1, Qvk::MidiKey(0)}}},
        {"090,060", {{90, Qvk::MidiKey(60)}}},
    };
    for (const Case& c : cases) {
        Orv::SArray<Binding> read;
        // The pre-filled row must be gone afterwards: a successful read replaces the table rather
        // than appending to it.
        read.append(Binding{7, Qvk::MidiKey(7)});
        Orv::U8String fault;
        ASSERT_TRUE(UIVirtualKeyboardPanel::ParseBindingFile(c.text, read, fault)) << c.text << ": " << fault.data();
        EXPECT_EQ(ToVector(read), c.bindings) << c.text;
    }
    // The default table goes through the configuration's writer and back unchanged, in order.
    const Orv::SArray<Binding> defaults = Qvk::UserConfig::MakeDefaultVirtualMidiKeys();
    Orv::SArray<Binding> read;
    Orv::U8String fault;
    ASSERT_TRUE(
        UIVirtualKeyboardPanel::ParseBindingFile(Qvk::UserConfig::FormatVirtualMidiKeys(defaults).data(), read, fault));
    EXPECT_EQ(ToVector(read), ToVector(defaults));
}

TEST(VirtualKeyboardBindingFile, RefusesMalformedTextWholeAndKeepsTheTable) {
    // Every case must be refused as a whole. The cases cover a missing field, an empty or trailing
    // row, a sign, any whitespace or newline, a non-digit, a zero key code, a value past the
    // limits, a third field, and a number larger than any 32-bit unsigned value, so a wrapping
    // parse could not let it through.
    const char* cases[] = {
        "90",
        "90,",
        ",60",
        "90,60;",
        ";90,60",
        "90,60;;83,61",
        "90;60",
        "a,60",
        "90,6x",
        "-1,60",
        "90,-1",
        "0,60",
        "256,60",
        "90,132",
        "90,60,1",
        " 90,60",
        "90,60\n",
        "90 ,60",
        "+90,60",
        "4294967386,60",
        "90,60;83",
        "\357\273\27790,60", // a byte-order mark before the first row
    };
    for (const char* text : cases) {
        Orv::SArray<Binding> table;
        // The table holds one row before each refusal. It must hold exactly that row afterwards,
        // so a refused text changes nothing.
        table.append(Binding{65, Qvk::MidiKey(60)});
        Orv::U8String fault;
        EXPECT_FALSE(UIVirtualKeyboardPanel::ParseBindingFile(text, table, fault)) << text;
        EXPECT_FALSE(fault.empty()) << text;
        ASSERT_EQ(table.size(), 1u) << text;
        EXPECT_EQ(table[0].vk, 65) << text;
    }
}

TEST(VirtualKeyboardBindingFile, WritesTheTableAsOneLineWithoutTerminatorAndReportsAFailedWrite) {
    TestSupport::TempDir folder;
    const std::string path = (folder.path() / "keys.qvvk").string();
    Orv::SArray<Binding> table;
    table.append(Binding{90, Qvk::MidiKey(60)});
    table.append(Binding{83, Qvk::MidiKey(61)});
    // Rows are joined by ';' with nothing after the last one. The file content must not end in a
    // newline.
    ASSERT_TRUE(UIVirtualKeyboardPanel::WriteBindingFile(Orv::U8String(path.c_str()), table));
    EXPECT_EQ(TestSupport::ReadWholeFile(path), "90,60;83,61");

    Orv::SArray<Binding> empty;
    // An empty table truncates the file to zero bytes rather than leaving the old rows.
    ASSERT_TRUE(UIVirtualKeyboardPanel::WriteBindingFile(Orv::U8String(path.c_str()), empty));
    EXPECT_EQ(TestSupport::ReadWholeFile(path), "");

    // A folder that does not exist, and a device that is always full.
    EXPECT_FALSE(UIVirtualKeyboardPanel::WriteBindingFile(
        Orv::U8String((folder.path() / "missing" / "keys.qvvk").string().c_str()), table));
    // /dev/full accepts an open but fails every write. The check is skipped where the device does
    // not exist.
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_FALSE(UIVirtualKeyboardPanel::WriteBindingFile(Orv::U8String("/dev/full"), table));
    }
}

// The export replaces the file whole: a write the file system refuses part way (as a full disk does) leaves
// the earlier file as it was and no half-written file beside it.
TEST(VirtualKeyboardBindingFile, AFailedWriteLeavesTheEarlierFileWhole) {
    TestSupport::TempDir folder;
    const std::string path = (folder.path() / "keys.qvvk").string();
    // The earlier file that a failed export must leave untouched.
    std::ofstream(path, std::ios::binary) << "65,60;66,62";
    Orv::SArray<Binding> table;
    // Forty rows of at least five bytes each, well past the 16-byte limit set below.
    for (int k = 0; k < 40; ++k) {
        table.append(Binding{65 + k, Qvk::MidiKey(static_cast<uint8_t>(40 + k))});
    }
    // RLIMIT_FSIZE makes write() fail past 16 bytes.
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going past RLIMIT_FSIZE sends SIGXFSZ, whose default action ends the process. Ignoring it
    // makes the write fail with an error instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tight = old;
    tight.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    // The old limit and handler are put back right after this call, so ReadWholeFile and the later
    // checks run without the limit.
    const bool written = UIVirtualKeyboardPanel::WriteBindingFile(Orv::U8String(path.c_str()), table);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(TestSupport::ReadWholeFile(path), "65,60;66,62");
    // One entry in the folder means that no temporary or partial file was left beside keys.qvvk.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator()),
              1);

    // A pipe in the file's place stays a pipe.
    const std::string pipe = (folder.path() / "pipe.qvvk").string();
    // A FIFO at the target path. The write must fail and the path must still be a FIFO afterwards,
    // not replaced by a regular file.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(UIVirtualKeyboardPanel::WriteBindingFile(Orv::U8String(pipe.c_str()), table));
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
}

} // namespace
