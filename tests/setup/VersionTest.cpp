/*
 * Tests the installer's pure helpers: parsing and comparing versions to pick an install mode,
 * turning a chosen folder or typed path into a target, reading the install record, and locating
 * the record and default folders from HOME, XDG_DATA_HOME or the password database. Most tests are
 * tables that print the failing input; environment tests change variables through
 * ScopedEnvironment.
 */
#include "setup/installer/Version.h"
#include "setup/installer/InstallPaths.h"
#include "setup/installer/InstalledRecord.h"
#include "setup/installer/JsonStrings.h"
#include "setup/installer/Registration.h"

#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <pwd.h>
#include <unistd.h>

namespace {

using Setup::CInstallMode;
using Setup::CVersion;

// Works on a copy; a negative patch lowers it, so Bump(own, -1) is one release older.
CVersion Bump(CVersion version, int patch) {
    version.patch += patch;
    return version;
}

TEST(SetupVersion, ModeFollowsTheInstalledVersion) {
    const CVersion own = Setup::OwnVersion();
    EXPECT_EQ(Setup::ChooseInstallMode(false, std::nullopt), CInstallMode::Install);
    EXPECT_EQ(Setup::ChooseInstallMode(true, own), CInstallMode::Repair);
    // An installed older version gives Update; a newer one in any part gives Refuse.
    EXPECT_EQ(Setup::ChooseInstallMode(true, Bump(own, -1)), CInstallMode::Update);
    EXPECT_EQ(Setup::ChooseInstallMode(true, Bump(own, 1)), CInstallMode::Refuse);
    EXPECT_EQ(Setup::ChooseInstallMode(true, CVersion{own.major, own.minor + 1, 0}), CInstallMode::Refuse);
    EXPECT_EQ(Setup::ChooseInstallMode(true, CVersion{own.major + 1, 0, 0}), CInstallMode::Refuse);
    // Major outranks the rest: own.major - 1 with 9.9 is still older, so Update.
    EXPECT_EQ(Setup::ChooseInstallMode(true, CVersion{own.major - 1, 9, 9}), CInstallMode::Update);
    // An unreadable version is updated over.
    EXPECT_EQ(Setup::ChooseInstallMode(true, std::nullopt), CInstallMode::Update);
}

TEST(SetupVersion, ParsesTheRecordsText) {
    struct Case {
        const char* text;
        std::optional<CVersion> expected;
    };
    // Whitespace around parts is allowed and a fourth part is ignored; fewer than three parts, or
    // none, parse to 0.0.0; an empty part, a letter, a suffix or an oversized number gives
    // nullopt.
    const Case cases[] = {
        {"3.1.3", CVersion{3, 1, 3}},
        {" 3 .\t1.\n3 ", CVersion{3, 1, 3}},
        {"3.1.3.9", CVersion{3, 1, 3}},
        {"3.1", CVersion{0, 0, 0}},
        {"3", CVersion{0, 0, 0}},
        {"", CVersion{0, 0, 0}},
        {"10.20.30", CVersion{10, 20, 30}},
        {"3..1", std::nullopt},
        {"3.x.1", std::nullopt},
        {"3.1.3beta", std::nullopt},
        {"3.1.99999999999", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Setup::ParseVersionText(c.text), c.expected) << '"' << c.text << '"';
    }
    EXPECT_EQ(Setup::VersionText(CVersion{3, 1, 3}), "3.1.3");
}

TEST(SetupVersion, ChosenFolderAndTypedPathRules) {
    // The chosen folder keeps its name when it already is "Quavertonwick" or "quavertonwick";
    // otherwise "Quavertonwick" is appended, as with "/opt/QUAVERTONWICK". Empty stays empty.
    const std::pair<const char*, const char*> chosen[] = {
        {"/", "/Quavertonwick"},
        {"/opt", "/opt/Quavertonwick"},
        {"/opt/quavertonwick", "/opt/quavertonwick"},
        {"/opt/Quavertonwick", "/opt/Quavertonwick"},
        {"/opt/QUAVERTONWICK", "/opt/QUAVERTONWICK/Quavertonwick"},
        {"/music/box/", "/music/box/Quavertonwick"},
        {"", ""},
    };
    for (const auto& [folder, target] : chosen) {
        EXPECT_EQ(Setup::TargetForChosenFolder(folder), target) << folder;
    }
    // Absolute text is collapsed: repeated slashes, "." and ".." go, and ".." never climbs above
    // root. A result of "/" becomes empty, while relative text only loses its trailing slash.
    const std::pair<const char*, const char*> typed[] = {
        {"/music/box/", "/music/box"},
        {"/music/box", "/music/box"},
        {"", ""},
        {"/", ""},
        {"/..", ""},
        {"/home/a/../b/./Quavertonwick", "/home/b/Quavertonwick"},
        {"//home///a//Quavertonwick//", "/home/a/Quavertonwick"},
        {"/../../opt/x/..", "/opt"},
        {"/opt/..hidden/...", "/opt/..hidden/..."},
        {"music/Quavertonwick/", "music/Quavertonwick"},
        {"music/../x", "music/../x"},
    };
    for (const auto& [text, path] : typed) {
        EXPECT_EQ(Setup::NormalizeTypedPath(text), path) << text;
    }
}

TEST(SetupVersion, DefaultTargetIsPerUser) {
    TestSupport::ScopedEnvironment environment;
    environment.set("HOME", "/home/someone");
    EXPECT_EQ(Setup::DefaultInstallPath(), "/home/someone/.local/opt/Quavertonwick");
}

class SetupInstallRecord : public testing::Test {
protected:
    // Writes the JSON to install.json in the fixture's temporary folder and parses that file.
    std::optional<Setup::CInstalledRecord> Detect(const std::string& json) {
        const std::string path = m_folder.file("install.json");
        std::ofstream(path, std::ios::binary) << json;
        return Setup::DetectInstalledVersion(path);
    }
    TestSupport::TempDir m_folder;
};

TEST_F(SetupInstallRecord, ReadsVersionAndLocation) {
    // Unknown keys, nested arrays and objects, exponent numbers and booleans are skipped.
    const auto record = Detect(R"({"DisplayName": "Quavertonwick", "Version": "3.1.2", "Files": ["a", {"b": 1}],
                                   "InstallLocation": "/opt/Quavertonwick", "Size": 12.5e3, "Ok": true})");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->version, (CVersion{3, 1, 2}));
    EXPECT_EQ(record->location, "/opt/Quavertonwick");
    // A record without "Version" was written by the oldest known version.
    const auto old = Detect(R"({"InstallLocation": "/opt/Q\u00e9"})");
    ASSERT_TRUE(old);
    EXPECT_EQ(old->version, Setup::kOldestKnownVersion);
    EXPECT_EQ(old->location, "/opt/Q\xC3\xA9");
    // A bad Version still counts as an installation, but with no version, which ChooseInstallMode
    // treats as Update.
    const auto unreadable = Detect(R"({"InstallLocation": "/opt/Q", "Version": "3..1"})");
    ASSERT_TRUE(unreadable);
    EXPECT_FALSE(unreadable->version);
}

