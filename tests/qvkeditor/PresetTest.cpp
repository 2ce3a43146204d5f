/*
 * Checks how ProjectPresetManager turns a folder of JSON preset files into ProjectPreset records:
 * which keys it reads, how it clamps or defaults odd values, which files it lists and in what
 * order, and how lookup by id behaves. The PresetFolder fixture gives each test its own temporary
 * folder, and tests drop files into it with write. readOne builds a manager over a folder that
 * holds a single file. PlayableKeys and ExpectDefaultInstrument turn the 128-entry range and the
 * instrument defaults into values the assertions can compare.
 */
#include "qvkeditor/preset/ProjectPresetManager.h"

#include "qvkeditor/config/Config.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Qvk::ProjectPreset;
using Qvk::ProjectPresetManager;

// Copies the text out, so EXPECT_EQ compares characters rather than pointers and prints both sides
// on failure.
std::string Text(const Orv::U8String& text) {
    return text.data();
}

using TestSupport::CapturedLog;

// A fresh folder of preset files, removed with the fixture.
class PresetFolder : public ::testing::Test {
protected:
    // The ofstream is a temporary, so it is flushed and closed at the end of this statement,
    // before any manager lists the folder. A name with a folder part needs that folder to exist
    // already.
    void write(const std::string& name, const std::string& content) const {
        std::ofstream(m_folder / name, std::ios::binary) << content;
    }
    Orv::U8String folder() const { return Orv::U8String(m_folder.c_str()); }
    // The full path of one file in the folder, for a manager's load, which may be given a file
    // that does not exist.
    Orv::U8String path(const std::string& name) const { return Orv::U8String((m_folder / name).c_str()); }

    // The preset read from one file with this content.
    ProjectPreset readOne(const std::string& content) {
        // The file name never changes, so in a loop each call overwrites the previous case and the
        // folder holds exactly one preset file.
        write("one.json", content);
        const ProjectPresetManager manager(folder());
        EXPECT_EQ(manager.getPresets().size(), 1);
        // On a wrong count a default preset comes back, so the later checks fail visibly instead
        // of indexing past the end.
        return manager.getPresets().size() == 1 ? manager.getPresets()[0] : ProjectPreset();
    }

    // Must stay declared before m_folder: members are built in declaration order, and m_folder's
    // initializer reads m_temp's path.
    TestSupport::TempDir m_temp;
    const fs::path m_folder = m_temp.path();
};

// Gathers the keys with a nonzero range entry and requires each such entry to be exactly 1: a
// preset marks a key playable but never gives it more layers.
std::vector<int> PlayableKeys(const ProjectPreset::InstrumentConfig& instrument) {
    std::vector<int> keys;
    for (int key = 0; key < 128; ++key) {
        if (instrument.range[key] != 0) {
            EXPECT_EQ(instrument.range[key], 1);
            keys.push_back(key);
        }
    }
    return keys;
}

// The instrument a preset gets when it says nothing: no timbre or drawing generator, preset index
// 0, trigger mode 2, no transposition, unit length 8, no trigger spacing, and all 128 keys
// playable.
void ExpectDefaultInstrument(const ProjectPreset::InstrumentConfig& instrument) {
    EXPECT_EQ(Text(instrument.timbreName), "");
    EXPECT_EQ(Text(instrument.drawingGenerator), "");
    EXPECT_EQ(instrument.timbrePresetIndex, 0);
    EXPECT_EQ(instrument.noteTriggerMode, 2);
    EXPECT_EQ(instrument.transpose, 0);
    EXPECT_EQ(instrument.unitLength, 8.0f);
    EXPECT_EQ(instrument.noteEffectiveTriggerSpacing, 0.0f);
    EXPECT_EQ(PlayableKeys(instrument).size(), 128u);
}

TEST_F(PresetFolder, FullPresetReadsEveryKey) {
    // The range [60, 62, 200, -5] becomes keys 0, 60, 62 and 127, because 200 is clamped down to
    // 127 and -5 up to 0. "MusicBox:3" splits at the colon into a name and a preset index, and
    // "pizzicato" selects trigger mode 1.
    const ProjectPreset preset = readOne(R"({
        "title": "Paper strip, 30 notes", "id": "strip30",
        "instrument": {"timbre": "MusicBox:3", "transpose": -12, "range": [60, 62, 200, -5],
                       "note_trigger_mode": "pizzicato", "note_effective_trigger_spacing": 7.5,
                       "drawing_generator": "DG_PaperStripMusicBox", "unit_lenght": 4.25},
        "initial_config": {"tracks": 3, "channels": 2}})");
    EXPECT_EQ(Text(preset.title), "Paper strip, 30 notes");
    EXPECT_EQ(Text(preset.id), "strip30");
    EXPECT_EQ(Text(preset.instrument.timbreName), "MusicBox");
    EXPECT_EQ(preset.instrument.timbrePresetIndex, 3);
    EXPECT_EQ(preset.instrument.transpose, -12);
    EXPECT_EQ(PlayableKeys(preset.instrument), (std::vector<int>{0, 60, 62, 127}));
    EXPECT_EQ(preset.instrument.noteTriggerMode, 1);
    EXPECT_EQ(preset.instrument.noteEffectiveTriggerSpacing, 7.5f);
    EXPECT_EQ(Text(preset.instrument.drawingGenerator), "DG_PaperStripMusicBox");
    EXPECT_EQ(preset.instrument.unitLength, 4.25f);
    EXPECT_EQ(preset.initialTrackCount, 3);
    EXPECT_EQ(preset.initialChannelCount, 2);
}

