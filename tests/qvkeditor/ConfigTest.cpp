#include "qvkeditor/config/Config.h"
#include "tests/support/TestData.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

// The resources folder two levels above the test data directory; every test here that reads the
// shipped file goes through this path.
const std::string ShippedFolder = std::string(QVK_TEST_DATA_DIR) + "/../../resources";

// Every test of this program that reaches the process-wide configuration reads the shipped config.ini of
// the source tree, whether or not the build has copied it beside the test program yet.
class ShippedConfigEnvironment : public ::testing::Environment {
public:
    // Runs before every test, so the folder is already set when any test first calls Config::Get.
    void SetUp() override { Qvk::Config::SetFolder(Orv::U8String(ShippedFolder.c_str())); }
};
::testing::Environment* const ShippedConfig = ::testing::AddGlobalTestEnvironment(new ShippedConfigEnvironment);

// Passes an explicit length, so zero bytes inside the text reach the parser instead of ending the
// string.
std::unique_ptr<Qvk::Config> FromText(const std::string& text) {
    return Qvk::Config::FromMemory(text.data(), text.size());
}

std::string Answer(const Qvk::Config& config, const char* section, const char* key) {
    const char* value = config.getConfig(section, key);
    return value != nullptr ? std::string(value) : std::string("<none>");
}

using TestSupport::CapturedLog;

// One section, key and expected value.
struct Expected {
    const char* section;
    const char* key;
    const char* value;
};

// The seven pairs config.ini defines outside its web service section. The missing-file test reuses
// them to check that each one comes back null.
const Expected ShippedValues[] = {
    {"Default", "midi_import_assign_channels_timbre", "GMBank"},
    {"Default.Instrument", "timbre", "DefaultPiano"},
    {"Default.Instrument", "timbre_preset_index", "0"},
    {"Default.Instrument.PaperStripMusicBox", "timbre", "MusicBox"},
    {"Default.Instrument.PaperStripMusicBox", "timbre_preset_index", "0"},
    {"Render", "max_fps", "80"},
    {"Render", "sync_interval", "0"},
};

// Reads the file by its full path, not through Get, so this test does not depend on the global
// environment.
TEST(Config, ShippedFileAnswersItsSevenKeys) {
    const Qvk::Config config(Orv::U8String((ShippedFolder + "/config.ini").c_str()));
    for (const Expected& e : ShippedValues) {
        EXPECT_EQ(Answer(config, e.section, e.key), e.value) << e.section << " / " << e.key;
    }
    // Trailing blanks of a plain value are dropped: the file has "GMBank " there.
    EXPECT_EQ(Answer(config, "RENDER", "max_fps"), "80");
    // Both section and key match without regard to case.
    EXPECT_EQ(Answer(config, "render", "Max_FPS"), "80");
    // A null section searches every section in file order. [Default.Instrument.PaperStripMusicBox]
    // comes before [Default.Instrument], so timbre answers MusicBox, not DefaultPiano.
    EXPECT_EQ(Answer(config, nullptr, "timbre"), "MusicBox"); // any section: the first one in the file
    EXPECT_EQ(Answer(config, "Render", "timbre"), "<none>");
    // A null key matches nothing, even in a section that has keys.
    EXPECT_EQ(Answer(config, "Default.Instrument", nullptr), "<none>");
}

