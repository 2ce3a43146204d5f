// What the preferences pages compute without a window: the latency text's number, the sound systems they
// offer with the numbers stored for them, the habit presets and the reset over a UserConfig, and the
// instrument classes offered as the initial project.

#include "app/dialogs/UIAppSettingWindowAudioPanel.h"
#include "app/dialogs/UIAppSettingWindowPersonalizationPanel.h"
#include "app/services/ClassRegistration.h"
#include "app/services/UserConfig.h"
#include "orvgui/controls/SComboBoxOption.h"
#include "qvkeditor/audio/Audio.h"

#include <gtest/gtest.h>
#include <portaudio.h>

#include <string>
#include <vector>

namespace {

using AudioPanel = Qvk::UIAppSettingWindow::AudioPanel;
using PersonalizationPanel = Qvk::UIAppSettingWindow::PersonalizationPanel;
using Orv::U8String;

// The expected values are the buffer's length in milliseconds with the fraction cut off: 1024
// frames at 44100 Hz is 23.2 ms and gives 23, and 4096 at 96000 is 42.67 ms and gives 42, not 43.
// A rate or buffer of zero or below must give 0 rather than divide by zero or go negative.
TEST(PreferencesPagesTest, LatencyIsTheBufferInWholeMillisecondsCutNotRounded) {
    struct Case {
        int rate;
        int buffer;
        int milliseconds;
    };
    const Case cases[] = {
        {44100, 1024, 23},    {96000, 4096, 42}, {22050, 64, 2}, {48000, 96, 2},    {88200, 4096, 46},
        {44100, 44100, 1000}, {0, 1024, 0},      {44100, 0, 0},  {-44100, 1024, 0}, {44100, -64, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AudioPanel::LatencyMs(c.rate, c.buffer), c.milliseconds) << c.buffer << " at " << c.rate;
    }
}

TEST(PreferencesPagesTest, TheSystemsArePortAudiosLinuxHostApisWithTheirStoredNumbers) {
    struct Expected {
        const char* text;
        int stored;
        int hostApi;
    };
    const Expected expected[] = {{"ALSA", 5, paALSA}, {"JACK", 6, paJACK}, {"OSS", 7, paOSS}};
    // The list length is checked first so that the indexed loop below cannot read past the end of
    // Systems().
    ASSERT_EQ(AudioPanel::Systems().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const AudioPanel::SystemEntry& entry = AudioPanel::Systems()[i];
        EXPECT_STREQ(entry.text, expected[i].text);
        // Pinning the integer value of each entry keeps a reordered enum from silently changing
        // what an already saved preference selects.
        EXPECT_EQ(static_cast<int>(entry.system), expected[i].stored);
        // Each entry must also map to the matching PortAudio host API constant, so the panel's
        // text, stored value and opened system agree.
        EXPECT_EQ(Qvk::Audio::ToHostApiType(entry.system), expected[i].hostApi) << entry.text;
    }
    // Only the counts of sample rates and buffer sizes are pinned here, not their values.
    EXPECT_EQ(AudioPanel::SampleRates().size(), 5u);
    EXPECT_EQ(AudioPanel::BufferSizes().size(), 12u);
}

// The nine habits of a UserConfig, in preset-table order.
std::vector<bool> Habits(const Qvk::UserConfig& preferences) {
    // Reads each habit through its member pointer, so the result follows the order of
    // HabitPreferences(), which the expected rows in the preset test rely on.
    std::vector<bool> values;
    for (bool Qvk::UserConfig::*habit : PersonalizationPanel::HabitPreferences()) {
        values.push_back(preferences.*habit);
    }
    return values;
}

TEST(PreferencesPagesTest, HabitPresetsSetTheNineHabitsOnly) {
    // Columns of the preset table: rows 5 to 12 and 14.
    const std::vector<bool> expected[] = {
        {false, false, false, false, false, false, false, false, false},
        {true, false, true, true, true, true, false, false, true},
        {false, true, true, false, true, true, false, true, false},
    };
    // One expected row per preset name, so a preset added without a row fails here instead of
    // going untested.
    ASSERT_EQ(PersonalizationPanel::HabitPresetNames().size(), std::size(expected));
    for (unsigned int preset = 0; preset < std::size(expected); ++preset) {
        SCOPED_TRACE(PersonalizationPanel::HabitPresetNames()[preset]);
        // Starting from all false and from all true proves the preset writes every habit: a habit
        // it skipped would match its row from only one of the two starts.
        for (const bool start : {false, true}) {
            Qvk::UserConfig preferences;
            for (bool Qvk::UserConfig::*habit : PersonalizationPanel::HabitPreferences()) {
                preferences.*habit = start;
            }
            // These three settings are outside the habits and set away from their defaults, so a
            // preset that wrote them would be caught below.
            preferences.classicMidiViewStyle = true;
            preferences.localOctaveNumbering = false;
            preferences.pizzicatoNoteNameShowType = 2;
            PersonalizationPanel::ApplyHabitPreset(preferences, preset);
            EXPECT_EQ(Habits(preferences), expected[preset]);
            EXPECT_TRUE(preferences.classicMidiViewStyle);
            EXPECT_FALSE(preferences.localOctaveNumbering);
            EXPECT_EQ(preferences.pizzicatoNoteNameShowType, 2);
        }
    }
    Qvk::UserConfig untouched;
    untouched.rightDeleteNote = true;
    // The table has three presets, so index 3 is the first index past the end.
    PersonalizationPanel::ApplyHabitPreset(untouched, 3);
    EXPECT_TRUE(untouched.rightDeleteNote) << "an unknown preset writes nothing";
}

TEST(PreferencesPagesTest, ResetPutsThePageBackAndLeavesEverythingElse) {
    Qvk::UserConfig preferences;
    preferences.noteNameType = Qvk::ENoteNameType::Hidden;
    // Flipping every switch guarantees that each one differs from its default before the reset.
    for (const PersonalizationPanel::Switch& row : PersonalizationPanel::Switches()) {
        preferences.*row.preference = !(preferences.*row.preference);
    }
    preferences.pizzicatoNoteNameShowType = 1;
    preferences.defaultInitProject = U8String("GeneralInstrument");
    preferences.tonicNoteName = true;
    preferences.quickTrackSwitching = false;
    preferences.transpose = 12;
    // The fields changed above are of two kinds: those the reset must restore and those it must
    // leave alone (tonicNoteName, quickTrackSwitching, transpose).
    PersonalizationPanel::ResetToDefaults(preferences);

    const Qvk::UserConfig defaults;
    EXPECT_EQ(preferences.noteNameType, Qvk::ENoteNameType::PitchAndGID);
    EXPECT_TRUE(preferences.localOctaveNumbering);
    // Compared against a freshly constructed UserConfig, so the page's reset must agree with the
    // struct's own default values.
    for (const PersonalizationPanel::Switch& row : PersonalizationPanel::Switches()) {
        EXPECT_EQ(preferences.*row.preference, defaults.*row.preference) << row.text;
    }
    EXPECT_EQ(preferences.pizzicatoNoteNameShowType, 0);
    EXPECT_TRUE(preferences.defaultInitProject.empty());
    EXPECT_TRUE(preferences.tonicNoteName);
    EXPECT_FALSE(preferences.quickTrackSwitching);
    EXPECT_EQ(preferences.transpose, 12);
}

TEST(PreferencesPagesTest, InitialProjectsAreTheGroupedInstrumentsWithPresetsMarked) {
    // Registers the program's classes before the options are built, because the options are read
    // from the registered instrument classes.
    Qvk::RegisterProgramClasses();
    // Starts at a value no option can have, so the checks below can tell that the call wrote the
    // selection.
    unsigned int selected = 99;
    const Orv::SArray<Orv::SComboBoxOption> options =
        PersonalizationPanel::InitialProjectOptions(U8String("Instrument_Preset_PaperStripMusicBox_20Note"), &selected);
    std::vector<std::string> texts;
    std::vector<std::string> values;
    for (const Orv::SComboBoxOption& option : options) {
        texts.emplace_back(option.name.data());
        values.emplace_back(option.value.data());
    }
    // By class name; the classes without "group" (the bases, the free instrument) are left out.
    const std::vector<std::string> expectedValues = {"",
                                                     "GeneralInstrument",
                                                     "Instrument_PaperStripMusicBox",
                                                     "Instrument_Preset_PaperStripMusicBox_15Note",
                                                     "Instrument_Preset_PaperStripMusicBox_20Note",
                                                     "Instrument_Preset_PaperStripMusicBox_30Note"};
    const std::vector<std::string> expectedTexts = {"不创建",
                                                    "通用MIDI工程",
                                                    "自定义纸带音乐盒",
                                                    "15音纸带音乐盒(预设)",
                                                    "20音纸带音乐盒(预设)",
                                                    "30音纸带音乐盒(预设)"};
    EXPECT_EQ(values, expectedValues);
    EXPECT_EQ(texts, expectedTexts);
    // Index 4 is the 20-note preset's place in the expected list, after the empty entry and three
    // other classes.
    EXPECT_EQ(selected, 4u);

    PersonalizationPanel::InitialProjectOptions(U8String("NoSuchInstrument"), &selected);
    EXPECT_EQ(selected, 0u) << "an unknown class leaves 不创建 selected";
    // FreeInstrument is a registered class but has no group, so it is not in the list and the
    // selection falls back to index 0, the same as for a class name that does not exist.
    PersonalizationPanel::InitialProjectOptions(U8String("FreeInstrument"), &selected);
    EXPECT_EQ(selected, 0u);
}

} // namespace
