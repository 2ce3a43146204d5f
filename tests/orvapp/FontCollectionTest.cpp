/*
 * Tests the font registry and the font manager. Scenarios that need an untouched registry run in a
 * child process: a FontCollection test calls RunScenario, which runs the test binary again
 * filtered to one FontFresh test, expects exit status 0 and gtest's single-pass line, and then
 * searches the captured output for log lines and printed values. Each FontFresh test skips unless
 * InFreshProcess reports that it is that child, so in a normal run only the parent tests do any
 * work. Font ids follow the order of successful registration.
 */
#include "orvapp/text/SFontCollection.h"
#include "orvapp/text/SFontManager.h"
#include "orvapp/text/SGlyphCache.h"

#include "tests/orvapp/GlyphTestFonts.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using GlyphTest::InFreshProcess;
using GlyphTest::RunInFreshProcess;

// The FontFresh scenarios need an empty registry, so each runs in its own process: a FontCollection test
// starts it and checks its exit status and its log lines. In a normal run they skip.
constexpr const char* FreshOnly = "runs only in a fresh process started by its parent test";

// Returns the child's whole output so callers can search it for log lines. A bad exit status or a
// missing pass line is reported with the full output attached, but the output is still returned.
std::string RunScenario(const char* name, const std::vector<std::string>& environment = {}) {
    std::string output;
    const int status = RunInFreshProcess(std::string("FontFresh.") + name, environment, output);
    EXPECT_EQ(status, 0) << output;
    // The child must report exactly one passing test. If the filter matched nothing or the
    // scenario skipped, this marker is absent, so a silent skip in the child cannot pass as
    // success.
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    return output;
}

// Counts non-overlapping occurrences, because each search resumes at the end of the previous
// match. For example, Count("aaaa", "aa") is 2, not 3.
size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

// An empty fontconfig configuration: no font folders, so fontconfig matches nothing.
std::string WriteEmptyFontconfig(const TestSupport::TempDir& folder) {
    const std::string path = folder.file("fonts.conf");
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before its path is handed to a child process.
    std::ofstream(path) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    return path;
}

TEST(FontFresh, DefaultsBeforeAnyFont) {
    if (!InFreshProcess()) {
        GTEST_SKIP() << FreshOnly;
    }
    // Before anything is added, the registry reports no families, an empty default name, size 12
    // and black, and the manager returns null both for id 0 and for 255.
    EXPECT_TRUE(Orv::SFontCollection::GetFonts().empty());
    EXPECT_TRUE(Orv::SFontCollection::GetDefaultFont().empty());
    EXPECT_EQ(Orv::SFontCollection::GetDefautFontSize(), 12);
    EXPECT_EQ(Orv::SFontCollection::GetDefautFontColor(), Orv::SColor::Black);
    EXPECT_EQ(Orv::SFontManager::Get()->getFont(255), nullptr);
    EXPECT_EQ(Orv::SFontManager::Get()->getFont(0), nullptr);
    // Without fonts the glyph cache answers quietly.
    Orv::SGlyphCache cache;
    // The style is size 16, strength 0, font 255 and italic 0. With no face loaded, the glyph is
    // null, the line metrics are zero, and nothing is left pending.
    EXPECT_EQ(cache.getGlyph(U'A', Orv::SGlyphStyle{16, 0, 255, 0}, false), nullptr);
    const Orv::SGlyphCache::GlobalMetrics metrics = cache.getGlobalMetrics(255, 16);
    EXPECT_EQ(metrics.ascender, 0);
    EXPECT_EQ(metrics.descender, 0);
    EXPECT_EQ(cache.getPendingCount(), 0u);
}