// Pins config.ini byte for byte, so the value checks above, including the trailing blank after
// GMBank, keep testing what they claim. Any edit to the file must update this text and
// ShippedValues together.
TEST(Config, ShippedFileLayout) {
    std::ifstream file(ShippedFolder + "/config.ini", std::ios::binary);
    // Read in binary mode so line endings arrive unchanged and the comparison is exact.
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text,
              "[Default]\n"
              "midi_import_assign_channels_timbre = GMBank \n"
              "\n"
              "[Default.Instrument.PaperStripMusicBox]\n"
              "timbre = MusicBox\n"
              "timbre_preset_index = 0\n"
              "\n"
              "[Default.Instrument]\n"
              "timbre = DefaultPiano\n"
              "timbre_preset_index = 0\n"
              "\n"
              "[Render]\n"
              "max_fps = 80\n"
              "sync_interval = 0\n"
              "\n"
              "; The program's web service. An empty base_url keeps the program off the network: no launch check, no\n"
              "; close report, no service pages. When set, it is an http or https address ending in \"/\".\n"
              "; report_key only obfuscates the close report (it is no protection); the service uses the same key.\n"
              "[WebService]\n"
              "base_url =\n"
              "report_key = qjfRjicRj9bqtGiOkUd63pCYBa2Fl7n9ERaPQWRmitxMzXtBTZPNRP4bQ4\n"
              "contact = team@quavertonwick.example\n"
              "website = https://quavertonwick.example/\n");
}

// Each case parses a small text and looks up one key, covering trimming, comments, quoting with
// escapes, line endings and zero bytes.
TEST(Config, Grammar) {
    struct Case {
        const char* name;
        std::string text;
        const char* section;
        const char* key;
        const char* value; // "<none>" when the key must not exist
    };
    // Among the edge cases: a value that is empty before a line end defines nothing, so a later "k
    // = later" answers, while the same empty value at the end of the file leaves k missing. A
    // quoted value stops at its closing quote, a line end or a carriage return. A zero byte ends
    // the line, header or value it appears in. Duplicate sections answer from the first one but
    // are still searched for keys the first lacks.
    const Case cases[] = {
        {"plain", "[S]\nk = v\n", "S", "k", "v"},
        {"inner blanks stay, trailing go", "[S]\nk =  a b \t\r\n", "S", "k", "a b"},
        {"blanks before = leave the key", "[S]\n  key \t = v", "S", "key", "v"},
        {"nothing after =", "[S]\nk =   \nk = later\n", "S", "k", "later"},
        {"nothing after = at the end of the file", "[S]\nk =", "S", "k", "<none>"},
        {"stray word", "[S]\nstray\nk=v\n", "S", "stray", "<none>"},
        {"stray word does not shift pairs", "[S]\nstray\nk=v\n", "S", "k", "v"},
        {"comment line", "[S]\n; k = c\nk = v\n", "S", "k", "v"},
        {"semicolon inside a value", "[S]\nk = a;b\n", "S", "k", "a;b"},
        {"hash is a key character", "[S]\n#k = v\n", "S", "#k", "v"},
        {"hash line without =", "[S]\n# note\nk = v\n", "S", "k", "v"},
        {"quoted with escapes", "[S]\nk = \"a\\tb\\nc\\\\d\\\"e\" ignored\n", "S", "k", "a\tb\nc\\d\"e"},
        {"quoted up to the quote", "[S]\nk = \"x y\" z\n", "S", "k", "x y"},
        {"quoted ends at a line end", "[S]\nk = \"open\nnext = 1\n", "S", "next", "1"},
        {"quoted ends at a carriage return", "[S]\nk = \"ab\rcd\"\n", "S", "k", "ab"},
        {"backslash before the line end", "[S]\nk = \"ab\\\nn = 2\n", "S", "k", "ab"},
        {"empty quoted value", "[S]\nk = \"\"\nk = 2\n", "S", "k", "2"},
        {"key on the header's line", "[S] k = v\n", "S", "k", "v"},
        {"header without ]", "[S\nk = v\n", "S", "k", "v"},
        {"keys before any header", "k = v\n[S]\nk = w\n", "", "k", "v"},
        {"first of duplicate sections", "[S]\nk = 1\n[T]\nk = 3\n[S]\nk = 2\nj = 4\n", "S", "k", "1"},
        {"later duplicate section is searched too", "[S]\nk = 1\n[S]\nj = 4\n", "S", "j", "4"},
        {"CRLF lines", "[S]\r\nk = v\r\nj = \"q\"\r\n", "S", "j", "q"},
        {"CRLF value", "[S]\r\nk = v\r\n", "S", "k", "v"},
        {"UTF-8 passes through", "[Ä]\nk = ✓ ok\n", "Ä", "k", "✓ ok"},
        {"section case", "[MiXeD]\nKey = v\n", "mixed", "KEY", "v"},
        {"empty key does not pair its value with the next line", "[S]\n= a\nb = c\n", "S", "a", "<none>"},
        {"empty key drops only its line", "[S]\n= a\nb = c\n", "S", "b", "c"},
        {"zero byte ends a line", std::string("[S]\nk\0x = v\nj = w\n", 17), "S", "x", "v"},
        {"zero byte inside a value", std::string("[S]\nk = ab\0cd\nj = w\n", 20), "S", "j", "w"},
        {"zero byte ends a header", std::string("[S\0T]\nk = v\n", 12), "S", "k", "v"},
    };
    // Each case parses into a fresh Config, so cases share no state; the case name in the failure
    // message identifies the one that failed.
    for (const Case& c : cases) {
        const auto config = FromText(c.text);
        EXPECT_EQ(Answer(*config, c.section, c.key), c.value) << c.name;
    }
}

