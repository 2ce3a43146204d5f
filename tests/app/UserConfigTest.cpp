/*
 * Tests how UserConfig writes and reads Config.json in its data folder. They cover the exact text
 * of a default save, round trips of every field, and loading from text with odd, wrong-kind or
 * out-of-range values. They also cover damaged files, which leave a Config.json.bad copy; pipes,
 * folders and oversized files, which are neither read nor written over; failed saves; and missing
 * folders. ExpectSameFields is the shared check that two configurations agree field by field. Each
 * case makes its own TempDir, so no file carries over between cases.
 */
#include "app/services/UserConfig.h"

#include "app/dialogs/UIAppSettingWindowAudioPanel.h"
#include "tests/app/UserFilesTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace {

using Qvk::ENoteNameType;
using Qvk::UserConfig;
using UserFilesTesting::ReadText;
using UserFilesTesting::WriteText;

// Every field of both configurations, so a failing comparison names the field.
void ExpectSameFields(const UserConfig& a, const UserConfig& b) {
    EXPECT_EQ(a.audioDeviceId, b.audioDeviceId);
    EXPECT_EQ(a.sampleRate, b.sampleRate);
    EXPECT_EQ(a.bufferSize, b.bufferSize);
    EXPECT_EQ(a.asioEnabled, b.asioEnabled);
    EXPECT_EQ(a.midiDeviceId, b.midiDeviceId);
    EXPECT_EQ(a.transpose, b.transpose);
    // Both binding lists are compared as their formatted text, so a mismatch prints both lists in
    // a readable form.
    EXPECT_EQ(UserConfig::FormatVirtualMidiKeys(a.virtualMidiKeys),
              UserConfig::FormatVirtualMidiKeys(b.virtualMidiKeys));
    EXPECT_EQ(a.dpiScale, b.dpiScale);
    EXPECT_EQ(a.maxUndoLevels, b.maxUndoLevels);
    EXPECT_EQ(a.autoFollow, b.autoFollow);
    EXPECT_EQ(a.loopEnabled, b.loopEnabled);
    EXPECT_EQ(a.nonVocalizableCheck, b.nonVocalizableCheck);
    EXPECT_EQ(a.metronomeEnabled, b.metronomeEnabled);
    EXPECT_EQ(a.mainVolume, b.mainVolume);
    EXPECT_EQ(a.channelPanelEnabled, b.channelPanelEnabled);
    EXPECT_EQ(a.virtualKeyboardEnabled, b.virtualKeyboardEnabled);
    EXPECT_EQ(a.virtualKeyboardOverlay, b.virtualKeyboardOverlay);
    EXPECT_EQ(a.noteNameType, b.noteNameType);
    EXPECT_EQ(a.tonicNoteName, b.tonicNoteName);
    EXPECT_EQ(a.localOctaveNumbering, b.localOctaveNumbering);
    EXPECT_EQ(a.classicMidiViewStyle, b.classicMidiViewStyle);
    EXPECT_EQ(a.classicMidiViewStyleForce8NoteGrid, b.classicMidiViewStyleForce8NoteGrid);
    EXPECT_EQ(a.rightDeleteNote, b.rightDeleteNote);
    EXPECT_EQ(a.quickTrackSwitching, b.quickTrackSwitching);
    EXPECT_EQ(a.advancedMixingFeaturesUnlocked, b.advancedMixingFeaturesUnlocked);
    EXPECT_EQ(a.disableDirectBoxSelect, b.disableDirectBoxSelect);
    EXPECT_EQ(a.disableDoubleClickPutNote, b.disableDoubleClickPutNote);
    EXPECT_EQ(a.disableDoubleClickDeleteNote, b.disableDoubleClickDeleteNote);
    EXPECT_EQ(a.disableMidiViewRightMenu, b.disableMidiViewRightMenu);
    EXPECT_EQ(a.defaultToolDrawNote, b.defaultToolDrawNote);
    EXPECT_EQ(a.disableRightDrag, b.disableRightDrag);
    EXPECT_EQ(a.disableDirectNoteSelect, b.disableDirectNoteSelect);
    EXPECT_EQ(a.defaultInitProject, b.defaultInitProject);
    EXPECT_EQ(a.autoFlipPage, b.autoFlipPage);
    EXPECT_EQ(a.pizzicatoNoteNameShowType, b.pizzicatoNoteNameShowType);
    EXPECT_EQ(a.logFile, b.logFile);
}

