#include "orvcore/platform/FindOnPath.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

void WriteProgramFile(const fs::path& file, fs::perms permissions) {
    std::ofstream(file) << "#!/bin/sh\n";
    fs::permissions(file, permissions);
}

// Only a regular file with the execute bit counts: a folder of the name, or a file that cannot run, is
// passed over for a later folder on PATH, and empty folders in PATH are skipped.
TEST(FindOnPath, TakesTheFirstRegularExecutableFileOnPath) {
    TestSupport::TempDir root;
    const fs::path folder = root.path() / "folder";
    const fs::path plain = root.path() / "plain";
    const fs::path runnable = root.path() / "runnable";
    for (const fs::path& each : {folder, plain, runnable}) {
        fs::create_directory(each);
    }
    fs::create_directory(folder / "tool");
    fs::permissions(folder / "tool", fs::perms::owner_all);
    WriteProgramFile(plain / "tool", fs::perms::owner_read | fs::perms::owner_write);
    WriteProgramFile(runnable / "tool", fs::perms::owner_all);

    TestSupport::ScopedEnvironment environment;
    environment.set("PATH", "::" + folder.string() + ":" + plain.string() + "::" + runnable.string() + ":");
    EXPECT_EQ(Orv::Platform::FindOnPath("tool"), (runnable / "tool").string());
    EXPECT_EQ(Orv::Platform::FindOnPath("missing"), "");

    environment.set("PATH", folder.string() + ":" + plain.string());
    EXPECT_EQ(Orv::Platform::FindOnPath("tool"), "") << "neither a folder nor a file without the execute bit";

    environment.set("PATH", "");
    EXPECT_EQ(Orv::Platform::FindOnPath("tool"), "");
}

} // namespace
