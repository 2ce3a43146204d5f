// Drawing-style preset files: which names may name one (a name never reaches outside the preset folder),
// what a saved preset holds (read back with jq), which files are offered for a project, that loading returns
// the fields a preset leaves out to their defaults and holds its values to their ranges, and that a failed
// write says so and keeps what was there.

#include "app/generator/GeneratorStylePresets.h"
#include "orvcore/reflect/SReflectSystem.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/generator/DrawingGenerator.h"
#include "qvkeditor/generator/GS_PaperStripMusicBox_Style.h"
#include "qvkeditor/generator/GeneratorProgram.h"
#include "qvkeditor/instrument/Instrument.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_20Note.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_30Note.h"
#include "qvkeditor/project/Project.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace Presets = Qvk::GeneratorStylePresets;
using Qvk::GS_PaperStripMusicBox_Style;

// Instrument class name the fixture's project is built from, given as a plain string to Save and
// List; the listing test compares it with each file's "instrument" value.
constexpr const char* Box30 = "Instrument_Preset_PaperStripMusicBox_30Note";
// A listed preset's "class" field must equal this name, so a file naming another class, such as
// "GeneratorStyle", is left out of the list.
constexpr const char* StyleClass = "GS_PaperStripMusicBox_Style";

// jq's compact output for `filter` over `file`.
std::string Jq(const std::string& filter, const std::string& file) {
    // The filter and the path each go in single quotes for the shell, and standard error is merged
    // into the captured text. A jq failure, such as a missing file or bad JSON, therefore comes
    // back as its message and shows in the failed expectation.
    std::string command = "jq -c '" + filter + "' '" + file + "' 2>&1";
    std::string out;
    // If the pipe cannot be opened, the result is an empty string.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        // fgets stops at each newline or when the 256-byte buffer is full, and every piece is
        // appended, so output lines longer than the buffer still arrive whole.
        while (fgets(buffer, sizeof buffer, pipe) != nullptr) {
            out += buffer;
        }
        pclose(pipe);
    }
    // jq ends its output with a newline; stripping it lets tests compare against the bare value,
    // e.g. "\"instrument\"" rather than "\"instrument\"\n".
    while (!out.empty() && out.back() == '\n') {
        out.pop_back();
    }
    return out;
}