TEST_F(PresetFolder, PresetWithoutInstrumentKeepsTheDefaults) {
    const ProjectPreset preset = readOne(R"({"title": "Plain", "id": "plain"})");
    EXPECT_EQ(Text(preset.title), "Plain");
    ExpectDefaultInstrument(preset.instrument);
    // Without initial_config the preset starts with one track and one channel.
    EXPECT_EQ(preset.initialTrackCount, 1);
    EXPECT_EQ(preset.initialChannelCount, 1);
}

TEST_F(PresetFolder, TimbreForms) {
    struct Case {
        const char* json;
        const char* name;
        int index;
    };
    // Only the text before the first colon names the timbre. "A:B:7" gives name A and index 0
    // because "B:7" is no whole number, and "Piano:x" also gives 0. JSON null and the string
    // "null" both leave the name empty, and ":5" keeps its index without a name.
    const Case cases[] = {
        {R"("Piano:3")", "Piano", 3}, {R"("null")", "", 0},           {"null", "", 0},
        {R"("Piano")", "Piano", 0},   {R"("A:B:7")", "A", 0},         {R"(":5")", "", 5},
        {R"("Piano:x")", "Piano", 0}, {R"("Piano:-2")", "Piano", -2},
    };
    for (const Case& c : cases) {
        // Each case becomes {"instrument": {"timbre": <case>}}, written over the one file.
        const ProjectPreset preset = readOne(std::string(R"({"instrument": {"timbre": )") + c.json + "}}");
        EXPECT_EQ(Text(preset.instrument.timbreName), c.name) << c.json;
        EXPECT_EQ(preset.instrument.timbrePresetIndex, c.index) << c.json;
    }
}

TEST_F(PresetFolder, TriggerModeGeneratorAndCountsClamp) {
    struct Case {
        const char* json;
        int mode;
        const char* generator;
        int tracks;
        int channels;
    };
    // Modes match exactly, so "Pizzicato" and the unknown "harp" fall back to mode 2, as "sustain"
    // does. Counts clamp to 0..64 tracks and 0..16 channels: 100 becomes 64, 17 becomes 16, and
    // negatives become 0. An empty initial_config keeps 1 and 1, and a generator named "null"
    // means none.
    const Case cases[] = {
        {R"({"instrument": {"note_trigger_mode": "pizzicato", "drawing_generator": "null"}})", 1, "", 1, 1},
        {R"({"instrument": {"note_trigger_mode": "sustain"}, "initial_config": {"tracks": 100, "channels": -3}})", 2,
         "", 64, 0},
        {R"({"instrument": {"note_trigger_mode": "Pizzicato"}, "initial_config": {"tracks": -1, "channels": 17}})", 2,
         "", 0, 16},
        {R"({"instrument": {"note_trigger_mode": "harp", "drawing_generator": "X"}, "initial_config": {}})", 2, "X", 1,
         1},
    };
    for (const Case& c : cases) {
        const ProjectPreset preset = readOne(c.json);
        EXPECT_EQ(preset.instrument.noteTriggerMode, c.mode) << c.json;
        EXPECT_EQ(Text(preset.instrument.drawingGenerator), c.generator) << c.json;
        EXPECT_EQ(preset.initialTrackCount, c.tracks) << c.json;
        EXPECT_EQ(preset.initialChannelCount, c.channels) << c.json;
    }
}

TEST_F(PresetFolder, RangeAndTransposeEdges) {
    // An empty range array leaves no key playable; a range that is no array clears them too; a nested
    // element is not a key.
    EXPECT_TRUE(PlayableKeys(readOne(R"({"instrument": {"range": []}})").instrument).empty());
    EXPECT_TRUE(PlayableKeys(readOne(R"({"instrument": {"range": "60"}})").instrument).empty());
    // The nested [1] is skipped, 64 counts, and the string "65" is taken as key 65.
    EXPECT_EQ(PlayableKeys(readOne(R"({"instrument": {"range": [[1], 64, "65"]}})").instrument),
              (std::vector<int>{64, 65}));
    // The transposition keeps its low 16 bits.
    EXPECT_EQ(readOne(R"({"instrument": {"transpose": 65537}})").instrument.transpose, 1);
    // Keys in the wrong place or of the wrong kind are ignored.
    const ProjectPreset preset = readOne(R"({"title": {"x": 1}, "transpose": 5, "instrument": {"tracks": 9}})");
    // A title given as an object is skipped, and the top-level transpose and the tracks inside
    // instrument sit in the wrong places, so everything keeps its default.
    EXPECT_EQ(Text(preset.title), "");
    ExpectDefaultInstrument(preset.instrument);
    EXPECT_EQ(preset.initialTrackCount, 1);
}