// Pins the whole default file byte for byte: four-space indents, and each section's opening brace
// on its own line after the key and a trailing space. Keys are grouped by section in a fixed
// order, and whole floats such as dpi_scale and main_volume are written as 1.
TEST(UserConfigTest, DefaultFileHoldsEveryKeyInOrderIndentedByFour) {
    TestSupport::TempDir folder;
    UserConfig config;
    config.setDataFolder(Orv::U8String(folder.path().c_str()));
    ASSERT_TRUE(config.save());

    // Reading the file back right after save() shows that save() writes Config.json straight into
    // the data folder.
    const std::string written = ReadText(folder.file("Config.json"));
    // The default bindings are 37 "key,note" pieces joined by semicolons, with no semicolon after
    // the last.
    const std::string keys = R"("90,60;83,61;88,62;68,63;67,64;86,65;71,66;66,67;72,68;78,69;74,70;77,71;188,72;)"
                             R"(76,73;190,74;186,75;191,76;81,72;50,73;87,74;51,75;69,76;82,77;53,78;84,79;54,80;)"
                             R"(89,81;55,82;85,83;73,84;57,85;79,86;48,87;80,88;219,89;187,90;221,91")";
    // The note-name type is written by its name, PitchAndGID, rather than as a number; the text
    // keys are written as JSON strings.
    const std::string expected = "{\n"
                                 "    \"log_file\": \"\",\n"
                                 "    \"audio\": \n"
                                 "    {\n"
                                 "        \"device_id\": -1,\n"
                                 "        \"freq\": 44100,\n"
                                 "        \"buffer_size\": 1024,\n"
                                 "        \"asio_enabled\": false\n"
                                 "    },\n"
                                 "    \"midi\": \n"
                                 "    {\n"
                                 "        \"device_id\": -1,\n"
                                 "        \"transpose\": 0,\n"
                                 "        \"virtual_midi_keys\": " +
                                 keys +
                                 "\n"
                                 "    },\n"
                                 "    \"ui\": \n"
                                 "    {\n"
                                 "        \"dpi_scale\": 1\n"
                                 "    },\n"
                                 "    \"editor\": \n"
                                 "    {\n"
                                 "        \"max_undo_levels\": 500,\n"
                                 "        \"auto_follow\": false,\n"
                                 "        \"loop_enabled\": true,\n"
                                 "        \"non_vocalizable_check\": true,\n"
                                 "        \"quick_track_switching\": true,\n"
                                 "        \"metronome_enabled\": false,\n"
                                 "        \"virtual_keyboard_enabled\": false,\n"
                                 "        \"virtual_keyboard_keyboard_overlay\": true,\n"
                                 "        \"main_volume\": 1,\n"
                                 "        \"channel_panel_enabled\": false,\n"
                                 "        \"notename_type\": \"PitchAndGID\",\n"
                                 "        \"notename_local_octave_id\": true,\n"
                                 "        \"tonic_notename\": false,\n"
                                 "        \"classic_midiview_style\": false,\n"
                                 "        \"classic_midiview_style_force_8note_grid\": false,\n"
                                 "        \"right_delete_note\": false,\n"
                                 "        \"advanced_mixing_features_unlocked\": false,\n"
                                 "        \"disable_direct_box_select\": false,\n"
                                 "        \"disable_direct_note_select\": false,\n"
                                 "        \"disable_double_click_put_note\": false,\n"
                                 "        \"disable_double_click_delete_note\": false,\n"
                                 "        \"disable_midi_view_right_menu\": false,\n"
                                 "        \"default_init_project\": \"\",\n"
                                 "        \"disable_right_drag\": false,\n"
                                 "        \"auto_filp_page\": false,\n"
                                 "        \"default_tool_drawnote\": false,\n"
                                 "        \"pizzicato_note_name_show_type\": 0\n"
                                 "    }\n"
                                 "}";
    EXPECT_EQ(written, expected);

    // Another JSON reader takes the file as it is.
    const std::string jq = TestSupport::FindTool("jq");
    // The jq check runs only where the tool is found. With -e, jq exits with 0 only when the last
    // result is true, so the file must parse and hold exactly 37 binding pieces.
    if (!jq.empty()) {
        EXPECT_EQ(TestSupport::RunTool(
                      {jq, "-e", ".midi.virtual_midi_keys | split(\";\") | length == 37", folder.file("Config.json")}),
                  0);
    }
}