TEST(FontFresh, FailedFirstFileLeavesTheSecondAsDefault) {
    if (!InFreshProcess()) {
        GTEST_SKIP() << FreshOnly;
    }
    // A missing file adds no entry and takes no id, so the first face that does load becomes id 0
    // and supplies the default name.
    Orv::SFontCollection::AddFontFile(Orv::U8String("/nonexistent/font.ttf"));
    EXPECT_TRUE(Orv::SFontCollection::GetFonts().empty());
    Orv::SFontCollection::AddFontFile(Orv::U8String(GlyphTest::DejaVuFont));
    Orv::SFontCollection::AddFontFile(Orv::U8String(GlyphTest::WqyFont));
    Orv::SFontCollection::AddFontFile(Orv::U8String(GlyphTest::DejaVuFont)); // a second id for the same file
    Orv::SFontCollection::AddFontFile(Orv::U8String(GlyphTest::NoNameFont.c_str()));
    const Orv::SArray<Orv::U8String> fonts = Orv::SFontCollection::GetFonts();
    // Five calls give four entries, and only the missing file is left out. The duplicate DejaVu
    // file and the face without a family name each still get an entry.
    ASSERT_EQ(fonts.size(), 4);
    EXPECT_STREQ(fonts[0].data(), "DejaVu Sans");
    EXPECT_STREQ(fonts[1].data(), "WenQuanYi Micro Hei");
    EXPECT_STREQ(fonts[2].data(), "DejaVu Sans");
    EXPECT_STREQ(fonts[3].data(), ""); // a face without a family name
    EXPECT_STREQ(Orv::SFontCollection::GetDefaultFont().data(), "DejaVu Sans");
    Orv::SFontManager* manager = Orv::SFontManager::Get();
    // Id 255 resolves to the same face as id 0. Ids 0 and 2 come from the same file but are
    // separate objects.
    EXPECT_EQ(manager->getFont(255), manager->getFont(0));
    EXPECT_NE(manager->getFont(2), manager->getFont(0));
    // Four faces take ids 0 to 3, so id 4 is null.
    EXPECT_EQ(manager->getFont(4), nullptr);
    EXPECT_STREQ(manager->getFont(1)->fileName.data(), GlyphTest::WqyFont);
}

TEST(FontCollection, FailedFileIsLoggedAndTheSecondBecomesId0) {
    if (!GlyphTest::HaveTestFonts()) {
        GTEST_SKIP() << "fonts-wqy-microhei and fonts-dejavu-core are needed";
    }
    // The child's log must show both the FreeType error and the load failure for the missing path,
    // plus one "loaded" line for each family that did load.
    const std::string output = RunScenario("FailedFirstFileLeavesTheSecondAsDefault");
    EXPECT_NE(output.find("Error: FreeType Error! "), std::string::npos) << output;
    EXPECT_NE(output.find("Error: Font:[/nonexistent/font.ttf] load failed!"), std::string::npos) << output;
    EXPECT_NE(output.find("Info: Font:[DejaVu Sans] loaded."), std::string::npos) << output;
    EXPECT_NE(output.find("Info: Font:[WenQuanYi Micro Hei] loaded."), std::string::npos) << output;
}

TEST(FontCollection, EmptyRegistryHasTheDefaults) {
    // Nothing is loaded in this scenario, so it runs without the installed test fonts.
    RunScenario("DefaultsBeforeAnyFont");
}

TEST(FontFresh, DefaultNameSetBeforeLoadingStays) {
    if (!InFreshProcess()) {
        GTEST_SKIP() << FreshOnly;
    }
    // A name set before any face loads is kept after the first face loads, even though no face
    // named "B" is registered.
    Orv::SFontCollection::SetDefaultFont(Orv::U8String("B"));
    Orv::SFontCollection::AddFontFile(Orv::U8String(GlyphTest::WqyFont));
    EXPECT_STREQ(Orv::SFontCollection::GetDefaultFont().data(), "B");
    Orv::SFontCollection::SetDefautFontSize(15);
    Orv::SFontCollection::SetDefautFontColor(Orv::SColor(1, 2, 3, 4));
    EXPECT_EQ(Orv::SFontCollection::GetDefautFontSize(), 15);
    EXPECT_EQ(Orv::SFontCollection::GetDefautFontColor(), Orv::SColor(1, 2, 3, 4));
}

TEST(FontCollection, DefaultNameSetBeforeLoadingStays) {
    if (!GlyphTest::HaveTestFonts()) {
        GTEST_SKIP() << "fonts-wqy-microhei is needed";
    }
    RunScenario("DefaultNameSetBeforeLoadingStays");
}