// Each test gets a fresh editor, a project on the 30-note paper-strip box, the style object of
// that project's current drawing program, and a preset folder inside a temporary home directory.
class GeneratorStylePresets : public testing::Test {
protected:
    void SetUp() override {
        // Set up before the editor exists, ahead of building the project from a class object.
        Orv::SReflectSystem::Init(false);
        editor = std::make_unique<Qvk::Editor>();
        project =
            editor->newProjectFromInstrumnetClass(Qvk::Instrument_Preset_PaperStripMusicBox_30Note::StaticClass());
        // A fatal assertion in SetUp stops it, and gtest then skips the test body, so the tests
        // never dereference a null project, program or style.
        ASSERT_NE(project, nullptr);
        program = project->getInstrument()->getDrawingGenerator()->getCurrentProgram();
        ASSERT_NE(program, nullptr);
        // dynamic_cast yields null when the program's style is of another class; the assertion
        // below catches that. The tests write the box-specific fields through this pointer.
        style = dynamic_cast<GS_PaperStripMusicBox_Style*>(program->getStyle());
        ASSERT_NE(style, nullptr);
        // Expected file paths in the tests are built from this string as folder + "/" + name +
        // ".json".
        folder = Presets::Folder(home.path().string());
    }
    void write(const std::string& name, const std::string& text) const {
        // Creates the preset folder when needed, so a test can write fixtures before anything has
        // been saved.
        std::filesystem::create_directories(folder);
        // Binary mode writes the text byte for byte, so the truncated JSON, the empty file and the
        // oversize padding land on disk exactly as given.
        std::ofstream(folder + "/" + name, std::ios::binary) << text;
    }
    std::vector<std::string> listedNames() const {
        std::vector<std::string> names;
        // List returns full paths. Only the file names are kept, and they are sorted, so
        // comparisons do not depend on directory iteration order.
        for (const std::string& path : Presets::List(folder, Box30, StyleClass)) {
            names.push_back(std::filesystem::path(path).filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Declared first, so it is destroyed after the editor and the other members that follow it.
    TestSupport::TempDir home;
    std::string folder;
    std::unique_ptr<Qvk::Editor> editor;
    // Set in SetUp from the editor's project; the fixture never deletes them.
    Qvk::Project* project = nullptr;
    Qvk::GeneratorProgram* program = nullptr;
    GS_PaperStripMusicBox_Style* style = nullptr;
};

TEST_F(GeneratorStylePresets, OnlyPlainNamesNameAPresetAndNoneLeavesTheFolder) {
    struct Case {
        const char* name;
        bool valid;
    };
    const Case cases[] = {
        {"x", true},
        {"my style 2", true},
        {"纸带-暗色", true},
        {"a.b", true},
        {"", false},
        {"../Config", false},
        {"..", false},
        {".", false},
        {"a/b", false},
        {"a\\b", false},
        {"a..b", false},
        {".hidden", false},
        {"trailing.", false},
        {" leading", false},
        {"trailing ", false},
        {"tab\there", false},
        {"bell\x07", false},
        {"del\x7f", false},
        {"line\nbreak", false},
        {"\u3000ideographic", false},
        {"no-break\u00a0", false},
        {"inner\u3000space", true},
    };
    for (const Case& c : cases) {
        // The name is printed in quotes, so a failure shows any leading or trailing whitespace.
        EXPECT_EQ(Presets::IsValidName(Orv::U8String(c.name)), c.valid) << '"' << c.name << '"';
        const std::string path = Presets::PathOf(folder, Orv::U8String(c.name));
        if (c.valid) {
            EXPECT_EQ(path, folder + "/" + c.name + ".json");
        } else {
            EXPECT_EQ(path, "") << '"' << c.name << '"';
        }
    }

    // "../Config" would have replaced the preferences beside the folder.
    const std::string config = home.path().string() + "/Config.json";
    // A sibling file at the path "../Config" would reach. Save must answer InvalidName and leave
    // this content unchanged.
    std::ofstream(config) << "{\"keep\":1}";
    EXPECT_EQ(Presets::Save(folder, Orv::U8String("../Config"), *style, Box30), Presets::SaveResult::InvalidName);
    EXPECT_EQ(TestSupport::ReadWholeFile(config), "{\"keep\":1}");
    // The name "x" is valid, so an empty folder argument is reported as WriteFailed rather than
    // InvalidName.
    EXPECT_EQ(Presets::Save("", Orv::U8String("x"), *style, Box30), Presets::SaveResult::WriteFailed)
        << "no data folder: nothing written anywhere";
}

TEST_F(GeneratorStylePresets, ASavedPresetHoldsTheChangedFieldsAndLoadingResetsTheRest) {
    // Every field at its class default (the box's own style sets its group lines): "class" and "instrument"
    // alone.
    *style = GS_PaperStripMusicBox_Style();
    // With every field at its class default, only the two identifying keys are written, so a
    // preset holds the fields that differ from the default.
    ASSERT_EQ(Presets::Save(folder, Orv::U8String("x"), *style, Box30), Presets::SaveResult::Saved);
    const std::string plain = folder + "/x.json";
    EXPECT_EQ(Jq(".class", plain), "\"GS_PaperStripMusicBox_Style\"");
    EXPECT_EQ(Jq(".instrument", plain), "\"Instrument_Preset_PaperStripMusicBox_30Note\"");
    // keys_unsorted keeps the file's own key order, so this also checks that "class" comes before
    // "instrument".
    EXPECT_EQ(Jq("keys_unsorted", plain), "[\"class\",\"instrument\"]");

    // Two changes, saved under another name.
    style->note_size = 3.0f;
    style->include_notes = false;
    ASSERT_EQ(Presets::Save(folder, Orv::U8String("big holes"), *style, Box30), Presets::SaveResult::Saved);
    const std::string changed = folder + "/big holes.json";
    // Four keys: "class", the two changed fields and "instrument".
    EXPECT_EQ(Jq("keys_unsorted | length", changed), "4");
    EXPECT_EQ(Jq(".instrument", changed), "\"Instrument_Preset_PaperStripMusicBox_30Note\"");
    EXPECT_NE(Jq(".note_size", changed), "null");
    EXPECT_EQ(Jq("keys_unsorted | last", changed), "\"instrument\"") << "added after the fields";

    // Loading the plain preset returns every field to the program's default.
    style->auto_size = true;
    style->group_lines = Orv::U8String("1");
    ASSERT_TRUE(Presets::Load(plain, *program));
    // Fields absent from the preset take the program's default style values, not those of a
    // freshly constructed style.
    EXPECT_EQ(style->group_lines, dynamic_cast<GS_PaperStripMusicBox_Style*>(program->getDefaultStyle())->group_lines);
    EXPECT_EQ(style->note_size, 2.25f);
    EXPECT_TRUE(style->include_notes);
    EXPECT_FALSE(style->auto_size);

    // Loading the other brings its two fields back, and only them.
    style->auto_size = true;
    ASSERT_TRUE(Presets::Load(changed, *program));
    EXPECT_EQ(style->note_size, 3.0f);
    EXPECT_FALSE(style->include_notes);
    EXPECT_FALSE(style->auto_size);

    // Saving under an existing name replaces the file: one entry for it.
    style->note_size = 4.0f;
    ASSERT_EQ(Presets::Save(folder, Orv::U8String("big holes"), *style, Box30), Presets::SaveResult::Saved);
    // Saving "big holes" a second time leaves still just two names listed.
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"big holes.json", "x.json"}));
    // Every entry in the folder is counted, whatever its extension, so any leftover file from the
    // write would fail this check.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 2)
        << "no temporary file left behind";

    // Files that cannot be read or parsed leave the style as it was.
    write("broken.json", "{\"class\": ");
    EXPECT_FALSE(Presets::Load(folder + "/broken.json", *program));
    EXPECT_FALSE(Presets::Load(folder + "/missing.json", *program));
    // note_size is still 4.0 from before the two failed loads, so neither load reset the style to
    // its defaults first.
    EXPECT_EQ(style->note_size, 4.0f);
}