TEST(UserConfigTest, DefaultBindingsPlayTheRowsFromC4AndC5) {
    const auto keys = UserConfig::MakeDefaultVirtualMidiKeys();
    // The list has 37 entries. Index 17 maps a second key to the same note as index 12, so one
    // note can have two bindings.
    ASSERT_EQ(keys.size(), 37);
    EXPECT_EQ(keys[0], (UserConfig::VirtualMidiKey{90, Qvk::MidiKey(60)}));   // Z: C4
    EXPECT_EQ(keys[12], (UserConfig::VirtualMidiKey{188, Qvk::MidiKey(72)})); // comma: C5
    EXPECT_EQ(keys[17], (UserConfig::VirtualMidiKey{81, Qvk::MidiKey(72)}));  // Q: C5 again
    EXPECT_EQ(keys[36], (UserConfig::VirtualMidiKey{221, Qvk::MidiKey(91)})); // right bracket: G6
}

TEST(UserConfigTest, EveryFieldSurvivesSaveAndLoad) {
    TestSupport::TempDir folder;
    UserConfig changed;
    changed.setDataFolder(Orv::U8String(folder.path().c_str()));
    changed.audioDeviceId = 3;
    changed.sampleRate = 48000;
    changed.bufferSize = 256;
    changed.asioEnabled = true;
    changed.midiDeviceId = 2;
    changed.transpose = -7;
    // Negative and over-range numbers in the text, and a second binding for key 65, must come back
    // through parse, save, load and format just as they were parsed.
    changed.virtualMidiKeys = UserConfig::ParseVirtualMidiKeys(Orv::U8String("-5,0;65,255;65,60"));
    changed.dpiScale = 1.25f;
    changed.maxUndoLevels = 20;
    changed.autoFollow = true;
    changed.loopEnabled = false;
    changed.nonVocalizableCheck = false;
    changed.metronomeEnabled = true;
    changed.mainVolume = 0.00001f; // "%g" writes it with an exponent
    changed.channelPanelEnabled = true;
    changed.virtualKeyboardEnabled = true;
    changed.virtualKeyboardOverlay = false;
    changed.noteNameType = ENoteNameType::Solfege;
    changed.tonicNoteName = true;
    changed.localOctaveNumbering = false;
    changed.classicMidiViewStyle = true;
    changed.classicMidiViewStyleForce8NoteGrid = true;
    changed.rightDeleteNote = true;
    changed.quickTrackSwitching = false;
    changed.advancedMixingFeaturesUnlocked = true;
    changed.disableDirectBoxSelect = true;
    changed.disableDoubleClickPutNote = true;
    changed.disableDoubleClickDeleteNote = true;
    changed.disableMidiViewRightMenu = true;
    changed.defaultToolDrawNote = true;
    changed.disableRightDrag = true;
    changed.disableDirectNoteSelect = true;
    changed.defaultInitProject = Orv::U8String("Instrument_Preset_PaperStripMusicBox_30Note");
    changed.autoFlipPage = true;
    changed.pizzicatoNoteNameShowType = -3;
    // The quote and the backslash in the log path check that the writer escapes them and the
    // reader undoes the escapes.
    changed.logFile = Orv::U8String("run \"1\"\\log.txt");
    ASSERT_TRUE(changed.save());

    UserConfig loaded;
    loaded.setDataFolder(changed.getDataFolder());
    // load() reads the file that changed.save() wrote into the same folder.
    loaded.load();
    ExpectSameFields(loaded, changed);

    // The defaults come back as they went, with the note-name type written by name.
    UserConfig defaults;
    defaults.setDataFolder(changed.getDataFolder());
    ASSERT_TRUE(defaults.save());
    // A plain default save names the note-name type, so the reload below must map the name back to
    // the enum value.
    EXPECT_NE(ReadText(folder.file("Config.json")).find("\"notename_type\": \"PitchAndGID\""), std::string::npos);
    UserConfig reloaded;
    // The bindings are cleared first, so the defaults that come back must come from the file and
    // not from the constructor.
    reloaded.virtualMidiKeys.clear();
    reloaded.setDataFolder(changed.getDataFolder());
    reloaded.load();
    ExpectSameFields(reloaded, UserConfig());
}