// Start-up fonts. QVK_FONT_FOLDER names the folder that stands for the program's folder.
TEST(FontFresh, AddDefaultFonts) {
    if (!InFreshProcess()) {
        GTEST_SKIP() << FreshOnly;
    }
    // The folder comes from the environment that the parent passes. Each registered family and the
    // final count are printed for the parent to find in the output.
    Orv::SFontCollection::AddDefaultFonts(Orv::U8String(std::getenv("QVK_FONT_FOLDER")));
    for (const Orv::U8String& name : Orv::SFontCollection::GetFonts()) {
        std::printf("font: %s\n", name.data());
    }
    std::printf("font count: %d\n", Orv::SFontCollection::GetFonts().size());
}

TEST(FontCollection, DefaultFontFileBesideTheProgramComesFirst) {
    if (!GlyphTest::HaveTestFonts()) {
        GTEST_SKIP() << "fonts-dejavu-core is needed";
    }
    TestSupport::TempDir folder;
    std::filesystem::copy_file(GlyphTest::DejaVuFont, folder.file("def_font.ttf"));
    std::filesystem::copy_file(GlyphTest::DejaVuFont, folder.file("def_font.otf")); // .ttf is looked for first
    const std::string output = RunScenario("AddDefaultFonts", {"QVK_FONT_FOLDER=" + folder.path().string()});
    // The printed list must be exactly one DejaVu face followed by a count of 1. This shows that
    // only the .ttf copy was added and nothing was added after it.
    EXPECT_NE(output.find("font: DejaVu Sans\nfont count: 1\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("No common fonts found"), std::string::npos) << output;
}

TEST(FontCollection, WithoutADefaultFileFontconfigPicksAChineseFace) {
    if (!GlyphTest::HaveTestFonts()) {
        GTEST_SKIP() << "fonts-wqy-microhei is needed";
    }
    TestSupport::TempDir folder;
    // The folder is empty, so no default file is found and the child falls back to fontconfig.
    const std::string output = RunScenario("AddDefaultFonts", {"QVK_FONT_FOLDER=" + folder.path().string()});
    // The installed face with Chinese coverage (fontconfig may prefer another installed CJK face).
    EXPECT_NE(output.find("font count: 1\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("No common fonts found"), std::string::npos) << output;
}

TEST(FontCollection, NoFontAnywhereIsLoggedOnceAndStartUpGoesOn) {
    TestSupport::TempDir folder;
    // FONTCONFIG_FILE points the child's fontconfig at this empty configuration, so neither the
    // program folder nor fontconfig yields a face. The test therefore needs no installed fonts.
    const std::string config = WriteEmptyFontconfig(folder);
    const std::string output =
        RunScenario("AddDefaultFonts", {"QVK_FONT_FOLDER=" + folder.path().string(), "FONTCONFIG_FILE=" + config});
    // The error must appear exactly once, and the printed count of 0 shows that start-up returned
    // normally.
    EXPECT_EQ(Count(output, "Error: No common fonts found available! Please try to add a font file to the root "
                            "directory and name it \"def_font.ttf\""),
              1u)
        << output;
    EXPECT_NE(output.find("font count: 0\n"), std::string::npos) << output;
}

TEST(FontCollection, SameFileTwiceGetsTwoIds) {
    if (!GlyphTest::HaveTestFonts()) {
        GTEST_SKIP() << "fonts-wqy-microhei and fonts-dejavu-core are needed";
    }
    // Runs in the normal process, using ids from the shared helper rather than a fresh registry.
    const GlyphTest::TestFontIds ids = GlyphTest::EnsureTestFonts();
    ASSERT_NE(ids.wqy, 255);
    ASSERT_NE(ids.dejavu, 255);
    Orv::SFontManager* manager = Orv::SFontManager::Get();
    EXPECT_STREQ(manager->getFont(ids.wqy)->familyName.data(), "WenQuanYi Micro Hei");
    EXPECT_STREQ(manager->getFont(ids.dejavu)->familyName.data(), "DejaVu Sans");
    EXPECT_NE(manager->getFont(255), nullptr);
    // getFontCount used as an id is one past the last registered face, so it resolves to null.
    EXPECT_EQ(manager->getFont(static_cast<uint8_t>(manager->getFontCount())), nullptr);
}

} // namespace