TEST_F(PresetFolder, BrokenJsonKeepsWhatWasReadBeforeTheBreak) {
    // The text ends right after "transpose":, so the parser fails part way. The title read before
    // that point stays, and everything else keeps its default.
    write("broken.json", R"({"title": "Half", "instrument": {"transpose": )");
    std::vector<ProjectPreset> presets;
    // CapturedLog runs the lambda and returns what was logged meanwhile. The presets are copied
    // out because the manager ends with the lambda.
    const std::string log = CapturedLog([&] {
        const ProjectPresetManager manager(folder());
        presets.assign(manager.getPresets().begin(), manager.getPresets().end());
    });
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_EQ(Text(presets[0].title), "Half");
    EXPECT_EQ(Text(presets[0].id), "");
    ExpectDefaultInstrument(presets[0].instrument);
    // The log line names the file without its extension.
    EXPECT_NE(log.find("Read preset.. broken"), std::string::npos) << log;
    EXPECT_NE(log.find("Error"), std::string::npos) << "the parser's fault is logged: " << log;
}

TEST_F(PresetFolder, FolderOrderDuplicatesAndLookup) {
    write("b.json", R"({"title": "second", "id": "same"})");
    write("a.json", R"({"title": "first", "id": "same"})");
    write("c.json", R"({"title": "no id"})");
    write("notes.txt", R"({"title": "not a preset", "id": "txt"})");
    fs::create_directory(m_folder / "sub");
    write("sub/d.json", R"({"title": "nested", "id": "nested"})");
    write("UPPER.JSON", R"({"title": "upper", "id": "upper"})");

    // Only a.json, b.json, c.json and UPPER.JSON are read. The .txt file is skipped, the subfolder
    // is not searched, and the extension matches in any letter case.
    const ProjectPresetManager manager(folder());
    ASSERT_EQ(manager.getPresets().size(), 4);
    // The folder listing's order: by name, letter case aside.
    EXPECT_EQ(Text(manager.getPresets()[0].title), "first");
    EXPECT_EQ(Text(manager.getPresets()[1].title), "second");
    EXPECT_EQ(Text(manager.getPresets()[2].title), "no id");
    EXPECT_EQ(Text(manager.getPresets()[3].title), "upper");

    // a.json and b.json both carry the id "same", and lookup returns the first in listing order,
    // which is a.json.
    const ProjectPreset* same = manager.getProjectPreset(Orv::U8String("same"));
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(Text(same->title), "first");
    EXPECT_EQ(manager.getProjectPreset(Orv::U8String("")), nullptr) << "even though a preset has an empty id";
    // Files that were not read give no ids, and ids compare with letter case, so "SAME" finds
    // nothing.
    EXPECT_EQ(manager.getProjectPreset(Orv::U8String("nested")), nullptr);
    EXPECT_EQ(manager.getProjectPreset(Orv::U8String("txt")), nullptr);
    EXPECT_EQ(manager.getProjectPreset(Orv::U8String("SAME")), nullptr);
}

TEST_F(PresetFolder, UnreadableFilesAreLeftOutWithALogLine) {
    write("good.json", R"({"id": "good"})");
    // A folder named like a preset cannot be read as one; neither can a file far too large to be one.
    fs::create_directory(m_folder / "dir.json");
    // 2u << 20 puts 2 MiB of x inside the title.
    write("huge.json", "{\"title\": \"" + std::string(2u << 20, 'x') + "\"}");

    std::size_t count = 0;
    const std::string log = CapturedLog([&] {
        ProjectPresetManager manager(folder());
        // load also takes a single file path; a missing file only adds a log line.
        manager.load(path("missing.json"));
        count = static_cast<std::size_t>(manager.getPresets().size());
    });
    // Only good.json counts. The folder, the huge file and the missing path each leave a failed
    // line instead.
    EXPECT_EQ(count, 1u);
    EXPECT_NE(log.find("Read preset.. hugefailed!"), std::string::npos) << log;
    EXPECT_NE(log.find("Read preset.. missingfailed!"), std::string::npos) << log;
    EXPECT_NE(log.find("Read preset.. good"), std::string::npos) << log;
}

TEST_F(PresetFolder, MissingFolderGivesNoPresets) {
    const ProjectPresetManager manager(Orv::U8String((m_folder / "absent").c_str()));
    EXPECT_TRUE(manager.getPresets().empty());
}

TEST(PresetManager, ProcessCatalogueIsTheProgramFoldersAndMadeOnce) {
    ProjectPresetManager* const manager = ProjectPresetManager::Get();
    ASSERT_NE(manager, nullptr);
    // Get hands back the same object on every call.
    EXPECT_EQ(ProjectPresetManager::Get(), manager);
    const ProjectPresetManager fromProgramFolder(Qvk::Config::ProgramFolder() + Orv::U8String("/presets"));
    // The counts are compared against a manager built directly on the presets subfolder of the
    // program folder.
    EXPECT_EQ(manager->getPresets().size(), fromProgramFolder.getPresets().size());
}

} // namespace