// What a file's keys do to the fields; `check` looks at the result.
struct LoadCase {
    const char* name;
    const char* json;
    // A function pointer, so each case's lambda must capture nothing; it receives the
    // configuration after load().
    void (*check)(const UserConfig& config);
};

TEST(UserConfigTest, FileContentCases) {
    // Each case writes its JSON as Config.json into a fresh folder, loads it, and runs its check.
    const LoadCase cases[] = {
        {"an empty object keeps the defaults", "{}", [](const UserConfig& c) { ExpectSameFields(c, UserConfig()); }},
        {"an empty binding text gives no bindings", R"({"midi": {"virtual_midi_keys": ""}})",
         [](const UserConfig& c) {
             EXPECT_EQ(c.virtualMidiKeys.size(), 0);
             // An empty binding text reads as no bindings, and toText() writes it back as an empty
             // string, not as the default list.
             EXPECT_NE(std::string(c.toText().data()).find("\"virtual_midi_keys\": \"\""), std::string::npos);
         }},
        {"a pizzicato type is kept in one byte", R"({"editor": {"pizzicato_note_name_show_type": 300}})",
         [](const UserConfig& c) { EXPECT_EQ(c.pizzicatoNoteNameShowType, 44); }},
        {"an unknown note-name type reads as the first", R"({"editor": {"notename_type": "Braille"}})",
         [](const UserConfig& c) { EXPECT_EQ(c.noteNameType, ENoteNameType::PitchAndGID); }},
        {"a known note-name type", R"({"editor": {"notename_type": "Number"}})",
         [](const UserConfig& c) { EXPECT_EQ(c.noteNameType, ENoteNameType::Number); }},
        {"damaged JSON applies the keys before the damage",
         R"({"audio": {"freq": 22050, "buffer_size": 512 "asio_enabled": true}, "ui": {"dpi_scale": 2}})",
         [](const UserConfig& c) {
             EXPECT_EQ(c.sampleRate, 22050);
             EXPECT_FALSE(c.asioEnabled);
             EXPECT_EQ(c.dpiScale, 1.0f);
         }},
        {"a binding piece without a comma is skipped", R"({"midi": {"virtual_midi_keys": "90,60;77;;65,61;,5"}})",
         [](const UserConfig& c) {
             EXPECT_EQ(UserConfig::FormatVirtualMidiKeys(c.virtualMidiKeys), Orv::U8String("90,60;65,61"));
         }},
        {"a MIDI key is stored in one byte", R"({"midi": {"virtual_midi_keys": "90,316"}})",
         [](const UserConfig& c) { EXPECT_EQ(c.virtualMidiKeys[0].key.number(), 60); }},
        {"values written as texts by older files", R"({"audio": {"device_id": "4", "asio_enabled": "true"}})",
         [](const UserConfig& c) {
             EXPECT_EQ(c.audioDeviceId, 4);
             EXPECT_TRUE(c.asioEnabled);
         }},
        {"a section of the wrong kind is ignored", R"({"audio": 5, "editor": [1, 2]})",
         [](const UserConfig& c) { ExpectSameFields(c, UserConfig()); }},
    };
    // SCOPED_TRACE adds the case's name to any failure inside this pass of the loop.
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempDir folder;
        WriteText(folder.file("Config.json"), c.json);
        UserConfig config;
        config.setDataFolder(Orv::U8String(folder.path().c_str()));
        config.load();
        c.check(config);
    }
}