TEST_F(GeneratorStylePresets, OnlyPresetsOfTheProjectsInstrumentAndStyleClassAreListed) {
    // The only file the 30-note listing should return: both class and instrument match. Values are
    // written as JSON strings, as in the other fixtures.
    write(
        "match.json",
        R"({"class": "GS_PaperStripMusicBox_Style", "note_size": "3", "instrument": "Instrument_Preset_PaperStripMusicBox_30Note"})");
    // Same class but the 20-note instrument; it is listed only for that box, as checked below.
    write("other-box.json",
          R"({"class": "GS_PaperStripMusicBox_Style", "instrument": "Instrument_Preset_PaperStripMusicBox_20Note"})");
    write("other-style.json",
          R"({"class": "GeneratorStyle", "instrument": "Instrument_Preset_PaperStripMusicBox_30Note"})");
    // A file missing either identifying key is excluded.
    write("no-instrument.json", R"({"class": "GS_PaperStripMusicBox_Style"})");
    write("no-class.json", R"({"instrument": "Instrument_Preset_PaperStripMusicBox_30Note"})");
    // An "instrument" that is an object holding the right name does not match; the value must be a
    // string.
    write(
        "nested.json",
        R"({"class": "GS_PaperStripMusicBox_Style", "instrument": {"name": "Instrument_Preset_PaperStripMusicBox_30Note"}})");
    write("broken.json", R"({"class": "GS_PaperStripMusicBox_Style", "instrument": )");
    write("empty.json", "");
    write("match.txt",
          R"({"class": "GS_PaperStripMusicBox_Style", "instrument": "Instrument_Preset_PaperStripMusicBox_30Note"})");
    // Class and instrument match, but the padding alone makes the file longer than MaxFileSize, so
    // it must be left out.
    write(
        "huge.json",
        R"({"class": "GS_PaperStripMusicBox_Style", "instrument": "Instrument_Preset_PaperStripMusicBox_30Note", "pad": ")" +
            std::string(Presets::MaxFileSize, 'x') + "\"}");
    // A directory with a .json name must be skipped, not read as a preset.
    std::filesystem::create_directories(folder + "/folder.json");
    // match.txt has matching content but is not listed, so only .json files are considered.
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"match.json"}));
    // The 20-note box sees its own.
    const std::vector<std::string> other =
        Presets::List(folder, Qvk::Instrument_Preset_PaperStripMusicBox_20Note::StaticClass()->getName(), StyleClass);
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(std::filesystem::path(other[0]).filename(), "other-box.json");
    // A folder that does not exist gives an empty list rather than an error.
    EXPECT_TRUE(Presets::List(home.path().string() + "/none", Box30, StyleClass).empty());
}

TEST_F(GeneratorStylePresets, ValuesFromAPresetAreHeldToTheirRanges) {
    // A shared preset with sizes no strip can have.
    write("odd.json",
          R"({"class": "GS_PaperStripMusicBox_Style", "note_size": "0.000000001", "grid_line_thickness": "-5",)"
          R"( "extend_grids": "100000", "strip_top_bottom_margin": "nan",)"
          R"( "instrument": "Instrument_Preset_PaperStripMusicBox_30Note"})");
    ASSERT_TRUE(Presets::Load(folder + "/odd.json", *program));
    // Only a lower or upper bound is asserted for the clamped fields, not their exact values.
    EXPECT_GE(style->note_size, 0.1f);
    EXPECT_GE(style->grid_line_thickness, 0.0f);
    EXPECT_LE(style->extend_grids, 16);
    EXPECT_EQ(style->strip_top_bottom_margin, 8.0f) << "not a number: the default";
}

TEST_F(GeneratorStylePresets, AFailedWriteIsReportedAndKeepsWhatWasThere) {
    // The preset's name is taken by a folder with content: the rename fails and the folder stays whole.
    std::filesystem::create_directories(folder + "/taken.json");
    std::ofstream(folder + "/taken.json/inside") << "kept";
    EXPECT_EQ(Presets::Save(folder, Orv::U8String("taken"), *style, Box30), Presets::SaveResult::WriteFailed);
    EXPECT_EQ(TestSupport::ReadWholeFile(folder + "/taken.json/inside"), "kept");

    // The preset folder's place is taken by a file.
    const std::string blocked = Presets::Folder(home.path().string() + "/blocked");
    // Only the parent directory is created. A regular file then takes the folder's own path, so
    // Save cannot create or enter the folder.
    std::filesystem::create_directories(std::filesystem::path(blocked).parent_path());
    std::ofstream(blocked) << "not a folder";
    EXPECT_EQ(Presets::Save(blocked, Orv::U8String("x"), *style, Box30), Presets::SaveResult::WriteFailed);
    // The blocking file keeps its content: Save neither removed nor overwrote it.
    EXPECT_EQ(TestSupport::ReadWholeFile(blocked), "not a folder");
}

} // namespace