TEST_F(SetupInstallRecord, NoInstallationWithoutALocationOrAReadableRecord) {
    EXPECT_FALSE(Setup::DetectInstalledVersion(m_folder.file("missing.json")));
    // No location, empty location, unterminated text, trailing text, an array at top level,
    // unclosed nesting, a lone surrogate, an unquoted version, empty input.
    const char* damaged[] = {
        R"({"Version": "3.1.3"})",
        R"({"InstallLocation": ""})",
        R"({"InstallLocation": "/opt/Q")",
        R"({"InstallLocation": "/opt/Q"} trailing)",
        R"(["InstallLocation", "/opt/Q"])",
        R"({"InstallLocation": "/opt/Q", "x": [[[[)",
        R"({"InstallLocation": "/opt/\uD800"})",
        R"({"InstallLocation": "/opt/Q", "Version": 3.1.3})",
        "",
    };
    for (const char* text : damaged) {
        EXPECT_FALSE(Detect(text)) << text;
    }
    // Two hundred balanced nested arrays are still refused, so nesting depth is limited.
    EXPECT_FALSE(Detect(std::string(200, '[') + std::string(200, ']')));
}

TEST(SetupInstallRecordPath, FollowsXdgDataHome) {
    TestSupport::ScopedEnvironment environment;
    environment.set("HOME", "/home/someone");
    environment.set("XDG_DATA_HOME", "/data");
    EXPECT_EQ(Setup::InstallRecordPath(), "/data/Quavertonwick/install.json");
    // A relative XDG_DATA_HOME is ignored in favour of HOME/.local/share.
    environment.set("XDG_DATA_HOME", "relative");
    EXPECT_EQ(Setup::InstallRecordPath(), "/home/someone/.local/share/Quavertonwick/install.json");
}

// Without HOME the installer takes the home folder of the password database, as the program does for its data
// folder: both find the install record in the same place. A HOME set to an empty, relative or root value
// names no folder: no record path and no default install folder rather than ones in "/" or the working folder.
TEST(SetupInstallRecordPath, WithoutHomeTheHomeOfThePasswordDatabaseCounts) {
    const passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    const std::string home = entry->pw_dir;
    // The home must not be "/", since the loop below expects "/" to yield empty paths.
    ASSERT_NE(home, "/");
    {
        TestSupport::ScopedEnvironment environment;
        environment.unset("XDG_DATA_HOME");
        environment.unset("XDG_CONFIG_HOME");
        environment.unset("HOME");
        EXPECT_EQ(Setup::InstallRecordPath(), home + "/.local/share/Quavertonwick/install.json");
        const Setup::CDesktopPaths paths = Setup::DesktopPathsFromEnvironment();
        EXPECT_EQ(paths.dataHome, home + "/.local/share");
        EXPECT_EQ(paths.configHome, home + "/.config");
        EXPECT_EQ(Setup::DefaultInstallPath(), home + "/.local/opt/Quavertonwick");
    }
    for (const char* variable : {"", "relative/home", "/"}) {
        SCOPED_TRACE(variable);
        TestSupport::ScopedEnvironment environment;
        environment.unset("XDG_DATA_HOME");
        environment.set("HOME", variable);
        EXPECT_EQ(Setup::InstallRecordPath(), "");
        EXPECT_EQ(Setup::DesktopPathsFromEnvironment().dataHome, "");
        EXPECT_EQ(Setup::DefaultInstallPath(), "");
    }
}

} // namespace