// loadFromText() is used with no data folder, so only the log shows what was rejected. Bad values
// mostly fall back to the default rather than to the nearest end: freq -44100 becomes 44100, not
// 8000 or the like. main_volume is the exception and is clamped, 4 to 1 and -0.5 to 0.
TEST(UserConfigTest, ValuesThatBreakTheProgramAreHeldSafeWithALogLine) {
    const struct {
        const char* json;
        const char* key;
        void (*check)(const UserConfig& config);
    } cases[] = {
        {R"({"ui": {"dpi_scale": 0}})", "dpi_scale", [](const UserConfig& c) { EXPECT_EQ(c.dpiScale, 1.0f); }},
        {R"({"ui": {"dpi_scale": -2}})", "dpi_scale", [](const UserConfig& c) { EXPECT_EQ(c.dpiScale, 1.0f); }},
        {R"({"ui": {"dpi_scale": "1e39"}})", "dpi_scale", [](const UserConfig& c) { EXPECT_EQ(c.dpiScale, 1.0f); }},
        {R"({"ui": {"dpi_scale": "nan"}})", "dpi_scale", [](const UserConfig& c) { EXPECT_EQ(c.dpiScale, 1.0f); }},
        {R"({"editor": {"main_volume": 4}})", "main_volume",
         [](const UserConfig& c) { EXPECT_EQ(c.mainVolume, 1.0f); }},
        {R"({"editor": {"main_volume": -0.5}})", "main_volume",
         [](const UserConfig& c) { EXPECT_EQ(c.mainVolume, 0.0f); }},
        {R"({"audio": {"freq": -44100}})", "freq", [](const UserConfig& c) { EXPECT_EQ(c.sampleRate, 44100); }},
        {R"({"audio": {"buffer_size": -1}})", "buffer_size",
         [](const UserConfig& c) { EXPECT_EQ(c.bufferSize, 1024); }},
        {R"({"editor": {"max_undo_levels": -9}})", "max_undo_levels",
         [](const UserConfig& c) { EXPECT_EQ(c.maxUndoLevels, 500); }},
        // Held to what the preferences window offers: a scale of 50 makes a window too large to create.
        {R"({"ui": {"dpi_scale": 50}})", "dpi_scale", [](const UserConfig& c) { EXPECT_EQ(c.dpiScale, 1.0f); }},
        {R"({"ui": {"dpi_scale": 0.4}})", "dpi_scale", [](const UserConfig& c) { EXPECT_EQ(c.dpiScale, 1.0f); }},
        {R"({"ui": {"dpi_scale": 2.01}})", "dpi_scale", [](const UserConfig& c) { EXPECT_EQ(c.dpiScale, 1.0f); }},
        {R"({"audio": {"freq": 0}})", "freq", [](const UserConfig& c) { EXPECT_EQ(c.sampleRate, 44100); }},
        {R"({"audio": {"freq": 2147483647}})", "freq", [](const UserConfig& c) { EXPECT_EQ(c.sampleRate, 44100); }},
        {R"({"audio": {"freq": "fast"}})", "freq", [](const UserConfig& c) { EXPECT_EQ(c.sampleRate, 44100); }},
        {R"({"audio": {"freq": 32000}})", "freq", [](const UserConfig& c) { EXPECT_EQ(c.sampleRate, 44100); }},
        {R"({"audio": {"buffer_size": 0}})", "buffer_size", [](const UserConfig& c) { EXPECT_EQ(c.bufferSize, 1024); }},
        {R"({"audio": {"buffer_size": 1000}})", "buffer_size",
         [](const UserConfig& c) { EXPECT_EQ(c.bufferSize, 1024); }},
        {R"({"audio": {"buffer_size": 65536}})", "buffer_size",
         [](const UserConfig& c) { EXPECT_EQ(c.bufferSize, 1024); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        UserConfig config;
        // CapturedLog runs the lambda and returns the log text written while it ran.
        const std::string log = TestSupport::CapturedLog([&] { config.loadFromText(Orv::U8String(c.json)); });
        c.check(config);
        // Every rejection must name the key it rejected, so the line can be traced to the file's
        // entry.
        EXPECT_NE(log.find(c.key), std::string::npos) << log;
    }

    // Values in range pass without a line: the ends of the scale and every rate and size the window offers.
    for (const char* json : {R"({"ui": {"dpi_scale": 0.5}, "editor": {"main_volume": 0}})",
                             R"({"ui": {"dpi_scale": 2}, "audio": {"freq": 22050, "buffer_size": 64}})",
                             R"({"audio": {"freq": 96000, "buffer_size": 4096}})"}) {
        UserConfig config;
        const std::string log = TestSupport::CapturedLog([&] { config.loadFromText(Orv::U8String(json)); });
        EXPECT_EQ(log, "") << json;
    }
    UserConfig config;
    // A value inside both ends must be kept as given, not set back to a default.
    config.loadFromText(Orv::U8String(R"({"ui": {"dpi_scale": 1.5}, "audio": {"freq": 48000, "buffer_size": 256}})"));
    EXPECT_EQ(config.dpiScale, 1.5f);
    EXPECT_EQ(config.sampleRate, 48000);
    EXPECT_EQ(config.bufferSize, 256);
}

// The values read are held to the lists the preferences window shows, so the two must agree.
TEST(UserConfigTest, HeldValuesAreThoseThePreferencesWindowOffers) {
    // The window returns its choices as text, so each is parsed with stoi and compared with
    // UserConfig's list at the same index; the order must match as well as the count.
    const auto rates = Qvk::UIAppSettingWindow::AudioPanel::SampleRates();
    ASSERT_EQ(rates.size(), std::size(UserConfig::SampleRates));
    for (size_t i = 0; i < rates.size(); ++i) {
        EXPECT_EQ(std::stoi(rates[i]), UserConfig::SampleRates[i]);
    }
    const auto sizes = Qvk::UIAppSettingWindow::AudioPanel::BufferSizes();
    ASSERT_EQ(sizes.size(), std::size(UserConfig::BufferSizes));
    for (size_t i = 0; i < sizes.size(); ++i) {
        EXPECT_EQ(std::stoi(sizes[i]), UserConfig::BufferSizes[i]);
    }
}

// A file damaged anywhere keeps the keys before the damage, and its bytes are kept as Config.json.bad
// before anything writes over it.
TEST(UserConfigTest, DamagedFilesKeepTheKeysBeforeTheDamageAndACopy) {
    // head leaves the midi object and the outer object open, so each case below breaks the file at
    // a different point after the same three good keys.
    const std::string head = R"({"audio": {"freq": 48000, "buffer_size": 256}, "midi": {"transpose": 3, )";
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"cut before the closing braces", head + R"("virtual_midi_keys": "90,60")"},
        {"cut before the last closing brace", head + R"("virtual_midi_keys": "90,60"})"},
        {"cut after a key's colon", head + R"("device_id":)"},
        {"cut inside a number", head + R"("device_id": 12)"},
        {"cut inside a text", head + R"("virtual_midi_keys": "90,6)"},
        {"cut inside a key", head + R"("virtual_mi)"},
        {"a missing comma", head + R"("device_id": 2 "virtual_midi_keys": "90,60"}})"},
        {"binary garbage after the keys", head + std::string("\x01\xff\xfe\x80garbage\x7f", 13)},
        {"a zero byte and more after the keys", head + std::string("\0\"device_id\": 5}}", 17)},
        {"an empty file", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempDir folder;
        const std::string file = folder.file("Config.json");
        WriteText(file, c.bytes);
        // An older .bad copy is put in place first; the check below shows the newest damaged bytes
        // replace it, so only one copy is kept.
        WriteText(folder.file("Config.json.bad"), "an older damaged copy");
        UserConfig config;
        config.setDataFolder(Orv::U8String(folder.path().c_str()));
        const std::string log = TestSupport::CapturedLog([&] { config.load(); });
        EXPECT_NE(log.find("damaged"), std::string::npos) << log;
        EXPECT_EQ(ReadText(folder.file("Config.json.bad")), c.bytes) << "one copy, the newest";
        EXPECT_EQ(ReadText(file), c.bytes) << "loading writes nothing";
        // Damage is only logged and copied: getLoadProblem() stays empty, unlike the unreadable
        // files in the next test.
        EXPECT_TRUE(config.getLoadProblem().empty());
        // An empty file has no keys before the damage, so only the non-empty cases check the three
        // values from head.
        if (!c.bytes.empty()) {
            EXPECT_EQ(config.sampleRate, 48000);
            EXPECT_EQ(config.bufferSize, 256);
            EXPECT_EQ(config.transpose, 3);
        }
        // The save that follows replaces the file; the copy stays.
        ASSERT_TRUE(config.save());
        EXPECT_NE(ReadText(file), c.bytes);
        EXPECT_EQ(ReadText(folder.file("Config.json.bad")), c.bytes);
        UserConfig again;
        again.setDataFolder(Orv::U8String(folder.path().c_str()));
        const std::string quiet = TestSupport::CapturedLog([&] { again.load(); });
        EXPECT_EQ(quiet.find("damaged"), std::string::npos) << quiet;
    }

    // A whole file makes no copy.
    TestSupport::TempDir folder;
    WriteText(folder.file("Config.json"), R"({"audio": {"freq": 48000}})");
    UserConfig config;
    config.setDataFolder(Orv::U8String(folder.path().c_str()));
    config.load();
    EXPECT_EQ(config.sampleRate, 48000);
    // The .bad copy is made only when parsing fails.
    EXPECT_FALSE(std::filesystem::exists(folder.file("Config.json.bad")));
}

// What is no regular file, or too large to be a real Config.json, is not read (a pipe would hang the start)
// and never written over; the defaults apply and the user is told.
TEST(UserConfigTest, PipesFoldersAndHugeFilesAreLeftAlone) {
    const struct {
        const char* name;
        void (*make)(const std::string& path);
        const char* log;
    } cases[] = {
        {"a named pipe", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
         "not a regular file"},
        {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); }, "not a regular file"},
        {"10 MB",
         [](const std::string& path) {
             // 10 << 20 is 10,485,760 filler bytes, far past the 1 MiB limit.
             WriteText(path, R"({"audio": {"freq": 48000}, "log_file": ")" + std::string(10 << 20, 'x') + "\"}");
         },
         "larger than 1 MiB"},
        {"one byte over 1 MiB",
         [](const std::string& path) {
             const std::string json = R"({"audio": {"freq": 48000}})";
             // The padding makes the file exactly 1,048,577 bytes, one over 1 << 20.
             WriteText(path, json + std::string((1 << 20) + 1 - json.size(), ' '));
         },
         "larger than 1 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempDir folder;
        const std::string file = folder.file("Config.json");
        c.make(file);
        // The file's inode, mode and size are recorded before load() and save(), to show
        // afterwards that neither touched it.
        struct stat before {};
        ASSERT_EQ(stat(file.c_str(), &before), 0);
        UserConfig config;
        config.setDataFolder(Orv::U8String(folder.path().c_str()));
        const std::string log = TestSupport::CapturedLog([&] { config.load(); });
        EXPECT_NE(log.find(c.log), std::string::npos) << log;
        ExpectSameFields(config, UserConfig());
        EXPECT_FALSE(config.getLoadProblem().empty());
        // The load problem names Config.json, so what is shown to the user says which file was
        // left alone.
        EXPECT_NE(std::string(config.getLoadProblem().data()).find("Config.json"), std::string::npos);

        // A changed field gives save() something new to write, yet it must refuse and return
        // false.
        config.sampleRate = 96000;
        EXPECT_FALSE(config.save());
        struct stat after {};
        ASSERT_EQ(stat(file.c_str(), &after), 0);
        // The same inode shows the path was not removed and created again with new contents.
        EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_FALSE(std::filesystem::exists(folder.file("Config.json.bad")));
    }

    // Exactly 1 MiB is still read.
    TestSupport::TempDir folder;
    const std::string json = R"({"audio": {"freq": 48000}})";
    // json plus padding is exactly 1 << 20 = 1,048,576 bytes, the largest size still read.
    WriteText(folder.file("Config.json"), json + std::string((1 << 20) - json.size(), ' '));
    UserConfig config;
    config.setDataFolder(Orv::U8String(folder.path().c_str()));
    config.load();
    EXPECT_EQ(config.sampleRate, 48000);
    EXPECT_TRUE(config.getLoadProblem().empty());
}