TEST(Config, ZeroByteInsideAValueKeepsLaterPairsApart) {
    // The zero byte cuts the value to "ab". The rest of that line, "cd", does not become a key,
    // and the pair on the next line still parses.
    const auto config = FromText(std::string("[S]\nk = ab\0cd\nj = w\n", 20));
    EXPECT_EQ(Answer(*config, "S", "k"), "ab");
    EXPECT_EQ(Answer(*config, "S", "cd"), "<none>");
    EXPECT_EQ(Answer(*config, "S", "j"), "w");
}

TEST(Config, EmptyTextDefinesNothing) {
    const auto config = FromText("");
    // An empty text defines no pair, so even a search across all sections returns null.
    EXPECT_EQ(config->getConfig(nullptr, "k"), nullptr);
}

TEST(Config, MissingFileAnswersNothingAndSaysSo) {
    std::unique_ptr<Qvk::Config> config;
    // Constructing from a missing file does not fail: it logs the path and answers null for every
    // key.
    const std::string log =
        CapturedLog([&] { config = std::make_unique<Qvk::Config>(Orv::U8String("/nonexistent/folder/config.ini")); });
    EXPECT_NE(log.find("/nonexistent/folder/config.ini"), std::string::npos) << log;
    for (const Expected& e : ShippedValues) {
        EXPECT_EQ(config->getConfig(e.section, e.key), nullptr);
    }
}

TEST(Config, FolderIsReadAsNoFile) {
    std::unique_ptr<Qvk::Config> config;
    // A folder path opens like a missing file: something is logged and no key resolves.
    const std::string log =
        CapturedLog([&] { config = std::make_unique<Qvk::Config>(Orv::U8String(ShippedFolder.c_str())); });
    EXPECT_FALSE(log.empty());
    EXPECT_EQ(config->getConfig("Render", "max_fps"), nullptr);
}

TEST(Config, ProgramFolderHoldsTheRunningProgram) {
    const std::filesystem::path folder(Qvk::Config::ProgramFolder().data());
    EXPECT_TRUE(folder.is_absolute()) << folder;
    // Compares against the canonical parent of /proc/self/exe, which ties this test to Linux.
    EXPECT_EQ(folder, std::filesystem::canonical("/proc/self/exe").parent_path());
}

TEST(Config, GetLoadsOnceFromTheChosenFolder) {
    Qvk::Config* config = Qvk::Config::Get();
    ASSERT_NE(config, nullptr);
    // Get keeps returning the same instance rather than loading again.
    EXPECT_EQ(Qvk::Config::Get(), config);
    EXPECT_STREQ(config->getConfig("Render", "max_fps"), "80");

    // Setting a folder that does not exist after the load leaves the loaded values in place, as
    // the next lookup shows.
    Qvk::Config::SetFolder(Orv::U8String("/nonexistent")); // too late: the configuration is read once
    EXPECT_STREQ(Qvk::Config::Get()->getConfig("Default.Instrument", "timbre"), "DefaultPiano");
}

} // namespace