// A failed write is one log line that says why.
TEST(UserConfigTest, AFailedSaveIsOneLogLine) {
    TestSupport::TempDir folder;
    // A regular file named blocked sits where the data folder's parent should be, so creating the
    // folder and opening the file must fail.
    const std::string blocked = folder.file("blocked");
    WriteText(blocked, "a file where the folder should be");
    UserConfig config;
    config.setDataFolder(Orv::U8String((blocked + "/Quavertonwick").c_str()));
    std::string log;
    // The first save() must fail. Only then does the second save() run under CapturedLog, and its
    // log must not be empty. If the first save succeeded, log would stay empty and the checks
    // below would fail too.
    EXPECT_FALSE(config.save() || (log = TestSupport::CapturedLog([&] { config.save(); })).empty());
    EXPECT_NE(log.find("UserConfig::save() stream.open failed!"), std::string::npos) << log;
    // Exactly one newline means the failure is reported once, not once per failing step.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

TEST(UserConfigTest, MissingFileOrFolderChangesNothing) {
    TestSupport::TempDir folder;
    UserConfig config;
    config.transpose = 5;
    // The data folder does not exist, so load() finds no file and keeps the value set before it.
    config.setDataFolder(Orv::U8String(folder.file("not-there").c_str()));
    config.load();
    EXPECT_EQ(config.transpose, 5);

    // Without a data folder nothing is read or written.
    UserConfig offline;
    // With no data folder set, the file path is an empty string; load() does nothing and save()
    // returns false.
    EXPECT_EQ(offline.getFilePath(), Orv::U8String());
    offline.load();
    EXPECT_FALSE(offline.save());
}

TEST(UserConfigTest, SaveCreatesTheMissingFolders) {
    TestSupport::TempDir folder;
    UserConfig config;
    // Both share and share/Quavertonwick are missing; save() must create each level before writing
    // Config.json.
    config.setDataFolder(Orv::U8String(folder.file("share/Quavertonwick").c_str()));
    ASSERT_TRUE(config.save());
    EXPECT_FALSE(ReadText(folder.file("share/Quavertonwick/Config.json")).empty());
}

} // namespace
